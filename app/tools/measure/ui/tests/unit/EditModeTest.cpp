// Measurements edited in the selection mode over the squares scene: clicks on labels select
// (Shift toggles), a dragged label or text moves as one undo step, a dragged end picks its
// feature again and the release changes the measurement as one undo step; the selected
// drawings and attachments go along in the same step, and a dragged name tag is a step too.
#include <gtest/gtest.h>

#include <cmath>

#include "../../../../../ui/mouse/tests/ToolingTestSupport.h"
#include "measure/drawing/MeasurementDistance.h"
#include "measure/features/CoordinateSystem.h"
#include "measure/ui/DistanceMode.h"
#include "measure/ui/EditMode.h"
#include "measure/items/AnnotationTextItem.h"
#include "measure/items/NameTagItem.h"
#include "measure/Measurements.h"
#include "measure/ui/DistancePage.h"
#include "measure/ui/MeasurementPages.h"
#include "common/strings/LoadResourceText.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Prompter.h"
#include "ui/controlkit/dialogs/QuestionDialogs.h"
#include "ui/toolpages/tests/ToolPagesTestSupport.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"

using Measure::IMeasurementFeature;
using Measure::MMouseMeasureDistance;
using Measure::MPoint;
using Measure::RPMeasurement;

namespace {

// Window y grows downwards, so the low edge of the square is at y = 200: the point (-50, -50)
// shows at pixel (100, 200) and (50, 50) at (200, 100). Neighbouring corners are 100 units apart.
constexpr POINT kLowLeft{100, 200}, kLowRight{200, 200}, kHighRight{200, 100}, kHighLeft{100, 100};

// Measurements are made through the real distance mode with mouse moves and clicks, while the
// selection under test is driven directly by Press, DragTo and Release. The distance mode
// therefore stays active throughout, and its own undo steps come first in Kinds().
class EditMode : public toolingtest::Scene {
protected:
    EditMode()
    {
        Measure::RegisterDistanceMode(true);
        view.AddPart(50, 0, 0, 0);
        distance = Activate<MMouseMeasureDistance>(MMouseMeasureDistance::kIndex);
        distance->Configure(MMouseMeasureDistance::KIND_POINT, MMouseMeasureDistance::KIND_POINT, 0,
                            {true, true, true});
    }
    ~EditMode() override { Measure::RegisterDistanceMode(false); }

    // Three clicks make one distance: both ends, then the label. This relies on extension lines
    // being switched on; with them off the second click would already commit and the third would
    // begin another pick. Each call adds one kUndoKind step, and the result is taken from the end
    // of the item list, where the newest item is expected.
    RPMeasurement* MeasureBetween(POINT from, POINT to, POINT label)
    {
        for (POINT at : {from, to, label}) {
            mouse->OnMouseMove(0, at);
            Click(at);
        }
        return view.Items<RPMeasurement>().back();
    }
    // Gives the window pixel of a handle, rounded to the nearest one because presses take whole
    // pixels. Handle 1 is the second end and handle 2 the label. The position depends on the view
    // point of the main data set, so it is to be asked again after the label or an end has moved.
    // A missing handle fails the test but still returns, since a fatal assertion cannot be used in
    // a function that returns a value.
    POINT Grip(const RPMeasurement& m, int32_t handle) const
    {
        MPoint at;
        const Measure::RPCoordinateSystem system(db.GetMainDataSet()->GetViewPoint());
        EXPECT_TRUE(m.GetDrawing()->GetHandlePosition(handle, at, &system)) << handle;
        return POINT{LONG(std::lround(at.x)), LONG(std::lround(at.y))};
    }
    static double Length(const RPMeasurement& m)
    {
        double length = 0, dx = 0, dy = 0, dz = 0;
        m.GetDistance()->GetComponents(length, dx, dy, dz);
        return length;
    }

