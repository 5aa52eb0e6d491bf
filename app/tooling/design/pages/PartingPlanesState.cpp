/*
 * Carries out the commands of the parting-planes page on the surface list of the attached field's
 * root. Most editing methods follow one order: check the preconditions and return early, announce
 * the undo step through Snapshot, call the kernel function, then select by number where the list
 * may need it and call Refresh. The list itself knows which surface is current; m_currentNumber
 * and m_fillTypeIndex are copies that Refresh takes for the page. Direction picks and height
 * entries run in two stages: pendingPick or pendingHeight is set beforehand, and FinishPick or
 * FinishHeight consumes it, using rangeFrom and rangeTo for the ranged variants.
 */
#include "tooling/design/pages/PartingPlanesState.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "kernel/field2d/M2dField.h"
#include "kernel/field2d/M2dFieldBox.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/field2d/surfaces/MtlPartingBorder.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "tooling/model/ToolingInformation.h"
#include "tooling/kernel/calculation/MtlPartingLines.h"
#include "tooling/kernel/calculation/MtlProjectionSplit.h"
#include "tooling/kernel/editing/MtlOffsetCut.h"
#include "tooling/kernel/editing/MtlProjection.h"
#include "tooling/kernel/editing/MtlRangeEditing.h"
#include "tooling/kernel/editing/MtlSurfaceSplitting.h"
#include "tooling/kernel/calculation/MtlPlaneLinking.h"
#include "tooling/kernel/fill/MtlFillDispatch.h"
#include "tooling/kernel/fill/MtlOperatorFillFreeform.h"

namespace ToolingDesign {

namespace {
// User direction (the direction window), horizontal (the height window) and freeform (its
// parameter dialog) are filled when their window or dialog ends, not here.
bool NeedsMissingWindow(int32_t type) { return type == 3 || type == 4 || type == 7; }

// A horizontal surface whose border a height edit leaves level is moved to that height: its
// fill would otherwise stay at the plane's old height until the horizontal fill ran again.
void FollowLevelBorder(MtlPartingSurface& surface)
{
    // Type 4 is the horizontal fill, the one FinishHeight applies after setting a plane height;
    // other types keep their plane.
    if (surface.fillType != 4)
        return;
    // The first point met serves as reference for every contour, not only its own. An outline at
    // 500 with an inner contour at 300 therefore counts as not level, and the plane stays.
    const MtlPartingBorderPoint* first = nullptr;
    for (const MtlPartingBorderContour* c = surface.Border().head; c; c = c->next) {
        const MtlPartingBorderPoint* p = c->head;
        // The points are counted rather than followed to a null next, so the walk ends even where
        // the chain closes on itself.
        for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next) {
            if (!first)
                first = p;
            else if (p->data.height != first->data.height)
                return;
        }
    }
    // An empty border leaves `first` null and the plane alone. Nothing needs spreading to the
    // points, hence the false: they are all at this height already.
    if (first && surface.plane[3] != double(first->data.height))
        surface.SetHorizontalPlane(double(first->data.height), false);
}
} // namespace

void PartingPlanesState::Snapshot(int32_t kind) const
{
    // The callback is optional: without one the edits still run, but no undo step is announced.
    if (snapshot)
        snapshot(kind);
}

void PartingPlanesState::Attach(M2dField* field)
{
    // A null field is ignored and the former one stays attached; only Detach lets go of it.
    if (!field)
        return;
    m_field = field;
    MtlPartingSurfaceList& list = field->RootPartingSurfaces();
    // The remembered number has to be applied before Refresh runs, because Refresh overwrites
    // m_currentNumber with whatever surface the list holds as current.
    list.SelectByNumber(m_currentNumber);
    m_surfaceDisplay = 1;
    m_borderDisplay = 1;
    SetAutoFill(*field, true);
    Refresh();
}

// Only the pointer is dropped. m_currentNumber survives, so the next Attach can return to the same
// surface number.
void PartingPlanesState::Detach() { m_field = nullptr; }

bool PartingPlanesState::FieldStillHeld() const
{
    // From here on m_field is only compared, never dereferenced, so the check also works when the
    // pointer is already stale. A missing application or database counts as not held.
    if (!m_field)
        return false;
    const CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* db = application ? application->GetDatabase() : nullptr;
    if (!db)
        return false;
    for (CorvanCore::DataSet* set : CorvanCore::AllDataSets(*db))
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set))
            if (GetToolingInformation(part) == m_field)
                return true;
    return false;
}

