// Placing units on the platform: one box per group or lone part, the platform's shape, the
// locked areas as obstacles, one translation per placed unit through the translation slot,
// the unplaced units in placing order, and one notification at the end.
#include <stdexcept>

#include "DocumentFixture.h"
#include "common/MInternalUnits.h"
#include "document/commands/LockedAreas.h"
#include "document/parts/Nesting.h"
#include "machines/MSAXMachine.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/items/Group.h"
#include "model/scene/items/MachineLayer.h"

using namespace doctest_support;
using CorvanCore::Part;

namespace {

// One recorded call of the translation slot. The notifier's state is read during the call, because
// afterwards it is on again and the test could not tell whether notifications were held back.
struct Move {
    std::vector<Part*> parts;
    std::array<int32_t, 3> offset;
    std::array<uint8_t, 4> options;
    bool notifierEnabled;
};

// Puts a recorder in place of the translation slot for each test. The slot is shared by the whole
// process and the recorder captures this fixture, so the destructor has to put the saved function
// back before the fixture is gone.
class Nesting : public DocumentTest {
protected:
    Nesting() : m_saved(CorvanCore::GetPartOperationServices().translateCompositeObjects)
    {
        CorvanCore::GetPartOperationServices().translateCompositeObjects =
            [this](const std::vector<Part*>& parts, const int32_t o[3], const uint8_t opt[4], int32_t) {
                // Throws before anything is recorded, so a refused move leaves no entry in moves.
                if (throwOnMove)
                    throw std::runtime_error("refused");
                // Offset and options come as bare arrays and are copied element by element to
                // outlast the call. Nothing is translated here: the parts stay where they were
                // built, and the tests compute with those coordinates.
                moves.push_back({parts, {o[0], o[1], o[2]}, {opt[0], opt[1], opt[2], opt[3]}, Notifier().IsEnabled()});
                return true;
            };
    }
    ~Nesting() override { CorvanCore::GetPartOperationServices().translateCompositeObjects = m_saved; }

    // A cube of `mm` millimetres with its corner at (x, y) millimetres.
    Part* AddCube(int32_t mm, int32_t x, int32_t y)
    {
        const int32_t u = int32_t(StdBase::MInternalUnits::Get());
        auto* part = new Part(CubeMesh(mm * u, x * u, y * u));
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        return part;
    }
    void Platform(MStlNester& n, int32_t mmX, int32_t mmY)
    {
        const int32_t u = int32_t(StdBase::MInternalUnits::Get());
        // The arguments run x max, x min, y min, y max, z max, hence the two zeros in the middle
        // for a platform that starts at the origin.
        n.SetRectangularPlatform(mmX * u, 0, 0, mmY * u, 100 * u);
        n.spacingXY = n.spacingZ = n.edgeMargin = 2 * u;
        n.baseZ = 0;
        n.optimise = false;
    }

    MNotifier& Notifier() { return *document; }

    std::vector<Move> moves;
    bool throwOnMove = false;

private:
    decltype(CorvanCore::PartOperationServices::translateCompositeObjects) m_saved;
};

} // namespace

TEST_F(Nesting, NoPartsMakeNoBoxMoveOrNotification)
{
    CodeRecorder codes(*document);
    MStlNester n;
    Platform(n, 100, 100);
    n.AddObjects({}, Db()->GetActiveDataSet());
    EXPECT_TRUE(n.boxes.empty());
    // Nesting and applying run on an empty box list too: the count is 0, the slot is not called
    // and no code is posted.
    n.Nest();
    EXPECT_EQ(0, n.ApplyPlacement());
    EXPECT_TRUE(moves.empty());
    EXPECT_TRUE(codes.codes.empty());
    EXPECT_TRUE(Notifier().IsEnabled());
    EXPECT_FALSE(NestPartsOnPlatform({}, Db()->GetActiveDataSet()));
}

