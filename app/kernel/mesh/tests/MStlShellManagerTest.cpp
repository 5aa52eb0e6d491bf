#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "MeshFixtures.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlShellManager.h"

namespace {

std::vector<MStlTriangle*> Triangles(MStlBase& m)
{
    std::vector<MStlTriangle*> all;
    m.ForEachTriangle([&](MStlTriangle* t) { all.push_back(t); });
    return all;
}

std::vector<MMShell*> Shells(MStlBase& m)
{
    std::vector<MMShell*> shells;
    MStlShellManager::GetShells(shells, MStlShellManager::Get(&m));
    return shells;
}

} // namespace

TEST(MStlShellManager, ClosedBoxIsOneClosedShell)
{
    MStlBase m;
    fixtures::AddCube(m, 10000);
    const auto shells = Shells(m);
    ASSERT_EQ(shells.size(), 1u);
    const MMShell* s = shells[0];
    EXPECT_EQ(s->GetCount(), 12u);
    EXPECT_EQ(s->GetOpenEdgeCount(), 0u);
    EXPECT_TRUE(s->GetOpenEdges().empty());
    EXPECT_DOUBLE_EQ(s->GetArea(), 6e8);
    EXPECT_NEAR(s->GetVolume(), 1e12, 1.0);
    EXPECT_TRUE(s->IsVisible());
    // Every triangle knows its shell.
    MStlShellManager* manager = MStlShellManager::Get(&m);
    for (MStlTriangle* t : Triangles(m))
        EXPECT_EQ(manager->GetCollectionOf(t), s);
}

TEST(MStlShellManager, ManagerIsAttachedOnceAndDiesWithTheMesh)
{
    auto m = std::make_unique<MStlBase>();
    MStlShellManager* a = MStlShellManager::Get(m.get());
    EXPECT_EQ(MStlShellManager::Get(m.get()), a);
    EXPECT_EQ(MStlDependency<MStlShellManager>::CountFor(m.get()), 1u);
    MStlBase* raw = m.get();
    m.reset();
    EXPECT_EQ(MStlDependency<MStlShellManager>::CountFor(raw), 0u);
}

TEST(MStlShellManager, BoxesOnOneEdgeAreTwoShellsUnlessAnyEdgeConnects)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    fixtures::AddCube(m, 10, 10, 10, 0); // shares the vertical edge x = y = 10
    MStlShellManager* manager = MStlShellManager::Get(&m);

    auto shells = Shells(m);
    ASSERT_EQ(shells.size(), 2u);
    MStlPoint* low = m.FindPoint(10, 10, 0);
    MStlPoint* high = m.FindPoint(10, 10, 10);
    ASSERT_TRUE(low && high);
    for (const MMShell* s : shells) {
        EXPECT_EQ(s->GetCount(), 12u);
        // Both sides of the shared edge, one per triangle of the shell on it.
        EXPECT_EQ(s->GetOpenEdgeCount(), 2u);
        EXPECT_TRUE(s->HasOpenEdge(low, high) || s->HasOpenEdge(high, low));
    }

    manager->SetConnectAnyEdge(true);
    shells = Shells(m);
    ASSERT_EQ(shells.size(), 1u);
    EXPECT_EQ(shells[0]->GetCount(), 24u);
    manager->SetConnectAnyEdge(false);
    EXPECT_EQ(MStlShellManager::GetShellCount(manager), 2u);
}

TEST(MStlShellManager, FlippedTriangleIsItsOwnShell)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    MStlTriangle* flipped = Triangles(m)[4];
    flipped->Invert(0);

    const auto shells = Shells(m);
    ASSERT_EQ(shells.size(), 2u);
    // Larger area first.
    EXPECT_EQ(shells[0]->GetCount(), 11u);
    EXPECT_EQ(shells[0]->GetOpenEdgeCount(), 3u);
    EXPECT_EQ(shells[1]->GetCount(), 1u);
    EXPECT_EQ(shells[1]->GetOpenEdgeCount(), 3u);
    EXPECT_EQ(MStlShellManager::Get(&m)->GetCollectionOf(flipped), shells[1]);
    for (int k = 0; k < 3; ++k) {
        MStlPoint* a = flipped->points[k];
        MStlPoint* b = flipped->points[(k + 1) % 3];
        // Flipped, it runs each edge the same way as the neighbour beside it.
        EXPECT_TRUE(shells[1]->HasOpenEdge(a, b));
        EXPECT_TRUE(shells[0]->HasOpenEdge(a, b));
        EXPECT_FALSE(shells[0]->HasOpenEdge(b, a));
    }
    EXPECT_EQ(shells[0]->GetIndex(), 0u);
    EXPECT_EQ(shells[1]->GetIndex(), 1u);
}