// Both Refresh and SetAutoFill read the field, so where the part may have been deleted,
// FieldStillHeld has to be asked before this is called.
void PartingPlanesState::DocumentChanged()
{
    if (!m_field)
        return;
    Refresh();
    // The display is -1 until Attach or SetSurfaceDisplay gives it a value, and then autoFill is
    // left as it is. Displays 1 and 2 both mean autoFill on.
    if (m_surfaceDisplay >= 0)
        SetAutoFill(*m_field, m_surfaceDisplay != 0);
}

// A result that is not null implies that m_field is set. Other methods rely on this and
// dereference m_field after checking only Current or HasRange.
MtlPartingSurface* PartingPlanesState::Current() const
{
    return m_field ? m_field->RootPartingSurfaces().Current() : nullptr;
}

int32_t PartingPlanesState::Count() const
{
    return m_field ? int32_t(m_field->RootPartingSurfaces().size()) : 0;
}

std::wstring PartingPlanesState::CountText() const { return L"# " + std::to_wstring(Count()); }

std::vector<int32_t> PartingPlanesState::FeatureChoices() const
{
    std::vector<int32_t> choices;
    MStlBase* mesh = m_field ? m_field->Root().GetMesh() : nullptr;
    const size_t features = mesh ? mesh->GetSurfaceList().Features().Count() : 0;
    if (features == 0)
        return choices;
    // A part with three features gives -2, 0, 1, 2. The -2 is offered only when there is at least
    // one real feature.
    choices.push_back(-2);
    for (size_t i = 0; i < features; ++i)
        choices.push_back(int32_t(i));
    return choices;
}

bool PartingPlanesState::PartFromFeature(int32_t index, MtlNearLineTable& nearLine)
{
    // The list is empty when detached or without a mesh, so passing this check also guarantees
    // that m_field may be dereferenced below.
    const std::vector<int32_t> choices = FeatureChoices();
    if (std::find(choices.begin(), choices.end(), index) == choices.end())
        return false;
    M2dField& root = m_field->Root();
    M2dFieldBox box;
    // The box is fetched before the snapshot, so a failure here leaves no empty undo step behind.
    if (!GetMouldBox(root, box))
        return false;
    Snapshot(kSearchKind);
    const bool made = CalculatePartingLines(root, index, true, true, false, box, nearLine);
    // The first surface is selected even when the calculation reports failure, since the list may
    // no longer hold the surface that was current.
    m_field->RootPartingSurfaces().SelectByNumber(1);
    Refresh();
    return made;
}

// Has to run after each change of the current surface or its fill type, or the page shows old
// values. With no current surface the number becomes 0, while the fill type index keeps its last
// value.
void PartingPlanesState::Refresh()
{
    MtlPartingSurface* current = Current();
    m_currentNumber = current ? current->number : 0;
    if (current)
        m_fillTypeIndex = current->fillType;
}

bool PartingPlanesState::Go(Step step)
{
    if (!m_field)
        return false;
    MtlPartingSurfaceList& list = m_field->RootPartingSurfaces();
    const int32_t count = Count();
    const int32_t number = list.CurrentNumber();
    // Steps that would end on the same surface are refused before the snapshot. With a single
    // surface, Previous and Next would only wrap round to it.
    const bool unchanged = count == 0 || (step == Step::First && number == 1) ||
                           ((step == Step::Previous || step == Step::Next) && count == 1) ||
                           (step == Step::Last && number == count);
    if (unchanged)
        return false;
    Snapshot(kSelectKind);
    int32_t target = 1;
    switch (step) {
    case Step::First:
        target = 1;
        break;
    case Step::Previous:
        // Stepping wraps at both ends: with five surfaces, Previous from 1 goes to 5 and Next from
        // 5 goes to 1.
        target = number <= 1 ? count : number - 1;
        break;
    case Step::Next:
        target = number >= count ? 1 : number + 1;
        break;
    case Step::Last:
        target = count;
        break;
    }
    list.SelectByNumber(target);
    // The number is read back from the list, so the result tells what was really selected and not
    // what was asked for.
    const bool changed = list.CurrentNumber() != number;
    Refresh();
    return changed;
}

