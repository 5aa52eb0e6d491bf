/*
 * Checks the search for double surfaces, which are triangles lying close to and nearly parallel
 * with another one, from the whole operator down to its pair finder. RunSearch runs the operator
 * on a mesh and gathers its count and both kinds of marks, which the tests compare with results
 * known from simple shapes. Beneath the operator, a collection of triangles feeds a sweep grid,
 * and a cursor over that grid yields candidate pairs; these are compared with a brute-force search
 * over random triangles. The remaining tests cover tolerances, counting without a search, thread
 * count, restriction to given surfaces and the rational number pool.
 */
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/repair/overlaps/MStlBaseOperatorDoubleSurfaces.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "kernel/repair/overlaps/PairSearchTriangleCollection.h"
#include "kernel/repair/overlaps/TrianglePairCursor.h"
#include "kernel/repair/overlaps/TriangleSweepGrid.h"
#include "stdbase/MDataMask.h"

namespace {

constexpr int32_t kMm = 10000;

struct Search {
    int32_t count;
    std::vector<uint8_t> marks; // by list order
    // How many triangles carry the mesh's own mark, which is separate from the bits in the marking
    // mask.
    int meshMarks;
};

// Bit 1 of faceMode looks for triangles with opposed normals and bit 2 for those facing the same
// way; 3 looks for both. The distance is in mesh units and the angle in degrees.
Search RunSearch(MStlBase& mesh, uint32_t faceMode, double distance = 1000, double angle = 5)
{
    MDataMaskBits<MStlTriangle> marking(1, 0, &mesh.GetMasks());
    // Some tests search the same mesh twice, so marks left by the earlier run would be counted
    // again in meshMarks.
    mesh.UnmarkAllTriangles();
    MStlBaseOperatorDoubleSurfaces op;
    op.mesh = &mesh;
    op.faceMode = faceMode;
    op.distance = distance;
    op.cosAngle = std::cos(angle * M_PI / 180);
    op.marking = &marking;
    EXPECT_TRUE(op.Run());
    Search s{op.count, {}, 0};
    MStlTriangleCursor cursor(&mesh);
    while (MStlTriangle* t = cursor.Take()) {
        s.marks.push_back(marking.GetInfo(*t));
        s.meshMarks += t->IsMarked() ? 1 : 0;
    }
    return s;
}

// Marks are single bits, so the sum is the number of marked triangles.
int Sum(const std::vector<uint8_t>& v)
{
    int n = 0;
    for (uint8_t x : v)
        n += x;
    return n;
}

} // namespace

TEST(DoubleSurfaces, Boxes)
{
    {
        SCOPED_TRACE("two coincident boxes, face to back");
        MStlBase mesh;
        fixtures::AddCube(mesh, 10 * kMm, 0, 0, 0);
        fixtures::AddCube(mesh, 10 * kMm, 0, 0, 0);
        ASSERT_EQ(mesh.CountTriangles(), 24u);
        const Search s = RunSearch(mesh, 2);
        // The count is of triangles, not pairs: each of the 12 in one box has a twin in the other,
        // and both are counted.
        EXPECT_EQ(s.count, 24);
        EXPECT_EQ(Sum(s.marks), 24);
        EXPECT_EQ(s.meshMarks, 24);
    }
    {
        SCOPED_TRACE("a box on a box");
        MStlBase mesh;
        fixtures::AddCube(mesh, 10 * kMm, 0, 0, 0);
        fixtures::AddCube(mesh, 10 * kMm, 0, 0, 10 * kMm);
        const Search faceToFace = RunSearch(mesh, 1);
        EXPECT_EQ(faceToFace.count, 4);
        // The top of the lower box (triangles 2, 3) and the bottom of the upper (12, 13).
        for (size_t i = 0; i < faceToFace.marks.size(); ++i)
            EXPECT_EQ(faceToFace.marks[i], (i == 2 || i == 3 || i == 12 || i == 13) ? 1 : 0) << i;
        // The side walls of the two boxes are coplanar and face the same way, but they only meet
        // along an edge, which must not count as doubled.
        EXPECT_EQ(RunSearch(mesh, 2).count, 0);
    }
    {
        SCOPED_TRACE("one box");
        MStlBase mesh;
        fixtures::AddCube(mesh, 10 * kMm, 0, 0, 0);
        EXPECT_EQ(RunSearch(mesh, 3).count, 0);
        // Smaller than the tolerance: opposite faces come closer than it.
        MStlBase tiny;
        fixtures::AddCube(tiny, 500, 0, 0, 0);
        // Opposite faces of one box look away from each other, unlike the touching faces of the
        // stacked boxes, yet both are found by mode 1: what matters is that the normals are
        // opposed. All three pairs of faces are 500 apart, so all 12 triangles count.
        EXPECT_EQ(RunSearch(tiny, 1).count, 12);
    }
}

