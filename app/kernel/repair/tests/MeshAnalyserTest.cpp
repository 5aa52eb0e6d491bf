/*
 * Checks the analyser attached to a mesh: how long it lives, when its stored results are dropped,
 * and what its counts and markings give on small meshes with known defects. GetMeshAnalyser
 * returns the one analyser of a mesh, and a test then sets its profile where the check needs one.
 * Counts are kept until a change to the mesh clears them, so several tests change the mesh between
 * two calls and compare. The profile is held by pointer and must stay alive while the analyser
 * uses it.
 */
#include <gtest/gtest.h>

#include <omp.h>

#include <array>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"

namespace {

// Mesh units in a millimetre, so 5000 units are half a millimetre.
constexpr int32_t kMm = 10000;

// The box without its top: one hole.
void AddOpenBox(MStlBase& m, int32_t s, int32_t x, int32_t y)
{
    const int32_t v[8][3] = {{x, y, 0},     {x + s, y, 0},     {x + s, y + s, 0}, {x, y + s, 0},
                             {x, y, s},     {x + s, y, s},     {x + s, y + s, s}, {x, y + s, s}};
    const int f[10][3] = {{0, 2, 1}, {0, 3, 2}, {0, 1, 5}, {0, 5, 4}, {1, 2, 6},
                          {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        m.AddTriangle(v[t[0]], v[t[1]], v[t[2]]);
}

// An open zigzag strip of n triangles along x at (x, y), each sharing an edge with the next.
void AddStrip(MStlBase& m, int n, int32_t x, int32_t y)
{
    // Odd points lie one step up in y, and x advances every second point: in steps, (0,0), (0,1),
    // (1,0), (1,1). Triangle j takes points j to j + 2 and so shares the edge j+1, j+2 with the
    // next one.
    auto p = [&](int j) { return std::array<int32_t, 3>{x + (j / 2) * kMm, y + (j % 2) * kMm, 0}; };
    for (int j = 0; j < n; ++j) {
        const auto a = p(j), b = p(j + 1), c = p(j + 2);
        // Swapping the first two corners of every odd triangle keeps all normals on the same side;
        // otherwise they would alternate along the strip.
        if (j % 2 == 0)
            m.AddTriangle(a.data(), b.data(), c.data());
        else
            m.AddTriangle(b.data(), a.data(), c.data());
    }
}

std::vector<MStlTriangle*> Triangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> all;
    MStlTriangleCursor cursor(&mesh);
    while (MStlTriangle* t = cursor.Take())
        all.push_back(t);
    return all;
}

struct AppProfile {
    MStlBaseOperatorFixerProfile profile;
    AppProfile() { ResetToApplicationDefaults(profile); }
};

} // namespace

TEST(MStlAnalyser, OnePerMeshAndGoneWithIt)
{
    // Raw storage lets a second mesh be built at the very address of the first, which ordinary
    // variables would not guarantee.
    alignas(MStlBase) unsigned char storage[sizeof(MStlBase)];
    MStlBase* mesh = new (storage) MStlBase();
    MStlAnalyser& a = GetMeshAnalyser(mesh);
    EXPECT_EQ(&GetMeshAnalyser(mesh), &a);
    EXPECT_EQ(MStlDependency<MStlAnalyser>::CountFor(mesh), 1u);
    fixtures::AddCube(*mesh, 10 * kMm, 0, 0, 0, true);
    AppProfile p;
    a.profile = &p.profile;
    // The cube was added inverted, so all 12 of its triangles count.
    EXPECT_EQ(a.GetInvertedNormalsCount(), 12);
    // The analyser goes with the mesh, so the reference a must not be used from here on.
    mesh->~MStlBase();
    EXPECT_EQ(MStlDependency<MStlAnalyser>::CountFor(mesh), 0u);
    // A new mesh at the same address gets a fresh analyser.
    mesh = new (storage) MStlBase();
    MStlAnalyser& fresh = GetMeshAnalyser(mesh);
    // An analyser left over from the first mesh would still carry its profile and its count of 12.
    EXPECT_EQ(fresh.profile, nullptr);
    EXPECT_FALSE(fresh.IsNormalsValid());
    fixtures::AddCube(*mesh, 10 * kMm, 0, 0, 0);
    fresh.profile = &p.profile;
    EXPECT_EQ(fresh.GetInvertedNormalsCount(), 0);
    mesh->~MStlBase();
}

TEST(MStlAnalyser, MeshChangesClearTheResults)
{
    struct Case {
        const char* name;
        std::function<void(MStlBase&)> change;
        bool clears;
    };
    // Changes to the set of triangles, their corners or their winding clear the results. Moving a
    // point alone keeps them, as the last case shows.
    const std::vector<Case> cases = {
        {"triangle added", [](MStlBase& m) { m.AddTriangle(0, 0, 50 * kMm, kMm, 0, 50 * kMm, 0, kMm, 50 * kMm); }, true},
        {"triangle removed", [](MStlBase& m) { m.RemoveTriangle(Triangles(m).front()); }, true},
        {"corner replaced",
         [](MStlBase& m) {
             MStlTriangle* t = Triangles(m).front();
             m.ReplaceCorner(t->points[0], m.AddPoint(-kMm, -kMm, -kMm), t);
         },
         true},
        {"triangle inverted", [](MStlBase& m) { Triangles(m).front()->Invert(0); }, true},
        {"mirrored", [](MStlBase& m) { m.MirrorAxis(0, 0); }, true},
        {"point moved", [](MStlBase& m) { m.MovePoint(Triangles(m).front()->points[0], -kMm, -kMm, -kMm, true); }, false},
    };
    AppProfile p;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        fixtures::AddCube(mesh, 10 * kMm, 0, 0, 0);
        MStlAnalyser& a = GetMeshAnalyser(&mesh);
        a.profile = &p.profile;
        // Both results are computed first, since otherwise there would be nothing for the change
        // to clear.
        a.GetInvertedNormalsCount();
        a.GetDoubleSurfacesCount(false);
        ASSERT_TRUE(a.IsNormalsValid());
        c.change(mesh);
        EXPECT_EQ(a.IsNormalsValid(), !c.clears);
        EXPECT_EQ(a.IsDoubleSurfacesValid(), !c.clears);
    }
    {
        SCOPED_TRACE("without a profile nothing is kept");
        MStlBase mesh;
        fixtures::AddCube(mesh, 10 * kMm, 0, 0, 0, true);
        MStlAnalyser& a = GetMeshAnalyser(&mesh);
        // The cube is inverted, so 0 is not its real count. The results stay invalid, which keeps
        // this 0 from being taken for one later.
        EXPECT_EQ(a.GetInvertedNormalsCount(), 0);
        EXPECT_EQ(a.GetDoubleSurfacesCount(true), 0);
        EXPECT_EQ(a.GetNoiseShellsCount(), 0);
        EXPECT_FALSE(a.IsNormalsValid());
        EXPECT_FALSE(a.IsDoubleSurfacesValid());
    }
}

