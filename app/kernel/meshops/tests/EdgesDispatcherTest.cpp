/*
 * Checks the mesh's edge index, the flag properties numbered by it and the typed change signals,
 * by editing small meshes and comparing with what the triangles themselves say. The tests work
 * through the index and dispatcher a mesh shares among its users, so whatever is to be followed
 * through an edit has to be requested before that edit. After the edit, one helper rebuilds the
 * edge set from the triangles and holds it against the index; another checks the numbering order
 * of a freshly built index. Later tests end the editable form, the contents or the mesh itself and
 * look at what the surviving properties read.
 */
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <array>
#include <memory>
#include "kernel/mesh/core/MStlBase.h"
#include "MeshopsFixtures.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/meshops/MEdgesDispatcher.h"
#include "kernel/meshops/MOperationsProcessor.h"
#include "kernel/meshops/MStlCallbackDispatcher.h"

using HvnMesh::Generic::MEdgesDispatcher;
using HvnMesh::Generic::StlEdgesFlags;
using HvnMesh::Generic::StlVertexFlags;
using HvnMesh::StlBase::Handle::StlCallbackDispatcher;
using HvnMesh::StlBase::Handle::StlConstHandle;

namespace {

using Edge = std::pair<MStlPoint*, MStlPoint*>;

// Orders the two ends by address, so a-b and b-a become the same key. std::less gives a total
// order even for pointers into different allocations, which a bare < does not promise.
Edge MakeEdge(MStlPoint* a, MStlPoint* b) { return std::less<MStlPoint*>()(a, b) ? Edge{a, b} : Edge{b, a}; }

// Derives the expected edges from the corners alone, without asking the index. The set folds an
// edge seen from two triangles into one entry: an octahedron inserts 8 * 3 = 24 times and ends
// with 12.
std::set<Edge> MeshEdges(MStlBase& mesh)
{
    std::set<Edge> edges;
    StlConstHandle view(&mesh);
    for (auto it = view.TrianglesBegin(); it != view.TrianglesEnd(); ++it)
        for (int k = 0; k < 3; ++k)
            edges.insert(MakeEdge((*it)->points[k], (*it)->points[(k + 1) % 3]));
    return edges;
}

// Every edge of the mesh has an id of its own, looked up alike from both ends, below the
// edge count; the index holds no other edge.
void ExpectIndexMatchesMesh(MStlBase& mesh)
{
    // Returns the index the mesh already has, or builds one. If no index existed before the
    // caller's edit, a fresh one is compared here and the check says nothing about following
    // changes.
    MEdgesDispatcher* d = MEdgesDispatcher::For(&mesh);
    ASSERT_NE(d, nullptr);
    const std::set<Edge> edges = MeshEdges(mesh);
    std::set<uint32_t> ids;
    for (const Edge& e : edges) {
        const uint32_t id = d->GetEdgeId(e.first, e.second);
        // A failed ASSERT leaves this helper but not the test that called it, so the caller's
        // later lines still run.
        ASSERT_NE(id, MEdgesDispatcher::NoEdge);
        EXPECT_EQ(d->GetEdgeId(e.second, e.first), id);
        // The bound is the count of ids ever given, not of live edges. Retired ids leave gaps:
        // with 10 given and 5 retired, a live edge may well have an id above 5.
        EXPECT_LT(id, d->GetEdgeCount());
        EXPECT_TRUE(ids.insert(id).second) << "id " << id << " given twice";
    }
    EXPECT_EQ(d->GetLiveEdgeCount(), edges.size());
    // The lookups above prove that no mesh edge is missing, but would not notice a leftover one.
    // An edge is stored under one of its ends, so the entry sizes must add up to the number of
    // edges exactly.
    size_t stored = 0;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        stored += d->GetPivotEntry(*p).GetCount();
    EXPECT_EQ(stored, edges.size());
}

// Walking the points in list order and each entry in handle order gives 0, 1, 2, ...
void ExpectNumberedByPivotInPointOrder(MStlBase& mesh)
{
    // Holds for an index just built, with nothing retired or added since. If the first point's
    // entry has three edges they are 0 to 2, and the next entry that has edges starts at 3.
    MEdgesDispatcher* d = MEdgesDispatcher::For(&mesh);
    uint32_t next = 0;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
        const auto& entry = d->GetPivotEntry(*p);
        for (uint32_t i = 0; i < entry.GetCount(); ++i) {
            EXPECT_TRUE(std::less<MStlPoint*>()(p, entry.GetOther(i))) << "stored under the lower end";
            if (i)
                EXPECT_TRUE(std::less<MStlPoint*>()(entry.GetOther(i - 1), entry.GetOther(i)));
            // The macro evaluates its arguments once, so next advances by one for each stored
            // edge.
            ASSERT_EQ(entry.GetId(i), next++);
        }
    }
    // Compares with the count that includes retired ids, so a single retired edge would make this
    // fail.
    EXPECT_EQ(next, d->GetEdgeCount());
}

