/*
 * Intersects two triangles that lie in one plane and enters into each one's graph the parts of the
 * other's edges that run inside it. The signs of all corners against the other triangle's edges
 * are found first, since every later step reads them. The nine edge pairs then fill up to two
 * slots per edge with the points where it meets the other triangle's boundary, and the last step
 * joins corners and slots into constraints. The functions at the end make the crossing point
 * exactly, add a constraint and register the two graphs with each other.
 */
#include "kernel/boolean/arrangement/MrtCoplanarPair.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/boolean/arrangement/MrtConstraint.h"
#include "kernel/boolean/arrangement/MrtIntersectionContext.h"
#include "kernel/boolean/arrangement/MrtConstructions.h"
#include "kernel/boolean/arrangement/MrtPlanarGraph.h"
#include "kernel/boolean/arrangement/MrtPredicates.h"

namespace {

using I128 = __int128;

int Orient(const MStlPoint& a, const MStlPoint& b, const MStlPoint& c, int u, int v)
{
    return MrtIntegerCross2D(a, b, c, u, v);
}

// Up to two constraint points on one edge, slot 0 nearer the edge's start.
struct Slots {
    mrt_constraint_point* p[2] = {nullptr, nullptr};
};

class CoplanarPair {
public:
    // Both triangles are projected along g0's axes, so that their signs can be compared even if g1
    // has a projection of its own.
    CoplanarPair(const MrtIntersectionContext& ctx, MrtPlanarGraph& g0, MrtPlanarGraph& g1)
        : m_ctx(ctx), m_g{&g0, &g1}, m_t{g0.GetTriangle(), g1.GetTriangle()}, m_u(g0.U()), m_v(g0.V())
    {
    }

    void Run()
    {
        Classify();
        for (int c = 0; c < 3; ++c) {
            for (int j = 0; j < 3; ++j)
                EdgePair(c, j);
        }
        Constraints(0);
        Constraints(1);
    }

private:
    const MStlPoint& V(int k, int i) const { return *m_t[k]->points[i % 3]; }

    void Classify()
    {
        for (int k = 0; k < 2; ++k)
            m_o[k] = Orient(V(k, 0), V(k, 1), V(k, 2), m_u, m_v);
        // m_sign[k][i][e]: vertex i of triangle k against edge e of the other triangle.
        for (int k = 0; k < 2; ++k) {
            const int other = 1 - k;
            for (int i = 0; i < 3; ++i) {
                int location = -1;
                for (int e = 0; e < 3; ++e) {
                    // Multiplying by the other triangle's orientation cancels its winding: -1 is
                    // the inner side of the edge, 0 its line, 1 the outer side.
                    const int s = -(Orient(V(other, e), V(other, e + 1), V(k, i), m_u, m_v) * m_o[other]);
                    m_sign[k][i][e] = s;
                    // The largest sign decides: -1, -1, -1 is strictly inside, -1, 0, -1 on the
                    // boundary, and a single 1 puts the corner outside.
                    location = std::max(location, s);
                }
                m_location[k][i] = location;
            }
        }
    }

    // Edge c of triangle 0 against edge j of triangle 1.
    void EdgePair(int c, int j)
    {
        const int f = m_sign[1][j][c] * m_sign[1][(j + 1) % 3][c];
        const int g = m_sign[0][c][j] * m_sign[0][(c + 1) % 3][j];
        // Each edge has its ends strictly on both sides of the other's line, so they cross at one
        // inner point.
        if (f == -1 && g == -1) {
            auto x = MrtEdgeEdgeIntersection2D(V(1, j), V(1, j + 1), *m_g[0], V(0, c), V(0, c + 1));
            if (!x)
                return;
            MrtRationalStlPoint* p = m_ctx.StorePoint(std::move(x));
            mrt_constraint_point* in0 = Find(0, p, c);
            mrt_constraint_point* in1 = Find(1, p, j);
            // The slots of an edge hold constraint points of the other triangle's graph, because
            // that is where its pieces will be entered; hence in1 goes to triangle 0 and in0 to
            // triangle 1.
            Place(0, c, in1);
            Place(1, j, in0);
            return;
        }
        // Both ends of one edge lie strictly on the same side of the other's line, so the edges do
        // not meet.
        if (f == 1 || g == 1)
            return;
        if (f == 0)
            VertexPoints(1, j, 0, c);
        if (g == 0)
            VertexPoints(0, c, 1, j);
    }