TEST(MStlAnalyser, FailedIntersectionCheckIsRetried)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10 * kMm, 0, 0, 0);
    // A corner out of the exact kernel's range makes the check fail.
    MStlTriangle* far = mesh.AddTriangle(0, 0, 600000000, kMm, 0, 600000000, 0, kMm, 600000000);
    ASSERT_NE(far, nullptr);
    MStlAnalyser& a = GetMeshAnalyser(&mesh);
    // -1 stands for a check that could not be completed, as distinct from 0 intersections.
    EXPECT_EQ(a.GetIntersectingTrianglesCount(), -1);
    EXPECT_EQ(a.GetIntersectingTrianglesCount(), -1);
    // Point moves keep valid results, but a failure was never kept: the check runs again.
    for (int k = 0; k < 3; ++k)
        mesh.MovePoint(far->points[k], far->points[k]->x, far->points[k]->y, 50 * kMm, true);
    EXPECT_EQ(a.GetIntersectingTrianglesCount(), 0);
}

TEST(MStlAnalyser, NoiseShells)
{
    MStlBase mesh;
    // The strips are 10 mm apart in y and share no points, so each is a shell of its own.
    AddStrip(mesh, 10000, 0, 0);
    AddStrip(mesh, 5, 0, 10 * kMm);
    AddStrip(mesh, 5, 0, 20 * kMm);
    AddStrip(mesh, 20, 0, 30 * kMm);
    AppProfile p;
    // Without this flag the shells would only be counted; the marks tested below depend on it.
    p.profile.shells.noiseMark = true;
    MStlAnalyser& a = GetMeshAnalyser(&mesh);
    a.profile = &p.profile;
    EXPECT_EQ(a.GetNoiseShellsCount(), 2);
    // With a threshold of 16 the two strips of 5 triangles are noise, while the one of 20 is not.
    EXPECT_EQ(a.noiseThreshold, 16u);
    // Marked: the triangles of the two small shells only.
    int marked = 0;
    for (MStlTriangle* t : Triangles(mesh))
        marked += t->IsMarked() ? 1 : 0;
    EXPECT_EQ(marked, 10);

    MStlBase single;
    fixtures::AddCube(single, 10 * kMm, 0, 0, 0);
    MStlAnalyser& b = GetMeshAnalyser(&single);
    b.profile = &p.profile;
    // The cube has just 12 triangles, but as the only shell of its mesh it is not noise.
    EXPECT_EQ(b.GetNoiseShellsCount(), 0);
}

