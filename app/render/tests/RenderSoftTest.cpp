// The software back-end drawn into its surface's DIB colour buffer and read back: shading,
// culling, lines over faces, clip planes, textures, text and presenting into a window.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "SoftTestSupport.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "render/RenderFactory.h"
#include "render/soft/DisplaySurfaceSoft.h"
#include "render/soft/RenderSoft.h"
#include "render/soft/TextureSoft.h"

namespace {

constexpr int kW = 64, kH = 48;
// Red and blue change ends between the two orders while green stays in the middle byte, so kGreen
// equals kGreenPixel but kRed is not kRedPixel.
constexpr uint32_t kMagenta = 0x00FF00FFu, kGreen = 0x0000FF00u, kRed = 0x000000FFu; // packed, red low
constexpr uint32_t kGreenPixel = 0x0000FF00u, kRedPixel = 0x00FF0000u;                // the DIB's order

using rendertest::SoftRig;

struct ShadeCase {
    Vec3 normal;
    // Stretches the normals only: the triangle lies at z = 0 and does not move.
    float worldScaleZ;
    uint32_t pixel;
};

// Worked through: 254 · 192 >> 8 = 190, plus 63 is 253 or 0xFD. For the slanted normal 0.8 · 255 =
// 204, and 174 · 192 >> 8 = 130, plus 63 is 193 or 0xC1. Magenta's empty green channel stays 0.
TEST(RenderSoft, ALitTriangleTakesTheShadingTablesColour)
{
    // 63 + (table · (255 − 63) >> 8) for the full channels: table[255] = 254, table[204] = 174.
    const ShadeCase cases[] = {
        {{0, 0, 1}, 1, 0x00FD00FDu},
        {{0.6f, 0, 0.8f}, 1, 0x00C100C1u},
        {{0, 0, 1}, 5, 0x00FD00FDu}, // the eye matrix scales it; normalised it shades the same
    };
    for (const ShadeCase& c : cases) {
        SoftRig rig;
        const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, c.worldScaleZ, 0, 0, 0, 0, 1};
        rig.render.SetWorldMatrix(world);
        rig.render.SetMaterialColor(kMagenta);
        const Vec3 a{0, 0, 0}, b{40, 0, 0}, d{0, 30, 0};
        rig.render.DrawTriangle(&a, &b, &d, &c.normal);
        EXPECT_EQ(rig.Pixel(5, 5), c.pixel) << c.normal.x;
        // Close to the slanted edge but inside: 5/40 + 25/30 is about 0.96. Row 31 is just past
        // the lowest corner and column 45 past the right one.
        EXPECT_EQ(rig.Pixel(5, 25), c.pixel) << c.normal.x;
        EXPECT_EQ(rig.Pixel(5, 31), 0u) << c.normal.x; // the picture is upright
        EXPECT_EQ(rig.Pixel(45, 5), 0u) << c.normal.x;
    }
}

TEST(RenderSoft, BackFacesAreCulledUnlessTwoSided)
{
    SoftRig rig;
    rig.render.SetMaterialColor(kMagenta);
    rig.render.SetBackMaterialColor(kGreen);
    const Vec3 back{0, 0, -1};
    // The normal passed in decides the facing, not the winding: the corners are the ones that show
    // when the normal points to the viewer.
    rig.Quad(0, 0, 20, 20, 0, 0, &back);
    EXPECT_EQ(rig.Pixel(10, 10), 0u);
    rig.render.twoSided = true;
    // Needed after the field is changed, as in the other back-end, for the new face mode to take
    // effect.
    rig.render.ApplyFaceMode();
    rig.Quad(0, 0, 20, 20, 0, 0, &back);
    // Green at 253 is full shading, so the back face is lit as if its normal pointed toward the
    // viewer.
    EXPECT_EQ(rig.Pixel(10, 10), 0x0000FD00u);
}

