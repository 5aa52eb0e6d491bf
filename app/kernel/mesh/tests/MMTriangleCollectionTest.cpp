/*
 * Checks collections of triangles, mainly the shells a manager finds in a mesh: counting, walking,
 * marking, hiding, inverting, copying and deleting them. A small collection keeps an array of its
 * triangles, while a large one finds them by walking the mesh, and several tests run both ways to
 * show equal results. The manager recomputes its shells on the next look-up after the mesh has
 * changed, so a shell pointer from before a change must be fetched again. Triangles are identified
 * by their position in the mesh's walk order, which follows the order in which the fixtures add
 * them.
 */
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "MeshFixtures.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/regions/MStlShellManager.h"

namespace {

// A snapshot in walk order. It does not follow later changes, so an entry must not be used once
// its triangle has been removed from the mesh.
std::vector<MStlTriangle*> Triangles(MStlBase& m)
{
    std::vector<MStlTriangle*> all;
    m.ForEachTriangle([&](MStlTriangle* t) { all.push_back(t); });
    return all;
}

// Shells whose collections keep an array only below five triangles, so that small
// meshes exercise the walk over the mesh.
class WalkingShells : public MStlShellManager {
public:
    // The limit is set after the base constructor has run, which is early enough because the
    // shells are computed at a later look-up. With a limit of 5, the 12 triangles of a cube are
    // already too many for an array.
    explicit WalkingShells(MStlBase* mesh) : MStlShellManager(mesh) { m_arrayLimit = 5; }
};

// Records a pair of new triangle and source triangle for each creation in the mesh it is attached
// to.
class CreatedEvents : public MStlCallback {
public:
    explicit CreatedEvents(MStlBase* mesh)
    {
        Attach(mesh);
        Subscribe(STL_EVENT_TRIANGLE_CREATED);
    }
    // The event number is ignored because only one event is subscribed. Subscribing to another
    // would require a check before the cast, as data is taken to be a creation record.
    void Notify(int, void* data) override
    {
        auto* r = static_cast<MStlEventTriangleCreated*>(data);
        pairs.emplace_back(r->triangle, r->source);
    }
    std::vector<std::pair<MStlTriangle*, MStlTriangle*>> pairs;
};

// Two cubes: shell 0 the larger (side 20), shell 1 the smaller (side 10).
struct TwoCubes {
    MStlBase mesh;
    std::vector<MStlTriangle*> all;
    // The order of the two calls matters to the tests: entries 0 to 11 of all belong to the large
    // cube and shell 0, entries 12 to 23 to the small cube and shell 1.
    TwoCubes()
    {
        fixtures::AddCube(mesh, 20);
        fixtures::AddCube(mesh, 10, 100, 0, 0);
        all = Triangles(mesh);
    }
};

} // namespace

TEST(MMTriangleCollection, HalfAMillionTrianglesKeepNoArray)
{
    MStlBase m;
    fixtures::AddGrid(m, 500); // 500000 triangles, one shell
    fixtures::AddCube(m, 10, 0, 0, 100);
    MStlShellManager* manager = MStlShellManager::Get(&m);
    MMShell* grid = MStlShellManager::GetShell(manager, 0);
    MMShell* cube = MStlShellManager::GetShell(manager, 1);
    ASSERT_TRUE(grid && cube);
    EXPECT_EQ(grid->GetCount(), 500000u);
    EXPECT_FALSE(grid->KeepsArray());
    // The array stays empty although the count is right, so code that needs the triangles has to
    // use GetTriangle or the iterator.
    EXPECT_TRUE(grid->GetTriangles().empty());
    EXPECT_TRUE(cube->KeepsArray());
    EXPECT_EQ(cube->GetTriangles().size(), 12u);

    MStlTriangle* first = m.GetDefaultSurface()->GetTriangles().GetHead();
    EXPECT_EQ(grid->GetTriangle(0), first);
    EXPECT_EQ(grid->GetTriangle(1), first->Next());
    // An index equal to the count is already out of range and gives null, with or without an
    // array.
    EXPECT_EQ(grid->GetTriangle(500000), nullptr);
    EXPECT_EQ(cube->GetTriangle(12), nullptr);
}

