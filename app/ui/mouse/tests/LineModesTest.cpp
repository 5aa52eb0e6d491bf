// The two modes along a picked line over a fixed top view: axes kept pointing the positive
// way, rings tilted away from edge-on, ring drags snapped to the dialog's step, small bands
// that change nothing, and moves along a line's image by the line's world vector, also
// beyond its ends; with the immediate line snapping off neither mode hovers or drags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "MouseTestSupport.h"
#include "kernel/geometry/VectorMath.h"
#include "model/operations/parts/OperationTranslateParts.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/Input.h"
#include "ui/mouse/ToolDialogServices.h"
#include "ui/mouse/handles/InteractiveRotate.h"
#include "ui/mouse/placing/PickAndPlace.h"
#include "ui/mouse/placing/PlacingSupport.h"
#include "ui/mouse/placing/RotateAroundLine.h"
#include "ui/mouse/placing/TranslateAlongLine.h"
#include "ui/mouse/selection/SelectMode.h"

using namespace mousetest;
using P = MMPoint3d<double>;

namespace {

// Records what the rotate mode asks for instead of carrying it out: each RotateAboutLine call
// lands in turns with its degrees and preview flag, each ShowDialog call in shown. No part is
// turned here, so the tests judge a drag by the last entry of turns.
class LineRotateDialog : public ToolDialogs::IInteractiveRotateDialog {
public:
    Fields& GetFields() override { return fields; }
    bool UpdateData(bool) override { return true; }
    void UpdateInteractiveRotateControls() override {}
    void RecordStartTransforms() override {}
    void ReplaceStartTransforms(const std::map<CorvanCore::Part*, MMTransformMatrix>&) override {}
    void RotateAboutLine(double degrees, bool preview) override { turns.emplace_back(degrees, preview); }
    void OnCancel() override {}
    void ShowDialog(bool shown) override { this->shown.push_back(shown); }
    // The tests set snapping and the snap step here, and the mode reads them back through
    // GetFields.
    Fields fields;
    std::vector<std::pair<double, bool>> turns;
    std::vector<bool> shown;
};

// Supplies the slide mode with a snap step and fields; the other calls do nothing. The movement
// itself is therefore read from the part's transformation, not from this class.
class LineTranslateDialog : public ToolDialogs::IInteractiveTranslateDialog {
public:
    Fields& GetFields() override { return fields; }
    int32_t GetInteractiveTranslateSnapStep() const override { return step; }
    bool ReadTranslatePosition(MMPoint3d<double>&) override { return false; }
    void ResetTranslatePositions() override {}
    void UpdateTranslateOffset() override {}
    void UpdateInteractiveTranslateControls() override {}
    void OnCancel() override {}
    Fields fields;
    // Zero leaves offsets unsnapped, which the drag tests with exact distances rely on.
    int32_t step = 0;
};

// The window point at `degrees` on a circle of 50 pixels about the view's centre.
POINT OnCircle(double degrees)
{
    // Window rows grow downwards, so the sine is subtracted to let positive degrees run
    // counter-clockwise on screen. Rounding to whole pixels shifts the angle a little: 22 degrees
    // gives (196, 131), which is really about 22.4.
    const double r = degrees * M_PI / 180;
    return {LONG(std::lround(150 + 50 * std::cos(r))), LONG(std::lround(150 - 50 * std::sin(r)))};
}

// The first coordinate in which the ends differ decides: x, then y, then z. The line is swapped
// when that coordinate falls from A to B.
TEST(LineAxis, AxesAreKeptPointingThePositiveWay)
{
    struct Case {
        P a, b;
        bool swapped;
    };
    // Later coordinates must not outvote earlier ones: from (5, 0, 0) to (1, 9, 9) x falls by 4,
    // so the ends are swapped although y and z rise. With x equal, y decides in the same way, then
    // z. Two equal ends give no direction and are left alone.
    for (const Case c : {Case{{5, 0, 0}, {1, 9, 9}, true},
                         {{1, 0, 0}, {5, -9, -9}, false},
                         {{0, 5, 0}, {0, 1, 9}, true},
                         {{0, 1, 0}, {0, 5, -9}, false},
                         {{0, 0, 5}, {0, 0, 1}, true},
                         {{1, 1, 1}, {1, 1, 1}, false}}) {
        MMLine line(c.a, c.b);
        MMouseLineTool::OrientPositive(line);
        EXPECT_EQ(line, c.swapped ? MMLine(c.b, c.a) : MMLine(c.a, c.b)) << c.a.x << "," << c.a.y << "," << c.a.z;
    }
}

// A ring lies across its axis, so it is seen edge-on when the axis stands at 90 degrees to the
// view. Holding the axis at least 20 degrees away from that keeps the ring open enough to be seen
// and hit.
TEST(LineAxis, RingsNearlyEdgeOnAreTiltedToTwentyDegrees)
{
    const P view(0, 0, 1);
    struct Case {
        double fromView; // degrees between the axis and the view direction
        double shown;    // after the tilt; the same when untouched
        bool tilted;
    };
    // The tilt goes to the nearer side: 80 becomes 70, but 100 becomes 110, so an axis pointing
    // away from the viewer keeps doing so. At exactly 90 the result is 70. The limit itself counts
    // as open enough: 71 is tilted, 70 is not.
    for (const Case c : {Case{90, 70, true}, {80, 70, true}, {100, 110, true}, {71, 70, true}, {70, 70, false},
                         {30, 30, false}, {0, 0, false}}) {
        const double r = c.fromView * M_PI / 180;
        // A unit axis in the xz plane at the wanted angle from the view: 30 degrees gives (0.5, 0,
        // 0.866).
        const P axis(std::sin(r), 0, std::cos(r));
        MMTransformMatrix tilt;
        ASSERT_EQ(RotationAroundLine::TiltAwayFromEdgeOn(axis, view, tilt), c.tilted) << c.fromView;
        P shown;
        // This runs for the untouched cases too, so the matrix must then leave the axis as it was.
        tilt.Transform(shown, axis, true);
        EXPECT_NEAR(std::acos(CosAngleBetweenVectors(shown, view)) * 180 / M_PI, c.shown, 1e-9) << c.fromView;
    }
}

// Sets up the rotate mode in its ring sub-mode over a scene view, with a logging tool as the
// selection behind it. The last triangle, the last selection, the dialog services and the support
// hooks outlive a test, so they are reset here and not left to the next one.
class RotateLine : public ::testing::Test {
protected:
    RotateLine()
    {
        MMousePick::ForgetLastPlaneTriangle();
        MMouseSelect::ForgetLastSelection();
        // The first service finds the rotate dialog, the second, left empty, the translate dialog.
        // The lambda holds this fixture, so the destructor has to take it back.
        ToolDialogs::SetServices({[this] { return &dialog; }, {}});
        dialog.fields.snapping = true;
        dialog.fields.snapStep = 15;
        // The companion receives the mouse events that the mode passes on; its entries in log show
        // which ones did.
        mode.SetCompanion(&selection);
        mode.SetSubMode(1);
    }
    ~RotateLine() override
    {
        // A test may have installed hooks that capture its own locals, which are gone by now.
        InteractiveRotation::SetSupportHooks({});
        ToolDialogs::SetServices({});
        MMousePick::ForgetLastPlaneTriangle();
        MMouseSelect::ForgetLastSelection();
    }
    // An ASSERT inside a helper leaves only the helper: a failed preference change is reported,
    // but the calling test runs on.
    void Snapping(bool on) { ASSERT_TRUE(preferences.SetValue(L"Snapping", L"lines_immediate_snapping", CorvanCore::PreferenceValue(on))); }
    // An axis along z through the view's centre: its ring is a circle of 50 pixels there.
    void UprightAxis()
    {
        // Seen from above this axis is a single point, and its ring lies flat in the view, so no
        // tilt is involved and angles on screen equal angles of rotation.
        mode.SetAxis(MMLine(P(0, 0, -100), P(0, 0, 100)));
        // The mode is drawn before its ring points are checked, and the hover tests start from
        // this drawn state.
        RecordingOverlay().Draw(mode);
        ASSERT_GE(mode.GetRingPoints().size(), 8u);
    }