TEST(RenderSoft, ALineOnItsTriangleShowsAndOneBehindDoesNot)
{
    SoftRig rig;
    rig.render.SetMaterialColor(kRed);
    rig.Quad(0, 0, 60, 40, 0, 1); // depth grows to the right
    // The depth x / 60 is the quad's own at both ends, so the line lies exactly in the face and
    // has to win every tie.
    rig.render.DrawLineColored(2, 10, 2 / 60.f, 40, 10, 40 / 60.f, kGreen);
    // Half a unit less depth puts this line behind the face, since larger z is nearer to the
    // viewer.
    rig.render.DrawLineColored(2, 20, 2 / 60.f - 0.5f, 40, 20, 40 / 60.f - 0.5f, kGreen);
    // Every column between the ends is checked, because a depth tie decided by rounding would
    // break the line into dashes. The end pixels are left out.
    for (int x = 3; x < 40; ++x) {
        EXPECT_EQ(rig.Pixel(x, 10), kGreenPixel) << x;
        EXPECT_EQ(rig.Pixel(x, 20), kRedPixel) << x;
    }
}

TEST(RenderSoft, ClipPlanesCutAtTheExpectedColumns)
{
    SoftRig rig;
    EXPECT_FALSE(rig.render.SetClipPlane(0, 1, 0, 0, -10.5f)); // the table is not sized yet
    // This call is what sizes the table: the same SetClipPlane that failed just above succeeds
    // after it. Callers have to ask for the count before they set a plane.
    EXPECT_EQ(rig.render.GetClipPlaneCount(), 6);
    rig.render.SetMaterialColor(kRed);
    // Keep 10.5 ≤ x ≤ 30.5: planes along the view direction.
    ASSERT_TRUE(rig.render.SetClipPlane(0, 1, 0, 0, -10.5f));
    ASSERT_TRUE(rig.render.SetClipPlane(1, -1, 0, 0, 30.5f));
    rig.render.EnableClipPlane(0, true);
    rig.render.EnableClipPlane(1, true);
    // The rasterizer holds the enabled planes only: two now, and one further down, although three
    // have been set by then.
    EXPECT_EQ(rig.render.GetRasterizer()->GetClipPlaneCount(), 2u);
    rig.Quad(0, 0, 60, 40, 0, 0);
    // The cut at 10.5 keeps column 10 and the one at 30.5 drops column 30, which leaves the twenty
    // columns 10 to 29.
    for (int x = 0; x < kW; ++x)
        EXPECT_EQ(rig.Pixel(x, 20) != 0, x >= 10 && x <= 29) << x;

    // A plane across depth: keep z ≥ 0.5 on a quad whose depth is x / 60.
    rig.surface.Clear(0, true, true);
    // The first two planes go off so that the depth plane alone decides what is cut.
    rig.render.EnableClipPlane(0, false);
    rig.render.EnableClipPlane(1, false);
    rig.render.SetClipPlane(2, 0, 0, 1, -0.5f);
    rig.render.EnableClipPlane(2, true);
    EXPECT_EQ(rig.render.GetRasterizer()->GetClipPlaneCount(), 1u);
    rig.Quad(0, 0, 60, 40, 0, 1);
    // Depth 0.5 is reached at x = 30. Column 28 has about 0.47 and is cut, column 31 about 0.52
    // and stays.
    EXPECT_EQ(rig.Pixel(28, 20), 0u);
    EXPECT_EQ(rig.Pixel(31, 20), kRedPixel);
}

// A texture that belongs to no back-end, for the refusals here and in the quad test below.
class ForeignTexture : public IVTexture {};

TEST(RenderSoft, OnlySoftwareTexturesBind)
{
    SoftRig rig;
    IVTextureSoft soft;
    EXPECT_TRUE(rig.render.SetTexture(&soft));
    EXPECT_EQ(rig.render.GetSoftTexture(), &soft);
    ForeignTexture foreign;
    EXPECT_FALSE(rig.render.SetTexture(&foreign));
    // A refused texture also drops the one bound before it, so later drawing cannot go on with the
    // old image by mistake.
    EXPECT_EQ(rig.render.GetTexture(), nullptr);
    EXPECT_EQ(rig.render.GetSoftTexture(), nullptr);
}

