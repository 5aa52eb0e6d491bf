/*
 * Measures squared distances from a point to a segment and to a triangle, and gives the place on
 * the triangle where the minimum lies. The triangle case writes its points as B + s(V1 - B) + t(V2
 * - B) and minimises the squared distance as a quadratic in s and t. Where the free minimum falls
 * outside the triangle, the signs of s, t and s + t select the edge or corner to use. Triangles
 * that are almost a line go to the segment functions instead.
 */
#include "kernel/geometry/predicates/PointTriangleDistance.h"

#include "kernel/geometry/VectorMath.h"

// Returns the parameter before clamping, so a value outside 0..1 tells that out is an end point.
// With a = (0, 0, 0), c = (2, 0, 0) and p = (5, 1, 0) it returns 2.5 and out is c.
double GetClosestPointOnSegment(const MMPoint3d<double>& p, const MMPoint3d<double>& a, const MMPoint3d<double>& c,
                                MMPoint3d<double>& out)
{
    const double u = SegmentParameter(p, a, c);
    if (u <= 0.0)
        out = a;
    else if (u >= 1.0)
        out = c;
    else
        out = a + (c - a) * u;
    return u;
}

// The measured point is the middle argument here, but the first one in GetClosestPointOnSegment.
double GetPointSegmentDistance2(const MMPoint3d<double>& a, const MMPoint3d<double>& p, const MMPoint3d<double>& c)
{
    MMPoint3d<double> x;
    GetClosestPointOnSegment(p, a, c, x);
    return VectorLength2(p - x);
}

namespace {
// A triangle whose corners lie (nearly) on one line: the nearest of its edges.
double DegenerateDistance2(const MMPoint3d<double>& b, const MMPoint3d<double>& p, const MMPoint3d<double>& v1,
                           const MMPoint3d<double>& v2, double& s, double& t)
{
    const double dBV2 = GetPointSegmentDistance2(b, p, v2);
    const double dBV1 = GetPointSegmentDistance2(b, p, v1);
    const double dV1V2 = GetPointSegmentDistance2(v1, p, v2);
    MMPoint3d<double> x;
    // An edge from B must be strictly nearer to win; ties fall through to V1-V2 at the end.
    if (dBV2 < dBV1 && dBV2 < dV1V2) {
        GetClosestPointOnSegment(p, b, v2, x);
        s = 0.0;
        // Taken from the clamped point x and not from p, which keeps the weight within the edge.
        t = SegmentParameter(x, b, v2);
        return dBV2;
    }
    if (dBV1 < dV1V2) {
        GetClosestPointOnSegment(p, b, v1, x);
        s = SegmentParameter(x, b, v1);
        t = 0.0;
        return dBV1;
    }
    GetClosestPointOnSegment(p, v1, v2, x);
    // The two parameters run in opposite directions and add up to 1, so B gets no weight.
    s = SegmentParameter(x, v2, v1);
    t = SegmentParameter(x, v1, v2);
    return dV1V2;
}
} // namespace

