#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "cad/field/MCADUVField.h"
#include "cad/tests/CadLoopTestSupport.h"
#include "cad/tests/CadTestSurfaces.h"
#include "kernel/mesh/core/MStlBase.h"

namespace {

int CadFieldMeshTriangles(MStlBase& mesh)
{
    int n = 0;
    mesh.ForEachTriangle([&n](MStlTriangle*) { ++n; });
    return n;
}

TEST(CadField, FieldPointsShareAPositionAndRoundTheirMeshPoint)
{
    MStlBase mesh;
    MCADUVField field(nullptr, &mesh);
    struct Case {
        MCADUV uv;
        MMPoint3d<double> at;
        int32_t x; // the mesh point's x, or the point refused
        bool made;
    };
    const Case cases[] = {
        {{0, 0}, {2.5, 0, 0}, 3, true},
        {{1, 0}, {-2.5, 0, 0}, -3, true},
        {{2, 0}, {2.4999, 0, 0}, 2, true},
        {{3, 0}, {2147483647.0, 0, 0}, 2147483647, true},
        {{4, 0}, {2147483648.0, 0, 0}, 0, false},
        {{5, 0}, {0, -3e9, 0}, 0, false},
        {{6, 0}, {0, 0, std::nan("")}, 0, false},
    };
    for (const Case& c : cases) {
        const uint32_t p = field.CreateFieldPoint(c.uv, c.at);
        EXPECT_EQ(p != MCADUVField::kNoPoint, c.made) << c.uv.x;
        if (c.made)
            EXPECT_EQ(field.GetMeshPoint(p)->x, c.x) << c.uv.x;
    }
    const uint32_t a = field.CreateFieldPoint({0.5, 0.5}, {1, 2, 3});
    EXPECT_EQ(field.CreateFieldPoint({0.5, 0.5}, {1, 2, 3}), a);
    EXPECT_EQ(field.GetPointUV(a), MCADUV(0.5, 0.5));
    EXPECT_EQ(field.AddTriangle(a, a, 0), MCADUVField::kNoPoint);
    EXPECT_EQ(field.AddTriangle(a, 0, 1000), MCADUVField::kNoPoint);
}

TEST(CadField, MeshPointsOfEvaluatedPointsAreTruncated)
{
    // A plane z = 0 moved by (0.75, -0.75, 0): evaluation places the point, the mesh point
    // truncates toward zero.
    MStlBase mesh;
    AHandle<MCADUVSurface> plane(new cadtest::PlaneSurface());
    AHandle<MCADFace> face = cadtest::NewCadFaceOn(plane.Get());
    face->Translate({0.75, -0.75, 0});
    MCADUVField field(face.Get(), &mesh);
    const uint32_t p = field.CreateFieldPoint({2, 3}, {0, 0, 0});
    MMPoint3d<double> at;
    field.EvaluatePoint(at, {2, 3});
    EXPECT_EQ(at, (MMPoint3d<double>{2.75, 2.25, 0}));
    EXPECT_TRUE(field.CreateMeshPoints());
    EXPECT_EQ(field.GetMeshPoint(p)->x, 2);
    EXPECT_EQ(field.GetMeshPoint(p)->y, 2);
    // Placed: the 3D position is moved first, then rounded.
    const uint32_t q = field.CreateFieldPointPlaced({4, 4}, {1, 1, 0});
    EXPECT_EQ(field.GetMeshPoint(q)->x, 2);
    EXPECT_EQ(field.GetMeshPoint(q)->y, 0);
}

TEST(CadField, TrianglesOnTheSameMeshPointsAreWrittenOnce)
{
    struct Case {
        const char* name;
        std::vector<MMPoint3d<double>> at; // of the field points 0..3
        int written;
    };
    // Field triangles (0, 1, 2) and (0, 3, 2).
    const Case cases[] = {
        {"distinct", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, 2},
        {"same mesh points", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10, 0, 0}}, 1},
        {"collapsed in 3D", {{0, 0, 0}, {0, 0, 0}, {10, 10, 0}, {0, 10, 0}}, 1},
    };
    for (const Case& c : cases) {
        MStlBase mesh;
        MStlSurface* surface = mesh.GetSurfaceList().AddSurface();
        MCADUVField field(nullptr, &mesh);
        const MCADUV uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        std::vector<uint32_t> ids;
        for (int i = 0; i < 4; ++i)
            ids.push_back(field.CreateFieldPoint(uv[i], c.at[size_t(i)]));
        field.AddTriangle(ids[0], ids[1], ids[2]);
        field.AddTriangle(ids[0], ids[3], ids[2]);
        EXPECT_EQ(field.WriteTriangles(surface), 2) << c.name;
        EXPECT_EQ(CadFieldMeshTriangles(mesh), c.written) << c.name;
    }
}

