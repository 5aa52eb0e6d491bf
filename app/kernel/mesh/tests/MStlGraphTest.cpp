/*
 * Builds small meshes, links their points with graph edges and checks that an edge stays
 * consistent in the places that know about it. An edge is taken from a pool, put in its graph's
 * list and entered in the vertex info of both end points, and removal has to undo all three. The
 * later tests take those links through mesh clearing, cloning, copying and a change of storage
 * state, where the edges must end up on the right mesh's points.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <vector>
#include "MeshFixtures.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/regions/MStlNamedMasks.h"
#include "kernel/mesh/storage/MStlHybrid.h"

namespace {

// Four points in a zigzag, (0,0), (10,1), (20,0) and (30,1), so each has its own position. The
// mesh owns them; the array only refers to them.
struct GraphMesh {
    MStlBase mesh;
    MStlPoint* p[4];
    GraphMesh()
    {
        for (int i = 0; i < 4; ++i)
            p[i] = mesh.AddPoint(10 * i, i % 2, 0, true);
    }
    MStlGraphFeature& Feature() { return *mesh.GetGraphFeature(); }
    const MStlGraphVertexInfo& Info(int i) { return Feature().GetVertexInfo(*p[i]); }
};

} // namespace

TEST(MStlGraph, FeatureFlagsAndNames)
{
    MStlBase mesh;
    MStlGraphFeature* f = mesh.GetGraphFeature();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->MayHoldFeatures());
    EXPECT_TRUE(f->MayHoldGraphs());
    EXPECT_FALSE(f->MayHoldSurfaces());
    EXPECT_FALSE(f->MayHoldCurves());
    // The per-point mask does not exist until a graph is made, and the first NewGraph creates it.
    EXPECT_EQ(f->GetVertexMask(), nullptr);
    MStlGraph* g = f->NewGraph();
    EXPECT_NE(f->GetVertexMask(), nullptr);
    EXPECT_STREQ(g->GetName(), L"NoName");
    EXPECT_TRUE(g->IsVisible());
    g->SetName(L"Beams");
    EXPECT_STREQ(g->GetName(), L"Beams");
}

TEST(MStlGraph, FirstEdgeGrowsPoolByOneBlock)
{
    GraphMesh m;
    MStlGraph* g = m.Feature().NewGraph();
    MStlGraphEdgePool& pool = m.Feature().GetPool();
    EXPECT_EQ(pool.GetBlockCount(), 0u);
    MStlGraphEdge* e = g->GetEdges().AddEdge(m.p[0], m.p[1]);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    // One block holds 1000 elements, and the new edge uses one of them.
    EXPECT_EQ(pool.GetFreeCount(), 999u);
    EXPECT_EQ(e->owner, &g->GetEdges());
    // Seven batches would give only 896 indices, so eight are taken: 8 * 128 = 1024.
    EXPECT_EQ(m.mesh.GetMasks().GraphEdges().GetCount(), 1024u); // 1000 indices in batches of 128
    // Every element of the block has its own mask index.
    std::vector<uint32_t> indices;
    // The walk visits free elements as well as the one in use, which is why 1000 indices are
    // expected for a single edge.
    pool.ForEachElement([&](MStlGraphEdgeNode& n) { indices.push_back(n.value.index); });
    // std::unique compares neighbours only, so equal indices have to be brought together first.
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ(std::unique(indices.begin(), indices.end()), indices.end());
    EXPECT_EQ(indices.size(), 1000u);
}

TEST(MStlGraph, ReusedEdgeKeepsIndexAndMasksReset)
{
    GraphMesh m;
    MStlGraph* g = m.Feature().NewGraph();
    auto* scalar = MStlScalarMaskGraphEdges::Create(&m.mesh, L"T", L"Thickness");
    MStlGraphEdge* e = g->GetEdges().AddEdge(m.p[0], m.p[1]);
    const uint32_t index = e->index;
    // A value other than zero is stored under the edge's index, so a reused index that was not
    // reset would show 2.5 below.
    scalar->SetInfo(*e, 2.5f);
    g->GetEdges().RemoveEdge(e);
    EXPECT_EQ(g->GetEdgeCount(), 0);
    // The element went back to the pool and its block stays allocated, so the old pointer can
    // still be read here.
    EXPECT_EQ(e->owner, nullptr);
    MStlGraphEdge* again = g->GetEdges().AddEdge(m.p[2], m.p[3]);
    // With 999 other elements free, getting the same address shows that the element freed last is
    // handed out first.
    EXPECT_EQ(again, e);
    EXPECT_EQ(again->index, index);
    EXPECT_EQ(scalar->GetInfo(*again), 0.0f);
    EXPECT_EQ(m.Feature().GetPool().GetBlockCount(), 1u);
}

TEST(MStlGraph, ListOrderTrackersAndFindEdge)
{
    GraphMesh m;
    MStlGraph* g = m.Feature().NewGraph();
    // Both trackers are propagated after the graph is made, so that what dirties them below is the
    // adding of edges.
    m.mesh.GetTracker(TrackGraphs).PropagateChangeToCaches();
    m.mesh.GetTracker(TrackGeometry).PropagateChangeToCaches();
    MStlGraphEdge* a = g->GetEdges().AddEdge(m.p[0], m.p[1]);
    MStlGraphEdge* b = g->GetEdges().AddEdge(m.p[1], m.p[2]);
    EXPECT_FALSE(m.mesh.GetTracker(TrackGraphs).IsClean());
    EXPECT_FALSE(m.mesh.GetTracker(TrackGeometry).IsClean());
    // New edges go to the front.
    EXPECT_EQ(g->GetEdges().GetFirst(), b);
    EXPECT_EQ(b->Next(), a);
    EXPECT_EQ(m.Feature().FindEdge(m.p[0], m.p[1]), a);
    // The lookup ignores direction: the edge was added as 0 to 1 and is found as 1 to 0.
    EXPECT_EQ(m.Feature().FindEdge(m.p[1], m.p[0]), a);
    EXPECT_EQ(m.Feature().FindEdge(m.p[2], m.p[1]), b);
    // Both points have an edge, but no edge joins them.
    EXPECT_EQ(m.Feature().FindEdge(m.p[0], m.p[2]), nullptr);
    // Point 1 is the second end of one edge and the first end of the other.
    EXPECT_EQ(m.Info(1).GetCount(), 2u);
    EXPECT_EQ(m.Feature().CountGraphEdges(), 2);
    // An edge in a graph of a sub-feature counts in the parent's total, which goes from 2 to 3.
    EXPECT_EQ(m.mesh.GetGraphFeature()->NewFeature()->NewGraph()->GetEdges().AddEdge(m.p[2], m.p[3]) != nullptr, true);
    EXPECT_EQ(m.Feature().CountGraphEdges(), 3);
}

TEST(MStlGraph, VertexInfoGrowsByTwoAndShrinks)
{
    GraphMesh m;
    MStlGraph* g = m.Feature().NewGraph();
    MStlGraphEdge* e[3];
    for (int i = 0; i < 3; ++i)
        e[i] = g->GetEdges().AddEdge(m.p[0], m.p[i + 1]);
    EXPECT_EQ(m.Info(0).GetCount(), 3u);
    // Room grows by two at a time: the first edge makes it 2, the third makes it 4.
    EXPECT_EQ(m.Info(0).GetCapacity(), 4u);
    g->GetEdges().RemoveEdge(e[0]);
    // Capacity 4, count 2: exactly two spare, so cut to size.
    EXPECT_EQ(m.Info(0).GetCount(), 2u);
    EXPECT_EQ(m.Info(0).GetCapacity(), 2u);
    // The later entries move down and keep their order; filling the gap with the last entry would
    // put e[2] here.
    EXPECT_EQ(m.Info(0)[0], MStlGraphEdgeNode::FromValue(e[1]));
    g->GetEdges().Clear();
    // Clearing has to unhook each edge from both ends, and a point left with no edges gives its
    // array back.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.Info(i).GetCount(), 0u);
        EXPECT_FALSE(m.Info(i).HasArray());
    }
}

TEST(MStlGraph, VertexInfoCopiesAreDeep)
{
    MStlGraphVertexInfo a;
    // The nodes live on the stack, so an info may refer to them but must not free them.
    MStlGraphEdgeNode n1, n2;
    a.Add(&n1);
    a.Add(&n2);
    MStlGraphVertexInfo b(a);
    ASSERT_EQ(b.GetCount(), 2u);
    EXPECT_EQ(b.GetCapacity(), a.GetCapacity());
    a.Remove(&n1);
    // With a shared array, the removal from the first info would have changed this entry.
    EXPECT_EQ(b[0], &n1);
    MStlGraphVertexInfo c;
    c = b;
    b.Remove(&n2);
    EXPECT_EQ(c.GetCount(), 2u);
    // Removing a node that was never added changes nothing.
    MStlGraphEdgeNode stranger;
    c.Remove(&stranger);
    EXPECT_EQ(c.GetCount(), 2u);

    // Through the mask: one point's info copied onto another gets its own array.
    GraphMesh m;
    m.Feature().NewGraph()->GetEdges().AddEdge(m.p[0], m.p[1]);
    MStlGraphVertexMask& mask = *m.Feature().GetVertexMask();
    mask.CopyInfo(*m.p[0], *m.p[3]);
    EXPECT_EQ(mask.GetInfo(*m.p[3]).GetCount(), 1u);
    // Clearing reaches the edge's own ends, points 0 and 1. Point 3 is not an end, so its copied
    // entry stays.
    m.Feature().Graphs().Get(0)->GetEdges().Clear();
    EXPECT_EQ(mask.GetInfo(*m.p[0]).GetCount(), 0u);
    EXPECT_EQ(mask.GetInfo(*m.p[3]).GetCount(), 1u);
}

TEST(MStlGraph, PointEdgeLimitRefusesAddition)
{
    MStlGraphVertexInfo info;
    // Sized in full at the start, because the info keeps node addresses that a growing vector
    // would move. The extra node is the one to be refused.
    std::vector<MStlGraphEdgeNode> nodes(MStlGraphVertexInfo::MAX_EDGES + 1);
    for (uint32_t i = 0; i < MStlGraphVertexInfo::MAX_EDGES; ++i)
        ASSERT_TRUE(info.Add(&nodes[i]));
    EXPECT_FALSE(info.Add(&nodes.back()));
    EXPECT_EQ(info.GetCount(), MStlGraphVertexInfo::MAX_EDGES);
}

TEST(MStlGraph, GraphsOfEveryFeatureDieWithTheMesh)
{
    auto mesh = std::make_unique<MStlBase>();
    MStlPoint* a = mesh->AddPoint(0, 0, 0);
    MStlPoint* b = mesh->AddPoint(1, 0, 0);
    mesh->GetGraphFeature()->NewFeature()->NewGraph()->GetEdges().AddEdge(a, b);
    mesh->GetGraphFeature()->NewGraph()->GetEdges().AddEdge(b, a);
    mesh->Clear(true);
    EXPECT_EQ(mesh->GetGraphFeature()->CountGraphs(true), 0);
    // Clearing the mesh returns both edges to the pool but keeps the block.
    EXPECT_EQ(mesh->GetGraphFeature()->GetPool().GetFreeCount(), 1000u);
    mesh.reset(); // sanitizers watch the pool and mask teardown
}

TEST(MStlGraph, CloneCopiesGraphs)
{
    MStlBase source;
    MStlPoint* p[3];
    for (int i = 0; i < 3; ++i)
        p[i] = source.AddPoint(100 * i, 0, 0);
    MStlGraph* g = source.GetGraphFeature()->NewGraph();
    g->SetName(L"Lattice");
    g->GetEdges().AddEdge(p[0], p[1]);
    g->GetEdges().AddEdge(p[1], p[2]);
    MStlFeature* sub = source.GetGraphFeature()->NewFeature();
    sub->NewGraph()->GetEdges().AddEdge(p[2], p[0]);

    std::unique_ptr<MStlBase> copy(source.Clone());
    MStlGraphFeature* graphs = copy->GetGraphFeature();
    ASSERT_EQ(graphs->CountGraphs(false), 1);
    // The flag adds the graphs of sub-features: one directly in the feature plus one below it.
    ASSERT_EQ(graphs->CountGraphs(true), 2);
    MStlGraph* c = graphs->Graphs().Get(0);
    EXPECT_STREQ(c->GetName(), L"Lattice");
    EXPECT_EQ(c->GetEdgeCount(), 2);
    EXPECT_EQ(graphs->CountGraphEdges(), 3);
    for (MStlGraphEdge* e = c->GetEdges().GetFirst(); e; e = e->Next()) {
        // The copied edges must end on the copy's points, not on those of the source.
        EXPECT_EQ(e->first->GetMesh(), copy.get());
        EXPECT_NE(graphs->FindEdge(e->first, e->second), nullptr);
    }
}

TEST(MStlGraph, ClonerSkipsDuplicateEdges)
{
    MStlBase source, target;
    MStlPoint* a = source.AddPoint(0, 0, 0);
    MStlPoint* b = source.AddPoint(10, 0, 0);
    MStlGraph* g = source.GetGraphFeature()->NewGraph();
    g->GetEdges().AddEdge(a, b);
    // The same two points in the other direction count as a duplicate, so the target gets a single
    // edge.
    g->GetEdges().AddEdge(b, a);
    MStlCloner cloner(&source, &target);
    cloner.skipDuplicateEdges = true;
    cloner.Copy();
    EXPECT_EQ(target.GetGraphFeature()->CountGraphEdges(), 1);
}

TEST(MStlGraph, StorageSwitchMovesEdgesToTheNewPoints)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlPoint* a = mesh.GetPointContainer().GetHead();
    MStlGraph* g = mesh.GetGraphFeature()->NewGraph();
    g->GetEdges().AddEdge(a, a->Next());
    mesh.GetHybrid().SetStorageState(MStlStorageState::Compact);
    // The graph has no edges in its list while the mesh is compact; they come back with the
    // standard state.
    EXPECT_EQ(g->GetEdgeCount(), 0);
    mesh.GetHybrid().SetStorageState(MStlStorageState::Standard);
    ASSERT_EQ(g->GetEdgeCount(), 1);
    // The head is fetched again, since the switch makes new points and the earlier pointer no
    // longer stands for one.
    MStlPoint* b = mesh.GetPointContainer().GetHead();
    EXPECT_EQ(g->GetEdges().GetFirst()->first, b);
    ASSERT_NE(g->GetEdges().AddEdge(b, b->Next()->Next()), nullptr);
    // One restored edge plus the one just added, so the new point's info took part in the switch
    // as well.
    EXPECT_EQ(mesh.GetGraphFeature()->GetVertexInfo(*b).GetCount(), 2u);
}