    CPreferencesRP preferences;
    LineRotateDialog dialog;
    SceneView view;
    Log log;
    // Both tools take the address of the view, and this one writes to log, so these members have
    // to be declared above them.
    Tool selection{&view, MouseModeIndex::Select, log};
    MMouseRotateAroundLine mode{&view};
};

// Pixels of the scene view: x = 150 + model x, y = 150 - model y.
TEST_F(RotateLine, ARingDragSnapsToTheDialogsStep)
{
    // Gives the mode a selected part to turn. Its sides fall on pixels -50 and 350, outside the
    // window, so no edge of it competes with the ring.
    view.AddSquare(200, 0, 0, -500)->SetSelected(true);
    UprightAxis();
    // The press acts on what the last move hovered, so each drag in these tests begins with a move
    // to the same point.
    mode.OnMove(0, OnCircle(0));
    ASSERT_TRUE(mode.IsRingHovered());
    EXPECT_EQ(mode.GetShownCursor(), MMouseLineTool::kActiveCursor);
    mode.OnLButtonDown(MK_LBUTTON, OnCircle(0));
    ASSERT_TRUE(mode.IsRingDragged());
    // The vector runs from the ring's centre to the pressed point: pixel (200, 150) less the
    // centre (150, 150) is 50 along x.
    EXPECT_EQ(mode.GetStartVector(), P(50, 0, 0));

    // Multiples of 15 change over at 22.5. After rounding to pixels, 22 is really about 22.4 and
    // snaps to 15, while 23 is about 23.5 and snaps to 30. The sign is kept, and 180 is already a
    // multiple.
    for (auto [degrees, snapped] : {std::pair{22.0, 15.0}, {23.0, 30.0}, {-22.0, -15.0}, {180.0, 180.0}}) {
        mode.OnMove(MK_LBUTTON, OnCircle(degrees));
        ASSERT_FALSE(dialog.turns.empty());
        EXPECT_NEAR(dialog.turns.back().first, snapped, 1e-9) << degrees;
        EXPECT_TRUE(dialog.turns.back().second) << "a preview while dragging";
    }
    // The loop ended at 180 degrees, pixel (100, 150), hence -50 along x.
    EXPECT_EQ(mode.GetCurrentVector(), P(-50, 0, 0)) << "half a turn is the opposite start vector";

    // Straight above the centre at pixel (150, 100), so the sector drawn next spans a quarter turn
    // from (200, 150).
    mode.OnMove(MK_LBUTTON, OnCircle(90));
    const std::vector<hvn::win::DrawRecord> drawn = RecordingOverlay().Draw(mode);
    const auto head = std::find_if(drawn.begin(), drawn.end(), [](const auto& r) { return r.op == "Polygon"; });
    EXPECT_NE(head, drawn.end()) << "the ring's arrowhead";
    // The red pen tells the sector apart from the other shapes drawn by the mode.
    const auto sweep = std::find_if(drawn.begin(), drawn.end(), [](const auto& r) { return r.pen == RGB(255, 0, 0); });
    ASSERT_NE(sweep, drawn.end()) << "the swept sector in the segment colour";
    // Centre, start, end and centre again are the least a closed sector needs; points along the
    // arc come in between.
    ASSERT_GE(sweep->points.size(), 4u);
    EXPECT_EQ(sweep->points.front().x, 150);
    EXPECT_EQ(sweep->points.front().y, 150);
    EXPECT_EQ(sweep->points[1].x, 200) << "from the start vector";
    // The last entry closes the outline at the centre, so the one before it is the end of the arc,
    // at row 150 - 50 = 100.
    EXPECT_EQ(sweep->points[sweep->points.size() - 2].y, 100) << "to the current one, a quarter turn on";
    EXPECT_EQ(sweep->points.back().x, 150) << "and back to the centre";

    // The release takes its own position, not that of the last move: the mouse was at 90 degrees,
    // the release comes at 23, and the final turn is 30.
    mode.OnLButtonUp(0, OnCircle(23));
    EXPECT_NEAR(dialog.turns.back().first, 30, 1e-9);
    EXPECT_FALSE(dialog.turns.back().second) << "the release finishes the rotation";
    EXPECT_FALSE(mode.IsRingDragged());
    // The release of a drag must not also count as a click that picks an edge or clears the axis.
    EXPECT_EQ(mode.GetAxis(), MMLine(P(0, 0, -100), P(0, 0, 100))) << "a ring drag picks no new axis";
}

// A refusal has to end the drag for good. If the mode stayed in it, the next move would ask again
// or turn the part against the answer.
TEST_F(RotateLine, DecliningTheSupportsQuestionEndsTheRingDrag)
{
    view.AddSquare(200, 0, 0, -500)->SetSelected(true);
    int asked = 0;
    // The first hook answers yes for any parts, which leads to the second one being asked. That
    // one counts the question and then answers no.
    InteractiveRotation::SetSupportHooks({[](const std::vector<CorvanCore::Part*>&) { return true; },
                                          [&asked](const std::vector<CorvanCore::Part*>&) { return ++asked, false; }});
    UprightAxis();
    mode.OnMove(0, OnCircle(0));
    mode.OnLButtonDown(MK_LBUTTON, OnCircle(0));
    mode.OnMove(MK_LBUTTON, OnCircle(40));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(mode.IsRingDragged());
    // The button is still down after the refusal, so further moves and the release keep arriving;
    // they must neither ask nor turn.
    mode.OnMove(MK_LBUTTON, OnCircle(60));
    mode.OnLButtonUp(0, OnCircle(60));
    EXPECT_EQ(asked, 1) << "asked once";
    // Not even a preview may have been sent before the answer.
    EXPECT_TRUE(dialog.turns.empty()) << "nothing turned";
}

TEST_F(RotateLine, AClickOnAnEdgeTakesItAsTheAxisPointingPositive)
{
    view.AddSquare(50);
    // Sub-mode 0 picks edges, while the fixture's sub-mode 1 works with the ring.
    mode.SetSubMode(0);
    // 3 pixels below the upper side: its edge runs from (50, 50) to (-50, 50).
    mode.OnMove(0, {150, 103});
    mode.OnLButtonDown(MK_LBUTTON, {150, 103});
    mode.OnLButtonUp(0, {150, 103});
    // The edge falls in x from 50 to -50, so its ends come back swapped.
    EXPECT_EQ(mode.GetAxis(), MMLine(P(-50, 50, 0), P(50, 50, 0)));
    EXPECT_TRUE(log.empty()) << "sub-mode 0 hands nothing to the selection";

    RecordingOverlay().Draw(mode);
    EXPECT_TRUE(mode.GetRingPoints().empty()) << "only the ring mode keeps its points";
}

// An empty spot both clears the axis and works as an ordinary selection click, so the selection
// sees a press and a release of its own.
TEST_F(RotateLine, ClicksOnEmptySpaceSelectAndClearTheAxis)
{
    view.AddSquare(50);
    UprightAxis();
    // Pixel (10, 10) is (-140, 140) in the model, clear of the square's 50 units and of the ring's
    // circle.
    mode.OnMove(0, {10, 10});
    mode.OnLButtonDown(MK_LBUTTON, {10, 10});
    mode.OnLButtonUp(0, {10, 10});
    // The press arrives twice: first with the f1 mark, as in the other tests where a press is
    // passed on, then again together with its release.
    EXPECT_EQ(log, (Log{"11 ldown 10,10 f1", "11 ldown 10,10", "11 lup 10,10"}));
    EXPECT_EQ(mode.GetAxis(), MMLine());
    // Nothing is drawn in between, so clearing the axis alone must stop the old ring from being
    // hit.
    mode.OnMove(0, OnCircle(0));
    EXPECT_FALSE(mode.IsRingHovered()) << "the cleared axis' ring is gone";
}

TEST_F(RotateLine, TheRotateDialogReadsThePickedAxisAndResetsIt)
{
    // Calls go through the interface, so the test holds for a caller that doesn't know the
    // concrete mode.
    IHandleAxisMode* asked = &mode; // what the dialog finds behind mode 60
    mode.SetAxis(MMLine(P(-50, 50, 0), P(50, 50, 10)));
    P point, direction;
    asked->GetHandleAxis(point, direction);
    // The point is the middle of the line: (-50 + 50) / 2 = 0, 50, and (0 + 10) / 2 = 5. The
    // direction is B - A at full length, not a unit vector.
    EXPECT_EQ(point, P(0, 50, 5));
    EXPECT_EQ(direction, P(100, 0, 10));
    asked->Reset(false);
    EXPECT_EQ(mode.GetAxis(), MMLine(P(-50, 50, 0), P(50, 50, 10))) << "a reset alone keeps the axis";
    asked->Reset(true);
    asked->GetHandleAxis(point, direction);
    // A caller can tell a missing axis by its zero direction, since the point alone could also
    // belong to a real axis through the origin.
    EXPECT_EQ(point, P(0, 0, 0));
    EXPECT_EQ(direction, P(0, 0, 0)) << "no axis: all zeros";
}

// Repeats the setup of the snapping drag with the preference off, so the preference is what makes
// the difference.
TEST_F(RotateLine, WithoutImmediateLineSnappingNothingHoversOrDrags)
{
    view.AddSquare(200, 0, 0, -500)->SetSelected(true);
    Snapping(false);
    UprightAxis();
    mode.OnMove(0, OnCircle(0));
    EXPECT_FALSE(mode.IsRingHovered());
    EXPECT_EQ(mode.GetModeState(), 0) << "no edge highlighted";
    mode.OnLButtonDown(MK_LBUTTON, OnCircle(0));
    mode.OnMove(MK_LBUTTON, OnCircle(40));
    mode.OnLButtonUp(0, OnCircle(40));
    // Both no call at all and a last turn of zero degrees count as nothing turned.
    EXPECT_TRUE(dialog.turns.empty() || dialog.turns.back().first == 0);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "11 ldown 200,150 f1") << "the press still reaches the selection";
}

