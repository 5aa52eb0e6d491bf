#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "MeshFixtures.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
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

namespace {

// A grid surface with flipped cells, doubled cells, a non-manifold fin and removed cells
// (so mask indices are reused and the list is no longer in index order).
// Cells out of the ordinary about three in `spread`; every `removeEvery`th triangle removed.
void BuildIrregularSurface(MStlBase& m, int n, int spread = 31, size_t removeEvery = 37)
{
    std::vector<MStlPoint*> grid;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            grid.push_back(m.AddPoint(i * 1000, j * 1000, ((i * 7 + j * 3) % 5) * 100));
    auto at = [&](int i, int j) { return grid[size_t(i * (n + 1) + j)]; };
    std::vector<MStlTriangle*> cells;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int kind = (i * 13 + j * 29) % spread;
            MStlPoint *a = at(i, j), *b = at(i + 1, j), *c = at(i + 1, j + 1), *d = at(i, j + 1);
            if (kind == 5) { // flipped
                cells.push_back(m.AddTriangle(a, c, b));
                cells.push_back(m.AddTriangle(a, d, c));
            } else {
                cells.push_back(m.AddTriangle(a, b, c));
                cells.push_back(m.AddTriangle(a, c, d));
            }
            if (kind == 9) // doubled
                cells.push_back(m.AddTriangle(a, b, c));
            if (kind == 17) // a fin on the diagonal
                cells.push_back(m.AddTriangle(c, a, m.AddPoint(i * 1000 + 500, j * 1000 + 500, 5000)));
        }
    for (size_t k = 3; k < cells.size(); k += removeEvery)
        m.RemoveTriangle(cells[k]);
    for (int k = 0; k < 20; ++k) // reuse the freed indices
        m.AddTriangle(at(k, n), m.AddPoint(k * 1000 + 500, n * 1000 + 700, 0), at(k + 1, n));
}

void CheckShellsOnIrregularSurface(int n)
{
    SCOPED_TRACE(n);
    MStlBase m;
    BuildIrregularSurface(m, n);
    MStlShellManager* manager = MStlShellManager::Get(&m);
    const auto shells = Shells(m);
    const std::vector<MStlTriangle*> all = Triangles(m);
    std::vector<uint32_t> count(shells.size(), 0), open(shells.size(), 0);
    std::vector<double> area(shells.size(), 0);
    for (MStlTriangle* t : all) {
        const MMTriangleCollection* s = manager->GetCollectionOf(t);
        ASSERT_NE(s, nullptr);
        ASSERT_LT(s->GetIndex(), shells.size());
        ASSERT_EQ(shells[s->GetIndex()], s);
        ++count[s->GetIndex()];
        area[s->GetIndex()] += t->CalculateArea();
        for (int k = 0; k < 3; ++k) {
            const MStlTriangle* nb = t->GetConsistentNeighbourAcrossEdge(k);
            if (!nb) {
                ++open[s->GetIndex()];
                EXPECT_TRUE(static_cast<const MMShell*>(s)->HasOpenEdge(t->points[k], t->points[(k + 1) % 3]));
            } else {
                EXPECT_EQ(manager->GetCollectionOf(nb), s);
            }
        }
    }
    // As many shells as pieces joined through consistent sides.
    std::map<const MStlTriangle*, size_t> number;
    for (size_t i = 0; i < all.size(); ++i)
        number[all[i]] = i;
    std::vector<size_t> parent(all.size());
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = i;
    auto root = [&](size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    size_t pieces = all.size();
    for (size_t i = 0; i < all.size(); ++i)
        for (int k = 0; k < 3; ++k)
            if (const MStlTriangle* nb = all[i]->GetConsistentNeighbourAcrossEdge(k)) {
                const size_t a = root(i), b = root(number.at(nb));
                if (a != b) {
                    parent[a] = b;
                    --pieces;
                }
            }
    EXPECT_EQ(shells.size(), pieces);
    EXPECT_GT(shells.size(), 3u);
    for (size_t i = 0; i < shells.size(); ++i) {
        EXPECT_EQ(shells[i]->GetCount(), count[i]);
        EXPECT_EQ(shells[i]->GetOpenEdgeCount(), open[i]);
        EXPECT_NEAR(shells[i]->GetArea(), area[i], 1e-6 * area[i]);
        if (i > 0) {
            EXPECT_GE(shells[i - 1]->GetArea(), shells[i]->GetArea());
        }
    }
}

} // namespace

// A grid surface with flipped cells, doubled cells, a non-manifold fin and removed cells
// (so mask indices are reused and the list is no longer in index order): every shell
// holds exactly the triangles joined through sides with one consistent neighbour, and its
// count, area and open sides agree with its members. Small and large surfaces, as large
// meshes are walked through a table of neighbours.
TEST(MStlShellManager, ShellsFollowConsistentSidesOnAnIrregularSurface)
{
    for (const int n : {40, 260})
        CheckShellsOnIrregularSurface(n);
}

// The border of bad edges is the same, contour for contour and point for point, whether
// or not the shells were searched first (large meshes leave a table of sides behind that
// the border may read), also when triangles were removed or turned since the search.
// The large surfaces have many open sides, or few (the border then keeps its marks apart).
TEST(MStlShellManager, BadEdgeBorderIsTheSameAfterAShellSearch)
{
    enum Change { NONE, REMOVED_AFTER_SEARCH, INVERTED_AFTER_SEARCH };
    struct Surface {
        int n, spread;
        size_t removeEvery;
        bool fewOpen;
    };
    for (const Surface& surface : {Surface{40, 31, 37, false}, Surface{260, 31, 37, false},
                                   Surface{300, 2003, 4001, true}})
        for (const Change change : {NONE, REMOVED_AFTER_SEARCH, INVERTED_AFTER_SEARCH}) {
            const int n = surface.n;
            SCOPED_TRACE(testing::Message() << n << " " << int(change));
            MStlBase plain, searched;
            for (MStlBase* m : {&plain, &searched})
                BuildIrregularSurface(*m, n, surface.spread, surface.removeEvery);
            MStlShellManager* manager = MStlShellManager::Get(&searched);
            EXPECT_GT(MStlShellManager::GetShellCount(manager), 3u);
            if (surface.fewOpen) {
                ASSERT_TRUE(manager->HasSideTable());
                EXPECT_LE(manager->GetOpenSidesInTable().size(), searched.CountTriangles() / 64);
            }
            for (MStlBase* m : {&plain, &searched}) {
                MStlTriangle* t = Triangles(*m)[size_t(n) * 5];
                if (change == REMOVED_AFTER_SEARCH)
                    m->RemoveTriangle(t);
                if (change == INVERTED_AFTER_SEARCH)
                    t->Invert(0);
            }
            const auto expected = fixtures::BadEdgeContours(plain);
            EXPECT_GT(expected.size(), 10u);
            EXPECT_EQ(fixtures::BadEdgeContours(searched), expected);
        }
}
