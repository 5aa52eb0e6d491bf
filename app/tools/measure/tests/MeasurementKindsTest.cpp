// The item kinds by their type names, the features by theirs, and what angle and radius
// kinds keep through a clone and an undo record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/files/MFileMemory.h"
#include "measure/drawing/MeasurementAngle.h"
#include "measure/drawing/MeasurementDistance.h"
#include "measure/drawing/MeasurementRadius.h"
#include "measure/items/AnnotationTextItem.h"
#include "measure/items/MeasurementKinds.h"
#include "measure/parameters/ParameterSets.h"
#include "measure/persist/MeasurementSax.h"
#include "model/scene/database/Database.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

using namespace Measure;

// One row of the table below. Where `made` is false the factory must return null and the rest of
// the row is not read; `angle` is compared only for items that get as far as the drawing object
// checks.
struct NamedKind {
    const wchar_t* name;
    bool made; // whether an item is made from the name
    bool angle;
};

// Each name goes through the factory, and the item then takes one of three ways: a text is checked
// through its text object, a kind without a drawing object only by its type name and empty screen
// points, and the others through their drawing. A new kind needs a row here and has to fit one of
// these ways.
TEST(MeasurementKinds, TypeNamesMakeTheirKindsExactly)
{
    const NamedKind cases[] = {
        {L"MeasurementDistanceLineToLine", true, false},
        {L"MeasurementDistanceLineToPlane", true, false},
        {L"MeasurementDistancePlaneToPlane", true, false},
        {L"MeasurementDistancePointToLine", true, false},
        {L"MeasurementDistancePointToPlane", true, false},
        {L"MeasurementDistancePointToPoint", true, false},
        {L"MeasurementAngle3Points", true, true},
        {L"MeasurementAngleLineToLine", true, true},
        {L"MeasurementAngleLineToPlane", true, true},
        {L"MeasurementAnglePlaneToPlane", true, true},
        // Screen annotations keep their values on the item.
        {L"AnnotationDrawingRectangle", true, false},
        {L"AnnotationDrawingEllipse", true, false},
        {L"AnnotationDrawingFreehand", true, false},
        {L"AnnotationAttachment", true, false},
        {L"MeasurementRadiusArc", true, false},
        {L"MeasurementRadiusSphere", true, false},
        {L"MeasurementRadius3Points", true, false},
        // Texts read into their text object.
        {L"AnnotationText", true, false},
        {L"MeasurementDistanceBBox", true, false},
        {L"MeasurementDistanceCaliperArcToArc", true, false},
        {L"MeasurementDistanceCaliperArcToLine", true, false},
        // Letter case and whole names count.
        {L"measurementdistancepointtopoint", false, false},
        {L"MeasurementDistancePointToPoin", false, false},
        {L"MeasurementDistancePointToPointX", false, false},
        {L"", false, false},
        {L"Measurement", false, false},
    };
    for (const NamedKind& c : cases) {
        // The item is put into no data set, so the unique_ptr owns it and frees it at the end of
        // each round.
        std::unique_ptr<RPMeasurement> item = CreateMeasurementByTypeName(c.name);
        ASSERT_EQ(item != nullptr, c.made) << testing::PrintToString(std::wstring(c.name));
        if (!item)
            continue;
        // The class decides here, not the kind, and the branch leaves before the type name check.
        // A row whose item is an RPAnnotationText is therefore not compared with the name it was
        // made from.
        if (auto* text = dynamic_cast<RPAnnotationText*>(item.get())) {
            ASSERT_NE(text->GetText(), nullptr) << "the text object is there before any element";
            // Compares addresses: the text has to point at the one shared annotation set, and an
            // equal copy of it would fail.
            EXPECT_EQ(text->GetText()->GetParameters(), &RPParametersAnnotations::Shared());
            EXPECT_EQ(text->GetText()->GetStubFrom(), nullptr);
            continue;
        }
        // Closes the circle from name to kind and back to name, so two names that gave the same
        // kind would fail in one of their rows.
        EXPECT_EQ(std::wstring(MeasurementTypeName(item->kind)), c.name);
        if (!HasDrawingObject(item->kind)) {
            EXPECT_TRUE(item->screenPoints.empty());
            continue;
        }
        EXPECT_EQ(std::wstring(item->GetTypeName()), c.name);
        ASSERT_NE(item->GetDrawing(), nullptr);
        EXPECT_EQ(item->GetDrawing()->GetStubFrom(), nullptr);
        // Whatever kind reaches this line is expected to hold the shared distance parameters, not
        // only the distances themselves.
        EXPECT_EQ(item->GetDrawing()->GetParameters(), &RPParametersMeasurementDistance::Shared());
        const auto* m = dynamic_cast<const MMeasurement*>(item->GetDrawing());
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->useX && m->useY && m->useZ) << "the component flags start set";
        // Works both ways: a row marked as an angle must have an angle drawing, and an unmarked
        // one must not.
        EXPECT_EQ(dynamic_cast<const MMeasurementAngle*>(m) != nullptr, c.angle);
    }
}

