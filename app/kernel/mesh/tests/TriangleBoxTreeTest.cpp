/*
 * Checks the triangle tree in three ways: its nearest and ray queries against a plain loop over
 * the triangles, trees built with different settings against each other, and small hand-made
 * meshes against known results. Random triangles are collected as pointers, and the same list
 * feeds both the tree and the brute-force helpers. Results are compared for exact equality, so
 * both sides must use the same arithmetic in the same precision. Distances from nearest queries
 * are squared, while ray parameters are lengths along the normalised direction. Tests that change
 * the OpenMP thread count restore it before they compare.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <random>
#include <vector>
#ifdef _OPENMP
#include <omp.h>
#endif
#include "kernel/geometry/tests/BoxTreeTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/TriangleBoxTree.h"
#include "kernel/geometry/predicates/PointTriangleDistance.h"
#include "kernel/geometry/VectorMath.h"

using boxtreetest::CollectLeaves;
using boxtreetest::ExpectSameTree;

namespace {

// Conversion to double is exact for 32-bit coordinates, and later differences cannot overflow.
MMPoint3d<double> Corner(const MStlTriangle* t, int k)
{
    return {double(t->points[k]->x), double(t->points[k]->y), double(t->points[k]->z)};
}

// Small random triangles scattered in a cube, plus a few long slivers across it.
std::vector<MStlTriangle*> RandomMesh(MStlBase& mesh, int count, uint32_t seed)
{
    // The seed is fixed, but the compiler chooses the order in which the `off(rng)` arguments
    // below are evaluated, so no test may rely on particular coordinates.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> pos(-100000, 100000), off(-3000, 3000);
    for (int i = 0; i < count; ++i) {
        const int32_t x = pos(rng), y = pos(rng), z = pos(rng);
        // Every 97th triangle, starting with the first, has its second corner up to 90000 away per
        // axis instead of 3000, which gives large boxes that overlap many small ones.
        const int32_t s = (i % 97 == 0) ? 30 : 1;
        mesh.AddTriangle(x, y, z, x + s * off(rng), y + s * off(rng), z + s * off(rng), x + off(rng),
                         y + off(rng), z + off(rng));
    }
    // The pointers lead to the mesh's triangles, so the mesh must outlive this list and the trees
    // built from it.
    std::vector<MStlTriangle*> all;
    mesh.ForEachTriangle([&](MStlTriangle* t) { all.push_back(t); });
    return all;
}

// Returns the squared distance, or DBL_MAX for an empty list. The query point is the second
// argument of the distance function, between the first two corners.
double BruteNearest(const std::vector<MStlTriangle*>& all, const MMPoint3d<double>& p)
{
    double best = DBL_MAX;
    for (MStlTriangle* t : all)
        best = std::min(best, GetPointTriangleDistance2(Corner(t, 0), p, Corner(t, 1), Corner(t, 2), nullptr));
    return best;
}

// `d` is a copy, so normalising it leaves the caller's direction alone. A direction without length
// returns false with `t` untouched; a plain miss sets `t` to DBL_MAX.
bool BruteRay(const std::vector<MStlTriangle*>& all, const MMPoint3d<double>& o, MMPoint3d<double> d, double& t)
{
    if (!NormalizeVector(d))
        return false;
    double best = DBL_MAX;
    bool any = false;
    for (MStlTriangle* tri : all) {
        double ti;
        // The best hit so far is passed as the limit, so farther triangles are turned down by the
        // intersection itself.
        if (TriangleBoxTree::IntersectRayTriangle(*tri, o, d, best, ti)) {
            best = ti;
            any = true;
        }
    }
    t = best;
    return any;
}

struct BuildCase {
    unsigned leafSize;
    bool precompute;
    bool parallel;
};

class TriangleBoxTreeRandom : public ::testing::TestWithParam<BuildCase> {};

TEST_P(TriangleBoxTreeRandom, NearestAndRayEqualBruteForce)
{
    const BuildCase c = GetParam();
    MStlBase mesh;
    const std::vector<MStlTriangle*> all = RandomMesh(mesh, 3000, 7 + c.leafSize);
    // The constructor takes `parallel` before `precompute`, the reverse of their order in
    // `BuildCase`; both are bool, so a swap would compile unnoticed.
    TriangleBoxTree tree(all.begin(), all.end(), c.parallel, c.precompute, c.leafSize);
    ASSERT_EQ(tree.GetTriangleCount(), all.size());

    // Every node's box holds its triangles' boxes; leaves cover the order exactly once.
    std::vector<const TriangleBoxTree::Node*> leaves;
    CollectLeaves(tree.GetRoot(), leaves);
    std::vector<int> covered(all.size(), 0);
    for (auto* leaf : leaves)
        for (uint32_t i = leaf->m_begin; i < leaf->m_end; ++i) {
            ++covered[i];
            const auto b = TriangleBoxTree::ComputeTriangleBox(*tree.GetTriangle(i));
            for (int a = 0; a < 3; ++a) {
                // Boxes store minimum and maximum alternately: for axis 1 these are entries 2 and
                // 3. The leaf's box may be larger than its triangles need, never smaller.
                EXPECT_LE(leaf->m_box[2 * a], b.v[2 * a]);
                EXPECT_GE(leaf->m_box[2 * a + 1], b.v[2 * a + 1]);
            }
        }
    // A position missed or held by two leaves counts 0 or 2, so the number of ones falls short.
    EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), ptrdiff_t(all.size()));

    std::mt19937 rng(99);
    std::uniform_real_distribution<double> pos(-130000, 130000), dir(-1, 1);
    for (int q = 0; q < 300; ++q) {
        const MMPoint3d<double> p(pos(rng), pos(rng), pos(rng));
        // In and out: the largest squared distance accepted, then the one found. DBL_MAX sets no
        // bound.
        double limit = DBL_MAX;
        MStlTriangle* found = nullptr;
        tree.FindNearest(p, limit, found);
        ASSERT_NE(found, nullptr);
        const double brute = BruteNearest(all, p);
        EXPECT_EQ(limit, brute);
        // Measured again from the returned triangle, which shows that the pointer and the limit
        // belong together.
        EXPECT_EQ(GetPointTriangleDistance2(Corner(found, 0), p, Corner(found, 1), Corner(found, 2), nullptr), brute);

        // Rays aimed near existing triangles so that most of them hit.
        const MStlTriangle* target = all[size_t(q * 7) % all.size()];
        const MMPoint3d<double> aim = (Corner(target, 0) + Corner(target, 1) + Corner(target, 2)) * (1.0 / 3.0);
        // Every fifth ray takes a random direction, so that misses are tested too; the others go
        // through a triangle's centroid, though another triangle may be hit first.
        const MMPoint3d<double> d = q % 5 == 0 ? MMPoint3d<double>(dir(rng), dir(rng), dir(rng)) : aim - p;
        TriangleBoxTree::RayHit hit;
        double bruteT = 0;
        const bool bruteHit = BruteRay(all, p, d, bruteT);
        ASSERT_EQ(tree.FindFirstHit(p, d, hit), bruteHit);
        if (bruteHit) {
            EXPECT_EQ(hit.t, bruteT);
            ASSERT_NE(hit.triangle, nullptr);
            // `t` is a length, so the hit point follows from the normalised direction, not from
            // `d` as passed.
            MMPoint3d<double> u = d;
            NormalizeVector(u);
            EXPECT_EQ(hit.point, p + u * bruteT);
        } else {
            EXPECT_EQ(hit.triangle, nullptr);
            EXPECT_EQ(hit.point, MMPoint3d<double>());
        }
    }
}

// The four cases cover each combination of the two flags, with a different leaf size for each.
INSTANTIATE_TEST_SUITE_P(Builds, TriangleBoxTreeRandom,
                         ::testing::Values(BuildCase{1, true, true}, BuildCase{8, false, true},
                                           BuildCase{30, true, false}, BuildCase{0, false, false}));

TEST(TriangleBoxTree, OneAndManyThreadsBuildTheSameTree)
{
    MStlBase mesh;
    const std::vector<MStlTriangle*> all = RandomMesh(mesh, 20000, 3);
#ifdef _OPENMP
    // The thread count outlives the test, so it is saved here and put back for the tests that
    // follow.
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
#endif
    TriangleBoxTree one(all.begin(), all.end(), true, true, 4);
#ifdef _OPENMP
    omp_set_num_threads(4);
#endif
    TriangleBoxTree four(all.begin(), all.end(), true, true, 4);
    TriangleBoxTree lazy(all.begin(), all.end(), true, false, 4);
#ifdef _OPENMP
    omp_set_num_threads(before);
#endif
    ExpectSameTree(one.GetRoot(), four.GetRoot());
    ExpectSameTree(one.GetRoot(), lazy.GetRoot());
    ASSERT_EQ(one.GetTriangleCount(), four.GetTriangleCount());
    // Nodes name triangles by position in the tree's order, so equal nodes alone do not prove
    // equal trees; the order has to match as well.
    for (size_t i = 0; i < one.GetTriangleCount(); ++i) {
        ASSERT_EQ(one.GetTriangle(i), four.GetTriangle(i));
        ASSERT_EQ(one.GetTriangle(i), lazy.GetTriangle(i));
    }
}

TEST(TriangleBoxTree, LeafSizeRule)
{
    for (int n : {1, 5, 6}) {
        MStlBase mesh;
        // Triangles 10 wide and 100 apart can be separated, so the count alone decides: 5 stay in
        // one leaf, 6 are split.
        for (int i = 0; i < n; ++i)
            mesh.AddTriangle(i * 100, 0, 0, i * 100 + 10, 0, 0, i * 100, 10, 0);
        TriangleBoxTree tree(mesh, false, true, 5);
        ASSERT_NE(tree.GetRoot(), nullptr);
        EXPECT_EQ(tree.GetRoot()->IsLeaf(), n <= 5) << n;
        EXPECT_EQ(tree.GetRoot()->m_end - tree.GetRoot()->m_begin, uint32_t(n));
    }
}

TEST(TriangleBoxTree, EmptyRangeHasNoRootAndFindsNothing)
{
    MStlBase mesh;
    TriangleBoxTree tree(mesh, true, true, 4);
    EXPECT_EQ(tree.GetRoot(), nullptr);
    double limit = DBL_MAX;
    // A non-null pointer that is never dereferenced; it proves that the query itself resets the
    // result to null.
    MStlTriangle* found = reinterpret_cast<MStlTriangle*>(&mesh);
    tree.FindNearest({0, 0, 0}, limit, found);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(limit, DBL_MAX);
    TriangleBoxTree::RayHit hit;
    EXPECT_FALSE(tree.FindFirstHit({0, 0, 0}, {0, 0, 1}, hit));
}

TEST(TriangleBoxTree, TrianglesStraddlingEveryAxisEndInOneLeaf)
{
    MStlBase mesh;
    // Every triangle spans the whole box on all three axes.
    for (int i = 0; i < 40; ++i)
        mesh.AddTriangle(0, 0, 0, 100, 100, i, 50 - i, 50, 100);
    TriangleBoxTree tree(mesh, true, true, 2);
    std::vector<const TriangleBoxTree::Node*> leaves;
    CollectLeaves(tree.GetRoot(), leaves);
    // With no plane to separate them, all 40 triangles share one leaf despite the leaf size of 2,
    // so that size is no upper bound. The root is still an inner node above this leaf.
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0]->m_begin, 0u);
    EXPECT_EQ(leaves[0]->m_end, 40u);
    EXPECT_FALSE(tree.GetRoot()->IsLeaf());
}

TEST(TriangleBoxTree, RayHitsOnEdgesAndCorners)
{
    MStlBase mesh;
    mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0);
    TriangleBoxTree tree(mesh, false, true, 4);
    // `t` does not depend on the direction's length: from height 7 along (0, 0, -3) it is 7, not
    // 7/3. Edges and corners belong to the triangle, and both of its sides can be hit.
    struct Case {
        MMPoint3d<double> origin, direction;
        bool hits;
        double t;
    } cases[] = {
        {{5, 0, 5}, {0, 0, -1}, true, 5},       // on edge V0-V1
        {{5, 5, 7}, {0, 0, -3}, true, 7},       // on the hypotenuse
        {{0, 10, -2}, {0, 0, 1}, true, 2},      // on a corner, from behind
        {{5, 5.0001, 5}, {0, 0, -1}, false, 0}, // just outside the hypotenuse
        {{2, 2, 5}, {0, 0, 1}, false, 0},       // pointing away
        {{-5, 2, 0}, {1, 0, 0}, false, 0},      // in the plane: parallel
        {{2, 2, 3}, {1, 1, 0}, false, 0},       // parallel above
        {{2, 2, 3}, {0, 0, 0}, false, 0},       // no direction
        {{2, 2, 0}, {0, 0, 1}, true, 0},        // starting on the triangle
    };
    for (const Case& c : cases) {
        TriangleBoxTree::RayHit hit;
        ASSERT_EQ(tree.FindFirstHit(c.origin, c.direction, hit), c.hits) << c.origin.x << " " << c.origin.y;
        if (c.hits) {
            EXPECT_EQ(hit.t, c.t);
            EXPECT_NE(hit.triangle, nullptr);
        } else {
            EXPECT_EQ(hit.triangle, nullptr);
            EXPECT_EQ(hit.point, MMPoint3d<double>());
        }
    }
}

TEST(TriangleBoxTree, RayEntersBoxItStartsInAtZero)
{
    const int32_t box[6] = {-10, 10, -10, 10, -10, 10};
    // The plane z = -10 lies 13 behind this origin; the entry is raised to 0 instead of being
    // negative.
    EXPECT_EQ(TriangleBoxTree::RayBoxEntry(box, {1, 2, 3}, {0, 0, 1}, DBL_MAX), 0.0);
    // From z = -30 the face at z = -10 is 20 away. The next check uses 20 as the limit and expects
    // a miss, reported as DBL_MAX: an entry must lie below the limit.
    EXPECT_EQ(TriangleBoxTree::RayBoxEntry(box, {0, 0, -30}, {0, 0, 1}, DBL_MAX), 20.0);
    EXPECT_EQ(TriangleBoxTree::RayBoxEntry(box, {0, 0, -30}, {0, 0, 1}, 20.0), DBL_MAX);
    EXPECT_EQ(TriangleBoxTree::RayBoxEntry(box, {0, 0, -30}, {0, 0, -1}, DBL_MAX), DBL_MAX);
    // Parallel to a face: inside its slab passes, outside it misses.
    EXPECT_EQ(TriangleBoxTree::RayBoxEntry(box, {10, 0, -30}, {0, 0, 1}, DBL_MAX), 20.0);
    EXPECT_EQ(TriangleBoxTree::RayBoxEntry(box, {10.001, 0, -30}, {0, 0, 1}, DBL_MAX), DBL_MAX);
}

TEST(TriangleBoxTree, NearestWithTooSmallLimitLeavesResultEmpty)
{
    MStlBase mesh;
    mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0);
    mesh.AddTriangle(100, 0, 0, 110, 0, 0, 100, 10, 0);
    TriangleBoxTree tree(mesh, false, false, 1);
    // The point is 3 above the first triangle, so the squared distance is 9. A limit of 8.99
    // rejects it and stays unchanged, while exactly 9 accepts it, unlike the strict limit of
    // `RayBoxEntry`.
    double limit = 8.99;
    MStlTriangle* found = nullptr;
    tree.FindNearest({2, 2, 3}, limit, found);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(limit, 8.99);
    limit = 9.0; // at most the limit counts
    tree.FindNearest({2, 2, 3}, limit, found);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->points[0]->x, 0);
    EXPECT_EQ(limit, 9.0);
}

TEST(TriangleBoxTree, ExtremeCoordinatesSaturateTheMargin)
{
    MStlBase mesh;
    mesh.AddTriangle(INT_MAX, INT_MAX, INT_MAX, INT_MAX - 5, INT_MAX, INT_MAX, INT_MAX, INT_MAX - 5, INT_MAX);
    mesh.AddTriangle(INT_MIN, INT_MIN, INT_MIN, INT_MIN + 5, INT_MIN, INT_MIN, INT_MIN, INT_MIN + 5, INT_MIN);
    TriangleBoxTree tree(mesh, false, true, 0);
    // Widening a box that already touches the integer limits has to stop there; wrapping around
    // would turn the minimum into a huge positive value and hide the triangles from queries.
    EXPECT_EQ(tree.GetRoot()->m_box[0], INT_MIN);
    EXPECT_EQ(tree.GetRoot()->m_box[1], INT_MAX);
    double limit = DBL_MAX;
    MStlTriangle* found = nullptr;
    tree.FindNearest({double(INT_MAX), double(INT_MAX), double(INT_MAX)}, limit, found);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(limit, 0.0);
}

} // namespace

namespace {

// Large enough that the top levels are worked in chunks. The tree reads only corners, so
// plain records stand in for a mesh here.
TEST(TriangleBoxTree, LargeRangesBuildTheSameTreeForAnyThreadCount)
{
    const size_t count = 150000;
    // Sized once and never grown, because the triangles keep pointers into `points` and the list
    // keeps pointers into `triangles`.
    std::vector<MStlPoint> points(count * 3);
    std::vector<MStlTriangle> triangles(count);
    std::vector<MStlTriangle*> all(count);
    std::mt19937 gen(11);
    std::uniform_int_distribution<int32_t> pos0(-1000000, 1000000), off(-3000, 3000);
    for (size_t i = 0; i < count; ++i) {
        const int32_t x = pos0(gen), y = pos0(gen), z = pos0(gen);
        for (int k = 0; k < 3; ++k) {
            MStlPoint& p = points[i * 3 + size_t(k)];
            // Corner 0 is the base point itself; the other two lie within 3000 of it on each axis.
            p.x = x + (k ? off(gen) : 0);
            p.y = y + (k ? off(gen) : 0);
            p.z = z + (k ? off(gen) : 0);
            triangles[i].points[k] = &p;
        }
        all[i] = &triangles[i];
    }
#ifdef _OPENMP
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
#endif
    TriangleBoxTree one(all.begin(), all.end(), true, true, 8);
#ifdef _OPENMP
    omp_set_num_threads(4);
#endif
    TriangleBoxTree four(all.begin(), all.end(), true, true, 8);
#ifdef _OPENMP
    omp_set_num_threads(before);
#endif
    TriangleBoxTree serial(all.begin(), all.end(), false, false, 8);
    ExpectSameTree(one.GetRoot(), four.GetRoot());
    ExpectSameTree(one.GetRoot(), serial.GetRoot());
    // Mismatches are summed so that a wrong order gives one failure instead of up to 150000.
    size_t differ = 0;
    for (size_t i = 0; i < count; ++i)
        differ += one.GetTriangle(i) != four.GetTriangle(i) || one.GetTriangle(i) != serial.GetTriangle(i);
    EXPECT_EQ(differ, 0u);
    // Every triangle sits in exactly one leaf.
    std::vector<const TriangleBoxTree::Node*> leaves;
    CollectLeaves(one.GetRoot(), leaves);
    std::vector<int> seen(count, 0);
    // The triangles lie in one array, so subtracting its start from a pointer gives the triangle's
    // index, whatever order the tree put it in.
    for (auto* leaf : leaves)
        for (uint32_t i = leaf->m_begin; i < leaf->m_end; ++i)
            ++seen[size_t(one.GetTriangle(i) - triangles.data())];
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), ptrdiff_t(count));
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> pos(-1100000, 1100000);
    // Few queries, since the brute-force check of each one visits all 150000 triangles.
    for (int q = 0; q < 10; ++q) {
        const MMPoint3d<double> p(pos(rng), pos(rng), pos(rng));
        double limit = DBL_MAX;
        MStlTriangle* found = nullptr;
        one.FindNearest(p, limit, found);
        EXPECT_EQ(limit, BruteNearest(all, p));
    }
}

} // namespace
