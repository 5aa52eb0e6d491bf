#include <gtest/gtest.h>
#include <functional>
#include <set>
#include <algorithm>
#include <cmath>
#include <vector>
#include "kernel/field2d/M2dField.h"
#include "kernel/field2d/MBubble.h"
#include "kernel/field2d/tests/FieldFixtures.h"

namespace {

using fieldfixtures::Grid;

} // namespace

TEST(M2dField, PointsTrianglesAndExactCoordinates)
{
    M2dField f;
    const uint32_t a = f.AddPoint(0, 0, FIELD_POINT_RIM, 7);
    const uint32_t b = f.AddPoint(1, 0, FIELD_POINT_FREE, 0);
    const uint32_t c = f.AddPoint(0, 1, 2, 0);
    const uint32_t d = f.AddPoint(1, 1, 3, 0);
    EXPECT_EQ(f.Point(a).GetClass(), FIELD_POINT_RIM);
    EXPECT_EQ(f.Point(a).GetPayloadState(), FIELD_PAYLOAD_HEIGHT);
    EXPECT_EQ(f.Point(a).payload, 7);
    EXPECT_TRUE(f.Point(b).IsFree());
    EXPECT_EQ(f.Point(d).GetClass(), 3);
    const uint32_t t = f.AddTriangle(a, c, b);
    const uint32_t u = f.AddTriangle(b, c, d);
    EXPECT_EQ(f.NeighbourAcross(t, 1), u);
    EXPECT_EQ(f.NeighbourAcross(t, 0), M2dField::NONE);
    EXPECT_THROW(f.AddTriangle(a, b, 99), std::out_of_range);

    M2dFieldPoint& p = f.Point(a);
    p.numeratorX = 3;
    p.numeratorY = -5;
    p.denominator = 2;
    EXPECT_EQ(p.GetX(), 1.5);
    EXPECT_EQ(p.GetY(), -2.5);
    // Weight 0: the coordinates are the doubles held in the two slots.
    const M2dFieldPointValue dbl = M2dFieldPointValue::Double(0.25, -4.0);
    p.numeratorX = dbl.x;
    p.numeratorY = dbl.y;
    p.denominator = 0;
    EXPECT_EQ(p.GetX(), 0.25);
    EXPECT_EQ(p.GetY(), -4.0);
}

TEST(M2dField, RingWalks)
{
    // 3 x 3 cells: point (1,1) is inner with six neighbours; (0,1) lies on the edge.
    M2dField f = Grid(3, 1.0, 0.0, [](int i, int j) { return (i == 2 && j == 2) ? FIELD_POINT_FREE : FIELD_POINT_RIM; },
                      [](double, double) { return 0.0; });
    const uint32_t inner = 4 + 1, edge = 4;
    {
        M2dFieldPointEnvironment env(f, inner);
        EXPECT_TRUE(env.CollectRing(false, 100));
        EXPECT_FALSE(env.ReachedEdge());
        EXPECT_FALSE(env.HitLimit());
        const auto& ring = env.GetRing();
        ASSERT_EQ(ring.size(), 6u);
        // Consecutive ring points share a triangle with the centre.
        for (size_t k = 0; k < ring.size(); ++k) {
            const uint32_t q = ring[k], r = ring[(k + 1) % ring.size()];
            bool shared = false;
            for (const uint32_t t : f.Point(inner).triangles) {
                const uint32_t* c = f.Triangle(t).corners;
                shared |= (c[0] == q || c[1] == q || c[2] == q) && (c[0] == r || c[1] == r || c[2] == r);
            }
            EXPECT_TRUE(shared) << k;
        }
    }
    {
        M2dFieldPointEnvironment env(f, edge);
        EXPECT_TRUE(env.Collect(false, 100));
        EXPECT_TRUE(env.ReachedEdge());
        EXPECT_TRUE(env.CollectBackward(false, 100));
        EXPECT_EQ(env.GetRing().size(), 4u);
        // The two neighbours along the field's edge close the ring at both ends.
        const uint32_t ends[2] = {env.GetRing().front(), env.GetRing().back()};
        EXPECT_TRUE((ends[0] == 0 && ends[1] == 8) || (ends[0] == 8 && ends[1] == 0));
    }
    {
        // Point (2,2) is free: the ring of (2,1) meets it.
        M2dFieldPointEnvironment env(f, 4 + 2);
        EXPECT_FALSE(env.CollectRing(true, 100));
        EXPECT_TRUE(env.CollectRing(false, 100));
        M2dFieldPointEnvironment limited(f, inner);
        limited.CollectRing(false, 3);
        EXPECT_TRUE(limited.HitLimit());
    }
}

