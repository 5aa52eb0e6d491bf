/*
 * Runs the edit processor's splits, merges and moves on an octahedron and checks both the
 * resulting surface and the signals sent on the way. An observer writes each signal down with the
 * triangle count at that moment, which makes the order of adding, removing and reporting visible
 * in plain strings. A separate measurement derives the surface's closedness and orientation from
 * the corners alone. The last test adds the observer that copies triangle attributes and compares
 * the processor's reports with the mesh's own event.
 */
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "MeshopsFixtures.h"
#include "kernel/meshops/MOperationsProcessor.h"
#include "kernel/meshops/MTriangleChildAttributesInitializer.h"

using OperatorsFramework::MOperationsProcessorBase;
using OperatorsFramework::MStlOperationsProcessor;
using OperatorsFramework::Tools::MStlTriangleChildAttributesInitializer;
using HvnMesh::StlBase::Handle::StlHandle;

namespace {

using Id = MOperationsProcessorBase::MOperationId;

// Records every signal as a line, with the mesh's triangle count at that moment.
class Recorder : public OperatorsFramework::MOperationsProcessorObserver<StlHandle> {
public:
    // Detaches here because the slots capture this. In the base destructor the Recorder part would
    // already be gone, and a virtual call would no longer reach OnDetach below.
    ~Recorder() override { DetachFromProcessor(); }
    void OnAttach() override
    {
        auto* p = GetProcessor();
        m_c.push_back(p->VertexOperationStarted.connect(
            [this](const StlHandle& h, MStlPoint*, MStlPoint*, MStlPoint*, Id id) { Log(h, "started", id); }));
        m_c.push_back(p->VertexOperationFinished.connect(
            [this](const StlHandle& h, MStlPoint*, Id id) { Log(h, "finished", id); }));
        m_c.push_back(p->VertexMoved.connect([this](const StlHandle& h, MStlPoint* v, const MMPoint3d<int32_t>& at, Id id) {
            // The position comes with the signal and is stored as given, since the point itself
            // may already hold another one.
            moved.push_back({v, at});
            Log(h, "moved", id);
        }));
        m_c.push_back(p->TriangleDerived.connect(
            [this](const StlHandle& h, MStlTriangle* n, MStlTriangle* s, MStlTriangle* third, Id id) {
                derived.push_back({n, s});
                EXPECT_EQ(third, nullptr);
                Log(h, "derived", id);
            }));
        m_c.push_back(p->TriangleCreated.connect([this](const StlHandle& h, MStlTriangle*, Id id) { Log(h, "created", id); }));
        m_c.push_back(p->TriangleCornerChanged.connect(
            [this](const StlHandle& h, MStlTriangle* t, uint8_t corner, MStlPoint* former, Id id) {
                // This signal comes after the change, so the corner must already hold another
                // point than the former one.
                EXPECT_NE(t->points[corner], former);
                corners.push_back({t, former});
                Log(h, "corner", id);
            }));
    }
    void OnDetach() override
    {
        for (auto& c : m_c)
            c.disconnect();
        // An observer may be attached again later; without this the list would keep the dead
        // connections of earlier processors.
        m_c.clear();
    }
    void Log(const StlHandle& h, const char* what, Id id)
    {
        // Gives lines such as "derived 5 12": the signal, the operation's number and the triangles
        // in the mesh at that moment.
        log.push_back(std::string(what) + " " + std::to_string(int(id)) + " " + std::to_string(h.GetMesh()->CountTriangles()));
    }
    std::vector<std::string> log;
    std::vector<std::pair<MStlTriangle*, MStlTriangle*>> derived;
    std::vector<std::pair<MStlTriangle*, MStlPoint*>> corners;
    std::vector<std::pair<MStlPoint*, MMPoint3d<int32_t>>> moved;

private:
    std::vector<fastsig::connection> m_c;
};

// V - E + F, the border edges (used once) and the directed edges used twice (orientation
// faults); every triangle must have three distinct live corners.
struct Topology {
    int euler = 0;
    int border = 0;
    int misoriented = 0;
};
Topology Measure(MStlBase& mesh)
{
    // Neighbours that agree in orientation run along their common edge in opposite directions. A
    // directed edge is then used once and its undirected form twice.
    std::map<std::pair<MStlPoint*, MStlPoint*>, int> directed, undirected;
    int faces = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        ++faces;
        EXPECT_FALSE(t->HasCoincidentCorners());
        for (int k = 0; k < 3; ++k) {
            MStlPoint* a = t->points[k];
            MStlPoint* b = t->points[(k + 1) % 3];
            ++directed[{a, b}];
            ++undirected[{std::min(a, b), std::max(a, b)}];
        }
    });
    Topology r;
    // The comparison adds 0 or 1, so this counts edges and not uses.
    for (auto& [e, n] : undirected)
        r.border += n == 1;
    for (auto& [e, n] : directed)
        r.misoriented += n > 1;
    // An untouched octahedron gives 6 - 12 + 8 = 2. All points of the mesh count, so a loose point
    // raises the result by one.
    r.euler = mesh.CountPoints() - int(undirected.size()) + faces;
    return r;
}

} // namespace