    MMouseMeasureDistance* distance = nullptr;
    // The callback counts the reported selection changes; a test reads the count after its clicks.
    Measure::MeasurementSelection selection{&view, [this] { ++changes; }};
    int changes = 0;
    const MMTransformMatrix identity;
};

TEST_F(EditMode, LabelClicksSelectAndShiftTogglesOnlyTheClickedOne)
{
    // One label lies below the square and the other above it, so a press on one cannot hit the
    // other.
    RPMeasurement* a = MeasureBetween(kLowLeft, kLowRight, {150, 240});
    RPMeasurement* b = MeasureBetween(kHighLeft, kHighRight, {150, 60});
    ASSERT_NE(a, b);
    const POINT onA = Grip(*a, 2), onB = Grip(*b, 2);

    // The pixel (290, 20) is clear of the square and of both labels. False means that nothing was
    // grabbed.
    EXPECT_FALSE(selection.Press(false, {290, 20}, identity));
    EXPECT_FALSE(a->selected || b->selected);
    EXPECT_TRUE(selection.Press(false, onA, identity));
    selection.Release(onA);
    EXPECT_TRUE(a->selected && !b->selected);
    EXPECT_TRUE(selection.Press(true, onB, identity));
    selection.Release(onB);
    EXPECT_TRUE(a->selected && b->selected) << "Shift keeps the others";
    EXPECT_TRUE(selection.Press(true, onA, identity));
    selection.Release(onA);
    EXPECT_TRUE(!a->selected && b->selected) << "and deselects only its own";
    EXPECT_TRUE(selection.Press(false, onA, identity));
    selection.Release(onA);
    EXPECT_TRUE(a->selected && !b->selected) << "a plain click selects only its own";
    // Four of the presses above change the selection: A alone, B added, A removed, then A instead
    // of B. The press on empty ground came when nothing was selected. A lower bound is used so
    // that a click which reports more than once also passes.
    EXPECT_GE(changes, 4);

    // A is selected when the measurements are hidden, which covers both cases: a press on the
    // unselected B must not move the selection, and a press on the selected A must not start a
    // drag. The DragTo and Release that follow then have nothing to work on and must leave no undo
    // step.
    Measure::SetMeasurementsShown(&db, false);
    EXPECT_FALSE(selection.Press(false, onB, identity));
    EXPECT_TRUE(a->selected && !b->selected) << "hidden measurements select nothing";
    EXPECT_FALSE(selection.Press(false, onA, identity)) << "nor is a hidden selected one grabbed";
    EXPECT_FALSE(selection.DragTo({onA.x, onA.y + 30}, identity));
    selection.Release({onA.x, onA.y + 30});
    EXPECT_EQ(Kinds().size(), 2u) << "the two measurements' steps only";
    Measure::SetMeasurementsShown(&db, true);
}

TEST_F(EditMode, ADraggedLabelMovesAsOneUndoStep)
{
    RPMeasurement* a = MeasureBetween(kLowLeft, kLowRight, {150, 240});
    const POINT label = Grip(*a, 2);
    EXPECT_FALSE(selection.Press(false, {290, 20}, identity));
    EXPECT_FALSE(selection.DragTo({150, 260}, identity)) << "nothing grabbed: the band runs";
    EXPECT_FALSE(Measure::MMouseMeasureEdit::AnyDragInProgress()) << "a band holds no undo back";
    selection.Release({150, 260});

    // Pressed and let go in place: selected, nothing moved, no step.
    ASSERT_TRUE(selection.Press(false, label, identity));
    // True although the pointer has not moved, because it tells that an item is held, not that it
    // changed. The step list below still holds just the one from making the distance, so a plain
    // click on a label never fills the undo list.
    EXPECT_TRUE(selection.DragTo(label, identity));
    selection.Release(label);
    EXPECT_EQ(Kinds(), std::vector<int32_t>{MMouseMeasureDistance::kUndoKind});

    ASSERT_TRUE(selection.Press(false, label, identity));
    EXPECT_EQ(selection.Editor().GetHandle(), 2);
    // Held from the press on, before any move: undo could take the grabbed item away.
    EXPECT_TRUE(Measure::MMouseMeasureEdit::AnyDragInProgress());
    // Read after the press and before the first move, so that it is the state undo has to restore.
    const MPoint before = a->GetDistance()->GetExtensionVectorFrom();
    EXPECT_TRUE(selection.DragTo({label.x, label.y + 10}, identity));
    EXPECT_TRUE(selection.DragTo({label.x, label.y + 30}, identity));
    EXPECT_TRUE(Measure::MMouseMeasureEdit::AnyDragInProgress());
    selection.Release({label.x, label.y + 30});
    EXPECT_FALSE(Measure::MMouseMeasureEdit::AnyDragInProgress());
    const MPoint after = a->GetDistance()->GetExtensionVectorFrom();
    // The pointer moves 30 pixels in all, 10 of them in the first call, and one pixel is one unit.
    // Asking for more than 10 shows that the second move counted too, without fixing the exact
    // direction of the vector.
    EXPECT_GT(std::abs(after.y - before.y) + std::abs(after.x - before.x), 10.0);
    EXPECT_DOUBLE_EQ(Length(*a), 100.0);
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{MMouseMeasureDistance::kUndoKind, 151})) << "one step for the drag";
    // The release must clear both the highlighted handle and the grabbed item; otherwise the next
    // move would go on dragging this label.
    EXPECT_EQ(a->GetDrawing()->GetHandleState(), Measure::MAnnotation::kNoHandle);
    EXPECT_EQ(selection.Editor().GetGrabbed(), nullptr);

    // Undo takes back the drag alone. The step that made the distance lies beneath it and stays,
    // hence the one item left.
    ASSERT_TRUE(operations.Undo());
    const MPoint undone = a->GetDistance()->GetExtensionVectorFrom();
    EXPECT_NEAR(undone.x, before.x, 1e-9);
    EXPECT_NEAR(undone.y, before.y, 1e-9);
    EXPECT_NEAR(undone.z, before.z, 1e-9);
    EXPECT_EQ(view.Items<RPMeasurement>().size(), 1u) << "the measurement itself stays";
}

