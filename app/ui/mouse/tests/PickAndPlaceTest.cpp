// Pick-and-place over a fixed view: what a press grabs, moves that follow the pointer (Shift
// keeping the larger component), turns about the common centre, presses on empty space
// handed to the selection mode, and which drags end in a translate operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "MouseTestSupport.h"
#include "model/operations/parts/OperationTranslateParts.h"
#include "measure/Measurements.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/CoordinateSystems.h"
#include "platform/win/window/Input.h"
#include "support/MSupport.h"
#include "ui/mouse/handles/HandleSupport.h"
#include "ui/mouse/handles/InteractiveRotate.h"
#include "ui/mouse/placing/PickAndPlace.h"
#include "ui/mouse/placing/PlacingSupport.h"

using namespace mousetest;

namespace {

// Reads only the translation column of the matrix, so a turn about the origin leaves it at zero.
// The vector form lets a test compare all three values exactly and print them on failure.
std::vector<double> Offset(CorvanCore::Part* part)
{
    const MMTransformMatrix& m = part->GetTransformation();
    return {m.At(0, 3), m.At(1, 3), m.At(2, 3)};
}

// Wires the mode to listeners that record what a drag causes: notification codes in codes,
// executed operations in executed. The member order matters: selection and mode hold a pointer to
// view, so view is built before them and destroyed after them.
class PickAndPlace : public ::testing::Test {
protected:
    PickAndPlace()
    {
        document.SetEnabled(true);
        document.AddListener(&codes);
        codes.SetEnabled(true);
        // The notifier is a global pointer to a member of this fixture, so the destructor must
        // clear it before the next test builds its own.
        CorvanCore::SetDocumentNotifier(&document);
        executed.SetEnabled(true);
        operations.AddListener(&executed);
        // Presses that grab no part are passed to this partner, whose log then shows what reached
        // it.
        mode.SetPartner(&selection);
        mode.ResetState();
    }
    ~PickAndPlace() override
    {
        // A derived fixture installs a hook that captures its own this pointer. Clearing it here
        // keeps the hook from outliving that object.
        InteractiveRotation::SetSupportHooks({});
        CorvanCore::SetDocumentNotifier(nullptr);
    }
    // A selected square of 2 * half units about (cx, cy).
    CorvanCore::Part* Square(int32_t half, int32_t cx = 0, int32_t cy = 0)
    {
        CorvanCore::Part* part = view.AddSquare(half, cx, cy);
        part->SetSelected(true);
        return part;
    }
    // Plays press, moves and release in the order a window would send them. The release comes at
    // the last point, or at the press itself when through is empty, which makes a click.
    // MK_LBUTTON is left out of the release because the button is up by then.
    void Drag(POINT from, const std::vector<POINT>& through, UINT flags = 0)
    {
        mode.OnLButtonDown(MK_LBUTTON | flags, from);
        for (POINT p : through)
            mode.OnMove(MK_LBUTTON | flags, p);
        mode.OnLButtonUp(flags, through.empty() ? from : through.back());
    }
    // Tells a committed operation from live steps: live steps add an undo entry but leave this
    // count at zero.
    bool TranslateCommitted() const { return executed.count > 0; }

