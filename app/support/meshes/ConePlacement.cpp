// The cones of a cone support surface: candidates on a grid, at local minima and along the
// lowest lines, each made into a cone from its contact point down to where it stands.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>
#include "common/MInternalUnits.h"
#include "common/progress/IStatusCallback.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/polygon2d/M2dBorderOperations.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportCone.h"
#include "support/SupportPlane.h"
#include "support/meshes/LocalMinima.h"
#include "support/surface/PlaneRules.h"
#include "support/surface/SurfaceGeometry.h"
#include "support/surface/SurfaceRegions.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The first face of the mesh from the origin along the direction (whose length limits the
// search): its height, or nothing.
bool FirstHitHeight(MStlBase* mesh, const double origin[3], const double direction[3], double& z,
                    MStlTriangle** triangle = nullptr)
{
    const RaycastHit hit = CastRayIntoMesh(origin, direction, mesh);
    if (!hit.triangle)
        return false;
    z = hit.point[2];
    if (triangle)
        *triangle = hit.triangle;
    return true;
}

bool Down(MStlBase* mesh, const double from[3], double to, double& z)
{
    if (!(from[2] > to))
        return false;
    const double d[3] = {0.0, 0.0, to - from[2]};
    return FirstHitHeight(mesh, from, d, z);
}

// Points ordered by coordinates, so that the side an edge is seen from does not depend on
// where the points live.
bool OrdersAfter(const MStlPoint* a, const MStlPoint* b)
{
    if (a->x != b->x)
        return a->x > b->x;
    if (a->y != b->y)
        return a->y > b->y;
    if (a->z != b->z)
        return a->z > b->z;
    return a > b;
}

bool OnSupportSurface(const MStlTriangle* t)
{
    return t && (t->attributes[1] & SUPPORT_FLAG_SURFACE) != 0;
}

double HorizontalLength(const MStlPoint* a, const MStlPoint* b)
{
    return std::hypot(double(b->x) - a->x, double(b->y) - a->y);
}

} // namespace

double MSupportSurface::ConeBaseHeight(const AngledTransformation& t, MStlBase* mesh, const double tip[3],
                                       double floor)
{
    if (!mesh)
        return floor;
    double p[3] = {tip[0], tip[1], tip[2] - 1};
    double z = 0.0;
    if (!t.Active) {
        if (Down(mesh, p, floor, z) && z < tip[2] && z > floor)
            return z;
        return floor;
    }
    if (p[2] > t.Top) {
        if (Down(mesh, p, t.Top, z) && z < tip[2] && z >= t.Top)
            return z;
        p[2] = t.Top;
    }
    if (p[2] > t.Bottom) {
        // Through the zone the support follows its shear from the top down to the bottom.
        double topX, topY, bottomX, bottomY;
        AngulationApply(tip[0], tip[1], t.Top, -1, t, topX, topY);
        AngulationApply(tip[0], tip[1], t.Bottom, -1, t, bottomX, bottomY);
        const double end[3] = {p[0] + bottomX - topX, p[1] + bottomY - topY, t.Bottom};
        const double d[3] = {end[0] - p[0], end[1] - p[1], end[2] - p[2]};
        if (FirstHitHeight(mesh, p, d, z) && z < t.Top && z >= t.Bottom)
            return z;
        std::copy(end, end + 3, p);
    }
    if (p[2] > floor && Down(mesh, p, floor, z) && z < t.Bottom && z > floor)
        return z;
    return floor;
}

