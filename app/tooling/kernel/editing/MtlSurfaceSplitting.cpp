#include "tooling/kernel/editing/MtlSurfaceSplitting.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/field2d/M2dFieldGeometry.h"
#include "tooling/kernel/MtlBorderLinks.h"
#include "tooling/kernel/calculation/MtlNearLine.h"
#include "tooling/kernel/fill/MtlFillDispatch.h"

namespace {

double Turn(const MtlPartingBorderPoint* at, const MtlPartingBorderPoint* from, const MtlPartingBorderPoint* to)
{
    return PseudoAngle({at->x, at->y}, {from->x, from->y}, {to->x, to->y});
}

// A chord from `at` towards `to` runs into the surface: strictly between the border's
// incoming and outgoing directions, on the surface's side of the corner.
bool ChordEntersAt(MtlPartingBorderPoint* at, const MtlPartingBorderPoint* to)
{
    MtlPartingBorderPoint* before = PreviousDistinct(at);
    MtlPartingBorderPoint* after = NextDistinct(at);
    if (before == at || after == at)
        return false;
    const double chord = Turn(at, before, to);
    return chord != 0 && Turn(at, before, after) > chord;
}

double Orient(double ax, double ay, double bx, double by, double px, double py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

bool Same(const MtlPartingBorderPoint* p, const MtlPartingBorderPoint* q)
{
    return p->x == q->x && p->y == q->y;
}

// Whether the chord a-b meets a segment of the border away from its own two ends: a cut
// there would leave contours that cross or touch themselves.
bool ChordMeetsBorder(const MtlPartingBorder& border, const MtlPartingBorderPoint* a, const MtlPartingBorderPoint* b)
{
    for (const MtlPartingBorderContour* c = border.head; c; c = c->next) {
        const MtlPartingBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next) {
            const MtlPartingBorderPoint* q = p->next;
            if (Same(p, a) || Same(p, b) || Same(q, a) || Same(q, b))
                continue;
            const double d1 = Orient(a->x, a->y, b->x, b->y, p->x, p->y);
            const double d2 = Orient(a->x, a->y, b->x, b->y, q->x, q->y);
            if ((d1 > 0 && d2 > 0) || (d1 < 0 && d2 < 0))
                continue;
            const double d3 = Orient(p->x, p->y, q->x, q->y, a->x, a->y);
            const double d4 = Orient(p->x, p->y, q->x, q->y, b->x, b->y);
            if ((d3 > 0 && d4 > 0) || (d3 < 0 && d4 < 0))
                continue;
            if (d1 == 0 && d2 == 0) {
                // On one line: they meet when their extents along it overlap.
                const bool alongX = std::abs(b->x - a->x) >= std::abs(b->y - a->y);
                const double a0 = alongX ? a->x : a->y, a1 = alongX ? b->x : b->y;
                const double p0 = alongX ? p->x : p->y, p1 = alongX ? q->x : q->y;
                if (std::max(p0, p1) < std::min(a0, a1) || std::min(p0, p1) > std::max(a0, a1))
                    continue;
            }
            return true;
        }
    }
    return false;
}

void ResetSides(MtlPartingSurface& s)
{
    for (MtlSinglePartingSurface* side : {s.lowerSide, s.upperSide})
        if (side)
            side->Reset();
}

// The range's ends judged while every point they may name is still alive: a point given
// back to its contour's pool can come out again as a new point at the same address, so a
// later look for the old address among the border's points would take a stale end for a
// kept one. An end that goes (or never was the surface's) puts the whole range back at the
// border's first point; an end moved to another border follows its copy.
class RangeKeeper {
public:
    explicit RangeKeeper(MtlPartingSurface& s) : m_surface(s)
    {
        for (int i = 0; i < 2; ++i) {
            m_points[i] = Place(i).point;
            m_kept[i] = SurfaceHasPoint(s, m_points[i]);
        }
    }
    // For a new surface that may take over ends of another's range, none of them yet.
    RangeKeeper(MtlPartingSurface& s, const MtlSelectionRange& from) : m_surface(s)
    {
        m_points[0] = from.start.point;
        m_points[1] = from.end.point;
    }
    void Going(const MtlPartingBorderPoint* p)
    {
        for (int i = 0; i < 2; ++i)
            if (m_points[i] == p)
                m_kept[i] = false;
    }
    // The contour (still alive) leaves the surface.
    void GoingContour(const MtlPartingBorderContour* c)
    {
        for (int i = 0; i < 2; ++i)
            if (m_kept[i] && m_points[i]->data.contour == c)
                m_kept[i] = false;
    }
    void Moved(const MtlPartingBorderPoint* from, MtlPartingBorderPoint* to)
    {
        for (int i = 0; i < 2; ++i)
            if (m_points[i] == from) {
                m_points[i] = to;
                m_kept[i] = true;
            }
    }
    void Apply()
    {
        if (!m_kept[0] || !m_kept[1]) {
            m_surface.ResetSelection();
            m_surface.selection.wholeContour = false;
            return;
        }
        for (int i = 0; i < 2; ++i) {
            MtlSelectionPlace& place = Place(i);
            place.point = m_points[i];
            place.surface = &m_surface;
            place.contour = m_points[i]->data.contour;
        }
    }

private:
    MtlSelectionPlace& Place(int i) { return i ? m_surface.selection.end : m_surface.selection.start; }
    MtlPartingSurface& m_surface;
    MtlPartingBorderPoint* m_points[2] = {nullptr, nullptr};
    bool m_kept[2] = {false, false};
};

// Takes the point out of its border, telling the keeper first.
void RemoveKept(MtlPartingBorderPoint* p, RangeKeeper& keeper)
{
    keeper.Going(p);
    p->data.border->RemovePoint(p);
}

void Refill(MtlPartingSurface& s)
{
    FillSurface(s, true);
}

void SearchAgain(MtlPartingSurface& s, float distance, float angle, MtlNearLineTable* nearLine)
{
    if (nearLine)
        SetNearLineSearch(s, distance, angle, (*nearLine)[&s]);
}

// A copy of `source` goes to the end of the last contour of `to`; the source leaves its
// own border. The keepers follow it out of its surface and into the other.
MtlPartingBorderPoint* MovePoint(MtlPartingBorderPoint* source, MtlPartingBorder& to, RangeKeeper& from,
                                 RangeKeeper& into)
{
    const MtlPartingBorderPoint copy = *source;
    MtlPartingBorderPoint* moved = to.AppendPoint(copy);
    into.Moved(source, moved);
    RemoveKept(source, from);
    return moved;
}

// The contour leaves its border and is linked at the end of `to`, its points now that border's.
void MoveContour(MtlPartingBorder& from, MtlPartingBorderContour* c, MtlPartingBorder& to)
{
    from.UnlinkContour(c);
    to.AppendContour(c);
    MtlPartingBorderPoint* p = c->head;
    for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next)
        p->data.border = &to;
}