// A text held at a screen point goes where its label is dragged; undo puts it back. A text
// that hangs on its anchor keeps following it at the dragged offset.
TEST_F(EditMode, ADraggedTextMovesAsOneUndoStep)
{
    // Anchor and text go straight into the data set, which records no undo step. That is why the
    // list further down holds a single 151 and no kUndoKind before it.
    CorvanCore::DataSet& set = *db.GetMainDataSet();
    auto* anchor = new Measure::RPMeasurementPoint(MPoint(0, 0, 0));
    db.MoveItemToDataSet(&set, anchor, false);
    auto* text = new Measure::RPAnnotationText();
    text->CreateTextObject(anchor);
    text->SetText(L"note");
    // The fixed point is in window pixels, not in model units, so the press at the same numbers
    // hits the text.
    const MPoint fixedAt(60, 250, 0);
    text->SetFixedPoint(&fixedAt);
    db.MoveItemToDataSet(&set, text, false);

    const POINT onText{60, 250};
    ASSERT_TRUE(selection.Press(false, onText, identity));
    ASSERT_EQ(selection.Editor().GetGrabbed(), text);
    EXPECT_TRUE(selection.DragTo({90, 240}, identity));
    EXPECT_TRUE(selection.DragTo({120, 230}, identity));
    selection.Release({120, 230});
    ASSERT_TRUE(text->HasFixedPoint());
    const auto* fixed = dynamic_cast<const Measure::IPoint*>(text->GetFixedPointItem());
    ASSERT_NE(fixed, nullptr);
    // Each move is measured from the press, not added to the one before. The text starts at x =
    // 60; the moves to 90 and 120 are offsets of 30 and 60, which gives 120. Summed offsets would
    // give 150.
    EXPECT_EQ(fixed->GetPoint().x, 120);
    EXPECT_EQ(fixed->GetPoint().y, 230);
    EXPECT_EQ(Measure::TextAnnotationAt(set, 120, 230), text);
    EXPECT_EQ(Measure::TextAnnotationAt(set, 60, 250), nullptr) << "it left its old place";
    EXPECT_EQ(Kinds(), std::vector<int32_t>{151});

    ASSERT_TRUE(operations.Undo());
    // The fixed point is fetched again instead of reusing the earlier pointer, because undo may
    // have put another item in its place.
    fixed = dynamic_cast<const Measure::IPoint*>(text->GetFixedPointItem());
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->GetPoint().x, 60);
    EXPECT_EQ(fixed->GetPoint().y, 250);
    EXPECT_EQ(Measure::TextAnnotationAt(set, 60, 250), text);
}

