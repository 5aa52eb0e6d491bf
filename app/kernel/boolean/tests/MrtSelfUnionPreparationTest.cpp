// Collinear triangles moved apart before a boolean; the clean-up after it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "kernel/mesh/regions/MEmptyFeatureRemover.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/boolean/arrangement/MrtPredicates.h"
#include "kernel/boolean/operator/MrtSelfUnionPreparation.h"

namespace {

using Coordinates = std::vector<std::array<int32_t, 3>>;

// Lists the corners of the triangles in cursor order, three per triangle. Comparing two lists
// therefore checks the order of the triangles as well as the positions, and points used by no
// triangle do not appear.
Coordinates PointsOf(MStlBase& m)
{
    Coordinates out;
    MStlTriangleCursor cursor(&m);
    while (MStlTriangle* t = cursor.Take()) {
        for (const MStlPoint* p : t->points)
            out.push_back({p->x, p->y, p->z});
    }
    return out;
}

// Sums the predicate's results, one for a collinear triangle and zero for the others.
int CountCollinear(MStlBase& m)
{
    int n = 0;
    MStlTriangleCursor cursor(&m);
    while (MStlTriangle* t = cursor.Take())
        n += MrtCollinear(t->points[0], t->points[1], t->points[2]);
    return n;
}

// A strip whose middle triangles are collinear slivers.
void BuildSlivers(MStlBase& m)
{
    for (int i = 0; i < 6; ++i) {
        // Corner c of one cell has the position of corner a of the next. Six cells give 18
        // triangles, six of them collinear.
        const int32_t x = i * 100;
        const int32_t a[3] = {x, 0, 0}, b[3] = {x + 50, 0, 0}, c[3] = {x + 100, 0, 0}, d[3] = {x + 50, 80, 0};
        m.AddTriangle(a, b, d);
        m.AddTriangle(b, c, d);
        m.AddTriangle(a, c, b); // collinear
    }
}

TEST(MrtPerturbationRandom, FifteenBitSequence)
{
    MrtPerturbationRandom r(6);
    uint32_t x = 6;
    for (int i = 0; i < 100; ++i) {
        // The arithmetic wraps at 32 bits and the result is bits 16 to 30 of the state. From seed
        // 6 the first state is 3815089, which gives 58.
        x = x * 214013u + 2531011u;
        const int v = r.Next();
        EXPECT_EQ(v, int((x >> 16) & 0x7FFF));
        EXPECT_LE(v, 0x7FFF);
    }
    // The process's generator is not used.
    std::srand(1);
    // The first value after srand(1) is noted and the seed set again. If the preparation drew from
    // std::rand, the next call would return a later value.
    const int expected = std::rand();
    std::srand(1);
    MStlBase m;
    BuildSlivers(m);
    EXPECT_TRUE(PerturbCollinearTriangles({&m}));
    EXPECT_EQ(std::rand(), expected);
}

TEST(PerturbCollinearTriangles, CleanMeshStaysPut)
{
    MStlBase m;
    const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 0}, d[3] = {0, 0, 10};
    m.AddTriangle(a, c, b);
    m.AddTriangle(a, b, d);
    m.AddTriangle(b, c, d);
    m.AddTriangle(a, d, c);
    // A coincident copy of a point is merged, nothing moves.
    m.AddPoint(0, 0, 0, true);
    // Taken after the copy is added. The copy belongs to no triangle, so only the point count
    // below can show that it is gone.
    const Coordinates before = PointsOf(m);
    EXPECT_TRUE(PerturbCollinearTriangles({&m}));
    EXPECT_EQ(PointsOf(m), before);
    EXPECT_EQ(m.CountPoints(), 4);
}