TEST_F(Nesting, AGroupIsOneBoxAndMovesAsOneTranslation)
{
    // The two cubes span 300 to 310 and 320 to 330 mm in x, so their common box is 30 mm wide with
    // the gap included, and 10 mm deep and high.
    Part* a = AddCube(10, 300, 300);
    Part* lone = AddCube(5, 400, 0);
    Part* b = AddCube(10, 320, 300);
    CorvanCore::Group::Create({a, b});
    CodeRecorder codes(*document);
    MStlNester n;
    Platform(n, 100, 100);
    // The lone part stands between the two group members in the list. The group still becomes one
    // box, at the place of its first member, so it is box 0 and the lone part box 1.
    n.AddObjects({a, lone, b}, Db()->GetActiveDataSet());
    ASSERT_EQ(2u, n.boxes.size());
    const int32_t u = int32_t(StdBase::MInternalUnits::Get());
    const auto* group = static_cast<MStlNestBox*>(n.boxes[0].get());
    EXPECT_EQ((std::array<int32_t, 6>{group->sizeX, group->sizeY, group->sizeZ, group->x, group->y, group->z}),
              (std::array<int32_t, 6>{30 * u, 10 * u, 10 * u, 300 * u, 300 * u, 0}));
    EXPECT_EQ(0, group->reserved);
    EXPECT_EQ(1, n.boxes[1]->reserved);
    n.Nest();
    ASSERT_EQ(2, n.best.count);
    EXPECT_EQ(2, n.ApplyPlacement());
    ASSERT_EQ(2u, moves.size());
    bool groupMoved = false;
    // The moves are told apart by their parts, since the order in which the units are moved is not
    // part of what is checked.
    for (const Move& m : moves) {
        EXPECT_EQ((std::array<uint8_t, 4>{1, 0, 0, 0}), m.options);
        EXPECT_FALSE(m.notifierEnabled) << "one notification at the end, none per move";
        if (m.parts == std::vector<Part*>{a, b}) {
            groupMoved = true;
            const MNestPlacement& r = n.best.records[size_t(group->order)];
            // The offset is the placed corner minus the corner where the group stood. A record at
            // x = 2 mm would give 2 - 300 = -298 mm. The group starts at z = 0, so its z offset is
            // the record's z itself.
            EXPECT_EQ((std::array<int32_t, 3>{r.x - 300 * u, r.y - 300 * u, r.z}), m.offset);
        } else {
            EXPECT_EQ(std::vector<Part*>{lone}, m.parts);
        }
    }
    EXPECT_TRUE(groupMoved);
    EXPECT_EQ(std::vector<int32_t>{9}, codes.codes);
    EXPECT_TRUE(Notifier().IsEnabled());
    EXPECT_TRUE(n.GetUnplacedObjects().empty());
}

TEST_F(Nesting, ThePlatformShapesKeepTheirRectangle)
{
    // The second and fourth rows reach the limits of int32_t. The sum of INT32_MAX - 2 and
    // INT32_MAX does not fit 32 bits, yet the centre must be INT32_MAX - 1. For the circle, 10 +
    // INT32_MAX is held at INT32_MAX and -10 - INT32_MAX at INT32_MIN, while 10 - INT32_MAX fits
    // and gives INT32_MIN + 11.
    const struct {
        bool round;
        int32_t a, b, c, d; // rectangle: x max, x min, y min, y max; circle: radius, centre x, y
        std::array<int32_t, 6> kept; // min x, max x, min y, max y, centre x, centre y
    } cases[] = {
        {false, 2000, -1000, 10, 30, {-1000, 2000, 10, 30, 500, 20}},
        {false, INT32_MAX, INT32_MAX - 2, INT32_MAX - 4, INT32_MAX, {INT32_MAX - 2, INT32_MAX, INT32_MAX - 4,
                                                                     INT32_MAX, INT32_MAX - 1, INT32_MAX - 2}},
        {true, 50, 100, -20, 0, {50, 150, -70, 30, 100, -20}},
        {true, INT32_MAX, 10, -10, 0, {INT32_MIN + 11, INT32_MAX, INT32_MIN, INT32_MAX - 10, 10, -10}},
    };
    for (const auto& c : cases) {
        MStlNester n;
        if (c.round)
            n.SetCircularPlatform(c.a, c.b, c.c, 77);
        else
            n.SetRectangularPlatform(c.a, c.b, c.c, c.d, 77);
        EXPECT_EQ(c.kept, (std::array<int32_t, 6>{n.platformMinX, n.platformMaxX, n.platformMinY, n.platformMaxY,
                                                   n.platformCentreX, n.platformCentreY}))
            << c.round << " " << c.a;
        EXPECT_EQ(c.round ? MNesterBoundingBox::Circle : MNesterBoundingBox::Rectangle, n.platformShape);
        // A rectangle leaves the radius at 0.
        EXPECT_EQ(c.round ? c.a : 0, n.platformRadius);
        EXPECT_EQ(77, n.platformMaxZ);
    }
}

