/*
 * Checks the step from legacy fixture data to the items of the current database, once by calling
 * the conversion directly and once by loading a whole project file. The first test fills the
 * shared legacy data by hand, converts it into the main data set and compares the resulting items
 * by position, type and value. The second goes through the loader and counts what arrives in the
 * new data set. Both work on the single global legacy fixture data.
 */
#include <gtest/gtest.h>

#include "document/project/ProjectInformation.h"
#include "document/legacy/conversion/LegacyFixtureConversion.h"
#include "document/legacy/fixtures/LegacyFixtureData.h"
#include "document/legacy/fixtures/LegacyFixtures.h"
#include "document/legacy/conversion/LegacyProjectLoad.h"
#include "document/legacy/tests/LegacyReadSupport.h"
#include "fixtures/items/MFBasePlate.h"
#include "fixtures/items/MFBeam.h"
#include "fixtures/items/MFFixture.h"
#include "fixtures/items/MFFixtureData.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPrimitiveCreator.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"

using namespace legacyread;

TEST(LegacyFixtureConversion, ItemsInOrderWithTheirValues)
{
    LegacyFiles files;
    Old::MFFixtureData& legacy = Old::GetLegacyFixtureData();
    // The spacing is shared static state and sets the cell size to which the fixture bases are cut
    // below.
    Old::FixtureGrid::FirstSpacing() = 250000;
    Old::MFFixture* round = legacy.CreateFixture();
    round->contact.heightToBase = 50000;
    round->contact.heightPenetration = 20000;
    round->contact.shape.kind = Old::MFShape::Round;
    round->contact.shape.height = 120000;
    round->contact.indicateType = Old::MFContact::CircleCenter;
    // 33023 is 0x0080FF with red in the lowest byte: red 255, green 128 and blue 0. The item
    // therefore gets 1.0, 128 / 255 or about 0.502, and 0.0.
    round->color = 33023;
    round->base.shape.dimX = 760000;
    round->base.shape.dimY = 249999;
    // This flag decides whether the mesh goes along with the fixture. The box below gives the mesh
    // a triangle count that can be recognised after the move.
    round->stlIsReady = true;
    const double centre[3] = {0, 0, 0};
    CreateBoxPrimitive(round->GetMeshHolder()->GetMesh(), centre, MStlPrimitiveBoxOptions(), 1, 1, 1);
    const uint32_t readyTriangles = round->GetMeshHolder()->GetMesh()->CountTriangles();
    Old::MFFixture* odd = legacy.CreateFixture();
    odd->contact.heightToBase = 50000;
    odd->contact.heightPenetration = 20000;
    // Same contact heights as the round fixture but no known shape kind. The height of 99 is not
    // carried over and comes out as 80000, while the round one keeps its 120000.
    odd->contact.shape.kind = Old::MFShape::Unknown;
    odd->contact.shape.height = 99;
    legacy.CreateBasePlate()->viewMode = 0;
    Old::MFBeam* beam = legacy.CreateBeam();
    beam->id = 4;
    beam->position[0] = 7;
    // A beam without extent on an axis has no box to keep its size.
    beam->sizeVector[0] = beam->sizeVector[1] = 10000;
    beam->sizeVector[2] = 30000;

    CorvanCore::Database database;
    // The fixture data belongs to the main data set, so the converted items show up in that set's
    // list.
    Holdrex::MFFixtureData* target = Holdrex::GetOrCreateFixtureData(*database.GetMainDataSet());
    Old::ConvertLegacyFixtureData(legacy, *target, database);

    // Beams with their six arrows first, then base plates, then fixtures, each in its
    // list's order.
    const auto& items = database.GetMainDataSet()->GetItems();
    // One beam, its six arrows, one base plate and two fixtures make 10. This is an assertion that
    // stops the test, because the lines below index into the list.
    ASSERT_EQ(items.size(), 10u);
    auto* beamItem = dynamic_cast<Holdrex::MFBeam*>(items[0]);
    for (size_t i = 1; i <= 6; ++i) {
        auto* arrow = dynamic_cast<Holdrex::MFBeamIndicator*>(items[i]);
        ASSERT_NE(arrow, nullptr) << i;
        // Each arrow must point back to the converted beam, not just exist beside it.
        EXPECT_EQ(arrow->GetBeam(), beamItem);
    }
    auto* plateItem = dynamic_cast<Holdrex::MFBasePlate*>(items[7]);
    auto* roundItem = dynamic_cast<Holdrex::MFFixture*>(items[8]);
    auto* oddItem = dynamic_cast<Holdrex::MFFixture*>(items[9]);
    // A failed cast gives null, so the test stops here before any of the pointers is used.
    ASSERT_TRUE(beamItem && plateItem && roundItem && oddItem);
    EXPECT_EQ(beamItem->number, 4);
    EXPECT_EQ(beamItem->GetPosition()[0], 7);
    EXPECT_EQ(beamItem->GetSize()[2], 30000);
    // The legacy view mode 0 arrives as 3, so the number is mapped and not copied.
    EXPECT_EQ(plateItem->viewMode, 3);
    EXPECT_TRUE(plateItem->placementStale);

    EXPECT_EQ(roundItem->contact.shape.height, 120000);
    EXPECT_EQ(oddItem->contact.shape.height, 80000);
    EXPECT_EQ(roundItem->contact.indicateType, 2);
    EXPECT_EQ(oddItem->contact.indicateType, 3);
    // Whole grid cells of the base.
    EXPECT_EQ(roundItem->base.shape.dimX, 750000);
    EXPECT_EQ(roundItem->base.shape.dimY, 0);
    EXPECT_FLOAT_EQ(roundItem->colour[0], 1.0f);
    EXPECT_NEAR(roundItem->colour[1], 0.502f, 0.001f);
    EXPECT_FLOAT_EQ(roundItem->colour[2], 0.0f);
    EXPECT_FLOAT_EQ(roundItem->colour[3], 0.0f);
    // A ready mesh moved into the fixture; an unready fixture keeps its own.
    EXPECT_EQ(roundItem->GetMesh()->CountTriangles(), readyTriangles);
    // The triangles are moved, not copied, so the legacy fixture is left with an empty mesh after
    // the conversion.
    EXPECT_EQ(round->GetMeshHolder()->GetMesh()->CountTriangles(), 0u);
    EXPECT_EQ(oddItem->GetMesh()->CountTriangles(), 0u);
}

