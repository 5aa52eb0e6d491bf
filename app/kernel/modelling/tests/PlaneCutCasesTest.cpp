// The plane cut over parts as users bring them (CAD parts with points on the plane, scans
// with holes and crossings, several shells), judged as an outside checker judges the pieces.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kernel/boolean/tests/SolidTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/modelling/MStlBaseOperatorPlaneCut.h"
#include "kernel/modelling/tests/ModellingTestSupport.h"

namespace {

using Builder = std::function<void(MStlBase&)>;

// A UV sphere whose corners are moved by up to `noise` units each way, as a scan's are
// (the same corner moved the same way wherever it is met); `skip(i, j)` leaves quads out.
// The ring `flat` keeps its height: a plane there runs through all of its points.
void AddScannedSphere(MStlBase& m, const std::array<double, 3>& c, double r, int slices, int stacks, int noise,
                      uint32_t seed, const std::function<bool(int, int)>& skip = nullptr, int flat = -1, int stray = -1)
{
    auto at = [&](int i, int j) {
        i %= slices;
        if (j == 0 || j == stacks)
            i = 0;
        std::mt19937 random(seed + uint32_t(i * 7919 + j * 104729));
        std::uniform_int_distribution<int> shake(-noise, noise);
        // The scanner's stray point: the corner thrown sideways over its neighbours, so that
        // its triangles fold over theirs and cross them.
        const double u = 2 * M_PI * (i + (j == stray ? (i == 10 ? 2.5 : 0.0) : 0.0)) / slices, v = M_PI * j / stacks;
        return m.AddPoint(int32_t(std::lround(c[0] + r * std::sin(v) * std::cos(u))) + shake(random),
                          int32_t(std::lround(c[1] + r * std::sin(v) * std::sin(u))) + shake(random),
                          int32_t(std::lround(c[2] + r * std::cos(v))) + (j == flat ? 0 : shake(random)));
    };
    for (int i = 0; i < slices; ++i)
        for (int j = 0; j < stacks; ++j) {
            if (skip && skip(i, j))
                continue;
            MStlPoint *a = at(i, j), *b = at(i, j + 1), *d = at(i + 1, j + 1), *e = at(i + 1, j);
            if (j != 0)
                m.AddTriangle(a, b, e);
            if (j != stacks - 1)
                m.AddTriangle(b, d, e);
        }
}

// The L-shaped prism over x and z, `depth` along y: a step whose upper face at z = 10000
// lies in a level plane through the part, as a CAD part's faces do.
void AddStep(MStlBase& m, int32_t depth)
{
    const int32_t outline[6][2] = {{0, 0}, {20000, 0}, {20000, 10000}, {10000, 10000}, {10000, 20000}, {0, 20000}};
    const auto at = [&](int k, int32_t y) { return m.AddPoint(outline[k][0], y, outline[k][1]); };
    const int caps[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 5}, {3, 4, 5}};
    for (const auto& t : caps) {
        m.AddTriangle(at(t[0], 0), at(t[1], 0), at(t[2], 0));
        m.AddTriangle(at(t[0], depth), at(t[2], depth), at(t[1], depth));
    }
    for (int k = 0; k < 6; ++k) {
        const int next = (k + 1) % 6;
        m.AddTriangle(at(k, 0), at(k, depth), at(next, depth));
        m.AddTriangle(at(k, 0), at(next, depth), at(next, 0));
    }
}

struct Piece {
    solid_test::Shape shape;
    long crossing = 0;
};

Piece Judge(MStlBase& m)
{
    return {solid_test::Measure(m), solid_test::CountCrossing(m)};
}

struct CutCase {
    const char* name;
    Builder build;
    std::array<double, 4> plane; // normalised here
    // Closed, oriented, not crossing: the pieces must be so too and add up to the volume.
    bool sound;
    // Some cut loop cannot close (the input is open across the plane): the cut reports it.
    bool staysOpen = false;
};

std::array<double, 4> Normalised(std::array<double, 4> p)
{
    const double l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    for (double& c : p)
        c /= l;
    return p;
}

