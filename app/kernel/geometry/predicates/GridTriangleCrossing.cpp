#include "kernel/geometry/predicates/GridTriangleCrossing.h"

#include <cmath>

namespace {

int Sign(__int128 v)
{
    return (v > 0) - (v < 0);
}

// Products of three coordinate differences (2^31 each) stay below 2^96.
__int128 Determinant(const GridPosition& a, const GridPosition& b, const GridPosition& c, const GridPosition& d)
{
    __int128 u[3], v[3], w[3];
    for (int k = 0; k < 3; ++k) {
        u[k] = int64_t(b[k]) - a[k];
        v[k] = int64_t(c[k]) - a[k];
        w[k] = int64_t(d[k]) - a[k];
    }
    return w[0] * (u[1] * v[2] - u[2] * v[1]) + w[1] * (u[2] * v[0] - u[0] * v[2]) +
           w[2] * (u[0] * v[1] - u[1] * v[0]);
}

// The differences are exact in doubles, and the rounding of the products and sums stays
// below this share of the sum of the terms' magnitudes; only a nearly flat determinant goes
// to the integers.
constexpr double kOrientationBound = 1e-15;

// The axis a triangle's plane is projected along: its normal's largest component, so that the
// projection keeps the triangle's area.
int DroppedAxis(const GridPosition t[3])
{
    __int128 n[3];
    const __int128 e[2][3] = {{int64_t(t[1][0]) - t[0][0], int64_t(t[1][1]) - t[0][1], int64_t(t[1][2]) - t[0][2]},
                              {int64_t(t[2][0]) - t[0][0], int64_t(t[2][1]) - t[0][1], int64_t(t[2][2]) - t[0][2]}};
    n[0] = e[0][1] * e[1][2] - e[0][2] * e[1][1];
    n[1] = e[0][2] * e[1][0] - e[0][0] * e[1][2];
    n[2] = e[0][0] * e[1][1] - e[0][1] * e[1][0];
    for (__int128& c : n)
        c = c < 0 ? -c : c;
    return n[0] >= n[1] && n[0] >= n[2] ? 0 : n[1] >= n[2] ? 1 : 2;
}

// The turn of a, b, c in the plane of axes u, v.
int Turn(const GridPosition& a, const GridPosition& b, const GridPosition& c, int u, int v)
{
    return Sign(__int128(int64_t(b[u]) - a[u]) * (int64_t(c[v]) - a[v]) -
                __int128(int64_t(b[v]) - a[v]) * (int64_t(c[u]) - a[u]));
}

// q on the closed segment a-b, the three collinear in the plane of u, v.
bool Between(const GridPosition& a, const GridPosition& b, const GridPosition& q, int u, int v)
{
    for (int k : {u, v}) {
        if (q[k] < (a[k] < b[k] ? a[k] : b[k]) || q[k] > (a[k] < b[k] ? b[k] : a[k]))
            return false;
    }
    return true;
}

bool SegmentsMeet(const GridPosition& a, const GridPosition& b, const GridPosition& c, const GridPosition& d, int u,
                  int v)
{
    const int d1 = Turn(a, b, c, u, v), d2 = Turn(a, b, d, u, v), d3 = Turn(c, d, a, u, v), d4 = Turn(c, d, b, u, v);
    if (d1 * d2 < 0 && d3 * d4 < 0)
        return true;
    return (d1 == 0 && Between(a, b, c, u, v)) || (d2 == 0 && Between(a, b, d, u, v)) ||
           (d3 == 0 && Between(c, d, a, u, v)) || (d4 == 0 && Between(c, d, b, u, v));
}

bool InsideTriangle(const GridPosition& p, const GridPosition t[3], int u, int v)
{
    const int s0 = Turn(t[0], t[1], p, u, v), s1 = Turn(t[1], t[2], p, u, v), s2 = Turn(t[2], t[0], p, u, v);
    return !((s0 > 0 || s1 > 0 || s2 > 0) && (s0 < 0 || s1 < 0 || s2 < 0));
}

} // namespace

int GridClearOrientation(const GridPosition& a, const GridPosition& b, const GridPosition& c, const GridPosition& d)
{
    double u[3], v[3], w[3];
    for (int k = 0; k < 3; ++k) {
        u[k] = double(b[k]) - a[k];
        v[k] = double(c[k]) - a[k];
        w[k] = double(d[k]) - a[k];
    }
    const double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
    const double det = w[0] * x + w[1] * y + w[2] * z;
    const double magnitude = std::fabs(w[0]) * (std::fabs(u[1] * v[2]) + std::fabs(u[2] * v[1])) +
                             std::fabs(w[1]) * (std::fabs(u[2] * v[0]) + std::fabs(u[0] * v[2])) +
                             std::fabs(w[2]) * (std::fabs(u[0] * v[1]) + std::fabs(u[1] * v[0]));
    return det > kOrientationBound * magnitude ? 1 : det < -kOrientationBound * magnitude ? -1 : 0;
}

