/*
 * Decides whether two triangles lie over each other within a distance and an angle. The pair's
 * planes are compared first and merged into one common plane; a frame is then built whose z axis
 * is that plane's normal, and the corners are turned into it and truncated to integers. In this
 * frame the overlap is a 2D question in x-y, answered with exact integer arithmetic, while z gives
 * the gap. The steps share member arrays and depend on their order: planes, frame, corners, test.
 */
#include "kernel/repair/overlaps/MOverlappingTrianglesOperator.h"

#include <cmath>

#include "kernel/mesh/elements/MStlElements.h"

namespace {

constexpr double kTinyLength = 1.0 / 67108864.0; // 2^-26

int8_t Sign(__int128 v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Z of (b - a) x (c - a) on integer corners, exact: differences take 34 bits, products 68.
__int128 ExactCross(const int64_t a[3], const int64_t b[3], const int64_t c[3])
{
    const __int128 ux = b[0] - a[0], uy = b[1] - a[1];
    const __int128 vx = c[0] - a[0], vy = c[1] - a[1];
    return ux * vy - uy * vx;
}

void Corner(const int32_t* c, int k, double out[3])
{
    out[0] = c[k * 3];
    out[1] = c[k * 3 + 1];
    out[2] = c[k * 3 + 2];
}

void Gather(const MStlTriangle* t, int32_t out[9])
{
    for (int k = 0; k < 3; ++k) {
        out[k * 3] = t->points[k]->x;
        out[k * 3 + 1] = t->points[k]->y;
        out[k * 3 + 2] = t->points[k]->z;
    }
}

} // namespace

// Takes over the mesh and the settings only; the prototype's triangle pair and the results of its
// last run are not copied.
MOverlappingTrianglesOperator::MOverlappingTrianglesOperator(const MOverlappingTrianglesOperator& prototype)
    : MStlBaseOperator(),
      mesh(prototype.mesh),
      faceMode(prototype.faceMode),
      distance(prototype.distance),
      cosAngle(prototype.cosAngle)
{
}

void MOverlappingTrianglesOperator::Frame::Apply(const double p[3], double out[3]) const
{
    switch (kind) {
    case 0:
        // The three rows form a rotation that takes the unit normal (a, b, c) to (0, 0, 1), so
        // lengths and orientations survive. The division by r is why a normal along z needs the
        // other kinds.
        out[0] = (p[0] * b - p[1] * a) / r;
        out[1] = (p[0] * a * c + p[1] * b * c) / r - p[2] * r;
        out[2] = p[0] * a + p[1] * b + p[2] * c;
        return;
    case 2:
        // Half a turn about x for a normal of (0, 0, -1): (1, 2, 3) becomes (1, -2, -3). Negating
        // z alone would mirror the triangles and flip their orientation.
        out[0] = p[0];
        out[1] = -p[1];
        out[2] = -p[2];
        return;
    default:
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
        return;
    }
}

bool MOverlappingTrianglesOperator::Run()
{
    if (!triangleA || !triangleB)
        return false;
    int32_t a[9], b[9];
    Gather(triangleA, a);
    Gather(triangleB, b);
    return RunOnCorners(a, b);
}

bool MOverlappingTrianglesOperator::RunOnCorners(const int32_t a[9], const int32_t b[9])
{
    // ComputePlanes rejects pairs by angle before any corner is transformed, and sets commonPlane,
    // which ComputeFrame reads.
    const int32_t* const c[2] = {a, b};
    if (!ComputePlanes(c))
        return false;
    ComputeFrame();
    TransformCorners(c);
    return TestOverlap();
}

bool MOverlappingTrianglesOperator::ComputePlanes(const int32_t* const t[2])
{
    double* plane[2] = {planeA, planeB};
    double unit[2][3];
    for (int i = 0; i < 2; ++i) {
        double p0[3], p1[3], p2[3];
        Corner(t[i], 0, p0);
        Corner(t[i], 1, p1);
        Corner(t[i], 2, p2);
        const double u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        const double v[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
        double* n = plane[i];
        n[0] = u[1] * v[2] - u[2] * v[1];
        n[1] = u[2] * v[0] - u[0] * v[2];
        n[2] = u[0] * v[1] - u[1] * v[0];
        n[3] = -(n[0] * p0[0] + n[1] * p0[1] + n[2] * p0[2]);
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A triangle without area keeps its near-zero normal instead of being divided by zero; f
        // then comes out near 0.
        for (int k = 0; k < 3; ++k)
            unit[i][k] = length < kTinyLength ? n[k] : n[k] / length;
    }
    // The cosine between the two normals. Its sign picks the case: f >= 0 needs FACE_TO_BACK, f <
    // 0 needs FACE_TO_FACE, and the angle limit applies to either.
    const double f = unit[0][0] * unit[1][0] + unit[0][1] * unit[1][1] + unit[0][2] * unit[1][2];
    double sign;
    if (f >= 0) {
        if (!(faceMode & FACE_TO_BACK) || !(f >= cosAngle))
            return false;
        sign = 1.0;
    } else {
        if (!(faceMode & FACE_TO_FACE) || !(f <= -cosAngle))
            return false;
        // Turns B's opposed normal round so that the sum does not cancel: (0, 0, 4) and (0, 0, -2)
        // give (0, 0, 6), then (0, 0, 1).
        sign = -1.0;
    }
    // The planes are not normalised: each triangle's direction weighs by its area.
    for (int k = 0; k < 4; ++k)
        commonPlane[k] = planeA[k] + sign * planeB[k];
    const double length =
        std::sqrt(commonPlane[0] * commonPlane[0] + commonPlane[1] * commonPlane[1] + commonPlane[2] * commonPlane[2]);
    // Written as a negation so that NaN is refused along with zero.
    if (!(length > 0) || !std::isfinite(length))
        return false;
    for (double& c : commonPlane)
        c /= length;
    return true;
}

void MOverlappingTrianglesOperator::ComputeFrame()
{
    frame.a = commonPlane[0];
    frame.b = commonPlane[1];
    frame.c = commonPlane[2];
    frame.r = std::sqrt(frame.a * frame.a + frame.b * frame.b);
    // Exactly zero is the only value that selects the fixed frames; any other r can be divided by.
    if (frame.r > 0)
        frame.kind = 0;
    else
        frame.kind = frame.c >= 0 ? 1 : 2;
}

void MOverlappingTrianglesOperator::TransformCorners(const int32_t* const t[2])
{
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 3; ++k) {
            double p[3], q[3];
            Corner(t[i], k, p);
            frame.Apply(p, q);
            // |q| is at most sqrt(3) * 2^31: the truncation fits 64 bits.
            for (int c = 0; c < 3; ++c)
                corners[i * 3 + k][c] = static_cast<int64_t>(std::trunc(q[c]));
        }
        // The plane is computed anew from the truncated corners, so that it matches the integers
        // TestOverlap works on. A triangle that collapsed keeps a zero normal, which is harmless
        // because its zero orientation ends the test before the plane is read.
        const int64_t* q0 = corners[i * 3];
        const int64_t* q1 = corners[i * 3 + 1];
        const int64_t* q2 = corners[i * 3 + 2];
        const double u[3] = {double(q1[0] - q0[0]), double(q1[1] - q0[1]), double(q1[2] - q0[2])};
        const double v[3] = {double(q2[0] - q1[0]), double(q2[1] - q1[1]), double(q2[2] - q1[2])};
        double* n = framePlanes[i];
        n[0] = u[1] * v[2] - u[2] * v[1];
        n[1] = u[2] * v[0] - u[0] * v[2];
        n[2] = u[0] * v[1] - u[1] * v[0];
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length > 0) {
            n[0] /= length;
            n[1] /= length;
            n[2] /= length;
        }
        n[3] = -(n[0] * double(q0[0]) + n[1] * double(q0[1]) + n[2] * double(q0[2]));
    }
}

