// The platform's checks before an export: parts that collide, parts outside the envelope.
#include <gtest/gtest.h>

#include <vector>

#include "../../../model/scene/tests/SceneTestSupport.h"
#include "machines/editions/pages/platform/PlatformChecks.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"

using namespace Corvan::Editions;

namespace {

// Fixture with an empty database and a warning callback that records ids instead of showing them.
// The application must be declared before the database reference, because members are initialised
// in that order and the reference is taken from it.
struct Platform : ::testing::Test {
    CorvanCore::Application application;
    CorvanCore::Database& database = *application.GetDatabase();
    std::vector<unsigned> warnings;
    PlatformWarning warn = [this](unsigned id) { warnings.push_back(id); };

    void AddCube(int32_t s, int32_t x, int32_t y, int32_t z)
    {
        database.MoveItemToDataSet(database.GetActiveDataSet(), new CorvanCore::Part(scenetest::Cube(s, x, y, z)), false);
    }
    // Gives the active data set a box machine placed at 0, 0, 0 with the same size on each axis.
    void GiveMachine(int32_t size)
    {
        auto* machine = new scenetest::Machine();
        MSAXMachinePlatform& p = machine->definition.GetPlatform();
        p.shape = MSAXMachinePlatform::Box;
        p.envelope.Dx = p.envelope.D = p.envelope.Dy = p.envelope.Dz = size;
        p.position[0] = p.position[1] = p.position[2] = 0;
        MachineLayer::SetMachine(database.GetActiveDataSet(), machine);
    }
};

TEST_F(Platform, CollidingPartsWarnOnce)
{
    const CorvanCore::DataSet* set = database.GetActiveDataSet();
    EXPECT_TRUE(CheckPartsDoNotCollide(set, warn)); // no parts
    AddCube(10, 0, 0, 0);
    EXPECT_TRUE(CheckPartsDoNotCollide(set, warn)); // one part
    AddCube(10, 30, 0, 0);
    EXPECT_TRUE(CheckPartsDoNotCollide(set, warn)); // apart
    // Shifted by 5 on each axis, half the cube's side, so it cuts into the first cube but stays
    // clear of the one at x = 30.
    AddCube(10, 5, 5, 5);
    EXPECT_FALSE(CheckPartsDoNotCollide(set, warn)); // the third overlaps the first
    // Compared once at the end, so it also shows that the three passing checks above warned about
    // nothing.
    EXPECT_EQ(warnings, std::vector<unsigned>{kPartsCollideWarning});
}

TEST_F(Platform, PartsTogetherMustFitTheEnvelope)
{
    const CorvanCore::DataSet* set = database.GetActiveDataSet();
    // An empty platform passes even without a machine; the same check fails below once there is a
    // part to place.
    EXPECT_TRUE(CheckPartsInsideBuildEnvelope(set, warn)); // nothing to place
    AddCube(10, 0, 0, 0);
    // No machine: no envelope to be inside of.
    EXPECT_FALSE(CheckPartsInsideBuildEnvelope(set, warn));
    GiveMachine(100);
    EXPECT_TRUE(CheckPartsInsideBuildEnvelope(set, warn));
    // Each part alone fits; their union reaches past the envelope.
    AddCube(10, 95, 0, 0);
    // The second cube starts at 95 and is 10 wide, so together the parts reach x = 105 against an
    // envelope of 100.
    EXPECT_FALSE(CheckPartsInsideBuildEnvelope(set, warn));
    // A missing machine and an overhanging part give the same warning, one for each failed check.
    EXPECT_EQ(warnings, (std::vector<unsigned>{kPartsOutsideEnvelopeWarning, kPartsOutsideEnvelopeWarning}));
}

} // namespace
