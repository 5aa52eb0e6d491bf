// The textured triangle container on a recording back-end (its streams keep what they are
// given, its textures what they were created and uploaded with): which entries and passes
// exist, what each stream holds, when textures upload again; and one picture on Mesa.
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "GlTestSupport.h"
#include "KeepingStub.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "render/Texture.h"
#include "render/mesh/TexturedTriangles.h"

namespace {

using namespace keeping;

// Three triangles: one carrying texture A, one carrying texture B, one without any.
struct TexturedMesh {
    // The mesh comes first because the triangles and textures below are made through it; the
    // fixture keeps bare pointers and frees none of them.
    MStlBase mesh;
    MStlTriangle* t[3];
    MStlTexture* a;
    MStlTexture* b;
    TexturedMesh()
    {
        // The x of a triangle's first corner is 10 · i, so 0, 10 or 20 in a stream tells which
        // triangle was written there.
        for (int i = 0; i < 3; ++i)
            t[i] = mesh.AddTriangle(10 * i, 0, 0, 10 * i + 10, 0, 0, 10 * i, 10, 0);
        MStlTextureFactory& factory = mesh.GetTextureFactory();
        a = factory.CreateTexture();
        b = factory.CreateTexture();
        for (MStlTexture* texture : {a, b}) {
            // Three is deliberately not a power of two: the image fills 3 of 4 texels in each
            // direction of the padded texture, which gives the factor 0.75 in the coordinate
            // checks.
            texture->GetImage().Resize(3, 3);
            texture->GetImage().pixels.assign(9, 0xFFFF0000u);
        }
        // The three u values come first, then the three v values, so the corners are (0, 0), (1,
        // 0) and (0, 1).
        const float uv[6] = {0, 1, 0, 0, 0, 1};
        a->AddTriangle(t[0], uv, true);
        b->AddTriangle(t[1], uv, true);
    }
};

template <class V>
KeepingStream<V>* StreamOf(IVVertexContainer<V>* c)
{
    // The result is null for a missing container, for one without a stream and for a stream of
    // another type, so callers test the pointer before reading vertices.
    return c ? dynamic_cast<KeepingStream<V>*>(c->GetStream()) : nullptr;
}

TEST(TexturedTriangles, VisibleTexturesGetEntriesAndHiddenOnesDrawInPassOne)
{
    Rig rig;
    TexturedMesh m;
    m.b->m_visible = false;
    IVVertexContainerSTLDataTrianglesTextured container(&m.mesh);
    container.Draw(rig.render);
    ASSERT_EQ(container.GetEntryCount(), 1u);
    EXPECT_EQ(container.GetEntryTexture(0), m.a);
    // The log counts streams by vertex format: one with texture coordinates for A, and those
    // without for the two plain passes.
    EXPECT_EQ(rig.log.streamsMade[IVVertexPNT::kFvf], 1);
    EXPECT_EQ(rig.log.streamsMade[IVVertexPN::kFvf], 2) << "both untextured passes";
    const auto* pass0 = StreamOf(container.GetPlainPass(0));
    const auto* pass1 = StreamOf(container.GetPlainPass(1));
    ASSERT_TRUE(pass0 && pass1);
    ASSERT_EQ(pass0->vertices.size(), 3u);
    EXPECT_EQ(pass0->vertices[0].position[0], 20.f) << "the triangle without texture";
    ASSERT_EQ(pass1->vertices.size(), 3u);
    EXPECT_EQ(pass1->vertices[0].position[0], 10.f) << "the hidden texture's triangle";
    EXPECT_EQ(container.GetEntryUploads(0), 1);

    // Texture coordinates scaled into the part of the padded texture the image fills.
    const auto* textured = dynamic_cast<const KeepingStream<IVVertexPNT>*>(container.GetEntryStream(0));
    ASSERT_TRUE(textured);
    ASSERT_EQ(textured->vertices.size(), 3u);
    EXPECT_FLOAT_EQ(textured->vertices[0].texture[0], 0.f);
    // Corner 1 has u = 1, and 1 · 3/4 = 0.75; corner 2 has the same in v. Unscaled, the
    // coordinates would run into the padding.
    EXPECT_FLOAT_EQ(textured->vertices[1].texture[0], 0.75f);
    EXPECT_FLOAT_EQ(textured->vertices[2].texture[1], 0.75f);

    // Static: later draws neither upload nor fill again.
    container.Draw(rig.render);
    EXPECT_EQ(container.GetEntryUploads(0), 1);
    // The pointer was taken after the first draw, so this reading also relies on the static stream
    // staying in place over the second.
    EXPECT_EQ(textured->fills, 1);

    // Showing B (or hiding A) rebuilds every entry at the next draw.
    m.b->m_visible = true;
    container.Draw(rig.render);
    ASSERT_EQ(container.GetEntryCount(), 2u);
    EXPECT_EQ(container.GetEntryUploads(0), 1) << "a new entry";
    // One texture from the first draw and two from the rebuild: A is made again as well, which is
    // why its upload count starts over at 1.
    EXPECT_EQ(rig.log.texturesMade, 3);
    m.a->m_visible = false;
    m.b->m_visible = false;
    container.Draw(rig.render);
    EXPECT_EQ(container.GetEntryCount(), 0u);
    // Another texture hidden in place of one shown (same count) is still another set.
    m.a->m_visible = true;
    container.Draw(rig.render);
    ASSERT_EQ(container.GetEntryCount(), 1u);
    m.a->m_visible = false;
    m.b->m_visible = true;
    container.Draw(rig.render);
    ASSERT_EQ(container.GetEntryCount(), 1u);
    EXPECT_EQ(container.GetEntryTexture(0), m.b);
}

TEST(TexturedTriangles, UploadSettingsFollowTheTileFlag)
{
    Rig rig;
    // Each round builds its own mesh and container, so the flag is set before the first draw and
    // no earlier upload can be mistaken for the new one.
    for (bool tile : {true, false}) {
        SCOPED_TRACE(tile);
        TexturedMesh m;
        m.b->m_visible = false;
        m.a->m_tile = tile;
        IVVertexContainerSTLDataTrianglesTextured container(&m.mesh);
        container.Draw(rig.render);
        auto* texture = dynamic_cast<KeepingTexture*>(container.GetEntryTextureObject(0));
        ASSERT_TRUE(texture);
        // The image goes up at its own size, 3 · 3 = 9 texels; the padding shows only in the
        // scaled texture coordinates.
        EXPECT_EQ(texture->uploaded, 9);
        EXPECT_EQ(texture->GetWidth(), 3);
        EXPECT_TRUE(texture->GetFilter());
        const IVTextureUpload& u = texture->GetUpload();
        EXPECT_EQ(u.environment, 2);
        // The flag changes two settings together: a tiled texture has wrap 0 and a black border,
        // an untiled one wrap 2 and a white border.
        EXPECT_EQ(u.wrap, tile ? 0 : 2);
        EXPECT_EQ(u.cubeFace, -1);
        EXPECT_TRUE(u.replicateEdges);
        const float border = tile ? 0.f : 1.f;
        EXPECT_EQ(u.border[0], border);
        EXPECT_EQ(u.border[2], border);
        // The fourth border component stays 0 in both cases, even where the colour is white.
        EXPECT_EQ(u.border[3], 0.f);
    }
}

TEST(TexturedTriangles, DynamicUploadsAndFillsOnEveryDraw)
{
    Rig rig;
    TexturedMesh m;
    IVVertexContainerSTLDataTrianglesTextured container(&m.mesh);
    container.SetDynamic(true);
    for (int i = 0; i < 3; ++i)
        container.Draw(rig.render);
    // Three draws with two visible textures give 3 · 2 = 6, where a static container would have
    // stopped at 2.
    EXPECT_EQ(rig.log.texturesMade, 6) << "two textures, made again at each draw";
    EXPECT_EQ(container.GetEntryTextureObject(0), nullptr) << "let go after drawing";
}

TEST(TexturedTriangles, UncolouredTrianglesInColourMode)
{
    // As bytes, 0.25 becomes 64, 0.5 becomes 128 and 1 becomes 255. The negative alpha is not
    // clamped to 0 but comes out as an opaque 255.
    const float unset[4] = {0.25f, 0.5f, 1.f, -1.f};
    const struct {
        bool smooth, compact;
        // The textured triangle does not take the container's colour but a fixed one: 128, 0, 128
        // with flat shading on a mesh that is not compact, and grey 128 when either smooth shading
        // or compact storage is on.
        uint8_t textured[4];
    } cases[] = {
        {false, false, {128, 0, 128, 255}},
        {true, false, {128, 128, 128, 255}},
        {false, true, {128, 128, 128, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "smooth " << c.smooth << " compact " << c.compact);
        Rig rig;
        TexturedMesh m;
        m.b->m_visible = false;
        // The state changes after the fixture has filled the mesh and before the first draw, so
        // the streams are filled from compact storage.
        if (c.compact)
            m.mesh.GetHybrid().SetStorageState(MStlStorageState::Compact);
        IVVertexContainerSTLDataTrianglesTextured container(&m.mesh);
        container.SetSmooth(c.smooth);
        container.SetColour(true, unset);
        container.Draw(rig.render);
        ASSERT_EQ(container.GetEntryCount(), 1u);
        // Colour mode changes the vertex format of the entries to one with a colour, so a cast to
        // the format of the uncoloured tests would give null here.
        const auto* textured = dynamic_cast<const KeepingStream<IVVertexPNCT>*>(container.GetEntryStream(0));
        ASSERT_TRUE(textured);
        ASSERT_EQ(textured->vertices.size(), 3u);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(textured->vertices[0].colour[k], c.textured[k]) << k;
        // The plain triangles have coloured passes of their own in this mode. Pass 0 holds just
        // the third triangle, since the hidden texture's one goes to pass 1.
        const auto* plain = StreamOf(container.GetPlainColouredPass(0));
        ASSERT_TRUE(plain);
        ASSERT_EQ(plain->vertices.size(), 3u);
        const uint8_t own[4] = {64, 128, 255, 255};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(plain->vertices[0].colour[k], own[k]) << "the container's colour, " << k;
    }
}

TEST(TexturedTriangles, ColourChangesReleaseOnlyWhenSomethingDiffers)
{
    const float base[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    const float nan = std::nanf("");
    const struct {
        const char* what;
        // Flag and colour are compared separately: a change in either, down to the last component,
        // is enough to release.
        bool flag;
        float colour[4];
        bool released;
    } cases[] = {
        {"same", true, {0.5f, 0.25f, 1.0f, 1.0f}, false},
        {"flag only", false, {0.5f, 0.25f, 1.0f, 1.0f}, true},
        {"last component", true, {0.5f, 0.25f, 1.0f, 0.9f}, true},
        {"not a number", true, {0.5f, nan, 1.0f, 1.0f}, true},
    };
    Rig rig;
    TexturedMesh m;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IVVertexContainerSTLDataTrianglesTextured container(&m.mesh);
        container.SetColour(true, base);
        container.Draw(rig.render);
        ASSERT_EQ(container.GetEntryCount(), 2u);
        container.SetColour(c.flag, c.colour);
        // A release empties the entries at once and the next draw builds them again, so a count of
        // 0 right after SetColour means released.
        EXPECT_EQ(container.GetEntryCount() == 0, c.released);
        EXPECT_EQ(container.GetColourMode(), c.flag);
    }
    // A stored component that is not a number never equals itself.
    IVVertexContainerSTLDataTrianglesTextured container(&m.mesh);
    const float withNan[4] = {nan, 0, 0, 0};
    container.SetColour(false, withNan);
    container.Draw(rig.render);
    // The very same array is passed again, yet the entries go: the components are compared as
    // floats, and NaN differs from itself, where a comparison of bytes would find them equal. The
    // flag is false, so the colour counts even with colour mode off.
    container.SetColour(false, withNan);
    EXPECT_EQ(container.GetEntryCount(), 0u);
}

// On Mesa: a red-textured triangle shows red where it lies, the untextured one the material.
TEST(TexturedTriangles, DrawsItsTextureOnMesa)
{
    gltest::GlRig rig(kRenderOpenGLBufferObjects);
    ASSERT_NE(rig.render, nullptr);
    MStlBase mesh;
    MStlTriangle* t = mesh.AddTriangle(4, 4, 0, 4, 40, 0, 40, 4, 0); // facing the viewer
    MStlTexture* texture = mesh.GetTextureFactory().CreateTexture();
    texture->GetImage().Resize(2, 2);
    texture->GetImage().pixels.assign(4, 0xFFFF0000u); // 0xAARRGGBB red
    const float uv[6] = {0, 1, 0, 0, 0, 1};
    texture->AddTriangle(t, uv, true);
    IVVertexContainerSTLDataTrianglesTextured container(&mesh);
    // Setting the field alone is not enough; ApplyLightingSwitch has to follow it before the draw.
    // Unlit and with a white material, the texture's red should arrive undimmed.
    rig.render->lighting = false;
    rig.render->ApplyLightingSwitch();
    rig.render->SetMaterialColor(0xFFFFFFFFu);
    container.Draw(rig.render);
    // The long edge runs where x + y = 44, so (10, 10) lies well inside with a sum of 20 and (50,
    // 40) well outside, on the black background.
    const COLORREF inside = gltest::GlRig::Pixel(10, 10);
    EXPECT_GT(GetRValue(inside), 200);
    EXPECT_LT(GetGValue(inside), 60);
    EXPECT_EQ(gltest::GlRig::Pixel(50, 40), RGB(0, 0, 0));
}

} // namespace