int GridOrientation(const GridPosition& a, const GridPosition& b, const GridPosition& c, const GridPosition& d)
{
    if (const int s = GridClearOrientation(a, b, c, d))
        return s;
    return Sign(Determinant(a, b, c, d));
}

bool GridSegmentMeetsTriangle(const GridPosition& p, const GridPosition& q, const GridPosition t[3])
{
    const int op = GridOrientation(t[0], t[1], t[2], p), oq = GridOrientation(t[0], t[1], t[2], q);
    if (op * oq > 0)
        return false;
    if (op == 0 && oq == 0) {
        // In the triangle's plane: an end inside it, or the segment across an edge.
        const int w = DroppedAxis(t), u = (w + 1) % 3, v = (w + 2) % 3;
        if (InsideTriangle(p, t, u, v) || InsideTriangle(q, t, u, v))
            return true;
        for (int k = 0; k < 3; ++k) {
            if (SegmentsMeet(p, q, t[k], t[(k + 1) % 3], u, v))
                return true;
        }
        return false;
    }
    // The segment reaches the plane: the line through it passes through the closed triangle
    // when the triangle's edges do not wind round it both ways.
    const int s0 = GridOrientation(p, q, t[0], t[1]), s1 = GridOrientation(p, q, t[1], t[2]),
              s2 = GridOrientation(p, q, t[2], t[0]);
    return !((s0 > 0 || s1 > 0 || s2 > 0) && (s0 < 0 || s1 < 0 || s2 < 0));
}

bool GridTrianglesCross(const GridPosition a[3], const GridPosition b[3])
{
    int sharedA[3], sharedB[3], shared = 0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (a[i][0] == b[j][0] && a[i][1] == b[j][1] && a[i][2] == b[j][2]) {
                // A repeated corner (outside the contract) must not run past the arrays.
                if (shared == 3)
                    return true;
                sharedA[shared] = i;
                sharedB[shared] = j;
                ++shared;
                break;
            }
        }
    }
    // Where the corners of one that are not shared lie strictly on one side of the other's
    // plane, the two meet in the shared corners at most.
    if (shared < 2) {
        for (int side = 0; side < 2; ++side) {
            const GridPosition* t = side ? b : a;
            const GridPosition* o = side ? a : b;
            const int* mine = side ? sharedA : sharedB;
            int sign = 0;
            bool apart = true;
            for (int k = 0; k < 3 && apart; ++k) {
                if (shared == 1 && k == mine[0])
                    continue;
                const int s = GridOrientation(t[0], t[1], t[2], o[k]);
                apart = s != 0 && (sign == 0 || s == sign);
                sign = s;
            }
            if (apart)
                return false;
        }
    }
    switch (shared) {
    case 0:
        // Two convex pieces meet only where an edge of one meets the other.
        for (int k = 0; k < 3; ++k) {
            if (GridSegmentMeetsTriangle(a[k], a[(k + 1) % 3], b) || GridSegmentMeetsTriangle(b[k], b[(k + 1) % 3], a))
                return true;
        }
        return false;
    case 1: {
        // Beyond the common corner the two meet only where the edge opposite it in one meets
        // the other.
        const int i = sharedA[0], j = sharedB[0];
        return GridSegmentMeetsTriangle(a[(i + 1) % 3], a[(i + 2) % 3], b) ||
               GridSegmentMeetsTriangle(b[(j + 1) % 3], b[(j + 2) % 3], a);
    }
    case 2: {
        // Across a common edge they overlap only when they lie in one plane on one side of it.
        const GridPosition& x = a[sharedA[0]];
        const GridPosition& y = a[sharedA[1]];
        const GridPosition& p = a[3 - sharedA[0] - sharedA[1]];
        const GridPosition& q = b[3 - sharedB[0] - sharedB[1]];
        if (GridOrientation(x, y, p, q) != 0)
            return false;
        const int w = DroppedAxis(a), u = (w + 1) % 3, v = (w + 2) % 3;
        return Turn(x, y, p, u, v) == Turn(x, y, q, u, v);
    }
    default:
        return true;
    }
}
