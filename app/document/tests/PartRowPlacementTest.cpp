// New parts set out in rows on the active machine's platform.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "document/parts/PartRowPlacement.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "machines/MSAXMachine.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"

namespace {

using CorvanCore::IntegerBox;
using CorvanCore::Part;

constexpr int32_t kMm = 10000; // internal units per millimetre

class RowPlacement : public ::testing::Test {
protected:
    // A platform 100 mm by 80 mm from the origin (0, 0, 5 mm).
    RowPlacement()
    {
        auto* machine = new MachineLayer::MachineRP();
        MSAXMachine definition;
        definition.GetPlatform().position = {0, 0, 5 * kMm};
        definition.GetPlatform().envelope.Dx = 100 * kMm;
        definition.GetPlatform().envelope.Dy = 80 * kMm;
        definition.GetPlatform().envelope.Dz = 50 * kMm;
        machine->SetMachineDefinition(definition);
        MachineLayer::SetMachine(Db()->GetActiveDataSet(), machine);
    }
    CorvanCore::Database* Db() { return app.GetDatabase(); }
    // A box of the given size in millimetres with its minimum corner at (x, y, z) mm.
    Part* Add(int32_t sx, int32_t sy, int32_t sz, int32_t x = 0, int32_t y = 0, int32_t z = 0)
    {
        auto* mesh = new MStlBase();
        fixtures::AddBox(*mesh, x * kMm, y * kMm, z * kMm, (x + sx) * kMm, (y + sy) * kMm, (z + sz) * kMm);
        auto* part = new Part(mesh);
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        return part;
    }
    static IntegerBox Mm(Part* part)
    {
        IntegerBox box = CorvanCore::GetExactPartBox(part);
        for (int32_t& v : box.v)
            v /= kMm;
        return box;
    }

    CorvanCore::Application app;
};

TEST_F(RowPlacement, RowsRunDownwardsAndEveryPartStandsOnThePlatform)
{
    Part* old = Add(20, 30, 10, 0, 40, 5); // already there: right edge 20 mm, lowest y 40 mm
    Part* a = Add(30, 10, 5, -50, -50, -20); // below the platform
    Part* b = Add(40, 25, 5);
    Part* c = Add(45, 10, 5);
    PlaceNewPartsInRows(Db(), 3);
    EXPECT_EQ(Mm(old), IntegerBox(0, 20, 40, 70, 5, 15)) << "old parts stay";
    // Behind the old part, its top 10 mm below the platform's far y edge.
    EXPECT_EQ(Mm(a), IntegerBox(30, 60, 60, 70, 5, 10));
    // b does not fit behind a: the next row starts at the lowest y of every earlier part
    // (the tall old one, not a), b's top 10 mm below it.
    EXPECT_EQ(Mm(b), IntegerBox(10, 50, 5, 30, 5, 10));
    EXPECT_EQ(Mm(c), IntegerBox(10, 55, -15, -5, 5, 10));
}

TEST_F(RowPlacement, FirstPartOfAnEmptyPlatformAndAnOversizedOne)
{
    struct Row {
        int32_t width;
        IntegerBox expected;
    } rows[] = {
        {30, IntegerBox(10, 40, 60, 70, 5, 10)},
        {150, IntegerBox(10, 160, 60, 70, 5, 10)}, // wider than the platform: still at 10 mm
    };
    for (const Row& row : rows) {
        Part* part = Add(row.width, 10, 5, 7, 7, 7);
        PlaceNewPartsInRows(Db(), 1);
        EXPECT_EQ(Mm(part), row.expected) << row.width;
        Db()->RemoveItem(part, false);
    }
}

TEST_F(RowPlacement, NothingWithoutANewPartOrAMachine)
{
    Part* part = Add(10, 10, 10, 3, 3, 3);
    PlaceNewPartsInRows(Db(), 0);
    EXPECT_EQ(Mm(part), IntegerBox(3, 13, 3, 13, 3, 13));
    MachineLayer::SetMachine(Db()->GetActiveDataSet(), nullptr);
    PlaceNewPartsInRows(Db(), 1);
    EXPECT_EQ(Mm(part), IntegerBox(3, 13, 3, 13, 3, 13));
    PlaceNewPartsInRows(nullptr, 1);
}

} // namespace
