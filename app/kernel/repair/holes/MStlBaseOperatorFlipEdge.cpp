/*
 * Rebuilds pairs of neighbouring triangles on their other diagonal, taking candidate edges from an
 * ordered set, shortest first. For each edge, FlipEdges looks up the quad around it, asks the
 * mode's criterion, and replaces the pair if the answer is yes. A flip puts the new diagonal and
 * the quad's outer edges back into the set, so one change can lead to others nearby. Triangle
 * marks decide which edges are candidates, and a flip passes them on to the new pair. The set
 * holds points only, so triangles are looked up again for each attempt.
 */
#include "kernel/repair/holes/MStlBaseOperatorFlipEdge.h"
#include <algorithm>
#include <cmath>
#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/shapes/TriangleGeometricQuality.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"

namespace {

using V3 = MMPoint3d<double>;

V3 Pos(const MStlPoint* p)
{
    return {double(p->x), double(p->y), double(p->z)};
}

// Vectors shorter than 2^-26 come back unscaled, which avoids a division by zero; callers must
// accept a result that is not of unit length.
V3 UnitOrSelf(const V3& v)
{
    const double l = VectorLength(v);
    return l < 1.0 / 67108864.0 ? v : v / l;
}

double Area(const V3& a, const V3& b, const V3& c)
{
    return 0.5 * VectorLength(Cross(b - a, c - a));
}

// The bend of two triangles (a, b, c) and (a, c, d) a flip would make, computed from the
// corners, with the sign opposite to SignedBend's.
double NewBend(const V3& a, const V3& b, const V3& c, const V3& d)
{
    // Both normals follow the corner order, so the shared edge must run c to a in the first
    // triangle and a to c in the second. A ridge gives a negative angle: a (0,0,0), b (1,1,-1), c
    // (0,2,0), d (-1,1,-1) have perpendicular normals, and the middle of a-c lies above that of
    // b-d, so the result is -pi/2. A triangle without area gives 0.
    const V3 n1 = Cross(b - a, c - a);
    const V3 n2 = Cross(c - a, d - a);
    const double l = VectorLength(n1) * VectorLength(n2);
    const double angle = l > 0 ? std::acos(std::clamp(DotProduct(n1, n2) / l, -1.0, 1.0)) : 0.0;
    return DotProduct(n2, (a + c) * 0.5 - (b + d) * 0.5) > 0 ? -angle : angle;
}

// Triangle t's edge k runs from corner k to corner k + 1.
bool RunsFromTo(const MStlTriangle* t, const MStlPoint* a, const MStlPoint* b)
{
    const int k = t->CornerOf(a);
    return k >= 0 && t->points[(k + 1) % 3] == b;
}

} // namespace

// The pair's corner orders are (a, b, c) and (b, a, d); the flip and the bend test build their new
// triangles on this.
struct MStlBaseOperatorFlipEdge::Quad {
    MStlPoint* a = nullptr;
    MStlPoint* b = nullptr;
    MStlPoint* c = nullptr; // opposite corner of t1
    MStlPoint* d = nullptr; // opposite corner of t2
    MStlTriangle* t1 = nullptr; // runs a -> b
    MStlTriangle* t2 = nullptr; // runs b -> a
};

// Lengths are compared exactly. That is consistent because MakeKey gives the same length for both
// directions of an edge; a point must not move or change its index while a set holds it.
bool MStlBaseOperatorFlipEdge::EdgeKey::operator<(const EdgeKey& o) const
{
    if (length != o.length)
        return length < o.length;
    if (low->index != o.low->index)
        return low->index < o.low->index;
    return high->index < o.high->index;
}

MStlBaseOperatorFlipEdge::MStlBaseOperatorFlipEdge(MStlBase* mesh, const FlipEdgeParameters& parameters)
    : m_mesh(mesh), m_parameters(parameters)
{
}

bool MStlBaseOperatorFlipEdge::Run()
{
    if (!m_mesh)
        return false;
    FlipEdges(m_parameters.passes);
    return true;
}