TEST(MBubble, InterpolatesBetweenFixedHeights)
{
    // Fixed frame with heights of a plane; the membrane of a plane is the plane itself.
    const int n = 8;
    auto plane = [](int i, int j) { return int32_t(1000 * i - 300 * j + 5000); };
    M2dField f = Grid(
        n, 10.0, 0.0, [](int i, int j) { return (i == 0 || j == 0 || i == n || j == n) ? FIELD_POINT_RIM : FIELD_POINT_FREE; },
        [&](double x, double y) { return double(plane(int(x / 10), int(y / 10))); });
    MBubble bubble(f);
    bubble.Interpolate(0.01);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const M2dFieldPoint& p = f.Point(uint32_t(j * (n + 1) + i));
            EXPECT_EQ(p.GetPayloadState(), FIELD_PAYLOAD_HEIGHT);
            EXPECT_NEAR(p.payload, plane(i, j), 1) << i << "," << j;
        }

    // No free points: nothing changes.
    M2dField fixed = Grid(2, 1.0, 0.0, [](int, int) { return FIELD_POINT_RIM; }, [](double x, double y) { return x * 10 + y; });
    MBubble(fixed).Interpolate(0.01);
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 2; ++i)
            EXPECT_EQ(fixed.Point(uint32_t(j * 3 + i)).payload, i * 10 + j);
}

TEST(MBubble, PayloadConversionHoldsInt32)
{
    struct Case {
        double v;
        bool truncate;
        int32_t out;
    };
    const Case cases[] = {{2.5, false, 3},   {-2.5, false, -3}, {2.9, true, 2},     {-2.9, true, -2},
                          {1e12, true, 2147483647}, {-1e12, false, -2147483647 - 1}, {NAN, true, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FieldHeightToPayload(c.v, c.truncate), c.out) << c.v;
}

TEST(M2dField, PointsFoundByTheirKeyAndTrianglesByAnyRotation)
{
    M2dField f;
    bool inserted = false;
    const uint32_t a = f.FindOrAddPoint(-1, 2, FIELD_POINT_RIM, 40, &inserted);
    EXPECT_TRUE(inserted);
    // The same key: the same point, its class and height kept.
    EXPECT_EQ(f.FindOrAddPoint(-1, 2, FIELD_POINT_FREE, 0, &inserted), a);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(f.Point(a).GetClass(), FIELD_POINT_RIM);
    EXPECT_EQ(f.Point(a).payload, 40);
    EXPECT_EQ(f.Point(a).GetX(), -1.0);
    EXPECT_EQ(f.Point(a).GetY(), 2.0);
    // Swapped and negative coordinates are other keys.
    const uint32_t b = f.FindOrAddPoint(2, -1, FIELD_POINT_FREE, 0);
    const uint32_t c = f.FindOrAddPoint(-1, -1, FIELD_POINT_FREE, 0);
    const uint32_t d = f.FindOrAddPoint(INT32_MIN, INT32_MAX, FIELD_POINT_FREE, 0);
    EXPECT_EQ(f.GetPointCount(), 4u);
    EXPECT_NE(a, b);
    EXPECT_EQ(f.FindPoint(2, -1), b);
    EXPECT_EQ(f.FindPoint(INT32_MIN, INT32_MAX), d);
    EXPECT_EQ(f.FindPoint(2, 2), M2dField::NONE);
    // A point made without a key is not found by its coordinates.
    f.AddPoint(5, 5, FIELD_POINT_FREE, 0);
    EXPECT_EQ(f.FindPoint(5, 5), M2dField::NONE);

    EXPECT_FALSE(f.HasTriangle(a, b, c));
    f.AddTriangle(a, b, c);
    EXPECT_TRUE(f.HasTriangle(a, b, c));
    EXPECT_TRUE(f.HasTriangle(b, c, a));
    EXPECT_TRUE(f.HasTriangle(c, a, b));
    // The other turning order is another triangle.
    EXPECT_FALSE(f.HasTriangle(a, c, b));
    EXPECT_FALSE(f.HasTriangle(a, b, d));
    EXPECT_FALSE(f.HasTriangle(a, b, 99));
}

TEST(M2dField, UnorderedFansHoldTheSameTriangles)
{
    // One fan of many triangles around a centre point, taken apart in a scattered order,
    // with new triangles reusing the slots in between; the unordered field's fans hold the
    // same triangles as the ordered one's, only their order may differ.
    for (bool switchLate : {false, true}) {
        M2dField ordered, unordered;
        if (!switchLate)
            unordered.SetUnorderedFans(true);
        for (M2dField* f : {&ordered, &unordered}) {
            f->AddPoint(0, 0, FIELD_POINT_FREE, 0);
            for (int i = 0; i < 200; ++i)
                f->AddPoint(std::cos(i * 0.0314), std::sin(i * 0.0314), FIELD_POINT_FREE, 0);
            for (uint32_t i = 1; i < 200; ++i)
                f->AddTriangle(0, i, i + 1);
        }
        if (switchLate)
            unordered.SetUnorderedFans(true);
        EXPECT_TRUE(unordered.HasUnorderedFans());
        for (uint32_t step = 0; step < 150; ++step) {
            const uint32_t t = (step * 37) % 199;
            for (M2dField* f : {&ordered, &unordered}) {
                f->RemoveTriangle(t);
                if (step % 3 == 0)
                    f->AddTriangle(0, 1 + (step % 199), 2 + (step % 199));
            }
        }
        ASSERT_EQ(ordered.GetTriangleCount(), unordered.GetTriangleCount());
        for (uint32_t p = 0; p < ordered.GetPointCount(); ++p) {
            std::vector<uint32_t> a = ordered.Point(p).triangles, b = unordered.Point(p).triangles;
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            EXPECT_EQ(a, b) << p;
            for (uint32_t t : b)
                EXPECT_FALSE(unordered.Triangle(t).IsRemoved());
        }
    }
}

namespace {

// Each point's triangles and each edge side's, worked out again from the triangle list,
// against what the field keeps; and every edge found again by its two ends.
void ExpectListsMatchTheTriangles(const M2dField& f, const char* when)
{
    std::vector<std::vector<uint32_t>> fans(f.GetPointCount());
    for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t)
        if (!f.Triangle(t).IsRemoved())
            for (const uint32_t c : f.Triangle(t).corners)
                fans[c].push_back(t);
    for (uint32_t p = 0; p < f.GetPointCount(); ++p) {
        std::vector<uint32_t> held = f.Point(p).triangles;
        std::sort(held.begin(), held.end());
        EXPECT_EQ(held, fans[p]) << when << ", point " << p;
    }
    if (!f.HasEdgeList())
        return;
    for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t) {
        const M2dFieldTriangle& T = f.Triangle(t);
        if (T.IsRemoved())
            continue;
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = T.corners[k], b = T.corners[(k + 1) % 3];
            const uint32_t e = f.FindEdge(a, b);
            ASSERT_NE(e, M2dField::NONE) << when << ", triangle " << t;
            EXPECT_EQ(f.TriangleEdge(t, k), e) << when << ", triangle " << t;
            EXPECT_EQ(f.FindEdge(b, a), e) << when;
            const auto& side = f.Edge(e).sides[f.Edge(e).first == a ? 0 : 1];
            EXPECT_EQ(std::count(side.begin(), side.end(), t), 1) << when << ", triangle " << t;
        }
    }
    for (uint32_t e = 0; e < f.Edges().size(); ++e)
        for (const auto& side : f.Edge(e).sides)
            for (const uint32_t t : side)
                EXPECT_FALSE(f.Triangle(t).IsRemoved()) << when << ", edge " << e;
}

} // namespace