// Loose points at distinct places, and triangles over them by number.
struct Soup {
    // Owns the points; the pointers in p and the triangles made from them are valid as long as
    // this mesh keeps them.
    MStlBase mesh;
    std::vector<MStlPoint*> p;
    explicit Soup(int points)
    {
        // The x coordinate alone keeps the points apart; y and z just scatter them. Point 4 lands
        // at (400, 500, 100), since 4 * 37 = 148 and 148 % 11 = 5.
        for (int i = 0; i < points; ++i)
            p.push_back(mesh.AddPoint(int32_t(i * 100), int32_t((i * 37) % 11 * 100), int32_t(i % 3 * 100)));
    }
    MStlTriangle* Add(int a, int b, int c) { return mesh.AddTriangle(p[a], p[b], p[c]); }
};

TEST(EdgesDispatcher, NumbersEveryEdgeOnceGroupedByPivotInPointOrder)
{
    Octahedron o;
    MEdgesDispatcher* d = MEdgesDispatcher::For(&o.mesh);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d, MEdgesDispatcher::For(&o.mesh)) << "one shared index per mesh";
    // Eight triangles have 24 sides, and in a closed mesh two triangles share each edge: 24 / 2 =
    // 12.
    EXPECT_EQ(d->GetEdgeCount(), 12u);
    EXPECT_EQ(d->GetRemovedEdgeCount(), 0u);
    ExpectIndexMatchesMesh(o.mesh);
    ExpectNumberedByPivotInPointOrder(o.mesh);
    // Opposite corners share no edge; a point has no edge with itself.
    EXPECT_EQ(d->GetEdgeId(o.p[0], o.p[1]), MEdgesDispatcher::NoEdge);
    EXPECT_EQ(d->GetEdgeId(o.p[0], o.p[0]), MEdgesDispatcher::NoEdge);
    EXPECT_EQ(d->GetEdgeId(o.p[0], nullptr), MEdgesDispatcher::NoEdge);
}

// A grid of some thousand points, numbered alike whether its points keep fans or not.
TEST(EdgesDispatcher, NumbersLargeMeshesWithOrWithoutFans)
{
    for (bool fans : {true, false}) {
        SCOPED_TRACE(fans ? "fans kept" : "no fans");
        // 80 cells a side make 81 * 81 = 6561 points and 2 * 6400 = 12800 triangles.
        const int n = 80;
        MStlBase mesh;
        std::vector<MStlPoint*> p;
        for (int y = 0; y <= n; ++y)
            for (int x = 0; x <= n; ++x)
                p.push_back(mesh.AddPoint(x * 100, y * 100, (x * y) % 7 * 10));
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Rows are n + 1 points long, so a cell's corner is row * (n + 1) + column. Both
                // triangles of the cell use the diagonal a-c.
                MStlPoint* a = p[size_t(y * (n + 1) + x)];
                MStlPoint* b = p[size_t(y * (n + 1) + x + 1)];
                MStlPoint* c = p[size_t((y + 1) * (n + 1) + x + 1)];
                MStlPoint* d = p[size_t((y + 1) * (n + 1) + x)];
                mesh.AddTriangle(a, b, c);
                mesh.AddTriangle(a, c, d);
            }
        // Has to come before the first request for the index, so that the numbering is built
        // without fans to walk.
        if (!fans)
            mesh.SetKeepFans(false);
        MEdgesDispatcher* d = MEdgesDispatcher::For(&mesh);
        ASSERT_NE(d, nullptr);
        // n * (n + 1) edges along the rows, as many along the columns and n * n diagonals: 3 *
        // 6400 + 160 = 19360.
        EXPECT_EQ(d->GetEdgeCount(), uint32_t(3 * n * n + 2 * n));
        ExpectIndexMatchesMesh(mesh);
        ExpectNumberedByPivotInPointOrder(mesh);
    }
}

