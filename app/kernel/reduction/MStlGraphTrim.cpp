/*
 * Cuts each graph edge where it meets the surface of ctx.other and keeps the pieces on the side
 * that keepInside asks for. TrimGraph gathers split points in coordinate order from the hits of
 * TestSegmentTriangle and the overlaps of ClipCoplanar. It then judges each piece between
 * neighbouring split points by the surface flag, by the normals of the triangles crossed at its
 * ends, or by a ray cast from its midpoint in IsPointInsideMesh. Split points are made in
 * ctx.mesh, and the graph's list changes only after all edges have been judged.
 */
#include "kernel/reduction/MStlGraphTrim.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/predicates/PlanarPredicates.h"
#include "kernel/geometry/predicates/PointTriangleDistance.h"
#include "kernel/geometry/predicates/RobustPredicates.h"
#include "kernel/geometry/shapes/MMLine.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/queries/M3DTriangleTree.h"

namespace {

constexpr double kTiny = 1.4901161193847656e-08; // 2^-26
// A meeting point closer than this to a side of the triangle, in mesh units, is reported as
// kNearEdge instead of a plain crossing.
constexpr double kNearEdge = 1.0;
constexpr int32_t kBoxGrowth = 10;

MMPoint3d<double> Pos(const MStlPoint* p)
{
    return {double(p->x), double(p->y), double(p->z)};
}

MMPoint3d<double> Normal(const MStlTriangle& t)
{
    return {double(t.normal[0]), double(t.normal[1]), double(t.normal[2])};
}

// Distance to the side itself, not to its line: a meeting point beyond a corner, near the
// side's extension, is not near the triangle.
double DistanceToSide(const MMPoint3d<double>& a, const MMPoint3d<double>& b, const MMPoint3d<double>& p)
{
    return std::sqrt(GetPointSegmentDistance2(a, p, b));
}

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. The clamp comes before the cast
// because converting a double outside the int32_t range is undefined.
int32_t RoundAway(double v)
{
    const double r = v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
    return int32_t(std::clamp(r, -2147483648.0, 2147483647.0));
}

MStlPoint* MeshPointAt(MStlBase* mesh, const MMPoint3d<double>& p)
{
    return mesh->AddPoint(RoundAway(p.x), RoundAway(p.y), RoundAway(p.z));
}

// Points in lexicographic order of x, y, z.
struct PointLess {
    bool operator()(const MStlPoint* p, const MStlPoint* q) const
    {
        if (p->x != q->x)
            return p->x < q->x;
        if (p->y != q->y)
            return p->y < q->y;
        return p->z < q->z;
    }
};

// How many triangles meet the edge at a split point. The triangle is set only while count is 1; a
// second hit clears it, since one normal can then no longer tell the side. Edge ends and coplanar
// overlaps start with count 0.
struct SplitEntry {
    int count = 0;
    const MStlTriangle* triangle = nullptr;
};

// The part of segment l-h inside the triangle, both lying in one plane; false when none.
// Worked in the plane of the two largest normal components.
bool ClipCoplanar(const MMPoint3d<double>& l, const MMPoint3d<double>& h, const MStlTriangle& t, double& t0,
                  double& t1)
{
    const MMPoint3d<double> n = Normal(t);
    // Drops the axis along which the normal is largest, so the projected triangle cannot collapse
    // to a line unless it has no area itself.
    int drop = 2;
    if (std::fabs(n.x) >= std::fabs(n.y) && std::fabs(n.x) >= std::fabs(n.z))
        drop = 0;
    else if (std::fabs(n.y) >= std::fabs(n.z))
        drop = 1;
    const int u = (drop + 1) % 3, v = (drop + 2) % 3;
    MMPoint2d<double> c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = {Pos(t.points[k])[u], Pos(t.points[k])[v]};
    const double area = orient2d(c[0], c[1], c[2]);
    if (area == 0)
        return false;
    const MMPoint2d<double> a{l[u], l[v]}, b{h[u], h[v]};
    t0 = 0;
    t1 = 1;
    for (int k = 0; k < 3; ++k) {
        const MMPoint2d<double>& p = c[k];
        const MMPoint2d<double>& q = c[(k + 1) % 3];
        // Signed side of a point to the edge, positive inside.
        const auto side = [&](const MMPoint2d<double>& x) {
            const double s = (q.x - p.x) * (x.y - p.y) - (q.y - p.y) * (x.x - p.x);
            return area > 0 ? s : -s;
        };
        // Each side cuts the range where the signed distance changes sign. With sa = -2 and sb = 6
        // the segment enters at -2 / -8 = 0.25 and t0 rises to that; with sa = 6 and sb = -2 it
        // leaves at 0.75 and t1 falls. A segment that only touches a corner ends with t0 equal to
        // t1 and counts as no overlap.
        const double sa = side(a), sb = side(b);
        if (sa < 0 && sb < 0)
            return false;
        if (sa < 0)
            t0 = std::max(t0, sa / (sa - sb));
        else if (sb < 0)
            t1 = std::min(t1, sa / (sa - sb));
    }
    return t0 < t1;
}

// Inside (1), outside (-1) or undecided (0) by the crossing triangles at the piece's ends.
int OrientationSide(const MStlPoint* q, const SplitEntry& eq, const MStlPoint* s, const SplitEntry& es)
{
    MMPoint3d<double> e = Pos(s) - Pos(q);
    const double length = VectorLength(e);
    if (length >= kTiny)
        e = e * (1.0 / length);
    // Relies on normals that point out of the mesh. Leaving q against its normal (d < 0) means
    // going in, while arriving at s against its normal means coming from outside, hence the
    // opposite signs. For e = (1,0,0), a normal of (-1,0,0) at q and (1,0,0) at s both give 1,
    // inside. Ends that contradict each other give -1.
    int sideQ = 0, sideS = 0;
    if (eq.count == 1) {
        const double d = DotProduct(e, Normal(*eq.triangle));
        if (d == 0)
            return 0;
        sideQ = d < 0 ? 1 : -1;
    }
    if (es.count == 1) {
        const double d = DotProduct(e, Normal(*es.triangle));
        if (d == 0)
            return 0;
        sideS = d < 0 ? -1 : 1;
    }
    if (sideQ == sideS)
        return sideQ;
    if (sideQ == 0)
        return sideS;
    if (sideS == 0)
        return sideQ;
    return -1;
}

} // namespace

