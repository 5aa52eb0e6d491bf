#include <gtest/gtest.h>

#include <algorithm>

#include "kernel/mesh/core/MStlBase.h"
#include "measure/Measurements.h"
#include "model/operations/manager/ContractValidators.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"

using namespace Measure;

TEST(Measurements, LetterNames)
{
    const struct {
        uint32_t n;
        const wchar_t* name;
    } rows[] = {{0, L"A"}, {25, L"Z"}, {26, L"AA"}, {51, L"AZ"}, {52, L"BA"}, {701, L"ZZ"}, {702, L"AAA"}};
    for (const auto& row : rows)
        EXPECT_EQ(MeasurementsManager::LetterName(row.n), row.name) << row.n;
}

TEST(Measurements, AddNamesAllButTextsAndAttachments)
{
    CorvanCore::Database database;
    MeasurementsManager manager(&database);
    manager.textAligned = false;
    auto* first = new RPMeasurement(MeasurementKind::DistancePointToPoint);
    auto* text = new RPMeasurement(MeasurementKind::AnnotationText);
    auto* attachment = new RPMeasurement(MeasurementKind::AnnotationAttachment);
    auto* second = new RPMeasurement(MeasurementKind::RadiusArc);
    for (RPMeasurement* m : {first, text, attachment, second})
        manager.Add(m, *database.GetMainDataSet());
    EXPECT_EQ(first->name, L"A");
    EXPECT_EQ(second->name, L"B");
    EXPECT_TRUE(text->name.empty());
    EXPECT_EQ(text->textAlignment, 4);
    EXPECT_TRUE(attachment->name.empty());
    EXPECT_EQ(database.GetMainDataSet()->GetItemCount(), 4u);
}

TEST(Measurements, FeaturesForgetAPartThatAnOperationTookAway)
{
    CorvanCore::Database database;
    MeasurementsManager manager(&database);
    CorvanCore::Part owner;
    CorvanCore::Part* part = &owner;
    auto* onPart = new RPMeasurementFeature(FeatureKind::Point, {1, 2, 3});
    auto* elsewhere = new RPMeasurementFeature(FeatureKind::Point, {4, 5, 6});
    onPart->part = part;
    for (RPMeasurementFeature* f : {onPart, elsewhere})
        database.MoveItemToDataSet(database.GetMainDataSet(), f, false);
    // Only the operations that remove the part (divide 9, merge 55) unlink.
    const struct {
        int32_t operation;
        uint32_t unlinked;
    } rows[] = {{40, 0}, {9, 1}, {55, 0}};
    for (const auto& row : rows)
        EXPECT_EQ(manager.UpdateAfterOperation(row.operation, part, nullptr, nullptr), row.unlinked) << row.operation;
    EXPECT_EQ(onPart->part, nullptr);
    EXPECT_EQ(onPart->values, (std::vector<double>{1, 2, 3}));
}

TEST(Measurements, TheContractAsksAndDeletesAPartsBoundingBox)
{
    CorvanCore::Database database;
    CorvanCore::DataSet& set = *database.GetMainDataSet();
    auto* mesh = new MStlBase();
    const int32_t a[3] = {-10, -20, 0}, b[3] = {30, -20, 5}, c[3] = {30, 40, 0};
    mesh->AddTriangle(a, b, c);
    auto* part = new CorvanCore::Part(mesh);
    database.MoveItemToDataSet(&set, part, false);
    RPMeasurementFeature* feature = MakeBoundingBoxFeature(*part);
    RPMeasurement* box = MakeBoundingBoxMeasurement(*feature);
    EXPECT_EQ(box->extents, (std::array<double, 3>{40, 60, 5}));
    auto* distance = new RPMeasurement(MeasurementKind::DistancePointToPoint);
    distance->features[0] = feature;
    for (CorvanCore::IDataItem* item : {static_cast<CorvanCore::IDataItem*>(feature), static_cast<CorvanCore::IDataItem*>(distance),
                                        static_cast<CorvanCore::IDataItem*>(box)})
        database.MoveItemToDataSet(&set, item, false);

    InstallMeasurementServices();
    const CorvanCore::ContractValidatorServices& contract = CorvanCore::GetContractValidatorServices();
    EXPECT_EQ(MeasurementsOf(*part, set).size(), 2u);
    ASSERT_TRUE(contract.hasBoundingBoxMeasurement && contract.deleteBoundingBoxMeasurement);
    EXPECT_TRUE(contract.hasBoundingBoxMeasurement(part));
    EXPECT_FALSE(contract.hasBoundingBoxMeasurement(feature)) << "only parts carry boxes";
    EXPECT_TRUE(CorvanCore::GetKindScopeServices().isMeasurement(box));
    EXPECT_FALSE(CorvanCore::GetKindScopeServices().isMeasurement(part));
    contract.deleteBoundingBoxMeasurement(part);
    EXPECT_FALSE(contract.hasBoundingBoxMeasurement(part));
    // The other measurement keeps the feature it shares.
    EXPECT_EQ(set.GetItemCount(), 3u);
    EXPECT_EQ(feature->GetDataSet(), &set);
    CorvanCore::GetContractValidatorServices() = CorvanCore::ContractValidatorServices();
    CorvanCore::GetKindScopeServices() = CorvanCore::KindScopeServices();
}