TEST(EdgesDispatcher, AddingAndRemovingTrianglesKeepsIdsAndPropertiesInStep)
{
    Soup s(7);
    s.Add(0, 1, 2);
    s.Add(0, 2, 3);
    StlEdgesFlags flags(StlConstHandle(&s.mesh), false);
    MEdgesDispatcher* d = flags.GetDispatcher();
    ASSERT_NE(d, nullptr);
    // The two triangles share 0-2, which leaves 0-1, 1-2, 0-2, 2-3 and 0-3.
    EXPECT_EQ(d->GetEdgeCount(), 5u);
    EXPECT_EQ(flags.GetCount(), 5u);
    const uint32_t shared = d->GetEdgeId(s.p[0], s.p[2]);
    // Differs from the default, so the read near the end shows that the value stayed with its id
    // through all the edits between.
    flags.Set(shared, true);

    // Next to both: only the edges that had no triangle get ids.
    MStlTriangle* fan = s.Add(0, 3, 4);
    // 0-3 already has an id; 3-4 and 0-4 are new, so 5 + 2 = 7.
    EXPECT_EQ(d->GetEdgeCount(), 7u);
    EXPECT_EQ(flags.GetCount(), 7u);
    EXPECT_FALSE(flags.GetEdge(s.p[3], s.p[4]));
    ExpectIndexMatchesMesh(s.mesh);

    // Removing it again retires the two edges only it had.
    s.mesh.RemoveTriangle(fan);
    EXPECT_EQ(d->GetRemovedEdgeCount(), 2u);
    // Triangle 0-2-3 still uses 0-3, so this edge has to survive while 3-4 goes.
    EXPECT_EQ(d->GetEdgeId(s.p[0], s.p[3]), d->GetEdgeId(s.p[3], s.p[0]));
    EXPECT_NE(d->GetEdgeId(s.p[0], s.p[3]), MEdgesDispatcher::NoEdge);
    EXPECT_EQ(d->GetEdgeId(s.p[3], s.p[4]), MEdgesDispatcher::NoEdge);
    ExpectIndexMatchesMesh(s.mesh);

    // An isolated triangle gives three ids and retires three; the values stay allocated.
    MStlTriangle* lone = s.Add(4, 5, 6);
    // Two ids are retired by now and still three fresh ones are given, 7 + 3 = 10: retired ids are
    // not handed out again.
    EXPECT_EQ(d->GetEdgeCount(), 10u);
    s.mesh.RemoveTriangle(lone);
    EXPECT_EQ(d->GetEdgeCount(), 10u);
    EXPECT_EQ(d->GetRemovedEdgeCount(), 5u);
    EXPECT_EQ(flags.GetCount(), 10u);
    EXPECT_EQ(d->GetEdgeId(s.p[0], s.p[2]), shared);
    EXPECT_TRUE(flags.Get(shared));
    ExpectIndexMatchesMesh(s.mesh);

    // A property made later covers every id given, retired ones included.
    StlEdgesFlags later(StlConstHandle(&s.mesh), true);
    EXPECT_EQ(later.GetCount(), 10u);
    // With ten ids given, 9 is the highest, and it belongs to the isolated triangle that is
    // already gone.
    EXPECT_TRUE(later.Get(9));
    EXPECT_TRUE(later.Get(MEdgesDispatcher::NoEdge)) << "an id never given reads the default";
}