TEST_F(EditMode, ADraggedEndPicksItsFeatureAgainAndTheReleaseIsOneStep)
{
    RPMeasurement* a = MeasureBetween(kLowLeft, kLowRight, {150, 240});
    // The measurement is selected by its label before its end is pressed; the other end drags in
    // these tests are prepared the same way.
    ASSERT_TRUE(selection.Press(false, Grip(*a, 2), identity));
    selection.Release(Grip(*a, 2));
    // Kept to compare addresses after the undo: the old end leaves the data set on release, yet
    // undo has to bring back this very object and not a copy. The step must therefore keep it
    // alive meanwhile.
    IMeasurementFeature* const oldEnd = a->features[1];

    ASSERT_TRUE(selection.Press(false, Grip(*a, 1), identity));
    EXPECT_EQ(selection.Editor().GetHandle(), 1);
    EXPECT_TRUE(selection.DragTo({290, 20}, identity)) << "over nothing";
    // Over empty ground the end stays grabbed, so DragTo still returns true, but there is no new
    // feature and the measurement keeps its length.
    EXPECT_DOUBLE_EQ(Length(*a), 100.0);
    EXPECT_TRUE(selection.DragTo(kHighRight, identity));
    ASSERT_NE(selection.Editor().GetPreview(), nullptr);
    // The preview is a measurement of its own, so the real one can stay at 100 until the release.
    // From (-50, -50) to (50, 50) it is 100 across and 100 up: the root of 20000, about 141.4.
    EXPECT_NEAR(Length(*selection.Editor().GetPreview()), std::sqrt(20000.0), 1e-6);
    EXPECT_DOUBLE_EQ(Length(*a), 100.0) << "the measurement changes on release only";
    selection.Release(kHighRight);

    EXPECT_NEAR(Length(*a), std::sqrt(20000.0), 1e-6);
    const std::vector<IMeasurementFeature*> features = view.Items<IMeasurementFeature>();
    // The new end is added and the old one removed, so the count stays at two; three would mean
    // that the old end was left behind. The new one stands last in the list.
    ASSERT_EQ(features.size(), 2u) << "the old end left the data set";
    EXPECT_NE(a->features[1], oldEnd);
    EXPECT_EQ(a->features[1], features[1]);
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{MMouseMeasureDistance::kUndoKind, 151}));

    ASSERT_TRUE(operations.Undo());
    EXPECT_DOUBLE_EQ(Length(*a), 100.0);
    EXPECT_EQ(a->features[1], oldEnd);
    EXPECT_EQ(view.Items<IMeasurementFeature>().size(), 2u);
}

