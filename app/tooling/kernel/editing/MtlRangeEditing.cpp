/*
 * Each edit first gathers the range of surface.selection into a list of points or segment starts,
 * then works through that list, so points put in or taken out along the way do not disturb the
 * walk. Heights are written through SetBorderPointHeight, FindHeights being the exception.
 * Filtering and interpolation settle whether they can succeed before the first height is written,
 * and ThinRange decides point by point. The selection is the state all these functions share:
 * gathering restores it, and ThinRange moves its ends off points that go.
 */
#include "tooling/kernel/editing/MtlRangeEditing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tooling/kernel/calculation/MtlNearLine.h"
#include "tooling/kernel/calculation/MtlPartingLines.h"
#include "tooling/kernel/fill/M2dFieldReducer.h"

namespace {

// More points than this from one refine would be a typing slip, not a wish.
constexpr double kMostRefinePoints = 1e6;

// Coinciding ends alone are ambiguous: with wholeContour set they stand for the full ring, without
// it for one point.
bool SinglePoint(const MtlSelectionRange& r)
{
    return r.start.point == r.end.point && !r.wholeContour;
}

// The range's points in walk order, each once.
std::vector<MtlPartingBorderPoint*> RangePoints(MtlPartingSurface& surface)
{
    std::vector<MtlPartingBorderPoint*> points;
    if (!surface.selection.start.point || !surface.selection.end.point)
        return points;
    // An upper bound on the walk, all border points plus two, so that it ends even if the cursor
    // never reports the end.
    uint32_t limit = 2;
    for (const MtlPartingBorderContour* c = surface.Border().head; c; c = c->next)
        limit += c->pointCount;
    // The walk's cursor is kept with the field: gathering the points must not move it.
    const MtlSelectionRange kept = surface.selection;
    surface.BeginSelectionWalk();
    for (; !surface.SelectionCursorAtEnd() && limit; --limit) {
        points.push_back(surface.selection.cursor.point);
        surface.AdvanceSelectionCursor();
    }
    surface.selection = kept;
    // The loop stops at the end without storing it. A whole contour walked as A, B, C with A as
    // its end already holds that point in front and must not get it twice.
    if (points.empty() || points.front() != surface.selection.end.point)
        points.push_back(surface.selection.end.point);
    return points;
}

// The segments of the range, each as the point it starts from (its successor ends it).
std::vector<MtlPartingBorderPoint*> RangeSegments(MtlPartingSurface& surface)
{
    const std::vector<MtlPartingBorderPoint*> points = RangePoints(surface);
    std::vector<MtlPartingBorderPoint*> segments;
    const bool whole = surface.selection.wholeContour && surface.selection.start.point == surface.selection.end.point;
    for (size_t i = 0; i < points.size(); ++i) {
        // The last point starts a segment only on a whole contour, where it leads back to the
        // first: A, B, C gives three segments when whole, and A and B when open.
        MtlPartingBorderPoint* q = i + 1 < points.size() ? points[i + 1] : whole ? points.front() : nullptr;
        // Neighbours in the list need not be neighbours on a ring, as when a range passes from one
        // contour to another; such a pair is no segment. A ring of one point has none either.
        if (q && points[i]->next == q && q != points[i])
            segments.push_back(points[i]);
    }
    return segments;
}

double SegmentLength(const MtlPartingBorderPoint& p)
{
    return std::hypot(p.next->x - p.x, p.next->y - p.y);
}

// X and Y keep their sign, so a run that turns back can add up to 0 or pass its own total on the
// way.
double Measure(const MtlPartingBorderPoint& p, MtlRangeMeasure measure)
{
    switch (measure) {
    case MtlRangeMeasure::X:
        return p.next->x - p.x;
    case MtlRangeMeasure::Y:
        return p.next->y - p.y;
    default:
        return SegmentLength(p);
    }
}

} // namespace