// Re-pointing a corner: the edge only this triangle had is retired when the new edge
// exists already, and moves with its id when it does not; an edge other triangles keep
// stays, and the new edge gets a fresh id with a copy of its values.
TEST(EdgesDispatcher, RepointingACornerRetiresMovesOrCopiesTheEdge)
{
    // The flags name what should become of edges 0-1 (AB) and 0-2 (AC) when corner 0 of t moves to
    // point 3.
    struct Case {
        const char* name;
        std::vector<std::array<int, 3>> others; // besides t = (0, 1, 2); corner 0 goes to point 3
        bool retireAB, moveAC, copyAC;
    };
    // In the first case 3-1 exists, so 0-1 retires, while 0-2 becomes 3-2 under its old id. In the
    // second, triangle 0-2-5 keeps 0-2 alive, so 3-2 needs an id of its own, and 0-1 becomes 3-1
    // under its old id.
    const Case cases[] = {
        {"edge to 1 exists, edge to 2 new", {{{3, 1, 4}}}, true, true, false},
        {"edge from 0 to 2 shared, both new", {{{0, 2, 5}}}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Soup s(6);
        MStlTriangle* t = s.Add(0, 1, 2);
        for (auto& o : c.others)
            s.Add(o[0], o[1], o[2]);
        StlEdgesFlags flags(StlConstHandle(&s.mesh), false);
        MEdgesDispatcher* d = flags.GetDispatcher();
        const uint32_t ab = d->GetEdgeId(s.p[0], s.p[1]);
        const uint32_t ac = d->GetEdgeId(s.p[0], s.p[2]);
        const uint32_t before = d->GetEdgeCount(), removedBefore = d->GetRemovedEdgeCount();
        // The default is false, so a true read from the new edge can have come from nowhere but
        // this one.
        flags.Set(ac, true);
        ASSERT_TRUE(s.mesh.ReplaceCorner(s.p[0], s.p[3], t));

        const uint32_t wc = d->GetEdgeId(s.p[3], s.p[2]);
        ASSERT_NE(wc, MEdgesDispatcher::NoEdge);
        EXPECT_TRUE(flags.Get(wc)) << "the new edge carries the old one's value";
        if (c.moveAC)
            EXPECT_EQ(wc, ac);
        if (c.copyAC) {
            EXPECT_EQ(d->GetEdgeId(s.p[0], s.p[2]), ac);
            // The second case starts with five edges, ids 0 to 4, so a fresh id is 5 or more.
            EXPECT_GE(wc, before);
        }
        if (c.retireAB)
            EXPECT_EQ(d->GetRemovedEdgeCount(), removedBefore + 1);
        else
            EXPECT_EQ(d->GetEdgeId(s.p[3], s.p[1]), ab) << "the lone edge moves with its id";
        EXPECT_EQ(flags.GetCount(), d->GetEdgeCount());
        ExpectIndexMatchesMesh(s.mesh);
    }
}

TEST(EdgesDispatcher, PointMergesKeepTheIndexTrue)
{
    Octahedron o;
    MStlPoint* extra = o.mesh.AddPoint(0, 0, 300);
    // Gives the extra point edges to 0 and 2 beforehand. When the top fan moves over, two of its
    // edges meet existing ones and those to 1 and 3 do not, so both outcomes occur in one merge.
    MStlTriangle* cap = o.mesh.AddTriangle(o.p[0], o.p[2], extra);
    ASSERT_NE(cap, nullptr);
    // Creates the index before the merge, so the check below sees an updated index and not a new
    // one.
    StlEdgesFlags flags(StlConstHandle(&o.mesh), false);
    // The top point's fan moves over to the extra point; two triangles collapse.
    o.mesh.ReplacePoint(o.p[4], extra);
    ExpectIndexMatchesMesh(o.mesh);
    EXPECT_EQ(flags.GetCount(), flags.GetDispatcher()->GetEdgeCount());
}

// The edit processor's splits and merges reach the index through the mesh's own events;
// the split edge's value goes on with the halves that keep its ends.
TEST(EdgesDispatcher, FollowsTheEditProcessorsSplitsAndMerges)
{
    Octahedron o;
    StlEdgesFlags flags(StlConstHandle(&o.mesh), false);
    MEdgesDispatcher* d = flags.GetDispatcher();
    flags.SetEdge(o.p[0], o.p[4], true);
    OperatorsFramework::MStlOperationsProcessor processor(HvnMesh::StlBase::Handle::StlHandle(&o.mesh), true);

    MStlPoint* mid = o.mesh.AddPoint(50, 50, 0);
    processor.SplitEdge(mid, o.p[0], o.p[2]);
    EXPECT_EQ(d->GetEdgeId(o.p[0], o.p[2]), MEdgesDispatcher::NoEdge);
    // 0-2 goes and the new point gains edges to 0, 2, 4 and 5: 12 - 1 + 4 = 15.
    EXPECT_EQ(d->GetLiveEdgeCount(), 15u);
    EXPECT_TRUE(flags.GetEdge(o.p[0], o.p[4]));
    ExpectIndexMatchesMesh(o.mesh);

    // Naming the target again as the last point merges mid alone into it, which restores the
    // octahedron's 12 edges.
    processor.MergePoints(o.p[0], mid, o.p[0]);
    EXPECT_EQ(d->GetLiveEdgeCount(), 12u);
    EXPECT_TRUE(flags.GetEdge(o.p[0], o.p[4]));
    // The flags follow the count of ids given, which stays above the 12 live edges after these
    // edits.
    EXPECT_EQ(flags.GetCount(), d->GetEdgeCount());
    ExpectIndexMatchesMesh(o.mesh);
}

TEST(EdgesDispatcher, LeavingTheEditableFormDropsTheIndexAndItsPropertiesTurnStale)
{
    Octahedron o;
    StlEdgesFlags flags(StlConstHandle(&o.mesh), false);
    const uint32_t id = flags.GetDispatcher()->GetEdgeId(o.p[0], o.p[2]);
    flags.Set(id, true);
    o.mesh.GetHybrid().SetStorageState(MStlStorageState::Compact);
    EXPECT_EQ(flags.GetDispatcher(), nullptr);
    // The stored value was true, so false is the default coming back and not a leftover.
    EXPECT_FALSE(flags.Get(id));
    flags.Set(id, true);
    EXPECT_FALSE(flags.Get(id)) << "a stale property ignores writes";
    EXPECT_EQ(MEdgesDispatcher::For(&o.mesh), nullptr) << "no index of a compact mesh";
    // Made while the mesh has no index, a property is stale from its start but may still be used.
    StlEdgesFlags meanwhile(StlConstHandle(&o.mesh), false);
    EXPECT_EQ(meanwhile.GetDispatcher(), nullptr);

    o.mesh.GetHybrid().SetStorageState(MStlStorageState::Standard);
    // Builds a new index from the triangles, so the numbering starts over and ids taken before the
    // change mean nothing here.
    MEdgesDispatcher* again = MEdgesDispatcher::For(&o.mesh);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetEdgeCount(), 12u);
    EXPECT_EQ(again->GetRemovedEdgeCount(), 0u);
}

