/*
 * Runs planar and cylindrical projection of a texture on small meshes and checks the result, then
 * checks how textures are selected and removed. A projection test builds a patch or tube, gathers
 * its triangles, binds them to a new texture and hands mesh and texture to one job. Results come
 * back in two places: the job holds bounds, frame, seam and cylinder, while the texture receives
 * its type, bitmap size and corner coordinates. The mesh has to stay in scope for as long as its
 * triangles and textures are read.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/geometry/VectorMath.h"
#include "slicing/textures/TextureProjection.h"
#include "kernel/mesh/tests/MeshFixtures.h"

using fixtures::Triangles;

namespace {

constexpr double kPi = 3.141592653589793;

MStlTexture* TextureOn(MStlBase& mesh, const std::vector<MStlTriangle*>& tris)
{
    MStlTexture* texture = mesh.GetTextureFactory().CreateTexture();
    // The zeros only serve to bind each triangle to the texture; a projection has to replace them,
    // which the tests see by reading the coordinates back.
    const float zero[6] = {0, 0, 0, 0, 0, 0};
    for (MStlTriangle* t : tris)
        texture->AddTriangle(t, zero, true);
    return texture;
}

// An n x n grid of squares of side d from (x0, y0) at height z, facing +z or -z.
void AddPatch(MStlBase& mesh, int n, int32_t d, int32_t x0, int32_t y0, int32_t z, bool up = true)
{
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int32_t a[3] = {x0 + i * d, y0 + j * d, z}, b[3] = {x0 + (i + 1) * d, y0 + j * d, z};
            const int32_t c[3] = {x0 + (i + 1) * d, y0 + (j + 1) * d, z}, e[3] = {x0 + i * d, y0 + (j + 1) * d, z};
            // With d = 250, (b - a) x (c - a) is (250, 0, 0) x (250, 250, 0) = (0, 0, 62500), so
            // a, b, c faces +z. The other case swaps the last two corners of both triangles, which
            // reverses the normal.
            if (up) {
                mesh.AddTriangle(a, b, c);
                mesh.AddTriangle(a, c, e);
            } else {
                mesh.AddTriangle(a, c, b);
                mesh.AddTriangle(a, e, c);
            }
        }
}

// Projects the texture of the mesh, planar or cylindrical.
TextureProjection Project(MStlBase& mesh, MStlTexture* texture, bool planar)
{
    TextureProjection job;
    job.mesh = &mesh;
    job.texture = texture;
    if (planar)
        ProjectPlanar(job);
    else
        ProjectCylindrical(job);
    return job;
}

// The side of a tube around the z axis, radius and height in internal units.
void AddTube(MStlBase& mesh, double radius, double height, int segments, double from = -kPi, double span = 2 * kPi)
{
    fixtures::AddTube(mesh, {0, 0, 0}, {0, 0, 1}, radius, height, segments, from, span);
}

} // namespace

TEST(TextureProjection, PlanarPatchProjectsStraightDown)
{
    MStlBase mesh;
    AddPatch(mesh, 4, 250, 1000, -300, 77);
    const auto tris = Triangles(mesh);
    MStlTexture* texture = TextureOn(mesh, tris);
    // Set to the value the cylindrical projection leaves, so the 0 expected below can only come
    // from the planar one.
    texture->m_type = 1;
    const TextureProjection job = Project(mesh, texture, true);
    EXPECT_EQ(texture->m_type, 0);
    EXPECT_EQ(job.bounds[0], 1000);
    EXPECT_EQ(job.bounds[1], 2000);
    EXPECT_EQ(job.bounds[2], -300);
    EXPECT_EQ(job.bounds[3], 700);
    EXPECT_EQ(texture->m_bitmapSize[0], 1000);
    EXPECT_EQ(texture->m_bitmapSize[1], 1000);
    for (MStlTriangle* t : tris) {
        float uv[6];
        ASSERT_TRUE(texture->GetTriangleUV(uv, t, false));
        // The array holds three u values, then three v values, both counted from the lower bounds:
        // a corner at (1250, -50) has to give u = 250 and v = 250.
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(uv[k], t->points[k]->x - 1000, 1e-3);
            EXPECT_NEAR(uv[k + 3], t->points[k]->y + 300, 1e-3);
        }
    }
}

TEST(TextureProjection, PlanarNormalFollowsTheTriangles)
{
    // A tilted patch facing either way: the frame turns the triangles' own normal onto +z,
    // whichever sign the plane fit gave.
    for (bool up : {true, false}) {
        MStlBase mesh;
        AddPatch(mesh, 3, 400, 0, 0, 0, up);
        mesh.RotateAroundAxis(std::array<double, 3>{0, 0, 0}.data(), std::array<double, 3>{1, 1, 0}.data(), 40.0f);
        const auto tris = Triangles(mesh);
        MStlTexture* texture = TextureOn(mesh, tris);
        const TextureProjection job = Project(mesh, texture, true);
        MMPoint3d<double> n(tris[0]->normal[0], tris[0]->normal[1], tris[0]->normal[2]), mapped;
        job.frame.Transform(mapped, n, true);
        // For a unit normal, z = 1 leaves nothing for x and y, so this one value fixes the
        // direction; a frame with the opposite sign would give -1.
        EXPECT_NEAR(mapped.z, 1, 1e-5) << up;
        // Flat in the frame: every corner at one height.
        EXPECT_LE(job.bounds[5] - job.bounds[4], 2) << up;
    }
}

TEST(TextureProjection, TextureKeepsTheBitmapRatio)
{
    struct Case {
        float ratio;
        double width, height;
    };
    // The patch is 100 x 100. The longer bitmap side takes the full 100 and the other shrinks by
    // the ratio, so 2 gives 100 x 50 and 0.5 gives 50 x 100.
    for (const Case& c : {Case{2, 100, 50}, Case{0.5f, 50, 100}, Case{1, 100, 100}}) {
        MStlBase mesh;
        AddPatch(mesh, 1, 100, 0, 0, 0);
        MStlTexture* texture = TextureOn(mesh, Triangles(mesh));
        texture->GetImage().widthOverHeight = c.ratio;
        const TextureProjection job = Project(mesh, texture, true);
        EXPECT_EQ(texture->m_bitmapSize[0], c.width) << c.ratio;
        EXPECT_EQ(texture->m_bitmapSize[1], c.height) << c.ratio;
    }
}

TEST(TextureProjection, NothingWithoutMeshOrTriangles)
{
    MStlBase mesh;
    AddPatch(mesh, 1, 100, 0, 0, 0);
    MStlTexture* texture = mesh.GetTextureFactory().CreateTexture();
    // Neither projection writes 5 (planar leaves 0, cylindrical 1), so a call that should do
    // nothing but touches the type shows up. The first two calls lack a mesh, the next two have a
    // mesh but a texture without triangles.
    texture->m_type = 5;
    TextureProjection job;
    job.texture = texture;
    ProjectPlanar(job);
    ProjectCylindrical(job);
    job.mesh = &mesh;
    ProjectPlanar(job);
    ProjectCylindrical(job);
    EXPECT_EQ(texture->m_type, 5);
    EXPECT_EQ(job.bounds[0], 2147483647);
}

TEST(TextureProjection, ClosedCylinderHasNoSeamAndMendsItsStraddlingTriangles)
{
    const double radius = 50000;
    MStlBase mesh;
    AddTube(mesh, radius, 200000, 40);
    const auto tris = Triangles(mesh);
    MStlTexture* texture = TextureOn(mesh, tris);
    const TextureProjection job = Project(mesh, texture, false);
    EXPECT_EQ(texture->m_type, 1);
    EXPECT_EQ(job.seam, TextureProjection::kNoSeam);
    EXPECT_NEAR(job.cylinder.radius, radius, 2);
    const double circumference = 2 * kPi * radius;
    // The extent may be off by one of the 40 segments, about 7854 units of a circumference of
    // about 314159.
    EXPECT_NEAR(job.bounds[1] - job.bounds[0], circumference, circumference / 40 + 10);
    EXPECT_NEAR(job.bounds[3] - job.bounds[2], 200000, 2);
    for (MStlTriangle* t : tris) {
        float uv[6];
        ASSERT_TRUE(texture->GetTriangleUV(uv, t, false));
        // Only the u values matter here. A triangle with corners on both sides of the +-pi line
        // would span 39 of 40 segments, about 306305 units, if its corners were not brought to the
        // same side.
        const float lo = std::min({uv[0], uv[1], uv[2]}), hi = std::max({uv[0], uv[1], uv[2]});
        // One segment wide, never around the cylinder.
        EXPECT_LT(hi - lo, circumference / 40 + 10);
    }
}

TEST(TextureProjection, OpenCylinderIsCutAtItsGap)
{
    // Three quarters of a tube across the +-pi line: the gap is on the other side.
    const double radius = 30000;
    MStlBase mesh;
    // The wall runs from pi/4 to 7pi/4, which leaves a gap from -pi/4 to pi/4. Angles taken from
    // -pi to pi would spread these corners over the whole circumference, about 188496 units,
    // instead of the covered 141372.
    AddTube(mesh, radius, 50000, 30, kPi / 4, 1.5 * kPi);
    const auto tris = Triangles(mesh);
    MStlTexture* texture = TextureOn(mesh, tris);
    const TextureProjection job = Project(mesh, texture, false);
    ASSERT_NE(job.seam, TextureProjection::kNoSeam);
    // The unrolled width is the covered arc only.
    EXPECT_NEAR(job.bounds[1] - job.bounds[0], 1.5 * kPi * radius, 50);
    for (MStlTriangle* t : tris) {
        float uv[6];
        ASSERT_TRUE(texture->GetTriangleUV(uv, t, false));
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(uv[k], -1);
            EXPECT_LE(uv[k], 1.5 * kPi * radius + 50);
        }
    }
}

TEST(TextureProjection, RemoveAndSelectTextures)
{
    MStlBase mesh;
    AddPatch(mesh, 2, 100, 0, 0, 0);
    const auto tris = Triangles(mesh);
    MStlTexture* a = TextureOn(mesh, {tris[0], tris[1]});
    MStlTexture* empty1 = TextureOn(mesh, {});
    MStlTexture* b = TextureOn(mesh, {tris[2]});
    MStlTexture* empty2 = TextureOn(mesh, {});
    MStlTextureFactory& factory = mesh.GetTextureFactory();

    SelectTexture(mesh, b, true);
    for (MStlTexture* t : factory.GetTextures())
        EXPECT_EQ(t->IsSelected(), t == b);
    // Setting the flag directly leaves a and b selected together, so the next call shows that
    // deselecting b does not touch a.
    a->m_selected = true;
    SelectTexture(mesh, b, false);
    EXPECT_FALSE(b->IsSelected());
    EXPECT_TRUE(a->IsSelected());

    // A texture with triangles given: every empty one goes instead.
    EXPECT_TRUE(RemoveEmptyTextures(a, mesh));
    // The survivors keep their order of creation, and a stays because it has triangles, although
    // it was the argument.
    EXPECT_EQ(factory.GetTextures(), (std::vector<MStlTexture*>{a, b}));
    EXPECT_FALSE(RemoveEmptyTextures(nullptr, mesh));
    (void)empty1;
    (void)empty2;

    // Removal also has to take the texture out of the chains of its triangles, while the chain of
    // tris[2], which belongs to b, stays.
    RemoveTexture(a, mesh);
    EXPECT_EQ(factory.GetTextures(), (std::vector<MStlTexture*>{b}));
    EXPECT_EQ(factory.GetChain(tris[0]), nullptr);
    EXPECT_EQ(factory.GetChain(tris[1]), nullptr);
    EXPECT_NE(factory.GetChain(tris[2]), nullptr);
    RemoveTexture(nullptr, mesh);

    MStlTexture* c = TextureOn(mesh, {});
    EXPECT_TRUE(RemoveEmptyTextures(c, mesh));
    EXPECT_EQ(factory.GetTextures(), (std::vector<MStlTexture*>{b}));

    MStlBase bare;
    EXPECT_TRUE(RemoveEmptyTextures(nullptr, bare));
    // The call must not create a factory on a mesh that has none.
    EXPECT_EQ(bare.FindTextureFactory(), nullptr);
}