TEST_F(RotateLine, BandsUnderEightPixelsChangeNothing)
{
    // A real selection mode replaces the logging tool, because this test reads the part's selected
    // state.
    MMouseSelect select(&view);
    mode.SetCompanion(&select);
    // Covers pixels 130 to 170 both ways, exactly the second band.
    CorvanCore::Part* part = view.AddSquare(20);
    // Its centre is pixel (250, 50), outside both bands.
    view.AddSquare(5, 100, 100); // a lone item is never chosen by the mouse
    struct Case {
        POINT from, to;
        bool selected;
    };
    // Both bands hold the part's centre (150, 150).
    for (const Case c : {Case{{147, 147}, {154, 153}, false}, {{130, 130}, {170, 170}, true}}) {
        mode.OnMove(0, c.from);
        mode.OnLButtonDown(MK_LBUTTON, c.from);
        mode.OnMove(MK_LBUTTON, c.to);
        mode.OnLButtonUp(0, c.to);
        EXPECT_EQ(part->IsSelected(), c.selected) << c.to.x << "," << c.to.y;
    }
}

// Runs the placing modes on a real mode manager, to test what covering and uncovering a mode does
// to its line and its dialog. The table of modes is shared by the whole program, so the destructor
// takes the entries out again.
class RotateLineModes : public ::testing::Test {
protected:
    RotateLineModes()
    {
        ToolDialogs::SetServices({[this] { return &dialog; }, {}});
        RegisterPlacingModes();
        manager = std::make_unique<MMouseManager>();
        // The selection, the camera and another tool exist before a test activates them.
        for (int index : {5, 11, 12})
            manager->GetOrCreateMode(&view, index);
        // A constructor can't end a test, so a failed cast leaves null here, and the test that
        // uses the pointer asserts it first.
        line = dynamic_cast<MMouseRotateAroundLine*>(manager->GetOrCreateMode(&view, 60));
    }
    ~RotateLineModes() override
    {
        // The manager goes first, so it is torn down while the dialog service and the
        // registrations still stand.
        manager.reset();
        for (int index : {38, 60, 61})
            RegisterMouseMode(index, {});
        ToolDialogs::SetServices({});
    }
    std::vector<int> Stack() const { return mousetest::StackIndexes(*manager); }

