/*
 * Checks caliper distances, which measure between the rims of two circles or from a circle to a
 * line. The requested type picks the near or far points, and the item passes that request on to
 * its clones. Each item is built directly on features held by the test and read through its
 * distance object, or drawn into a recording device context. The last test makes the items from
 * their type names instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "measure/drawing/MeasurementDistance.h"
#include "measure/features/MeasurementFeatures.h"
#include "measure/items/MeasurementKinds.h"
#include "measure/persist/MeasurementSax.h"
#include "measure/tests/DrawingTestSupport.h"
#include "platform/win/gdi/Gdi.h"

namespace {

using namespace Measure;
using drawingtest::TestParameters;

const RPCoordinateSystem kCaliperPixels(drawingtest::ScaledView(1.0));

// A full circle lying flat in the XY plane, with its normal along Z.
RPMeasurementArc Circle(double x, double y, double r)
{
    return RPMeasurementArc(MakeCircle({x, y, 0}, {0, 0, 1}, r));
}

TEST(CaliperDistances, NearestAndFarthestPointsOfTwoCircles)
{
    TestParameters p;
    RPMeasurementArc a = Circle(0, 0, 5), b = Circle(20, 0, 5);
    // The centres are 20 apart and both radii are 5. Type 1 takes the facing rims, 20 - 5 - 5 =
    // 10, type 2 the far rims, 20 + 5 + 5 = 30, and type 3 gives 30 here as well.
    const struct {
        int32_t type;
        double value;
    } cases[] = {{1, 10}, {2, 30}, {3, 30}};
    for (const auto& c : cases) {
        RPMeasureDistanceCaliper item(MeasurementKind::DistanceCaliperArcToArc, &a, &b, &p, c.type);
        EXPECT_NEAR(item.GetDistance()->GetDistance(), c.value, 1e-9) << c.type;
        EXPECT_TRUE(item.GetDistance()->IsMeasurable());
        std::unique_ptr<RPMeasurement> copy(item.Clone());
        auto* caliper = dynamic_cast<RPMeasureDistanceCaliper*>(copy.get());
        ASSERT_NE(caliper, nullptr);
        // The clone must keep the type that was asked for, or a later change of its features would
        // be measured by another rule.
        EXPECT_EQ(caliper->requestedType, c.type) << "the request passes on";
        EXPECT_NEAR(caliper->GetDistance()->GetDistance(), c.value, 1e-9);
        EXPECT_EQ(std::wstring(caliper->GetTypeName()), L"MeasurementDistanceCaliperArcToArc");
    }
    // Concentric circles: both points on the centre, nothing to measure.
    RPMeasurementArc inner = Circle(0, 0, 2);
    // The radii differ by 3, but with a common centre there is no direction from one circle to the
    // other, so the distance counts as not measurable.
    RPMeasureDistanceCaliper concentric(MeasurementKind::DistanceCaliperArcToArc, &a, &inner, &p, 1);
    EXPECT_FALSE(concentric.GetDistance()->IsMeasurable());
}

TEST(CaliperDistances, ArcToLineMeasuresToTheFootOnTheWholeLine)
{
    TestParameters p;
    RPMeasurementArc arc = Circle(50, 20, 5);
    // The segment ends at x = 30 while the circle's centre is at x = 50. The foot is therefore
    // (50, 0, 0) on the extended line, and the distance is the centre's height less the radius, 20
    // - 5 = 15.
    RPMeasurementLine line(MMLine({0, 0, 0}, {30, 0, 0}));
    RPMeasureDistanceCaliper item(MeasurementKind::DistanceCaliperArcToLine, &arc, &line, &p, 1);
    const MMeasurementDistance* d = item.GetDistance();
    EXPECT_EQ(d->GetPointTo(), MPoint(50, 0, 0)) << "beyond the segment's end";
    EXPECT_NEAR(d->GetPointFrom().y, 15, 1e-9);
    EXPECT_NEAR(d->GetDistance(), 15, 1e-9);
    // With X, Y and Z counted both default vectors run along the line.
    MPoint from, to;
    d->ComputeDefaultExtensionVectors(from, to, nullptr, nullptr);
    EXPECT_EQ(from, MPoint(1, 0, 0));
    EXPECT_EQ(to, MPoint(1, 0, 0));
    // The device context shows the line's extension from its nearer end to the foot.
    HDC dc = hvn::win::CreateRecordingDC(200, 200);
    item.GetDrawing()->DrawDC(dc, kCaliperPixels, false);
    // Becomes true on a line from (30, 0) to (50, 0), the gap between the segment's end and the
    // foot; at scale 1 a model unit is a pixel.
    bool extended = false;
    for (const auto& r : hvn::win::RecordedPrimitives(dc))
        extended = extended || (r.op == "LineTo" && r.points.size() == 2 && r.points[0].x == 30 && r.points[0].y == 0 &&
                                r.points[1].x == 50 && r.points[1].y == 0);
    DeleteDC(dc);
    EXPECT_TRUE(extended);
    // A line for the arc's place and an arc for the line's are taken where they fit.
    MMeasurementDistanceCaliperArcToLine empty;
    // The line is offered first although the first place belongs to the arc, so position cannot
    // decide, only the feature's type.
    empty.SetStubAnywhere(&line);
    empty.SetStubAnywhere(&arc);
    // Both sides are compared as pointers to the same interface, because a feature's address may
    // differ between its base classes.
    EXPECT_EQ(empty.GetStubFrom(), static_cast<IMeasurementStub*>(&arc));
    EXPECT_EQ(empty.GetStubTo(), static_cast<IMeasurementStub*>(&line));
}

TEST(CaliperDistances, TypeNamesMakeTheKindsAndTheTypeIsRead)
{
    for (const wchar_t* name : {L"MeasurementDistanceCaliperArcToArc", L"MeasurementDistanceCaliperArcToLine"}) {
        std::unique_ptr<RPMeasurement> item = CreateMeasurementByTypeName(name);
        ASSERT_NE(item, nullptr);
        // The name that made the item is also the one it reports, so it can be made again from its
        // own type name.
        EXPECT_EQ(std::wstring(item->GetTypeName()), name);
        EXPECT_NE(dynamic_cast<MMeasurementDistanceCaliper*>(item->GetDrawing()), nullptr);
    }
}

} // namespace