MtlPartingBorderContour* ContourOf(const MtlPartingBorderPoint* p)
{
    return p ? p->data.contour : nullptr;
}

} // namespace

bool SurfaceHasPoint(const MtlPartingSurface& surface, const MtlPartingBorderPoint* p)
{
    if (!p)
        return false;
    for (const MtlPartingBorderContour* c = surface.Border().head; c; c = c->next) {
        const MtlPartingBorderPoint* q = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, q = q->next)
            if (q == p)
                return true;
    }
    return false;
}

int32_t CheckChordSplit(const MtlPartingSurface& surface, MtlPartingBorderPoint* a, MtlPartingBorderPoint* b)
{
    if (!surface.joined)
        return kChordSplitNotJoined;
    if (a == b || !surface.field || !SurfaceHasPoint(surface, a) || !SurfaceHasPoint(surface, b))
        return kChordSplitOutside;
    if (!ChordEntersAt(a, b) || !ChordEntersAt(b, a) || ChordMeetsBorder(surface.Border(), a, b))
        return kChordSplitOutside;
    if (surface.Border().contourCount > 1)
        return ContourOf(a) == ContourOf(b) ? kChordSplitSameContour : kChordSplitDone;
    return a->next == b || a->previous == b ? kChordSplitOutside : kChordSplitDone;
}

