// The clustered copy fast frames draw: about the asked number of triangles, none collapsed,
// the mesh's facing kept, unit normals, the mesh whole when it is small enough, and the
// container that fills its stream from it.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/mesh/core/MStlBase.h"
#include "render/mesh/ReducedTriangles.h"

namespace {

// Radius of the tube's centre circle and radius of the tube, so the surface reaches at most 280000
// from the axis and 80000 up or down.
constexpr double kRing = 200000, kTube = 80000;

// A torus of u x v quads, two triangles each, facing outwards.
void AddTorus(MStlBase& mesh, int u, int v)
{
    // The remainders wrap the last row and column onto the first, giving exactly the same integers
    // there, so the surface closes without a seam.
    auto at = [&](int i, int j, int32_t out[3]) {
        const double a = 2 * M_PI * (i % u) / u, b = 2 * M_PI * (j % v) / v;
        const double r = kRing + kTube * std::cos(b);
        out[0] = int32_t(std::lround(r * std::cos(a)));
        out[1] = int32_t(std::lround(r * std::sin(a)));
        out[2] = int32_t(std::lround(kTube * std::sin(b)));
    };
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < v; ++j) {
            int32_t p00[3], p10[3], p11[3], p01[3];
            at(i, j, p00);
            at(i + 1, j, p10);
            at(i + 1, j + 1, p11);
            at(i, j + 1, p01);
            // Both halves of the quad share the diagonal p00 to p11 and run the same way round,
            // which makes every facet face outwards.
            mesh.AddTriangle(p00, p10, p11);
            mesh.AddTriangle(p00, p11, p01);
        }
}

// Away from the tube's centre line at the point.
double Outwards(const IVVertexPN& v, const float n[3])
{
    // The nearest point of the centre circle lies in the same direction from the axis, kRing away.
    // The vector from there to the vertex is the outward direction, and a positive product with n
    // means n agrees: at (280000, 0, 0) it is (80000, 0, 0).
    const double x = v.position[0], y = v.position[1], ring = std::hypot(x, y);
    const double c[3] = {x - kRing * x / ring, y - kRing * y / ring, v.position[2]};
    return c[0] * n[0] + c[1] * n[1] + c[2] * n[2];
}

// Counts the triangle brackets and the vertices added, and ignores everything else, so the
// container can be checked without a device.
struct Counting : IIVVertexStream<IVVertexPN> {
    int brackets = 0;
    size_t vertices = 0;
    bool HasData() override { return false; }
    void Clear() override {}
    void Render() override {}
    void BeginTriangles() override { ++brackets; }
    void BeginLines() override {}
    void BeginPoints() override {}
    void End() override {}
    void AddTriangle(const IVVertexPN&, const IVVertexPN&, const IVVertexPN&) override { vertices += 3; }
    void AddLine(const IVVertexPN&, const IVVertexPN&) override {}
    void AddPoint(const IVVertexPN&) override {}
};

} // namespace

TEST(ReducedTriangles, AboutTheTargetNoneCollapsedFacingKeptNormalsUnit)
{
    MStlBase mesh;
    AddTorus(mesh, 160, 60); // 19 200 triangles
    constexpr uint32_t kTarget = 2000;
    for (const bool smooth : {false, true}) {
        const std::vector<IVVertexPN> corners = meshreduce::ClusterTriangles(mesh, kTarget, smooth);
        ASSERT_EQ(corners.size() % 3, 0u);
        const size_t triangles = corners.size() / 3;
        // Clustering cannot hit a number exactly, so 666 to 2200 triangles are accepted for a
        // target of 2000.
        EXPECT_GE(triangles, kTarget / 3) << smooth;
        EXPECT_LE(triangles, kTarget * 11 / 10) << smooth;
        size_t outwards = 0;
        for (size_t t = 0; t < triangles; ++t) {
            const IVVertexPN* c = &corners[t * 3];
            for (int k = 0; k < 3; ++k) {
                const IVVertexPN& a = c[k];
                // The remainder closes the loop, so the third corner is also compared with the
                // first.
                const IVVertexPN& b = c[(k + 1) % 3];
                EXPECT_FALSE(a.position[0] == b.position[0] && a.position[1] == b.position[1] &&
                             a.position[2] == b.position[2])
                    << "a collapsed triangle " << t;
                EXPECT_NEAR(std::hypot(a.normal[0], a.normal[1], a.normal[2]), 1.0, 1e-4);
                // Merged corners must stay within the torus' outer limits; the extra unit allows
                // for rounding.
                EXPECT_LE(std::hypot(a.position[0], a.position[1]), kRing + kTube + 1);
                EXPECT_LE(std::abs(a.position[2]), kTube + 1);
            }
            // The first corner's normal stands for the whole triangle, and the comparison adds 1
            // or 0.
            outwards += Outwards(c[0], c[0].normal) > 0;
        }
        // Coarse clusters may tilt a few triangles, so 95 in 100 suffice; multiplying both sides
        // avoids a rounded division.
        EXPECT_GE(outwards * 100, triangles * 95) << "the facing is the mesh's, smooth " << smooth;
    }
}

TEST(ReducedTriangles, SmallAndEmptyMeshes)
{
    MStlBase empty;
    EXPECT_TRUE(meshreduce::ClusterTriangles(empty, 100, false).empty());
    MStlBase mesh;
    // 10 x 6 quads are 120 triangles or 360 corners, so the first target below equals the mesh's
    // size exactly.
    AddTorus(mesh, 10, 6);
    // At or below the target, or without one: every triangle as it is.
    for (const uint32_t target : {120u, 500u, 0u}) {
        const std::vector<IVVertexPN> corners = meshreduce::ClusterTriangles(mesh, target, false);
        EXPECT_EQ(corners.size(), 360u) << target;
    }
}

TEST(ReducedTriangles, TheContainerFillsOneBracketOfTheCopy)
{
    MStlBase mesh;
    AddTorus(mesh, 80, 40);
    IVVertexContainerReducedTriangles container(&mesh, 1000);
    Counting stream;
    container.Fill(stream);
    EXPECT_EQ(stream.brackets, 1);
    EXPECT_EQ(stream.vertices, container.GetTriangleCount() * 3);
    EXPECT_GT(container.GetTriangleCount(), 0u);
    // The full mesh has 80 x 40 x 2 = 6400 triangles, so a smaller count proves that the container
    // reduced it.
    EXPECT_LT(container.GetTriangleCount(), 6400u);
    EXPECT_EQ(container.GetTarget(), 1000u);
    EXPECT_EQ(mesh.CountTriangles(), 6400u) << "the mesh is left as it was";
}
