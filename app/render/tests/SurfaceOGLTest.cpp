// OpenGL surfaces, textures and buffer objects on Mesa: pictures presented into memory
// contexts and windows, depth read back, padded and cube textures, the sequential index
// buffer and static buffers, names released with and without a view, and the state brackets.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cfloat>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "GlTestSupport.h"
#include "SoftTestSupport.h"
#include "render/gl/BufferObjectsOGL.h"
#include "render/gl/DrawStateOGL.h"
#include "render/gl/SurfaceOGL.h"
#include "render/gl/TextureOGL.h"

namespace {

using gltest::GlRig;
using gltest::kH;
using gltest::kW;

constexpr uint32_t kRedDib = 0x00FF0000u, kBlueDib = 0x000000FFu; // DIB order: blue in the low byte

// A red block in the top-left corner on blue.
void RedCornerOnBlue(GlRig& rig)
{
    // Red in one corner only, so that a picture upside down, mirrored or with red and blue
    // exchanged differs from the right one.
    rig.surface->Clear(RGB(0, 0, 255), true, true);
    GlRig::FlatQuad(0, 0, 16, 12, 0, RGB(255, 0, 0));
}

TEST(SurfaceOGL, PresentIntoAMemoryContextIsUprightWithRedAndBlueInPlace)
{
    GlRig rig;
    ASSERT_NE(rig.render, nullptr);
    RedCornerOnBlue(rig);
    gltest::MemoryDib memory(kW, kH, true); // rows from the top
    CDC target(memory.dc);
    rig.surface->Present(&target);
    // GDI may hold calls back in a batch, so it is flushed before the bits are read directly from
    // memory.
    GdiFlush();
    const uint32_t* p = memory.bits;
    // Rows start at the top, so index 2 * kW + 2 is pixel (2, 2), in the red block. The
    // bottom-left sample catches an upside-down picture, the top-right one a mirrored picture. The
    // mask drops the top byte, which carries no colour.
    EXPECT_EQ(p[2 * kW + 2] & 0xFFFFFFu, kRedDib);
    EXPECT_EQ(p[(kH - 2) * kW + 2] & 0xFFFFFFu, kBlueDib);
    EXPECT_EQ(p[2 * kW + kW - 2] & 0xFFFFFFu, kBlueDib);
}

TEST(SurfaceOGL, PresentIntoAWindowShowsTheSamePicture)
{
    GlRig rig;
    ASSERT_NE(rig.render, nullptr);
    RedCornerOnBlue(rig);
    rig.surface->Present(&rig.dc);
    const std::vector<uint32_t> shown = rendertest::ClientPixels(rig.window.m_hWnd, kW, kH);
    ASSERT_EQ(shown.size(), size_t(kW * kH));
    EXPECT_EQ(shown[2 * kW + 2], kRedDib);
    EXPECT_EQ(shown[(kH - 2) * kW + 2], kBlueDib);
    EXPECT_EQ(shown[2 * kW + kW - 2], kBlueDib);
    // The read-back copy holds it too, bottom-up.
    std::unique_ptr<IVColorBufferCopy> copy = rig.surface->CopyColorBuffer();
    auto* gl = dynamic_cast<IVColorBufferCopy_OGL*>(copy.get());
    ASSERT_NE(gl, nullptr);
    copy->Capture();
    ASSERT_NE(gl->GetBits(), nullptr);
    // Bottom-up, picture row y is stored in row kH - 1 - y. Row 2 is therefore found at kH - 3 and
    // is red, while stored row 2 lies near the bottom of the picture and is blue.
    EXPECT_EQ(gl->GetBits()[(kH - 3) * kW + 2] & 0xFFFFFFu, kRedDib);
    EXPECT_EQ(gl->GetBits()[2 * kW + 2] & 0xFFFFFFu, kBlueDib);
}

TEST(SurfaceOGL, AGradientClearPutsEachColourInItsCorner)
{
    GlRig rig;
    ASSERT_NE(rig.render, nullptr);
    // The colours go top left, top right, bottom left, bottom right.
    rig.surface->ClearGradient(RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255), true);
    // A pixel's centre lies half a pixel inside the corner, so a little of the other colours is
    // mixed in. Hence limits near 255, and 480 out of 510 for red and green together in the white
    // corner.
    EXPECT_GT(GetRValue(GlRig::Pixel(0, 0)), 240) << std::hex << GlRig::Pixel(0, 0);
    EXPECT_LT(GetGValue(GlRig::Pixel(0, 0)) + GetBValue(GlRig::Pixel(0, 0)), 16) << std::hex << GlRig::Pixel(0, 0);
    EXPECT_GT(GetGValue(GlRig::Pixel(kW - 1, 0)), 240);
    EXPECT_GT(GetBValue(GlRig::Pixel(0, kH - 1)), 240);
    EXPECT_GT(GetRValue(GlRig::Pixel(kW - 1, kH - 1)) + GetGValue(GlRig::Pixel(kW - 1, kH - 1)), 480);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

struct DepthCase {
    int x, y; // OpenGL window coordinates, rows from the bottom
    float depth;
};

TEST(SurfaceOGL, DepthOutsideTheViewportIsLargestOnTheBackgroundNegative)
{
    GlRig rig;
    ASSERT_NE(rig.render, nullptr);
    GlRig::FlatQuad(0, 0, 32, kH, 0, RGB(255, 0, 0)); // the left half, half way in depth
    // kW and kH are the first column and row outside, as the last ones inside are kW - 1 and kH -
    // 1. Column 50 lies right of the quad, which ends at 32, and so shows the background.
    const DepthCase cases[] = {
        {-1, 5, FLT_MAX}, {kW, 5, FLT_MAX}, {5, kH, FLT_MAX}, {5, -1, FLT_MAX}, {50, 5, -FLT_MAX}, {10, 5, 0.5f},
    };
    // The comparison in the tolerance makes it 1e-4 for the 0.5 case and 0 for the FLT_MAX ones,
    // which must match exactly.
    for (const DepthCase& c : cases)
        EXPECT_NEAR(rig.surface->ReadDepth(c.x, c.y), c.depth, 1e-4f * (c.depth == 0.5f)) << c.x << "," << c.y;
    float nearest = 1, farthest = 1;
    rig.surface->GetDepthRange(&nearest, &farthest);
    EXPECT_EQ(nearest, 0.f);
    EXPECT_EQ(farthest, 0.f);
}

// u and v are the part of the padded texture that the picture fills: 100 of 128 columns is
// 0.78125, 30 of 32 rows is 0.9375. A size that is a power of two already stays as it is, and 65
// goes up to 128.
struct PadCase {
    int width, height;
    int paddedWidth, paddedHeight;
    float u, v;
};

TEST(TextureOGL, SizesArePaddedToPowersOfTwo)
{
    GlRig rig;
    ASSERT_NE(rig.render, nullptr);
    const PadCase cases[] = {
        {100, 30, 128, 32, 0.78125f, 0.9375f}, {1, 1, 1, 1, 1.f, 1.f}, {64, 64, 64, 64, 1.f, 1.f},
        {65, 3, 128, 4, 65.f / 128.f, 0.75f},
    };
    for (const PadCase& c : cases) {
        IVTextureOGL texture;
        ASSERT_TRUE(texture.Create(c.width, c.height, kTexture2D)) << c.width;
        EXPECT_EQ(texture.GetPaddedWidth(), c.paddedWidth);
        EXPECT_EQ(texture.GetPaddedHeight(), c.paddedHeight);
        EXPECT_FLOAT_EQ(texture.GetExtentU(), c.u);
        EXPECT_FLOAT_EQ(texture.GetExtentV(), c.v);
        EXPECT_TRUE(glIsTexture(texture.GetName()));
    }
    IVTextureOGL cube, square, none;
    // The faces of a cube texture are square, so 64 by 32 is refused and 64 by 64 is made. Zero
    // and negative sizes are refused as well.
    EXPECT_FALSE(cube.Create(64, 32, kTextureCube));
    EXPECT_TRUE(square.Create(64, 64, kTextureCube));
    EXPECT_FALSE(none.Create(0, 4, kTexture2D));
    EXPECT_FALSE(none.Create(4, -1, kTexture2D));
}

// border is red, green, blue, alpha; fill is the same colour as 0xAARRGGBB. Channels are limited
// to 0..1, so {0.25, 2, -1, 0} becomes red 0x40, green 0xFF, blue 0 and alpha 0, which is
// 0x0040FF00.
struct FillCase {
    bool replicate;
    float border[4];
    uint32_t fill; // 0 for the row's last pixel
};

// Level 0 of the bound 2D texture, BGRA pixels.
std::vector<uint32_t> TexturePixels(int width, int height)
{
    // glGetTexImage writes the whole level, so width and height must be the padded size, 128 by 32
    // for a picture of 100 by 30. Fewer would let it write past the end of the vector.
    std::vector<uint32_t> out(size_t(width) * size_t(height));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

TEST(TextureOGL, PaddingRepeatsTheLastColumnAndRowOrFillsTheBorderColour)
{
    GlRig rig;
    ASSERT_NE(rig.render, nullptr);
    // Each texel carries its own index, so a wrong row or column shows: the last of row 0 is 99,
    // the last of row 29 is 29 * 100 + 99 = 2999.
    std::vector<uint32_t> texels(100 * 30);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | uint32_t(i);
    const FillCase cases[] = {
        {true, {0, 0, 0, 0}, 0},
        {false, {1.f, 0.f, 0.5f, 1.f}, 0xFFFF0080u}, // a full channel is 255, not 0
        {false, {0.25f, 2.f, -1.f, 0.f}, 0x0040FF00u},
    };
    for (const FillCase& c : cases) {
        IVTextureOGL texture;
        ASSERT_TRUE(texture.Create(100, 30, kTexture2D));
        IVTextureUpload upload;
        upload.replicateEdges = c.replicate;
        std::copy(c.border, c.border + 4, upload.border);
        ASSERT_TRUE(texture.UploadRGBA(texels.data(), int(texels.size()), upload));
        glBindTexture(GL_TEXTURE_2D, texture.GetName());
        const std::vector<uint32_t> got = TexturePixels(128, 32);
        for (int y : {0, 29}) {
            // Column 99 is the picture's last, 100 and 127 are the first and last of the padding.
            // Source rows are 100 wide, read-back rows 128.
            EXPECT_EQ(got[size_t(y) * 128 + 99], texels[size_t(y) * 100 + 99]);
            const uint32_t fill = c.fill ? c.fill : texels[size_t(y) * 100 + 99];
            EXPECT_EQ(got[size_t(y) * 128 + 100], fill) << c.replicate << " row " << y;
            EXPECT_EQ(got[size_t(y) * 128 + 127], fill) << c.replicate << " row " << y;
        }
        // Rows past the picture repeat its last row, padding included.
        for (int x : {0, 50, 120})
            EXPECT_EQ(got[31 * 128 + size_t(x)], got[29 * 128 + size_t(x)]) << x;
        EXPECT_FALSE(texture.HasMipmaps());
    }
}

TEST(TextureOGL, LuminanceUploadsAndMipmapsAverage)
{
    GlRig rig;
    ASSERT_NE(rig.render, nullptr);
    IVTextureOGL grey;
    ASSERT_TRUE(grey.Create(3, 1, kTexture2D));
    const uint8_t row[3] = {10, 20, 200};
    EXPECT_FALSE(grey.UploadLuminance(row, 2, IVTextureUpload{})); // fewer pixels than the picture
    ASSERT_TRUE(grey.UploadLuminance(row, 3, IVTextureUpload{}));
    glBindTexture(GL_TEXTURE_2D, grey.GetName());
    uint8_t bytes[4]{};
    // One byte a pixel, and the width of 3 is padded to 4, which fills bytes exactly. The
    // alignment is put back to 4, OpenGL's default, for later reads.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, bytes);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[2], 200);
    EXPECT_EQ(bytes[3], 200); // the padding repeats the last byte

    IVTextureOGL smooth;
    // Set before Create and the upload. With 1 the upload also makes the smaller levels, while the
    // textures of the padding test, without it, have none.
    smooth.SetParameter(1);
    ASSERT_TRUE(smooth.Create(2, 2, kTexture2D));
    // Blue worked through: the first row is black and blue, (0 + 255) / 2 = 127; the second row
    // has no blue, so (127 + 0) / 2 = 63, which is 0x3F. Green and red come out the same, and
    // alpha stays 0xFF.
    const uint32_t texels[4] = {0xFF000000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    ASSERT_TRUE(smooth.UploadRGBA(texels, 4, IVTextureUpload{}));
    EXPECT_TRUE(smooth.HasMipmaps());
    glBindTexture(GL_TEXTURE_2D, smooth.GetName());
    uint32_t level1 = 0;
    glGetTexImage(GL_TEXTURE_2D, 1, GL_BGRA, GL_UNSIGNED_BYTE, &level1);
    // Pairs across, then pairs down, each sum halved.
    EXPECT_EQ(level1, 0xFF3F3F3Fu);
}

TEST(BufferObjectsOGL, TheSequentialIndexBufferGrowsAndStays)
{
    gltest::ResetDriver();
    COGLEngine& engine = COGLEngine::Get();
    engine.SetSampleCount(0);
    ASSERT_TRUE(engine.Initialize());
    engine.ProbeBufferObjects();
    ASSERT_TRUE(engine.BufferObjectsUsable());
    {
        // The buffers live in an inner block so that they are destroyed while the engine is still
        // up; the index buffer's release and Teardown follow.
        IVVertexBufferStaticVBOOGL<IVVertexP> large, small, huge;
        // Locking 300 vertices grows the common index buffer to 300. The later lock of 100 finds
        // it long enough and leaves it alone.
        ASSERT_NE(large.Lock(300), nullptr);
        EXPECT_EQ(SequentialIndexBufferCount(), 300u);
        ASSERT_NE(small.Lock(100), nullptr);
        EXPECT_EQ(SequentialIndexBufferCount(), 300u);
        EXPECT_TRUE(OGLBufferObjects().IsBuffer(SequentialIndexBufferName()));
        // More than 16-bit indices reach: refused, not wrapped.
        EXPECT_EQ(huge.Lock(kOGLMaxIndexedVertices + 1), nullptr);
        EXPECT_FALSE(EnsureSequentialIndexBuffer(kOGLMaxIndexedVertices + 1));
        EXPECT_EQ(SequentialIndexBufferCount(), 300u);
        const OGLBufferObjectEntryPoints& gl = OGLBufferObjects();
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, SequentialIndexBufferName());
        const auto* indices = static_cast<const uint16_t*>(gl.MapBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, GL_READ_ONLY_ARB));
        ASSERT_NE(indices, nullptr);
        // Entry i holds i, so drawing through the buffer takes the vertices in order. The first
        // and last entries show it is filled to the end.
        EXPECT_EQ(indices[0], 0);
        EXPECT_EQ(indices[299], 299);
        gl.UnmapBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
        large.Unlock(0);
        EXPECT_EQ(large.GetCount(), 0u);
    }
    ReleaseSequentialIndexBuffer();
    EXPECT_EQ(SequentialIndexBufferName(), 0u);
    engine.Teardown();
}

// The renderer id asks for buffer objects and the driver has none: the requests then fail with
// false or null, and the name stays 0, which OpenGL does not give to a buffer.
TEST(BufferObjectsOGL, WithoutBufferObjectsNothingIsMade)
{
    gltest::ResetDriver();
    hvn::win::WglDriverOptions driver;
    driver.bufferObjects = false;
    hvn::win::SetWglDriverOptions(driver);
    GlRig rig(kRenderOpenGLBufferObjects, false);
    ASSERT_NE(rig.render, nullptr);
    EXPECT_FALSE(EnsureSequentialIndexBuffer(10));
    EXPECT_EQ(SequentialIndexBufferName(), 0u);
    EXPECT_EQ(SequentialIndexBufferCount(), 0u);
    IVVertexBufferStaticVBOOGL<IVVertexPN> buffer;
    EXPECT_EQ(buffer.Lock(3), nullptr);
    EXPECT_EQ(buffer.GetName(), 0u);
}

TEST(BufferObjectsOGL, StaticBuffersDrawTheirVerticesOrTheirIndexList)
{
    GlRig rig;
    ASSERT_NE(rig.render, nullptr);
    glDisable(GL_LIGHTING);
    glColor3f(1.f, 0.f, 0.f);
    IVVertexBufferStaticVBOOGL<IVVertexP> plain;
    IVVertexP* v = plain.Lock(3);
    ASSERT_NE(v, nullptr);
    v[0] = {{0, 0, 0}};
    v[1] = {{0, 20, 0}};
    v[2] = {{20, 0, 0}};
    plain.Unlock(3);
    plain.Draw(GL_TRIANGLES);
    EXPECT_EQ(GlRig::Pixel(3, 3), RGB(255, 0, 0));

    // Four corners of a quad on the right, drawn as the six indices of two triangles: the
    // index count, not the vertex count, is drawn.
    IVVertexBufferStaticSharedVBOOGL<IVVertexPC> shared;
    IVVertexPC* q = shared.Lock(4);
    ASSERT_NE(q, nullptr);
    q[0] = {{40, 0, 0}, {0, 255, 0, 255}};
    q[1] = {{60, 0, 0}, {0, 255, 0, 255}};
    q[2] = {{60, 40, 0}, {0, 255, 0, 255}};
    q[3] = {{40, 40, 0}, {0, 255, 0, 255}};
    // The list is filled between Lock and Unlock. The diagonal runs from (40, 0) to (60, 40):
    // pixel (58, 2) lies in triangle 0, 1, 2 and pixel (42, 38) in 0, 2, 3. Four indices drawn in
    // place of six would leave the second triangle out, and (42, 38) would not be green.
    shared.GetIndices() = {0, 1, 2, 0, 2, 3};
    shared.Unlock(4);
    EXPECT_EQ(shared.GetIndexCount(), 6u);
    shared.Draw(GL_TRIANGLES);
    EXPECT_EQ(GlRig::Pixel(42, 38), RGB(0, 255, 0));
    EXPECT_EQ(GlRig::Pixel(58, 2), RGB(0, 255, 0));
    glDisableClientState(GL_COLOR_ARRAY);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

enum class Released { Buffer, Shared, Sequential };

TEST(BufferObjectsOGL, NamesAreGoneAfterReleaseWithOrWithoutAView)
{
    for (Released what : {Released::Buffer, Released::Shared, Released::Sequential})
        for (bool viewCurrent : {true, false}) {
            GlRig rig;
            ASSERT_NE(rig.render, nullptr);
            IVVertexBufferStaticSharedVBOOGL<IVVertexP> buffer;
            ASSERT_NE(buffer.Lock(3), nullptr);
            buffer.GetIndices() = {0, 1, 2};
            buffer.Unlock(3);
            std::vector<GLuint> names;
            if (what == Released::Sequential)
                names = {SequentialIndexBufferName()};
            else if (what == Released::Shared)
                names = {buffer.GetName(), buffer.GetElementName()};
            else
                names = {buffer.GetName()};
            for (GLuint name : names)
                ASSERT_TRUE(OGLBufferObjects().IsBuffer(name));
            if (!viewCurrent)
                rig.render->ReleaseSurface(); // released through the probe window
            if (what == Released::Sequential)
                ReleaseSequentialIndexBuffer();
            else
                buffer.Release();
            // The release must leave the current context as it found it: still there with a view,
            // still none without.
            EXPECT_EQ(wglGetCurrentContext() != nullptr, viewCurrent);
            // IsBuffer needs a current context, which the case without a view lacks; the scope
            // provides one for the rest of the round.
            OGLCurrentContextScope context;
            ASSERT_TRUE(context.Ok());
            for (GLuint name : names)
                EXPECT_FALSE(OGLBufferObjects().IsBuffer(name)) << int(what) << viewCurrent << " " << name;
        }
}

TEST(DrawStateOGL, TheStreamBracketGivesTheStateBack)
{
    GlRig rig;
    ASSERT_NE(rig.render, nullptr);
    glDisable(GL_CULL_FACE);
    glColor4f(0.25f, 0.5f, 0.75f, 1.f);
    rig.render->SetRenderMode(true, 3);
    GLint depth0 = 0;
    // The same depth after the bracket shows that each push was matched by a pop; the stack is
    // small, and leftovers would overflow it.
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth0);
    OGLStreamDrawState saved;
    SaveOGLStreamDrawState(saved, *rig.render);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glColor4f(1.f, 0.f, 0.f, 1.f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glDepthMask(GL_FALSE);
    const GLfloat red[4] = {1, 0, 0, 1};
    glMaterialfv(GL_BACK, GL_DIFFUSE, red);
    rig.render->SetRenderMode(false, 0);
    RestoreOGLStreamDrawState(*rig.render, saved);

    GLint depth = 0, modes[2]{}, cull = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, depth0);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    glGetIntegerv(GL_CULL_FACE_MODE, &cull);
    EXPECT_EQ(cull, GL_BACK);
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
    EXPECT_EQ(modes[1], GL_FILL);
    GLfloat colour[4]{}, back[4]{};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[1], 0.5f);
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, back);
    EXPECT_FLOAT_EQ(back[0], saved.materials.backDiffuse[0]);
    GLboolean writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_TRUE(writes);
    // The render mode is kept by the render, so popping OpenGL's attributes alone would not bring
    // it back.
    EXPECT_TRUE(rig.render->GetRenderModeFlag());
    EXPECT_EQ(rig.render->GetRenderModeValue(), 3);
}

