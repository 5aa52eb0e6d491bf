/*
 * Checks how measurements are named and removed, which clicks hit an annotation, and how features
 * and measurements follow the parts they lie on. A feature is tied to a part by its pickedItem
 * link and a measurement to its features by the slots in `features`; the tests build such chains
 * in a database, report an operation and compare links, values, names and what the data set still
 * holds. Reports go directly to the update functions, through MeasurementsManager, or through
 * service tables filled by InstallMeasurementServices. Those tables are global, so the tests that
 * fill them clear the entries they used at their end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "kernel/mesh/core/MStlBase.h"
#include "measure/Measurements.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/operations/manager/ContractValidators.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"

using namespace Measure;

// Counts like spreadsheet columns, with no letter for zero: 26 single letters take 0 to 25, the
// 676 pairs take 26 to 701, and 702 starts the triples. Plain base 26 would give BA for 26, not
// AA.
TEST(Measurements, LetterNames)
{
    const struct {
        uint32_t n;
        const wchar_t* name;
    } rows[] = {{0, L"A"}, {25, L"Z"}, {26, L"AA"}, {51, L"AZ"}, {52, L"BA"}, {701, L"ZZ"}, {702, L"AAA"}};
    for (const auto& row : rows)
        EXPECT_EQ(MeasurementsManager::LetterName(row.n), row.name) << row.n;
}

// A text and an attachment added between two measurements use up no letter, so the arc radius gets
// B and not D. All four still end up in the data set.
TEST(Measurements, AddNamesAllButTextsAndAttachments)
{
    CorvanCore::Database database;
    MeasurementsManager manager(&database);
    // Set before anything is added, because Add gives the text its alignment; the 4 checked below
    // is the result for this setting.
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

TEST(Measurements, RemovingOneRenamesTheRestAndTheNextFollowsThem)
{
    CorvanCore::Database database;
    MeasurementsManager manager(&database);
    CorvanCore::DataSet& set = *database.GetMainDataSet();
    auto* shared = new RPMeasurementPoint(MMPoint3d<double>(0, 0, 0));
    auto* own = new RPMeasurementPoint(MMPoint3d<double>(1, 0, 0));
    for (IMeasurementFeature* f : std::initializer_list<IMeasurementFeature*>{shared, own})
        database.MoveItemToDataSet(&set, f, false);
    std::vector<RPMeasurement*> items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(new RPMeasurement(MeasurementKind::DistancePointToPoint));
        items.back()->features[0] = shared;
        manager.Add(items.back(), set);
    }
    // Linked after the item was added, so the removal has to read the slots as they are at that
    // moment and not as they were at Add.
    items[1]->features[1] = own;
    auto* drawing = new RPMeasurement(MeasurementKind::DrawingRectangle);
    manager.Add(drawing, set);
    EXPECT_EQ(drawing->name, L"D");

    // Takes the item out together with `own`, which nothing else uses, and then letters the rest
    // again in order: A stays, C becomes B and the rectangle's D becomes C.
    manager.Remove(items[1]);
    EXPECT_EQ(items[0]->name, L"A");
    EXPECT_EQ(items[2]->name, L"B");
    EXPECT_EQ(drawing->name, L"C");
    // Compares addresses only and never reads through the pointer, so it can also be asked about
    // an item that has been removed.
    const auto held = [&set](CorvanCore::IDataItem* item) {
        const auto& items = set.GetItems();
        return std::find(items.begin(), items.end(), item) != items.end();
    };
    EXPECT_TRUE(held(shared)) << "still measured by the others";
    EXPECT_FALSE(held(own));
    EXPECT_FALSE(held(items[1]));
    // Three measurements are left, A to C, so the next letter is D. Had the count stayed where it
    // was before the removal, this one would be E.
    auto* next = new RPMeasurement(MeasurementKind::DistancePointToPoint);
    manager.Add(next, set);
    EXPECT_EQ(next->name, L"D") << "a removal keeps the count it renamed to";
}

TEST(Measurements, RemovingSeveralAtOnceKeepsOnlyTheFeaturesTheRestStillUse)
{
    CorvanCore::Database database;
    MeasurementsManager manager(&database);
    CorvanCore::DataSet& set = *database.GetMainDataSet();
    std::vector<IMeasurementFeature*> points;
    for (int i = 0; i < 4; ++i) {
        points.push_back(new RPMeasurementPoint(MMPoint3d<double>(i, 0, 0)));
        database.MoveItemToDataSet(&set, points.back(), false);
    }
    // a and b share point 0, b and the kept c share point 1.
    const int ends[3][2] = {{0, 2}, {0, 1}, {1, 3}};
    std::vector<RPMeasurement*> items;
    for (const auto& end : ends) {
        items.push_back(new RPMeasurement(MeasurementKind::DistancePointToPoint));
        items.back()->features[0] = points[size_t(end[0])];
        items.back()->features[1] = points[size_t(end[1])];
        manager.Add(items.back(), set);
    }
    items[0]->selected = items[1]->selected = true;

    // Works from the `selected` flags in the set and without the manager. It returns whether
    // anything was removed, which is why the second call below gives false.
    EXPECT_TRUE(RemoveSelectedMeasurements(set));
    const auto held = [&set](const CorvanCore::IDataItem* item) {
        const auto& all = set.GetItems();
        return std::find(all.begin(), all.end(), item) != all.end();
    };
    EXPECT_FALSE(held(items[0]));
    EXPECT_FALSE(held(items[1]));
    EXPECT_FALSE(held(points[0])) << "used by the removed ones alone";
    EXPECT_FALSE(held(points[2]));
    EXPECT_TRUE(held(points[1])) << "the kept one still measures it";
    EXPECT_TRUE(held(points[3]));
    EXPECT_EQ(items[2]->name, L"A");
    EXPECT_FALSE(RemoveSelectedMeasurements(set)) << "nothing selected is left";
}

TEST(Measurements, FeaturesForgetAPartThatAnOperationTookAway)
{
    CorvanCore::Database database;
    MeasurementsManager manager(&database);
    // The part lives on the stack and belongs to no data set; the manager finds the feature by
    // comparing its link with this address.
    CorvanCore::Part owner;
    CorvanCore::Part* part = &owner;
    auto* onPart = MakeFeature(FeatureKind::Point, {1, 2, 3});
    auto* elsewhere = MakeFeature(FeatureKind::Point, {4, 5, 6});
    onPart->pickedItem = part;
    for (IMeasurementFeature* f : {onPart, elsewhere})
        database.MoveItemToDataSet(database.GetMainDataSet(), f, false);
    // Only the operations that remove the part (divide 9, replace 55 without a result) unlink.
    const struct {
        int32_t operation;
        uint32_t unlinked;
    } rows[] = {{40, 0}, {9, 1}, {55, 0}};
    // The rows run one after another on the same features. Code 40 leaves the link alone, 9 cuts
    // it and reports one feature, and 55 then finds nothing linked to the part any more.
    for (const auto& row : rows)
        EXPECT_EQ(manager.UpdateAfterOperation(row.operation, part, nullptr, nullptr), row.unlinked) << row.operation;
    EXPECT_EQ(onPart->pickedItem, nullptr);
    // Only the link is dropped; the feature keeps the place it was measured at.
    EXPECT_EQ(FeatureValues(*onPart), (std::vector<double>{1, 2, 3}));
}

// A part replaced by its result (55): the manager and the operations' report agree, the
// features on it go over to the result and the measurement stays.
TEST(Measurements, AReplacedPartsFeaturesGoToItsResultWhicheverWayItIsReported)
{
    // Each way gets a fresh database, because the first round already moves the links to the
    // result.
    for (bool throughManager : {true, false}) {
        CorvanCore::Database database;
        MeasurementsManager manager(&database);
        CorvanCore::DataSet* main = database.GetMainDataSet();
        auto* part = new CorvanCore::Part();
        auto* result = new CorvanCore::Part();
        database.MoveItemToDataSet(main, part, false);
        database.MoveItemToDataSet(main, result, false);
        auto* a = MakeFeature(FeatureKind::Point, {1, 2, 3});
        auto* b = MakeFeature(FeatureKind::Point, {4, 5, 6});
        // Only `a` lies on the part and `b` on none, so exactly one feature is reported as moved
        // although the measurement uses both.
        a->pickedItem = part;
        for (IMeasurementFeature* f : {a, b})
            database.MoveItemToDataSet(main, f, false);
        auto* distance = new RPMeasurement(MeasurementKind::DistancePointToPoint);
        distance->features = {a, b};
        database.MoveItemToDataSet(main, distance, false);
        CorvanCore::MeasurementUpdateRecord record;
        record.replacement = result;
        const uint32_t moved = throughManager
                                   ? manager.UpdateAfterOperation(kPartReplaced, part, main, nullptr, result)
                                   : UpdateMeasurementsAfterOperation(kPartReplaced, part, main, record);
        EXPECT_EQ(moved, 1u) << throughManager;
        EXPECT_EQ(a->pickedItem, result) << throughManager;
        const auto& items = main->GetItems();
        EXPECT_NE(std::find(items.begin(), items.end(), distance), items.end()) << throughManager;
    }
}

namespace {

// A part of one triangle spanning 40 x 60 x 5 units from (-10, -20, 0), in the main set.
CorvanCore::Part* TrianglePart(CorvanCore::Database& database)
{
    auto* mesh = new MStlBase();
    // The greatest corner of the box, (30, 40, 5), is no corner of the triangle: its Z comes from
    // b and its Y from c, so a box has to look at every axis by itself.
    const int32_t a[3] = {-10, -20, 0}, b[3] = {30, -20, 5}, c[3] = {30, 40, 0};
    mesh->AddTriangle(a, b, c);
    auto* part = new CorvanCore::Part(mesh);
    database.MoveItemToDataSet(database.GetMainDataSet(), part, false);
    return part;
}

} // namespace

TEST(Measurements, TheContractAsksAndDeletesAPartsBoundingBox)
{
    CorvanCore::Database database;
    CorvanCore::DataSet& set = *database.GetMainDataSet();
    CorvanCore::Part* part = TrianglePart(database);
    IMeasurementFeature* feature = MakeBoundingBoxFeature(*part);
    RPMeasurement* box = MakeBoundingBoxMeasurement(*feature);
    EXPECT_EQ(box->extents, (std::array<double, 3>{40, 60, 5}));
    auto* distance = new RPMeasurement(MeasurementKind::DistancePointToPoint);
    // The distance uses the box's feature as well. This gives the feature a second user, which
    // must keep it in the set when the box is deleted.
    distance->features[0] = feature;
    for (CorvanCore::IDataItem* item : {static_cast<CorvanCore::IDataItem*>(feature), static_cast<CorvanCore::IDataItem*>(distance),
                                        static_cast<CorvanCore::IDataItem*>(box)})
        database.MoveItemToDataSet(&set, item, false);

    InstallMeasurementServices();
    const CorvanCore::ContractValidatorServices& contract = CorvanCore::GetContractValidatorServices();
    // Counts the distance and the box, which both refer to the feature on the part; the feature
    // itself is no measurement.
    EXPECT_EQ(MeasurementsOf(*part, set).size(), 2u);
    ASSERT_TRUE(contract.hasBoundingBoxMeasurement && contract.deleteBoundingBoxMeasurement);
    EXPECT_TRUE(contract.hasBoundingBoxMeasurement(part));
    EXPECT_FALSE(contract.hasBoundingBoxMeasurement(feature)) << "only parts carry boxes";
    EXPECT_TRUE(CorvanCore::GetKindScopeServices().isMeasurement(box));
    EXPECT_FALSE(CorvanCore::GetKindScopeServices().isMeasurement(part));
    // Of the four items, the part, the feature and the distance remain.
    contract.deleteBoundingBoxMeasurement(part);
    EXPECT_FALSE(contract.hasBoundingBoxMeasurement(part));
    // The other measurement keeps the feature it shares.
    EXPECT_EQ(set.GetItemCount(), 3u);
    EXPECT_EQ(feature->GetDataSet(), &set);
    // Puts empty tables back, so that tests running later do not reach the measurement functions
    // through them.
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
    // Values before and after, per kind. The point (1, 0, 0) turns to (0, 1, 0) and shifts to (10,
    // 1, 0). The plane's normal turns to (0, 1, 0) without the shift. The sphere's centre (0, 2,
    // 0) goes over (-2, 0, 0) to (8, 0, 0) with radius 5. A line is two points, so both its ends
    // shift.
    const struct {
        FeatureKind kind;
        V before, after;
    } rows[] = {
        {FeatureKind::Point, {1, 0, 0}, {10, 1, 0}},
        {FeatureKind::Plane, {1, 0, 0, 1, 0, 0}, {10, 1, 0, 0, 1, 0}},
        {FeatureKind::Sphere, {0, 2, 0, 5}, {8, 0, 0, 5}},
        {FeatureKind::Arc, {0, 0, 0, 0, 0, 1, 3, 3, 0, 0, 0, 3, 0}, {10, 0, 0, 0, 0, 1, 3, 10, 3, 0, 7, 0, 0}},
        {FeatureKind::Line, {0, 0, 0, 1, 0, 0}, {10, 0, 0, 10, 1, 0}},
    };
    std::vector<IMeasurementFeature*> features;
    for (const auto& row : rows) {
        features.push_back(MakeFeature(row.kind, row.before));
        features.back()->pickedItem = &owner;
        database.MoveItemToDataSet(database.GetMainDataSet(), features.back(), false);
    }
    auto* elsewhere = MakeFeature(FeatureKind::Point, {1, 2, 3});
    elsewhere->pickedItem = &other;
    database.MoveItemToDataSet(database.GetMainDataSet(), elsewhere, false);
    auto* text = new RPMeasurement(MeasurementKind::AnnotationText);
    text->features[0] = features[0];
    // The anchor belongs to the text and is not in the data set. It moves because the text's first
    // feature lies on the moved part.
    text->ownedAnchor = std::unique_ptr<IMeasurementFeature>(MakeFeature(FeatureKind::Point, V{0, 1, 0}));
    database.MoveItemToDataSet(database.GetMainDataSet(), text, false);

    // The part is already shifted by (5, 5, 5) before the move, and `after` includes that shift.
    // Features must follow only the change between the two matrices: applying `after` itself would
    // send the point (1, 0, 0) to (5, 6, 5) instead of (10, 1, 0).
    MMTransformMatrix before, after;
    before.SetTranslation(MMPoint3d<double>(5, 5, 5));
    after.SetRotationZYX(0, 0, 90);
    after.PreMultiply([] {
        MMTransformMatrix shift;
        shift.SetTranslation(MMPoint3d<double>(10, 0, 0));
        return shift;
    }());
    after.PostMultiply(before, false);

    // Built once everything is in the set, since the counts are those of its contents: five
    // features from the table plus `elsewhere`. The text's own anchor is not among them.
    MeasurementCache cache(database.GetMainDataSet());
    ASSERT_EQ(cache.features.size(), 6u);
    ASSERT_EQ(cache.measurements.size(), 1u);
    cache.FollowPart(&owner, before, after);
    for (size_t i = 0; i < features.size(); ++i) {
        ASSERT_EQ(FeatureValues(*features[i]).size(), rows[i].after.size());
        for (size_t k = 0; k < rows[i].after.size(); ++k)
            EXPECT_NEAR(FeatureValues(*features[i])[k], rows[i].after[k], 1e-9) << i << "," << k;
    }
    EXPECT_EQ(FeatureValues(*elsewhere), (V{1, 2, 3}));
    // The anchor (0, 1, 0) turns to (-1, 0, 0) and shifts to (9, 0, 0).
    EXPECT_NEAR(FeatureValues(*text->ownedAnchor)[0], 9, 1e-9);
    EXPECT_NEAR(FeatureValues(*text->ownedAnchor)[1], 0, 1e-9);
    CorvanCore::MeasurementUpdateRecord unknown;
    unknown.transform = after;
    const V kept = FeatureValues(*features[0]);
    // The record carries a real transform, so the unchanged values show that the operation code
    // decides whether it is applied.
    features[0]->FollowOperation(39, unknown);
    EXPECT_EQ(FeatureValues(*features[0]), kept) << "another code";
}

// Where a click picks an annotation: on a box's or an ellipse's outline as wide as its brush
// (whichever way it was dragged; the inside misses), near a freehand stroke within its brush, the
// attachment's icon from its corner; measurements of other kinds are never hit here.
TEST(Measurements, AnnotationsAreHitOnTheirShapes)
{
    using Kind = Measure::MeasurementKind;
    struct Case {
        Kind kind;
        // Two opposite corners for a rectangle or an ellipse, the stroke for a freehand, one
        // corner for an attachment. Too few points must miss without failing: one point for a
        // rectangle or a stroke, none for an attachment.
        std::vector<std::array<int32_t, 2>> points;
        // A stroke is hit at a distance below the whole brush size: with 4, a click 3 away hits
        // and one 4 away misses, and 3 beyond the end of the stroke counts as well.
        int32_t brush;
        // The outline band is not the same on opposite sides. With brush 3 on the square from 10
        // to 60, y = 12 misses the top edge while x = 58, just as far inside, hits the right one.
        // The attachment's icon covers 32 units: from 100, 131 hits and 132 misses.
        std::array<int32_t, 2> at;
        bool hit;
    } cases[] = {
        {Kind::DrawingRectangle, {{50, 50}, {20, 10}}, 2, {20, 50}, true},
        {Kind::DrawingRectangle, {{50, 50}, {20, 10}}, 2, {51, 30}, false},
        {Kind::DrawingEllipse, {{10, 10}, {30, 40}}, 2, {10, 25}, true},
        // Inside, farther from the outline than the brush is wide: no hit.
        {Kind::DrawingEllipse, {{10, 10}, {30, 40}}, 2, {20, 25}, false},
        {Kind::DrawingRectangle, {{10, 10}, {60, 60}}, 3, {30, 30}, false},
        {Kind::DrawingRectangle, {{10, 10}, {60, 60}}, 3, {30, 9}, true},
        {Kind::DrawingRectangle, {{10, 10}, {60, 60}}, 3, {30, 12}, false},
        {Kind::DrawingRectangle, {{10, 10}, {60, 60}}, 3, {58, 30}, true},
        {Kind::DrawingEllipse, {{0, 0}, {41, 21}}, 2, {20, 10}, false},
        {Kind::DrawingEllipse, {{0, 0}, {41, 21}}, 2, {20, 0}, true},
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
        // The item stands alone, without a database: kind, screen points and brush are all the
        // test needs to set.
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
        auto* f = MakeFeature(FeatureKind::Point, {0, 0, 0});
        f->pickedItem = on;
        database.MoveItemToDataSet(&set, f, false);
        return f;
    };
    // Fills the slots from the front and leaves the rest null, so an empty list gives a
    // measurement without references. The list must not be longer than the `features` array.
    const auto measurement = [&](std::initializer_list<IMeasurementFeature*> refs) {
        auto* m = new RPMeasurement(MeasurementKind::DistancePointToPoint);
        size_t i = 0;
        for (IMeasurementFeature* f : refs)
            m->features[i++] = f;
        database.MoveItemToDataSet(&set, m, false);
        return m;
    };
    for (CorvanCore::Part* p : {a, b})
        database.MoveItemToDataSet(&set, p, false);
    IMeasurementFeature* a1 = feature(a);
    IMeasurementFeature* a2 = feature(a);
    IMeasurementFeature* b1 = feature(b);
    IMeasurementFeature* free = feature(nullptr);
    RPMeasurement* onA = measurement({a1, a2});
    RPMeasurement* across = measurement({a1, b1});
    RPMeasurement* none = measurement({});
    RPMeasurement* onB = measurement({b1});
    RPMeasurement* unplaced = measurement({free});

    // True only when there is at least one reference and all of them lie on the part. `across`
    // therefore depends on neither a nor b, though it touches both.
    EXPECT_TRUE(DependsOnlyOnPart(*a, *onA));
    EXPECT_FALSE(DependsOnlyOnPart(*a, *across));
    EXPECT_FALSE(DependsOnlyOnPart(*b, *across));
    EXPECT_FALSE(DependsOnlyOnPart(*a, *none)) << "no references: never part-dependent";

    using Items = std::vector<CorvanCore::IDataItem*>;
    Items ofA, ofB;
    CollectPartMeasurements(*a, ofA);
    CollectPartMeasurements(*b, ofB);
    // Measurements come first and then the features on the part. a1 is listed for a even though
    // `across` uses it too, and so is b1 for b.
    EXPECT_EQ(ofA, (Items{onA, a1, a2}));
    EXPECT_EQ(ofB, (Items{onB, b1}));
    // The same order as the items have in the data set, with the two parts left out.
    EXPECT_EQ(CollectMeasurementItems(set), (Items{a1, a2, b1, free, onA, across, none, onB, unplaced}));

    Items loose;
    CollectLooseMeasurements(loose, set);
    Items expected{free, across, none, unplaced};
    // The loose items are expected in order of their addresses, so the list written here is sorted
    // the same way before it is compared.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(loose, expected) << "across two parts, without references, on no part";

    CorvanCore::Part outside;
    Items nothing;
    CollectPartMeasurements(outside, nothing);
    EXPECT_TRUE(nothing.empty());
}

namespace {

// A scaling changes the mesh the virtual copies share, so it reaches the features on each of
// them; a translation of one copy (and a mirroring, which the operation reports per copy)
// reaches that copy's features alone.
TEST(Measurements, PartOperationsReachTheFeaturesOfTheRightItems)
{
    using V = std::vector<double>;
    CorvanCore::Database database;
    // The original and its virtual copy share one mesh while the stranger has its own; the spheres
    // all start alike, so a difference afterwards comes only from the part they lie on.
    auto* original = new CorvanCore::Part(new MStlBase());
    database.MoveItemToDataSet(database.GetMainDataSet(), original, false);
    CorvanCore::Part* copy = original->CreateVirtualCopy();
    database.MoveItemToDataSet(database.GetMainDataSet(), copy, false);
    auto* stranger = new CorvanCore::Part(new MStlBase());
    database.MoveItemToDataSet(database.GetMainDataSet(), stranger, false);
    const auto sphereOn = [&](CorvanCore::Part* part) {
        IMeasurementFeature* f = MakeFeature(FeatureKind::Sphere, {1, 0, 0, 2});
        f->pickedItem = part;
        database.MoveItemToDataSet(database.GetMainDataSet(), f, false);
        return f;
    };
    IMeasurementFeature* onOriginal = sphereOn(original);
    IMeasurementFeature* onCopy = sphereOn(copy);
    IMeasurementFeature* onStranger = sphereOn(stranger);
    IMeasurementFeature* loose = sphereOn(nullptr);

    CorvanCore::MeasurementUpdateRecord scaling;
    for (int i = 0; i < 3; ++i)
        scaling.factors[i] = 3;
    scaling.transform = original->GetTransformation();
    // Two features are reached, one on the original and one on the copy. By the factor 3 the
    // centre goes from x = 1 to 3 and the radius from 2 to 6.
    EXPECT_EQ(FollowPartOperation(42, *original, nullptr, scaling), 2u);
    EXPECT_EQ(FeatureValues(*onOriginal), (V{3, 0, 0, 6}));
    EXPECT_EQ(FeatureValues(*onCopy), (V{3, 0, 0, 6})) << "the copy shares the mesh";
    EXPECT_EQ(FeatureValues(*onStranger), (V{1, 0, 0, 2}));

    CorvanCore::MeasurementUpdateRecord translation;
    // Ten along Y, reported for the copy alone. It adds to the scaled values and leaves the radius
    // as it is.
    translation.values[1] = 10;
    EXPECT_EQ(FollowPartOperation(40, *copy, nullptr, translation), 1u);
    EXPECT_EQ(FeatureValues(*onCopy), (V{3, 10, 0, 6}));
    EXPECT_EQ(FeatureValues(*onOriginal), (V{3, 0, 0, 6})) << "only the moved copy's features";

    CorvanCore::MeasurementUpdateRecord mirror;
    const double m[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    mirror.transform.SetMatrix(m);
    // The mirroring is reported for each instance by itself and must reach only that instance's
    // sphere. If each report reached both, x would go from 3 to -3 and back to 3.
    for (CorvanCore::Part* instance : {original, copy})
        EXPECT_EQ(FollowPartOperation(43, *instance, nullptr, mirror), 1u);
    EXPECT_EQ(FeatureValues(*onOriginal), (V{-3, 0, 0, 6}));
    EXPECT_EQ(FeatureValues(*onCopy), (V{-3, 10, 0, 6})) << "mirrored once";
    EXPECT_EQ(FeatureValues(*loose), (V{1, 0, 0, 2}));
    EXPECT_EQ(FollowPartOperation(55, *original, nullptr, mirror), 0u) << "not a feature operation";
}

// A point-to-point distance from the first part to the second, added through the manager.
RPMeasurement* AddDistance(MeasurementsManager& manager, CorvanCore::DataSet& set, CorvanCore::Part* first,
                           CorvanCore::Part* second)
{
    auto* m = new RPMeasurement(MeasurementKind::DistancePointToPoint);
    // The two points lie one unit apart on X and are in the set before the measurement is added. A
    // null part gives a point that lies on nothing.
    for (int i = 0; i < 2; ++i) {
        m->features[i] = MakeFeature(FeatureKind::Point, {double(i), 0, 0});
        m->features[i]->pickedItem = i == 0 ? first : second;
        manager.GetDatabase()->MoveItemToDataSet(&set, m->features[i], false);
    }
    manager.Add(m, set);
    return m;
}

TEST(Measurements, DeletingAPartTakesTheMeasurementsOnItAndItsCopies)
{
    CorvanCore::Database database;
    MeasurementsManager manager(&database);
    CorvanCore::DataSet& set = *database.GetMainDataSet();
    auto* original = new CorvanCore::Part(new MStlBase());
    database.MoveItemToDataSet(&set, original, false);
    CorvanCore::Part* copy = original->CreateVirtualCopy();
    database.MoveItemToDataSet(&set, copy, false);
    auto* stranger = new CorvanCore::Part(new MStlBase());
    database.MoveItemToDataSet(&set, stranger, false);
    const auto measureOn = [&](CorvanCore::Part* first, CorvanCore::Part* second) {
        return AddDistance(manager, set, first, second);
    };
    RPMeasurement* onOriginal = measureOn(original, stranger);
    // The copy is in the second slot here and the original in the first slot above, so a match on
    // either slot has to count.
    RPMeasurement* onCopy = measureOn(stranger, copy);
    RPMeasurement* elsewhere = measureOn(stranger, stranger);
    const auto held = [&set](CorvanCore::IDataItem* item) {
        const auto& items = set.GetItems();
        return std::find(items.begin(), items.end(), item) != items.end();
    };

    InstallMeasurementServices();
    // Goes through the installed service, the way a part operation reports a deletion, and names
    // only the original; its copy has to be found from it.
    CorvanCore::GetPartOperationServices().updateMeasurements(9, original, &set, CorvanCore::MeasurementUpdateRecord());
    EXPECT_FALSE(held(onOriginal));
    EXPECT_FALSE(held(onCopy)) << "its virtual copy goes with it";
    // This point lies on the stranger, which stays. It goes because its only measurement went.
    EXPECT_FALSE(held(onCopy->features[0]));
    EXPECT_TRUE(held(elsewhere));
    // The third measurement had the letter C and is the only one left.
    EXPECT_EQ(elsewhere->name, L"A") << "named again";
    // Takes the global entry out again, so later tests do not call it.
    CorvanCore::GetPartOperationServices().updateMeasurements = nullptr;
}

// Moves are looked up by what the features lie on: whatever changed since the last move (a
// link written anywhere, a feature added or taken out of the set) is seen by the next one.
TEST(Measurements, AMoveReachesTheFeaturesOnThePartAsTheyAreNow)
{
    using V = std::vector<double>;
    CorvanCore::Database database;
    CorvanCore::DataSet& set = *database.GetMainDataSet();
    const auto partIn = [&] {
        auto* part = new CorvanCore::Part(new MStlBase());
        database.MoveItemToDataSet(&set, part, false);
        return part;
    };
    CorvanCore::Part* a = partIn();
    CorvanCore::Part* b = partIn();
    const auto pointOn = [&](CorvanCore::Part* part) {
        IMeasurementFeature* f = MakeFeature(FeatureKind::Point, {0, 0, 0});
        f->pickedItem = part;
        database.MoveItemToDataSet(&set, f, false);
        return f;
    };
    IMeasurementFeature* first = pointOn(a);
    IMeasurementFeature* second = pointOn(b);
    CorvanCore::MeasurementUpdateRecord step;
    step.values[0] = 1;
    // Each call adds 1 along X to whatever lies on `a` now and returns how many features it
    // reached, so the X values at the end count the moves each feature took part in.
    const auto moveA = [&] { return FollowPartOperation(40, *a, nullptr, step); };

    EXPECT_EQ(moveA(), 1u);
    second->pickedItem = a;
    EXPECT_EQ(moveA(), 2u) << "relinked after the last move";
    EXPECT_EQ(FollowPartOperation(40, *b, nullptr, step), 0u);
    IMeasurementFeature* late = pointOn(a);
    EXPECT_EQ(moveA(), 3u) << "added after the last move";
    // Its link to the part stays; being out of the set is enough to be passed over.
    set.RemoveItem(first, false);
    EXPECT_EQ(moveA(), 2u) << "out of the set";
    // `first` took part in moves 1 to 3, `second` in 2 to 4 and `late` in 3 and 4, which gives 3,
    // 3 and 2.
    EXPECT_EQ(FeatureValues(*first), (V{3, 0, 0}));
    EXPECT_EQ(FeatureValues(*second), (V{3, 0, 0}));
    EXPECT_EQ(FeatureValues(*late), (V{2, 0, 0}));
    const double back[3] = {-2, 0, 0};
    // Counts the two features still in the set; `late` goes from 2 back to 0.
    EXPECT_EQ(FollowItemTranslation(set, *a, back), 2u);
    EXPECT_EQ(FeatureValues(*late), (V{0, 0, 0}));
}

// A part replaced by its result: what measured the part or a copy sharing its mesh now
// measures the result; a measurement that would then join the main data set and a platform
// goes, and so do the measurements on the replaced part's platform copies.
TEST(Measurements, AReplacedPartsMeasurementsMeasureItsResult)
{
    CorvanCore::Database database;
    MeasurementsManager manager(&database);
    CorvanCore::DataSet& main = *database.GetMainDataSet();
    auto* platform = new CorvanCore::DataSet();
    database.AddDataSet(platform);
    const auto partIn = [&](CorvanCore::DataSet& set) {
        auto* part = new CorvanCore::Part(new MStlBase());
        database.MoveItemToDataSet(&set, part, false);
        return part;
    };
    CorvanCore::Part* original = partIn(main);
    CorvanCore::Part* copy = original->CreateVirtualCopy();
    database.MoveItemToDataSet(&main, copy, false);
    // A copy of the original placed on the platform. What measures it must go and not be linked to
    // the result, which lies in the main set.
    CorvanCore::Part* onPlatform = original->CreateVirtualCopy();
    database.MoveItemToDataSet(platform, onPlatform, false);
    CorvanCore::Part* stranger = partIn(main);
    CorvanCore::Part* result = partIn(main);
    const auto measureOn = [&](CorvanCore::DataSet& set, CorvanCore::Part* first, CorvanCore::Part* second) {
        return AddDistance(manager, set, first, second);
    };
    // In order of adding, the main set's measurements take the letters A to D, so `onCopies`
    // starts as C and `elsewhere` as D before the replacement.
    RPMeasurement* onOriginal = measureOn(main, original, stranger);
    RPMeasurement* across = measureOn(main, stranger, onPlatform);
    RPMeasurement* onCopies = measureOn(main, copy, original);
    RPMeasurement* elsewhere = measureOn(main, stranger, stranger);
    RPMeasurement* platformOnly = measureOn(*platform, onPlatform, onPlatform);
    const auto held = [](CorvanCore::DataSet& set, CorvanCore::IDataItem* item) {
        const auto& items = set.GetItems();
        return std::find(items.begin(), items.end(), item) != items.end();
    };

    InstallMeasurementServices();
    CorvanCore::MeasurementUpdateRecord record;
    record.replacement = result;
    CorvanCore::GetPartOperationServices().updateMeasurements(kPartReplaced, original, &main, record);
    CorvanCore::GetPartOperationServices().updateMeasurements = nullptr;

    EXPECT_EQ(onOriginal->features[0]->pickedItem, result);
    EXPECT_EQ(onOriginal->features[1]->pickedItem, stranger);
    // Both ends land on the same result, since the copy and the original are replaced together;
    // the measurement stays all the same.
    EXPECT_EQ(onCopies->features[0]->pickedItem, result) << "the copy shared the replaced mesh";
    EXPECT_EQ(onCopies->features[1]->pickedItem, result);
    EXPECT_FALSE(held(main, across));
    EXPECT_FALSE(held(main, across->features[1])) << "no other measurement used it";
    EXPECT_FALSE(held(*platform, platformOnly)) << "the platform copy goes with its main part";
    EXPECT_TRUE(held(main, elsewhere));
    EXPECT_EQ(elsewhere->features[0]->pickedItem, stranger);
    // Only `across` left the main set, so the letters behind it move up by one.
    EXPECT_EQ(onCopies->name, L"B") << "named again without the gap";
    EXPECT_EQ(elsewhere->name, L"C");

    // Without a result nothing is rebound: no feature may point at what the caller did not name.
    record.replacement = nullptr;
    // The count is 0 and the links from the first replacement stay, so a missing result leaves
    // them as they are.
    EXPECT_EQ(UpdateMeasurementsAfterOperation(kPartReplaced, result, &main, record), 0u);
    EXPECT_EQ(onOriginal->features[0]->pickedItem, result);
}

// Activating a user coordinate system moves every main part by one transform: the features
// on those parts follow it, in the given data set or, with the every-data-set bit, in all;
// platform copies keep their own placement.
TEST(Measurements, ACoordinateSystemsMoveTakesTheFeaturesOnMainParts)
{
    using V = std::vector<double>;
    CorvanCore::Database database;
    CorvanCore::DataSet& main = *database.GetMainDataSet();
    auto* platform = new CorvanCore::DataSet();
    database.AddDataSet(platform);
    auto* part = new CorvanCore::Part(new MStlBase());
    database.MoveItemToDataSet(&main, part, false);
    CorvanCore::Part* copy = part->CreateVirtualCopy();
    database.MoveItemToDataSet(platform, copy, false);
    const auto pointOn = [&](CorvanCore::Part* on, CorvanCore::DataSet& set) {
        IMeasurementFeature* f = MakeFeature(FeatureKind::Point, {1, 2, 3});
        f->pickedItem = on;
        database.MoveItemToDataSet(&set, f, false);
        return f;
    };
    IMeasurementFeature* onMain = pointOn(part, main);
    IMeasurementFeature* onCopy = pointOn(copy, *platform);
    IMeasurementFeature* loose = pointOn(nullptr, main);
    MMTransformMatrix moved;
    moved.SetTranslation(MMPoint3d<double>(10, 0, 0));

    InstallMeasurementServices();
    // A reference to the table entry, not a copy of it, so it must not be called once the entry is
    // cleared below.
    const auto& update = CorvanCore::GetPartOperationServices().updateDataSetMeasurements;
    ASSERT_TRUE(update);
    // Names the platform, whose only feature lies on a copy, so nothing may move.
    update(platform, kFilterMeasurements, moved);
    EXPECT_EQ(FeatureValues(*onMain), (V{1, 2, 3})) << "only the platform was asked";
    // The added bit widens the search to all data sets, whichever one is named. The main part's
    // feature goes from 1 to 11, while the one on the platform copy and the one on no part stay.
    update(platform, kFilterMeasurements | kFilterEverywhere, moved);
    EXPECT_EQ(FeatureValues(*onMain), (V{11, 2, 3}));
    EXPECT_EQ(FeatureValues(*onCopy), (V{1, 2, 3})) << "the copy did not move";
    EXPECT_EQ(FeatureValues(*loose), (V{1, 2, 3}));
    // The matrix is the step of this activation, not a final placement, so it is applied again and
    // 11 becomes 21.
    update(&main, kFilterMeasurements, moved);
    EXPECT_EQ(FeatureValues(*onMain), (V{21, 2, 3}));
    CorvanCore::GetPartOperationServices().updateDataSetMeasurements = nullptr;
}

} // namespace

// Only a bounding box with axis 0 is changed, to 1. An axis already chosen stays, and other kinds
// keep their 0.
TEST(Measurements, OnlyABoundingBoxNotYetInHandStartsOnItsFirstAxis)
{
    const struct {
        MeasurementKind kind;
        int32_t before, after;
    } cases[] = {
        {MeasurementKind::BoundingBox, 0, 1},
        {MeasurementKind::BoundingBox, 3, 3},
        {MeasurementKind::DistancePointToPoint, 0, 0},
    };
    for (const auto& c : cases) {
        RPMeasurement measurement(c.kind);
        measurement.boxAxis = c.before;
        EnsureBoundingBoxAnnotationFlag(measurement);
        EXPECT_EQ(measurement.boxAxis, c.after) << c.before;
    }
}

TEST(Measurements, ABoundingBoxFollowsItsPartThroughEveryFeatureOperation)
{
    CorvanCore::Database database;
    CorvanCore::DataSet& set = *database.GetMainDataSet();
    CorvanCore::Part* part = TrianglePart(database);
    IMeasurementFeature* feature = MakeBoundingBoxFeature(*part);
    RPMeasurement* box = MakeBoundingBoxMeasurement(*feature);
    database.MoveItemToDataSet(&set, feature, false);
    database.MoveItemToDataSet(&set, box, false);
    // Points into the feature's own box and is read again after each operation without being
    // fetched anew, so an update has to rewrite these values in place.
    const auto* cached = static_cast<RPMeasurementBoundingBox*>(feature)->GetBox();

    MMTransformMatrix moved;
    moved.SetIdentity();
    moved.SetTranslation(MMPoint3d<double>(100, 0, 0));
    part->SetTransformation(moved);
    EXPECT_EQ(cached[0], -10) << "nothing follows before the operation is reported";
    // The record is empty on purpose: the feature takes the new box from the part it lies on. The
    // lowest X goes from -10 to 90, and the size stays as it was.
    EXPECT_EQ(FollowPartOperation(kFeatureTranslated, *part, nullptr, {}), 1u);
    EXPECT_EQ(cached[0], 90);
    EXPECT_EQ(box->extents, (std::array<double, 3>{40, 60, 5}));

    MMTransformMatrix doubled;
    doubled.SetUniformScale(2);
    // Replaces the earlier placement and does not add to it, so the sizes are those of the mesh
    // times two: 40, 60 and 5 become 80, 120 and 10.
    part->SetTransformation(doubled);
    FollowPartOperation(kFeatureTransformed, *part, nullptr, {});
    EXPECT_EQ(box->extents, (std::array<double, 3>{80, 120, 10}));
    EXPECT_EQ(FollowPartOperation(55, *part, nullptr, {}), 0u) << "not a feature operation";

    // Without a picked item the box stays as it was.
    RPMeasurementBoundingBox loose(cached);
    loose.FollowOperation(kFeatureMirrored, {});
    EXPECT_TRUE(std::equal(cached, cached + 6, loose.GetBox()));
}

TEST(Measurements, WhatLiesOnAMovedItemGoesAlongWithTheAnchorsOfTextsOnIt)
{
    CorvanCore::Database database;
    CorvanCore::DataSet& set = *database.GetMainDataSet();
    auto* moved = new CorvanCore::Part();
    auto* still = new CorvanCore::Part();
    // Both points start at the same place, so only the link to the part can tell which of them has
    // to move.
    auto* onMoved = new RPMeasurementPoint(MMPoint3d<double>(1, 2, 3));
    onMoved->pickedItem = moved;
    auto* onStill = new RPMeasurementPoint(MMPoint3d<double>(1, 2, 3));
    onStill->pickedItem = still;
    auto* text = new RPMeasurement(MeasurementKind::AnnotationText);
    text->features[0] = onMoved;
    text->ownedAnchor = std::make_unique<RPMeasurementPoint>(MMPoint3d<double>(5, 5, 5));
    for (CorvanCore::IDataItem* item :
         std::initializer_list<CorvanCore::IDataItem*>{moved, still, onMoved, onStill, text})
        database.MoveItemToDataSet(&set, item, false);

    const double by[3] = {10, 0, -1};
    // The count covers the point but not the text's anchor, which is moved along because the
    // text's first feature lies on the moved part: (5, 5, 5) becomes (15, 5, 4).
    EXPECT_EQ(FollowItemTranslation(set, *moved, by), 1u);
    EXPECT_EQ(onMoved->GetPoint(), MMPoint3d<double>(11, 2, 2));
    EXPECT_EQ(onStill->GetPoint(), MMPoint3d<double>(1, 2, 3));
    EXPECT_EQ(dynamic_cast<RPMeasurementPoint&>(*text->ownedAnchor).GetPoint(), MMPoint3d<double>(15, 5, 4));
}
