/*
 * Keeps three things in step while closed contours are edited: the rings of points, the list in
 * which a point element names the points standing on it, and the mutual twin links between
 * opposite segments. Inserting or removing a point changes the ring and the element's list first
 * and recomputes twins from those lists afterwards; free points stay outside the lists. Removing a
 * point reads its element, so the elements must outlive the borders that use them. The free
 * functions work on point data alone and leave rings and lists untouched.
 */
#include "kernel/field2d/surfaces/MtlPartingBorder.h"
#include "kernel/field2d/M2dField.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace {

std::atomic<uint32_t> g_partingContourCount{0};

void BorderElementAdd(MtlPartingBorderPoint* p)
{
    if (p->data.pointElement)
        p->data.pointElement->points.push_back(p);
}

void BorderElementRemove(MtlPartingBorderPoint* p)
{
    if (!p->data.pointElement)
        return;
    std::vector<MtlPartingBorderPoint*>& v = p->data.pointElement->points;
    const auto it = std::find(v.begin(), v.end(), p);
    // Points made by AppendFreePoint were never entered in the list, so a miss leaves it as it is.
    if (it != v.end())
        v.erase(it);
}

// The twin of p by the rule: the one point s on the element of p's successor whose own
// successor stands on p's element; none when there is none or more than one.
MtlPartingBorderPoint* BorderTwinOf(const MtlPartingBorderPoint* p)
{
    const MtlPartingBorderPoint* q = p->next;
    if (!q || q == p || !q->data.pointElement || !p->data.pointElement)
        return nullptr;
    MtlPartingBorderPoint* found = nullptr;
    // A segment from A to B is reversed by a point on B whose successor is on A, so only B's list
    // has to be searched. In a ring of two points q itself qualifies.
    for (MtlPartingBorderPoint* s : q->data.pointElement->points) {
        if (!s->next || s->next->data.pointElement != p->data.pointElement)
            continue;
        if (found)
            return nullptr;
        found = s;
    }
    return found;
}

} // namespace

MPartingBorderPointElement* MPartingBorderPointElements::FindOrAdd(uint32_t lower, uint32_t upper, uint32_t counter)
{
    // A new key gets an empty slot, filled below. The map holds elements through pointers, so the
    // addresses kept by points stay valid when others are added.
    auto& slot = m_elements[{lower, upper, counter}];
    if (!slot) {
        slot = std::make_unique<MPartingBorderPointElement>();
        slot->lower = lower;
        slot->upper = upper;
        slot->counter = counter;
    }
    return slot.get();
}

MPartingBorderPointElement* MPartingBorderPointElements::Find(uint32_t lower, uint32_t upper, uint32_t counter) const
{
    const auto it = m_elements.find({lower, upper, counter});
    return it == m_elements.end() ? nullptr : it->second.get();
}

MPartingBorderPointElement* MPartingBorderPointElements::AddDistinct(uint32_t lower, uint32_t upper)
{
    uint32_t counter = 0;
    // Keys are sorted by lower, upper and counter, so this visits just the pair's elements.
    // Counters 0 and 2 give 3, without refilling the gap; a pair without elements gets 0.
    for (auto it = m_elements.lower_bound({lower, upper, 0});
         it != m_elements.end() && std::get<0>(it->first) == lower && std::get<1>(it->first) == upper; ++it)
        counter = std::max(counter, std::get<2>(it->first) + 1);
    return FindOrAdd(lower, upper, counter);
}

MtlPartingBorderContour::MtlPartingBorderContour() : number(++g_partingContourCount) {}

MtlPartingBorder::~MtlPartingBorder()
{
    // Contours are taken down point by point so that shared elements keep no pointer to a freed
    // point.
    while (head)
        RemoveContour(head);
}

MtlPartingBorderPoint MtlPartingBorder::NewPoint(MPartingBorderPointElement* element, double x, double y)
{
    MtlPartingBorderPoint p;
    p.x = x;
    p.y = y;
    p.data.pointElement = element;
    return p;
}

void MtlPartingBorder::RecomputeTwinsAround(std::initializer_list<MPartingBorderPointElement*> elements)
{
    std::vector<MtlPartingBorderPoint*> points;
    for (MPartingBorderPointElement* e : elements)
        if (e)
            points.insert(points.end(), e->points.begin(), e->points.end());
    for (MtlPartingBorderPoint* p : points) {
        // All links are cleared before new ones are made, as a later clearing could break a fresh
        // pair. The partner is reset only if it still points back.
        if (p->data.twin && p->data.twin->data.twin == p)
            p->data.twin->data.twin = nullptr;
        p->data.twin = nullptr;
    }
    // Twins are mutual: a segment with more than one reverse has none, from either side.
    for (MtlPartingBorderPoint* p : points)
        if (MtlPartingBorderPoint* s = BorderTwinOf(p); s && BorderTwinOf(s) == p) {
            // s may stand on an element outside the given ones, so both ends are written here.
            p->data.twin = s;
            s->data.twin = p;
        }
}