// A field of many points (its lists far past what one allocation held) and one wide fan,
// taken apart, linked again, split, copied and renumbered: every point's and every edge
// side's triangles stay the ones the triangle list names, and every edge is found.
TEST(M2dField, TriangleListsOfPointsAndEdgesFollowEveryChange)
{
    M2dField f = Grid(80, 1.0, 0.0, [](int, int) { return FIELD_POINT_FREE; }, [](double, double) { return 0.0; });
    const uint32_t centre = f.AddPoint(-50, -50, FIELD_POINT_FREE, 0);
    std::vector<uint32_t> ring;
    for (int i = 0; i <= 60; ++i)
        ring.push_back(f.AddPoint(-100 + i, -100, FIELD_POINT_FREE, 0));
    for (int i = 0; i < 60; ++i)
        f.AddTriangle(centre, ring[i], ring[i + 1]);
    ExpectListsMatchTheTriangles(f, "made");
    // Edges first built on a field that keeps growing: the lookup's table is rebuilt
    // several times under the new triangles.
    f.BuildEdgeList();
    for (int i = 0; i < 60; i += 2)
        f.RemoveTriangle(6400 * 2 + uint32_t(i));
    for (uint32_t t = 0; t < 12800; t += 7)
        f.RemoveTriangle(t);
    ExpectListsMatchTheTriangles(f, "removed");
    for (int j = 0; j < 60; ++j) {
        const uint32_t p = f.AddPoint(-200 - j, -200, FIELD_POINT_FREE, 0);
        const uint32_t q = f.AddPoint(-200 - j, -201, FIELD_POINT_FREE, 0);
        f.AddTriangle(centre, p, q);
        f.AddTriangle(p, q, ring[j]);
    }
    for (int i = 0; i < 60; i += 2)
        f.AddTriangle(centre, ring[i], ring[i + 1]);
    ExpectListsMatchTheTriangles(f, "linked again");
    EXPECT_GT(f.Point(centre).triangles.size(), 100u);
    f.SplitEdgeAt(ring[1], f.AddPoint(-99, -75, FIELD_POINT_FREE, 0), centre, 0.5);
    ExpectListsMatchTheTriangles(f, "split");
    const M2dField copy(f);
    ExpectListsMatchTheTriangles(copy, "copied");
    f.RemoveTriangles({1, 12801, 12803});
    for (int i = 1; i < 60; i += 2)
        f.RemoveTriangle(6400 * 2 + uint32_t(i));
    ExpectListsMatchTheTriangles(f, "removed at once");
    ExpectListsMatchTheTriangles(copy, "the copy after the original changed");
    f.RemoveUnusedPoints();
    EXPECT_LT(f.GetPointCount(), copy.GetPointCount());
    ExpectListsMatchTheTriangles(f, "renumbered");
}

