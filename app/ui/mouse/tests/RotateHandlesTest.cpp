// The rotation handles' drag: snapping to whole steps (half a step down), the dialog's
// angles, one undo entry for the drag and none before a change, every step from the grab's placements, the
// group centres, the supports question and the release notice.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "MouseTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Group.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "ui/mouse/ToolDialogServices.h"
#include "measure/Measurements.h"
#include "ui/mouse/handles/HandleSupport.h"
#include "ui/mouse/handles/InteractiveRotate.h"

namespace {

using Vec = MMPoint3d<double>;
using namespace InteractiveRotation;

// Stands in for the rotation dialog. The manager takes its settings from the same Fields object
// into which it writes the angles, so a test sets snapping or individualCentre before a drag and
// reads angles after it. OnCancel and ShowDialog only record that they were called; the remaining
// overrides do nothing, so no result in these tests comes from the dialog itself.
class FakeRotateDialog : public ToolDialogs::IInteractiveRotateDialog {
public:
    // Returned by reference: a copy would lose both the settings a test makes and the angles the
    // manager writes back.
    Fields& GetFields() override { return fields; }
    bool UpdateData(bool) override { return true; }
    void UpdateInteractiveRotateControls() override {}
    void RecordStartTransforms() override {}
    void ReplaceStartTransforms(const std::map<CorvanCore::Part*, MMTransformMatrix>&) override {}
    void RotateAboutLine(double, bool) override {}
    void OnCancel() override { ++cancelled; }
    void ShowDialog(bool show) override { shown.push_back(show); }
    Fields fields;
    int cancelled = 0;
    std::vector<bool> shown;
};

// A point on a circle about the origin in the plane z = 0, counted anticlockwise from +x:
// Turned(90) is (0, 100, 0) up to rounding. It serves as the grab point and as the drag target on
// the Z ring.
Vec Turned(double degrees, double length = 100)
{
    const double r = DegreesToRadians(degrees);
    return {length * std::cos(r), length * std::sin(r), 0};
}

// Sets up what a drag needs without a window: an application with its database, an undo list, a
// notifier whose codes are recorded, the fake dialog and the selection. The manager is given the
// last two as callbacks into this fixture, so tests steer it by changing `dialog` and `selected`.
class RotateHandles : public ::testing::Test {
protected:
    RotateHandles()
    {
        document.SetEnabled(true);
        document.AddListener(&codes);
        codes.SetEnabled(true);
        CorvanCore::SetDocumentNotifier(&document);
        // Services and notifier are global state that points into this fixture, so the destructor
        // has to take both back before the next test builds its own.
        ToolDialogs::SetServices({[this] { return &dialog; }, {}});
        dialog.fields.snapping = true;
        dialog.fields.snapStep = 15;
        manager = std::make_unique<ManagerInteractiveRotate>([this] { return selected; });
    }
    ~RotateHandles() override
    {
        // The manager goes first, while the dialog service and the document notifier it may use
        // are still installed. Only then are the globals cleared; left in place, they would point
        // at a destroyed fixture.
        manager.reset();
        SetSupportHooks({});
        ToolDialogs::SetServices({});
        CorvanCore::SetDocumentNotifier(nullptr);
    }
    // A 20-unit square about (cx, cy), selected.
    CorvanCore::Part* Square(int32_t cx, int32_t cy)
    {
        auto* mesh = new MStlBase();
        const int32_t a[3] = {cx - 10, cy - 10, 0}, b[3] = {cx + 10, cy - 10, 0}, c[3] = {cx + 10, cy + 10, 0},
                      d[3] = {cx - 10, cy + 10, 0};
        // Two triangles share the diagonal a-c and run in the same direction, so both face +z.
        // With (cx, cy) = (40, 0) the corners span x 30..50 and y -10..10, which puts the centre
        // the rotation uses at exactly (40, 0, 0).
        mesh->AddTriangle(a, b, c);
        mesh->AddTriangle(a, c, d);
        auto* part = new CorvanCore::Part(mesh);
        CorvanCore::Database* db = application.GetDatabase();
        // The part has to be in the active data set as well as in `selected`: the tests go through
        // the database for groups, features and notifications, while the manager gets its parts
        // from the selection callback.
        db->MoveItemToDataSet(db->GetActiveDataSet(), part, false);
        selected.push_back(part);
        return part;
    }
    static MMPoint3d<int32_t> Centre(CorvanCore::Part* part)
    {
        CorvanCore::IntegerBox box;
        part->GetBoundingBox(box, false, MMTransformMatrix());
        return {(box.v[0] + box.v[1]) / 2, (box.v[2] + box.v[3]) / 2, (box.v[4] + box.v[5]) / 2};
    }
    // The placement turned by `degrees` about the axis through the point.
    static MMTransformMatrix Expected(const MMTransformMatrix& start, Vec point, Vec axis, double degrees)
    {
        MMTransformMatrix turn;
        turn.SetRotationAroundAxis(point, axis, DegreesToRadians(degrees));
        MMTransformMatrix out = start;
        // The turn comes after the start placement, so point and axis are world coordinates. A
        // square built at (40, 0) and moved by (0, 30, 0) therefore turns in place about (40, 30,
        // 0), not about (40, 0, 0).
        out.PreMultiply(turn);
        return out;
    }
    // A Z-ring drag from 0 degrees through the given angles, the first move only priming.
    void DragZ(const std::vector<double>& degrees)
    {
        // Refresh comes before the grab so that the manager takes up the parts the test has just
        // selected. An empty list of angles leaves the drag grabbed and primed with nothing
        // turned, and the drag stays open on return, so a test can go on with DragTo.
        manager->Refresh();
        manager->BeginDrag(RingZ, Turned(0));
        manager->DragTo(Turned(1), Vec(0, 0, 1), Vec(0, 0, -1));
        for (double d : degrees)
            manager->DragTo(Turned(d), Vec(0, 0, 1), Vec(0, 0, -1));
    }