// The selected drawings and attachments go along with whatever is dragged, by the pointer's
// offset, and the drag's one undo step puts them back with it: a label held with Shift, a
// drawing of their own pressed alone, an end picked again (whose step opens at the release,
// or when the mode resets first).
TEST_F(EditMode, SelectedDrawingsAndAttachmentsGoAlongInTheDragsStep)
{
    CorvanCore::DataSet& set = *db.GetMainDataSet();
    RPMeasurement* a = MeasureBetween(kLowLeft, kLowRight, {150, 240});
    RPMeasurement* drawing = Measure::CreateDrawingItem({{20, 20}, {60, 50}}, 0);
    RPMeasurement* attachment = Measure::MakeAttachment(250, 20, L"");
    ASSERT_TRUE(drawing && attachment);
    db.MoveItemToDataSet(&set, drawing, false);
    db.MoveItemToDataSet(&set, attachment, false);
    using Points = std::vector<std::array<int32_t, 2>>;
    // These are copies, so they keep the starting points while the drags below change the items'
    // own lists.
    const Points figure = drawing->screenPoints, placed = attachment->screenPoints;
    // Screen points are window pixels, so the pointer's offset is added to them as it is. The list
    // is taken by value and the caller's copy stays untouched for the next comparison.
    const auto shifted = [](Points points, int32_t dx, int32_t dy) {
        for (auto& p : points)
            p = {p[0] + dx, p[1] + dy};
        return points;
    };
    // The figure is a box from (20, 20) to (60, 50), and this point is halfway down its left side.
    // The later press at (260, 30) is 10 pixels in from where the attachment was placed.
    const POINT onOutline{20, 35};
    ASSERT_TRUE(selection.Press(false, onOutline, identity));
    selection.Release(onOutline);
    ASSERT_TRUE(selection.Press(true, {260, 30}, identity));
    selection.Release({260, 30});
    ASSERT_TRUE(drawing->selected && attachment->selected && !a->selected);
    // This count serves the whole test. Every drag below is undone before the next, and the next
    // step takes the place of the undone one, so the expected number is steps + 1 each time and
    // does not grow.
    const size_t steps = Kinds().size();

    const POINT label = Grip(*a, 2);
    const MPoint vector = a->GetDistance()->GetExtensionVectorFrom();
    // With Shift, the press adds the distance to the two selected items and grabs it as well,
    // which makes them its followers.
    ASSERT_TRUE(selection.Press(true, label, identity));
    ASSERT_EQ(selection.Editor().GetGrabbed(), a);
    EXPECT_TRUE(drawing->selected) << "Shift keeps the drawing";
    EXPECT_TRUE(selection.DragTo({label.x + 5, label.y + 10}, identity));
    EXPECT_TRUE(selection.DragTo({label.x + 7, label.y + 30}, identity));
    selection.Release({label.x + 7, label.y + 30});
    // The followers stand at the last offset from the press, (7, 30). Adding up the two moves
    // would have given (12, 40).
    EXPECT_EQ(drawing->screenPoints, shifted(figure, 7, 30));
    EXPECT_EQ(attachment->screenPoints, shifted(placed, 7, 30));
    ASSERT_EQ(Kinds().size(), steps + 1) << "one step for label and followers";
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(drawing->screenPoints, figure);
    EXPECT_EQ(attachment->screenPoints, placed);
    EXPECT_NEAR(a->GetDistance()->GetExtensionVectorFrom().y, vector.y, 1e-9);

    // Pressed alone, a drawing is the selection and moves by itself.
    ASSERT_TRUE(selection.Press(false, onOutline, identity));
    // Here the drawing is the grabbed item itself and not a follower. The plain press has also
    // deselected the attachment, which is why that one must stay where it was placed.
    EXPECT_EQ(selection.Editor().GetGrabbed(), drawing);
    EXPECT_FALSE(attachment->selected);
    EXPECT_TRUE(selection.DragTo({onOutline.x + 15, onOutline.y + 5}, identity));
    selection.Release({onOutline.x + 15, onOutline.y + 5});
    EXPECT_EQ(drawing->screenPoints, shifted(figure, 15, 5));
    EXPECT_EQ(attachment->screenPoints, placed);
    EXPECT_TRUE(Measure::HitTestAnnotation(*drawing, onOutline.x + 15, onOutline.y + 5));
    ASSERT_EQ(Kinds().size(), steps + 1);
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(drawing->screenPoints, figure);

    // An end dragged to another corner: one step, opened at the release, holds both.
    ASSERT_TRUE(selection.Press(true, label, identity));
    selection.Release(label);
    ASSERT_TRUE(a->selected && drawing->selected);
    const POINT end = Grip(*a, 1);
    // Pressed without Shift, yet the drawing stays selected: pressing the end of a measurement
    // that is already selected does not narrow the selection. Otherwise the drawing would not
    // follow below.
    ASSERT_TRUE(selection.Press(false, end, identity));
    ASSERT_EQ(selection.Editor().GetHandle(), 1);
    EXPECT_TRUE(selection.DragTo(kHighRight, identity));
    // For a grip at the corner (200, 200) the offset is (0, -100), which takes (20, 20) to (20,
    // -80). Followers may leave the window; their points are not held back at its edge.
    EXPECT_EQ(drawing->screenPoints, shifted(figure, kHighRight.x - end.x, kHighRight.y - end.y))
        << "it follows while the end is picked";
    selection.Release(kHighRight);
    EXPECT_NEAR(Length(*a), std::sqrt(20000.0), 1e-6);
    ASSERT_EQ(Kinds().size(), steps + 1);
    ASSERT_TRUE(operations.Undo());
    EXPECT_DOUBLE_EQ(Length(*a), 100.0);
    EXPECT_EQ(drawing->screenPoints, figure);

    // An end dragged over nothing and the mode reset before the release: the measurement
    // stays, the drawing keeps where it went, undoable.
    ASSERT_TRUE(selection.Press(false, end, identity));
    // No feature lies under the pointer, so there is no new end to commit, but the drawing has
    // moved all the same.
    EXPECT_TRUE(selection.DragTo({290, 20}, identity));
    EXPECT_TRUE(Measure::MMouseMeasureEdit::AnyDragInProgress()) << "an end's drag, with no step open yet";
    // The reset has to close the drag as a release would: it records the drawing's move as a step
    // and ends the hold on undo. Without that step the drawing would be left moved with no way
    // back.
    selection.Reset();
    EXPECT_FALSE(Measure::MMouseMeasureEdit::AnyDragInProgress());
    EXPECT_DOUBLE_EQ(Length(*a), 100.0);
    EXPECT_EQ(drawing->screenPoints, shifted(figure, 290 - end.x, 20 - end.y));
    ASSERT_EQ(Kinds().size(), steps + 1);
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(drawing->screenPoints, figure);
}