// Compacted, a field holds its live triangles in their old order under new numbers, with
// their records (in place and in a block alike), every fan naming them by those numbers in
// its old order, and the room of the blocks it emptied given back; a triangle made next
// goes at the end. With an edge list, whose sides name triangles by number, nothing changes.
TEST(M2dField, CompactedTrianglesKeepTheirOrderRecordsAndFans)
{
    const auto cls = [](int, int) { return FIELD_POINT_FREE; };
    const auto flat = [](double, double) { return 0.0; };
    std::vector<uint32_t> many; // most of the first blocks, and scattered ones past them
    for (uint32_t t = 1; t < 9000; ++t)
        if (t < 6500 || t % 5 == 0)
            many.push_back(t);
    const struct {
        const char* what;
        bool unordered;
        std::vector<uint32_t> removed;
    } cases[] = {
        {"nothing removed", false, {}},
        {"the first, scattered and the last", false, {0, 7, 8, 2047, 2048, 5000, 12481}},
        {"whole blocks", false, many},
        {"whole blocks, unordered fans", true, many},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        M2dField f = Grid(79, 1.0, 0.0, cls, flat);
        ASSERT_EQ(f.GetTriangleSlotCount(), 12482u);
        f.SetUnorderedFans(c.unordered);
        for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t)
            for (uint32_t r = 0; r <= t % 3; ++r) {
                M2dFieldZData z;
                z.z[0] = int32_t(t);
                z.z[1] = z.z[2] = int32_t(r);
                f.Triangle(t).zdata.Insert(z);
            }
        f.RemoveTriangles(c.removed);
        const M2dField before(f);
        const size_t room = f.Triangles().capacity();
        std::vector<uint32_t> newNumber;
        ASSERT_TRUE(f.CompactTriangles(newNumber));
        ASSERT_EQ(newNumber.size(), before.GetTriangleSlotCount());
        ASSERT_EQ(f.GetTriangleSlotCount(), before.GetTriangleCount());
        EXPECT_EQ(f.GetTriangleCount(), before.GetTriangleCount());
        uint32_t next = 0;
        for (uint32_t t = 0; t < before.GetTriangleSlotCount(); ++t) {
            const M2dFieldTriangle& old = before.Triangle(t);
            if (old.IsRemoved()) {
                EXPECT_EQ(newNumber[t], M2dField::NONE) << t;
                continue;
            }
            ASSERT_EQ(newNumber[t], next) << t;
            const M2dFieldTriangle& now = f.Triangle(next++);
            EXPECT_TRUE(std::equal(std::begin(old.corners), std::end(old.corners), std::begin(now.corners))) << t;
            ASSERT_EQ(now.zdata.size(), old.zdata.size()) << t;
            for (uint32_t r = 0; r < old.zdata.size(); ++r)
                EXPECT_TRUE(std::equal(old.zdata[r].z, old.zdata[r].z + 3, now.zdata[r].z)) << t;
        }
        for (uint32_t p = 0; p < f.GetPointCount(); ++p) {
            std::vector<uint32_t> expected;
            for (const uint32_t t : before.Point(p).triangles)
                expected.push_back(newNumber[t]);
            const std::vector<uint32_t> held = f.Point(p).triangles;
            EXPECT_EQ(held, expected) << p;
        }
        constexpr size_t block = M2dFieldTriangleList::kBlock;
        EXPECT_EQ(f.Triangles().capacity(), std::min(room, (f.GetTriangleSlotCount() + block - 1) / block * block));
        // The field works on under its new numbers.
        for (uint32_t t = 0; t < f.GetTriangleSlotCount(); t += 3)
            f.RemoveTriangle(t);
        ExpectListsMatchTheTriangles(f, "removed after compacting");
        const uint32_t slots = f.GetTriangleSlotCount();
        ASSERT_TRUE(f.CompactTriangles(newNumber));
        EXPECT_EQ(f.AddTriangle(0, 81, 1), f.GetTriangleSlotCount() - 1);
        EXPECT_LT(f.GetTriangleSlotCount(), slots);
        ExpectListsMatchTheTriangles(f, "added after compacting");
    }
    M2dField f = Grid(10, 1.0, 0.0, cls, flat);
    f.BuildEdgeList();
    f.RemoveTriangles({3, 4});
    std::vector<uint32_t> newNumber;
    EXPECT_FALSE(f.CompactTriangles(newNumber));
    EXPECT_EQ(f.GetTriangleSlotCount(), 200u);
    ExpectListsMatchTheTriangles(f, "refused with edges");
}

