/*
 * Exercises the mesh core: points, triangles, the fans that list the triangles around a point,
 * events, caches, element stores and the parallel walks over long point lists. Most tests build a
 * mesh, attach an observer or read a cache, make one change and then check the elements together
 * with the events sent. The parallel and batch paths are held against a reference, which is either
 * the plain operation on an identical mesh or a simple walk written in the test. Several tests
 * write coordinates or flag bits directly into elements, which bypasses the mesh's own
 * bookkeeping, so what they do next depends on that bookkeeping being repaired or deliberately
 * left alone.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <climits>
#include <iterator>
#include <cmath>
#include <map>
#include <string>
#include <vector>
#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/tracking/MStlDependency.h"
#include "kernel/mesh/elements/MStlElementStores.h"
#include "kernel/mesh/elements/MStlPointRuns.h"
#include "kernel/mesh/tests/WithThreads.h"

namespace {

// Records every event it is subscribed to.
class Recorder : public MStlCallback {
public:
    // The parameter hides the member of the same name: the loop reads the requested event numbers,
    // while the member starts empty and is filled by Notify. With no events given, the recorder is
    // attached but subscribes to nothing.
    explicit Recorder(MStlBase* mesh, std::vector<int> events = {})
    {
        Attach(mesh);
        for (int e : events)
            Subscribe(e);
    }
    void Notify(int event, void* data) override
    {
        events.push_back(event);
        if (event == STL_EVENT_POINT_MOVED)
            moved.push_back(*static_cast<MStlEventPointMoved*>(data));
    }
    int Count(int e) const { return int(std::count(events.begin(), events.end(), e)); }
    std::vector<int> events;
    std::vector<MStlEventPointMoved> moved;
};

} // namespace

TEST(MStlBase, NewMeshDefaults)
{
    MStlBase mesh;
    const MStlDisplayAttributes& a = mesh.GetDisplayAttributes();
    EXPECT_EQ(a.colour, 0xFFC0C0C0u);
    EXPECT_EQ(a.material0, 0xFF808080u);
    EXPECT_EQ(a.material2, 0xFF808080u);
    EXPECT_EQ(a.material3, 0xFF000000u);
    EXPECT_EQ(a.materialValue, 20.0f);
    EXPECT_FALSE(a.hasColour);
    EXPECT_TRUE(mesh.GetKeepFans());
    EXPECT_STREQ(mesh.GetName(), L"");
    // The box alternates minimum and maximum per axis, so indices 0 and 1 are x and 4 and 5 are z.
    // The inverted start values let the first point replace both ends.
    const int32_t* box = mesh.GetProperties().box;
    EXPECT_EQ(box[0], INT_MAX);
    EXPECT_EQ(box[1], INT_MIN);
    EXPECT_EQ(box[4], INT_MAX);
    EXPECT_EQ(box[5], INT_MIN);
    EXPECT_EQ(mesh.GetRemovalMode(), 0u);
    // "Surface Borders", "Neighbour Cache", the hidden-triangle count, the border of bad
    // edges and its counts, the marked triangles and their border watch topology.
    EXPECT_EQ(mesh.GetTracker(TrackTopology).GetSlotCount(), 7u);
}

TEST(MStlBase, FreshTriangleBytes)
{
    MStlBase mesh;
    MStlTriangle* t = mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->attributes[0], 0x00);
    EXPECT_EQ(t->attributes[1], 0x80);
    EXPECT_EQ(t->attributes[2], 0x00);
    EXPECT_EQ(t->attributes[3], 0x00);
    EXPECT_FLOAT_EQ(t->normal[2], 1.0f);
    MStlTriangleNodes nodes;
    // This node comes from a list that belongs to no mesh. It must carry the same starting
    // attribute byte as a triangle made through the mesh, and no owner, since it has not been put
    // into a triangle list.
    MStlTriangleNode* fresh = nodes.NewNode();
    EXPECT_EQ(fresh->value.attributes[1], 0x80);
    EXPECT_EQ(fresh->value.owner, nullptr);
    nodes.DeleteNode(fresh);
}

TEST(MStlBase, DestructionSendsEventZeroMeshFirstThenGlobal)
{
    std::vector<std::string> order;
    struct Obs : MStlCallback {
        std::vector<std::string>* log;
        std::string name;
        void Notify(int e, void* data) override
        {
            // The record is read only for event 0, as the type behind data depends on the event.
            if (e == 0 && static_cast<MStlEventMesh*>(data)->mesh)
                log->push_back(name);
        }
    };
    Obs global;
    global.log = &order;
    global.name = "global";
    // The global observer subscribes before the local one, yet must hear the event last: the order
    // comes from the kind of subscription, not from its time.
    global.SubscribeGlobal(0);
    Obs local;
    local.log = &order;
    local.name = "mesh";
    {
        // The inner scope ends the mesh while both observers are still alive to hear of it.
        MStlBase mesh;
        local.Attach(&mesh);
        local.Subscribe(0);
        EXPECT_EQ(local.GetMesh(), &mesh);
    }
    // The observer outlives its mesh, so its pointer must have been cleared instead of being left
    // to dangle.
    EXPECT_EQ(local.GetMesh(), nullptr);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], "mesh");
    EXPECT_EQ(order[1], "global");
}

TEST(MStlBase, AddPointRoundsHalvesAwayFromZero)
{
    MStlBase mesh;
    struct Case {
        double in;
        // Values next to the halves show that this is rounding: 2.4999 gives 2 while 2.5 gives 3.
        // Values beyond 32 bits, such as 1e12, stop at the end of the range instead of wrapping.
        int32_t out;
    } cases[] = {{2.5, 3}, {-2.5, -3}, {2.4999, 2}, {-2.4999, -2}, {0.0, 0}, {1e12, INT32_MAX}, {-1e12, INT32_MIN}};
    for (const Case& c : cases) {
        const double xyz[3] = {c.in, 0, 0};
        MStlPoint* p = mesh.AddPoint(xyz);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->x, c.out) << c.in;
    }
    // NaN has no nearest integer and no end of the range to stop at, so no point is made.
    const double bad[3] = {NAN, 0, 0};
    EXPECT_EQ(mesh.AddPoint(bad), nullptr);
}

TEST(MStlBase, SamePointTwiceGivesOneEventAndForceNewADuplicate)
{
    MStlBase mesh;
    Recorder rec(&mesh, {STL_EVENT_POINT_ADDED});
    MStlPoint* a = mesh.AddPoint(1, 2, 3);
    MStlPoint* b = mesh.AddPoint(1, 2, 3);
    EXPECT_EQ(a, b);
    EXPECT_EQ(rec.Count(STL_EVENT_POINT_ADDED), 1);
    // The last argument forces a new point although the place is taken. The rank of 1 tells it
    // from the first point there, which keeps rank 0 and is still the one FindPoint returns.
    MStlPoint* c = mesh.AddPoint(1, 2, 3, true);
    EXPECT_NE(c, a);
    EXPECT_EQ(c->duplicateRank, 1);
    EXPECT_EQ(rec.Count(STL_EVENT_POINT_ADDED), 2);
    EXPECT_EQ(mesh.FindPoint(1, 2, 3), a);
    EXPECT_EQ(mesh.FindPoint(1, 2, 4), nullptr);
}

TEST(MStlBase, IndexModesOrderPoints)
{
    for (int mode : {1, 2}) {
        MStlBase mesh;
        mesh.GetPointContainer().SetIndexMode(mode, false);
        MStlPoint* a = mesh.AddPoint(9, 0, 1);
        MStlPoint* b = mesh.AddPoint(0, 5, 2);
        MStlPoint* head = mesh.GetPointContainer().GetHead();
        // Point a is lower in y and z, point b is lower in x, so the two modes must disagree about
        // which one leads the list.
        EXPECT_EQ(head, mode == 1 ? a : b) << mode;
    }
}

TEST(MStlBase, MovePointWithMergeReturnsTheExistingPoint)
{
    MStlBase mesh;
    MStlTriangle* t = mesh.AddTriangle(0, 0, 0, 100, 0, 0, 0, 100, 0);
    MStlPoint* existing = mesh.AddPoint(50, 50, 0);
    MStlPoint* moved = t->points[1];
    Recorder rec(&mesh, {STL_EVENT_POINT_MOVED, STL_EVENT_POINT_REPLACED});
    // The target place is already occupied, so the moved point is dissolved into the one there.
    // The triangle's corner is rewritten and enters the other point's fan, and the four points
    // become three. The caller must go on with the returned pointer, not with the one it passed
    // in.
    MStlPoint* r = mesh.MovePoint(moved, 50, 50, 0, true, true);
    EXPECT_EQ(r, existing);
    EXPECT_EQ(t->points[1], existing);
    EXPECT_EQ(existing->fanCount, 1u);
    EXPECT_EQ(mesh.CountPoints(), 3);
    EXPECT_EQ(rec.Count(STL_EVENT_POINT_REPLACED), 1);
    EXPECT_EQ(rec.Count(STL_EVENT_POINT_MOVED), 1);
}

TEST(MStlBase, DegenerateTriangleChangesNothing)
{
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(0, 0, 0);
    MStlPoint* b = mesh.AddPoint(1, 0, 0);
    // The repeated corner has to be noticed before a fan is touched, or a would count a triangle
    // that does not exist.
    EXPECT_EQ(mesh.AddTriangle(a, a, b), nullptr);
    EXPECT_EQ(a->fanCount, 0u);
    EXPECT_EQ(mesh.CountTriangles(), 0u);
}

TEST(MStlBase, FansGrowBySixAndShrinkWhenSixAreFree)
{
    MStlBase mesh;
    MStlPoint* c = mesh.AddPoint(0, 0, 0);
    std::vector<MStlTriangle*> fan;
    // Each pass adds one triangle around c with two points of its own. The room in c's fan grows
    // through 6 and 12 to 18, since 13 triangles no longer fit into 12.
    for (int i = 0; i < 13; ++i)
        fan.push_back(mesh.AddTriangle(c, mesh.AddPoint(100, i * 10, 0), mesh.AddPoint(100, i * 10 + 5, 1)));
    EXPECT_EQ(c->fanCount, 13u);
    EXPECT_EQ(c->fanCapacity, 18u);
    mesh.RemoveTriangle(fan[0]); // 12 in 18: six free
    EXPECT_EQ(c->fanCapacity, 12u);
    mesh.RemoveTriangle(fan[1]);
    EXPECT_EQ(c->fanCount, 11u);
    EXPECT_EQ(c->fanCapacity, 12u);
    // Five more removals take the fan from 11 to 6. That leaves six of the 12 places free, so the
    // room drops to 6.
    for (int i = 2; i < 7; ++i)
        mesh.RemoveTriangle(fan[i]);
    EXPECT_EQ(c->fanCount, 6u);
    EXPECT_EQ(c->fanCapacity, 6u);
    // The last six removals empty the fan, and the array itself is given up, not just its
    // contents.
    for (int i = 7; i < 13; ++i)
        mesh.RemoveTriangle(fan[i]);
    EXPECT_EQ(c->fanCount, 0u);
    EXPECT_EQ(c->fan, nullptr);
}


TEST(MStlBase, SpliceBetweenLiveListsSendsOneMoveEvent)
{
    MStlBase mesh;
    MStlSurface* s1 = mesh.GetDefaultSurface();
    MStlSurface* s2 = mesh.GetSurfaceList().AddSurface();
    MStlTriangle* t = mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0);
    // Listens for adding (1), removing (2) and moving between lists (5), so a move done as a
    // removal followed by an addition would show up as two events.
    Recorder rec(&mesh, {1, 2, 5});
    s2->GetTriangles().Splice(t);
    EXPECT_EQ(rec.events, std::vector<int>{5});
    EXPECT_EQ(t->owner, &s2->GetTriangles());
    // The triangle stayed in the mesh throughout, so it must still be in its corner's fan exactly
    // once.
    EXPECT_EQ(t->points[0]->fanCount, 1u);
    EXPECT_EQ(s1->GetTriangles().GetCount(), 0u);

    // A working list is not one of the mesh's surfaces. Splicing into it therefore counts as
    // leaving the mesh: event 2 is sent and the corners drop the triangle from their fans.
    MStlTriangleList working(&mesh);
    working.Splice(t);
    EXPECT_EQ(rec.events, (std::vector<int>{5, 2}));
    EXPECT_EQ(t->points[0]->fanCount, 0u);
    // Appending to a plain list: owner set, no fans, no events.
    MStlTriangleList other(&mesh);
    working.Remove(t);
    other.Append(t);
    EXPECT_EQ(t->owner, &other);
    EXPECT_EQ(rec.events.size(), 2u);
    EXPECT_EQ(t->points[0]->fanCount, 0u);
}

TEST(MStlBase, RemoveAllSendsOneEventPerTriangleAndRecyclesInReleaseOrder)
{
    MStlBase mesh;
    std::vector<MStlTriangle*> made;
    for (int i = 0; i < 5; ++i)
        made.push_back(mesh.AddTriangle(0, 0, i, 10, 0, i, 0, 10, i));
    MStlTriangleStore& store = mesh.GetElementStores().Triangles();
    // Slots are free even before anything is removed, so the checks below measure against this
    // number instead of zero.
    const uint32_t freeBefore = store.GetFreeList().GetCount();
    Recorder rec(&mesh, {2});
    mesh.GetDefaultSurface()->GetTriangles().RemoveAll();
    EXPECT_EQ(rec.Count(2), 5);
    EXPECT_EQ(store.GetFreeList().GetCount(), freeBefore + 5);
    // The already free slots come first, then ours in release order with their indices.
    std::vector<uint32_t> indices;
    // The removed triangles can still be read here because their slots stay in the store. Their
    // indices are noted before the slots are handed out again.
    for (MStlTriangle* t : made)
        indices.push_back(t->index);
    // Uses up the slots that were free earlier, so that the next five must be the ones released
    // above.
    for (uint32_t i = 0; i < freeBefore; ++i)
        store.TakeSlot();
    for (int i = 0; i < 5; ++i) {
        MStlTriangle* t = store.TakeSlot();
        EXPECT_EQ(t, made[i]);
        EXPECT_EQ(t->index, indices[i]);
    }
}

TEST(MStlBase, RemovalModes)
{
    MStlBase mesh;
    MStlTriangle* t = mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0);
    MStlTriangleList removed(&mesh);
    // In mode 2 a removal does nothing: the triangle is still counted afterwards.
    mesh.SetRemovalMode(2, &removed);
    mesh.RemoveTriangle(t);
    EXPECT_EQ(mesh.CountTriangles(), 1u);
    // In mode 1 the triangle leaves the mesh but is not released; it moves to the given list,
    // which then owns it.
    mesh.SetRemovalMode(1, &removed);
    mesh.RemoveTriangle(t);
    EXPECT_EQ(mesh.CountTriangles(), 0u);
    EXPECT_EQ(t->owner, &removed);
    removed.RemoveAll();
    // The list is declared after the mesh and is destroyed before it, so the mesh must stop
    // referring to it here.
    mesh.SetRemovalMode(0, nullptr);
}

TEST(MStlBase, HiddenTriangleRemovalMarksVisibility)
{
    MStlBase mesh;
    MStlTriangle* a = mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0);
    MStlTriangle* b = mesh.AddTriangle(0, 0, 1, 10, 0, 1, 0, 10, 1);
    MCacheSlot slot(&mesh.GetTracker(TrackVisibility));
    // A slot stays valid until its tracker reports a change. Removing the visible triangle a must
    // not disturb it, as the set of hidden triangles is unchanged.
    slot.Validate();
    mesh.RemoveTriangle(a);
    EXPECT_TRUE(slot.IsValid());
    // Writing the bit directly does not reach the tracker, so the invalid slot below can only come
    // from the removal of a hidden triangle.
    b->attributes[1] &= uint8_t(~STL_TRI_VISIBLE);
    mesh.RemoveTriangle(b);
    EXPECT_FALSE(slot.IsValid());
}

TEST(MStlBase, RotateTruncatesTowardZero)
{
    MStlBase mesh;
    MStlPoint* p = mesh.AddPoint(10000, 0, 0);
    Recorder rec(&mesh, {STL_EVENT_TRANSFORMED});
    const int32_t origin[3] = {0, 0, 0};
    // The cosine of 90 degrees comes out in floating point as a tiny fraction rather than exactly
    // 0. Times 10000 it is still far below 1, and truncation makes it 0.
    mesh.Rotate(0, 0, 90, origin);
    EXPECT_EQ(p->x, 0);
    EXPECT_EQ(p->y, 10000);
    EXPECT_EQ(p->z, 0);
    EXPECT_EQ(rec.Count(STL_EVENT_TRANSFORMED), 1);
    // Turning by zero degrees must send no event, so the count stays at 1.
    mesh.Rotate(0, 0, 0, origin);
    EXPECT_EQ(rec.Count(STL_EVENT_TRANSFORMED), 1);
}

TEST(MStlBase, ScaleSendsOneEventPerPointAndOneScaleEvent)
{
    MStlBase mesh;
    mesh.AddTriangle(1, 2, 3, 10, 0, 0, 0, 10, 0);
    Recorder rec(&mesh, {STL_EVENT_POINT_MOVED, STL_EVENT_SCALED});
    const int32_t origin[3] = {0, 0, 0};
    // A factor of 1 changes nothing, and 0 or NaN would destroy the shape. All three calls must
    // return without sending an event.
    mesh.Scale(1, 1, 1, origin);
    mesh.Scale(0, 1, 1, origin);
    mesh.Scale(NAN, 1, 1, origin);
    EXPECT_TRUE(rec.events.empty());
    mesh.Scale(2, 2, 2, origin);
    EXPECT_EQ(rec.Count(STL_EVENT_POINT_MOVED), 3);
    EXPECT_EQ(rec.Count(STL_EVENT_SCALED), 1);
    // Finding the points at their new places, (1, 2, 3) now at (2, 4, 6), shows that the search
    // order still fits the scaled coordinates.
    EXPECT_NE(mesh.FindPoint(2, 4, 6), nullptr);
    EXPECT_NE(mesh.FindPoint(20, 0, 0), nullptr);
}

TEST(MStlBase, MirrorsInvertTriangles)
{
    MStlBase mesh;
    MStlTriangle* t = mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0);
    MStlPoint* p0 = t->points[0];
    MStlPoint* p1 = t->points[1];
    // Mirroring at x = 5 maps x to 10 - x, so p0 goes from 0 to 10 and p1 from 10 to 0. A mirror
    // reverses the turning sense of the corners, and swapping the first two restores it.
    mesh.MirrorAxis(0, 5);
    EXPECT_EQ(t->points[0], p1);
    EXPECT_EQ(t->points[1], p0);
    EXPECT_EQ(p1->x, 0);
    EXPECT_EQ(p0->x, 10);
    EXPECT_FLOAT_EQ(t->normal[2], 1.0f); // mirrored and inverted: still facing +z
    // The plane is z - 5 = 0. This mirror runs along the normal itself, so with the corners
    // swapped back the triangle now faces -z.
    mesh.MirrorPlane(0, 0, 1, -5); // z -> 10 - z
    EXPECT_EQ(p0->z, 10);
    EXPECT_FLOAT_EQ(t->normal[2], -1.0f);
}

TEST(MStlBase, TranslateAndTransforms)
{
    MStlBase mesh;
    MStlPoint* p = mesh.AddPoint(100, 200, 300);
    Recorder rec(&mesh, {STL_EVENT_TRANSLATED, STL_EVENT_POINT_MOVED});
    // A zero shift is silent. The real one sends a single event for the whole mesh and no event
    // per point, although the recorder listens for those too.
    mesh.Translate(0, 0, 0);
    mesh.Translate(1, -2, 3);
    EXPECT_EQ(rec.events, std::vector<int>{STL_EVENT_TRANSLATED});
    EXPECT_EQ(p->x, 101);
    EXPECT_EQ(p->y, 198);
    EXPECT_EQ(mesh.FindPoint(101, 198, 303), p);
    // Three rows of rotation, then the shift: x becomes -y + 10 = -188 and y becomes x + 20 = 121.
    const double m[12] = {0, -1, 0, 1, 0, 0, 0, 0, 1, 10, 20, 30};
    mesh.TransformByMatrix(m);
    EXPECT_EQ(p->x, -198 + 10);
    EXPECT_EQ(p->y, 101 + 20);
    // Undoes the step above by taking off the shift and turning back: (-188 - 10, 121 - 20) =
    // (-198, 101) becomes (101, 198). Turning back with the transposed rotation is valid only for
    // a matrix without scale or shear.
    mesh.TransformInverseRigid(m);
    EXPECT_EQ(p->x, 101);
    EXPECT_EQ(p->y, 198);
    MMTransformMatrix shift;
    shift.SetTranslation(MMPoint3d<double>(0.5, -0.5, 0));
    mesh.Transform(shift);
    EXPECT_EQ(p->x, 101); // 101.5 truncated
    EXPECT_EQ(p->y, 197); // 197.5 truncated
}

TEST(MStlBase, UnitChangeRescalesMeshes)
{
    MStlBase mesh;
    MStlPoint* p = mesh.AddPoint(12345, -12345, 7);
    // The unit setting is one object for the whole process, and changing it rescales living meshes
    // without a call on the mesh itself.
    StdBase::MInternalUnits& units = StdBase::MInternalUnits::GetInstance();
    const double before = StdBase::MInternalUnits::Get();
    ASSERT_EQ(before, 10000.0);
    Recorder rec(&mesh, {STL_EVENT_POINT_MOVED});
    ASSERT_TRUE(units.Set(10000.0)); // factor 1: nothing
    EXPECT_TRUE(rec.events.empty());
    // A factor of 0.1 with truncation: 12345 becomes 1234 and 7 becomes 0.
    ASSERT_TRUE(units.Set(1000.0));
    EXPECT_EQ(p->x, 1234);
    EXPECT_EQ(p->y, -1234);
    EXPECT_EQ(p->z, 0);
    // The lost digits do not come back: 1234 * 10 = 12340. This also leaves the shared unit at the
    // value it had when the test began.
    ASSERT_TRUE(units.Set(10000.0));
    EXPECT_EQ(p->x, 12340);
}

TEST(MStlBase, DependencyDataDiesWithItsMesh)
{
    // Static because a local struct cannot use an ordinary local variable of the function around
    // it.
    static int alive = 0;
    struct Data : IStlDependency {
        explicit Data(MStlBase* mesh) : IStlDependency(mesh) { ++alive; }
        ~Data() override { --alive; }
    };
    MStlBase* mesh = new MStlBase();
    MStlBase other;
    // There is one object per type and mesh: asking again returns the same one, and another mesh
    // gets its own.
    auto* d1 = MStlDependency<Data>::GetOrCreate(mesh);
    EXPECT_EQ(MStlDependency<Data>::GetOrCreate(mesh), d1);
    EXPECT_NE(MStlDependency<Data>::GetOrCreate(&other), d1);
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(mesh->GetDependencies().GetDependencies().size(), 1u);
    EXPECT_EQ(MStlDependency<MInternalUnitObserverStlBase>::CountFor(mesh), 1u);
    // Only the data of this mesh may go, so alive drops from 2 to 1 and the object belonging to
    // other remains.
    delete mesh;
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(MStlDependency<Data>::CountFor(mesh), 0u);
    EXPECT_EQ(MStlDependency<MInternalUnitObserverStlBase>::CountFor(mesh), 0u);
}

TEST(MStlBase, DefragmentKeepsMaskValuesAndOrder)
{
    MStlBase mesh;
    std::vector<MStlTriangle*> made;
    for (int i = 0; i < 2000; ++i)
        made.push_back(mesh.AddTriangle(i, 0, 0, i, 10, 0, i, 0, 10));
    // Masks keep values beside the elements, found through the element's index. Defragmenting
    // moves triangles to other slots, so the values have to move along.
    MDataMask<MStlTriangle, int> tm(&mesh.GetMasks(), -1);
    MDataMask<MStlPoint, int> pm(&mesh.GetMasks(), -1);
    // Remove every other triangle and reverse the list order of the rest.
    MStlTriangleList& list = mesh.GetDefaultSurface()->GetTriangles();
    for (int i = 0; i < 2000; i += 2)
        mesh.RemoveTriangle(made[i]);
    // The list is copied first because the splicing below changes the links that the walk follows.
    std::vector<MStlTriangle*> rest;
    for (MStlTriangle* t = list.GetHead(); t; t = t->Next())
        rest.push_back(t);
    // Putting one triangle after another in front of the head reverses the list. The survivors
    // have odd x, so position k now holds x = 1999 - 2k.
    for (MStlTriangle* t : rest)
        list.Splice(t, list.GetHead());
    int k = 0;
    for (MStlTriangle* t = list.GetHead(); t; t = t->Next())
        tm.SetInfo(*t, k++);
    // The value is computed from the coordinates, so it can be checked later without remembering
    // which point had it. Within one triangle the corners differ: y = 10 adds 10 and z = 10 adds
    // 70.
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        pm.SetInfo(*p, p->x * 100 + p->y + p->z * 7);
    mesh.Defragment();
    EXPECT_TRUE(mesh.GetKeepFans());
    EXPECT_EQ(mesh.GetElementStores().Triangles().GetChunkCount(), 1u);
    EXPECT_EQ(mesh.CountTriangles(), 1000u);
    // Fetched after defragmenting, since the triangles now lie in other slots. The pointers
    // collected in made and rest are not used from here on.
    MStlTriangleNode* chunk = mesh.GetElementStores().Triangles().GetChunk(0);
    k = 0;
    for (MStlTriangle* t = list.GetHead(); t; t = t->Next(), ++k) {
        // List order and memory order must agree: the k-th triangle of the list sits in the k-th
        // slot.
        ASSERT_EQ(t, &chunk[k].value);
        ASSERT_EQ(tm.GetInfo(*t), k);
        ASSERT_EQ(t->points[0]->x, 1999 - 2 * k);
        for (MStlPoint* p : t->points)
            ASSERT_EQ(pm.GetInfo(*p), p->x * 100 + p->y + p->z * 7);
        ASSERT_GE(t->points[0]->fanCount, 1u);
        // The fans hold pointers to triangles, so they must have been rewritten to the new
        // addresses.
        ASSERT_EQ(t->points[0]->fan[0], t);
    }
    EXPECT_EQ(mesh.GetMasks().Triangles().GetCount(), 1000u);
    EXPECT_EQ(mesh.GetElementStores().Points().GetChunkCount(), 6u);
    EXPECT_EQ(mesh.GetPointContainer().GetCount(), 6000); // points stay
    // The sorted container still finds them.
    EXPECT_NE(mesh.FindPoint(1999, 10, 0), nullptr);
}

TEST(MStlBase, ClearKeepsOrFreesTheStores)
{
    MStlBase mesh;
    for (int i = 0; i < 1500; ++i)
        mesh.AddTriangle(i, 0, 0, i, 10, 0, i, 0, 10);
    Recorder rec(&mesh, {STL_EVENT_CLEARED});
    // Without releasing memory, the elements go but the chunks stay: 1500 triangles and 4500
    // points leave 2 and 5 chunks behind for reuse.
    mesh.Clear(false);
    EXPECT_EQ(rec.Count(STL_EVENT_CLEARED), 1);
    EXPECT_EQ(mesh.CountTriangles(), 0u);
    EXPECT_EQ(mesh.CountPoints(), 0);
    EXPECT_EQ(mesh.GetElementStores().Triangles().GetChunkCount(), 2u);
    EXPECT_EQ(mesh.GetElementStores().Points().GetChunkCount(), 5u);
    mesh.Clear(true);
    EXPECT_EQ(mesh.GetElementStores().Triangles().GetChunkCount(), 0u);
    EXPECT_EQ(mesh.GetElementStores().Points().GetChunkCount(), 0u);
    EXPECT_EQ(mesh.GetMasks().Triangles().GetCount(), 0u);
    // After everything was freed the mesh must still work, and its indices start again at 0.
    ASSERT_NE(mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0), nullptr);
    EXPECT_EQ(mesh.GetDefaultSurface()->GetTriangles().GetHead()->index, 0u);
}

TEST(MStlBase, WrittenBackCoordinatesSaturate)
{
    MStlBase mesh;
    MStlPoint* p = mesh.AddPoint(INT32_MAX - 5, INT32_MIN + 5, 0);
    // Five units of room are left at both ends, so a shift of 10 would overflow by 5. The
    // coordinates stop at the limits instead of wrapping to the other sign.
    mesh.Translate(10, -10, 0);
    EXPECT_EQ(p->x, INT32_MAX);
    EXPECT_EQ(p->y, INT32_MIN);
    const int32_t origin[3] = {0, 0, 0};
    MStlPoint* q = mesh.AddPoint(1000, 1000, 1000);
    // 1000 * 3e9 is far beyond 32 bits. The two points share the same x afterwards but differ in
    // y, so both remain.
    mesh.Scale(3e9f, 1, 1, origin);
    EXPECT_EQ(q->x, INT32_MAX);
    EXPECT_EQ(mesh.CountPoints(), 2);
}

TEST(MStlBase, BoundingBoxFollowsPoints)
{
    MStlBase mesh;
    mesh.AddTriangle(-5, 2, 3, 10, 0, 0, 0, 10, -7);
    EXPECT_EQ(mesh.GetBoundingBoxMinX(), -5);
    EXPECT_EQ(mesh.GetBoundingBoxMaxY(), 10);
    EXPECT_EQ(mesh.GetBoundingBoxMinZ(), -7);
    // The box was already read above, so this checks that a cached box is brought up to date: -5
    // becomes -4, and the highest z of 3 becomes 4.
    mesh.Translate(1, 1, 1);
    EXPECT_EQ(mesh.GetBoundingBoxMinX(), -4);
    EXPECT_EQ(mesh.GetBoundingBoxMaxZ(), 4);
}

TEST(MStlBase, PointsMovedInPlaceAreFoundNormalAndBoxFollow)
{
    MStlBase mesh;
    MStlTriangle* t = mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0);
    fixtures::AddGrid(mesh, 20);
    // Read before the change, so that an old box is there to be replaced.
    EXPECT_EQ(mesh.GetBoundingBoxMaxX(), 200);
    std::vector<std::array<int32_t, 3>> moved;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
        // (x, y, z) -> (z, x, y): the list order no longer holds.
        const int32_t x = p->x, y = p->y, z = p->z;
        // Writing the fields directly skips MovePoint: the sorted list, the normals and the box
        // know nothing of it until PointsMoved is called.
        p->x = z;
        p->y = x;
        p->z = y;
        p->state = 0x01;
        moved.push_back({p->x, p->y, p->z});
    }
    // Has to restore the search order, reset the state byte set above, and renew normals and box.
    // With a stale order a search could walk past points that are there.
    mesh.PointsMoved();
    for (const auto& m : moved)
        EXPECT_NE(mesh.FindPoint(m[0], m[1], m[2]), nullptr) << m[0] << " " << m[1] << " " << m[2];
    EXPECT_EQ(mesh.FindPoint(10, 0, 0), nullptr);
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        EXPECT_EQ(p->state, 0);
    EXPECT_EQ(size_t(mesh.CountPoints()), moved.size());
    // The corners are now (0, 0, 0), (0, 10, 0) and (0, 0, 10), so a triangle that faced +z faces
    // +x. The old z of 0 is now x, which is why the box ends at 0 there.
    EXPECT_FLOAT_EQ(t->normal[0], 1.0f);
    EXPECT_FLOAT_EQ(t->normal[2], 0.0f);
    EXPECT_EQ(mesh.GetBoundingBoxMaxX(), 0);
    EXPECT_EQ(mesh.GetBoundingBoxMaxY(), 200);
    EXPECT_EQ(mesh.GetBoundingBoxMaxZ(), 200);
}

TEST(MStlBase, SetKeepFansRebuildsExactFans)
{
    MStlBase mesh;
    MStlPoint* c = mesh.AddPoint(0, 0, 0);
    for (int i = 0; i < 7; ++i)
        mesh.AddTriangle(c, mesh.AddPoint(100, i * 10, 0), mesh.AddPoint(100, i * 10 + 5, 1));
    EXPECT_EQ(c->fanCapacity, 12u);
    // The arrays are dropped, but the number of users is still kept and goes on counting, as the
    // triangle added next shows.
    mesh.SetKeepFans(false);
    EXPECT_EQ(c->fan, nullptr);
    EXPECT_EQ(c->fanCount, 7u);
    mesh.AddTriangle(c, mesh.AddPoint(200, 0, 0), mesh.AddPoint(200, 5, 1));
    EXPECT_EQ(c->fanCount, 8u);
    // Built anew, a fan gets exactly the room it needs: 8 places for 8 triangles, not the 12 that
    // growing by six would give.
    mesh.SetKeepFans(true);
    EXPECT_EQ(c->fanCount, 8u);
    EXPECT_EQ(c->fanCapacity, 8u);
    EXPECT_TRUE(c->flags & STL_POINT_FAN_CHANGED);
}

namespace {

// The fan of c as a sorted list, to compare with what should be in it.
std::vector<MStlTriangle*> SortedFan(const MStlPoint* c)
{
    // Needs a mesh that keeps its fans, as the array is read directly. Sorting by address lets two
    // fans be compared without regard to their order.
    std::vector<MStlTriangle*> fan(c->fan, c->fan + c->fanCount);
    std::sort(fan.begin(), fan.end());
    return fan;
}

// A point with n triangles around it, each with two points of its own.
std::vector<MStlTriangle*> AddFan(MStlBase& mesh, MStlPoint* c, int n, int32_t x)
{
    // The column x keeps groups apart: calls with different x for the same centre share no other
    // point. Within a group the y values i * 10 and i * 10 + 5 never meet.
    std::vector<MStlTriangle*> fan;
    for (int i = 0; i < n; ++i)
        fan.push_back(mesh.AddTriangle(c, mesh.AddPoint(x, i * 10, 0), mesh.AddPoint(x, i * 10 + 5, 1)));
    return fan;
}

} // namespace

TEST(MStlBase, LargeFansStayExactThroughRemovalsAndAdditions)
{
    MStlBase mesh;
    MStlPoint* c = mesh.AddPoint(0, 0, 0);
    // Well above the size at which a fan counts as large, so the removals below stay on the
    // large-fan path.
    const int n = int(MStlBase::LARGE_FAN) * 3;
    std::vector<MStlTriangle*> kept = AddFan(mesh, c, n, 100);
    // Remove every third triangle in a scattered order, add more, then remove again.
    std::vector<MStlTriangle*> gone;
    for (int i = 0; i < n; i += 3)
        gone.push_back(kept[size_t((i * 7919) % n)]);
    // Scattered picks might name a triangle twice, and each may be removed only once, so repeats
    // are dropped. The sorted order is also what the set difference below relies on.
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    for (MStlTriangle* t : gone)
        mesh.RemoveTriangle(t);
    std::vector<MStlTriangle*> sortedKept = kept;
    std::sort(sortedKept.begin(), sortedKept.end());
    std::vector<MStlTriangle*> expected;
    std::set_difference(sortedKept.begin(), sortedKept.end(), gone.begin(), gone.end(), std::back_inserter(expected));
    EXPECT_EQ(SortedFan(c), expected);
    std::vector<MStlTriangle*> more = AddFan(mesh, c, 500, 200);
    expected.insert(expected.end(), more.begin(), more.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedFan(c), expected);
    // A large fan may keep spare room of at most a quarter of its count: 4000 triangles allow 5000
    // places.
    EXPECT_LE(c->fanCapacity, c->fanCount + c->fanCount / 4);
    for (const MStlTriangle* t : expected)
        EXPECT_GE(t->CornerOf(c), 0);

    // Down below the large size: exact again, then the small fans' rule of six.
    while (c->fanCount >= MStlBase::LARGE_FAN)
        mesh.RemoveTriangle(c->fan[c->fanCount / 2]);
    // The step below the large size cuts the room down to the count, so the rule for small fans
    // starts without spare places.
    EXPECT_EQ(c->fanCapacity, c->fanCount);
    const uint32_t small = c->fanCount;
    std::vector<MStlTriangle*> order(c->fan, c->fan + c->fanCount);
    // Six removals free six places, which is when a small fan shrinks, so room and count agree
    // again. Taking the first entry each time means the survivors must be the old order from
    // position 6 on.
    for (int i = 0; i < 6; ++i)
        mesh.RemoveTriangle(c->fan[0]);
    EXPECT_EQ(c->fanCount, small - 6);
    EXPECT_EQ(c->fanCapacity, c->fanCount);
    // Small fans keep their order on removal.
    EXPECT_TRUE(std::equal(order.begin() + 6, order.end(), c->fan));
}

// A fan shrinking from many times the large size to just above it, in a scattered order,
// stays exact while the position table behind it shrinks too.
TEST(MStlBase, LargeFanShrinkingFarStaysExact)
{
    MStlBase mesh;
    MStlPoint* c = mesh.AddPoint(0, 0, 0);
    const int n = int(MStlBase::LARGE_FAN) * 8;
    std::vector<MStlTriangle*> fan = AddFan(mesh, c, n, 100);
    // Ten above the large size, so the fan never leaves the large-fan path while most of its
    // triangles are removed.
    const size_t keep = MStlBase::LARGE_FAN + 10;
    std::vector<MStlTriangle*> order = fan;
    for (size_t i = 0; i < order.size(); ++i)
        std::swap(order[i], order[(i * 7919) % order.size()]);
    // The shuffled order spreads the removals over the whole fan; the first keep entries are the
    // survivors.
    for (size_t i = keep; i < order.size(); ++i)
        mesh.RemoveTriangle(order[i]);
    order.resize(keep);
    std::sort(order.begin(), order.end());
    EXPECT_EQ(SortedFan(c), order);
    // The table still finds the survivors after it has shrunk.
    for (size_t i = 0; i < 10; ++i)
        mesh.RemoveTriangle(order[i * 50]);
    // Ten more removals leave exactly LARGE_FAN triangles, which still counts as large.
    EXPECT_EQ(c->fanCount, uint32_t(keep - 10));
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(std::find(c->fan, c->fan + c->fanCount, order[i * 50]), c->fan + c->fanCount);
}

TEST(MStlBase, ReplacingAPointOfALargeFanMovesEveryTriangle)
{
    MStlBase mesh;
    MStlPoint* c = mesh.AddPoint(0, 0, 0);
    MStlPoint* d = mesh.AddPoint(0, 0, 7);
    const int n = int(MStlBase::LARGE_FAN) + 300;
    std::vector<MStlTriangle*> fan = AddFan(mesh, c, n, 100);
    // One triangle that already uses the replacement goes away instead of moving.
    MStlTriangle* both = mesh.AddTriangle(c, d, mesh.AddPoint(50, 50, 50));
    // The triangle named both would have d as two of its corners after this call, so it has to
    // disappear. The other n triangles change their corner from c to d.
    mesh.ReplacePoint(c, d);
    EXPECT_EQ(c->fanCount, 0u);
    EXPECT_EQ(d->fanCount, uint32_t(n));
    std::sort(fan.begin(), fan.end());
    EXPECT_EQ(SortedFan(d), fan);
    EXPECT_EQ(mesh.CountTriangles(), uint32_t(n));
    for (MStlTriangle* t : fan)
        EXPECT_GE(t->CornerOf(d), 0);
    // The removed triangle's pointer is compared as an address and not read.
    EXPECT_EQ(std::find(d->fan, d->fan + d->fanCount, both), d->fan + d->fanCount);
}

// A parallel editor's replacement leaves the mesh as the plain one does, and its observers
// hear the same notifications; a large fan goes the plain way under the lock.
TEST(MStlBase, ReplacingAPointWhileSharingTheMeshGivesThePlainResult)
{
    struct Counter : MStlCallback {
        std::map<int, int> counts;
        void Notify(int event, void*) override { ++counts[event]; }
    };
    struct Case {
        const char* name;
        bool largeFan;
    };
    for (const Case c : {Case{"grid", false}, Case{"a large fan", true}}) {
        SCOPED_TRACE(c.name);
        MStlBase plain, shared;
        Counter heardPlain, heardShared;
        // Building both meshes in one loop body ensures they start identical, so a later
        // difference can only come from the replacement.
        for (auto [mesh, heard] : {std::pair{&plain, &heardPlain}, std::pair{&shared, &heardShared}}) {
            fixtures::AddGrid(*mesh, 6);
            if (c.largeFan)
                AddFan(*mesh, mesh->FindPoint(60, 60, 0), int(MStlBase::LARGE_FAN) + 10, 7);
            // Attached after the building, so the counts cover the replacements alone.
            heard->Attach(mesh);
            for (int e : {STL_EVENT_TRIANGLE_REMOVED, STL_EVENT_CORNER_REPLACED, STL_EVENT_POINT_REPLACED})
                heard->Subscribe(e);
        }
        MSpinLock lock;
        // Edges of the grid collapsed one after another: interior, at the rim, at a corner.
        const int32_t pairs[][6] = {{20, 20, 0, 30, 20, 0}, {30, 30, 0, 30, 20, 0}, {0, 10, 0, 0, 0, 0},
                                    {50, 50, 0, 60, 60, 0}, {40, 10, 0, 50, 10, 0}};
        for (const auto& e : pairs) {
            // The points are looked up anew in each mesh for each pair, since a pointer from one
            // mesh means nothing in the other. In the fourth pair the target (60, 60, 0) is the
            // centre of the large fan when there is one.
            plain.ReplacePoint(plain.FindPoint(e[0], e[1], e[2]), plain.FindPoint(e[3], e[4], e[5]));
            shared.ReplacePointSharing(shared.FindPoint(e[0], e[1], e[2]), shared.FindPoint(e[3], e[4], e[5]), lock);
        }
        EXPECT_EQ(fixtures::Layout(shared), fixtures::Layout(plain));
        EXPECT_EQ(heardShared.counts, heardPlain.counts);
        // Guards the comparison above: two observers that heard nothing would agree as well.
        EXPECT_GT(heardShared.counts[STL_EVENT_TRIANGLE_REMOVED], 0);
        // The counters are declared after the meshes and are destroyed before them, so they stop
        // listening first.
        heardPlain.UnsubscribeAll();
        heardShared.UnsubscribeAll();
    }
}

// The read-only check says "nothing to do" exactly when removing the unused points and
// merging the coincident ones leaves the point list as it is.
TEST(MStlBase, PointsAreTidyExactlyWhenTheTidyingChangesNothing)
{
    struct Case {
        const char* name;
        bool force;
        void (*extra)(MStlBase&);
        bool tidy;
    };
    const Case cases[] = {
        {"closed cube", false, [](MStlBase&) {}, true},
        {"a lone point", false, [](MStlBase& m) { m.AddPoint(50, 50, 50); }, false},
        {"a lone point with the keep label", false,
         [](MStlBase& m) { m.AddPoint(50, 50, 50)->flags |= STL_POINT_KEEP; }, true},
        {"a lone point with the keep label, forced", true,
         [](MStlBase& m) { m.AddPoint(50, 50, 50)->flags |= STL_POINT_KEEP; }, false},
        {"a corner twice, both in use", false,
         [](MStlBase& m) {
             // A second point on the cube's corner (10, 10, 10). It gets a triangle of its own, so
             // it is not unused and only the merging can take it away.
             MStlPoint* twin = m.AddPoint(10, 10, 10, true);
             m.AddTriangle(twin, m.AddPoint(40, 0, 0), m.AddPoint(40, 10, 0));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        fixtures::AddCube(mesh, 10);
        c.extra(mesh);
        // Asked before the tidying runs, because afterwards the answer would describe the repaired
        // list.
        EXPECT_EQ(mesh.PointsAreTidy(c.force), c.tidy);
        const int32_t before = mesh.CountPoints();
        mesh.RemoveUnusedPointsAndUpdate(c.force);
        mesh.MergeCoincidentPoints();
        // Checks both directions: a tidy list must keep its count, and an untidy one must lose at
        // least one point.
        EXPECT_EQ(mesh.CountPoints() == before, c.tidy);
    }
}

// A long list is checked in stretches on all cores; a twin just across the cut between two
// stretches, where neither stretch sees both, makes it untidy too.
TEST(MStlBase, LongPointListsAreTidyAsOneWalkFinds)
{
    MStlBase mesh;
    constexpr int kSide = 300;
    std::vector<MStlPoint*> grid;
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j)
            grid.push_back(mesh.AddPoint(i * 10, j * 10, (i * 7 + j * 3) % 50));
    auto at = [&](int i, int j) { return grid[size_t(i * kSide + j)]; };
    // Triangles use the whole grid, so no point is unused and a coincident pair is the only thing
    // that can make the list untidy.
    for (int i = 0; i + 1 < kSide; ++i)
        for (int j = 0; j + 1 < kSide; ++j) {
            mesh.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mesh.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    const std::vector<MStlPointRun> cut = mesh.GetPointContainer().Runs(kPointRunSize);
    ASSERT_GT(cut.size(), 1u);
    // Walks count - 1 links from the first node of the first stretch to its last one, the direct
    // neighbour of the second stretch.
    MStlPointNode* last = cut[0].first;
    for (int32_t k = 1; k < cut[0].count; ++k)
        last = last->next;
    MStlPoint& twin = cut[1].first->value;
    const std::array<int32_t, 3> own = {twin.x, twin.y, twin.z};
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        EXPECT_TRUE(WithThreads(threads, [&] { return mesh.PointsAreTidy(false); }));
        // The point takes the place of its direct predecessor, so the list remains in order
        // although the coordinates are written by hand.
        twin.x = last->value.x;
        twin.y = last->value.y;
        twin.z = last->value.z;
        EXPECT_FALSE(WithThreads(threads, [&] { return mesh.PointsAreTidy(false); }));
        // Puts the point back, so the next thread count starts with a tidy list again.
        twin.x = own[0];
        twin.y = own[1];
        twin.z = own[2];
    }
}

// A long point list is ranked, merged, boxed and given its fans in stretches on all cores.
// A grid whose corners were all added as points of their own (each up to six times) has
// runs of equal points across the cuts between stretches: those must merge into the first
// of the run as one walk would merge them, whatever the thread count, also where a caller's
// own threads (threads 0 here) walk the stretches.
TEST(MStlBase, LongPointListsMergeBoxAndFanAsOneWalkDoes)
{
    constexpr int kSide = 150;
    for (const int threads : {1, 4, 0}) {
        SCOPED_TRACE(threads);
        const PartsRunner own = BackwardsOnTwoThreads();
        // A null runner leaves the work to OpenMP; the runner made above is passed on only in the
        // round with threads 0.
        const PartsRunner* runner = threads == 0 ? &own : nullptr;
        MStlBase mesh;
        MStlPointContainer& list = mesh.GetPointContainer();
        // In this mode adding a point does not look for an existing one, so each corner becomes a
        // point of its own: 149 * 149 * 2 * 3 = 133206 points for 150 * 150 = 22500 places.
        list.SetIndexMode(0, false);
        const auto at = [](int i, int j) {
            return std::array<int32_t, 3>{i * 1000 - 70000, j * 700 + 5, (i * j) % 97 - 40};
        };
        for (int i = 0; i + 1 < kSide; ++i)
            for (int j = 0; j + 1 < kSide; ++j) {
                const std::array<int32_t, 3> p[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
                mesh.AddTriangle(mesh.AddPoint(p[0].data()), mesh.AddPoint(p[1].data()), mesh.AddPoint(p[2].data()));
                mesh.AddTriangle(mesh.AddPoint(p[0].data()), mesh.AddPoint(p[2].data()), mesh.AddPoint(p[3].data()));
            }
        // Sorting brings the equal points next to each other, which the merging relies on.
        list.SetIndexMode(1, false);
        ASSERT_TRUE(list.IsSorted());
        // What one walk keeps: the first point of each place, in list order.
        std::map<std::array<int32_t, 3>, MStlPoint*> first;
        std::array<int32_t, 6> box = {INT_MAX, INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MIN};
        for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
            // Inserting does not replace an existing entry, so the first point in list order stays
            // the one expected to survive.
            first.emplace(std::array<int32_t, 3>{p->x, p->y, p->z}, p);
            const int32_t c[3] = {p->x, p->y, p->z};
            for (int k = 0; k < 3; ++k) {
                box[size_t(2 * k)] = std::min(box[size_t(2 * k)], c[k]);
                box[size_t(2 * k + 1)] = std::max(box[size_t(2 * k + 1)], c[k]);
            }
        }
        const std::vector<MStlPointRun> runs = list.Runs(kPointRunSize);
        ASSERT_GT(runs.size(), 2u);
        int cutInsideARun = 0;
        for (size_t r = 1; r < runs.size(); ++r) {
            MStlPointNode* before = runs[r - 1].first;
            for (int32_t k = 1; k < runs[r - 1].count; ++k)
                before = before->next;
            // The stretches must join without gap or overlap, or a point would be skipped or
            // handled twice.
            ASSERT_EQ(before->next, runs[r].first);
            const MStlPoint& a = before->value;
            const MStlPoint& b = runs[r].first->value;
            cutInsideARun += a.x == b.x && a.y == b.y && a.z == b.z;
        }
        // Without a cut between equal points the test would pass without reaching the case it is
        // meant for.
        ASSERT_GT(cutInsideARun, 0) << "no stretch begins among equal points";
        int32_t walked[6];
        // Measured while the list is still long; merging shortens it to a sixth of its points.
        WithThreads(threads, [&] { mesh.GetProperties().CalculateBoundingBox(walked, nullptr, nullptr, runner); });
        // Fans built afresh, before the merge while the list is long: each in triangle order,
        // all of them one block in point order.
        std::map<const MStlPoint*, std::vector<MStlTriangle*>> fans;
        for (MStlTriangle* t : fixtures::Triangles(mesh))
            for (const MStlPoint* p : t->points)
                fans[p].push_back(t);
        // Switching the fans off and on again discards the arrays grown so far and forces them to
        // be built anew.
        mesh.SetKeepFans(false);
        WithThreads(threads, [&] { mesh.SetKeepFans(true); });
        MStlTriangle** expectedAt = nullptr;
        for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
            ASSERT_EQ(std::vector<MStlTriangle*>(p->fan, p->fan + p->fanCount), fans[p]);
            // From the second point on, a fan must begin exactly where the one before it ended,
            // which shows that they share one block.
            if (expectedAt)
                ASSERT_EQ(p->fan, expectedAt);
            expectedAt = p->fan + p->fanCount;
        }
        // The read-only check walks the stretches too: equal points make the list untidy
        // until they are merged.
        EXPECT_FALSE(WithThreads(threads, [&] { return mesh.PointsAreTidy(false); }));
        WithThreads(threads, [&] { mesh.MergeCoincidentPoints(runner); });
        EXPECT_TRUE(WithThreads(threads, [&] { return mesh.PointsAreTidy(false); }));
        EXPECT_EQ(size_t(mesh.CountPoints()), first.size());
        for (MStlTriangle* t : fixtures::Triangles(mesh))
            for (const MStlPoint* p : t->points)
                ASSERT_EQ(p, first.at({p->x, p->y, p->z}));
        for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
            ASSERT_EQ(p->duplicateRank, 0);
        // The box the merge's walk left, and the box of the long list walked afresh.
        const std::array<double, 6> kept = {mesh.GetBoundingBoxMinX(), mesh.GetBoundingBoxMaxX(),
                                            mesh.GetBoundingBoxMinY(), mesh.GetBoundingBoxMaxY(),
                                            mesh.GetBoundingBoxMinZ(), mesh.GetBoundingBoxMaxZ()};
        for (size_t k = 0; k < 6; ++k) {
            EXPECT_EQ(kept[k], box[k]) << k;
            EXPECT_EQ(walked[k], box[k]) << k;
        }
    }
}

// A long list in which no two points coincide is only looked through, many buckets of its
// index at a time: it must still leave every rank 0 and the box, and a pair in one place
// must still merge wherever it lies, also where one bucket ends and the next begins; on
// OpenMP's threads or on a caller's own (threads 0 here).
TEST(MStlBase, LongPointListsApartAreLookedThroughAsAWalkWould)
{
    constexpr int kSide = 260; // more points than one stretch of a walk shared among threads
    enum class Twin { None, InBucket, AcrossBuckets };
    for (const Twin twin : {Twin::None, Twin::InBucket, Twin::AcrossBuckets})
        for (const int threads : {1, 4, 0}) {
            SCOPED_TRACE(testing::Message() << "twin " << int(twin) << ", threads " << threads);
            const PartsRunner own = BackwardsOnTwoThreads();
            const PartsRunner* runner = threads == 0 ? &own : nullptr;
            MStlBase mesh;
            const auto at = [](int i, int j) {
                return std::array<int32_t, 3>{i * 1000 - 70000, j * 700 + 5, (i * j) % 97 - 40};
            };
            for (int i = 0; i + 1 < kSide; ++i)
                for (int j = 0; j + 1 < kSide; ++j) {
                    const std::array<int32_t, 3> p[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
                    mesh.AddTriangle(p[0].data(), p[1].data(), p[2].data());
                    mesh.AddTriangle(p[0].data(), p[2].data(), p[3].data());
                }
            MStlPointContainer& list = mesh.GetPointContainer();
            ASSERT_GE(list.GetCount(), 2 * kPointRunSize);
            const std::vector<MStlPointIndex::Bucket> buckets = list.Buckets();
            ASSERT_GT(buckets.size(), 16u);
            // The later point of the pair is moved onto the earlier: the list stays in order.
            const MStlPointIndex::Bucket& middle = buckets[buckets.size() / 2];
            // With three points in the bucket, the second and the third can form the pair without
            // touching a neighbouring bucket.
            ASSERT_GE(middle.count, 3);
            MStlPointNode* earlier = middle.first->next;
            if (twin == Twin::AcrossBuckets) {
                // Walks to the last point of the bucket before, so that the pair lies on either
                // side of the border.
                earlier = buckets[buckets.size() / 2 - 1].first;
                while (earlier->next != middle.first)
                    earlier = earlier->next;
            }
            MStlPoint* gone = nullptr;
            if (twin != Twin::None) {
                // The later point is the one to go, since merging keeps the first of a run. The
                // pointer stays null when there is no pair.
                gone = &earlier->next->value;
                gone->x = earlier->value.x;
                gone->y = earlier->value.y;
                gone->z = earlier->value.z;
            }
            // Ranks left over from before are put right too.
            int k = 0;
            std::array<int32_t, 6> box = {INT_MAX, INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MIN};
            for (MStlPoint* p = list.GetHead(); p; p = p->Next()) {
                // Every 97th point gets a wrong rank, so ranks that are merely left as they were
                // would be noticed.
                if (++k % 97 == 0)
                    p->duplicateRank = 2;
                const int32_t c[3] = {p->x, p->y, p->z};
                for (int d = 0; d < 3; ++d) {
                    box[size_t(2 * d)] = std::min(box[size_t(2 * d)], c[d]);
                    box[size_t(2 * d + 1)] = std::max(box[size_t(2 * d + 1)], c[d]);
                }
            }
            const int32_t before = mesh.CountPoints();
            WithThreads(threads, [&] { mesh.MergeCoincidentPoints(runner); });
            EXPECT_EQ(mesh.CountPoints(), before - (twin == Twin::None ? 0 : 1));
            for (MStlPoint* p = list.GetHead(); p; p = p->Next())
                ASSERT_EQ(p->duplicateRank, 0);
            // The merged point is compared as an address and not read; no triangle may still refer
            // to it.
            if (gone)
                for (MStlTriangle* t : fixtures::Triangles(mesh))
                    for (const MStlPoint* p : t->points)
                        ASSERT_NE(p, gone);
            const std::array<double, 6> kept = {mesh.GetBoundingBoxMinX(), mesh.GetBoundingBoxMaxX(),
                                                mesh.GetBoundingBoxMinY(), mesh.GetBoundingBoxMaxY(),
                                                mesh.GetBoundingBoxMinZ(), mesh.GetBoundingBoxMaxZ()};
            for (size_t d = 0; d < 6; ++d)
                EXPECT_EQ(kept[d], box[d]) << d;
        }
}

namespace {

// What removals leave behind, by positions in the lists: each triangle's corners, each
// point's fan (its triangles, its room or, without an array, its count of users), and the
// mask indices of the slots the next triangles get.
struct RemovalTrace {
    std::vector<std::array<size_t, 3>> triangles;
    std::vector<std::vector<size_t>> fans;
    // The flag tells the two meanings of the number apart: room when there is an array, users when
    // there is none.
    std::vector<std::pair<uint32_t, bool>> room;
    std::vector<uint32_t> nextSlots;
    bool operator==(const RemovalTrace&) const = default;
};

// Numbers the elements by list position, so that meshes with different addresses can be compared.
// It adds eight triangles to the mesh to see their indices, so it may run only once per mesh and
// as the last step.
RemovalTrace TraceOf(MStlBase& mesh)
{
    RemovalTrace trace;
    std::map<const MStlPoint*, size_t> pointAt;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        pointAt.emplace(p, pointAt.size());
    std::map<const MStlTriangle*, size_t> triangleAt;
    for (MStlTriangle* t : fixtures::Triangles(mesh)) {
        // The size is taken before the insertion, so the first triangle gets position 0.
        triangleAt.emplace(t, triangleAt.size());
        trace.triangles.push_back({pointAt[t->points[0]], pointAt[t->points[1]], pointAt[t->points[2]]});
    }
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
        std::vector<size_t> fan;
        // A fan entry that is no longer a triangle of the mesh is recorded as SIZE_MAX, so a
        // leftover pointer shows up as a difference. Without an array the list stays empty.
        for (uint32_t i = 0; p->fan && i < p->fanCount; ++i)
            fan.push_back(triangleAt.count(p->fan[i]) ? triangleAt[p->fan[i]] : SIZE_MAX);
        trace.fans.push_back(fan);
        trace.room.emplace_back(p->fan ? p->fanCapacity : p->fanCount, p->fan != nullptr);
    }
    // Slots are reused in the order of their release, so these indices reveal whether the
    // triangles were released in the same order. At y = -500 the new triangles lie away from the
    // tested ones.
    for (int k = 0; k < 8; ++k) {
        const int32_t a[3] = {k * 10, -500, 7}, b[3] = {k * 10 + 5, -500, 7}, c[3] = {k * 10, -495, 7};
        trace.nextSlots.push_back(mesh.AddTriangle(a, b, c)->index);
    }
    return trace;
}

} // namespace

// Removing many triangles at once, or in turn with their lines fetched ahead, leaves the mesh
// as removing them one by one does, whether the fans are thinned on several threads, a fan
// shrinks or empties, a fan is too crowded to keep its order, someone is told of each
// removal, or the points only count their users.
TEST(MStlBase, RemovingTrianglesAtOnceIsRemovingThemOneByOne)
{
    constexpr int kSide = 100;
    // The grid's 2 * 100 * 100 = 20000 triangles are added first, so a position from 20000 on
    // belongs to the hub's fan.
    constexpr size_t kGrid = 2 * kSide * kSide;
    const struct Case {
        const char* name;
        int hub; // triangles around one point beside the grid
        bool observed;
        bool fans;
        bool (*doomed)(size_t i);
    } cases[] = {
        {"every third triangle", 0, false, true, [](size_t i) { return i % 3 == 0; }},
        {"whole neighbourhoods and half a crowded fan", 40, false, true,
         [](size_t i) { return i < kGrid ? i % 7 < 4 : i % 2 == 0; }},
        {"a fan too crowded to keep its order", 1100, false, true, [](size_t i) { return i % 5 == 1; }},
        {"each removal told", 30, true, true, [](size_t i) { return i % 4 != 0; }},
        {"fans not kept, only counted", 30, false, false, [](size_t i) { return i % 3 != 1; }},
    };
    // At two threads one walks the lists while the other thins every fan alone.
    for (const Case& c : cases)
        for (const int threads : {1, 2, 4}) {
            SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
            MStlBase one, batch, turn;
            for (MStlBase* mesh : {&one, &batch, &turn}) {
                fixtures::AddGrid(*mesh, kSide);
                const int32_t hub[3] = {-300, -300, 50};
                for (int k = 0; k < c.hub; ++k) {
                    // Neighbouring triangles share a point, since the end of one, k * 3 + 3, is
                    // the start of the next. The hub itself is a corner of them all.
                    const int32_t a[3] = {k * 3, -200, 0}, b[3] = {k * 3 + 3, -200, 0};
                    mesh->AddTriangle(hub, a, b);
                }
                mesh->SetKeepFans(c.fans);
            }
            const std::vector<int> events = c.observed ? std::vector<int>{STL_EVENT_TRIANGLE_REMOVED} : std::vector<int>{};
            // Without events the recorders subscribe to nothing, so the removals run with nobody
            // to tell, as the cases demand.
            Recorder heardOne(&one, events), heardBatch(&batch, events), heardTurn(&turn, events);
            // Taken before anything is removed: position i then means the same triangle in the
            // three meshes.
            const std::vector<MStlTriangle*> a = fixtures::Triangles(one), b = fixtures::Triangles(batch),
                                             t = fixtures::Triangles(turn);
            std::vector<MStlTriangle*> doomed, inTurn;
            for (size_t i = 0; i < a.size(); ++i)
                if (c.doomed(i)) {
                    one.RemoveTriangle(a[i]);
                    doomed.push_back(b[i]);
                    inTurn.push_back(t[i]);
                }
            // Ensures a large batch in every case. The smallest comes from the fan of 1100: a
            // fifth of 21100 triangles is 4220.
            ASSERT_GT(doomed.size(), size_t(4096));
            WithThreads(threads, [&] { batch.RemoveTriangles(doomed); });
            turn.RemoveTrianglesInTurn(inTurn.data(), inTurn.size());
            EXPECT_EQ(heardBatch.events, heardOne.events);
            EXPECT_EQ(heardTurn.events, heardOne.events);
            // Traced once and kept, because a second trace of the same mesh would already contain
            // the eight triangles added by the first.
            const RemovalTrace expected = TraceOf(one);
            EXPECT_TRUE(TraceOf(batch) == expected);
            EXPECT_TRUE(TraceOf(turn) == expected);
        }
}