    CorvanCore::Application application;
    OperationManager operations;
    ExecutedOperations executed;
    MNotifier document;
    NotificationCodes codes;
    CPreferencesRP preferences;
    SceneView view;
    Log log;
    Tool selection{&view, MouseModeIndex::Select, log};
    MMousePickAndPlace mode{&view};
};

// Pixels of the scene view: x = 150 + model x, y = 150 - model y.
TEST_F(PickAndPlace, CentresGrabWithinFifteenPixelsAndWinOverCorners)
{
    Square(50);
    Square(10, 100, -100); // centre (250, 250), corners 10 pixels off it
    struct Case {
        POINT at;
        MMousePickAndPlace::Grab grab;
    };
    // Both limits are exclusive. A centre grabs at 14 pixels but not at 15, and 202 passes because
    // it is below 15^2 = 225. A corner grabs at 24 pixels but not at 25. The last point is equally
    // far, 5 pixels each way, from the centre (250, 250) and the corner (260, 260), so distance
    // alone would not decide it.
    for (const Case c : {Case{{164, 150}, MMousePickAndPlace::GrabMove},
                         {{165, 150}, MMousePickAndPlace::GrabNothing},
                         {{159, 161}, MMousePickAndPlace::GrabMove}, // 9^2 + 11^2 = 202
                         {{198, 102}, MMousePickAndPlace::GrabTurn}, // near the corner (50, 50)
                         {{224, 100}, MMousePickAndPlace::GrabTurn},
                         {{225, 100}, MMousePickAndPlace::GrabNothing},
                         {{255, 255}, MMousePickAndPlace::GrabMove}}) // a corner too, the centre wins
        EXPECT_EQ(mode.GrabAt(c.at), c.grab) << c.at.x << "," << c.at.y;

    const POINT over{255, 255};
    mode.UpdateCursor(0, &over);
    EXPECT_EQ(mode.GetShownCursor(), MMousePickAndPlace::kMoveCursor);
}

TEST_F(PickAndPlace, MovesFollowThePointerAndShiftKeepsTheLargerComponent)
{
    struct Case {
        POINT to;
        UINT flags;
        std::vector<double> offset;
    };
    // Window y runs down, so a drag from (150, 150) to (170, 140) is 20 right and 10 up. With
    // Shift the smaller component becomes 0: (5, 30) gives (0, 30), and the tie (10, 10) keeps y.
    for (const Case& c : {Case{{170, 140}, 0, {20, 10, 0}},
                         {{170, 140}, MK_SHIFT, {20, 0, 0}},
                         {{155, 120}, MK_SHIFT, {0, 30, 0}},
                         {{160, 140}, MK_SHIFT, {0, 10, 0}}}) { // a tie keeps the second
        CorvanCore::Part* part = Square(50);
        Drag({150, 150}, {c.to}, c.flags);
        const std::vector<double> moved = Offset(part);
        EXPECT_EQ(moved, c.offset) << c.to.x << "," << c.to.y << " flags " << c.flags;
        // The squares stay in the view from pass to pass. Deselecting each one leaves the next
        // drag a single selected part that starts at the centre.
        part->SetSelected(false);
    }
    EXPECT_FALSE(TranslateCommitted()) << "moves in the platform plane are the live steps";
    EXPECT_EQ(UndoKinds(operations), std::vector<int32_t>{35}) << "the live steps share one undo entry";
    // Four separate drags share the one undo entry, yet each drag sends its own code 9.
    EXPECT_EQ(codes.codes, (std::vector<int32_t>{9, 9, 9, 9}));
}

TEST_F(PickAndPlace, InASlantedViewPartsSlideOnThePlatformUnderThePointer)
{
    view.set.GetViewPoint().SetAngles(-60, 0, 30);
    CorvanCore::Part* part = Square(50);
    const MMTransformMatrix toWindow = view.GetViewTransformation();
    const MMPoint3d<double> c = Placing::ToWindow(toWindow, {0, 0, 0});
    // Checks the precondition of this test: each world axis must cover more than a pixel on
    // screen. Seen along an axis, as in the front view further down, the same drag would change
    // the height instead of sliding on the platform.
    for (const MMPoint3d<double>& axis : {MMPoint3d<double>(100, 0, 0), {0, 100, 0}, {0, 0, 100}}) {
        const MMPoint3d<double> image = Placing::ToWindow(toWindow, axis) - c;
        ASSERT_GT(std::hypot(image.x, image.y), 1.0) << "no axis seen end-on";
    }
    // Rounding to whole pixels can put the press up to half a pixel off the projected centre in
    // each direction. The part should keep that gap while it follows the pointer, so the
    // expectations below add c - from to the target.
    const POINT from{LONG(std::lround(c.x)), LONG(std::lround(c.y))}, to{from.x + 40, from.y - 25};
    ASSERT_EQ(mode.GrabAt(from), MMousePickAndPlace::GrabMove);
    Drag(from, {to});
    const std::vector<double> moved = Offset(part);
    EXPECT_EQ(moved[2], 0) << "on the platform";
    const MMPoint3d<double> now = Placing::ToWindow(toWindow, {moved[0], moved[1], 0});
    EXPECT_NEAR(now.x, to.x + (c.x - from.x), 1.0);
    EXPECT_NEAR(now.y, to.y + (c.y - from.y), 1.0);
}

TEST_F(PickAndPlace, ACornerDragTurnsTheSelectionAboutItsCommonCentre)
{
    CorvanCore::Part* part = Square(50);
    // From the corner (50, 50) a quarter turn counter-clockwise to (-50, 50).
    Drag({200, 100}, {{150, 80}, {100, 100}});
    MMTransformMatrix quarter;
    quarter.SetRotationAroundAxis(MMPoint3d<double>(0, 0, 0), MMPoint3d<double>(0, 0, 1), M_PI / 2);
    EXPECT_TRUE(part->GetTransformation().IsNearlyEqual(quarter));
    // The total is kept in degrees and sums the steps, whereas PointerAngle answers in radians.
    EXPECT_NEAR(mode.GetTotalTurn().z, 90, 1e-9);
    EXPECT_EQ(UndoKinds(operations), std::vector<int32_t>{36});
    EXPECT_FALSE(TranslateCommitted());
    EXPECT_EQ(codes.codes, std::vector<int32_t>{9});
}

TEST_F(PickAndPlace, MeasurementsAndCoordinateSystemsFollowMovesAndTurns)
{
    struct Case {
        POINT from;
        std::vector<POINT> through;
        std::vector<double> point; // where (50, 0, 0) on the part ends up
    };
    const Case cases[] = {
        {{150, 150}, {{170, 140}}, {70, 10, 0}},
        {{200, 100}, {{150, 80}, {100, 100}}, {0, 50, 0}}, // a quarter turn about (0, 0)
    };
    for (const Case& c : cases) {
        CorvanCore::Part* part = Square(50);
        auto feature = std::unique_ptr<Measure::IMeasurementFeature>(Measure::MakeFeature(Measure::FeatureKind::Point, std::vector<double>{50, 0, 0}));
        // This link alone makes the feature follow the part. The other feature has the same
        // coordinates but no part, so it must stay where it is.
        feature->pickedItem = part;
        auto other = std::unique_ptr<Measure::IMeasurementFeature>(Measure::MakeFeature(Measure::FeatureKind::Point, std::vector<double>{50, 0, 0}));
        for (auto* item : {feature.get(), other.get()})
            view.set.AddItem(item);
        auto* system = new Corvan::CoordinateSystem;
        // The frame starts at the same point as the feature, so one expected point per case serves
        // both: (50, 0, 0) plus (20, 10, 0) is (70, 10, 0), and a quarter turn takes it to (0, 50,
        // 0).
        system->frame.SetTranslation(MMPoint3d<double>(50, 0, 0));
        system->attachedPart = part;
        CorvanCore::Database* db = application.GetDatabase();
        db->MoveItemToDataSet(db->GetMainDataSet(), system, false);

        Drag(c.from, c.through);
        ASSERT_EQ(Measure::FeatureValues(*feature).size(), 3u);
        MMPoint3d<double> origin;
        system->frame.Transform(origin, MMPoint3d<double>(0, 0, 0), false);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(Measure::FeatureValues(*feature)[i], c.point[i], 1e-9) << c.from.x << " " << i;
            EXPECT_NEAR(origin[i], c.point[i], 1e-9) << c.from.x << " " << i;
        }
        EXPECT_EQ(Measure::FeatureValues(*other), (std::vector<double>{50, 0, 0})) << "a feature on no moved part stays";
        // The unique_ptrs delete the features at the end of the pass, so the set has to let go of
        // them first.
        for (auto* item : {feature.get(), other.get()})
            view.set.RemoveItem(item, false);
        part->SetSelected(false);
    }
}

