/*
 * Answers two questions about a point and a triangle in the plane: how far apart they are, with
 * the corner weights of the closest point, and whether the triangle contains the point. Both work
 * for either winding and keep no state. They treat a triangle of almost no area apart from the
 * rest: the distance gives it up with DBL_MAX, while the containment test falls back to positions
 * along a line.
 */
#include "kernel/geometry/trees/M2DTriangleTree.h"
#include <cmath>

namespace MeshQueries {

namespace {
inline double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }
} // namespace

// The corners arrive in the order v0, v2, v1, but the weights are stored in the order v0, v1, v2.
// The weights may be null.
double SquaredDistanceToTriangle(const double p[2], const double v0[2], const double v2[2], const double v1[2],
                                 double* weights)
{
    const double e0[2] = {v1[0] - v0[0], v1[1] - v0[1]};
    const double e1[2] = {v2[0] - v0[0], v2[1] - v0[1]};
    const double cross = Cross(e0[0], e0[1], e1[0], e1[1]);
    // This compares the square of twice the area. The negated form also catches NaN, and DBL_MAX
    // lets a search for the minimum pass over the triangle.
    if (!(cross * cross >= UV_TREE_EPSILON)) {
        if (weights) {
            weights[0] = 1.0;
            weights[1] = weights[2] = 0.0;
        }
        return DBL_MAX;
    }
    // Closest point v0 + s e0 + t e1: the minimum of the quadratic in (s, t), clamped into
    // the triangle by the region around it in which the free minimum lies.
    const double d0[2] = {v0[0] - p[0], v0[1] - p[1]};
    const double a = e0[0] * e0[0] + e0[1] * e0[1];
    const double b = e0[0] * e1[0] + e0[1] * e1[1];
    const double c = e1[0] * e1[0] + e1[1] * e1[1];
    const double d = e0[0] * d0[0] + e0[1] * d0[1];
    const double e = e1[0] * d0[0] + e1[1] * d0[1];
    const double det = a * c - b * b;
    // Until the division by det further down, s and t are only numerators. As det is positive
    // here, their signs and their sum against det are enough to pick the region.
    double s = b * e - c * d;
    double t = b * d - a * e;
    auto clampEdge = [](double numerator, double denominator) {
        // numerator / denominator limited to [0, 1].
        return numerator <= 0 ? 0.0 : numerator >= denominator ? 1.0 : numerator / denominator;
    };
    if (s + t <= det) {
        if (s < 0) {
            if (t < 0) {
                // Beyond corner v0, a negative d means the distance shrinks along e0, so the
                // closest point is on that edge. Otherwise the other edge is tried, and its clamp
                // gives v0 when e is not negative either.
                if (d < 0) {
                    t = 0;
                    s = clampEdge(-d, a);
                } else {
                    s = 0;
                    t = clampEdge(-e, c);
                }
            } else {
                s = 0;
                t = clampEdge(-e, c);
            }
        } else if (t < 0) {
            t = 0;
            s = clampEdge(-d, a);
        } else {
            s /= det;
            t /= det;
        }
    } else if (s < 0) {
        // Beyond corner v2, a larger tmp1 means that moving from v2 towards v1 brings the point
        // closer; otherwise the answer lies on the edge from v0 to v2. The branch for negative t
        // mirrors this at v1.
        const double tmp0 = b + d, tmp1 = c + e;
        if (tmp1 > tmp0) {
            s = clampEdge(tmp1 - tmp0, a - 2 * b + c);
            t = 1 - s;
        } else {
            s = 0;
            t = clampEdge(-e, c);
        }
    } else if (t < 0) {
        const double tmp0 = b + e, tmp1 = a + d;
        if (tmp1 > tmp0) {
            t = clampEdge(tmp1 - tmp0, a - 2 * b + c);
            s = 1 - t;
        } else {
            t = 0;
            s = clampEdge(-d, a);
        }
    } else {
        // The denominator is the squared length of the edge v1 to v2. For v0 = (0,0), v1 = (1,0),
        // v2 = (0,1) and p = (1,1) this gives s = 1 / 2 and t = 1 / 2, and a squared distance of
        // 0.5.
        s = clampEdge(c + e - b - d, a - 2 * b + c);
        t = 1 - s;
    }
    const double q[2] = {v0[0] + s * e0[0] + t * e1[0] - p[0], v0[1] + s * e0[1] + t * e1[1] - p[1]};
    if (weights) {
        weights[0] = 1 - s - t;
        weights[1] = s;
        weights[2] = t;
    }
    return q[0] * q[0] + q[1] * q[1];
}

bool TriangleContainsPoint(const double p0[2], const double p1[2], const double p2[2], const double q[2])
{
    // Each value is twice the signed area of q with one edge. Equal signs mean inside for one
    // winding or the other, and a zero puts q on an edge line, which does not exclude it.
    const double c0 = Cross(p1[0] - p0[0], p1[1] - p0[1], q[0] - p0[0], q[1] - p0[1]);
    const double c1 = Cross(p2[0] - p1[0], p2[1] - p1[1], q[0] - p1[0], q[1] - p1[1]);
    const double c2 = Cross(p0[0] - p2[0], p0[1] - p2[1], q[0] - p2[0], q[1] - p2[1]);
    if (std::abs(c0) < UV_TREE_EPSILON && std::abs(c1) < UV_TREE_EPSILON && std::abs(c2) < UV_TREE_EPSILON) {
        // A degenerate triangle with q on its line: inside unless q lies beyond all corners.
        if (p0[0] == p1[0] && p0[1] == p1[1] && p0[0] == p2[0] && p0[1] == p2[1])
            return q[0] == p0[0] && q[1] == p0[1];
        // The product is negative when q lies between the two corners and positive outside them.
        // With corners at 0, 2 and 5 on a line, q = 6 gives 24, 6 and 4 and is outside; q = 1
        // gives -1, -4 and 4 and is inside.
        auto dot = [q](const double* a, const double* b) {
            return (q[0] - a[0]) * (q[0] - b[0]) + (q[1] - a[1]) * (q[1] - b[1]);
        };
        const double d01 = dot(p0, p1), d02 = dot(p0, p2), d12 = dot(p1, p2);
        const bool allPositive = d01 > 0 && d02 > 0 && d12 > 0;
        const bool allNegative = d01 < 0 && d02 < 0 && d12 < 0;
        return !(allPositive || allNegative);
    }
    return (c0 >= 0 && c1 >= 0 && c2 >= 0) || (c0 <= 0 && c1 <= 0 && c2 <= 0);
}

} // namespace MeshQueries