    CPreferencesRP preferences;
    LineRotateDialog dialog;
    Log log;
    Rows rows{log};
    SceneView view;
    std::unique_ptr<MMouseManager> manager;
    MMouseRotateAroundLine* line = nullptr;
};

TEST_F(RotateLineModes, ACameraKeepsTheAxisAndAnotherToolRemovesTheMode)
{
    ASSERT_NE(line, nullptr);
    ASSERT_NE(dynamic_cast<MMousePickAndPlace*>(manager->GetOrCreateMode(&view, 38)), nullptr);
    ASSERT_NE(dynamic_cast<MMouseTranslateAlongLine*>(manager->GetOrCreateMode(&view, 61)), nullptr);
    line->SetSubMode(1);
    manager->ActivateMode(11);
    manager->ActivateMode(60);
    const MMLine axis(P(0, 0, 0), P(10, 0, 0));
    line->SetAxis(axis);
    // The camera mode is pushed over the rotate mode and popped again; the rotate mode must come
    // back on top with its axis.
    manager->ActivateMode(12);
    manager->PopMode(true);
    EXPECT_EQ(Stack().back(), 60);
    EXPECT_EQ(line->GetAxis(), axis);
    // Exactly one entry: the dialog was shown on activation, neither hidden under the camera nor
    // shown a second time on return.
    EXPECT_EQ(dialog.shown, std::vector<bool>{true}) << "only covered: the dialog stays";

    // Going back to the selection and on to another tool, unlike the camera, takes the mode off
    // the stack and hides the dialog.
    manager->ActivateMode(11);
    manager->ActivateMode(5);
    for (int index : Stack())
        EXPECT_NE(index, 60);
    ASSERT_FALSE(dialog.shown.empty());
    EXPECT_FALSE(dialog.shown.back());
}