// The quadratic is a·s² + 2b·st + c·t² + 2d·s + 2e·t + f. The weights belong to B, V1 and V2 in
// that order, sum to 1, and may be skipped by passing null.
double GetPointTriangleDistance2(const MMPoint3d<double>& B, const MMPoint3d<double>& P, const MMPoint3d<double>& V1,
                                 const MMPoint3d<double>& V2, double* weights)
{
    const MMPoint3d<double> e0 = V1 - B, e1 = V2 - B, D = B - P;
    const double a = DotProduct(e0, e0), b = DotProduct(e0, e1), c = DotProduct(e1, e1);
    const double d = DotProduct(e0, D), e = DotProduct(e1, D), f = DotProduct(D, D);
    double s = 0.0, t = 0.0, dist2 = 0.0;

    // s from d along the edge B-V1 (t = 0).
    auto alongE0 = [&]() {
        t = 0.0;
        // The slope at B is 2d, so a non-negative d means that leaving B along this edge brings no
        // gain.
        if (d >= 0.0) {
            s = 0.0;
            dist2 = f;
        } else if (-d >= a) {
            s = 1.0;
            dist2 = a + 2.0 * d + f;
        } else {
            // a is positive here, since 0 < -d < a. With this s, a·s² equals -d·s, which shortens
            // the quadratic to d·s + f.
            s = -d / a;
            dist2 = d * s + f;
        }
    };
    // t from e along the edge B-V2 (s = 0).
    auto alongE1 = [&]() {
        s = 0.0;
        if (e >= 0.0) {
            t = 0.0;
            dist2 = f;
        } else if (-e >= c) {
            t = 1.0;
            dist2 = c + 2.0 * e + f;
        } else {
            t = -e / c;
            dist2 = e * t + f;
        }
    };
    // Full evaluation of the quadratic; s and t must hold their final values first.
    auto inside = [&]() { dist2 = s * (a * s + b * t + 2.0 * d) + t * (b * s + c * t + 2.0 * e) + f; };

    // The squared cross product is also the determinant used below, so this keeps the divisions by
    // det away from zero.
    if (VectorLength2(Cross(e0, e1)) < geo::kZeroLength) {
        dist2 = DegenerateDistance2(B, P, V1, V2, s, t);
    } else {
        const double det = std::fabs(a * c - b * b);
        // s and t stay multiplied by det until the inner case divides them, so the region tests
        // need no division. For B at the origin, V1 = (1, 0, 0), V2 = (0, 1, 0) and P = (0.25,
        // 0.25, 1), det is 1, s and t are 0.25 and the squared distance is 1.
        s = b * e - c * d;
        t = b * d - a * e;
        if (s + t <= det) {
            if (s < 0.0) {
                // Beyond corner B either edge may be nearest. A negative d picks B-V1; otherwise
                // B-V2 is used, which also covers B itself.
                if (t < 0.0 && d < 0.0) {
                    t = 0.0;
                    if (a <= -d) {
                        s = 1.0;
                        dist2 = a + 2.0 * d + f;
                    } else {
                        s = -d / a;
                        dist2 = d * s + f;
                    }
                } else {
                    alongE1();
                }
            } else if (t < 0.0) {
                alongE0();
            } else {
                s /= det;
                t /= det;
                inside();
            }
        } else {
            // Squared length of the edge V1-V2. On it t = 1 - s, and the minimum lies at s = n /
            // q.
            const double q = a - 2.0 * b + c;
            if (s < 0.0) {
                // Beyond corner V2: this test chooses between the edge V1-V2 and the edge B-V2.
                if (c + e > b + d) {
                    const double n = (c + e) - (b + d);
                    if (n >= q) {
                        s = 1.0;
                        t = 0.0;
                        dist2 = a + 2.0 * d + f;
                    } else {
                        s = n / q;
                        t = 1.0 - s;
                        inside();
                    }
                } else if (c + e <= 0.0) {
                    s = 0.0;
                    t = 1.0;
                    dist2 = c + 2.0 * e + f;
                } else {
                    alongE1();
                }
            } else if (t < 0.0) {
                // Mirror of the case above for corner V1, with s and t changing places.
                if (a + d > b + e) {
                    const double n = (a + d) - (b + e);
                    if (n >= q) {
                        t = 1.0;
                        s = 0.0;
                        dist2 = c + 2.0 * e + f;
                    } else {
                        t = n / q;
                        s = 1.0 - t;
                        inside();
                    }
                } else if (a + d <= 0.0) {
                    t = 0.0;
                    s = 1.0;
                    dist2 = a + 2.0 * d + f;
                } else {
                    alongE0();
                }
            } else {
                // Only the edge V1-V2 can be nearest here; n <= 0 clamps to V2 and n >= q to V1.
                const double n = (c + e) - (b + d);
                if (n <= 0.0) {
                    s = 0.0;
                    t = 1.0;
                    dist2 = c + 2.0 * e + f;
                } else if (n >= q) {
                    s = 1.0;
                    t = 0.0;
                    dist2 = a + 2.0 * d + f;
                } else {
                    s = n / q;
                    t = 1.0 - s;
                    inside();
                }
            }
        }
    }
    if (weights) {
        weights[0] = 1.0 - s - t;
        weights[1] = s;
        weights[2] = t;
    }
    // Rounding can push the quadratic slightly below zero when the point lies on the triangle.
    return dist2 < 0.0 ? 0.0 : dist2;
}
