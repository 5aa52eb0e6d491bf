// Graphs and curves through point clean-up, mask index upkeep, the storage states, the
// native mesh file and the cloner.
#include <gtest/gtest.h>
#include <array>
#include <memory>
#include <string>
#include <vector>
#include "kernel/mesh/tests/MeshFixtures.h"
#include "MeshXmlTestSupport.h"
#include "common/files/MFileMemory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/formats/MStlFileIO.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/storage/MStlHybrid.h"

namespace {

using Coords = std::array<int32_t, 3>;
using EdgeCoords = std::pair<Coords, Coords>;

Coords Of(const MStlPoint* p)
{
    return {p->x, p->y, p->z};
}

// A graph's edges in list order, by end point coordinates.
std::vector<EdgeCoords> EdgesOf(MStlGraph* g)
{
    std::vector<EdgeCoords> out;
    for (MStlGraphEdge* e = g->GetEdges().GetFirst(); e; e = e->Next())
        out.emplace_back(Of(e->first), Of(e->second));
    return out;
}

std::vector<Coords> PointsOf(const MStlSurfaceBorderContour& c)
{
    std::vector<Coords> out;
    const MStlContourPoint* r = c.GetFirst();
    // The count bounds the walk as well as the null test, so it ends whether the links run out at
    // the last point or lead back to the first.
    for (int32_t i = 0; r && i < c.GetCount(); ++i, r = r->next)
        out.push_back(Of(r->point));
    return out;
}

// A cube with two graphs (one in a sub-feature, one edge to a point no triangle uses),
// a curve and a curve set of two contours in the curves feature, and per-edge values.
struct Sample {
    // Declared before the mask because members are destroyed in reverse order: the thickness mask,
    // built on this mesh's mask container, has to go first.
    MStlBase mesh;
    MStlGraph* lattice = nullptr;
    MStlGraph* struts = nullptr;
    MStlFeatureItemCurve* curve = nullptr;
    MStlFeatureItemCurveSet* set = nullptr;
    std::unique_ptr<MDataMask<MStlGraphEdge, float>> thickness;

    Sample()
    {
        fixtures::AddCube(mesh, 100);
        // Collected before the loose point is added, so the indices below address cube corners
        // only. They run up to p[7], so the cube must supply at least eight points.
        std::vector<MStlPoint*> p;
        for (MStlPoint* q = mesh.GetPointContainer().GetHead(); q; q = q->Next())
            p.push_back(q);
        MStlPoint* loose = mesh.AddPoint(50, 50, 300);
        lattice = mesh.GetGraphFeature()->NewGraph();
        lattice->SetName(L"Lattice");
        lattice->GetEdges().AddEdge(p[0], p[6]);
        lattice->GetEdges().AddEdge(p[1], p[7]);
        lattice->GetEdges().AddEdge(p[7], loose);
        MStlFeature* sub = mesh.GetGraphFeature()->NewFeature();
        sub->SetName(L"Supports");
        struts = sub->NewGraph();
        struts->GetEdges().AddEdge(p[2], p[4]);
        thickness = std::make_unique<MDataMask<MStlGraphEdge, float>>(&mesh.GetMasks(), -1.0f);
        // The four edges get 1.5, 2.5, 3.5 and 4.5 in visit order. All differ from each other and
        // from the mask's default of -1, so a lost or swapped value shows up in a comparison.
        float v = 1.5f;
        VisitStlGraphEdges(mesh.GetGraphFeature(), [&](MStlGraphEdge* e) {
            thickness->SetInfo(*e, v);
            v += 1.0f;
        });

        curve = mesh.GetCurveList()->NewCurve();
        curve->SetName(L"Rim");
        curve->SetClosed(false);
        // The U parameters become 0, 0.5 and 1.0 with V fixed at 1.0; the cloner test relies on
        // the second point's pair.
        for (int i : {0, 1, 2})
            curve->AppendPoint(p[size_t(i)])->SetParameters(0.5 * i, 1.0);
        // The contours have four and two points, different corners and no order in common, so
        // exchanging them or merging them changes the snapshot.
        set = mesh.GetCurveList()->NewCurveSet();
        MStlFeatureItemCurve* a = set->AddCurve();
        for (int i : {4, 5, 6, 7})
            a->AppendPoint(p[size_t(i)]);
        MStlFeatureItemCurve* b = set->AddCurve();
        for (int i : {3, 2})
            b->AppendPoint(p[size_t(i)]);
    }

