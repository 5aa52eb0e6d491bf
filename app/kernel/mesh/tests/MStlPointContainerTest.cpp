/*
 * Checks the sorted point list of a mesh together with the bucket index laid over it. The cases
 * insert, remove, move, merge and append points, then compare the list with expected values or
 * with a second mesh that reached the same state another way. CheckIndex is the shared proof: it
 * walks list and buckets side by side and is called after the changes. Mode 0 keeps repeated
 * points apart, while modes 1 and 2 sort the list in two different orders, so several cases begin
 * in mode 0 and switch later.
 */
#include <gtest/gtest.h>
#include <array>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"

namespace {

std::vector<MStlPoint> Snapshot(MStlBase& mesh)
{
    std::vector<MStlPoint> v;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        v.push_back(*p);
    return v;
}

// The index stays consistent with the list: buckets in order, counts adding up.
void CheckIndex(MStlBase& mesh)
{
    MStlPointContainer& c = mesh.GetPointContainer();
    const MStlPointIndex* index = c.GetIndex();
    // An ASSERT macro returns from the function it stands in, so the helper must return void, and
    // a failure here ends the helper but not the test that called it.
    ASSERT_NE(index, nullptr);
    int32_t total = 0;
    MStlPointNode* n = c.GetHeadNode();
    for (uint32_t b = 0; b < index->GetBucketCount(); ++b) {
        MStlPointIndex::Bucket bucket = index->GetBucket(b);
        // n stands where the walk through the previous bucket stopped, so this demands that the
        // buckets cover the list without gap or overlap.
        ASSERT_EQ(bucket.first, n) << b;
        ASSERT_GT(bucket.count, 0);
        ASSERT_LE(bucket.count, MStlPointIndex::BUCKET_SIZE);
        for (int32_t i = 0; i < bucket.count; ++i) {
            ASSERT_NE(n, nullptr);
            MStlPointNode* next = n->next;
            if (next) {
                // The comparison is strict: two neighbours the comparator calls equal fail, even
                // when the list is otherwise in order.
                ASSERT_LT(MStlPointContainer::ComparatorOf(c.GetMode())(n->value, next->value), 0);
            }
            n = next;
        }
        total += bucket.count;
    }
    EXPECT_EQ(n, nullptr);
    EXPECT_EQ(total, c.GetCount());
}

} // namespace

TEST(MStlPointContainer, BucketOf21SplitsInto10And11)
{
    MStlBase mesh;
    for (int i = 0; i < 20; ++i)
        mesh.AddPoint(0, 0, i * 2);
    const MStlPointIndex* index = mesh.GetPointContainer().GetIndex();
    ASSERT_EQ(index->GetBucketCount(), 1u);
    // The new point lands between z 4 and z 6 and counts in the split: the first bucket keeps the
    // ten lowest, z 0 to 16 with the 5 among them, and the second gets the eleven from 18 to 38.
    mesh.AddPoint(0, 0, 5); // inside the bucket
    ASSERT_EQ(index->GetBucketCount(), 2u);
    EXPECT_EQ(index->GetBucket(0).count, 10);
    EXPECT_EQ(index->GetBucket(1).count, 11);
    CheckIndex(mesh);
}

TEST(MStlPointContainer, RandomInsertsAndRemovalsKeepTheIndex)
{
    MStlBase mesh;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> d(-500, 500);
    std::vector<MStlPoint*> points;
    for (int i = 0; i < 30000; ++i)
        points.push_back(mesh.AddPoint(d(rng), d(rng), d(rng)));
    CheckIndex(mesh);
    // Remove a third of them through their predecessors.
    MStlPointContainer& c = mesh.GetPointContainer();
    // Counts the nodes visited, kept ones included, so visits 0, 3, 6 and so on take a node out.
    int removed = 0;
    // The last node kept, which is the predecessor RemovePoint needs. Null stands for the place
    // before the head, and the very first visit removes the head that way. After a removal link
    // stays put, because it now precedes the node that followed.
    MStlPointNode* link = nullptr;
    for (MStlPointNode* n = c.GetHeadNode(); n;) {
        if (removed % 3 == 0) {
            MStlPointNode* next = c.RemovePoint(link, true);
            n = next;
        } else {
            link = n;
            n = n->next;
        }
        ++removed;
    }
    CheckIndex(mesh);
    for (int i = 0; i < 5000; ++i) {
        MStlPoint* p = mesh.AddPoint(d(rng), d(rng), d(rng));
        ASSERT_EQ(mesh.FindPoint(p->x, p->y, p->z), p);
    }
    CheckIndex(mesh);
}

