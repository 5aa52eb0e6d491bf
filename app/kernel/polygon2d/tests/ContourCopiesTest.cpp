// Copies of contour sets: the offsetter's input taken from an integer set, and the slicer's
// double contours turned into an integer set; order, start points, empty contours and
// coordinates no 32-bit integer holds.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>
#include "kernel/mesh/queries/MNewSlicer.h"
#include "kernel/polygon2d/ContourLayer.h"
#include "kernel/polygon2d/M2dOffsetter.h"
#include "kernel/polygon2d/tests/PolygonBooleanSupport.h"

namespace {

using booltest::AddRing;
using booltest::PointsOf;
using booltest::XY;

std::vector<std::vector<XY>> Contours(const MIntBorder& b)
{
    std::vector<std::vector<XY>> out;
    for (const MIntBorderContour* c = b.head; c; c = c->next)
        out.push_back(PointsOf(c));
    return out;
}

MSliceContour* AddSliceRing(MSliceContourSet& set, const std::vector<std::pair<double, double>>& pts)
{
    MSliceContour* c = set.AddContour();
    for (const auto& [x, y] : pts)
        c->AddPoint({}, x, y);
    return c;
}

TEST(ContourCopies, OffsetterInputKeepsOrderAndStartAndSkipsEmptyContours)
{
    MIntBorder source;
    AddRing(source, {{5, 5}, {0, 0}, {9, 0}});
    source.AddContour();
    // A ring whose head is not its lowest point: the copy starts where the source does.
    MIntBorderContour* moved = AddRing(source, {{1, 1}, {2, 2}, {3, 1}, {2, 0}});
    moved->head = MIntBorderContour::Next(moved->head);
    M2dOffsetter o;
    AddRing(o.input, {{7, 7}, {8, 8}, {9, 7}});
    o.SetInputContours(source);
    EXPECT_EQ(Contours(o.input), (std::vector<std::vector<XY>>{{{5, 5}, {0, 0}, {9, 0}}, {{2, 2}, {3, 1}, {2, 0}, {1, 1}}}));
    // Both directions of the copy's ring agree with its count.
    const MIntBorderContour* last = o.input.tail;
    EXPECT_EQ(last->head->previous->x, 1);
    EXPECT_EQ(Contours(source).size(), 3u); // the source is left as it was

    // An empty source empties the input.
    o.SetInputContours(MIntBorder());
    EXPECT_EQ(o.input.contourCount, 0u);
    EXPECT_EQ(o.input.head, nullptr);
}

TEST(ContourCopies, DoubleContoursBecomeIntegerContours)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> in;
        std::vector<XY> out;
    };
    const Case cases[] = {
        {"toward zero", {{2.7, -2.7}, {-0.9, 0.9}, {1e-300, -1e-300}}, {{2, -2}, {0, 0}, {0, 0}}},
        {"saturated", {{1e12, -1e12}, {inf, -inf}, {2147483647.5, -2147483648.5}},
         {{INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MIN}}},
        {"NaN points left out", {{nan, 1}, {3, 4}, {5, nan}, {6.5, 7.5}}, {{3, 4}, {6, 7}}},
        {"no points", {}, {}},
    };
    MSliceContourSet source;
    std::vector<std::vector<XY>> expected;
    for (const Case& c : cases) {
        MSliceContour* s = AddSliceRing(source, c.in);
        s->outer = 0;
        expected.push_back(c.out);
    }
    MIntBorder target;
    AddRing(target, {{1, 1}, {2, 2}, {3, 1}});
    ConvertToIntegerContours(source, target);
    ASSERT_EQ(target.contourCount, std::size(cases));
    EXPECT_EQ(Contours(target), expected);
    for (const MIntBorderContour* t = target.head; t; t = t->next) {
        EXPECT_EQ(t->outer, 0);
        const MIntBorderPoint* p = t->head;
        for (uint32_t i = 0; i < t->pointCount; ++i, p = MIntBorderContour::Next(p))
            EXPECT_EQ(p->data, nullptr);
    }
    // The start and the order come from the source's head.
    MSliceContourSet turned;
    MSliceContour* r = AddSliceRing(turned, {{0, 0}, {10.2, 0}, {10.2, 10.9}});
    r->head = r->head->next->next;
    ConvertToIntegerContours(turned, target);
    EXPECT_EQ(Contours(target), (std::vector<std::vector<XY>>{{{10, 10}, {0, 0}, {10, 0}}}));
    EXPECT_EQ(target.head->head->previous->x, 10);
    // An empty source empties the target.
    ConvertToIntegerContours(MSliceContourSet(), target);
    EXPECT_EQ(target.contourCount, 0u);
    EXPECT_EQ(target.head, nullptr);
}

} // namespace