TEST(MeasurementKinds, FeatureTypeNamesMakeTheirFeaturesExactly)
{
    const struct {
        const wchar_t* name;
        bool made;
        // Read only when `made` is true; the Point in the last four rows just fills the column.
        FeatureKind kind;
    } cases[] = {
        {L"Point3D", true, FeatureKind::Point},     {L"Line3D", true, FeatureKind::Line},
        {L"Plane3D", true, FeatureKind::Plane},     {L"Arc3D", true, FeatureKind::Arc},
        {L"Cylinder", true, FeatureKind::Cylinder}, {L"Sphere", true, FeatureKind::Sphere},
        {L"BBoxFeature", true, FeatureKind::BoundingBox},
        {L"point3d", false, FeatureKind::Point},    {L"SPHERE", false, FeatureKind::Point},
        {L"BoundingBox", false, FeatureKind::Point}, {L"", false, FeatureKind::Point},
    };
    for (const auto& c : cases) {
        std::unique_ptr<IMeasurementFeature> feature = CreateFeatureByTypeName(c.name);
        ASSERT_EQ(feature != nullptr, c.made) << testing::PrintToString(std::wstring(c.name));
        if (!feature)
            continue;
        EXPECT_EQ(feature->GetKind(), c.kind);
        // The written name need not match the enumerator: "BBoxFeature" makes
        // FeatureKind::BoundingBox, while "BoundingBox" makes nothing.
        EXPECT_EQ(std::wstring(feature->GetTypeName()), c.name) << "the element it is written under";
        EXPECT_EQ(feature->pickedItem, nullptr);
    }
}

// Fixture that keeps features and items in the main data set of one database and takes an item's
// undo record to bytes and back. A test saves, changes the item, loads the bytes into the same
// item and compares.
class AngleKinds : public testing::Test {
protected:
    // Returns the pointer it was given, so a feature can be created, placed in the set and kept in
    // one expression. The tests do not delete what went through here.
    IMeasurementFeature* Add(IMeasurementFeature* feature)
    {
        database.MoveItemToDataSet(database.GetMainDataSet(), feature, false);
        return feature;
    }
    // Writes the item's undo state into a memory file and returns a copy of the bytes, because the
    // buffer belongs to `out`, which ends with this method. The default UndoStateInfo has to match
    // the one used in Load.
    std::vector<unsigned char> Save(RPMeasurement& item)
    {
        MFileMemory out;
        out.OPEN_WRITE(1024, nullptr);
        CorvanCore::UndoStreamOut stream(&out);
        item.SaveUndoState(stream, CorvanCore::UndoStateInfo());
        out.FLUSH();
        return std::vector<unsigned char>(out.GET_BUFFER(), out.GET_BUFFER() + out.SIZE());
    }
    // Reads the record back into an item that already exists. The result is the state of the
    // stream after reading, so a record that could not be read shows up as false and the callers
    // assert on it.
    bool Load(RPMeasurement& item, std::vector<unsigned char>& bytes)
    {
        MFileMemory in;
        in.OPEN_READ(int32_t(bytes.size()), bytes.data());
        CorvanCore::UndoStreamIn back(&in);
        item.LoadUndoState(back, CorvanCore::UndoStateInfo());
        return back.IsOk();
    }

    // Members are constructed in the order they are declared and destroyed in reverse, so the
    // preference root is there before the database and outlives it.
    preferencestest::TestRoot test{"measure-kinds-"};
    CorvanCore::Database database;
};