TEST(MStlPointContainer, ResortOnBothSidesOfTheSortThresholdAgrees)
{
    // Mesh a has 100000 points in both rounds. In the second round b has one more, so the two
    // meshes are sorted on different sides of the threshold and must still agree.
    for (int count : {100000, 100001}) {
        MStlBase a, b;
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> d(-2000, 2000);
        for (MStlBase* m : {&a, &b})
            m->GetPointContainer().SetIndexMode(0, false);
        // Same coordinates into both meshes; mesh b gets one extra point at the end.
        std::vector<std::array<int, 3>> coords;
        // The remainder keeps its sign, so coordinates lie between -39 and 39. Such a small range
        // makes repeated points likely, which gives duplicateRank something to compare.
        for (int i = 0; i < 100000; ++i)
            coords.push_back({d(rng) % 40, d(rng) % 40, d(rng) % 40});
        for (auto& c : coords) {
            a.AddPoint(c[0], c[1], c[2]);
            b.AddPoint(c[0], c[1], c[2]);
        }
        // Its z is far above 39, so it sorts to the very end in mode 1 and can be popped from the
        // snapshot before the comparison.
        if (count == 100001)
            b.AddPoint(0, 0, 1 << 20);
        a.GetPointContainer().SetIndexMode(1, false);
        b.GetPointContainer().SetIndexMode(1, false);
        std::vector<MStlPoint> sa = Snapshot(a), sb = Snapshot(b);
        if (count == 100001) {
            ASSERT_EQ(sb.back().z, 1 << 20);
            sb.pop_back();
        }
        ASSERT_EQ(sa.size(), sb.size());
        for (size_t i = 0; i < sa.size(); ++i) {
            ASSERT_EQ(sa[i].x, sb[i].x);
            ASSERT_EQ(sa[i].y, sb[i].y);
            ASSERT_EQ(sa[i].z, sb[i].z);
            ASSERT_EQ(sa[i].duplicateRank, sb[i].duplicateRank);
        }
        CheckIndex(a);
        CheckIndex(b);
    }
}

TEST(MStlPointContainer, MergeOnIndexSwitchWeldsTheSoup)
{
    for (bool fans : {true, false}) {
        MStlBase mesh;
        mesh.SetKeepFans(fans);
        mesh.GetPointContainer().SetIndexMode(0, false);
        // Two triangles sharing an edge, corners repeated.
        mesh.AddTriangle(mesh.AddPoint(0, 0, 0), mesh.AddPoint(10, 0, 0), mesh.AddPoint(0, 10, 0));
        mesh.AddTriangle(mesh.AddPoint(10, 0, 0), mesh.AddPoint(10, 10, 0), mesh.AddPoint(0, 10, 0));
        EXPECT_EQ(mesh.CountPoints(), 6);
        // Merging folds the two copies of (10, 0, 0) and of (0, 10, 0) together, 6 - 2 = 4, and
        // must also redirect the triangle corners that pointed at a dropped copy.
        mesh.GetPointContainer().SetIndexMode(1, true);
        EXPECT_EQ(mesh.CountPoints(), 4);
        MStlPoint* shared = mesh.FindPoint(10, 0, 0);
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(shared->fanCount, 2u);
        MStlTriangle* t0 = mesh.GetDefaultSurface()->GetTriangles().GetHead();
        EXPECT_EQ(t0->points[1], shared);
        EXPECT_EQ(t0->Next()->points[0], shared);
    }
}

TEST(MStlPointContainer, ReplaceCornerWithAnotherCornerRemovesTheTriangle)
{
    MStlBase mesh;
    MStlTriangle* t = mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0);
    // The corners are fetched now because the second replacement removes t, after which it must
    // not be read.
    MStlPoint* a = t->points[0];
    MStlPoint* b = t->points[1];
    EXPECT_TRUE(mesh.ReplaceCorner(a, a, t));
    // Putting b in place of a would give the triangle the corner b twice, so it is removed
    // instead, and b loses the one use it had.
    EXPECT_FALSE(mesh.ReplaceCorner(a, b, t));
    EXPECT_EQ(mesh.CountTriangles(), 0u);
    EXPECT_EQ(b->fanCount, 0u);
}

