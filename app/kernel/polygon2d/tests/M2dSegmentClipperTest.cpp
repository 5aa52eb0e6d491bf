// The segment clipper against the boolean it stands in for: every segment on its own as a
// marked line through the region, the lines of winding 1 kept and extracted.
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <tuple>
#include "PolygonBooleanSupport.h"
#include "kernel/polygon2d/M2dSegmentClipper.h"

using namespace booltest;

namespace {

using Piece = std::tuple<int32_t, int32_t, int32_t, int32_t>;

std::vector<Piece> ByBoolean(const MIntBorder& region, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    MIntBorder lines;
    MIntBorderContour* c = lines.AddContour();
    c->closed = 0;
    void* tag = reinterpret_cast<void*>(intptr_t(2));
    c->AddPoint(tag, x1, y1);
    c->AddPoint(tag, x2, y2);
    M2dBoolean boolean;
    boolean.AddBorder(true, lines, false, false);
    boolean.AddBorder(false, region, false, true);
    boolean.Run(M2dBoolean::NO_WINDING, 1);
    MIntBorder kept;
    boolean.ExtractPolylines(kept, true);
    std::vector<Piece> out;
    for (const MIntBorderContour* k = kept.head; k; k = k->next) {
        if (k->pointCount < 2 || k->head->data != tag)
            continue;
        const MIntBorderPoint* p = k->head;
        for (uint32_t i = 0; i + 1 < k->pointCount; ++i, p = MIntBorderContour::Next(p)) {
            const MIntBorderPoint* q = MIntBorderContour::Next(p);
            out.emplace_back(p->x, p->y, q->x, q->y);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<Piece> ByClipper(M2dSegmentClipper& clipper, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    std::vector<M2dClippedSegment> kept;
    clipper.Clip(x1, y1, x2, y2, kept);
    std::vector<Piece> out;
    for (const M2dClippedSegment& s : kept)
        out.emplace_back(s.x1, s.y1, s.x2, s.y2);
    return out;
}

// Pieces come out in order along the segment, each starting where it is met.
void ExpectAlongSegment(const std::vector<Piece>& pieces, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const auto along = [&](int32_t x, int32_t y) {
        return (double(x) - x1) * (double(x2) - x1) + (double(y) - y1) * (double(y2) - y1);
    };
    for (size_t i = 0; i < pieces.size(); ++i) {
        const auto [ax, ay, bx, by] = pieces[i];
        EXPECT_LE(along(ax, ay), along(bx, by));
        if (i > 0) {
            EXPECT_LE(along(std::get<2>(pieces[i - 1]), std::get<3>(pieces[i - 1])), along(ax, ay));
        }
    }
}

} // namespace

TEST(M2dSegmentClipper, EqualsTheBooleanOnRandomRegionsAndSegments)
{
    // Small grids make vertices on segments, collinear runs and shared ends common; large
    // ones make the subdivision of long lines and its off-line points matter.
    struct Case {
        const char* name;
        int rings;
        int ringPoints;
        int32_t size;
        bool axisSegments;
    };
    const Case cases[] = {
        {"dense small grid", 1, 8, 20, false},
        {"axis segments on vertex rows", 2, 7, 30, true},
        {"overlapping rings with holes", 3, 6, 100, false},
        {"long lines, subdivided", 1, 12, 3000000, false},
        {"long axis lines over several rings", 3, 9, 2000000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(11);
        for (int round = 0; round < 10; ++round) {
            MIntBorder region;
            for (int r = 0; r < c.rings; ++r) {
                std::vector<XY> ring = RandomPolygon(rng, c.ringPoints, 0, 0, c.size);
                if (r % 2)
                    ring = Reversed(ring);
                AddRing(region, ring);
            }
            M2dSegmentClipper clipper(region);
            ASSERT_TRUE(clipper.Usable());
            std::uniform_int_distribution<int32_t> at(-c.size / 10, c.size + c.size / 10);
            for (int s = 0; s < 20; ++s) {
                int32_t x1 = at(rng), y1 = at(rng), x2 = at(rng), y2 = at(rng);
                if (c.axisSegments) {
                    // Along a row or column of some region point.
                    const MIntBorderPoint* p = region.head->head;
                    for (int skip = s % c.ringPoints; skip > 0; --skip)
                        p = MIntBorderContour::Next(p);
                    if (s % 2)
                        y1 = y2 = p->y;
                    else
                        x1 = x2 = p->x;
                }
                SCOPED_TRACE(testing::Message() << "round " << round << " segment " << x1 << "," << y1 << " "
                                                << x2 << "," << y2);
                const std::vector<Piece> mine = ByClipper(clipper, x1, y1, x2, y2);
                ExpectAlongSegment(mine, x1, y1, x2, y2);
                std::vector<Piece> sorted = mine;
                std::sort(sorted.begin(), sorted.end());
                EXPECT_EQ(sorted, ByBoolean(region, x1, y1, x2, y2));
            }
        }
    }
}

TEST(M2dSegmentClipper, ManySmallRingsBesideLongSlantedLines)
{
    // Hundreds of tiny squares make the grid's cells small; the slivers' long slanted lines
    // would fill whole blocks of them, so the grid grows coarser: the pieces stay the same.
    MIntBorder region;
    for (int32_t k = 0; k < 40; ++k) {
        const int32_t x = k * 400;
        std::vector<XY> sliver{{x, 0}, {x + 31800, 31800}, {x + 31810, 31790}, {x + 10, -10}};
        AddRing(region, k % 3 ? sliver : Reversed(sliver));
    }
    for (int32_t i = 0; i < 20; ++i)
        for (int32_t j = 0; j < 20; ++j)
            AddRing(region, Square(i * 2500, j * 2500, 30));
    M2dSegmentClipper clipper(region);
    std::mt19937 rng(5);
    std::uniform_int_distribution<int32_t> at(-1000, 51000);
    for (int s = 0; s < 20; ++s) {
        const int32_t x1 = at(rng), y1 = at(rng), x2 = at(rng), y2 = at(rng);
        SCOPED_TRACE(testing::Message() << x1 << "," << y1 << " " << x2 << "," << y2);
        std::vector<Piece> mine = ByClipper(clipper, x1, y1, x2, y2);
        ExpectAlongSegment(mine, x1, y1, x2, y2);
        std::sort(mine.begin(), mine.end());
        EXPECT_EQ(mine, ByBoolean(region, x1, y1, x2, y2));
    }
}

TEST(M2dSegmentClipper, RegionLinesAndOpenContours)
{
    // A piece running along the region's outline is dropped; the pieces beside it stay.
    MIntBorder square;
    AddRing(square, Square(0, 0, 100));
    M2dSegmentClipper clipper(square);
    EXPECT_EQ(ByClipper(clipper, -50, 0, 150, 0), std::vector<Piece>{});
    EXPECT_EQ(ByClipper(clipper, -50, 50, 150, 50), (std::vector<Piece>{{0, 50, 100, 50}}));
    EXPECT_EQ(ByClipper(clipper, 50, 50, 50, 50), std::vector<Piece>{});
    // Counter-clockwise rings enclose -1: nothing is inside them.
    MIntBorder reversed;
    AddRing(reversed, Reversed(Square(0, 0, 100)));
    M2dSegmentClipper none(reversed);
    EXPECT_EQ(ByClipper(none, -50, 50, 150, 50), std::vector<Piece>{});
    // An open contour bounds nothing: left to the boolean.
    MIntBorder open;
    AddRing(open, Square(0, 0, 100), false);
    EXPECT_FALSE(M2dSegmentClipper(open).Usable());
}