TEST(RenderSoft, AScreenParallelUnitQuadIsLeftToTheImageDrawing)
{
    SoftRig rig;
    rig.render.SetMaterialColor(kRed);
    IVTextureSoft texture;
    const float t0[2] = {0, 0}, t1[2] = {1, 0}, t2[2] = {1, 1}, t3[2] = {0, 1}, half[2] = {0.5f, 1};
    const Vec3 n{0, 0, 1};
    const Vec3 p[4] = {{0, 0, 0}, {20, 0, 0}, {0, 20, 0}, {20, 20, 0}};
    rig.render.DrawTexturedQuad(&p[0], &p[1], &p[2], &p[3], t0, t1, t2, t3, &n, &texture);
    // Every pixel still has the cleared value: the call recognised the case and drew nothing at
    // all.
    EXPECT_EQ(rig.Count(0), kW * kH);
    // Other coordinates, or a quad that leaves the screen plane, are drawn (shaded, untextured).
    rig.render.DrawTexturedQuad(&p[0], &p[1], &p[2], &p[3], t0, t1, half, t3, &n, &texture);
    EXPECT_NE(rig.Pixel(10, 10), 0u);
    // Depth changes along both edges here, by 1 across and by 0.5 down, and the last corner has
    // the sum, so the quad stays flat.
    const Vec3 tilted[4] = {{30, 0, 0}, {50, 0, 1}, {30, 20, 0.5f}, {50, 20, 1.5f}};
    rig.render.DrawTexturedQuad(&tilted[0], &tilted[1], &tilted[2], &tilted[3], t0, t1, t2, t3, &n, &texture);
    EXPECT_NE(rig.Pixel(40, 10), 0u);
    // Tilted about one axis only: its second corner keeps the first one's depth.
    const Vec3 hinged[4] = {{30, 25, 0}, {50, 25, 0}, {30, 45, 1.5f}, {50, 45, 1.5f}};
    rig.render.DrawTexturedQuad(&hinged[0], &hinged[1], &hinged[2], &hinged[3], t0, t1, t2, t3, &n, &texture);
    EXPECT_NE(rig.Pixel(40, 35), 0u);
    EXPECT_EQ(rig.render.GetTexture(), nullptr); // unbound after drawing
    ForeignTexture foreign;
    // Nothing is checked afterwards: the call only has to return when handed a texture of another
    // kind.
    rig.render.DrawTexturedQuad(&p[0], &p[1], &p[2], &p[3], t0, t1, half, t3, &n, &foreign);
}

TEST(RenderSoft, DrawTextInksInsideItsRectangle)
{
    SoftRig rig;
    LOGFONTW font{};
    font.lfHeight = -10; // cells 5 wide, ink boxes inset by a pixel
    std::wcscpy(font.lfFaceName, L"Corvan Fixed Metrics");
    const Vec3 red{1, 0, 0};
    // x = 0 is the middle of 64 columns, and y = 0.5 is a quarter of 48 rows below the top. Two
    // cells 5 wide end before column 42.
    rig.render.DrawText(L"AB", 0.f, 0.5f, &font, &red, false); // top left at (32, 12)
    int inside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t pixel = rig.Pixel(x, y);
            if (pixel == 0)
                continue;
            // Holds for any ink, whatever its colour; the count below takes pure red only.
            EXPECT_TRUE(x >= 32 && x < 42 && y >= 12 && y < 24) << x << "," << y;
            inside += pixel == kRedPixel;
        }
    EXPECT_GT(inside, 20);
    rig.render.DrawText(L"", 0, 0, &font, &red, false);
    rig.render.DrawText(nullptr, 0, 0, &font, &red, false);
    // NaN has no pixel position and no integer value, so it has to be turned away before any
    // conversion. The unchanged count covers the empty and null strings as well.
    rig.render.DrawText(L"A", NAN, 0, &font, &red, false);
    EXPECT_EQ(rig.Count(kRedPixel), inside);
}

