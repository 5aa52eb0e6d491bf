/*
 * Sweeps along x to find the part triangles of a half-field that run close to a contour, and later
 * moves their corner heights towards that contour or the surface plane. A search forgets the old
 * list, lets NearLineSweep give field points their nearest border point and pick triangles from
 * those, and has ListNearLine turn the picks into records. The records carry the result from
 * search to pull. They hold triangle indices and, for a joined surface, raw pointers to border
 * points, so those points must stay alive and in place in between.
 */
#include "tooling/kernel/calculation/MtlNearLine.h"
#include <algorithm>
#include <cmath>
#include <numbers>
#include "kernel/mesh/elements/MStlElements.h"
#include "tooling/kernel/calculation/MtlPartingHeights.h"

// Indices past the slot count are skipped, so a list may be forgotten after the field has shrunk.
// Heights already pulled are not put back.
void ForgetNearLine(M2dField& field, std::vector<MtlNearLineRecord>& records)
{
    for (const MtlNearLineRecord& r : records)
        if (r.triangle < field.GetTriangleSlotCount()) {
            M2dFieldTriangle& t = field.Triangle(r.triangle);
            if (!t.zdata.empty())
                t.zdata[0].origin = 0;
        }
    records.clear();
}

namespace {

// The segment from `from` to its successor, boxed outward to whole units.
template <class P>
struct NearLineSegmentBox {
    const P* from = nullptr;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

// Rounds up to a whole unit: 3.2 gives 4, 3.0 stays 3, and -3.2 gives -2.
double NearLineBoxMax(double v)
{
    const double t = std::trunc(v);
    return t == v ? t : t + 1;
}

template <class P, class Border>
MtlNearLineSearch<P> NearLineSweep(const M2dField& field, const Border& border, double distance, float steepness)
{
    using Box = NearLineSegmentBox<P>;
    MtlNearLineSearch<P> out;
    out.nearest.assign(field.GetPointCount(), nullptr);
    const double L = std::fabs(distance);
    // Written as a negation so that a NaN distance also ends here, with every nearest point null.
    if (!(L > 0))
        return out; // nothing lies strictly within a distance of 0

    std::vector<Box> waiting;
    for (const auto* c = border.head; c; c = c->next) {
        const P* p = c->head;
        // The count ends the walk where the links form a ring, the null test where they simply
        // stop.
        for (uint32_t i = 0; p && p->next && i < c->pointCount; ++i, p = p->next) {
            const P* q = p->next;
            waiting.push_back({p, std::trunc(std::min(p->x, q->x)), NearLineBoxMax(std::max(p->x, q->x)),
                               std::trunc(std::min(p->y, q->y)), NearLineBoxMax(std::max(p->y, q->y))});
        }
    }
    // Ordered by left edge, the segments can be admitted below with one cursor that never goes
    // back.
    std::stable_sort(waiting.begin(), waiting.end(),
                     [](const Box& a, const Box& b) { return a.xMin < b.xMin; });

    std::vector<uint32_t> order(field.GetPointCount());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::vector<double> px(order.size()), py(order.size());
    for (uint32_t i = 0; i < order.size(); ++i) {
        px[i] = field.Point(i).GetX();
        py[i] = field.Point(i).GetY();
    }
    // Indices are sorted instead of points, because the results are stored by field point index.
    std::stable_sort(order.begin(), order.end(), [&px](uint32_t a, uint32_t b) { return px[a] < px[b]; });

    // These point into `waiting`, which must not grow or be reordered from here on.
    std::vector<const Box*> active;
    size_t nextWaiting = 0;
    for (uint32_t g : order) {
        const double x = px[g], y = py[g];
        // With L = 5 and a point at x = 10, segments starting at 15 or less enter, and those
        // ending at 5 or less are dropped below.
        while (nextWaiting < waiting.size() && waiting[nextWaiting].xMin <= x + L)
            active.push_back(&waiting[nextWaiting++]);
        // Starting at L with a strict comparison leaves out segments at exactly L; between equal
        // distances the first one measured wins.
        double best = L;
        for (size_t k = 0; k < active.size();) {
            const Box* b = active[k];
            if (b->xMax <= x - L) { // every later point lies further right
                // The last entry fills the gap and k stays put, so the moved entry is tested next.
                active[k] = active.back();
                active.pop_back();
                continue;
            }
            // A cheap test on y that spares the exact measurement for segments too far above or
            // below.
            if (b->yMin < y + L && b->yMax > y - L) {
                const double d = MeasureFieldPointToBorder(field.Point(g), *b->from).distance;
                if (d < best) {
                    best = d;
                    out.nearest[g] = b->from;
                }
            }
            ++k;
        }
    }

    for (uint32_t ti = 0; ti < field.GetTriangleSlotCount(); ++ti) {
        const M2dFieldTriangle& t = field.Triangle(ti);
        // Exactly one record is required, and it must come from the part: the cast below and
        // ListNearLine's use of zdata[0] rely on this.
        if (t.IsRemoved() || t.zdata.size() != 1 || !t.zdata[0].IsPartRecord() || !t.zdata[0].source)
            continue;
        if (!out.nearest[t.corners[0]] || !out.nearest[t.corners[1]] || !out.nearest[t.corners[2]])
            continue;
        const auto* mesh = static_cast<const MStlTriangle*>(t.zdata[0].source);
        // A steepness of 0 lets no triangle through, as no magnitude is below 0.
        if (!(std::fabs(mesh->normal[2]) < steepness))
            continue;
        bool close = true;
        // Near corners are not enough: each edge is tested against the line too, up to the first
        // failure.
        for (int k = 0; k < 3 && close; ++k)
            close = ProximityTest(field, out.nearest, t.corners[k], t.corners[(k + 1) % 3], L);
        if (close)
            out.triangles.push_back(ti);
    }
    return out;
}

// Appends without clearing, so callers empty the list through ForgetNearLine first.
template <class P>
void ListNearLine(const M2dField& field, const MtlNearLineSearch<P>& found, bool keepNearest,
                  std::vector<MtlNearLineRecord>& records)
{
    records.reserve(found.triangles.size());
    for (uint32_t ti : found.triangles) {
        const M2dFieldTriangle& t = field.Triangle(ti);
        MtlNearLineRecord r;
        r.triangle = ti;
        for (int k = 0; k < 3; ++k) {
            r.heights[k] = t.zdata[0].z[k];
            if (keepNearest)
                r.nearest[k] = found.nearest[t.corners[k]];
        }
        records.push_back(r);
    }
}

// The limit for the normal's z: for a unit normal, 10 degrees gives about 0.174, which passes
// triangles within 10 degrees of vertical.
float NearLineSteepness(double angle)
{
    return float(std::fabs(std::sin(angle * std::numbers::pi / 180)));
}

} // namespace

MtlNearLineSearch<MtlSingleBorderPoint> FindNearLineTriangles(const M2dField& field, const MtlSinglePartingBorder& border,
                                                              double distance, float steepness)
{
    return NearLineSweep<MtlSingleBorderPoint>(field, border, distance, steepness);
}

MtlNearLineSearch<MtlPartingBorderPoint> FindNearLineTriangles(const M2dField& field, const MtlPartingBorder& border,
                                                               double distance, float steepness)
{
    return NearLineSweep<MtlPartingBorderPoint>(field, border, distance, steepness);
}

void SearchSide(const MtlSinglePartingSurface& side, double distance, double angle,
                std::vector<MtlNearLineRecord>& records)
{
    M2dField* field = side.GetField();
    if (!field) {
        records.clear();
        return;
    }
    ForgetNearLine(*field, records);
    ListNearLine(*field, FindNearLineTriangles(*field, side, distance, NearLineSteepness(angle)), false, records);
}

void SearchSurface(const MtlPartingSurface& surface, double distance, double angle, MtlSurfaceNearLine& records)
{
    // Only both values at 0 leave the old records alone. With just one at 0 the search still runs,
    // forgets them and lists nothing.
    if (distance == 0 && angle == 0)
        return;
    const MtlSinglePartingSurface* sides[2] = {surface.lowerSide, surface.upperSide};
    for (int i = 0; i < 2; ++i) {
        M2dField* field = sides[i] ? sides[i]->GetField() : nullptr;
        if (!field)
            continue;
        ForgetNearLine(*field, records.sides[i]);
        ListNearLine(*field, FindNearLineTriangles(*field, surface.Border(), distance, NearLineSteepness(angle)), true,
                     records.sides[i]);
    }
}

void SetNearLineSearch(MtlPartingSurface& surface, float distance, float angle, MtlSurfaceNearLine& records)
{
    surface.searchDistance = distance;
    surface.searchAngle = angle;
    // Separate sides get no nearest points, so a later pull moves their corners only for a
    // horizontal fill.
    if (surface.joined) {
        SearchSurface(surface, distance, angle, records);
        return;
    }
    const MtlSinglePartingSurface* sides[2] = {surface.lowerSide, surface.upperSide};
    for (int i = 0; i < 2; ++i)
        if (sides[i])
            SearchSide(*sides[i], distance, angle, records.sides[i]);
}

void ForgetNearLine(MtlPartingSurface& surface, MtlSurfaceNearLine& records)
{
    MtlSinglePartingSurface* sides[2] = {surface.lowerSide, surface.upperSide};
    for (int i = 0; i < 2; ++i) {
        if (sides[i] && sides[i]->GetField())
            ForgetNearLine(*sides[i]->GetField(), records.sides[i]);
        // Also empties the list of a side that is missing or has no field.
        records.sides[i].clear();
    }
}

void PullNearLineHeights(MtlPartingSurface& surface, const MtlSurfaceNearLine& records)
{
    const bool onPlane = surface.appliedFillType >= 4 && surface.appliedFillType <= 6;
    const double* plane = surface.plane;
    MtlSinglePartingSurface* sides[2] = {surface.lowerSide, surface.upperSide};
    for (int i = 0; i < 2; ++i) {
        M2dField* field = sides[i] ? sides[i]->GetField() : nullptr;
        if (!field)
            continue;
        for (const MtlNearLineRecord& r : records.sides[i]) {
            // The field may have fewer slots now than when it was searched.
            if (r.triangle >= field->GetTriangleSlotCount())
                continue;
            M2dFieldTriangle& t = field->Triangle(r.triangle);
            for (int k = 0; k < 3; ++k) {
                const M2dFieldPoint& corner = field->Point(t.corners[k]);
                double m = 0;
                if (onPlane) {
                    if (plane[2] == 0)
                        continue;
                    // Solves the plane equation for z: with plane (1, 0, 2, 100) and x = 20, the
                    // height is (100 - 20) / 2 = 40.
                    m = (plane[3] - plane[0] * corner.GetX() - plane[1] * corner.GetY()) / plane[2];
                } else {
                    // The cast holds because only SearchSurface stores these pointers, and it
                    // searches by the parting border.
                    const auto* from = static_cast<const MtlPartingBorderPoint*>(r.nearest[k]);
                    if (!from || !from->next)
                        continue;
                    const MtlSegmentMeasure s = MeasureFieldPointToBorder(corner, *from);
                    // Interpolates along the segment: heights 100 and 200 with t = 0.25 give 125.
                    m = from->data.height + s.t * (double(from->next->data.height) - from->data.height);
                }
                const int32_t h = FieldHeightToPayload(m, true);
                for (uint32_t z = 0; z < t.zdata.size(); ++z) {
                    int32_t& v = t.zdata[z].z[k];
                    // For a target of 125, the lower side turns 140 into 125 and keeps 110, while
                    // the upper side turns 110 into 125 and keeps 140. Pulling again to the same
                    // target changes nothing.
                    if (i == 0 ? h < v : h > v)
                        v = h;
                }
            }
        }
    }
}