    std::vector<float> Thickness()
    {
        // Values are listed in visit order without their edges, so two results are equal only if
        // the edges are also visited in the same order.
        std::vector<float> out;
        VisitStlGraphEdges(mesh.GetGraphFeature(), [&](MStlGraphEdge* e) { out.push_back(thickness->GetInfo(*e)); });
        return out;
    }
};

// What a graph or curve holds, for comparing before and after.
struct Snapshot {
    std::vector<EdgeCoords> lattice, struts;
    std::vector<Coords> curve, first, second;
    bool curveClosed = true;

    // The mesh must hold at least one curve and one curve set, as both are read without a test.
    // Graphs may be missing and then leave their vectors empty, which the older file layout needs.
    // Works on the standard lists, so convert the mesh back to state 0 before calling it.
    static Snapshot Of(MStlBase& m)
    {
        Snapshot s;
        MStlGraphFeature* g = m.GetGraphFeature();
        if (g->Graphs().Count())
            s.lattice = EdgesOf(g->Graphs().Get(0));
        if (g->Features().Count() && g->Features().Get(0)->Graphs().Count())
            s.struts = EdgesOf(g->Features().Get(0)->Graphs().Get(0));
        MStlFeatureItemCurve* c = m.GetCurveList()->Curves().Get(0);
        s.curve = PointsOf(*c);
        s.curveClosed = c->IsClosed();
        MStlFeatureItemCurveSet* set = m.GetCurveList()->CurveSets().Get(0);
        // Only the first two contours of the set are recorded; a third would go unnoticed here.
        if (set->GetFirst()) {
            s.first = PointsOf(*set->GetFirst());
            if (set->GetFirst()->next)
                s.second = PointsOf(*set->GetFirst()->next);
        }
        return s;
    }
    // The defaulted comparison takes in each member, so a field added to the struct is compared
    // without further work.
    bool operator==(const Snapshot&) const = default;
};

// Every edge is listed at both of its end points.
void ExpectVertexInfosConsistent(MStlBase& m)
{
    MStlGraphFeature* f = m.GetGraphFeature();
    // Comparing the pointer, not just the ends, means that no two edges of the feature may join
    // the same pair of points: the lookup could return only one of them.
    VisitStlGraphEdges(f, [&](MStlGraphEdge* e) {
        EXPECT_EQ(f->FindEdge(e->first, e->second), e);
        EXPECT_EQ(f->FindEdge(e->second, e->first), e);
    });
}

using meshxml::Bytes;
using meshxml::ReadNative;
using meshxml::WriteNative;

} // namespace

TEST(MStlGraphStorage, UnusedPointCleanUpKeepsGraphEnds)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    MStlPoint* a = m.AddPoint(0, 0, 50);
    MStlPoint* b = m.AddPoint(0, 0, 60);
    m.AddPoint(0, 0, 70); // used by nothing
    m.GetGraphFeature()->NewGraph()->GetEdges().AddEdge(a, b);
    m.RemoveUnusedPointsAndUpdate(true);
    // Eight cube corners plus the two graph ends; only the point at z = 70 goes.
    EXPECT_EQ(m.CountPoints(), 10);
    MStlGraphEdge* e = m.GetGraphFeature()->Graphs().Get(0)->GetEdges().GetFirst();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Of(e->first), (Coords{0, 0, 50}));
    EXPECT_EQ(Of(e->second), (Coords{0, 0, 60}));
}