// Cleared or freed, a worked field takes the next pass as a new one would: the same
// numbers for the same points and triangles, its index and edges made anew. Freed, it
// also holds no room for its lists.
TEST(M2dField, AClearedOrFreedTriangulationTakesTheNextPassAsANewField)
{
    const auto cls = [](int, int) { return FIELD_POINT_FREE; };
    const auto flat = [](double, double) { return 0.0; };
    const M2dField fresh = Grid(12, 1.0, 0.0, cls, flat);
    for (const bool freed : {false, true}) {
        SCOPED_TRACE(freed ? "freed" : "cleared");
        M2dField f = Grid(30, 2.0, -7.0, cls, flat);
        f.BuildEdgeList();
        f.RemoveTriangles({0, 5, 17});
        if (freed)
            f.FreeTriangulation();
        else
            f.ClearTriangulation();
        EXPECT_EQ(f.GetPointCount(), 0u);
        EXPECT_EQ(f.GetTriangleSlotCount(), 0u);
        EXPECT_FALSE(f.HasEdgeList());
        EXPECT_EQ(f.FindPointValue(M2dFieldPointValue::Double(-7, -7)), M2dField::NONE);
        if (freed) {
            EXPECT_EQ(f.Points().capacity(), 0u);
            EXPECT_EQ(f.Triangles().capacity(), 0u);
        }
        for (const M2dFieldPoint& p : fresh.Points())
            f.AddPoint(p.GetX(), p.GetY(), FIELD_POINT_FREE, 0);
        for (const M2dFieldTriangle& t : fresh.Triangles())
            f.AddTriangle(t.corners[0], t.corners[1], t.corners[2]);
        ASSERT_EQ(f.GetPointCount(), fresh.GetPointCount());
        ASSERT_EQ(f.GetTriangleSlotCount(), fresh.GetTriangleSlotCount());
        for (uint32_t i = 0; i < fresh.GetPointCount(); ++i)
            EXPECT_EQ(f.FindPointValue(fresh.Point(i).Value()), i);
        for (uint32_t t = 0; t < fresh.GetTriangleSlotCount(); ++t)
            EXPECT_TRUE(std::equal(std::begin(f.Triangle(t).corners), std::end(f.Triangle(t).corners),
                                   std::begin(fresh.Triangle(t).corners)));
        ExpectListsMatchTheTriangles(f, "made again");
        f.BuildEdgeList();
        M2dField copy(fresh);
        copy.BuildEdgeList();
        EXPECT_EQ(f.Edges().size(), copy.Edges().size());
    }
}

// A field's point index given back is made again by whichever lookup comes first, at
// the points' count: every point keeps its number and a new one takes the next.
TEST(M2dField, APointIndexGivenBackFindsTheSameNumbersWhenMadeAgain)
{
    const auto cls = [](int, int) { return FIELD_POINT_FREE; };
    const auto flat = [](double, double) { return 0.0; };
    const M2dFieldPointValue halfway{41, 3, 2}; // (20.5, 1.5): no grid point
    enum class First { FindConst, FindIntegral, AddExisting, AddNew };
    for (const First first : {First::FindConst, First::FindIntegral, First::AddExisting, First::AddNew}) {
        SCOPED_TRACE(int(first));
        M2dField f = Grid(30, 2.0, -7.0, cls, flat);
        const uint32_t fraction = f.FindOrAddPointValue(halfway);
        const uint32_t integral = f.FindOrAddPoint(3, 4, FIELD_POINT_FREE, 0);
        const uint32_t count = f.GetPointCount();
        ASSERT_EQ(integral, count - 1);
        f.FreePointIndex();
        const M2dField& held = f;
        switch (first) {
        case First::FindConst:
            EXPECT_EQ(held.FindPointValue(halfway), fraction);
            break;
        case First::FindIntegral:
            EXPECT_EQ(held.FindPoint(3, 4), integral);
            break;
        case First::AddExisting: {
            bool inserted = true;
            EXPECT_EQ(f.FindOrAddPointValue(halfway, &inserted), fraction);
            EXPECT_FALSE(inserted);
            break;
        }
        case First::AddNew: {
            bool inserted = false;
            EXPECT_EQ(f.FindOrAddPointValue(M2dFieldPointValue::Double(-100, 3), &inserted), count);
            EXPECT_TRUE(inserted);
            break;
        }
        }
        for (uint32_t i = 0; i < count; ++i)
            ASSERT_EQ(held.FindPointValue(f.Point(i).Value()), i) << "point " << i;
        bool inserted = false;
        const uint32_t added = f.FindOrAddPointValue({83, 5, 4}, &inserted); // (20.75, 1.25)
        EXPECT_TRUE(inserted);
        EXPECT_EQ(added, f.GetPointCount() - 1);
        EXPECT_EQ(f.FindOrAddPointValue({83, 5, 4}), added);
        EXPECT_EQ(held.FindPointValue({83, 5, 4}), added);
    }
}

