/*
 * Checks the decision whether two triangles overlap, in two independent ways. A table of hand-made
 * pairs fixes the rules for facing, angle, distance and shared edges, each pair run in a mesh of
 * its own. A randomised test then uses corners near the 32-bit limits and compares the operator
 * with an exact recomputation. That recomputation reads the corners and planes the operator leaves
 * behind, so it has to follow Run on the same object, and it checks the decision but not the
 * rotation.
 */
#include <gtest/gtest.h>

#include <boost/multiprecision/cpp_int.hpp>
#include <algorithm>
#include <climits>
#include <cmath>
#include <random>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/repair/overlaps/MOverlappingTrianglesOperator.h"

namespace {

using Tri = std::array<std::array<int32_t, 3>, 3>;

MStlTriangle* Add(MStlBase& m, const Tri& t)
{
    return m.AddTriangle(t[0].data(), t[1].data(), t[2].data());
}

struct PairCase {
    const char* what;
    Tri a, b;
    // Mode 1 accepts faces with opposite normals and mode 2 faces with equal ones, as the first
    // three rows of the table show.
    uint32_t faceMode;
    double angleDegrees;
    bool expected;
};

bool RunPair(const PairCase& c)
{
    MStlBase mesh;
    MOverlappingTrianglesOperator op;
    op.mesh = &mesh;
    op.faceMode = c.faceMode;
    op.distance = 1000;
    // The limit is passed as a cosine, so a smaller allowed angle gives a larger number. The 10
    // degree tilt has cosine 0.9848, which lies between 0.9962 for 5 degrees and 0.9659 for 15.
    op.cosAngle = std::cos(c.angleDegrees * M_PI / 180.0);
    op.triangleA = Add(mesh, c.a);
    op.triangleB = Add(mesh, c.b);
    EXPECT_TRUE(op.triangleA && op.triangleB) << c.what;
    return op.Run();
}

constexpr int32_t kMm = 10000;

// 10 degrees about the x axis, 10 mm long.
const int32_t kTiltY = int32_t(std::lround(10 * kMm * std::cos(10 * M_PI / 180)));
// Rounding gives 98481 and 17365 units, still 10 degrees to within a thousandth, so the rows
// allowing 5 and 15 degrees are not decided by rounding.
const int32_t kTiltZ = int32_t(std::lround(10 * kMm * std::sin(10 * M_PI / 180)));

} // namespace

TEST(OverlappingTriangles, PairTable)
{
    const Tri big = {{{0, 0, 0}, {100 * kMm, 0, 0}, {0, 100 * kMm, 0}}};
    const Tri bigReversed = {{{0, 0, 0}, {0, 100 * kMm, 0}, {100 * kMm, 0, 0}}};
    // Lies wholly inside the outline of the large triangle and parallel to it, so z alone is its
    // distance from that plane.
    auto small = [](int32_t z) {
        return Tri{{{10 * kMm, 10 * kMm, z}, {12 * kMm, 10 * kMm, z}, {10 * kMm, 12 * kMm, z}}};
    };
    const PairCase cases[] = {
        {"identical, opposite, face to face", big, bigReversed, 1, 5, true},
        {"identical, opposite, face to back only", big, bigReversed, 2, 5, false},
        {"identical, same order, face to back", big, big, 2, 5, true},
        {"0.05 mm above a large parallel one", big, small(500), 2, 5, true},
        {"exactly 0.1 mm above: the check is strict", big, small(1000), 2, 5, false},
        {"0.05 mm below", big, small(-500), 2, 5, true},
        {"edge neighbours in one plane", big, {{{100 * kMm, 0, 0}, {100 * kMm, 100 * kMm, 0}, {0, 100 * kMm, 0}}}, 3, 5,
         false},
        {"crossing at 10 degrees with 5 allowed",
         {{{0, 0, 0}, {10 * kMm, 0, 0}, {0, 10 * kMm, 0}}},
         {{{-kMm, -kMm, 0}, {10 * kMm, -kMm, 0}, {-kMm, -kMm + kTiltY, kTiltZ}}},
         3,
         5,
         false},
        {"crossing at 10 degrees with 15 allowed",
         {{{0, 0, 0}, {10 * kMm, 0, 0}, {0, 10 * kMm, 0}}},
         {{{-kMm, kMm, -100}, {10 * kMm, kMm, -100}, {-kMm, kMm + kTiltY, kTiltZ - 100}}},
         3,
         15,
         true},
        // A vertical sliver across the edge of a large face: seen edge-on in the frame.
        {"edge-on", big, {{{-50, 100, 0}, {50, 100, 0}, {0, 100, 100}}}, 2, 90, false},
        // Parallel, overlapping, but neither inside the other: decided at the edge crossings.
        {"crossing edges within the distance",
         {{{0, 0, 0}, {10 * kMm, 0, 0}, {0, 10 * kMm, 0}}},
         {{{5 * kMm, -kMm, 300}, {5 * kMm, 5 * kMm, 300}, {-kMm, 5 * kMm, 300}}},
         2,
         5,
         true},
        {"crossing edges beyond the distance",
         {{{0, 0, 0}, {10 * kMm, 0, 0}, {0, 10 * kMm, 0}}},
         {{{5 * kMm, -kMm, 3000}, {5 * kMm, 5 * kMm, 3000}, {-kMm, 5 * kMm, 3000}}},
         2,
         5,
         false},
        {"apart in the plane",
         {{{0, 0, 0}, {10 * kMm, 0, 0}, {0, 10 * kMm, 0}}},
         {{{20 * kMm, 0, 0}, {30 * kMm, 0, 0}, {20 * kMm, 10 * kMm, 0}}},
         3,
         5,
         false},
    };
    for (const PairCase& c : cases)
        EXPECT_EQ(RunPair(c), c.expected) << c.what;
}

