/*
 * Tests a beam, a cone or cylinder between two end points with a round cap at each end, by cutting
 * it with horizontal planes and measuring the outlines. Beam sets up the solid, Cut slices it into
 * a fresh M2DSlice and copies each contour into an Outline, and the checks compare the points with
 * circles and capsules worked out by hand. The remaining tests cover the Z extent, the bounding
 * box, placement and the results without a target.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "slicing/slicer/MSliceTargets.h"
#include "slicing/slicer/SlicerStlGraphEdge.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

struct Outline {
    std::vector<std::pair<int32_t, int32_t>> points;
    // Sign of the area that the points enclose in their order; the tests expect 1 for each
    // outline.
    int orientation = 0;
};

SlicerStlGraphEdge Beam(MMPoint3d<double> a, MMPoint3d<double> b, int32_t d1, int32_t d2, int32_t tolerance = 100,
                        const MMTransform* placement = nullptr)
{
    SlicerStlGraphEdge beam;
    beam.SetDiameters(d1, d2);
    beam.SetPlacement(placement);
    beam.SetEnds(a, b);
    beam.SetTolerance(tolerance);
    // Comes last because the extent depends on the diameters, the placement and the ends set
    // above.
    beam.ComputeZExtent();
    return beam;
}

std::vector<Outline> Cut(SlicerStlGraphEdge& beam, int32_t z)
{
    M2DSlice slice;
    ISliceable::ContextSlice context;
    context.target = &slice;
    context.layerZRange = M2DSliceZRange(z);
    EXPECT_EQ(z, context.layerZRange.reportedValue);
    // Has to be true even if the plane misses the beam; an empty result is not a failure.
    EXPECT_TRUE(beam.Slice(context));
    EXPECT_TRUE(context.messages.empty());
    std::vector<Outline> out;
    for (const M2DSliceContour* c = slice.GetContours().GetLayer().head; c; c = c->next) {
        Outline o;
        MSliceOrientationSum sum;
        const M2DSliceContourPoint* p = c->head;
        // The loop is bounded by pointCount and not by a null pointer, so it does not depend on
        // what follows the last point.
        for (uint32_t i = 0; i < c->pointCount; ++i, p = M2DSliceContour::Next(p)) {
            o.points.push_back({p->x, p->y});
            sum.Add(p->x, p->y);
        }
        o.orientation = sum.Sign();
        EXPECT_EQ(1, c->closed);
        out.push_back(o);
    }
    return out;
}

// Every point within `slack` of the circle of radius r around (cx, cy).
void ExpectCircle(const Outline& o, double cx, double cy, double r, double slack = 2)
{
    for (const auto& p : o.points)
        EXPECT_NEAR(r, std::hypot(p.first - cx, p.second - cy), slack);
}

int32_t CirclePoints(double r, double n)
{
    // The chord whose greatest distance from the arc is n, from c = 2 * sqrt(r * r - (r - n) * (r
    // - n)). For r = 8000 and n = 100 it is about 2522, and the circumference of 50265 divided by
    // it gives 19.93, rounded up to 20 points. If r is not above n, the formula no longer fits and
    // r / 10 is used, which gives 63 points for any radius.
    const double c = r > n ? std::sqrt(8 * n * r - 4 * n * n) : r / 10;
    return int32_t(std::ceil(kTwoPi * r / c));
}

} // namespace

TEST(SlicerStlGraphEdge, VerticalBeamThroughItsCone)
{
    SlicerStlGraphEdge beam = Beam({1000, 2000, 0}, {1000, 2000, 100000}, 20000, 10000);
    // Each end reaches beyond its point by its own radius: 0 - 10000 here and 100000 + 5000 at the
    // top.
    EXPECT_EQ(-10000, beam.GetZMin());
    EXPECT_EQ(105000, beam.GetZMax());
    const std::vector<Outline> o = Cut(beam, 40000);
    ASSERT_EQ(1u, o.size());
    const double r = 10000 + (5000 - 10000) * 0.4;
    EXPECT_DOUBLE_EQ(r, beam.RadiusAt(40000));
    EXPECT_EQ(size_t(CirclePoints(r, 100)), o[0].points.size());
    EXPECT_EQ(20u, o[0].points.size());
    EXPECT_EQ(1, o[0].orientation);
    ExpectCircle(o[0], 1000, 2000, r);
}

TEST(SlicerStlGraphEdge, CapsAndThinBeams)
{
    SlicerStlGraphEdge beam = Beam({0, 0, 0}, {0, 0, 50000}, 10000, 10000);
    // Through the cap at A only: the cap's circle.
    std::vector<Outline> o = Cut(beam, -3000);
    ASSERT_EQ(1u, o.size());
    // 3000 below the centre of a cap of radius 5000, the circle has the radius sqrt(5000² - 3000²)
    // = 4000.
    ExpectCircle(o[0], 0, 0, 4000);
    EXPECT_EQ(1, o[0].orientation);
    // Outside the solid: nothing, and still true.
    EXPECT_TRUE(Cut(beam, -6000).empty());
    EXPECT_TRUE(Cut(beam, 55001).empty());

    // A radius below the tolerance: chords of r / 10, 63 points.
    SlicerStlGraphEdge thin = Beam({0, 0, 0}, {0, 0, 50000}, 100, 100, 100);
    o = Cut(thin, 20000);
    ASSERT_EQ(1u, o.size());
    EXPECT_EQ(63u, o[0].points.size());
    EXPECT_EQ(1, o[0].orientation);

    // A tolerance of 0 or less counts as 1 unit.
    for (int32_t tolerance : {0, -5}) {
        SlicerStlGraphEdge b = Beam({0, 0, 0}, {0, 0, 50000}, 16000, 16000, tolerance);
        o = Cut(b, 25000);
        ASSERT_EQ(1u, o.size());
        EXPECT_EQ(size_t(CirclePoints(8000, 1)), o[0].points.size());
    }
}

TEST(SlicerStlGraphEdge, HorizontalBeamThroughItsAxis)
{
    SlicerStlGraphEdge beam = Beam({0, 0, 5000}, {100000, 0, 5000}, 4000, 4000);
    const std::vector<Outline> o = Cut(beam, 5000);
    ASSERT_EQ(1u, o.size());
    EXPECT_EQ(1, o[0].orientation);
    int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
    for (const auto& p : o[0].points) {
        minX = std::min(minX, p.first);
        maxX = std::max(maxX, p.first);
        minY = std::min(minY, p.second);
        maxY = std::max(maxY, p.second);
        // On the outline of the capsule.
        const double axial = std::clamp(double(p.first), 0.0, 100000.0);
        EXPECT_NEAR(2000, std::hypot(p.first - axial, double(p.second)), 2);
    }
    EXPECT_EQ(-2000, minX);
    EXPECT_EQ(102000, maxX);
    EXPECT_EQ(-2000, minY);
    EXPECT_EQ(2000, maxY);
    EXPECT_GE(o[0].points.size(), 50u);
    // Slightly off the axis: still one outline, a little narrower.
    const std::vector<Outline> off = Cut(beam, 6000);
    ASSERT_EQ(1u, off.size());
    // 1000 above the axis the half width is sqrt(2000² - 1000²), about 1732.05; the bound leaves
    // room for rounding.
    for (const auto& p : off[0].points)
        EXPECT_LE(std::abs(p.second), 1733);
}

TEST(SlicerStlGraphEdge, NearlyVerticalTaperedBeamFarFromTheOrigin)
{
    // The circle lies where the plane meets the axis, wherever the beam stands.
    SlicerStlGraphEdge beam = Beam({1e7, 0, 0}, {1e7 + 100, 0, 100000}, 20000, 2000);
    const std::vector<Outline> o = Cut(beam, 50000);
    ASSERT_EQ(1u, o.size());
    // Half way up, the axis has moved by 50 in X, and the radius lies midway between 10000 and
    // 1000, at 5500.
    ExpectCircle(o[0], 1e7 + 50, 0, 5500, 3);
}

TEST(SlicerStlGraphEdge, ExtentAndBoxTruncateTowardZero)
{
    SlicerStlGraphEdge beam = Beam({-100.6, 50.9, -20.3}, {200.4, -30.2, 300.7}, 11, 7);
    // -20.3 - 5.5 is -25.8 and becomes -25, where rounding down would give -26. The odd diameters
    // also show that the radii keep their halves: 300.7 + 3.5 is 304.2, while a radius of 3 would
    // end at 303.
    EXPECT_EQ(-25, beam.GetZMin());
    EXPECT_EQ(304, beam.GetZMax());
    int32_t box[6];
    beam.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_EQ((std::vector<int32_t>{-106, 203, -33, 56, -25, 304}), std::vector<int32_t>(box, box + 6));
    // B below A: the ranges run from B.
    SlicerStlGraphEdge down = Beam({0, 0, 100.9}, {0, 0, -50.2}, 10, 20);
    EXPECT_EQ(-60, down.GetZMin());
    EXPECT_EQ(105, down.GetZMax());

    // Placed ends.
    MMTransformMatrix shift;
    shift.SetTranslation({5000, -7000, 300});
    SlicerStlGraphEdge placed = Beam({0, 0, 0}, {0, 0, 1000}, 400, 400, 10, &shift);
    // The shift of 300 in Z applies to the ends before the radius of 200 is added: 0 + 300 - 200 =
    // 100.
    EXPECT_EQ(100, placed.GetZMin());
    EXPECT_EQ(1500, placed.GetZMax());
    const std::vector<Outline> o = Cut(placed, 800);
    ASSERT_EQ(1u, o.size());
    ExpectCircle(o[0], 5000, -7000, 200);
}

TEST(SlicerStlGraphEdge, SliceableDefaults)
{
    SlicerStlGraphEdge beam = Beam({0, 0, 0}, {0, 0, 10}, 2, 2);
    std::vector<std::wstring> messages;
    EXPECT_TRUE(beam.Check(&messages));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(beam.Check(nullptr));
    ISliceable::ContextSlice noTarget;
    // Without a target there is nowhere to write, so this is reported as a failure, unlike a plane
    // that misses the beam.
    EXPECT_FALSE(beam.Slice(noTarget));
    EXPECT_EQ(SlicerStlGraphEdge::DEFAULT_TOLERANCE, SlicerStlGraphEdge().GetTolerance());
}
