/*
 * Builds box trees over lists of item pointers and compares what their queries find with brute
 * force, with other builds of the same items, or with results known by construction. The builds
 * vary in leaf size, caching, threads and early stopping, none of which may change what a query
 * finds. Items live in a vector that must outlive the tree's use and keep its size, since the
 * trees are given pointers into it. Random data come from fixed seeds, so a failure can be
 * repeated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>
#ifdef _OPENMP
#include <omp.h>
#endif
#include "BoxTreeTestSupport.h"
#include "kernel/geometry/trees/BoxTree.h"

using boxtreetest::CollectLeaves;
using boxtreetest::ExpectSameTree;

namespace {

struct Item {
    BoxTreeCore::Box box;
};

BoxTreeCore::Box GetBox(const Item* item)
{
    return item->box;
}

// Bounds go in pairs per axis, minimum then maximum, so axis a has its minimum at v[2 * a] and its
// maximum at v[2 * a + 1].
BoxTreeCore::Box MakeBox(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t z0, int32_t z1)
{
    return BoxTreeCore::Box{{x0, x1, y0, y1, z0, z1}};
}

using Tree = BoxTree<Item>;

std::vector<const Item*> Collect(const Tree& tree, const BoxTreeCore::Box& box)
{
    // A list rather than a set, so an item reported twice shows up as a duplicate. The order is
    // that of the tree's walk; callers sort before comparing.
    std::vector<const Item*> found;
    tree.Query(tree.GetRoot(), box, [&](Item* item) { found.push_back(item); });
    return found;
}

// Small boxes scattered in a cube, a few long ones across it, and some invalid ones.
std::vector<Item> RandomItems(size_t count, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> pos(-100000, 100000), size(0, 3000);
    std::vector<Item> items(count);
    for (size_t i = 0; i < count; ++i) {
        int32_t v[6];
        for (int a = 0; a < 3; ++a) {
            v[2 * a] = pos(rng);
            // Each 101st item may be up to 3000 * 60 = 180000 long, nearly the width of the cube,
            // so it is likely to straddle splits high in the tree.
            v[2 * a + 1] = v[2 * a] + size(rng) * (i % 101 == 0 ? 60 : 1);
        }
        if (i % 211 == 5)
            std::swap(v[2], v[3]); // minimum above maximum: never overlaps anything
        items[i].box = MakeBox(v[0], v[1], v[2], v[3], v[4], v[5]);
    }
    return items;
}

TEST(BoxTree, EmptyListGivesAnEmptyRootLeaf)
{
    std::vector<Item*> none;
    Tree tree(none.begin(), none.end(), GetBox, true, true, 32);
    const BoxTreeCore::Node* root = tree.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->IsLeaf());
    EXPECT_EQ(root->m_begin, root->m_end);
    // A minimum at the largest value and a maximum at the smallest is the neutral start of a
    // union: the first box joined to it gives that box itself.
    EXPECT_EQ(root->m_box[0], INT32_MAX);
    EXPECT_EQ(root->m_box[1], INT32_MIN);
    EXPECT_TRUE(Collect(tree, MakeBox(INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX)).empty());
}

TEST(BoxTree, OverlapNeedsValidBoxesAndTouchingCounts)
{
    const BoxTreeCore::Box a = MakeBox(0, 10, 0, 10, 0, 10);
    const struct {
        BoxTreeCore::Box b;
        bool overlaps;
    } cases[] = {
        {MakeBox(10, 20, 0, 10, 0, 10), true},    // touching on a face
        {MakeBox(10, 20, 10, 20, 10, 20), true},  // touching at a corner
        {MakeBox(11, 20, 0, 10, 0, 10), false},
        {MakeBox(2, 3, 2, 3, -5, -1), false},
        {MakeBox(-5, 50, -5, 50, -5, 50), true},  // containing
        {MakeBox(3, 3, 3, 3, 3, 3), true},        // a point inside
        {MakeBox(5, 4, 0, 10, 0, 10), false},     // invalid
        {BoxTreeCore::Box(), false},              // the empty box
    };
    // Each pair is asked both ways round, since the test must not depend on which box comes first.
    // With a maximum of 10, a minimum of 10 still touches and 11 does not.
    for (const auto& c : cases) {
        EXPECT_EQ(BoxTreeCore::BoxesOverlap(a.v, c.b.v), c.overlaps) << c.b.v[0] << " " << c.b.v[1];
        EXPECT_EQ(BoxTreeCore::BoxesOverlap(c.b.v, a.v), c.overlaps);
    }
}

TEST(BoxTree, ItemsStraddlingEverySplitStayInOneLeaf)
{
    // Every box contains the centre of all others on all three axes.
    std::vector<Item> items(40);
    for (int i = 0; i < 40; ++i)
        items[size_t(i)].box = MakeBox(-100 - i, 100 + i, -50 - i, 60 + i, -1000, 1000 + i);
    std::vector<Item*> ptrs;
    for (Item& it : items)
        ptrs.push_back(&it);
    // A leaf size of 2 asks for splitting, but no split on any axis can separate these boxes. The
    // build has to use up all three axes and then accept a leaf of 40.
    Tree tree(ptrs.begin(), ptrs.end(), GetBox, true, false, 2);
    std::vector<const BoxTreeCore::Node*> leaves;
    CollectLeaves(tree.GetRoot(), leaves);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0]->m_end - leaves[0]->m_begin, 40u);
    // One bit for each axis, so 7 means that x, y and z have all been tried.
    EXPECT_EQ(leaves[0]->m_usedAxes, 7);
    // The items went down through child nodes, one axis after another, so the root is not itself
    // the leaf.
    EXPECT_FALSE(tree.GetRoot()->IsLeaf());
    // The point x = 100 lies on the upper face of item 0, the smallest box, and inside the others.
    EXPECT_EQ(Collect(tree, MakeBox(100, 100, 0, 0, 0, 0)).size(), 40u);
}

TEST(BoxTree, FaceContactIsReported)
{
    std::vector<Item> items(100);
    for (int i = 0; i < 100; ++i)
        items[size_t(i)].box = MakeBox(i * 10, i * 10 + 9, 0, 9, 0, 9);
    std::vector<Item*> ptrs;
    for (Item& it : items)
        ptrs.push_back(&it);
    Tree tree(ptrs.begin(), ptrs.end(), GetBox, false, true, 4);
    // Touches item 41 on its upper x face and item 42 on its lower one.
    const auto found = Collect(tree, MakeBox(419, 420, 9, 20, -5, 0));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(std::count(found.begin(), found.end(), &items[41]));
    EXPECT_TRUE(std::count(found.begin(), found.end(), &items[42]));
    // Starting at y = 10 misses the maximum of 9 by one unit, so the whole row stays out although
    // x and z overlap.
    EXPECT_TRUE(Collect(tree, MakeBox(0, 1000, 10, 20, 0, 9)).empty());
}

// One way of building the tree. The tree's constructor takes parallel before cache, the reverse of
// the order here.
struct BuildCase {
    unsigned leafSize;
    bool cache;
    bool parallel;
};

class BoxTreeRandom : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BoxTreeRandom, QueriesEqualBruteForce)
{
    const BuildCase c = GetParam();
    // The seed depends on the leaf size, so each build case gets its own set of items.
    std::vector<Item> items = RandomItems(5000, 3 + c.leafSize);
    std::vector<Item*> ptrs;
    for (Item& it : items)
        ptrs.push_back(&it);
    Tree tree(ptrs.begin(), ptrs.end(), GetBox, c.parallel, c.cache, c.leafSize);
    ASSERT_EQ(tree.GetItemCount(), items.size());
    std::mt19937 rng(17);
    std::uniform_int_distribution<int32_t> pos(-110000, 110000), size(0, 20000);
    for (int q = 0; q < 200; ++q) {
        BoxTreeCore::Box box;
        for (int a = 0; a < 3; ++a) {
            box.v[2 * a] = pos(rng);
            box.v[2 * a + 1] = box.v[2 * a] + size(rng);
        }
        if (q % 10 == 0) // the box of an item: it and its neighbours
            box = items[size_t(q) * 7].box;
        // The brute force list comes out in address order, as the items lie in one vector, so only
        // the found list needs sorting.
        std::vector<const Item*> found = Collect(tree, box), brute;
        for (const Item& it : items)
            if (BoxTreeCore::BoxesOverlap(it.box.v, box.v))
                brute.push_back(&it);
        std::sort(found.begin(), found.end());
        ASSERT_EQ(found, brute) << q; // each overlapping item exactly once
    }
}

// Leaf size 0 is among the cases: it too must give a tree that ends and answers correctly.
INSTANTIATE_TEST_SUITE_P(Builds, BoxTreeRandom,
                         ::testing::Values(BuildCase{1, true, true}, BuildCase{32, false, true},
                                           BuildCase{8, true, false}, BuildCase{0, false, false}));

// Enough items that the top levels are worked in chunks.
TEST(BoxTree, SameTreeForOneAndEightThreads)
{
    std::vector<Item> items = RandomItems(200000, 5);
    std::vector<Item*> ptrs;
    for (Item& it : items)
        ptrs.push_back(&it);
#ifdef _OPENMP
    // The thread limit outlasts the test, so it is kept here and put back once the trees are
    // built.
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
#endif
    // All three builds ask for the parallel path; the first differs from the second only in the
    // number of threads allowed, and the third from the second only in caching.
    Tree one(ptrs.begin(), ptrs.end(), GetBox, true, true, 32);
#ifdef _OPENMP
    omp_set_num_threads(8);
#endif
    Tree eight(ptrs.begin(), ptrs.end(), GetBox, true, true, 32);
    Tree uncached(ptrs.begin(), ptrs.end(), GetBox, true, false, 32);
#ifdef _OPENMP
    omp_set_num_threads(before);
#endif
    ExpectSameTree(one.GetRoot(), eight.GetRoot());
    ExpectSameTree(one.GetRoot(), uncached.GetRoot());
    // Nodes hold ranges into the item order, so equal nodes alone do not prove equal trees; the
    // order must match too. Counting the differences gives one failure instead of up to 200000.
    size_t differ = 0;
    for (size_t i = 0; i < items.size(); ++i)
        differ += one.GetItem(i) != eight.GetItem(i) || one.GetItem(i) != uncached.GetItem(i);
    EXPECT_EQ(differ, 0u);
    // Every item in exactly one leaf, leaves within the leaf size unless all axes are used.
    std::vector<const BoxTreeCore::Node*> leaves;
    CollectLeaves(one.GetRoot(), leaves);
    std::vector<int> seen(items.size(), 0);
    for (auto* leaf : leaves) {
        // A leaf may hold more than 32 items only when no axis is left to split on.
        EXPECT_TRUE(leaf->m_end - leaf->m_begin <= 32 || leaf->m_usedAxes == 7);
        for (uint32_t i = leaf->m_begin; i < leaf->m_end; ++i)
            ++seen[size_t(one.GetItem(i) - items.data())];
    }
    // An item left out counts 0 and one held twice counts 2; either lowers the number of ones
    // below the item count.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), ptrdiff_t(items.size()));
}

// Wherever a stop comes, the tree it leaves holds every item once and finds what a whole
// tree finds; a stop heard once is not forgotten at the next ask.
TEST(BoxTree, AStoppedBuildStillAnswersEveryQueryRightly)
{
    // Enough items that the top levels are worked in chunks.
    std::vector<Item> items = RandomItems(150000, 11);
    std::vector<Item*> ptrs;
    for (Item& it : items)
        ptrs.push_back(&it);
    int asks = 0, stopAt = 0;
    // True at exactly one ask and false again after it, so a build that forgot the stop would
    // carry on. With stopAt at 0 it is never true, since asks is raised before the comparison.
    // Both counters are captured by reference, so the loop below steers the same lambda.
    const auto stop = [&] { return ++asks == stopAt; };
    const Tree whole(ptrs.begin(), ptrs.end(), GetBox, true, false, 16, stop);
    EXPECT_FALSE(whole.Stopped());
    // The number of asks in a full build is the number of places where a stop can come. The loop
    // tries each one, which relies on a build asking equally often every time.
    const int all = asks;
    ASSERT_GE(all, 3);
    std::mt19937 rng(23);
    std::uniform_int_distribution<int32_t> pos(-110000, 110000), size(0, 40000);
    std::vector<BoxTreeCore::Box> queries(20);
    for (BoxTreeCore::Box& box : queries)
        for (int a = 0; a < 3; ++a) {
            box.v[2 * a] = pos(rng);
            box.v[2 * a + 1] = box.v[2 * a] + size(rng);
        }
    for (stopAt = 1; stopAt <= all; ++stopAt) {
        SCOPED_TRACE(stopAt);
        asks = 0;
        const Tree cut(ptrs.begin(), ptrs.end(), GetBox, true, false, 16, stop);
        EXPECT_TRUE(cut.Stopped());
        // Even a stop at the last ask must leave some splitting undone.
        EXPECT_LT(cut.GetNodeCount(), whole.GetNodeCount());
        std::vector<const BoxTreeCore::Node*> leaves;
        CollectLeaves(cut.GetRoot(), leaves);
        size_t held = 0;
        for (const BoxTreeCore::Node* leaf : leaves)
            held += leaf->m_end - leaf->m_begin;
        // The leaves of a cut tree may be far larger than 16 items, but their ranges must still
        // add up to the whole list.
        EXPECT_EQ(held, items.size());
        for (const BoxTreeCore::Box& box : queries) {
            // The two trees differ in shape and so may report items in different orders; sorting
            // leaves just the sets, with any duplicates, to compare.
            std::vector<const Item*> found = Collect(cut, box), expected = Collect(whole, box);
            std::sort(found.begin(), found.end());
            std::sort(expected.begin(), expected.end());
            ASSERT_EQ(found, expected);
        }
    }
}

TEST(BoxTree, InvalidBoxesOnlyBuildFinitely)
{
    // Every box has its minimum above its maximum on x: a split at the middle puts them all
    // below; the build must still end, and no query finds them.
    std::vector<Item> items(500);
    for (size_t i = 0; i < items.size(); ++i)
        items[i].box = MakeBox(10, 0, 0, 5, 0, 5);
    std::vector<Item*> ptrs;
    for (Item& it : items)
        ptrs.push_back(&it);
    Tree tree(ptrs.begin(), ptrs.end(), GetBox, true, true, 4);
    // On x the minimum 10 is below 100 and the maximum 0 is above -100, so a bare comparison of
    // bounds would report every item. The check that a box is valid keeps them out.
    EXPECT_TRUE(Collect(tree, MakeBox(-100, 100, -100, 100, -100, 100)).empty());
}

} // namespace
