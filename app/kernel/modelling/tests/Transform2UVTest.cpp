/*
 * Checks the point mapping between a textured surface and a box frame: a place on the surface
 * becomes (u, v) in the frame, and the signed distance along the normal becomes the third
 * coordinate. Tests build a reference mesh with (u, v) values, set up a mapping context from it,
 * give an operator its frame and compare mapped points through Apply and ExpectNear. The context
 * has to outlive the operator's use of it, since the operator is handed only a pointer. The last
 * test goes through an owner object, which builds its context from a texture and can also bend a
 * whole mesh.
 */
#include <gtest/gtest.h>
#include <array>
#include <memory>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/modelling/texturing/MStlBaseOperator3DTransform2UV.h"
#include "kernel/modelling/texturing/MStlUVPointMapping.h"

namespace {

using HvnMesh::StlBase::Handle::StlConstHandle;

// A flat square 1000 units wide at z = 0 facing +z, textured with u = x / 1000, v = y / 1000.
struct TexturedSquare {
    // Declared before uv, which is built on a handle to this mesh; members are destroyed in
    // reverse order, so the mesh goes last.
    MStlBase mesh;
    std::unique_ptr<StlUVParameterization> uv;
    StlUVMappingContext context;
    // With false both the mesh and the parameterization stay empty, but the context is still set
    // up.
    explicit TexturedSquare(bool withTriangles)
    {
        uv = std::make_unique<StlUVParameterization>(StlConstHandle(&mesh));
        if (withTriangles) {
            // Counter-clockwise seen from above, which makes both triangles face +z.
            MStlPoint* p[4] = {mesh.AddPoint(0, 0, 0), mesh.AddPoint(1000, 0, 0), mesh.AddPoint(1000, 1000, 0),
                               mesh.AddPoint(0, 1000, 0)};
            for (auto& f : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
                MStlTriangle* t = mesh.AddTriangle(p[f[0]], p[f[1]], p[f[2]]);
                // Read back from the triangle's own points, so each corner's (u, v) follows the
                // order the mesh stored; the point (1000, 1000) gets (1, 1).
                double corners[3][2];
                for (int i = 0; i < 3; ++i) {
                    corners[i][0] = t->points[i]->x / 1000.0;
                    corners[i][1] = t->points[i]->y / 1000.0;
                }
                uv->SetTriangleUV(t, corners);
            }
        }
        context.SetDirection(std::make_unique<NormalDirection>());
        context.SetUp(*uv);
    }
};

MMPoint3dD Apply(MStlBaseOperator3DTransform2UV& m, const MMPoint3dD& p)
{
    const double in[3] = {p.x, p.y, p.z};
    double out[3];
    EXPECT_EQ(m.Map(out, in), out);
    return {out[0], out[1], out[2]};
}

void ExpectNear(const MMPoint3dD& a, const MMPoint3dD& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

TEST(Transform2UV, SurfaceToFrameGivesUVAndSignedDistance)
{
    TexturedSquare s(true);
    MStlBaseOperator3DTransform2UV m(&s.context);
    m.toBox = true;
    m.origin = {10, 20, 30};
    m.scaleU = m.scaleV = 100;
    m.scaleN = 0.5;
    struct Case {
        const char* name;
        MMPoint3dD in, out;
    };
    // With u = x / 1000 the first case gives 10 + 0.5 * 100 = 60 and 20 + 0.3 * 100 = 50. A height
    // of 40 adds 40 * 0.5 = 20 to 30. The last point is 500 away from (1000, 500), so it takes u =
    // 1, v = 0.5 and a distance of 500 * 0.5 = 250.
    const Case cases[] = {
        {"on the surface: distance 0", {500, 300, 0}, {60, 50, 30}},
        {"on the normal's side", {250, 750, 40}, {35, 95, 50}},
        {"behind the surface: negative", {250, 750, -40}, {35, 95, 10}},
        {"beyond the border: the nearest edge point", {1500, 500, 0}, {110, 70, 30 + 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(Apply(m, c.in), c.out);
    }
}

TEST(Transform2UV, FrameToSurfaceAndBackKeepsTheOffset)
{
    TexturedSquare s(true);
    MStlBaseOperator3DTransform2UV there(&s.context), back(&s.context);
    there.toBox = true;
    // Both directions need the same frame, here turned a quarter: u runs along +y and v along -x,
    // so (250, 750) lands at x = -5 - 750 = -755, y = 7 + 250 = 257.
    for (auto* m : {&there, &back}) {
        m->origin = {-5, 7, 0};
        m->axisU = {0, 1, 0};
        m->axisV = {-1, 0, 0};
        m->scaleU = m->scaleV = 1000;
    }
    for (const MMPoint3dD p : {MMPoint3dD{250, 750, 120}, MMPoint3dD{900, 100, -60}, MMPoint3dD{500, 500, 0}}) {
        const MMPoint3dD boxed = Apply(there, p);
        ExpectNear(Apply(back, boxed), p);
    }
}

TEST(Transform2UV, PassesPointsThroughWithoutTrianglesOrScale)
{
    TexturedSquare empty(false);
    TexturedSquare square(true);
    // Three separate reasons to leave a point alone, each in both directions: no triangle to map
    // onto, a zero scale along the normal, and no context.
    MStlBaseOperator3DTransform2UV onEmpty(&empty.context), noScale(&square.context), noContext(nullptr);
    noScale.scaleN = 0;
    const MMPoint3dD p{123, -45, 6};
    for (bool toBox : {true, false}) {
        for (auto* m : {&onEmpty, &noScale, &noContext}) {
            m->toBox = toBox;
            ExpectNear(Apply(*m, p), p);
        }
    }
}

// The UV tree counts a triangle without area in (u, v) as infinitely far: a reference whose
// only UV triangle is flat has nothing to map onto.
TEST(Transform2UV, AFlatUVTriangleIsNeverTheNearest)
{
    MStlBase mesh;
    MStlTriangle* t = mesh.AddTriangle(mesh.AddPoint(0, 0, 0), mesh.AddPoint(900, 0, 0), mesh.AddPoint(0, 600, 0));
    StlUVParameterization uv{StlConstHandle(&mesh)};
    // All corners share one (u, v), and the point tested below lies exactly there: by plain
    // distance it would be a perfect hit and be moved to the surface.
    const double corners[3][2] = {{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}};
    uv.SetTriangleUV(t, corners);
    StlUVMappingContext context;
    context.SetUp(uv);
    MStlBaseOperator3DTransform2UV m(&context);
    ExpectNear(Apply(m, {0.5, 0.5, 0}), {0.5, 0.5, 0});
}

// The owner builds the context from a texture of the reference mesh; a mesh laid out in
// the frame is bent onto the surface, here a flat one, so it keeps its place and offset.
TEST(Transform2UV, OwnerMapsThroughTheTexturesCoordinates)
{
    TexturedSquare reference(true);
    MStlTexture* texture = reference.mesh.GetTextureFactory().CreateTexture();
    MStlUVPointMapping owner;
    // The texture has no triangles yet, so the set-up fails and the mapping passes points through.
    EXPECT_FALSE(owner.SetUp(*texture));
    ExpectNear(Apply(owner.GetMapping(), {250, 750, 40}), {250, 750, 40});

    reference.mesh.ForEachTriangle([&](MStlTriangle* t) {
        // The texture takes three u values and then three v values, not pairs as SetTriangleUV
        // does: (0, 0), (1000, 0), (1000, 1000) become 0, 1, 1, 0, 0, 1.
        float uv[6];
        for (int i = 0; i < 3; ++i) {
            uv[i] = float(t->points[i]->x / 1000.0);
            uv[i + 3] = float(t->points[i]->y / 1000.0);
        }
        texture->AddTriangle(t, uv, true);
    });
    // A scale of 1000 undoes the division by 1000, so frame and mesh coordinates agree. It is set
    // before SetUp and has to survive it.
    owner.GetMapping().scaleU = owner.GetMapping().scaleV = 1000;
    ASSERT_TRUE(owner.SetUp(*texture));
    ExpectNear(Apply(owner.GetMapping(), {250, 750, 40}), {250, 750, 40});

    MStlBase laidOut;
    laidOut.AddTriangle(laidOut.AddPoint(100, 100, 50), laidOut.AddPoint(400, 100, 50), laidOut.AddPoint(100, 400, 50));
    ASSERT_TRUE(owner.Apply(laidOut, 10, 100));
    laidOut.ForEachTriangle([](MStlTriangle* t) {
        for (const MStlPoint* p : t->points)
            EXPECT_EQ(p->z, 50);
    });
    // The mesh the mapping was built from is refused as the one to bend.
    EXPECT_FALSE(owner.Apply(reference.mesh, 10, 100));
}

} // namespace