TEST(DoubleSurfaces, DistanceIsStrict)
{
    for (const auto& [gap, found] : {std::pair{900, true}, std::pair{1100, false}}) {
        MStlBase mesh;
        const int32_t a[3] = {0, 0, 0}, b[3] = {20 * kMm, 0, 0}, c[3] = {0, 20 * kMm, 0};
        // The small triangle lies wholly above the large one and has the same winding, so only the
        // gap in z decides whether both are found or neither.
        const int32_t d[3] = {kMm, kMm, gap}, e[3] = {5 * kMm, kMm, gap}, f[3] = {kMm, 5 * kMm, gap};
        mesh.AddTriangle(a, b, c);
        mesh.AddTriangle(d, e, f);
        EXPECT_EQ(RunSearch(mesh, 2).count, found ? 2 : 0) << gap;
    }
}

TEST(DoubleSurfaces, ProfileTolerancesCapTheAngle)
{
    FixProfileDoubleSurfaces section;
    // The sign is dropped: -1000 becomes a distance of 1000 in the operator.
    section.tolerances.distance = -1000;
    MStlBaseOperatorDoubleSurfaces op;
    section.tolerances.angle = 100.0f;
    op.SetTolerances(section);
    // Angles of 100, 90 and -100 must all give the same cosine, so the size of the angle is capped
    // at 90 degrees whatever its sign.
    const double capped = op.cosAngle;
    section.tolerances.angle = 90.0f;
    op.SetTolerances(section);
    EXPECT_EQ(capped, op.cosAngle);
    section.tolerances.angle = -100.0f;
    op.SetTolerances(section);
    EXPECT_EQ(capped, op.cosAngle);
    EXPECT_EQ(op.distance, 1000);
    EXPECT_EQ(op.faceMode, 3u);
    // Switching off face to face removes bit 1 from the mode, turning 3 into 2.
    section.faceToFace = false;
    op.SetTolerances(section);
    EXPECT_EQ(op.faceMode, 2u);
}

TEST(DoubleSurfaces, CountOnlyCountsTheMarking)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10 * kMm, 0, 0, 0);
    fixtures::AddCube(mesh, 10 * kMm, 0, 0, 0);
    MDataMaskBits<MStlTriangle> marking(1, 0, &mesh.GetMasks());
    // Every third of the 24 triangles is marked beforehand, at k = 0, 3, up to 21, which makes 8.
    // A real search of these coincident boxes would find 24, so the two outcomes can't be
    // confused.
    int k = 0;
    MStlTriangleCursor cursor(&mesh);
    while (MStlTriangle* t = cursor.Take())
        marking.SetInfo(*t, (k++ % 3) == 0 ? 1 : 0);
    MStlBaseOperatorDoubleSurfaces op;
    op.mesh = &mesh;
    op.faceMode = 3;
    op.distance = 1000;
    op.marking = &marking;
    op.countOnly = true;
    // A stale value that the run has to replace rather than add to.
    op.count = 99;
    EXPECT_TRUE(op.Run());
    EXPECT_EQ(op.count, 8);
    int marked = 0;
    MStlTriangleCursor again(&mesh);
    while (MStlTriangle* t = again.Take())
        marked += t->IsMarked() ? 1 : 0;
    // Counting only still carries the marking over to the mesh's own marks.
    EXPECT_EQ(marked, 8);
}

