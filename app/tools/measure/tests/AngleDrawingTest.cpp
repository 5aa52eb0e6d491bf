/*
 * Checks angle measurements from their features to the drawn result: which sector is measured,
 * where the corner lies, and what is dragged, drawn, saved and cloned. Two legs through a corner
 * split their plane into sectors, and the extension vector picks the one to measure, its length
 * being the arc's radius. Dragging sets that vector from a pixel position, so the handle state has
 * to be chosen before the drag. Value, leg ends and arc all follow from the same vector, which is
 * why the tests compare them with one another. Overlays and device contexts that record their
 * calls make the drawing checkable without a screen.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include "measure/drawing/MeasurementAngle.h"
#include "measure/features/MeasurementFeatures.h"
#include "measure/tests/DrawingTestSupport.h"
#include "model/scene/tests/SaxTestSupport.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"

namespace {

using namespace Measure;
using drawingtest::RecordingOverlay;
using drawingtest::TestParameters;

// At scale 1 a pixel position equals the model's x and y, so the drags below can be compared
// directly with model coordinates.
const RPCoordinateSystem kAnglePixels(drawingtest::ScaledView(1.0));

// Three point features and the angle at the corner between them.
struct AngleCorner {
    AngleCorner(MPoint a, MPoint corner, MPoint b, bool x = true, bool y = true, bool z = true)
        : from(a), to(b), at(corner), angle(&from, &to, &at, &parameters, x, y, z)
    {
    }
    TestParameters parameters;
    RPMeasurementPoint from, to, at;
    // Declared last because members are built in declaration order and destroyed in reverse: the
    // angle keeps pointers to the parameters and features above, which must exist before it and
    // outlive it.
    MMeasurementAngle3Points angle;
};

RPMeasurementLine AngleLine(MPoint a, MPoint b)
{
    return RPMeasurementLine(MMLine(a, b));
}

// The normal is stored as given; the callers here pass unit vectors along an axis.
RPMeasurementPlane AnglePlane(MPoint q, MPoint n)
{
    MMPlane made;
    made.point = q;
    made.normal = n;
    return RPMeasurementPlane(made);
}

TEST(MeasurementAngles, TheExtensionVectorPicksTheSector)
{
    // The second leg of the 60 degree cases is the unit vector at 60 degrees, (0.5, 0.866).
    const double c60 = 0.5, s60 = std::sqrt(3.0) / 2.0;
    struct Case {
        MPoint a, b, extension;
        double degrees;
    };
    // A vector between the legs or opposite them measures the angle of the legs, one beside them
    // its supplement. With legs at 0 and 60 degrees, (-0.5, 0.87) points to about 120 degrees,
    // between 60 and 180, and gives 120; (-1, -0.5) points to about 207, between 180 and 240, and
    // gives 60 again. Legs on one line span no plane and give 0.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {1000, 0, 0}, 90},         // the default vector
        {{1, 0, 0}, {0, 1, 0}, {-1, 1, 0}, 90},           // a side sector of a right angle
        {{1, 0, 0}, {c60, s60, 0}, {0.9, 0.1, 0}, 60},    // between the legs
        {{1, 0, 0}, {c60, s60, 0}, {-0.5, 0.87, 0}, 120}, // the neighbouring sector
        {{1, 0, 0}, {c60, s60, 0}, {-1, -0.5, 0}, 60},    // the opposite sector
        {{1, 0, 0}, {1, 1, 0}, {1, 0.2, 0}, 45},
        {{1, 0, 0}, {1, 1, 0}, {-1, 0.5, 0}, 135},
        {{1, 0, 0}, {1, 1, 0}, {-1, -0.2, 0}, 45},
        {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}, 0},             // legs along one line
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 0},             // no radius: both ends on the corner
    };
    for (const Case& c : cases) {
        // With the corner at the origin, the two points are also the directions of the legs.
        AngleCorner m(c.a, {0, 0, 0}, c.b);
        m.angle.SetExtensionVector(c.extension);
        EXPECT_NEAR(m.angle.GetValue(), c.degrees, 1e-9) << c.extension.x << ", " << c.extension.y;
    }
    // Legs pointing apart: the reference points lie one unit from the corner.
    AngleCorner apart({3, 0, 0}, {0, 0, 0}, {-5, 0, 0});
    EXPECT_EQ(apart.angle.GetPointFrom(), MPoint(1, 0, 0));
    EXPECT_EQ(apart.angle.GetPointTo(), MPoint(-1, 0, 0));
    // Legs in opposite directions lie on one line as well, so the value is 0 and not 180.
    EXPECT_EQ(apart.angle.GetValue(), 0.0);
}

TEST(MeasurementAngles, AxesThatDoNotCountAreDropped)
{
    struct Case {
        bool x, y, z;
        double degrees;
    };
    // The second leg (1, 0, 1) stands 45 degrees above the first. Without Z it becomes (1, 0, 0)
    // and falls onto the first leg, leaving 0.
    const Case cases[] = {{true, true, true, 45}, {true, true, false, 0}, {true, false, false, 0}};
    for (const Case& c : cases) {
        AngleCorner m({1, 0, 0}, {0, 0, 0}, {1, 0, 1}, c.x, c.y, c.z);
        m.angle.SetExtensionVector({1, 0, 0.2});
        EXPECT_NEAR(m.angle.GetValue(), c.degrees, 1e-9) << c.x << c.y << c.z;
    }
    // With Z off the arc ends stay at the corner's height.
    AngleCorner flat({1, 0, 5}, {0, 0, 0}, {0, 1, 5}, true, true, false);
    // Dropping Z turns the legs (1, 0, 5) and (0, 1, 5) into (1, 0, 0) and (0, 1, 0), hence 90
    // degrees. No vector was set, so the default of length 1000 gives the radius and the first leg
    // ends at x = 1000.
    EXPECT_NEAR(flat.angle.GetValue(), 90.0, 1e-9);
    EXPECT_NEAR(flat.angle.GetFirstLegEnd().z, 0.0, 1e-12);
    EXPECT_NEAR(flat.angle.GetFirstLegEnd().x, 1000.0, 1e-9);
}

TEST(MeasurementAngles, TextsEndInTheDegreeSign)
{
    AngleCorner m({1, 0, 0}, {0, 0, 0}, {1, 1, 0});
    // The vector points to about 11 degrees, between the legs at 0 and 45, so the value is 45 and
    // not its supplement 135.
    m.angle.SetExtensionVector({1, 0.2, 0});
    m.angle.SetLabelTemplate(L"%v");
    EXPECT_EQ(m.angle.GetLabelText(), L"45.00\u00B0");
    EXPECT_EQ(m.angle.GetUpperToleranceText(), L"") << "no tolerance, no sign";
    m.angle.toleranceType = ToleranceType::Bilateral;
    m.angle.upperTolerance = 0.5;
    // The lower tolerance is a positive amount here; the minus sign comes with the text.
    m.angle.lowerTolerance = 0.25;
    EXPECT_EQ(m.angle.GetUpperToleranceText(), L"+ 0.50\u00B0");
    EXPECT_EQ(m.angle.GetLowerToleranceText(), L"- 0.25\u00B0");
}

TEST(MeasurementAngles, KindsFindTheirCorners)
{
    TestParameters p;
    // Lines: crossing, skew (the first line's nearest point) and parallel.
    RPMeasurementLine xAxis = AngleLine({0, 0, 0}, {10, 0, 0});
    // The skew line passes 3 units above the X axis at x = 5. The two never meet, so the corner is
    // taken on the first line, at (5, 0, 0), and the angle still counts as measurable.
    RPMeasurementLine crossing = AngleLine({5, -5, 0}, {5, 5, 0}), skew = AngleLine({5, -5, 3}, {5, 5, 3});
    RPMeasurementLine parallel = AngleLine({0, 2, 0}, {10, 2, 0});
    MMeasurementAngleLineToLine crossed(&xAxis, &crossing, &p, true, true, true);
    EXPECT_EQ(crossed.GetCornerPoint(), MPoint(5, 0, 0));
    EXPECT_NEAR(crossed.GetValue(), 90.0, 1e-9);
    MMeasurementAngleLineToLine skewed(&xAxis, &skew, &p, true, true, true);
    EXPECT_EQ(skewed.GetCornerPoint(), MPoint(5, 0, 0));
    EXPECT_TRUE(skewed.IsMeasurable());
    MMeasurementAngleLineToLine level(&xAxis, &parallel, &p, true, true, true);
    // Parallel lines still answer a corner point, so the point alone does not tell whether there
    // is an angle; IsMeasurable does.
    EXPECT_EQ(level.GetCornerPoint(), MPoint(0, 0, 0));
    EXPECT_FALSE(level.IsMeasurable());

    // A line and a plane: standing on it gives 90 whatever the vector, tilted 45.
    RPMeasurementPlane floor = AnglePlane({0, 0, 2}, {0, 0, 1});
    RPMeasurementLine upright = AngleLine({1, 1, 0}, {1, 1, 5}), tilted = AngleLine({0, 0, 0}, {1, 0, 1});
    RPMeasurementLine along = AngleLine({0, 0, 7}, {1, 0, 7});
    // Seen from a line that stands on the plane, each sector is a right angle, so the vector must
    // not change the value. The corner is where the line x = 1, y = 1 meets the plane z = 2.
    for (const MPoint& w : {MPoint(1000, 0, 0), MPoint(0, 1, 0), MPoint(-1, -1, 3)}) {
        MMeasurementAngleLineToPlane standing(&upright, &floor, &p, true, true, true);
        standing.SetExtensionVector(w);
        EXPECT_NEAR(standing.GetValue(), 90.0, 1e-9) << w.x << ", " << w.y << ", " << w.z;
        EXPECT_EQ(standing.GetCornerPoint(), MPoint(1, 1, 2));
    }
    MMeasurementAngleLineToPlane leaning(&tilted, &floor, &p, true, true, true);
    // The vector rises about 27 degrees, which lies between the floor and the line at 45 degrees
    // and so picks the smaller sector.
    leaning.SetExtensionVector({1, 0, 0.5});
    EXPECT_NEAR(leaning.GetValue(), 45.0, 1e-9);
    EXPECT_TRUE(leaning.IsMeasurable());
    // The line runs at height 7, parallel to the floor at height 2, so they have no common point
    // to serve as a corner.
    EXPECT_FALSE(MMeasurementAngleLineToPlane(&along, &floor, &p, true, true, true).IsMeasurable());
    // A plane picked first still goes to the second stub.
    MMeasurementAngleLineToPlane picked(nullptr, nullptr, &p, true, true, true);
    // The pick order must not matter: the line ends up in the first stub and the plane in the
    // second, although the plane came first and both stubs were empty.
    picked.SetStubAnywhere(&floor);
    picked.SetStubAnywhere(&tilted);
    EXPECT_EQ(picked.GetStubFrom(), static_cast<IMeasurementStub*>(&tilted));
    EXPECT_EQ(picked.GetStubTo(), static_cast<IMeasurementStub*>(&floor));

    // Planes: perpendicular ones give 90; the corner slides along their intersection line.
    RPMeasurementPlane wall = AnglePlane({3, 0, 0}, {1, 0, 0}), lid = AnglePlane({0, 0, 9}, {0, 0, 1});
    MMeasurementAnglePlaneToPlane corner(&wall, &floor, &p, true, true, true);
    EXPECT_NEAR(corner.GetValue(), 90.0, 1e-9);
    EXPECT_TRUE(corner.IsMeasurable());
    // State 3 makes the drag move the corner instead of the arc. The planes x = 3 and z = 2 meet
    // in a line along Y, so of the cursor position (7, 4) only the 4 has an effect and the corner
    // becomes (3, 4, 2).
    corner.SetHandleState(3);
    corner.DragLabel(7, 4, kAnglePixels, nullptr);
    EXPECT_NEAR(corner.GetCornerPoint().x, 3.0, 1e-9);
    EXPECT_NEAR(corner.GetCornerPoint().y, 4.0, 1e-9);
    EXPECT_NEAR(corner.GetCornerPoint().z, 2.0, 1e-9);
    EXPECT_FALSE(MMeasurementAnglePlaneToPlane(&floor, &lid, &p, true, true, true).IsMeasurable());
}

TEST(MeasurementAngles, DraggingTheArcSetsRadiusAndSector)
{
    AngleCorner m({1, 0, 0}, {0, 0, 0}, {1, 1, 0});
    // State 2 makes the drag move the arc; the cursor's offset from the corner becomes the
    // extension vector.
    m.angle.SetHandleState(2);
    m.angle.DragLabel(-30, 40, kAnglePixels, nullptr);
    EXPECT_EQ(m.angle.GetExtensionVector(), MPoint(-30, 40, 0));
    // The cursor points to about 127 degrees, between the second leg at 45 and the backward
    // extension of the first at 180, which measures 135. Its distance is the root of 30² + 40²,
    // 50, and the first leg's end moves to the far side of the corner, at x = -50.
    EXPECT_NEAR(m.angle.GetValue(), 135.0, 1e-9);
    EXPECT_NEAR(m.angle.GetFirstLegEnd().x, -50.0, 1e-9) << "the radius follows the cursor";
    // From a zero vector the legs still give the plane to drag on.
    m.angle.SetExtensionVector({0, 0, 0});
    m.angle.DragLabel(10, 2, kAnglePixels, nullptr);
    EXPECT_EQ(m.angle.GetExtensionVector(), MPoint(10, 2, 0));
    EXPECT_NEAR(m.angle.GetValue(), 45.0, 1e-9);
}

TEST(MeasurementAngles, ArcLegsAndArrowsOnTheOverlay)
{
    // Legs to the left and up the screen from the corner (100, 100); radius 50 sqrt 2.
    AngleCorner m({1, 100, 0}, {100, 100, 0}, {100, 0, 0});
    m.angle.SetExtensionVector({-50, -50, 0});
    // Without the label, the overlay's lines are those of the arc and the legs, which the counts
    // below rely on.
    m.angle.labelHidden = true;
    RecordingOverlay overlay;
    m.angle.Draw2D(overlay, kAnglePixels, false);
    const std::vector<drawingtest::OverlayCall> lines = overlay.Of("Line");
    // A quarter arc at tolerance 10 takes two segments, then the two legs.
    ASSERT_EQ(lines.size(), 4u);
    // The radius is about 70.7, so 100 - r is 29.3 and is cut to pixel 29: the arc runs from (29,
    // 100) to (100, 29).
    const double r = std::sqrt(5000.0);
    EXPECT_EQ(lines[0].points[0].x, LONG(100 - r));
    EXPECT_EQ(lines[0].points[0].y, 100);
    EXPECT_EQ(lines[1].points[1].x, 100);
    EXPECT_EQ(lines[1].points[1].y, LONG(100 - r));
    // The middle point of the arc is stored in whole pixels, so its distance from the corner can
    // be off by a little more than one pixel.
    EXPECT_NEAR(std::hypot(lines[0].points[1].x - 100.0, lines[0].points[1].y - 100.0), r, 1.5) << "on the circle";
    for (size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(lines[i].points[0].x, 100) << "legs start at the corner";
        EXPECT_EQ(lines[i].points[0].y, 100);
    }
    EXPECT_EQ(overlay.Of("Triangle").size(), 2u) << "two arrowheads";
    // While a feature is being picked nothing is drawn.
    for (int32_t state : {0, 1, 4}) {
        RecordingOverlay none;
        m.angle.SetHandleState(state);
        m.angle.Draw2D(none, kAnglePixels, false);
        EXPECT_TRUE(none.calls.empty()) << state;
    }
    // A zero vector: an arc of one segment on the corner.
    m.angle.SetExtensionVector({0, 0, 0});
    const std::vector<MPoint> arc = m.angle.ArcPoints(m.angle.GetFirstLegEnd(), m.angle.GetSecondLegEnd(),
                                                      m.angle.GetCornerPoint(nullptr), kAnglePixels);
    ASSERT_EQ(arc.size(), 2u);
    EXPECT_EQ(arc[0], MPoint(100, 100, 0));
    EXPECT_EQ(m.angle.GetValue(), 0.0);
}

// The arc stands between its legs, in the sector the pointer chose: every point of it lies
// inside the measured angle, for angles below and above a right angle, with the legs picked
// in either order, and with the pointer on the far side of the corner (where the legs'
// other angle, the reflex one, lies).
TEST(MeasurementAngles, TheArcLiesInsideTheMeasuredAngle)
{
    // Rounding can push the cosine of two parallel vectors slightly beyond 1, where acos gives no
    // number; the clamp prevents that. Neither vector may have zero length.
    const auto angleBetween = [](const MPoint& u, const MPoint& v) {
        const double k = (u.x * v.x + u.y * v.y + u.z * v.z) /
                         (std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z) * std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
        return std::acos(std::clamp(k, -1.0, 1.0)) * 180.0 / M_PI;
    };
    // Directions are measured around the corner (100, 100), starting from the leg at 0 degrees.
    const auto at = [](double degrees, double r) {
        const double a = degrees * M_PI / 180.0;
        return MPoint(100.0 + r * std::cos(a), 100.0 + r * std::sin(a), 0.0);
    };
    // The screen's y runs down: a view that mirrors the model must keep the arc inside too.
    MMTransformMatrix mirrored = drawingtest::ScaledView(1.0);
    mirrored.SetScale(1.0, -1.0, 1.0);
    const RPCoordinateSystem screen(mirrored);
    MPoint up;
    screen.TransformPoint(up, MPoint(0, 1, 0), nullptr);
    // Confirms that this view really turns the model upside down; otherwise the second view would
    // repeat the first one and prove nothing.
    ASSERT_EQ(up, MPoint(0, -1, 0));
    for (const RPCoordinateSystem* view : {&kAnglePixels, &screen})
    for (const double legs : {35.0, 80.0, 100.0, 150.0}) {
        for (const bool swapped : {false, true}) {
            // The pointer's direction: inside the legs, beside each leg, and opposite the corner.
            for (const double pointer : {legs / 2.0, legs + (180.0 - legs) / 2.0, -(180.0 - legs) / 2.0,
                                         180.0 + legs / 2.0}) {
                const MPoint a = at(0.0, 40.0), b = at(legs, 70.0);
                AngleCorner m(swapped ? b : a, {100, 100, 0}, swapped ? a : b);
                m.angle.SetHandleState(2);
                // The pointer in the view's pixels.
                MPoint p;
                // DragLabel takes pixels, so the pointer goes through the same view first. The
                // corner and leg ends are then asked for in that view too, as the checks mix them
                // with the pointer.
                view->TransformPoint(p, at(pointer, 60.0), nullptr);
                m.angle.DragLabel(p.x, p.y, *view, nullptr);
                const MPoint c = m.angle.GetCornerPoint(view);
                const MPoint e1 = m.angle.GetFirstLegEnd(view), e2 = m.angle.GetSecondLegEnd(view);
                const double measured = m.angle.GetValue();
                SCOPED_TRACE(testing::Message() << legs << " deg, swapped " << swapped << ", pointer at " << pointer
                                                << (view == &screen ? ", mirrored view" : ""));
                EXPECT_NEAR(angleBetween(e1 - c, e2 - c), measured, 1e-6) << "the legs span the value shown";
                // The two partial angles add up to the measured one only if the pointer lies
                // between the leg ends. With legs 80 apart and the pointer at 220, the ends must
                // move to 180 and 260, giving 40 + 40 = 80; ends left at 0 and 80 would give 140 +
                // 140.
                EXPECT_NEAR(angleBetween(e1 - c, p - c) + angleBetween(p - c, e2 - c), measured, 1e-6)
                    << "the pointer lies in the measured sector";
                const std::vector<MPoint> arc =
                    m.angle.ArcPoints(m.angle.GetFirstLegEnd(), m.angle.GetSecondLegEnd(),
                                      m.angle.GetCornerPoint(nullptr), *view);
                ASSERT_GE(arc.size(), 2u);
                EXPECT_NEAR(std::hypot(arc.front().x - e1.x, arc.front().y - e1.y), 0.0, 1e-6);
                EXPECT_NEAR(std::hypot(arc.back().x - e2.x, arc.back().y - e2.y), 0.0, 1e-6);
                for (const MPoint& q : arc) {
                    EXPECT_NEAR(std::hypot(q.x - c.x, q.y - c.y), 60.0, 1e-6) << "on the circle of the pointer";
                    EXPECT_NEAR(angleBetween(e1 - c, q - c) + angleBetween(q - c, e2 - c), measured, 1e-6)
                        << "between the legs";
                }
            }
        }
    }
}

TEST(MeasurementAngles, ArcOnADeviceContextAndArrowStyleNone)
{
    AngleCorner m({1, 100, 0}, {100, 100, 0}, {100, 0, 0});
    m.angle.SetExtensionVector({-50, -50, 0});
    m.angle.labelHidden = true;
    // The angle holds a pointer to these parameters, so a style set after its construction still
    // takes effect.
    m.parameters.style = 3;
    HDC dc = hvn::win::CreateRecordingDC(400, 300);
    m.angle.DrawDC(dc, kAnglePixels, false);
    size_t lines = 0, polygons = 0;
    // The recorded calls have to be read before the device context is deleted.
    for (const auto& record : hvn::win::RecordedPrimitives(dc)) {
        lines += record.op == "LineTo";
        polygons += record.op == "Polygon";
    }
    DeleteDC(dc);
    EXPECT_EQ(lines, 4u) << "two arc segments and two legs";
    EXPECT_EQ(polygons, 0u) << "style 3 draws no arrowheads";
}

// Reads the children of "M" into the angle; the tags it refused.
struct AngleElementReader : ISAXPersist {
    explicit AngleElementReader(MMeasurementAngle& a) : angle(a) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (!angle.HandleTag(tag, reader))
            refused.push_back(tag);
        return true;
    }
    MMeasurementAngle& angle;
    std::vector<std::wstring> refused;
};

std::vector<std::wstring> AngleRead(const std::string& file, MMeasurementAngle& into)
{
    AngleElementReader handler(into);
    // The handler takes over once the reader is inside M. The reader gets its address, so it is
    // declared first and stays alive until the file has been read.
    saxtest::Root root(L"M", [&](MSAXReader& reader) { reader.PushTagHandler(&handler); });
    MSAXReader reader;
    saxtest::ReadXml(file, root, reader);
    return handler.refused;
}

TEST(MeasurementAngles, ElementsRoundTripAndStrayCornersStayEmpty)
{
    saxtest::TempDir dir;
    const std::string file = dir.File("a.xml");
    TestParameters p;
    RPMeasurementPlane wall = AnglePlane({3, 0, 0}, {1, 0, 0}), floor = AnglePlane({0, 0, 2}, {0, 0, 1});
    MMeasurementAnglePlaneToPlane planes(&wall, &floor, &p, true, true, true);
    planes.SetExtensionVector({1, 2, 3});
    planes.SetStoredCorner({3, 5, 2});
    ASSERT_TRUE(saxtest::WriteXml(file, [&](MSAXWriter& w) {
        w.WriteStartTag(L"M");
        // The planes are only registered, not written, so the file can refer to them without
        // containing them.
        w.RegisterReference(&wall);
        w.RegisterReference(&floor);
        planes.Write(w);
        // An element that does not belong to the angle follows its own elements; it must come back
        // as refused and not be swallowed.
        w.WriteStartTag(L"Other");
        w.WriteEndTag(L"Other");
        return w.WriteEndTag(L"M");
    }));
    MMeasurementAnglePlaneToPlane back(nullptr, nullptr, &p, true, true, true);
    const std::vector<std::wstring> refused = AngleRead(file, back);
    EXPECT_EQ(back.GetExtensionVector(), MPoint(1, 2, 3));
    EXPECT_EQ(back.GetStoredCorner(), MPoint(3, 5, 2));
    EXPECT_NE(std::find(refused.begin(), refused.end(), L"Other"), refused.end());
    // The three-point kind writes its corner as a reference; one that names nothing stays empty.
    AngleCorner m({1, 0, 0}, {0, 0, 0}, {0, 1, 0});
    ASSERT_TRUE(saxtest::WriteXml(file, [&](MSAXWriter& w) {
        w.WriteStartTag(L"M");
        for (RPMeasurementPoint* feature : {&m.from, &m.to, &m.at})
            w.RegisterReference(feature);
        m.angle.Write(w);
        return w.WriteEndTag(L"M");
    }));
    // The reference must be in the file. Otherwise the empty corner checked below could also come
    // from an element that was never written.
    EXPECT_NE(saxtest::ReadText(file).find("StubCorner"), std::string::npos);
    AngleCorner read({1, 0, 0}, {0, 0, 0}, {0, 1, 0});
    // A value unlike the written one shows that reading replaces it: the saved angle still had its
    // default vector (1000, 0, 0). The corner stub set by the constructor must likewise be gone,
    // as the file's reference finds no feature.
    read.angle.SetExtensionVector({5, 5, 5});
    AngleRead(file, read.angle);
    EXPECT_EQ(read.angle.GetCornerStub(), nullptr);
    EXPECT_EQ(read.angle.GetExtensionVector(), MPoint(1000, 0, 0));
}

TEST(MeasurementAngles, ClonesCarryTheCorner)
{
    AngleCorner m({1, 0, 0}, {2, 2, 0}, {0, 1, 0});
    // The caller owns the clone. It comes back as the base class, so the cast also proves that the
    // three-point kind was kept.
    std::unique_ptr<MAnnotation> copy(m.angle.Clone());
    auto* angle = dynamic_cast<MMeasurementAngle3Points*>(copy.get());
    ASSERT_NE(angle, nullptr);
    ASSERT_NE(angle->GetCornerStub(), nullptr);
    // A corner shared with the source would tie the clone to the source's lifetime and let changes
    // to one show in the other.
    EXPECT_NE(angle->GetCornerStub(), static_cast<IMeasurementStub*>(&m.at)) << "a clone of its own";
    EXPECT_EQ(angle->GetCornerPoint(), MPoint(2, 2, 0));
    MPoint grip;
    // Without a view the grip is answered in model coordinates, so it equals the corner. This kind
    // has its corner grip at index 4 and none at 3.
    EXPECT_TRUE(angle->GetHandlePosition(4, grip, nullptr));
    EXPECT_EQ(grip, MPoint(2, 2, 0)) << "the corner's grip";
    EXPECT_FALSE(angle->GetHandlePosition(3, grip, nullptr));
    MMeasurementAngle3Points shared;
    // Sharing copies the pointer only, so the source's corner feature must outlive the angle that
    // received it.
    shared.CopyAngleData(m.angle, StubCopy::Share);
    EXPECT_EQ(shared.GetCornerStub(), static_cast<IMeasurementStub*>(&m.at));
}

} // namespace
