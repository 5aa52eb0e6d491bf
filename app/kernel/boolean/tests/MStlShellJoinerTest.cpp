#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "kernel/boolean/operator/MStlShellJoiner.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "stdbase/MDataMask.h"

namespace {

constexpr int32_t kMm = 10000;

// The four walls of an axis-aligned box from z0 to z1 (outward), with a bottom or a top
// face or none; walls cut into `splits` columns.
enum Face { NO_FACE, BOTTOM, TOP };
void AddHalfBox(MStlBase& m, int32_t s, int32_t z0, int32_t z1, Face face, int splits = 1)
{
    const int32_t c[4][2] = {{0, 0}, {s, 0}, {s, s}, {0, s}};
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        for (int i = 0; i < splits; ++i) {
            const int32_t ax = c[k][0] + (c[n][0] - c[k][0]) * i / splits;
            const int32_t ay = c[k][1] + (c[n][1] - c[k][1]) * i / splits;
            const int32_t bx = c[k][0] + (c[n][0] - c[k][0]) * (i + 1) / splits;
            const int32_t by = c[k][1] + (c[n][1] - c[k][1]) * (i + 1) / splits;
            m.AddTriangle(ax, ay, z0, bx, by, z0, bx, by, z1);
            m.AddTriangle(ax, ay, z0, bx, by, z1, ax, ay, z1);
        }
    }
    const int32_t z = face == BOTTOM ? z0 : z1;
    if (face == BOTTOM) {
        m.AddTriangle(0, 0, z, s, s, z, s, 0, z);
        m.AddTriangle(0, 0, z, 0, s, z, s, s, z);
    } else if (face == TOP) {
        m.AddTriangle(0, 0, z, s, 0, z, s, s, z);
        m.AddTriangle(0, 0, z, s, s, z, 0, s, z);
    }
}

MStlShellJoiner::Edge EdgeOf(MStlBase& m, std::array<int32_t, 3> a, std::array<int32_t, 3> b)
{
    MStlShellJoiner::Edge e{m.AddPoint(a[0], a[1], a[2]), m.AddPoint(b[0], b[1], b[2]), nullptr, nullptr, {}};
    return e;
}

int32_t CountPaired(MStlBase& mesh, int32_t distance, bool skipAligned = true)
{
    MStlShellJoiner j;
    j.mesh = &mesh;
    j.analysisOnly = true;
    j.distance = distance;
    j.delta = 0;
    j.cosAngle = 0.5;
    j.skipAlignedInAnalysis = skipAligned;
    j.Run();
    return j.GetPairedEdgeCount();
}

// Stitches the mesh's cracks with partner directions within 60 degrees.
void Stitch(MStlShellJoiner& j, MStlBase& mesh, int32_t distance, int32_t delta)
{
    j.mesh = &mesh;
    j.distance = distance;
    j.delta = delta;
    j.cosAngle = 0.5;
    j.Run();
}

} // namespace