TEST_F(Nesting, AZeroOffsetStillMovesAndTheUnplacedFollowThePlacingOrder)
{
    Part* first = AddCube(5, 0, 0);
    Part* second = AddCube(5, 50, 0);
    Part* third = AddCube(5, 100, 0);
    CodeRecorder codes(*document);
    MStlNester n;
    // Nest is not called in this test. The order and the records are written by hand, so that what
    // ApplyPlacement does is checked apart from the search.
    n.AddObjects({first, second, third}, Db()->GetActiveDataSet());
    ASSERT_EQ(3u, n.boxes.size());
    // The placing order third, first, second; only the third placed, where it stands.
    n.sortedBoxes = {n.boxes[2].get(), n.boxes[0].get(), n.boxes[1].get()};
    // A default record counts as not placed. Each box finds its record through its order, so the
    // orders must match the positions in sortedBoxes.
    n.best.records.assign(3, MNestPlacement{});
    for (int32_t i = 0; i < 3; ++i)
        n.sortedBoxes[size_t(i)]->order = i;
    // The target is the box's present corner, which makes the offset zero, and the last field
    // marks the record as placed.
    n.best.records[0] = {n.boxes[2]->x, n.boxes[2]->y, n.boxes[2]->z, 0, 0, 0, false, false, true};
    EXPECT_EQ(1, n.ApplyPlacement());
    ASSERT_EQ(1u, moves.size());
    EXPECT_EQ(std::vector<Part*>{third}, moves[0].parts);
    EXPECT_EQ((std::array<int32_t, 3>{0, 0, 0}), moves[0].offset);
    std::vector<Part*> unplaced;
    for (const auto& unit : n.GetUnplacedObjects())
        unit->AppendParts(unplaced);
    EXPECT_EQ((std::vector<Part*>{first, second}), unplaced);
    EXPECT_EQ(std::vector<int32_t>{9}, codes.codes);

    // A move that throws still leaves the notifier on, and nothing is posted.
    codes.codes.clear();
    throwOnMove = true;
    EXPECT_THROW(n.ApplyPlacement(), std::runtime_error);
    EXPECT_TRUE(Notifier().IsEnabled());
    EXPECT_TRUE(codes.codes.empty());
}

TEST_F(Nesting, NothingLandsOnALockedArea)
{
    const int32_t u = int32_t(StdBase::MInternalUnits::Get());
    auto* machine = new MachineLayer::MachineRP();
    MSAXMachine definition;
    // 40 mm square around (20, 20) from the corner of the platform, 0 to 50 mm high.
    definition.GetLockedAreas().definitions.areas[L"corner"] = {LockedAreas::RectangleKind(),
                                                                LockedAreas::Rectangle{20, 20, 40, 40, 0, 50}};
    // The machine goes to the data set as a raw pointer and is not deleted here; both rounds below
    // change this same object.
    MachineLayer::SetMachine(Db()->GetActiveDataSet(), machine);
    std::vector<Part*> parts;
    // The cubes start at x = 500 mm, well off the platform. ApplyPlacement is not called, so the
    // second round finds them in the same place.
    for (int32_t i = 0; i < 4; ++i)
        parts.push_back(AddCube(10, 500 + 20 * i, 500));
    for (const bool enabled : {false, true}) {
        // Both rounds have the same area and differ in the switch alone. The definition is handed
        // over again after the change, before the nester collects its obstacles.
        definition.GetLockedAreas().definitions.enabled = enabled;
        machine->SetMachineDefinition(definition);
        LockedAreas::EnsureManager(machine);
        ASSERT_NE(nullptr, LockedAreas::GetManager(machine));
        MStlNester n;
        Platform(n, 100, 100);
        n.AddObjects(parts, Db()->GetActiveDataSet());
        EXPECT_EQ(enabled ? 1u : 0u, n.obstacles.size());
        n.Nest();
        ASSERT_EQ(4, n.best.count) << enabled;
        bool inCorner = false;
        for (const auto& box : n.boxes) {
            const MNestPlacement& r = n.best.records[size_t(box->order)];
            // A record holds the box's lower corner, so a box with both coordinates below 40 mm
            // starts inside the locked square.
            inCorner = inCorner || (r.x < 40 * u && r.y < 40 * u);
        }
        EXPECT_EQ(!enabled, inCorner) << "the first box goes to the platform corner unless the area holds it";
    }
}
