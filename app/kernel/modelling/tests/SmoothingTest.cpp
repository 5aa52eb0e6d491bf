/*
 * Checks SmoothMesh on spheres and cubes roughened by a fixed pseudo-random sequence, so that a
 * run starts from the same points each time. The helpers build a mesh, shift its points in place
 * and call PointsMoved. The tests then measure the mesh, smooth it and measure again: spread of
 * curvature, distance from the faces, enclosed volume, bad edges and crossing triangles. Before
 * and after are matched by point or triangle pointer, or by place in the point list, so they rely
 * on smoothing that moves points without replacing or reordering them. Coordinates are whole
 * numbers, 10000 to the millimetre.
 */
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/modelling/MStlShapeBuilder.h"
#include "kernel/modelling/smoothing/MeshSmoothing.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "ModellingTestSupport.h"

namespace {

using modellingtest::Pos;
using V3 = MMPoint3d<double>;

constexpr double kRadius = 100000;

// Every point pushed away from the origin or towards it by up to 1.5 %.
void Roughen(MStlBase& mesh)
{
    // The seed is fixed and the unsigned product wraps by definition, so the n-th point gets the
    // same factor in each run. The thread test needs this, as it compares meshes built separately.
    uint32_t seed = 12345;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits give a fraction from 0 up to but not including 1, stretched to -1..1.
        // A fraction of 0 gives the factor 0.985, one of 0.5 gives 1.0, and the top stays just
        // under 1.015.
        const double f = 1.0 + 0.015 * (double(seed >> 8) / double(1u << 24) * 2.0 - 1.0);
        p->x = int32_t(std::lround(p->x * f)), p->y = int32_t(std::lround(p->y * f)), p->z = int32_t(std::lround(p->z * f));
    }
    // The loop writes the coordinates directly, so the mesh is told once at the end. The other
    // loops here that shift points do the same.
    mesh.PointsMoved();
}

// A sphere of radius 10 mm whose points are pushed in or out by up to 1.5 % of the radius.
void BuildNoisySphere(MStlBase& mesh)
{
    MStlShapeCommand c;
    c.type = 9;
    c.param1 = kRadius;
    c.param2 = 200;
    MStlShapeBuilder(&mesh).Build(c);
    Roughen(mesh);
}

// The same with many more triangles.
void BuildFineNoisySphere(MStlBase& mesh)
{
    fixtures::AddSphere(mesh, {0, 0, 0}, kRadius, 240, 160);
    Roughen(mesh);
}

// The spread of the discrete curvature: how far each point lies from its neighbours' mean.
double CurvatureVariance(MStlBase& mesh)
{
    // For each point, the sum of its neighbours' positions and their number. A neighbour is taken
    // from the edge leading out to it, which on a closed mesh exists once for each neighbour; on
    // an open rim one of them would be missed.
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
    // Mean of the squares less the square of the mean. Offsets of 1 and 3 give 10 / 2 - 2 * 2 = 1,
    // while equal offsets give 0, so the even bend of a sphere adds nothing and only the roughness
    // counts. A mesh without edges would divide by zero.
    return square / n - (sum / n) * (sum / n);
}

// The cross products are not scaled to length 1: each is twice its triangle's area long. That is
// enough for the caller, which looks only at the sign of a dot product.
std::map<const MStlTriangle*, V3> Normals(MStlBase& mesh)
{
    std::map<const MStlTriangle*, V3> normals;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        normals[t] = Cross(Pos(t->points[1]) - Pos(t->points[0]), Pos(t->points[2]) - Pos(t->points[0]));
    });
    return normals;
}

// Triangles crossing others (or without area), counted afresh.
int CrossingTriangles(MStlBase& mesh)
{
    MStlAnalyser& analyser = GetMeshAnalyser(&mesh);
    analyser.InvalidateAll();
    return analyser.GetIntersectingTrianglesCount();
}

