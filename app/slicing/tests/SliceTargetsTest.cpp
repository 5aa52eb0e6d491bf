/*
 * Feeds polylines to the slice targets and reads back what they stored in an M2DSlice, a
 * CONTOUR_LAYER or a HatchLayer. Each polyline passes through begin, points and end, and Finish
 * comes before the result is inspected. The tests pin down coordinate conversion, the orientation
 * sign and the outer flag derived from it, output as vectors, and the record layout of the hatch
 * layer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SlicerTestSupport.h"
#include "slicing/slicer/MSliceTargets.h"

using namespace slicertest;

namespace {

using Points = std::vector<std::array<float, 2>>;

// Finish is left to the caller, so that several polylines can go into one target first. The
// announced count includes the repeated first point of a closed polyline.
template <class Target>
void Write(Target& target, const Points& points, bool closed)
{
    target.BeginPolyline(closed, uint32_t(points.size()));
    for (const auto& p : points)
        target.AddPoint(p[0], p[1]);
    target.EndPolyline(closed);
}

// The same square in both directions, with Y pointing up; the fifth point repeats the first to
// close it.
const Points kClockwise = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
const Points kCounterClockwise = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};

} // namespace

TEST(SliceTargets, CoordinatesTruncateTowardZeroAndSaturate)
{
    EXPECT_EQ(0, SliceCoordinate(-0.9f));
    EXPECT_EQ(0, SliceCoordinate(0.9f));
    EXPECT_EQ(-3, SliceCoordinate(-3.99f));
    // This float is 2^31, one more than INT32_MAX. A plain cast of such a value, or of NaN, is
    // undefined in C++, so the conversion has to handle them itself.
    EXPECT_EQ(INT32_MAX, SliceCoordinate(2147483648.0f));
    EXPECT_EQ(INT32_MIN, SliceCoordinate(-3e10f));
    EXPECT_EQ(0, SliceCoordinate(NAN));
}

TEST(SliceTargets, OrientationSignIsExactAtTheExtremes)
{
    // Products of these sums overflow 64 bits.
    MSliceOrientationSum s;
    // A square with sides of 2^32 - 1: twice its area is close to 2^65. Up, right, down is
    // clockwise and gives 1; the reverse order below gives -1.
    for (auto p : {std::pair{INT32_MIN, INT32_MIN}, {INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MIN}})
        s.Add(p.first, p.second);
    EXPECT_EQ(1, s.Sign());
    s.Reset();
    for (auto p : {std::pair{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}})
        s.Add(p.first, p.second);
    EXPECT_EQ(-1, s.Sign());
    s.Reset();
    // Two points enclose no area, so the sign is 0 even with a coordinate at the limit.
    s.Add(5, 5);
    s.Add(INT32_MAX, -7);
    EXPECT_EQ(0, s.Sign());
}

// The outer flag of every target: clockwise set, counter-clockwise and two-point closed
// polylines clear; open polylines keep what they were made with.
TEST(SliceTargets, OuterFlagIsSetExactlyForClockwisePolylines)
{
    struct Case {
        Points points;
        bool closed;
        bool outer;
    };
    // The last two cases enclose no area, one with two equal points and one running out and back.
    // Neither counts as clockwise, so outer stays clear.
    const Case cases[] = {
        {kClockwise, true, true},
        {kCounterClockwise, true, false},
        {{{3, 4}, {3, 4}}, true, false},
        {{{0, 0}, {5, 9}, {0, 0}}, true, false},
    };
    for (const Case& c : cases) {
        M2DSlice slice;
        MSliceTargetM2DSlice a(&slice);
        Write(a, c.points, c.closed);
        a.Finish();
        CONTOUR_LAYER layer;
        InitContourLayer(&layer);
        MSliceTargetContourLayer b(&layer);
        Write(b, c.points, c.closed);
        b.Finish();
        HatchLayer hatch;
        InitListContour(&hatch);
        MSliceTargetLayer h(&hatch);
        Write(h, c.points, c.closed);
        h.Finish();
        // All three targets must agree, and keep the closing point in the point count.
        for (const Polylines& lines : {Read(slice), Read(layer), Read(hatch)}) {
            ASSERT_EQ(1u, lines.size());
            EXPECT_EQ(c.outer, lines[0].outer);
            EXPECT_EQ(c.points.size(), lines[0].points.size());
        }
        EXPECT_EQ(c.outer, hatch.contours.head->clockwise == 1);
        EXPECT_EQ(0, hatch.contours.head->kind);
        ClearContourLayer(&layer);
        ClearListContour(&hatch);
    }
}

TEST(SliceTargets, PolylinesAsVectors)
{
    M2DSlice slice;
    MSliceTargetM2DSlice target(&slice);
    target.vectorsInsteadOfContours = true;
    // A closed polyline ends with a vector of length zero, an open one of n points gives
    // n - 1 vectors; both share a block.
    Write(target, kClockwise, true);
    Write(target, {{1, 1}, {2, 2}, {3, 1}}, false);
    target.Finish();
    EXPECT_EQ(0u, slice.GetContours().GetCount());
    ASSERT_EQ(1u, slice.GetVectors().GetCount());
    const M2DSliceVectorBlock& block = *slice.GetVectors().GetLayer().head;
    // Five points of the closed square give four sides and the zero vector (0,0,0,0); three open
    // points give two more, seven in all.
    const std::vector<M2DSliceVector> expected = {{0, 0, 0, 10}, {0, 10, 10, 10}, {10, 10, 10, 0}, {10, 0, 0, 0},
                                                  {0, 0, 0, 0},  {1, 1, 2, 2},    {2, 2, 3, 1}};
    EXPECT_EQ(expected, std::vector<M2DSliceVector>(block.begin(), block.end()));

    // One block per polyline when asked.
    target.newVectorBlockPerPolyline = true;
    Write(target, {{1, 1}, {2, 2}}, false);
    Write(target, {{5, 5}, {6, 6}}, false);
    target.Finish();
    // The shared block from before plus one for each of the two new polylines. Writing goes on
    // after Finish and adds to what is there.
    ASSERT_EQ(3u, slice.GetVectors().GetCount());
    EXPECT_EQ(1u, slice.GetVectors().GetLayer().tail->size());

    // Clearing empties the whole slice.
    target.Clear();
    EXPECT_EQ(0u, slice.GetVectors().GetCount());
}

TEST(SliceTargets, ContoursGoToTheEndOfTheSlice)
{
    M2DSlice slice;
    {
        // The inner scope ends this edit access before the target writes to the same slice.
        M2DSliceContoursAccess c = slice.EditContours();
        c->AddContour()->AddPoint(7, 7);
    }
    MSliceTargetM2DSlice target(&slice);
    Write(target, {{1.9f, -1.9f}, {5, 5}}, false);
    target.Finish();
    const M2DSliceContourLayer& layer = slice.GetContours().GetLayer();
    ASSERT_EQ(2u, layer.GetCount());
    const M2DSliceContour* c = layer.tail;
    EXPECT_EQ(0, c->closed);
    // An open polyline has no orientation to set, so the contour keeps the outer flag it was made
    // with.
    EXPECT_EQ(1, c->outer);
    EXPECT_EQ(1, c->head->x);
    EXPECT_EQ(-1, c->head->y);
}

TEST(SliceTargets, LayerRecords)
{
    HatchLayer layer;
    InitListContour(&layer);
    // Set to a nonzero value so that the reset by Clear shows below.
    layer.value = 1234;
    MSliceTargetLayer target(&layer);
    // An open polyline of n points: 4 (n - 1) ints, segments one after the other.
    Write(target, {{0, 0}, {1, 2}, {3, 4}, {5, 6}}, false);
    Write(target, kClockwise, true);
    Write(target, {{9, 9}, {8, 8}}, false);
    target.Finish();
    ASSERT_EQ(2, layer.polylines.count);
    // The tail is the record written first. Its four points give 4 * 3 = 12 ints, with both inner
    // points stored twice: as the end of one segment and the start of the next.
    const POLYLINE* first = layer.polylines.tail;
    ASSERT_EQ(12, first->count);
    const std::vector<int32_t> segments(first->data, first->data + first->count);
    EXPECT_EQ((std::vector<int32_t>{0, 0, 1, 2, 1, 2, 3, 4, 3, 4, 5, 6}), segments);
    // New records go to the head.
    EXPECT_EQ(4, layer.polylines.head->count);
    EXPECT_EQ(9, layer.polylines.head->data[0]);
    // Closed polylines go to the contours list instead, as plain points: five here, the closing
    // one included.
    ASSERT_EQ(1, layer.contours.count);
    EXPECT_EQ(1, layer.contours.head->closed);
    EXPECT_EQ(5, layer.contours.head->count);
    // Bounds brought up to date.
    EXPECT_EQ(0, layer.minX);
    // The 10 comes from the closed square; the open polylines reach only 9, so the bounds must
    // cover both lists.
    EXPECT_EQ(10, layer.maxX);
    EXPECT_EQ(10, layer.maxY);
    target.Clear();
    EXPECT_EQ(0, layer.value);
    EXPECT_EQ(0, layer.contours.count);
    EXPECT_EQ(0, layer.polylines.count);
    ClearListContour(&layer);
}