MtlPartingBorderPoint* MtlPartingBorder::InsertPointAfter(const MtlPartingBorderPoint& point,
                                                          MtlPartingBorderPoint* after)
{
    MtlPartingBorderContour* c = after ? after->data.contour : tail;
    if (!c)
        c = AddContour();
    MtlPartingBorderPoint* p = c->InsertPointAfter(point, after);
    p->data.contour = c;
    p->data.border = this;
    // The copy brings the source's twin along. The recompute below reaches only points in an
    // element's list, so a point without an element would keep that link.
    p->data.twin = nullptr;
    BorderElementAdd(p);
    RecomputeTwinsAround({p->data.pointElement, p->previous->data.pointElement, p->next->data.pointElement});
    return p;
}

MtlPartingBorderPoint* MtlPartingBorder::AppendPoint(const MtlPartingBorderPoint& point)
{
    if (!tail)
        AddContour();
    // The head's predecessor is the last point of the ring. For an empty contour null is passed,
    // and InsertPointAfter falls back to the tail.
    return InsertPointAfter(point, tail->head ? tail->head->previous : nullptr);
}

MtlPartingBorderPoint* MtlPartingBorder::AppendFreePoint(MPartingBorderPointElements& elements, double x, double y)
{
    if (!tail)
        AddContour();
    // Goes straight to the contour, so the shared element's list doesn't fill with unrelated
    // points and no twins are sought among them.
    MtlPartingBorderPoint* p =
        tail->InsertPointAfter(NewPoint(elements.Free(), x, y), tail->head ? tail->head->previous : nullptr);
    p->data.contour = tail;
    p->data.border = this;
    return p;
}

void MtlPartingBorder::RemovePoint(MtlPartingBorderPoint* point)
{
    if (!point || !point->data.contour)
        return;
    MtlPartingBorderContour* c = point->data.contour;
    // Read while the point is still linked; in a ring of one it is its own neighbour and both stay
    // null.
    MPartingBorderPointElement* before = point->previous != point ? point->previous->data.pointElement : nullptr;
    MPartingBorderPointElement* after = point->next != point ? point->next->data.pointElement : nullptr;
    MPartingBorderPointElement* own = point->data.pointElement;
    BorderElementRemove(point);
    // The partner must let go before the point returns to the pool, or it would name a point that
    // is gone.
    if (point->data.twin && point->data.twin->data.twin == point)
        point->data.twin->data.twin = nullptr;
    c->RemovePoint(point);
    RecomputeTwinsAround({own, before, after});
}

MtlPartingBorderPoint* MtlPartingBorder::InsertPointWithTwins(const MtlPartingBorderPoint& point,
                                                              MtlPartingBorderPoint* after, bool followTwin)
{
    // Saved first, because the insertion changes the successor of `after` and so drops the link.
    // If `after` runs A to B and its twin B to A, inserting C gives A, C, B here and B, C, A
    // there, and both parts can be twinned again.
    MtlPartingBorderPoint* twin = followTwin && after ? after->data.twin : nullptr;
    MtlPartingBorderPoint* p = InsertPointAfter(point, after);
    if (twin && twin->data.border) {
        MtlPartingBorderPoint copy = point;
        copy.data.tag = twin->data.tag;
        copy.data.inherited = twin->data.inherited;
        twin->data.border->InsertPointAfter(copy, twin);
    }
    return p;
}

void MtlPartingBorder::RemoveContour(MtlPartingBorderContour* contour)
{
    if (!contour || !ContainsContour(contour))
        return;
    // RemovePoint returns early for a point whose contour is null, so the loop ends only if the
    // points have theirs set.
    while (contour->pointCount)
        RemovePoint(contour->head);
    M3dBorder::RemoveContour(contour, true);
}