// Three ways of leaving the slide: a camera keeps mode and line, another tool ends the mode, and
// the handles end the mode but keep the line.
TEST_F(RotateLineModes, TheLineSlideKeepsItsLineUnderACameraAndGivesWayToTheHandles)
{
    auto* slide = dynamic_cast<MMouseTranslateAlongLine*>(manager->GetOrCreateMode(&view, 61));
    ASSERT_NE(slide, nullptr);
    // A logging tool takes index 58 for this test. The factory captures the fixture, so the last
    // line removes it; the checks from here on are EXPECTs, which never leave the test before that
    // line.
    RegisterMouseMode(58, [this](CWnd* owner) { return std::make_unique<Tool>(owner, 58, log); });
    manager->GetOrCreateMode(&view, 58);
    manager->ActivateMode(11);
    manager->ActivateMode(61);
    const MMLine picked(P(0, 0, 0), P(10, 0, 0));
    slide->SetPickedLine(picked);
    manager->ActivateMode(12);
    manager->PopMode(true);
    EXPECT_EQ(Stack().back(), 61);
    EXPECT_EQ(slide->GetPickedLine(), picked);

    manager->ActivateMode(11);
    manager->ActivateMode(5);
    for (int index : Stack())
        EXPECT_NE(index, 61) << "another tool over the selection ends the slide";

    manager->ActivateMode(61);
    // The line is set anew, so the last check doesn't depend on what the other tool left of it.
    slide->SetPickedLine(picked);
    manager->ActivateMode(58); // the dialog switching to free translation
    for (int index : Stack())
        EXPECT_NE(index, 61);
    EXPECT_EQ(slide->GetPickedLine(), picked) << "only covered: the line stays for the way back";
    RegisterMouseMode(58, {});
}

