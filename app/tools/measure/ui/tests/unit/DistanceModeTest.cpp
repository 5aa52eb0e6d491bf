// The distance mode over a scene of squares seen from above (one unit per pixel, the picker
// real): which features each click fixes, which distance item they make, that the label
// click adds it with its features as one undo step, and that a built second feature or
// extension lines off take fewer clicks.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "../../../../../ui/mouse/tests/ToolingTestSupport.h"
#include "measure/drawing/MeasurementDistance.h"
#include "measure/ui/DistanceMode.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/scene/items/MeasureInfo.h"
#include "ui/preferences/chapters/MeasurementChapter.h"

using Measure::IMeasurementFeature;
using Measure::MeasurementKind;
using Measure::MMouseMeasureDistance;
using Measure::RPMeasurement;

namespace {

class DistanceMode : public toolingtest::Scene {
protected:
    DistanceMode()
    {
        Measure::RegisterDistanceMode(true);
        part = view.AddPart(50, 0, 0, 0);
        mode = Activate<MMouseMeasureDistance>(MMouseMeasureDistance::kIndex);
    }
    ~DistanceMode() override { Measure::RegisterDistanceMode(false); }
    void Move(POINT at) { mouse->OnMouseMove(0, at); }
    void MoveAndClick(POINT at)
    {
        Move(at);
        Click(at);
    }
    double Length(const RPMeasurement& m) const
    {
        double length = 0, dx = 0, dy = 0, dz = 0;
        m.GetDistance()->GetComponents(length, dx, dy, dz);
        return length;
    }

    CorvanCore::Part* part = nullptr;
    MMouseMeasureDistance* mode = nullptr;
};

// A closed box 40 units wide about (100, 100), its top at z = 0 and 20 deep, faces outward.
MStlBase* BoxMesh()
{
    auto* mesh = new MStlBase();
    const auto quad = [mesh](std::array<int32_t, 12> c) {
        for (int i = 0; i < 12; i += 3) {
            c[i] = c[i] * 20 / 50 + 100;
            c[i + 1] = c[i + 1] * 20 / 50 + 100;
        }
        mesh->AddTriangle(&c[0], &c[3], &c[6]);
        mesh->AddTriangle(&c[0], &c[6], &c[9]);
    };
    quad({-50, -50, 0, 50, -50, 0, 50, 50, 0, -50, 50, 0});
    quad({-50, -50, -20, -50, 50, -20, 50, 50, -20, 50, -50, -20});
    quad({-50, -50, -20, 50, -50, -20, 50, -50, 0, -50, -50, 0});
    quad({-50, 50, -20, -50, 50, 0, 50, 50, 0, 50, 50, -20});
    quad({-50, -50, -20, -50, -50, 0, -50, 50, 0, -50, 50, -20});
    quad({50, -50, -20, 50, 50, -20, 50, 50, 0, 50, -50, 0});
    return mesh;
}

// Window corners of the square about the origin, 100 units wide.
constexpr POINT kLowLeft{100, 200}, kLowRight{200, 200}, kInside{130, 170};

TEST_F(DistanceMode, PointsThenTheLabelClickAddOneDistanceAsOneStep)
{
    ASSERT_NE(mode, nullptr);
    mode->Configure(MMouseMeasureDistance::KIND_POINT, MMouseMeasureDistance::KIND_POINT, 0, {true, true, true});
    MoveAndClick({290, 20}); // nothing there
    EXPECT_EQ(mode->GetState(), MMouseMeasureDistance::WAIT_FIRST);
    MoveAndClick(kLowLeft);
    EXPECT_EQ(mode->GetState(), MMouseMeasureDistance::WAIT_SECOND);
    Move(kLowRight);
    ASSERT_NE(mode->GetPreview(), nullptr);
    MoveAndClick(kLowRight);
    EXPECT_EQ(mode->GetState(), MMouseMeasureDistance::WAIT_LABEL);
    Move({150, 240}); // the label follows; nothing is added while it does
    EXPECT_TRUE(view.Items<RPMeasurement>().empty());
    EXPECT_TRUE(Kinds().empty());

    Click({150, 240});
    const std::vector<RPMeasurement*> items = view.Items<RPMeasurement>();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->kind, MeasurementKind::DistancePointToPoint);
    EXPECT_EQ(items[0]->name, L"A");
    EXPECT_DOUBLE_EQ(Length(*items[0]), 100.0);
    const std::vector<IMeasurementFeature*> features = view.Items<IMeasurementFeature>();
    ASSERT_EQ(features.size(), 2u);
    EXPECT_EQ(items[0]->features[0], features[0]);
    EXPECT_EQ(items[0]->features[1], features[1]);
    EXPECT_EQ(features[0]->pickedItem, part);
    EXPECT_EQ(Kinds(), std::vector<int32_t>{MMouseMeasureDistance::kUndoKind});
    EXPECT_EQ(mode->GetState(), MMouseMeasureDistance::WAIT_FIRST) << "ready for the next";