TEST_F(AngleKinds, AClonedPlaneAngleKeepsItsCornerAndAThreePointAngleItsCornerFeature)
{
    // The planes pass through the origin with normals along Z and X, so they meet in the Y axis.
    // The corner (0, 7, 0) set below is a point on that line other than the origin, which makes it
    // recognisable in the clone.
    IMeasurementFeature* p1 = Add(new RPMeasurementPlane(MMPlane({0, 0, 0}, {0, 0, 1})));
    IMeasurementFeature* p2 = Add(new RPMeasurementPlane(MMPlane({0, 0, 0}, {1, 0, 0})));
    std::unique_ptr<RPMeasurement> planes(MakeMeasurement(MeasurementKind::AnglePlaneToPlane, p1, p2));
    auto* source = dynamic_cast<MMeasurementAnglePlaneToPlane*>(planes->GetDrawing());
    ASSERT_NE(source, nullptr);
    source->SetStoredCorner({0, 7, 0});
    source->SetExtensionVector({1, 2, 3});
    std::unique_ptr<RPMeasurement> copy(planes->Clone());
    const auto* cloned = dynamic_cast<const MMeasurementAnglePlaneToPlane*>(copy->GetDrawing());
    ASSERT_NE(cloned, nullptr);
    // The clone needs a drawing object of its own, while the stubs it measures from stay the same
    // pointers as in the source.
    EXPECT_NE(cloned, source);
    EXPECT_EQ(cloned->GetStoredCorner(), MPoint(0, 7, 0));
    EXPECT_EQ(cloned->GetExtensionVector(), MPoint(1, 2, 3));
    EXPECT_EQ(cloned->GetStubFrom(), source->GetStubFrom()) << "the features are shared";
    EXPECT_STREQ(copy->GetTypeName(), L"MeasurementAnglePlaneToPlane");

    // Seen from c at the origin, a lies on X and b on Y. The product of the two directions is 10*0
    // + 0*10 = 0, hence the 90 degrees expected of the clone.
    IMeasurementFeature* a = Add(new RPMeasurementPoint({10, 0, 0}));
    IMeasurementFeature* b = Add(new RPMeasurementPoint({0, 10, 0}));
    IMeasurementFeature* c = Add(new RPMeasurementPoint({0, 0, 0}));
    std::unique_ptr<RPMeasurement> three(MakeMeasurement(MeasurementKind::Angle3Points, a, b, c));
    std::unique_ptr<RPMeasurement> threeCopy(three->Clone());
    const auto* corner = dynamic_cast<const MMeasurementAngle3Points*>(threeCopy->GetDrawing());
    ASSERT_NE(corner, nullptr);
    // The third point is held twice, as the drawing's corner stub and as features[2] of the item,
    // so a clone has to carry both. The cast goes across from the feature interface to the stub
    // interface, because the drawing knows the point by the latter.
    EXPECT_EQ(corner->GetCornerStub(), dynamic_cast<IMeasurementStub*>(c));
    EXPECT_EQ(threeCopy->features[2], c);
    EXPECT_NEAR(corner->GetAngleDegrees(), 90.0, 1e-9);
}

TEST_F(AngleKinds, UndoRestoresTheCornerOfEachAngleKind)
{
    IMeasurementFeature* a = Add(new RPMeasurementPoint({10, 0, 0}));
    IMeasurementFeature* b = Add(new RPMeasurementPoint({0, 10, 0}));
    IMeasurementFeature* c = Add(new RPMeasurementPoint({0, 0, 0}));
    IMeasurementFeature* other = Add(new RPMeasurementPoint({5, 5, 5}));
    // In the database, so that its undo references find the features.
    RPMeasurement* three = MakeMeasurement(MeasurementKind::Angle3Points, a, b, c);
    database.MoveItemToDataSet(database.GetMainDataSet(), three, false);
    // The checks after Load go through this same pointer, so loading has to write into the
    // existing drawing object. If it put a new drawing in its place, the pointer would no longer
    // be the item's drawing.
    auto* drawing = dynamic_cast<MMeasurementAngle3Points*>(three->GetDrawing());
    drawing->SetExtensionVector({3, 0, 0});
    std::vector<unsigned char> bytes = Save(*three);
    // Moves the corner and clears the extension vector after saving, so the values found after
    // Load can only have come from the record.
    drawing->SetCornerStub(dynamic_cast<IMeasurementStub*>(other));
    drawing->SetExtensionVector({});
    ASSERT_TRUE(Load(*three, bytes));
    EXPECT_EQ(drawing->GetCornerStub(), dynamic_cast<IMeasurementStub*>(c));
    EXPECT_EQ(three->features[2], c);
    EXPECT_EQ(drawing->GetExtensionVector(), MPoint(3, 0, 0));

    IMeasurementFeature* p1 = Add(new RPMeasurementPlane(MMPlane({0, 0, 0}, {0, 0, 1})));
    IMeasurementFeature* p2 = Add(new RPMeasurementPlane(MMPlane({0, 0, 0}, {1, 0, 0})));
    RPMeasurement* planes = MakeMeasurement(MeasurementKind::AnglePlaneToPlane, p1, p2);
    database.MoveItemToDataSet(database.GetMainDataSet(), planes, false);
    auto* plane = dynamic_cast<MMeasurementAnglePlaneToPlane*>(planes->GetDrawing());
    plane->SetStoredCorner({0, 4, 0});
    // Reuses the vector: the plane angle's record replaces that of the three-point angle, which
    // has been read by now.
    bytes = Save(*planes);
    plane->SetStoredCorner({0, -9, 0});
    ASSERT_TRUE(Load(*planes, bytes));
    EXPECT_EQ(plane->GetStoredCorner(), MPoint(0, 4, 0));
}

