// The OpenGL renderer on Mesa, pictures read back with glReadPixels and state by glGet:
// matrices and the pixel-to-clip mapping, lit materials on both faces, clip planes, the
// transparency pass, glyph lists, textured rectangles and 2D lines.
#include <GL/gl.h>

#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "GlTestSupport.h"
#include "platform/win/LogFont.h"
#include "render/gl/RenderOGL.h"
#include "render/gl/TextureOGL.h"

namespace {

using gltest::GlRig;
using gltest::Matte;
using gltest::kH;
using gltest::kW;

// The head light without its highlight, so that a face toward it shows its diffuse colour.
void DiffuseOnly(IVRender& render)
{
    for (float& s : render.headLight.specular)
        s = 0.f;
    // Has to follow the loop: changing headLight alone is not taken as reaching OpenGL until the
    // lights are applied again.
    render.ApplyLights();
}

// The normal is set once, before the vertices, because it is current state in OpenGL and holds for
// all three corners. The order of the corners is the caller's choice and decides which face is
// seen.
void Triangle(const float (&p)[3][2], float normalZ)
{
    glBegin(GL_TRIANGLES);
    glNormal3f(0.f, 0.f, normalZ);
    for (const auto& v : p)
        glVertex3f(v[0], v[1], 0.f);
    glEnd();
}

TEST(RenderOGL, ATriangleLandsInPixelsInTheLitFrontColour)
{
    GlRig rig;
    ASSERT_NE(rig.render, nullptr);
    DiffuseOnly(*rig.render);
    rig.render->SetFrontMaterial(Matte(0.6f, 0.2f, 0.4f));
    // Window pixels, rows from the top: the top-left corner of the picture.
    Triangle({{0, 0}, {0, 30}, {40, 0}}, 1.f);
    // Materials run from 0 to 1 and bytes to 255: 0.6 gives 153, 0.2 gives 51 and 0.4 gives 102.
    // Lit colours are compared with Near, the untouched background exactly.
    EXPECT_TRUE(gltest::Near(GlRig::Pixel(3, 3), RGB(153, 51, 102))) << std::hex << GlRig::Pixel(3, 3);
    // The triangle covers only the top 30 rows, so this pixel would be lit if the y mapping were
    // upside down, and the next one if x were mirrored.
    EXPECT_EQ(GlRig::Pixel(3, kH - 3), RGB(0, 0, 0));
    EXPECT_EQ(GlRig::Pixel(kW - 3, 3), RGB(0, 0, 0));
    // Moved by the world matrix (translation in the last column).
    const float shift[16] = {1, 0, 0, 20, 0, 1, 0, 10, 0, 0, 1, 0, 0, 0, 0, 1};
    // Without this wipe the first triangle would still show at (3, 3) and the check below could
    // not tell whether the second one moved.
    rig.surface->Clear(RGB(0, 0, 0), true, true);
    // The offsets sit at indices 3 and 7. OpenGL's column-major order expects them at 12 and 13,
    // so the matrix has to be transposed on its way there. Pixel (3, 3) then moves to (3 + 20, 3 +
    // 10) = (23, 13).
    rig.render->SetWorldMatrix(shift);
    Triangle({{0, 0}, {0, 30}, {40, 0}}, 1.f);
    EXPECT_EQ(GlRig::Pixel(3, 3), RGB(0, 0, 0));
    EXPECT_TRUE(gltest::Near(GlRig::Pixel(23, 13), RGB(153, 51, 102)));
}

struct FaceCase {
    bool twoSided;
    bool backFacing; // wound clockwise on the screen
    float normalZ;
    COLORREF shown;
};

TEST(RenderOGL, TwoSidedFacesShowTheBackMaterial)
{
    // The two colours differ in every channel, so Near cannot take one for the other. The back one
    // is 0.2, 0.8 and 0 times 255.
    const COLORREF front = RGB(153, 51, 102), back = RGB(51, 204, 0);
    // With two-sided lighting OpenGL reverses the normal for back faces, so -1 in the first case
    // turns toward the head light. The culled case has a normal toward the light, so its black
    // comes from culling and not from missing light.
    const FaceCase cases[] = {
        {true, true, -1.f, back},       // the back face, lit from its own side
        {true, false, 1.f, front},      // the front face
        {false, true, 1.f, RGB(0, 0, 0)}, // one-sided: the back face is culled
        {false, false, 1.f, front},
    };
    for (const FaceCase& c : cases) {
        GlRig rig;
        ASSERT_NE(rig.render, nullptr);
        DiffuseOnly(*rig.render);
        rig.render->SetFrontMaterial(Matte(0.6f, 0.2f, 0.4f));
        rig.render->SetBackMaterial(Matte(0.2f, 0.8f, 0.f));
        rig.render->twoSided = c.twoSided;
        // Setting the twoSided field is only half of the change; this call puts it into effect and
        // so comes after it and before the drawing.
        rig.render->ApplyFaceMode();
        // Both orders cover the same pixels. Exchanging the last two corners reverses the winding,
        // so (3, 3) lies inside either way and only the facing changes.
        if (c.backFacing)
            Triangle({{0, 0}, {40, 0}, {0, 30}}, c.normalZ);
        else
            Triangle({{0, 0}, {0, 30}, {40, 0}}, c.normalZ);
        EXPECT_TRUE(gltest::Near(GlRig::Pixel(3, 3), c.shown))
            << c.twoSided << c.backFacing << " " << std::hex << GlRig::Pixel(3, 3);
    }
}

TEST(RenderOGL, ClipPlaneFiveHalvesThePictureSixIsRefused)
{
    GlRig rig;
    ASSERT_NE(rig.render, nullptr);
    // With six planes the valid indices are 0 to 5, which makes 5 the last accepted and 6 the
    // first refused below.
    ASSERT_EQ(rig.render->GetClipPlaneCount(), 6);
    // Kept where -x + 32 >= 0, in world coordinates.
    EXPECT_TRUE(rig.render->SetClipPlane(5, -1.f, 0.f, 0.f, 32.f));
    EXPECT_TRUE(rig.render->EnableClipPlane(5, true));
    EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE5));
    EXPECT_FALSE(rig.render->SetClipPlane(6, 1.f, 0.f, 0.f, 0.f));
    EXPECT_FALSE(rig.render->EnableClipPlane(6, true));
    GlRig::FlatQuad(0, 0, kW, kH, 0, RGB(255, 0, 0));
    // At x = 20 the plane gives -20 + 32 = 12 and the pixel stays; at x = 44 it gives -12 and the
    // pixel is cut.
    EXPECT_EQ(GlRig::Pixel(20, 20), RGB(255, 0, 0));
    EXPECT_EQ(GlRig::Pixel(44, 20), RGB(0, 0, 0));
    // Off again: the whole quad.
    EXPECT_TRUE(rig.render->EnableClipPlane(5, false));
    // The picture is not cleared in between: column 44 is still black from the clipped quad, so
    // red there can come only from this one.
    GlRig::FlatQuad(0, 0, kW, kH, 0, RGB(255, 0, 0));
    EXPECT_EQ(GlRig::Pixel(44, 20), RGB(255, 0, 0));
}