const std::vector<CutCase>& Cases()
{
    static const std::vector<CutCase> cases = {
        {"box, plane between its corners",
         [](MStlBase& m) { fixtures::AddBox(m, 0, 0, 0, 30000, 20000, 10000); },
         {0, 0, 1, -5000},
         true},
        {"box, plane through two opposite edges",
         [](MStlBase& m) { fixtures::AddBox(m, 0, 0, 0, 30000, 30000, 10000); },
         {1, 1, 0, -30000},
         true},
        {"box, plane through three corners",
         [](MStlBase& m) { fixtures::AddBox(m, 0, 0, 0, 30000, 30000, 30000); },
         {1, 1, 1, -30000},
         true},
        {"box, tilted plane through an edge and a face diagonal",
         [](MStlBase& m) { fixtures::AddBox(m, 0, 0, 0, 30000, 20000, 30000); },
         {1, 0, 1, -30000},
         true},
        {"a step, plane through its upper face", [](MStlBase& m) { AddStep(m, 10000); }, {0, 0, 1, -10000}, true},
        {"box made of squares, plane through a row of points",
         [](MStlBase& m) { modellingtest::AddSquaredBox(m, 30000, 5, [](int, int, int) { return false; }); },
         {0, 0, 1, -12000},
         true},
        {"sphere, plane through its ring of corners",
         [](MStlBase& m) {
             fixtures::AddSphere(m, {0, 0, 0}, 200000, 24, 12);
         },
         {0, 0, 1, 0},
         true},
        {"sphere, slanted plane through two corners",
         [](MStlBase& m) {
             fixtures::AddSphere(m, {0, 0, 0}, 200000, 24, 12);
         },
         {0, 1, 1, 0},
         true},
        {"scan-like noisy sphere, plane along x",
         [](MStlBase& m) {
             AddScannedSphere(m, {0, 0, 0}, 200000, 60, 40, 40, 7);
         },
         {1, 0, 0, -1234},
         true},
        {"scan-like noisy sphere, slanted plane",
         [](MStlBase& m) {
             AddScannedSphere(m, {0, 0, 0}, 200000, 60, 40, 40, 11);
         },
         {1, 2, 3, -5000},
         true},
        {"scan-like noisy sphere, plane through a ring of its points",
         [](MStlBase& m) {
             AddScannedSphere(m, {0, 0, 0}, 200000, 60, 40, 40, 23, nullptr, 20);
         },
         {0, 0, 1, 0},
         true},
        {"two shells apart",
         [](MStlBase& m) {
             fixtures::AddBox(m, 0, 0, 0, 100000, 100000, 100000);
             fixtures::AddSphere(m, {300000, 0, 50000}, 80000, 16, 9);
         },
         {0, 0, 1, -50000},
         true},
        {"two boxes touching along an edge the plane crosses",
         [](MStlBase& m) {
             fixtures::AddBox(m, 0, 0, 0, 10000, 10000, 10000);
             fixtures::AddBox(m, 10000, 10000, 0, 20000, 20000, 10000);
         },
         {0, 0, 1, -4000},
         true},
        {"two boxes touching at a corner, plane through it",
         [](MStlBase& m) {
             fixtures::AddBox(m, 0, 0, 0, 10000, 10000, 10000);
             fixtures::AddBox(m, 10000, 10000, 10000, 20000, 20000, 20000);
         },
         {1, 1, 1, -30000},
         true},
        {"a box inside a box (a cavity)",
         [](MStlBase& m) {
             fixtures::AddBox(m, 0, 0, 0, 30000, 30000, 30000);
             fixtures::AddBox(m, 10000, 10000, 10000, 20000, 20000, 20000, true);
         },
         {0, 0, 1, -15000},
         true},
        {"scan-like sphere with a hole near the plane",
         [](MStlBase& m) {
             AddScannedSphere(m, {0, 0, 0}, 200000, 60, 40, 40, 13, [](int i, int j) { return i == 5 && j == 18; });
         },
         {0, 0, 1, -3000},
         false},
        {"scan-like sphere with a hole across the plane, a closed box beside it",
         [](MStlBase& m) {
             AddScannedSphere(m, {0, 0, 0}, 200000, 60, 40, 40, 17, [](int i, int j) { return i == 5 && j == 19; });
             fixtures::AddBox(m, 300000, 0, -50000, 400000, 100000, 50000);
         },
         {0, 0, 1, -3000},
         false,
         true},
        {"scan-like sphere with a stray point whose triangles cross their neighbours at the plane",
         [](MStlBase& m) {
             AddScannedSphere(m, {0, 0, 0}, 200000, 60, 40, 40, 29, nullptr, -1, 20);
         },
         {0, 0, 1, -300},
         false},
        {"two boxes crossing each other near the plane",
         [](MStlBase& m) {
             fixtures::AddBox(m, 0, 0, 0, 20000, 20000, 20000);
             fixtures::AddBox(m, 10000, 10000, 5000, 30000, 30000, 25000);
         },
         {0, 0, 1, -10001},
         false},
    };
    return cases;
}