    CorvanCore::Application application;
    OperationManager operations;
    MNotifier document;
    mousetest::NotificationCodes codes;
    FakeRotateDialog dialog;
    // Read through the manager's callback, so a change here can reach the manager in the middle of
    // a drag.
    std::vector<CorvanCore::Part*> selected;
    std::unique_ptr<ManagerInteractiveRotate> manager;
};

TEST(RotationSnapping, HalfAStepRoundsDown)
{
    const double step = 15;
    struct Case {
        double degrees;
        int32_t steps;
    };
    // With a step of 15 the tie lies at 7.5, which stays at 0, while 7.6 already gives 1. Further
    // up, 22 / 15 = 1.47 gives 1 and 23 / 15 = 1.53 gives 2.
    for (const Case c : {Case{0, 0}, {7.5, 0}, {7.6, 1}, {22, 1}, {23, 2}, {180, 12}})
        EXPECT_EQ(SnapSteps(c.degrees, step), c.steps) << c.degrees;
}

TEST(RotationAngles, ShownAnglesRebuildTheRotationAndAvoidDoubleHalfTurns)
{
    struct Case {
        Vec axis;
        double degrees;
        double shown[3];
    };
    // The 150 degree cases matter because Y lies beyond a quarter turn: X 180, Y 30, Z 180 is the
    // same rotation as Y 150 alone. Both would pass the matrix comparison below, so the shown
    // angles are compared one by one too.
    const Case cases[] = {
        {{0, 0, 1}, 90, {0, 0, 90}},
        {{0, 1, 0}, 150, {0, 150, 0}},
        {{0, 1, 0}, -150, {0, -150, 0}},
        {{0, 1, 0}, 180, {0, 180, 0}},
        {{1, 0, 0}, 30, {30, 0, 0}},
    };
    for (const Case& c : cases) {
        double angles[3];
        // The angle goes in as radians and the three results come out in degrees, ready for the
        // dialog and for RotateZYX.
        AnglesFromAxisAngle(c.axis, DegreesToRadians(c.degrees), angles);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(angles[i], c.shown[i], 1e-9) << c.degrees << " about axis " << i;
        // EXPECT_NEAR takes -0.0 for 0, so only the sign bit tells whether the Z angle would be
        // shown with a minus sign.
        EXPECT_FALSE(std::signbit(angles[2])) << "no negative zero";
        MMTransformMatrix shown, direct;
        shown.RotateZYX(angles[0], angles[1], angles[2]);
        direct.SetRotationAroundAxis(Vec(0, 0, 0), c.axis, DegreesToRadians(c.degrees));
        EXPECT_TRUE(shown.IsNearlyEqual(direct)) << c.degrees;
    }
    // Slanted axes: the shown angles, applied as parts are turned, give the same placement.
    const struct {
        Vec axis;
        double degrees;
    } slanted[] = {{{1, 1, 0}, 90}, {{1, 1, 1}, 120}, {{1, 0, 1}, -45}, {{0, 1, 1}, 170}};
    // No angles are listed for these, since only the resulting placement counts. The axes are
    // passed with lengths other than 1, and the same axis goes to both sides; 120 degrees about
    // (1, 1, 1), for instance, carries X onto Y, Y onto Z and Z onto X.
    for (const auto& c : slanted) {
        double angles[3];
        AnglesFromAxisAngle(c.axis, DegreesToRadians(c.degrees), angles);
        MMTransformMatrix shown, direct;
        shown.RotateZYX(angles[0], angles[1], angles[2]);
        direct.SetRotationAroundAxis(Vec(0, 0, 0), c.axis, DegreesToRadians(c.degrees));
        EXPECT_TRUE(shown.IsNearlyEqual(direct)) << c.axis.x << c.axis.y << c.axis.z << " " << c.degrees;
    }
}

TEST_F(RotateHandles, StepsApplyFromTheGrabAndRecordOnlyChanges)
{
    CorvanCore::Part* part = Square(40, 0);
    MMTransformMatrix start;
    start.SetTranslation(Vec(0, 30, 0));
    part->SetTransformation(start);
    // 7.4 is just under the tie at 7.5, so it gives zero steps: the placement must stay as it was
    // and no undo entry may appear, although a drag is under way.
    DragZ({7.4});
    EXPECT_TRUE(operations.GetUndoList().empty()) << "under half a step snaps to nothing";
    EXPECT_TRUE(part->GetTransformation().IsNearlyEqual(start));

    manager->DragTo(Turned(7.6), Vec(0, 0, 1), Vec(0, 0, -1));
    // An ASSERT, because back() on the next line needs a list that isn't empty.
    ASSERT_EQ(operations.GetUndoList().size(), 1u);
    EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), 165);
    EXPECT_NEAR(dialog.fields.angles[2], 15, 1e-9);
    // The square's own centre (40, 0) carried along by the start translation of 30 in y.
    const Vec centre(40, 30, 0);
    EXPECT_TRUE(part->GetTransformation().IsNearlyEqual(Expected(start, centre, Vec(0, 0, 1), 15)));

    // 14 / 15 = 0.93 still rounds to one step, so the target equals the angle already applied.
    manager->DragTo(Turned(14), Vec(0, 0, 1), Vec(0, 0, -1));
    EXPECT_EQ(operations.GetUndoList().size(), 1u) << "the same snapped angle again";

    // 31 / 15 = 2.07 gives two steps, hence 30 degrees. Adding that to the 15 already applied
    // would end at 45.
    manager->DragTo(Turned(31), Vec(0, 0, 1), Vec(0, 0, -1));
    EXPECT_EQ(operations.GetUndoList().size(), 1u) << "the drag's steps are one undo entry";
    EXPECT_TRUE(part->GetTransformation().IsNearlyEqual(Expected(start, centre, Vec(0, 0, 1), 30)))
        << "from the grab's placement, not on top of 15";
}