TEST(PickAndPlaceAngle, PointerAngleRunsCounterClockwiseFromTheRight)
{
    struct Case {
        double dx, dy, radians;
    };
    // Angles lie from 0 up to 2 pi with y counted upwards, so (1, -1) gives 7 pi / 4 and not -pi /
    // 4. A pointer exactly on the centre has no direction and gets pi.
    for (const Case c : {Case{5, 0, 0}, {-5, 0, M_PI}, {0, 0, M_PI}, {1, 1, M_PI / 4}, {1, -1, 7 * M_PI / 4}})
        EXPECT_NEAR(MMousePickAndPlace::PointerAngle(10 + c.dx, 20 + c.dy, 10, 20), c.radians, 1e-12)
            << c.dx << "," << c.dy;
}

TEST(PlacingCentres, BoxCentresAreTruncatedMidpointsEvenNearTheIntegerLimits)
{
    // The x limits add up to 4100000000, beyond the 32-bit maximum of 2147483647, so a plain int
    // sum would overflow. Truncation goes towards zero: -4.5 becomes -4 and -2050000000.5 becomes
    // -2050000000.
    const CorvanCore::IntegerBox box(2000000000, 2100000000, -7, -2, -2100000000, -2000000001);
    EXPECT_EQ(HandleSupport::Centre(box), MMPoint3d<int32_t>(2050000000, -4, -2050000000));
}