bool MSupportSurface::IsLowestLineEdge(MStlPoint* A, MStlPoint* B) const
{
    if (!A || !B || !owner || !OrdersAfter(A, B))
        return false;
    const SupportSelectionParameters& selection = owner->selectionParameters;
    const double d = HorizontalLength(A, B);
    if (d == 0)
        return false;
    const double dz = double(B->z) - A->z;
    if (std::atan(std::fabs(dz) / d) * 180.0 / kPi > selection.SelectionAngle)
        return false;
    const SideLine line{(double(A->x) + B->x) / 2, (double(A->y) + B->y) / 2, double(A->y) - B->y,
                        double(B->x) - A->x};
    if (PointSide(line, A->x, A->y) != 2 || PointSide(line, B->x, B->y) != 1)
        return false;
    const double h0 = LineMeshEdgeCrossing(line, A, B).z;
    const double top = h0 + selection.SharpEdgeFilter;

    // One side each: the triangle, the edge the line leaves it through and its crossing.
    struct Side {
        EdgeTriangleResult triangle;
        MStlPoint* a;
        MStlPoint* b;
        bool forward; // the next triangle runs b to a (else a to b)
        LineCrossing crossing;
    };
    Side sides[2] = {{EdgeTriangle(A, B), A, B, false, {}}, {EdgeTriangle(B, A), A, B, true, {}}};
    for (Side& s : sides) {
        if (!s.triangle.triangle || !OnSupportSurface(s.triangle.triangle))
            return false;
        if (!StepAcross(line, s.a, s.b, s.triangle.third))
            return false;
        s.crossing = LineMeshEdgeCrossing(line, s.a, s.b);
        if (s.crossing.z < h0)
            return false;
    }
    // Heights from the edge, the side on the line's negative side first: a valley rises on
    // at least one side.
    const Side& n = sides[0].crossing.t <= sides[1].crossing.t ? sides[0] : sides[1];
    const Side& p = &n == &sides[0] ? sides[1] : sides[0];
    if ((p.crossing.z - h0) * n.crossing.t - (n.crossing.z - h0) * p.crossing.t >= 0)
        return false;
    // Walks are bounded by the part's triangles: a line that comes round cannot loop.
    const uint32_t cap = owner->mesh ? owner->mesh->CountTriangles() + 1 : 0;
    for (Side& s : sides) {
        if (s.crossing.z > top)
            continue;
        bool done = false;
        for (uint32_t steps = 0; steps < cap && !done; ++steps) {
            const EdgeTriangleResult next = s.forward ? EdgeTriangle(s.b, s.a) : EdgeTriangle(s.a, s.b);
            if (!OnSupportSurface(next.triangle) || !StepAcross(line, s.a, s.b, next.third))
                return false;
            if ((s.a == A && s.b == B) || (s.a == B && s.b == A))
                return false;
            const double z = LineMeshEdgeCrossing(line, s.a, s.b).z;
            if (z < h0)
                return false;
            done = z > top;
        }
        if (!done)
            return false;
    }
    return true;
}

std::vector<SupportLowestLine> MSupportSurface::FindLowestLines() const
{
    struct Edge {
        MStlPoint* start;
        MStlPoint* end;
    };
    std::vector<Edge> edges;
    for (MStlTriangle* t : triangles)
        for (int k = 0; k < 3; ++k)
            if (IsLowestLineEdge(t->points[k], t->points[(k + 1) % 3]))
                edges.push_back({t->points[k], t->points[(k + 1) % 3]});
    // The edges at each point in list order, with a cursor past those taken: the earliest
    // edge touching a chain's ends is found without scanning the list again.
    struct AtPoint {
        std::vector<size_t> edges;
        size_t next = 0;
    };
    std::unordered_map<const MStlPoint*, AtPoint> at;
    for (size_t i = 0; i < edges.size(); ++i) {
        at[edges[i].start].edges.push_back(i);
        if (edges[i].end != edges[i].start)
            at[edges[i].end].edges.push_back(i);
    }
    std::vector<bool> taken(edges.size(), false);
    const auto earliest = [&](const MStlPoint* p) {
        AtPoint& a = at[p];
        while (a.next < a.edges.size() && taken[a.edges[a.next]])
            ++a.next;
        return a.next < a.edges.size() ? a.edges[a.next] : edges.size();
    };
    std::vector<SupportLowestLine> out;
    for (size_t first = 0; first < edges.size(); ++first) {
        if (taken[first])
            continue;
        taken[first] = true;
        std::vector<MStlPoint*> front{edges[first].start}, back{edges[first].end};
        for (;;) {
            const size_t i = std::min(earliest(front.back()), earliest(back.back()));
            if (i == edges.size())
                break;
            taken[i] = true;
            const Edge& e = edges[i];
            if (e.start == front.back() || e.end == front.back())
                front.push_back(e.start == front.back() ? e.end : e.start);
            else
                back.push_back(e.end == back.back() ? e.start : e.end);
        }
        SupportLowestLine chain;
        chain.points.assign(front.rbegin(), front.rend());
        chain.points.insert(chain.points.end(), back.begin(), back.end());
        for (size_t k = 0; k + 1 < chain.points.size(); ++k)
            chain.length += float(HorizontalLength(chain.points[k], chain.points[k + 1]));
        out.push_back(std::move(chain));
    }
    return out;
}