TEST_F(RotateHandles, FeaturesOnATurnedPartTakeEachStepOnce)
{
    CorvanCore::Part* part = Square(0, 0);
    CorvanCore::Database* db = application.GetDatabase();
    auto* feature = Measure::MakeFeature(Measure::FeatureKind::Plane, {10, 0, 0, 1, 0, 0});
    feature->pickedItem = part;
    auto* measurement = new Measure::RPMeasurement(Measure::MeasurementKind::DistancePlaneToPlane);
    // The same feature is entered twice, and it also hangs on the selected part, so it can be
    // reached by several routes. A step must still turn it only once.
    measurement->features = {feature, feature};
    db->MoveItemToDataSet(db->GetActiveDataSet(), feature, false);
    db->MoveItemToDataSet(db->GetActiveDataSet(), measurement, false);
    // The point (10, 0, 0) and the normal (1, 0, 0) end a quarter round, at (0, 10, 0) and (0, 1,
    // 0). Turning the feature twice for the 90 degrees would give (-10, 0, 0), and adding the two
    // steps up would give 105 degrees.
    DragZ({15, 90});
    ASSERT_EQ(Measure::FeatureValues(*feature).size(), 6u);
    const double expected[6] = {0, 10, 0, 0, 1, 0}; // the point and the normal a quarter round
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(Measure::FeatureValues(*feature)[i], expected[i], 1e-9) << i;
}