bool MStlBaseOperatorFlipEdge::IsMarked(const MStlTriangle* t) const
{
    return t && t->IsMarked();
}

MStlBaseOperatorFlipEdge::EdgeKey MStlBaseOperatorFlipEdge::MakeKey(MStlPoint* a, MStlPoint* b) const
{
    EdgeKey k;
    // Ordering the ends by index gives p-q and q-p the same key, so the set holds an edge once.
    k.length = VectorLength(Pos(a) - Pos(b));
    const bool swap = b->index < a->index;
    k.low = swap ? b : a;
    k.high = swap ? a : b;
    return k;
}

bool MStlBaseOperatorFlipEdge::GetQuad(MStlPoint* a, MStlPoint* b, Quad& q) const
{
    q = Quad{};
    q.a = a;
    q.b = b;
    int forward = 0, backward = 0;
    // Either end's fan holds the triangles on the edge, so the shorter one is walked.
    MStlPoint* walk = a->fanCount <= b->fanCount ? a : b;
    MStlPoint* other = walk == a ? b : a;
    for (uint32_t i = 0; i < walk->fanCount; ++i) {
        MStlTriangle* t = walk->fan[i];
        if (t->CornerOf(other) < 0)
            continue;
        if (RunsFromTo(t, a, b)) {
            ++forward;
            q.t1 = t;
        } else if (RunsFromTo(t, b, a)) {
            ++backward;
            q.t2 = t;
        } else {
            return false;
        }
    }
    // A border edge counts 1 and 0, an edge with three triangles 2 and 1, and two triangles of
    // clashing orientation 2 and 0; none of these has a well-defined flip. The quad may be partly
    // filled on this exit, so callers must not read it after false.
    if (forward != 1 || backward != 1)
        return false;
    q.c = q.t1->GetOtherCorner(a, b);
    q.d = q.t2->GetOtherCorner(a, b);
    return q.c && q.d;
}

std::vector<MStlBaseOperatorFlipEdge::EdgeKey> MStlBaseOperatorFlipEdge::CollectCandidates() const
{
    std::set<EdgeKey> set;
    if (m_mesh)
        m_mesh->ForEachTriangle([&](MStlTriangle* t) {
            if (!IsMarked(t))
                return;
            for (int k = 0; k < 3; ++k) {
                MStlPoint* p = t->points[k];
                MStlPoint* q = t->points[(k + 1) % 3];
                MStlTriangle* other = FindOtherTriangleOnEdge(p, t, q);
                // An edge inside the patch is met from both of its triangles; the set drops the
                // second key.
                if (other && IsMarked(other))
                    set.insert(MakeKey(p, q));
            }
        });
    return {set.begin(), set.end()};
}

bool MStlBaseOperatorFlipEdge::FlipEdges(int32_t passes)
{
    const std::vector<EdgeKey> initial = CollectCandidates();
    std::set<EdgeKey> set(initial.begin(), initial.end());
    // A flipped edge returns as its diagonal, and modes 3 and 4 also flip on equal quality, so a
    // quad could turn back and forth forever. The limit ends this: one candidate and 3 passes
    // allow 3 attempts. Failed attempts count too, and zero passes flip nothing.
    const int64_t limit = int64_t(passes) * int64_t(set.size());
    m_attempts = 0;
    m_flips = 0;
    while (m_attempts < limit && !set.empty()) {
        const EdgeKey key = *set.begin();
        set.erase(set.begin());
        Quad q;
        EdgeKey diagonal;
        // Earlier flips may have replaced the triangles beside this edge since its key was stored,
        // hence the fresh lookup. The order matters: the criterion reads the quad, and the flip
        // takes its triangles out of the mesh.
        if (GetQuad(key.low, key.high, q) && FlipCriterion(q) && FlipOneEdge(q, diagonal)) {
            ++m_flips;
            set.insert(diagonal);
            // The outer edges now border different triangles, so an edge rejected earlier may pass
            // this time.
            InsertIfFlippable(set, q.c, q.a);
            InsertIfFlippable(set, q.a, q.d);
            InsertIfFlippable(set, q.d, q.b);
            InsertIfFlippable(set, q.b, q.c);
        }
        ++m_attempts;
    }
    return m_flips > 0;
}