    ASSERT_TRUE(operations.Undo());
    EXPECT_TRUE(view.Items<RPMeasurement>().empty());
    EXPECT_TRUE(view.Items<IMeasurementFeature>().empty());
}

TEST_F(DistanceMode, LeftWhileItsLabelFollowsTheMeasurementStays)
{
    mode->Configure(MMouseMeasureDistance::KIND_POINT, MMouseMeasureDistance::KIND_POINT, 0, {true, true, true});
    MoveAndClick(kLowLeft);
    MoveAndClick(kLowRight);
    ASSERT_EQ(mode->GetState(), MMouseMeasureDistance::WAIT_LABEL);
    Move({150, 240});
    // Another measuring tab: its mode takes over from this one.
    mode->OnActivate(false);
    const std::vector<RPMeasurement*> items = view.Items<RPMeasurement>();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_DOUBLE_EQ(Length(*items[0]), 100.0);
    EXPECT_EQ(Kinds(), std::vector<int32_t>{MMouseMeasureDistance::kUndoKind});
    EXPECT_EQ(mode->GetState(), MMouseMeasureDistance::WAIT_FIRST);

    // A pick without a measurement yet makes none.
    mode->OnActivate(true);
    MoveAndClick(kLowLeft);
    mode->OnActivate(false);
    EXPECT_EQ(view.Items<RPMeasurement>().size(), 1u);
}

// Without immediate snapping a move looks for nothing: no feature follows the cursor until
// the click, which still snaps to the corner under it; with the button held it snaps again.
TEST_F(DistanceMode, WithoutImmediateSnappingOnlyTheClickSnaps)
{
    ASSERT_NE(mode, nullptr);
    ASSERT_TRUE(preferences.SetValue(L"Snapping", L"points_immediate_snapping", CorvanCore::PreferenceValue(false)));
    mode->Configure(MMouseMeasureDistance::KIND_POINT, MMouseMeasureDistance::KIND_POINT, 0, {true, true, true});
    MoveAndClick(kLowLeft);
    ASSERT_EQ(mode->GetState(), MMouseMeasureDistance::WAIT_SECOND);
    Move(kLowRight);
    EXPECT_EQ(mode->GetPreview(), nullptr) << "no second point before the click";
    mouse->OnMouseMove(MK_LBUTTON, kLowRight);
    EXPECT_NE(mode->GetPreview(), nullptr) << "a held button snaps";
    Move(kLowRight);
    Click(kLowRight);
    EXPECT_EQ(mode->GetState(), MMouseMeasureDistance::WAIT_LABEL);
    Click({150, 240});
    const std::vector<RPMeasurement*> items = view.Items<RPMeasurement>();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_DOUBLE_EQ(Length(*items[0]), 100.0) << "corner to corner";
    ASSERT_TRUE(preferences.SetValue(L"Snapping", L"points_immediate_snapping", CorvanCore::PreferenceValue(true)));
}