SegmentTriangleHit TestSegmentTriangle(const MMPoint3d<double>& a, const MMPoint3d<double>& b, const MStlTriangle& t,
                                       MMPoint3d<double>& at)
{
    const MMPoint3d<double> v0 = Pos(t.points[0]), v1 = Pos(t.points[1]), v2 = Pos(t.points[2]);
    if (!IntersectLinePlane(b, Normal(t), v0, a - b, at))
        return SegmentTriangleHit::kParallel;
    const double param = ProjectionParameter(at, b - a, a);
    if (param < 0 || param > 1)
        return SegmentTriangleHit::kNone;
    // Tested before the interior check, so a point just outside the triangle but within kNearEdge
    // of a side is reported too.
    if (DistanceToSide(v0, v1, at) < kNearEdge || DistanceToSide(v1, v2, at) < kNearEdge ||
        DistanceToSide(v2, v0, at) < kNearEdge)
        return SegmentTriangleHit::kNearEdge;
    // Solves w = beta * e1 + gamma * e2. With e1 = (10,0,0), e2 = (0,10,0) and w = (2,3,0), det is
    // 10000, beta 0.2 and gamma 0.3; both are positive and their sum is below 1, so it is a
    // crossing.
    const MMPoint3d<double> e1 = v1 - v0, e2 = v2 - v0, w = at - v0;
    const double d11 = DotProduct(e1, e1), d12 = DotProduct(e1, e2), d22 = DotProduct(e2, e2);
    const double w1 = DotProduct(w, e1), w2 = DotProduct(w, e2);
    const double det = d11 * d22 - d12 * d12;
    if (det == 0)
        return SegmentTriangleHit::kNone;
    const double beta = (d22 * w1 - d12 * w2) / det, gamma = (d11 * w2 - d12 * w1) / det;
    return beta > 0 && gamma > 0 && beta + gamma < 1 ? SegmentTriangleHit::kCrossing : SegmentTriangleHit::kNone;
}

