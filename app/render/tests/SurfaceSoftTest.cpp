// Software display surfaces, textures drawn into them and the software texture chain.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "SoftTestSupport.h"
#include "platform/win/gdi/Gdi.h"
#include "render/soft/DisplaySurfaceSoft.h"
#include "render/soft/RenderSoft.h"
#include "render/soft/TextureSoft.h"

namespace {

// Only sides below one are raised to 2, each on its own: -3 by 5 is made 2 by 5. A side of 1 is
// kept as asked, which still succeeds but leaves the surface not usable.
struct SizeCase {
    int width, height;
    int madeWidth, madeHeight;
    bool usable;
};

TEST(SurfaceSoft, BuffersOfTheAskedSizeSmallOnesMadeTwo)
{
    const SizeCase cases[] = {
        {0, 0, 2, 2, true}, {-3, 5, 2, 5, true}, {1, 4, 1, 4, false}, {5, 1, 5, 1, false}, {7, 3, 7, 3, true},
    };
    for (const SizeCase& c : cases) {
        IVDisplaySurfaceSoft surface;
        ASSERT_TRUE(surface.CreateBuffers(c.width, c.height)) << c.width << "x" << c.height;
        EXPECT_EQ(surface.GetWidth(), c.madeWidth);
        EXPECT_EQ(surface.GetHeight(), c.madeHeight);
        EXPECT_EQ(surface.GetColorBuffer()->GetWidth(), c.madeWidth);
        EXPECT_EQ(surface.IsUsable(), c.usable) << c.width << "x" << c.height;
        EXPECT_EQ(surface.ReadDepth(0, 0), -FLT_MAX);
        // The column just past the right edge reads FLT_MAX, the opposite extreme of the -FLT_MAX
        // in an untouched pixel, so a caller can tell outside from empty.
        EXPECT_EQ(surface.ReadDepth(c.madeWidth, 0), FLT_MAX);
    }
}

TEST(SurfaceSoft, TheKindChoosesTheRasterizer)
{
    IVDisplaySurfaceSoft opaque, seeThrough(kSurfaceKindSoftSeeThrough);
    ASSERT_TRUE(opaque.CreateBuffers(4, 4));
    ASSERT_TRUE(seeThrough.CreateBuffers(4, 4));
    EXPECT_FALSE(opaque.GetRasterizer()->IsFragmentMode());
    EXPECT_TRUE(seeThrough.GetRasterizer()->IsFragmentMode());
    EXPECT_FALSE(opaque.GetRasterizer()->IsTopDown()); // the DIB is bottom-up
}

TEST(SurfaceSoft, CreateBuffersFailsWhenTheDibSectionCannotBeMade)
{
    IVDisplaySurfaceSoft surface;
    ASSERT_TRUE(surface.CreateBuffers(8, 8));
    // The 8 by 8 buffers already exist here, so the failure has to drop them too rather than leave
    // the old size in place. The count of 1 is used up by the next call, which lets the retry at
    // the end succeed.
    hvn::win::FailNextDibSections(1);
    EXPECT_FALSE(surface.CreateBuffers(16, 16));
    EXPECT_EQ(surface.GetColorBuffer(), nullptr);
    EXPECT_EQ(surface.GetRasterizer(), nullptr);
    EXPECT_EQ(surface.GetDC(), nullptr);
    EXPECT_FALSE(surface.SetViewport(RECT{0, 0, 4, 4}));
    // Even (0, 0) counts as outside when there are no buffers, so it gives FLT_MAX and not the
    // -FLT_MAX of an empty pixel.
    EXPECT_EQ(surface.ReadDepth(0, 0), FLT_MAX);
    surface.Clear(RGB(1, 2, 3), true, true); // nothing to clear, nothing breaks
    EXPECT_EQ(surface.CopyColorBuffer(), nullptr);
    // The view tries again.
    EXPECT_TRUE(surface.SetWindowRect(RECT{0, 0, 16, 16}, true, nullptr));
    EXPECT_EQ(surface.GetWidth(), 16);
}

TEST(SurfaceSoft, ClearingTakesTheColourAndTheDepthApart)
{
    IVDisplaySurfaceSoft surface;
    ASSERT_TRUE(surface.CreateBuffers(4, 4));
    surface.Clear(RGB(255, 0, 0), true, true);
    // Depth 3 over the whole area gives the next clear something to remove; without it, -FLT_MAX
    // could still be left from the first clear.
    surface.GetRasterizer()->FillDepthRect(3, 0, 0, 4, 4);
    surface.Clear(RGB(0, 0, 255), false, true); // depth only
    // The pixel stays red although blue was passed. COLORREF keeps red in its lowest byte and the
    // DIB pixel in its third, so RGB(255, 0, 0) goes in as 0x000000FF and is stored as 0x00FF0000.
    EXPECT_EQ(*surface.GetColorBuffer()->PixelAt(1, 1), 0x00FF0000u);
    EXPECT_EQ(surface.ReadDepth(1, 1), -FLT_MAX);
    // The colour is remembered even by a clear that leaves the colour buffer alone.
    EXPECT_EQ(surface.GetClearColor(), RGB(0, 0, 255));
    surface.GetRasterizer()->FillDepthRect(3, 0, 0, 4, 4);
    surface.Clear(RGB(0, 255, 0), true, false); // colour only
    EXPECT_EQ(*surface.GetColorBuffer()->PixelAt(1, 1), 0x0000FF00u);
    EXPECT_EQ(surface.ReadDepth(1, 1), 3.f);
    float nearest = 0, farthest = 0;
    surface.GetDepthRange(&nearest, &farthest);
    EXPECT_EQ(nearest, 3.f);
    EXPECT_EQ(farthest, 3.f);

    // The gradient: one step darker every height / 2 + 4 = 14 rows of memory, from the first.
    ASSERT_TRUE(surface.CreateBuffers(1, 20));
    surface.ClearGradient(RGB(2, 1, 0), 0, 0, 0, true);
    // With a width of 1, an index into the bits is a row number in memory order.
    const uint32_t* bits = surface.GetColorBuffer()->GetBits();
    // The first row is already one step down: red 2 becomes 1 and green 1 becomes 0. At row 14 red
    // drops to 0 too, while green stays at 0 instead of wrapping round to 255.
    EXPECT_EQ(bits[0], 0x00010000u);
    EXPECT_EQ(bits[13], 0x00010000u);
    EXPECT_EQ(bits[14], 0x00000000u);
}

// A texture of the given texels, rows from the top.
void Upload(IVTextureSoft& texture, int width, int height, const std::vector<uint32_t>& texels)
{
    // A failed ASSERT returns from this helper only, so the calling test runs on; it also needs
    // the helper to return void.
    ASSERT_TRUE(texture.Create(width, height, kTexture2D));
    ASSERT_TRUE(texture.UploadRGBA(texels.data(), int(texels.size()), IVTextureUpload{}));
}

TEST(TextureSoftDrawing, UnfilteredTexelsAreStretchedToTheNearest)
{
    IVDisplaySurfaceSoft surface;
    ASSERT_TRUE(surface.CreateBuffers(8, 8));
    surface.Clear(0, true, true);
    IVTextureSoft texture;
    Upload(texture, 2, 2, {1, 2, 3, 4});
    // The bounds are left, right, top and bottom. Two texels over four pixels give each texel a 2
    // by 2 block, so the change falls between columns 1 and 2.
    texture.DrawInto(&surface, 0, 4, 0, 4);
    IVColorBufferDIB& pixels = *surface.GetColorBuffer();
    EXPECT_EQ(*pixels.PixelAt(1, 1), 1u);
    EXPECT_EQ(*pixels.PixelAt(2, 1), 2u);
    EXPECT_EQ(*pixels.PixelAt(1, 3), 3u);
    EXPECT_EQ(*pixels.PixelAt(4, 4), 0u);
    texture.DrawInto(&surface, 4, 0, 0, 4); // reversed: mirrored
    // Only the columns are exchanged: column 1 now shows the right-hand texel, while 3 below still
    // comes from the lower row.
    EXPECT_EQ(*pixels.PixelAt(1, 1), 2u);
    EXPECT_EQ(*pixels.PixelAt(3, 3), 3u);
    EXPECT_EQ(texture.GetScaledCopy(), nullptr);
}

TEST(TextureSoftDrawing, FilteredTexelsAreBlendedIntoACopyOfTheVisiblePart)
{
    IVDisplaySurfaceSoft surface;
    ASSERT_TRUE(surface.CreateBuffers(8, 2));
    surface.Clear(0, true, true);
    IVTextureSoft texture;
    Upload(texture, 2, 1, {0x00000000u, 0x00C8C8C8u});
    texture.SetParameter(1);
    texture.DrawInto(&surface, 0, 8, 0, 1);
    IVColorBufferDIB& pixels = *surface.GetColorBuffer();
    std::vector<uint32_t> full(8);
    for (int x = 0; x < 8; ++x)
        full[size_t(x)] = *pixels.PixelAt(x, 0) & 0xFF;
    EXPECT_EQ(full[0], 0u);
    EXPECT_EQ(full[7], 200u);
    // Only the two ends are held to exact values; between them the ramp just must not fall,
    // whatever the blending weights.
    for (int x = 1; x < 8; ++x)
        EXPECT_GE(full[size_t(x)], full[size_t(x - 1)]) << x;
    EXPECT_GT(full[4], 0u);
    EXPECT_LT(full[3], 200u);
    EXPECT_EQ(*pixels.PixelAt(3, 1), 0u); // one row only
    ASSERT_NE(texture.GetScaledCopy(), nullptr);
    EXPECT_EQ(texture.GetScaledCopy()->GetWidth(), 8);

    // Half of it off the surface: the copy holds the visible half, drawn where it was.
    surface.Clear(0, true, true);
    texture.DrawInto(&surface, -4, 4, 0, 1);
    EXPECT_EQ(texture.GetScaledCopy()->GetWidth(), 4);
    // Clipping must not rescale: column 0 of the surface is column 4 of the full stretch, so it
    // has to repeat full[4].
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(*pixels.PixelAt(x, 0) & 0xFF, full[size_t(x + 4)]) << x;

    texture.DrawInto(&surface, 8, 0, 0, 1); // reversed
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(*pixels.PixelAt(x, 0) & 0xFF, full[size_t(7 - x)]) << x;
    texture.DrawInto(&surface, 0, NAN, 0, 1); // a damaged rectangle draws nothing
}

TEST(TextureChainSoftware, AnAlphaEntryAloneIsTintedIntoTheComposite)
{
    IVTextureSoft alpha;
    ASSERT_TRUE(alpha.Create(3, 1, kTextureAlpha));
    const uint8_t grey[3] = {0, 200, 255};
    ASSERT_TRUE(alpha.UploadLuminance(grey, 3, IVTextureUpload{}));
    IVTextureChainSoftware chain;
    chain.Add(&alpha, 0.5f, 1, 0, 1, true);
    rendertest::RectRecorder render;
    const Vec3 origin, u{1, 0, 0}, v{0, 1, 0};
    // Draw answers the number of entries it handled, not of rectangles: three entries further down
    // also give a single rectangle.
    EXPECT_EQ(chain.Draw(&origin, &u, &v, &render), 1);
    ASSERT_EQ(render.drawn.size(), 1u);
    ASSERT_EQ(render.drawn[0], chain.GetComposite());
    const IVColorBufferDIB& texels = *chain.GetComposite()->GetTexels();
    EXPECT_EQ(*const_cast<IVColorBufferDIB&>(texels).PixelAt(0, 0), 0u);
    EXPECT_EQ(*const_cast<IVColorBufferDIB&>(texels).PixelAt(1, 0), 0x0000C864u); // red 100, green 200
    // The tint 0.5, 1, 0 is applied per channel and the fraction is cut off: 255 · 0.5 = 127.5
    // gives 0x7F in red, the lowest byte here.
    EXPECT_EQ(*const_cast<IVColorBufferDIB&>(texels).PixelAt(2, 0), 0x0000FF7Fu);
    EXPECT_TRUE(chain.GetComposite()->IsColour()); // tinted

    // A plain texture alone is drawn as it is.
    IVTextureSoft plain;
    ASSERT_TRUE(plain.Create(1, 1, kTexture2D));
    chain.Clear();
    chain.Add(&plain, 1, 1, 1, 1, false);
    EXPECT_EQ(chain.Draw(&origin, &u, &v, &render), 1);
    EXPECT_EQ(render.drawn.back(), &plain);
    chain.Clear();
    EXPECT_EQ(chain.Draw(&origin, &u, &v, &render), 0);
}

TEST(TextureChainSoftware, SeveralEntriesAreBlendedOverTheFirstInOrder)
{
    IVTextureSoft base, second, third;
    ASSERT_TRUE(base.Create(2, 2, kTexture2D));
    const uint32_t dark[4] = {100, 100, 100, 100};
    ASSERT_TRUE(base.UploadRGBA(dark, 4, IVTextureUpload{}));
    ASSERT_TRUE(second.Create(1, 1, kTexture2D)); // smaller: spread by nearest texel
    const uint32_t light = 200;
    ASSERT_TRUE(second.UploadRGBA(&light, 1, IVTextureUpload{}));
    ASSERT_TRUE(third.Create(1, 1, kTexture2D));
    ASSERT_TRUE(third.UploadRGBA(&light, 1, IVTextureUpload{}));
    IVTextureChainSoftware chain;
    chain.Add(&base, 1, 1, 1, 1, false);
    chain.Add(&second, 1, 1, 1, 0.5f, false);
    // The order shows in the result: with this entry blended before the second, 100 half over 100
    // would stay 100, and 200 half over that would end at 150 instead of 125.
    chain.Add(&third, 0.5f, 1, 1, 0.5f, false);
    rendertest::RectRecorder render;
    const Vec3 origin, u{1, 0, 0}, v{0, 1, 0};
    EXPECT_EQ(chain.Draw(&origin, &u, &v, &render), 3);
    ASSERT_EQ(render.drawn.size(), 1u);
    IVColorBufferDIB& texels = *chain.GetComposite()->GetTexels();
    // The composite takes the size of the first entry, not that of the 1 by 1 textures laid over
    // it.
    EXPECT_EQ(texels.GetWidth(), 2);
    // 200 half over 100 gives 150; then 200 · 0.5 = 100 half over 150 gives 125.
    EXPECT_EQ(*texels.PixelAt(0, 0) & 0xFF, 125u);
    EXPECT_EQ(*texels.PixelAt(1, 1) & 0xFF, 125u);
}

} // namespace