int UnpairedEdges(MStlBase& m)
{
    return modellingtest::BadEdges(m);
}

} // namespace

TEST(PlaneCutCases, PiecesAreWhatAnOutsideCheckerAccepts)
{
    for (const CutCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        c.build(mesh);
        const Piece whole = Judge(mesh);
        if (c.sound)
            ASSERT_TRUE(whole.shape.paired && whole.crossing == 0 && whole.shape.sixVolume > 0) << "fixture";
        const int openBefore = UnpairedEdges(mesh);
        MStlBase lower, upper;
        MStlBaseOperatorPlaneCut cut;
        cut.mesh = &mesh;
        cut.lowerResult = &lower;
        cut.upperResult = &upper;
        const std::array<double, 4> plane = Normalised(c.plane);
        std::copy(plane.begin(), plane.end(), cut.plane);
        const bool done = cut.Execute();
        ASSERT_GT(lower.CountTriangles(), 0u);
        ASSERT_GT(upper.CountTriangles(), 0u);
        const Piece low = Judge(lower), up = Judge(upper);
        // The pieces hold what the part held: their volumes add up to its own (the caps
        // cancel), up to the rounding of the crossing points to the grid.
        const double sum = double(low.shape.sixVolume + up.shape.sixVolume);
        EXPECT_NEAR(sum, double(whole.shape.sixVolume), 1e-6 * std::fabs(double(whole.shape.sixVolume)));
        for (const Piece* piece : {&low, &up}) {
            EXPECT_EQ(piece->shape.zeroArea, 0u);
            EXPECT_EQ(piece->shape.duplicates, 0u);
            // Paired: every edge as often one way as the other, where the part touches itself too.
            if (!c.staysOpen && UnpairedEdges(mesh) == 0)
                EXPECT_TRUE(piece->shape.paired);
        }
        if (c.sound) {
            EXPECT_TRUE(done);
            EXPECT_EQ(cut.resultCode, 0);
            for (const Piece* piece : {&low, &up}) {
                // Closed; where the part's shells touch along an edge, paired there as the part is.
                EXPECT_TRUE(piece->shape.closed || (!whole.shape.closed && piece->shape.paired));
                EXPECT_LE(piece->shape.nonManifold, whole.shape.nonManifold);
                EXPECT_EQ(piece->crossing, 0);
                EXPECT_GT(piece->shape.sixVolume, 0) << "facing out";
            }
        } else if (c.staysOpen) {
            // Said, with the loops that close capped all the same.
            EXPECT_FALSE(done);
            EXPECT_EQ(cut.resultCode, 1);
            EXPECT_EQ(cut.openContours, 1);
            ASSERT_NE(cut.lowerCapSurface, nullptr);
            EXPECT_GT(cut.lowerCapSurface->GetTriangles().GetCount(), 0u);
            // Open only where the part was and along the loop that did not close (its
            // segments in both pieces, the hole's two split sides).
            uint32_t openPoints = 0;
            for (const MSliceMeshPointContour* k = cut.cutContours.head; k; k = k->next)
                openPoints += k->closed ? 0 : k->pointCount;
            EXPECT_LE(UnpairedEdges(lower) + UnpairedEdges(upper), openBefore + 2 * int(openPoints) + 2);
        } else {
            // Every loop closed: the pieces are open only where the part was.
            EXPECT_TRUE(done);
            EXPECT_EQ(UnpairedEdges(lower) + UnpairedEdges(upper), openBefore);
        }
    }
}
