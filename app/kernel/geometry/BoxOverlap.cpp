/*
 * Looks for an axis on which the projections of an upright box and a mapped box are disjoint. Both
 * boxes are reduced to a centre and three half-edge vectors, B's after mapping, and Project turns
 * these into one interval per axis. The first gap ends the test with false; if no axis shows one,
 * the boxes count as overlapping. No state is kept between calls.
 */
#include "kernel/geometry/trees/BoxOverlap.h"

#include <algorithm>
#include <cmath>

namespace {

struct V {
    double x, y, z;
};

V Cross(const V& a, const V& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Dot(const V& a, const V& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The projection of a box given by its centre and three half-edge vectors on an axis.
void Project(const V& axis, const V& centre, const V half[3], double& low, double& high)
{
    const double c = Dot(axis, centre);
    // The farthest corner takes each half edge with the sign that adds to the distance, hence the
    // absolute values. Half edges of 1, 2 and 3 along x, y and z reach 3 on the axis (1, 1, 0).
    const double r = std::fabs(Dot(axis, half[0])) + std::fabs(Dot(axis, half[1])) + std::fabs(Dot(axis, half[2]));
    low = c - r;
    high = c + r;
}

} // namespace

bool BoxesOverlapUnderTransform(const MMTransformMatrix& transform, const double boxA[6], const double boxB[6])
{
    const V centreA{(boxA[0] + boxA[1]) / 2, (boxA[2] + boxA[3]) / 2, (boxA[4] + boxA[5]) / 2};
    // A box with minimum and maximum swapped gives negated half edges, which Project treats like
    // the ordered box.
    const V halfA[3] = {{(boxA[1] - boxA[0]) / 2, 0, 0},
                        {0, (boxA[3] - boxA[2]) / 2, 0},
                        {0, 0, (boxA[5] - boxA[4]) / 2}};
    // B's centre and half edges mapped: the matrix acts on column vectors.
    const double cb[3] = {(boxB[0] + boxB[1]) / 2, (boxB[2] + boxB[3]) / 2, (boxB[4] + boxB[5]) / 2};
    const double hb[3] = {(boxB[1] - boxB[0]) / 2, (boxB[3] - boxB[2]) / 2, (boxB[5] - boxB[4]) / 2};
    const auto m = [&transform](int r, int c) { return transform.At(r, c); };
    // Only the centre takes the translation in column 3; the half edges below are directions and
    // use the linear part alone.
    const V centreB{m(0, 0) * cb[0] + m(0, 1) * cb[1] + m(0, 2) * cb[2] + m(0, 3),
                    m(1, 0) * cb[0] + m(1, 1) * cb[1] + m(1, 2) * cb[2] + m(1, 3),
                    m(2, 0) * cb[0] + m(2, 1) * cb[1] + m(2, 2) * cb[2] + m(2, 3)};
    const V columns[3] = {{m(0, 0), m(1, 0), m(2, 0)}, {m(0, 1), m(1, 1), m(2, 1)}, {m(0, 2), m(1, 2), m(2, 2)}};
    const V halfB[3] = {{columns[0].x * hb[0], columns[0].y * hb[0], columns[0].z * hb[0]},
                        {columns[1].x * hb[1], columns[1].y * hb[1], columns[1].z * hb[1]},
                        {columns[2].x * hb[2], columns[2].y * hb[2], columns[2].z * hb[2]}};
    const V unit[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    V axes[15];
    int n = 0;
    for (const V& u : unit)
        axes[n++] = u;
    // The face normals come from cross products because a shear or an uneven scale leaves the
    // mapped edges no longer perpendicular, so the columns themselves would not serve.
    axes[n++] = Cross(columns[1], columns[2]);
    axes[n++] = Cross(columns[2], columns[0]);
    axes[n++] = Cross(columns[0], columns[1]);
    for (const V& u : unit)
        for (const V& c : columns)
            axes[n++] = Cross(u, c);
    for (const V& axis : axes) {
        const double length = std::sqrt(Dot(axis, axis));
        // Parallel edges give a zero cross product, as x with x does under the identity. Such an
        // axis separates nothing and is skipped; the negated comparison skips a NaN length too.
        if (!(length > 1e-12))
            continue;
        double a0, a1, b0, b1;
        Project(axis, centreA, halfA, a0, a1);
        Project(axis, centreB, halfB, b0, b1);
        // A little slack in the units of the axis keeps the test conservative against
        // rounding.
        const double slack = 1e-12 * (std::fabs(a0) + std::fabs(a1) + std::fabs(b0) + std::fabs(b1)) + 1e-9 * length;
        // A gap must exceed the slack, so intervals that just touch, such as 0 to 1 and 1 to 2, do
        // not separate the boxes.
        if (a1 + slack < b0 || b1 + slack < a0)
            return false;
    }
    return true;
}
