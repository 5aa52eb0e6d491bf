/*
 * Checks the queries about a machine's build envelope, the rule that a data set holds at most one
 * machine, and the plate mesh a machine item builds on demand. The envelope tests fill a
 * definition through a small helper and then ask about points, boxes and items. The data set test
 * listens with a recorder and compares the announcements in order. The last test sends a
 * definition through an undo record and back, and checks what is restored and what is left alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "model/scene/core/Application.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/core/UndoPersist.h"

using namespace CorvanCore;
using namespace MachineLayer;
using namespace scenetest;
using Heard = std::vector<std::wstring>;

namespace {

// Describes a box platform by its sizes and its lower corner. A height of 30 at oz = -10 covers z
// from -10 to 20. The diameter is filled as well, so a test that switches to a round shape has to
// set its own.
void Rectangular(Machine& m, int32_t sx, int32_t sy, int32_t h, int32_t ox = 0, int32_t oy = 0, int32_t oz = 0)
{
    MSAXMachinePlatform& p = m.definition.GetPlatform();
    p.shape = MSAXMachinePlatform::Box;
    p.envelope.Dx = sx;
    p.envelope.D = sx;
    p.envelope.Dy = sy;
    p.envelope.Dz = h;
    p.position[0] = ox;
    p.position[1] = oy;
    p.position[2] = oz;
}

} // namespace

// Bounds belong to the envelope. The area is 100 * 50 = 5000 and the volume is that times the
// height 30, or 150000.
TEST(MachineLayer, RectangularEnvelope)
{
    Machine m;
    Rectangular(m, 100, 50, 30, 0, 0, -10);
    IntegerBox box;
    GetEnvelopeBox(box, &m);
    EXPECT_EQ(box, IntegerBox(0, 100, 0, 50, -10, 20));
    EXPECT_DOUBLE_EQ(GetPlatformArea(&m), 5000.0);
    EXPECT_DOUBLE_EQ(GetEnvelopeVolume(&m), 150000.0);
    // Fractions are cut off before the comparison, so -0.9 counts as 0 and 50.99 as 50, both
    // inside, while 101 is outside. A NaN coordinate is never inside.
    const struct {
        double p[3];
        bool inside;
    } points[] = {
        {{100, 50, 20}, true},    // on the bounds
        {{100.5, 0, 0}, true},    // truncated toward zero
        {{-0.9, 0, 0}, true},
        {{101, 0, 0}, false},
        {{0, 0, -11}, false},
        {{0, 50.99, 20.5}, true},
        {{NAN, 0, 0}, false},
    };
    for (const auto& row : points)
        EXPECT_EQ(IsPointInEnvelope(row.p, &m), row.inside) << row.p[0] << " " << row.p[1] << " " << row.p[2];
    EXPECT_TRUE(IsBoxInEnvelope(IntegerBox(0, 100, 0, 50, -10, 20), &m));
    EXPECT_FALSE(IsBoxInEnvelope(IntegerBox(0, 101, 0, 50, -10, 20), &m));
    EXPECT_FALSE(IsBoxInEnvelope(IntegerBox(0, 10, 0, 10, -11, 0), &m));
    int32_t origin[3];
    GetPlatformOrigin(origin, &m);
    EXPECT_EQ(origin[2], -10);

    // The bounds are single-precision values: no odd integer beyond 2^24.
    Machine far;
    // -16777217 has no single-precision form and becomes -16777216. The size 3 is added after
    // that, giving -16777213 where exact arithmetic would give -16777214.
    Rectangular(far, 3, 3, 3, -16777217, 0, 0);
    GetEnvelopeBox(box, &far);
    EXPECT_EQ(box[0], -16777216);
    EXPECT_EQ(box[1], -16777213);

    // An item by its corner box.
    Part part(Cube(10, 20, 20, 0));
    EXPECT_TRUE(IsItemInEnvelope(&part, &m));
    // The item is tested where its transformation puts it: 95 along x takes its corner box past
    // the bound at 100.
    part.Translate(95, 0, 0);
    EXPECT_FALSE(IsItemInEnvelope(&part, &m));
}

// The circle is centred on the platform position and has radius 100. The offset (70, 70) is about
// 98.99 from the centre and inside, while (71, 71) is about 100.41 away and outside. Height is
// checked separately, so z = 101 fails even at the centre.
TEST(MachineLayer, RoundAndOtherEnvelopes)
{
    Machine m;
    Rectangular(m, 0, 0, 100, 1000, 1000, 0);
    m.definition.GetPlatform().shape = MSAXMachinePlatform::Circle;
    m.definition.GetPlatform().envelope.D = 200; // radius 100
    m.definition.GetPlatform().envelope.Dx = 7;  // sizes do not count for a round platform
    EXPECT_DOUBLE_EQ(GetPlatformArea(&m), 100.0 * (100.0 * 3.141592653589793));
    const double inside[3] = {1070, 1070, 50}, outside[3] = {1071, 1071, 50}, high[3] = {1000, 1000, 101};
    EXPECT_TRUE(IsPointInEnvelope(inside, &m));
    EXPECT_FALSE(IsPointInEnvelope(outside, &m));
    EXPECT_FALSE(IsPointInEnvelope(high, &m));
    // Only the four corners count, not the envelope box in x and y.
    EXPECT_TRUE(IsBoxInEnvelope(IntegerBox(930, 1070, 930, 1070, 0, 100), &m));
    // The corner at offset (-72, 70) lies about 100.42 from the centre, so one corner beyond the
    // radius is enough to refuse the box.
    EXPECT_FALSE(IsBoxInEnvelope(IntegerBox(928, 1070, 930, 1070, 0, 100), &m));

    // For a shape that is neither box nor circle, no point counts as inside, and a box is checked
    // in z only. The box near the origin passes although the platform stands at 1000, and fails
    // once it reaches 101.
    m.definition.GetPlatform().shape = 2;
    EXPECT_FALSE(IsPointInEnvelope(inside, &m));
    EXPECT_TRUE(IsBoxInEnvelope(IntegerBox(-9, 9, -9, 9, 0, 1), &m));
    EXPECT_FALSE(IsBoxInEnvelope(IntegerBox(-9, 9, -9, 9, 0, 101), &m));
}

// Setting a machine replaces the one already there. The old item is announced as removed before
// the new one is added, and one change of the set closes the sequence.
TEST(MachineLayer, OneMachinePerPlatform)
{
    Database db;
    auto* platform = new DataSet();
    db.AddDataSet(platform);
    EXPECT_FALSE(HasMachine(platform));
    auto* first = new Machine();
    auto* second = new Machine();
    Recorder heard(db);
    SetMachine(platform, first);
    EXPECT_EQ(heard.Take(), (Heard{L"+item:machine", L"set-changed"}));
    EXPECT_EQ(GetMachine(platform), first);
    SetMachine(platform, second);
    EXPECT_EQ(heard.Take(), (Heard{L"-item:machine", L"+item:machine", L"set-changed"}));
    // The replaced machine can still be queried: it is marked as removed and not destroyed.
    EXPECT_TRUE(first->IsRemoved());
    std::vector<IMachine*> machines;
    EXPECT_EQ(CollectMachines(machines, platform), 1u);
    EXPECT_FALSE(ActiveDataSetHasMachine(&db));
    db.ActivateDataSet(platform);
    EXPECT_EQ(GetActiveMachine(&db), second);
    // Empties the recorder, so that the activation above does not show up in the next comparison.
    heard.Take();
    SetMachine(platform, nullptr);
    EXPECT_EQ(heard.Take(), (Heard{L"-item:machine", L"set-changed"}));
    EXPECT_FALSE(HasMachine(platform));
}

// Follows the plate through its life: absent at first, built when asked for with true, outdated by
// a new definition, and up to date again after undo.
TEST(MachineItem, PlateBuiltLazilyAndKeptByUndo)
{
    Application app;
    Database* db = app.GetDatabase();
    auto* set = new DataSet();
    db->AddDataSet(set);
    auto* machine = new MachineRP();
    MSAXMachine def;
    def.GetPlatform().envelope.Dx = 2500000;
    def.GetPlatform().envelope.Dy = 2500000;
    def.GetPlatform().position[2] = 0;
    machine->SetMachineDefinition(def); // in no data set: nothing announced
    EXPECT_TRUE(machine->NeedsUpdate());
    // Without the argument the mesh is returned as it stands, still empty. The call with true
    // builds it: a cuboid of 6 faces with 2 triangles each, 12 in all.
    EXPECT_EQ(machine->GetPlatformMesh().CountTriangles(), 0u);
    const MStlBase& plate = machine->GetPlatformMesh(true);
    EXPECT_FALSE(machine->NeedsUpdate());
    EXPECT_EQ(plate.CountTriangles(), 12u);
    IntegerBox box;
    // The box has to start empty so that the first point sets both bounds. Even indices hold the
    // lower bounds and odd ones the upper. The result shows the top of the plate at z = 0.
    box.SetEmpty();
    const_cast<MStlBase&>(plate).ForEachTriangle([&box](MStlTriangle* t) {
        for (const MStlPoint* p : t->points) {
            const int32_t c[3] = {p->x, p->y, p->z};
            for (int k = 0; k < 3; ++k) {
                box[2 * k] = std::min(box[2 * k], c[k]);
                box[2 * k + 1] = std::max(box[2 * k + 1], c[k]);
            }
        }
    });
    EXPECT_EQ(box, IntegerBox(0, 2500000, 0, 2500000, -10000, 0));
    EXPECT_EQ(machine->GetPickStl(), &plate);

    // A round platform: a 1 mm cylinder about the origin.
    def.GetPlatform().shape = MSAXMachinePlatform::Circle;
    def.GetPlatform().envelope.D = 2000000;
    machine->SetMachineDefinition(def);
    EXPECT_TRUE(machine->NeedsUpdate());
    EXPECT_GT(machine->GetPlatformMesh(true).CountTriangles(), 12u);

    db->MoveItemToDataSet(set, machine, false);
    Recorder heard(*db);
    set->GetViewPoint().SetAngles(1, 2, 3);

    // Undo keeps the definition, rebuilds the plate and leaves the camera.
    Record record;
    UndoStateInfo infos;
    {
        UndoStreamOut out(record.Out());
        machine->SaveUndoState(out, infos);
        ASSERT_TRUE(out.IsOk());
    }
    MSAXMachine changed = def;
    changed.SetName(L"other");
    changed.GetExportPart().ScaleX = 3.5f;
    // The slicer thickness takes no part in comparing definitions, so it needs a check of its own
    // after the undo.
    changed.GetSlicer().slice.Thickness = 1;
    machine->SetMachineDefinition(changed);
    EXPECT_EQ(heard.Take(), (std::vector<std::wstring>{L"set-changed"}));
    // The camera is moved after the state was saved. Finding 10 and not 1 after loading proves
    // that undo does not touch it.
    set->GetViewPoint().SetAngles(10, 20, 30);
    UndoStreamIn in(record.In());
    machine->LoadUndoState(in, infos);
    EXPECT_TRUE(in.IsOk());
    EXPECT_EQ(machine->GetMachineDefinition(), def);
    // Parameter sets outside equality come back as well.
    EXPECT_EQ(machine->GetMachineDefinition().GetSlicer().slice.Thickness, def.GetSlicer().slice.Thickness);
    EXPECT_FALSE(machine->NeedsUpdate());
    double a[3];
    set->GetViewPoint().GetAngles(a[0], a[1], a[2]);
    EXPECT_DOUBLE_EQ(a[0], 10);

    // A copy shares the renderer and owns its plate; a damaged count is refused.
    std::unique_ptr<IMachine> clone(machine->Clone());
    EXPECT_EQ(dynamic_cast<MachineBase*>(clone.get())->GetRenderer(), machine->GetRenderer());
    EXPECT_NE(&clone->GetPlatformMesh(), &machine->GetPlatformMesh());
    EXPECT_FALSE(clone->NeedsUpdate());
    Record huge;
    // The record holds nothing but an enormous count. Loading has to fail the stream and leave the
    // current definition in place.
    huge.Out()->WRITE(std::vector<uint32_t>{0x7FFFFFFF}.data(), 1);
    UndoStreamIn bad(huge.In());
    machine->LoadUndoState(bad, infos);
    EXPECT_FALSE(bad.IsOk());
    EXPECT_EQ(machine->GetMachineDefinition(), def);
}