TEST(MOperationsProcessor, SplitThenMergeKeepsTheSurfaceClosedAndReportsEachStep)
{
    Octahedron o;
    MStlOperationsProcessor processor(StlHandle(&o.mesh), true);
    Recorder r;
    // The recorder is declared after the processor and goes first, detaching while the processor
    // is still there.
    processor.AttachObserver(&r);
    EXPECT_EQ(r.GetProcessor(), &processor);

    // Edge 0-2 is shared by two triangles: both become two.
    MStlPoint* mid = o.mesh.AddPoint(50, 50, 0);
    processor.SplitEdge(mid, o.p[0], o.p[2]);
    EXPECT_EQ(o.mesh.CountTriangles(), 10u);
    EXPECT_EQ(mid->fanCount, 4u);
    Topology t = Measure(o.mesh);
    // One point, three edges and two triangles more: 7 - 15 + 10 = 2, so the surface is still a
    // closed sphere.
    EXPECT_EQ(t.euler, 2);
    EXPECT_EQ(t.border, 0);
    EXPECT_EQ(t.misoriented, 0);
    // Derived while the parents are still there (12 triangles), created once they are gone.
    const std::vector<std::string> split = {"started 5 8",  "derived 5 12", "derived 5 12", "derived 5 12",
                                            "derived 5 12", "created 5 10", "created 5 10", "created 5 10",
                                            "created 5 10", "finished 5 10"};
    EXPECT_EQ(r.log, split);
    for (auto& [child, parent] : r.derived)
        EXPECT_NE(child, parent);

    // Merging the new point back into corner 0: the two triangles on edge 0-mid vanish and
    // the other two are re-pointed; the orphan goes.
    r.log.clear();
    // The target is named again as the last point, so mid is the one point merged away.
    processor.MergePoints(o.p[0], mid, o.p[0]);
    EXPECT_EQ(o.mesh.CountTriangles(), 8u);
    EXPECT_EQ(o.mesh.CountPoints(), 6);
    t = Measure(o.mesh);
    EXPECT_EQ(t.euler, 2);
    EXPECT_EQ(t.border, 0);
    EXPECT_EQ(t.misoriented, 0);
    // The count is already 8 at the first "corner", so the two collapsing triangles go before the
    // others are re-pointed.
    const std::vector<std::string> merge = {"started 4 10", "corner 4 8", "corner 4 8", "finished 4 8"};
    EXPECT_EQ(r.log, merge);
    for (auto& [tri, former] : r.corners) {
        EXPECT_EQ(former, mid);
        EXPECT_GE(tri->CornerOf(o.p[0]), 0);
    }
}

TEST(MOperationsProcessor, SplitCasesByEdge)
{
    struct Case {
        const char* name;
        bool removeFirst; // drop the triangle 0-2-4 first so that 0-2 is a border edge
        int a, b;
        uint32_t triangles;
        int border;
    } cases[] = {
        {"shared edge", false, 0, 2, 10, 0},
        {"border edge", true, 0, 2, 8, 4},
        {"no common triangle", false, 0, 1, 8, 0},
    };
    for (const Case& c : cases) {
        Octahedron o;
        if (c.removeFirst)
            o.mesh.RemoveTriangle(o.mesh.FindTriangle(o.p[0], o.p[2], o.p[4]));
        MStlOperationsProcessor processor(StlHandle(&o.mesh), true);
        Recorder r;
        processor.AttachObserver(&r);
        // The point lies off the edges on purpose: the expected numbers depend on how triangles
        // connect and not on where the point is.
        MStlPoint* mid = o.mesh.AddPoint(7, 9, 11);
        processor.SplitEdge(mid, o.p[c.a], o.p[c.b]);
        EXPECT_EQ(o.mesh.CountTriangles(), c.triangles) << c.name;
        const Topology t = Measure(o.mesh);
        EXPECT_EQ(t.border, c.border) << c.name;
        EXPECT_EQ(t.misoriented, 0) << c.name;
        // The border case ends with 8 triangles too, so removeFirst is needed to single out the
        // case without a common triangle. Even that one reports its start and finish.
        if (c.triangles == 8 && !c.removeFirst) {
            EXPECT_EQ(r.log, (std::vector<std::string>{"started 5 8", "finished 5 8"})) << c.name;
        }
    }
}

