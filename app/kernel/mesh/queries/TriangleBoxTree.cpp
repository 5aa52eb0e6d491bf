/*
 * Finds the triangle nearest a point and the first one a ray hits, and measures the exact distance
 * between two triangles. Construction appends the triangles, builds the hierarchy and drops its
 * box cache; queries then only read the tree. A query sorts a node's children by distance or ray
 * entry and carries one bound by reference through the recursion, so a find in one subtree prunes
 * those visited later. Boxes steer the descent, while leaves decide on the real corners. The pair
 * functions at the end need no tree.
 */
#include "kernel/mesh/queries/TriangleBoxTree.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/geometry/predicates/ClosestPointOnTriangle.h"
#include "kernel/geometry/predicates/PointTriangleDistance.h"
#include "kernel/geometry/VectorMath.h"

// State of one cast. The direction is unit length, and maxT drops to each accepted hit, which
// shortens the ray for the rest of the descent.
struct TriangleBoxTree::RayQuery {
    MMPoint3d<double> origin;
    MMPoint3d<double> direction;
    double maxT = DBL_MAX;
};

namespace {

MMPoint3d<double> Corner(const MStlTriangle& t, int k)
{
    const MStlPoint* p = t.points[k];
    return {double(p->x), double(p->y), double(p->z)};
}

// Smallest and largest corner coordinate on axis `a`.
void CornerRange(const MStlTriangle& t, int a, int32_t& lo, int32_t& hi)
{
    // The axis is an offset from x, so MStlPoint must hold x, y and z next to each other in that
    // order.
    lo = hi = (&t.points[0]->x)[a];
    for (int k = 1; k < 3; ++k) {
        const int32_t v = (&t.points[k]->x)[a];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

int32_t Saturate(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Zero inside the box. With x and y both 0..10, a point at x 13, y -4 and z in range gives 9 + 16
// = 25. Nothing in the box is nearer, so a node can be skipped on this value.
double BoxDistance2(const int32_t box[6], const MMPoint3d<double>& p)
{
    double d2 = 0.0;
    for (int a = 0; a < 3; ++a) {
        const double lo = box[2 * a], hi = box[2 * a + 1], v = p[a];
        const double d = v < lo ? lo - v : (v > hi ? v - hi : 0.0);
        d2 += d * d;
    }
    return d2;
}

// Liang-Barsky clip of [t0, t1] against one face.
bool Clip(double denom, double numer, double& t0, double& t1)
{
    // Keeps the t with denom * t >= numer: a positive denom raises t0, a negative one lowers t1,
    // and an emptied interval returns false. With [0, 10], denom 2 and numer 6 the interval
    // becomes [3, 10].
    if (denom > 0.0) {
        if (numer > denom * t1)
            return false;
        if (numer > denom * t0)
            t0 = numer / denom;
        return true;
    }
    if (denom < 0.0) {
        if (numer > denom * t0)
            return false;
        if (numer > denom * t1)
            t1 = numer / denom;
        return true;
    }
    // The ray runs parallel to this face, so the origin itself must lie on the inner side, give or
    // take kZeroLength.
    return numer <= geo::kZeroLength;
}

} // namespace

// Children fill the array from the front, so the first null ends the count. Swapping on strictly
// smaller keys turns keys 5, 2, 2 into the order 1, 2, 0.
int trianglebox_detail::SortChildren(const BoxTreeCore::Node* const children[3], const double keys[3], int order[3])
{
    int n = 0;
    while (n < 3 && children[n])
        ++n;
    for (int i = 0; i < n; ++i)
        order[i] = i;
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && keys[order[j]] < keys[order[j - 1]]; --j)
            std::swap(order[j], order[j - 1]);
    return n;
}

TriangleBoxTree::TriangleBoxTree(MStlBase& mesh, bool parallel, bool precomputeBoxes, unsigned leafSize)
    : BoxTree(&ComputeTriangleBoxOf, parallel, precomputeBoxes, leafSize)
{
    Reserve(mesh.CountTriangles());
    mesh.ForEachTriangle([this](MStlTriangle* t) { Append(t); });
    Finish();
}

void TriangleBoxTree::Finish()
{
    Build();
    DropBoxCache();
}

// The margin gives a flat triangle a box with thickness: corners all at z 0 span -1..1.
TriangleBoxTree::TriangleBox TriangleBoxTree::ComputeTriangleBox(const MStlTriangle& t)
{
    TriangleBox b;
    for (int a = 0; a < 3; ++a) {
        int32_t lo, hi;
        CornerRange(t, a, lo, hi);
        // The margin saturates at the ends of the coordinate range.
        b.v[2 * a] = Saturate(int64_t(lo) - 1);
        b.v[2 * a + 1] = Saturate(int64_t(hi) + 1);
    }
    return b;
}

void TriangleBoxTree::FindNearest(const MMPoint3d<double>& point, double& limit2, MStlTriangle*& result) const
{
    result = nullptr;
    if (const Node* root = GetRoot())
        Nearest(root, point, limit2, result);
}

void TriangleBoxTree::Nearest(const Node* node, const MMPoint3d<double>& p, double& limit2,
                              MStlTriangle*& result) const
{
    if (node->IsLeaf()) {
        for (uint32_t i = node->m_begin; i < node->m_end; ++i) {
            MStlTriangle* t = GetTriangle(i);
            const double d2 = GetPointTriangleDistance2(Corner(*t, 0), p, Corner(*t, 1), Corner(*t, 2), nullptr);
            // The finite test drops NaN and infinite distances. Equality counts, so a triangle
            // exactly at the limit is accepted and a later one at the same distance replaces an
            // earlier one.
            if (std::isfinite(d2) && d2 <= limit2) {
                limit2 = d2;
                result = t;
            }
        }
        return;
    }
    double keys[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    for (int k = 0; k < 3 && node->m_children[k]; ++k)
        keys[k] = BoxDistance2(node->m_children[k]->m_box, p);
    int order[3];
    const int n = trianglebox_detail::SortChildren(node->m_children, keys, order);
    for (int k = 0; k < n; ++k) {
        const double d2 = keys[order[k]];
        // Compared afresh because earlier children may have lowered the bound. With keys 0, 4 and
        // 25 and a find at 9 in the first child, the second is still entered and the third is not.
        if (std::isfinite(d2) && d2 <= limit2)
            Nearest(node->m_children[order[k]], p, limit2, result);
    }
}

// Solves for the plane first, then tests the hit with undivided barycentric values. Triangle
// (0,0,0), (4,0,0), (0,4,0) and a ray from (1,1,5) along -z: n is (0,0,16), d is -16, t is 5, u
// and v are 4 each, and 8 <= 16 makes it a hit.
bool TriangleBoxTree::IntersectRayTriangle(const MStlTriangle& triangle, const MMPoint3d<double>& origin,
                                           const MMPoint3d<double>& dir, double maxT, double& t)
{
    const MMPoint3d<double> v0 = Corner(triangle, 0);
    const MMPoint3d<double> e0 = Corner(triangle, 1) - v0, e1 = Corner(triangle, 2) - v0;
    const MMPoint3d<double> n = Cross(e0, e1);
    const double d = DotProduct(dir, n);
    if (!(std::fabs(d) > geo::kZeroLength))
        return false;
    const MMPoint3d<double> q = origin - v0;
    const double hitT = -DotProduct(q, n) / d;
    // A plane behind the origin drops out, and so does a hit at exactly maxT: of two triangles at
    // the same t the one tested first stays.
    if (!(hitT >= 0.0) || hitT >= maxT)
        return false;
    // Barycentric numerators of V1 and V2 over the denominator -d; the sign folded in.
    const double sign = d < 0.0 ? 1.0 : -1.0;
    const double u = sign * DotProduct(q, Cross(dir, e1));
    if (u < 0.0)
        return false;
    const double v = sign * DotProduct(dir, Cross(q, e0));
    if (v < 0.0 || u + v > std::fabs(d))
        return false;
    t = hitT;
    return true;
}

// Clips [0, maxT] against two faces per axis, relative to the box centre. For x 10..20, origin 0
// and direction +x, o is -15 and half is 5; the first clip sets t0 to 10, the second t1 to 20, so
// the entry is 10.
double TriangleBoxTree::RayBoxEntry(const int32_t box[6], const MMPoint3d<double>& origin,
                                    const MMPoint3d<double>& dir, double maxT)
{
    double t0 = 0.0, t1 = maxT;
    for (int a = 0; a < 3; ++a) {
        const double lo = box[2 * a], hi = box[2 * a + 1];
        const double centre = (lo + hi) * 0.5, half = (hi - lo) * 0.5;
        if (half < 0.0)
            return DBL_MAX;
        const double o = origin[a] - centre, d = dir[a];
        if (!Clip(d, -o - half, t0, t1) || !Clip(-d, o - half, t0, t1))
            return DBL_MAX;
    }
    return t0 < maxT ? t0 : DBL_MAX;
}

bool TriangleBoxTree::FindFirstHit(const MMPoint3d<double>& origin, const MMPoint3d<double>& direction,
                                   RayHit& hit) const
{
    hit = RayHit();
    RayQuery query;
    query.origin = origin;
    query.direction = direction;
    const Node* root = GetRoot();
    if (!NormalizeVector(query.direction) || !root)
        return false;
    if (RayBoxEntry(root->m_box, query.origin, query.direction, query.maxT) == DBL_MAX)
        return false;
    Cast(root, query, hit);
    if (!hit.triangle)
        return false;
    hit.point = origin + query.direction * hit.t;
    return true;
}

void TriangleBoxTree::Cast(const Node* node, RayQuery& query, RayHit& hit) const
{
    if (node->IsLeaf()) {
        for (uint32_t i = node->m_begin; i < node->m_end; ++i) {
            double t;
            if (IntersectRayTriangle(*GetTriangle(i), query.origin, query.direction, query.maxT, t)) {
                query.maxT = t;
                hit.triangle = GetTriangle(i);
                hit.t = t;
            }
        }
        return;
    }
    double keys[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    for (int k = 0; k < 3 && node->m_children[k]; ++k)
        keys[k] = RayBoxEntry(node->m_children[k]->m_box, query.origin, query.direction, query.maxT);
    int order[3];
    const int n = trianglebox_detail::SortChildren(node->m_children, keys, order);
    for (int k = 0; k < n; ++k) {
        const double entry = keys[order[k]];
        // The keys date from before the loop, while an earlier child may have lowered maxT. A
        // missed box has the key DBL_MAX, which is never below maxT.
        if (entry < query.maxT)
            Cast(node->m_children[order[k]], query, hit);
    }
}

void TriangleBoxTree::TriangleQueryBox(const MStlTriangle& triangle, double box[6])
{
    for (int a = 0; a < 3; ++a) {
        int32_t lo, hi;
        CornerRange(triangle, a, lo, hi);
        box[2 * a] = lo;
        box[2 * a + 1] = hi;
    }
}

// Gaps of 3 on x and 4 on y with an overlap on z give 25. This is a lower bound for whatever the
// boxes enclose, which SearchNode relies on to skip subtrees.
double BoxSquaredDistance(const double queryBox[6], const double nodeBox[6])
{
    double d2 = 0.0;
    for (int a = 0; a < 3; ++a) {
        const double qlo = queryBox[2 * a], qhi = queryBox[2 * a + 1];
        const double nlo = nodeBox[2 * a], nhi = nodeBox[2 * a + 1];
        const double gap = nhi < qlo ? qlo - nhi : (nlo > qhi ? nlo - qhi : 0.0);
        d2 += gap * gap;
    }
    return d2;
}

double BoxSquaredDistance(const double queryBox[6], const int32_t nodeBox[6])
{
    const double box[6] = {double(nodeBox[0]), double(nodeBox[1]), double(nodeBox[2]),
                           double(nodeBox[3]), double(nodeBox[4]), double(nodeBox[5])};
    return BoxSquaredDistance(queryBox, box);
}

bool SegmentCrossesTriangle(const MMPoint3d<double> p[3], const MMPoint3d<double>& n, const MMPoint3d<double>& s,
                            const MMPoint3d<double>& e, MMPoint3d<double>& crossing)
{
    const MMPoint3d<double> d = e - s;
    const double l = DotProduct(d, n);
    if (!(std::fabs(l) > geo::kZeroLength))
        return false;
    const double t = DotProduct(p[0] - s, n) / l;
    if (!(t >= 0.0 && t <= 1.0))
        return false;
    const MMPoint3d<double> x = s + d * t;
    const double w0 = DotProduct(n, Cross(p[1] - p[0], x - p[0]));
    const double w1 = DotProduct(n, Cross(p[2] - p[1], x - p[1]));
    const double w2 = DotProduct(n, Cross(p[0] - p[2], x - p[2]));
    // The products tell on which side of each edge x lies. Either common sign will do, so n may
    // point to either side of the triangle; a zero means an edge or corner and fails.
    if (!((w0 > 0.0 && w1 > 0.0 && w2 > 0.0) || (w0 < 0.0 && w1 < 0.0 && w2 < 0.0)))
        return false;
    crossing = x;
    return true;
}

namespace {

// Corners of `own` against the triangle `other`; the points go to (onOwn, onOther). True
// when a corner pair is provably the closest of the two triangles, which ends the search.
bool VertexToTriangle(const MMPoint3d<double> own[3], const MMPoint3d<double> other[3],
                      const MMPoint3d<double>& otherNormal, double& best, MMPoint3d<double>& onOwn,
                      MMPoint3d<double>& onOther)
{
    for (int k = 0; k < 3; ++k) {
        const MMPoint3d<double>& v = own[k];
        MMPoint3d<double> c, direction = otherNormal;
        int region = 0;
        const double d2 = ClosestPointOnTriangle(other, otherNormal, v, c, region, direction);
        if (d2 < best) {
            best = d2;
            onOwn = v;
            onOther = c;
        }
        const MMPoint3d<double> toC = c - v;
        // Passing means `own` lies wholly on or behind the plane through v square to toC, while c
        // being closest keeps `other` beyond the parallel plane through c. With v at z 3 straight
        // above c at z 0, remaining corners at z 5 and 3 end the search; one at z 1 does not.
        if (DotProduct(own[(k + 1) % 3] - v, toC) <= 0.0 && DotProduct(own[(k + 2) % 3] - v, toC) <= 0.0)
            return true;
    }
    return false;
}

MMPoint3d<double> CornerOf(const MStlTriangle& t, int k)
{
    const MStlPoint* p = t.points[k];
    return {double(p->x), double(p->y), double(p->z)};
}

} // namespace

double ClosestPointsOfTriangles(const MMPoint3d<double> a[3], const MMPoint3d<double>& normalA,
                                const MMPoint3d<double> b[3], const MMPoint3d<double>& normalB,
                                MMPoint3d<double>& pointOnA, MMPoint3d<double>& pointOnB)
{
    // Crossings come first because the distances measured below can all be positive when one
    // triangle pierces the other. Triangles that merely touch at an edge or corner fall through to
    // the distance search.
    for (int i = 1; i <= 3; ++i) {
        MMPoint3d<double> x;
        if (SegmentCrossesTriangle(a, normalA, b[i - 1], b[i % 3], x)
            || SegmentCrossesTriangle(b, normalB, a[i - 1], a[i % 3], x)) {
            pointOnA = x;
            pointOnB = x;
            return 0.0;
        }
    }
    double best = DBL_MAX;
    // `best` carries over to the second call, where the roles and therefore the two output points
    // are swapped.
    if (VertexToTriangle(a, b, normalB, best, pointOnA, pointOnB)
        || VertexToTriangle(b, a, normalA, best, pointOnB, pointOnA))
        return best;
    for (int i = 1; i <= 3; ++i) {
        const MMPoint3d<double>& a0 = a[i - 1];
        const MMPoint3d<double>& a1 = a[i % 3];
        for (int j = 1; j <= 3; ++j) {
            const MMPoint3d<double>& b0 = b[j - 1];
            const MMPoint3d<double>& b1 = b[j % 3];
            double s = 0.0, t = 0.0;
            SegmentClosestParameters(b0, t, a0, s, a1, b1);
            // A closest parameter at an end involves a corner, which the corner tests above
            // already cover. NaN parameters are skipped too.
            if (!(s > 0.0 && s < 1.0 && t > 0.0 && t < 1.0))
                continue;
            const MMPoint3d<double> pa = a0 + (a1 - a0) * s, pb = b0 + (b1 - b0) * t;
            const double d2 = VectorLength2(pb - pa);
            if (d2 < best) {
                best = d2;
                pointOnA = pa;
                pointOnB = pb;
            }
        }
    }
    return best;
}

double TriangleDistance(const MStlTriangle* t, const MStlTriangle* c, MMPoint3d<double>* pointOnT,
                        MMPoint3d<double>* pointOnC)
{
    if (!t || !c)
        return 0.0;
    const MMPoint3d<double> a[3] = {CornerOf(*t, 0), CornerOf(*t, 1), CornerOf(*t, 2)};
    const MMPoint3d<double> b[3] = {CornerOf(*c, 0), CornerOf(*c, 1), CornerOf(*c, 2)};
    const MMPoint3d<double> na{t->normal[0], t->normal[1], t->normal[2]};
    const MMPoint3d<double> nb{c->normal[0], c->normal[1], c->normal[2]};
    MMPoint3d<double> pa, pb;
    const double d2 = ClosestPointsOfTriangles(a, na, b, nb, pa, pb);
    if (pointOnT)
        *pointOnT = pa;
    if (pointOnC)
        *pointOnC = pb;
    return d2;
}