TEST(LegacyFixtureConversion, LoadPutsFixturesIntoADataSetWithCopiesOfAllParts)
{
    LegacyFiles files;
    CorvanCore::Database database;
    PartSelection selection;
    Old::LegacyLoadRequest request;
    // The file holds one part and, in a separate branch, one beam. Both must end up in the same
    // data set.
    request.path = files.Database("<Objects>" + Stl(1, "A") + "</Objects><Holdrex><Beams><Beam><Id>3</Id></Beam></Beams></Holdrex>");
    request.databaseFlag = false;
    ASSERT_EQ(Old::LoadLegacyProject(request, database, selection), Old::LegacyLoadResult::Loaded);
    ASSERT_EQ(database.GetDataSets().size(), 1u);
    int beams = 0, parts = 0;
    for (CorvanCore::IDataItem* item : database.GetDataSets()[0]->GetItems()) {
        // Each comparison adds 0 or 1, so an item of another type changes neither count.
        beams += dynamic_cast<Holdrex::MFBeam*>(item) != nullptr;
        parts += dynamic_cast<CorvanCore::Part*>(item) != nullptr;
    }
    EXPECT_EQ(beams, 1);
    EXPECT_EQ(parts, 1);
    // The global legacy data has to be empty after a load, or the next project would take over
    // this one's beams.
    EXPECT_TRUE(Old::GetLegacyFixtureData().GetBeams().empty());
}