TEST_F(DistanceMode, FeaturesTakeTheirSlotsWhateverTheClickOrder)
{
    const struct {
        int32_t first, second;
        POINT clicks[2];
        MeasurementKind kind;
    } cases[] = {
        {MMouseMeasureDistance::KIND_PLANE, MMouseMeasureDistance::KIND_POINT, {kInside, kLowLeft},
         MeasurementKind::DistancePointToPlane},
        {MMouseMeasureDistance::KIND_POINT, MMouseMeasureDistance::KIND_PLANE, {kLowLeft, kInside},
         MeasurementKind::DistancePointToPlane},
    };
    for (const auto& c : cases) {
        mode->Configure(c.first, c.second, 0, {true, true, true});
        MMousePick::ForgetLastPlaneTriangle();
        MoveAndClick(c.clicks[0]);
        EXPECT_EQ(mode->GetState(), MMouseMeasureDistance::WAIT_SECOND) << c.first;
        MoveAndClick(c.clicks[1]);
        ASSERT_NE(mode->GetPreview(), nullptr) << c.first;
        EXPECT_EQ(mode->GetPreview()->kind, c.kind);
        EXPECT_NE(dynamic_cast<const Measure::RPMeasurementPoint*>(mode->GetPreview()->features[0]), nullptr)
            << "the point first";
        EXPECT_NEAR(Length(*mode->GetPreview()), 0.0, 1e-9) << "a corner lies in the square's plane";
        mode->Reset();
    }
    EXPECT_TRUE(view.Items<RPMeasurement>().empty()) << "leaving mid-way leaves nothing";
    EXPECT_TRUE(Kinds().empty());
}

TEST_F(DistanceMode, AnAxisOfTheActiveSystemIsTheSecondFeatureWithoutAClick)
{
    // A user system whose origin lies at (20, 30, 0): the Y axis runs through it.
    auto* systems = Corvan::CoordinateSystemManager::GetOrCreate(&db);
    ASSERT_NE(systems, nullptr);
    auto* system = new Corvan::CoordinateSystem();
    MMTransformMatrix frame;
    frame.SetTranslation(MMPoint3d<double>(20, 30, 0));
    system->frame = frame;
    db.MoveItemToDataSet(db.GetMainDataSet(), system, false);
    systems->SetActiveSystem(system);
    const size_t steps = Kinds().size();

    mode->Configure(MMouseMeasureDistance::KIND_POINT, MMouseMeasureDistance::KIND_POINT,
                    MMouseMeasureDistance::AXIS_Y, {true, true, true});
    MoveAndClick(kLowLeft); // (-50, -50): 70 units from the axis x = 20
    EXPECT_EQ(mode->GetState(), MMouseMeasureDistance::WAIT_LABEL);
    ASSERT_NE(mode->GetPreview(), nullptr);
    EXPECT_EQ(mode->GetPreview()->kind, MeasurementKind::DistancePointToLine);
    EXPECT_DOUBLE_EQ(Length(*mode->GetPreview()), 70.0);
    Click({60, 200});
    EXPECT_EQ(view.Items<RPMeasurement>().size(), 1u);
    EXPECT_EQ(Kinds().size(), steps + 1);
    systems->SetActiveSystem(nullptr);
}

TEST_F(DistanceMode, AWallThicknessNeedsTheWallsOtherSide)
{
    std::vector<CorvanCore::MeasureInfo> shown;
    ToolingModes::Services services = ToolingModes::GetServices();
    services.showMeasurement = [&shown](const CorvanCore::MeasureInfo& info) { shown.push_back(info); };
    ToolingModes::SetServices(services);

    // The square is open: the ray from its surface leaves it nowhere.
    mode->Configure(MMouseMeasureDistance::KIND_POINT, MMouseMeasureDistance::KIND_POINT,
                    MMouseMeasureDistance::THROUGH_PART, {true, true, true});
    MoveAndClick(kInside);
    EXPECT_EQ(mode->GetState(), MMouseMeasureDistance::WAIT_FIRST);
    EXPECT_TRUE(view.Items<RPMeasurement>().empty());

    // A closed box beside it: a click amid its top face and one for the label.
    auto* box = new CorvanCore::Part(BoxMesh());
    db.MoveItemToDataSet(db.GetMainDataSet(), box, false);
    MoveAndClick({250, 50});
    ASSERT_EQ(mode->GetState(), MMouseMeasureDistance::WAIT_LABEL);
    ASSERT_NE(mode->GetPreview(), nullptr);
    EXPECT_DOUBLE_EQ(Length(*mode->GetPreview()), 20.0);
    Click({60, 200});
    ASSERT_EQ(view.Items<RPMeasurement>().size(), 1u);
    EXPECT_EQ(view.Items<IMeasurementFeature>()[1]->pickedItem, box);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, 15) << "shown as a wall thickness";
}