TEST(MMTriangleCollection, WalkAndArrayGiveTheSameTrianglesInListOrder)
{
    TwoCubes c;
    for (bool walking : {false, true}) {
        // Owns the walking manager alone. The one from Get is not created here and must not be
        // deleted by the test.
        std::unique_ptr<MStlShellManager> own;
        MStlShellManager* manager = MStlShellManager::Get(&c.mesh);
        if (walking) {
            own = std::make_unique<WalkingShells>(&c.mesh);
            manager = own.get();
        }
        MMShell* small = MStlShellManager::GetShell(manager, 1);
        ASSERT_TRUE(small);
        EXPECT_EQ(small->KeepsArray(), !walking);
        MMTriangleCollectionIterator it(small);
        for (size_t i = 12; i < 24; ++i) {
            EXPECT_EQ(it.Next(), c.all[i]);
            EXPECT_EQ(small->GetTriangle(uint32_t(i - 12)), c.all[i]);
        }
        // The 13th call finds the end. The walk must not run on into other triangles of the mesh.
        EXPECT_EQ(it.Next(), nullptr);
        EXPECT_EQ(small->GetTriangle(12), nullptr);
    }
}

TEST(MMTriangleCollection, WalkEndsWhenTheCollectionsAreReplaced)
{
    TwoCubes c;
    WalkingShells manager(&c.mesh);
    MMShell* small = MStlShellManager::GetShell(&manager, 1);
    // The iterator holds on to a shell that the manager will replace. The triangle removed below
    // is from the other cube, so what ends the walk is the recomputation and not the loss of a
    // triangle of its own.
    MMTriangleCollectionIterator it(small);
    EXPECT_EQ(it.Next(), c.all[12]);
    c.mesh.RemoveTriangle(c.all[0]); // the next look-up recomputes the shells
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(it.Next(), nullptr);
}

TEST(MMTriangleCollection, MarkHideAndInvertAWholeCollection)
{
    TwoCubes c;
    // Both turns work on the same mesh, so each has to leave it as it found it: visible, unmarked
    // and with the original orientation.
    for (bool walking : {false, true}) {
        std::unique_ptr<WalkingShells> own;
        MStlShellManager* manager = MStlShellManager::Get(&c.mesh);
        if (walking) {
            own = std::make_unique<WalkingShells>(&c.mesh);
            manager = own.get();
        }
        IStlMarkTriangles& marking = c.mesh.GetMarking();
        MMShell* small = MStlShellManager::GetShell(manager, 1);

        small->SetMarked(true);
        EXPECT_TRUE(small->IsMarked());
        for (size_t i = 0; i < c.all.size(); ++i)
            EXPECT_EQ(marking.IsMarked(c.all[i]), i >= 12);

        // Brings the tracker to the clean state first, so that finding it unclean below can only
        // be the work of SetVisible.
        c.mesh.GetTracker(TrackVisibility).PropagateChangeToCaches();
        small->SetVisible(false);
        EXPECT_FALSE(small->IsVisible());
        EXPECT_FALSE(c.mesh.GetTracker(TrackVisibility).IsClean());
        for (size_t i = 0; i < c.all.size(); ++i) {
            EXPECT_EQ(c.all[i]->IsVisible(), i < 12);
            EXPECT_EQ(c.all[i]->attributes[0], 0); // unmarked on the way
        }
        small->SetVisible(true);
        for (MStlTriangle* t : c.all)
            EXPECT_TRUE(t->IsVisible());

        const float nz = c.all[12]->normal[2];
        // Remembered before the inversion, which moves the first corner to second place. That
        // reverses the winding, and the stored normal has to change sign along with it.
        const MStlPoint* corner = c.all[12]->points[0];
        small->InvertTriangles();
        EXPECT_EQ(c.all[12]->points[1], corner);
        EXPECT_EQ(c.all[12]->normal[2], -nz);
        // All of it flipped: still one consistent shell each.
        EXPECT_EQ(MStlShellManager::GetShellCount(manager), 2u);
        // Fetches the shell again, because the count above may have recomputed the shells and left
        // small outdated. The second inversion restores the orientation for the next turn.
        MStlShellManager::GetShell(manager, 1)->InvertTriangles();
    }
}