void PartingPlanesState::SelectNumber(int32_t number)
{
    if (!m_field)
        return;
    // Unlike Go and SelectPicked, this records a step even when the surface of that number is
    // already current.
    Snapshot(kSelectKind);
    m_field->RootPartingSurfaces().SelectByNumber(number);
    Refresh();
}

bool PartingPlanesState::SelectPicked(int32_t number)
{
    // The comparison uses the remembered number, so it is right only if Refresh ran after the last
    // change of selection in the list.
    if (!m_field || number <= 0 || number > Count() || number == CurrentNumber())
        return false;
    m_field->RootPartingSurfaces().SelectByNumber(number);
    Refresh();
    return true;
}

PartingPlanesState::FillResult PartingPlanesState::ChooseFillType(int32_t type)
{
    MtlPartingSurface* current = Current();
    if (!current || type < 0 || type > 10)
        return FillResult::Failed;
    if (NeedsMissingWindow(type)) {
        // The index is set back to the surface's own type, so that a combo showing the refused
        // choice returns to what the surface really has.
        m_fillTypeIndex = current->fillType;
        return FillResult::NotHere;
    }
    // Type 8 is the offset fill that OffsetCutCurrent applies; a surface of width 0 is refused
    // before a step is recorded.
    if (type == 8 && current->width == 0) {
        m_fillTypeIndex = current->fillType;
        return FillResult::NoWidth;
    }
    Snapshot(kFillKind);
    const bool filled = SetSurfaceFillType(*current, type, true);
    // Read from the surface rather than taken from `type`, so a failed fill still shows the type
    // the surface holds.
    m_fillTypeIndex = current->fillType;
    return filled ? FillResult::Filled : FillResult::Failed;
}

PartingPlanesState::RangeHeights PartingPlanesState::Heights() const
{
    RangeHeights heights;
    MtlPartingSurface* current = Current();
    if (!current)
        return heights;
    // Set before the early return below, so the caller can tell an unjoined surface from one that
    // merely has no range.
    heights.joined = current->joined;
    const MtlSelectionRange& range = current->selection;
    if (!current->joined || !range.start.point || !range.end.point)
        return heights;
    heights.shown = true;
    heights.start = range.start.point->data.height;
    heights.end = range.end.point->data.height;
    heights.flat = current->SelectionIsLevel();
    return heights;
}

void PartingPlanesState::SetSurfaceDisplay(int32_t display)
{
    if (display == m_surfaceDisplay)
        return;
    // The value is kept even when detached, but a later Attach puts the display back to 1.
    m_surfaceDisplay = display;
    if (m_field)
        SetAutoFill(*m_field, display != 0);
}

} // namespace ToolingDesign