TEST(MStlGraphStorage, EdgeMaskIndicesCompactAndMapBack)
{
    MStlBase m;
    MStlPoint* p = m.AddPoint(0, 0, 0);
    MStlPoint* q = m.AddPoint(1, 0, 0);
    MStlGraphEdgeMaskContainer& c = m.GetMasks().GraphEdges();
    // Indices taken before the pool's first block push its elements beyond the block size.
    std::vector<uint32_t> early;
    // No edge exists yet, so these 100 indices belong to no element. They only occupy the low
    // range, and the edges created later are numbered after them.
    for (int i = 0; i < 100; ++i)
        early.push_back(c.TakeIndex());
    MDataMask<MStlGraphEdge, float> mask(&m.GetMasks(), 0.0f);
    MStlGraph* g = m.GetGraphFeature()->NewGraph();
    std::vector<MStlGraphEdge*> edges;
    // All five edges join the same two points. Parallel edges are separate elements, each with its
    // own index and mask value.
    for (int i = 0; i < 5; ++i)
        edges.push_back(g->GetEdges().AddEdge(p, q));
    MStlGraphEdgePool& pool = m.GetGraphFeature()->GetPool();
    // The pool's capacity in elements, used or not. Compaction is expected to bring the indices
    // into 0 to n - 1, so n is also the count checked afterwards, not the five edges.
    const uint32_t n = uint32_t(pool.GetBlockCount() * pool.GetEdgesPerBlock());
    bool beyond = false;
    pool.ForEachElement([&](MStlGraphEdgeNode& e) { beyond = beyond || e.value.index >= n; });
    // Guards the premise: if no index were at or above n, compaction would have nothing to move
    // and the checks below would pass without testing it.
    ASSERT_TRUE(beyond);
    for (size_t i = 0; i < edges.size(); ++i)
        mask.SetInfo(*edges[i], float(i) + 0.5f);
    // Freed only after the values are set, which leaves a gap at the low end while the edges'
    // values still sit at high indices.
    for (uint32_t i : early)
        c.ReleaseIndex(i);

    c.CompactIndices();
    EXPECT_EQ(c.GetCount(), n);
    pool.ForEachElement([&](MStlGraphEdgeNode& e) { EXPECT_LT(e.value.index, n); });
    // The edges have been renumbered, so these reads succeed only if the mask moved its values
    // along with the indices.
    for (size_t i = 0; i < edges.size(); ++i)
        EXPECT_EQ(mask.GetInfo(*edges[i]), float(i) + 0.5f);
    // Built after compaction, since the table maps an index to its element and must reflect the
    // new numbering. It has to exist before GetElement is asked and is released when done.
    c.BuildIndexTable();
    pool.ForEachElement([&](MStlGraphEdgeNode& e) { EXPECT_EQ(c.GetElement(e.value.index), &e.value); });
    c.FreeIndexTable();
}

// Graphs, their per-edge values and curves come back from every storage path.
TEST(MStlGraphStorage, GraphsAndCurvesSurviveStorageRoundTrips)
{
    // States are 0 for standard, 1 for compact and 2 for on disk. Each path ends in 0 because the
    // comparisons walk the standard lists. The last path goes to disk twice, so the second pass
    // starts from a mesh that was itself loaded from there.
    const std::vector<std::vector<int>> paths = {{1, 0}, {2, 0}, {1, 2, 0}, {2, 1, 0}, {2, 0, 2, 0}};
    for (const auto& path : paths) {
        SCOPED_TRACE(::testing::PrintToString(path));
        Sample s;
        const Snapshot before = Snapshot::Of(s.mesh);
        const std::vector<float> values = s.Thickness();
        const int points = s.mesh.CountPoints();
        for (int state : path) {
            s.mesh.GetHybrid().SetStorageState(state);
            if (state != 0) {
                // The graph object itself stays alive through the conversion and is merely
                // emptied, which is why the pointer kept in the sample can still be used.
                EXPECT_EQ(s.lattice->GetEdgeCount(), 0);
            }
        }
        EXPECT_EQ(s.mesh.CountPoints(), points);
        EXPECT_EQ(Snapshot::Of(s.mesh), before);
        EXPECT_EQ(s.Thickness(), values);
        EXPECT_EQ(s.mesh.GetGraphFeature()->CountGraphEdges(), 4);
        ExpectVertexInfosConsistent(s.mesh);
    }
}