struct OffsetCase {
    bool flag;
    int value;
    bool fill, line;
    float factor;
};

TEST(DrawStateOGL, TheDepthOffsetFollowsTheRenderMode)
{
    GlRig rig;
    ASSERT_NE(rig.render, nullptr);
    // With the flag off, fills alone are offset; with it on, 1 offsets nothing and 3 offsets fills
    // and lines by -2, which pulls them towards the viewer.
    const OffsetCase cases[] = {
        {false, 0, true, false, 1.f},
        {true, 1, false, false, 1.f},
        {true, 3, true, true, -2.f},
    };
    for (const OffsetCase& c : cases) {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
        glPolygonOffset(1.f, 1.f);
        rig.render->SetRenderMode(c.flag, c.value);
        ApplyOGLDepthOffset(*rig.render);
        EXPECT_EQ(bool(glIsEnabled(GL_POLYGON_OFFSET_FILL)), c.fill) << c.value;
        EXPECT_EQ(bool(glIsEnabled(GL_POLYGON_OFFSET_LINE)), c.line) << c.value;
        GLfloat factor = 0.f, units = 0.f;
        glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
        glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
        EXPECT_FLOAT_EQ(factor, c.factor) << c.value;
        // The units follow the same number as the factor.
        EXPECT_FLOAT_EQ(units, c.factor) << c.value;
    }
}

} // namespace
