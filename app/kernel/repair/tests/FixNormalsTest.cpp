#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "kernel/repair/fixes/MStlBaseOperatorFixNormals.h"
#include "kernel/repair/tests/BruteRayCaster.h"

namespace {

constexpr int32_t kMm = 10000;

std::vector<MStlTriangle*> Triangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> all;
    MStlTriangleCursor cursor(&mesh);
    while (MStlTriangle* t = cursor.Take())
        all.push_back(t);
    return all;
}

// Corner 0 and 1 of every triangle: an inversion swaps them.
std::vector<std::array<MStlPoint*, 2>> Orientation(MStlBase& mesh)
{
    std::vector<std::array<MStlPoint*, 2>> o;
    for (MStlTriangle* t : Triangles(mesh))
        o.push_back({t->points[0], t->points[1]});
    return o;
}

struct Result {
    int32_t count;
    std::vector<MStlTriangle*> marked;
};

Result RunFixer(MStlBase& mesh, bool analysisOnly, int32_t iterations = 3, uint32_t steps = 9)
{
    MStlBaseOperatorFixNormals fixer;
    fixer.mesh = &mesh;
    fixer.analysisOnly = analysisOnly;
    fixer.steps |= steps;
    fixer.edgeDistance = 2000;
    fixer.edgeDelta = 0;
    fixer.edgeAngle = 10.0;
    fixer.edgeIterations = iterations;
    fixer.Run();
    Result r{fixer.invertedCount, {}};
    MDataMaskBits<MStlTriangle>& mask = GetMeshAnalyser(&mesh).GetNormalsMask();
    for (MStlTriangle* t : Triangles(mesh))
        if (mask.GetInfo(*t))
            r.marked.push_back(t);
    return r;
}

} // namespace

TEST(FixNormals, WholeShellsTurned)
{
    struct Case {
        const char* name;
        std::vector<int> flipped; // triangles of a closed cube turned over before the run
        bool inward;
        int32_t expected;
    };
    const std::vector<Case> cases = {
        {"correct cube", {}, false, 0},
        {"inside-out cube", {}, true, 12},
        {"flipped top", {2, 3}, false, 2},
        {"flipped half", {2, 3, 6, 7, 8, 9}, false, 6},
    };
    // With the group volume step, or with the mesh volume alone closing the decision.
    for (const uint32_t steps : {9u, 0u})
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(steps);
        MStlBase mesh;
        fixtures::AddCube(mesh, 10 * kMm, 0, 0, 0, c.inward);
        const std::vector<MStlTriangle*> all = Triangles(mesh);
        for (int i : c.flipped)
            all[size_t(i)]->Invert(0);
        const auto before = Orientation(mesh);
        const Result analysed = RunFixer(mesh, true, 3, steps);
        EXPECT_EQ(analysed.count, c.expected);
        EXPECT_EQ(analysed.marked.size(), size_t(c.expected));
        EXPECT_EQ(Orientation(mesh), before) << "analysis turns nothing";
        // The repair turns exactly the analysed set.
        const Result repaired = RunFixer(mesh, false, 3, steps);
        EXPECT_EQ(repaired.count, c.expected);
        const auto after = Orientation(mesh);
        const std::set<MStlTriangle*> marked(analysed.marked.begin(), analysed.marked.end());
        for (size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(after[i] != before[i], marked.count(all[i]) == 1) << "triangle " << i;
        EXPECT_EQ(RunFixer(mesh, true, 3, steps).count, 0) << "consistent and outward afterwards";
    }
}

TEST(FixNormals, IterationsChangeNothing)
{
    for (int32_t iterations : {1, 3, 7}) {
        SCOPED_TRACE(iterations);
        MStlBase mesh;
        fixtures::AddCube(mesh, 10 * kMm, 0, 0, 0);
        Triangles(mesh)[4]->Invert(0);
        Triangles(mesh)[5]->Invert(0);
        EXPECT_EQ(RunFixer(mesh, true, iterations).count, 2);
    }
}