TEST_F(DistanceMode, WithoutExtensionLinesTheLastFeatureCommits)
{
    CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences();
    ASSERT_NE(chapter, nullptr);
    chapter->extensionLines->SetValue(false);
    mode->Configure(MMouseMeasureDistance::KIND_POINT, MMouseMeasureDistance::KIND_POINT, 0, {true, true, true});
    MoveAndClick(kLowLeft);
    MoveAndClick(kLowRight);
    EXPECT_EQ(view.Items<RPMeasurement>().size(), 1u);
    EXPECT_EQ(Kinds(), std::vector<int32_t>{MMouseMeasureDistance::kUndoKind});
    chapter->extensionLines->SetValue(true);
}

} // namespace

namespace {

// Circles measure from their centres unless a caliper is chosen; then two circles, or a
// circle and a line, make the caliper kinds, and other pairs stay as they were.
TEST(DistanceItemKinds, CirclesMakeCaliperDistancesOnlyWithACaliper)
{
    constexpr int32_t point = MMouseMeasureDistance::KIND_POINT, arc = MMouseMeasureDistance::KIND_ARC,
                      line = MMouseMeasureDistance::KIND_LINE, plane = MMouseMeasureDistance::KIND_PLANE;
    const struct {
        int32_t pair, caliper;
        MeasurementKind kind;
    } cases[] = {
        {arc, 0, MeasurementKind::DistancePointToPoint},
        {arc | line, 0, MeasurementKind::DistancePointToLine},
        {arc | plane, 1, MeasurementKind::DistancePointToPlane},
        {arc | point, 2, MeasurementKind::DistancePointToPoint},
        {arc, 1, MeasurementKind::DistanceCaliperArcToArc},
        {arc | line, 2, MeasurementKind::DistanceCaliperArcToLine},
        {line, 1, MeasurementKind::DistanceLineToLine},
        // A sphere is its centre, a cylinder its axis, with or without a caliper.
        {MMouseMeasureDistance::KIND_SPHERE | line, 1, MeasurementKind::DistancePointToLine},
        {MMouseMeasureDistance::KIND_CYLINDER | plane, 0, MeasurementKind::DistanceLineToPlane},
        {MMouseMeasureDistance::KIND_CYLINDER | arc, 1, MeasurementKind::DistancePointToLine},
        {MMouseMeasureDistance::KIND_CYLINDER, 0, MeasurementKind::DistanceLineToLine},
    };
    for (const auto& c : cases) {
        MeasurementKind kind = MeasurementKind::AnnotationText;
        ASSERT_TRUE(Measure::DistanceItemKind(c.pair, c.caliper, kind)) << c.pair << " " << c.caliper;
        EXPECT_EQ(kind, c.kind) << c.pair << " " << c.caliper;
    }
    MeasurementKind kind;
    EXPECT_FALSE(Measure::DistanceItemKind(64, 0, kind)) << "the box is no distance";
}

TEST_F(DistanceMode, CirclesAreKeptAsTheirKindWithTheCaliper)
{
    ASSERT_NE(mode, nullptr);
    mode->Configure(MMouseMeasureDistance::KIND_ARC, MMouseMeasureDistance::KIND_LINE, 0, {true, true, true}, 2);
    EXPECT_EQ(mode->GetCaliper(), 2);
    // A square has no round edge: nothing is picked.
    MoveAndClick(kLowLeft);
    EXPECT_EQ(mode->GetState(), MMouseMeasureDistance::WAIT_FIRST);
    mode->SetSecond(MMouseMeasureDistance::KIND_ARC, 0);
    EXPECT_EQ(mode->GetCaliper(), 2) << "a new second kind keeps the caliper";
}

} // namespace

