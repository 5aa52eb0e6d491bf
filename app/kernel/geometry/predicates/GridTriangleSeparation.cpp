#include "kernel/geometry/predicates/GridTriangleSeparation.h"

#include <cmath>
#include <utility>

namespace {

// Compared by coordinates: std::array's operator== goes to memcmp here.
bool Same(const GridPosition& p, const GridPosition& q)
{
    return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
}

// The clear sides of plane p of the corners of o, but for corner `skip` (-1 for none), into
// s: 1 when all lie clearly on one side, 2 when clearly on both, 0 when one is unclear.
int Sides(const GridSidePlane& p, const GridPosition o[3], int skip, int s[3])
{
    int sign = 0;
    bool both = false;
    for (int k = 0; k < 3; ++k) {
        if (k == skip)
            continue;
        s[k] = GridClearSide(p, o[k]);
        if (s[k] == 0)
            return 0;
        both |= sign != 0 && s[k] != sign;
        sign = s[k];
    }
    return both ? 2 : 1;
}

// The corner whose side differs from the other two's.
int Lone(const int s[3])
{
    return s[0] == s[1] ? 2 : s[0] == s[2] ? 1 : 0;
}

} // namespace

GridSidePlane GridPlaneOf(const GridPosition t[3])
{
    double u[3], v[3];
    GridSidePlane p;
    for (int k = 0; k < 3; ++k) {
        p.origin[k] = t[0][k];
        u[k] = double(t[1][k]) - t[0][k];
        v[k] = double(t[2][k]) - t[0][k];
    }
    for (int k = 0; k < 3; ++k) {
        const int i = (k + 1) % 3, j = (k + 2) % 3;
        p.normal[k] = u[i] * v[j] - u[j] * v[i];
        p.spread[k] = std::fabs(u[i] * v[j]) + std::fabs(u[j] * v[i]);
    }
    return p;
}

// Differences of positions within +-2^30 are exact; the products and sums round by far less
// than this share of the terms' magnitudes.
int GridClearSide(const GridSidePlane& p, const GridPosition& d)
{
    constexpr double kBound = 4e-15;
    double det = 0, magnitude = 0;
    for (int k = 0; k < 3; ++k) {
        const double w = double(d[k]) - p.origin[k];
        det += w * p.normal[k];
        magnitude += std::fabs(w) * p.spread[k];
    }
    return det > kBound * magnitude ? 1 : det < -kBound * magnitude ? -1 : 0;
}

bool GridTrianglesClearlyApart(const GridPosition a[3], const GridSidePlane& pa, const GridPosition b[3],
                               const GridSidePlane& pb)
{
    int sharedA = -1, sharedB = -1, shared = 0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (Same(a[i], b[j])) {
                sharedA = i;
                sharedB = j;
                ++shared;
                break;
            }
        }
    }
    if (shared > 2)
        return false;
    if (shared == 2) {
        // Across a common edge: they overlap only when the far corner of b lies in a's plane.
        for (int j = 0; j < 3; ++j) {
            if (!Same(b[j], a[0]) && !Same(b[j], a[1]) && !Same(b[j], a[2]))
                return GridClearSide(pa, b[j]) != 0;
        }
        return false;
    }
    // The corners of one that it does not share clearly on one side of the other's plane.
    int sb[3], sa[3];
    const int ofB = Sides(pa, b, sharedB, sb);
    if (ofB == 1)
        return true;
    const int ofA = Sides(pb, a, sharedA, sa);
    if (ofA == 1)
        return true;
    if (ofB == 0 || ofA == 0)
        return false;
    // Each crosses the other's plane: each meets the line the planes have in common in a
    // segment, and the two meet where those segments do.
    if (shared == 1) {
        // Both segments start at the common corner v. a's runs into a's angle at v, to the
        // side of line v-a1 where a2 lies; b's ends at the point of edge b1-b2 in a's plane.
        // The plane through v, a1 and b1 cuts a's plane in line v-a1, and that point lies
        // between b1 (in it) and b2, so on b2's side of it: the two run the same way, and
        // overlap, only when b2 and a2 lie on one side of that plane.
        const GridPosition& v = a[sharedA];
        const GridPosition& a1 = a[(sharedA + 1) % 3];
        const GridPosition& a2 = a[(sharedA + 2) % 3];
        const GridPosition& b1 = b[(sharedB + 1) % 3];
        const GridPosition& b2 = b[(sharedB + 2) % 3];
        const int end = GridClearOrientation(v, a1, b1, b2), far = GridClearOrientation(v, a1, b1, a2);
        return end != 0 && far != 0 && end != far;
    }
    // With p1 and p2 the corners alone on their side of the other's plane, each turned to
    // the positive side, the segments overlap only when neither of the two orientations
    // below is positive.
    const int i = Lone(sa), j = Lone(sb);
    const GridPosition& p1 = a[i];
    const GridPosition* q1 = &a[(i + 1) % 3];
    const GridPosition* r1 = &a[(i + 2) % 3];
    const GridPosition& p2 = b[j];
    const GridPosition* q2 = &b[(j + 1) % 3];
    const GridPosition* r2 = &b[(j + 2) % 3];
    if (sa[i] < 0)
        std::swap(q2, r2);
    if (sb[j] < 0)
        std::swap(q1, r1);
    return GridClearOrientation(p1, *q1, p2, *q2) > 0 || GridClearOrientation(p1, *r1, *r2, p2) > 0;
}
