/*
 * Cuts one mesh at many heights through different slice sources and demands the same polylines
 * from each. The plain sources serve as the reference; the sweeping ones carry their triangle list
 * from one level to the next, so a source or sweep object is kept while the level moves up and
 * down. Restart and build counters show whether that kept state was reused or made anew. Other
 * tests cover a mesh that changes or is deleted under its source, the rounded extent of a placed
 * mesh, and two threads cutting one mesh.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "SlicerTestSupport.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "slicing/slicer/MStlOperatorSlicer.h"

using namespace slicertest;

namespace {

// Several shells: a sphere, a holed tube and a cube, 60000 units high.
void BuildScene(MStlBase& mesh)
{
    AddSphere(mesh, 30000, 36, 19, 0, 0, 30000);
    AddThickTube(mesh, 20000, 12000, 55000, 28, 9, 80000, 5000);
    fixtures::AddCube(mesh, 25000, -70000, 0, 17000);
}

// The slicer is picked at compile time: sources derived from the compact one need the compact
// slicer. A kept source may be passed in repeatedly, since only the layer, target and slicer are
// local to a call. The polylines have to be read out before the layer is cleared.
template <class Source>
Polylines Cut(Source& source, int32_t level)
{
    CONTOUR_LAYER layer;
    InitContourLayer(&layer);
    MSliceTargetContourLayer target(&layer);
    MSliceMediumZ medium{level, level, level};
    if constexpr (std::is_base_of_v<MSliceSourceStlCompact, Source>) {
        MStlCompactOperatorSlicerTemplate<Source, MSliceTargetContourLayer, MSliceMediumZ, float> s(&target, &medium,
                                                                                                  &source);
        s.Run(true);
    } else {
        MStlOperatorSlicerTemplate<Source, MSliceTargetContourLayer, MSliceMediumZ, float> s(&target, &medium, &source);
        s.Run(true);
    }
    Polylines out = Canonical(Read(layer));
    ClearContourLayer(&layer);
    return out;
}

// Compares candidates without regard to their order in the list.
std::set<MStlTriangle*> AsSet(const std::vector<MStlTriangle*>& v) { return {v.begin(), v.end()}; }

std::vector<int32_t> Levels()
{
    // 500 levels up, then the same down; some on vertex rows, some between.
    std::vector<int32_t> up;
    // Runs from -1000 to 62373, so the sweep enters the scene from below and leaves it at the top.
    // Levels 16 to 59960 lie within its height.
    for (int i = 0; i < 500; ++i)
        up.push_back(-1000 + i * 127);
    // The top level comes twice in a row at the turn, which also covers a step of zero.
    std::vector<int32_t> all = up;
    all.insert(all.end(), up.rbegin(), up.rend());
    return all;
}

} // namespace

TEST(SliceSources, ZOptimisedSourceFollowsTheLevel)
{
    MStlBase mesh;
    BuildScene(mesh);
    MSliceSourceStlStandardZOptimized source(&mesh);
    EXPECT_EQ(0u, source.GetRestartCount());
    // The first advance restarts and sweeps from the first point.
    source.Advance(20000, 20000);
    EXPECT_EQ(1u, source.GetRestartCount());
    // A copy, so the later comparisons still see the list as it was after the first advance.
    const std::vector<MStlTriangle*> first = source.GetCandidates();
    ASSERT_FALSE(first.empty());
    // The same Z again: the same list.
    source.Advance(20000, 20000);
    EXPECT_EQ(first, source.GetCandidates());
    // Exactly the triangles with a corner at or below the level and one at or above it.
    std::set<MStlTriangle*> expected;
    // The reference is found without any sweep, by testing the Z range (box[4] to box[5]) of each
    // triangle.
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        int32_t box[6];
        t->GetBoundingBox(box);
        if (box[4] <= 20000 && box[5] >= 20000)
            expected.insert(t);
    });
    EXPECT_EQ(expected, AsSet(first));
    // Up, then down again: the same set as a fresh source, without another restart.
    source.Advance(41000, 41000);
    // Going from 20000 over 41000 to 5000 makes the source drop triangles and take them up again
    // in both directions.
    source.Advance(5000, 5000);
    MSliceSourceStlStandardZOptimized fresh(&mesh);
    fresh.Advance(5000, 5000);
    EXPECT_EQ(AsSet(fresh.GetCandidates()), AsSet(source.GetCandidates()));
    EXPECT_EQ(1u, source.GetRestartCount());
    // A changed mesh starts the sweep again.
    mesh.Translate(0, 0, 10);
    // The level is still 5000, so only the moved mesh can cause this restart; the source finds the
    // change by itself on the next advance.
    source.Advance(5000, 5000);
    EXPECT_EQ(2u, source.GetRestartCount());
    MSliceSourceStlStandardZOptimized moved(&mesh);
    moved.Advance(5000, 5000);
    EXPECT_EQ(AsSet(moved.GetCandidates()), AsSet(source.GetCandidates()));
}

TEST(SliceSources, TriangleInTheLevelStaysACandidateButDoesNotCross)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 1000);
    MSliceSourceStlStandardZOptimized source(&mesh);
    source.Advance(1000, 1000);
    // The top face's two triangles lie in the level: candidates, never crossing.
    size_t flat = 0;
    for (MStlTriangle* t : source.GetCandidates())
        flat += t->points[0]->z == 1000 && t->points[1]->z == 1000 && t->points[2]->z == 1000;
    EXPECT_EQ(2u, flat);
    // The side walls also reach up to 1000, so touching the level from below gives no polyline
    // either.
    EXPECT_TRUE(Cut(source, 1000).empty());
    // Above everything: nothing is left.
    source.Advance(1001, 1001);
    EXPECT_TRUE(source.GetCandidates().empty());
}

TEST(SliceSources, MeshGoingLeavesTheSourceEmpty)
{
    auto* mesh = new MStlBase;
    fixtures::AddCube(*mesh, 1000);
    MSliceSourceStlStandardZOptimized source(mesh);
    source.Advance(500, 500);
    EXPECT_FALSE(source.GetCandidates().empty());
    // The mesh is on the heap so that it can go before its source. Afterwards the source reports
    // no mesh, and advancing up or down must stay possible and find nothing.
    delete mesh;
    EXPECT_EQ(nullptr, source.GetMesh());
    source.Advance(600, 600);
    EXPECT_TRUE(source.GetCandidates().empty());
    source.Advance(100, 100);
    EXPECT_TRUE(source.GetCandidates().empty());
}

TEST(SliceSources, PlacedExtentHoldsEveryPlacedPoint)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 1000, 0, 0, 0);
    MMTransformMatrix placement;
    placement.SetRotationAroundAxis({0, 0, 0}, {1, 0, 0}, 0.3);
    placement.Translate(MMPoint3d<double>(0, 0, -5251));
    MSliceSourceStlStandardTransformedZOptimized source(&mesh, &placement);
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
        int32_t placed[3];
        source.Read(p, placed);
        lo = std::min(lo, placed[2]);
        hi = std::max(hi, placed[2]);
    }
    // Makes sure the lower end is negative, where rounding down and cutting toward zero differ.
    EXPECT_LT(lo, 0);
    // The bounds leave one multiple of 100 at each end. With lo = -5251 the lower bound must lie
    // above -5551 and at most at -5451, so only -5500 passes; cutting -5451 toward zero would give
    // -5400 and fail.
    EXPECT_LE(source.GetExtentLowerBound(), lo - 200);
    EXPECT_GT(source.GetExtentLowerBound(), lo - 300);
    EXPECT_LE(source.GetExtentUpperBound(), hi + 200);
    EXPECT_GT(source.GetExtentUpperBound(), hi + 100);
    EXPECT_EQ(0, source.GetExtentLowerBound() % 100);
    EXPECT_EQ(0, source.GetExtentUpperBound() % 100);
}

TEST(SliceSources, SweepsUpAndDownMatchThePlainSources)
{
    MStlBase mesh;
    BuildScene(mesh);
    std::unique_ptr<MStlCompact> compact = CompactCopy(mesh);
    MMTransformMatrix placement;
    placement.SetRotationAroundAxis({100, 200, 300}, {0.2, -0.1, 1}, 0.9);
    placement.Translate(MMPoint3d<double>(-3000.25, 71, 2500));

    MSliceSourceStlStandardZOptimized zStandard(&mesh);
    MSliceSourceStlStandardTransformedZOptimized zPlaced(&mesh, &placement);
    // These hold the state for the compact sources, which are made anew for each level below, and
    // so must outlive them.
    MSliceTriangleSweep compactSweep, placedSweep;
    size_t nonEmpty = 0;
    for (int32_t level : Levels()) {
        SCOPED_TRACE(level);
        MSliceSourceStlStandard plain(&mesh);
        const Polylines expected = Cut(plain, level);
        nonEmpty += !expected.empty();
        EXPECT_EQ(expected, Cut(zStandard, level));
        MSliceSourceStlCompact swept(compact.get(), &compactSweep);
        EXPECT_EQ(expected, Cut(swept, level));

        MSliceSourceStlStandardTransformed placedPlain(&mesh, &placement);
        const Polylines expectedPlaced = Cut(placedPlain, level);
        EXPECT_EQ(expectedPlaced, Cut(zPlaced, level));
        MSliceSourceStlCompactTransformed placedSwept(compact.get(), &placement, &placedSweep);
        EXPECT_EQ(expectedPlaced, Cut(placedSwept, level));
    }
    // Guards against a test that passes by comparing empty results: of the 1000 levels, only the
    // few below or above the scene may cut nothing.
    EXPECT_GT(nonEmpty, 800u);
    // Kept across all those layers: built once, never restarted.
    EXPECT_EQ(1u, zStandard.GetRestartCount());
    EXPECT_EQ(1u, compactSweep.GetBuildCount());
    EXPECT_EQ(1u, placedSweep.GetBuildCount());
    EXPECT_EQ(1u, zPlaced.GetSweep().GetBuildCount());

    // Another placement, or a changed mesh, rebuilds.
    MMTransformMatrix other;
    other.SetTranslation({5, 5, 5});
    MSliceSourceStlCompactTransformed moved(compact.get(), &other, &placedSweep);
    // Constructing the source is enough to rebuild the sweep; no cut has been made with the new
    // placement yet.
    EXPECT_EQ(2u, placedSweep.GetBuildCount());
    compact->Translate(0, 0, 100);
    MSliceSourceStlCompact again(compact.get(), &compactSweep);
    EXPECT_EQ(2u, compactSweep.GetBuildCount());
}

TEST(SliceSources, SlicersOnOneMeshDoNotDisturbEachOther)
{
    MStlBase mesh;
    BuildScene(mesh);
    std::vector<int32_t> low, high;
    for (int i = 0; i < 200; ++i) {
        // One list climbs from 0 to 29850 while the other falls from 60000 to 30150, so the two
        // sources need different candidates throughout.
        low.push_back(i * 150);
        high.push_back(60000 - i * 150);
    }
    std::vector<Polylines> expectedLow, expectedHigh;
    for (size_t i = 0; i < low.size(); ++i) {
        MSliceSourceStlStandard plain(&mesh);
        expectedLow.push_back(Cut(plain, low[i]));
        expectedHigh.push_back(Cut(plain, high[i]));
    }
    MSliceSourceStlStandardZOptimized a(&mesh), b(&mesh);
    // Each source has made its first sweep before the threads start.
    a.Advance(0, 0);
    b.Advance(0, 0);
    // Sized beforehand, so each thread assigns to existing elements of its own vector and nothing
    // is reallocated.
    std::vector<Polylines> gotLow(low.size()), gotHigh(high.size());
    std::thread first([&] {
        for (size_t i = 0; i < low.size(); ++i)
            gotLow[i] = Cut(a, low[i]);
    });
    std::thread second([&] {
        for (size_t i = 0; i < high.size(); ++i)
            gotHigh[i] = Cut(b, high[i]);
    });
    // Both threads must have ended before their results are read.
    first.join();
    second.join();
    EXPECT_EQ(expectedLow, gotLow);
    EXPECT_EQ(expectedHigh, gotHigh);
}