// A radius's clone keeps its four display flags, a three-point one also its third point and
// whether it is a whole circle; undoing puts back which feature is the third point and the
// whole-circle flag.
TEST_F(AngleKinds, RadiiKeepTheirFlagsThirdPointAndWholeCircle)
{
    // The start and the end both lie 10 from the centre and at right angles to each other, so they
    // are points of the circle and bound a quarter of it.
    MMArc quarter = MakeCircle({0, 0, 0}, {0, 0, 1}, 10);
    quarter.SetStart({10, 0, 0});
    quarter.SetEnd({0, 10, 0});
    IMeasurementFeature* arc = Add(new RPMeasurementArc(quarter));
    std::unique_ptr<RPMeasurement> onArc(MakeMeasurement(MeasurementKind::RadiusArc, arc));
    auto* radius = dynamic_cast<MMeasurementRadius*>(onArc->GetDrawing());
    ASSERT_NE(radius, nullptr);
    // Two flags go off and two go on, so a clone that gave all four the same value would fail at
    // least two of the checks.
    radius->showAsDiameter = false;
    radius->useExtensionLines = false;
    radius->textInsideCircle = true;
    radius->useShelfForText = true;
    std::unique_ptr<RPMeasurement> arcCopy(onArc->Clone());
    const auto* copied = dynamic_cast<const MMeasurementRadius*>(arcCopy->GetDrawing());
    ASSERT_NE(copied, nullptr);
    EXPECT_FALSE(copied->showAsDiameter);
    EXPECT_FALSE(copied->useExtensionLines);
    EXPECT_TRUE(copied->textInsideCircle);
    EXPECT_TRUE(copied->useShelfForText);

    // All four points lie 10 from the origin. Taking `other` for c thus leaves the same circle,
    // and only the identity of the third feature shows whether undo worked.
    IMeasurementFeature* a = Add(new RPMeasurementPoint({10, 0, 0}));
    IMeasurementFeature* b = Add(new RPMeasurementPoint({0, 10, 0}));
    IMeasurementFeature* c = Add(new RPMeasurementPoint({-10, 0, 0}));
    IMeasurementFeature* other = Add(new RPMeasurementPoint({0, -10, 0}));
    RPMeasurement* three = MakeMeasurement(MeasurementKind::Radius3Points, a, b, c);
    database.MoveItemToDataSet(database.GetMainDataSet(), three, false);
    auto* circle = dynamic_cast<MMeasurementRadius3Points*>(three->GetDrawing());
    ASSERT_NE(circle, nullptr);
    circle->closed = true;
    std::unique_ptr<RPMeasurement> threeCopy(three->Clone());
    const auto* copiedCircle = dynamic_cast<const MMeasurementRadius3Points*>(threeCopy->GetDrawing());
    ASSERT_NE(copiedCircle, nullptr);
    EXPECT_EQ(copiedCircle->GetCornerStub(), dynamic_cast<IMeasurementStub*>(c));
    EXPECT_TRUE(copiedCircle->closed);

    std::vector<unsigned char> bytes = Save(*three);
    // Both holders of the third point are changed, the drawing's stub and the item's slot, so
    // loading has to restore each of them.
    circle->SetCornerStub(dynamic_cast<IMeasurementStub*>(other));
    three->features[2] = other;
    circle->closed = false;
    ASSERT_TRUE(Load(*three, bytes));
    EXPECT_EQ(circle->GetCornerStub(), dynamic_cast<IMeasurementStub*>(c));
    EXPECT_EQ(three->features[2], c);
    EXPECT_TRUE(circle->closed);
}

} // namespace