TEST(MStlGraphStorage, EdgeBetweenMergedPointsIsDropped)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    // Two separate points at one position. Passing through compact storage makes them one, so the
    // edge between them would start and end at the same point.
    MStlPoint* a = m.AddPoint(5, 5, 50, true);
    MStlPoint* twin = m.AddPoint(5, 5, 50, true);
    MStlPoint* b = m.AddPoint(5, 5, 60);
    MStlGraph* g = m.GetGraphFeature()->NewGraph();
    g->GetEdges().AddEdge(a, twin);
    g->GetEdges().AddEdge(a, b);
    m.GetHybrid().SetStorageState(MStlStorageState::Compact);
    m.GetHybrid().SetStorageState(MStlStorageState::Standard);
    // Of the two edges only a to b is left, and it now hangs on the merged point.
    ASSERT_EQ(g->GetEdgeCount(), 1);
    EXPECT_EQ(EdgesOf(g)[0], EdgeCoords({5, 5, 50}, {5, 5, 60}));
}

TEST(MStlGraphStorage, NativeFileRoundTripFromEveryStorage)
{
    for (int state : {0, 1, 2}) {
        SCOPED_TRACE(state);
        Sample s;
        const Snapshot before = Snapshot::Of(s.mesh);
        s.mesh.GetHybrid().SetStorageState(state);
        const Bytes bytes = WriteNative(s.mesh);
        MStlBase back;
        ASSERT_EQ(ReadNative(bytes, back), 0);
        // The file carries the storage state of the mesh that was written, and the reader puts the
        // new mesh into it. Hence the switch to standard storage before any list is examined.
        EXPECT_EQ(int(back.GetStorageState()), state);
        back.GetHybrid().SetStorageState(MStlStorageState::Standard);
        MStlGraphFeature* graphs = back.GetGraphFeature();
        ASSERT_EQ(graphs->CountGraphs(true), 2);
        EXPECT_STREQ(graphs->Graphs().Get(0)->GetName(), L"Lattice");
        EXPECT_STREQ(graphs->Features().Get(0)->GetName(), L"Supports");
        ASSERT_EQ(back.GetCurveList()->Curves().Count(), 1u);
        ASSERT_EQ(back.GetCurveList()->CurveSets().Count(), 1u);
        EXPECT_STREQ(back.GetCurveList()->Curves().Get(0)->GetName(), L"Rim");
        EXPECT_EQ(back.GetCurveList()->CurveSets().Get(0)->GetCount(), 2);
        EXPECT_EQ(Snapshot::Of(back), before);
        ExpectVertexInfosConsistent(back);
    }
}

// Curve and graph records read into the on-disk store come between surface records.
TEST(MStlGraphStorage, OnDiskReadKeepsSurfacesApartFromInterleavedRecords)
{
    MStlBase m;
    fixtures::AddCube(m, 100);
    // Must precede NewCurve on the surface list, whose result is checked for null right after.
    m.GetSurfaceList().SetMayHoldCurves(true);
    MStlFeatureItemCurve* rim = m.GetSurfaceList().NewCurve();
    ASSERT_NE(rim, nullptr);
    for (MStlPoint* p = m.GetPointContainer().GetHead(); p; p = p->Next())
        rim->AppendPoint(p);
    // A second surface in a sub-feature gives the file a surface record on the far side of the
    // curve.
    MStlSurface* grid = m.GetSurfaceList().NewFeature()->NewSurface();
    const int32_t a[3] = {0, 0, 500}, b[3] = {10, 0, 500}, c[3] = {0, 10, 500};
    m.AddTriangle(a, b, c, grid);
    const std::vector<Coords> curve = PointsOf(*rim);
    m.GetHybrid().SetStorageState(MStlStorageState::OnDisk);
    const Bytes bytes = WriteNative(m);
    MStlBase back;
    ASSERT_EQ(ReadNative(bytes, back), 0);
    back.GetHybrid().SetStorageState(MStlStorageState::Standard);
    std::vector<int> counts;
    back.GetSurfaceList().VisitSurfaces([&](MStlSurface* s) { counts.push_back(int(s->GetTriangles().GetCount())); });
    // Twelve cube triangles and the single extra one. If the curve's record were counted into a
    // surface's range, these numbers would shift.
    EXPECT_EQ(counts, (std::vector<int>{12, 1}));
    // A main feature that accepts no curves hands them to the curves feature.
    ASSERT_EQ(back.GetCurveList()->Curves().Count(), 1u);
    EXPECT_EQ(PointsOf(*back.GetCurveList()->Curves().Get(0)), curve);
}

