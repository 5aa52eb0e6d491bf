/*
 * Lays ribbons along the wall edges of a mesh, level across their width and following each edge's
 * slope. The wireframe builder first fills a local border with contours; each contour segment then
 * looks up its adjoining walls, which decide whether the edge is used and which side gets the
 * outward width. Corners are gathered as plain coordinates for all segments, and only afterwards
 * does RibbonTarget round them and add triangles to the target.
 */
#include "kernel/reduction/MStlWallRibbons.h"

#include <cmath>
#include <vector>

#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/reduction/MStlBaseOperatorCreateWireframe.h"
#include "kernel/reduction/MStlBaseOperatorReduceEx.h"

namespace {

using V = MMPoint3d<double>;
constexpr double kPi = 3.14159265358979323846;

V At(const MStlPoint* p)
{
    return {double(p->x), double(p->y), double(p->z)};
}

V Unit(V v)
{
    NormalizeVector(v);
    return v;
}

// Where the ribbon triangles go.
struct RibbonTarget {
    MStlBase* mesh = nullptr;
    MStlSurface* surface = nullptr;
    bool mark = false;

    void Add(const V& a, const V& b, const V& c) const
    {
        // All nine coordinates are rounded before any point is added, so a triangle with a
        // coordinate that does not convert is dropped whole.
        int32_t q[3][3];
        const V* corners[3] = {&a, &b, &c};
        for (int i = 0; i < 3; ++i)
            if (!RoundToInt32(corners[i]->x, q[i][0]) || !RoundToInt32(corners[i]->y, q[i][1]) ||
                !RoundToInt32(corners[i]->z, q[i][2]))
                return;
        // A ribbon that collapses (an edge without horizontal extent) leaves no points behind.
        auto same = [&](int i, int j) { return q[i][0] == q[j][0] && q[i][1] == q[j][1] && q[i][2] == q[j][2]; };
        if (same(0, 1) || same(1, 2) || same(0, 2))
            return;
        MStlTriangle* t = mesh->AddTriangle(mesh->AddPoint(q[0]), mesh->AddPoint(q[1]), mesh->AddPoint(q[2]), surface);
        if (t && mark)
            t->Mark();
    }
};

RibbonTarget TargetOf(const WallRibbonParameters& p)
{
    RibbonTarget target;
    if (!p.target)
        return target;
    // The target pointer is cast by targetKind alone, so the two must agree. An unlisted kind
    // leaves the mesh null, and BuildWallRibbons then returns true without adding ribbons.
    if (p.targetKind == WallRibbonParameters::TARGET_MESH || p.targetKind == WallRibbonParameters::TARGET_MARKED_TRIANGLES) {
        target.mesh = static_cast<MStlBase*>(p.target);
        target.mark = p.targetKind == WallRibbonParameters::TARGET_MARKED_TRIANGLES;
    } else if (p.targetKind == WallRibbonParameters::TARGET_SURFACE) {
        target.surface = static_cast<MStlSurface*>(p.target);
        target.mesh = target.surface->GetMesh();
    }
    return target;
}

} // namespace

bool BuildWallRibbons(const WallRibbonParameters& parameters)
{
    using Wireframe = MStlBaseOperatorCreateWireframe<MStlBaseContainer>;
    if (!parameters.mesh)
        return false;
    // A face is a wall when its normal's z is below this sine in size. The cosine given to the
    // wireframe is the same number: for 10 degrees, sin 10 = cos 80 = 0.174.
    const double sinWall = std::sin(parameters.wallAngle * kPi / 180.0);
    MStlSurfaceBorder border(parameters.mesh);
    Wireframe::WireframeParameters wire;
    Wireframe::SetDefaults(wire);
    wire.mode = Wireframe::MODE_VERTICAL;
    wire.cosVerticalAngle = std::cos((90.0 - parameters.wallAngle) * kPi / 180.0);
    wire.includeWallOnlyEdges = parameters.includeWallOnlyEdges;
    wire.border = &border;
    wire.mesh = parameters.mesh;
    if (!Wireframe::CreateWireframe(wire))
        return false;
    const RibbonTarget target = TargetOf(parameters);
    if (!target.mesh)
        return true;

    // The corners first: adding ribbons to the examined mesh itself must not change the
    // walls that later edges look at.
    std::vector<V> corners;
    MStlReduceEdge edge;
    std::vector<const MStlTriangle*> walls;
    for (MStlSurfaceBorderContour* c = border.GetFirst(); c; c = c->next) {
        const int32_t segments = c->GetSegmentCount();
        MStlContourPoint* r = c->GetFirst();
        for (int32_t i = 0; i < segments; ++i, r = r->next) {
            MStlPoint* p = r->point;
            MStlPoint* q = r->next->point;
            edge.Collect(p, q);
            walls.clear();
            for (const auto* side : {&edge.SideA(), &edge.SideB()})
                for (const MStlEdgeRecord& e : *side)
                    if (std::fabs(double(e.triangle->normal[2])) < sinWall)
                        walls.push_back(e.triangle);
            const V P = At(p), Q = At(q);
            const V d = Unit(Q - P);
            // h is horizontal and square to the edge; u is square to both and points upward. For d
            // = (1, 0, 0), h is (0, -1, 0) and u is (0, 0, 1).
            const V h = Unit(V(d.y, -d.x, 0.0));
            V u = Unit(Cross(h, d));
            if (u.z < 0)
                u = -u;
            V s(0, 0, 0);
            bool rises = false;
            for (const MStlTriangle* t : walls) {
                s += V(t->normal[0], t->normal[1], t->normal[2]);
                // A wall corner off the edge and above it along u means the wall continues upward,
                // so this is not its top edge. An edge without walls never counts as rising.
                for (const MStlPoint* v : t->points)
                    if (v != p && v != q && DotProduct(u, At(v) - P) > 0)
                        rises = true;
            }
            if (parameters.topEdgesOnly && rises)
                continue;
            if (VectorLength(s) >= geo::kZeroLength)
                s = s / VectorLength(s);
            V wOut = h * parameters.outwardWidth, wIn = h * parameters.inwardWidth;
            if (DotProduct(wOut, s) < 0) {
                // The outward width goes to the side the walls face.
                const V k = wOut;
                // With h = (0, -1, 0), widths 3 out and 1 in, and walls facing +y, the swap puts
                // P1 at y - 1 and P2 at y + 3.
                wOut = wIn;
                wIn = k;
            }
            V e(d.x, d.y, 0.0);
            if (VectorLength(e) >= geo::kZeroLength)
                e = e / VectorLength(e);
            const V L = e * parameters.endExtension;
            const V P1 = P + wOut, P2 = P - wIn, Q1 = Q + wOut, Q2 = Q - wIn;
            const V P3 = P - L + wOut, P4 = P - L - wIn, Q3 = Q + L + wOut, Q4 = Q + L - wIn;
            // Six triangles: two between P and Q and two for each end extension. With positive
            // widths they all wind counterclockwise seen from above, and the swap keeps that
            // because P1 stays on the h side. With an extension of 0, P3 equals P1 and P4 equals
            // P2, likewise at Q, and Add drops the four end triangles.
            for (const V& x : {P2, Q1, Q2, P1, Q1, P2, P4, P1, P2, P3, P1, P4, Q2, Q1, Q4, Q3, Q4, Q1})
                corners.push_back(x);
        }
    }
    for (size_t i = 0; i + 2 < corners.size(); i += 3)
        target.Add(corners[i], corners[i + 1], corners[i + 2]);
    return true;
}