TEST(RenderSoft, ALine2DOnTheNearPlaneShowsOverTheScene)
{
    SoftRig rig;
    rig.render.SetMaterialColor(kRed);
    rig.Quad(0, 0, 64, 48, 5, 5);
    const Vec3 green{0, 1, 0};
    // Normalised y runs up: 0.5 is a quarter of the height below the top.
    rig.render.DrawLine2D(-0.5f, 0.5f, 0.5f, 0.5f, &green, true);
    // Normalised 0.5 falls on the border between rows 11 and 12, and the line takes the upper one.
    // Its left end, -0.5, is column 16.
    EXPECT_EQ(rig.Pixel(32, 11), kGreenPixel);
    EXPECT_EQ(rig.Pixel(16, 11), kGreenPixel);
    EXPECT_EQ(rig.Pixel(32, 15), kRedPixel);
    rig.render.DrawLine2D(-0.5f, -0.5f, 0.5f, -0.5f, &green, false); // on the far plane: hidden
    // -0.5 falls on border 36, so by the same rounding the line would be in row 35 if the quad did
    // not hide it.
    EXPECT_EQ(rig.Pixel(32, 35), kRedPixel);
}

TEST(RenderSoft, PresentingIntoAWindowShowsThePictureUpright)
{
    SoftRig rig;
    rig.render.SetMaterialColor(kRed);
    rig.Quad(0, 0, 10, 5, 0, 0); // the top-left corner
    // The renderer lets go of the surface before it is presented, which finishes the frame.
    rig.render.Detach();
    CWnd window;
    ASSERT_TRUE(window.Create(nullptr, L"", WS_CHILD, RECT{0, 0, kW, kH}, nullptr, 1));
    HDC windowDC = GetDC(window.m_hWnd);
    ASSERT_EQ(GetObjectType(windowDC), DWORD(OBJ_DC));
    CDC dc(windowDC);
    rig.surface.Present(&dc);
    ReleaseDC(window.m_hWnd, windowDC);
    EXPECT_TRUE(rig.surface.IsPresented());

    const std::vector<uint32_t> shown = rendertest::ClientPixels(window.m_hWnd, kW, kH);
    // Has to stop the test on failure, since the lines below index the vector directly.
    ASSERT_EQ(shown.size(), size_t(kW * kH));
    EXPECT_EQ(shown[2 * kW + 3], kRedPixel);
    // A picture presented upside down would have its red corner here, in row 45.
    EXPECT_EQ(shown[(kH - 3) * kW + 3], 0u);
    EXPECT_EQ(shown[2 * kW + 20], 0u);
    window.DestroyWindow();
}

TEST(RenderSoft, ATexturedRectangleIsTheImageBetweenItsCorners)
{
    SoftRig rig;
    // Maps world y to 48 - y, so y = 0 is the bottom edge of the picture and larger values lie
    // higher.
    const float upward[16] = {1, 0, 0, 0, 0, -1, 0, float(kH), 0, 0, 1, 0, 0, 0, 0, 1}; // world y up
    rig.render.SetProjectionMatrix(upward);
    IVTextureSoft texture;
    ASSERT_TRUE(texture.Create(2, 2, kTexture2D));
    // Small distinct values serve as labels: they come back unchanged only if the texels are
    // copied without shading, tint or blending.
    const uint32_t texels[4] = {1, 2, 3, 4};
    ASSERT_TRUE(texture.UploadRGBA(texels, 4, IVTextureUpload{}));
    const Vec3 origin{0, 0, 0}, u{4, 0, 0}, v{0, 4, 0};
    rig.render.DrawTexturedRect(&origin, &u, &v, &texture, 0, 0, 0, 0, true); // tint not used
    // The 4 by 4 rectangle fills rows 44 to 47, each texel covering 2 by 2 pixels. Row 45 shows
    // texels 1 and 2, row 47 texel 3, and row 43 is already outside.
    EXPECT_EQ(rig.Pixel(1, kH - 3), 1u); // the first row at the top of the image
    EXPECT_EQ(rig.Pixel(3, kH - 3), 2u);
    EXPECT_EQ(rig.Pixel(1, kH - 1), 3u);
    EXPECT_EQ(rig.Pixel(1, kH - 5), 0u);
    EXPECT_EQ(rig.render.GetTexture(), nullptr);
}

