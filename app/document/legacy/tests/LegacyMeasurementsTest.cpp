/*
 * Checks the legacy measurement model on its own: reading features from XML, transforming them,
 * their binary form, and the naming, labelling, ownership and cloning of measurements. The tests
 * that fill the database use the process-wide one from Old::GetLegacyMeasureDatabase, whose items
 * and name counter would outlive a test, so they reset the model before adding to it. They also
 * create a Preferences object first, because label formats and text alignment depend on
 * preferences.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/legacy/model/LegacyFeatures.h"
#include "document/legacy/model/LegacyMeasurements.h"
#include "document/legacy/tests/LegacyTestSupport.h"
#include "kernel/geometry/transforms/MMTransform.h"

using namespace legacytest;

namespace {

// Parses `body` and forwards what is read to the feature. `tag` names the root element of `body`,
// so the two have to agree.
void ReadFeature(const wchar_t* tag, const std::string& body, Old::IMeasurementFeature& feature)
{
    Forwarder<Old::IMeasurementFeature> handler(feature);
    ReadInto(tag, body, handler);
}

} // namespace

TEST(LegacyFeatures, ArcNormalisesPlaneKeepsAndPointsGoOntoTheCircle)
{
    Old::RPMeasurementArc arc;
    ReadFeature(L"Arc3D",
             "<Arc3D><Center>10 0 0</Center><Normal>0 0 2</Normal><Radius>5</Radius>"
             "<Begin>20 0 7</Begin><End>10 -3 1</End></Arc3D>",
             arc);
    // The normal is brought to length 1. Begin lies at (10, 0, 7) from the centre; without its
    // part along the normal it is (10, 0, 0), and at radius 5 that gives x = 15 and z = 0. End
    // goes the same way from (0, -3, 1) to y = -5.
    EXPECT_DOUBLE_EQ(arc.normal[2], 1.0);
    EXPECT_DOUBLE_EQ(arc.begin[0], 15.0);
    EXPECT_DOUBLE_EQ(arc.begin[2], 0.0);
    EXPECT_DOUBLE_EQ(arc.end[1], -5.0);
    EXPECT_FALSE(arc.IsFullCircle());
    Old::RPMeasurementPlane plane;
    ReadFeature(L"Plane3D", "<Plane3D><Normal>0 0 2</Normal></Plane3D>", plane);
    // A plane keeps the length of its normal as read, unlike the arc above.
    EXPECT_DOUBLE_EQ(plane.normal[2], 2.0);
    // An empty radius is not read; a zero normal puts the points on the centre.
    Old::RPMeasurementSphere sphere;
    ReadFeature(L"Sphere", "<Sphere><Radius></Radius></Sphere>", sphere);
    EXPECT_EQ(sphere.radius, 0.0);
    Old::RPMeasurementArc flat;
    ReadFeature(L"Arc3D", "<Arc3D><Center>1 2 3</Center><Radius>5</Radius><Begin>9 9 9</Begin></Arc3D>", flat);
    EXPECT_DOUBLE_EQ(flat.begin[0], 1.0);
    EXPECT_DOUBLE_EQ(flat.begin[2], 3.0);
}

TEST(LegacyFeatures, ScalingKeepsRadiusUnlessUniform)
{
    const struct {
        double factors[3];
        double radius;
        double centreZ;
    } cases[] = {{{2, 2, 2}, 10, 6}, {{2, 2, 1}, 5, 3}};
    // The centre is scaled axis by axis in both rows. The radius follows only when the three
    // factors agree: 5 becomes 10 under (2, 2, 2) but stays 5 under (2, 2, 1).
    for (const auto& c : cases) {
        Old::RPMeasurementSphere sphere;
        sphere.center[0] = 1;
        sphere.center[2] = 3;
        sphere.radius = 5;
        Old::FeatureTransform t;
        t.op = '*';
        std::copy(std::begin(c.factors), std::end(c.factors), std::begin(t.factors));
        sphere.Transform(t);
        EXPECT_DOUBLE_EQ(sphere.radius, c.radius);
        EXPECT_DOUBLE_EQ(sphere.center[0], 2);
        EXPECT_DOUBLE_EQ(sphere.center[2], c.centreZ);
    }
    // A mirrored arc stays on its circle and its normal turns.
    Old::RPMeasurementArc arc;
    arc.normal[2] = 1;
    arc.radius = 2;
    arc.begin[0] = 2;
    Old::FeatureTransform mirror;
    // With '+' the transform mirrors at the plane where the given axis has the value `position`.
    // At z = 5 a point with z = 0 goes to 2 * 5 - 0 = 10, and the normal changes its sign.
    mirror.op = '+';
    mirror.axis = 2;
    mirror.position = 5;
    arc.Transform(mirror);
    EXPECT_DOUBLE_EQ(arc.center[2], 10);
    EXPECT_DOUBLE_EQ(arc.normal[2], -1);
    EXPECT_DOUBLE_EQ(arc.begin[2], 10);
}

TEST(LegacyFeatures, BinaryFormEqualityAndPickRecords)
{
    Old::RPMeasurementCylinder a;
    a.point2[2] = 10;
    a.radius = 3;
    std::vector<uint8_t> bytes;
    a.WriteBinary(bytes);
    // Two points of three doubles and the radius make seven values of eight bytes, 56 in all.
    EXPECT_EQ(bytes.size(), 7u * 8u);
    Old::RPMeasurementCylinder b;
    size_t offset = 0;
    ASSERT_TRUE(b.ReadBinary(bytes, offset));
    EXPECT_TRUE(a.IsEqual(b));
    Old::RPMeasurementSphere other;
    EXPECT_FALSE(a.IsEqual(other));
    // A short buffer changes nothing.
    bytes.resize(20);
    offset = 0;
    Old::RPMeasurementCylinder c;
    EXPECT_FALSE(c.ReadBinary(bytes, offset));
    EXPECT_EQ(c.radius, 0.0);
    Old::FeaturePickRecord pick;
    a.FillPickRecord(pick);
    EXPECT_EQ(pick.kind, Old::FeaturePickRecord::Cylinder);
    EXPECT_EQ(pick.value, 3);
    double surface[3];
    a.SurfacePoint(surface);
    // The axis runs along z through the origin, so the distance in x and y must equal the radius.
    // The point lies at the height of the first end, z = 0.
    EXPECT_NEAR(std::hypot(surface[0], surface[1]), 3.0, 1e-12);
    EXPECT_DOUBLE_EQ(surface[2], 0.0);
}

TEST(LegacyFeatures, GeometryUnderATransform)
{
    Old::RPMeasurementCylinder cylinder;
    cylinder.point1[0] = 1;
    cylinder.point2[0] = 1;
    cylinder.point2[2] = 4;
    MMTransformMatrix shift;
    shift.SetTranslation(MMPoint3d<double>(10, 0, 0));
    double p[3], axis[3];
    // The second end moves from x = 1 to 11. The axis is the difference of the two ends, (0, 0,
    // 4), and a translation cancels out of it.
    cylinder.GetPoint2(p, &shift);
    cylinder.GetAxis(axis, &shift);
    // Points move, directions do not.
    EXPECT_DOUBLE_EQ(p[0], 11);
    EXPECT_DOUBLE_EQ(p[2], 4);
    EXPECT_DOUBLE_EQ(axis[0], 0);
    EXPECT_DOUBLE_EQ(axis[2], 4);
    // Without a matrix the stored coordinates come back, which also shows that the calls above did
    // not change the cylinder.
    cylinder.GetPoint2(p);
    EXPECT_DOUBLE_EQ(p[0], 1);
}

TEST(LegacyMeasureDatabase, LetterNames)
{
    // The names count like spreadsheet columns, with no letter for zero: 26 one-letter names fill
    // 0 to 25 and 676 two-letter names fill 26 to 701, so 702 is the first with three.
    const struct {
        uint32_t n;
        const wchar_t* name;
    } cases[] = {{0, L"A"}, {25, L"Z"}, {26, L"AA"}, {27, L"AB"}, {52, L"BA"}, {701, L"ZZ"}, {702, L"AAA"}};
    for (const auto& c : cases)
        EXPECT_EQ(Old::RPMeasureDatabase::LetterName(c.n), c.name) << c.n;
}

TEST(LegacyMeasureDatabase, NamingSkipsTextsAndAttachments)
{
    Preferences prefs;
    Old::ResetLegacyModel();
    Old::RPMeasureDatabase& db = Old::GetLegacyMeasureDatabase();
    db.Add(new Old::RPAnnotationText());
    db.Add(new Old::RPAnnotationAttachment(POINT{0, 0}, std::wstring()));
    // 27 distances take the letters 0 to 26. They follow the text and the attachment, so A is at
    // index 2 and AA at index 28.
    for (int i = 0; i < 27; ++i)
        db.Add(Old::CreateLegacyMeasurement(L"MeasurementDistancePointToPoint"));
    ASSERT_EQ(db.GetMeasurements().size(), 29u);
    EXPECT_EQ(db.GetMeasurements()[0]->annotation->name, L"");
    EXPECT_EQ(db.GetMeasurements()[1]->annotation->name, L"");
    EXPECT_EQ(db.GetMeasurements()[2]->annotation->name, L"A");
    EXPECT_EQ(db.GetMeasurements()[28]->annotation->name, L"AA");
    bool present = false;
    EXPECT_TRUE(db.GetMeasurements()[28]->presence.GetValue(Old::CurrentLegacySceneId(), present));
    EXPECT_TRUE(present);
    // Text alignment from the preference.
    EXPECT_EQ(static_cast<Old::MAnnotationText&>(*db.GetMeasurements()[0]->annotation).textAlignment, 4);
    db.Clear();
    // The second call meets an empty database and must cope with it. The counter has to be back at
    // 0, so that naming starts again at A.
    db.Clear();
    EXPECT_TRUE(db.GetMeasurements().empty());
    EXPECT_EQ(Old::RPMeasureDatabase::NameCounter(), 0u);
}

TEST(LegacyMeasureDatabase, LabelFormats)
{
    Preferences prefs;
    // show_label wins over xyz_distances, as the first row has both on and gives "%l". The
    // coordinate lines depend on the kind of measurement: the angle stays at "%v" even with
    // xyz_distances on.
    const struct {
        bool showLabel, xyz;
        const wchar_t* element;
        const wchar_t* format;
    } cases[] = {
        {true, true, L"MeasurementDistancePointToPoint", L"%l"},
        {false, true, L"MeasurementDistancePointToPoint", L"D = %v\nDx = %x\nDy = %y\nDz = %z"},
        {false, true, L"MeasurementRadiusArc", L"R %v\nCx: %x\nCy: %y\nCz: %z"},
        {false, true, L"MeasurementAngle3Points", L"%v"},
        {false, false, L"MeasurementDistanceLineToPlane", L"%v"},
    };
    for (const auto& c : cases) {
        Old::ResetLegacyModel();
        // The preferences are set before the measurement is created and added, so that its label
        // format is made under them.
        prefs.Set(Old::kMeasurements, L"show_label", c.showLabel);
        prefs.Set(Old::kMeasurements, L"xyz_distances", c.xyz);
        Old::RPMeasurement* m = Old::CreateLegacyMeasurement(c.element);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(std::wstring(m->GetTypeName()), c.element);
        Old::GetLegacyMeasureDatabase().Add(m);
        EXPECT_EQ(m->annotation->labelFormat, c.format) << c.element;
    }
    // An unknown element name gives null, so callers have to check the result before adding it.
    EXPECT_EQ(Old::CreateLegacyMeasurement(L"MeasurementNothing"), nullptr);
    Old::ResetLegacyModel();
}

TEST(LegacyMeasureDatabase, SharedFeaturesAreFreedOnce)
{
    Preferences prefs;
    Old::ResetLegacyModel();
    Old::RPMeasureDatabase& db = Old::GetLegacyMeasureDatabase();
    auto* shared = new Old::RPMeasurementPoint();
    auto* own = new Old::RPMeasurementPoint();
    db.AddFeature(shared);
    db.AddFeature(own);
    Old::RPMeasurement* first = Old::CreateLegacyMeasurement(L"MeasurementDistancePointToPoint");
    Old::RPMeasurement* second = Old::CreateLegacyMeasurement(L"MeasurementDistancePointToPoint");
    first->annotation->features = {shared, own};
    second->annotation->features = {shared};
    db.Add(first);
    db.Add(second);
    // Removing the first measurement takes both of its features along, including the one that the
    // second still uses. The second stays in the database, but its list must lose the pointer, or
    // it would point at freed memory.
    db.Remove(0);
    EXPECT_TRUE(db.GetFeatures().empty());
    ASSERT_EQ(db.GetMeasurements().size(), 1u);
    EXPECT_TRUE(db.GetMeasurements()[0]->annotation->features.empty());
    // The clear after it frees nothing twice (the sanitizer would tell).
    db.Clear();
    EXPECT_TRUE(db.GetMeasurements().empty());
}

TEST(LegacyMeasurements, ClonesCopyTheirValues)
{
    // This measurement is never added to a database, so the test owns it and deletes it at the
    // end. The clone is a separate object with its own annotation.
    Old::RPMeasurement* m = Old::CreateLegacyMeasurement(L"MeasurementRadiusSphere");
    auto& older = static_cast<Old::MMeasurement&>(*m->annotation);
    older.value = 12;
    // Point 0, coordinate 1: set so that the clone is checked for its points as well as for its
    // value and flag.
    older.points[0][1] = 3;
    m->SetFlag(5);
    std::unique_ptr<Old::RPMeasurement> clone(m->Clone());
    EXPECT_NE(clone->annotation.get(), m->annotation.get());
    Old::MeasurementResult r;
    clone->FillResultRecord(r);
    EXPECT_EQ(r.kind, Old::MeasurementResult::Radius);
    EXPECT_EQ(r.value, 12);
    EXPECT_EQ(r.points[0][1], 3);
    EXPECT_EQ(clone->GetFlag(), 5);
    EXPECT_STREQ(clone->GetTypeName(), L"MeasurementRadiusSphere");
    delete m;
    // A text without a font takes the annotation parameters' font.
    Old::RPAnnotationText text;
    std::unique_ptr<Old::RPMeasurement> textClone(text.Clone());
    auto* t = static_cast<Old::RPAnnotationText*>(textClone.get());
    ASSERT_TRUE(t->font);
    EXPECT_EQ(std::wstring(t->font->GetLogFont().lfFaceName), Old::AnnotationParameters().font.GetLogFont().lfFaceName);
    EXPECT_EQ(t->font->GetSize(), Old::AnnotationParameters().font.GetSize());
    // The text was never added to a database, and cloning it must not change that.
    EXPECT_TRUE(text.IsDetached());
}
