// Ear clipping of contours with holes.
#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <vector>
#include "kernel/polygon2d/MEarClipping.h"
#include "PolygonTestSupport.h"

namespace {

using namespace polytest;
using Tri = MPayloadTriangle<int>;

TEST(EarClipping, CornerPseudoAngle)
{
    struct Case {
        XY a, p, b;
        double expected;
    };
    const Case cases[] = {
        {{0, 0}, {1, 0}, {2, 0}, 2.0},       // straight on
        {{0, 0}, {1, 0}, {0, 0}, 0.0},       // turns back
        {{0, 0}, {1, 0}, {1, -1}, 1.0},      // right turn
        {{0, 0}, {1, 0}, {1, 1}, 3.0},       // left turn
        {{0, 0}, {0, 0}, {1, 1}, 0.0},       // a leg of length 0
        {{0, 0}, {1, 0}, {0, -1e-9}, 1e-18}, // nearly back, to the right
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CornerPseudoAngle(c.p.x, c.p.y, c.a.x, c.a.y, c.b.x, c.b.y), c.expected, 1e-12)
            << c.p.x << "," << c.p.y << " -> " << c.b.x << "," << c.b.y;
}

TEST(EarClipping, SegmentsCross)
{
    struct Case {
        double p[4], s[4];
        bool expected;
    };
    const Case cases[] = {
        {{0, 0, 2, 2}, {0, 2, 2, 0}, true},  // an X
        {{0, 0, 2, 0}, {2, 0, 3, 1}, false}, // end meets end
        {{0, 0, 2, 0}, {1, 0, 1, 1}, true},  // an end inside the other
        {{1, 0, 1, 1}, {0, 0, 2, 0}, true},  // the same, the other way round
        {{0, 0, 2, 0}, {1, 0, 3, 0}, false}, // collinear overlap counts as parallel
        {{0, 0, 2, 0}, {0, 1, 2, 1}, false}, // parallel
        {{0, 0, 1, 1}, {3, 0, 2, 1}, false}, // the lines cross outside
    };
    for (const Case& c : cases)
        EXPECT_EQ(SegmentsCross(c.p[0], c.p[1], c.p[2], c.p[3], c.s[0], c.s[1], c.s[2], c.s[3]), c.expected)
            << c.p[0] << "," << c.p[1] << "-" << c.p[2] << "," << c.p[3];
}

TEST(EarClipping, Cases)
{
    struct Case {
        const char* name;
        std::vector<std::vector<XY>> rings;
        std::vector<uint8_t> groups;
        uint32_t contoursAfterMerge;
        size_t triangles;
    };
    const std::vector<Case> cases = {
        {"clockwise square", {Square(0, 0, 1)}, {0}, 1, 2},
        {"counter-clockwise square: reflex corners until convexity falls away", {Reversed(Square(0, 0, 1))}, {0}, 1, 2},
        {"square with a hole of its group: one ring of 4 + 4 + 2", {Square(0, 0, 10), Reversed(Square(4, 4, 2))},
         {0, 0}, 1, 8},
        {"a hole of another group stays separate", {Square(0, 0, 10), Reversed(Square(4, 4, 2))}, {0, 1}, 2, 4},
        {"three collinear points: one degenerate triangle", {{{0, 0}, {1, 0}, {2, 0}}}, {0}, 1, 1},
        {"two points and one point: nothing", {{{0, 0}, {1, 0}}, {{5, 5}}}, {0, 0}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shape s;
        int first = 0;
        for (size_t i = 0; i < c.rings.size(); ++i) {
            AddRing(s, c.rings[i], first, c.groups[i]);
            first += int(c.rings[i].size());
        }
        MergeHoles(s);
        EXPECT_EQ(s.contourCount, c.contoursAfterMerge);
        if (c.triangles == 8) {
            EXPECT_EQ(s.head->pointCount, 10u);
        }
        const std::vector<Tri> tris = Triangulate(s);
        EXPECT_EQ(tris.size(), c.triangles);
    }
}

TEST(EarClipping, CollinearTipAndSpikeGoFirst)
{
    // Three collinear points: the middle tip is straight and skipped, the tip at the end
    // turns back and is cut at once.
    Shape line;
    AddRing(line, {{0, 0}, {1, 0}, {2, 0}});
    std::vector<Tri> tris;
    EarClip(*line.head, tris);
    ASSERT_EQ(tris.size(), 1u);
    EXPECT_EQ(tris[0], (Tri{1, 2, 0}));

    // A square with a spike out of its bottom edge: the tip turns back and is cut before
    // any test, then the repeated point.
    Shape spike;
    AddRing(spike, {{2, 0}, {2, -3}, {2, 0}, {0, 0}, {0, 4}, {4, 4}, {4, 0}});
    tris.clear();
    EarClip(*spike.head, tris);
    ASSERT_EQ(tris.size(), 5u);
    EXPECT_EQ(tris[0], (Tri{0, 1, 2}));
    EXPECT_EQ(tris[1], (Tri{0, 2, 3}));
}

TEST(EarClipping, TrianglesWoundLikeTheContour)
{
    Shape s;
    const std::vector<XY> pts = Square(0, 0, 3);
    AddRing(s, pts);
    for (const Tri& t : Triangulate(s))
        EXPECT_GT(Area({pts[t[0]], pts[t[1]], pts[t[2]]}), 0);
}

// Random star polygons with holes of their group: each merged contour of n points gives
// n - 2 triangles, and the triangles' areas add up to the region's (no overlaps, no flips).
TEST(EarClipping, RandomPolygonsWithHolesCoverTheirArea)
{
    std::mt19937 rng(2024);
    for (int run = 0; run < 60; ++run) {
        SCOPED_TRACE(run);
        std::vector<XY> all;
        Shape s;
        const int outerPoints = 8 + int(rng() % 120);
        std::vector<XY> outer = Star(rng, 0, 0, 600, 1000, outerPoints, true);
        AddRing(s, outer, 0);
        all = outer;
        double region = Area(outer);
        const int holes = int(rng() % 5);
        for (int h = 0; h < holes; ++h) {
            const double a = 2 * M_PI * h / 5;
            std::vector<XY> hole = Star(rng, 300 * std::cos(a), 300 * std::sin(a), 40, 110, 3 + int(rng() % 30), false);
            AddRing(s, hole, int(all.size()));
            all.insert(all.end(), hole.begin(), hole.end());
            region += Area(hole);
        }
        const std::vector<Tri> tris = Triangulate(s);
        EXPECT_EQ(s.contourCount, 1u);
        EXPECT_EQ(tris.size(), all.size() + 2 * holes - 2);
        double sum = 0;
        for (const Tri& t : tris)
            sum += std::fabs(Area({all[t[0]], all[t[1]], all[t[2]]}));
        EXPECT_NEAR(sum, region, 1e-6 * region);
    }
}

// The edge index changes no answer: the same ears, in the same order, as a walk over every
// edge; also on self-overlapping rings that need the relaxations.
TEST(EarClipping, EdgeIndexCutsTheSameEars)
{
    std::mt19937 rng(77);
    std::vector<std::vector<XY>> rings = {Comb(40, 30), Reversed(Comb(25, 7))};
    for (int i = 0; i < 20; ++i)
        rings.push_back(Star(rng, 0, 0, 100, 1000, 40 + int(rng() % 200), i % 2 == 0));
    for (int i = 0; i < 10; ++i) { // random point soups: crossing edges everywhere
        std::vector<XY> soup;
        for (int k = 0; k < 40 + int(rng() % 60); ++k)
            soup.push_back({double(rng() % 50), double(rng() % 50)});
        rings.push_back(soup);
    }
    for (size_t i = 0; i < rings.size(); ++i) {
        SCOPED_TRACE(i);
        Shape a, b;
        AddRing(a, rings[i]);
        AddRing(b, rings[i]);
        std::vector<Tri> withIndex, without;
        EarClip(*a.head, withIndex, true);
        EarClip(*b.head, without, false);
        EXPECT_EQ(withIndex.size(), rings[i].size() - 2);
        EXPECT_EQ(withIndex, without);
    }
}

TEST(EarClipping, IndexedBridgeTestAgreesWithTheWalk)
{
    std::mt19937 rng(5);
    Shape s;
    AddRing(s, Star(rng, 0, 0, 500, 900, 150, true));
    AddRing(s, Star(rng, 100, 50, 50, 200, 60, false), 1000);
    AddRing(s, Star(rng, -300, -100, 20, 90, 40, false), 2000);
    std::vector<Pt*> all;
    for (Ring* r = s.head; r; r = r->next)
        polygon2d_detail::CollectRing(*r, all);
    M2dEdgeIndex<Pt> index;
    index.Build(all);
    int crossing = 0;
    for (int k = 0; k < 4000; ++k) {
        Pt* p = all[rng() % all.size()];
        Pt* q = all[rng() % all.size()];
        const bool walked = BridgeCrossesContours(s, p, q);
        crossing += walked;
        ASSERT_EQ(polygon2d_detail::BridgeCrossesIndexed(index, p, q), walked) << k;
    }
    EXPECT_GT(crossing, 100);
}

// The leaves' turned rectangles keep every edge as the ring changes: cuts (a point goes,
// its predecessor's edge moves), splices (appended edges) and jagged spikes at all angles.
TEST(EarClipping, SegmentQueryFindsEveryCrossingAfterCutsAndSplices)
{
    std::mt19937 rng(23);
    Shape s;
    Ring* ring = AddRing(s, Star(rng, 0, 0, 200, 1000, 2000, true));
    std::vector<Pt*> all;
    polygon2d_detail::CollectRing(*ring, all);
    M2dEdgeIndex<Pt> index;
    index.Build(all);
    std::uniform_real_distribution<double> at(-1000, 1000);
    std::set<Pt*> live(all.begin(), all.end());
    for (int round = 0; round < 60; ++round) {
        for (int k = 0; k < 20; ++k) { // cuts
            Pt* gone = ring->head->next;
            Pt* before = ring->head;
            ring->RemovePoint(gone);
            live.erase(gone);
            index.RemoveAndTouch(gone, before);
            ring->head = before->next;
        }
        for (int k = 0; k < 5; ++k) { // a new point far out of its leaf's rectangle
            Pt* after = ring->head;
            Pt added;
            added.x = at(rng);
            added.y = at(rng);
            Pt* q = ring->InsertPointAfter(added, after);
            index.Touch(after);
            index.Append(q);
            live.insert(q);
        }
        for (int k = 0; k < 20; ++k) {
            const double ax = at(rng), ay = at(rng), bx = at(rng) / 3, by = at(rng) / 3;
            std::set<Pt*> crossing, found;
            for (Pt* e : live)
                if (SegmentsCross<double>(ax, ay, bx, by, e->x, e->y, e->next->x, e->next->y))
                    crossing.insert(e);
            index.Query(ax, ay, bx, by, [&](Pt* e) {
                if (SegmentsCross<double>(ax, ay, bx, by, e->x, e->y, e->next->x, e->next->y))
                    found.insert(e);
                return false;
            });
            ASSERT_EQ(found, crossing) << round << " " << k;
        }
    }
}

// Ears cut anywhere in a jagged ring, told by point or by place, or cut from a copy of
// the ring that took the edges over in place: every crossing is still found, while a
// leaf that only lost edges is refitted now and then and the leaf before a cut across a
// leaf's border has to take the moved edge in.
TEST(EarClipping, SegmentQueryFindsEveryCrossingAfterEarsCutAnywhere)
{
    enum class Told { ByPoint, ByPlace, ToACopy };
    for (const Told told : {Told::ByPoint, Told::ByPlace, Told::ToACopy}) {
        std::mt19937 rng(31);
        Shape s;
        const std::vector<XY> star = Star(rng, 0, 0, 200, 1000, 1500, true);
        Ring* ring = AddRing(s, star);
        std::vector<Pt*> points;
        polygon2d_detail::CollectRing(*ring, points);
        M2dEdgeIndex<Pt> index;
        if (told == Told::ByPlace)
            index.BuildByPosition(points);
        else
            index.Build(points);
        if (told == Told::ToACopy) {
            ring = AddRing(s, star);
            std::vector<Pt*> copies;
            polygon2d_detail::CollectRing(*ring, copies);
            for (size_t k = 0; k < points.size(); ++k)
                index.Replace(points[k], copies[k]);
            points = copies;
        }
        const uint32_t n = uint32_t(points.size());
        std::vector<uint32_t> before(n), after(n);
        for (uint32_t k = 0; k < n; ++k) {
            before[k] = (k + n - 1) % n;
            after[k] = (k + 1) % n;
        }
        std::vector<bool> live(n, true);
        std::uniform_int_distribution<uint32_t> place(0, n - 1);
        std::uniform_real_distribution<double> at(-1000, 1000);
        for (int round = 0; round < 40; ++round) {
            for (int k = 0; k < 30; ++k) {
                uint32_t gone = place(rng);
                while (!live[gone])
                    gone = after[gone];
                const uint32_t h = before[gone], next = after[gone];
                ring->RemovePoint(points[gone]);
                live[gone] = false;
                after[h] = next;
                before[next] = h;
                if (told == Told::ByPlace)
                    index.RemoveAndTouchAt(gone, h);
                else
                    index.RemoveAndTouch(points[gone], points[h]);
            }
            for (int k = 0; k < 20; ++k) {
                const double ax = at(rng), ay = at(rng), bx = at(rng) / 3, by = at(rng) / 3;
                std::set<Pt*> crossing, found;
                for (uint32_t e = 0; e < n; ++e)
                    if (live[e] && SegmentsCross<double>(ax, ay, bx, by, points[e]->x, points[e]->y,
                                                         points[e]->next->x, points[e]->next->y))
                        crossing.insert(points[e]);
                index.Query(ax, ay, bx, by, [&](Pt* e) {
                    if (SegmentsCross<double>(ax, ay, bx, by, e->x, e->y, e->next->x, e->next->y))
                        found.insert(e);
                    return false;
                });
                ASSERT_EQ(found, crossing) << int(told) << " " << round << " " << k;
            }
        }
    }
}

TEST(EarClipping, BoxQueryFindsEveryLivePointInTheBox)
{
    std::mt19937 rng(11);
    Shape s;
    AddRing(s, Star(rng, 0, 0, 500, 900, 300, true));
    std::vector<Pt*> all;
    polygon2d_detail::CollectRing(*s.head, all);
    M2dEdgeIndex<Pt> index;
    index.Build(all);
    for (size_t k = 0; k < all.size(); k += 3)
        index.Remove(all[k]); // removed points are never handed out
    std::uniform_real_distribution<double> at(-1000, 1000);
    for (int k = 0; k < 200; ++k) {
        const double x0 = at(rng), y0 = at(rng), x1 = x0 + at(rng) / 4 + 250, y1 = y0 + at(rng) / 4 + 250;
        std::set<const Pt*> found, inside;
        index.QueryBox(x0, y0, x1, y1, [&](Pt* p) { return !found.insert(p).second; });
        for (size_t i = 0; i < all.size(); ++i)
            if (i % 3 != 0 && all[i]->x >= x0 && all[i]->x <= x1 && all[i]->y >= y0 && all[i]->y <= y1)
                inside.insert(all[i]);
        ASSERT_EQ(found, inside) << k;
    }
}

} // namespace

TEST(EarClipping, PointSlotsHoldAKeyOnceWhenItComesBackBehindAnErasedOne)
{
    // Keys put again while an earlier key of their run is erased, then all erased: none
    // may still be found.
    polygon2d_detail::PointerSlots slots;
    slots.Reset(64);
    std::vector<int> keys(200);
    for (size_t k = 0; k < keys.size(); ++k)
        slots.Put(&keys[k], uint32_t(k));
    for (size_t k = 0; k < keys.size(); k += 2)
        slots.Erase(&keys[k]);
    for (size_t k = 1; k < keys.size(); k += 2)
        slots.Put(&keys[k], uint32_t(1000 + k));
    uint32_t value = 0;
    for (size_t k = 1; k < keys.size(); k += 2) {
        ASSERT_TRUE(slots.Find(&keys[k], value));
        EXPECT_EQ(value, 1000 + k);
        slots.Erase(&keys[k]);
    }
    for (size_t k = 0; k < keys.size(); ++k)
        EXPECT_FALSE(slots.Find(&keys[k], value)) << k;
}
