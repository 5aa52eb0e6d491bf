/*
 * Builds legacy features and measurements in memory, converts them with
 * Old::ConvertLegacyMeasurements and inspects what appears in the main data set. A Fixture holds
 * both sides: the old measure database and parts, the current database with its manager, and the
 * maps that lead from old parts to new ones. A test first makes features, then measurements that
 * point at them, then calls Convert and collects the results by type with Items. Results are
 * compared by position, so the order in which items are converted is checked too.
 */
#include <gtest/gtest.h>

#include "document/legacy/model/LegacyFeatures.h"
#include "document/legacy/conversion/LegacyMeasurementConversion.h"
#include "document/legacy/model/LegacyMeasurements.h"
#include "document/legacy/tests/LegacyReadSupport.h"
#include "measure/Measurements.h"
#include "measure/items/AnnotationTextItem.h"
#include "measure/drawing/MeasurementDistance.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"

using namespace legacyread;

namespace {

// The order of the members matters: `manager` takes the address of `database`, and `partOf` is
// filled from the parts declared above it. `unmapped` is left out of `partOf` and so stands for an
// old part without a current one; `itemOf` stays empty.
struct Fixture {
    LegacyFiles files;
    CorvanCore::Database database;
    Measure::MeasurementsManager manager{&database};
    Old::RPMeasureDatabase legacy;
    Old::STL_DATA first, second, unmapped;
    CorvanCore::Part* partA = new CorvanCore::Part();
    CorvanCore::Part* partB = new CorvanCore::Part();
    std::map<const Old::STL_DATA*, CorvanCore::Part*> partOf{{&first, partA}, {&second, partB}};
    std::map<const Old::MStlVirtualCopy*, CorvanCore::Part*> itemOf;

    // Both parts go into the main data set, the same set that Convert fills and Items searches.
    Fixture()
    {
        database.MoveItemToDataSet(database.GetMainDataSet(), partA, false);
        database.MoveItemToDataSet(database.GetMainDataSet(), partB, false);
    }

    // Makes a feature on the given old part and registers it with the legacy database. The tests
    // keep the pointer only to set values and to pass it to Measurement.
    template <class F>
    F* Feature(Old::STL_DATA* part)
    {
        auto* feature = new F();
        feature->part = part;
        legacy.AddFeature(feature);
        return feature;
    }
    // A legacy measurement over the features, present in scene 1 or not.
    template <class M>
    M* Measurement(std::vector<Old::IMeasurementFeature*> features, bool present = true)
    {
        // Add comes first because it gives the item its letter and marks it present in the current
        // legacy scene. The explicit presence for scene 1 is written afterwards so that it has the
        // last word.
        auto* m = new M();
        legacy.Add(m);
        m->annotation->features = std::move(features);
        m->presence.SetValue(1, present);
        return m;
    }
    // The scene passed here is the one for which Measurement sets the presence.
    void Convert() { Old::ConvertLegacyMeasurements(manager, *database.GetMainDataSet(), legacy, 1, partOf, itemOf); }

    // Collects by dynamic_cast in the order of the data set. The two parts drop out, and asking
    // for a base class such as RPMeasurement also returns items of derived classes.
    template <class T>
    std::vector<T*> Items() const
    {
        std::vector<T*> out;
        for (CorvanCore::IDataItem* item : database.GetMainDataSet()->GetItems())
            if (auto* t = dynamic_cast<T*>(item))
                out.push_back(t);
        return out;
    }
};

} // namespace

TEST(LegacyMeasurementConversion, DistanceBetweenTwoPartsKeepsItsPartLinks)
{
    Fixture f;
    auto* p1 = f.Feature<Old::RPMeasurementPoint>(&f.first);
    // A non-zero coordinate marks the first point, so that its values can be recognised after the
    // conversion.
    p1->point[0] = 5;
    auto* p2 = f.Feature<Old::RPMeasurementPoint>(&f.second);
    f.Measurement<Old::RPMeasureDistancePointToPoint>({p1, p2});
    // Absent from the scene: neither it nor its features are converted.
    f.Measurement<Old::RPMeasureDistancePointToPoint>({f.Feature<Old::RPMeasurementPoint>(&f.first),
                                                       f.Feature<Old::RPMeasurementPoint>(&f.first)},
                                                      false);
    // A three-point angle needs three features, present or not.
    f.Measurement<Old::RPMeasureAngle3Points>({p1, p2});
    f.Convert();

    const auto features = f.Items<Measure::IMeasurementFeature>();
    // Four features were made, but only p1 and p2 come over, and each of them once, although the
    // incomplete angle lists them too.
    ASSERT_EQ(features.size(), 2u);
    EXPECT_EQ(features[0]->pickedItem, f.partA);
    EXPECT_EQ(Measure::FeatureValues(*features[0]).at(0), 5);
    EXPECT_NE(dynamic_cast<Measure::RPMeasurementPoint*>(features[0]), nullptr);
    EXPECT_EQ(features[1]->pickedItem, f.partB);
    const auto measurements = f.Items<Measure::RPMeasurement>();
    ASSERT_EQ(measurements.size(), 1u);
    EXPECT_EQ(measurements[0]->kind, Measure::MeasurementKind::DistancePointToPoint);
    EXPECT_EQ(measurements[0]->name, L"A");
    // The measurement must point at the very objects in the data set, not at further copies of
    // them.
    EXPECT_EQ(measurements[0]->features[0], features[0]);
    EXPECT_EQ(measurements[0]->features[1], features[1]);
    // The distance measures through its drawing object, on the same features, named as the item.
    const Measure::MMeasurementDistance* distance = measurements[0]->GetDistance();
    ASSERT_NE(distance, nullptr);
    // A feature and its stub are different base classes of one object. The cast brings both sides
    // to the same pointer type before they are compared.
    EXPECT_EQ(distance->GetStubFrom(), dynamic_cast<Measure::IMeasurementStub*>(features[0]));
    EXPECT_EQ(distance->GetStubTo(), dynamic_cast<Measure::IMeasurementStub*>(features[1]));
    EXPECT_EQ(distance->GetLabelName(), L"A");
}

