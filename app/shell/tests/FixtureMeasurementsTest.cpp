// A measurement on a fixture that becomes a part lies on the part afterwards; measurements
// on other items stay where they are. What is measured on a deleted beam lies on nothing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fixtures/items/MFBeam.h"
#include "fixtures/items/MFFixture.h"
#include "fixtures/items/MFFixtureData.h"
#include "fixtures/placement/FixtureGridWork.h"
#include "fixtures/placement/FixtureOutput.h"
#include "kernel/mesh/core/MStlBase.h"
#include "measure/features/MeasurementFeatures.h"
#include "measure/items/MeasurementItem.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "shell/services/FixtureMeasurements.h"

namespace {

TEST(FixtureMeasurements, AMeasurementOnAConvertedFixtureMovesToItsPart)
{
    CorvanCore::Database database;
    CorvanCore::DataSet* set = database.GetMainDataSet();
    Holdrex::MFFixtureData* data = Holdrex::GetOrCreateFixtureData(*set);
    auto* fixture = new Holdrex::MFFixture();
    database.MoveItemToDataSet(set, fixture, false);
    auto mesh = std::make_unique<MStlBase>();
    const int32_t a[3] = {0, 0, 0}, b[3] = {1000, 0, 0}, c[3] = {0, 1000, 0}, d[3] = {0, 0, 1000};
    // A closed tetrahedron with three edges of 1000 along the axes. The corner order turns each
    // face outward: a, c, b gives a normal along negative z for the bottom.
    mesh->AddTriangle(a, c, b), mesh->AddTriangle(a, b, d), mesh->AddTriangle(a, d, c), mesh->AddTriangle(b, c, d);
    mesh->Update(0xffff);
    fixture->ExchangeMesh(mesh);
    fixture->meshReady = true;
    Holdrex::CheckFixtureMesh(*data, *fixture, true);
    // The control: a part that was there before the conversion and has a measurement of its own.
    auto* other = new CorvanCore::Part(new MStlBase());
    database.MoveItemToDataSet(set, other, false);
    auto* onFixture = new Measure::RPMeasurementBoundingBox();
    onFixture->pickedItem = fixture;
    auto* onOther = new Measure::RPMeasurementBoundingBox();
    onOther->pickedItem = other;
    database.MoveItemToDataSet(set, onFixture, false);
    database.MoveItemToDataSet(set, onOther, false);

    // The move is switched on just around the conversion and off again afterwards, so that it does
    // not reach into other tests of the process.
    Corvan::InstallFixtureMeasurementMove(true);
    EXPECT_TRUE(Holdrex::ConvertFixturesToParts(*data));
    Corvan::InstallFixtureMeasurementMove(false);
    std::vector<CorvanCore::Part*> parts = CorvanCore::ItemsOf<CorvanCore::Part>(set);
    ASSERT_EQ(parts.size(), 2u);
    // Two parts are expected, the control and the converted fixture. Their order in the data set
    // is not assumed, so the new one is whichever is not the control.
    CorvanCore::Part* made = parts[0] == other ? parts[1] : parts[0];
    // The cast turns the part into the base pointer type that pickedItem has, so both sides are
    // compared as the same type.
    EXPECT_EQ(onFixture->pickedItem, static_cast<CorvanCore::IPickable*>(made));
    EXPECT_EQ(onOther->pickedItem, static_cast<CorvanCore::IPickable*>(other));
}

TEST(FixtureMeasurements, WhatIsMeasuredOnADeletedBeamLiesOnNothing)
{
    CorvanCore::Database database;
    CorvanCore::DataSet* set = database.GetMainDataSet();
    auto* beam = new Holdrex::MFBeam();
    database.MoveItemToDataSet(set, beam, false);
    auto* onBeam = new Measure::RPMeasurementPoint(MMPoint3d<double>(1, 2, 3));
    onBeam->pickedItem = beam;
    database.MoveItemToDataSet(set, onBeam, false);
    auto* text = new Measure::RPMeasurement(Measure::MeasurementKind::AnnotationText);
    // The text refers to the beam through an anchor it owns. The anchor is not put in the data set
    // itself, so it can be reached only through the text.
    text->ownedAnchor = std::make_unique<Measure::RPMeasurementPoint>(MMPoint3d<double>(1, 2, 3));
    text->ownedAnchor->pickedItem = beam;
    database.MoveItemToDataSet(set, text, false);

    Corvan::InstallFixtureMeasurementMove(true);
    std::vector<CorvanCore::IDataItem*> gone{beam};
    // Detaching the beam is enough to trigger the clearing; the test does not delete it.
    Holdrex::DetachItems(gone);
    Corvan::InstallFixtureMeasurementMove(false);
    EXPECT_EQ(onBeam->pickedItem, nullptr);
    EXPECT_EQ(text->ownedAnchor->pickedItem, nullptr);
    // Just the link to the beam is dropped: the point keeps the 1, 2, 3 it was made with.
    EXPECT_EQ(onBeam->GetPoint(), MMPoint3d<double>(1, 2, 3)) << "the geometry stays";
}

} // namespace
