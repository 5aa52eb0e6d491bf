// Every result of the exact boolean is a valid solid: closed, manifold, without duplicate,
// zero-area or crossing triangles (after the computed points went onto the grid), with the
// volume of the operation. Coincident faces are decided by the windings on both sides.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "SolidTestSupport.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/mesh/core/MStlBase.h"

namespace {

using solid_test::Measure;
using solid_test::Shape;

using solid_test::Combine;
using solid_test::kDifference;
using solid_test::kIntersection;
using solid_test::kUnion;
using solid_test::Op;
const char* const kOpNames[] = {"union", "difference", "intersection"};

// A valid solid (or nothing at all); `nonManifold` the edges where the solid touches itself.
void ExpectValid(const MStlBase& m, const Shape& s, size_t nonManifold = 0)
{
    if (nonManifold == 0) {
        EXPECT_TRUE(s.closed);
    }
    EXPECT_TRUE(s.paired);
    EXPECT_EQ(s.nonManifold, nonManifold);
    EXPECT_EQ(s.duplicates, 0u);
    EXPECT_EQ(s.zeroArea, 0u);
    EXPECT_EQ(solid_test::CountCrossing(m), 0);
}

double Volume(const Shape& s)
{
    return double(s.sixVolume) / 6;
}

TEST(MrtBooleanValidity, CoincidentFacesAreDecidedByBothSides)
{
    struct Case {
        std::string name;
        int32_t b[6];        // the second box; the first is (0, 0, 0) - (10, 10, 10)
        long volume[3];      // union, difference, intersection
        size_t nonManifold;  // of the union: boxes that touch along an edge
    };
    const Case cases[] = {
        {"identical", {0, 0, 0, 10, 10, 10}, {1000, 0, 1000}, 0},
        {"sharing a face", {10, 0, 0, 20, 10, 10}, {2000, 1000, 0}, 0},
        {"sharing an edge", {10, 10, 0, 20, 20, 10}, {2000, 1000, 0}, 1},
        {"sharing a corner", {10, 10, 10, 20, 20, 20}, {2000, 1000, 0}, 0},
        {"side by side, overlapping in four planes", {5, 0, 0, 15, 10, 10}, {1500, 500, 500}, 0},
        {"inside, touching a wall", {0, 2, 2, 5, 8, 8}, {1000, 820, 180}, 0},
        {"shifted by one unit", {1, 0, 0, 11, 10, 10}, {1100, 100, 900}, 0},
        {"shifted by half along y", {0, 5, 0, 10, 15, 10}, {1500, 500, 500}, 0},
    };
    for (const Case& c : cases) {
        for (Op op : {kUnion, kDifference, kIntersection}) {
            SCOPED_TRACE(c.name + ", " + kOpNames[op]);
            MStlBase a, b;
            solid_test::AddBox(a, 0, 0, 0, 10, 10, 10);
            solid_test::AddBox(b, c.b[0], c.b[1], c.b[2], c.b[3], c.b[4], c.b[5]);
            ASSERT_EQ(Combine(a, b, op), 0);
            const Shape s = Measure(a);
            ExpectValid(a, s, op == kUnion ? c.nonManifold : 0);
            EXPECT_EQ(long(s.sixVolume), 6 * c.volume[op]);
            EXPECT_EQ(s.triangles == 0, c.volume[op] == 0);
        }
    }
}

TEST(MrtBooleanValidity, IdenticalOperandsGiveOneCopyOrNothing)
{
    // On a curved solid too: the union and the intersection are the solid itself, triangle
    // for triangle; the difference is empty.
    for (Op op : {kUnion, kDifference, kIntersection}) {
        SCOPED_TRACE(kOpNames[op]);
        MStlBase a, b;
        solid_test::AddSphere(a, 0, 0, 0, 50000, 24, 12);
        solid_test::AddSphere(b, 0, 0, 0, 50000, 24, 12);
        const Shape before = Measure(a);
        ASSERT_EQ(Combine(a, b, op), 0);
        const Shape s = Measure(a);
        ExpectValid(a, s);
        EXPECT_EQ(s.triangles, op == kDifference ? 0u : before.triangles);
        EXPECT_EQ(s.sixVolume, op == kDifference ? 0 : before.sixVolume);
    }
}

// The three operations of a and b: each a valid solid, and union + intersection = a + b,
// difference + intersection = a, within what the rounding of the cut points moves.
void CheckOperations(const std::function<void(MStlBase&, MStlBase&)>& make, double tolerance)
{
    double v[3];
    double va = 0, vb = 0;
    for (Op op : {kUnion, kDifference, kIntersection}) {
        SCOPED_TRACE(kOpNames[op]);
        MStlBase a, b;
        make(a, b);
        va = Volume(Measure(a));
        vb = Volume(Measure(b));
        ASSERT_EQ(Combine(a, b, op), 0);
        const Shape s = Measure(a);
        ExpectValid(a, s);
        EXPECT_GT(s.triangles, 0u);
        v[op] = Volume(s);
    }
    EXPECT_NEAR(v[kUnion] + v[kIntersection], va + vb, tolerance * va);
    EXPECT_NEAR(v[kDifference] + v[kIntersection], va, tolerance * va);
}

struct SphereCase {
    int stacks;
    double offset, dy, dz;
};

void CheckSpheres(const std::vector<SphereCase>& cases)
{
    for (const SphereCase& c : cases) {
        SCOPED_TRACE("stacks " + std::to_string(c.stacks) + ", offset " + std::to_string(c.offset));
        CheckOperations(
            [&](MStlBase& a, MStlBase& b) {
                solid_test::AddSphere(a, 0, 0, 0, 100000, 2 * c.stacks, c.stacks);
                solid_test::AddSphere(b, 100000 * c.offset, c.dy, c.dz, 97000, 2 * c.stacks + 1, c.stacks + 1);
            },
            1e-6);
    }
}

TEST(MrtBooleanValidity, SpherePairsHaveNoCrossingTriangles)
{
    // From about 100 to 30k triangles, at offsets from deep overlap to a shallow cut.
    CheckSpheres({{5, 0.5, 3000, 1700},
                  {5, 1.2, -15000, 9000},
                  {20, 0.37, 19449, 11743},
                  {20, 0.5, 3000, 1700},
                  {40, 0.05, 13543, 1302},
                  {40, 0.77, -4113, 11433},
                  {60, 0.37, 3000, 1700},
                  {60, 1.7, -4060, 13665}});
}

TEST(MrtBooleanValidity, LargeSpherePairHasNoCrossingTriangles)
{
    // About 100k triangles together.
    CheckSpheres({{110, 0.5, -9273, -10522}});
}

TEST(MrtBooleanValidity, GrazingCutsHaveNoCrossingTriangles)
{
    // Nearly concentric spheres whose surfaces cut at a shallow angle, and two tori whose
    // tubes graze each other, of some 30k triangles: their cut points crowd around corners
    // of the other operand, where a rounded piece can cross a triangle it shares no corner
    // with.
    CheckSpheres({{61, 0.03, -13797, 7135}});
    CheckOperations(
        [](MStlBase& a, MStlBase& b) {
            solid_test::AddTorus(a, 0, 0, 0, 100000, 30000, 150, 50);
            solid_test::AddTorusAroundY(b, 1000, -7873, -3200, 97000, 29000, 151, 51);
        },
        1e-6);
}

TEST(MrtBooleanValidity, TorusThroughBoxHasNoCrossingTriangles)
{
    struct Case {
        int k;
        int32_t box[3];
    };
    const Case cases[] = {{12, {10000, -90000, -30000}}, {24, {9010, -53672, -5146}}, {48, {10000, -90000, -30000}},
                          {60, {-47962, -88276, -6533}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("tube segments " + std::to_string(c.k));
        CheckOperations(
            [&](MStlBase& a, MStlBase& b) {
                solid_test::AddTorus(a, 0, 0, 0, 60000, 20000, 3 * c.k, c.k);
                solid_test::AddBox(b, c.box[0], c.box[1], c.box[2], c.box[0] + 40000, c.box[1] + 90000,
                                   c.box[2] + 25000);
            },
            1e-6);
    }
}

TEST(MrtBooleanValidity, RandomBoxPairsGiveTheExactVolume)
{
    // Corners on a coarse grid, so that faces coincide, touch and nest all the time.
    std::mt19937 rng(79);
    std::uniform_int_distribution<int> coordinate(0, 4);
    for (int round = 0; round < 40; ++round) {
        int32_t p[2][6];
        for (auto& box : p) {
            for (int k = 0; k < 3; ++k) {
                int lo = coordinate(rng), hi = coordinate(rng);
                if (lo == hi)
                    ++hi;
                box[k] = 10 * std::min(lo, hi);
                box[k + 3] = 10 * std::max(lo, hi);
            }
        }
        long overlap = 1;
        int touching = 0;
        for (int k = 0; k < 3; ++k) {
            const long d = long(std::min(p[0][k + 3], p[1][k + 3])) - std::max(p[0][k], p[1][k]);
            overlap *= std::max(0L, d);
            touching += d == 0;
        }
        const long va = long(p[0][3] - p[0][0]) * (p[0][4] - p[0][1]) * (p[0][5] - p[0][2]);
        const long vb = long(p[1][3] - p[1][0]) * (p[1][4] - p[1][1]) * (p[1][5] - p[1][2]);
        const long expected[3] = {va + vb - overlap, va - overlap, overlap};
        for (Op op : {kUnion, kDifference, kIntersection}) {
            SCOPED_TRACE("round " + std::to_string(round) + ", " + kOpNames[op]);
            MStlBase a, b;
            solid_test::AddBox(a, p[0][0], p[0][1], p[0][2], p[0][3], p[0][4], p[0][5]);
            solid_test::AddBox(b, p[1][0], p[1][1], p[1][2], p[1][3], p[1][4], p[1][5]);
            ASSERT_EQ(Combine(a, b, op), 0);
            const Shape s = Measure(a);
            // Two boxes that meet along a line only make a union that touches itself there.
            if (op == kUnion && touching == 2 && overlap == 0) {
                EXPECT_TRUE(s.paired);
                EXPECT_EQ(s.duplicates, 0u);
            } else {
                ExpectValid(a, s);
            }
            EXPECT_EQ(long(s.sixVolume), 6 * expected[op]);
        }
    }
}

} // namespace