void SetRangeLevel(MtlPartingSurface& surface, MtlRangeLevel level)
{
    for (MtlPartingBorderPoint* p : RangePoints(surface)) {
        const MtlPartingBorderElement& d = p->data;
        int32_t h = 0;
        switch (level) {
        case MtlRangeLevel::Lowest:
            h = std::min(d.lower[0], d.lower[1]);
            break;
        case MtlRangeLevel::Highest:
            h = std::max(d.upper[0], d.upper[1]);
            break;
        case MtlRangeLevel::Middle:
            // Summed in 64 bits because two int32 heights can overflow. Upper 10 and 14 with lower
            // 3 and 5 give (10 + 5) / 2 = 7; the division drops the fraction towards zero.
            h = int32_t((int64_t(std::min(d.upper[0], d.upper[1])) + std::max(d.lower[0], d.lower[1])) / 2);
            break;
        }
        SetBorderPointHeight(*p, h, false, true);
    }
}

void SetRangeHeights(MtlPartingSurface& surface, int32_t height)
{
    for (MtlPartingBorderPoint* p : RangePoints(surface))
        SetBorderPointHeight(*p, height, false, true);
}

void OffsetRangeHeights(MtlPartingSurface& surface, int32_t offset)
{
    for (MtlPartingBorderPoint* p : RangePoints(surface)) {
        // The sum is formed in 64 bits and held at the int32 limits, so a large offset saturates
        // instead of wrapping to the other sign.
        const int64_t h = std::clamp<int64_t>(int64_t(p->data.height) + offset, INT32_MIN, INT32_MAX);
        SetBorderPointHeight(*p, int32_t(h), false, true);
    }
}

void ClearRangeLinks(MtlPartingSurface& surface)
{
    for (MtlPartingBorderPoint* p : RangePoints(surface))
        p->data.linked = 0;
}

void InterpolateHeightsBetween(MtlPartingBorderPoint* from, MtlPartingBorderPoint* to, MtlRangeMeasure measure)
{
    if (!from || !to || from == to || !from->data.contour || from->data.contour != to->data.contour)
        return;
    // On a sound ring `to` is fewer than pointCount steps away, so a longer walk means it cannot
    // be reached.
    const uint32_t limit = from->data.contour->pointCount;
    double total = 0;
    uint32_t steps = 0;
    for (MtlPartingBorderPoint* p = from; p != to; p = p->next) {
        if (++steps > limit)
            return; // `to` is not on the ring
        total += Measure(*p, measure);
    }
    // Guards the division below. Signed steps can cancel out, and a run of coinciding points has
    // length 0.
    if (total == 0)
        return;
    const double rise = double(to->data.height) - from->data.height;
    double walked = Measure(*from, measure);
    for (MtlPartingBorderPoint* s = from->next; s != to; s = s->next) {
        // Heights 100 and 200 with segments of 1 and 3 between them give the middle point 100 + 1
        // * 100 / 4 = 125. With X or Y, walked may leave the span from 0 to total, and the height
        // then lies outside the two ends.
        SetBorderPointHeight(*s, from->data.height + int32_t(std::trunc(walked * rise / total)), false, true);
        walked += Measure(*s, measure);
    }
}

void InterpolateRangeHeights(MtlPartingSurface& surface, MtlRangeMeasure measure)
{
    const MtlSelectionRange& r = surface.selection;
    // A whole contour passes this test but has equal ends, so InterpolateHeightsBetween returns
    // without a change.
    if (r.start.contour != r.end.contour || !r.start.contour)
        return;
    InterpolateHeightsBetween(r.start.point, r.end.point, measure);
}

void InsertRangeMidpoints(MtlPartingSurface& surface)
{
    // The segments are listed before the first insertion, so each is halved once and the new
    // halves are not split again.
    for (MtlPartingBorderPoint* p : RangeSegments(surface))
        InsertBorderPoint(surface, p, 0.5, BORDER_POINT_INSERTED, false);
}

