// Border operations: orientation by nesting, unite, intersect, subtract, clip, points
// inside, regularise and the contour-layer offset.
#include <gtest/gtest.h>
#include <algorithm>
#include <set>
#include "PolygonBooleanSupport.h"
#include "kernel/polygon2d/M2dBorderOperations.h"

using namespace booltest;

namespace {

std::vector<XY> Ring(const MIntBorderContour* c)
{
    std::vector<XY> v;
    const MIntBorderPoint* p = c->head;
    for (uint32_t i = 0; i < c->pointCount; ++i, p = MIntBorderContour::Next(p))
        v.push_back({p->x, p->y});
    return v;
}

std::vector<XY> Reversed(std::vector<XY> v)
{
    std::reverse(v.begin(), v.end());
    return v;
}

double Sum(const MIntBorderContour* c)
{
    return c->GetArea();
}

} // namespace

TEST(OrientBorderByNesting, NestedSquaresOfMixedOrientation)
{
    // Four nested squares entered with alternating wrong and right orientations, plus a
    // separate square beside them and one inside the innermost hole's material.
    MIntBorder b;
    AddRing(b, Reversed(Square(0, 0, 100)));   // outer, given counter-clockwise
    AddRing(b, Reversed(Square(10, 10, 80)));  // hole, given counter-clockwise (right)
    AddRing(b, Square(20, 20, 60));            // material, clockwise (right)
    AddRing(b, Square(30, 30, 40));            // hole, given clockwise
    AddRing(b, Reversed(Square(200, 0, 50)));  // separate material, counter-clockwise
    for (MIntBorderContour* c = b.head; c; c = c->next)
        c->outer = 7;
    EXPECT_TRUE(OrientBorderByNesting(b));
    const int expectedOuter[] = {1, 0, 1, 0, 1};
    int i = 0;
    for (const MIntBorderContour* c = b.head; c; c = c->next, ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c->outer, expectedOuter[i]);
        EXPECT_EQ(Sum(c) > 0, expectedOuter[i] == 1);
        EXPECT_EQ(c->pointCount, 4u);
    }
    // A correctly oriented contour keeps its ring untouched.
    EXPECT_EQ(Ring(b.head->next->next), Square(20, 20, 60));
}

TEST(OrientBorderByNesting, TouchingAndOverlappingContours)
{
    // Two squares sharing an edge both stay material; a square overlapping another by
    // a sliver is still decided by most of its length.
    MIntBorder b;
    AddRing(b, Square(0, 0, 10));
    AddRing(b, Reversed(Square(10, 0, 10)));
    AddRing(b, Reversed(Square(100, 0, 100)));
    AddRing(b, Square(190, 10, 30)); // mostly outside the big square
    EXPECT_TRUE(OrientBorderByNesting(b));
    for (const MIntBorderContour* c = b.head; c; c = c->next) {
        EXPECT_EQ(c->outer, 1);
        EXPECT_GT(Sum(c), 0);
    }
    MIntBorder empty;
    EXPECT_TRUE(OrientBorderByNesting(empty));
}

TEST(OrientBorderByNesting, OpenContourReversesFromItsSuccessor)
{
    MIntBorder b;
    AddRing(b, Square(0, 0, 100));
    MIntBorderContour* open = AddRing(b, {{10, 10}, {10, 20}, {20, 20}, {20, 10}}, false); // clockwise
    EXPECT_TRUE(OrientBorderByNesting(b));
    EXPECT_EQ(open->outer, 0);
    EXPECT_EQ(Ring(open), (std::vector<XY>{{20, 10}, {20, 20}, {10, 20}, {10, 10}}));
}
