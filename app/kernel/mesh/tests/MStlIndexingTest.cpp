#include <gtest/gtest.h>
#include "MeshFixtures.h"
#include "kernel/mesh/elements/MStlIndexing.h"
#include "kernel/mesh/elements/MStlPointRuns.h"

namespace {

// Two cubes in the root's second surface and a sub-feature, the first surface empty.
struct LayeredMesh {
    MStlBase mesh;
    MStlSurface* empty;
    MStlSurface* rootSurface;
    MStlSurface* subSurface;
    LayeredMesh()
    {
        MStlSurfaceList& list = mesh.GetSurfaceList();
        empty = mesh.GetDefaultSurface();
        rootSurface = list.NewSurface();
        MStlFeature* sub = list.NewFeature();
        subSurface = sub->NewSurface();
        fixtures::AddCube(mesh, 10);
        // Move the default surface's triangles: half to the root surface, half deeper.
        int k = 0;
        while (MStlTriangle* t = empty->GetTriangles().GetHead()) {
            MStlSurface* target = (k++ % 2) ? subSurface : rootSurface;
            target->GetTriangles().Splice(t);
        }
    }
};

} // namespace

TEST(MStlIndexing, NestedPointIndexingRestoresOnlyAtTheOutermostEnd)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlIndexing& ix = mesh.GetIndexing();
    MStlIndexScope outer, inner;
    ix.BeginStlPointIndexingScope(outer);
    ix.BeginStlPointIndexingScope(inner);
    ix.BeginStlPointIndexingScope(inner); // already active: counts nothing
    EXPECT_EQ(ix.GetPointIndexingDepth(), 2);
    ix.EndStlPointIndexing(inner);
    ix.EndStlPointIndexing(inner); // inactive: nothing
    int32_t k = 0;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
        ASSERT_EQ(p->GetListIndex(), k++);
        EXPECT_EQ(p->GetMesh(), nullptr);
    }
    ix.EndStlPointIndexing(outer);
    EXPECT_EQ(ix.GetPointIndexingDepth(), 0);
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
        EXPECT_EQ(p->GetListIndex(), -1);
        EXPECT_EQ(p->GetMesh(), &mesh);
    }
}

TEST(MStlIndexing, TablesAndTriangleNumbersFollowFeatureTreeOrder)
{
    LayeredMesh m;
    MStlIndexing& ix = m.mesh.GetIndexing();
    ASSERT_TRUE(ix.BeginStlPointTable(false));
    EXPECT_EQ(ix.GetPointTable()->GetCount(), 0u);
    EXPECT_EQ(ix.GetPointTable()->GetCapacity(), 1024u);
    ix.BeginStlTriangleTable(true);
    ix.BeginStlTriangleIndexing();
    std::vector<MStlTriangle*> order;
    m.mesh.ForEachTriangle([&](MStlTriangle* t) { order.push_back(t); });
    ASSERT_EQ(ix.GetTriangleTable()->GetCount(), order.size());
    for (uint32_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(ix.GetTableTriangle(i), order[i]);
        EXPECT_EQ(order[i]->GetListIndex(), int32_t(i));
    }
    MStlIndexScope s = ix.Scope();
    ix.EndStlTriangleIndexing(s);
    EXPECT_EQ(order[0]->GetListIndex(), -1);
    EXPECT_EQ(order[0]->owner, &m.rootSurface->GetTriangles());
    s = ix.Scope();
    ix.EndStlTriangleTable(s);
    EXPECT_EQ(ix.GetTriangleTable(), nullptr);
    s = ix.Scope();
    ix.EndStlPointTable(s);
    EXPECT_EQ(ix.GetPointTable(), nullptr);
}

TEST(MStlIndexing, SurfaceNumberingRootFirstThenSubFeatures)
{
    LayeredMesh m;
    MStlIndexing& ix = m.mesh.GetIndexing();
    ix.BeginStlSurfaceNumbering();
    EXPECT_EQ(ix.GetSurfaceNumber(*m.empty), 0u);
    EXPECT_EQ(ix.GetSurfaceNumber(*m.rootSurface), 1u);
    EXPECT_EQ(ix.GetSurfaceNumber(*m.subSurface), 2u);
    MStlIndexScope s = ix.Scope();
    ix.EndStlSurfaceNumbering(s);
    EXPECT_EQ(ix.GetSurfaceNumbers(), nullptr);
}

TEST(MStlIndexing, SurfaceNumberingFromAFilledSurfaceTable)
{
    LayeredMesh m;
    MStlIndexing& ix = m.mesh.GetIndexing();
    MStlIndexScope tableScope;
    ix.BeginStlSurfaceTableScope(tableScope);
    ix.GetSurfaceTable()->Append(m.subSurface);
    ix.GetSurfaceTable()->Append(m.empty);
    ix.BeginStlSurfaceNumbering();
    EXPECT_EQ(ix.GetSurfaceNumber(*m.subSurface), 0u);
    EXPECT_EQ(ix.GetSurfaceNumber(*m.empty), 1u);
    MStlIndexScope s = ix.Scope();
    ix.EndStlSurfaceNumbering(s);
    ix.EndStlSurfaceTable(tableScope);
    EXPECT_EQ(ix.GetSurfaceTable(), nullptr);
}

TEST(MStlSurfaceTriangleCursor, SkipsEmptySurfacesAndEndsEqualToTheEnd)
{
    LayeredMesh m;
    MStlSurfaceTriangleCursor c, end;
    c.BeginSurfaceTriangles(m.mesh);
    end.EndSurfaceTriangles(m.mesh);
    EXPECT_EQ(c.triangle, m.rootSurface->GetTriangles().GetHead());
    size_t n = 0;
    for (; !(c == end); c.NextSurfaceTriangle())
        ++n;
    EXPECT_EQ(n, 12u);

    MStlBase empty;
    c.BeginSurfaceTriangles(empty);
    end.EndSurfaceTriangles(empty);
    EXPECT_TRUE(c == end);
}

// A list long enough to be numbered in stretches on several threads: every point gets its
// place in the list, and the end gives every one its mesh back.
TEST(MStlIndexing, LongPointListsAreNumberedInListOrder)
{
    MStlBase mesh;
    constexpr int kSide = 300;
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j)
            mesh.AddPoint(i * 10, j * 10, (i * 7 + j * 3) % 50);
    ASSERT_GT(mesh.GetPointContainer().Runs(kPointRunSize).size(), 1u);
    MStlIndexing& ix = mesh.GetIndexing();
    MStlIndexScope scope;
    ix.BeginStlPointIndexingScope(scope);
    int32_t k = 0;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        ASSERT_EQ(p->GetListIndex(), k++);
    EXPECT_EQ(k, kSide * kSide);
    ix.EndStlPointIndexing(scope);
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
        ASSERT_EQ(p->GetListIndex(), -1);
        ASSERT_EQ(p->GetMesh(), &mesh);
    }
}
