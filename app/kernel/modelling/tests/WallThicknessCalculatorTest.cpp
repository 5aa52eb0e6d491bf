/*
 * Checks the thickness measured for each triangle, at two levels. WallThicknessCalculator writes
 * lengths in mesh units into a result mask, while CWallThickness::ComputeAll drives a full
 * measurement and turns the lengths into fractions of the band from minimum to maximum. Masks
 * start at -1, a value no measurement here produces, so an untouched triangle can be told from a
 * measured one. The refinement test shows the order of calls: ComputeAll, then CreateMasks and
 * ExcludeThick, then marking triangles and ComputeMarked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>
#include "kernel/geometry/Parallel.h"
#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/tests/StatusRecorder.h"
#include "kernel/modelling/WallThicknessCalculator.h"

namespace {

using P = MMPoint3d<double>;

// The position in this list identifies a triangle across several runs, which holds only while the
// mesh isn't changed.
std::vector<MStlTriangle*> AllTriangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> all;
    mesh.ForEachTriangle([&](MStlTriangle* t) { all.push_back(t); });
    return all;
}

bool Horizontal(const MStlTriangle* t)
{
    return std::fabs(t->normal[2]) > 0.99f;
}

// Every triangle of a slab 100000 wide; the top and bottom faces lie `thickness` apart.
std::vector<float> SlabFractions(int32_t thickness)
{
    MStlBase mesh;
    fixtures::AddBox(mesh, 0, 0, 0, 100000, 100000, thickness);
    MDataMask<MStlTriangle, float> result{&mesh.GetMasks(), -1.0f};
    CWallThickness wall;
    // With a maximum of 15000 and a minimum of 5000, a thickness d becomes (d - 5000) / 10000,
    // clamped to 0..1.
    EXPECT_EQ(wall.ComputeAll(&result, &mesh, 15000, 120.0f, 5000), 0);
    std::vector<float> out;
    for (MStlTriangle* t : AllTriangles(mesh))
        if (Horizontal(t))
            out.push_back(result.GetInfo(*t));
    return out;
}

} // namespace

TEST(WallThicknessCalculator, BinDirectionsInOrder)
{
    const auto d = WallThicknessCalculator::BinDirections();
    // The first twelve directions are icosahedron vertices such as (0, 1, phi), with phi the
    // golden ratio; dividing by l gives them unit length. The 20 face centres follow, 32 in all.
    const double phi = (1 + std::sqrt(5.0)) / 2, l = std::sqrt(1 + phi * phi);
    EXPECT_NEAR(VectorLength(d[0] - P{0, -1 / l, -phi / l}), 0, 1e-12);
    EXPECT_NEAR(VectorLength(d[1] - P{-1 / l, -phi / l, 0}), 0, 1e-12);
    EXPECT_NEAR(VectorLength(d[2] - P{-phi / l, 0, -1 / l}), 0, 1e-12);
    EXPECT_NEAR(VectorLength(d[11] - P{phi / l, 0, 1 / l}), 0, 1e-12);
    // Rounded to a millionth, so two directions that differ only by rounding noise would count as
    // one.
    std::set<std::tuple<long, long, long>> distinct;
    P sum{0, 0, 0};
    for (const P& v : d) {
        EXPECT_NEAR(VectorLength(v), 1.0, 1e-12);
        distinct.insert({std::lround(v.x * 1e6), std::lround(v.y * 1e6), std::lround(v.z * 1e6)});
        sum += v;
    }
    // The directions come in opposite pairs, so their sum has to vanish.
    EXPECT_EQ(distinct.size(), 32u);
    EXPECT_NEAR(VectorLength(sum), 0, 1e-9);
    // Face centres: the first is the face of vertices 0, 1 and 2 (all negative).
    EXPECT_LT(d[12].x, 0);
    EXPECT_LT(d[12].y, 0);
    EXPECT_LT(d[12].z, 0);
    // Vertices 0, 1 and 2 add up to -(1 + phi) / l on each axis, so the components of this centre
    // are equal.
    EXPECT_NEAR(std::fabs(d[12].x), std::fabs(d[12].y), 1e-12);
}

TEST(WallThicknessCalculator, SlabsClampToTheBand)
{
    struct Case {
        int32_t thickness;
        // 3000 lies below the band and gives 0, 8000 gives 3000 / 10000 = 0.3, and 20000 lies
        // above it and gives 1.
        float fraction;
    } cases[] = {{3000, 0.0f}, {8000, 0.3f}, {20000, 1.0f}};
    for (const Case& c : cases) {
        const std::vector<float> f = SlabFractions(c.thickness);
        // Two triangles on top and two below.
        ASSERT_EQ(f.size(), 4u);
        for (float v : f)
            EXPECT_NEAR(v, c.fraction, 1e-6) << c.thickness;
    }
}

TEST(WallThicknessCalculator, AirGapIsNoWallAndRightAnglesNeverPair)
{
    MStlBase mesh;
    fixtures::AddBox(mesh, 0, 0, 0, 100000, 100000, 10000);
    // The gap from 10000 to 18000 is narrower than either block, so taking it for a wall would
    // show up as 8000.
    fixtures::AddBox(mesh, 0, 0, 18000, 100000, 100000, 28000);
    MDataMask<MStlTriangle, float> result{&mesh.GetMasks(), -1.0f};
    WallThicknessCalculator calc;
    calc.mesh = &mesh;
    calc.resultMask = &result;
    // Run leaves lengths in the mask; a triangle that finds no opposite wall holds the maximum,
    // 15000.
    ASSERT_EQ(calc.Run(), 0);
    for (MStlTriangle* t : AllTriangles(mesh)) {
        // Horizontal faces see their own block's 10000, never the 8000 gap; the upright
        // faces meet the horizontal ones at right angles, so they find nothing.
        EXPECT_FLOAT_EQ(result.GetInfo(*t), Horizontal(t) ? 10000.0f : 15000.0f);
    }
}

TEST(WallThicknessCalculator, PiercingCornerGivesTheMinimum)
{
    MStlBase mesh;
    mesh.AddTriangle(-10000, -10000, 0, 10000, -10000, 0, 0, 10000, 0); // facing up
    // One corner dips 500 below the sheet while the other two stand 1500 above it. The normal is
    // proportional to (1, 0, -2), so its z is about -0.894 and the two triangles face each other.
    MStlTriangle* t = mesh.AddTriangle(0, 0, -500, 4000, 2000, 1500, 4000, -2000, 1500);
    ASSERT_LT(t->normal[2], -0.8f);
    MDataMask<MStlTriangle, float> result{&mesh.GetMasks(), -1.0f};
    WallThicknessCalculator calc;
    calc.mesh = &mesh;
    calc.resultMask = &result;
    ASSERT_EQ(calc.Run(), 0);
    // The result is held at the minimum of 5000, not at the 500 by which the corner pierces the
    // sheet.
    EXPECT_FLOAT_EQ(result.GetInfo(*t), 5000.0f);
}

TEST(WallThicknessCalculator, CodesBeforeWorkAndEmptyMesh)
{
    MStlBase mesh;
    MDataMask<MStlTriangle, float> result{&mesh.GetMasks(), -1.0f};
    WallThicknessCalculator calc;
    // The mesh is checked before the mask. A mesh without triangles is no error.
    EXPECT_EQ(calc.Run(), WallThicknessCalculator::NO_MESH);
    calc.mesh = &mesh;
    EXPECT_EQ(calc.Run(), WallThicknessCalculator::NO_RESULT_MASK);
    calc.resultMask = &result;
    EXPECT_EQ(calc.Run(), WallThicknessCalculator::DONE);
}

TEST(WallThicknessCalculator, ComputeMaskLimitsTheTrianglesWritten)
{
    MStlBase mesh;
    fixtures::AddBox(mesh, 0, 0, 0, 100000, 100000, 8000);
    MDataMask<MStlTriangle, float> result{&mesh.GetMasks(), -1.0f};
    MDataMask<MStlTriangle, bool> compute{&mesh.GetMasks(), false};
    const auto all = AllTriangles(mesh);
    compute.SetInfo(*all[0], true);
    WallThicknessCalculator calc;
    calc.mesh = &mesh;
    calc.resultMask = &result;
    calc.computeMask = &compute;
    ASSERT_EQ(calc.Run(), 0);
    // Unmarked triangles have to keep the initial -1.
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(result.GetInfo(*all[i]) != -1.0f, i == 0) << i;
}

TEST(WallThicknessCalculator, CancelStopsAndKeepsValues)
{
    MStlBase mesh;
    fixtures::AddSphere(mesh, {0, 0, 0}, 30000, 40, 20);
    // The inner sphere closes the hollow, leaving a wall of 30000 - 22000 = 8000.
    fixtures::AddSphere(mesh, {0, 0, 0}, 22000, 40, 20, true);
    MDataMask<MStlTriangle, float> result{&mesh.GetMasks(), -1.0f};
    StatusRecorder recorder;
    recorder.abortAt = 1;
    CWallThickness wall;
    // One thread keeps the work finished before the stop small, which the comparison of untouched
    // and written triangles below relies on.
    ScopedProcessorCount one(1);
    EXPECT_EQ(wall.ComputeAll(&result, &mesh, 15000, 120.0f, 5000), WallThicknessCalculator::CANCELLED);
    size_t written = 0, untouched = 0;
    for (MStlTriangle* t : AllTriangles(mesh)) {
        const float v = result.GetInfo(*t);
        if (v == -1.0f)
            ++untouched;
        else {
            ++written;
            // The step from lengths to fractions is skipped after a cancel: a written value is
            // still a length of at least 5000, where a fraction would be 1 at most.
            EXPECT_GE(v, 5000.0f) << "no fraction after a cancel";
        }
    }
    EXPECT_GT(written, 0u);
    EXPECT_GT(untouched, written);
}

TEST(WallThicknessCalculator, HollowSphereSameMaskForOneAndEightThreads)
{
    MStlBase mesh;
    fixtures::AddSphere(mesh, {0, 0, 0}, 30000, 48, 24);
    fixtures::AddSphere(mesh, {0, 0, 0}, 22000, 48, 24, true);
    const auto all = AllTriangles(mesh);
    std::vector<float> runs[2];
    const int threads[2] = {1, 8};
    for (int r = 0; r < 2; ++r) {
        ScopedProcessorCount count(threads[r]);
        // A fresh mask for each run, so values left by the first can't make the second agree.
        MDataMask<MStlTriangle, float> result{&mesh.GetMasks(), -1.0f};
        CWallThickness wall;
        ASSERT_EQ(wall.ComputeAll(&result, &mesh, 15000, 120.0f, 5000), 0);
        for (MStlTriangle* t : all)
            runs[r].push_back(result.GetInfo(*t));
    }
    // Compared exactly, without a tolerance: the number of threads may not change even the last
    // bit.
    EXPECT_EQ(runs[0], runs[1]);
    // The wall is about 8000 thick almost everywhere: fraction near 0.3.
    size_t near = 0;
    // Within 0.05 of 0.3 means a thickness between 7500 and 8500; the facets keep it from being
    // exactly 8000.
    for (float f : runs[0])
        near += std::fabs(f - 0.3f) < 0.05f;
    EXPECT_GT(near, all.size() * 9 / 10);
}

TEST(CWallThickness, RefinementPassComputesOnlyMarkedAndExcludesThick)
{
    MStlBase mesh;
    fixtures::AddBox(mesh, 0, 0, 0, 100000, 100000, 8000);
    MDataMask<MStlTriangle, float> result{&mesh.GetMasks(), -1.0f};
    CWallThickness wall;
    ASSERT_EQ(wall.ComputeAll(&result, &mesh, 15000, 120.0f, 5000), 0);
    const auto all = AllTriangles(mesh);
    wall.CreateMasks();
    // Takes triangles at fraction 1 out of the candidates, here the upright faces, which found no
    // opposite wall.
    wall.ExcludeThick();
    for (MStlTriangle* t : all)
        EXPECT_EQ(wall.GetCandidateMask()->GetInfo(*t), Horizontal(t));
    MStlTriangle* top = nullptr;
    for (MStlTriangle* t : all)
        if (t->normal[2] > 0.99f)
            top = t;
    ASSERT_NE(top, nullptr);
    // A value no measurement gives, so the 0.3 expected below proves this triangle was measured
    // again.
    result.SetInfo(*top, -7.0f);
    wall.GetComputeMask()->SetInfo(*top, true);
    ASSERT_EQ(wall.ComputeMarked(), 0);
    // The unmarked triangles already hold fractions; converting them a second time would change
    // the other 0.3 values.
    for (MStlTriangle* t : all)
        EXPECT_NEAR(result.GetInfo(*t), Horizontal(t) ? 0.3f : 1.0f, 1e-6);
}