uint32_t RefineRange(MtlPartingSurface& surface, double length)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(length > 0) || surface.selection.start.contour != surface.selection.end.contour)
        return 0;
    const std::vector<MtlPartingBorderPoint*> segments = RangeSegments(surface);
    double total = 0;
    for (const MtlPartingBorderPoint* p : segments)
        total += SegmentLength(*p);
    if (total / length > kMostRefinePoints)
        return 0;
    uint32_t made = 0;
    for (MtlPartingBorderPoint* p : segments) {
        // Kept because the first insertion changes p->next; the original end is what stops the
        // inner loop.
        MtlPartingBorderPoint* end = p->next;
        for (MtlPartingBorderPoint* at = p; at->next == end;) {
            const double l = SegmentLength(*at);
            if (!(l > length))
                break;
            // The fraction refers to the piece still left. A segment of 10 with length 4 is cut at
            // 4/10, leaving 6, then at 4/6, leaving 2, which is short enough: two points.
            MtlPartingBorderPoint* made1 = InsertBorderPoint(surface, at, length / l, BORDER_POINT_INSERTED, false);
            // Without a new point between the two ends the piece would not get shorter, and the
            // loop could go on for ever.
            if (!made1 || made1 == at || made1 == end)
                break;
            at = made1;
            ++made;
        }
    }
    return made;
}

namespace {

// Whether p's field point can leave the side field where the line runs previous -> p ->
// next; a field without a point of p's has nothing to remove.
bool PrepareSide(M2dFieldPointRemoval& removal, const M2dField* field, uint32_t MPartingBorderPointElement::*member,
                 const MtlPartingBorderPoint& p)
{
    const uint32_t none = MPartingBorderPointElement::NONE;
    const uint32_t at = p.data.pointElement->*member;
    if (!field || at == none)
        return true;
    // Both neighbours must have field points of their own in this field, different from p's,
    // because the gap is closed between them.
    const uint32_t next = p.next->data.pointElement ? p.next->data.pointElement->*member : none;
    const uint32_t previous = p.previous->data.pointElement ? p.previous->data.pointElement->*member : none;
    if (next == none || previous == none || next == at || previous == at)
        return false;
    return removal.Prepare(at, next, previous);
}

// Must run before the point is removed, since it reads gone->next. Only the point is moved on;
// ThinRange brings its own surface's contour entries up to date at the end.
void MoveSelectionOff(MtlPartingSurface* surface, const MtlPartingBorderPoint* gone)
{
    if (!surface)
        return;
    for (MtlSelectionPlace* place : {&surface->selection.start, &surface->selection.end})
        if (place->point == gone)
            place->point = gone->next;
}

} // namespace