TEST_F(PickAndPlace, PressesThatGrabNothingBelongToTheSelectionMode)
{
    CorvanCore::Part* part = Square(20);
    Drag({20, 20}, {});
    EXPECT_EQ(log, (Log{"11 ldown 20,20", "11 lup 20,20"})) << "a click selects";
    log.clear();
    Drag({20, 20}, {{30, 30}, {40, 50}});
    // The partner gets the press at 30,30, where the first move arrived, and not at 20,20 where
    // the button went down. The end point comes twice as a move before the release.
    EXPECT_EQ(log, (Log{"11 ldown 30,30 f1", "11 move 40,50", "11 move 40,50", "11 lup 40,50"}));
    EXPECT_EQ(Offset(part), (std::vector<double>{0, 0, 0}));
    EXPECT_TRUE(codes.codes.empty());
    EXPECT_TRUE(operations.GetUndoList().empty());
}

TEST(PickAndPlaceStart, TheStartingCommandArmsTheModeAndACameraEndsItsDrag)
{
    CorvanCore::Application application;
    OperationManager operations;
    CPreferencesRP preferences;
    Log log;
    Rows rows{log};
    SceneView view;
    RegisterPlacingModes();
    {
        // The inner block destroys the manager, and the modes fetched from it, before the
        // registrations are emptied below.
        MMouseManager manager;
        for (int index : {11, 12})
            manager.GetOrCreateMode(&view, index);
        auto* mode = dynamic_cast<MMousePickAndPlace*>(manager.GetOrCreateMode(&view, 38));
        ASSERT_NE(mode, nullptr);
        CorvanCore::Part* part = view.AddSquare(50);
        part->SetSelected(true);
        manager.ActivateMode(11);
        // The order counts: the reset comes before the activation, and the drag that follows shows
        // the mode ready to grab.
        manager.ResetMode(38); // what "Edit.PickAndPlace" asks before it activates the mode
        manager.ActivateMode(38);
        manager.OnLButtonDown(MK_LBUTTON, {150, 150});
        manager.OnMouseMove(MK_LBUTTON, {170, 150});
        EXPECT_EQ(Offset(part), (std::vector<double>{20, 0, 0})) << "armed: the part follows";
        manager.ActivateMode(12);
        EXPECT_EQ(mode->GetGrab(), MMousePickAndPlace::GrabNothing) << "a camera on top ends the drag";
        EXPECT_FALSE(mode->IsLeftDown());
    }
    // Registrations are global, so the placing modes are replaced by empty ones to keep them out
    // of later tests.
    for (int index : {38, 60, 61})
        RegisterMouseMode(index, {});
}

