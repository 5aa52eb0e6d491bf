/*
 * Checks radius and diameter measurements on arcs, three points and spheres: their values and
 * labels, the leader and arcs they draw, dragging, cloning, and writing and reading as XML. A test
 * builds a feature, passes its address with a parameter set to a measurement, and then either asks
 * for geometry directly or draws into a recorder and counts what arrived. Features and parameters
 * are declared before the measurement that points to them, so they outlive it. Many numbers come
 * from one quarter arc of radius 50 about (100, 100), which lets them be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "measure/drawing/MeasurementRadius.h"
#include "measure/features/MeasurementFeatures.h"
#include "measure/items/MeasurementKinds.h"
#include "measure/tests/DrawingTestSupport.h"
#include "model/scene/tests/SaxTestSupport.h"
#include "platform/win/gdi/Gdi.h"

namespace {

using namespace Measure;
using drawingtest::RecordingOverlay;
using drawingtest::TestParameters;

// At scale 1.0 model x and y come out as the same pixel numbers: the point at x = 150 is drawn at
// pixel 150, and a drag to (180, 140) lies (80, 40) from the centre (100, 100).
const RPCoordinateSystem kRadiusPixels(drawingtest::ScaledView(1.0));

// A quarter arc of radius 50 about (100, 100) in the x-y plane, from +x to +y.
RPMeasurementArc QuarterArc()
{
    // MakeCircle gives a whole circle; setting the start and the end cuts it down to the quarter.
    // About the +z normal the arc covers the angles from 0 to 90 degrees.
    MMArc arc = MakeCircle({100, 100, 0}, {0, 0, 1}, 50);
    arc.SetStart({150, 100, 0});
    arc.SetEnd({100, 150, 0});
    return RPMeasurementArc(arc);
}

double RadiusDistance(const POINT& p, double x, double y)
{
    return std::hypot(p.x - x, p.y - y);
}

double RadiusLength(const MPoint& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

TEST(MeasurementRadii, ANewMeasurementShowsTheDiameterFromTheCentre)
{
    TestParameters p;
    // A factor other than 1 shows that the value is scaled: 2 x 2 x 50 = 200 as a diameter and 2 x
    // 50 = 100 as a radius.
    p.unit = 2.0f;
    RPMeasurementArc arc = QuarterArc();
    MMeasurementRadiusArc m(&arc, &p);
    EXPECT_TRUE(m.showAsDiameter);
    EXPECT_TRUE(m.useExtensionLines);
    EXPECT_EQ(m.GetValue(), 200.0) << "unit factor x twice the radius";
    // No extension vector has been set yet, so both ends of the leader fall together on the
    // centre.
    EXPECT_EQ(m.GetLeaderStart(), MPoint(100, 100, 0));
    EXPECT_EQ(m.GetLeaderEnd(nullptr, true), MPoint(100, 100, 0));
    m.showAsDiameter = false;
    EXPECT_EQ(m.GetValue(), 100.0);
    // The prefix goes before the value; an overruled label stands alone.
    m.SetLabelTemplate(L"%v");
    EXPECT_EQ(m.GetLabelText().substr(0, 2), L"R ");
    m.showAsDiameter = true;
    EXPECT_EQ(m.GetLabelText().substr(0, 2), L"\u2300 ");
    m.overruled = true;
    m.overruledText = L"free";
    m.SetLabelTemplate(L"%t");
    EXPECT_EQ(m.GetLabelText(), L"free");
}

TEST(MeasurementRadii, LeadersByDisplayStyle)
{
    TestParameters p;
    RPMeasurementArc arc = QuarterArc();
    // The extension is the label's offset from the centre. Its direction turns the leader but its
    // length does not set where the leader ends: offsets of 20 and of 80 both give ends on the
    // circle, 50 from the centre.
    struct Case {
        bool diameter, extensionLines;
        MPoint extension, start, end;
    };
    const Case cases[] = {
        // A diameter without extension lines runs through the centre from the opposite side.
        {true, false, {20, 0, 0}, {50, 100, 0}, {150, 100, 0}},
        // A radius from the centre to the circle towards the label.
        {false, false, {0, 80, 0}, {100, 100, 0}, {100, 150, 0}},
        // A diameter between extension lines: across the circle, square to the label side.
        {true, true, {0, 80, 0}, {50, 100, 0}, {150, 100, 0}},
    };
    for (const Case& c : cases) {
        // A new measurement for each row, so no flag or vector carries over from the row before.
        MMeasurementRadiusArc m(&arc, &p);
        m.showAsDiameter = c.diameter;
        m.useExtensionLines = c.extensionLines;
        m.SetExtensionVector(c.extension);
        const MPoint s = m.GetLeaderStart(), e = m.GetLeaderEnd(nullptr, true);
        EXPECT_NEAR(s.x, c.start.x, 1e-9) << c.diameter << c.extensionLines;
        EXPECT_NEAR(s.y, c.start.y, 1e-9);
        EXPECT_NEAR(e.x, c.end.x, 1e-9);
        EXPECT_NEAR(e.y, c.end.y, 1e-9);
    }
}

TEST(MeasurementRadii, ALabelInsideTheCircleEndsTheLeaderOnTheCircle)
{
    TestParameters p;
    RPMeasurementArc arc = QuarterArc();
    MMeasurementRadiusArc m(&arc, &p);
    // With the label and the features switched off the leader is the only line left, which is why
    // exactly one is expected below.
    m.showAsDiameter = m.useExtensionLines = false;
    m.SetExtensionVector({20, 0, 0});
    m.labelHidden = true;
    m.drawFeatures = false;
    RecordingOverlay overlay;
    m.Draw2D(overlay, kRadiusPixels, false);
    const std::vector<drawingtest::OverlayCall> lines = overlay.Of("Line");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(RadiusDistance(lines[0].points[0], 100, 100), 0.0);
    // The label point is at x = 100 + 20 = 120, inside the circle; the leader still runs on to 100
    // + 50 = 150.
    EXPECT_EQ(lines[0].points[1].x, 150) << "on the circle, not at the label point";
    EXPECT_EQ(overlay.Of("Triangle").size(), 1u) << "a radius has one arrowhead";
    // A radius between extension lines shows the circle only.
    m.useExtensionLines = true;
    // The features are switched on again because the circle is drawn as one of them; the leader
    // and its arrowhead must be gone.
    m.drawFeatures = true;
    RecordingOverlay circleOnly;
    m.Draw2D(circleOnly, kRadiusPixels, false);
    EXPECT_TRUE(circleOnly.Of("Triangle").empty());
    // Recorded points are whole pixels. Cutting the fraction from both coordinates can move a
    // point by up to 1.41, which the tolerance of 1.5 allows for.
    for (const auto& line : circleOnly.Of("Line"))
        EXPECT_NEAR(RadiusDistance(line.points[0], 100, 100), 50.0, 1.5);
}

TEST(MeasurementRadii, TheSecondArcTakesTheShorterWay)
{
    TestParameters p;
    RPMeasurementArc arc = QuarterArc();
    MMeasurementRadiusArc m(&arc, &p);
    m.showAsDiameter = m.useExtensionLines = false;
    // The second arc joins the main arc to a label that lies beyond it. A point of (0, 0, 0) in
    // from or to stands for the label's own place on the circle, which the loop works out.
    struct Case {
        MPoint label, from, to;
    };
    // The label (-60, 10) lies at about 170.5 degrees, 80.5 past the end at 90 but 189.5 from the
    // start the other way round. The label (10, -60) lies 80.5 degrees before the start.
    const Case cases[] = {
        {{-60, 10, 0}, {100, 150, 0}, {0, 0, 0}},  // just past the end: from the end to the label
        {{10, -60, 0}, {0, 0, 0}, {150, 100, 0}},  // just before the start: from the label to the start
    };
    for (const Case& c : cases) {
        m.SetExtensionVector(c.label);
        MMArc rest;
        ASSERT_TRUE(m.SecondArc(rest));
        // The offset (-60, 10) is about 60.8 long, so projecting brings the label in to radius 50,
        // near (50.7, 108.2). The arc has to meet that point and not the label itself.
        MPoint label = MPoint(100, 100, 0) + c.label;
        rest.ProjectOntoCircle(label);
        const MPoint from = c.from == MPoint() ? label : c.from, to = c.to == MPoint() ? label : c.to;
        EXPECT_NEAR(RadiusLength(rest.start - from), 0.0, 1e-9);
        EXPECT_NEAR(RadiusLength(rest.end - to), 0.0, 1e-9);
        // The long way round would sweep about 189.5 degrees and fail here.
        EXPECT_LT(rest.Sweep(), M_PI);
    }
    // Inside the arc there is none; a whole circle never has one.
    m.SetExtensionVector({30, 30, 0});
    MMArc none;
    EXPECT_FALSE(m.SecondArc(none));
    RPMeasurementArc whole(MakeCircle({100, 100, 0}, {0, 0, 1}, 50));
    MMeasurementRadiusArc circle(&whole, &p);
    circle.showAsDiameter = false;
    // The same label that gave the quarter arc a second arc above, so only the whole circle can
    // account for the refusal.
    circle.SetExtensionVector({-60, 10, 0});
    EXPECT_FALSE(circle.SecondArc(none));
}

TEST(MeasurementRadii, TheSecondArcIsDashedOnADeviceContextAndSolidOnTheOverlay)
{
    TestParameters p;
    p.style = 3;
    RPMeasurementArc arc = QuarterArc();
    MMeasurementRadiusArc m(&arc, &p);
    m.showAsDiameter = false;
    m.useExtensionLines = true; // the circle only
    m.SetExtensionVector({-60, 10, 0});
    MMArc rest;
    ASSERT_TRUE(m.SecondArc(rest));
    // A polyline of n points has n - 1 chords, and each chord is expected as one line.
    const size_t mainChords = m.ArcPolyline(m.MainArc(), kRadiusPixels).size() - 1;
    const size_t restChords = m.ArcPolyline(rest, kRadiusPixels).size() - 1;
    // With a single chord, dashed and solid would give the same count, and the comparison below
    // would prove nothing.
    ASSERT_GE(restChords, 2u);
    RecordingOverlay overlay;
    m.Draw2D(overlay, kRadiusPixels, false);
    EXPECT_EQ(overlay.Of("Line").size(), mainChords + restChords);
    HDC dc = hvn::win::CreateRecordingDC(400, 300);
    m.DrawDC(dc, kRadiusPixels, false);
    size_t lines = 0;
    // The records are read from the device context, so they are counted before it is deleted.
    for (const auto& record : hvn::win::RecordedPrimitives(dc))
        lines += record.op == "LineTo";
    DeleteDC(dc);
    // The dashes begin with a drawn chord, so an odd count rounds up: of 5 chords the first, third
    // and fifth are drawn, (5 + 1) / 2 = 3.
    EXPECT_EQ(lines, mainChords + (restChords + 1) / 2) << "every other chord of the rest";
    // While a feature is being picked nothing is drawn.
    for (int32_t state : {0, 1, 3}) {
        // A new recorder for each state, so calls from one state cannot hide in the count of
        // another.
        RecordingOverlay none;
        m.SetHandleState(state);
        m.Draw2D(none, kRadiusPixels, false);
        EXPECT_TRUE(none.calls.empty()) << state;
    }
}

// Circles as a file may hold them: without a normal, without a finite radius, or far larger
// than any screen. Each draws a bounded polyline or nothing; one without a normal is not
// measured at all.
TEST(MeasurementRadii, CirclesFromAFileDrawBoundedOrNotAtAll)
{
    TestParameters p;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        MPoint normal;
        double radius;
        bool measurable;
    } cases[] = {{{0, 0, 1}, 50, true}, {{0, 0, 0}, 50, false}, {{0, 0, 1}, nan, false}, {{0, 0, 1}, 1e12, true}};
    for (const auto& c : cases) {
        // The circle is made from good values first and the normal and radius are overwritten
        // afterwards, so the bad values reach the measurement directly and do not pass through
        // MakeCircle.
        MMArc circle = MakeCircle({100, 100, 0}, {0, 0, 1}, 50);
        circle.normal = c.normal;
        circle.radius = c.radius;
        RPMeasurementArc arc(circle);
        MMeasurementRadiusArc m(&arc, &p);
        EXPECT_EQ(m.IsMeasurable(), c.measurable) << c.radius << " " << c.normal.z;
        RecordingOverlay overlay;
        // Both drawing paths are called for the unmeasurable circles too: the check for a missing
        // normal or a NaN radius must hold inside them and is not left to the caller.
        m.Draw2D(overlay, kRadiusPixels, false);
        HDC dc = hvn::win::CreateRecordingDC(400, 300);
        m.DrawDC(dc, kRadiusPixels, false);
        const size_t drawn = hvn::win::RecordedPrimitives(dc).size();
        DeleteDC(dc);
        const size_t chords = m.ArcPolyline(m.MainArc(), kRadiusPixels).size();
        // 720 chords need 721 points, so the limit of 722 leaves one to spare. It holds for the
        // radius of 1e12 as well, where a chord count growing with the size on screen would run
        // away.
        EXPECT_LE(chords, 722u) << c.radius << ": never finer than 720 chords a circle";
        if (c.measurable) {
            EXPECT_GT(chords, 1u) << c.radius;
            EXPECT_FALSE(overlay.calls.empty()) << c.radius;
        } else {
            EXPECT_TRUE(overlay.calls.empty()) << c.radius << " " << c.normal.z;
            EXPECT_EQ(drawn, 0u) << c.radius << " " << c.normal.z;
        }
    }
}

TEST(MeasurementRadii, ThreePointsSpanACircleOrNothing)
{
    TestParameters p;
    struct Case {
        MPoint a, b, c;
        bool valid;
        double radius;
    };
    // In the second row the three points are each 10 away from (0, 0, 5), so the circle need not
    // lie at z = 0 or about the origin. Points that span no circle report a radius of 0.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, true, 1.0},
        {{10, 0, 5}, {0, 10, 5}, {0, -10, 5}, true, 10.0},
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, false, 0.0}, // on one line
        {{1, 1, 1}, {1, 1, 1}, {3, 0, 0}, false, 0.0}, // two the same
    };
    for (const Case& c : cases) {
        RPMeasurementPoint a(c.a), b(c.b), third(c.c);
        MMeasurementRadius3Points m(&a, &b, &third, &p);
        EXPECT_EQ(m.IsMeasurable(), c.valid);
        EXPECT_NEAR(m.GetRadius(), c.radius, 1e-9);
        if (!c.valid) {
            RecordingOverlay none;
            m.Draw2D(none, kRadiusPixels, false);
            EXPECT_TRUE(none.calls.empty());
        }
    }
    // The arc runs from the first to the third point through the second, either way round.
    for (double side : {1.0, -1.0}) {
        RPMeasurementPoint a({1, 0, 0}), b({0, side, 0}), c({-1, 0, 0});
        MMeasurementRadius3Points m(&a, &b, &c, &p);
        MMArc arc = m.MainArc();
        // The right half circle sweeps 180 degrees and meets the second point at 90. Run the wrong
        // way round, it would have that point at 270, outside its sweep.
        EXPECT_LT(arc.AngleOf({0, side, 0}), arc.Sweep()) << side;
        EXPECT_FALSE(m.IsFullCircle());
        m.closed = true;
        // The closed flag has to survive the copy. The cast to a reference throws if Clone
        // returned another class, which fails the test.
        std::unique_ptr<MAnnotation> copy(m.Clone());
        EXPECT_TRUE(dynamic_cast<MMeasurementRadius3Points&>(*copy).IsFullCircle());
    }
}

TEST(MeasurementRadii, ASpheresCircleLiesFlatAndItsGripOnTheCentre)
{
    TestParameters p;
    MMSphere sphere;
    sphere.centre = {5, 6, 7};
    sphere.radius = 3;
    RPMeasurementSphere ball(sphere);
    MMeasurementRadiusSphere m(&ball, &p);
    EXPECT_EQ(m.GetNormal(), MPoint(0, 0, 1));
    EXPECT_TRUE(m.IsFullCircle());
    MPoint grip;
    // The sphere has one grip, with index 0; index 1 is refused.
    ASSERT_TRUE(m.GetHandlePosition(0, grip, nullptr));
    EXPECT_EQ(grip, MPoint(5, 6, 7));
    EXPECT_FALSE(m.GetHandlePosition(1, grip, nullptr));
    // The lambda returns the points by value, and the range-for keeps that vector alive for the
    // whole loop. Each point must share the centre's z of 7.
    for (const MPoint& q : [&] {
             std::vector<MPoint> out;
             m.MainArc().Tessellate(out, 0.1);
             return out;
         }())
        EXPECT_NEAR(q.z, 7.0, 1e-9);
}

TEST(MeasurementRadii, DraggingMovesTheLabelPointOnTheCirclePlane)
{
    TestParameters p;
    RPMeasurementArc arc = QuarterArc();
    MMeasurementRadiusArc m(&arc, &p);
    // The drag gives a pixel position, and the measurement stores it as an offset from the centre:
    // (180, 140) less (100, 100) is (80, 40).
    m.DragLabel(180, 140, kRadiusPixels, nullptr);
    EXPECT_EQ(m.GetExtensionVector(), MPoint(80, 40, 0));
    // A new circle standing upright turns the label point with its plane.
    RPMeasurementArc upright(MakeCircle({0, 0, 0}, {1, 0, 0}, 10));
    m.SetExtensionVector({30, 0, 0});
    m.SetHandleState(0);
    // The plane's normal turns from +z to +x, and the offset (30, 0, 0) must turn with it or it
    // would stick out along the new normal. It keeps its length of 30 along z; either sign is
    // accepted.
    m.PrepareFeatureReplacement(&upright);
    const MPoint turned = m.GetExtensionVector();
    EXPECT_NEAR(turned.x, 0.0, 1e-9);
    EXPECT_NEAR(turned.y, 0.0, 1e-9);
    EXPECT_NEAR(std::fabs(turned.z), 30.0, 1e-9) << "square to the new normal";
}

// Reads the children of "M" into the measurement.
struct RadiusElementReader : ISAXPersist {
    explicit RadiusElementReader(MMeasurementRadius& r) : radius(r) {}
    // Returns true even for a tag the measurement does not take, so reading goes on to the end and
    // the test can see in refused which tags were turned down.
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (!radius.HandleTag(tag, reader))
            refused.push_back(tag);
        return true;
    }
    MMeasurementRadius& radius;
    std::vector<std::wstring> refused;
};

TEST(MeasurementRadii, FlagsRoundTripAndStrayPointsStayEmpty)
{
    saxtest::TempDir dir;
    const std::string file = dir.File("r.xml");
    TestParameters p;
    RPMeasurementPoint a({1, 0, 0}), b({0, 1, 0}), c({-1, 0, 0});
    MMeasurementRadius3Points m(&a, &b, &c, &p);
    // These flags differ from a new measurement's values where the test can tell;
    // useExtensionLines stays at its default of true and must come back so.
    m.showAsDiameter = false;
    m.textInsideCircle = m.useShelfForText = true;
    m.closed = true;
    m.SetExtensionVector({1, 2, 3});
    ASSERT_TRUE(saxtest::WriteXml(file, [&](MSAXWriter& w) {
        w.WriteStartTag(L"M");
        // The points are registered before Write, so that the writer knows them when the
        // measurement refers to them.
        for (RPMeasurementPoint* feature : {&a, &b, &c})
            w.RegisterReference(feature);
        m.Write(w);
        return w.WriteEndTag(L"M");
    }));
    // The measurement read back has points of its own, so nothing it answers can come from the
    // objects that were written.
    RPMeasurementPoint a2({1, 0, 0}), b2({0, 1, 0}), c2({-1, 0, 0});
    MMeasurementRadius3Points back(&a2, &b2, &c2, &p);
    RadiusElementReader handler(back);
    saxtest::Root root(L"M", [&](MSAXReader& reader) { reader.PushTagHandler(&handler); });
    MSAXReader reader;
    saxtest::ReadXml(file, root, reader);
    EXPECT_TRUE(handler.refused.empty());
    EXPECT_FALSE(back.showAsDiameter);
    EXPECT_TRUE(back.useExtensionLines);
    EXPECT_TRUE(back.textInsideCircle);
    EXPECT_TRUE(back.useShelfForText);
    EXPECT_TRUE(back.closed);
    EXPECT_EQ(back.GetExtensionVector(), MPoint(1, 2, 3));
    // Nothing was registered on reading: the last point names nothing and stays empty.
    EXPECT_EQ(back.GetCornerStub(), nullptr);
}

TEST(MeasurementRadii, ItemsOfTheThreeKindsOwnTheirDrawingObjects)
{
    RPMeasurementArc arc = QuarterArc();
    RPMeasurementPoint a({1, 0, 0}), b({0, 1, 0}), c({-1, 0, 0});
    struct Case {
        MeasurementKind kind;
        IMeasurementFeature *first, *second, *third;
        const wchar_t* type;
    };
    const Case cases[] = {
        {MeasurementKind::RadiusArc, &arc, nullptr, nullptr, L"MeasurementRadiusArc"},
        {MeasurementKind::Radius3Points, &a, &b, &c, L"MeasurementRadius3Points"},
    };
    // Each item is made from its kind and features, then cloned. The flag and the vector are
    // changed before the clone, so a copy built afresh from the features alone would fail the
    // checks.
    for (const Case& k : cases) {
        EXPECT_TRUE(HasDrawingObject(k.kind));
        std::unique_ptr<RPMeasurement> item(MakeMeasurement(k.kind, k.first, k.second, k.third));
        auto* radius = dynamic_cast<MMeasurementRadius*>(item->GetDrawing());
        // Stops the test here on a missing or different drawing object, since the lines below
        // dereference the pointer.
        ASSERT_NE(radius, nullptr);
        EXPECT_GT(radius->GetValue(), 0.0);
        EXPECT_STREQ(item->GetTypeName(), k.type);
        radius->showAsDiameter = false;
        radius->SetExtensionVector({3, 4, 0});
        std::unique_ptr<RPMeasurement> copy(item->Clone());
        auto* copied = dynamic_cast<MMeasurementRadius*>(copy->GetDrawing());
        ASSERT_NE(copied, nullptr);
        EXPECT_FALSE(copied->showAsDiameter);
        EXPECT_EQ(copied->GetExtensionVector(), MPoint(3, 4, 0));
        EXPECT_EQ(copied->GetValue(), radius->GetValue());
    }
}

} // namespace