TEST(FixNormals, CavitiesFaceIntoTheVoid)
{
    struct Case {
        const char* name;
        bool cavityInward;
        int32_t expected;
    };
    // A hollow cube: the cavity's normals point into the void when correct.
    const Case cases[] = {
        {"correct cavity kept", true, 0},
        {"cavity facing into the material turned", false, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        fixtures::AddCube(mesh, 30 * kMm, 0, 0, 0);
        fixtures::AddCube(mesh, 10 * kMm, 10 * kMm, 10 * kMm, 10 * kMm, c.cavityInward);
        EXPECT_EQ(RunFixer(mesh, true).count, c.expected);
    }
    {
        SCOPED_TRACE("a cube inside a cavity is a part again");
        MStlBase mesh;
        fixtures::AddCube(mesh, 50 * kMm, 0, 0, 0);
        fixtures::AddCube(mesh, 30 * kMm, 10 * kMm, 10 * kMm, 10 * kMm, true);
        fixtures::AddCube(mesh, 10 * kMm, 20 * kMm, 20 * kMm, 20 * kMm, true);
        const Result r = RunFixer(mesh, true);
        EXPECT_EQ(r.count, 12);
        for (MStlTriangle* t : r.marked)
            EXPECT_GE(t->points[0]->x, 20 * kMm);
    }
}

TEST(FixNormals, RayVotes)
{
    repair_test::BruteRayCaster caster;
    struct Case {
        const char* name;
        bool inward;
        uint32_t samples;
        int expectedVoteSign; // of the only shell's vote
    };
    const Case cases[] = {
        {"inside-out cube", true, 1, 1},
        {"correct cube", false, 2, -1},
        {"no samples", true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        fixtures::AddCube(mesh, 10 * kMm, 0, 0, 0, c.inward);
        MStlBaseOperatorFixNormals fixer;
        fixer.mesh = &mesh;
        fixer.rayCaster = &caster;
        fixer.steps = MStlBaseOperatorFixNormals::RAY_VOTE;
        fixer.raycastSamples = c.samples;
        fixer.analysisOnly = true;
        fixer.Run();
        ASSERT_EQ(fixer.shellVotes.size(), 1u);
        const int sign = (fixer.shellVotes[0] > 0) - (fixer.shellVotes[0] < 0);
        EXPECT_EQ(sign, c.expectedVoteSign);
        // The mesh volume closes the decision either way.
        EXPECT_EQ(fixer.invertedCount, c.inward ? 12 : 0);
    }
    {
        SCOPED_TRACE("an open shell: every ray crosses it an odd number of times");
        MStlBase mesh;
        mesh.AddTriangle(0, 0, 0, 10 * kMm, 0, 0, 0, 10 * kMm, 0);
        MStlBaseOperatorFixNormals fixer;
        fixer.mesh = &mesh;
        fixer.rayCaster = &caster;
        fixer.steps = MStlBaseOperatorFixNormals::RAY_VOTE;
        fixer.raycastSamples = 3;
        fixer.analysisOnly = true;
        fixer.Run();
        ASSERT_EQ(fixer.shellVotes.size(), 1u);
        EXPECT_EQ(fixer.shellVotes[0], 0);
        EXPECT_EQ(fixer.invertedCount, 0); // a flat sheet has no volume either
    }
}

// The normal pass fills a table of neighbours for the shell search, which takes it with the
// areas and volumes the pass measured, at any mesh size, and again after the pass removed
// zero-area triangles: the shells must come out as a search of its own gives them, down to
// the last bit of every sum.
TEST(FixNormals, ShellsOfALargeMeshAsTheirOwnSearchGivesThem)
{
    // A bumpy n x n height field with a few cells turned over; with fins, a few diagonals
    // carry a third triangle, leaving them without a consistent neighbour on either side;
    // with slivers, a few diagonals get a corner in their middle on one side, closed by a
    // zero-area triangle (the removal splits the other side there, keeping the count).
    struct Case {
        const char* name;
        int n;
        bool fins, slivers;
    };
    const Case cases[] = {
        {"large", 260, false, false},
        {"large with fins", 260, true, false},
        {"small", 40, false, false},
        {"small with fins", 40, true, false},
        {"small with slivers", 40, false, true},
        {"large with slivers", 260, false, true},
    };
    auto build = [](MStlBase& mesh, const Case& c) {
        const int n = c.n;
        auto z = [](int i, int j) { return int32_t(((i * 7 + j * 13) % 11) * 37 + (i * j) % 5); };
        int slivers = 0;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const int32_t a[3] = {i * 100, j * 100, z(i, j)}, b[3] = {(i + 1) * 100, j * 100, z(i + 1, j)};
                const int32_t d[3] = {(i + 1) * 100, (j + 1) * 100, z(i + 1, j + 1)};
                const int32_t e[3] = {i * 100, (j + 1) * 100, z(i, j + 1)};
                if (c.slivers && (i * n + j) % 97 == 0 && (a[2] + d[2]) % 2 == 0) {
                    const int32_t m[3] = {i * 100 + 50, j * 100 + 50, (a[2] + d[2]) / 2};
                    mesh.AddTriangle(a, b, m);
                    mesh.AddTriangle(m, b, d);
                    mesh.AddTriangle(a, m, d);
                    ++slivers;
                } else
                    mesh.AddTriangle(a, b, d);
                mesh.AddTriangle(a, d, e);
                if (c.fins && (i * n + j) % 1013 == 0) {
                    const int32_t top[3] = {i * 100 + 50, j * 100 + 50, z(i, j) + 500};
                    if ((i + j) % 2)
                        mesh.AddTriangle(a, d, top);
                    else
                        mesh.AddTriangle(d, a, top);
                }
            }
        if (c.slivers) {
            // Every face faces up: nothing is turned, and the shells stay as searched.
            EXPECT_GT(slivers, 3);
            return;
        }
        const std::vector<MStlTriangle*> all = Triangles(mesh);
        for (size_t t = 0; t < all.size(); t += c.n >= 100 ? 977 : 61)
            all[t]->Invert(0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase fixed, searched, plain;
        build(fixed, c);
        build(searched, c);
        build(plain, c);
        if (c.slivers) {
            searched.RemoveZeroAreaTriangles(true);
            plain.RemoveZeroAreaTriangles(true);
        }
        // A repair removes the zero-area triangles itself; an analysis leaves the mesh as it is.
        const Result r = RunFixer(fixed, !c.slivers);
        if (c.slivers) {
            EXPECT_EQ(r.count, 0);
            EXPECT_EQ(fixed.CountTriangles(), searched.CountTriangles());
        }
        std::vector<MMShell*> a, b;
        MStlShellManager::GetShells(a, MStlShellManager::Get(&fixed));
        MStlShellManager::GetShells(b, MStlShellManager::Get(&searched));
        // Shells of equal area may come in either order: compared as sorted lists.
        auto figures = [](const std::vector<MMShell*>& shells) {
            std::vector<std::tuple<double, double, uint32_t, uint32_t>> f;
            for (const MMShell* s : shells)
                f.emplace_back(s->GetArea(), s->GetVolume(), s->GetCount(), s->GetOpenEdgeCount());
            std::sort(f.begin(), f.end());
            return f;
        };
        ASSERT_GT(a.size(), c.slivers ? 0u : c.n >= 100 ? 100u : 10u);
        EXPECT_TRUE(figures(a) == figures(b));
        EXPECT_EQ(a[0]->GetArea(), b[0]->GetArea());
        EXPECT_EQ(a[0]->GetVolume(), b[0]->GetVolume());
        // The table of sides the normal pass filled for the search gives the border of bad
        // edges, contour for contour and point for point, as on a mesh never searched.
        ASSERT_TRUE(MStlShellManager::Find(&fixed)->HasSideTable());
        EXPECT_EQ(fixtures::BadEdgeContours(fixed), fixtures::BadEdgeContours(plain));
    }
}