TEST(MStlAnalyser, SmallMeshTriesOneStitchDistance)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 100 * kMm, 0, 0, 0); // extents 300 mm
    MStlAnalyser& a = GetMeshAnalyser(&mesh);
    a.EstimateStitchDistance();
    // A single trial distance of 5000 units, or 0.5 mm.
    EXPECT_EQ(a.stitchTrials, (std::vector<int32_t>{5000}));
}

TEST(MStlAnalyser, HolesClassifiedOncePerContourAnyThreadCount)
{
    const int boxes = 600; // more than two chunks of contours
    AppProfile p;
    // The thread count outlasts the test, so it is put back at the end.
    const int saved = omp_get_max_threads();
    for (int threads : {1, 8}) {
        SCOPED_TRACE(threads);
        omp_set_num_threads(threads);
        MStlBase mesh;
        // Rows of 30 boxes, 1 mm wide at a pitch of 2 mm. No two touch, so each rim is a separate
        // contour.
        for (int i = 0; i < boxes; ++i)
            AddOpenBox(mesh, kMm, (i % 30) * 2 * kMm, (i / 30) * 2 * kMm);
        // And one outline crossing itself in its plane: a contour, but no hole.
        mesh.AddTriangle(0, -10 * kMm, 0, 2 * kMm, -10 * kMm, 0, 2 * kMm, -8 * kMm, 0);
        // Shares the edge from (2, -10) to (2, -8) mm with the triangle before. Seen from above,
        // the remaining outline crosses itself at (1, -9).
        mesh.AddTriangle(2 * kMm, -10 * kMm, 0, 0, -8 * kMm, kMm, 2 * kMm, -8 * kMm, 0);
        MStlAnalyser& a = GetMeshAnalyser(&mesh);
        a.profile = &p.profile;
        const int32_t holes = a.GetHolesCount();
        const int32_t contours = mesh.GetSurfaceBorder(true).GetCount();
        EXPECT_EQ(contours, boxes + 1);
        EXPECT_EQ(int32_t(a.holeVisits.size()), contours);
        // A contour skipped by the threads would show 0 here, and one handled by two of them 2.
        for (uint32_t v : a.holeVisits)
            ASSERT_EQ(v, 1u);
        EXPECT_EQ(holes, boxes);
    }
    omp_set_num_threads(saved);
}

TEST(MStlAnalyser, DoubleSurfacesMarkedAgainWithoutSearch)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10 * kMm, 0, 0, 0);
    fixtures::AddCube(mesh, 10 * kMm, 0, 0, 0);
    AppProfile p;
    MStlAnalyser& a = GetMeshAnalyser(&mesh);
    a.profile = &p.profile;
    const int32_t n = a.GetDoubleSurfacesCount(false);
    // Two cubes in the same place: each of the 2 x 12 triangles has a double.
    EXPECT_EQ(n, 24);
    // The marks are removed while the stored result stays, so the next call has to set them again
    // from what it kept.
    mesh.UnmarkAllTriangles();
    EXPECT_EQ(a.GetDoubleSurfacesCount(true), n);
    int marked = 0;
    for (MStlTriangle* t : Triangles(mesh))
        marked += t->IsMarked() ? 1 : 0;
    EXPECT_EQ(marked, n);
}

TEST(MStlAnalyser, BooleanFeasibility)
{
    {
        SCOPED_TRACE("closed box");
        MStlBase mesh;
        fixtures::AddCube(mesh, 10 * kMm, 0, 0, 0);
        // No profile is set here: unlike the count of inverted normals, this check works without
        // one.
        MStlAnalyser& a = GetMeshAnalyser(&mesh);
        EXPECT_TRUE(a.CanBeBooleaned());
        EXPECT_TRUE(a.problemTriangles.empty());
    }
    {
        SCOPED_TRACE("an open triangle through a face");
        MStlBase mesh;
        fixtures::AddCube(mesh, 10 * kMm, 0, 0, 0);
        // The triangle starts 5 mm below the cube and ends 5 mm inside it, so it passes through
        // the bottom. All three of its edges are open as well.
        MStlTriangle* spike = mesh.AddTriangle(5 * kMm, 5 * kMm, -5 * kMm, 6 * kMm, 5 * kMm, 5 * kMm,
                                               5 * kMm, 6 * kMm, 5 * kMm);
        MStlAnalyser& a = GetMeshAnalyser(&mesh);
        EXPECT_FALSE(a.CanBeBooleaned());
        EXPECT_TRUE(a.problemTriangles.count(spike));
        EXPECT_GE(a.problemTriangles.size(), 2u); // with the bottom triangle it crosses
    }
}
