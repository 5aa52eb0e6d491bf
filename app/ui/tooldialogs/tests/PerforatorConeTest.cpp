// The perforator's cone: the value that follows the others, the settings check, the
// preview outline and its frame, and the controller between the dialog and the cone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/MUserUnit.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/gdi/Gdi.h"
#include "ui/tooldialogs/parttools/PerforatorCone.h"

namespace {

using namespace Perforator;

TEST(PerforatorCone, TheDependentValueFollowsTheOthers)
{
    struct Case {
        int32_t mutableParameter;
        double outer, inner, length, angle;
        double wantAngle, wantInner, wantLength;
        bool shortened;
    } cases[] = {
        {0, 10000, 5000, 50000, 0, std::atan(0.1) * 57.29577951308232, 5000, 50000, false},
        {0, 5000, 10000, 50000, 0, -std::atan(0.1) * 57.29577951308232, 10000, 50000, false},
        {0, 7000, 7000, 50000, 3, 0, 7000, 50000, false},
        {0, 10000, 5000, 0, 3, 0, 5000, 0, false},
        // tan 45° = 1: the tip comes after 10000 of the 50000.
        {1, 10000, 5000, 50000, 45, 45, 0, 10000, true},
        {1, 10000, 0, 50000, std::atan(0.1) * 57.29577951308232, std::atan(0.1) * 57.29577951308232, 5000, 50000, false},
        {1, 10000, 0, 50000, -45, -45, 60000, 50000, false},
        {1, 10000, 0, 50000, 0, 0, 10000, 50000, false},
    };
    for (const Case& c : cases) {
        ConeParams cone;
        cone.mutableParameter = c.mutableParameter;
        cone.outerRadius = c.outer;
        cone.innerRadius = c.inner;
        cone.length = c.length;
        cone.angle = c.angle;
        EXPECT_EQ(cone.ApplyDependentValue(), c.shortened) << c.mutableParameter << " " << c.angle;
        EXPECT_NEAR(cone.angle, c.wantAngle, 1e-9) << c.mutableParameter << " " << c.angle;
        EXPECT_NEAR(cone.innerRadius, c.wantInner, 1e-6) << c.mutableParameter << " " << c.angle;
        EXPECT_NEAR(cone.length, c.wantLength, 1e-6) << c.mutableParameter << " " << c.angle;
    }
    EXPECT_NEAR(ConeParams().angle, 5.710593137499643, 1e-12);
}

TEST(PerforatorCone, SettingsAreBroughtIntoRange)
{
    struct Case {
        MUserUnit::UNIT_TYPE unit;
        double radius, wantRadius;
    } units[] = {{MUserUnit::UNIT_INCH, 0.00001, 0.0001}, {MUserUnit::UNIT_MM, 0.00001, 0.001},
                 {MUserUnit::UNIT_MM, 1e9, 200000}, {MUserUnit::UNIT_INCH, NAN, 0.0001}};
    for (const Case& c : units) {
        MUserUnit::GetInstance().SetUnit(c.unit);
        Settings s;
        s.innerRadius = s.outerRadius = s.notchWidth = s.notchHeight = c.radius;
        ValidatePerforatorSettings(s);
        for (double v : {s.innerRadius, s.outerRadius, s.notchWidth, s.notchHeight})
            EXPECT_EQ(v, c.wantRadius) << c.unit << " " << c.radius;
    }
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    Settings s;
    s.notchAngle = 270;
    s.angle = 90;
    s.clearanceDirection = 3;
    s.showPreview = 5;
    s.collisionDetection = -2;
    s.mutableParameter = 2;
    s.clearance = -1;
    ValidatePerforatorSettings(s);
    EXPECT_EQ(s.notchAngle, 180);
    EXPECT_EQ(s.angle, 89.99);
    EXPECT_EQ(s.clearanceDirection, 0);
    EXPECT_EQ(s.showPreview, 1);
    EXPECT_EQ(s.collisionDetection, 1);
    EXPECT_EQ(s.mutableParameter, 0);
    EXPECT_EQ(s.clearance, 0.001);
    s.clearance = 0;
    s.angle = -INFINITY;
    ValidatePerforatorSettings(s);
    EXPECT_EQ(s.clearance, 0) << "no clearance stays none";
    EXPECT_EQ(s.angle, 0);
}

TEST(PerforatorCone, OutlinesStayBoundedAndSmallEndsArePoints)
{
    ConeParams cone;
    EXPECT_EQ(CountOutlineSegments(cone), kMaxOutlineSegments) << "a chord of 0.01 units would need about 2200";
    cone.outerRadius = cone.innerRadius = 1.0;
    EXPECT_EQ(CountOutlineSegments(cone), 21);
    cone.outerRadius = cone.innerRadius = 0.005;
    EXPECT_EQ(CountOutlineSegments(cone), 6) << "the tolerance becomes a tenth of the radius";
    cone.outerRadius = cone.innerRadius = 0.0;
    EXPECT_EQ(CountOutlineSegments(cone), 1);

    const std::vector<Point> circle = BuildEndOutline(1000, 8, 0, 0, 0, false);
    ASSERT_EQ(circle.size(), 8u);
    EXPECT_NEAR(circle[0].y, 1000, 1e-9) << "angle 0 is on the +y side";
    EXPECT_NEAR(circle[2].x, 1000, 1e-9);
    const std::vector<Point> notched = BuildEndOutline(1000, 8, 1000, 200, 5, true);
    ASSERT_GE(notched.size(), 4u);
    EXPECT_EQ(notched.front().x, 500);
    EXPECT_EQ(notched.front().y, 1200);
    EXPECT_EQ(notched.back().x, -500);
    EXPECT_NEAR(notched[1].y, 1000 * std::sqrt(0.75), 1e-9);
    EXPECT_EQ(notched[2].z, 5);

    ConeParams small;
    small.innerRadius = 99;
    small.axis = {0, 0, 1};
    ConeOutline outline = BuildConeOutline(small);
    EXPECT_FALSE(outline.baseIsPoint);
    EXPECT_TRUE(outline.farIsPoint);
    ASSERT_EQ(outline.far.size(), 1u);
    EXPECT_NEAR(outline.far[0].z, small.length, 1e-9) << "the far end's centre";
    small.notchEnabled = true;
    outline = BuildConeOutline(small);
    ASSERT_EQ(outline.far.size(), 1u);
    EXPECT_NEAR(std::hypot(outline.far[0].x, outline.far[0].y), small.notchHeight, 1e-9);
}

TEST(PerforatorCone, AnAxisNearZTakesItsFrameFromX)
{
    struct Case {
        Point axis;
        Point wantX;
    } cases[] = {
        {{0, 0, 1}, {0, 1, 0}},                                          // z × x
        {{std::sin(0.07), 0, std::cos(0.07)}, {0, 1, 0}},               // 4° off z
        {{std::sin(0.1), 0, std::cos(0.1)}, {0, -1, 0}},                // 5.7° off z: from z
        {{1, 0, 0}, {0, -1, 0}},                                         // x × z
    };
    for (const Case& c : cases) {
        ConeParams cone;
        cone.axis = c.axis;
        const Frame frame = ConeFrame(cone);
        EXPECT_NEAR(frame.x.x, c.wantX.x, 1e-9);
        EXPECT_NEAR(frame.x.y, c.wantX.y, 1e-9);
        EXPECT_NEAR(frame.x.z, c.wantX.z, 1e-9);
        EXPECT_NEAR(frame.y.x * frame.z.x + frame.y.y * frame.z.y + frame.y.z * frame.z.z, 0, 1e-12);
    }
    ConeParams unnormalised;
    unnormalised.axis = {0, 0, 5};
    EXPECT_EQ(ConeFrame(unnormalised).z.z, 1);
}

TEST(PerforatorCone, TheExtensionKeepsTheSlopeBeyondBothSides)
{
    ConeParams cone;
    cone.axis = {0, 0, 1};
    const ConeParams extended = ExtendCone(cone);
    EXPECT_EQ(extended.innerRadius, 2500);
    EXPECT_EQ(extended.outerRadius, 12500);
    EXPECT_EQ(extended.basePoint.z, -25000);
    EXPECT_EQ(extended.length, 100000);
    const double slope = (cone.outerRadius - cone.innerRadius) / cone.length;
    EXPECT_NEAR((extended.outerRadius - extended.innerRadius) / extended.length, slope, 1e-12);
}

class RecordingView : public IDialogView {
public:
    void UpdateDependentValue() override { ++updates; }
    void EnableOk(bool enable) override { ok.push_back(enable); }
    bool AskQuestion() override { return ++questions, false; }
    bool ConfirmWarning() override { return true; }
    void ShowWarning() override {}
    bool GetLogText(std::wstring& text) override { return text = L"cone", true; }
    void Close() override { ++closes; }
    int updates = 0, questions = 0, closes = 0;
    std::vector<bool> ok;
};

class PerforatorControllerTest : public ::testing::Test {
protected:
    ~PerforatorControllerTest() override { GetConeServices() = {}; }
    CWinApp app{L"Perforator"};
    CorvanCore::Application application;
    OperationManager operations;
};

TEST_F(PerforatorControllerTest, PlacingKeepsTheLengthWhenItCannotBeComputed)
{
    Controller controller;
    EXPECT_EQ(Controller::GetInstance(), &controller);
    RecordingView view;
    controller.SetView(&view);
    double answer = 20000;
    bool computes = false;
    GetConeServices().computeLength = [&](const ConeParams&, double& length) {
        if (computes)
            length = answer;
        return computes;
    };
    EXPECT_FALSE(controller.PlaceCone({0, 0, 1}, {1, 2, 3}, 7));
    EXPECT_EQ(controller.GetCone().length, 50000);
    EXPECT_EQ(controller.GetCone().pickedItem, 7);
    EXPECT_EQ(view.updates, 0);
    computes = true;
    EXPECT_TRUE(controller.PlaceCone({0, 0, 1}, {1, 2, 3}, 7));
    EXPECT_EQ(controller.GetCone().length, 20000);
    EXPECT_NEAR(controller.GetCone().angle, std::atan(0.25) * 57.29577951308232, 1e-9);
    EXPECT_EQ(view.updates, 1);

    int refreshes = 0;
    GetConeServices().refreshOverlays = [&] { ++refreshes; };
    controller.SetOuterRadius(20000);
    EXPECT_EQ(controller.GetCone().notchWidthRatio, 0.25);
    controller.SetNotchWidth(10000);
    EXPECT_EQ(controller.GetCone().notchWidthRatio, 0.5);
    EXPECT_EQ(view.updates, 2) << "notch changes show no dependent value";
    controller.GetData().flags[2] = false;
    controller.SetInnerRadius(1000);
    EXPECT_EQ(refreshes, 2) << "no redraw without the preview";

    controller.Finish();
    EXPECT_EQ(view.closes, 1);
    EXPECT_EQ(view.questions, 0) << "no cones, no question";
    EXPECT_FALSE(controller.IsActive());
    EXPECT_EQ(controller.GetView(), nullptr);
    EXPECT_EQ(controller.GetCone().basePoint.x, 0);
}

TEST_F(PerforatorControllerTest, ActivatingAnotherDataSetRemovesTheConesAndClosesTheDialog)
{
    Controller controller;
    RecordingView view;
    controller.SetView(&view);
    std::vector<CorvanCore::DataSet*> cleared;
    GetConeServices().removeCones = [&](CorvanCore::DataSet* set) { cleared.push_back(set); };
    CorvanCore::Notifications::OperationCompleted selection(0x10);
    controller.OnNotify(&selection);
    EXPECT_EQ(view.closes, 0);
    CorvanCore::Notifications::OperationCompleted activated(0x400);
    controller.OnNotify(&activated);
    EXPECT_EQ(view.closes, 1);
    EXPECT_FALSE(cleared.empty());
    EXPECT_EQ(cleared.front(), application.GetDatabase()->GetMainDataSet());
}

TEST(PerforatorPreview, DrawsIntoAMemoryContext)
{
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    ASSERT_NE(dc, nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 200, 200);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    ConeParams cone;
    cone.axis = {1, 0, 0};
    cone.notchEnabled = true;
    const ViewMapping view = [](const Point& p) { return Point(100 + p.x / 1000, 100 + p.y / 1000, 0); };
    DrawConePreview(dc, cone, view, 1000, RGB(255, 0, 0));
    int white = 0, red = 0;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 200; ++y) {
            white += ::GetPixel(dc, x, y) == RGB(255, 255, 255);
            red += ::GetPixel(dc, x, y) == RGB(255, 0, 0);
        }
    EXPECT_GT(white, 0) << "the cone's ends";
    EXPECT_GT(red, 0) << "the extension and its side lines";
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
}

} // namespace