TEST(EdgesDispatcher, PropertiesOutlivingTheirMeshReadDefaults)
{
    auto mesh = std::make_unique<MStlBase>();
    MStlPoint* a = mesh->AddPoint(0, 0, 0);
    MStlPoint* b = mesh->AddPoint(100, 0, 0);
    MStlPoint* c = mesh->AddPoint(0, 100, 0);
    mesh->AddTriangle(a, b, c);
    StlEdgesFlags flags(StlConstHandle(mesh.get()), true);
    // Id 0 exists, since the triangle gives ids 0 to 2. Storing the opposite of the default lets
    // the last line tell a default from a remembered value.
    flags.Set(0, false);
    mesh.reset();
    EXPECT_EQ(flags.GetDispatcher(), nullptr);
    EXPECT_TRUE(flags.Get(0));
}

TEST(VertexFlags, NewPointsTakeTheDefault)
{
    Soup s(2);
    StlVertexFlags flags(StlConstHandle(&s.mesh), true);
    flags.Set(*s.p[0], false);
    // Added after the property was made, so its value has to come from the default and not from
    // the initial fill.
    MStlPoint* added = s.mesh.AddPoint(5000, 5000, 5000);
    EXPECT_FALSE(flags.Get(*s.p[0]));
    EXPECT_TRUE(flags.Get(*s.p[1]));
    EXPECT_TRUE(flags.Get(*added));
}