TEST(MMTriangleCollection, DeleteAndCopyACollection)
{
    for (bool walking : {false, true}) {
        TwoCubes c;
        std::unique_ptr<WalkingShells> own;
        MStlShellManager* manager = MStlShellManager::Get(&c.mesh);
        if (walking) {
            own = std::make_unique<WalkingShells>(&c.mesh);
            manager = own.get();
        }
        // Bit 2 gives an attribute value of 1 << 2 = 4. Entries 13 and 14 are the second and third
        // triangles of shell 1, so the values are expected at positions 1 and 2 of the copy.
        c.mesh.GetMarking().MarkBit(c.all[13], 2);
        c.all[14]->attributes[2] = 7;

        MStlBase target;
        CreatedEvents events(&target);
        manager->CopyCollectionToMesh(1, &target);
        const auto copied = Triangles(target);
        ASSERT_EQ(copied.size(), 12u);
        // The 36 corners of the copied triangles share 8 points, so points are not duplicated for
        // each triangle.
        EXPECT_EQ(target.CountPoints(), 8);
        EXPECT_EQ(copied[1]->attributes[0], 4);
        EXPECT_EQ(copied[2]->attributes[2], 7);
        // The events come from the target mesh, and each names the triangle it was copied from.
        // That lets a listener carry its own data over to the copy.
        ASSERT_EQ(events.pairs.size(), 12u);
        EXPECT_EQ(events.pairs[0].first, copied[0]);
        EXPECT_EQ(events.pairs[0].second, c.all[12]);
        manager->CopyCollectionToMesh(2, &target); // no such collection
        manager->CopyCollectionToMesh(0, nullptr);
        EXPECT_EQ(target.CountTriangles(), 12u);

        // An index beyond the last shell deletes nothing.
        manager->DeleteCollectionTriangles(5);
        EXPECT_EQ(c.mesh.CountTriangles(), 24u);
        manager->DeleteCollectionTriangles(0);
        EXPECT_EQ(c.mesh.CountTriangles(), 12u);
        EXPECT_EQ(c.mesh.GetDefaultSurface()->GetTriangles().GetHead(), c.all[12]);
        // The count reflects the deletion without any further call, since the shells are
        // recomputed on this look-up.
        EXPECT_EQ(MStlShellManager::GetShellCount(manager), 1u);
    }
}

TEST(MMTriangleCollection, ConnectedMarkingGoesThroughCornersOfVisibleTriangles)
{
    MStlBase m;
    fixtures::AddGrid(m, 3); // 3 x 3 squares, 18 triangles, one shell
    fixtures::AddCube(m, 10, 0, 0, 100);
    const auto all = Triangles(m);
    // Hide the middle column of squares: left and right columns share no corner.
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 2; ++k)
            all[size_t(row * 6 + 2 + k)]->attributes[1] &= uint8_t(~STL_TRI_VISIBLE);
    MStlShellManager* manager = MStlShellManager::Get(&m);
    IStlMarkTriangles& marking = m.GetMarking();

    // Starts in the left column and spreads over shared corners. It stops at the hidden triangles,
    // although left and right belong to the same shell.
    manager->MarkConnectedCollection(all[0]);
    for (size_t i = 0; i < all.size(); ++i) {
        // A row has six triangles, two for each square, so i % 6 is 0 or 1 on the left, 2 or 3 in
        // the middle and 4 or 5 on the right. From 18 on they belong to the cube.
        const bool left = i < 18 && (i % 6) < 2;
        EXPECT_EQ(marking.IsMarked(all[i]), left) << i;
        if (i < 18 && (i % 6) >= 2 && (i % 6) < 4) {
            EXPECT_EQ(all[i]->attributes[0], 0) << i; // hidden: untouched
        }
    }
    // Unmarking from a marked corner neighbour takes the same region.
    marking.Mark(all[4]);
    // Entry 4 lies in the right column, cut off from the seed by the hidden squares, so its mark
    // has to survive.
    manager->UnmarkConnectedCollection(all[1]);
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(marking.IsMarked(all[i]), i == 4) << i;
}

TEST(MMTriangleCollection, SeedWithoutCollectionMarksNothing)
{
    TwoCubes c;
    MStlShellManager* manager = MStlShellManager::Get(&c.mesh);
    // Makes the manager compute its shells before they are frozen. Without the suspension that
    // follows, the added triangle would lead to a new computation and get a shell of its own.
    ASSERT_EQ(MStlShellManager::GetShellCount(manager), 2u);
    manager->SetSuspended(true);
    // A triangle added while the shells are frozen has none.
    MStlTriangle* fresh = c.mesh.AddTriangle(c.all[0]->points[0], c.all[0]->points[2], c.all[0]->points[1]);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(manager->GetCollectionOf(fresh), nullptr);
    // All bits set means none as well.
    manager->GetCollectionMask().SetInfo(*c.all[3], reinterpret_cast<MMTriangleCollection*>(~uintptr_t(0)));
    EXPECT_EQ(manager->GetCollectionOf(c.all[3]), nullptr);
    // The cast on the null gives the braces a single pointer type, without which the loop would
    // not compile.
    for (MStlTriangle* seed : {fresh, c.all[3], static_cast<MStlTriangle*>(nullptr)}) {
        manager->MarkConnectedCollection(seed);
        c.mesh.ForEachTriangle([&](MStlTriangle* t) { EXPECT_EQ(t->attributes[0], 0); });
    }
    // A triangle of another mesh is no seed here.
    MStlBase other;
    fixtures::AddCube(other, 10);
    manager->MarkConnectedCollection(Triangles(other)[0]);
    other.ForEachTriangle([&](MStlTriangle* t) { EXPECT_EQ(t->attributes[0], 0); });
    manager->SetSuspended(false);
}