// The prototype gets a triangle on purpose: only then does the null pointer in the copy show that
// triangles are left behind.
TEST(OverlappingTriangles, CopyTakesTheParametersOnly)
{
    MStlBase mesh;
    MOverlappingTrianglesOperator prototype;
    prototype.mesh = &mesh;
    prototype.faceMode = 3;
    prototype.distance = 12;
    prototype.cosAngle = 0.5;
    prototype.triangleA = Add(mesh, {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}});
    MOverlappingTrianglesOperator copy(prototype);
    EXPECT_EQ(copy.mesh, &mesh);
    EXPECT_EQ(copy.faceMode, 3u);
    EXPECT_EQ(copy.distance, 12);
    EXPECT_EQ(copy.cosAngle, 0.5);
    EXPECT_EQ(copy.triangleA, nullptr);
}

namespace {

using boost::multiprecision::cpp_int;

// Twice the signed area of a, b, c seen along z, positive when they run counterclockwise: (0,0),
// (10,0), (0,10) gives 100. Operands are widened before subtracting, so nothing can overflow.
cpp_int CrossZ(const int64_t a[3], const int64_t b[3], const int64_t c[3])
{
    return (cpp_int(b[0]) - a[0]) * (cpp_int(c[1]) - a[1]) - (cpp_int(b[1]) - a[1]) * (cpp_int(c[0]) - a[0]);
}

int SignOf(const cpp_int& v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// The decision on the operator's rotated corners, with rational arithmetic where the
// operator uses 128-bit integers.
bool Reference(const MOverlappingTrianglesOperator& op)
{
    // side[t][k][e] tells on which side of edge e of triangle t corner k of the other triangle
    // lies. The edge crossings below need both halves filled.
    cpp_int side[2][3][3];
    for (int t = 0; t < 2; ++t) {
        const int o = 1 - t;
        const int64_t* tc[3] = {op.corners[t * 3], op.corners[t * 3 + 1], op.corners[t * 3 + 2]};
        const int orient = SignOf(CrossZ(tc[0], tc[1], tc[2]));
        // Seen edge-on, the triangle has no area in the frame and so no inside to test against.
        if (orient == 0)
            return false;
        bool inside = true;
        for (int e = 0; e < 3; ++e)
            for (int k = 0; k < 3; ++k) {
                side[t][k][e] = CrossZ(tc[e], tc[(e + 1) % 3], op.corners[o * 3 + k]);
                // Multiplying by the orientation makes the test independent of winding. A corner
                // exactly on an edge gives zero and still counts as inside.
                if (SignOf(side[t][k][e]) * orient < 0)
                    inside = false;
            }
        if (inside) {
            const double* n = op.framePlanes[t];
            for (int k = 0; k < 3; ++k) {
                const int64_t* q = op.corners[o * 3 + k];
                // One corner closer than the distance is enough, and the comparison is strict, as
                // in the table row at exactly 0.1 mm.
                if (std::fabs(n[0] * double(q[0]) + n[1] * double(q[1]) + n[2] * double(q[2]) + n[3]) < op.distance)
                    return true;
            }
            return false;
        }
    }
    using boost::multiprecision::cpp_rational;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (i + 1) % 3, j1 = (j + 1) % 3;
            const cpp_int &bP = side[0][j][i], &bQ = side[0][j1][i], &aP = side[1][i][j], &aQ = side[1][i1][j];
            // Both edges must have their ends strictly on opposite sides of each other. Edges that
            // merely touch or coincide give a zero and are skipped, which is why neighbours
            // sharing an edge don't overlap.
            if (SignOf(bP) * SignOf(bQ) >= 0 || SignOf(aP) * SignOf(aQ) >= 0)
                continue;
            // The signs differ, so neither denominator can be zero. With aP = 3 and aQ = -1 the
            // crossing lies 3/4 of the way from corner i to i1.
            const cpp_int denA = aP - aQ, denB = bP - bQ;
            const cpp_rational sA = cpp_rational(aP) / denA, sB = cpp_rational(bP) / denB;
            const cpp_rational zA = cpp_rational(op.corners[i][2]) + sA * (op.corners[i1][2] - op.corners[i][2]);
            const cpp_rational zB =
                cpp_rational(op.corners[3 + j][2]) + sB * (op.corners[3 + j1][2] - op.corners[3 + j][2]);
            // The heights are subtracted exactly and only the gap is rounded to double. Here a gap
            // equal to the distance counts, unlike in the plane test above.
            if (std::fabs(static_cast<double>(zA - zB)) <= op.distance)
                return true;
        }
    return false;
}

} // namespace