TEST(MStlShellJoiner, CrackedCubeEdgesFindPartnersWithinTolerance)
{
    struct Case {
        const char* name;
        int splitsTop;
        int32_t gap;
        int32_t tolerance;
        int32_t paired;
    };
    // A cube cut at mid height into two open halves, the upper one lifted by the gap.
    const Case cases[] = {
        {"gap at half the tolerance", 1, 1000, 2000, 8},
        {"gap beyond the tolerance", 1, 3000, 2000, 0},
        // Unequal spacing: two rim edges of the upper half (left without its top, whose rim
        // lies far away) along each lower rim edge.
        {"unequal spacing", 2, 1000, 2000, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        AddHalfBox(mesh, 10 * kMm, 0, 5 * kMm, BOTTOM);
        AddHalfBox(mesh, 10 * kMm, 5 * kMm + c.gap, 10 * kMm, c.splitsTop == 1 ? TOP : NO_FACE, c.splitsTop);
        EXPECT_EQ(CountPaired(mesh, c.tolerance), c.paired);
    }
}

TEST(MStlShellJoiner, SameRunningEdgesAreNeverPartners)
{
    MStlBase mesh;
    const int32_t s = 10 * kMm, g = 1000;
    mesh.AddTriangle(0, 0, 0, s, 0, 0, s, s, 0);
    mesh.AddTriangle(0, 0, 0, s, s, 0, 0, s, 0);
    // The second strip just above the first, facing the same way: each of its rim edges
    // runs like the one below it.
    mesh.AddTriangle(0, 0, g, s, 0, g, s, s, g);
    mesh.AddTriangle(0, 0, g, s, s, g, 0, s, g);
    EXPECT_EQ(CountPaired(mesh, 2000, true), 0);
    // Measured without skipping, they land in the second histogram only.
    MStlShellJoiner j;
    j.mesh = &mesh;
    j.analysisOnly = true;
    j.distance = 2000;
    j.delta = 0;
    j.histogramBins = 20;
    j.Run();
    double opposed = 0, aligned = 0;
    for (double v : j.opposedHistogram)
        opposed += v;
    for (double v : j.alignedHistogram)
        aligned += v;
    EXPECT_EQ(opposed, 0);
    EXPECT_GT(aligned, 0);
    // Stitching leaves them alone.
    MStlShellJoiner stitch;
    stitch.mesh = &mesh;
    stitch.distance = 2000;
    stitch.delta = 1000;
    stitch.Run();
    EXPECT_EQ(stitch.weldedPoints, 0);
    EXPECT_EQ(stitch.insertedPoints, 0);
    EXPECT_EQ(mesh.CountTriangles(), 4u);
}

TEST(MStlShellJoiner, PassesDoubleTheToleranceUpToTheLast)
{
    MStlBase mesh;
    AddHalfBox(mesh, 10 * kMm, 0, 5 * kMm, BOTTOM);
    MStlShellJoiner j;
    j.mesh = &mesh;
    j.analysisOnly = true;
    j.distance = 8000;
    j.passes = 3;
    j.Run();
    EXPECT_EQ(j.passTolerances, (std::vector<int32_t>{2000, 4000, 8000}));
}

TEST(MStlShellJoiner, ToleranceEstimates)
{
    const double u = 10000;
    MStlShellJoiner j;
    j.distance = 5000;
    j.opposedHistogram.assign(50, 0.0);
    j.alignedHistogram.assign(50, 0.0);
    // Empty histograms: the first bin is quiet, w + 0.01 u with w = 5000 / 50.
    EXPECT_EQ(j.EstimateFromHistogram(), int32_t(100 + 0.01 * u));
    EXPECT_EQ(j.EstimateFromTail(), 0);
    // Loud first bins: the first quiet one is bin 3.
    for (int i = 0; i < 3; ++i)
        j.opposedHistogram[i] = 5 * u;
    EXPECT_EQ(j.EstimateFromHistogram(), int32_t(100 * 4 + 0.01 * u));
    // Tail: the differences of bins 1, 2 outweigh 20 times what is left after bin 2.
    j.opposedHistogram.assign(50, 0.0);
    j.opposedHistogram[1] = 10, j.opposedHistogram[2] = 10, j.opposedHistogram[3] = 0.5;
    EXPECT_EQ(j.EstimateFromTail(), int32_t(100 * 3 + 0.01 * u));
    MStlShellJoiner single;
    single.opposedHistogram.assign(1, 0.0);
    single.alignedHistogram.assign(1, 0.0);
    EXPECT_EQ(single.EstimateFromTail(), 0);
}

TEST(MStlShellJoiner, PairMeasure)
{
    MStlBase m;
    const int32_t L = 10 * kMm;
    struct Case {
        const char* name;
        MStlShellJoiner::Edge a, b;
        bool used;
        double overlap, gap; // a gap is measured from the centre line: half the distance
    };
    const Case cases[] = {
        {"opposite, 1000 apart", EdgeOf(m, {0, 0, 0}, {L, 0, 0}), EdgeOf(m, {L, 1000, 0}, {0, 1000, 0}), true, L, 500},
        {"opposite, half overlapping", EdgeOf(m, {0, 0, 0}, {L, 0, 0}), EdgeOf(m, {2 * L, 0, 500}, {L / 2, 0, 500}),
         true, L / 2, 250},
        {"too far", EdgeOf(m, {0, 0, 0}, {L, 0, 0}), EdgeOf(m, {L, 5000, 0}, {0, 5000, 0}), false, 0, 0},
        {"perpendicular", EdgeOf(m, {0, 0, 0}, {L, 0, 0}), EdgeOf(m, {0, 0, 100}, {0, L, 100}), false, 0, 0},
        {"same running", EdgeOf(m, {0, 0, 0}, {L, 0, 0}), EdgeOf(m, {0, 0, 300}, {L, 0, 300}), true, L, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlShellJoiner::PairGeometry g;
        const bool used = MStlShellJoiner::MeasurePair(c.a, c.b, 0.9, 0.0, 2000, 1, g);
        EXPECT_EQ(used, c.used);
        if (used) {
            EXPECT_NEAR(g.overlap, c.overlap, 1e-6);
            EXPECT_NEAR(g.startGap, c.gap, 1e-6);
            EXPECT_NEAR(g.endGap, c.gap, 1e-6);
            EXPECT_NEAR(g.weight, c.overlap / (c.gap + 1), 1e-6);
        }
    }
}

TEST(MStlShellJoiner, FlippedHalfIsTurnedAndLowerShellKept)
{
    // A closed cube whose last six triangles (two walls and the top) are turned over: two
    // shells meeting along same-running edges.
    auto build = [](MStlBase& mesh, std::vector<MStlTriangle*>& all) {
        AddHalfBox(mesh, 10 * kMm, 0, 10 * kMm, BOTTOM);
        mesh.AddTriangle(0, 0, 10 * kMm, 10 * kMm, 0, 10 * kMm, 10 * kMm, 10 * kMm, 10 * kMm);
        mesh.AddTriangle(0, 0, 10 * kMm, 10 * kMm, 10 * kMm, 10 * kMm, 0, 10 * kMm, 10 * kMm);
        MStlTriangleCursor cursor(&mesh);
        while (MStlTriangle* t = cursor.Take())
            all.push_back(t);
        for (size_t i = 0; i < all.size(); ++i)
            if (i >= 4 && i < 8)
                all[i]->Invert(0); // the walls along y = s and x = 0
        all[10]->Invert(0), all[11]->Invert(0); // the top
    };
    {
        SCOPED_TRACE("turning the triangles");
        MStlBase mesh;
        std::vector<MStlTriangle*> all;
        build(mesh, all);
        MStlShellJoiner j;
        j.mesh = &mesh;
        j.mode = MStlShellJoiner::ORIENT_SHELLS;
        j.distance = 1000;
        j.delta = 0;
        j.cosAngle = std::cos(10 * 3.14159265358979323846 / 180);
        j.Run();
        ASSERT_EQ(j.turnedShells, (std::vector<uint32_t>{1}));
        EXPECT_EQ(j.flipTriangleCount, 6);
        EXPECT_EQ(j.shellGroups, (std::map<uint32_t, uint32_t>{{0, 0}, {1, 0}}));
        // Every edge now has a triangle each way: one closed, consistent shell.
        EXPECT_EQ(CountPaired(mesh, 1000, false), 0);
        MStlShellJoiner again;
        again.mesh = &mesh;
        again.mode = MStlShellJoiner::ORIENT_SHELLS;
        again.distance = 1000;
        again.Run();
        EXPECT_TRUE(again.turnedShells.empty());
    }
    {
        SCOPED_TRACE("toggling a mask");
        MStlBase mesh;
        std::vector<MStlTriangle*> all;
        build(mesh, all);
        MDataMaskBits<MStlTriangle> mask(1, 0, &mesh.GetMasks());
        std::vector<uint8_t> orientation;
        for (MStlTriangle* t : all)
            orientation.push_back(uint8_t(t->points[0]->x + 3 * t->points[1]->y));
        MStlShellJoiner j;
        j.mesh = &mesh;
        j.mode = MStlShellJoiner::ORIENT_SHELLS;
        j.distance = 1000;
        j.flipMask = &mask;
        j.Run();
        std::set<MStlTriangle*> toggled;
        for (MStlTriangle* t : all)
            if (mask.GetInfo(*t))
                toggled.insert(t);
        // Only the turned shell's bits change (the shell with the higher index); no
        // triangle is turned.
        MStlShellManager* shells = MStlShellManager::Get(&mesh);
        std::set<MStlTriangle*> second;
        for (MStlTriangle* t : all)
            if (shells->GetCollectionOf(t)->GetIndex() == 1)
                second.insert(t);
        EXPECT_EQ(second.size(), 6u);
        EXPECT_TRUE(toggled == second);
        for (size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(orientation[i], uint8_t(all[i]->points[0]->x + 3 * all[i]->points[1]->y));
    }
}

TEST(MStlShellJoiner, StitchingClosesCracks)
{
    struct Case {
        const char* name;
        int splitsTop;
        int32_t welded, inserted;
    };
    // The cube cut at mid height, the upper half lifted by half the tolerance.
    const Case cases[] = {
        {"matching corners are welded", 1, 4, 0},
        {"unequal spacing: the other side's corners go into the edges", 2, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        AddHalfBox(mesh, 10 * kMm, 0, 5 * kMm, BOTTOM);
        AddHalfBox(mesh, 10 * kMm, 5 * kMm + 1000, 10 * kMm, TOP, c.splitsTop);
        if (c.splitsTop > 1) {
            // Close the upper half's top over the split walls' rim points.
            std::vector<MStlTriangle*> all;
            MStlTriangleCursor cursor(&mesh);
            while (MStlTriangle* t = cursor.Take())
                all.push_back(t);
            mesh.RemoveTriangle(all[all.size() - 1]);
            mesh.RemoveTriangle(all[all.size() - 2]);
            const int32_t s = 10 * kMm, h = s / 2, z = s;
            const int32_t rim[8][2] = {{0, 0}, {h, 0}, {s, 0}, {s, h}, {s, s}, {h, s}, {0, s}, {0, h}};
            for (int k = 0; k < 8; ++k)
                mesh.AddTriangle(h, h, z, rim[k][0], rim[k][1], z, rim[(k + 1) % 8][0], rim[(k + 1) % 8][1], z);
        }
        ASSERT_GT(CountPaired(mesh, 2000), 0);
        MStlShellJoiner j;
        Stitch(j, mesh, 2000, 1000);
        EXPECT_EQ(j.weldedPoints, c.welded);
        EXPECT_EQ(j.insertedPoints, c.inserted);
        // Closed and consistent: every side has a neighbour running it the other way, so no
        // T-junction is left either.
        int open = 0;
        MStlTriangleCursor cursor(&mesh);
        while (MStlTriangle* t = cursor.Take())
            for (int k = 0; k < 3; ++k)
                open += t->GetConsistentNeighbourAcrossEdge(k) ? 0 : 1;
        EXPECT_EQ(open, 0);
    }
}

TEST(MStlShellJoiner, GroupsAreTheSameForAnyThreadCount)
{
    // 256 cubes (enough border edges for the parallel search), each in two shells along a crack of a third of the tolerance (three
    // where the upper walls are split and their top meets them at corners only), every
    // other upper half turned over.
    MStlBase mesh;
    for (int k = 0; k < 256; ++k) {
        MStlBase cube;
        AddHalfBox(cube, 10 * kMm, 0, 5 * kMm, BOTTOM);
        AddHalfBox(cube, 10 * kMm, 5 * kMm + 300, 10 * kMm, TOP, 1 + k % 3);
        if (k % 2) {
            std::vector<MStlTriangle*> all;
            MStlTriangleCursor cursor(&cube);
            while (MStlTriangle* t = cursor.Take())
                all.push_back(t);
            for (size_t i = 10; i < all.size(); ++i)
                all[i]->Invert(0);
        }
        cube.Translate((k % 16) * 12 * kMm, (k / 16) * 12 * kMm, 0);
        mesh.AppendMesh(&cube, nullptr);
    }
    auto run = [&](int threads) {
        MStlShellJoiner j;
        j.mesh = &mesh;
        j.mode = MStlShellJoiner::ORIENT_SHELLS;
        j.analysisOnly = true;
        j.distance = 1000;
        j.threads = threads;
        j.Run();
        return std::make_tuple(j.shellGroups, j.turnedShells, j.flipTriangleCount);
    };
    const auto one = run(1);
    EXPECT_EQ(std::get<0>(one).size(), 86u * 2 + 170u * 3); // whole walls on every third cube
    EXPECT_FALSE(std::get<1>(one).empty());
    EXPECT_EQ(run(8), one);
}

TEST(MStlShellJoiner, StitchTable)
{
    // A runs over [0, 100] along the gap line, delta 10; B0 lies towards A1, B1 towards A0.
    using J = MStlShellJoiner;
    struct Step {
        uint8_t merge;
        J::StitchPlace place;
        char into;
    };
    struct Case {
        double b, b1;
        int row;
        std::vector<Step> steps;
    };
    const uint8_t A0 = J::END_A0, A1 = J::END_A1, B0 = J::END_B0, B1 = J::END_B1;
    const Case cases[] = {
        {-20, -40, 1, {}},
        {5, -30, 2, {{A0 | B0, J::PLACE_MID_RAW, 0}}},
        {5, -5, 3, {{A0 | B0 | B1, J::PLACE_ON_LINE, 0}}},
        {50, -30, 4, {{A0, J::PLACE_ON_LINE, 'B'}, {B0, J::PLACE_ON_LINE, 'A'}}},
        {50, 2, 5, {{A0 | B1, J::PLACE_M0, 0}, {B0, J::PLACE_ON_LINE, 'A'}}},
        {50, 30, 6, {{B0, J::PLACE_ON_LINE, 'A'}, {B1, J::PLACE_ON_LINE, 'A'}}},
        {95, -30, 7, {{A1 | B0, J::PLACE_M1, 0}, {A0, J::PLACE_ON_LINE, 'B'}}},
        {105, 0, 8, {{A1 | B0, J::PLACE_M1, 0}, {A0 | B1, J::PLACE_M0, 0}}},
        {100, 40, 9, {{A1 | B0, J::PLACE_M1, 0}, {B1, J::PLACE_ON_LINE, 'A'}}},
        {100, 91, 10, {{A1 | B0 | B1, J::PLACE_ON_LINE, 0}}},
        {150, -30, 11, {{A0, J::PLACE_ON_LINE, 'B'}, {A1, J::PLACE_ON_LINE, 'B'}}},
        {150, -10, 12, {{A0 | B1, J::PLACE_M0, 0}, {A1, J::PLACE_ON_LINE, 'B'}}},
        {150, 60, 13, {{A1, J::PLACE_ON_LINE, 'B'}, {B1, J::PLACE_ON_LINE, 'A'}}},
        {150, 109, 14, {{A1 | B1, J::PLACE_MID_RAW, 0}}},
        // B running the wrong way round (b' beyond b): nothing.
        {5, 50, -1, {}},
        {50, 150, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "b " << c.b << ", b' " << c.b1);
        const J::StitchAction action = J::ClassifyStitch(0, 100, c.b, c.b1, 10);
        EXPECT_EQ(action.row, c.row);
        ASSERT_EQ(action.stepCount, int(c.steps.size()));
        for (int i = 0; i < action.stepCount; ++i) {
            EXPECT_EQ(action.steps[i].merge, c.steps[size_t(i)].merge);
            EXPECT_EQ(action.steps[i].place, c.steps[size_t(i)].place);
            EXPECT_EQ(action.steps[i].insertInto, c.steps[size_t(i)].into);
        }
    }
}

TEST(MStlShellJoiner, ShortEdgesCollapseFirst)
{
    // The cracked cube, with a lower rim edge split half the delta from a corner.
    MStlBase mesh;
    AddHalfBox(mesh, 10 * kMm, 0, 5 * kMm, BOTTOM);
    AddHalfBox(mesh, 10 * kMm, 5 * kMm + 1000, 10 * kMm, TOP);
    MStlPoint* corner = mesh.FindPoint(0, 0, 5 * kMm);
    MStlPoint* next = mesh.FindPoint(10 * kMm, 0, 5 * kMm);
    ASSERT_TRUE(corner && next);
    mesh.SplitEdge(mesh.AddPoint(500, 0, 5 * kMm), corner, next);
    MStlShellJoiner j;
    Stitch(j, mesh, 2000, 1000);
    EXPECT_EQ(j.collapsedEdges, 1);
    EXPECT_EQ(j.weldedPoints, 4);
    EXPECT_EQ(CountPaired(mesh, 2000, false), 0);
    EXPECT_FALSE(mesh.FindPoint(500, 0, 5 * kMm));
}

TEST(MStlShellJoiner, SteepFacesWeldOnTheirIntersectionLine)
{
    // A floor ending at x = L and a wall standing at x = L + 300 from z = 300 up, facing
    // the floor: the crack closes where the planes meet, at x = L + 300, z = 0.
    const int32_t L = 10 * kMm, W = 10 * kMm, H = 10 * kMm, X = L + 300;
    MStlBase mesh;
    mesh.AddTriangle(0, 0, 0, L, 0, 0, L, W, 0);
    mesh.AddTriangle(0, 0, 0, L, W, 0, 0, W, 0);
    mesh.AddTriangle(X, W, 300, X, 0, 300, X, 0, H);
    mesh.AddTriangle(X, W, 300, X, 0, H, X, W, H);
    MStlShellJoiner j;
    Stitch(j, mesh, 1000, 500);
    EXPECT_EQ(j.weldedPoints, 2);
    EXPECT_TRUE(mesh.FindPoint(X, 0, 0));
    EXPECT_TRUE(mesh.FindPoint(X, W, 0));
    std::set<const MStlPoint*> used;
    MStlTriangleCursor cursor(&mesh);
    while (MStlTriangle* t = cursor.Take())
        used.insert(t->points, t->points + 3);
    EXPECT_EQ(used.size(), 6u);
}
