#include "tooling/kernel/calculation/MtlBorderPointPick.h"

#include <cmath>

#include "common/MInternalUnits.h"
#include "tooling/kernel/calculation/MtlPartingHeights.h"
#include "tooling/kernel/calculation/MtlPartingLines.h"

std::optional<MtlBorderSegmentPick> NearestBorderSegment(MtlPartingSurface& surface, double x, double y)
{
    std::optional<MtlBorderSegmentPick> best;
    for (MtlPartingBorderContour* c = surface.Border().head; c; c = c->next) {
        MtlPartingBorderPoint* p = c->head;
        for (uint32_t i = 0; p && i < c->pointCount; ++i, p = p->next) {
            const MtlPartingBorderPoint* q = MtlPartingBorderContour::Next(p);
            if (!q || (q->x == p->x && q->y == p->y))
                continue;
            MtlSegmentMeasure m;
            m.px = x, m.py = y, m.ax = p->x, m.ay = p->y, m.bx = q->x, m.by = q->y;
            PointSegmentDistance(m);
            if (!best || m.distance < best->distance || (m.distance == best->distance && m.t < best->t))
                best = MtlBorderSegmentPick{p, m.t, m.distance};
        }
    }
    return best;
}

MtlPartingBorderPoint* PickBorderPointAndSetHeight(MtlPartingSurface& surface, double x, double y, int32_t height,
                                                   bool newElement, double radius)
{
    std::optional<MtlBorderSegmentPick> pick = NearestBorderSegment(surface, x, y);
    if (!pick || !(pick->distance < radius))
        return nullptr;
    const MtlPartingBorderPoint* next = MtlPartingBorderContour::Next(pick->from);
    const double length = std::hypot(next->x - pick->from->x, next->y - pick->from->y);
    // A click this near an end means the end, not a sliver of a segment beside it.
    const double snap = 0.05 * StdBase::MInternalUnits::Get();
    double t = pick->t;
    if (snap > length * t)
        t = 0;
    else if (snap > length * (1 - t))
        t = 1;
    MtlPartingBorderPoint* point = InsertBorderPoint(surface, pick->from, t, BORDER_POINT_INSERTED, newElement);
    if (point)
        SetBorderPointHeight(*point, height, false, true);
    return point;
}

MtlPartingBorderPoint* PickBorderPointAndSetHeight(MtlPartingSurfaceList& list, double x, double y, int32_t height,
                                                   double radius, MtlPartingSurface** picked)
{
    for (MtlPartingSurface& surface : list.Surfaces())
        if (MtlPartingBorderPoint* point = PickBorderPointAndSetHeight(surface, x, y, height, false, radius)) {
            if (picked)
                *picked = &surface;
            return point;
        }
    return nullptr;
}