void MtlPartingBorder::RecomputeTwins()
{
    // Clearing is a pass of its own: the second loop also writes to partners, and clearing them
    // later would undo that.
    for (MtlPartingBorderContour* c = head; c; c = c->next) {
        MtlPartingBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next) {
            if (p->data.twin && p->data.twin->data.twin == p)
                p->data.twin->data.twin = nullptr;
            p->data.twin = nullptr;
        }
    }
    for (MtlPartingBorderContour* c = head; c; c = c->next) {
        MtlPartingBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next)
            if (MtlPartingBorderPoint* s = BorderTwinOf(p); s && BorderTwinOf(s) == p) {
                p->data.twin = s;
                s->data.twin = p;
            }
    }
}

void SetBorderPointHeight(MtlPartingBorderPoint& p, int32_t height, bool setPairs, bool propagate)
{
    p.data.height = height;
    if (setPairs) {
        p.data.lower[0] = p.data.lower[1] = height;
        p.data.upper[0] = p.data.upper[1] = height;
    }
    // Only p's linked flag counts; the others get the height even when their own flag is 0. The
    // inner call doesn't propagate, which ends the recursion after one level.
    if (propagate && p.data.linked && p.data.pointElement)
        for (MtlPartingBorderPoint* o : p.data.pointElement->points)
            if (o != &p)
                SetBorderPointHeight(*o, height, setPairs, false);
}

void InterpolateBorderHeights(const MtlPartingBorderPoint& a, MtlPartingBorderPoint& result,
                              const MtlPartingBorderPoint& b, double t)
{
    result.data.height = FieldHeightToPayload(a.data.height + (double(b.data.height) - a.data.height) * t, true);
    // The stretch between a and b starts at a's outgoing value [1] and ends at b's incoming value
    // [0]. With 100, 201 and t = 0.5 this is 150.5, stored as 150. Converting to double first
    // keeps the difference from overflowing.
    const int32_t lower = FieldHeightToPayload(a.data.lower[1] + (double(b.data.lower[0]) - a.data.lower[1]) * t, true);
    const int32_t upper = FieldHeightToPayload(a.data.upper[1] + (double(b.data.upper[0]) - a.data.upper[1]) * t, true);
    result.data.lower[0] = result.data.lower[1] = lower;
    result.data.upper[0] = result.data.upper[1] = upper;
}

void CopyBorderZData(MtlPartingBorderPoint& target, const MtlPartingBorderPoint& source)
{
    // Assigning through the base type copies the heights and heightSet and nothing else.
    static_cast<MtlPartingBorderPointZData&>(target.data) = source.data;
}

void CopyBorderElementData(MtlPartingBorderPoint& target, const MtlPartingBorderPoint& source)
{
    const uint8_t linked = target.data.linked;
    CopyBorderZData(target, source);
    target.data.scratch = source.data.scratch;
    target.data.mark = source.data.mark;
    target.data.kind = source.data.kind;
    // Only the reference is copied. Target isn't entered in the element's list here, and twin
    // search and height propagation go by that list.
    target.data.pointElement = source.data.pointElement;
    target.data.contour = source.data.contour;
    target.data.border = source.data.border;
    target.data.inherited = 0;
    target.data.twin = nullptr;
    target.data.tag = 0xFFFF;
    target.data.linked = linked;
}

MtlPartingBorderPoint* MtlPartingBorder::AppendPointAt(MPartingBorderPointElements& elements,
                                                       const M2dField* lowerField, uint32_t lower,
                                                       const M2dField* upperField, uint32_t upper)
{
    double x = 0, y = 0;
    if (lowerField && lower < lowerField->GetPointCount()) {
        x = lowerField->Point(lower).GetX();
        y = lowerField->Point(lower).GetY();
    } else if (upperField && upper < upperField->GetPointCount()) {
        x = upperField->Point(upper).GetX();
        y = upperField->Point(upper).GetY();
    }
    return AppendPoint(NewPoint(elements.FindOrAdd(lower, upper), x, y));
}

MtlPartingBorderPoint* MtlPartingBorder::DetachPoint(MPartingBorderPointElements& elements,
                                                     MtlPartingBorderPoint* point)
{
    if (!point || !point->data.pointElement)
        return nullptr;
    const MPartingBorderPointElement* e = point->data.pointElement;
    // The numbers stay but the counter differs, so heights propagated on the old element no longer
    // reach the copy. A point added after the twin stands on this new element too and shares its
    // heights.
    MtlPartingBorderPoint copy = NewPoint(elements.AddDistinct(e->lower, e->upper), point->x, point->y);
    CopyBorderZData(copy, *point);
    copy.data.kind = BORDER_POINT_DETACHED;
    copy.data.tag = point->data.tag;
    copy.data.inherited = point->data.inherited;
    return InsertPointWithTwins(copy, point, true);
}