// A dragged name tag keeps its new place as one undo step; undo puts it back beside the
// part's centre as it was laid out before.
TEST_F(EditMode, ADraggedNameTagIsOneUndoStep)
{
    CorvanCore::DataSet& set = *db.GetMainDataSet();
    Measure::MeasurementsManager manager(&db);
    // The display settings are shared state outside the fixture, so they have to be set before the
    // rebuild that makes the tags, and set back when the test ends.
    Measure::GetPartTagDisplay().names = true;
    manager.RebuildTagNames(true);
    Measure::RPAnnotationStlTagName* tag = nullptr;
    // IsNameTag() is what makes the static_cast below valid. The scene has a single part, so there
    // is one tag to find.
    for (RPMeasurement* m : view.Items<RPMeasurement>())
        if (m->IsNameTag())
            tag = static_cast<Measure::RPAnnotationStlTagName*>(m);
    ASSERT_NE(tag, nullptr);
    const Measure::RPCoordinateSystem system(set.GetViewPoint());
    // The text's position comes from the layout for this view, so a layout has to precede each
    // reading; the same is done again after the undo.
    tag->Layout(system, nullptr);
    const MPoint label = tag->GetText()->GetTextPosition(system);
    const POINT at{LONG(std::lround(label.x)), LONG(std::lround(label.y))};
    // Counted after the tags were built, so that only the drag is measured.
    const size_t steps = Kinds().size();

    ASSERT_TRUE(selection.Press(false, at, identity));
    ASSERT_EQ(selection.Editor().GetGrabbed(), tag);
    EXPECT_TRUE(selection.DragTo({at.x + 40, at.y + 25}, identity));
    selection.Release({at.x + 40, at.y + 25});
    EXPECT_TRUE(tag->IsMoved());
    const MPoint moved = tag->GetOffset();
    // The offset is not tied to the 40 and 25 pixels dragged; the test asks just that it is
    // clearly not zero.
    EXPECT_GT(std::abs(moved.x) + std::abs(moved.y), 1.0);
    ASSERT_EQ(Kinds().size(), steps + 1);
    EXPECT_EQ(Kinds().back(), 151);

    ASSERT_TRUE(operations.Undo());
    // Undo must restore both the moved flag and the offset, since the tag is laid out beside the
    // part again only if neither remains. Redo then has to bring back exactly the same offset.
    EXPECT_FALSE(tag->IsMoved());
    EXPECT_EQ(tag->GetOffset(), MPoint());
    tag->Layout(system, nullptr);
    EXPECT_NEAR(tag->GetText()->GetTextPosition(system).x, label.x, 1e-6);
    ASSERT_TRUE(operations.Redo());
    EXPECT_TRUE(tag->IsMoved());
    EXPECT_EQ(tag->GetOffset(), moved);
    Measure::GetPartTagDisplay() = Measure::PartTagDisplay{};
}

// Deleting by filter: the annotations alone, then everything with the features, each one
// undo step; a data set without items adds none.
TEST_F(EditMode, RemovalByFilterTakesItsKindsAsOneStepEach)
{
    CorvanCore::DataSet& set = *db.GetMainDataSet();
    // Must add no step: the list at the end of the test begins with the distance's own.
    EXPECT_FALSE(Measure::RemoveMeasurementsByFilter(1, set));
    MeasureBetween(kLowLeft, kLowRight, {150, 240});
    auto* text = new Measure::RPAnnotationText();
    text->CreateTextObject(nullptr);
    db.MoveItemToDataSet(&set, text, false);
    ASSERT_EQ(view.Items<RPMeasurement>().size(), 2u);

    EXPECT_TRUE(Measure::RemoveMeasurementsByFilter(4, set));
    ASSERT_EQ(view.Items<RPMeasurement>().size(), 1u);
    EXPECT_FALSE(view.Items<RPMeasurement>()[0]->IsText());
    EXPECT_TRUE(Measure::RemoveMeasurementsByFilter(1, set));
    EXPECT_TRUE(view.Items<RPMeasurement>().empty());
    EXPECT_TRUE(view.Items<IMeasurementFeature>().empty());
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{MMouseMeasureDistance::kUndoKind, 151, 151}));
    // This undoes the second removal alone, so the distance returns with its two features while
    // the text, taken by the earlier step, stays away.
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(view.Items<RPMeasurement>().size(), 1u);
    EXPECT_EQ(view.Items<IMeasurementFeature>().size(), 2u);
}