// A quarter turn about Z, then 10 along X: the features on the moved part follow, points as
// points and directions turned, radii kept; a text's own anchor moves with its measurement.
TEST(Measurements, FeaturesAndMeasurementsFollowTheirMovedPart)
{
    CorvanCore::Database database;
    CorvanCore::Part owner, other;
    using V = std::vector<double>;
    const struct {
        FeatureKind kind;
        V before, after;
    } rows[] = {
        {FeatureKind::Point, {1, 0, 0}, {10, 1, 0}},
        {FeatureKind::Plane, {1, 0, 0, 1, 0, 0}, {10, 1, 0, 0, 1, 0}},
        {FeatureKind::Sphere, {0, 2, 0, 5}, {8, 0, 0, 5}},
        {FeatureKind::Arc, {0, 0, 0, 0, 0, 1, 3, 3, 0, 0, 0, 3, 0}, {10, 0, 0, 0, 0, 1, 3, 10, 3, 0, 7, 0, 0}},
        {FeatureKind::Line, {0, 0, 0, 1, 0}, {10, 0, 0, 1, 0}}, // a short record: its second point is left alone
    };
    std::vector<RPMeasurementFeature*> features;
    for (const auto& row : rows) {
        features.push_back(new RPMeasurementFeature(row.kind, row.before));
        features.back()->part = &owner;
        database.MoveItemToDataSet(database.GetMainDataSet(), features.back(), false);
    }
    auto* elsewhere = new RPMeasurementFeature(FeatureKind::Point, {1, 2, 3});
    elsewhere->part = &other;
    database.MoveItemToDataSet(database.GetMainDataSet(), elsewhere, false);
    auto* text = new RPMeasurement(MeasurementKind::AnnotationText);
    text->features[0] = features[0];
    text->ownedAnchor = std::make_unique<RPMeasurementFeature>(FeatureKind::Point, V{0, 1, 0});
    database.MoveItemToDataSet(database.GetMainDataSet(), text, false);

    MMTransformMatrix before, after;
    before.SetTranslation(MMPoint3d<double>(5, 5, 5));
    after.SetRotationZYX(0, 0, 90);
    after.PreMultiply([] {
        MMTransformMatrix shift;
        shift.SetTranslation(MMPoint3d<double>(10, 0, 0));
        return shift;
    }());
    after.PostMultiply(before, false);

    MeasurementCache cache(database.GetMainDataSet());
    ASSERT_EQ(cache.features.size(), 6u);
    ASSERT_EQ(cache.measurements.size(), 1u);
    cache.FollowPart(&owner, before, after);
    for (size_t i = 0; i < features.size(); ++i) {
        ASSERT_EQ(features[i]->values.size(), rows[i].after.size());
        for (size_t k = 0; k < rows[i].after.size(); ++k)
            EXPECT_NEAR(features[i]->values[k], rows[i].after[k], 1e-9) << i << "," << k;
    }
    EXPECT_EQ(elsewhere->values, (V{1, 2, 3}));
    EXPECT_NEAR(text->ownedAnchor->values[0], 9, 1e-9);
    EXPECT_NEAR(text->ownedAnchor->values[1], 0, 1e-9);
    EXPECT_FALSE(features[0]->OnPartNotification(40, &owner, after)) << "another code";
}

