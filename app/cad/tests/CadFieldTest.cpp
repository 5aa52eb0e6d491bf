#include <gtest/gtest.h>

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

} // namespace