// The unit square as two triangles (0, 1, 2) and (0, 2, 3), 3D = 1000 x UV.
void CadFieldSquare(MCADUVField& field)
{
    const MCADUV uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const MCADUV& p : uv)
        field.CreateFieldPoint(p, {p.x * 1000, p.y * 1000, 0});
    field.AddTriangle(0, 1, 2);
    field.AddTriangle(0, 2, 3);
}

double CadFieldArea(const MCADUVField& field)
{
    double area = 0;
    for (const M2dFieldTriangle& t : field.GetField().Triangles()) {
        if (t.IsRemoved())
            continue;
        const MCADUV a = field.GetPointUV(t.corners[0]), b = field.GetPointUV(t.corners[1]),
                     c = field.GetPointUV(t.corners[2]);
        area += ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
    }
    return area;
}

TEST(CadField, PointsAreLocatedAndInserted)
{
    struct Case {
        const char* name;
        MCADUV uv;
        bool located;
        char kind;          // 'v' a vertex, 'e' an edge, 'i' inside
        uint32_t points;    // afterwards
        uint32_t triangles; // afterwards
        MCADUV placed;      // of the resulting field point
    };
    const Case cases[] = {
        {"on a vertex", {1, 1}, true, 'v', 4, 2, {1, 1}},
        {"within the vertex tolerance", {1 - 1e-7, 1}, true, 'v', 4, 2, {1, 1}},
        {"on the inner edge", {0.5, 0.5}, true, 'e', 5, 4, {0.5, 0.5}},
        {"near a border edge", {0.5, 1e-9}, true, 'e', 5, 3, {0.5, 0}},
        {"inside", {0.3, 0.6}, true, 'i', 5, 4, {0.3, 0.6}},
        {"just outside", {0.5, -1e-4}, true, 'e', 5, 3, {0.5, 0}},
        {"beyond 2^-13", {0.5, -2e-4}, false, ' ', 4, 2, {0, 0}},
    };
    for (const Case& c : cases) {
        MStlBase mesh;
        MCADUVField field(nullptr, &mesh);
        CadFieldSquare(field);
        int position = 0;
        uint32_t triangle = MCADUVField::kNoPoint;
        const MMPoint3d<double> at{c.uv.x * 1000, c.uv.y * 1000, 0};
        ASSERT_EQ(field.LocatePoint(position, triangle, c.uv, at, 0.05, 2e-05), c.located) << c.name;
        if (c.located) {
            const char kind = position < 8 ? 'v' : (position < 64 ? 'e' : 'i');
            EXPECT_EQ(kind, c.kind) << c.name;
            const uint32_t p = field.InsertPoint(triangle, c.uv, at, position);
            ASSERT_NE(p, MCADUVField::kNoPoint) << c.name;
            EXPECT_EQ(field.GetPointUV(p), c.placed) << c.name;
            EXPECT_NE(triangle, MCADUVField::kNoPoint) << c.name;
        }
        EXPECT_EQ(field.GetField().GetPointCount(), c.points) << c.name;
        EXPECT_EQ(field.GetField().GetTriangleCount(), c.triangles) << c.name;
        // Still the square, every triangle counter-clockwise.
        EXPECT_NEAR(CadFieldArea(field), 1.0, 1e-12) << c.name;
        for (const M2dFieldTriangle& t : field.GetField().Triangles())
            if (!t.IsRemoved()) {
                const MCADUV a = field.GetPointUV(t.corners[0]), b = field.GetPointUV(t.corners[1]),
                             q = field.GetPointUV(t.corners[2]);
                EXPECT_GT((b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x), 0.0) << c.name;
            }
    }
}

TEST(CadField, LocationWalksFromAnyTriangle)
{
    // A grid of 8 x 8 cells; every point found from every start, each time inside a
    // triangle that holds it.
    MStlBase mesh;
    MCADUVField field(nullptr, &mesh);
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j)
            field.CreateFieldPoint({i / 8.0, j / 8.0}, {i * 100.0, j * 100.0, 0});
    const auto id = [](int i, int j) { return uint32_t(i * 9 + j); };
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            field.AddTriangle(id(i, j), id(i + 1, j), id(i + 1, j + 1));
            field.AddTriangle(id(i, j), id(i + 1, j + 1), id(i, j + 1));
        }
    const MCADUV targets[] = {{0.01, 0.02}, {0.99, 0.97}, {0.51, 0.33}, {0.2, 0.9}};
    for (uint32_t start : {0u, 64u, 127u})
        for (const MCADUV& p : targets) {
            int position = 0;
            uint32_t triangle = start;
            ASSERT_TRUE(field.LocatePoint(position, triangle, p, {0, 0, 0}, 0.05, 2e-05));
            EXPECT_EQ(position, 64);
            const M2dFieldTriangle& t = field.GetField().Triangle(triangle);
            double minX = 1, maxX = 0, minY = 1, maxY = 0;
            for (uint32_t k : t.corners) {
                const MCADUV q = field.GetPointUV(k);
                minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
                minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
            }
            EXPECT_TRUE(minX <= p.x && p.x <= maxX && minY <= p.y && p.y <= maxY);
        }
}

} // namespace