TEST(RenderSoft, MarkersAndPointsArePixelsAtTheirPlace)
{
    SoftRig rig;
    rig.render.DrawPointColored(10, 5, 0, kGreen);
    EXPECT_EQ(rig.Pixel(10, 5), kGreenPixel);
    EXPECT_EQ(rig.Count(kGreenPixel), 1);
    rig.render.SetMaterialColor(kRed);
    rig.render.DrawTriangleColored(nullptr, nullptr, nullptr, nullptr, kRed); // damaged: nothing
    // The last three numbers are the normal. Unlike the coloured point, which keeps its exact
    // colour, a marker is shaded and can be culled.
    rig.render.DrawMarker(20, 5, 0, 0, 0, 1);
    rig.render.DrawMarker(30, 5, 0, 0, 0, -1); // facing away
    EXPECT_EQ(rig.Pixel(20, 5), 0x00FD0000u); // the red front colour, shaded full on
    EXPECT_EQ(rig.Pixel(30, 5), 0u);
}

TEST(RenderSoft, SeeThroughSurfacesBlendWhenTheFrameIsReleased)
{
    IVRenderSoft render;
    IVDisplaySurfaceSoft surface(kSurfaceKindSoftSeeThrough);
    ASSERT_TRUE(surface.SetWindowRect(RECT{0, 0, 16, 16}, true, nullptr));
    surface.Clear(RGB(0, 0, 0), true, true);
    ASSERT_TRUE(render.Attach(&surface, nullptr));
    IVMaterial half;
    half.diffuse = {1, 0, 0, 0.5f};
    render.SetFrontMaterial(half);
    // Comes after Attach on purpose: attaching a surface brings back the material's own colour, so
    // this has to be repeated for each frame.
    render.ApplyTransparencyAlpha(); // alpha 128
    render.SetBackMaterialColor(0x80000000u); // back faces take the front colour, this alpha
    const Vec3 a{0, 0, 0}, b{16, 0, 0}, c{0, 16, 0}, back{0, 0, -1};
    render.DrawTriangle(&a, &b, &c, &back); // see-through back faces are kept
    render.SetCullBackFragments(true);
    EXPECT_TRUE(render.GetCullBackFragments());
    const Vec3 d{0, 0, 1}, e{16, 0, 1}, f{0, 16, 1};
    // This triangle is nearer than the first and covers the same pixels, so it would add a second
    // layer if it were not culled.
    render.DrawTriangle(&d, &e, &f, &back); // culled now
    // The layers are blended into the colour buffer here; the pixel is read only after this call.
    render.Detach();
    // One layer: red 253 (shaded full on) at alpha 128 over black gives 127; a second
    // layer would have given 190.
    EXPECT_EQ(*surface.GetColorBuffer()->PixelAt(2, 2) & 0xFFFFFFu, 0x007F0000u);

    // Without clearing, the new layer would be blended over the 127 left by the first frame and
    // not over black.
    surface.Clear(RGB(0, 0, 0), true, true);
    ASSERT_TRUE(render.Attach(&surface, nullptr));
    render.ApplyTransparencyAlpha(); // selecting the surface gave the material's own colour again
    const Vec3 front{0, 0, 1};
    render.DrawTriangle(&a, &b, &c, &front);
    render.Detach();
    // The front face gives the same 127 as the back face did: both use the front colour at alpha
    // 128. The mask drops the top byte, which is not part of the colour.
    EXPECT_EQ(*surface.GetColorBuffer()->PixelAt(2, 2) & 0xFFFFFFu, 0x007F0000u);
}

