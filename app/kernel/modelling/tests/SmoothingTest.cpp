#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/MStlShapeBuilder.h"
#include "kernel/modelling/smoothing/MeshSmoothing.h"
#include "ModellingTestSupport.h"

namespace {

using modellingtest::Pos;
using V3 = MMPoint3d<double>;

constexpr double kRadius = 100000;

// A sphere of radius 10 mm whose points are pushed in or out by up to 1.5 % of the radius.
void BuildNoisySphere(MStlBase& mesh)
{
    MStlShapeCommand c;
    c.type = 9;
    c.param1 = kRadius;
    c.param2 = 200;
    MStlShapeBuilder(&mesh).Build(c);
    uint32_t seed = 12345;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
        seed = seed * 1664525u + 1013904223u;
        const double f = 1.0 + 0.015 * (double(seed >> 8) / double(1u << 24) * 2.0 - 1.0);
        p->x = int32_t(std::lround(p->x * f)), p->y = int32_t(std::lround(p->y * f)), p->z = int32_t(std::lround(p->z * f));
    }
    mesh.PointsMoved();
}

// The spread of the discrete curvature: how far each point lies from its neighbours' mean.
double CurvatureVariance(MStlBase& mesh)
{
    std::map<const MStlPoint*, std::pair<V3, int>> sums;
    for (const auto& [edge, n] : modellingtest::DirectedEdges(mesh)) {
        auto& s = sums[edge.first];
        s.first = s.first + Pos(edge.second);
        ++s.second;
    }
    double sum = 0, square = 0;
    for (const auto& [p, s] : sums) {
        const V3 d = s.first * (1.0 / s.second) - Pos(p);
        const double k = std::sqrt(DotProduct(d, d));
        sum += k, square += k * k;
    }
    const double n = double(sums.size());
    return square / n - (sum / n) * (sum / n);
}

std::map<const MStlTriangle*, V3> Normals(MStlBase& mesh)
{
    std::map<const MStlTriangle*, V3> normals;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        normals[t] = Cross(Pos(t->points[1]) - Pos(t->points[0]), Pos(t->points[2]) - Pos(t->points[0]));
    });
    return normals;
}

std::vector<V3> Positions(MStlBase& mesh)
{
    std::vector<V3> out;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        out.push_back(Pos(p));
    return out;
}

} // namespace

TEST(MeshSmoothing, ANoisySphereGetsSmootherAndKeepsItsVolumeClosedAndOutward)
{
    for (const bool guarded : {false, true}) {
        MStlBase mesh;
        BuildNoisySphere(mesh);
        const double volume = modellingtest::Volume(mesh), variance = CurvatureVariance(mesh);
        const auto before = Normals(mesh);
        MeshSmoothingParameters p;
        p.avoidInvertedTriangles = guarded;
        int calls = 0;
        EXPECT_EQ(SmoothMesh(mesh, p, [&](double) { return ++calls > 0; }), MeshSmoothingResult::Smoothed);
        EXPECT_GT(calls, 2);
        EXPECT_LT(CurvatureVariance(mesh), variance * 0.5) << guarded;
        EXPECT_NEAR(modellingtest::Volume(mesh), volume, volume * 0.002) << guarded;
        EXPECT_EQ(modellingtest::BadEdges(mesh), 0);
        int flipped = 0;
        for (const auto& [t, n] : Normals(mesh))
            flipped += DotProduct(n, before.at(t)) <= 0;
        EXPECT_EQ(flipped, 0) << guarded;
    }
}

TEST(MeshSmoothing, AStopOrNothingToDoLeavesTheMeshAsItWas)
{
    struct Case {
        const char* what;
        double strength;
        int stopAfter;
        MeshSmoothingResult result;
    } cases[] = {
        {"stopped at once", 0.5, 0, MeshSmoothingResult::Cancelled},
        {"stopped halfway", 0.5, 10, MeshSmoothingResult::Cancelled},
        {"strength 0", 0.0, 1000, MeshSmoothingResult::Unchanged},
        {"strength not a number", std::nan(""), 1000, MeshSmoothingResult::Unchanged},
    };
    for (const Case& c : cases) {
        MStlBase mesh;
        BuildNoisySphere(mesh);
        const auto before = Positions(mesh);
        MeshSmoothingParameters p;
        p.strength = c.strength;
        int calls = 0;
        EXPECT_EQ(SmoothMesh(mesh, p, [&](double) { return calls++ < c.stopAfter; }), c.result) << c.what;
        EXPECT_EQ(Positions(mesh), before) << c.what;
    }
    MStlBase empty;
    EXPECT_EQ(SmoothMesh(empty, {}), MeshSmoothingResult::Unchanged);
}

TEST(MeshSmoothing, OpenEdgesAndUnmarkedTrianglesHoldTheirPoints)
{
    // A box of 8 x 8 squares per face, its top left open; points pushed off the faces.
    const auto build = [](MStlBase& mesh) {
        modellingtest::AddSquaredBox(mesh, 80000, 8, [](int f, int, int) { return f == 5; });
        uint32_t seed = 7;
        for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
            seed = seed * 1664525u + 1013904223u;
            p->x += int32_t(seed >> 28) * 100;
        }
        mesh.PointsMoved();
    };
    const auto onRim = [](const MStlPoint* p) { return p->z == 80000; };
    {
        MStlBase mesh;
        build(mesh);
        std::map<const MStlPoint*, V3> rim;
        for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
            if (onRim(p))
                rim[p] = Pos(p);
        ASSERT_EQ(rim.size(), 32u);
        const auto all = Positions(mesh);
        EXPECT_EQ(SmoothMesh(mesh, {}), MeshSmoothingResult::Smoothed);
        EXPECT_NE(Positions(mesh), all);
        for (const auto& [p, at] : rim)
            EXPECT_EQ(Pos(p), at);
    }
    {
        // Not skipped, the rim points slide along the rim: they stay at its height.
        MStlBase mesh;
        build(mesh);
        MeshSmoothingParameters p;
        p.skipBadEdges = false;
        EXPECT_EQ(SmoothMesh(mesh, p), MeshSmoothingResult::Smoothed);
        int rim = 0;
        for (MStlPoint* q = mesh.GetPointContainer().GetHead(); q; q = q->Next())
            rim += onRim(q);
        EXPECT_EQ(rim, 32);
    }
    {
        // Only the bottom face marked: nothing else moves, nor the bottom's own edge.
        MStlBase mesh;
        build(mesh);
        mesh.ForEachTriangle([&](MStlTriangle* t) {
            if (t->points[0]->z == 0 && t->points[1]->z == 0 && t->points[2]->z == 0)
                mesh.GetMarking().Mark(t);
        });
        std::map<const MStlPoint*, V3> held;
        for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
            if (p->z != 0 || p->y == 0 || p->y == 80000)
                held[p] = Pos(p);
        const auto all = Positions(mesh);
        MeshSmoothingParameters p;
        p.markedOnly = true;
        EXPECT_EQ(SmoothMesh(mesh, p), MeshSmoothingResult::Smoothed);
        EXPECT_NE(Positions(mesh), all);
        for (const auto& [q, at] : held)
            EXPECT_EQ(Pos(q), at);
    }
}