uint32_t ThinRange(MtlPartingSurface& surface, MtlNearLineTable* nearLine)
{
    const std::vector<MtlPartingBorderPoint*> points = RangePoints(surface);
    if (points.empty() || !surface.field)
        return 0;
    if (nearLine)
        ForgetNearLine(surface, (*nearLine)[&surface]);
    for (MtlSinglePartingSurface* side : {surface.lowerSide, surface.upperSide})
        if (side)
            side->Reset();
    M2dField& root = surface.field->Root();
    M2dField* lowerField = root.GetChild(FIELD_KIND_LOWER);
    M2dField* upperField = root.GetChild(FIELD_KIND_UPPER);
    uint32_t removed = 0;
    // Copies already removed. One may also be in the list when the seam runs inside this surface,
    // so its address is compared before anything is read through it.
    std::vector<const MtlPartingBorderPoint*> gone;
    for (MtlPartingBorderPoint* p : points) {
        if (std::find(gone.begin(), gone.end(), p) != gone.end())
            continue;
        MtlPartingBorderContour* contour = p->data.contour;
        // A contour must keep three points. The count is read afresh for each point, so earlier
        // removals are taken into account.
        if (!p->data.kind || !p->data.pointElement || !contour || contour->pointCount <= 3)
            continue;
        MtlPartingBorderPoint* twin = p->data.twin;
        // The copy of p on the twin's contour, which goes with it.
        MtlPartingBorderPoint* copy = twin ? twin->next : nullptr;
        // Twin segments run in opposite directions, so the twin of p's segment ends at p's
        // counterpart and the twin of the previous segment starts there. If the two disagree, the
        // seam ends or changes partner at p, and p stays.
        if (twin && (!copy || p->previous->data.twin != copy || copy->data.contour->pointCount <= 3))
            continue;
        // A third point on this element would lose the field points it stands on, so p stays
        // unless the element carries only p and its copy.
        bool alone = true;
        for (const MtlPartingBorderPoint* q : p->data.pointElement->points)
            alone = alone && (q == p || q == copy);
        if (!alone)
            continue;
        // Both fields are prepared before either is completed, so a refusal by the upper one
        // cannot leave the lower one already changed.
        M2dFieldPointRemoval lower(lowerField), upper(upperField);
        if (!PrepareSide(lower, lowerField, &MPartingBorderPointElement::lower, *p) ||
            !PrepareSide(upper, upperField, &MPartingBorderPointElement::upper, *p))
            continue;
        // The same condition under which PrepareSide really prepared something; it also returns
        // true when there is nothing to remove.
        if (lowerField && p->data.pointElement->lower != MPartingBorderPointElement::NONE)
            lower.Complete();
        if (upperField && p->data.pointElement->upper != MPartingBorderPointElement::NONE)
            upper.Complete();
        MoveSelectionOff(&surface, p);
        if (copy) {
            MoveSelectionOff(copy->data.border ? copy->data.border->GetSurface() : nullptr, copy);
            gone.push_back(copy);
            copy->data.border->RemovePoint(copy);
        }
        surface.Border().RemovePoint(p);
        // A point and its copy count as one.
        ++removed;
    }
    for (MtlSelectionPlace* place : {&surface.selection.start, &surface.selection.end})
        place->contour = place->point ? place->point->data.contour : nullptr;
    if (nearLine)
        SetNearLineSearch(surface, surface.searchDistance, surface.searchAngle, (*nearLine)[&surface]);
    return removed;
}

void DetachRangePoints(MtlPartingSurface& surface, MPartingBorderPointElements& elements)
{
    // The list is complete before the first detachment, so the copies added after the points are
    // not themselves detached.
    for (MtlPartingBorderPoint* p : RangePoints(surface))
        surface.Border().DetachPoint(elements, p);
}

void RecomputeRangeHeights(MtlPartingSurface& surface, const MtlHeightSearch& search)
{
    for (MtlPartingBorderPoint* p : RangePoints(surface))
        FindHeights(search, *p);
}

bool SmoothRangeHeights(MtlPartingSurface& surface, double strength)
{
    const MtlSelectionRange& r = surface.selection;
    if (!(strength > 0) || SinglePoint(r) || !r.start.point || r.start.contour != r.end.contour)
        return false;
    const bool closed = r.start.point == r.end.point;
    std::vector<MtlPartingBorderPoint*> points = RangePoints(surface);
    // A closed profile wraps round by itself, so the starting point must not be sampled a second
    // time at the end.
    if (closed && points.size() > 1 && points.back() == points.front())
        points.pop_back();
    MtlHeightProfile profile;
    double s = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        AppendSample(profile, s, points[i]->data.height);
        // s is the distance from the first point. On a closed run the last segment back to the
        // start is added as well, which makes s the full perimeter and thus the period.
        if (i + 1 < points.size() || closed)
            s += SegmentLength(*points[i]);
    }
    // An open run reaches on over the segment after its end.
    const double length = closed ? s : s + SegmentLength(*points.back());
    if (!(length > 0))
        return false;
    profile.closed = closed;
    profile.period = closed ? s : 0;
    profile.order = 2;
    // The mean spacing is length over the number of points, and the frequency falls as strength
    // rises: 10 points over 50 give a spacing of 5, and strength 2 then gives 1 / 5 / 14, about
    // 0.014.
    profile.frequency = 1.0 / (length / double(points.size())) / (7.0 * strength);
    if (!FilterProfile(profile))
        return false;
    // Results are matched to points by index, so the samples must be appended in the order of the
    // list.
    for (size_t i = 0; i < points.size(); ++i)
        SetBorderPointHeight(*points[i], int32_t(std::trunc(profile.results[i])), false, true);
    return true;
}
