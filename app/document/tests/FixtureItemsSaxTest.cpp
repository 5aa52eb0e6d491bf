// The fixture module's items in a project: base plates, fixtures and the fixture data are
// saved, pass an XML checker and come back as they were.
#include <gtest/gtest.h>

#include <fstream>

#include "ProjectTestSupport.h"
#include "document/project/FixtureItemsSax.h"
#include "document/project/ModuleItemsSax.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectFile.h"
#include "fixtures/items/MFBasePlate.h"
#include "fixtures/items/MFBeam.h"
#include "fixtures/items/MFFixture.h"
#include "fixtures/items/MFFixtureData.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "platform/win/CodePage.h"

using namespace CorvanCore;

namespace {

// A tetrahedron 30 x 15 x 8 mm in ASCII STL.
void WriteTetrahedron(const std::string& path)
{
    // Binary mode keeps each line ending a single newline character, with no translation on
    // Windows.
    std::ofstream out(path, std::ios::binary);
    out << "solid t\n";
    // The corners are the origin and one point on each axis, and each face leaves out one of the
    // four. The points run counterclockwise seen from outside: 0 15 0 crossed with 30 0 0 points
    // to negative z, away from the solid. Four faces give the triangle count checked after
    // loading.
    const char* faces[4][3] = {{"0 0 0", "0 15 0", "30 0 0"},
                               {"0 0 0", "30 0 0", "0 0 8"},
                               {"0 0 0", "0 0 8", "0 15 0"},
                               {"30 0 0", "0 15 0", "0 0 8"}};
    for (const auto& f : faces) {
        out << "facet normal 0 0 0\nouter loop\n";
        for (const char* v : f)
            out << "vertex " << v << "\n";
        out << "endloop\nendfacet\n";
    }
    out << "endsolid t\n";
}

TEST(FixtureItemFiles, PlatesFixturesAndTheirDataComeBack)
{
    RegisterCorvanTemporarySaxHandler();
    InstallFixtureItemFiles();
    projecttest::Sandbox sandbox;
    const std::wstring path = sandbox.WFile("fixtures.corvan");
    // Declared outside the block so that the id outlives the first application and can be compared
    // with the loaded plate's.
    std::wstring plateId;
    {
        Application app;
        Database* db = app.GetDatabase();
        DataSet* set = db->GetMainDataSet();
        Holdrex::MFFixtureData* data = Holdrex::GetOrCreateFixtureData(*set);
        ASSERT_TRUE(data->SetGrid(200000, 300000));
        // Three different values, so that a mixed-up axis shows: the plate's box is later expected
        // to start at x 10 and to end at z 30.
        const int32_t reference[3] = {10, 20, 30};
        data->SetReferencePoint(reference);
        WriteTetrahedron(sandbox.File("plate.stl"));
        auto* plate = new Holdrex::MFBasePlate();
        plate->definition.stlFilename = L"plate.stl";
        plate->definition.holesX = 12;
        ASSERT_TRUE(plate->LoadMeshFrom(sandbox.WFile("plate.stl")));
        plate->SetOrientation(1);
        plateId = plate->idText;
        db->MoveItemToDataSet(set, plate, false);
        // The fixtures differ in grid column (0 and 1) and in contact x (0 and 1000), so the
        // checks on the second one after loading would notice a swap.
        for (int i = 0; i < 2; ++i) {
            auto* fixture = new Holdrex::MFFixture();
            fixture->base.SetGridPosition(i, 2, 0);
            fixture->contact.SetPosition(1000 * i, 0, 400000);
            db->MoveItemToDataSet(set, fixture, false);
        }
        ItemsOf<Holdrex::MFFixture>(set)[1]->userLabel = L"right";
        auto* beam = new Holdrex::MFBeam();
        beam->number = 5;
        beam->SetName(L"Riser");
        beam->SetPosition(200000, 400000, 0);
        beam->SetSize(200000, 200000, 600000);
        db->MoveItemToDataSet(set, beam, false);
        // The beam is already in the data set here, and its arrows are there too when the project
        // is saved. Arrows stored as items and made again by the beam would push the count after
        // loading above six.
        beam->AddIndicatorsToDataSet();
        // The module's services answer for the data set.
        IntegerBox box;
        ASSERT_TRUE(GetPartOperationServices().getBasePlatesBox(set, box));
        EXPECT_NEAR(box[5], 30, 1);
        EXPECT_TRUE(GetPartOperationServices().hasFixtures(set));
        CorvanSAXProjectFile root;
        ASSERT_TRUE(SaveProjectFile(root, path));
        // The spacings are reached without an object and outlive this application, so they return
        // to the default before the load. Otherwise values left over from the first half could
        // hide a failed read.
        Holdrex::FixtureGrid::FirstSpacing() = Holdrex::FixtureGrid::SecondSpacing() = Holdrex::kDefaultGridSpacing;
    }
    const std::string header = sandbox.File("header.xml");
    ASSERT_FALSE(projecttest::ExtractHeader(sandbox.File("fixtures.corvan"), header).empty());
    const std::string lint = projecttest::XmlLint("--noout " + header);
    // Empty output means the checker had no complaint. The answer "missing" passes as well, so the
    // rest of the test still runs where there is no checker.
    EXPECT_TRUE(lint.empty() || lint == "missing") << lint;

    Application app;
    Database* target = app.GetDatabase();
    CorvanReadContext context(target);
    CorvanSAXProjectFile root;
    ASSERT_TRUE(Load(context, root, path));
    DataSet* set = target->GetMainDataSet();
    const Holdrex::MFFixtureData* data = Holdrex::FindFixtureData(set);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->xySpacing, 200000);
    EXPECT_EQ(data->zSpacing, 300000);
    EXPECT_EQ(data->referencePoint[1], 20);
    const auto plates = ItemsOf<Holdrex::MFBasePlate>(set);
    ASSERT_EQ(plates.size(), 1u);
    EXPECT_EQ(plates[0]->idText, plateId);
    EXPECT_EQ(plates[0]->orientation, 1);
    EXPECT_EQ(plates[0]->definition.holesX, 12);
    ASSERT_NE(plates[0]->GetStl(), nullptr);
    EXPECT_EQ(plates[0]->GetStl()->CountTriangles(), 4u);
    IntegerBox box;
    plates[0]->GetBoundingBox(box, false, MMTransformMatrix());
    EXPECT_NEAR(box[0], 10, 1);
    // The mesh is 30 mm long in x and 15 mm in y. At 10000 units per mm, a quarter turn brings the
    // 300000 into y; an unturned plate would give 150000.
    EXPECT_NEAR(box[3] - box[2], 300000, 2) << "turned a quarter";
    const auto fixtures = ItemsOf<Holdrex::MFFixture>(set);
    ASSERT_EQ(fixtures.size(), 2u);
    // The test never sets these names; it expects the numbered ones that the fixtures got on their
    // own.
    EXPECT_EQ(fixtures[0]->name, L"Fixture 01");
    EXPECT_EQ(fixtures[1]->name, L"Fixture 02");
    EXPECT_EQ(fixtures[1]->userLabel, L"right");
    EXPECT_EQ(fixtures[1]->base.gridPosition[0], 1);
    EXPECT_EQ(fixtures[1]->contact.position[0], 1000);
    const auto beams = ItemsOf<Holdrex::MFBeam>(set);
    ASSERT_EQ(beams.size(), 1u);
    // GetName joins the name and the number set before the save: "Riser" and 5.
    EXPECT_EQ(beams[0]->GetName(), L"Riser5");
    EXPECT_EQ(beams[0]->GetPosition(), (std::array<int32_t, 3>{200000, 400000, 0}));
    EXPECT_EQ(beams[0]->GetSize(), (std::array<int32_t, 3>{200000, 200000, 600000}));
    // The arrows are made by the beam, never read as items of their own.
    const auto arrows = ItemsOf<Holdrex::MFBeamIndicator>(set);
    ASSERT_EQ(arrows.size(), 6u);
    for (const Holdrex::MFBeamIndicator* arrow : arrows)
        EXPECT_EQ(arrow->GetBeam(), beams[0]);
    Holdrex::FixtureGrid::FirstSpacing() = Holdrex::FixtureGrid::SecondSpacing() = Holdrex::kDefaultGridSpacing;
}

} // namespace