// The view shows the application's own database, and a listener on the operation manager counts
// what is executed. The part is a square from -50 to 50, one unit per pixel, so distances on
// screen can be compared with its transformation directly.
class SlideAlongLine : public ::testing::Test {
protected:
    SlideAlongLine()
    {
        MMousePick::ForgetLastPlaneTriangle();
        // Only the second service, for the translate dialog, is filled.
        ToolDialogs::SetServices({{}, [this] { return &dialog; }});
        executed.SetEnabled(true);
        operations.AddListener(&executed);
        mode.SetCompanion(&selection);
        part = view.AddPart(50);
    }
    ~SlideAlongLine() override
    {
        ToolDialogs::SetServices({});
        MMousePick::ForgetLastPlaneTriangle();
    }
    // Picks the lower side, from (-50, -50) to (50, -50), by a click 3 pixels above it.
    void PickLowerSide()
    {
        // Pixel (160, 197) is (10, -47) in the model.
        mode.OnMove(0, {160, 197});
        mode.OnLButtonDown(MK_LBUTTON, {160, 197});
        mode.OnLButtonUp(0, {160, 197});
    }
    std::vector<double> Moved() const
    {
        // The last column of the matrix holds the translation.
        const MMTransformMatrix& m = part->GetTransformation();
        return {m.At(0, 3), m.At(1, 3), m.At(2, 3)};
    }

    CorvanCore::Application application;
    OperationManager operations;
    ExecutedOperations executed;
    CPreferencesRP preferences;
    LineTranslateDialog dialog;
    DatabaseView view{*application.GetDatabase()};
    Log log;
    Tool selection{&view, MouseModeIndex::Select, log};
    MMouseTranslateAlongLine mode{&view};
    CorvanCore::Part* part = nullptr;
};