TEST(MStlShellManager, PointMoveKeepsShellsTopologyChangeRecomputes)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    MStlShellManager* manager = MStlShellManager::Get(&m);
    const auto before = Shells(m);
    ASSERT_EQ(before.size(), 1u);

    MStlPoint* p = m.FindPoint(10, 10, 10);
    ASSERT_TRUE(p);
    m.MovePoint(p, 12, 12, 12, true);
    const auto moved = Shells(m);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], before[0]);
    EXPECT_EQ(manager->GetGeneration(), 1u);

    m.RemoveTriangle(Triangles(m)[0]);
    const auto after = Shells(m);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(manager->GetGeneration(), 2u);
    EXPECT_EQ(after[0]->GetCount(), 11u);
    EXPECT_EQ(after[0]->GetOpenEdgeCount(), 3u);
}

TEST(MStlShellManager, RegroupMakesOneShellPerGroupNumber)
{
    MStlBase m;
    fixtures::AddCube(m, 20);
    fixtures::AddCube(m, 10, 100, 0, 0);
    m.RemoveTriangle(Triangles(m)[12]); // the small cube is open
    MStlShellManager* manager = MStlShellManager::Get(&m);
    auto shells = Shells(m);
    ASSERT_EQ(shells.size(), 2u);
    const std::vector<MStlTriangle*> all = Triangles(m);

    manager->SetSuspended(true);
    ASSERT_TRUE(MStlShellManager::RegroupShells(manager, {0, 2}));
    shells = Shells(m);
    ASSERT_EQ(shells.size(), 3u);
    const uint32_t counts[3] = {12, 0, 11};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(shells[i]->GetIndex(), i);
        EXPECT_EQ(shells[i]->GetCount(), counts[i]);
    }
    EXPECT_EQ(shells[0]->GetOpenEdgeCount(), 0u);
    EXPECT_EQ(shells[2]->GetOpenEdgeCount(), 3u);
    EXPECT_DOUBLE_EQ(shells[0]->GetArea(), 6 * 400.0);
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(manager->GetCollectionOf(all[i]), shells[i < 12 ? 0 : 2]);
    EXPECT_EQ(shells[2]->GetTriangle(0), all[12]);

    manager->SetSuspended(false);
    EXPECT_EQ(MStlShellManager::GetShellCount(manager), 2u);
}

TEST(MStlShellManager, RegroupRefusesMapsThatDoNotFit)
{
    MStlBase m;
    fixtures::AddCube(m, 20);
    fixtures::AddCube(m, 10, 100, 0, 0);
    MStlShellManager* manager = MStlShellManager::Get(&m);
    MMShell* first = MStlShellManager::GetShell(manager, 0);
    const std::vector<std::vector<uint32_t>> refused = {{}, {0}, {0, 4000000000u}};
    for (const auto& groups : refused) {
        EXPECT_FALSE(MStlShellManager::RegroupShells(manager, groups));
        EXPECT_EQ(MStlShellManager::GetShellCount(manager), 2u);
        EXPECT_EQ(MStlShellManager::GetShell(manager, 0), first);
    }
    EXPECT_FALSE(MStlShellManager::RegroupShells(nullptr, {0}));
}

TEST(MStlShellManager, EqualAreasKeepAStrictOrder)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    fixtures::AddCube(m, 10, 100, 0, 0);
    fixtures::AddCube(m, 10, 200, 0, 0);
    const auto shells = Shells(m);
    ASSERT_EQ(shells.size(), 3u);
    for (size_t i = 0; i + 1 < shells.size(); ++i) {
        EXPECT_EQ(shells[i]->GetArea(), shells[i + 1]->GetArea());
        EXPECT_GT(reinterpret_cast<uintptr_t>(shells[i]), reinterpret_cast<uintptr_t>(shells[i + 1]));
    }
    EXPECT_EQ(MStlShellManager::GetShell(MStlShellManager::Get(&m), 3), nullptr);
}