    // The ends of edge e of triangle k that lie strictly inside edge f of the other
    // triangle go into that edge's slots.
    void VertexPoints(int k, int e, int other, int f)
    {
        const MStlPoint& s = V(other, f);
        const MStlPoint& t = V(other, f + 1);
        const int m = ComparePositions(s, t);
        for (int i : {e, (e + 1) % 3}) {
            const MStlPoint& p = V(k, i);
            // Sign 0 puts p on the line, and the comparisons put it between the ends. With z from
            // 0 to 10, m is -1 and z = 4 passes both; p equal to s compares as 0 and is left out.
            if (m_sign[k][i][f] == 0 && ComparePositions(s, p) == m && ComparePositions(p, t) == m)
                Place(other, f, Find(k, m_ctx.GetVertexPoint(p), 3));
        }
    }

    static int ComparePositions(const MStlPoint& a, const MStlPoint& b)
    {
        // By z, then x, then y; plain comparisons, as this runs for every corner of every
        // coplanar pair.
        if (a.z != b.z)
            return a.z < b.z ? -1 : 1;
        if (a.x != b.x)
            return a.x < b.x ? -1 : 1;
        return (a.y > b.y) - (a.y < b.y);
    }

    mrt_constraint_point* Find(int k, MrtRationalStlPoint* p, int location)
    {
        bool created = false;
        mrt_constraint_point* cp = m_g[k]->FindOrAddPoint(p, &created);
        // A point the graph already holds keeps the location it has.
        if (created)
            cp->SetLocation(location);
        return cp;
    }

    // Into the slots of edge e of triangle k.
    void Place(int k, int e, mrt_constraint_point* cp)
    {
        Slots& s = m_slots[k][e];
        if (!s.p[0]) {
            s.p[0] = cp;
            return;
        }
        // A corner of the other triangle inside this edge is met through both edges that share it,
        // so the same point can arrive twice. An edge meets the other's boundary in two points at
        // most unless it runs along it, and then the corners inside it are at most two.
        if (s.p[1] || ComparePoints(*s.p[0]->point, *cp->point) == 0)
            return;
        s.p[1] = cp;
        const int along = ComparePositions(V(k, e), V(k, e + 1));
        // An edge that runs backwards in the point order has along = 1, so slots that compare as
        // -1 are swapped to follow the edge.
        if (ComparePoints(*s.p[0]->point, *s.p[1]->point) != along)
            std::swap(s.p[0], s.p[1]);
    }

    // The constraint point of vertex i of triangle k in the other graph.
    mrt_constraint_point* VertexIn(int k, int i)
    {
        int zeros = 0, edge = 3;
        for (int e = 0; e < 3; ++e) {
            if (m_sign[k][i][e] == 0) {
                ++zeros;
                edge = e;
            }
        }
        // Signs 0, -1, -1 place the corner inside edge 0. Two zeros mean it coincides with a
        // corner of the other triangle, which is inside no single edge and so gets 3, like a point
        // in the interior.
        return Find(1 - k, m_ctx.GetVertexPoint(V(k, i)), m_location[k][i] < 0 || zeros != 1 ? 3 : edge);
    }

    // The parts of triangle k's edges inside the other triangle, into the other's graph.
    void Constraints(int k)
    {
        MrtPlanarGraph& target = *m_g[1 - k];
        MrtPlanarGraph& source = *m_g[k];
        for (int j = 0; j < 3; ++j) {
            const int e = (j + 1) % 3;
            // The first point of a constraint is the earlier one in the point order.
            const bool forward = ComparePositions(V(k, j), V(k, e)) < 0;
            // A corner on the boundary counts as inside, so a piece can start or end there.
            const bool startIn = m_location[k][j] <= 0, endIn = m_location[k][e] <= 0;
            const Slots& s = m_slots[k][j];
            auto add = [&](mrt_constraint_point* a, mrt_constraint_point* b) {
                MrtAddCoplanarConstraint(a, b, target, source, j, forward);
            };
            // Both corners outside and two slots give the one piece between the slots; start
            // inside, end outside and one slot give the piece from the corner to the slot. One
            // slot with both corners outside is a mere touch and adds nothing.
            if (s.p[0]) {
                if (startIn)
                    add(VertexIn(k, j), s.p[0]);
                if (s.p[1]) {
                    add(s.p[0], s.p[1]);
                    if (endIn)
                        add(s.p[1], VertexIn(k, e));
                } else if (endIn) {
                    add(s.p[0], VertexIn(k, e));
                }
            } else if (startIn && endIn) {
                // Without slots the edge either lies wholly in the other triangle, as a convex
                // shape holding both ends holds all of it, or adds no constraint.
                add(VertexIn(k, j), VertexIn(k, e));
            }
        }
    }