// The offset is measured along the line's image and then applied to the line's world vector: the
// full length of the image stands for B - A.
TEST_F(SlideAlongLine, ADragAlongTheLinesImageMovesByItsWorldVectorAndBeyond)
{
    PickLowerSide();
    const MMLine side = mode.GetPickedLine();
    ASSERT_EQ(std::fabs(side.B.x - side.A.x), 100);
    // The picked side may run either way, so the pixels come from its ends: 100 and 200 on row
    // 200, in one order or the other.
    const POINT from{LONG(150 + side.A.x), 200}, to{LONG(150 + side.B.x), 200};
    mode.OnMove(0, from);
    ASSERT_TRUE(mode.IsHovering());
    mode.OnLButtonDown(MK_LBUTTON, from);
    ASSERT_TRUE(mode.IsDragging());
    mode.OnMove(MK_LBUTTON, {to.x, 190}); // off the image: only the share along it counts
    EXPECT_EQ(Moved(), (std::vector<double>{side.B.x - side.A.x, 0, 0}));
    // Half a length past B: 200 + 50 = 250 when the side runs to the right, or 100 - 50 = 50 when
    // it runs to the left.
    const LONG beyond = to.x + (to.x - from.x) / 2;
    mode.OnMove(MK_LBUTTON, {beyond, 200});
    EXPECT_EQ(Moved(), (std::vector<double>{1.5 * (side.B.x - side.A.x), 0, 0})) << "not clamped to the ends";
    mode.OnLButtonUp(0, {beyond, 200});

    // The moves already shift the part as a preview; only the release becomes an operation.
    EXPECT_EQ(executed.count, 1) << "one translate operation";
    EXPECT_EQ(Moved(), (std::vector<double>{1.5 * (side.B.x - side.A.x), 0, 0}));
    EXPECT_EQ(mode.GetPickedLine().A, side.A + P(1.5 * (side.B.x - side.A.x), 0, 0)) << "the line follows the part";
    EXPECT_EQ(log, Log{"11 ldown 160,197 f1"}) << "only the picking click's press reaches the selection";
}

// Each offset counts from the press, not from the previous move, so the cases can go back and
// forth and 0 brings the part home.
TEST_F(SlideAlongLine, OffsetsSnapToTheDialogsDistance)
{
    dialog.step = 40;
    PickLowerSide();
    const MMLine side = mode.GetPickedLine();
    const POINT from{LONG(150 + side.A.x), 200};
    mode.OnMove(0, from);
    mode.OnLButtonDown(MK_LBUTTON, from);
    const LONG sign = side.B.x > side.A.x ? 1 : -1;
    // With a step of 40 the change from 40 to 80 lies at 60. 59 gives 40 and 61 gives 80; the
    // exact half stays at the lower 40, where ordinary rounding of 1.5 would give 80.
    for (auto [pixels, snapped] : {std::pair{59, 40}, {61, 80}, {60, 40}, {0, 0}}) {
        mode.OnMove(MK_LBUTTON, {from.x + sign * pixels, 200});
        EXPECT_EQ(Moved(), (std::vector<double>{double(sign * snapped), 0, 0})) << pixels;
    }
}