class PickAndPlaceFromFront : public PickAndPlace {
protected:
    PickAndPlaceFromFront()
    {
        view.set.GetViewPoint().SetAngles(-90, 0, 0);
        // Which parts carry supports the meshes' attachments tell; only the question is
        // the support editor's.
        InteractiveRotation::SetSupportHooks({{}, [this](const std::vector<CorvanCore::Part*>&) { return allowRemoval; }});
    }
    // A selected square with an (empty) support attached to its mesh.
    CorvanCore::Part* SupportedSquare(int32_t half)
    {
        CorvanCore::Part* part = Square(half);
        MStlDependency<MSupport>::Create(nullptr, part->GetStl());
        return part;
    }
    // The window pixel of the world point (x, 0, z).
    POINT Pixel(double x, double z) const
    {
        const MMPoint3d<double> w = Placing::ToWindow(view.GetViewTransformation(), {x, 0, z});
        return {LONG(std::lround(w.x)), LONG(std::lround(w.y))};
    }
    // Projects a y vector of 10000 units and expects no visible length. Only then does a vertical
    // drag mean a pure change in z.
    bool SeesYEndOn() const
    {
        const MMTransformMatrix toWindow = view.GetViewTransformation();
        const MMPoint3d<double> y = Placing::ToWindow(toWindow, {0, 10000, 0}) - Placing::ToWindow(toWindow, {0, 0, 0});
        return std::fabs(y.x) < 1e-9 && std::fabs(y.y) < 1e-9;
    }
    // The hook reads this at the moment of the question, so the answer is no unless a test sets it
    // before dragging.
    bool allowRemoval = false;
};

TEST_F(PickAndPlaceFromFront, AHeightChangeOfSupportedPartsIsOneTranslateOperation)
{
    ASSERT_TRUE(SeesYEndOn());
    CorvanCore::Part* supported = SupportedSquare(50);
    CorvanCore::Part* plain = Square(50);
    const POINT centre = Pixel(0, 0);
    // The first move is a live sideways step of 5; the second brings the total to 30 right and 20
    // up. The step must not count twice, so x ends at 30 and not 35.
    Drag(centre, {{centre.x + 5, centre.y}, {centre.x + 30, centre.y - 20}});
    EXPECT_EQ(executed.count, 1);
    EXPECT_EQ(Offset(supported), (std::vector<double>{30, 0, 20})) << "put back, then moved by the whole offset";
    EXPECT_EQ(UndoKinds(operations), std::vector<int32_t>{35}) << "joins the live steps' undo entry";
    EXPECT_EQ(Offset(plain), (std::vector<double>{30, 0, 20})) << "moved live like the supported one";
}

TEST_F(PickAndPlaceFromFront, DecliningTheSupportsQuestionEndsATiltingTurn)
{
    CorvanCore::Part* supported = SupportedSquare(50);
    const MMTransformMatrix before = supported->GetTransformation();
    // Seen from the front, the corners at y = 50 and y = -50 fall on this same pixel.
    const POINT corner = Pixel(50, 0);
    mode.OnLButtonDown(MK_LBUTTON, corner);
    ASSERT_EQ(mode.GetGrab(), MMousePickAndPlace::GrabTurn);
    // Moving up from the corner turns the part about y, which tilts it off the platform and so
    // raises the supports question.
    mode.OnMove(MK_LBUTTON, {corner.x, corner.y - 40});
    EXPECT_EQ(mode.GetGrab(), MMousePickAndPlace::GrabNothing) << "the drag ended";
    // The release arrives after the drag has already ended, and must neither turn the part nor
    // leave an undo entry.
    mode.OnLButtonUp(0, {corner.x, corner.y - 60});
    EXPECT_TRUE(supported->GetTransformation().IsNearlyEqual(before));
    EXPECT_TRUE(operations.GetUndoList().empty());
}

} // namespace