TEST(OverlappingTriangles, CornersNearTheIntegerLimitsDecideAsRationalsDo)
{
    // The fixed seed repeats the same pairs on each run with a given standard library. Adding or
    // reordering draws changes all later rounds.
    std::mt19937 random(7);
    const int32_t high = INT32_MAX - 1000, low = INT32_MIN + 1000;
    std::uniform_int_distribution<int32_t> jitter(-300, 300);
    std::uniform_int_distribution<int> pick(0, 1);
    std::uniform_real_distribution<double> weight(-0.3, 0.8);
    int beyond32 = 0, beyond64 = 0, decided = 0, overlapping = 0;
    for (int round = 0; round < 400; ++round) {
        MStlBase mesh;
        // A large triangle with corners at the extremes, tilted in every way, and a nearly
        // coplanar one from points of its plane, inside it or partly outside.
        Tri a, b;
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c) {
                // Round 2 gives (high, low, low), (low, high, low), (low, low, high), while round
                // 0 puts all three corners at z = high.
                a[k][c] = (k == c || (round % 3 == 0 && c == 2)) ? high : low;
                if (round % 2 && c == 2)
                    a[k][c] = pick(random) ? high : low;
            }
        for (int k = 0; k < 3; ++k) {
            // Weights that sum to 1 give a point of a's plane, and a negative one puts it outside
            // the triangle.
            const double w1 = weight(random), w2 = weight(random), w0 = 1 - w1 - w2;
            for (int c = 0; c < 3; ++c) {
                const double v = w0 * a[0][c] + w1 * a[1][c] + w2 * a[2][c] + jitter(random);
                // Negative weights and jitter can pass the int32_t range, where the conversion
                // would be undefined, so the value is clamped first.
                b[k][c] = int32_t(std::clamp(v, double(low), double(high)));
            }
        }
        // Swapping two corners reverses the normal, so a quarter of the rounds have the faces
        // opposed.
        if (round % 4 == 1)
            std::swap(b[1], b[2]);
        MOverlappingTrianglesOperator op;
        op.mesh = &mesh;
        op.faceMode = 3;
        op.distance = 1000 * (1 + round % 5);
        op.cosAngle = std::cos(20 * M_PI / 180);
        op.triangleA = Add(mesh, a);
        op.triangleB = Add(mesh, b);
        if (!op.triangleA || !op.triangleB)
            continue;
        const bool result = op.Run();
        // The pairs that passed the angle test have their corners turned.
        bool turned = false;
        for (const auto& q : op.corners)
            for (int64_t v : q) {
                turned = turned || v != 0;
                beyond32 += (v > INT32_MAX || v < INT32_MIN) ? 1 : 0;
            }
        // Without turned corners there is nothing for Reference to recompute.
        if (!turned)
            continue;
        ++decided;
        overlapping += result ? 1 : 0;
        // Edges of the large triangle reach about 6.1e9 units and twice its area about 3.2e19,
        // beyond the 9.2e18 that 64 bits hold.
        for (const auto& t : op.sideValues)
            for (const auto& k : t)
                for (__int128 v : k)
                    beyond64 += (v > INT64_MAX || v < INT64_MIN) ? 1 : 0;
        EXPECT_EQ(result, Reference(op)) << "round " << round;
    }
    // These bounds keep the comparison from passing idly: enough pairs must be decided, both
    // answers must occur, and values must outgrow 32 and 64 bits.
    EXPECT_GT(decided, 100);
    EXPECT_GT(overlapping, 10);
    EXPECT_LT(overlapping, decided - 10);
    EXPECT_GT(beyond32, 0);
    EXPECT_GT(beyond64, 0);
}