TEST(MMTriangleCollection, MarkCollectionsUpToWorksOnTheCurrentManager)
{
    TwoCubes c;
    IStlMarkTriangles& marking = c.mesh.GetMarking();
    {
        // Lives in a block of its own so that its destruction can be observed: it must also
        // withdraw itself as the current manager.
        WalkingShells manager(&c.mesh);
        ASSERT_EQ(MStlShellManager::GetShellCount(&manager), 2u);
        MarkCollectionsUpTo(true, 0); // no current manager
        EXPECT_FALSE(marking.IsMarked(c.all[0]));

        SetCurrentCollectionManager(&manager);
        // The index is inclusive, so with two shells the last valid one is 1. A larger index is
        // not clamped to that but leaves every shell alone.
        MarkCollectionsUpTo(true, 2); // beyond the last: nothing
        EXPECT_FALSE(manager.GetCollections()[0]->IsMarked());
        EXPECT_FALSE(marking.IsMarked(c.all[0]));

        MarkCollectionsUpTo(true, 0);
        EXPECT_TRUE(manager.GetCollections()[0]->IsMarked());
        EXPECT_FALSE(manager.GetCollections()[1]->IsMarked());
        for (size_t i = 0; i < c.all.size(); ++i)
            EXPECT_EQ(marking.IsMarked(c.all[i]), i < 12);
        // Covers shells 0 and 1. Shell 1 was not marked before, and unmarking it does no harm.
        MarkCollectionsUpTo(false, 1);
        for (MStlTriangle* t : c.all)
            EXPECT_FALSE(marking.IsMarked(t));
    }
    // The manager has gone: so has the current one.
    EXPECT_EQ(GetCurrentCollectionManager(), nullptr);
}

TEST(MMTriangleCollection, DeleteCollectionsClearsTheMask)
{
    TwoCubes c;
    MStlShellManager* manager = MStlShellManager::Get(&c.mesh);
    ASSERT_EQ(MStlShellManager::GetShellCount(manager), 2u);
    manager->DeleteCollections();
    // Still 0 although the mesh has two shells, so this count does not trigger a new computation
    // the way GetShellCount does.
    EXPECT_EQ(manager->GetCollectionCount(), 0u);
    // The mask holds a collection pointer for each triangle. If it were not cleared, these
    // look-ups would return collections that no longer exist.
    for (MStlTriangle* t : c.all)
        EXPECT_EQ(manager->GetCollectionOf(t), nullptr);
}

TEST(MMTriangleCollection, AddTriangleMeasuresAgainstTheMidHeight)
{
    MStlBase m;
    fixtures::AddCube(m, 10, 0, 0, 100); // z from 100 to 110: mid height 105
    MStlShellManager* manager = MStlShellManager::Get(&m);
    EXPECT_EQ(MStlTriangleCollectionManagerBase::MidHeight(&m), 105);
    // A collection filled by hand, not one computed from the connections in the mesh.
    MMTriangleCollection top(manager);
    const auto all = Triangles(m);
    top.AddTriangle(all[2]); // top face, normal up, z = 110
    top.AddTriangle(all[0]); // bottom face, normal down, z = 100
    EXPECT_EQ(top.GetCount(), 2u);
    EXPECT_DOUBLE_EQ(top.GetArea(), 100.0);
    // Each face has an area of 10 * 10 / 2 = 50 and lies 5 from the mid height of 105. The bottom
    // face is below it, but its normal points down as well, so the two signs cancel and both faces
    // add 250.
    EXPECT_DOUBLE_EQ(top.GetVolume(), 50 * 5.0 + 50 * 5.0);
    // Two triangles are far below any array limit used here, but adding them one by one does not
    // build an array.
    EXPECT_FALSE(top.KeepsArray());
}
