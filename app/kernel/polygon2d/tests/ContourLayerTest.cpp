// Plain contour layer records.
#include <gtest/gtest.h>
#include <boost/multiprecision/cpp_int.hpp>
#include <functional>
#include <random>
#include <vector>
#include "kernel/polygon2d/ContourLayer.h"

namespace {

// Checks the contour layer functions on small shapes whose results can be worked out by hand, and
// the integer fraction helpers against arbitrary-precision arithmetic. A test builds its input in
// a local layer or list, calls the function under test, which often edits the records in place,
// and then reads fields or points back. The records are linked from the layer and released by an
// explicit clear call at the end of a test. Pointers returned while building stay in use after the
// call, so they also show that a result landed in the same record.
CONTOUR* AddClosed(CONTOUR_LAYER* layer, const std::vector<CONTOUR_POINT>& pts, uint8_t kind = 0)
{
    // The record is linked before its points are written, so the layer's bounds can't reflect them
    // yet; a test that reads the bounds has to update them first.
    CONTOUR* c = AppendContour(layer, int32_t(pts.size()), true);
    for (size_t i = 0; i < pts.size(); ++i)
        c->points[i] = pts[i];
    c->kind = kind;
    return c;
}

// The default order goes up the left side first: Square(0, 0, 10) is (0,0) (0,10) (10,10) (10,0),
// clockwise with y pointing up. Reversing also moves the start, to (10,0).
std::vector<CONTOUR_POINT> Square(int32_t x, int32_t y, int32_t a, bool clockwise = true)
{
    std::vector<CONTOUR_POINT> v = {{x, y}, {x, y + a}, {x + a, y + a}, {x + a, y}};
    if (!clockwise)
        std::reverse(v.begin(), v.end());
    return v;
}

// Order and starting point matter: the same ring begun at another corner doesn't match. Comparing
// the counts first keeps the index valid on both sides.
bool SamePoints(const CONTOUR* c, const std::vector<CONTOUR_POINT>& pts)
{
    if (c->count != int32_t(pts.size()))
        return false;
    for (size_t i = 0; i < pts.size(); ++i)
        if (c->points[i].x != pts[i].x || c->points[i].y != pts[i].y)
            return false;
    return true;
}

struct Case {
    const char* name;
    std::function<void()> run;
};

TEST(ContourLayer, Cases)
{
    // Each body captures nothing and builds its own records, so the cases don't depend on their
    // order. A failing ASSERT returns from its lambda only, and the loop below goes on to the next
    // case.
    const std::vector<Case> cases = {
        {"AddPolyline: 3 ints add nothing, 4 a two-point polyline",
         [] {
             POLYLINE_LIST list;
             const int32_t ints[4] = {1, 2, 3, 4};
             // Three ints hold one point and half of another; that is accepted as nothing to add,
             // not reported as a failure.
             EXPECT_TRUE(AddPolyline(&list, ints, 3, 7));
             EXPECT_EQ(list.count, 0);
             EXPECT_TRUE(AddPolyline(&list, ints, 4, 7));
             ASSERT_EQ(list.count, 1);
             // This count is in ints, not points: two points of two coordinates.
             EXPECT_EQ(list.head->count, 4);
             EXPECT_EQ(list.head->value, 7);
             EXPECT_EQ(list.minX, 1);
             EXPECT_EQ(list.maxY, 4);
             ClearPolylineList(&list);
         }},
        {"AddSegments: a square in order is one closed contour of 5 points",
         [] {
             LIST_CONTOUR l;
             // Four ints make a segment, and each segment starts where the one before ended. The
             // last returns to (0,0), which closes the chain; the contour keeps that closing
             // point, hence 5 points for 4 corners.
             const int32_t s[16] = {0, 0, 0, 5, 0, 5, 5, 5, 5, 5, 5, 0, 5, 0, 0, 0};
             EXPECT_TRUE(AddSegments(16, s, &l, 1));
             ASSERT_EQ(l.contours.count, 1);
             EXPECT_EQ(l.polylines.count, 0);
             const CONTOUR* c = l.contours.head;
             EXPECT_TRUE(SamePoints(c, {{0, 0}, {0, 5}, {5, 5}, {5, 0}, {0, 0}}));
             EXPECT_EQ(c->closed, 1);
             EXPECT_EQ(l.contours.maxX, 5);
             ClearListContour(&l);
         }},
        {"AddSegments: a segment missing gives polylines only",
         [] {
             LIST_CONTOUR l;
             const int32_t s[12] = {0, 0, 0, 5, 0, 5, 5, 5, 5, 5, 5, 0};
             EXPECT_TRUE(AddSegments(12, s, &l, 2));
             EXPECT_EQ(l.contours.count, 0);
             ASSERT_EQ(l.polylines.count, 1);
             // Three segments of four ints: the shared corners are stored twice, where merged
             // points would give only 8 ints.
             EXPECT_EQ(l.polylines.head->count, 12);
             // A loose segment, a closed triangle, a loose segment: polyline, contour, polyline.
             ClearListContour(&l);
             const int32_t m[20] = {9, 9, 8, 8, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 7, 7, 6, 6};
             EXPECT_TRUE(AddSegments(20, m, &l, 2));
             EXPECT_EQ(l.contours.count, 1);
             EXPECT_EQ(l.polylines.count, 2);
             ClearListContour(&l);
         }},
        {"RemoveDuplicatePoints: closed (0,0) (5,0) (5,0) (0,0) keeps (5,0) (0,0)",
         [] {
             CONTOUR_LAYER layer;
             // The ring is compared cyclically: the first (0,0) equals its predecessor, the last
             // point, and goes, as does the second (5,0). The result therefore starts at (5,0).
             AddClosed(&layer, {{0, 0}, {5, 0}, {5, 0}, {0, 0}});
             CONTOUR* open = AppendContour(&layer, 3, false);
             open->points[0] = {1, 1};
             open->points[1] = {1, 1};
             open->points[2] = {2, 2};
             // A closed contour of one point is its own neighbour, and the whole record is
             // expected to leave the layer.
             AddClosed(&layer, {{3, 3}});
             RemoveDuplicatePoints(&layer);
             ASSERT_EQ(layer.count, 2);
             EXPECT_TRUE(SamePoints(layer.head, {{5, 0}, {0, 0}}));
             EXPECT_TRUE(SamePoints(layer.head->next, {{1, 1}, {2, 2}}));
             // The removed record was the tail, so the tail has to move back to the open contour.
             EXPECT_EQ(layer.tail, layer.head->next);
             ClearContourLayer(&layer);
         }},
        {"IsClockwise: the square, its reverse, two points",
         [] {
             CONTOUR_LAYER layer;
             CONTOUR* cw = AddClosed(&layer, {{0, 0}, {0, 10}, {10, 10}, {10, 0}});
             CONTOUR* ccw = AddClosed(&layer, {{10, 0}, {10, 10}, {0, 10}, {0, 0}});
             CONTOUR* two = AddClosed(&layer, {{0, 0}, {5, 5}});
             EXPECT_TRUE(IsClockwise(cw));
             EXPECT_FALSE(IsClockwise(ccw));
             // No area means no direction; that case, like a null contour, counts as clockwise.
             EXPECT_TRUE(IsClockwise(two));
             EXPECT_TRUE(IsClockwise(nullptr));
             // Exact for the largest coordinates, where doubles lose the sign.
             CONTOUR* huge = AddClosed(&layer, {{INT32_MIN, INT32_MIN}, {INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MAX},
                                                {INT32_MAX, INT32_MAX - 1}});
             EXPECT_TRUE(IsClockwise(huge));
             ComputeOrientations(&layer);
             EXPECT_EQ(ccw->clockwise, 0);
             EXPECT_EQ(two->clockwise, 1);
             ClearContourLayer(&layer);
         }},
        {"ContourLayerToBorder: a counter-clockwise outer square comes out clockwise",
         [] {
             CONTOUR_LAYER layer;
             // Both squares are wound against their role: the outer one counter-clockwise, the
             // hole clockwise. The area signs expected below show that the outer flag decides the
             // direction in the border, not the order of the input points.
             CONTOUR* c = AddClosed(&layer, Square(0, 0, 10, false));
             c->outer = 1;
             c->tag = 0x1203;
             c->kind = 's';
             CONTOUR* hole = AddClosed(&layer, Square(2, 2, 2, true));
             hole->outer = 0;
             MIntBorder border;
             ContourLayerToBorder(border, &layer);
             ASSERT_EQ(border.contourCount, 2u);
             EXPECT_GT(border.head->GetArea(), 0);
             EXPECT_LT(border.tail->GetArea(), 0);
             EXPECT_EQ(border.head->group, 3);
             EXPECT_EQ(border.head->spare, 's');
             CONTOUR_LAYER back;
             EXPECT_TRUE(BorderToContourLayer(border, &back));
             ASSERT_EQ(back.count, 2);
             EXPECT_TRUE(IsClockwise(back.head));
             EXPECT_EQ(back.head->outer, 1);
             EXPECT_EQ(back.tail->outer, 0);
             // The tag does not survive the round trip whole: 0x1203 became group 3 in the border,
             // so the 0x1200 part is gone.
             EXPECT_EQ(back.head->tag, 3);
             ClearContourLayer(&layer);
             ClearContourLayer(&back);
         }},
        {"ClearContourLayer on an empty layer leaves its bounds",
         [] {
             CONTOUR_LAYER layer;
             // Values set by hand tell a call that does nothing from one that resets the bounds.
             layer.minX = 5;
             layer.maxX = 9;
             ClearContourLayer(&layer);
             EXPECT_EQ(layer.minX, 5);
             EXPECT_EQ(layer.maxX, 9);
         }},
        {"bounds leave out contours of kind g",
         [] {
             CONTOUR_LAYER layer;
             AddClosed(&layer, Square(0, 0, 10));
             // This square reaches 110, so a maximum of 10 below proves that it was skipped.
             // Copying still carries it over; only the bounds ignore it.
             AddClosed(&layer, Square(100, 100, 10), 'g');
             UpdateContourLayerBounds(&layer);
             EXPECT_EQ(layer.maxX, 10);
             EXPECT_EQ(layer.maxY, 10);
             CONTOUR_LAYER copy;
             EXPECT_TRUE(CopyContourLayer(&copy, &layer));
             EXPECT_EQ(copy.count, 2);
             EXPECT_EQ(copy.tail->kind, 'g');
             CONTOUR_LAYER moved;
             // The move leaves the source empty, so the records now belong to the target and only
             // that one is cleared, along with the original layer.
             MoveContours(&copy, &moved);
             EXPECT_EQ(copy.count, 0);
             EXPECT_EQ(copy.head, nullptr);
             EXPECT_EQ(moved.count, 2);
             EXPECT_EQ(moved.maxX, 10);
             ClearContourLayer(&layer);
             ClearContourLayer(&moved);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

// Nested squares (outer, hole, island) and one beside them, in both orientations: both
// scan-line variants find outer, hole, outer, outer.
TEST(ContourLayer, ScanLineClassification)
{
    for (const bool horizontal : {false, true}) {
        for (const bool clockwise : {true, false}) {
            SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
            CONTOUR_LAYER layer;
            CONTOUR* outer = AddClosed(&layer, Square(0, 0, 100, clockwise));
            // The hole is wound opposite to its surroundings, and the outer loop flips the whole
            // set. The answers stay the same, so they have to come from nesting depth: 0 and 2 are
            // outer, 1 is a hole.
            CONTOUR* hole = AddClosed(&layer, Square(20, 20, 60, !clockwise));
            CONTOUR* island = AddClosed(&layer, Square(40, 40, 20, clockwise));
            // Its y range, 10 to 60, lies within that of the large square, so a horizontal line
            // through it also meets the large square's two sides without being inside it.
            CONTOUR* beside = AddClosed(&layer, Square(300, 10, 50, clockwise));
            CONTOUR* open = AppendContour(&layer, 2, false);
            open->points[0] = {0, 0};
            open->points[1] = {500, 500};
            // A value that is neither 0 nor 1 reveals any write to an open contour. Its diagonal
            // also runs through the nested squares and must not disturb their classification.
            open->outer = 5;
            if (horizontal)
                ClassifyContoursHorizontal(&layer);
            else
                ClassifyContoursVertical(&layer);
            EXPECT_EQ(outer->outer, 1);
            EXPECT_EQ(hole->outer, 0);
            EXPECT_EQ(island->outer, 1);
            EXPECT_EQ(beside->outer, 1);
            EXPECT_EQ(open->outer, 5);
            ClearContourLayer(&layer);
        }
    }
    // One contour alone is outer.
    CONTOUR_LAYER single;
    CONTOUR* c = AddClosed(&single, Square(0, 0, 10));
    // Starting from the wrong value makes sure the call really sets the flag.
    c->outer = 0;
    ClassifyContoursVertical(&single);
    EXPECT_EQ(c->outer, 1);
    ClearContourLayer(&single);
}

TEST(ContourLayer, SegmentCrossingsAndLineIntersection)
{
    CONTOUR_LAYER layer;
    CONTOUR* sq = AddClosed(&layer, Square(0, 0, 10));
    EXPECT_EQ(CountSegmentCrossings(sq, -5, 5, 15, 5), 2);
    EXPECT_EQ(CountSegmentCrossings(sq, 20, 20, 30, 30), 0);
    // Both ends lie inside and no side is met, so 0 crossings does not mean that a segment is
    // outside.
    EXPECT_EQ(CountSegmentCrossings(sq, 2, 5, 8, 5), 0);
    // The lines are y = x/2 and y = 5 - x/2, which meet at (5, 2.5).
    const CONTOUR_POINT x = LineIntersection(0, 0, 10, 5, 0, 5, 10, 0);
    EXPECT_EQ(x.x, 5);
    EXPECT_EQ(x.y, 3); // 2.5 rounds away from zero
    // Parallel lines give (0,0), the same result as lines that meet at the origin.
    const CONTOUR_POINT parallel = LineIntersection(0, 0, 10, 10, 0, 1, 10, 11);
    EXPECT_EQ(parallel.x, 0);
    EXPECT_EQ(parallel.y, 0);
    ClearContourLayer(&layer);
}

TEST(ContourLayer, FractionsAgainstMultiprecision)
{
    using boost::multiprecision::cpp_int;
    std::mt19937_64 rng(3);
    // The mix of sizes aims at different edges: tiny values give zeros and ties, shifted ones give
    // varied bit lengths, and those just below 2^64 make cross products that need 128 bits.
    const auto pick = [&]() -> uint64_t {
        switch (rng() % 4) {
        case 0:
            return rng() % 10;
        case 1:
            return rng() % 100000;
        case 2:
            return rng() >> (rng() % 64);
        default:
            return ~uint64_t(0) - rng() % 3;
        }
    };
    for (int i = 0; i < 20000; ++i) {
        const uint64_t a = pick(), b = pick(), c = pick(), d = pick();
        int expected;
        // A zero denominator ranks above every finite fraction, and two of them are equal whatever
        // their numerators, 0/0 included.
        if (b == 0)
            expected = d != 0 ? 1 : 0;
        else if (d == 0)
            expected = -1;
        else {
            // Denominators are positive here, so cross-multiplying keeps the order: 1/2 against
            // 2/3 compares 3 with 4 and gives -1.
            const cpp_int l = cpp_int(a) * d, r = cpp_int(c) * b;
            expected = l < r ? -1 : (l > r ? 1 : 0);
        }
        ASSERT_EQ(CompareFractions(a, b, c, d), expected) << a << "/" << b << " vs " << c << "/" << d;

        // The picks near 2^64 turn into -1, -2 and -3 here, so negative arguments are covered too.
        const int64_t x = int64_t(pick()), y = int64_t(pick());
        const cpp_int g = boost::multiprecision::gcd(abs(cpp_int(x)), abs(cpp_int(y)));
        ASSERT_EQ(cpp_int(Gcd64(x, y)), g) << x << " " << y;
    }
    EXPECT_EQ(Gcd64(-12, 0), 12u);
    // The magnitude 2^63 does not fit in int64_t, which is why the result is unsigned.
    EXPECT_EQ(Gcd64(INT64_MIN, 0), uint64_t(1) << 63);
}

TEST(ContourLayer, PlanesAndFloatHelpers)
{
    const int32_t p[3] = {1, 2, 3}, q[3] = {5, 2, 3}, r[3] = {1, 6, 3};
    const MIntPlane bis = BisectorPlane(p, q);       // x = 3
    const MIntPlane through = PlaneThroughPoints(p, q, r); // z = 3
    const int32_t o[3] = {0, 0, 0}, ny[3] = {0, 1, 0};
    // The normal is given as two points, from o to ny, so this is the plane y = 7. The temporary
    // array lives until the end of this statement, long enough for the call.
    const MIntPlane y7 = PlaneThroughPointWithNormal(std::array<int32_t, 3>{0, 7, 0}.data(), o, ny);
    int32_t x[3];
    IntersectThreePlanes(bis, through, y7, x);
    EXPECT_EQ(x[0], 3);
    EXPECT_EQ(x[1], 7);
    EXPECT_EQ(x[2], 3);

    EXPECT_FLOAT_EQ(PointDistance({0, 0}, {3, 4}), 5.0f);
    EXPECT_TRUE(PointBetween({1, 1}, {0, 2}, {2, 0}));
    EXPECT_FLOAT_EQ(PointSegmentDistance({5, 3}, {0, 0}, {10, 0}), 3.0f);
    // The foot would fall past the end at (10,0), so the distance is taken to that end: legs 3 and
    // 4 give 5, not the 4 to the infinite line.
    EXPECT_FLOAT_EQ(PointSegmentDistance({13, 4}, {0, 0}, {10, 0}), 5.0f);
    // A vertical line has no finite slope, yet the foot comes out exactly.
    const MFloatPoint2 foot = PerpendicularFoot({3, 7}, {0, 1}, {0, 9});
    EXPECT_EQ(foot.x, 0.0f);
    EXPECT_EQ(foot.y, 7.0f);
    float slope, intercept, angle;
    bool yOfX;
    LineCoefficients(0, 1, 10, 3, slope, intercept, yOfX, angle);
    EXPECT_TRUE(yOfX);
    EXPECT_FLOAT_EQ(slope, 0.2f);
    EXPECT_FLOAT_EQ(intercept, 1.0f);
    // The line rises 10 over 1, so it is expressed as x in terms of y, with slope 1/10. Read yOfX
    // before using slope and intercept.
    LineCoefficients(0, 0, 1, 10, slope, intercept, yOfX, angle);
    EXPECT_FALSE(yOfX);
    EXPECT_FLOAT_EQ(slope, 0.1f);
}

} // namespace
