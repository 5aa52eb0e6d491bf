/*
 * Runs the reduction with its parallel flag set, on a small flat grid and on a noisy torus, and
 * checks how points are split over eight octants and which collapses are left to the pass after
 * them. The torus runs go from parameters to operator to Run, then inspect the mesh that was
 * changed in place. PhaseListener sits between them: it goes into the parameters before the
 * operator is built, and gets its operator pointer before Run. The processor count is fixed by a
 * scoped object made before the operator, so that the results do not hang on the machine.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "ReduceTestSupport.h"
#include "kernel/geometry/Parallel.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/tests/RecordingProgress.h"
#include "kernel/mesh/tracking/MStlCallback.h"

using namespace reduce_test;

namespace {

using Operator = MStlBaseOperatorReduceEx<MStlBaseContainer>;

// Differs from a serial set in the flag alone, so a serial and a parallel run with equal error and
// passes can be compared directly.
std::unique_ptr<MStlReduceParams> ParallelParams(MStlBase& mesh, double eps = 3000, uint32_t passes = 20)
{
    auto set = MakeParams(MakeReduceInput(&mesh), eps, passes);
    set->Params().dpgn_fl_parallel_mode = true;
    return set;
}

// The arguments are fixed because tests compare separately built meshes corner by corner. The grid
// of 120 x 80 quads gives 19200 triangles.
void AddNoisyTorus(MStlBase& mesh)
{
    AddTorus(mesh, 120, 80, 400000, 150000, 1500, 3);
}

// Every collapse with the phase it came in and whether it touched a border point. Called one
// at a time, also from the workers.
struct PhaseListener : IReduceCollapseListener {
    // Set once the operator exists, and before Run: BeforeCollapse reads it without a null test.
    const Operator* op = nullptr;
    // Plain integers are enough because the calls come one at a time, even from workers.
    int concurrent = 0, border = 0, concurrentTouchingBorder = 0;
    std::set<std::thread::id> threads;
    void BeforeCollapse(const MStlBaseOperatorReduceExBase::CollapseCandidate& c) override
    {
        threads.insert(std::this_thread::get_id());
        if (op->IsInParallelPhase()) {
            ++concurrent;
            // Adds 1 when either end is a border point. It is asked before the collapse, while
            // both ends are still in place.
            concurrentTouchingBorder += op->IsOctantBorderPoint(c.p) || op->IsOctantBorderPoint(c.q);
        } else {
            ++border;
        }
    }
    void AfterCollapse(const MStlBaseOperatorReduceExBase::CollapseCandidate&, MStlPoint*) override {}
};

} // namespace

TEST(ReduceParallel, OctantsSplitTheBoxAtItsHalfExtents)
{
    // A flat 10 x 10 grid of unit squares: extent 10 on x and y, 0 on z.
    MStlBase mesh;
    fixtures::AddGrid(mesh, 10, 1);
    auto set = ParallelParams(mesh);
    Operator op(*set);
    op.InitialiseMarks();
    // The expected numbers equal half the extent plus one: 10 / 2 + 1 = 6 on x and y, and 0 / 2 +
    // 1 = 1 on the flat axis, which so keeps a half extent above zero.
    EXPECT_EQ(op.GetHalfExtents()[0], 6);
    EXPECT_EQ(op.GetHalfExtents()[1], 6);
    EXPECT_EQ(op.GetHalfExtents()[2], 1);
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        EXPECT_EQ(op.OctantOf(p), 4 * (p->x >= 6) + 2 * (p->y >= 6)) << p->x << " " << p->y;
    // Coordinates 0 to 5 are six values below the split and 6 to 10 are five above it: 6 * 6 = 36,
    // 6 * 5 = 30, 5 * 5 = 25, together the grid's 121 points. The odd octants stay empty because
    // every z is 0.
    const size_t expected[8] = {36, 0, 30, 0, 30, 0, 25, 0};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(op.GetOctantPoints(k).size(), expected[k]) << k;
    // Every edge between two octants marks its end in the higher one; every border point has
    // a neighbour in a lower octant.
    std::set<const MStlPoint*> higherEnds;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int i = 0; i < 3; ++i) {
            const MStlPoint* a = t->points[i];
            const MStlPoint* b = t->points[(i + 1) % 3];
            // For the edge (5, 3) to (6, 3) the octants are 0 and 4, so (6, 3) is entered. The set
            // absorbs an edge met from both of its triangles.
            if (op.OctantOf(a) != op.OctantOf(b))
                higherEnds.insert(op.OctantOf(a) > op.OctantOf(b) ? a : b);
        }
    });
    // Without any crossing edge the comparison below would prove nothing.
    ASSERT_FALSE(higherEnds.empty());
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        EXPECT_EQ(op.IsOctantBorderPoint(p), higherEnds.count(p) == 1) << p->x << " " << p->y;
    // The marks were taken by a direct call and not through Run, so they are given back the same
    // way.
    op.ReleaseMarks();
}

TEST(ReduceParallel, BorderPointsWaitForTheBorderPass)
{
    ScopedProcessorCount processors(4);
    MStlBase mesh;
    AddNoisyTorus(mesh);
    const double volume = SixVolume(mesh);
    auto set = ParallelParams(mesh);
    PhaseListener listener;
    // The operator takes the listener over in its constructor, so this has to come first.
    set->Params().m_listener = &listener;
    Operator op(*set);
    listener.op = &op;
    ASSERT_TRUE(op.Run());
    EXPECT_EQ(op.GetThreadCount(), 4);
    // A large count gives the zero on the next line its weight: many collapses ran concurrently
    // and none touched a border point.
    EXPECT_GT(listener.concurrent, 1000);
    EXPECT_EQ(listener.concurrentTouchingBorder, 0);
    EXPECT_GT(listener.border, 0) << "the border pass reduces around the border points";
    const Topology after = Inspect(mesh);
    EXPECT_TRUE(after.Closed());
    EXPECT_EQ(after.degenerate, 0u);
    EXPECT_EQ(after.duplicateFaces, 0u);
    // Points minus edges plus faces is 0 for a torus and 2 for a sphere, so a closed or torn hole
    // would show here.
    EXPECT_EQ(after.Euler(), 0) << "still a torus";
    // At most a quarter of the 19200 triangles may remain, that is fewer than 4800.
    EXPECT_LT(after.triangles, size_t(120 * 80 * 2 / 4));
    EXPECT_NEAR(SixVolume(mesh) / volume, 1.0, 0.02);
    EXPECT_EQ(size_t(mesh.CountPoints()), after.points) << "no point left without triangles";
}

TEST(ReduceParallel, OneProcessorRunsTheSerialReduction)
{
    MStlBase serial, parallel;
    AddNoisyTorus(serial);
    AddNoisyTorus(parallel);
    auto serialSet = MakeParams(MakeReduceInput(&serial), 3000, 20);
    Operator(*serialSet).Run();
    // Takes effect after the serial run, so only the parallel set meets the single processor.
    ScopedProcessorCount processors(1);
    auto set = ParallelParams(parallel);
    Operator op(*set);
    op.Run();
    EXPECT_EQ(op.GetThreadCount(), 1);
    // The flag was set in the parameters; with one processor the operator drops it and must then
    // give exactly the serial layout.
    EXPECT_FALSE(op.IsParallel());
    EXPECT_EQ(fixtures::Layout(parallel), fixtures::Layout(serial));
}

// Nothing depends on which thread takes which octant, nor on how many there are.
TEST(ReduceParallel, TheSameMeshForAnyThreadCount)
{
    struct Variant {
        const char* name;
        bool cache;
        double normalDifference;
        bool marked;
    };
    const Variant variants[] = {
        {"defaults", false, 180, false},
        {"quadric cache", true, 180, false},
        {"normal difference limit", false, 40, false},
        {"marked triangles", false, 180, true},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        std::vector<int64_t> first;
        // The count of 2 supplies the reference layout. The second 8 repeats a run under equal
        // conditions, to catch a result that depends on thread timing.
        for (const int threads : {2, 4, 8, 8}) {
            SCOPED_TRACE(threads);
            ScopedProcessorCount processors(threads);
            MStlBase mesh;
            AddNoisyTorus(mesh);
            std::unique_ptr<MStlReduceParams> set;
            if (v.marked) {
                int i = 0;
                // Leaves triangles 0, 5, 10 and so on unmarked, so marked and unmarked ones meet
                // all over the torus.
                mesh.ForEachTriangle([&i](MStlTriangle* t) {
                    if (i++ % 5 != 0)
                        t->Mark();
                });
                set = MakeParams(MakeReduceInput(MStlMarkedTrianglesContainer(&mesh)), 3000, 20);
                set->Params().dpgn_fl_parallel_mode = true;
            } else {
                set = ParallelParams(mesh);
            }
            set->Params().m_fl_store_quadrics = v.cache;
            set->Params().m_threshold_normal_dif = v.normalDifference;
            // The template argument has to name the container type held by the input, or the
            // constructor's cast throws.
            if (v.marked)
                MStlBaseOperatorReduceEx<MStlMarkedTrianglesContainer>(*set).Run();
            else
                Operator(*set).Run();
            const Topology after = Inspect(mesh);
            EXPECT_TRUE(after.Closed());
            EXPECT_EQ(after.degenerate, 0u);
            const std::vector<int64_t> layout = fixtures::Layout(mesh);
            if (first.empty())
                first = layout;
            else
                EXPECT_EQ(layout, first);
        }
    }
}

TEST(ReduceParallel, ProgressCountsEveryOctantsPassesAndACancelSkipsTheBorderPass)
{
    ScopedProcessorCount processors(4);
    {
        MStlBase mesh;
        AddNoisyTorus(mesh);
        auto set = ParallelParams(mesh, 3000, 5);
        Operator op(*set);
        auto progress = fixtures::RecordingProgress::Make();
        op.SetProgressDelegate(progress);
        op.Run();
        ASSERT_EQ(progress->Started().size(), 1u);
        EXPECT_EQ(progress->Started()[0].id, "Reducing STL");
        // Eight octants times five passes make 40 steps. An octant may finish early, hence the
        // range from 8 to 40 below.
        EXPECT_EQ(progress->Started()[0].maxValue, 8u * 5u);
        EXPECT_GE(progress->LastSteps(), 8u) << "every octant makes one pass at least";
        EXPECT_LE(progress->LastSteps(), 40u);
        EXPECT_FALSE(op.WasCancelled());
    }
    {
        // Every octant asks before each of its passes; from the ninth question on the answer
        // is to stop: the octants end at their next pass.
        MStlBase mesh;
        AddNoisyTorus(mesh);
        const size_t before = Inspect(mesh).triangles;
        auto set = ParallelParams(mesh, 3000, 5);
        PhaseListener listener;
        set->Params().m_listener = &listener;
        Operator op(*set);
        listener.op = &op;
        op.SetProgressDelegate(fixtures::RecordingProgress::Make(9));
        // A cancelled run still returns true; only WasCancelled tells it from a complete one.
        EXPECT_TRUE(op.Run());
        EXPECT_TRUE(op.WasCancelled());
        EXPECT_GT(listener.concurrent, 0);
        EXPECT_EQ(listener.border, 0) << "no border pass after a cancel";
        const Topology after = Inspect(mesh);
        // Stopping between passes leaves a valid mesh, merely less reduced.
        EXPECT_TRUE(after.Closed());
        EXPECT_EQ(after.degenerate, 0u);
        EXPECT_LT(after.triangles, before);
        EXPECT_EQ(size_t(mesh.CountPoints()), after.points);
    }
}

// The mesh's observers hear of the concurrent phase afterwards, on the calling thread, with
// triangles that are still there to be read.
TEST(ReduceParallel, ObserversHearOnTheCallingThreadAfterTheWork)
{
    struct Observer : MStlCallback {
        std::thread::id caller = std::this_thread::get_id();
        int onOtherThreads = 0;
        std::map<int, int> counts;
        int64_t cornerSum = 0;
        void Notify(int event, void* data) override
        {
            // Adds 1 for a call from a thread other than the one that built the observer, which is
            // also the one that calls Run.
            onOtherThreads += std::this_thread::get_id() != caller;
            ++counts[event];
            if (event == STL_EVENT_TRIANGLE_REMOVED) {
                // Reading the removed triangle: the sanitizer tells when it is gone already.
                const MStlTriangle* t = static_cast<MStlEventTriangle*>(data)->triangle;
                // A corner may be null and is then counted as 0.
                for (const MStlPoint* p : t->points)
                    cornerSum += p ? p->x : 0;
            }
        }
    };
    ScopedProcessorCount processors(8);
    MStlBase mesh;
    AddNoisyTorus(mesh);
    const size_t before = Inspect(mesh).triangles;
    Observer observer;
    observer.Attach(&mesh);
    for (int e : {STL_EVENT_TRIANGLE_REMOVED, STL_EVENT_POINT_MOVED, STL_EVENT_POINT_REPLACED, STL_EVENT_CORNER_REPLACED})
        observer.Subscribe(e);
    auto set = ParallelParams(mesh);
    PhaseListener listener;
    set->Params().m_listener = &listener;
    Operator op(*set);
    listener.op = &op;
    op.Run();
    EXPECT_EQ(observer.onOtherThreads, 0);
    // One replaced point is reported per collapse, so events held back from the concurrent phase
    // must be neither lost nor doubled.
    EXPECT_EQ(observer.counts[STL_EVENT_POINT_REPLACED], listener.concurrent + listener.border);
    EXPECT_EQ(size_t(observer.counts[STL_EVENT_TRIANGLE_REMOVED]), before - Inspect(mesh).triangles);
    EXPECT_GT(observer.counts[STL_EVENT_POINT_MOVED], 0);
    EXPECT_GT(observer.counts[STL_EVENT_CORNER_REPLACED], 0);
    // Shows that the corners of removed triangles could still be read and held coordinates.
    EXPECT_NE(observer.cornerSum, 0);
    observer.UnsubscribeAll();
}