// Listed in the order of the point container, so two lists can be compared index by index as long
// as no point is added, removed or reordered.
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
    // Plain smoothing, then each of the two options alone; the two together are not tried.
    for (const auto& [guarded, curvature] : {std::pair{false, false}, {true, false}, {false, true}}) {
        MStlBase mesh;
        BuildNoisySphere(mesh);
        const double volume = modellingtest::Volume(mesh), variance = CurvatureVariance(mesh);
        const auto before = Normals(mesh);
        MeshSmoothingParameters p;
        p.avoidInvertedTriangles = guarded;
        p.curvatureFlow = curvature;
        int calls = 0;
        // The callback returns true each time, which lets the smoothing go on, and counts how
        // often it is asked.
        EXPECT_EQ(SmoothMesh(mesh, p, [&](double) { return ++calls > 0; }), MeshSmoothingResult::Smoothed);
        EXPECT_GT(calls, 2);
        EXPECT_LT(CurvatureVariance(mesh), variance * 0.5) << guarded << curvature;
        EXPECT_NEAR(modellingtest::Volume(mesh), volume, volume * 0.002) << guarded << curvature;
        EXPECT_EQ(modellingtest::BadEdges(mesh), 0);
        EXPECT_EQ(CrossingTriangles(mesh), 0) << guarded << curvature;
        int flipped = 0;
        // A dot product of exactly 0 counts as flipped too, so a triangle squeezed to no area
        // fails as well. The lookup by pointer throws if smoothing put a new triangle in place of
        // an old one.
        for (const auto& [t, n] : Normals(mesh))
            flipped += DotProduct(n, before.at(t)) <= 0;
        EXPECT_EQ(flipped, 0) << guarded << curvature;
    }
}

namespace {

constexpr int32_t kSide = 80000;

// A box of `squares` x `squares` squares a face, its top left open; points pushed off the
// faces along x by up to 15 times `push`.
void BuildRoughOpenBox(MStlBase& mesh, int squares, int32_t push)
{
    // The function names the squares to leave out; face 5 is the one at z = kSide.
    modellingtest::AddSquaredBox(mesh, kSide, squares, [](int f, int, int) { return f == 5; });
    uint32_t seed = 7;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
        seed = seed * 1664525u + 1013904223u;
        // The top four bits give 0 to 15, so a push of 100 shifts a point by 0 to 1500, less than
        // the 10000 between points at 8 squares a side. Only x changes: the rim stays exactly at z
        // = kSide and the bottom at z = 0, which the tests below use to find them.
        p->x += int32_t(seed >> 28) * push;
    }
    mesh.PointsMoved();
}

// Counts the coordinates lying exactly on a side of the cube: one inside a face, two on an edge,
// three at a corner. (0, 80000, 30000) counts two and is on an edge. A point moved by a single
// unit is no longer recognised.
bool OnCubeEdge(const MStlPoint* p)
{
    const int32_t c[3] = {p->x, p->y, p->z};
    int outer = 0;
    for (int32_t v : c)
        outer += v == 0 || v == kSide;
    return outer >= 2;
}

// How far the points off the cube's edges lie from their face's plane, on average.
double MeanOffFace(MStlBase& mesh)
{
    double sum = 0;
    int n = 0;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
        if (OnCubeEdge(p))
            continue;
        const double c[3] = {double(p->x), double(p->y), double(p->z)};
        // The nearest of the six side planes is taken as the point's own face. This holds while
        // the points are pushed off by far less than their distance to the next face, here about
        // 1000 against 10000. If all points were on edges, the mean would divide by zero.
        double nearest = 1e18;
        for (double v : c)
            nearest = std::min({nearest, std::fabs(v), std::fabs(v - kSide)});
        sum += nearest, ++n;
    }
    return sum / n;
}

} // namespace

TEST(MeshSmoothing, AFeatureAngleKeepsACubesEdgesAndCornersWhileItsFacesFlatten)
{
    // 8 x 8 squares a face; the points inside each face pushed off it by up to 0.1 mm, so
    // neighbouring triangles there turn by a few degrees and the cube's edges by 90.
    MStlBase mesh;
    modellingtest::AddSquaredBox(mesh, kSide, 8, [](int, int, int) { return false; });
    uint32_t seed = 99;
    std::map<const MStlPoint*, V3> edges;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
        if (OnCubeEdge(p)) {
            edges[p] = Pos(p);
            continue;
        }
        seed = seed * 1664525u + 1013904223u;
        // The top eight bits give 0 to 255, hence -1020 to 1020 in steps of 8, evenly about zero
        // so that the face has bumps and dents alike.
        const int32_t off = int32_t(seed >> 24) * 8 - 1020;
        int32_t* c[3] = {&p->x, &p->y, &p->z};
        // A point inside a face has just one coordinate on a side, so only that one changes. The
        // signs differ so that a positive offset points outward on both sides: 0 becomes -off and
        // kSide becomes kSide + off.
        for (int32_t* v : c)
            if (*v == 0)
                *v -= off;
            else if (*v == kSide)
                *v += off;
    }
    mesh.PointsMoved();
    // Eight corners, and seven points inside each of the twelve edges, as eight squares have seven
    // divisions between them: 92 in all.
    ASSERT_EQ(edges.size(), 8u + 12u * 7u);
    const double volume = modellingtest::Volume(mesh), rough = MeanOffFace(mesh);

    MeshSmoothingParameters p;
    p.keepSharpEdges = true;
    // Lies between the few degrees of the bumps and the 90 of the cube's edges, so the bumps are
    // smoothed and the edges are kept.
    p.featureAngle = 30;
    p.avoidInvertedTriangles = true;
    EXPECT_EQ(SmoothMesh(mesh, p), MeshSmoothingResult::Smoothed);
    // Compared exactly: the points must be held, not moved and brought nearly back.
    for (const auto& [q, at] : edges)
        EXPECT_EQ(Pos(q), at);
    EXPECT_LT(MeanOffFace(mesh), rough * 0.5);
    EXPECT_NEAR(modellingtest::Volume(mesh), volume, volume * 0.002);
    EXPECT_EQ(modellingtest::BadEdges(mesh), 0);
    EXPECT_EQ(CrossingTriangles(mesh), 0);

    // Without the angle the corners round off.
    MeshSmoothingParameters plain;
    // Starts from the mesh just smoothed, whose edges are still in their first place.
    EXPECT_EQ(SmoothMesh(mesh, plain), MeshSmoothingResult::Smoothed);
    int moved = 0;
    for (const auto& [q, at] : edges)
        moved += Pos(q) != at;
    // There are only eight corners, so more than eight moved points means that points along the
    // edges have moved too.
    EXPECT_GT(moved, 8);
}