// Bit 1 keeps to its data set; bit 16 empties every data set of the model.
TEST_F(EditMode, OnlyTheEverywhereBitReachesOtherDataSets)
{
    CorvanCore::DataSet& set = *db.GetMainDataSet();
    MeasureBetween(kLowLeft, kLowRight, {150, 240});
    // The second data set holds just a text, so whatever disappears from it can only be the work
    // of the wider filter.
    auto* other = new CorvanCore::DataSet();
    db.AddDataSet(other);
    auto* text = new Measure::RPAnnotationText();
    text->CreateTextObject(nullptr);
    db.MoveItemToDataSet(other, text, false);
    const auto count = [](CorvanCore::DataSet& s) { return Measure::MeasurementsByFilter(Measure::kFilterAll, s).size(); };

    EXPECT_TRUE(Measure::MeasurementsByFilter(Measure::kFilterNameTags, set).empty()) << "no part has a tag";
    EXPECT_TRUE(Measure::MeasurementsByFilter(Measure::kFilterAnnotations, set).empty());
    EXPECT_EQ(Measure::MeasurementsByFilter(Measure::kFilterMeasurements, set).size(), 1u);
    EXPECT_TRUE(Measure::RemoveMeasurementsByFilter(Measure::kFilterAll, set));
    EXPECT_EQ(count(set), 0u);
    EXPECT_EQ(count(*other), 1u);
    // The first removal emptied this set; measuring again gives the wider filter something to take
    // in both sets.
    MeasureBetween(kLowLeft, kLowRight, {150, 240});
    EXPECT_TRUE(Measure::RemoveMeasurementsByFilter(Measure::kFilterEverywhere, set));
    EXPECT_EQ(count(set), 0u);
    EXPECT_EQ(count(*other), 0u);
    EXPECT_TRUE(view.Items<IMeasurementFeature>().empty());
    EXPECT_EQ(Kinds().back(), 151);
}

// A click on a distance is told first; a listener that takes it over leaves the selection
// alone.
TEST_F(EditMode, AClickedDistanceIsToldFirstAndAListenerMayTakeItOver)
{
    struct Listener : MListener {
        // The notifier sends a general notification, so the cast picks out the clicks. The answer
        // travels back in the click itself, where the sender reads it after the call.
        void OnNotify(INotification* n) override
        {
            if (auto* click = dynamic_cast<Measure::MeasurementClickNotification*>(n)) {
                heard.push_back(click->GetClick().measurement);
                click->GetClick().proceed = proceed;
            }
        }
        std::vector<RPMeasurement*> heard;
        bool proceed = true;
    } listener;
    listener.SetEnabled(true);
    Measure::ClickNotifier().AddListener(&listener);
    RPMeasurement* a = MeasureBetween(kLowLeft, kLowRight, {150, 240});
    const POINT onA = Grip(*a, 2);
    CorvanCore::DataSet& set = *db.GetMainDataSet();

    listener.proceed = false;
    EXPECT_FALSE(Measure::ClickMeasurements(set, false, onA.x, onA.y));
    EXPECT_FALSE(a->selected);
    listener.proceed = true;
    EXPECT_TRUE(Measure::ClickMeasurements(set, false, onA.x, onA.y));
    EXPECT_TRUE(a->selected);
    // The listener heard both clicks, including the one it took over.
    EXPECT_EQ(listener.heard, (std::vector<RPMeasurement*>{a, a}));
    // The listener is a local object and the notifier outlives this test, so it must be removed
    // before it goes out of scope.
    Measure::ClickNotifier().RemoveListener(&listener);
}