// Looks first for one triangle lying wholly inside the other, then for edges that cross. The first
// loop also fills sideValues and sides for both roles, which EdgesCrossNear needs; it is reached
// only when neither triangle contains the other.
bool MOverlappingTrianglesOperator::TestOverlap()
{
    for (int t = 0; t < 2; ++t) {
        const int o = 1 - t;
        const int64_t* tc[3] = {corners[t * 3], corners[t * 3 + 1], corners[t * 3 + 2]};
        orientation[t] = Sign(ExactCross(tc[0], tc[1], tc[2]));
        if (orientation[t] == 0)
            return false; // seen edge-on
        bool inside = true;
        for (int e = 0; e < 3; ++e) {
            const int64_t* from = tc[e];
            const int64_t* to = tc[(e + 1) % 3];
            for (int k = 0; k < 3; ++k) {
                const __int128 value = ExactCross(from, to, corners[o * 3 + k]);
                // Indexed by the containing triangle t, the other triangle's corner k and t's edge
                // e.
                sideValues[t][k][e] = value;
                sides[t][k][e] = Sign(value);
                // On the edge's line counts as inside.
                if (sides[t][k][e] * orientation[t] < 0)
                    inside = false;
            }
        }
        if (inside) {
            // With containment the answer is final: one corner nearer to t's plane than distance
            // is enough, otherwise the pair is apart and no edges are tried. Two coinciding
            // triangles end here with d = 0.
            const double* n = framePlanes[t];
            for (int k = 0; k < 3; ++k) {
                const int64_t* q = corners[o * 3 + k];
                const double d = n[0] * double(q[0]) + n[1] * double(q[1]) + n[2] * double(q[2]) + n[3];
                if (std::fabs(d) < distance)
                    return true;
            }
            return false;
        }
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (EdgesCrossNear(i, j))
                return true;
    return false;
}

bool MOverlappingTrianglesOperator::EdgesCrossNear(int i, int j) const
{
    const int i1 = (i + 1) % 3, j1 = (j + 1) % 3;
    // B's edge j against A's edge i, and A's edge i against B's edge j: strictly apart.
    if (sides[0][j][i] * sides[0][j1][i] >= 0 || sides[1][i][j] * sides[1][i1][j] >= 0)
        return false;
    const __int128 bP = sideValues[0][j][i], bQ = sideValues[0][j1][i];
    const __int128 aP = sideValues[1][i][j], aQ = sideValues[1][i1][j];
    auto heightAtCrossing = [](const int64_t* p, const int64_t* q, __int128 vP, __int128 vQ) {
        // The side values change linearly along the edge, so their ratio locates the crossing: vP
        // = 6 and vQ = -2 give s = 0.75, and heights 10 and 14 give 13.
        const long double s = static_cast<long double>(vP) / static_cast<long double>(vP - vQ);
        return static_cast<long double>(p[2]) + s * static_cast<long double>(q[2] - p[2]);
    };
    const long double zA = heightAtCrossing(corners[i], corners[i1], aP, aQ);
    const long double zB = heightAtCrossing(corners[3 + j], corners[3 + j1], bP, bQ);
    return std::fabs(zA - zB) <= static_cast<long double>(distance);
}
