#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>
#include "support/profile/CapTriangulation.h"

namespace {

using XY = std::pair<int32_t, int32_t>;

void* Id(uintptr_t i)
{
    return reinterpret_cast<void*>(i);
}

// Points get the payloads first, first + 1, ...
MIntBorderContour* AddRing(MIntBorder& border, const std::vector<XY>& pts, uintptr_t first, uint8_t closed = 1,
                           uint8_t group = 0)
{
    MIntBorderContour* c = border.AddContour();
    c->closed = closed;
    c->group = group;
    for (size_t i = 0; i < pts.size(); ++i)
        c->AddPoint(Id(first + i), pts[i].first, pts[i].second);
    return c;
}

// Clockwise with y up (an outer contour), and the same square counter-clockwise (a hole).
std::vector<XY> Square(int32_t x, int32_t y, int32_t size, bool clockwise)
{
    std::vector<XY> v{{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}};
    if (!clockwise)
        std::swap(v[1], v[3]);
    return v;
}

// Twice the area of the triangles, signed so that clockwise ones count positive.
int64_t TwiceClockwiseArea(const std::vector<CapTriangle>& tris, const std::vector<XY>& byId)
{
    int64_t sum = 0;
    for (const CapTriangle& t : tris) {
        const XY& a = byId[reinterpret_cast<uintptr_t>(t[0])];
        const XY& b = byId[reinterpret_cast<uintptr_t>(t[1])];
        const XY& c = byId[reinterpret_cast<uintptr_t>(t[2])];
        sum -= int64_t(b.first - a.first) * (c.second - a.second) - int64_t(b.second - a.second) * (c.first - a.first);
    }
    return sum;
}

TEST(CapTriangulation, SmallRings)
{
    struct Case {
        const char* name;
        std::vector<XY> ring;
        std::vector<std::vector<uintptr_t>> triangles;
        int64_t twiceArea;
    };
    const std::vector<Case> cases{
        // With two points left beside the first, the neighbour test sees a reversal until it
        // falls away after 3n failures, which brings the walk back to the first point.
        {"convex quadrilateral", {{0, 0}, {0, 10}, {10, 12}, {12, 0}}, {{0, 1, 2}, {0, 2, 3}}, 244},
        // The zero-length edge 1-2 makes the corner at 1 a reversal: cut at once.
        {"repeated point", {{0, 0}, {0, 10}, {0, 10}, {10, 10}, {10, 0}}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}, 200},
        // The straight point is passed over while the first round lasts.
        {"three in a row", {{0, 0}, {0, 5}, {0, 10}, {10, 10}, {10, 0}}, {{1, 2, 3}, {1, 3, 4}, {1, 4, 0}}, 200},
        {"two points", {{0, 0}, {5, 5}}, {}, 0},
    };
    for (const Case& c : cases) {
        MIntBorder border;
        AddRing(border, c.ring, 0);
        const std::vector<CapTriangle> tris = TriangulateContours(border);
        const size_t expected = c.ring.size() > 2 ? c.ring.size() - 2 : 0;
        ASSERT_EQ(tris.size(), expected) << c.name;
        for (size_t i = 0; i < c.triangles.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(tris[i][k], Id(c.triangles[i][k])) << c.name << " triangle " << i;
        if (expected) {
            EXPECT_EQ(TwiceClockwiseArea(tris, c.ring), c.twiceArea) << c.name;
        }
    }
}

TEST(CapTriangulation, HoleJoinsAnOuterContourOfItsOwnKind)
{
    struct Case {
        uint8_t holeClosed, holeGroup;
        size_t triangles, contoursLeft;
    };
    // The group plays no part; an open hole in a closed outer contour stays alone.
    for (const Case& c : {Case{1, 0, 8, 1}, Case{1, 5, 8, 1}, Case{0, 0, 4, 2}}) {
        MIntBorder border;
        std::vector<XY> byId = Square(0, 0, 10, true);
        const std::vector<XY> hole = Square(3, 3, 4, false);
        byId.insert(byId.end(), hole.begin(), hole.end());
        AddRing(border, Square(0, 0, 10, true), 0);
        AddRing(border, hole, 4, c.holeClosed, c.holeGroup);
        MergeCapHoles(border);
        ASSERT_EQ(border.contourCount, c.contoursLeft);
        if (c.contoursLeft == 1) {
            EXPECT_EQ(border.head->pointCount, 10u);
        }
        const std::vector<CapTriangle> tris = TriangulateContours(border);
        EXPECT_EQ(tris.size(), c.triangles);
        // A hole cut on its own is wound like a hole, so its triangles count negative.
        EXPECT_EQ(TwiceClockwiseArea(tris, byId), 2 * (100 - 16));
    }
}

TEST(CapTriangulation, NoRingOfThreePointsGivesNoTriangles)
{
    MIntBorder border;
    AddRing(border, {{0, 0}, {4, 4}}, 0);
    AddRing(border, {{7, 7}}, 2);
    border.AddContour();
    EXPECT_TRUE(TriangulateContours(border).empty());
    MIntBorder none;
    EXPECT_TRUE(TriangulateContours(none).empty());
}

// The hole merge that goes back to the list's head after every bridge.
void MergeRestartingEveryTime(MIntBorder& border)
{
    border.MarkOuterContours();
    for (MIntBorderContour* c = border.head; c; c = c->next) {
        if (!c->outer)
            continue;
        MIntBorderContour* k = border.head;
        while (k) {
            if (!k->outer && k->closed == c->closed && BridgeHole(border, *c, k))
                k = border.head;
            else
                k = k->next;
        }
    }
}

// Islands with holes, listed shuffled, so that holes fail against the other islands and
// bridges come in every order.
void AddIslands(MIntBorder& border, std::vector<XY>& byId, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<std::vector<XY>> rings;
    for (int island = 0; island < 3; ++island) {
        const int32_t ox = island * 1000;
        rings.push_back(Square(ox, 0, 900, true));
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (rng() % 4 != 0)
                    rings.push_back(Square(ox + 50 + 200 * i + int32_t(rng() % 40), 50 + 200 * j + int32_t(rng() % 40),
                                           60 + int32_t(rng() % 60), false));
    }
    std::shuffle(rings.begin(), rings.end(), rng);
    for (const auto& r : rings) {
        AddRing(border, r, byId.size());
        byId.insert(byId.end(), r.begin(), r.end());
    }
}

TEST(CapTriangulation, MergeMatchesRestartingFromTheHeadAfterEveryBridge)
{
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        MIntBorder fast, reference;
        std::vector<XY> byId, unused;
        AddIslands(fast, byId, seed);
        AddIslands(reference, unused, seed);
        MergeCapHoles(fast);
        MergeRestartingEveryTime(reference);
        ASSERT_EQ(fast.contourCount, reference.contourCount) << seed;
        for (auto *a = fast.head, *b = reference.head; a; a = a->next, b = b->next) {
            ASSERT_EQ(a->pointCount, b->pointCount) << seed;
            const MIntBorderPoint *p = a->head, *q = b->head;
            for (uint32_t i = 0; i < a->pointCount; ++i, p = p->next, q = q->next)
                ASSERT_EQ(p->data, q->data) << seed;
        }
        const std::vector<CapTriangle> tris = TriangulateContours(fast);
        int64_t expected = 0;
        for (const MIntBorderContour* c = reference.head; c; c = c->next)
            expected += int64_t(2 * c->GetArea());
        EXPECT_EQ(TwiceClockwiseArea(tris, byId), expected) << seed;
    }
}

} // namespace
