// The polygon triangle filler with its test functors and an evaluator.
#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include "kernel/polygon2d/MMBaseTriangleFiller.h"
#include "PolygonTestSupport.h"

namespace {

using polytest::Area;
using polytest::Reversed;
using polytest::Square;
using polytest::XY;
using Tri = std::array<MMBaseTriangleFillerPointInfo, 3>;

// Point infos carry the point's number in x.
MMFillerContour* AddRing(MMBaseTriangleFiller& f, const std::vector<XY>& pts, int first = 0, uint8_t group = 0)
{
    MMFillerContour* c = f.contours.AddContour();
    c->group = group;
    for (size_t i = 0; i < pts.size(); ++i) {
        MMBaseTriangleFillerPointInfo info;
        info.x = first + int(i);
        c->AddPoint(info, pts[i].x, pts[i].y);
    }
    return c;
}

std::array<int, 3> Ids(const Tri& t)
{
    return {t[0].x, t[1].x, t[2].x};
}

double SumOfAreas(const std::vector<Tri>& tris, const std::vector<XY>& pts, bool absolute)
{
    double s = 0;
    for (const Tri& t : tris) {
        const double a = Area({pts[t[0].x], pts[t[1].x], pts[t[2].x]});
        s += absolute ? std::fabs(a) : a;
    }
    return s;
}

TEST(TriangleFiller, Cases)
{
    struct Case {
        const char* name;
        std::vector<std::vector<XY>> rings;
        std::vector<uint8_t> groups;
        size_t triangles;
        bool clockwiseTriangles;
        int separateHoleFrom; // first point of a hole filled on its own: its triangles run the other way
    };
    const std::vector<Case> cases = {
        {"clockwise square", {Square(0, 0, 1)}, {0}, 2, true, 99},
        {"a counter-clockwise square alone is a hole left over: reversed, corners swapped",
         {Reversed(Square(0, 0, 1))}, {0}, 2, false, 99},
        {"square and hole of its group: one bridge, 8 triangles", {Square(0, 0, 10), Reversed(Square(4, 4, 2))},
         {3, 3}, 8, true, 99},
        {"a hole of another group is filled on its own", {Square(0, 0, 10), Reversed(Square(4, 4, 2))}, {0, 1}, 4,
         true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MMBaseTriangleFiller f;
        std::vector<XY> all;
        for (size_t i = 0; i < c.rings.size(); ++i) {
            AddRing(f, c.rings[i], int(all.size()), c.groups[i]);
            all.insert(all.end(), c.rings[i].begin(), c.rings[i].end());
        }
        EXPECT_TRUE(f.Fill());
        EXPECT_EQ(f.triangles.size(), c.triangles);
        EXPECT_EQ(f.holes.contourCount, 0u);
        for (const Tri& t : f.triangles) {
            const double a = Area({all[t[0].x], all[t[1].x], all[t[2].x]});
            if (a != 0) {
                EXPECT_EQ(a > 0, c.clockwiseTriangles == (t[0].x < c.separateHoleFrom));
            }
        }
    }
}

struct OpenFiller : MMBaseTriangleFiller {
    using MMBaseTriangleFiller::FillContour;
    // Prepares the contours, then starts the walk of the first one at its point `id`.
    MMFillerContour& StartAt(int id)
    {
        PrepareContours();
        MMFillerContour& c = *contours.head;
        while (c.head->data.x != id)
            c.head = static_cast<MMFillerPoint*>(c.head->next);
        return c;
    }
};

TEST(TriangleFiller, StraightCornerWaitsAndSpikeGoesAtOnce)
{
    // A clockwise rectangle with point 2 in the middle of its top edge. With only the
    // straight-corner test, the walk starting there does not cut that tip.
    {
        OpenFiller f;
        f.tests.clear();
        f.tests.push_back(std::make_unique<MMBaseTriangleFiller::MAngleFunctor>(2.0, false));
        AddRing(f, {{0, 0}, {0, 2}, {1, 2}, {2, 2}, {2, 0}});
        f.FillContour(f.StartAt(2));
        ASSERT_EQ(f.triangles.size(), 3u);
        EXPECT_EQ(Ids(f.triangles[0]), (std::array<int, 3>{2, 3, 4}));
    }
    // A spike into a square: its tip's measure is 0, and the zero-corner test cuts it
    // although the reflex and crossing tests would refuse it.
    {
        OpenFiller f;
        AddRing(f, {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {2, 0}, {2, 3}, {2, 0}});
        f.FillContour(f.StartAt(5));
        ASSERT_EQ(f.triangles.size(), 5u);
        EXPECT_EQ(Ids(f.triangles[0]), (std::array<int, 3>{4, 5, 6}));
    }
}

TEST(TriangleFiller, RandomRegionsAndSelfOverlap)
{
    std::mt19937 rng(99);
    for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE(run);
        MMBaseTriangleFiller f;
        std::vector<XY> all;
        std::vector<XY> outer = polytest::Star(rng, 0, 0, 600, 1000, 10 + int(rng() % 100), true);
        AddRing(f, outer);
        all = outer;
        double region = Area(outer);
        const int holes = int(rng() % 4);
        for (int h = 0; h < holes; ++h) {
            const double a = 2 * M_PI * h / 4;
            auto hole = polytest::Star(rng, 300 * std::cos(a), 300 * std::sin(a), 40, 100, 3 + int(rng() % 20), false);
            AddRing(f, hole, int(all.size()));
            all.insert(all.end(), hole.begin(), hole.end());
            region += Area(hole);
        }
        f.Fill();
        EXPECT_EQ(f.triangles.size(), all.size() + 2 * holes - 2);
        EXPECT_NEAR(SumOfAreas(f.triangles, all, true), region, 1e-6 * region);
    }
    // A self-intersecting ring passes no ear test at first: tests are dropped until every
    // ear passes, and it still ends in n - 2 triangles.
    MMBaseTriangleFiller f;
    AddRing(f, {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {5, -5}, {-3, 4}});
    f.Fill();
    EXPECT_EQ(f.triangles.size(), 4u);
}

// Scores the ear by its x: the rightmost ear is cut first.
struct RightmostFirst : MMTriangleFillerEvaluator {
    double Evaluate(const MMFillerPoint* ear) override { return ear->x; }
};

TEST(TriangleFiller, EvaluatorCutsTheBestEarFirst)
{
    // A convex hexagon (clockwise); its rightmost corner is point 3.
    const std::vector<XY> hexagon = {{0, 0}, {-2, 3}, {0, 6}, {4, 6}, {6, 3}, {4, 0}};
    MMBaseTriangleFiller f;
    f.evaluator = std::make_unique<RightmostFirst>();
    AddRing(f, hexagon);
    f.Fill();
    ASSERT_EQ(f.triangles.size(), 4u);
    EXPECT_EQ(f.triangles[0][1].x, 4);
    // Then the best of the remaining ears: (6, 3) is gone, (4, 6) and (4, 0) tie on x; the
    // larger y goes first.
    EXPECT_EQ(f.triangles[1][1].x, 3);
    EXPECT_NEAR(SumOfAreas(f.triangles, hexagon, true), Area(hexagon), 1e-9);
    // The ear order borrows the points' tags for their ring places and gives them back.
    MMBaseTriangleFiller g;
    g.evaluator = std::make_unique<RightmostFirst>();
    MMFillerContour* ring = AddRing(g, hexagon);
    for (MMFillerPoint* p = ring->head; p->tag == 0; p = static_cast<MMFillerPoint*>(p->next))
        p->tag = 100 + p->data.x;
    g.Fill();
    const MMFillerPoint* p = ring->head;
    for (uint32_t i = 0; i < ring->pointCount; ++i, p = static_cast<const MMFillerPoint*>(p->next))
        EXPECT_EQ(p->tag, 100 + p->data.x);
}

} // namespace