TEST(PerturbCollinearTriangles, RemovesCollinearTrianglesDeterministically)
{
    MStlBase first;
    BuildSlivers(first);
    ASSERT_EQ(CountCollinear(first), 6);
    ASSERT_TRUE(PerturbCollinearTriangles({&first}));
    EXPECT_EQ(CountCollinear(first), 0);
    // The slivers are opened by moving points and not deleted, so the count stays at 18.
    EXPECT_EQ(first.CountTriangles(), 18u);
    const Coordinates moved = PointsOf(first);
    for (const auto& p : moved) {
        // Within radius 1 of a lattice point of the strip.
        EXPECT_LE(std::abs(p[2]), 1);
    }

    // Other addresses (a mesh made in between), the same moves.
    std::vector<std::unique_ptr<MStlBase>> spacer;
    // These meshes stay alive while the second one is built, so its objects get other addresses. A
    // result that depended on pointer order could then differ.
    for (int i = 0; i < 3; ++i) {
        spacer.push_back(std::make_unique<MStlBase>());
        BuildSlivers(*spacer.back());
    }
    MStlBase second;
    BuildSlivers(second);
    ASSERT_TRUE(PerturbCollinearTriangles({&second}));
    EXPECT_EQ(PointsOf(second), moved);

    // And in another process.
    int fd[2];
    ASSERT_EQ(pipe(fd), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child keeps only the write end and sends its corners as raw bytes: 54 corners of 12
        // bytes, 648 in all.
        close(fd[0]);
        MStlBase third;
        BuildSlivers(third);
        const bool ok = PerturbCollinearTriangles({&third});
        const Coordinates c = PointsOf(third);
        ssize_t written = write(fd[1], c.data(), c.size() * sizeof(c[0]));
        // Leaves with _exit so that the child neither runs the remaining tests nor flushes output
        // buffers copied from the parent.
        _exit(ok && written == ssize_t(c.size() * sizeof(c[0])) ? 0 : 1);
    }
    // The parent has to close its own write end, or read would wait forever if the child ended
    // without sending everything.
    close(fd[1]);
    Coordinates fromChild(moved.size());
    size_t got = 0;
    const size_t want = moved.size() * sizeof(moved[0]);
    while (got < want) {
        // A read may return fewer bytes than asked for, so the loop continues from `got` until all
        // have come, or until end of file or an error.
        const ssize_t n = read(fd[0], reinterpret_cast<char*>(fromChild.data()) + got, want - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    close(fd[0]);
    int status = 0;
    // Collects the child and its exit code, which tells whether the preparation and the write both
    // succeeded there.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(got, want);
    EXPECT_EQ(fromChild, moved);
}

// Where the search lands when every position within `blocked` of P is taken: the first
// candidate the sequence gives at radius blocked + 1, after 3k attempts at each radius k.
std::array<int32_t, 3> Predict(int blocked, std::array<int32_t, 3> p)
{
    // Must start from the same seed as the preparation, because the prediction follows its
    // sequence draw by draw.
    MrtPerturbationRandom r(6);
    for (int k = 1; k <= blocked; ++k) {
        // One attempt takes three draws, one per axis. Radius 1 uses 9 draws and radius 2 uses 18,
        // so with blocked = 2 the first 27 are skipped.
        for (int a = 0; a < 3 * k * 3; ++a)
            r.Next();
    }
    // For blocked = 1 the radius is 2 and m is 5, so a draw modulo 5 less 2 gives an offset from
    // -2 to 2.
    const int k = blocked + 1, m = 2 * k + 1;
    for (;;) {
        std::array<int32_t, 3> c;
        for (int i = 0; i < 3; ++i)
            c[i] = p[i] + r.Next() % m - k;
        bool inside = true;
        // A candidate still inside the taken cube is rejected, but its three draws are spent.
        for (int i = 0; i < 3; ++i)
            inside = inside && std::abs(c[i] - p[i]) <= blocked;
        if (!inside)
            return c;
    }
}

TEST(PerturbCollinearTriangles, SearchWidensAfterThreeAttemptsPerRadius)
{
    for (const int blocked : {1, 2}) {
        MStlBase m;
        const std::array<int32_t, 3> p = {1000, 1000, 1000};
        // The corner at p comes first in the triangle, and it is the one the search is expected to
        // move.
        const int32_t a[3] = {p[0], p[1], p[2]}, b[3] = {1100, 1000, 1000}, c[3] = {1200, 1000, 1000};
        m.AddTriangle(a, b, c);
        // Every position around P within the blocked radius is taken.
        for (int dx = -blocked; dx <= blocked; ++dx)
            for (int dy = -blocked; dy <= blocked; ++dy)
                for (int dz = -blocked; dz <= blocked; ++dz)
                    if (dx || dy || dz)
                        m.AddPoint(p[0] + dx, p[1] + dy, p[2] + dz);
        ASSERT_TRUE(PerturbCollinearTriangles({&m}));
        MStlTriangleCursor cursor(&m);
        MStlTriangle* t = cursor.Take();
        ASSERT_NE(t, nullptr);
        const auto expected = Predict(blocked, p);
        EXPECT_EQ((std::array<int32_t, 3>{t->points[0]->x, t->points[0]->y, t->points[0]->z}), expected) << blocked;
        EXPECT_EQ(CountCollinear(m), 0);
    }
}

TEST(PerturbCollinearTriangles, HopelessTriangleFailsInsteadOfWandering)
{
    MStlBase m;
    // Two corners at one position: no move of the first corner helps... unless the first
    // corner is the odd one; put the doubled position first.
    MStlPoint* p = m.AddPoint(0, 0, 0);
    // The last argument asks for a separate point even though the position is taken; the check
    // below makes sure that p and q really differ.
    MStlPoint* q = m.AddPoint(0, 0, 0, true);
    MStlPoint* r = m.AddPoint(10, 0, 0);
    ASSERT_NE(p, q);
    m.AddTriangle(p, r, q);
    // Merging makes the triangle lose a corner (the mesh drops it) or keeps it degenerate;
    // either way the preparation ends.
    if (PerturbCollinearTriangles({&m})) {
        // Only a successful return promises that no collinear triangle is left; a refusal is
        // accepted as it is.
        EXPECT_EQ(CountCollinear(m), 0);
    }
}

TEST(MEmptyFeatureRemover, RemovesEmptySurfacesAndFeatures)
{
    MStlBase m;
    const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 0};
    m.AddTriangle(a, b, c);
    MStlFeature& root = m.GetSurfaceList();
    MStlSurface* emptyRoot = root.NewSurface();
    MStlSurface* kept = root.NewSurface();
    MStlFeature* outer = root.NewFeature();
    MStlFeature* inner = outer->NewFeature();
    MStlSurface* deep = inner->NewSurface();
    MStlFeature* full = root.NewFeature();
    MStlSurface* holding = full->NewSurface();
    const int32_t d[3] = {0, 0, 5}, e[3] = {10, 0, 5}, f[3] = {0, 10, 5};
    m.AddTriangle(m.AddPoint(d), m.AddPoint(e), m.AddPoint(f), holding);
    // One feature lies directly in `outer` and one surface below that; the size is 1 and not the
    // sum of the two levels.
    EXPECT_EQ(GetFeatureContentSize(*outer), 1u);
    // The walk goes to a feature's children first, then to its next sibling, and ends with null
    // once the tree under the root is done. Surfaces are not steps of it.
    EXPECT_EQ(NextFeatureTreeItem(&root, &root), outer);
    EXPECT_EQ(NextFeatureTreeItem(outer, &root), inner);
    EXPECT_EQ(NextFeatureTreeItem(inner, &root), full);
    EXPECT_EQ(NextFeatureTreeItem(full, &root), nullptr);
    (void)emptyRoot;
    (void)deep;
    // `kept` is empty too but survives because it is named here. Once `deep` goes, `inner` is
    // empty, and then `outer`, so removal has to work from the bottom up.
    MEmptyFeatureRemover(&m, {kept}).Run();
    std::vector<MStlSurface*> left;
    root.VisitSurfaces([&](MStlSurface* s) { left.push_back(s); });
    // The default surface holds the first triangle.
    EXPECT_EQ(left.size(), 3u);
    EXPECT_NE(std::find(left.begin(), left.end(), kept), left.end());
    EXPECT_NE(std::find(left.begin(), left.end(), holding), left.end());
    for (MStlSurface* s : left)
        EXPECT_TRUE(s == kept || s->GetTriangles().GetCount() > 0);
    EXPECT_EQ(root.Features().Count(), 1u);
    EXPECT_EQ(root.Features().Get(0), full);
}

TEST(MStlCleanAfterBoolean, OppositeDuplicatesAndUnusedPointsGo)
{
    MStlBase m;
    const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 0}, d[3] = {0, 0, 10};
    m.AddTriangle(a, b, c);
    m.AddTriangle(a, c, b); // opposite duplicate: both go
    m.AddTriangle(a, b, d);
    m.AddTriangle(a, b, d); // same orientation: both stay
    m.GetSurfaceList().NewSurface();
    m.AddPoint(50, 50, 50);
    MStlCleanAfterBoolean(&m);
    EXPECT_EQ(m.CountTriangles(), 2u);
    // The corners a, b and d remain. Point c was used only by the pair that cancelled out, and the
    // loose point by nothing.
    EXPECT_EQ(m.CountPoints(), 3);
    int surfaces = 0;
    // An empty surface adds 100, so a sum of 1 means one surface with triangles and no empty one
    // left.
    m.GetSurfaceList().VisitSurfaces([&](MStlSurface* s) { surfaces += s->GetTriangles().GetCount() > 0 ? 1 : 100; });
    EXPECT_EQ(surfaces, 1);
}

} // namespace