TEST(MeshSmoothing, CurvatureSmoothingLeavesTheTrianglesWhereTheyLieOnAFlatFace)
{
    // A cube whose face points are shifted within their faces: nothing sticks out, so
    // there is no curvature to smooth, only a layout that plain smoothing evens out.
    for (const bool curvature : {true, false}) {
        MStlBase mesh;
        modellingtest::AddSquaredBox(mesh, kSide, 8, [](int, int, int) { return false; });
        uint32_t seed = 5;
        for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
            if (OnCubeEdge(p))
                continue;
            seed = seed * 1664525u + 1013904223u;
            // Gives -2000 to 1825. Two neighbours 10000 apart thus stay at least 6175 apart and
            // keep their order, so no triangle in the face turns over.
            const int32_t off = int32_t(seed >> 24) * 15 - 2000;
            // Points on the two x faces slide along y, the others along x, so each stays in the
            // plane of its face.
            if (p->x != 0 && p->x != kSide)
                p->x += off;
            else
                p->y += off;
        }
        mesh.PointsMoved();
        const auto before = Positions(mesh);
        MeshSmoothingParameters p;
        p.keepSharpEdges = true;
        p.curvatureFlow = curvature;
        EXPECT_EQ(SmoothMesh(mesh, p), MeshSmoothingResult::Smoothed);
        const auto after = Positions(mesh);
        double largest = 0;
        for (size_t i = 0; i < before.size(); ++i)
            largest = std::max(largest, std::sqrt(DotProduct(after[i] - before[i], after[i] - before[i])));
        // One unit allows for rounding to whole coordinates. The plain run is the counterpart: its
        // large moves show that the layout was uneven, so the small ones of the curvature run mean
        // something.
        if (curvature)
            EXPECT_LE(largest, 1.0);
        else
            EXPECT_GT(largest, 500.0);
    }
}

