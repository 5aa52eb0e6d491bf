#include "kernel/boolean/operator/MrtZeroTrianglesRemover.h"

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/boolean/arrangement/MrtPredicates.h"

namespace {

bool StrictlyBetweenOrEqual(int32_t r, int32_t a, int32_t b)
{
    if (a == b)
        return r == a;
    return a < b ? (a < r && r < b) : (b < r && r < a);
}

bool SameCoordinates(const MStlPoint* a, const MStlPoint* b)
{
    return a->x == b->x && a->y == b->y && a->z == b->z;
}

// The position of r along the edge from a (a monotone measure: the largest coordinate span).
int64_t AlongEdge(const MStlPoint* r, const MStlPoint* a, const MStlPoint* b)
{
    const int64_t d[3] = {int64_t(b->x) - a->x, int64_t(b->y) - a->y, int64_t(b->z) - a->z};
    const int64_t e[3] = {int64_t(r->x) - a->x, int64_t(r->y) - a->y, int64_t(r->z) - a->z};
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if ((d[k] < 0 ? -d[k] : d[k]) > (d[axis] < 0 ? -d[axis] : d[axis]))
            axis = k;
    return d[axis] < 0 ? -e[axis] : e[axis];
}

struct EdgePoint {
    int edge;
    int64_t along;
    MStlPoint* point;
};

// The corners of zero-area triangles, ordered by x, one per position.
class CandidatePoints {
public:
    void Add(MStlPoint* p) { m_points.push_back(p); }
    void Settle()
    {
        std::sort(m_points.begin(), m_points.end(), [](const MStlPoint* a, const MStlPoint* b) {
            if (a->x != b->x)
                return a->x < b->x;
            if (a->y != b->y)
                return a->y < b->y;
            return a->z < b->z;
        });
        m_points.erase(std::unique(m_points.begin(), m_points.end(), SameCoordinates), m_points.end());
        for (const MStlPoint* p : m_points) {
            m_box[0] = std::min(m_box[0], p->y);
            m_box[1] = std::max(m_box[1], p->y);
            m_box[2] = std::min(m_box[2], p->z);
            m_box[3] = std::max(m_box[3], p->z);
        }
    }
    bool Empty() const { return m_points.empty(); }

    // Every candidate strictly inside the edge from a to b.
    template <class F>
    void VisitInside(const MStlPoint* a, const MStlPoint* b, F&& f) const
    {
        const int32_t y0 = std::min(a->y, b->y), y1 = std::max(a->y, b->y);
        const int32_t z0 = std::min(a->z, b->z), z1 = std::max(a->z, b->z);
        if (y1 < m_box[0] || y0 > m_box[1] || z1 < m_box[2] || z0 > m_box[3])
            return;
        const int32_t x0 = std::min(a->x, b->x), x1 = std::max(a->x, b->x);
        auto it = std::lower_bound(m_points.begin(), m_points.end(), x0,
                                   [](const MStlPoint* p, int32_t x) { return p->x < x; });
        for (; it != m_points.end() && (*it)->x <= x1; ++it)
            if (MrtIsStrictlyInsideSegment(*it, a, b))
                f(*it);
    }

private:
    std::vector<MStlPoint*> m_points;
    int32_t m_box[4] = {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN}; // y and z ranges
};

using Piece = std::array<MStlPoint*, 3>;

// Triangulates the triangle (corners in order) with the given points strictly inside its
// edges, without zero-area pieces and keeping its orientation. Corner `apex` is the corner
// opposite the edge whose points are fanned last; the two chains from the apex are zipped.
void Triangulate(MStlPoint* const corners[3], std::vector<EdgePoint>& inside, std::vector<Piece>& out)
{
    // Chains of points per edge, ordered from the edge's first corner.
    std::vector<MStlPoint*> chain[3];
    std::sort(inside.begin(), inside.end(), [](const EdgePoint& a, const EdgePoint& b) {
        return a.edge != b.edge ? a.edge < b.edge : a.along < b.along;
    });
    for (const EdgePoint& e : inside)
        chain[e.edge].push_back(e.point);
    // The apex faces the edge with the most points; its fan is the cheapest part.
    int far = 0;
    for (int k = 1; k < 3; ++k)
        if (chain[k].size() > chain[far].size())
            far = k;
    const int apex = (far + 2) % 3;
    MStlPoint* A = corners[apex];
    MStlPoint* B = corners[(apex + 1) % 3];
    MStlPoint* C = corners[(apex + 2) % 3];
    // X runs A -> B along the boundary, Y runs A -> C against it, Z runs B -> C.
    std::vector<MStlPoint*> X{A}, Y{A}, Z{B};
    for (MStlPoint* p : chain[apex])
        X.push_back(p);
    X.push_back(B);
    const std::vector<MStlPoint*>& ca = chain[(apex + 2) % 3];
    for (auto it = ca.rbegin(); it != ca.rend(); ++it)
        Y.push_back(*it);
    Y.push_back(C);
    for (MStlPoint* p : chain[far])
        Z.push_back(p);
    Z.push_back(C);

    auto squared = [](const MStlPoint* a, const MStlPoint* b) {
        const double d[3] = {double(a->x) - b->x, double(a->y) - b->y, double(a->z) - b->z};
        return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    };
    // The ear at A first, then the zip: each piece has two points on one side line and its
    // third on the other, away from A, so none is degenerate.
    size_t p = 1, q = 1;
    MStlPoint* lastApex = A;
    if (!(p == X.size() - 1 && q == Y.size() - 1))
        out.push_back({Y[1], A, X[1]});
    while (p < X.size() - 1 || q < Y.size() - 1) {
        bool advanceX;
        if (p == X.size() - 1)
            advanceX = false;
        else if (q == Y.size() - 1)
            advanceX = true;
        else
            advanceX = squared(X[p + 1], Y[q]) <= squared(Y[q + 1], X[p]);
        const bool final = (advanceX ? p + 1 == X.size() - 1 && q == Y.size() - 1
                                     : q + 1 == Y.size() - 1 && p == X.size() - 1);
        if (advanceX) {
            if (final)
                lastApex = X[p];
            else
                out.push_back({X[p], X[p + 1], Y[q]});
            ++p;
        } else {
            if (final)
                lastApex = Y[q];
            else
                out.push_back({Y[q + 1], Y[q], X[p]});
            ++q;
        }
    }
    // The piece holding B and C becomes a fan from its apex over Z.
    for (size_t m = 0; m + 1 < Z.size(); ++m)
            out.push_back({lastApex, Z[m], Z[m + 1]});
}

} // namespace