// A line picked on a face gives the handles a frame of their own. After a drag or an offset from
// the dialog the part, the line and the frame must still fit together, or the next drag would
// start from the wrong place.
TEST_F(SlideAlongLine, WithTheHandlesAPickedEdgeOnAFaceFramesThem)
{
    mode.SetSubMode(1);
    PickLowerSide();
    const MMLine side = mode.GetPickedLine();
    ASSERT_EQ(std::fabs(side.B.x - side.A.x), 100);
    // The side's direction sets X, and with it Z: X along +x crossed with +z gives Z along -y,
    // which is down the screen.
    const LONG sign = side.B.x > side.A.x ? 1 : -1;
    // At the edge's middle (0, -50) on screen, X along the edge, Y along the face's normal
    // (end-on in the top view), Z = X x Y in the face; the arrows 75 pixels long.
    ManagerInteractiveTranslate& handles = mode.GetHandles();
    const CorvanCore::ViewPoint& camera = view.GetDataSet()->GetViewPoint();
    ASSERT_TRUE(handles.ComputeHandles(camera));
    const POINT* screen = handles.GetScreenPoints();
    // In order: the origin, then the tips of X, Y and Z. Y points at the viewer, so its tip falls
    // on the origin.
    const POINT expected[4] = {{150, 200}, {150 + sign * 75, 200}, {150, 200}, {150, 200 + sign * 75}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(screen[i].x, expected[i].x) << i;
        EXPECT_EQ(screen[i].y, expected[i].y) << i;
    }
    // 30 pixels along the Z arrow from its middle move the part 30 along the frame's Z.
    const POINT press{150, 200 + sign * 37}, to{150, 200 + sign * 67};
    mode.OnMove(0, press);
    mode.OnLButtonDown(MK_LBUTTON, press);
    // X shares no pixels with this point and Y has no length on screen, so only Z can be taken.
    ASSERT_EQ(handles.GetDragged(), InteractiveTranslation::ArrowZ);
    mode.OnMove(MK_LBUTTON, to);
    mode.OnLButtonUp(0, to);
    // 67 - 37 = 30 pixels, downwards when sign is 1, which is -30 in y.
    EXPECT_EQ(Moved(), (std::vector<double>{0, double(-sign * 30), 0}));
    // The line and the frame follow the part.
    const P dragged(0, double(-sign * 30), 0);
    EXPECT_EQ(mode.GetPickedLine(), MMLine(side.A + dragged, side.B + dragged));
    // A reference, not a copy: the check after MoveLineAndFrame reads the updated frame through
    // it.
    const MMTransformMatrix& frame = handles.GetHandleFrame();
    EXPECT_EQ(P(frame.At(0, 3), frame.At(1, 3), frame.At(2, 3)), P(0, -50, 0) + dragged);

    // The dialog's offset moves the line and the frame on from there.
    mode.MoveLineAndFrame(P(0, 0, 30));
    EXPECT_EQ(mode.GetPickedLine(), MMLine(side.A + dragged + P(0, 0, 30), side.B + dragged + P(0, 0, 30)));
    EXPECT_EQ(P(frame.At(0, 3), frame.At(1, 3), frame.At(2, 3)), P(0, -50, 30) + dragged);
}

// With no line picked there is nothing to follow the part, and the drag must not create a line or
// a frame.
TEST_F(SlideAlongLine, WithTheHandlesAndNoLineADragMovesThePartAlone)
{
    mode.SetSubMode(1);
    // Unframed, the handles stand at the part's centre: the X arrow from (150, 150) to (225, 150).
    const POINT press{187, 150}, to{217, 150};
    mode.OnMove(0, press);
    mode.OnLButtonDown(MK_LBUTTON, press);
    ASSERT_EQ(mode.GetHandles().GetDragged(), InteractiveTranslation::ArrowX);
    mode.OnMove(MK_LBUTTON, to);
    mode.OnLButtonUp(0, to);
    // 217 - 187 = 30 pixels to the right, so 30 along the model's x.
    EXPECT_EQ(Moved(), (std::vector<double>{30, 0, 0}));
    EXPECT_TRUE(MMouseLineTool::IsZeroLine(mode.GetPickedLine()));
    EXPECT_TRUE(mode.GetHandles().GetHandleFrame().IsIdentity());
}

TEST_F(SlideAlongLine, WithoutImmediateLineSnappingNothingHoversOrDrags)
{
    ASSERT_TRUE(preferences.SetValue(L"Snapping", L"lines_immediate_snapping", CorvanCore::PreferenceValue(false)));
    // Set directly, because a pick by clicking isn't available to rely on here. The move that
    // follows is on its A end, pixel (100, 200).
    mode.SetPickedLine(MMLine(P(-50, -50, 0), P(50, -50, 0)));
    mode.OnMove(0, {100, 200});
    EXPECT_FALSE(mode.IsHovering());
    mode.OnLButtonDown(MK_LBUTTON, {100, 200});
    mode.OnMove(MK_LBUTTON, {200, 200});
    mode.OnLButtonUp(0, {200, 200});
    EXPECT_EQ(Moved(), (std::vector<double>{0, 0, 0}));
    // A release without a drag must not leave an empty translate operation either.
    EXPECT_EQ(executed.count, 0);
}

} // namespace