TEST(RotationRings, AxesFollowTheActiveUserSystem)
{
    mousetest::SceneView view;
    const CorvanCore::ViewPoint& camera = view.set.GetViewPoint();
    // The source supplies the stored matrix, and the rings use its inverse. Used directly, the
    // quarter turn would take Z onto -y and Y onto +z, so the signs expected below tell the two
    // apart.
    HandleSupport::SetCoordinateSystemSource([](MMTransformMatrix& stored) {
        stored.SetRotationAroundAxis(Vec(0, 0, 0), Vec(1, 0, 0), DegreesToRadians(90));
        return true;
    });
    struct Case {
        int32_t handle;
        Vec axis;
    };
    // The inverse of a quarter turn about X takes Z onto +y and Y onto -z; the view's own
    // axis stays.
    for (const Case& c : {Case{RingZ, {0, 1, 0}}, Case{RingY, {0, 0, -1}}, Case{RingX, {1, 0, 0}},
                          Case{RingScreen, {0, 0, 1}}}) {
        const Vec axis = ManagerInteractiveRotate::HandleAxis(camera, c.handle);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(axis[i], c.axis[i], 1e-6) << c.handle << " " << i;
    }
    // The source is global and this test has no fixture to clear it, so it is removed here;
    // otherwise later tests would get turned axes.
    HandleSupport::SetCoordinateSystemSource({});
}

TEST_F(RotateHandles, ReleaseTellsTheDocumentOnlyAfterAGrab)
{
    Square(0, 0);
    manager->Refresh();
    // A release without a grab must not send anything to the document.
    manager->EndDrag();
    EXPECT_TRUE(codes.codes.empty());
    manager->BeginDrag(RingScreen, Turned(0));
    // A leftover angle, put in by hand, shows that the release sets the dialog back to 0. The
    // notice is sent even though nothing moved between grab and release.
    dialog.fields.angles[1] = 5;
    manager->EndDrag();
    EXPECT_EQ(codes.codes, std::vector<int32_t>{9});
    EXPECT_EQ(dialog.fields.angles[1], 0);
    EXPECT_EQ(manager->GetDragged(), 0);
}

TEST_F(RotateHandles, ShowingAndHidingTheHandlesShowsAndHidesTheDialog)
{
    Square(0, 0);
    manager->Show();
    manager->Hide();
    EXPECT_EQ(dialog.shown, (std::vector<bool>{true, false}));
}