namespace ToolingDesign {

void PartingPlanesState::SetRange(int32_t from, int32_t to)
{
    rangeFrom = from;
    // Only the upper end is clamped. With four surfaces, 2 to 9 becomes 2 to 4, while 6 to 9
    // becomes 6 to 4, which matches no surface in the loops that test the numbers here. Detached,
    // the count is 0.
    rangeTo = std::min(to, Count());
    if (m_field)
        m_field->RootPartingSurfaces().SelectByNumber(m_currentNumber);
    Refresh();
}

void PartingPlanesState::FillRange(int32_t type)
{
    if (!m_field)
        return;
    Snapshot(kFillKind);
    SetFillTypeForRange(*m_field, rangeFrom, rangeTo, type);
    Refresh();
}

void PartingPlanesState::FinishHeight(int32_t height, bool spread)
{
    const int32_t entry = pendingHeight;
    // Cleared before any check, so the entry is used up even when no surface is current and cannot
    // apply to a later one.
    pendingHeight = 0;
    MtlPartingSurface* current = Current();
    if (!current || entry == 0)
        return;
    Snapshot(kFillKind);
    if (entry == 2) {
        // The plane is set before the fill in both branches: fill type 4 lies at the plane's
        // height, so filling first would use the old one.
        SetHorizontalPlaneForRange(*m_field, spread, rangeFrom, rangeTo, double(height));
        SetFillTypeForRange(*m_field, rangeFrom, rangeTo, 4);
    } else {
        current->SetHorizontalPlane(double(height), spread);
        SetSurfaceFillType(*current, 4, true);
    }
    Refresh();
}

int32_t PartingPlanesState::FinishPick(double x, double y, MtlNearLineTable* nearLine)
{
    const int32_t pick = pendingPick;
    // The pick is used up at once, whatever comes of it, so a second call without a new pick
    // returns 0 and changes nothing.
    pendingPick = 0;
    MtlPartingSurface* current = Current();
    if (!current)
        return 0;
    // Picks 1, 4 and 5 are handed on before the snapshot below, because the projection methods
    // record their own step; one recorded here as well would make undo take two steps.
    if (pick == 1)
        return ProjectRange(x, y);
    if (pick == 4 || pick == 5)
        return ProjectAndCutFromRangeEnd(x, y, pick == 5, nearLine);
    if (pick != 2 && pick != 3)
        return 0;
    Snapshot(kPickKind);
    if (pick == 2) {
        current->projectionDirection[0] = x;
        current->projectionDirection[1] = y;
        SetSurfaceFillType(*current, 3, true);
    } else {
        // All directions are stored first and the fill follows in one call, so each surface of the
        // range is filled along the new direction within a single undo step.
        for (MtlPartingSurface& surface : m_field->RootPartingSurfaces().Surfaces())
            if (surface.number >= rangeFrom && surface.number <= rangeTo) {
                surface.projectionDirection[0] = x;
                surface.projectionDirection[1] = y;
            }
        SetFillTypeForRange(*m_field, rangeFrom, rangeTo, 3);
    }
    Refresh();
    return 0;
}

int32_t PartingPlanesState::ProjectRange(double x, double y)
{
    if (!HasRange())
        return kProjectionOtherContour;
    MtlPartingSurface& current = *Current();
    // The images are put in before a later refusal is known, and they stay: the step
    // comes first, so undo takes them back.
    Snapshot(kPickKind);
    const int32_t code = ProjectSelection(current, x, y);
    // The refill does not depend on the code, because images put in before a refusal stay in the
    // border and the fill has to match them.
    FillSurface(current, true);
    Refresh();
    return code;
}

int32_t PartingPlanesState::ProjectAndCutFromRangeEnd(double x, double y, bool fill, MtlNearLineTable* nearLine)
{
    if (!HasRange())
        return kProjectionOtherContour;
    MtlPartingSurface& current = *Current();
    MtlPartingBorderPoint* end = current.selection.end.point;
    Snapshot(kPickKind);
    // The end point is passed as both ends of the run, so the projection starts from that one
    // point and the rest of the selection plays no part.
    const int32_t code = ProjectAndCut(current, end, end, x, y, fill, nearLine);
    m_field->RootPartingSurfaces().SelectByNumber(current.number);
    Refresh();
    return code;
}

PartingPlanesState::FillResult PartingPlanesState::SetFreeform(const MtlBubbleParameters& parameters, bool range)
{
    MtlPartingSurface* current = Current();
    if (!current)
        return FillResult::Failed;
    // Unjoined surfaces pass unchecked; the grid is tested only on joined ones.
    auto fits = [&](const MtlPartingSurface& s) { return !s.joined || CheckFreeformGrid(s, parameters) == kFreeformDone; };
    if (range) {
        // The whole range is tested before anything is written: one surface that does not fit
        // refuses the command for all of them, with no step recorded.
        for (const MtlPartingSurface& s : m_field->RootPartingSurfaces().Surfaces())
            if (s.number >= rangeFrom && s.number <= rangeTo && !fits(s))
                return FillResult::GridTooFine;
    } else if (!fits(*current)) {
        return FillResult::GridTooFine;
    }
    Snapshot(kFillKind);
    bool filled = true;
    if (range) {
        // The parameters have to be in the surfaces before the type 7 fill reads them. The ranged
        // calls give no result here, so the range variant reports Filled once the check has
        // passed.
        SetFreeformParametersForRange(*m_field, parameters.bandExtra, rangeFrom, rangeTo, parameters);
        SetFillTypeForRange(*m_field, rangeFrom, rangeTo, 7);
    } else {
        current->bubble = parameters;
        filled = SetSurfaceFillType(*current, 7, true);
    }
    Refresh();
    return filled ? FillResult::Filled : FillResult::Failed;
}

void PartingPlanesState::SetSearch(int32_t from, int32_t to, float distance, float angle, MtlNearLineTable& nearLine)
{
    if (!m_field)
        return;
    Snapshot(kSearchKind);
    for (MtlPartingSurface& surface : m_field->RootPartingSurfaces().Surfaces())
        if (surface.number >= from && surface.number <= to) {
            surface.searchDistance = distance;
            surface.searchAngle = angle;
        }
    SetSearchForRange(*m_field, to, from, distance, angle, nearLine);
}

void PartingPlanesState::RecomputeHeights(int32_t from, int32_t to, double distance, double angle)
{
    if (!m_field)
        return;
    // The values go into a shared block, not into the field, and stay there after this call for
    // whoever reads the block next.
    MtlHeightRecompute& shared = HeightRecomputeParameters();
    shared.distance = distance;
    shared.angle = angle;
    Snapshot(kHeightsKind);
    RecomputeHeightsForRange(*m_field, from, to);
}

bool PartingPlanesState::RunAutomaticSplit(MtlProjectionSplit& split, const std::array<uint8_t, 8>& cuts,
                                           MtlNearLineTable* nearLine)
{
    // The surface comes from the split object and need not be the current one; it is made current
    // afterwards.
    MtlPartingSurface* surface = split.Surface();
    if (!m_field || !surface)
        return false;
    for (int k = 0; k < 4; ++k) {
        // Corner k reads entries 2k and 2k + 1, so corner 2 uses entries 4 and 5. Flags (0, 0)
        // become (1, 0), while (0, 1), (1, 0) and (1, 1) pass unchanged, so no corner is left
        // without a cut.
        const bool first = cuts[size_t(2 * k)], second = cuts[size_t(2 * k + 1)];
        split.SetCuts(k, first || !second, second);
    }
    Snapshot(kPickKind);
    const bool done = split.ExecuteSplit(nearLine);
    m_field->RootPartingSurfaces().SelectByNumber(surface->number);
    Refresh();
    return done;
}

int32_t PartingPlanesState::OffsetCutCurrent(int32_t distance, bool rounding, int32_t radius, double smoothing,
                                             bool offsetFill, MtlNearLineTable* nearLine)
{
    MtlPartingSurface* current = Current();
    if (!current)
        return kOffsetCutNoDistance;
    // A distance of 0 and a negative one have different codes, and both return before the
    // snapshot. A missing surface answers like a distance of 0.
    if (distance <= 0)
        return distance == 0 ? kOffsetCutNoDistance : kOffsetCutNegativeDistance;
    Snapshot(kSplitKind);
    MtlOffsetCutParameters parameters;
    parameters.distance = distance;
    parameters.cornerRounding = rounding;
    parameters.cornerRadius = radius;
    parameters.smoothing = smoothing;
    int32_t code = kOffsetCutDone;
    OffsetCut(*current, parameters, code, nearLine);
    if (offsetFill && code == kOffsetCutDone) {
        // The type is written directly instead of through ChooseFillType, which would record a
        // second undo step; cut and fill are taken back together.
        current->fillType = 8;
        // An applied type of -1 is left as it is; any other value is brought in line with the new
        // fill type.
        if (current->appliedFillType != -1)
            current->appliedFillType = 8;
        FillSurface(*current, false);
    }
    m_field->RootPartingSurfaces().SelectByNumber(current->number);
    Refresh();
    return code;
}

bool PartingPlanesState::CanProjectAutomatically() const
{
    MtlPartingSurface* current = Current();
    if (!current)
        return false;
    std::list<MtlPartingSurface>& surfaces = m_field->RootPartingSurfaces().Surfaces();
    // The surface is recognised by its address, which holds because a std::list does not move its
    // elements when others come or go.
    return !surfaces.empty() && &surfaces.front() == current && current->Border().contourCount == 2;
}

void PartingPlanesState::SetGap(int32_t gap)
{
    MtlPartingSurface* current = Current();
    if (!current)
        return;
    // The sides move with the gap: it is a step of its own to take back.
    Snapshot(kSplitKind);
    current->SetGap(gap);
}

bool PartingPlanesState::AllPointsLinked() const
{
    MtlPartingSurface* current = Current();
    if (!current)
        return false;
    // A border without points counts as linked, since nothing in it contradicts that.
    for (const MtlPartingBorderContour* c = current->Border().head; c; c = c->next) {
        const MtlPartingBorderPoint* p = c->head;
        for (uint32_t i = 0; p && i < c->pointCount; ++i, p = p->next)
            if (!p->data.linked)
                return false;
    }
    return true;
}

// True also means that Current and m_field are not null, which is why the range methods
// dereference both without a further check.
bool PartingPlanesState::HasRange() const
{
    const MtlPartingSurface* current = Current();
    return current && current->selection.start.point && current->selection.end.point;
}

bool PartingPlanesState::RangeIsSinglePoint() const
{
    // Equal ends have two meanings, told apart by wholeContour: the full way round when it is set,
    // one point when it is not. Two null ends compare equal as well, so HasRange has to be asked
    // first.
    const MtlPartingSurface* current = Current();
    return current && current->selection.start.point == current->selection.end.point &&
           !current->selection.wholeContour;
}

bool PartingPlanesState::EditRange(int32_t kind, const std::function<void(MtlPartingSurface&)>& edit)
{
    if (!HasRange())
        return false;
    MtlPartingSurface& current = *Current();
    Snapshot(kind);
    edit(current);
    // Without autoFill a change of heights alone leaves the fill as it is: its undo brings
    // back the heights only, so the fill must not have moved either.
    const bool heightsOnly = kind == kRangeHeightKind || kind == kRangeSmoothKind || kind == kHeightsKind;
    if (heightsOnly)
        FollowLevelBorder(current);
    // A height edit refills only while the field's autoFill is on, or when the surface has no
    // field to ask.
    if (!heightsOnly || !current.field || current.field->GetAutoFill())
        FillSurface(current, true);
    Refresh();
    return true;
}

bool PartingPlanesState::RangeBridges() const
{
    if (!HasRange())
        return false;
    const MtlSelectionRange& range = Current()->selection;
    const MtlPartingBorderContour* a = range.start.point->data.contour;
    const MtlPartingBorderContour* b = range.end.point->data.contour;
    // The contours are taken from the points themselves. Two inner contours do not bridge: at
    // least one of the two has to be an outline.
    return a && b && a != b && (a->outer || b->outer);
}

int32_t PartingPlanesState::SplitAtRange(MtlNearLineTable* nearLine)
{
    if (!HasRange())
        return kChordSplitOutside;
    MtlPartingSurface& current = *Current();
    MtlPartingBorderPoint* a = current.selection.start.point;
    MtlPartingBorderPoint* b = current.selection.end.point;
    // Checked apart from the split, so that a refused chord returns its code before a step is
    // recorded.
    const int32_t code = CheckChordSplit(current, a, b);
    if (code != kChordSplitDone)
        return code;
    Snapshot(kSplitKind);
    const int32_t done = SplitSurfaceByChord(current, a, b, true, nullptr, nearLine);
    // Afterwards the range is the start alone, where the next cut begins.
    current.selection.end = current.selection.start;
    // Both ends are now the same point, so a flag left set would turn the start alone into the
    // whole contour.
    current.selection.wholeContour = false;
    Refresh();
    return done;
}

bool PartingPlanesState::JoinAtRangeStart(MtlNearLineTable* nearLine)
{
    if (!HasRange())
        return false;
    MtlPartingSurface& current = *Current();
    MtlPartingBorderPoint* p = current.selection.start.point;
    if (!CanJoinSurfacesAtPoint(current, p))
        return false;
    Snapshot(kJoinKind);
    JoinSurfacesAtPoint(current, p);
    MtlPartingSurfaceList& list = m_field->RootPartingSurfaces();
    // The records of the surface that went must not be found under a later one's address.
    if (nearLine)
        for (auto it = nearLine->begin(); it != nearLine->end();) {
            const bool listed = std::any_of(list.Surfaces().begin(), list.Surfaces().end(),
                                            [&](const MtlPartingSurface& s) { return &s == it->first; });
            it = listed ? std::next(it) : nearLine->erase(it);
        }
    // `current` is read after the join, so this counts on the join keeping this surface and
    // removing the neighbour.
    list.SelectByNumber(current.number);
    Refresh();
    return true;
}

MtlHeightSearch PartingPlanesState::RangeHeightSearch(double distance, double angle) const
{
    MtlHeightSearch search;
    if (!m_field)
        return search;
    M2dField& root = m_field->Root();
    // A root without a box gives a default one, whose limits then become the lowest and highest
    // height of the search.
    const M2dFieldBox box = root.GetBox() ? *root.GetBox() : M2dFieldBox{};
    search.lowerField = root.GetChild(FIELD_KIND_LOWER);
    search.upperField = root.GetChild(FIELD_KIND_UPPER);
    search.distance = distance;
    // The angle is in degrees and becomes the absolute sine: 30 and -30 both give 0.5, and 90
    // gives 1.
    search.steepness = std::fabs(std::sin(angle * M_PI / 180.0));
    search.lowest = box.minZ;
    search.highest = box.maxZ;
    return search;
}

bool PartingPlanesState::SetTypedHeight(Typed which, int32_t height)
{
    // HasRange comes first because it covers the null case; only then may Current be dereferenced
    // for the joined flag.
    if (!HasRange() || !Current()->joined)
        return false;
    // EditRange records the step, refills as autoFill allows and refreshes; the lambda only
    // changes heights.
    return EditRange(kRangeHeightKind, [which, height](MtlPartingSurface& s) {
        if (which == Typed::Range)
            SetRangeHeights(s, height);
        else
            SetBorderPointHeight(*(which == Typed::Start ? s.selection.start.point : s.selection.end.point), height,
                                 false, true);
    });
}

bool PartingPlanesState::StepRange(RangeStep step)
{
    MtlPartingSurface* current = Current();
    if (!HasRange() || !current->joined)
        return false;
    MtlSelectionRange& r = current->selection;
    // Taken before any end moves: once the start has moved, the ends differ and a single point
    // could no longer be recognised.
    const bool single = RangeIsSinglePoint();
    // Where the chain has no further point, the end stays where it is instead of becoming null, so
    // the range remains valid.
    const auto back = [](MtlPartingBorderPoint* p) { return p->previous ? p->previous : p; };
    const auto on = [](MtlPartingBorderPoint* p) { return p->next ? p->next : p; };
    switch (step) {
    // A single point moves as a whole. A longer run grows, and the flag matters once the ends
    // meet: on a closed contour 1 2 3 4, a run from 2 round to 1 becomes the whole contour when
    // its start goes back to 1.
    case RangeStep::StartBack:
        r.start.point = back(r.start.point);
        if (single)
            r.end = r.start;
        else
            r.wholeContour = true;
        break;
    // The run shrinks, so the flag is cleared: a run from 4 to 1 whose start moves on to 1 is that
    // point alone.
    case RangeStep::StartForward:
        r.start.point = on(r.start.point);
        if (single)
            r.end = r.start;
        r.wholeContour = false;
        break;
    // Clearing the flag lets a whole contour shrink to the run that stops one point before its
    // start.
    case RangeStep::EndBack:
        r.end.point = back(r.end.point);
        r.wholeContour = false;
        break;
    // The run grows at its end, so meeting the start again means the whole contour.
    case RangeStep::EndForward:
        r.wholeContour = true;
        r.end.point = on(r.end.point);
        break;
    }
    // Worked out again because moving a single point copies the start, with its contour, into the
    // end.
    r.crossesContours = r.start.contour != r.end.contour;
    return true;
}

bool PartingPlanesState::ShapeRange(RangeShape shape)
{
    if (!HasRange())
        return false;
    MtlSelectionRange& r = Current()->selection;
    switch (shape) {
    case RangeShape::Reverse:
        Snapshot(kReverseKind);
        Current()->ReverseSelection();
        break;
    // Both shapes put the end onto the start and differ only in the flag and the undo kind. With
    // both ends on one point the range cannot cross contours.
    case RangeShape::WholeContour:
    case RangeShape::SinglePoint:
        Snapshot(shape == RangeShape::WholeContour ? kWholeContourKind : kSinglePointKind);
        r.end = r.start;
        r.wholeContour = shape == RangeShape::WholeContour;
        r.crossesContours = false;
        break;
    }
    return true;
}

bool PartingPlanesState::FlattenAll()
{
    if (!m_field || Count() == 0)
        return false;
    Snapshot(kFillKind);
    for (MtlPartingSurface& surface : m_field->RootPartingSurfaces().Surfaces()) {
        // The order matters: the plane is made from the sides as they are, and only then are the
        // sides laid onto it. The other way round they would be laid onto the old plane.
        surface.ComputeBoundsFromSides();
        surface.ProjectSidesOntoPlane();
    }
    Refresh();
    return true;
}

} // namespace ToolingDesign