TEST(MStlPointContainer, SwitchingOrderResortsEvenWhenSorted)
{
    MStlBase mesh;
    // The two points are picked so that the orders disagree: a has the lower y and z, b the lower
    // x.
    MStlPoint* a = mesh.AddPoint(9, 0, 1);
    MStlPoint* b = mesh.AddPoint(0, 5, 2);
    EXPECT_EQ(mesh.GetPointContainer().GetHead(), a);
    mesh.GetPointContainer().SetIndexMode(2, false);
    EXPECT_EQ(mesh.GetPointContainer().GetHead(), b);
    EXPECT_EQ(mesh.FindPoint(9, 0, 1), a);
}

TEST(MStlPointContainer, MovePointWithoutResortIsFoundAfterwards)
{
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(1, 1, 1);
    mesh.AddPoint(2, 2, 2);
    // Passing false puts off the sorting, so the list is out of order until FindPoint needs it.
    // Without sorting first, the search could miss a, and AddPoint would create a second point at
    // (5, 5, 5).
    mesh.MovePoint(a, 5, 5, 5, false);
    EXPECT_FALSE(mesh.GetPointContainer().IsSorted());
    EXPECT_EQ(mesh.FindPoint(5, 5, 5), a);
    EXPECT_EQ(mesh.AddPoint(5, 5, 5), a);
}

TEST(MStlPointContainer, AppendPointsSharesEqualPointsInTheSameOrder)
{
    MStlBase a, b;
    MStlPoint* shared = a.AddPoint(1, 1, 1);
    a.AddPoint(5, 5, 5);
    MStlPoint* b1 = b.AddPoint(1, 1, 1);
    MStlPoint* b2 = b.AddPoint(3, 3, 3);
    MStlPoint* b3 = b.AddPoint(9, 0, 0);
    std::map<MStlPoint*, MStlPoint*> map;
    // Only (1, 1, 1) is in both meshes, so 2 + 3 - 1 = 4 points remain. The map leads from each
    // point of b to the one that stands for it in a.
    a.GetPointContainer().AppendPoints(b.GetPointContainer(), map);
    EXPECT_EQ(a.CountPoints(), 4);
    EXPECT_EQ(map[b1], shared);
    EXPECT_EQ(map[b2], a.FindPoint(3, 3, 3));
    EXPECT_EQ(map[b3]->owner, &a.GetPoints());
    CheckIndex(a);
    // Another order: appended, then re-sorted.
    MStlBase c;
    c.GetPointContainer().SetIndexMode(2, false);
    c.AddPoint(2, 2, 2);
    // b is appended a second time and must still hold its three points: 1 + 3 = 4, with nothing
    // shared.
    c.GetPointContainer().AppendPoints(b.GetPointContainer(), map);
    EXPECT_EQ(c.CountPoints(), 4);
    EXPECT_TRUE(c.GetPointContainer().IsSorted());
    CheckIndex(c);
}