void MSupportSurface::AddLowestLineCones(const SupportLowestLine& chain, float length)
{
    const int32_t interval = parameters.cone.LowestLineInterval;
    // No interval spaces no cones.
    if (interval <= 0 || chain.points.size() < 2)
        return;
    std::vector<double> at;
    if (double(length) < interval) {
        at.push_back(double(length) / 2);
    } else {
        for (double d = parameters.cone.RadiusTop; d <= length; d += interval)
            at.push_back(d);
    }
    size_t k = 0;
    double walked = 0.0;
    for (const double d : at) {
        while (k + 2 < chain.points.size() && walked + HorizontalLength(chain.points[k], chain.points[k + 1]) < d) {
            walked += HorizontalLength(chain.points[k], chain.points[k + 1]);
            ++k;
        }
        const MStlPoint* a = chain.points[k];
        const MStlPoint* b = chain.points[k + 1];
        const double e = HorizontalLength(a, b);
        const double f = e > 0 ? std::clamp((d - walked) / e, 0.0, 1.0) : 0.0;
        coneCandidates.emplace_back(int32_t(std::trunc(a->x + f * (double(b->x) - a->x))),
                                    int32_t(std::trunc(a->y + f * (double(b->y) - a->y))));
    }
}

void MSupportSurface::PlaceCones()
{
    // Triangles held as indices cannot be cast against: the cones stay as they are.
    if (owner && owner->trianglesAsIndices)
        return;
    const SupportConeParameters& cp = parameters.cone;
    TakeSurfaceOffsets();
    SetTypeOffset(parameters.block.Offset);
    planes.Clear();
    gussets.clear();
    meshes.items.clear();
    MakeReinforcementPlanes();
    MakeAdvancedGussets();
    if (parameters.localMinima.LocalMinima & 0x02) {
        LocalMinimaFinder finder(*this, true);
        AddLocalMinimumPointSupports(finder);
    }
    ComputeVolumeLines();

    // The grid; a spacing of no length lays none. The spacings come from stored parameters:
    // one finer than 0.01 mm is taken as 0.01 mm, and a grid that would still hold more
    // than kMostGridCones points is not laid (each point costs a cast into the part).
    coneCandidates.clear();
    const double finest = std::max(1.0, std::trunc(StdBase::MInternalUnits::Get() * 0.01));
    const auto spacing = [finest](float v) {
        return std::isfinite(v) && v > 0.0f ? std::llround(std::min(std::max(double(v), finest), 1e15)) : 0;
    };
    const int64_t sx = spacing(cp.XSpacing), sy = spacing(cp.YSpacing);
    const int64_t r = int64_t(SupportTruncate(cp.RadiusTop)), o = parameters.block.Offset;
    constexpr double kMostGridCones = 1 << 20;
    if (sx > 0 && sy > 0 && !box.IsEmpty()) {
        const int64_t x0 = box.xmin + o + r - ((box.xmin + r) % sx), x1 = box.xmax - r - o;
        const int64_t y0 = box.ymin + o + r - ((box.ymin + r) % sy), y1 = box.ymax - r - o;
        const double count = (double((y1 - y0) / sy) + 1) * (double((x1 - x0) / sx) + 1);
        if (x1 >= x0 && y1 >= y0 && count <= kMostGridCones) {
            coneCandidates.reserve(size_t(count));
            for (int64_t x = x0; x <= x1; x += sx)
                for (int64_t y = y0; y <= y1; y += sy)
                    coneCandidates.emplace_back(int32_t(x), int32_t(y));
        }
    }
    if (cp.LocalMinimaCheck) {
        LocalMinimaFinder finder(*this, false);
        FindLocalMinima(finder);
        coneCandidates.insert(coneCandidates.end(), localMinima.begin(), localMinima.end());
    }
    if (cp.LowestLineEnabled)
        for (const SupportLowestLine& chain : FindLowestLines())
            if (chain.length > float(cp.LowestLineFilterLength))
                AddLowestLineCones(chain, chain.length);

    // The candidates far enough inside the surface's region to hold a whole cone top.
    GetRegion(3);
    SupportContourLayer usable;
    CopyContourLayer(&usable.layer, &regions[3].contours.layer);
    OffsetRegionLayer(usable.layer, usable.layer, int32_t(parameters.volumeOffset.XYOffset + cp.RadiusTop), false);
    MIntBorder region;
    ContourLayerToBorder(region, &usable.layer);
    std::vector<CONTOUR_POINT> points;
    points.reserve(coneCandidates.size());
    for (const auto& [x, y] : coneCandidates)
        points.push_back({x, y});
    std::vector<bool> inside;
    PointsInsideBorder(region, points, inside);
    int32_t n = int32_t(std::count(inside.begin(), inside.end(), true));

    MStlBase own;
    CopyTrianglesTo(own);
    MStlBase* part = owner ? owner->mesh : nullptr;
    const double platform = owner ? owner->platformHeight : MSupport::kDefaultPlatformHeight;
    const double sink = std::trunc(StdBase::MInternalUnits::Get()) * 0.1;
    // Faces steeper than 88 degrees, and faces that look up, hold no cone.
    const double steepest = 0.001 - std::cos(88.0 * kPi / 180.0);
    int32_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (!inside[i])
            continue;
        // Each cone costs a cast into the part, and a grid may hold a million of them.
        if (owner && owner->BuildStopped())
            break;
        ++k;
        IStatusCallback::STATUS(L"Making cone %d of %d on current support surface", k, n);
        // Up from the platform, wherever it lies: a contact at or below it would hang the
        // cone upside down.
        const double origin[3] = {double(points[i].x), double(points[i].y), platform};
        const double up[3] = {0.0, 0.0, double(INT32_MAX) - platform};
        double z = 0.0;
        MStlTriangle* hit = nullptr;
        if (!FirstHitHeight(&own, origin, up, z, &hit) || z <= platform)
            continue;
        const double nz = hit->normal[2] / std::max(1e-300, std::sqrt(double(hit->normal[0]) * hit->normal[0] +
                                                                       double(hit->normal[1]) * hit->normal[1] +
                                                                       double(hit->normal[2]) * hit->normal[2]));
        if (nz > steepest) {
            --n;
            continue;
        }
        SupportCone cone;
        cone.tip[0] = points[i].x;
        cone.tip[1] = points[i].y;
        cone.tip[2] = int32_t(std::trunc(z));
        cone.base[0] = points[i].x;
        cone.base[1] = points[i].y;
        cone.base[2] = int32_t(platform);
        cone.tipRadius = int32_t(cp.RadiusTop);
        cone.baseRadius = int32_t(cp.RadiusBottom);
        cone.angle = cp.Angle;
        cone.baseRadiusFromAngle = cp.RadiusBottomCheck != 0;
        cone.preview = owner && owner->buildParameters.cone.PreviewNeeded;
        const double tip[3] = {double(cone.tip[0]), double(cone.tip[1]), double(cone.tip[2])};
        const double H = std::max(ConeBaseHeight(angulation, part, tip, platform), platform);
        // On the part the cone sinks a tenth of a millimetre into it.
        if (H > platform)
            cone.base[2] = int32_t(H - sink);
        AddConeItem(cone);
    }
    coneCandidates.clear();
}