TEST(DoubleSurfaces, GridFollowsTheWidestFront)
{
    // The argument is the number of triangles open at once and the result the cells along one
    // side. The values fit the root of n / 25 rounded down, but at least 1: 224 gives 2.99 and so
    // 2, while 225 gives exactly 3.
    EXPECT_EQ(TriangleSweepGrid::CellCount(0), 1u);
    EXPECT_EQ(TriangleSweepGrid::CellCount(99), 1u);
    EXPECT_EQ(TriangleSweepGrid::CellCount(100), 2u);
    EXPECT_EQ(TriangleSweepGrid::CellCount(224), 2u);
    EXPECT_EQ(TriangleSweepGrid::CellCount(225), 3u);
    // k vertical slivers standing side by side are all open at once.
    for (const auto& [k, cells] : {std::pair{99u, 1u}, std::pair{100u, 2u}, std::pair{224u, 2u}}) {
        MStlBase mesh;
        for (uint32_t i = 0; i < k; ++i) {
            // Slivers stand 100 apart and are 10 wide, and all reach from z = 0 to 1000, so a
            // sweep along z has every one of them open together.
            const int32_t x = int32_t(i) * 100;
            const int32_t a[3] = {x, 0, 0}, b[3] = {x + 10, 0, 0}, c[3] = {x, 0, 1000};
            mesh.AddTriangle(a, b, c);
        }
        PairSearchTriangleCollection collection;
        collection.CollectMesh(&mesh, 1);
        TriangleSweepGrid grid;
        grid.Build(collection);
        EXPECT_EQ(grid.maxActive, k);
        EXPECT_EQ(grid.cells, cells);
        EXPECT_EQ(grid.order.size(), k);
        EXPECT_EQ(grid.minX, -10);
        // The last sliver ends at (k - 1) * 100 + 10, and the grid adds a margin of 10 on both
        // sides. For k = 99 the range is -10 to 9820.
        EXPECT_EQ(grid.maxX, int64_t(k - 1) * 100 + 20);
    }
}

namespace {

// Random triangles: a scattered soup, a crowded spot of tiny ones, long vertical slivers
// and a few large ones.
void AddSoup(MStlBase& mesh, unsigned seed, int n)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> where(0, 20000), small(-60, 60), large(-3000, 3000), spot(9900, 10100);
    // stretchZ scales only the z offsets: 100 draws a triangle out into a sliver up to 12000 tall,
    // and 0 flattens it into the plane z = cz.
    auto add = [&](int32_t cx, int32_t cy, int32_t cz, std::uniform_int_distribution<int32_t>& size, int32_t stretchZ) {
        int32_t p[3][3];
        for (auto& q : p) {
            q[0] = cx + size(random);
            q[1] = cy + size(random);
            q[2] = cz + size(random) * stretchZ;
        }
        mesh.AddTriangle(p[0], p[1], p[2]);
    };
    for (int i = 0; i < n; ++i) {
        switch (i % 8) {
        case 0:
        case 1:
        case 2:
            add(where(random), where(random), where(random), small, 1);
            break;
        case 3:
        case 4:
            add(spot(random), spot(random), where(random), small, 1);
            break;
        case 5:
            // These slivers all stand around the same small spot and about the same height, which
            // crowds a few grid cells and gives the cursor reason to split them.
            add(spot(random), spot(random), 10000, small, 100);
            break;
        case 6:
            add(where(random), where(random), where(random), large, 1);
            break;
        default:
            add(where(random), where(random), 10000, small, 0);
            break;
        }
    }
}