    const MrtIntersectionContext& m_ctx;
    MrtPlanarGraph* m_g[2];
    MStlTriangle* m_t[2];
    int m_u, m_v;
    int m_o[2] = {0, 0};
    int m_sign[2][3][3] = {};
    int m_location[2][3] = {};
    Slots m_slots[2][3];
};

} // namespace

void MrtIntersectCoplanarPair(const MrtIntersectionContext& ctx, MrtPlanarGraph& g0, MrtPlanarGraph& g1)
{
    CoplanarPair(ctx, g0, g1).Run();
}

std::unique_ptr<MrtRationalStlRationalPoint> MrtEdgeEdgeIntersection2D(const MStlPoint& p1, const MStlPoint& p2,
                                                                       const MrtGraphPlane& g, const MStlPoint& q1,
                                                                       const MStlPoint& q2)
{
    const int u = g.U(), v = g.V();
    auto cross = [u, v](const MStlPoint& a0, const MStlPoint& a1, const MStlPoint& b0, const MStlPoint& b1) {
        // Differences are taken in 64 bits and products in 128, so 32-bit coordinates cannot
        // overflow here.
        const int64_t au = int64_t(MrtCoordinate(a1, u)) - MrtCoordinate(a0, u);
        const int64_t av = int64_t(MrtCoordinate(a1, v)) - MrtCoordinate(a0, v);
        const int64_t bu = int64_t(MrtCoordinate(b1, u)) - MrtCoordinate(b0, u);
        const int64_t bv = int64_t(MrtCoordinate(b1, v)) - MrtCoordinate(b0, v);
        return I128(au) * bv - I128(av) * bu;
    };
    // X = q1 + t (q2 - q1) with t = ((p1 - q1) x (p2 - p1)) / ((q2 - q1) x (p2 - p1)).
    const I128 d = cross(q1, q2, p1, p2);
    // Parallel edges have no single crossing point; the caller must expect null.
    if (d == 0)
        return nullptr;
    // Only the numerator of t; d stays the common denominator. For q from (0,0) to (4,0) and p
    // from (1,-1) to (1,1), d is 8 and t is 2, so the first coordinate is (0 * 8 + 2 * 4) / 8 = 1.
    const I128 t = cross(q1, p1, p1, p2);
    I128 num[3];
    // The third coordinate comes from the same t, which keeps the point on the line of q in space.
    for (int a = 0; a < 3; ++a)
        num[a] = I128(MrtCoordinate(q1, a)) * d + t * (int64_t(MrtCoordinate(q2, a)) - MrtCoordinate(q1, a));
    return MrtMakeRationalPoint(num[0], num[1], num[2], d);
}

void MrtAddCoplanarConstraint(mrt_constraint_point* a, mrt_constraint_point* b, MrtPlanarGraph& target,
                              MrtPlanarGraph& other, int edge, bool aFirst)
{
    auto c = std::make_unique<mrt_constraint>(aFirst ? a : b, aFirst ? b : a);
    // The index counts the edges of the generator's triangle, not those of the target's.
    c->edgeIndex = uint8_t(edge);
    c->coplanarMark = 1;
    c->generator = other.GetTriangle();
    target.GetConstraints().PushBack(c.release());
    MrtRecordCoplanarPartners(target, other);
}

// Entered both ways, so that a diagonal made in either graph can be copied into the other. A pair
// that yields no constraint is not recorded from here.
void MrtRecordCoplanarPartners(MrtPlanarGraph& x, MrtPlanarGraph& y)
{
    x.AddCoincidentGraph(&y);
    y.AddCoincidentGraph(&x);
}