namespace {

struct BatchCase {
    const char* name;
    std::vector<std::array<int32_t, 3>> start; // in the mesh before
    std::vector<std::array<int32_t, 3>> keys;  // added at once
};

std::vector<BatchCase> BatchCases()
{
    // Seeded anew on each call, so both modes of the comparison get the same cases.
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> coordinate(-50, 50);
    std::vector<std::array<int32_t, 3>> grid;
    for (int32_t z = -40; z <= 40; z += 10)
        for (int32_t x = -40; x <= 40; x += 10)
            for (int32_t y = -40; y <= 40; y += 20)
                grid.push_back({x, y, z});
    std::vector<BatchCase> cases;
    BatchCase between{"between", grid, {}};
    // Grid coordinates are multiples of 10, hence even. Setting the lowest bit makes the keys odd
    // (10 becomes 11, -50 becomes -49), so none of them falls on a grid point.
    for (int i = 0; i < 400; ++i)
        between.keys.push_back({coordinate(random) | 1, coordinate(random) | 1, coordinate(random) | 1});
    cases.push_back(between);
    // Before the head and after the tail, in both orders, mixed with keys inside.
    BatchCase ends{"ends", grid, {}};
    for (int i = 0; i < 40; ++i) {
        ends.keys.push_back({i, 0, 100 + i});
        ends.keys.push_back({-i, 3, -100 - i});
        ends.keys.push_back({i, 1, 5});
    }
    cases.push_back(ends);
    // Keys given again, and keys on points the mesh has.
    BatchCase repeats{"repeats", grid, {}};
    for (int i = 0; i < 120; ++i) {
        const std::array<int32_t, 3> k{coordinate(random) | 1, 1, coordinate(random) | 1};
        repeats.keys.push_back(k);
        // The grid has 9 x 9 x 5 = 405 points. A step of 7 shares no factor with 405, so the 120
        // keys hit 120 different points; i = 58 gives 406 and wraps to 1.
        repeats.keys.push_back(grid[size_t(i * 7) % grid.size()]);
        if (i % 3 == 0)
            repeats.keys.push_back(k);
    }
    cases.push_back(repeats);
    // A whole row of equal height falling between two rows of the list: hundreds of keys in
    // one gap, whose bucket must be cut up.
    BatchCase row{"row", {}, {}};
    for (int32_t x = 0; x < 200; ++x) {
        row.start.push_back({x, 0, 0});
        row.start.push_back({x, 0, 100});
    }
    // Runs from x 299 down to 0, so the keys arrive against the sort order. As a bucket splits at
    // its 21st point, 300 neighbouring keys span at least 15 buckets.
    for (int32_t x = 300; x-- > 0;)
        row.keys.push_back({x, x % 7, 50});
    cases.push_back(row);
    return cases;
}

} // namespace

// Many points added at once come out as AddPoint on each in turn leaves them: the same list,
// each node in the same slot, the same point for every key, a sound index; whatever order the
// shared searches run in.
TEST(MStlPointContainer, PointsAddedAtOnceMatchOneByOne)
{
    // Runs the parts from last to first, so a result that relied on ascending order would differ
    // from the single additions. With zero parts the loop body is not entered.
    const MStlShareParts backwards = [](size_t parts, const std::function<void(size_t)>& body) {
        for (size_t p = parts; p-- > 0;)
            body(p);
    };
    for (int mode : {1, 2}) {
        for (const BatchCase& c : BatchCases()) {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
            MStlBase single, batch;
            for (MStlBase* m : {&single, &batch}) {
                m->GetPointContainer().SetIndexMode(mode, false);
                for (const auto& p : c.start)
                    m->AddPoint(p[0], p[1], p[2]);
            }
            std::vector<MStlPoint*> one;
            for (const auto& k : c.keys)
                one.push_back(single.AddPoint(k[0], k[1], k[2]));
            std::vector<MStlPoint*> many(c.keys.size());
            batch.AddPoints(c.keys.data(), c.keys.size(), many.data(), backwards);
            for (size_t i = 0; i < c.keys.size(); ++i) {
                // Points of two meshes cannot be compared by address, so the slot number stands in
                // for identity.
                ASSERT_EQ(many[i]->index, one[i]->index) << i;
                EXPECT_EQ(many[i]->owner, &batch.GetPoints());
            }
            const std::vector<MStlPoint> a = Snapshot(single), b = Snapshot(batch);
            ASSERT_EQ(a.size(), b.size());
            for (size_t i = 0; i < a.size(); ++i) {
                ASSERT_EQ(b[i].index, a[i].index) << i;
                ASSERT_TRUE(b[i].x == a[i].x && b[i].y == a[i].y && b[i].z == a[i].z) << i;
            }
            // Tail and cursor are held beside the list, so equal snapshots alone would not reveal
            // a difference in them.
            EXPECT_EQ(batch.GetPointContainer().GetTailNode()->value.index, single.GetPointContainer().GetTailNode()->value.index);
            EXPECT_EQ(batch.GetPointContainer().GetCursor()->value.index, single.GetPointContainer().GetCursor()->value.index);
            CheckIndex(batch);
            for (const auto& k : c.keys)
                EXPECT_NE(batch.FindPoint(k[0], k[1], k[2]), nullptr);
        }
    }
}