int32_t SplitSurfaceByChord(MtlPartingSurface& surface, MtlPartingBorderPoint* a, MtlPartingBorderPoint* b, bool refill,
                            MtlPartingSurface** made, MtlNearLineTable* nearLine)
{
    if (made)
        *made = nullptr;
    if (const int32_t code = CheckChordSplit(surface, a, b); code != kChordSplitDone)
        return code;
    MtlPartingBorder& border = surface.Border();
    MtlPartingBorderContour* ca = ContourOf(a);
    MtlPartingBorderContour* cb = ContourOf(b);
    if (border.contourCount > 1) {
        RangeKeeper keeper(surface);
        ResetSides(surface);
        // The bridge: from a over to b, round b's ring, back from b's place to a's.
        const MtlPartingBorderPoint bCopy = *b, aCopy = *a;
        const uint8_t outer = ca->outer || cb->outer;
        MtlPartingBorderPoint* at = a;
        MtlPartingBorderPoint* q = b;
        for (uint32_t i = 0, n = cb->pointCount; i < n; ++i, q = q->next) {
            at = border.InsertPointAfter(*q, at);
            keeper.Moved(q, at);
        }
        at = border.InsertPointAfter(bCopy, at);
        border.InsertPointAfter(aCopy, at);
        keeper.GoingContour(cb);
        border.RemoveContour(cb);
        ca->outer = outer;
        if (refill)
            Refill(surface);
        keeper.Apply();
        return kChordSplitDone;
    }
    MtlPartingSurfaceList& list = surface.field->RootPartingSurfaces();
    RangeKeeper keeper(surface);
    ResetSides(surface);
    MtlPartingSurface* copy = list.InsertCopyAfter(&surface);
    if (!copy)
        return kChordSplitOutside;
    RangeKeeper copyKeeper(*copy, surface.selection);
    if (made)
        *made = copy;
    MtlPartingBorder& other = copy->Border();
    other.AppendNewContour();
    other.AppendPoint(*b);
    other.AppendPoint(*a);
    while (a->next != b)
        MovePoint(a->next, other, keeper, copyKeeper);
    keeper.Apply();
    copyKeeper.Apply();
    surface.ComputeBoundsFromBorder();
    copy->ComputeBoundsFromBorder();
    copy->searchDistance = surface.searchDistance;
    copy->searchAngle = surface.searchAngle;
    SearchAgain(surface, surface.searchDistance, surface.searchAngle, nearLine);
    SearchAgain(*copy, surface.searchDistance, surface.searchAngle, nearLine);
    if (refill) {
        Refill(*copy);
        Refill(surface);
    }
    return kChordSplitDone;
}

void AssignHoles(MtlPartingBorder& border)
{
    struct Crossing {
        MtlPartingBorderContour* contour;
        double y;
        uint8_t direction;
    };
    std::vector<MtlPartingBorderContour*> holes;
    for (MtlPartingBorderContour* c = border.head; c; c = c->next)
        if (!c->outer && c->pointCount)
            holes.push_back(c);
    std::vector<Crossing> crossings;
    for (MtlPartingBorderContour* h : holes) {
        double lo = std::numeric_limits<double>::max(), hi = -lo;
        const MtlPartingBorderPoint* p = h->head;
        for (uint32_t i = 0; i < h->pointCount; ++i, p = p->next) {
            lo = std::min(lo, p->x);
            hi = std::max(hi, p->x);
        }
        const double m = (lo + hi) / 2;
        crossings.clear();
        for (MtlPartingBorderContour* c = border.head; c; c = c->next) {
            const MtlPartingBorderPoint* q = c->head;
            for (uint32_t i = 0; i < c->pointCount; ++i, q = q->next) {
                const MtlPartingBorderPoint* r = q->next;
                uint8_t direction;
                if (q->x < m && m <= r->x)
                    direction = 0;
                else if (r->x < m && m <= q->x)
                    direction = 1;
                else
                    continue;
                const double y = q->y + (m - q->x) / (r->x - q->x) * (r->y - q->y);
                // An equal height goes before the crossings listed already.
                const auto at = std::lower_bound(crossings.begin(), crossings.end(), y,
                                                 [](const Crossing& k, double v) { return k.y < v; });
                crossings.insert(at, Crossing{c, y, direction});
            }
        }
        MtlPartingBorderContour* enclosing = nullptr;
        for (const Crossing& k : crossings) {
            if (k.contour == h) {
                if (k.direction == 0 && enclosing && enclosing != h) {
                    border.UnlinkContour(h);
                    LinkContourAfter(border, enclosing, h);
                }
                break;
            }
            if (k.contour->outer)
                enclosing = k.direction == 1 ? k.contour : nullptr;
        }
    }
}