std::vector<std::pair<uint32_t, uint32_t>> BrutePairs(const PairSearchTriangleCollection& c, int64_t zTol, double d)
{
    // Each box is laid out as min x, max x, min y, max y, min z, max z.
    std::vector<std::array<int32_t, 6>> boxes(c.Size());
    for (uint32_t i = 0; i < c.Size(); ++i)
        c.GetBox(i, boxes[i].data());
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (uint32_t i = 0; i < c.Size(); ++i)
        for (uint32_t j = i + 1; j < c.Size(); ++j) {
            const int32_t* a = boxes[i].data();
            const int32_t* b = boxes[j].data();
            if (c[i].group != c[j].group)
                continue;
            // The gap in z is negative when the boxes overlap, and a gap equal to zTol still
            // passes. Widening to 64 bits keeps the difference of two coordinates from
            // overflowing.
            if (int64_t(std::max(a[4], b[4])) - std::min(a[5], b[5]) > zTol)
                continue;
            // Unlike z, these comparisons are strict. With d = 0, boxes that just touch in x or y
            // are left out, while boxes that touch in z are kept.
            if (a[0] < b[1] + d && b[0] - d < a[1] && a[2] < b[3] + d && b[2] - d < a[3])
                out.emplace_back(i, j);
        }
    // The loops run with i < j in ascending order, so the list is already sorted and can be
    // compared directly.
    return out;
}

} // namespace

TEST(DoubleSurfaces, CursorYieldsEachPairOnce)
{
    struct Case {
        unsigned seed;
        int triangles;
        double distance;
    };
    for (const Case& c : {Case{1, 3000, 1000}, Case{2, 3000, 0}, Case{3, 2000, 1.5}, Case{4, 4000, 40}}) {
        SCOPED_TRACE(c.seed);
        MStlBase mesh;
        AddSoup(mesh, c.seed, c.triangles);
        PairSearchTriangleCollection collection;
        collection.CollectMesh(&mesh, 1);
        TriangleSweepGrid grid;
        grid.Build(collection);
        EXPECT_GT(grid.cells, 1u);
        HvnRational::MemoryManager pool;
        HvnRational::CurrentScope current(&pool);
        // The z tolerance is a whole number, so a distance of 1.5 allows a gap of 1 in z, while x
        // and y use the full 1.5.
        const int64_t zTol = int64_t(c.distance);
        std::vector<TrianglePair> pairs;
        {
            TrianglePairCursor cursor(grid, zTol, c.distance);
            // Small batches, so that a source's pairs are cut between them.
            std::vector<TrianglePair> batch;
            while (true) {
                batch.clear();
                cursor.Fill(batch, 97);
                pairs.insert(pairs.end(), batch.begin(), batch.end());
                // The batch is appended before this test, so pairs delivered together with the end
                // are not lost.
                if (batch.empty() || cursor.AtEnd())
                    break;
            }
            EXPECT_GT(cursor.GetCellCount(), size_t(grid.cells) * grid.cells) << "no crowded cell was split";
        }
        std::vector<std::pair<uint32_t, uint32_t>> found;
        for (const TrianglePair& p : pairs) {
            // The cursor speaks in positions of the grid's sorted order. They are mapped back to
            // collection indices and put smaller first, to match the brute-force list.
            const uint32_t a = grid.order[p.first], b = grid.order[p.second];
            found.emplace_back(std::min(a, b), std::max(a, b));
        }
        std::sort(found.begin(), found.end());
        EXPECT_EQ(std::adjacent_find(found.begin(), found.end()), found.end()) << "a pair came twice";
        const auto expected = BrutePairs(collection, zTol, c.distance);
        // Guards against agreement on a nearly empty list, which would prove little.
        EXPECT_GT(expected.size(), size_t(c.triangles));
        EXPECT_EQ(found, expected);
    }
}