TEST(RenderOGL, TransparencyPassesKeepTheAttributeStackBalanced)
{
    GlRig rig;
    ASSERT_NE(rig.render, nullptr);
    GLint depth0 = -1, depth = -1;
    // Depths are compared with this starting value, so the test does not depend on what the rig
    // may have pushed already.
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth0);
    rig.render->BeginTransparency(true);
    rig.render->BeginTransparency(false); // already on: nothing
    EXPECT_TRUE(rig.render->InTransparencyPass());
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    // A second push by the repeated BeginTransparency would make this depth0 + 2, and one
    // EndTransparency would no longer undo the pass.
    EXPECT_EQ(depth, depth0 + 1);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    // Starts as the opposite of the expected answer, so a query that writes nothing cannot pass
    // for a disabled depth mask.
    GLboolean writes = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_FALSE(writes);
    rig.render->EndTransparency();
    rig.render->EndTransparency(); // already off: nothing
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, depth0);
    EXPECT_FALSE(rig.render->InTransparencyPass());
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_TRUE(writes);
    // A pop too many on an empty attribute stack would leave GL_STACK_UNDERFLOW here, even though
    // the depth reads correctly.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Counts whatever is not exactly black. That is enough to show that text left ink, without
// depending on the shapes of the glyphs.
int LitPixels()
{
    int n = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            n += GlRig::Pixel(x, y) != RGB(0, 0, 0);
    return n;
}

TEST(RenderOGL, GlyphListsAreBuiltOnceAndRebuiltForAnotherWeight)
{
    GlRig rig;
    ASSERT_NE(rig.render, nullptr);
    LOGFONTW font{};
    // A negative height asks for the character height and not the cell height, as usual in a
    // LOGFONT.
    font.lfHeight = -13;
    font.lfWeight = 400;
    std::wcscpy(font.lfFaceName, L"Arial");
    const Vec3 white{1, 1, 1};
    rig.render->DrawText(L"WWW", -0.8f, -0.5f, &font, &white, true);
    // Each character's list is numbered 1000 plus its code, so 'W', code 87, is list 1087 and this
    // one belongs to code 0.
    ASSERT_TRUE(glIsList(1000));
    EXPECT_GT(LitPixels(), 10);
    // A list taken away stays away while the font is the same.
    glDeleteLists(1000 + 'W', 1);
    // OpenGL ignores a call to a list that does not exist, so this draw is harmless, and the gap
    // at 1087 shows whether the lists were built again.
    rig.render->DrawText(L"WWW", -0.8f, -0.5f, &font, &white, true);
    EXPECT_FALSE(glIsList(1000 + 'W'));
    font.lfWeight = 700;
    rig.render->DrawText(L"WWW", -0.8f, -0.5f, &font, &white, true);
    EXPECT_TRUE(glIsList(1000 + 'W'));
    // The matrices are given back.
    GLint stack = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &stack);
    // Both matrix stacks have depth 1 when nothing is pushed; a larger number would mean that
    // DrawText left a matrix behind on each call.
    EXPECT_EQ(stack, 1);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &stack);
    EXPECT_EQ(stack, 1);
}