void MStlBaseOperatorFlipEdge::InsertIfFlippable(std::set<EdgeKey>& set, MStlPoint* a, MStlPoint* b) const
{
    Quad q;
    if (GetQuad(a, b, q) && IsMarked(q.t1) && IsMarked(q.t2))
        set.insert(MakeKey(a, b));
}

bool MStlBaseOperatorFlipEdge::FlipOneEdge(const Quad& q, EdgeKey& diagonal)
{
    // A diagonal that is already an edge, or a quad folded onto one corner, would leave
    // a non-manifold or degenerate pair.
    if (q.c == q.d || FindOtherTriangleOnEdge(q.c, nullptr, q.d))
        return false;
    // Surface and marks are read while the old pair is still in the mesh. Both new triangles get
    // the surface of t1, even where t2 lay on another.
    MStlSurface* surface = SurfaceOfTriangle(q.t1);
    const bool marked = IsMarked(q.t1) && IsMarked(q.t2);
    m_mesh->RemoveTriangle(q.t1);
    m_mesh->RemoveTriangle(q.t2);
    // These corner orders keep the direction of the four outer edges (a to d, d to b, b to c, c to
    // a) and run the diagonal once each way, so the orientation still agrees with the neighbours.
    MStlTriangle* n1 = m_mesh->AddTriangle(q.a, q.d, q.c, surface);
    MStlTriangle* n2 = m_mesh->AddTriangle(q.b, q.c, q.d, surface);
    if (marked) {
        if (n1)
            n1->Mark();
        if (n2)
            n2->Mark();
    }
    diagonal = MakeKey(q.c, q.d);
    return true;
}

double MStlBaseOperatorFlipEdge::TriangleQuality(int kind, const double pa[3], const double pb[3], const double pc[3])
{
    return kind == 1 || kind == 4 ? TriangleGeometricQuality(kind, pa, pb, pc) : 0.0;
}

