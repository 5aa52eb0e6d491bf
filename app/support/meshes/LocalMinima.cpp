/*
 * Finds small low spots by slicing a support surface from bottom to top and reducing each small
 * closed contour to the centre of its bounding box. A centre is dropped if a point found earlier
 * lies close by; otherwise a ray cast up into the whole part decides, under the finder's flags,
 * whether it is kept. The results live in the surface's own list, together with a valid flag and
 * the flags they were found with, so repeated calls can reuse them. Point supports are then placed
 * from a copy of that list.
 */
#include "support/meshes/LocalMinima.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/slicing/SupportSlicing.h"
#include "support/surface/ContourPlanes.h"
#include "support/surface/PlaneRules.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

int32_t UnitsOf(double millimetres)
{
    // Both truncations count: 1000.7 units per millimetre become 1000, so 0.1 mm gives 100. Below
    // 10 units per millimetre 0.1 mm gives 0, and the search then ends without cutting.
    return int32_t(std::trunc(std::trunc(StdBase::MInternalUnits::Get()) * millimetres));
}

// Inside by the parity of the crossings of a ray toward +x beyond the contour.
bool Inside(const CONTOUR& c, int32_t x, int32_t y, int32_t beyond)
{
    // The ray's end must lie outside the contour, or the parity means nothing; the caller passes
    // one more than the contour's largest x.
    return (CountSegmentCrossings(&c, x, y, beyond, y) & 1) != 0;
}

} // namespace

// keepWhenTrue keeps its default of true, so keepFalse set means every centre whose ray hits is
// kept, whatever its test says.
LocalMinimaFinder::LocalMinimaFinder(MSupportSurface& s, bool keepFalse)
    : surface(s), step(UnitsOf(0.1)), largest(UnitsOf(6.0)), keepWhenFalse(keepFalse)
{
}

void FindLocalMinima(LocalMinimaFinder& f)
{
    MSupportSurface& s = f.surface;
    // The flags form the cache key: 3 when both results are kept, 1 when only a true test is.
    // Switching between the two searches anew.
    const uint8_t kept = uint8_t((f.keepWhenTrue ? 0x01 : 0) | (f.keepWhenFalse ? 0x02 : 0));
    if (s.localMinimaValid && s.localMinimaKept == kept)
        return;
    s.localMinima.clear();
    // Marked valid before the early return below, so an empty result is remembered as well.
    s.localMinimaValid = true;
    s.localMinimaKept = kept;
    MSupport* support = s.owner;
    if (!support || !support->mesh || s.triangles.empty() || f.step <= 0)
        return;
    const int32_t zmin = s.box.zmin, zmax = s.box.zmax;
    // Each cut meets only the triangles whose heights span it: a sweep up the triangles
    // ordered by their lowest point keeps those, so no cut walks the whole surface.
    const auto low = [](const MStlTriangle* t) {
        return std::min({t->points[0]->z, t->points[1]->z, t->points[2]->z});
    };
    const auto high = [](const MStlTriangle* t) {
        return std::max({t->points[0]->z, t->points[1]->z, t->points[2]->z});
    };
    std::vector<MStlTriangle*> order(s.triangles.begin(), s.triangles.end());
    std::sort(order.begin(), order.end(), [&](const MStlTriangle* a, const MStlTriangle* b) { return low(a) < low(b); });
    std::vector<MStlTriangle*> active;
    size_t next = 0;
    SupportContourLayer cut;
    // Cuts start half a step above the lowest point: with zmin 0 and a step of 100 they lie at 50,
    // 150, 250. The 64-bit height cannot overflow when zmax is near the int32_t limit.
    for (int64_t z = int64_t(zmin) + f.step / 2; z <= zmax; z += f.step) {
        while (next < order.size() && low(order[next]) <= z)
            active.push_back(order[next++]);
        // This runs after the additions, so a triangle lying wholly between two cuts enters and
        // leaves in the same round.
        active.erase(std::remove_if(active.begin(), active.end(), [&](const MStlTriangle* t) { return high(t) < z; }),
                     active.end());
        ClearContourLayer(&cut.layer);
        if (active.empty())
            continue;
        MStlBase band;
        for (const MStlTriangle* t : active) {
            MStlPoint* p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = band.AddPoint(t->points[k]);
            band.AddTriangle(p[0], p[1], p[2]);
        }
        SliceCompactMesh(0, int32_t(z), &band, cut.layer);
        for (const CONTOUR* c = cut.layer.head; c; c = c->next) {
            if (!c->closed || c->count < 3)
                continue;
            int32_t x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
            for (int32_t i = 0; i < c->count; ++i) {
                x0 = std::min(x0, c->points[i].x), x1 = std::max(x1, c->points[i].x);
                y0 = std::min(y0, c->points[i].y), y1 = std::max(y1, c->points[i].y);
            }
            const int64_t w = int64_t(x1) - x0, d = int64_t(y1) - y0;
            if (w >= f.largest || d >= f.largest)
                continue;
            // The middle of the bounding box can fall outside a bent contour, which is why the
            // test below asks on which side it lies.
            const int32_t cx = int32_t((int64_t(x0) + x1) / 2), cy = int32_t((int64_t(y0) + y1) / 2);
            // A point found lower already stands for this one when it lies within the
            // contour's size.
            const double reach = double(std::max(w, d));
            bool near = false;
            // Cuts rise, so points already listed come from this height or lower. For a contour of
            // 300 by 200 the reach is 300: a point 250 away suppresses it, one exactly 300 away
            // does not.
            for (const auto& [px, py] : s.localMinima)
                near = near || std::hypot(double(px) - cx, double(py) - cy) < reach;
            if (near)
                continue;
            const double origin[3] = {double(cx), double(cy), double(zmin)};
            const double up[3] = {0.0, 0.0, double(zmax) - double(zmin)};
            const RaycastHit hit = CastRayIntoMesh(origin, up, support->mesh);
            if (!hit.triangle)
                continue;
            const double zh = hit.point[2];
            // With the cut at 150 and the part's face at 120, a centre inside passes (150 >= 120)
            // and one outside fails (150 < 120 is false).
            const bool test = Inside(*c, cx, cy, x1 + 1) ? double(z) >= zh : double(z) < zh;
            if ((f.keepWhenTrue && test) || (f.keepWhenFalse && !test))
                s.localMinima.emplace_back(cx, cy);
        }
    }
}

void AddLocalMinimumPointSupports(LocalMinimaFinder& f)
{
    FindLocalMinima(f);
    MSupportSurface& s = f.surface;
    const bool turned = (s.parameters.localMinima.LocalMinima & 0x04) != 0;
    // Degrees become radians with the sign turned: a hatch orientation of 30 gives about -0.524.
    const float angle = turned ? float(-s.parameters.block.HatchOrientation * kPi / 180.0) : 0.0f;
    // A copy: the point supports may make the surface look for its minima again.
    const auto points = s.localMinima;
    for (const auto& [x, y] : points) {
        // Requested in every round, before the address of the region's contour layer is taken for
        // the next support.
        s.GetRegion(0);
        AddPointSupport(s, s.parameters.point, x, y, &s.regions[0].contours.layer, angle,
                        double(s.parameters.point.ContactLength), -1.0);
    }
}