TEST(RenderOGL, ATexturedRectangleWithAlphaOneIsNotBlended)
{
    for (float alpha : {1.f, 0.5f}) {
        GlRig rig;
        ASSERT_NE(rig.render, nullptr);
        // Declared after the rig and therefore destroyed before it, in each round of the loop.
        IVTextureOGL texture;
        ASSERT_TRUE(texture.Create(2, 2, kTexture2D));
        // Red texels with alpha 0: blended they leave the background.
        const uint32_t red[4] = {0x00FF0000u, 0x00FF0000u, 0x00FF0000u, 0x00FF0000u};
        ASSERT_TRUE(texture.UploadRGBA(red, 4, IVTextureUpload{}));
        // The rectangle spans pixels 10 to 30 both ways, so (20, 20) is its middle and (40, 20)
        // lies outside.
        const Vec3 origin{10, 10, 0}, u{20, 0, 0}, v{0, 20, 0};
        rig.render->DrawTexturedRect(&origin, &u, &v, &texture, 1, 1, 1, alpha, false);
        EXPECT_EQ(GlRig::Pixel(20, 20), alpha == 1.f ? RGB(255, 0, 0) : RGB(0, 0, 0)) << alpha;
        EXPECT_EQ(GlRig::Pixel(40, 20), RGB(0, 0, 0)) << alpha;
        EXPECT_EQ(rig.render->GetTexture(), nullptr);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    }
}

TEST(RenderOGL, LinesNearShowInFrontFarOnesBehind)
{
    GlRig rig;
    ASSERT_NE(rig.render, nullptr);
    GlRig::FlatQuad(0, 0, kW, kH, 0, RGB(255, 0, 0));
    const Vec3 green{0, 1, 0};
    // Normalised device coordinates, y up.
    rig.render->DrawLine2D(-1.f, 0.5f, 1.f, 0.5f, &green, true);
    rig.render->DrawLine2D(-1.f, -0.5f, 1.f, -0.5f, &green, false);
    int nearRow = -1, farRow = -1;
    // Scans one column and files each green row under the upper or lower half. A row number stays
    // -1 if that half shows no green.
    for (int y = 0; y < kH; ++y) {
        if (GlRig::Pixel(kW / 2, y) == RGB(0, 255, 0))
            (y < kH / 2 ? nearRow : farRow) = y;
    }
    // Normalised 0.5 is a quarter of the way down. The range leaves a few rows for rounding.
    EXPECT_GE(nearRow, 10);
    EXPECT_LE(nearRow, 13);
    EXPECT_EQ(farRow, -1);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

TEST(RenderOGL, SelectingAnotherBackEndsSurfaceIsRefused)
{
    GlRig rig;
    ASSERT_NE(rig.render, nullptr);
    // A surface of no back-end, with just enough bodies to be instantiated. Its CreateBuffers and
    // SetWindowRect report success, so a refusal is not due to a failure of theirs.
    struct Other : IVDisplaySurface {
        void ReleaseBuffers() override {}
        bool CreateBuffers(int, int) override { return true; }
        bool SetWindowRect(const RECT&, bool, HDC) override { return true; }
        float ReadDepth(int, int) override { return 0.f; }
        void GetDepthRange(float*, float*) override {}
        void Clear(COLORREF, bool, bool) override {}
        void ClearGradient(COLORREF, COLORREF, COLORREF, COLORREF, bool) override {}
        bool IsReady() override { return false; }
        CDC* GetDC() override { return nullptr; }
        void Present(CDC*) override {}
        std::unique_ptr<IVColorBufferCopy> CopyColorBuffer() override { return nullptr; }
    } other;
    // Each of the two calls has one wrong argument: here the device context is the rig's own, in
    // the next one the surface is.
    EXPECT_FALSE(rig.render->SelectSurface(&other, &rig.dc));
    EXPECT_FALSE(rig.render->SelectSurface(rig.surface.get(), nullptr)); // no device context
    EXPECT_EQ(rig.render->ReleaseSurface(), TRUE);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

} // namespace