// A built edge list holds one edge for every pair of corners that some live triangle
// joins, and no room beyond them: removed triangles, sides left with one triangle, two
// triangles on the same corners, a triangle with a repeated corner among them, and a list
// of several blocks whose last is partly filled.
TEST(M2dField, AnEdgeListIsMadeAtItsSize)
{
    const auto cls = [](int, int) { return FIELD_POINT_FREE; };
    const auto flat = [](double, double) { return 0.0; };
    const struct {
        const char* name;
        std::function<void(M2dField&)> change;
        int cells = 12;
    } cases[] = {
        {"a grid", [](M2dField&) {}},
        {"a grid of several blocks of edges", [](M2dField&) {}, 40},
        {"triangles removed", [](M2dField& f) { f.RemoveTriangles({0, 1, 7, 30, 31, 99}); }},
        {"triangles on the same corners",
         [](M2dField& f) {
             for (uint32_t t = 0; t < 40; t += 3) {
                 const M2dFieldTriangle c = f.Triangle(t);
                 f.AddTriangle(c.corners[0], c.corners[1], c.corners[2]);
             }
         }},
        {"a repeated corner",
         [](M2dField& f) {
             const uint32_t p = f.AddPoint(-500, -500, FIELD_POINT_FREE, 0);
             f.AddTriangle(p, p, f.Triangle(3).corners[0]);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        M2dField f = Grid(c.cells, 1.0, 0.0, cls, flat);
        c.change(f);
        std::set<std::pair<uint32_t, uint32_t>> pairs;
        for (const M2dFieldTriangle& t : f.Triangles())
            for (int k = 0; !t.IsRemoved() && k < 3; ++k) {
                const uint32_t a = t.corners[k], b = t.corners[(k + 1) % 3];
                if (a != b)
                    pairs.emplace(std::min(a, b), std::max(a, b));
            }
        f.BuildEdgeList();
        EXPECT_EQ(f.Edges().size(), pairs.size());
        EXPECT_EQ(f.Edges().capacity(), f.Edges().size());
        for (const M2dFieldEdge& e : f.Edges())
            EXPECT_TRUE(pairs.count({std::min(e.first, e.second), std::max(e.first, e.second)}))
                << e.first << "-" << e.second;
    }
}

// The block list against std::vector under the same steps (runs appended and copied
// back out among them), over blocks of eight: no block
// holds room past a whole one, and cut to its items it holds room for them alone.
TEST(M2dFieldBlockList, BehavesAsAVectorWithinWholeBlocks)
{
    using List = M2dFieldBlockList<uint32_t, 3>;
    List list;
    std::vector<uint32_t> model;
    size_t high = 0; // the most items held or reserved so far
    uint32_t seed = 777;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    for (int step = 0; step < 3000; ++step) {
        const uint32_t r = next() % 10;
        if (r < 4) {
            const uint32_t v = next();
            list.push_back(uint32_t(v));
            model.push_back(v);
        } else if (r == 4) {
            // A run across block ends, and a copy of a stretch back out.
            std::vector<uint32_t> run(next() % 20);
            for (uint32_t& v : run)
                v = next();
            list.Append(run.data(), run.data() + run.size());
            model.insert(model.end(), run.begin(), run.end());
            const size_t from = model.empty() ? 0 : next() % model.size();
            std::vector<uint32_t> out(model.size() - from);
            ASSERT_EQ(list.CopyOut(from, model.size(), out.data()), out.data() + out.size());
            ASSERT_TRUE(std::equal(out.begin(), out.end(), model.begin() + ptrdiff_t(from))) << step;
        } else if (r == 5 || r == 6) {
            list.shrink_to_fit();
            ASSERT_EQ(list.capacity(), list.size()) << step;
        } else if (r == 7) {
            const size_t n = model.size() + next() % 30;
            list.reserve(n);
            high = std::max(high, n);
        } else if (r == 8) {
            List copy(list), moved;
            moved = std::move(copy);
            EXPECT_TRUE(copy.empty());
            list = moved;
        } else if (next() % 6 == 0) {
            list.clear();
            model.clear();
        } else if (next() % 3 == 0) {
            // Cut short: the blocks past the items kept go at once.
            if (!model.empty()) {
                const size_t n = next() % model.size();
                list.Truncate(n);
                model.resize(n);
                high = n;
            }
        }
        ASSERT_EQ(list.size(), model.size()) << step;
        for (size_t i = 0; i < model.size(); ++i)
            ASSERT_EQ(list[i], model[i]) << step << " at " << i;
        high = std::max(high, model.size());
        ASSERT_GE(list.capacity(), list.size());
        ASSERT_LE(list.capacity(), (high + List::kBlock - 1) / List::kBlock * List::kBlock) << step;
    }
}

// The list type against std::vector under the same steps, across its in-place room: the
// fan's kind, which keeps its counts in that room while on the heap, and the edge side's,
// which keeps them apart.
template <uint32_t N>
void CheckIndexListAgainstAVector()
{
    M2dFieldIndexList<N> list;
    std::vector<uint32_t> model;
    uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    for (int step = 0; step < 4000; ++step) {
        const uint32_t r = next() % 10;
        if (r < 5 || model.empty()) {
            const uint32_t v = next();
            list.push_back(v);
            model.push_back(v);
        } else if (r == 5) {
            list.pop_back();
            model.pop_back();
        } else if (r == 6) {
            const size_t at = next() % model.size();
            list.erase(list.begin() + at);
            model.erase(model.begin() + ptrdiff_t(at));
        } else if (r == 7) {
            const uint32_t bit = next() & 1;
            list.EraseIf([bit](uint32_t v) { return (v & 1) == bit && v % 3 == 0; });
            std::erase_if(model, [bit](uint32_t v) { return (v & 1) == bit && v % 3 == 0; });
        } else if (r == 8) {
            M2dFieldIndexList<N> copy(list), moved;
            moved = std::move(copy);
            EXPECT_TRUE(copy.empty());
            list = moved;
            list.shrink_to_fit();
        } else if (next() % 8 == 0) {
            list.clear();
            model.clear();
        }
        ASSERT_EQ(list.size(), model.size()) << step;
        ASSERT_TRUE(list == model) << step;
        ASSERT_GE(list.capacity(), list.size());
    }
}

TEST(M2dFieldIndexList, BehavesAsAVector)
{
    CheckIndexListAgainstAVector<6>();
    CheckIndexListAgainstAVector<2>();
}

// A point's members after its fan share the fan's last bytes: they stay as they were while
// the fan goes onto the heap, grows, gives back its room and comes back into its place, and
// a copied or moved point takes both.
TEST(M2dFieldIndexList, APointKeepsItsFlagsAndPayloadWhileItsFanMoves)
{
    M2dFieldPoint p;
    p.reserved = 0x5A;
    p.flags = 0xA5;
    p.payload = -123456789;
    std::vector<uint32_t> model;
    const auto check = [&](const M2dFieldPoint& q, const char* step) {
        ASSERT_EQ(q.reserved, 0x5A) << step << " " << model.size();
        ASSERT_EQ(q.flags, 0xA5) << step << " " << model.size();
        ASSERT_EQ(q.payload, -123456789) << step << " " << model.size();
        ASSERT_TRUE(q.triangles == model) << step << " " << model.size();
    };
    for (uint32_t k = 0; k < 40; ++k) {
        p.triangles.push_back(0xFFFFFFF0u - k);
        model.push_back(0xFFFFFFF0u - k);
        check(p, "grown");
        const M2dFieldPoint copy(p);
        check(copy, "copied");
    }
    while (!model.empty()) {
        p.triangles.erase(p.triangles.begin());
        model.erase(model.begin());
        p.triangles.GiveBackRoom();
        check(p, "given back");
        if (model.size() == 20 || model.size() == 3) {
            M2dFieldPoint moved(std::move(p));
            check(moved, "moved");
            p = std::move(moved);
            check(p, "moved back");
        }
    }
}

// A wide fan that loses most of its triangles keeps no more than twice the room it uses
// (or eight more), whichever way they go, and its triangles are those left, in their order
// where the fans are ordered. Going up and down by one round a size, it keeps its block.
TEST(M2dField, AWideFanThatLosesMostOfItsTrianglesGivesBackItsRoom)
{
    enum class Removal { OneAtATime, AllAtOnce, Unordered };
    const struct {
        int built, removed;
    } cases[] = {{40, 30}, {200, 150}, {40, 19}};
    for (const auto& c : cases)
        for (const Removal removal : {Removal::OneAtATime, Removal::AllAtOnce, Removal::Unordered}) {
            M2dField f;
            const uint32_t hub = f.AddPoint(0, 0, FIELD_POINT_FREE, 0);
            std::vector<uint32_t> rim;
            for (int k = 0; k <= c.built; ++k)
                rim.push_back(f.AddPoint(std::cos(k * 6.0 / c.built), std::sin(k * 6.0 / c.built), FIELD_POINT_FREE, 0));
            if (removal == Removal::Unordered)
                f.SetUnorderedFans(true);
            std::vector<uint32_t> fan;
            for (int k = 0; k < c.built; ++k)
                fan.push_back(f.AddTriangle(hub, rim[k], rim[k + 1]));
            const size_t grown = f.Point(hub).triangles.capacity();
            // Every other triangle first, then from the front: both ends of the fan move.
            std::vector<uint32_t> gone;
            for (int k = 1; k < c.built && int(gone.size()) < c.removed; k += 2)
                gone.push_back(fan[k]);
            for (int k = 0; k < c.built && int(gone.size()) < c.removed; k += 2)
                gone.push_back(fan[k]);
            if (removal == Removal::AllAtOnce)
                f.RemoveTriangles(gone);
            else
                for (const uint32_t t : gone)
                    f.RemoveTriangle(t);
            const M2dFieldFan& held = f.Point(hub).triangles;
            std::vector<uint32_t> want;
            for (const uint32_t t : fan)
                if (std::find(gone.begin(), gone.end(), t) == gone.end())
                    want.push_back(t);
            ASSERT_EQ(held.size(), want.size()) << c.built << " " << int(removal);
            EXPECT_LE(held.capacity(), std::max<size_t>(held.size() + 8, 2 * held.size())) << c.built << " " << int(removal);
            EXPECT_LT(held.capacity(), grown) << c.built << " " << int(removal);
            std::vector<uint32_t> kept(held.begin(), held.end());
            if (removal == Removal::Unordered)
                std::sort(kept.begin(), kept.end());
            EXPECT_EQ(kept, want) << c.built << " " << int(removal);
            // The field still finds every triangle left through the hub.
            for (int k = 0; k < c.built; ++k)
                EXPECT_EQ(f.HasTriangle(hub, rim[k], rim[k + 1]),
                          std::find(gone.begin(), gone.end(), fan[k]) == gone.end())
                    << c.built << " " << k << " " << int(removal);
            // One triangle made and removed again, and again: the block stays.
            const size_t room = held.capacity();
            const uint32_t* block = held.data();
            for (int round = 0; round < 3; ++round) {
                const uint32_t t = f.AddTriangle(hub, rim[1], rim[2]);
                f.RemoveTriangle(t);
                EXPECT_EQ(held.capacity(), room) << c.built << " " << round << " " << int(removal);
                EXPECT_EQ(held.data(), block) << c.built << " " << round << " " << int(removal);
            }
        }
}

// A fan grown past its in-place room while a point's triangles are remade gives its heap
// block back once six or fewer are left, whichever way the triangles go.
TEST(M2dField, AFanBackToSixTrianglesHoldsThemInPlace)
{
    enum class Removal { OneAtATime, AllAtOnce, Unordered };
    for (const Removal removal : {Removal::OneAtATime, Removal::AllAtOnce, Removal::Unordered}) {
        M2dField f;
        const uint32_t hub = f.AddPoint(0, 0, FIELD_POINT_FREE, 0);
        std::vector<uint32_t> rim;
        for (int k = 0; k < 10; ++k)
            rim.push_back(f.AddPoint(std::cos(k * 0.6), std::sin(k * 0.6), FIELD_POINT_FREE, 0));
        if (removal == Removal::Unordered)
            f.SetUnorderedFans(true);
        std::vector<uint32_t> fan;
        for (int k = 0; k + 1 < 10; ++k)
            fan.push_back(f.AddTriangle(hub, rim[k], rim[k + 1]));
        ASSERT_GT(f.Point(hub).triangles.capacity(), 6u);
        const std::vector<uint32_t> gone(fan.begin() + 1, fan.begin() + 4);
        if (removal == Removal::AllAtOnce)
            f.RemoveTriangles(gone);
        else
            for (const uint32_t t : gone)
                f.RemoveTriangle(t);
        const M2dFieldFan& held = f.Point(hub).triangles;
        EXPECT_EQ(held.capacity(), 6u) << int(removal);
        std::vector<uint32_t> kept(held.begin(), held.end()), want{fan[0]};
        want.insert(want.end(), fan.begin() + 4, fan.end());
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, want) << int(removal);
        // Grown again, it leaves its room as before.
        f.AddTriangle(hub, rim[1], rim[2]);
        EXPECT_EQ(f.Point(hub).triangles.size(), 7u) << int(removal);
    }
}