bool IsPointInsideMesh(const MMPoint3d<double>& y, MStlBase* mesh)
{
    if (!mesh || mesh->CountTriangles() == 0)
        return false;
    const double box[6] = {mesh->GetBoundingBoxMinX(), mesh->GetBoundingBoxMinY(), mesh->GetBoundingBoxMinZ(),
                           mesh->GetBoundingBoxMaxX(), mesh->GetBoundingBoxMaxY(), mesh->GetBoundingBoxMaxZ()};
    for (int a = 0; a < 3; ++a)
        if (y[a] < box[a] || y[a] > box[a + 3])
            return false;
    const std::shared_ptr<MeshQueries::M3DTriangleTree> tree = MeshQueries::GetTriangleTree(mesh);
    MMPoint3d<double> target(y.x, y.y, box[5] + 100);
    std::vector<uint32_t> candidates;
    int count = 0;
    for (int u = 0; u < kGraphTrimMaxRayAttempts; ++u) {
        // The ray's far end, above the box, spirals outwards from y between attempts: its x, y
        // offsets run (0,0), (0,10), (10,10), (10,-10), (-10,-10), and so on.
        const double s = 10.0 * std::floor((u + 1) / 2.0);
        switch (u % 4) {
        case 0: target.x -= s; break;
        case 1: target.y += s; break;
        case 2: target.x += s; break;
        default: target.y -= s; break;
        }
        const double o[3] = {y.x, y.y, y.z};
        const MMPoint3d<double> d = target - y;
        const double dir[3] = {d.x, d.y, d.z};
        tree->CollectAlongLine(o, dir, candidates);
        count = 0;
        bool abandoned = false;
        for (uint32_t index : candidates) {
            MMPoint3d<double> at;
            const SegmentTriangleHit hit = TestSegmentTriangle(target, y, *tree->GetTriangle(index), at);
            // Near a shared side the crossing could be counted for both neighbours or for neither,
            // which would flip the parity, so the attempt is dropped and counting restarts with a
            // tilted ray.
            if (hit == SegmentTriangleHit::kNearEdge) {
                abandoned = true;
                break;
            }
            count += hit == SegmentTriangleHit::kCrossing;
        }
        if (!abandoned)
            break;
    }
    return count % 2 == 1;
}

