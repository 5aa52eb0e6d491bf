#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include "CurvatureTestSupport.h"
#include "kernel/geometry/Parallel.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/tests/RecordingProgress.h"

using namespace curvature_test;

namespace {

using Base = MStlBaseOperatorCurvatureEstExBase;

// Runs the estimator on the mesh into `result` with the given method and measure.
bool Estimate(Estimator& e, MStlBase& mesh, ResultMask& result, int method, int measure, uint32_t radius = 0)
{
    e.SetMesh(&mesh);
    e.Params().method = method;
    e.Params().measure = measure;
    e.Params().radius = radius;
    e.Params().result = &result;
    return e.Run();
}

// A sphere and, touching it, a fan of three triangles on one edge (a non-manifold edge whose
// walks are not whole sectors).
void AddMixedMesh(MStlBase& mesh)
{
    fixtures::AddSphere(mesh, {0, 0, 0}, 50000, 48, 24);
    Add(mesh, {60000, 0, 0}, {70000, 0, 0}, {65000, 8000, 0});
    Add(mesh, {70000, 0, 0}, {60000, 0, 0}, {65000, -8000, 0});
    Add(mesh, {70000, 0, 0}, {60000, 0, 0}, {65000, -8000, 600});
    Add(mesh, {60000, 0, 0}, {70000, 0, 0}, {65000, 7000, 500});
}

TEST(CurvatureRun, NeedsAMeshAndABorderForEdges)
{
    Estimator e;
    EXPECT_FALSE(e.Run());
    MStlBase empty;
    e.SetMesh(&empty);
    EXPECT_TRUE(e.Run());
    EXPECT_EQ(empty.GetTriangleColors().GetMask(), nullptr);
    MStlBase cube;
    fixtures::AddCube(cube, 1000);
    e.SetMesh(&cube);
    e.Params().processEdges = true;
    e.Params().colourTriangles = false;
    EXPECT_FALSE(e.Run());
    EXPECT_EQ(cube.GetTriangleColors().GetMask(), nullptr);
    // A result mask that belongs to no mesh holds no entry for the cube's triangles.
    e.Params().processEdges = false;
    e.Params().colourTriangles = true;
    ResultMask loose(nullptr, MCurvInf());
    e.Params().result = &loose;
    EXPECT_FALSE(e.Run());
    EXPECT_EQ(cube.GetTriangleColors().GetMask(), nullptr);
}

TEST(CurvatureRun, UnknownMethodGivesZeroAndTheFlatColour)
{
    MStlBase mesh;
    fixtures::AddSphere(mesh, {0, 0, 0}, 10000, 16, 8);
    ResultMask result(&mesh.GetMasks(), MCurvInf());
    Estimator e;
    ASSERT_TRUE(Estimate(e, mesh, result, 5, 3));
    for (float v : CornerValues(mesh, result))
        EXPECT_EQ(v, 0.0f);
    mesh.ForEachTriangle([&](MStlTriangle* t) { EXPECT_EQ(Bytes(t->GetColorRGB()), (std::array<int, 3>{0, 191, 0})); });
}

TEST(CurvatureRun, RampColours)
{
    struct Case {
        float mean;
        uint32_t radiusMin, radiusMax;
        std::array<int, 3> bytes;
    };
    const Case cases[] = {
        {0.0f, 0, 10000, {0, 191, 0}},
        {1.0f / 40, 50, 10000, {216, 0, 0}},
        {-1.0f / 40, 50, 10000, {0, 0, 216}},
        {1.0f / 20000, 0, 10000, {0, 191, 0}},  // radius beyond the maximum: flat
        {1.0f / 5000, 0, 10000, {229, 229, 0}}, // halfway: a = 0.75, colour 3
        {1.0f / 40, 50, 50, {216, 0, 0}},       // equal limits: a step at the minimum
        {1.0f / 60, 50, 50, {0, 191, 0}},
        {1.0f / 60, 80, 50, {216, 0, 0}},       // inverted limits: the step stays at the minimum
    };
    for (const Case& c : cases) {
        MCurvInf v;
        v.value[0] = v.value[1] = v.value[2] = c.mean;
        EXPECT_EQ(Bytes(Base::RampColour(v, c.radiusMin, c.radiusMax)), c.bytes) << c.mean << " " << c.radiusMin;
    }
}

// A sphere of radius 1000 with the saturation at 2000: method 1's mean curvature colours
// every triangle red outside, blue on a cavity, and a convex mesh stays in the upper half.
TEST(CurvatureRun, SmallSpheresSaturateTheRamp)
{
    for (bool inward : {false, true}) {
        MStlBase mesh;
        fixtures::AddSphere(mesh, {0, 0, 0}, 1000, 24, 12, inward);
        ResultMask result(&mesh.GetMasks(), MCurvInf());
        Estimator e;
        e.Params().colourRadiusMin = 2000;
        e.Params().colourRadiusMax = 5000;
        ASSERT_TRUE(Estimate(e, mesh, result, 1, 0));
        const std::array<int, 3> expected = inward ? std::array<int, 3>{0, 0, 216} : std::array<int, 3>{216, 0, 0};
        mesh.ForEachTriangle([&](MStlTriangle* t) { EXPECT_EQ(Bytes(t->GetColorRGB()), expected); });
    }
    MStlBase convex;
    fixtures::AddSphere(convex, {0, 0, 0}, 100000, 24, 12);
    ResultMask result(&convex.GetMasks(), MCurvInf());
    Estimator e;
    ASSERT_TRUE(Estimate(e, convex, result, 1, 0));
    convex.ForEachTriangle([&](MStlTriangle* t) { EXPECT_EQ(Bytes(t->GetColorRGB())[2], 0); });
}

// At the rim of a closed cylinder the cap's sector is flat and the side's is not: each
// method's mean curvature tells them apart.
TEST(CurvatureRun, CreaseVertexGetsOneValuePerSector)
{
    MStlBase mesh;
    AddClosedCylinder(mesh, 10000, 20000, 32, 4);
    ResultMask result(&mesh.GetMasks(), MCurvInf());
    Estimator e;
    e.Params().colourTriangles = false;
    for (int method : {0, 1, 2}) {
        ASSERT_TRUE(Estimate(e, mesh, result, method, 0, 3000));
        const MStlPoint* rim = Point(mesh, 10000, 0, 20000);
        ASSERT_NE(rim, nullptr);
        int caps = 0, sides = 0;
        for (uint32_t f = 0; f < rim->fanCount; ++f) {
            const MStlTriangle* t = rim->fan[f];
            const float v = result.GetInfo(*t).value[t->CornerOf(rim)];
            if (t->normal[2] > 0.99f) {
                ++caps;
                EXPECT_EQ(v, 0.0f) << method;
            } else {
                ++sides;
                EXPECT_GT(std::fabs(v) * 10000, 0.1) << method;
            }
        }
        EXPECT_GT(caps, 0);
        EXPECT_GT(sides, 0);
    }
    // A box: every sector of every corner is flat.
    MStlBase box;
    fixtures::AddCube(box, 10000);
    ResultMask boxResult(&box.GetMasks(), MCurvInf());
    for (int method : {0, 1, 2}) {
        ASSERT_TRUE(Estimate(e, box, boxResult, method, 0, 3000));
        for (float v : CornerValues(box, boxResult))
            EXPECT_EQ(v, 0.0f) << method;
    }
}

TEST(CurvatureRun, OptionsOffFillTheMaskOnly)
{
    MStlBase mesh;
    fixtures::AddTorus(mesh, {0, 0, 0}, 50000, 20000, 24, 12);
    ResultMask result(&mesh.GetMasks(), MCurvInf());
    MStlSurfaceBorder border(&mesh);
    Estimator e;
    e.Params().colourTriangles = false;
    e.Params().border = &border;
    ASSERT_TRUE(Estimate(e, mesh, result, 1, 0));
    EXPECT_EQ(mesh.GetTriangleColors().GetMask(), nullptr);
    EXPECT_EQ(border.GetCount(), 0);
    bool any = false;
    for (float v : CornerValues(mesh, result))
        any = any || v != 0.0f;
    EXPECT_TRUE(any);
}

TEST(CurvatureRun, NoMarkerSurvives)
{
    MStlBase mixed, cube;
    AddMixedMesh(mixed);
    fixtures::AddCube(cube, 1000);
    for (MStlBase* mesh : {&mixed, &cube})
        for (int method : {0, 1, 2}) {
            ResultMask result(&mesh->GetMasks(), MCurvInf());
            Estimator e;
            ASSERT_TRUE(Estimate(e, *mesh, result, method, 3, 5000));
            for (float v : CornerValues(*mesh, result)) {
                EXPECT_TRUE(std::isfinite(v));
                EXPECT_NE(std::fabs(v), FLT_MAX);
            }
        }
}

TEST(CurvatureRun, ThreadsGiveTheSerialMask)
{
    MStlBase mesh;
    AddMixedMesh(mesh);
    for (int method : {1, 2}) {
        ResultMask serial(&mesh.GetMasks(), MCurvInf());
        Estimator one;
        ASSERT_TRUE(Estimate(one, mesh, serial, method, 3, 8000));
        EXPECT_FALSE(one.RanInParallel());
        const std::vector<uint8_t> expected = MaskBytes(mesh, serial);
        for (int threads = 1; threads <= 8; ++threads) {
            ScopedProcessorCount count(threads);
            ResultMask result(&mesh.GetMasks(), MCurvInf());
            Estimator e;
            e.Params().parallel = true;
            ASSERT_TRUE(Estimate(e, mesh, result, method, 3, 8000));
            EXPECT_EQ(e.RanInParallel(), threads > 1);
            EXPECT_EQ(MaskBytes(mesh, result), expected) << method << " " << threads;
        }
    }
}

TEST(CurvatureRun, TableIsKeptUntilTheMeshChanges)
{
    MStlBase mesh;
    fixtures::AddSphere(mesh, {0, 0, 0}, 10000, 16, 8);
    ResultMask result(&mesh.GetMasks(), MCurvInf());
    Estimator e;
    ASSERT_TRUE(Estimate(e, mesh, result, 1, 0));
    ASSERT_TRUE(Estimate(e, mesh, result, 1, 0));
    EXPECT_EQ(e.GetTableBuilds(), 1u);
    // A new triangle (its neighbours are not in the old table): built again, and the new
    // triangle has its values.
    MStlTriangle* extra = Add(mesh, {20000, 0, 0}, {21000, 0, 0}, {20000, 1000, 0});
    ASSERT_TRUE(Estimate(e, mesh, result, 1, 0));
    EXPECT_EQ(e.GetTableBuilds(), 2u);
    EXPECT_EQ(result.GetInfo(*extra).value[0], 0.0f);
    // Another angle for the walks: built again.
    e.Params().neighbourCosine = 0.5;
    ASSERT_TRUE(Estimate(e, mesh, result, 1, 0));
    EXPECT_EQ(e.GetTableBuilds(), 3u);
    // Moving a point changes the normals the table was cut by.
    MStlPoint* p = mesh.FindPoint(20000, 1000, 0);
    mesh.MovePoint(p, 20000, 1000, 500, true);
    ASSERT_TRUE(Estimate(e, mesh, result, 1, 0));
    EXPECT_EQ(e.GetTableBuilds(), 4u);
}

TEST(CurvatureRun, ProgressCountsEveryTriangleOnce)
{
    MStlBase mesh;
    fixtures::AddSphere(mesh, {0, 0, 0}, 10000, 40, 20);
    const uint64_t n = mesh.CountTriangles();
    for (int threads : {1, 4}) {
        ScopedProcessorCount count(threads);
        auto progress = fixtures::RecordingProgress::Make();
        Estimator e;
        e.Params().parallel = true;
        e.SetProgressDelegate(progress);
        ResultMask result(&mesh.GetMasks(), MCurvInf());
        ASSERT_TRUE(Estimate(e, mesh, result, 1, 0));
        ASSERT_EQ(progress->Started().size(), 1u);
        EXPECT_EQ(progress->Started()[0].maxValue, n);
        ASSERT_EQ(progress->Finished().size(), 1u);
        EXPECT_EQ(progress->LastSteps(), n);
    }
}

// The upright sides of a tube of 24 quads in 3 rows chain into 24 open contours of 4 points;
// a temporary result mask goes with the run.
TEST(CurvatureRun, ProcessEdgesChainsTheUprightSides)
{
    MStlBase mesh;
    const double side = 2 * 10000 * std::sin(M_PI / 24);
    for (int row = 0; row < 3; ++row)
        fixtures::AddTube(mesh, {0, 0, row * side}, {0, 0, 1}, 10000, side, 24);
    MStlSurfaceBorder border(&mesh);
    Estimator e;
    e.SetMesh(&mesh);
    e.Params().method = 1;
    e.Params().processEdges = true;
    e.Params().colourTriangles = false;
    e.Params().border = &border;
    const size_t masks = mesh.GetMasks().GetAllMasks().size();
    ASSERT_TRUE(e.Run());
    EXPECT_EQ(mesh.GetMasks().GetAllMasks().size(), masks); // the temporary result went
    EXPECT_EQ(e.Params().result, nullptr);
    ASSERT_EQ(border.GetCount(), 24);
    for (MStlSurfaceBorderContour* c = border.GetFirst(); c; c = c->next) {
        EXPECT_FALSE(c->IsClosed());
        EXPECT_EQ(c->GetCount(), 4);
    }
}

} // namespace