TEST_F(RotateHandles, NewPartsOrAnotherDataSetEndTheRotation)
{
    Square(0, 0);
    manager->Show();
    auto* proxy = application.GetDatabase()->GetNotificationProxy();
    ASSERT_NE(proxy, nullptr);
    namespace N = CorvanCore::Notifications;
    struct Case {
        uint32_t changes;
        int cancelled;
    };
    // A change of selection alone leaves the rotation running; an added part or another active
    // data set cancels it. The count is reset for each case, so every expectation stands for a
    // single notification.
    for (const Case c : {Case{N::SelectionChanged, 0}, {N::PartAdded, 1}, {N::ActiveDataSetChanged, 1}}) {
        dialog.cancelled = 0;
        N::OperationCompleted done(c.changes);
        proxy->Notify(&done);
        EXPECT_EQ(dialog.cancelled, c.cancelled) << c.changes;
    }
}

TEST_F(RotateHandles, OwnCentresTurnGroupsAboutTheGroupsCentre)
{
    CorvanCore::Part* left = Square(-60, 0);
    CorvanCore::Part* right = Square(0, 0);
    CorvanCore::Part* lone = Square(100, 40);
    CorvanCore::Group::Create({left, right});
    dialog.fields.individualCentre = true;
    DragZ({90});
    // The group's squares span x -70..-50 and -10..10, together -70..10, with the middle at -30.
    // Turned about their own centres, the two would use -60 and 0 instead and lose their
    // arrangement. The ungrouped square keeps its own centre (100, 40).
    const Vec groupCentre(-30, 0, 0);
    EXPECT_TRUE(left->GetTransformation().IsNearlyEqual(Expected(MMTransformMatrix(), groupCentre, Vec(0, 0, 1), 90)));
    EXPECT_TRUE(right->GetTransformation().IsNearlyEqual(Expected(MMTransformMatrix(), groupCentre, Vec(0, 0, 1), 90)));
    EXPECT_TRUE(lone->GetTransformation().IsNearlyEqual(Expected(MMTransformMatrix(), Vec(100, 40, 0), Vec(0, 0, 1), 90)));
}

TEST_F(RotateHandles, CancelOnTheSupportsQuestionLeavesTheStepUnapplied)
{
    CorvanCore::Part* part = Square(0, 0);
    bool answer = false;
    int asked = 0;
    // The first hook reports that the parts have supports, so the second one, the question, gets
    // asked. It reads `answer` by reference, which lets the test change the reply between two
    // drags.
    SetSupportHooks({[](const std::vector<CorvanCore::Part*>&) { return true; },
                     [&](const std::vector<CorvanCore::Part*>&) {
                         ++asked;
                         return answer;
                     }});
    auto dragX = [&] {
        manager->Refresh();
        // From +y to +z is a quarter turn about X. The move to (0, 100, 1) only primes the drag,
        // so the question comes with the second move.
        manager->BeginDrag(RingX, Vec(0, 100, 0));
        manager->DragTo(Vec(0, 100, 1), Vec(1, 0, 0), Vec(0, 0, -1));
        manager->DragTo(Vec(0, 0, 100), Vec(1, 0, 0), Vec(0, 0, -1));
    };
    // With the answer false the step is dropped before it touches the part or the undo list, and
    // the drag is over.
    dragX();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(manager->GetDragged(), 0) << "the drag ends";
    EXPECT_TRUE(part->GetTransformation().IsIdentity());
    EXPECT_TRUE(operations.GetUndoList().empty());

    answer = true;
    // The earlier refusal isn't remembered: a new grab asks again, so the count goes to 2 and the
    // turn is applied.
    dragX();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(operations.GetUndoList().size(), 1u);
    EXPECT_TRUE(part->GetTransformation().IsNearlyEqual(Expected(MMTransformMatrix(), Vec(0, 0, 0), Vec(1, 0, 0), 90)));
}

TEST_F(RotateHandles, APartSelectedDuringTheDragKeepsItsPlacement)
{
    Square(0, 0);
    DragZ({});
    // Selected after the grab, so the grab holds no start placement for this part. Its step must
    // build on where it stands now, (0, 50, 0), and not on identity.
    CorvanCore::Part* late = Square(200, 0);
    MMTransformMatrix moved;
    moved.SetTranslation(Vec(0, 50, 0));
    late->SetTransformation(moved);
    manager->DragTo(Turned(15), Vec(0, 0, 1), Vec(0, 0, -1));
    // The centre stays the one from the grab, the first square's origin. Taken afresh from both
    // parts, it would lie at (100, 25).
    EXPECT_TRUE(late->GetTransformation().IsNearlyEqual(Expected(moved, Vec(0, 0, 0), Vec(0, 0, 1), 15)));
}

} // namespace