TEST(MeshSmoothing, AnOpenPartKeepsTheVolumeItEnclosesWithItsHoleClosed)
{
    for (const bool slide : {false, true}) {
        MStlBase mesh;
        BuildRoughOpenBox(mesh, 8, 100);
        // Closed afterwards by a fan from the middle of its rim, as a user would fill it.
        const auto capped = [](MStlBase& m) {
            // An edge whose opposite direction is missing belongs to one triangle only and so lies
            // on the rim.
            std::vector<std::pair<MStlPoint*, MStlPoint*>> rim;
            const auto edges = modellingtest::DirectedEdges(m);
            for (const auto& [e, n] : edges)
                if (!edges.count({e.second, e.first}))
                    rim.push_back({const_cast<MStlPoint*>(e.first), const_cast<MStlPoint*>(e.second)});
            V3 centre{0, 0, 0};
            for (const auto& e : rim)
                centre = centre + Pos(e.first) * (1.0 / rim.size());
            MStlBase closed;
            std::map<const MStlPoint*, MStlPoint*> copy;
            // Copies a point on first use and returns the same copy afterwards, so triangles that
            // shared a point still share it. The cap goes into this copy, leaving the mesh under
            // test open.
            const auto at = [&](const MStlPoint* p) {
                auto& c = copy[p];
                if (!c)
                    c = closed.AddPoint(p->x, p->y, p->z);
                return c;
            };
            m.ForEachTriangle([&](MStlTriangle* t) { closed.AddTriangle(at(t->points[0]), at(t->points[1]), at(t->points[2])); });
            MStlPoint* apex = closed.AddPoint(int32_t(std::lround(centre.x)), int32_t(std::lround(centre.y)), int32_t(std::lround(centre.z)));
            // The rim edge is taken backwards, which supplies its missing opposite direction and
            // turns the cap the same way round as the rest.
            for (const auto& e : rim)
                closed.AddTriangle(at(e.second), at(e.first), apex);
            EXPECT_EQ(modellingtest::BadEdges(closed), 0);
            return modellingtest::Volume(closed);
        };
        const double volume = capped(mesh);
        MeshSmoothingParameters p;
        // When bad edges are not skipped, the rim points may move as well, and the volume has to
        // hold even so.
        p.skipBadEdges = !slide;
        EXPECT_EQ(SmoothMesh(mesh, p), MeshSmoothingResult::Smoothed);
        EXPECT_NEAR(capped(mesh), volume, volume * 0.0005) << slide;
        EXPECT_EQ(CrossingTriangles(mesh), 0) << slide;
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
        // The count is compared before it goes up: 0 stops at the first call, 10 lets ten calls
        // pass and stops at the eleventh.
        EXPECT_EQ(SmoothMesh(mesh, p, [&](double) { return calls++ < c.stopAfter; }), c.result) << c.what;
        // A cancelled run must put back each point exactly, even after it has done part of its
        // work.
        EXPECT_EQ(Positions(mesh), before) << c.what;
    }
    MStlBase empty;
    EXPECT_EQ(SmoothMesh(empty, {}), MeshSmoothingResult::Unchanged);
}

TEST(MeshSmoothing, OpenEdgesAndUnmarkedTrianglesHoldTheirPoints)
{
    const auto build = [](MStlBase& mesh) { BuildRoughOpenBox(mesh, 8, 100); };
    const auto onRim = [](const MStlPoint* p) { return p->z == 80000; };
    {
        MStlBase mesh;
        build(mesh);
        std::map<const MStlPoint*, V3> rim;
        for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
            if (onRim(p))
                rim[p] = Pos(p);
        // Four sides of eight squares each.
        ASSERT_EQ(rim.size(), 32u);
        const auto all = Positions(mesh);
        EXPECT_EQ(SmoothMesh(mesh, {}), MeshSmoothingResult::Smoothed);
        // Shows that the smoothing did something; otherwise the held rim below would prove
        // nothing.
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
        // Counts the points at exactly the rim's height, so a single point leaving it by one unit
        // shows.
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
        // Holds all points above the bottom and those on its edges at y = 0 and y = 80000. The
        // build shifted x, so the other two edges cannot be told by an exact x and are not listed.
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

TEST(MeshSmoothing, ThePointsEndTheSameOnAnyNumberOfThreads)
{
    // Large enough for the sums over points and triangles to be shared among the threads in
    // several blocks; 3 threads share them unevenly.
    const auto openBox = [](MStlBase& mesh) { BuildRoughOpenBox(mesh, 60, 10); };
    struct Case {
        const char* what;
        std::function<void(MStlBase&)> build;
        bool skipBadEdges, curvatureFlow;
    } cases[] = {
        {"closed", BuildFineNoisySphere, true, false},
        {"closed, along the normals", BuildFineNoisySphere, true, true},
        {"open, its rim sliding", openBox, false, false},
    };
    // The thread count outlives the test, so it is kept here and set back at the end.
    const int saved = omp_get_max_threads();
    for (const Case& c : cases) {
        std::vector<V3> first;
        // One thread comes first and gives the reference for the others. The mesh is built anew
        // for each count, as smoothing changes it.
        for (const int threads : {1, 3, 4}) {
            omp_set_num_threads(threads);
            MStlBase mesh;
            c.build(mesh);
            ASSERT_GT(mesh.CountTriangles(), 30000u) << c.what;
            MeshSmoothingParameters p;
            p.skipBadEdges = c.skipBadEdges;
            p.curvatureFlow = c.curvatureFlow;
            EXPECT_EQ(SmoothMesh(mesh, p), MeshSmoothingResult::Smoothed) << c.what;
            const std::vector<V3> at = Positions(mesh);
            if (first.empty())
                first = at;
            else
                EXPECT_TRUE(at == first) << c.what << ", " << threads << " threads";
        }
    }
    omp_set_num_threads(saved);
}
