/*
 * Intersects two triangles exactly and enters the result as constraints into the planar graphs of
 * both. MrtCutTrianglePair finds the sides of the vertices, cuts each triangle by the other's
 * plane and keeps the overlap of the two segments in an MrtPairCut, storing nothing in the mesh.
 * MrtPlaceCutPoints can then look up the new points, and MrtRecordTrianglePair stores them and
 * builds the constraints, or with a collector only gathers triangles by their unbalanced edges.
 * The contact tests recognise neighbours that need no cut. Plane sides come from integer
 * coordinates in 128-bit arithmetic, so their signs are exact.
 */
#include "kernel/boolean/arrangement/MrtTrianglePair.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/boolean/arrangement/MrtConstructions.h"
#include "kernel/boolean/arrangement/MrtCoplanarPair.h"
#include "kernel/boolean/arrangement/MrtIntersectionContext.h"
#include "kernel/boolean/arrangement/MrtPlanarGraph.h"
#include "kernel/boolean/arrangement/MrtPredicates.h"
#include "kernel/boolean/numbers/MrtRationalStl.h"

namespace {

using I128 = __int128;

int Sign(I128 v)
{
    return (v > 0) - (v < 0);
}

// n . (p - o): below 2^93 for coordinates within +-2^29.
I128 PlaneValue(const int64_t n[3], const MStlPoint& o, const MStlPoint& p)
{
    return I128(n[0]) * (int64_t(p.x) - o.x) + I128(n[1]) * (int64_t(p.y) - o.y) + I128(n[2]) * (int64_t(p.z) - o.z);
}

int Cross2D(const MStlPoint& a, const MStlPoint& b, const MStlPoint& c, int u, int v)
{
    return MrtIntegerCross2D(a, b, c, u, v);
}

// The point o + t (q - p) of the line p q on the plane n . (x - o) = 0, as
// (D p + (n . (o - p)) (q - p)) / D with D = n . (q - p); every term fits 128 bits.
std::unique_ptr<MrtRationalStlRationalPoint> LinePlane(const int64_t n[3], const MStlPoint& o, const MStlPoint& p,
                                                       const MStlPoint& q)
{
    const I128 d = I128(n[0]) * (int64_t(q.x) - p.x) + I128(n[1]) * (int64_t(q.y) - p.y) + I128(n[2]) * (int64_t(q.z) - p.z);
    // The plane cut asks for a new point only on edges whose ends have opposite signs, where d
    // cannot be zero.
    if (d == 0)
        throw std::logic_error("line parallel to the plane");
    const I128 s = PlaneValue(n, p, o);
    I128 num[3];
    // With n = (0, 0, 1), o at the origin, p = (0, 0, -2) and q = (4, 0, 2), d is 4 and s is 2.
    // The numerators are then (8, 0, 0) and the point is (2, 0, 0).
    for (int a = 0; a < 3; ++a)
        num[a] = d * MrtCoordinate(p, a) + s * (int64_t(MrtCoordinate(q, a)) - MrtCoordinate(p, a));
    return MrtMakeRationalPoint(num[0], num[1], num[2], d);
}

bool SamePosition(const MrtRationalStlPoint* a, const MrtRationalStlPoint* b)
{
    // Equal pointers settle it without a comparison. Distinct objects can still share a position,
    // as a new cut point and an already stored point may.
    return a == b || ComparePoints(*a, *b) == 0;
}

// The point lies at one of t's vertices.
bool AtVertexOf(const MrtIntersectionContext& ctx, const MrtRationalStlPoint& p, const MStlTriangle& t)
{
    if (!p.IsInteger())
        return false;
    for (const MStlPoint* v : t.points) {
        if (SamePosition(&p, ctx.GetVertexPoint(*v)))
            return true;
    }
    return false;
}

// Table of the plane cut, indexed by 9 (s0 + 1) + 3 (s1 + 1) + (s2 + 1): the first and the
// second endpoint (0 .. 2 vertex i, 3 .. 5 a new point on edge i - 3) and the proper flag;
// the three rows of equal signs are not used.
struct CutRow {
    int8_t first, second, proper;
};
// Sides (-1, 1, 1) give index 0 + 6 + 2 = 8, the row E0 E2: vertex 0 is alone on its side, so both
// edges at it are cut. Negating all signs swaps the two ends, which ties the direction of the
// segment to the orientation of the triangle and the plane. The overlap step depends on that
// direction.
constexpr CutRow kCutTable[27] = {
    {-1, -1, 0}, // - - -
    {2, 2, 0}, // - - 0: V2 V2
    {4, 5, 1}, // - - +: E1 E2
    {1, 1, 0}, // - 0 -: V1 V1
    {1, 2, 1}, // - 0 0: V1 V2
    {1, 5, 1}, // - 0 +: V1 E2
    {3, 4, 1}, // - + -: E0 E1
    {3, 2, 1}, // - + 0: E0 V2
    {3, 5, 1}, // - + +: E0 E2
    {0, 0, 0}, // 0 - -: V0 V0
    {2, 0, 1}, // 0 - 0: V2 V0
    {4, 0, 1}, // 0 - +: E1 V0
    {0, 1, 1}, // 0 0 -: V0 V1
    {-1, -1, 0}, // 0 0 0
    {1, 0, 1}, // 0 0 +: V1 V0
    {0, 4, 1}, // 0 + -: V0 E1
    {0, 2, 1}, // 0 + 0: V0 V2
    {0, 0, 0}, // 0 + +: V0 V0
    {5, 3, 1}, // + - -: E2 E0
    {2, 3, 1}, // + - 0: V2 E0
    {4, 3, 1}, // + - +: E1 E0
    {5, 1, 1}, // + 0 -: E2 V1
    {2, 1, 1}, // + 0 0: V2 V1
    {1, 1, 0}, // + 0 +: V1 V1
    {5, 4, 1}, // + + -: E2 E1
    {2, 2, 0}, // + + 0: V2 V2
    {-1, -1, 0}, // + + +
};

void FillEndpoint(const MrtIntersectionContext& ctx, int code, MrtCutEndpoint& e, const MStlTriangle& t,
                  const MrtGraphPlane& other)
{
    if (code < 3) {
        e.vertex = ctx.GetVertexPoint(*t.points[code]);
        // A vertex carries the bits of the two edges that meet there: vertex 0 has edges 0 and 2,
        // mask 5. A point inside an edge carries one bit, and the number of bits later tells the
        // two cases apart.
        e.mask = uint8_t(1u << code | 1u << ((code + 2) % 3));
    } else {
        const int i = code - 3;
        e.created = MrtEdgePlaneIntersection(*t.points[i], *t.points[(i + 1) % 3], other);
        e.mask = uint8_t(1u << i);
    }
}

int BitCount(uint8_t mask)
{
    static constexpr int kBits[8] = {0, 1, 1, 2, 1, 2, 2, 3};
    return kBits[mask & 7];
}

// Closed segments a b and c d meet in the projection; collinear ones when an end of one
// lies between the ends of the other in the point order.
bool SegmentsMeet2D(const MStlPoint& a, const MStlPoint& b, const MStlPoint& c, const MStlPoint& d, int u, int v)
{
    const int o1 = Cross2D(a, b, c, u, v), o2 = Cross2D(a, b, d, u, v);
    const int o3 = Cross2D(c, d, a, u, v), o4 = Cross2D(c, d, b, u, v);
    // On one line all four orientations vanish and say nothing about the extent, so the ends are
    // compared along the line instead. Ordering by a full coordinate triple works for any
    // direction of the line, including one parallel to an axis.
    if (o1 == 0 && o2 == 0) {
        auto key = [](const MStlPoint& p) { return std::tuple(p.z, p.x, p.y); };
        auto between = [&](const MStlPoint& p, const MStlPoint& s, const MStlPoint& e) {
            const auto kp = key(p), ks = key(s), ke = key(e);
            return (ks <= kp && kp <= ke) || (ke <= kp && kp <= ks);
        };
        return between(c, a, b) || between(d, a, b) || between(a, c, d) || between(b, c, d);
    }
    // Each segment must have its ends on different sides of the other's line or an end on it; a
    // zero product counts as meeting.
    return o1 * o2 <= 0 && o3 * o4 <= 0;
}

// The coplanar-neighbour test of two triangles sharing the edge a b.
bool NeighboursDoNotOverlap(const MStlTriangle& ta, const MrtGraphPlane& ga, const MStlTriangle& tb,
                            const MrtGraphPlane& gb, const MStlPoint* a, const MStlPoint* b)
{
    // A degenerate triangle has no usable normal, so the pair is left undecided.
    if (MrtCollinear(ta.points[0], ta.points[1], ta.points[2]) || MrtCollinear(tb.points[0], tb.points[1], tb.points[2]))
        return false;
    // If the normals are not parallel, the two planes meet just in the line of the shared edge,
    // and the triangles can have nothing else in common.
    const int64_t* na = ga.normal;
    const int64_t* nb = gb.normal;
    // Normals reach 2^61: their cross products need 128 bits.
    if (I128(na[0]) * nb[1] != I128(na[1]) * nb[0] || I128(na[1]) * nb[2] != I128(na[2]) * nb[1] ||
        I128(na[2]) * nb[0] != I128(na[0]) * nb[2])
        return true;
    const MStlPoint* ca = ta.GetOtherCorner(a, b);
    const MStlPoint* cb = tb.GetOtherCorner(a, b);
    static constexpr int kProjections[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    // The triangles are coplanar here. The first projection in which a third corner leaves the
    // line a b decides: opposite signs, or one zero, mean that the triangles do not lie on the
    // same side of the edge. A projection that flattens both gives two zeros and is passed over.
    for (const auto& pr : kProjections) {
        const int oa = Cross2D(*a, *b, *ca, pr[0], pr[1]);
        const int ob = Cross2D(*a, *b, *cb, pr[0], pr[1]);
        if (oa != 0 || ob != 0)
            return oa * ob < 1;
    }
    return false;
}

// The shared-vertex test of two triangles meeting at s, decided exactly.
bool OnlyTouchAtSharedVertex(const MStlTriangle& ta, const MrtGraphPlane& ga, const MStlTriangle& tb,
                             const MrtGraphPlane& gb, const MStlPoint* s)
{
    const MStlPoint* a[2];
    const MStlPoint* b[2];
    // s must be a corner of both triangles by pointer, because each array has room for the two
    // remaining corners only.
    for (int k = 0, i = 0, j = 0; k < 3; ++k) {
        if (ta.points[k] != s)
            a[i++] = ta.points[k];
        if (tb.points[k] != s)
            b[j++] = tb.points[k];
    }
    // Both other vertices strictly on one side of the other plane.
    const int sb0 = MrtPlaneSide(*b[0], ga), sb1 = MrtPlaneSide(*b[1], ga);
    // With both other corners strictly on one side, triangle B reaches A's plane in s alone. A
    // zero does not qualify, since an edge of B would then lie in that plane.
    if (sb0 != 0 && sb0 == sb1)
        return true;
    const int sa0 = MrtPlaneSide(*a[0], gb), sa1 = MrtPlaneSide(*a[1], gb);
    if (sa0 != 0 && sa0 == sa1)
        return true;
    // A projection in which the line s-x1 separates the other triangle from x2.
    static constexpr int kProjections[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    // The projected line through s and x[0] must have x[1] strictly on one side and both points of
    // y strictly on the other. One such projection proves that s is the only common point. Failing
    // in all three proves nothing, so the second call tries a line along an edge of the other
    // triangle.
    auto separated = [s](const MStlPoint* const x[2], const MStlPoint* const y[2]) {
        for (const auto& pr : kProjections) {
            const int o = Cross2D(*s, *x[0], *x[1], pr[0], pr[1]);
            if (o != 0 && Cross2D(*s, *x[0], *y[0], pr[0], pr[1]) * o < 0 &&
                Cross2D(*s, *x[0], *y[1], pr[0], pr[1]) * o < 0)
                return true;
        }
        return false;
    };
    return separated(a, b) || separated(b, a);
}

} // namespace

int MrtCutEndpoint::GetLocation() const
{
    // One bit gives the number of the edge the point lies inside. Two bits mean a vertex, for
    // which 3 stands for no single edge.
    switch (mask & 7) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 0: return 0;
    default: return 3;
    }
}

bool MrtTriangleOrder::operator()(const MStlTriangle* a, const MStlTriangle* b) const
{
    // Comparing operand and index instead of addresses makes the order independent of where the
    // triangles were allocated. Two triangles of one operand must have different indices to count
    // as different.
    const uint8_t oa = a->points[0]->state, ob = b->points[0]->state;
    return oa != ob ? oa < ob : a->index < b->index;
}

int MrtPlaneSide(const MStlPoint& p, const MrtGraphPlane& g)
{
    return Sign(PlaneValue(g.normal, *g.origin, p));
}

std::unique_ptr<MrtRationalStlRationalPoint> MrtEdgePlaneIntersection(const MStlPoint& p, const MStlPoint& q,
                                                                      const MrtGraphPlane& g)
{
    return LinePlane(g.normal, *g.origin, p, q);
}

std::unique_ptr<MrtRationalStlRationalPoint> MrtLinePlaneIntersection(const MStlPoint& a, const MStlPoint& b,
                                                                      const MStlPoint& c, const MStlPoint& p,
                                                                      const MStlPoint& q)
{
    int64_t n[3];
    MrtTriangleNormal(&a, &b, &c, n[0], n[1], n[2]);
    return LinePlane(n, a, p, q);
}

void MrtCutTriangleByPlane(const MrtIntersectionContext& ctx, const int sides[3], MrtCutEndpoint& first,
                           MrtCutEndpoint& second, const MrtPlanarGraph& graph, int& proper,
                           const MrtGraphPlane& other)
{
    // Each side must be -1, 0 or 1 to stay within the table. Three equal sides select a row of -1,
    // which is refused because there is no segment to return.
    const CutRow& row = kCutTable[9 * (sides[0] + 1) + 3 * (sides[1] + 1) + (sides[2] + 1)];
    if (row.first < 0)
        throw std::logic_error("plane cut of a triangle on one side");
    const MStlTriangle& t = *graph.GetTriangle();
    FillEndpoint(ctx, row.first, first, t, other);
    FillEndpoint(ctx, row.second, second, t, other);
    proper = row.proper;
}

int MrtOrient2D(const MrtIntersectionContext& ctx, const MrtPlanarGraph& g, int edge, const MrtRationalStlPoint& p)
{
    const MStlTriangle& t = *g.GetTriangle();
    return MrtOrientation(g.U(), g.V(), *ctx.GetVertexPoint(*t.points[edge]),
                          *ctx.GetVertexPoint(*t.points[(edge + 1) % 3]), p);
}

// Returns -1 for a point strictly inside, 1 to 3 for one on edge 0 to 2, 10 to 12 for one at
// vertex 0 to 2, and 4 for one outside or when the triangle projects to a line. Only the
// projection is examined, so the point has to lie in the triangle's plane for the answer to hold
// in space.
int MrtClassifyPointInGraph(const MrtIntersectionContext& ctx, const MrtPlanarGraph& g, const MrtRationalStlPoint& p)
{
    const int o = MrtProjectedTriangleOrientation(g);
    if (o == 0)
        return 4;
    int zeros[3], count = 0;
    for (int e = 0; e < 3; ++e) {
        // Multiplying by the triangle's own orientation makes the inner side positive whichever
        // way the triangle turns in the projection.
        const int s = MrtOrient2D(ctx, g, e, p) * o;
        if (s < 0)
            return 4;
        if (s == 0)
            zeros[count++] = e;
    }
    if (count == 0)
        return -1;
    if (count == 1)
        return zeros[0] + 1;
    // Edges 0 and 2 meet at vertex 0, 0 and 1 at vertex 1, 1 and 2 at vertex 2.
    return count == 2 ? 10 + (zeros[0] == 0 && zeros[1] == 2 ? 0 : zeros[1]) : 4;
}

// Copies the constraint only when both ends lie in the triangle; one that leaves it is dropped,
// not shortened. A constraint between two vertices is dropped too, because it runs along an edge
// or is a single point.
void MrtClipConstraintToGraph(const MrtIntersectionContext& ctx, MrtPlanarGraph& g, const mrt_constraint& c)
{
    const int c1 = MrtClassifyPointInGraph(ctx, g, *c.first->point);
    if (c1 == 4)
        return;
    const int c2 = MrtClassifyPointInGraph(ctx, g, *c.second->point);
    if (c2 == 4 || (c1 >= 10 && c2 >= 10))
        return;
    auto point = [&g](MrtRationalStlPoint* p, int code) {
        bool created = false;
        mrt_constraint_point* cp = g.FindOrAddPoint(p, &created);
        // Codes 1 to 3 become edge locations 0 to 2. A point the graph already had keeps the
        // location it was given before.
        if (created && code >= 1 && code <= 3)
            cp->SetLocation(code - 1);
        return cp;
    };
    mrt_constraint_point* first = point(c.first->point, c1);
    mrt_constraint_point* second = point(c.second->point, c2);
    auto copy = std::make_unique<mrt_constraint>(first, second);
    copy->generator = MrtCopiedGenerator();
    g.GetConstraints().PushBack(copy.release());
}

void MrtLocateConstraintPointOnEdge(const MrtIntersectionContext& ctx, const MrtPlanarGraph& g,
                                    mrt_constraint_point& cp)
{
    // A point that already has an edge is left alone. A vertex must keep 3, since it lies on two
    // edges and the loop would settle on the later one.
    if (cp.GetLocation() != 3 || AtVertexOf(ctx, *cp.point, *g.GetTriangle()))
        return;
    for (int e = 0; e < 3; ++e) {
        // This tests against the whole line of the edge, which is enough because the point lies in
        // the triangle.
        if (MrtOrient2D(ctx, g, e, *cp.point) == 0)
            cp.SetLocation(e);
    }
}

bool MrtIsUnbalancedEdge(const MStlTriangle& t, int edge)
{
    MStlEdgeQuery query;
    SetEdgeQueryPoints(query, t.points[edge], t.points[(edge + 1) % 3]);
    CollectEdgeTriangles(query);
    // An inner edge of a closed surface is run once each way, 1 against 1, and is balanced. A
    // border edge has 1 against 0 and is not.
    return query.forward.size() != query.backward.size();
}

// Tells whether the edge enters the triangle or runs along its boundary; touching the boundary
// from outside does not count. Both triangles must be coplanar, and u and v must be axes in which
// `other` does not collapse.
bool MrtEdgeTouchesTriangle2D(int edge, const MStlTriangle& t, const MStlTriangle& other, int u, int v)
{
    const MStlPoint& p = *t.points[edge];
    const MStlPoint& q = *t.points[(edge + 1) % 3];
    const MStlPoint* const* o = other.points;
    const int orientation = Cross2D(*o[0], *o[1], *o[2], u, v);
    // Per end and edge: +1 inside the edge's half-plane, 0 on its line, -1 outside.
    int sp[3], sq[3];
    for (int e = 0; e < 3; ++e) {
        sp[e] = Cross2D(*o[e], *o[(e + 1) % 3], p, u, v) * orientation;
        sq[e] = Cross2D(*o[e], *o[(e + 1) % 3], q, u, v) * orientation;
    }
    // 1 strictly inside, 0 on the boundary, -1 outside.
    auto classify = [](const int s[3]) {
        if (s[0] < 0 || s[1] < 0 || s[2] < 0)
            return -1;
        return s[0] > 0 && s[1] > 0 && s[2] > 0 ? 1 : 0;
    };
    const int cp = classify(sp), cq = classify(sq);
    if (cp == 1 || cq == 1)
        return true;
    if (cp == 0 || cq == 0) {
        // An end on the boundary alone is not enough. If the far end is outside an edge on which
        // this end lies, the segment leaves the triangle at once and only touches it. If it is
        // outside some other edge, the segment first crosses the interior.
        const int* on = cp == 0 ? sp : sq;
        const int* far = cp == 0 ? sq : sp;
        for (int e = 0; e < 3; ++e) {
            if (on[e] == 0 && far[e] < 0)
                return false;
        }
        return true;
    }
    // With both ends outside, the number of triangle edges met decides. Three means passing
    // through a vertex and the opposite edge, or covering a whole edge. Two means either crossing
    // the interior or brushing the shared vertex.
    int met[3], count = 0;
    for (int e = 0; e < 3; ++e) {
        if (SegmentsMeet2D(p, q, *o[e], *o[(e + 1) % 3], u, v))
            met[count++] = e;
    }
    if (count == 3)
        return true;
    if (count == 2) {
        // Edges e and e + 1 share vertex e + 1; edges 0 and 2 share vertex 0.
        const int shared = met[0] == 0 && met[1] == 2 ? 0 : met[1];
        // If the shared vertex is on the line p q, the segment touches the triangle in that corner
        // only.
        return Cross2D(p, q, *o[shared], u, v) != 0;
    }
    return false;
}

namespace {

// The contact test of two triangles that share one or two corners, on their planes alone.
bool PlainContact(const MrtIntersectionContext& ctx, const MStlTriangle& ta, const MrtGraphPlane& a,
                  const MStlTriangle& tb, const MrtGraphPlane& b, int shared)
{
    if (shared == 2) {
        int iA[2] = {0, 0}, iB[2] = {0, 0}, n = 0;
        for (int k = 0; k < 3 && n < 2; ++k) {
            for (int m = 0; m < 3; ++m) {
                if (tb.points[k] == ta.points[m]) {
                    iB[n] = k;
                    iA[n] = m;
                    ++n;
                }
            }
        }
        // Consistently oriented neighbours run their common edge in opposite directions. With
        // corners 0 and 1 of B equal to corners 1 and 0 of A, both sides give 2 and match. With
        // corners 0 and 1 of A they give 2 and 1, and the pair is not plain.
        const bool opposite = (iB[0] - iB[1] + 3) % 3 == (iA[1] - iA[0] + 3) % 3;
        if (!opposite)
            return false;
        // With a group limit of 2, only neighbours of one operand may be settled here; a pair from
        // two operands must go through the full cut even if it just shares an edge.
        if (int8_t(ctx.GetGroupLimit() + 1) <= 2 ||
            MrtIntersectionContext::GetOperand(ta) == MrtIntersectionContext::GetOperand(tb))
            return NeighboursDoNotOverlap(ta, a, tb, b, tb.points[iB[0]], tb.points[iB[1]]);
        return false;
    }
    const MStlPoint* s = nullptr;
    for (const MStlPoint* p : ta.points) {
        if (p == tb.points[0] || p == tb.points[1] || p == tb.points[2])
            s = p;
    }
    return OnlyTouchAtSharedVertex(ta, a, tb, b, s);
}

MrtGraphPlane PlaneOf(const MStlTriangle& t)
{
    // The projection keeps its default, because the contact tests read only the origin and the
    // normal and choose their own axes.
    MrtGraphPlane plane;
    plane.origin = t.points[0];
    MrtTriangleNormal(t, plane.normal[0], plane.normal[1], plane.normal[2]);
    return plane;
}

} // namespace

bool MrtIsTrivialContact(const MrtIntersectionContext& ctx, MrtPlanarGraph& a, MrtPlanarGraph& b)
{
    const MStlTriangle& ta = *a.GetTriangle();
    const MStlTriangle& tb = *b.GetTriangle();
    const int shared = MrtSharedVertexCount(ta, tb);
    // Triangles on the same three vertices have no segment to cut. Each graph is told of the other
    // instead, and the pair counts as settled.
    if (shared == 3) {
        a.AddCoincidentGraph(&b);
        b.AddCoincidentGraph(&a);
        return true;
    }
    return shared != 0 && PlainContact(ctx, ta, a, tb, b, shared);
}

bool MrtIsPlainNeighbourContact(const MrtIntersectionContext& ctx, const MStlTriangle& ta, const MStlTriangle& tb,
                                int shared)
{
    // Three shared corners are refused here because recording coincidence needs both graphs, which
    // this variant does without.
    if (shared != 1 && shared != 2)
        return false;
    const MrtGraphPlane a = PlaneOf(ta);
    if (shared == 1) {
        // Most corner neighbours lie wholly on one side of the other's plane: that needs
        // only one plane.
        int sides[2] = {0, 0}, n = 0;
        // `shared` has to be the true count: with one common corner exactly two others remain to
        // fill sides.
        for (const MStlPoint* p : tb.points) {
            if (p != ta.points[0] && p != ta.points[1] && p != ta.points[2])
                sides[n++] = MrtPlaneSide(*p, a);
        }
        if (sides[0] != 0 && sides[0] == sides[1])
            return true;
    }
    return PlainContact(ctx, ta, a, tb, PlaneOf(tb), shared);
}

namespace {

void CollectCoplanar(MrtTriangleCollector& collector, const MrtPlanarGraph& ga, const MrtPlanarGraph& gb)
{
    MStlTriangle* ta = ga.GetTriangle();
    MStlTriangle* tb = gb.GetTriangle();
    // B's open edges against A, then A's against B, in B's projection.
    for (auto [t, other] : {std::pair(tb, ta), std::pair(ta, tb)}) {
        for (int i = 0; i < 3; ++i) {
            // The triangles are coplanar, so B's kept axes serve for both. One qualifying edge is
            // enough to collect a triangle.
            if (MrtIsUnbalancedEdge(*t, i) && MrtEdgeTouchesTriangle2D(i, *t, *other, gb.U(), gb.V())) {
                collector.insert(t);
                break;
            }
        }
    }
}

// The end `e` of the overlap came from triangle t, whose vertices have the given sides.
void CollectCrossingEnd(MrtTriangleCollector& collector, const MrtCutEndpoint& e, MStlTriangle* t, const int sides[3])
{
    // One bit means that the other plane cuts through the inside of this edge, so only that edge
    // matters.
    if (BitCount(e.mask) == 1) {
        if (MrtIsUnbalancedEdge(*t, e.GetLocation()))
            collector.insert(t);
        return;
    }
    // An end at a vertex counts only if the triangle has a whole edge in the other plane. A plane
    // that merely passes through the corner does not collect it.
    const int inPlane = (sides[0] == 0) + (sides[1] == 0) + (sides[2] == 0);
    if (inPlane != 2)
        return;
    for (int i = 0; i < 3; ++i) {
        // Both edges at the vertex are looked at, not just the one lying in the plane.
        if ((e.mask >> i & 1) && MrtIsUnbalancedEdge(*t, i)) {
            collector.insert(t);
            return;
        }
    }
}

} // namespace

void MrtCutTrianglePair(const MrtIntersectionContext& ctx, const MrtPlanarGraph& ga, const MrtPlanarGraph& gb,
                        MrtPairCut& cut)
{
    // Each early return below leaves this value in place, apart from the coplanar case.
    cut.kind = MrtPairCut::kApart;
    MStlTriangle* ta = ga.GetTriangle();
    MStlTriangle* tb = gb.GetTriangle();

    // 1-2. Sides of each triangle's vertices to the other's plane.
    int* sb = cut.sidesB;
    int* sa = cut.sidesA;
    for (int k = 0; k < 3; ++k)
        sb[k] = MrtPlaneSide(*tb->points[k], ga);
    // Equal sides settle the pair from B alone, without computing A's sides; sidesA is then left
    // as it was.
    if (sb[0] == sb[1] && sb[1] == sb[2]) {
        if (sb[0] == 0)
            cut.kind = MrtPairCut::kCoplanar;
        return;
    }
    for (int k = 0; k < 3; ++k)
        sa[k] = MrtPlaneSide(*ta->points[k], gb);
    if (sa[0] == sa[1] && sa[1] == sa[2])
        return;

    // 3. B's segment R0 R1 in A's plane, A's segment R2 R3 in B's; they run in opposite
    // directions along the line of the two planes.
    MrtCutEndpoint r[4];
    int fB = 0, fA = 0;
    MrtCutTriangleByPlane(ctx, sb, r[0], r[1], gb, fB, ga);
    MrtCutTriangleByPlane(ctx, sa, r[2], r[3], ga, fA, gb);

    // 4-5. Triangles of one group touching at a common vertex position.
    cut.labelA = ctx.GetGroupLabel(*ta);
    cut.labelB = ctx.GetGroupLabel(*tb);
    const bool sameLabel = cut.labelA == cut.labelB;
    auto bothVertices = [](const MrtCutEndpoint& x, const MrtCutEndpoint& y) {
        return x.IsVertex() && y.IsVertex() && SamePosition(x.GetPoint(), y.GetPoint());
    };
    // As the segments run in opposite directions, R1 meeting R3 or R0 meeting R2 means that one
    // ends where the other starts. Within one group such a contact at a common vertex needs no
    // constraint.
    if (sameLabel && (bothVertices(r[1], r[3]) || bothVertices(r[0], r[2])))
        return;
    const int8_t g = ctx.GetGroupLimit();
    // Clearing the flags keeps the pair but gives its constraints side code 0.
    if (int8_t(g + 1) > 2 && sameLabel)
        fA = fB = 0;

    // 6. Direction along the line.
    auto cmp = [&r](int i, int j) { return ComparePoints(*r[i].GetPoint(), *r[j].GetPoint()); };
    // d is -1 when R0 comes before R1 in the point order and 1 when it comes after. If B touches
    // A's plane in one vertex, both ends are the same object and A's segment, read from R3 to R2,
    // supplies the direction. If that is a point too, the pair stays apart. The tests against d
    // need ComparePoints to return exactly -1, 0 or 1.
    int d = r[0].GetPoint() != r[1].GetPoint() ? cmp(0, 1) : 0;
    if (d == 0) {
        d = cmp(3, 2);
        if (d == 0)
            return;
    }
    // 7. The overlap of R0 R1 and R3 R2; ties go to A's ends.
    if (cmp(1, 3) == d || cmp(2, 0) == d)
        return;
    cut.startTie = cmp(3, 0) == 0;
    cut.endTie = cmp(2, 1) == 0;
    // The later start and the earlier end bound the overlap. With R0 = 0, R1 = 4, R3 = 2 and R2 =
    // 6 along the line, d is -1, the start is R3 and the end is R1, giving 2 to 4. At equal
    // positions the start is taken from A (R3) and the end from B (R1). All comparisons must come
    // before the moves, which empty the chosen entries of r.
    cut.startIndex = cmp(3, 0) == d ? 0 : 3;
    cut.endIndex = cmp(2, 1) == d ? 2 : 1;
    cut.start = std::move(r[cut.startIndex]);
    cut.end = std::move(r[cut.endIndex]);
    cut.direction = d;
    cut.properA = fA;
    cut.properB = fB;
    cut.kind = MrtPairCut::kSegment;
}

MrtIntersectionEdge* MrtIntersectTrianglePair(MrtIntersectionContext& ctx, MrtPlanarGraph& ga, int& coplanar,
                                              MrtTriangleCollector* collector, MrtPlanarGraph& gb)
{
    MrtPairCut cut;
    MrtCutTrianglePair(ctx, ga, gb, cut);
    return MrtRecordTrianglePair(ctx, ga, cut, coplanar, collector, gb);
}

void MrtPlaceCutPoints(const MrtIntersectionContext& ctx, MrtPairCut& cut)
{
    if (cut.kind != MrtPairCut::kSegment)
        return;
    const MrtPointSet& points = ctx.GetExactMesh().GetPoints();
    for (MrtCutEndpoint* e : {&cut.start, &cut.end}) {
        if (!e->vertex && e->created) {
            // The lookup only reads the point set. Nothing is inserted until the cut is recorded,
            // and the place and the point in front of it are kept for that insertion.
            e->place = points.lower_bound(e->created.get());
            e->placed = true;
            e->before = e->place == points.begin() ? nullptr : *std::prev(e->place);
            // lower_bound gives the first point not less than the new one, so if the new one is
            // not less either, the two have the same position.
            if (e->place != points.end() && !e->created->IsLess(**e->place))
                e->stored = *e->place;
        }
    }
}

MrtIntersectionEdge* MrtRecordTrianglePair(MrtIntersectionContext& ctx, MrtPlanarGraph& ga, MrtPairCut& cut,
                                           int& coplanar, MrtTriangleCollector* collector, MrtPlanarGraph& gb)
{
    coplanar = 0;
    MStlTriangle* ta = ga.GetTriangle();
    MStlTriangle* tb = gb.GetTriangle();
    if (cut.kind == MrtPairCut::kCoplanar) {
        // With a collector the graphs and the mesh stay untouched, and `coplanar` remains 0 even
        // for a coplanar pair.
        if (collector) {
            CollectCoplanar(*collector, ga, gb);
        } else {
            coplanar = 1;
            MrtIntersectCoplanarPair(ctx, gb, ga);
        }
        return nullptr;
    }
    if (cut.kind != MrtPairCut::kSegment)
        return nullptr;
    const int* sa = cut.sidesA;
    const int* sb = cut.sidesB;
    const int is = cut.startIndex, ie = cut.endIndex, d = cut.direction;
    const bool startTie = cut.startTie, endTie = cut.endTie;
    const int fA = cut.properA, fB = cut.properB;
    const uint8_t labelA = cut.labelA, labelB = cut.labelB;
    const bool sameLabel = labelA == labelB;
    const int8_t g = ctx.GetGroupLimit();
    MrtCutEndpoint& start = cut.start;
    MrtCutEndpoint& end = cut.end;

    if (collector) {
        // 12. Ends inside unbalanced edges.
        if (ComparePoints(*start.GetPoint(), *end.GetPoint()) != 0) {
            // Indices 0 and 1 are B's ends and 2 and 3 are A's, so the index tells which triangle
            // and which sides belong to the end. A contact in a single point collects nothing.
            CollectCrossingEnd(*collector, start, is == 0 ? tb : ta, is == 0 ? sb : sa);
            CollectCrossingEnd(*collector, end, ie == 1 ? tb : ta, ie == 1 ? sb : sa);
        }
        return nullptr;
    }

    // 8. Both ends into the exact mesh (an equal stored point stands for a new one).
    const int startLocation = start.GetLocation(), endLocation = end.GetLocation();
    // The result is owned by the mesh. A duplicate is destroyed in favour of the stored point, so
    // afterwards equal positions mean equal pointers.
    auto store = [&ctx](MrtCutEndpoint& e) {
        if (e.vertex)
            return e.vertex;
        // Stored points stay, so one found before still holds the position.
        if (e.stored) {
            e.created.reset();
            return e.stored;
        }
        return e.placed ? ctx.StorePoint(std::move(e.created), e.place, e.before) : ctx.StorePoint(std::move(e.created));
    };
    MrtRationalStlPoint* startPoint = store(start);
    MrtRationalStlPoint* endPoint = store(end);

    // 9. A triangle whose edge the segment is, from vertex to vertex.
    auto wholeEdge = [&](const MStlTriangle& t) {
        return start.IsVertex() && end.IsVertex() && AtVertexOf(ctx, *startPoint, t) && AtVertexOf(ctx, *endPoint, t);
    };
    const bool whole[2] = {wholeEdge(*tb), wholeEdge(*ta)};

    MrtIntersectionEdge* result = nullptr;
    for (int k = 0; k < 2; ++k) {
        MrtPlanarGraph& graph = k == 0 ? gb : ga;
        const MStlTriangle& t = *graph.GetTriangle();
        mrt_constraint_point* cs = graph.FindOrAddPoint(startPoint);
        mrt_constraint_point* ce = graph.FindOrAddPoint(endPoint);
        if (!whole[k]) {
            // An end from the triangle's own cut knows its edge; the toggle bit marks ends
            // that came from the other triangle, and own ends of a tie.
            auto mark = [](mrt_constraint_point* cp, bool own, int location, bool tie) {
                // With the start taken from A and no tie, A's graph gets its edge location and B's
                // graph gets the toggle. On a tie A's graph gets both and B's still gets the
                // toggle.
                if (own)
                    cp->SetLocation(location);
                if (!own || tie)
                    cp->FlipToggle();
            };
            mark(cs, k == 0 ? is == 0 : is == 3, startLocation, startTie);
            mark(ce, k == 0 ? ie == 1 : ie == 2, endLocation, endTie);
        }
        // The constraint runs from the lower to the higher point in the point order, whichever
        // direction the overlap had.
        auto c = std::make_unique<mrt_constraint>(d == -1 ? cs : ce, d == -1 ? ce : cs);
        const int f = k == 0 ? fA : fB;
        const bool plain = k == 0 ? d != -1 : d == -1;
        // The code is 0 without the proper flag, 1 when the constraint runs against the triangle's
        // own cut segment and 2 when it runs along it. For B with d = -1 the constraint follows R0
        // R1, so the flag 1 becomes 3 - 1 = 2.
        c->SetSideCode(plain ? f : (f ? 3 - f : 0));
        if (!whole[k]) {
            // An end that came from the other triangle has no location yet, though it may lie on
            // an edge of this one.
            MrtLocateConstraintPointOnEdge(ctx, graph, *cs);
            MrtLocateConstraintPointOnEdge(ctx, graph, *ce);
        }
        // The generator is the other triangle, the one whose plane produced this constraint.
        c->generator = k == 0 ? ta : tb;
        mrt_constraint* constraint = c.get();
        graph.GetConstraints().PushBack(c.release());

        // The contact is a single integer point, so its place on an edge can be tested in space
        // with the mesh point itself.
        if (cs == ce && cs->point->IsInteger()) {
            const MStlPoint* mp = static_cast<const MrtRationalStlIntegerPoint*>(cs->point)->GetMeshPoint(0);
            for (int i = 0; i < 3; ++i) {
                if (MrtCollinear(t.points[i], t.points[(i + 1) % 3], mp))
                    cs->SetLocation(AtVertexOf(ctx, *cs->point, t) ? 3 : i);
            }
        }
        // This comes last so that a vertex ends up with 3, whatever edge was set before.
        for (mrt_constraint_point* cp : {cs, ce}) {
            if (AtVertexOf(ctx, *cp->point, t))
                cp->SetLocation(3);
        }

        // 10.8. The intersection-edge record of this segment, kept once per segment.
        if (k == 0 && startPoint != endPoint) {
            std::unique_ptr<MrtIntersectionEdge> record;
            const uint8_t oa = MrtIntersectionContext::GetOperand(*ta), ob = MrtIntersectionContext::GetOperand(*tb);
            const uint8_t lo = std::min(oa, ob), hi = std::max(oa, ob);
            // Within one group the labels give no order, so the serials do. Another pair that
            // finds the same segment the other way round then produces the same key.
            if (sameLabel && g == 1) {
                const bool startFirst = startPoint->GetSerial() < endPoint->GetSerial();
                record = std::make_unique<MrtIntersectionEdge>(startFirst ? startPoint : endPoint,
                                                               startFirst ? endPoint : startPoint, lo, hi);
            } else if (!sameLabel && g == 2) {
                // Exchanging the two triangles reverses both the overlap direction and this
                // comparison, so the record keeps its direction whichever triangle is passed as A.
                const bool forward = labelA < labelB;
                record = std::make_unique<MrtIntersectionEdge>(forward ? startPoint : endPoint,
                                                               forward ? endPoint : startPoint, lo, hi);
            }
            if (record) {
                const auto [stored, inserted] = ctx.InsertIntersectionEdge(std::move(record));
                // The constraint refers to the stored record even if an earlier pair created it.
                // The caller receives the record only when it is new, and null otherwise.
                constraint->intersectionEdge = stored;
                if (inserted)
                    result = stored;
            }
        }
    }
    return result;
}