void SeparateOuterContours(MtlPartingSurface& surface, bool refill, std::vector<MtlPartingSurface*>* made,
                           MtlNearLineTable* nearLine)
{
    MtlPartingBorder& border = surface.Border();
    surface.MarkContourOrientation();
    AssignHoles(border);
    // The groups after the first outline: each outline with the holes behind it.
    std::vector<std::vector<MtlPartingBorderContour*>> groups;
    bool firstSeen = false;
    for (MtlPartingBorderContour* c = border.head; c; c = c->next) {
        if (c->outer && c->pointCount) {
            if (firstSeen)
                groups.emplace_back();
            firstSeen = true;
        }
        if (!groups.empty())
            groups.back().push_back(c);
    }
    if (groups.empty())
        return;
    MtlPartingSurfaceList& list = surface.field->RootPartingSurfaces();
    RangeKeeper keeper(surface);
    ResetSides(surface);
    MtlPartingSurface* after = &surface;
    std::vector<MtlPartingSurface*> copies;
    for (const std::vector<MtlPartingBorderContour*>& group : groups) {
        MtlPartingSurface* copy = list.InsertCopyAfter(after);
        if (!copy)
            break;
        for (MtlPartingBorderContour* c : group) {
            keeper.GoingContour(c);
            MoveContour(border, c, copy->Border());
        }
        copies.push_back(copy);
        if (made)
            made->push_back(copy);
        after = copy;
    }
    for (MtlPartingSurface* copy : copies) {
        MtlPartingBorderContour* first = copy->Border().head;
        MtlSelectionPlace place{copy, first, first ? first->head : nullptr};
        copy->selection.start = copy->selection.end = place;
        copy->selection.wholeContour = false;
        copy->ComputeBoundsFromBorder();
        copy->gap = 0;
        copy->SetGap(surface.gap);
        copy->width = surface.width;
        copy->bubble = surface.bubble;
        copy->searchDistance = surface.searchDistance;
        copy->searchAngle = surface.searchAngle;
        SearchAgain(*copy, surface.searchDistance, surface.searchAngle, nearLine);
        if (refill)
            Refill(*copy);
    }
    // Even without a refill the range must not name a point another surface owns now.
    keeper.Apply();
    if (refill) {
        surface.ComputeBoundsFromBorder();
        Refill(surface);
    }
}

namespace {

// The listed surface (not the work surface) the twin of p belongs to.
MtlPartingSurface* TwinSurface(MtlPartingSurfaceList& list, const MtlPartingBorderPoint* p)
{
    const MtlPartingBorderPoint* t = p ? p->data.twin : nullptr;
    MtlPartingSurface* s = t && t->data.border ? t->data.border->GetSurface() : nullptr;
    if (!s || s == &list.WorkSurface())
        return nullptr;
    for (MtlPartingSurface& listed : list.Surfaces())
        if (&listed == s)
            return s;
    return nullptr;
}

} // namespace