bool MStlBaseOperatorFlipEdge::FlipCriterion(const Quad& q) const
{
    const V3 n1{q.t1->normal[0], q.t1->normal[1], q.t1->normal[2]};
    const V3 n2{q.t2->normal[0], q.t2->normal[1], q.t2->normal[2]};
    // The clamp keeps rounding from pushing the product outside the range of acos, and the negated
    // comparison also rejects NaN. The angle must be strictly below maxAngle, so its default of 0
    // lets no edge through in any mode.
    if (!(std::acos(std::clamp(DotProduct(n1, n2), -1.0, 1.0)) < m_parameters.maxAngle))
        return false;
    const V3 A = Pos(q.a), B = Pos(q.b), C = Pos(q.c), D = Pos(q.d);
    switch (m_parameters.mode) {
    case 0:
        // Strictly shorter, so a quad with equal diagonals stays as it is.
        return VectorLength(C - D) < VectorLength(A - B);
    case 1: {
        double p[4][3];
        const V3* in[4] = {&A, &B, &C, &D};
        for (int i = 0; i < 4; ++i) {
            const double xyz[3] = {in[i]->x, in[i]->y, in[i]->z};
            if (m_projection)
                m_projection->Apply(xyz, p[i]);
            else
                std::copy(xyz, xyz + 3, p[i]);
        }
        // Strictly inside the circle through u, v, w.
        auto inside = [](const double* u, const double* v, const double* w, const double* x) {
            // The determinant's sign depends on the turning direction of u, v, w, so it is read
            // against orient. For (0,0), (4,0), (0,4), the point (1,1) gives 96 and is inside,
            // while (4,4) lies on the circle, gives 0 and does not cause a flip. Collinear corners
            // have no circle.
            const double orient = (v[0] - u[0]) * (w[1] - u[1]) - (v[1] - u[1]) * (w[0] - u[0]);
            if (orient == 0)
                return false;
            const double ax = u[0] - x[0], ay = u[1] - x[1], bx = v[0] - x[0], by = v[1] - x[1];
            const double cx = w[0] - x[0], cy = w[1] - x[1];
            const double det = (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
                               (cx * cx + cy * cy) * (ax * by - bx * ay);
            return orient > 0 ? det > 0 : det < 0;
        };
        // The Delaunay test: the edge goes when an opposite corner lies inside the circle
        // through the other triangle.
        return inside(p[0], p[1], p[2], p[3]) || inside(p[1], p[0], p[3], p[2]);
    }
    case 2:
        return BendCriterion(q);
    case 3:
    case 4: {
        const int kind = m_parameters.mode == 3 ? 4 : 1;
        const double a[3] = {A.x, A.y, A.z}, b[3] = {B.x, B.y, B.z}, c[3] = {C.x, C.y, C.z}, d[3] = {D.x, D.y, D.z};
        // The worse triangle of each pair decides, so one good triangle cannot make up for a
        // sliver.
        return std::min(TriangleQuality(kind, a, c, d), TriangleQuality(kind, b, d, c)) >=
               std::min(TriangleQuality(kind, a, c, b), TriangleQuality(kind, a, b, d));
    }
    case 5: {
        if (!m_parameters.useDirection)
            return false;
        const V3 dir{m_parameters.direction[0], m_parameters.direction[1], m_parameters.direction[2]};
        // The direction's length scales both sides alike, so it need not be a unit vector here,
        // unlike in mode 6, where the projection depends on it.
        return std::fabs(DotProduct(dir, UnitOrSelf(C - D))) > std::fabs(DotProduct(dir, UnitOrSelf(A - B)));
    }
    case 6: {
        if (!m_parameters.useDirection)
            return false;
        const V3 dir = UnitOrSelf({m_parameters.direction[0], m_parameters.direction[1], m_parameters.direction[2]});
        auto flat = [&](const V3& p) { return p - dir * DotProduct(p, dir); };
        const V3 a = flat(A), b = flat(B), c = flat(C), d = flat(D);
        return Area(c, d, a) + Area(c, d, b) > Area(a, b, c) + Area(a, b, d);
    }
    default:
        return false;
    }
}

bool MStlBaseOperatorFlipEdge::BendCriterion(const Quad& q) const
{
    const double t = m_parameters.bendTolerance;
    if (!IsMarked(q.t1) || !IsMarked(q.t2))
        return false;
    const V3 A = Pos(q.a), B = Pos(q.b), C = Pos(q.c), D = Pos(q.d);
    // Where along A->B the line C-D passes nearest.
    const V3 d1 = B - A, d2 = D - C, r = A - C;
    const double a11 = DotProduct(d1, d1), a22 = DotProduct(d2, d2), a12 = DotProduct(d1, d2);
    const double denominator = a11 * a22 - a12 * a12;
    if (denominator <= 0)
        return false;
    // The fraction of A-B at which line C-D passes nearest; crossings close to an end are refused.
    // With A (0,0,0), B (10,0,0), C (2,5,0), D (2,-5,0) it is 0.2 and passes; with C and D at x =
    // 0.5 it is 0.05 and fails.
    const double s = (a12 * DotProduct(d2, r) - DotProduct(d1, r) * a22) / denominator;
    if (!(s >= 0.1 && s < 0.9))
        return false;

    const double beta0 = SignedBend(q.t1, q.t2);
    if (std::fabs(beta0) < t)
        return false;

    // The outer edges with the quad triangle they border before and after the flip.
    struct Outer {
        MStlPoint* u;
        MStlPoint* v;
        MStlTriangle* before;
        int after; // 0: (A, D, C), 1: (B, C, D)
    };
    const Outer outer[4] = {{q.a, q.c, q.t1, 0}, {q.a, q.d, q.t2, 0}, {q.b, q.c, q.t1, 1}, {q.b, q.d, q.t2, 1}};
    const MStlPoint* newTriangles[2][3] = {{q.a, q.d, q.c}, {q.b, q.c, q.d}};
    double beta[4], gamma[4];
    for (int k = 0; k < 4; ++k) {
        Quad side;
        // Each outer edge needs a marked triangle on its far side, so a quad at the rim of the
        // patch is never flipped in this mode.
        if (!GetQuad(outer[k].u, outer[k].v, side))
            return false;
        MStlTriangle* far = side.t1 == outer[k].before ? side.t2 : side.t1;
        if (!IsMarked(far))
            return false;
        beta[k] = SignedBend(outer[k].before, far);
        // The new quad triangle as (a, b, c) with the shared edge running c -> a.
        const MStlPoint* const* n = newTriangles[outer[k].after];
        // Finds the corner where the shared edge starts. For edge a-c in (A, D, C) that is e = 2,
        // so NewBend gets A, D, C and the far corner.
        int e = 0;
        while (e < 3 && !((n[e] == outer[k].u || n[e] == outer[k].v) &&
                          (n[(e + 1) % 3] == outer[k].u || n[(e + 1) % 3] == outer[k].v)))
            ++e;
        if (e == 3)
            return false;
        const MStlPoint* x = far->GetOtherCorner(outer[k].u, outer[k].v);
        if (!x)
            return false;
        gamma[k] = NewBend(Pos(n[(e + 1) % 3]), Pos(n[(e + 2) % 3]), Pos(n[e]), Pos(x));
    }
    // The five old bends already turn one way beyond the tolerance, so the surface is evenly
    // curved here and stays. Old and new bends have opposite sign conventions, so signs are
    // compared only within beta or within gamma.
    const bool allUp = beta0 > t && std::all_of(beta, beta + 4, [t](double b) { return b > t; });
    const bool allDown = beta0 < -t && std::all_of(beta, beta + 4, [t](double b) { return b < -t; });
    if (allUp || allDown)
        return false;

    const double gamma0 = NewBend(C, A, D, B);
    const bool newUp = gamma0 > t && std::all_of(gamma, gamma + 4, [t](double g) { return g > t; });
    const bool newBelow = gamma0 < t && std::all_of(gamma, gamma + 4, [t](double g) { return g < t; });
    if (newUp || newBelow)
        return true;

    // Only the outer bends are held to bendLimit, not the one across the new diagonal.
    if (!std::all_of(gamma, gamma + 4, [this](double g) { return std::fabs(g) <= m_parameters.bendLimit; }))
        return false;
    const double oldArea = Area(A, B, C) + Area(B, A, D);
    const double newArea = Area(A, D, C) + Area(B, C, D);
    if (!(oldArea > 0))
        return false;
    double oldMax = 0, newMax = 0;
    int nOld = 0, nNew = 0;
    for (int k = 0; k < 4; ++k) {
        oldMax = std::max(oldMax, std::fabs(beta[k]));
        newMax = std::max(newMax, std::fabs(gamma[k]));
        // Counts the outer edges that bend the same way as the middle one or are nearly flat, from
        // 0 to 4.
        nOld += beta[k] * beta0 > 0 || std::fabs(beta[k]) < t;
        nNew += gamma[k] * gamma0 > 0 || std::fabs(gamma[k]) < t;
    }
    // With this flag set, no quad that gets this far is flipped.
    if (m_parameters.skipAreaTest)
        return false;
    const double ratio = std::fabs(oldArea - newArea) / oldArea;
    // An area change from 1000 to 1002 is a ratio of 0.002: too much for the first rule, but the
    // second still accepts it if no fewer edges agree and the sharpest outer bend drops, say from
    // 0.3 to 0.2. A shrinking area passes either area check.
    return ((ratio < 0.0007 || oldArea > newArea) && nOld < nNew) ||
           ((ratio < 0.003 || oldArea > newArea) && nNew >= nOld && oldMax > newMax);
}