TEST(MOperationsProcessor, MergeOfTwoPointsAndOrphanRule)
{
    for (bool removeOrphans : {true, false}) {
        Octahedron o;
        MStlOperationsProcessor processor(StlHandle(&o.mesh), removeOrphans);
        // 4 and 5 both merged into 0: every triangle with 0 and 4 or 0 and 5 vanishes.
        processor.MergePoints(o.p[0], o.p[4], o.p[5]);
        // Points 4 and 5 lose their last triangles in the merge. They leave the mesh, 6 - 2 = 4,
        // or stay as loose points.
        EXPECT_EQ(o.mesh.CountPoints(), removeOrphans ? 4 : 6);
        o.mesh.ForEachTriangle([&](MStlTriangle* t) {
            EXPECT_LT(t->CornerOf(o.p[4]), 0);
            EXPECT_LT(t->CornerOf(o.p[5]), 0);
            EXPECT_FALSE(t->HasCoincidentCorners());
        });
    }
}

TEST(MOperationsProcessor, ObserversMoveBetweenProcessorsAndAreReleasedWithTheirProcessor)
{
    Octahedron o;
    // Declared before both processors, so it outlives them and has to be released by each when it
    // goes.
    Recorder r;
    MStlOperationsProcessor first(StlHandle(&o.mesh), true);
    {
        MStlOperationsProcessor second(StlHandle(&o.mesh), true);
        first.AttachObserver(&r);
        // Attaching to a second processor takes the observer away from the first, along with its
        // slots there.
        second.AttachObserver(&r);
        EXPECT_FALSE(first.HasObserver(&r));
        EXPECT_EQ(first.VertexOperationStarted.num_slots(), 0u);
        // Moves the point unheard from 100 to 90, which is why the next move reports 90 as the
        // former height.
        first.MovePoint(o.p[4], {0, 0, 90});
        EXPECT_TRUE(r.log.empty());
        second.MovePoint(o.p[4], {0, 0, 80});
        ASSERT_EQ(r.moved.size(), 1u);
        EXPECT_EQ(r.moved[0].first, o.p[4]);
        // The former position: where the stored data of its triangles still belongs.
        EXPECT_EQ(r.moved[0].second.z, 90);
        EXPECT_EQ(o.p[4]->z, 80);
        EXPECT_EQ(r.log, (std::vector<std::string>{"moved 8 8"}));
    }
    EXPECT_EQ(r.GetProcessor(), nullptr);
    // Detaching from a processor it is not attached to changes nothing.
    first.DetachObserver(&r);
    first.AttachObserver(&r);
    // Exactly one slot shows that the earlier attachments left none behind.
    EXPECT_EQ(first.VertexOperationStarted.num_slots(), 1u);
}

namespace {
class CopyListener : public MStlCallback {
public:
    // The type behind data depends on the event number, so the cast is valid only after the test.
    void Notify(int event, void* data) override
    {
        if (event == STL_EVENT_TRIANGLE_CREATED) {
            auto* e = static_cast<MStlEventTriangleCreated*>(data);
            pairs.push_back({e->triangle, e->source});
        }
    }
    std::vector<std::pair<MStlTriangle*, MStlTriangle*>> pairs;
};
} // namespace

TEST(MTriangleChildAttributesInitializer, ChildrenTakeColourMarksAndLowStateBits)
{
    Octahedron o;
    MStlTriangle* parent = o.mesh.FindTriangle(o.p[0], o.p[2], o.p[4]);
    ASSERT_NE(parent, nullptr);
    parent->SetColor(0x00123456u);
    parent->attributes[0] = 0x05;
    // Replaces the low four bits and keeps the high ones, since the two halves are checked
    // separately on the children.
    parent->attributes[1] = uint8_t((parent->attributes[1] & 0xF0) | 0x0A);
    parent->attributes[2] = 0x11;
    parent->attributes[3] = 0x22;
    CopyListener listener;
    listener.Attach(&o.mesh);
    // Subscribed before the split, because the copies happen during it.
    listener.Subscribe(STL_EVENT_TRIANGLE_CREATED);

    MStlOperationsProcessor processor(StlHandle(&o.mesh), true);
    MStlTriangleChildAttributesInitializer init;
    Recorder r;
    processor.AttachObserver(&init);
    processor.AttachObserver(&r);
    MStlPoint* mid = o.mesh.AddPoint(50, 50, 0);
    processor.SplitEdge(mid, o.p[0], o.p[2]);
    int fromParent = 0;
    for (auto& [child, source] : r.derived) {
        // The edge has two parent triangles, and the attributes were set on one of them. The
        // parent is gone by now, so its pointer serves for comparison alone.
        if (source != parent)
            continue;
        ++fromParent;
        EXPECT_EQ(child->GetColorRGB(), 0x123456u);
        EXPECT_EQ(child->attributes[0], 0x05);
        EXPECT_EQ(child->attributes[1] & 0x0F, 0x0A);
        EXPECT_EQ(child->attributes[1] & 0xF0, STL_TRI_VISIBLE); // its own high bits stay
        EXPECT_EQ(child->attributes[2], 0x11);
        EXPECT_EQ(child->attributes[3], 0x22);
    }
    // Four triangles are derived in all, two from each parent.
    EXPECT_EQ(fromParent, 2);
    // Compares order as well as content: one copy event for each derived triangle, with child and
    // source in the same places.
    EXPECT_EQ(listener.pairs, r.derived);
}