// The selected measurements go once the user agreed, as one undo step; a refusal or hidden
// measurements leave everything. Asked never to ask again, the distance page's button
// deletes at once, and it is greyed while nothing selected is left.
TEST_F(EditMode, DeletingTheSelectionAsksFirstAndIsOneStep)
{
    // The question is a dialog of the language library over the main window.
    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
    ASSERT_NE(english, nullptr);
    HINSTANCE resources = AfxGetResourceHandle();
    // Dialogs and texts are now loaded from the language library. The old handle is kept and put
    // back before the library is freed.
    AfxSetResourceHandle(english);
    CWinApp winApp{L"DeleteSelected"};
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
    winApp.m_pMainWnd = &main;
    CorvanCore::DataSet& set = *db.GetMainDataSet();
    RPMeasurement* a = MeasureBetween(kLowLeft, kLowRight, {150, 240});
    RPMeasurement* b = MeasureBetween(kHighLeft, kHighRight, {150, 60});
    CPreferenceChapter* chapter = preferences.FindChapterPath(L"Module_Settings/MiniCorvan");
    auto* neverAsk =
        chapter ? dynamic_cast<CPreferencesElementSimpleRP<bool>*>(chapter->FindElement(L"delete_annotation")) : nullptr;
    ASSERT_NE(neverAsk, nullptr);
    const size_t steps = Kinds().size();
    std::wstring question;
    // Sets up two steps for the next question: the first reads its text and may tick the check
    // box, the second answers with the given button. The inner function runs after this one has
    // returned, so it captures the flag by value; the question text lives in the test and can be
    // captured by reference.
    const auto answer = [&](int id, bool never) {
        hvn::win::Prompter::ScriptSteps({{0,
                                          [&question, never](HWND d) {
                                              // Room for 199 characters and the terminating zero.
                                              // A longer question would be cut and no longer equal
                                              // the resource text it is compared with.
                                              wchar_t text[200] = {};
                                              ::GetWindowTextW(::GetDlgItem(d, questiondialogs::kQuestionText), text, 200);
                                              question = text;
                                              if (never)
                                                  ::SendMessageW(::GetDlgItem(d, questiondialogs::kNeverAskAgain),
                                                                 BM_SETCHECK, BST_CHECKED, 0);
                                          },
                                          {}},
                                         {id, nullptr, {}}});
    };
    // A refusal stands ready: a question asked takes it.
    const auto notAsked = [] { return hvn::win::Prompter::StepsLeft() == 2; };

    // Two steps are laid ready, so two left over means that no dialog opened.
    answer(IDCANCEL, false);
    EXPECT_FALSE(Measure::DeleteSelectedMeasurements(set)) << "nothing selected";
    EXPECT_TRUE(notAsked()) << "nothing to ask about";
    // The steps left unused by the call above now answer the real question, so no new ones are set
    // up.
    a->selected = true;
    EXPECT_FALSE(Measure::DeleteSelectedMeasurements(set));
    EXPECT_FALSE(notAsked());
    EXPECT_EQ(question, LoadResourceText(Measure::kDeleteSelectedQuestion));
    EXPECT_EQ(view.Items<RPMeasurement>().size(), 2u);
    EXPECT_EQ(Kinds().size(), steps);

    Measure::SetMeasurementsShown(&db, false);
    answer(IDCANCEL, false);
    EXPECT_FALSE(Measure::DeleteSelectedMeasurements(set)) << "hidden measurements stay";
    EXPECT_TRUE(notAsked());
    Measure::SetMeasurementsShown(&db, true);

    answer(IDOK, true);
    EXPECT_TRUE(Measure::DeleteSelectedMeasurements(set));
    EXPECT_EQ(view.Items<RPMeasurement>(), std::vector<RPMeasurement*>{b});
    // The remaining measurement has moved up to the name a first measurement gets.
    EXPECT_EQ(b->name, L"A");
    ASSERT_EQ(Kinds().size(), steps + 1);
    EXPECT_EQ(Kinds().back(), 151);
    EXPECT_TRUE(neverAsk->GetValue());
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(view.Items<RPMeasurement>().size(), 2u) << "undone whole";

    {
        toolpagestest::PageHost host{L"Measure"};
        Measure::CToolPageMeasureDistance page;
        host.Show(page);
        CWnd* button = page.GetDlgItem(int(Measure::CToolPageMeasureDistance::kDeleteSelectedButton));
        ASSERT_NE(button, nullptr);
        Measure::DeselectAllMeasurements(set, false);
        // The deselection above was made directly, so the page has to be told of it. The click
        // below updates the button without such a call.
        Measure::CToolPageMeasureDistance::SelectionChanged();
        EXPECT_FALSE(button->IsWindowEnabled());
        ASSERT_TRUE(selection.Press(false, Grip(*b, 2), identity));
        selection.Release(Grip(*b, 2));
        EXPECT_TRUE(button->IsWindowEnabled()) << "a click selected one";
        // If the question came up after all, this refusal would use up the steps and keep the
        // measurement, and both checks below would fail.
        answer(IDCANCEL, false);
        // SendMessage returns after the page has handled the click, so the result can be checked
        // at once.
        page.SendMessage(WM_COMMAND, MAKEWPARAM(Measure::CToolPageMeasureDistance::kDeleteSelectedButton, BN_CLICKED),
                         LPARAM(button->m_hWnd));
        EXPECT_TRUE(notAsked()) << "never asked again";
        EXPECT_EQ(view.Items<RPMeasurement>().size(), 1u);
        EXPECT_FALSE(button->IsWindowEnabled());
        // The page is declared after its host and so destroyed before it; the host's box must let
        // go of it first.
        host.box.RemovePage(&page, false);
    }
    // The unused refusal must not answer a dialog of a later test.
    hvn::win::Prompter::ClearScript();
    neverAsk->SetValue(false);
    // The application lets go of the window before it is destroyed, so it never points to a dead
    // one.
    winApp.m_pMainWnd = nullptr;
    main.DestroyWindow();
    AfxSetResourceHandle(resources);
    FreeLibrary(english);
}

} // namespace