TEST(MStlGraphStorage, OlderCurveSetLayoutRoundTrips)
{
    Sample s;
    const Snapshot before = Snapshot::Of(s.mesh);
    MFileMemory f;
    ASSERT_TRUE(f.OPEN_WRITE(65536, nullptr));
    MStlFileIO io;
    io.SetStream(&f);
    io.BindMesh(&s.mesh);
    // The version has to be set before Write, as it decides the layout that is produced.
    io.SetVersion(1, 14);
    ASSERT_EQ(io.Write(), 0);
    f.FLUSH();
    // Copied out after the flush and before the file is closed, so the bytes no longer depend on
    // the memory file.
    const Bytes bytes(f.GET_BUFFER(), f.GET_BUFFER() + f.SIZE());
    f.CLOSE();
    MStlBase back;
    ASSERT_EQ(ReadNative(bytes, back), 0);
    const Snapshot after = Snapshot::Of(back);
    // No graphs below 5.0; the curves and the set's contours travel.
    EXPECT_EQ(back.GetGraphFeature()->CountGraphs(true), 0);
    EXPECT_EQ(after.curve, before.curve);
    EXPECT_EQ(after.first, before.first);
    EXPECT_EQ(after.second, before.second);
}

TEST(MStlGraphStorage, TruncatedGraphAndCurveRecordsFailCleanly)
{
    Sample s;
    const Bytes bytes = WriteNative(s.mesh);
    // Tries each length from half the file up to one byte short, with a fresh mesh each time. Even
    // the loss of the final byte must give a non-zero result, so the reader may not ignore a
    // missing tail.
    for (size_t n = bytes.size() / 2; n < bytes.size(); ++n) {
        MStlBase back;
        EXPECT_NE(ReadNative(Bytes(bytes.begin(), bytes.begin() + long(n)), back), 0) << n;
    }
}

TEST(MStlGraphStorage, ClonerCopiesCurvePoints)
{
    Sample s;
    MStlBase target;
    {
        // The inner scope destroys the cloner before the target is examined, so the copy must
        // stand without it.
        MStlCloner cloner(&s.mesh, &target);
        cloner.Copy();
    }
    const Snapshot from = Snapshot::Of(s.mesh), to = Snapshot::Of(target);
    EXPECT_EQ(to.curve, from.curve);
    EXPECT_EQ(to.first, from.first);
    EXPECT_EQ(to.second, from.second);
    MStlFeatureItemCurve* c = target.GetCurveList()->Curves().Get(0);
    EXPECT_FALSE(c->IsClosed());
    EXPECT_STREQ(c->GetName(), L"Rim");
    MStlContourPoint* r = c->GetFirst()->next;
    // The copied curve must refer to the target's own points; sharing the source's would leave it
    // dangling once the source is gone.
    EXPECT_EQ(r->point->GetMesh(), &target);
    EXPECT_DOUBLE_EQ(r->U(), 0.5);
    EXPECT_DOUBLE_EQ(r->V(), 1.0);
    MStlFeatureItemCurveSet* set = target.GetCurveList()->CurveSets().Get(0);
    for (MStlSurfaceBorderContour* k = set->GetFirst(); k; k = k->next) {
        // The set links its contours through the base type, so a copy could hold plain border
        // contours unnoticed. The cast checks that the derived type was kept.
        EXPECT_NE(dynamic_cast<MStlFeatureItemCurve*>(k), nullptr);
    }
}