namespace {

enum class SeamKind {
    None,
    // With another listed surface: the two become one.
    OtherSurface,
    // Inside the surface, one contour running out and back along itself (a spike).
    Fold,
    // Inside the surface, one contour running along itself with a ring between: a hole
    // bridged to its outline, which comes apart again.
    Bridge,
    // Inside the surface, between two of its contours: only the seam's inner points go.
    TwoContours,
};

struct Seam {
    SeamKind kind = SeamKind::None;
    MtlPartingSurface* other = nullptr;
    MtlPartingBorderPoint *first = nullptr, *last = nullptr; // the seam's segments on this side
    uint32_t segments = 0;
    bool allRound = false;
};

// Whether p is one of the points first ... last along the ring.
bool InRun(const MtlPartingBorderPoint* first, const MtlPartingBorderPoint* last, const MtlPartingBorderPoint* p)
{
    for (const MtlPartingBorderPoint* q = first;; q = q->next) {
        if (q == p)
            return true;
        if (q == last)
            return false;
    }
}

// The points from `from` up to, not including, `to` along the ring.
uint32_t CountRun(const MtlPartingBorderPoint* from, const MtlPartingBorderPoint* to)
{
    uint32_t n = 0;
    for (const MtlPartingBorderPoint* q = from; q != to; q = q->next)
        ++n;
    return n;
}

// Sorts out a seam inside the surface. Every contour left must keep three points: fewer
// would be a border without area.
Seam ClassifyInnerSeam(Seam seam)
{
    MtlPartingBorderContour* own = seam.first->data.contour;
    MtlPartingBorderContour* twinContour = seam.first->data.twin->data.contour;
    const uint32_t inner = seam.segments - 1;
    if (own != twinContour) {
        const bool changes = inner > 0;
        const bool roomy = own->pointCount >= inner + 3 && twinContour->pointCount >= inner + 3;
        seam.kind = changes && roomy ? SeamKind::TwoContours : SeamKind::None;
        return seam;
    }
    if (seam.segments >= own->pointCount)
        return {};
    if (InRun(seam.first, seam.last, seam.first->data.twin)) {
        // Out and back: the run is its own twin, the first segment's the last one's.
        const bool folds = seam.first->data.twin == seam.last && seam.segments % 2 == 0;
        seam.kind = folds && own->pointCount >= seam.segments + 3 ? SeamKind::Fold : SeamKind::None;
        return seam;
    }
    // first ... lastEnd, then the ring up to twinFirst, then twinFirst ... twinEnd, the rest.
    const MtlPartingBorderPoint* lastEnd = seam.last->next;
    const MtlPartingBorderPoint* twinFirst = seam.last->data.twin;
    const MtlPartingBorderPoint* twinEnd = seam.first->data.twin->next;
    const bool roomy = CountRun(lastEnd, twinFirst) >= 3 && CountRun(twinEnd->next, seam.first) + 1 >= 3;
    seam.kind = roomy ? SeamKind::Bridge : SeamKind::None;
    return seam;
}

Seam FindSeam(MtlPartingSurface& surface, MtlPartingBorderPoint* p)
{
    if (!surface.joined || !surface.field || !SurfaceHasPoint(surface, p))
        return {};
    MtlPartingSurfaceList& list = surface.field->RootPartingSurfaces();
    MtlPartingSurface* other = TwinSurface(list, p);
    if (!other) {
        p = p->previous;
        other = TwinSurface(list, p);
    }
    if (!other)
        return {};
    MtlPartingBorderContour* own = p->data.contour;
    MtlPartingBorderContour* twinContour = p->data.twin->data.contour;
    // Each segment's twin runs the other way along the other side of the seam.
    Seam seam{SeamKind::OtherSurface, other, p, p, 1, false};
    const uint32_t limit = std::min(own->pointCount, twinContour->pointCount);
    while (seam.segments < limit && seam.first->previous->data.twin &&
           seam.first->previous->data.twin == seam.first->data.twin->next) {
        seam.first = seam.first->previous;
        ++seam.segments;
    }
    while (seam.segments < limit && seam.last->next->data.twin &&
           seam.last->next->data.twin == seam.last->data.twin->previous) {
        seam.last = seam.last->next;
        ++seam.segments;
    }
    if (other == &surface)
        return ClassifyInnerSeam(seam);
    seam.allRound = seam.segments == own->pointCount && seam.segments == twinContour->pointCount;
    // A seam round one contour but not the other would leave a contour of one point.
    if (!seam.allRound && (seam.segments >= own->pointCount || seam.segments >= twinContour->pointCount))
        return {};
    return seam;
}

// Links `c`, in no list, right before `at` in the border's contour list.
void LinkContourBefore(MtlPartingBorder& border, MtlPartingBorderContour* at, MtlPartingBorderContour* c)
{
    if (at->previous) {
        LinkContourAfter(border, at->previous, c);
        return;
    }
    LinkContourAfter(border, at, c);
    border.UnlinkContour(at);
    LinkContourAfter(border, c, at);
}

// The points strictly inside both runs of the seam go; its four end points stay.
void RemoveSeamInnerPoints(const Seam& seam, RangeKeeper& keeper)
{
    MtlPartingBorderPoint* first = seam.first;
    MtlPartingBorderPoint* lastEnd = seam.last->next;
    MtlPartingBorderPoint* twinFirst = seam.last->data.twin;
    MtlPartingBorderPoint* twinEnd = first->data.twin->next;
    while (first->next != lastEnd)
        RemoveKept(first->next, keeper);
    while (twinFirst->next != twinEnd)
        RemoveKept(twinFirst->next, keeper);
}

// The bridge comes apart: the ring between the two runs becomes a contour of its own.
void OpenBridge(MtlPartingSurface& surface, const Seam& seam, RangeKeeper& keeper)
{
    MtlPartingBorder& border = surface.Border();
    MtlPartingBorderPoint* first = seam.first;
    MtlPartingBorderContour* own = first->data.contour;
    MtlPartingBorderPoint* twinFirst = seam.last->data.twin;
    MtlPartingBorderPoint* twinEnd = first->data.twin->next;
    RemoveSeamInnerPoints(seam, keeper);
    MtlPartingBorderContour* ring = border.AppendNewContour();
    while (first->next != twinFirst)
        MovePoint(first->next, border, keeper, keeper);
    // The seam's far side, standing on the same elements as first and the ring's start.
    RemoveKept(twinFirst, keeper);
    RemoveKept(twinEnd, keeper);
    border.UnlinkContour(ring);
    if (!own->outer) {
        ring->outer = 0;
        LinkContourAfter(border, own, ring);
        return;
    }
    // The larger of the two is the outline, its hole right behind it.
    if (ring->GetArea() > own->GetArea()) {
        ring->outer = 1;
        own->outer = 0;
        LinkContourBefore(border, own, ring);
    } else {
        ring->outer = 0;
        LinkContourAfter(border, own, ring);
    }
}

void JoinInside(MtlPartingSurface& surface, const Seam& seam, RangeKeeper& keeper)
{
    MtlPartingBorderPoint* first = seam.first;
    switch (seam.kind) {
    case SeamKind::Fold: {
        // Everything after first out to the tip and back onto first's element goes.
        MtlPartingBorderPoint* stop = seam.last->next->next;
        while (first->next != stop)
            RemoveKept(first->next, keeper);
        break;
    }
    case SeamKind::Bridge:
        OpenBridge(surface, seam, keeper);
        break;
    case SeamKind::TwoContours:
        RemoveSeamInnerPoints(seam, keeper);
        break;
    default:
        break;
    }
}

void JoinOther(MtlPartingSurface& surface, const Seam& seam, RangeKeeper& keeper)
{
    MtlPartingSurface* other = seam.other;
    MtlPartingSurfaceList& list = surface.field->RootPartingSurfaces();
    MtlPartingBorderPoint* first = seam.first;
    MtlPartingBorderPoint* last = seam.last;
    MtlPartingBorderContour* own = first->data.contour;
    MtlPartingBorderContour* twinContour = first->data.twin->data.contour;
    ResetSides(*other);
    MtlPartingBorder& border = surface.Border();
    MtlPartingBorder& otherBorder = other->Border();
    if (seam.allRound) {
        keeper.GoingContour(own);
        border.RemoveContour(own);
        otherBorder.RemoveContour(twinContour);
        surface.width = surface.width != 0 && other->width != 0 ? surface.width + other->width : 0;
    } else {
        MtlPartingBorderPoint* end = last->next; // the seam's far end on this side
        MtlPartingBorderPoint* twinEnd = last->data.twin; // on end's element
        MtlPartingBorderPoint* twinStart = first->data.twin->next; // on first's element
        while (first->next != end)
            RemoveKept(first->next, keeper);
        while (twinEnd->next != twinStart)
            otherBorder.RemovePoint(twinEnd->next);
        // The other outline from the seam's start round to its end, in its own order.
        MtlPartingBorderPoint* at = first;
        for (MtlPartingBorderPoint* q = twinStart->next; q != twinEnd; q = q->next)
            at = border.InsertPointAfter(*q, at);
        otherBorder.RemoveContour(twinContour);
        surface.width = 0;
    }
    while (otherBorder.head)
        MoveContour(otherBorder, otherBorder.head, border);
    list.Remove(other);
}

} // namespace

bool CanJoinSurfacesAtPoint(MtlPartingSurface& surface, MtlPartingBorderPoint* p)
{
    return FindSeam(surface, p).kind != SeamKind::None;
}

bool JoinSurfacesAtPoint(MtlPartingSurface& surface, MtlPartingBorderPoint* p)
{
    const Seam seam = FindSeam(surface, p);
    if (seam.kind == SeamKind::None)
        return false;
    RangeKeeper keeper(surface);
    ResetSides(surface);
    if (seam.kind == SeamKind::OtherSurface)
        JoinOther(surface, seam, keeper);
    else
        JoinInside(surface, seam, keeper);
    Refill(surface);
    keeper.Apply();
    return true;
}