namespace {

// A ball of radius 50000 about the origin (facets outward) above a square 200000 wide at
// depth -60000, seen from above at 1000 units a pixel, as the fits' tolerances expect.
class SphereDistance : public toolingtest::Scene {
protected:
    SphereDistance()
    {
        Measure::RegisterDistanceMode(true);
        for (CorvanCore::ViewPoint* camera : {&view.set.GetViewPoint(), &db.GetMainDataSet()->GetViewPoint()}) {
            camera->SetViewWindow(-150000, -150000, 150000, 150000);
            camera->SetDepthRange(-1000000, 1000000);
        }
        ball = new CorvanCore::Part(mousetest::Sphere(50000, 24, 48));
        db.MoveItemToDataSet(db.GetMainDataSet(), ball, false);
        square = view.AddPart(100000, 0, 0, -60000);
        mode = Activate<MMouseMeasureDistance>(MMouseMeasureDistance::kIndex);
    }
    ~SphereDistance() override { Measure::RegisterDistanceMode(false); }
    void MoveAndClick(POINT at)
    {
        mouse->OnMouseMove(0, at);
        Click(at);
    }

    CorvanCore::Part* ball = nullptr;
    CorvanCore::Part* square = nullptr;
    MMouseMeasureDistance* mode = nullptr;
};

// The ball's top seen from above, and the square's corner at (100000, -100000).
constexpr POINT kOnBall{160, 140}, kSquareCorner{250, 250};

// A sphere counts as its centre: picked first or second, with a corner of the square it
// makes one point-to-point distance from the centre, added as one undo step.
TEST_F(SphereDistance, ASpherePickedByItsSurfaceMeasuresFromItsCentre)
{
    ASSERT_NE(mode, nullptr);
    const double expected = std::sqrt(2 * 1e10 + 3.6e9);
    const struct {
        int32_t first, second;
        POINT firstAt, secondAt;
    } orders[] = {{MMouseMeasureDistance::KIND_SPHERE, MMouseMeasureDistance::KIND_POINT, kOnBall, kSquareCorner},
                  {MMouseMeasureDistance::KIND_POINT, MMouseMeasureDistance::KIND_SPHERE, kSquareCorner, kOnBall}};
    size_t made = 0;
    for (const auto& order : orders) {
        mode->Configure(order.first, order.second, 0, {true, true, true});
        MoveAndClick(order.firstAt);
        ASSERT_EQ(mode->GetState(), MMouseMeasureDistance::WAIT_SECOND) << order.first;
        MoveAndClick(order.secondAt);
        ASSERT_EQ(mode->GetState(), MMouseMeasureDistance::WAIT_LABEL) << order.first;
        MoveAndClick({60, 60});
        const std::vector<RPMeasurement*> items = view.Items<RPMeasurement>();
        ASSERT_EQ(items.size(), ++made);
        EXPECT_EQ(items.back()->kind, MeasurementKind::DistancePointToPoint);
        double length = 0, dx = 0, dy = 0, dz = 0;
        items.back()->GetDistance()->GetComponents(length, dx, dy, dz);
        EXPECT_NEAR(length, expected, 300) << order.first;
    }
    EXPECT_EQ(Kinds(), std::vector<int32_t>(made, MMouseMeasureDistance::kUndoKind));
}

// A compact ball must be made editable before it can be fitted, which asks the user. Moving
// over it never asks (a question under the moving cursor would swallow the click); the click
// asks once and picks the sphere.
TEST_F(SphereDistance, OnlyTheClickAsksToMakeACompactSphereEditable)
{
    ASSERT_NE(mode, nullptr);
    ball->GetStl()->GetHybrid().SetStorageState(MStlStorageState::Compact);
    mousetest::AnsweringMemory answer;
    answer.yes = true;
    DocumentHooks::InstallPartMemoryStates(&answer);
    mode->Configure(MMouseMeasureDistance::KIND_SPHERE, MMouseMeasureDistance::KIND_POINT, 0, {true, true, true});
    for (POINT at : {kOnBall, POINT{150, 150}, kOnBall})
        mouse->OnMouseMove(0, at);
    EXPECT_EQ(answer.asked, 0) << "moving over the ball asks nothing";
    Click(kOnBall);
    DocumentHooks::InstallPartMemoryStates(nullptr);
    EXPECT_EQ(answer.asked, 1);
    EXPECT_EQ(mode->GetState(), MMouseMeasureDistance::WAIT_SECOND) << "the click picked the sphere";
}

} // namespace
