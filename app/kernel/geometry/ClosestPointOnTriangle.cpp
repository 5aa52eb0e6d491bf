/*
 * Finds the point of a triangle nearest to q and returns the squared distance, together with the
 * face, edge or corner that holds it and a direction on the side of n. The query is first
 * projected along n onto the plane; if it lands inside the triangle, that is the answer. Otherwise
 * the three edges compete through OfferSegment for the smallest distance. The normal n must have
 * unit length, because the projection does not divide by its length.
 */
#include "kernel/geometry/predicates/ClosestPointOnTriangle.h"

#include <cmath>
#include "kernel/geometry/VectorMath.h"

namespace {
struct Candidate {
    MMPoint3d<double> point;
    int region = 0;
    // Starting at infinity lets the first finite offer win.
    double d2 = INFINITY;
};

// The segment a-b as a candidate: its interior, or the nearer end.
void OfferSegment(const MMPoint3d<double>& q, const MMPoint3d<double>& a, const MMPoint3d<double>& b, int regionA,
                  int regionB, int regionEdge, Candidate& best)
{
    const MMPoint3d<double> e = b - a;
    const double len2 = DotProduct(e, e);
    // The parameter u runs from 0 at a to 1 at b. For a = (0,0,0), b = (4,0,0) and q = (1,2,0) it
    // is 4 / 16 = 0.25, giving the point (1,0,0) and a squared distance of 4. An edge of zero
    // length yields 0 and so counts as its end a.
    const double u = len2 > 0 ? DotProduct(q - a, e) / len2 : 0.0;
    Candidate c;
    if (u <= 0) {
        c.point = a;
        c.region = regionA;
    } else if (u >= 1) {
        c.point = b;
        c.region = regionB;
    } else {
        c.point = a + e * u;
        c.region = regionEdge;
    }
    c.d2 = VectorLength2(q - c.point);
    // On a tie the earlier offer stays. A corner carries the same region from either of its edges.
    if (c.d2 < best.d2)
        best = c;
}
} // namespace

double ClosestPointOnTriangle(const MMPoint3d<double> c[3], const MMPoint3d<double>& n, const MMPoint3d<double>& q,
                              MMPoint3d<double>& closest, int& region, MMPoint3d<double>& direction)
{
    direction = n;
    const MMPoint3d<double> e1 = c[1] - c[0], e2 = c[2] - c[0];
    const MMPoint3d<double> projected = q - n * DotProduct(q - c[0], n);
    // s, t along e1, e2, solved in the plane where the triangle's area shows largest.
    const MMPoint3d<double> area = Cross(e1, e2);
    // The determinant in solve equals the area component picked here, so choosing the largest one
    // avoids dividing by a value near zero when the triangle stands on edge.
    const double ax = std::fabs(area.x), ay = std::fabs(area.y), az = std::fabs(area.z);
    const MMPoint3d<double> d = projected - c[0];
    // A triangle without area leaves both at -1, fails the inside test and is handled by its
    // edges.
    double s = -1, t = -1;
    auto solve = [&](double e1i, double e1j, double e2i, double e2j, double di, double dj) {
        const double det = e1i * e2j - e1j * e2i;
        if (det != 0) {
            s = (di * e2j - dj * e2i) / det;
            t = (e1i * dj - e1j * di) / det;
        }
    };
    if (az >= ax && az >= ay)
        solve(e1.x, e1.y, e2.x, e2.y, d.x, d.y);
    else if (ay >= ax)
        solve(e1.z, e1.x, e2.z, e2.x, d.z, d.x);
    else
        solve(e1.y, e1.z, e2.y, e2.z, d.y, d.z);
    if (s >= 0 && t >= 0 && s + t <= 1) {
        closest = projected;
        region = TRIANGLE_REGION_FACE;
        return VectorLength2(q - projected);
    }
    Candidate best;
    OfferSegment(q, c[0], c[1], TRIANGLE_REGION_CORNER0, TRIANGLE_REGION_CORNER1, TRIANGLE_REGION_EDGE01, best);
    OfferSegment(q, c[0], c[2], TRIANGLE_REGION_CORNER0, TRIANGLE_REGION_CORNER2, TRIANGLE_REGION_EDGE20, best);
    OfferSegment(q, c[1], c[2], TRIANGLE_REGION_CORNER1, TRIANGLE_REGION_CORNER2, TRIANGLE_REGION_EDGE12, best);
    closest = best.point;
    region = best.region;
    // The limit is a squared distance, so up to 0.2 from the triangle the direction remains n.
    // Beyond that it is the offset to q, not normalised, and turned round when it does not point
    // to the side of n.
    if (best.d2 > 0.04) {
        direction = q - best.point;
        if (DotProduct(direction, n) <= 0)
            direction = direction * -1.0;
    }
    return best.d2;
}