class SoftFactory : public ::testing::Test {
protected:
    // The stubs are kept outside the fixture, so they are torn down here even when an assertion
    // ends a test early; otherwise the next test would start with them.
    ~SoftFactory() override { TeardownRenderBackEnds(); }
};

TEST_F(SoftFactory, TheOffscreenRendererDrawsItsOwnPictureWhileAnotherBackEndIsCurrent)
{
    // The base stub makes nothing, so whatever is created below for the off-screen renderer has to
    // come from its own stub.
    SetCurrentRenderFactoryStub(std::make_unique<IIVRenderFactoryStub>());
    EXPECT_EQ(CreateDisplaySurface(nullptr, nullptr), nullptr); // the current stub makes none
    IVRender* offscreen = AcquireOffscreenRenderer();
    ASSERT_NE(offscreen, nullptr);
    std::unique_ptr<IVDisplaySurface> surface(CreateDisplaySurface(offscreen, nullptr));
    auto* soft = dynamic_cast<IVDisplaySurfaceSoft*>(surface.get());
    ASSERT_NE(soft, nullptr);
    EXPECT_EQ(soft->GetKind(), kSurfaceKindSoft);
    std::unique_ptr<IVTexture> texture(CreateTexture(offscreen));
    EXPECT_NE(dynamic_cast<IVTextureSoft*>(texture.get()), nullptr);
    std::unique_ptr<IVTextureChain> chain(CreateTextureChain(offscreen));
    EXPECT_NE(dynamic_cast<IVTextureChainSoftware*>(chain.get()), nullptr);

    ASSERT_TRUE(soft->CreateBuffers(16, 16));
    soft->Clear(RGB(0, 0, 255), true, true);
    // The software renderer attaches without a device context, since it draws into the surface's
    // own buffer.
    ASSERT_TRUE(offscreen->Attach(soft, nullptr));
    offscreen->SetMaterialColor(kRed);
    auto* render = static_cast<IVRenderSoft*>(offscreen);
    const Vec3 a{0, 0, 0}, b{16, 0, 0}, c{0, 16, 0};
    // Without a normal there is no shading: the pixel is the full 255 red and not the 253 that a
    // lit face gets.
    render->DrawTriangle(&a, &b, &c, nullptr);
    offscreen->Detach();
    EXPECT_EQ(*soft->GetColorBuffer()->PixelAt(2, 2) & 0xFFFFFFu, kRedPixel);
    // Outside the slanted edge, where x + y = 16, so the blue from Clear is still there, in the
    // DIB's order with blue lowest.
    EXPECT_EQ(*soft->GetColorBuffer()->PixelAt(15, 15) & 0xFFFFFFu, 0x000000FFu);
    ReleaseOffscreenRenderer();
}

TEST(RenderSoft, ARemadeSurfaceIsDrawnThroughItsNewRasterizer)
{
    SoftRig rig;
    rig.render.SetMaterialColor(kRed);
    // The surface is remade while the renderer is attached to it, so a rasterizer pointer kept
    // from the time of attaching would dangle in the draw below.
    ASSERT_TRUE(rig.surface.CreateBuffers(20, 20)); // the old rasteriser is gone
    rig.surface.Clear(0, true, true);
    const Vec3 a{0, 0, 0}, b{20, 0, 0}, c{0, 20, 0};
    rig.render.DrawTriangle(&a, &b, &c, nullptr);
    EXPECT_EQ(*rig.surface.GetColorBuffer()->PixelAt(2, 2) & 0xFFFFFFu, kRedPixel);
    rig.surface.ReleaseBuffers();
    rig.render.DrawTriangle(&a, &b, &c, nullptr); // nothing to draw on, nothing breaks
    // The renderer is still attached, but a surface without buffers has no rasterizer to offer,
    // and drawing has to allow for null.
    EXPECT_EQ(rig.render.GetRasterizer(), nullptr);
}

} // namespace