void TrimGraph(MStlGraph* graph, const GraphTrimContext& ctx)
{
    if (!graph || !ctx.mesh || !ctx.other)
        return;
    MStlGraphEdgeList& list = graph->GetEdges();
    std::vector<MStlGraphEdge*> edges;
    for (MStlGraphEdge* e = list.GetFirst(); e; e = e->Next())
        edges.push_back(e);
    // The list holds the newest edge first.
    std::reverse(edges.begin(), edges.end());
    const std::shared_ptr<MeshQueries::M3DTriangleTree> tree =
        ctx.other->CountTriangles() ? MeshQueries::GetTriangleTree(ctx.other) : nullptr;
    std::vector<MStlGraphEdge*> removals;
    std::vector<std::pair<MStlPoint*, MStlPoint*>> pieces;
    std::vector<uint32_t> candidates;
    for (MStlGraphEdge* e : edges) {
        removals.push_back(e);
        MStlPoint* l = e->first;
        MStlPoint* h = e->second;
        // Coplanar pairs are stored from the l side to the h side and looked up as neighbours in
        // PointLess order, and the test for an uncut edge expects l first, so the ends are ordered
        // here.
        if (PointLess()(h, l))
            std::swap(l, h);
        std::map<MStlPoint*, SplitEntry, PointLess> split;
        std::set<std::pair<MStlPoint*, MStlPoint*>> coplanar;
        const MMPoint3d<double> lp = Pos(l), hp = Pos(h);
        if (tree) {
            const int32_t box[6] = {std::min(l->x, h->x) - kBoxGrowth, std::max(l->x, h->x) + kBoxGrowth,
                                    std::min(l->y, h->y) - kBoxGrowth, std::max(l->y, h->y) + kBoxGrowth,
                                    std::min(l->z, h->z) - kBoxGrowth, std::max(l->z, h->z) + kBoxGrowth};
            tree->CollectInBox(box, candidates);
            for (uint32_t index : candidates) {
                const MStlTriangle& x = *tree->GetTriangle(index);
                MMPoint3d<double> at;
                const SegmentTriangleHit hit = TestSegmentTriangle(lp, hp, x, at);
                if (hit == SegmentTriangleHit::kCrossing || hit == SegmentTriangleHit::kNearEdge) {
                    SplitEntry& entry = split[MeshPointAt(ctx.mesh, at)];
                    entry.triangle = entry.count == 0 ? &x : nullptr;
                    ++entry.count;
                } else if (hit == SegmentTriangleHit::kParallel) {
                    const MMPoint3d<double> v0 = Pos(x.points[0]), v1 = Pos(x.points[1]), v2 = Pos(x.points[2]);
                    // Parallel is not enough: unless both ends lie exactly in the triangle's
                    // plane, the edge merely runs beside it.
                    if (orient3d(v0, v1, v2, lp) != 0 || orient3d(v0, v1, v2, hp) != 0)
                        continue;
                    double t0, t1;
                    if (!ClipCoplanar(lp, hp, x, t0, t1))
                        continue;
                    MStlPoint* j = MeshPointAt(ctx.mesh, lp + (hp - lp) * t0);
                    MStlPoint* k = MeshPointAt(ctx.mesh, lp + (hp - lp) * t1);
                    if (j == k)
                        continue;
                    split.try_emplace(j);
                    split.try_emplace(k);
                    coplanar.insert({j, k});
                }
            }
        }
        // Adds the ends without disturbing entries already there. The map is then never empty,
        // which std::next below needs, and an edge with no hits forms the single piece l-h.
        split.try_emplace(l);
        split.try_emplace(h);
        const size_t before = pieces.size();
        for (auto it = split.begin(), next = std::next(it); next != split.end(); it = next, ++next) {
            MStlPoint* q = it->first;
            MStlPoint* s = next->first;
            bool selected;
            if (coplanar.count({q, s})) {
                // A piece lying on the other surface is kept when exactly one of surfaceFlag and
                // keepInside is set.
                selected = ctx.surfaceFlag != ctx.keepInside;
            } else if (it->second.count == 1 || next->second.count == 1) {
                selected = (OrientationSide(q, it->second, s, next->second) == 1) == ctx.keepInside;
            } else {
                const MMPoint3d<double> mid((double(q->x) + s->x) / 2, (double(q->y) + s->y) / 2,
                                            (double(q->z) + s->z) / 2);
                selected = IsPointInsideMesh(mid, ctx.other) == ctx.keepInside;
            }
            if (selected)
                pieces.push_back({q, s});
        }
        // The edge came through whole, so it stays in the list as it is: its piece and its pending
        // removal are both withdrawn. Otherwise the edge goes and its selected pieces, possibly
        // none, replace it.
        if (pieces.size() == before + 1 && pieces.back().first == l && pieces.back().second == h) {
            pieces.pop_back();
            removals.pop_back();
        }
    }
    for (MStlGraphEdge* e : removals)
        list.RemoveEdge(e);
    for (const auto& [p, q] : pieces)
        if (p != q)
            list.AddEdge(p, q);
}