bool MrtIsStrictlyInsideSegment(const MStlPoint* r, const MStlPoint* a, const MStlPoint* b)
{
    if (!StrictlyBetweenOrEqual(r->x, a->x, b->x) || !StrictlyBetweenOrEqual(r->y, a->y, b->y) ||
        !StrictlyBetweenOrEqual(r->z, a->z, b->z))
        return false;
    // All three equal on every axis would make r one of the ends.
    if (SameCoordinates(r, a) || SameCoordinates(r, b))
        return false;
    return MrtCollinear(a, b, r);
}

MrtZeroTrianglesResult RemoveZeroTrianglesExact(MStlBase* mesh)
{
    MrtZeroTrianglesResult result;
    if (!mesh)
        return result;
    std::vector<MStlTriangle*> zero, others;
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        (MrtCollinear(t->points[0], t->points[1], t->points[2]) ? zero : others).push_back(t);
    });
    if (zero.empty())
        return result;
    CandidatePoints candidates;
    for (MStlTriangle* t : zero)
        for (MStlPoint* p : t->points)
            candidates.Add(p);
    candidates.Settle();

    // Decide every split before editing: the search reads the triangles as they were.
    struct Split {
        MStlTriangle* triangle;
        std::vector<EdgePoint> inside;
    };
    std::vector<Split> splits;
    std::vector<EdgePoint> inside;
    for (MStlTriangle* t : others) {
        inside.clear();
        for (int k = 0; k < 3; ++k) {
            const MStlPoint* a = t->points[k];
            const MStlPoint* b = t->points[(k + 1) % 3];
            candidates.VisitInside(a, b, [&](MStlPoint* r) { inside.push_back({k, AlongEdge(r, a, b), r}); });
        }
        if (!inside.empty())
            splits.push_back({t, inside});
    }

    std::vector<Piece> pieces;
    for (Split& s : splits) {
        MStlTriangle* t = s.triangle;
        MStlPoint* const corners[3] = {t->points[0], t->points[1], t->points[2]};
        pieces.clear();
        Triangulate(corners, s.inside, pieces);
        MStlSurface* surface = SurfaceOfTriangle(t);
        std::vector<MStlTriangle*> made;
        made.reserve(pieces.size());
        bool complete = true;
        for (const Piece& p : pieces) {
            MStlTriangle* n = mesh->AddTriangle(p[0], p[1], p[2], surface);
            if (!n) {
                complete = false;
                break;
            }
            made.push_back(n);
        }
        if (!complete) {
            // Two corner objects at one position: the triangle stays as it was.
            for (MStlTriangle* n : made)
                mesh->RemoveTriangle(n);
            continue;
        }
        for (MStlTriangle* n : made) {
            CopyDerivedTriangleAttributes(t, n);
            NotifyTriangleDerived(mesh, n, t);
        }
        mesh->RemoveTriangle(t);
        ++result.split;
    }
    for (MStlTriangle* t : zero)
        mesh->RemoveTriangle(t);
    result.removed = uint32_t(zero.size());
    mesh->Update(0xffff);
    return result;
}