// Where a click picks an annotation: a box's or an ellipse's corner rectangle (its edges
// included, whichever way it was dragged), near a freehand stroke within its brush, the
// attachment's icon from its corner; measurements of other kinds are never hit here.
TEST(Measurements, AnnotationsAreHitOnTheirShapes)
{
    using Kind = Measure::MeasurementKind;
    struct Case {
        Kind kind;
        std::vector<std::array<int32_t, 2>> points;
        int32_t brush;
        std::array<int32_t, 2> at;
        bool hit;
    } cases[] = {
        {Kind::DrawingRectangle, {{50, 50}, {20, 10}}, 2, {20, 50}, true},
        {Kind::DrawingRectangle, {{50, 50}, {20, 10}}, 2, {51, 30}, false},
        {Kind::DrawingEllipse, {{10, 10}, {30, 40}}, 2, {25, 35}, true},
        {Kind::DrawingRectangle, {{10, 10}}, 2, {10, 10}, false},
        {Kind::DrawingFreehand, {{0, 0}, {100, 0}}, 4, {50, 3}, true},
        {Kind::DrawingFreehand, {{0, 0}, {100, 0}}, 4, {50, 4}, false},
        {Kind::DrawingFreehand, {{0, 0}, {100, 0}}, 4, {103, 0}, true},
        {Kind::DrawingFreehand, {{5, 5}}, 4, {5, 5}, false},
        {Kind::AnnotationAttachment, {{100, 100}}, 2, {131, 131}, true},
        {Kind::AnnotationAttachment, {{100, 100}}, 2, {132, 100}, false},
        {Kind::AnnotationAttachment, {}, 2, {0, 0}, false},
        {Kind::AnnotationText, {{0, 0}, {10, 10}}, 2, {5, 5}, false},
    };
    for (const Case& c : cases) {
        Measure::RPMeasurement m(c.kind);
        m.screenPoints = c.points;
        m.brushSize = c.brush;
        EXPECT_EQ(Measure::HitTestAnnotation(m, c.at[0], c.at[1]), c.hit)
            << int(c.kind) << " at " << c.at[0] << "," << c.at[1];
    }
}

TEST(Measurements, PartDependantsAndLooseOnesSplitTheDataSet)
{
    CorvanCore::Database database;
    CorvanCore::DataSet& set = *database.GetMainDataSet();
    auto* a = new CorvanCore::Part();
    auto* b = new CorvanCore::Part();
    const auto feature = [&](CorvanCore::Part* on) {
        auto* f = new RPMeasurementFeature(FeatureKind::Point, {0, 0, 0});
        f->part = on;
        database.MoveItemToDataSet(&set, f, false);
        return f;
    };
    const auto measurement = [&](std::initializer_list<RPMeasurementFeature*> refs) {
        auto* m = new RPMeasurement(MeasurementKind::DistancePointToPoint);
        size_t i = 0;
        for (RPMeasurementFeature* f : refs)
            m->features[i++] = f;
        database.MoveItemToDataSet(&set, m, false);
        return m;
    };
    for (CorvanCore::Part* p : {a, b})
        database.MoveItemToDataSet(&set, p, false);
    RPMeasurementFeature* a1 = feature(a);
    RPMeasurementFeature* a2 = feature(a);
    RPMeasurementFeature* b1 = feature(b);
    RPMeasurementFeature* free = feature(nullptr);
    RPMeasurement* onA = measurement({a1, a2});
    RPMeasurement* across = measurement({a1, b1});
    RPMeasurement* none = measurement({});
    RPMeasurement* onB = measurement({b1});
    RPMeasurement* unplaced = measurement({free});

    EXPECT_TRUE(DependsOnlyOnPart(*a, *onA));
    EXPECT_FALSE(DependsOnlyOnPart(*a, *across));
    EXPECT_FALSE(DependsOnlyOnPart(*b, *across));
    EXPECT_FALSE(DependsOnlyOnPart(*a, *none)) << "no references: never part-dependent";

    using Items = std::vector<CorvanCore::IDataItem*>;
    Items ofA, ofB;
    CollectPartMeasurements(*a, ofA);
    CollectPartMeasurements(*b, ofB);
    EXPECT_EQ(ofA, (Items{onA, a1, a2}));
    EXPECT_EQ(ofB, (Items{onB, b1}));
    EXPECT_EQ(CollectMeasurementItems(set), (Items{a1, a2, b1, free, onA, across, none, onB, unplaced}));

    Items loose;
    CollectLooseMeasurements(loose, set);
    Items expected{free, across, none, unplaced};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(loose, expected) << "across two parts, without references, on no part";

    CorvanCore::Part outside;
    Items nothing;
    CollectPartMeasurements(outside, nothing);
    EXPECT_TRUE(nothing.empty());
}