TEST(LegacyMeasurementConversion, TextsTakeNoLetterAndUnmappedPartsNoLink)
{
    Fixture f;
    auto* anchorPoint = f.Feature<Old::RPMeasurementPoint>(&f.first);
    // This plane is used twice: as the anchor of the text and as the second feature of the
    // distance below. Only the second use puts a plane into the data set.
    auto* hangsOn = f.Feature<Old::RPMeasurementPlane>(&f.second);
    auto* text = f.Measurement<Old::RPAnnotationText>({anchorPoint});
    // The anchor is kept apart from the feature list in the old text. After the conversion it is
    // expected in slot 3, while the listed point takes slot 0.
    static_cast<Old::MAnnotationText&>(*text->annotation).anchor = hangsOn;
    // The old value 2 is expected to come out as Right.
    static_cast<Old::MAnnotationText&>(*text->annotation).textAlignment = 2;
    text->annotation->text = L"old note";
    text->font = std::make_unique<MFontMillimeters>(Old::DefaultAnnotationFont());
    // The arc sits on the part that has no entry in `partOf`. It must still be converted, only
    // without a picked item.
    auto* arc = f.Feature<Old::RPMeasurementArc>(&f.unmapped);
    arc->radius = 3;
    f.Measurement<Old::RPMeasurementRadiusArc>({arc});
    // A feature of the wrong kind for its slot is passed as none.
    f.Measurement<Old::RPMeasureDistancePointToPlane>({f.Feature<Old::RPMeasurementLine>(&f.first), hangsOn});
    f.Convert();

    const auto measurements = f.Items<Measure::RPMeasurement>();
    ASSERT_EQ(measurements.size(), 3u);
    const Measure::RPMeasurement& textItem = *measurements[0];
    EXPECT_TRUE(textItem.IsText());
    EXPECT_TRUE(textItem.name.empty());
    ASSERT_NE(textItem.features[3], nullptr);
    EXPECT_EQ(textItem.features[3]->GetKind(), Measure::FeatureKind::Plane);
    EXPECT_NE(dynamic_cast<Measure::RPMeasurementPlane*>(textItem.features[3]), nullptr) << "the current class";
    // A text of today, drawn and edited as one made now: its text object hangs on the point.
    const auto* current = dynamic_cast<const Measure::RPAnnotationText*>(&textItem);
    ASSERT_NE(current, nullptr);
    ASSERT_NE(current->GetText(), nullptr);
    EXPECT_EQ(current->GetText()->GetLabelTemplate(), L"old note");
    EXPECT_EQ(textItem.label, L"old note");
    EXPECT_EQ(current->GetText()->alignment, Measure::TextAlignment::Right);
    ASSERT_NE(textItem.features[0], nullptr);
    EXPECT_EQ(dynamic_cast<const Measure::IMeasurementFeature*>(current->GetText()->GetStubFrom()), textItem.features[0]);
    ASSERT_NE(current->GetText()->GetLabelFont(), nullptr) << "its own font came along";
    EXPECT_FLOAT_EQ(current->GetText()->GetLabelFont()->GetSize(), 3.5f);
    // Radii are named by the next letter; the arc's part has no current part.
    EXPECT_EQ(measurements[1]->name, L"A");
    ASSERT_NE(measurements[1]->features[0], nullptr);
    EXPECT_EQ(measurements[1]->features[0]->pickedItem, nullptr);
    // Place 6 of an arc's values holds the radius, set to 3 above.
    EXPECT_EQ(Measure::FeatureValues(*measurements[1]->features[0]).at(6), 3);
    EXPECT_NE(dynamic_cast<Measure::RPMeasurementArc*>(measurements[1]->features[0]), nullptr);
    // The line in the place of a point is dropped from its slot, but the measurement itself and
    // its plane in slot 1 stay.
    EXPECT_EQ(measurements[2]->features[0], nullptr);
    EXPECT_NE(measurements[2]->features[1], nullptr);
    // Text point, arc, line and plane lie in the data set; the anchor only in its text.
    EXPECT_EQ(f.Items<Measure::IMeasurementFeature>().size(), 4u);
}

// A drawing keeps its points and its brush, each colour channel at whole 255ths.
TEST(LegacyMeasurementConversion, DrawingsKeepTheirBrush)
{
    Fixture f;
    // A drawing has no features, and the empty list must not keep it from being converted.
    auto* drawing = f.Measurement<Old::RPAnnotationDrawingFreehand>({});
    drawing->Drawing().points = {{1, 2}, {3, 4}};
    drawing->Drawing().penWidth = 6;
    drawing->Drawing().colour = MColor(0.5f, 1.0f, 0.2f, 1.0f);
    f.Convert();

    const auto made = f.Items<Measure::RPMeasurement>();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->kind, Measure::MeasurementKind::DrawingFreehand);
    EXPECT_EQ(made[0]->screenPoints, (std::vector<std::array<int32_t, 2>>{{1, 2}, {3, 4}}));
    EXPECT_EQ(made[0]->brushSize, 6);
    // 0.5 * 255 = 127.5 is rounded up to 128, and 0.2 * 255 gives 51. Alpha has no place in the
    // three-channel brush. The comparison is exact because both sides are whole numbers divided by
    // 255.
    EXPECT_EQ(made[0]->brushColor, (std::array<float, 3>{128.0f / 255.0f, 1.0f, 51.0f / 255.0f}));
}
