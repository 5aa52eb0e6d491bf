#include <gtest/gtest.h>

#include "measure/Measurements.h"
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