namespace {

// Seen down Z, 300 pixels showing 300 units, the selection centred in the view: the screen
// ring is 75 pixels out, the sphere 50.
class RotateHandlesInView : public RotateHandles {
protected:
    // The view places the part, and it isn't selected yet: a test has to call Refresh before there
    // are handles to hit or draw.
    RotateHandlesInView() { part = view.AddSquare(20); }
    const CorvanCore::ViewPoint& Camera() { return view.set.GetViewPoint(); }
    // Offsets are in pixels with y pointing down, so a negative dy lies above the centre.
    POINT Along(int dx, int dy) const { return {view.Centre().x + dx, view.Centre().y + dy}; }
    void Refresh()
    {
        // Replaces the whole selection; parts that a test added before this call drop out of it.
        selected = {part};
        manager->Refresh();
    }
    mousetest::SceneView view;
    CorvanCore::Part* part = nullptr;
};

TEST_F(RotateHandlesInView, RingsAreHitWithinFourPixels)
{
    Refresh();
    struct Case {
        int dx, dy;
        int32_t handle;
    };
    // The screen ring's radius is 75, so 79 is 4 pixels off and hits, while 80 is 5 off and
    // misses. (36, 36) is 50.9 from the centre, within reach of the Z ring at 50. (20, 20) lies
    // inside the sphere but 20 pixels from either line, so it gives free rotation; 62 falls in the
    // gap between sphere and screen ring.
    const Case cases[] = {
        {75, 0, RingScreen}, {0, -79, RingScreen}, {0, -80, None},
        {36, 36, RingZ},  // past the sphere's outline, on the ring facing the viewer
        {20, 0, RingY},   // the ring about Y is seen as the horizontal line
        {0, -30, RingX},  // and the one about X as the vertical line
        {20, 20, Free},   {62, 0, None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(manager->HitTest(Camera(), Along(c.dx, c.dy)), c.handle) << c.dx << "," << c.dy;
    selected.clear();
    manager->Refresh();
    EXPECT_EQ(manager->HitTest(Camera(), Along(75, 0)), None) << "no selection, no handles";
}

TEST_F(RotateHandlesInView, DraggingTheZRingAQuarterRoundTurnsNinetyDegrees)
{
    // Without snapping the angle shown is the one dragged, so an error of a degree would not be
    // rounded away.
    dialog.fields.snapping = false;
    Refresh();
    ASSERT_EQ(manager->OnMouseMove(Camera(), Along(50, 0)), true);
    // (50, 0) is also the end of the line as which the Y ring is seen; the Z ring has to win
    // there.
    ASSERT_EQ(manager->GetHovered(), RingZ);
    manager->OnLButtonDown(Camera(), Along(50, 0));
    // This pixel primes the drag, but the angle still counts from the press. Counted from here,
    // about 1.1 degrees would be missing from the 90.
    manager->OnMouseMove(Camera(), Along(50, -1));
    manager->OnMouseMove(Camera(), Along(0, -50)); // screen up is world +y
    EXPECT_NEAR(dialog.fields.angles[2], 90, 1e-9);
    EXPECT_TRUE(part->GetTransformation().IsNearlyEqual(Expected(MMTransformMatrix(), Vec(0, 0, 0), Vec(0, 0, 1), 90)));
    manager->OnLButtonUp();
    EXPECT_EQ(codes.codes, std::vector<int32_t>{9});
}

// The pen's points of the drawing, each with its distance from the view's centre.
struct RingStroke {
    COLORREF pen;
    int width;
    std::vector<POINT> points;
};

std::vector<RingStroke> RingStrokes(const std::vector<hvn::win::DrawRecord>& log)
{
    std::vector<RingStroke> strokes;
    for (const hvn::win::DrawRecord& r : log) {
        // Consecutive records with the same pen and width join into one stroke, however many
        // pieces a ring is drawn in. A change of either starts a new stroke, so the drawing order
        // is kept.
        if (strokes.empty() || strokes.back().pen != r.pen || strokes.back().width != r.penWidth)
            strokes.push_back({r.pen, r.penWidth, {}});
        strokes.back().points.insert(strokes.back().points.end(), r.points.begin(), r.points.end());
    }
    return strokes;
}

TEST_F(RotateHandlesInView, RingsSphereAndSweptSectorAreDrawnInTheirColours)
{
    dialog.fields.snapping = false;
    Refresh();
    mousetest::RecordingOverlay overlay;
    // Kept for comparison after drawing: Draw has to put the device context's pen back.
    const HGDIOBJ pen = ::GetCurrentObject(overlay.dc, OBJ_PEN);
    manager->OnMouseMove(Camera(), Along(75, 0)); // over the screen ring
    manager->Draw(overlay.context, Camera());

    // In order: screen ring (hovered, wide), sphere outline, then the Z ring (facing the
    // viewer, whole), Y and X rings (edge-on: lines through the centre).
    const std::vector<RingStroke> strokes = RingStrokes(overlay.Drawn());
    struct Expect {
        COLORREF pen;
        int width;
        double radius; // 0: a line through the centre
        bool vertical;
    };
    const Expect expected[] = {{RGB(0, 0, 255), 4, 75, false}, {RGB(0, 0, 0), 1, 50, false},
                               {RGB(255, 0, 0), 2, 50, false}, {RGB(255, 255, 0), 2, 0, false},
                               {RGB(0, 255, 0), 2, 0, true}};
    ASSERT_EQ(strokes.size(), std::size(expected));
    for (size_t i = 0; i < strokes.size(); ++i) {
        EXPECT_EQ(strokes[i].pen, expected[i].pen) << i;
        EXPECT_EQ(strokes[i].width, expected[i].width) << i;
        // For a ring seen edge-on the points may lie anywhere along the line, so only the farthest
        // one shows that it reaches the sphere's radius of 50. On round rings each point is
        // checked against the radius, with one pixel allowed for rounding.
        double widest = 0;
        for (POINT p : strokes[i].points) {
            const double dx = p.x - 150, dy = p.y - 150;
            if (expected[i].radius > 0)
                EXPECT_NEAR(std::hypot(dx, dy), expected[i].radius, 1.0) << i;
            else
                EXPECT_EQ(expected[i].vertical ? dx : dy, 0) << i;
            widest = std::max(widest, std::hypot(dx, dy));
        }
        EXPECT_NEAR(widest, expected[i].radius > 0 ? expected[i].radius : 50, 1.0) << i;
    }
    EXPECT_EQ(::GetCurrentObject(overlay.dc, OBJ_PEN), pen);
    // x = 225 is the centre at 150 plus the radius of 75. This reads the painted pixel, not the
    // record of the drawing calls.
    EXPECT_EQ(::GetPixel(overlay.dc, 225, 150) & 0xFFFFFF, RGB(0, 0, 255)) << "the screen ring as painted";

    // A quarter turn on the Z ring: the sector runs from the centre round the arc and back.
    manager->OnMouseMove(Camera(), Along(50, 0));
    manager->OnLButtonDown(Camera(), Along(50, 0));
    manager->OnMouseMove(Camera(), Along(50, -1));
    manager->OnMouseMove(Camera(), Along(0, -50));
    // Drops the records of the first drawing, so that the log's last entry belongs to the drag.
    hvn::win::ClearRecordedPrimitives(overlay.dc);
    manager->Draw(overlay.context, Camera());
    const std::vector<hvn::win::DrawRecord> log = overlay.Drawn();
    ASSERT_FALSE(log.empty());
    // The sector is drawn last. Its points go from the centre (150, 150) to the press at x = 150 +
    // 50 = 200, along the arc to y = 150 - 50 = 100 and back to the centre, which is why the
    // second and the last but one are checked.
    const hvn::win::DrawRecord& sector = log.back();
    EXPECT_EQ(sector.op, "Polyline");
    EXPECT_EQ(sector.pen, RGB(255, 0, 0));
    ASSERT_GE(sector.points.size(), 4u);
    EXPECT_EQ(sector.points.front().x, 150);
    EXPECT_EQ(sector.points.front().y, 150);
    EXPECT_EQ(sector.points[1].x, 200) << "the start of the drag";
    EXPECT_EQ(sector.points[sector.points.size() - 2].y, 100) << "the quarter turn";
    EXPECT_EQ(sector.points.back().x, 150);
    // The Z ring has the sector's colour, so the kind of call separates the two; the ring is drawn
    // 4 wide while dragged, not 2.
    for (const hvn::win::DrawRecord& r : log)
        if (r.pen == RGB(255, 0, 0) && r.op != "Polyline")
            EXPECT_EQ(r.penWidth, 4) << "the dragged ring";

    manager->OnLButtonUp();
    selected.clear();
    manager->Refresh();
    hvn::win::ClearRecordedPrimitives(overlay.dc);
    manager->Draw(overlay.context, Camera());
    EXPECT_TRUE(overlay.Drawn().empty()) << "no selection, no handles";
}

TEST_F(RotateHandlesInView, PressesBesideTheHandlesOrOnAPartsCentreGoToTheCompanion)
{
    mousetest::Log log;
    mousetest::Tool companion(nullptr, 11, log);
    manager->SetCompanion(&companion);
    CorvanCore::Part* centred = Square(0, 0); // in the active data set, centre at the view's centre
    Refresh();
    // Added after Refresh, which has just reset the selection to the view's own part.
    selected.push_back(centred);
    struct Case {
        const char* what;
        std::vector<POINT> path; // press, moves, release
        std::vector<std::string> companionGot;
        bool rotated;
    };
    // The companion's lines give window pixels: 150 + 120 = 270, and f1 is the MK_LBUTTON flag.
    // (1, 1) lies inside the sphere and would otherwise start a free rotation, but a part's centre
    // there sends the press to the companion.
    const Case cases[] = {
        {"a click beside", {Along(120, 120), Along(120, 120)}, {"11 ldown 270,270 f1", "11 lup 270,270"}, false},
        {"a drag beside",
         {Along(120, 120), Along(110, 100), Along(100, 100)},
         {"11 ldown 270,270 f1", "11 move 260,250", "11 move 250,250", "11 lup 250,250"},
         false},
        {"a click on a part's centre", {Along(1, 1), Along(1, 1)}, {"11 ldown 151,151 f1", "11 lup 151,151"}, false},
        {"a drag on the Z ring", {Along(50, 0), Along(50, -1), Along(0, -50)}, {}, true},
    };
    for (const Case& c : cases) {
        log.clear();
        // Back to identity for each case, so that the check at the end sees only this case's
        // rotation.
        centred->SetTransformation(MMTransformMatrix());
        manager->OnMouseMove(Camera(), c.path.front());
        manager->OnLButtonDown(Camera(), c.path.front(), MK_LBUTTON);
        for (size_t i = 1; i + 1 < c.path.size(); ++i)
            manager->OnMouseMove(Camera(), c.path[i], MK_LBUTTON);
        // For a click this moves to the spot of the press, and the companion is expected to get no
        // move for it. The move before the press must not show up as one either.
        manager->OnMouseMove(Camera(), c.path.back(), MK_LBUTTON);
        manager->OnLButtonUp(c.path.back());
        std::vector<std::string> got;
        for (const std::string& line : log)
            if (line.find("ldown") != std::string::npos || line.find("lup") != std::string::npos ||
                line.find("move") != std::string::npos)
                got.push_back(line);
        EXPECT_EQ(got, c.companionGot) << c.what;
        EXPECT_EQ(!centred->GetTransformation().IsIdentity(), c.rotated) << c.what;
    }
}

} // namespace