TEST(CallbackDispatcher, SubscribesOnFirstConnectionAndTypesTheEvents)
{
    using Lazy = StlCallbackDispatcher::Lazy;
    // Before the mesh: its dispatcher tells the reset listeners once more when it goes.
    std::vector<std::string> log;
    Soup s(4);
    MStlTriangle* t = s.Add(0, 1, 2);
    StlCallbackDispatcher* d = StlCallbackDispatcher::For(&s.mesh);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d, StlCallbackDispatcher::For(&s.mesh));
    // Requesting the dispatcher must not subscribe anything; that is left to the first connection
    // of each signal.
    for (int i = 0; i < int(Lazy::Count); ++i)
        EXPECT_FALSE(d->IsSubscribed(Lazy(i)));

    std::vector<fastsig::connection> c;
    c.push_back(d->ConnectTriangleAdded([&](const StlConstHandle& v, MStlTriangle*) {
        EXPECT_EQ(v.GetMesh(), &s.mesh);
        log.push_back("added");
    }));
    c.push_back(d->ConnectTriangleRemoved([&](const StlConstHandle&, MStlTriangle*) { log.push_back("removed"); }));
    c.push_back(d->ConnectTriangleCorner([&](const StlConstHandle&, MStlTriangle* tri, uint8_t k, MStlPoint* w) {
        EXPECT_EQ(tri, t);
        EXPECT_EQ(w, s.p[3]);
        EXPECT_EQ(tri->points[k], s.p[0]) << "told before the corner changes";
        log.push_back("corner");
    }));
    // This signal has no Lazy entry and connects directly, without subscribing a mesh event.
    c.push_back(d->ConnectStorageReset([&](const StlConstHandle&) { log.push_back("reset"); }));
    EXPECT_TRUE(d->IsSubscribed(Lazy::TriangleAdded));
    EXPECT_TRUE(d->IsSubscribed(Lazy::TriangleCorner));
    EXPECT_FALSE(d->IsSubscribed(Lazy::VertexMoved));

    // Triangle t was there before the connections, so u accounts for the single "added".
    MStlTriangle* u = s.Add(1, 3, 2);
    s.mesh.ReplaceCorner(s.p[0], s.p[3], t);
    s.mesh.RemoveTriangle(u);
    s.mesh.GetHybrid().SetStorageState(MStlStorageState::Compact);
    s.mesh.GetHybrid().SetStorageState(MStlStorageState::OnDisk);
    // The conversion then empties the editable form, which reports its triangle going; the
    // second conversion starts elsewhere and tells nothing.
    const std::vector<std::string> expected = {"added", "corner", "removed", "reset", "removed"};
    // Compared while the mesh is alive, because its end appends another "reset" to the log.
    EXPECT_EQ(log, expected);
}

TEST(CallbackDispatcher, TellsResetListenersOnceWhenTheMeshGoes)
{
    auto mesh = std::make_unique<MStlBase>();
    int resets = 0;
    // The returned connection is dropped, yet the listener has to stay connected for the count
    // below to reach one.
    StlCallbackDispatcher::For(mesh.get())->ConnectStorageReset([&](const StlConstHandle&) { ++resets; });
    mesh.reset();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(StlCallbackDispatcher::For(nullptr), nullptr);
    EXPECT_EQ(MEdgesDispatcher::For(nullptr), nullptr);
}

// Emptying the mesh leaves no edge behind: what is built afterwards is numbered afresh.
TEST(EdgesDispatcher, ClearingTheMeshStartsTheIndexAgain)
{
    for (bool release : {false, true}) {
        SCOPED_TRACE(release ? "storage released" : "storage kept");
        Octahedron o;
        // Makes the index exist before the mesh is cleared; otherwise the checks below would see
        // one built afterwards.
        StlEdgesFlags flags(StlConstHandle(&o.mesh), true);
        ASSERT_EQ(flags.GetDispatcher()->GetEdgeCount(), 12u);
        o.mesh.Clear(release);
        // Clearing removes the points behind o.p, so their coordinates are read from a second
        // octahedron in the same order.
        Octahedron again;
        MStlPoint* q[6];
        for (int i = 0; i < 6; ++i)
            q[i] = o.mesh.AddPoint(again.p[i]->x, again.p[i]->y, again.p[i]->z);
        o.mesh.AddTriangle(q[0], q[2], q[4]);
        o.mesh.AddTriangle(q[2], q[1], q[4]);
        ExpectIndexMatchesMesh(o.mesh);
        // The two triangles share the edge q[2]-q[4]: 3 + 3 - 1 = 5. Any of the former 12 edges
        // left behind would raise this.
        EXPECT_EQ(MEdgesDispatcher::For(&o.mesh)->GetLiveEdgeCount(), 5u);
    }
}

} // namespace
