/*
 * Exercises textures on a mesh: the links between a texture and its triangles, the coordinates
 * stored in them, the mapping settings, and the border of the textured region. Textures come from
 * the mesh's factory, which owns them until they are deleted or the mesh goes. Coordinates are
 * passed either raw or through the texture's offset, scale, rotation and bitmap size, and must
 * come back the same way they went in. Changes to the triangle set also have to reach the
 * dependent state: the link counts per triangle and the traced border. The fixtures supply cubes
 * and flat grids, and the tests pick triangles by their position in the mesh's iteration order.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <set>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "MeshFixtures.h"

namespace {
// Lists the triangles in the order ForEachTriangle visits them, so the indices used in the tests
// depend on the order in which the fixtures add them. The list is a snapshot and does not follow
// later removals.
std::vector<MStlTriangle*> Triangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> tris;
    mesh.ForEachTriangle([&tris](MStlTriangle* t) { tris.push_back(t); });
    return tris;
}

// Raw coordinates that put each corner at (x, y) / period.
void PlanarUV(const MStlTriangle* t, float period, float uv[6])
{
    // The three u values come first and the three v values after them, so corner i sits at i and i
    // + 3. With period 500, a corner at x = 1000 gets u = 2.
    for (int i = 0; i < 3; ++i) {
        uv[i] = float(t->points[i]->x) / period;
        uv[i + 3] = float(t->points[i]->y) / period;
    }
}
} // namespace

TEST(MStlTexture, LinksPerTriangle)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    // Asking with Find must not create a factory, while Get creates it on the first call and
    // returns the same one afterwards.
    EXPECT_EQ(mesh.FindTextureFactory(), nullptr);
    MStlTextureFactory& factory = mesh.GetTextureFactory();
    EXPECT_EQ(&mesh.GetTextureFactory(), &factory);
    MStlTexture* a = factory.CreateTexture();
    MStlTexture* b = factory.CreateTexture();
    auto tris = Triangles(mesh);
    const float uv[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    a->AddTriangle(tris[0], uv, true);
    // A repeated add of the same triangle must not add a second link, so a ends up with two
    // triangles from three calls.
    a->AddTriangle(tris[0], uv, true);
    a->AddTriangle(tris[1], uv, true);
    b->AddTriangle(tris[1], uv, true);
    EXPECT_EQ(a->GetTriangleCount(), 2u);
    EXPECT_EQ(MStlTextureFactory::CountTexturesOfTriangle(tris[0]), 1u);
    EXPECT_EQ(MStlTextureFactory::CountTexturesOfTriangle(tris[1]), 2u);
    EXPECT_EQ(MStlTextureFactory::CountTexturesOfTriangle(tris[2]), 0u);
    // The triangles are listed in the order they were added.
    EXPECT_EQ(a->GetTriangles(), (std::vector<MStlTriangle*>{tris[0], tris[1]}));
    // Removing a triangle from the mesh unlinks it from every texture.
    mesh.RemoveTriangle(tris[1]);
    EXPECT_EQ(a->GetTriangleCount(), 1u);
    EXPECT_EQ(b->GetTriangleCount(), 0u);
    EXPECT_TRUE(b->GetTriangles().empty());
    EXPECT_EQ(a->GetTriangles(), (std::vector<MStlTriangle*>{tris[0]}));
    // Deleting a texture unlinks it.
    delete a;
    // The destructor takes the texture out of the factory's list too, so only b remains and the
    // factory will not delete a again.
    EXPECT_EQ(factory.GetTextures().size(), 1u);
    EXPECT_EQ(MStlTextureFactory::CountTexturesOfTriangle(tris[0]), 0u);
    b->AddTriangle(tris[2], uv, true);
    // The rest goes with the mesh (the leak checker watches the links).
}

TEST(MStlTexture, SecondAddKeepsOneLinkAndItsCoordinates)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlTexture* t = mesh.GetTextureFactory().CreateTexture();
    MStlTriangle* tri = Triangles(mesh)[0];
    const float first[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    // Values far from the first set, so the read below tells which of the two calls was kept.
    const float second[6] = {9, 9, 9, 9, 9, 9};
    t->AddTriangle(tri, first, true);
    t->AddTriangle(tri, second, true);
    EXPECT_EQ(t->GetTriangleCount(), 1u);
    EXPECT_EQ(MStlTextureFactory::CountTexturesOfTriangle(tri), 1u);
    float back[6];
    // To change the coordinates of a linked triangle, SetTriangleUV is needed; a second
    // AddTriangle is not enough.
    ASSERT_TRUE(t->GetTriangleUV(back, tri, true));
    EXPECT_FLOAT_EQ(back[0], 0.1f);
}

TEST(MStlTexture, CoordinatesRoundTripForAnyMapping)
{
    // One set of the settings that non-raw coordinates pass through on their way in and out.
    struct Mapping {
        float offset[2], scale[2], rotation, widthOverHeight;
        double bitmap[2];
    };
    // The first case is the plain mapping. The others bring in negative offsets and scales, a
    // rotation below zero, a quarter turn, and bitmap sizes that differ per axis, so an inverse
    // with its steps in the wrong order would not return the input.
    const Mapping cases[] = {
        {{0, 0}, {1, 1}, 0, 1, {10000, 10000}},
        {{0.25f, -0.5f}, {2, 0.5f}, 30, 1.5f, {10000, 10000}},
        {{-3, 7}, {-1.5f, 4}, -170, 0.25f, {2500, 40000}},
        {{100, 0.001f}, {0.01f, 0.02f}, 90, 3, {123.5, 77}},
    };
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlTriangle* tri = Triangles(mesh)[0];
    const float input[6] = {1000, 2000, 3000, -400, 500, 600};
    for (const Mapping& m : cases) {
        MStlTexture* t = mesh.GetTextureFactory().CreateTexture();
        t->m_offset[0] = m.offset[0];
        t->m_offset[1] = m.offset[1];
        t->m_scale[0] = m.scale[0];
        t->m_scale[1] = m.scale[1];
        // The angle goes through SetRotation, not straight into m_rotation, because the texture
        // also keeps m_rotationSin and m_rotationCos, which must agree with it.
        t->SetRotation(m.rotation);
        t->GetImage().widthOverHeight = m.widthOverHeight;
        t->m_bitmapSize[0] = m.bitmap[0];
        t->m_bitmapSize[1] = m.bitmap[1];
        for (bool raw : {false, true}) {
            t->AddTriangle(tri, input, raw);
            // On the second pass the triangle is already linked and AddTriangle keeps the old
            // coordinates, so this call is what stores the input for the raw case.
            ASSERT_TRUE(t->SetTriangleUV(input, tri, raw));
            float back[6];
            ASSERT_TRUE(t->GetTriangleUV(back, tri, raw));
            // The tolerance grows with the value because the coordinates are floats: 3000 may be
            // off by 0.31, 500 by 0.06.
            for (int i = 0; i < 6; ++i)
                EXPECT_NEAR(back[i], input[i], std::fabs(input[i]) * 1e-4 + 1e-2)
                    << "rotation " << m.rotation << " raw " << raw << " value " << i;
        }
        // This triangle was never added, so reading and writing both report failure instead of
        // making a link.
        MStlTriangle* other = Triangles(mesh)[1];
        float back[6];
        EXPECT_FALSE(t->GetTriangleUV(back, other, true));
        EXPECT_FALSE(t->SetTriangleUV(input, other, true));
        delete t;
    }
}

TEST(MStlTexture, ZeroRotationSkipsTheRotationStep)
{
    MStlBase mesh;
    MStlTexture* t = mesh.GetTextureFactory().CreateTexture();
    // Sine 1 and cosine 0 describe a quarter turn while the angle is not set. TransformUV has to
    // go by the angle, or u and v would change places here; the ratio of 2 would show up in the
    // result as well.
    t->m_rotationSin = 1;
    t->m_rotationCos = 0;
    t->GetImage().widthOverHeight = 2;
    float uv[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    t->TransformUV(uv);
    EXPECT_FLOAT_EQ(uv[0], 0.1f);
    EXPECT_FLOAT_EQ(uv[5], 0.6f);
}

TEST(MStlTexture, WrapModeShiftsNegativeU)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlTexture* t = mesh.GetTextureFactory().CreateTexture();
    MStlTriangle* tri = Triangles(mesh)[0];
    t->m_type = 1;
    EXPECT_TRUE(t->IsWrapMode());
    // All three u values are below zero, so the triangle moves by one whole period: -0.2 becomes
    // 0.8 and -0.5 becomes 0.5. The v values stay as they are.
    const float allNegative[6] = {-0.2f, -0.5f, -0.1f, 0.3f, 0.4f, 0.5f};
    t->AddTriangle(tri, allNegative, true);
    float back[6];
    ASSERT_TRUE(t->GetTriangleUV(back, tri, true));
    EXPECT_FLOAT_EQ(back[0], 0.8f);
    EXPECT_FLOAT_EQ(back[1], 0.5f);
    EXPECT_FLOAT_EQ(back[2], 0.9f);
    EXPECT_FLOAT_EQ(back[3], 0.3f);
    // One u is exactly 0, which does not count as negative, so nothing moves. Shifting only the
    // two negative corners would tear the triangle across the bitmap.
    const float oneNot[6] = {-0.2f, 0.0f, -0.1f, 0.3f, 0.4f, 0.5f};
    t->SetTriangleUV(oneNot, tri, true);
    ASSERT_TRUE(t->GetTriangleUV(back, tri, true));
    EXPECT_FLOAT_EQ(back[0], -0.2f);
}

TEST(MStlTexture, RemovingTheLastTriangleLeavesValidEmptyArrays)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlTexture* t = mesh.GetTextureFactory().CreateTexture();
    MStlTriangle* tri = Triangles(mesh)[0];
    // The coordinates do not matter in this test, only the link does.
    const float uv[6] = {};
    t->AddTriangle(tri, uv, true);
    t->RemoveTriangle(tri);
    t->RemoveTriangle(tri); // nothing left to remove
    EXPECT_EQ(t->GetTriangleCount(), 0u);
    // An empty list is still a valid state, so reading it after the last removal gives an empty
    // result.
    EXPECT_TRUE(t->AreTrianglesValid());
    EXPECT_TRUE(t->GetTriangles().empty());
    EXPECT_FALSE(t->IsAppliedTo(tri));
}

TEST(MStlTexture, SetScale)
{
    MStlBase mesh;
    MStlTexture* t = mesh.GetTextureFactory().CreateTexture();
    // The first argument is the axis and the second the scale. A scale of 0 is stored as 1, which
    // keeps the bitmap size at a finite 10000.
    t->SetScale(0, 0);
    EXPECT_EQ(t->m_scale[0], 1.0f);
    EXPECT_EQ(t->m_bitmapSize[0], 10000.0);
    // The bitmap size is 10000 divided by the scale: 10000 / 2 = 5000 on axis 0. Axis 1 keeps its
    // own size.
    t->SetScale(0, 2);
    EXPECT_EQ(t->m_scale[0], 2.0f);
    EXPECT_EQ(t->m_bitmapSize[0], 5000.0);
    EXPECT_EQ(t->m_bitmapSize[1], 10000.0);
    t->SetScale(1, 0.5f);
    EXPECT_EQ(t->m_bitmapSize[1], 20000.0);
}

TEST(MStlTexture, AutoScaleMatchesMeshAreaToTextureArea)
{
    MStlBase mesh;
    fixtures::AddGrid(mesh, 3, 1000);
    MStlTexture* t = mesh.GetTextureFactory().CreateTexture();
    // One bitmap period every 500 units.
    for (MStlTriangle* tri : Triangles(mesh)) {
        // A half square with legs of 1000 has a mesh area of 500000. Its texture legs are 2 long,
        // which makes a texture area of 2. The ratio is 250000, and its square root is the
        // expected 500.
        float uv[6];
        PlanarUV(tri, 500, uv);
        t->AddTriangle(tri, uv, true);
    }
    t->AutoScale();
    EXPECT_NEAR(t->m_bitmapSize[0], 500, 1e-3);
    EXPECT_NEAR(t->m_bitmapSize[1], 500, 1e-3);
}

TEST(MStlTexture, AutoScaleWithoutTextureAreaKeepsTheMillimetreSizes)
{
    MStlBase mesh;
    fixtures::AddGrid(mesh, 1, 1000);
    MStlTexture* empty = mesh.GetTextureFactory().CreateTexture();
    empty->GetImage().widthOverHeight = 2;
    // A leftover size that AutoScale has to overwrite even when it has no triangles to measure.
    empty->m_bitmapSize[0] = empty->m_bitmapSize[1] = 7;
    empty->AutoScale();
    // The width falls back to 10000, and the height follows from the picture's ratio: 10000 / 2 =
    // 5000.
    EXPECT_EQ(empty->m_bitmapSize[0], 10000.0);
    EXPECT_EQ(empty->m_bitmapSize[1], 5000.0);
    // Every corner at one texture point: no texture area either.
    MStlTexture* flat = mesh.GetTextureFactory().CreateTexture();
    const float same[6] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    for (MStlTriangle* tri : Triangles(mesh))
        flat->AddTriangle(tri, same, true);
    flat->AutoScale();
    EXPECT_EQ(flat->m_bitmapSize[0], 10000.0);
    // With a texture area of zero, a plain division of the areas would give infinity or NaN, which
    // must not reach the stored size.
    EXPECT_TRUE(std::isfinite(flat->m_bitmapSize[1]));
}

TEST(MStlTexture, CopyFromTakesSettingsNotTrianglesOrState)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    auto tris = Triangles(mesh);
    MStlTextureFactory& f = mesh.GetTextureFactory();
    MStlTexture* s = f.CreateTexture();
    // The settings are given values unlike those of a new texture, so one that CopyFrom leaves out
    // shows up in the comparisons below.
    s->m_name = L"Logo";
    s->m_offset[0] = 0.5f;
    s->m_scale[1] = 3;
    s->SetRotation(45);
    s->m_type = 1;
    s->m_tile = false;
    s->m_keepHeight = false;
    s->m_visible = false;
    s->m_selected = true;
    s->m_bitmapSize[0] = 1234;
    s->GetImage().Resize(2, 1);
    s->GetImage().pixels = {0xFF112233u, 0xFF445566u};
    s->GetDisplacementParameters().dispBlack = 77;
    s->GetLabelParameters().font = L"Sans";
    const float uv[6] = {};
    s->AddTriangle(tris[0], uv, true);

    MStlTexture* d = f.CreateTexture();
    // The target has a triangle of its own before the copy, to show that CopyFrom neither drops it
    // nor brings in the source's.
    d->AddTriangle(tris[1], uv, true);
    d->CopyFrom(*s);
    EXPECT_EQ(d->m_name, L"Logo");
    EXPECT_EQ(d->m_offset[0], 0.5f);
    EXPECT_EQ(d->m_scale[1], 3.0f);
    EXPECT_EQ(d->m_rotation, 45.0f);
    // The sine has to travel with the angle, or the copy would report 45 degrees and map with
    // another rotation.
    EXPECT_EQ(d->m_rotationSin, s->m_rotationSin);
    EXPECT_EQ(d->m_type, 1);
    EXPECT_FALSE(d->m_tile);
    EXPECT_FALSE(d->m_keepHeight);
    EXPECT_EQ(d->m_bitmapSize[0], 1234.0);
    EXPECT_EQ(d->GetImage().width, 2);
    EXPECT_EQ(d->GetImage().pixels, s->GetImage().pixels);
    EXPECT_EQ(d->GetImage().widthOverHeight, 2.0f);
    // The target had no parameter blocks before, so CopyFrom has to create them. Find is used here
    // because Get would make a block itself and hide a missing copy.
    ASSERT_NE(d->FindDisplacementParameters(), nullptr);
    EXPECT_EQ(d->FindDisplacementParameters()->dispBlack, 77);
    ASSERT_NE(d->FindLabelParameters(), nullptr);
    EXPECT_EQ(d->FindLabelParameters()->font, L"Sans");
    // Not copied: visibility, selection, triangles.
    EXPECT_TRUE(d->m_visible);
    EXPECT_FALSE(d->m_selected);
    EXPECT_TRUE(d->IsAppliedTo(tris[1]));
    EXPECT_FALSE(d->IsAppliedTo(tris[0]));
    EXPECT_EQ(d->GetTriangleCount(), 1u);
}

TEST(MStlTexture, ParameterBlocksAppearOnFirstUse)
{
    MStlBase mesh;
    MStlTexture* t = mesh.GetTextureFactory().CreateTexture();
    // Find gives null until the block exists, which lets a caller ask about it without creating
    // it.
    EXPECT_EQ(t->FindLabelParameters(), nullptr);
    EXPECT_EQ(t->FindDisplacementParameters(), nullptr);
    EXPECT_EQ(t->GetLabelParameters().maxEdge, 1000);
    // The Get call one line earlier made the block. Later calls must return that same one, so a
    // reference held by a caller keeps pointing at the live settings.
    EXPECT_EQ(&t->GetLabelParameters(), t->FindLabelParameters());
    EXPECT_EQ(t->GetDisplacementParameters().maxError, 500);
    EXPECT_EQ(t->GetRegisteredID(), 0u);
}

TEST(MStlTexture, ByIndexVariantsAndRangeChecks)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlTexture* t = mesh.GetTextureFactory().CreateTexture();
    const float uv[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    t->AddTriangleByIndex(3, uv);
    t->AddTriangleByIndex(3, uv);
    t->AddTriangleByIndex(0xFFFFFFF0u, uv); // outside the mask: refused
    EXPECT_EQ(t->GetTriangleCount(), 1u);
    EXPECT_TRUE(t->IsAppliedToIndex(3));
    EXPECT_FALSE(t->IsAppliedToIndex(0xFFFFFFF0u));
    float back[6];
    ASSERT_TRUE(t->GetTriangleUVByIndex(3, back));
    EXPECT_FLOAT_EQ(back[5], 0.6f);
    // Index 4 was never added. A missing link and an index out of range are both reported as
    // false.
    EXPECT_FALSE(t->GetTriangleUVByIndex(4, back));
    EXPECT_FALSE(t->SetTriangleUVByIndex(0xFFFFFFF0u, uv));
    // Removing an index out of range does nothing, and the link of triangle 3 is still there for
    // the next call.
    t->RemoveTriangleByIndex(0xFFFFFFF0u);
    t->RemoveTriangleByIndex(3);
    EXPECT_EQ(t->GetTriangleCount(), 0u);
    EXPECT_TRUE(t->GetTriangleIndices().empty());
}

TEST(MStlTexture, InterpolateAtPointsOfTheTriangle)
{
    MStlBase mesh;
    const int32_t a[3] = {0, 0, 0}, b[3] = {1000, 0, 500}, c[3] = {0, 1000, 0};
    MStlTriangle* tri = mesh.AddTriangle(a, b, c);
    ASSERT_NE(tri, nullptr);
    MStlTextureCoordinatesEx link;
    // With these values u is the weight of corner b and v is twice the weight of corner c, so the
    // results can be read as barycentric weights.
    link.u[0] = 0, link.u[1] = 1, link.u[2] = 0;
    link.v[0] = 0, link.v[1] = 0, link.v[2] = 2;
    // Start values outside the expected results, so a call that writes nothing cannot pass.
    float u = -1, v = -1;
    const float corner1[3] = {1000, 0, 500};
    ASSERT_TRUE(InterpolateTriangleUV(u, v, tri, &link, corner1));
    EXPECT_NEAR(u, 1, 1e-5);
    EXPECT_NEAR(v, 0, 1e-5);
    // A point off the plane is projected onto it first: the centroid moved 100 units
    // along the unit normal (-1, 0, 2) / sqrt(5).
    const float off = 100.0f / std::sqrt(5.0f);
    const float centre[3] = {1000.0f / 3 - off, 1000.0f / 3, 500.0f / 3 + 2 * off};
    ASSERT_TRUE(InterpolateTriangleUV(u, v, tri, &link, centre));
    // At the centroid the three weights are 1/3, so u is 1/3 and v is 2 * 1/3.
    EXPECT_NEAR(u, 1.0 / 3, 1e-5);
    EXPECT_NEAR(v, 2.0 / 3, 1e-5);
}

TEST(MStlTexture, DerivedTriangleGetsBarycentricCoordinates)
{
    MStlBase mesh;
    const int32_t a[3] = {0, 0, 0}, b[3] = {1000, 0, 0}, c[3] = {0, 1000, 0};
    // The midpoints of the sides a-b and a-c. The part's corner 1 lies halfway to b and gets u =
    // 0.5, and its corner 2 lies halfway to c and gets v = 0.5.
    const int32_t m[3] = {500, 0, 0}, n[3] = {0, 500, 0};
    MStlTriangle* source = mesh.AddTriangle(a, b, c);
    MStlTriangle* part = mesh.AddTriangle(a, m, n);
    MStlTextureCoordinatesEx from, to;
    from.u[0] = 0, from.u[1] = 1, from.u[2] = 0;
    from.v[0] = 0, from.v[1] = 0, from.v[2] = 1;
    InterpolateDerivedTriangleUV(&to, source, part, &from);
    EXPECT_NEAR(to.u[0], 0, 1e-6);
    EXPECT_NEAR(to.u[1], 0.5, 1e-6);
    EXPECT_NEAR(to.v[1], 0, 1e-6);
    EXPECT_NEAR(to.u[2], 0, 1e-6);
    EXPECT_NEAR(to.v[2], 0.5, 1e-6);
}

TEST(MStlTexture, BorderOfTheTexturedRegion)
{
    MStlBase mesh;
    fixtures::AddGrid(mesh, 3, 10);
    MStlTexture* t = mesh.GetTextureFactory().CreateTexture();
    // Without triangles the border is an object with no contours, not null, so callers can read
    // its count directly.
    EXPECT_EQ(t->GetBorder()->GetCount(), 0); // nothing textured
    const float uv[6] = {};
    // The middle square (two triangles) and a triangle of the corner square (20, 0):
    // two separate regions.
    auto tris = Triangles(mesh);
    // The grid lists two triangles per square, row by row, so 8 and 9 belong to the fifth square,
    // the middle one, and 4 to the third.
    t->AddTriangle(tris[8], uv, true);
    t->AddTriangle(tris[9], uv, true);
    t->AddTriangle(tris[4], uv, true);
    MStlSurfaceBorder* border = t->GetBorder();
    ASSERT_NE(border, nullptr);
    EXPECT_TRUE(t->IsBorderValid());
    ASSERT_EQ(border->GetCount(), 2);
    // The order of the contours is not part of the rule, so their sizes are compared as a sorted
    // collection.
    std::multiset<int32_t> counts;
    for (MStlSurfaceBorderContour* c = border->GetFirst(); c; c = c->next) {
        EXPECT_TRUE(c->IsClosed());
        counts.insert(c->GetCount());
    }
    // The middle square has four border edges, because the diagonal between its two triangles lies
    // inside the region. The single triangle has three.
    EXPECT_EQ(counts, (std::multiset<int32_t>{3, 4}));
    // Any change of the texture's triangles makes it stale; the next read traces again.
    t->RemoveTriangle(tris[4]);
    // RemoveTriangle only marks the border as stale. The tracing waits for the next GetBorder, so
    // the validity has to be checked before that call.
    EXPECT_FALSE(t->IsBorderValid());
    EXPECT_EQ(t->GetBorder()->GetCount(), 1);
    EXPECT_EQ(t->GetBorder()->GetFirst()->GetCount(), 4);
}
