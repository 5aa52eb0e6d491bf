// The software colour buffer, its read-back copy, software textures, texture chains and
// the resources a renderer releases when it goes.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "SoftTestSupport.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/Gdi.h"
#include "render/Texture.h"
#include "render/soft/ColorBufferDIB.h"
#include "render/soft/RenderSoft.h"
#include "render/soft/TextureSoft.h"

namespace {

constexpr uint32_t kRedNative = 0x00FF0000u; // a DIB pixel: blue in the low byte

TEST(ColorBufferDIB, ToNativeExchangesRedAndBlue)
{
    // No Create is needed, since the conversion does not depend on a picture. In 0x11223344 the
    // bytes 0x44 and 0x22 change places, while 0x33 and the top byte 0x11 stay.
    IVColorBufferDIB buffer;
    EXPECT_EQ(buffer.ToNative(0x11223344u), 0x11443322u);
    EXPECT_EQ(buffer.ToNative(0x000000FFu), kRedNative);
}

TEST(ColorBufferDIB, CreateGivesRowsOfFourBytesAndFailsWithoutADibSection)
{
    IVColorBufferDIB buffer;
    ASSERT_TRUE(buffer.Create(3, 2));
    // The stride counts bytes, not pixels: 3 pixels × 4 bytes = 12.
    EXPECT_EQ(buffer.GetStride(), 12);
    EXPECT_NE(buffer.GetBits(), nullptr);
    EXPECT_EQ(buffer.GetInfo().bmiHeader.biHeight, 2); // bottom-up
    EXPECT_EQ(buffer.GetInfo().bmiHeader.biBitCount, 32);

    // The buffer still holds the 3 × 2 picture here. A failed Create drops that as well, so the
    // bits and the context are both null instead of belonging to the old size.
    hvn::win::FailNextDibSections(1);
    EXPECT_FALSE(buffer.Create(4, 4));
    EXPECT_EQ(buffer.GetBits(), nullptr);
    EXPECT_EQ(buffer.GetHDC(), nullptr);
    buffer.Fill(RGB(1, 2, 3)); // nothing to fill, nothing breaks
    EXPECT_FALSE(buffer.Create(0, 4));
    // Neither the failed section nor the refused zero width leaves the object unusable; a later
    // Create succeeds.
    EXPECT_TRUE(buffer.Create(4, 4));
}

TEST(ColorBufferDIB, FillAndGradientRows)
{
    IVColorBufferDIB buffer;
    ASSERT_TRUE(buffer.Create(2, 10));
    buffer.Fill(RGB(255, 0, 0));
    EXPECT_EQ(*buffer.PixelAt(1, 9), kRedNative);
    // With a width of 2 the last valid x is 1; a position outside the picture gives null, so
    // callers can test before writing.
    EXPECT_EQ(buffer.PixelAt(2, 0), nullptr);

    // Largest channel 3: a step every 10 / 3 + 4 = 7 rows of memory, from the first.
    buffer.FillGradient(RGB(3, 2, 0));
    // Walks the memory directly, where PixelAt would count rows from the top of the picture. With
    // two pixels a row and no padding, row r starts at index r * 2.
    const uint32_t* bits = buffer.GetBits();
    for (int row = 0; row < 10; ++row) {
        // Rows 0 to 6 are one step down from 3, 2, 0, which is 2, 1, 0. From row 7 it is 1, 0, 0,
        // with green at its floor.
        const uint32_t expected = row < 7 ? 0x00020100u : 0x00010000u;
        EXPECT_EQ(bits[row * 2], expected) << row;
        EXPECT_EQ(bits[row * 2 + 1], expected) << row;
    }
    // The first memory row of a bottom-up buffer is the bottom of the picture.
    EXPECT_EQ(*buffer.PixelAt(0, 9), 0x00020100u);
    buffer.FillGradient(RGB(0, 0, 0));
    EXPECT_EQ(bits[0], 0u);
}

TEST(ColorBufferDIB, PresentAndBlitKeepThePictureUpright)
{
    IVColorBufferDIB picture; // bottom-up
    ASSERT_TRUE(picture.Create(4, 4));
    picture.Fill(RGB(0, 0, 0));
    *picture.PixelAt(1, 0) = kRedNative; // near the top left

    // The source stays bottom-up while the target is tried in both row orders, so a present that
    // copied rows in memory order would come out upside down in one of the rounds.
    for (bool topDown : {false, true}) {
        IVColorBufferDIB target(topDown);
        ASSERT_TRUE(target.Create(8, 8));
        target.Fill(RGB(0, 255, 0));
        CDC dc(target.GetHDC());
        picture.Present(&dc);
        EXPECT_EQ(GetPixel(target.GetHDC(), 1, 0), RGB(255, 0, 0)) << topDown;
        EXPECT_EQ(GetPixel(target.GetHDC(), 1, 3), RGB(0, 0, 0)) << topDown;
        EXPECT_EQ(GetPixel(target.GetHDC(), 5, 5), RGB(0, 255, 0)) << topDown; // beyond the picture

        // Through a clip box only that part is drawn, from the same place of the picture.
        target.Fill(RGB(0, 255, 0));
        // The box covers columns and rows 0 and 1, which still includes the red pixel at 1, 0.
        IntersectClipRect(target.GetHDC(), 0, 0, 2, 2);
        picture.Present(&dc);
        EXPECT_EQ(GetPixel(target.GetHDC(), 1, 0), RGB(255, 0, 0)) << topDown;
        EXPECT_EQ(GetPixel(target.GetHDC(), 0, 1), RGB(0, 0, 0)) << topDown;
        // GetPixel gives CLR_INVALID outside the clip region, so the region has to go before the
        // untouched pixel at 3, 3 can be read.
        SelectClipRgn(target.GetHDC(), nullptr);
        EXPECT_EQ(GetPixel(target.GetHDC(), 3, 3), RGB(0, 255, 0)) << topDown;

        // Stretched twice over: the pixel covers 2 × 2.
        picture.BlitTo(&target, RECT{0, 0, 8, 8});
        // Going from 4 × 4 to 8 × 8, the source pixel 1, 0 covers columns 2 to 3 and rows 0 to 1.
        // The three positions are its far corner and the neighbours just to the right and below.
        EXPECT_EQ(*target.PixelAt(3, 1), kRedNative) << topDown;
        EXPECT_EQ(*target.PixelAt(4, 1), 0u) << topDown;
        EXPECT_EQ(*target.PixelAt(3, 2), 0u) << topDown;
    }
}

TEST(ColorBufferDIB, PresentingIntoAWindowShowsThePictureOnItsClientSurface)
{
    CWnd window;
    ASSERT_TRUE(window.Create(nullptr, L"", WS_CHILD, RECT{0, 0, 6, 4}, nullptr, 1));
    IVColorBufferDIB picture;
    ASSERT_TRUE(picture.Create(6, 4));
    picture.Fill(RGB(0, 0, 0));
    *picture.PixelAt(4, 0) = kRedNative;
    *picture.PixelAt(0, 3) = 0x000000FFu; // blue at the bottom left
    HDC windowDC = GetDC(window.m_hWnd);
    ASSERT_NE(windowDC, nullptr);
    CDC dc(windowDC);
    picture.Present(&dc);
    ReleaseDC(window.m_hWnd, windowDC);

    const std::vector<uint32_t> shown = rendertest::ClientPixels(window.m_hWnd, 6, 4);
    ASSERT_EQ(shown.size(), 24u);
    EXPECT_EQ(shown[4], kRedNative);
    // Rows run from the top with 6 pixels each, so index 18 is the bottom left pixel.
    EXPECT_EQ(shown[3 * 6], 0x000000FFu);
    EXPECT_EQ(shown[0], 0u);
    window.DestroyWindow();
}

TEST(ColorBufferDIB, ACopyKeepsThePictureOfItsCapture)
{
    IVColorBufferDIB picture;
    ASSERT_TRUE(picture.Create(4, 4));
    picture.Fill(RGB(0, 0, 255));
    *picture.PixelAt(3, 0) = kRedNative;
    auto copy = picture.CreateCopy();
    // The copy holds what the picture showed at this call; the black fill that follows must not
    // reach it.
    copy->Capture();
    picture.Fill(RGB(0, 0, 0));

    IVColorBufferDIB target(true);
    ASSERT_TRUE(target.Create(4, 4));
    target.Fill(RGB(0, 0, 0));
    // The arguments are the target position, the size and then the source position. Columns and
    // rows 1 to 2 are written, so 3, 3 and 0, 0 keep the black of the target.
    copy->BitBltTo(target.GetHDC(), 1, 1, 2, 2, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(target.GetHDC(), 1, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(target.GetHDC(), 2, 2), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(target.GetHDC(), 3, 3), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(target.GetHDC(), 0, 0), RGB(0, 0, 0));
    // Brings the top right pixel of the captured picture to the bottom left of the target, which
    // would miss the red if source rows were counted from the bottom.
    copy->BitBltTo(target.GetHDC(), 0, 3, 1, 1, 3, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(target.GetHDC(), 0, 3), RGB(255, 0, 0));
}

TEST(TextureSoft, UploadsRowByRow)
{
    IVTextureSoft texture;
    // Software textures refuse cubes, and the refusal leaves the object free for the 2D creation
    // that follows.
    EXPECT_FALSE(texture.Create(2, 2, kTextureCube));
    ASSERT_TRUE(texture.Create(2, 2, kTexture2D));
    const IVTextureUpload plain;
    const uint32_t rgba[4] = {0x11223344u, 2, 3, 4};
    ASSERT_TRUE(texture.UploadRGBA(rgba, 4, plain));
    EXPECT_TRUE(texture.IsColour());
    // Texels keep the RGBA order they were uploaded in; red and blue are not exchanged as they are
    // for the colour buffer's own pixels.
    EXPECT_EQ(*texture.GetTexels()->PixelAt(0, 0), 0x11223344u);
    EXPECT_EQ(*texture.GetTexels()->PixelAt(1, 1), 4u);

    const uint8_t grey[4] = {0x7F, 0, 0, 0xFF};
    ASSERT_TRUE(texture.UploadLuminance(grey, 4, plain));
    EXPECT_FALSE(texture.IsColour());
    // One grey byte is repeated in the three colour channels and the top byte stays zero: 0x7F
    // becomes 0x007F7F7F.
    EXPECT_EQ(*texture.GetTexels()->PixelAt(0, 0), 0x007F7F7Fu);
    EXPECT_EQ(*texture.GetTexels()->PixelAt(1, 1), 0x00FFFFFFu);

    IVTextureUpload face;
    face.cubeFace = 2;
    EXPECT_FALSE(texture.UploadLuminance(grey, 4, face));
    EXPECT_FALSE(texture.UploadRGBA(rgba, 3, plain)); // too few texels
    // Both refused uploads, the one for a cube face and the one with 3 texels where 4 are needed,
    // leave the earlier grey picture as it was.
    EXPECT_EQ(*texture.GetTexels()->PixelAt(0, 0), 0x007F7F7Fu);

    IVTextureSoft foreign(kSurfaceKindSoftSeeThrough);
    EXPECT_FALSE(foreign.Create(2, 2, kTexture2D));
    EXPECT_EQ(foreign.GetTexels(), nullptr);
}

TEST(TextureChain, TheBaseChainDrawsEachEntryInOrder)
{
    // The chain is given the addresses of these textures, so they are declared before it and
    // outlive it.
    IVTextureSoft a, b, c;
    IVTextureChain chain;
    chain.Add(&a, 1, 1, 1, 1, false);
    chain.Add(&b, 1, 0, 0, 1, true);
    chain.Add(&c, 0, 1, 0, 0.5f, false);
    rendertest::RectRecorder render;
    const Vec3 origin, u{1, 0, 0}, v{0, 1, 0};
    // The result is the number of entries drawn, which is why the cleared chain gives 0 below.
    EXPECT_EQ(chain.Draw(&origin, &u, &v, &render), 3);
    const std::vector<IVTexture*> expected = {&a, &b, &c};
    EXPECT_EQ(render.drawn, expected);
    chain.Clear();
    EXPECT_EQ(chain.Draw(&origin, &u, &v, &render), 0);
}

class Resource : public IResourceObject {
public:
    // The counter belongs to the test, so it can still be read after the renderer has deleted the
    // resource.
    explicit Resource(int* released) : m_released(released) {}
    void ReleaseDeviceResources() override { ++*m_released; }

private:
    int* m_released;
};

TEST(ResourceObjects, ARendererReleasesThemAndDeletesThoseNotInUse)
{
    int released = 0;
    Resource kept(&released); // in use by its owner
    // This object lives on the stack, so its own use must be held while it is registered: the
    // renderer deletes a resource that nobody else uses.
    kept.AddUse();
    {
        IVRenderSoft render;
        auto* loose = new Resource(&released);
        loose->Register(render.GetResourceList());
        kept.Register(render.GetResourceList());
        kept.Register(render.GetResourceList()); // joining again keeps one entry
        EXPECT_EQ(render.GetResourceList()->size(), 2u);
        // Nobody called AddUse on this one, so being in the list counts as a use. When the
        // renderer goes, that use ends and the object is deleted.
        EXPECT_TRUE(loose->IsInUse());
    }
    // One release for each resource, although one of them was registered twice.
    EXPECT_EQ(released, 2);
    EXPECT_EQ(kept.GetList(), nullptr);
    kept.RemoveUse();
    EXPECT_FALSE(kept.IsInUse());

    // A resource that goes first leaves the renderer's list.
    IVRenderSoft render;
    {
        // It is destroyed before the renderer, and its destructor takes it off the list; an entry
        // left behind would point at a dead object when the renderer releases its resources.
        Resource brief(&released);
        brief.Register(render.GetResourceList());
    }
    EXPECT_TRUE(render.GetResourceList()->empty());
}

} // namespace