TEST(DoubleSurfaces, SameResultOnOneAndEightThreads)
{
    MStlBase mesh;
    // A rough surface twice, the second copy lifted a little and turned the other way, and
    // a soup around it.
    std::mt19937 random(11);
    std::uniform_int_distribution<int32_t> bump(-400, 400);
    const int n = 40;
    std::vector<int32_t> height((n + 1) * (n + 1));
    for (int32_t& h : height)
        h = bump(random);
    for (int copy = 0; copy < 2; ++copy)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                auto p = [&](int u, int v, int32_t out[3]) {
                    // The second copy is shifted by 300 in x and raised by 500, which keeps it
                    // within the search distance of 1000.
                    out[0] = u * 2000 + copy * 300;
                    out[1] = v * 2000;
                    out[2] = height[v * (n + 1) + u] + copy * 500;
                };
                int32_t a[3], b[3], c[3], d[3];
                p(i, j, a);
                p(i + 1, j, b);
                p(i + 1, j + 1, c);
                p(i, j + 1, d);
                if (copy == 0) {
                    mesh.AddTriangle(a, b, c);
                    mesh.AddTriangle(a, c, d);
                } else {
                    // Swapping two corners reverses the winding, so the second copy faces the
                    // opposite way to the first.
                    mesh.AddTriangle(a, c, b);
                    mesh.AddTriangle(a, d, c);
                }
            }
    AddSoup(mesh, 5, 2000);
    // The thread count is a process-wide setting that later tests would inherit, so it is put back
    // after both runs.
    const int saved = omp_get_max_threads();
    omp_set_num_threads(1);
    const Search one = RunSearch(mesh, 3, 1000, 10);
    omp_set_num_threads(8);
    const Search eight = RunSearch(mesh, 3, 1000, 10);
    omp_set_num_threads(saved);
    // One copy of the surface has 2 * 40 * 40 = 3200 triangles. Finding more than that shows the
    // threads had real work to share.
    EXPECT_GT(one.count, 2 * n * n);
    EXPECT_EQ(one.count, eight.count);
    // Equal totals could hide different choices, so the marks are compared triangle by triangle.
    EXPECT_EQ(one.marks, eight.marks);
    EXPECT_EQ(Sum(one.marks), one.count);
    EXPECT_EQ(one.meshMarks, one.count);
}

TEST(DoubleSurfaces, OnlyTheGivenSurfacesTakePart)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10 * kMm, 0, 0, 0);
    fixtures::AddCube(mesh, 10 * kMm, 0, 0, 0);
    MDataMaskBits<MStlTriangle> marking(1, 0, &mesh.GetMasks());
    MStlBaseOperatorDoubleSurfaces op;
    op.mesh = &mesh;
    op.faceMode = 2;
    op.distance = 1000;
    op.cosAngle = std::cos(5 * M_PI / 180);
    op.marking = &marking;
    op.markInMesh = false;
    // The same surface is listed twice on purpose: its triangles must be taken once, leaving the
    // count at 24.
    op.surfaces = {mesh.GetDefaultSurface(), mesh.GetDefaultSurface()};
    EXPECT_TRUE(op.Run());
    EXPECT_EQ(op.count, 24);
    int marked = 0;
    MStlTriangleCursor cursor(&mesh);
    while (MStlTriangle* t = cursor.Take())
        marked += t->IsMarked() ? 1 : 0;
    // With markInMesh off the findings go only to the marking mask, and the mesh's own marks stay
    // untouched.
    EXPECT_EQ(marked, 0);
}

TEST(DoubleSurfaces, PutsBackThePoolAndSkipsFlatTriangles)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10 * kMm, 0, 0, 0);
    // Collinear corners: no plane, never a double surface.
    const int32_t a[3] = {0, 0, 5 * kMm}, b[3] = {5 * kMm, 0, 5 * kMm}, c[3] = {10 * kMm, 0, 5 * kMm};
    mesh.AddTriangle(a, b, c);
    // The same three points in reverse order, so the two flat triangles coincide and would be the
    // closest possible pair if they had a plane.
    mesh.AddTriangle(c, b, a);
    HvnRational::MemoryManager outer;
    HvnRational::CurrentScope current(&outer);
    // The angle is the widest that SetTolerances lets through, so a narrow tolerance is not what
    // keeps the flat triangles out.
    EXPECT_EQ(RunSearch(mesh, 3, 1000, 90).count, 0);
    EXPECT_EQ(HvnRational::MemoryManager::GetCurrent(), &outer);
    // The search must not only restore the caller's pool but also leave it without a single block
    // allocated from it.
    EXPECT_EQ(outer.GetBlockCount(), 0u);
}
