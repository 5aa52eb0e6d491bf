#include <gtest/gtest.h>

#include <memory>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/tests/PictureWriters.h"

using namespace Gdiplus;
using picture_test::TempFile;

namespace {

class GdiplusDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        GdiplusStartupInput input;
        ASSERT_EQ(GdiplusStartup(&m_token, &input, nullptr), Ok);
    }
    void TearDown() override { GdiplusShutdown(m_token); }

    static std::unique_ptr<Bitmap> Filled(INT w, INT h, const std::vector<ARGB>& pixels, PixelFormat f = PixelFormat32bppARGB)
    {
        auto b = std::make_unique<Bitmap>(w, h, f);
        for (INT y = 0; y < h; ++y)
            for (INT x = 0; x < w; ++x)
                b->SetPixel(x, y, pixels[size_t(y) * w + x]);
        return b;
    }
    static ARGB At(const Bitmap& b, INT x, INT y)
    {
        ARGB c = 0;
        EXPECT_EQ(b.GetPixel(x, y, &c), Ok);
        return c;
    }
    // Stretches the whole source onto the whole target.
    static Status Stretch(Bitmap& target, Bitmap& source, InterpolationMode mode, const ImageAttributes* attributes)
    {
        Graphics g(&target);
        EXPECT_EQ(g.SetInterpolationMode(mode), Ok);
        return g.DrawImage(&source, RectF{0, 0, REAL(target.GetWidth()), REAL(target.GetHeight())}, 0, 0,
                           REAL(source.GetWidth()), REAL(source.GetHeight()), UnitPixel, attributes);
    }

    ULONG_PTR m_token = 0;
};

} // namespace

TEST(GdiplusStartupTest, BitmapsNeedTheLibraryStarted)
{
    Bitmap early(4, 4);
    EXPECT_EQ(early.GetLastStatus(), GdiplusNotInitialized);
    GdiplusStartupInput input;
    ULONG_PTR token = 0;
    EXPECT_EQ(GdiplusStartup(&token, nullptr, nullptr), InvalidParameter);
    ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
    Bitmap later(4, 4);
    EXPECT_EQ(later.GetLastStatus(), Ok);
    GdiplusShutdown(token);
    Bitmap after(4, 4);
    EXPECT_EQ(after.GetLastStatus(), GdiplusNotInitialized);
}

TEST_F(GdiplusDraw, LoadsFilesAndReportsWhyNot)
{
    const std::vector<uint32_t> pixels = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC, 0xFF000000, 0xFFFFFFFF};
    TempFile bmp(picture_test::EncodeBmp(3, 2, pixels));
    std::unique_ptr<Bitmap> loaded(Bitmap::FromFile(bmp.WidePath().c_str()));
    ASSERT_EQ(loaded->GetLastStatus(), Ok);
    EXPECT_EQ(loaded->GetWidth(), 3u);
    EXPECT_EQ(loaded->GetHeight(), 2u);
    EXPECT_EQ(At(*loaded, 2, 1), 0xFFFFFFFFu);
    RectF bounds;
    Unit unit = UnitWorld;
    ASSERT_EQ(loaded->GetBounds(&bounds, &unit), Ok);
    EXPECT_EQ(unit, UnitPixel);
    EXPECT_EQ(bounds.Width, 3.0f);
    EXPECT_EQ(bounds.Height, 2.0f);

    const auto whole = picture_test::EncodeBmp(3, 2, pixels);
    struct Case {
        std::vector<uint8_t> bytes;
        Status status;
    } cases[] = {
        {{'G', 'I', 'F', '8', '9', 'a'}, UnknownImageFormat},
        {{}, UnknownImageFormat},
        {std::vector<uint8_t>(whole.begin(), whole.begin() + 40), GenericError},
    };
    for (const Case& c : cases) {
        TempFile f(c.bytes);
        std::unique_ptr<Image> img(Image::FromFile(f.WidePath().c_str()));
        EXPECT_EQ(img->GetLastStatus(), c.status);
        EXPECT_EQ(img->GetWidth(), 0u);
    }
    std::unique_ptr<Bitmap> missing(Bitmap::FromFile(L"/nonexistent-folder/picture.png"));
    EXPECT_EQ(missing->GetLastStatus(), FileNotFound);
}

TEST_F(GdiplusDraw, SameSizeDrawCopiesExactly)
{
    std::vector<ARGB> pixels;
    for (int i = 0; i < 20; ++i)
        pixels.push_back(0xFF000000u | uint32_t(i * 0x0B0D07));
    auto source = Filled(5, 4, pixels);
    for (InterpolationMode mode : {InterpolationModeNearestNeighbor, InterpolationModeBilinear,
                                   InterpolationModeHighQualityBicubic}) {
        Bitmap target(5, 4, PixelFormat32bppARGB);
        ASSERT_EQ(Stretch(target, *source, mode, nullptr), Ok);
        for (INT y = 0; y < 4; ++y)
            for (INT x = 0; x < 5; ++x)
                EXPECT_EQ(At(target, x, y), pixels[size_t(y) * 5 + x]) << mode;
    }
}

TEST_F(GdiplusDraw, MirroredEdgesKeepAFlatColourExact)
{
    // Up and down, to square and odd sizes: a one-colour picture stays that colour to the
    // edges when the wrap mirrors; clamping to transparent fades the edges instead.
    const ARGB colour = 0xFF3C8AD1;
    struct Case {
        INT sw, sh, tw, th;
    } cases[] = {{1, 1, 1, 1}, {1, 1, 8, 8}, {7, 3, 8, 8}, {6, 6, 4, 4}, {200, 100, 16, 16}, {3, 50, 32, 32}};
    ImageAttributes mirror;
    ASSERT_EQ(mirror.SetWrapMode(WrapModeTileFlipXY, 0xFF000000), Ok);
    for (const Case& c : cases) {
        auto source = Filled(c.sw, c.sh, std::vector<ARGB>(size_t(c.sw) * c.sh, colour));
        for (InterpolationMode mode : {InterpolationModeBilinear, InterpolationModeBicubic, InterpolationModeHighQualityBicubic}) {
            Bitmap target(c.tw, c.th, PixelFormat32bppRGB);
            ASSERT_EQ(Stretch(target, *source, mode, &mirror), Ok);
            for (INT y = 0; y < c.th; ++y)
                for (INT x = 0; x < c.tw; ++x)
                    ASSERT_EQ(At(target, x, y), colour) << c.sw << "x" << c.sh << " mode " << mode;
        }
    }
    auto source = Filled(4, 4, std::vector<ARGB>(16, colour));
    Bitmap target(16, 16, PixelFormat32bppARGB);
    ASSERT_EQ(Stretch(target, *source, InterpolationModeHighQualityBicubic, nullptr), Ok);
    EXPECT_LT(At(target, 0, 0) >> 24, 0xFFu);
    EXPECT_EQ(At(target, 8, 8), colour);
}

TEST_F(GdiplusDraw, HighQualityShrinkAveragesFineDetail)
{
    // One-pixel stripes shrunk by four: grey, not the colour of whichever column was hit.
    std::vector<ARGB> stripes;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            stripes.push_back(x % 2 ? 0xFFFFFFFFu : 0xFF000000u);
    auto source = Filled(64, 64, stripes);
    ImageAttributes mirror;
    mirror.SetWrapMode(WrapModeTileFlipXY);
    Bitmap target(16, 16, PixelFormat32bppRGB);
    ASSERT_EQ(Stretch(target, *source, InterpolationModeHighQualityBicubic, &mirror), Ok);
    for (INT x = 0; x < 16; ++x)
        EXPECT_NEAR(int(At(target, x, 7) & 0xFF), 128, 24);
}

TEST_F(GdiplusDraw, CompositesSourceOver)
{
    auto source = Filled(1, 1, {0x80FF0000});
    Bitmap opaque(1, 1, PixelFormat32bppRGB); // black, no alpha
    ASSERT_EQ(Stretch(opaque, *source, InterpolationModeHighQualityBicubic, nullptr), Ok);
    EXPECT_EQ(At(opaque, 0, 0), 0xFF800000u);
    Bitmap clear(1, 1, PixelFormat32bppARGB); // transparent
    ASSERT_EQ(Stretch(clear, *source, InterpolationModeHighQualityBicubic, nullptr), Ok);
    EXPECT_EQ(At(clear, 0, 0), 0x80FF0000u);
}

TEST_F(GdiplusDraw, LockBitsGivesRowsTopFirst)
{
    auto b = Filled(3, 2, {1, 2, 3, 4, 5, 6});
    BitmapData data;
    EXPECT_EQ(b->LockBits(nullptr, ImageLockModeRead, PixelFormat32bppRGB, &data), NotImplemented);
    const Rect part{1, 0, 2, 2};
    ASSERT_EQ(b->LockBits(&part, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &data), Ok);
    EXPECT_EQ(data.Width, 2u);
    EXPECT_EQ(data.Stride, 12);
    const auto* row1 = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(data.Scan0) + data.Stride);
    EXPECT_EQ(row1[0], 5u);
    EXPECT_EQ(b->LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), WrongState);
    Bitmap other(3, 2);
    Graphics g(&other);
    EXPECT_EQ(g.DrawImage(b.get(), Rect{0, 0, 3, 2}, 0, 0, 3, 2, UnitPixel), ObjectBusy);
    EXPECT_EQ(b->UnlockBits(&data), Ok);
    EXPECT_EQ(g.DrawImage(b.get(), Rect{0, 0, 3, 2}, 0, 0, 3, 2, UnitPixel), Ok);
    const Rect outside{2, 0, 2, 2};
    EXPECT_EQ(b->LockBits(&outside, ImageLockModeRead, PixelFormat32bppARGB, &data), InvalidParameter);
}

TEST_F(GdiplusDraw, RefusesBadParameters)
{
    EXPECT_EQ(Bitmap(0, 4).GetLastStatus(), InvalidParameter);
    EXPECT_EQ(Bitmap(4, 4, 0x1234).GetLastStatus(), InvalidParameter);
    EXPECT_EQ(Bitmap(100000, 100000).GetLastStatus(), OutOfMemory);
    Bitmap target(4, 4), source(2, 2);
    Graphics g(&target);
    EXPECT_EQ(g.SetInterpolationMode(InterpolationMode(42)), InvalidParameter);
    EXPECT_EQ(g.DrawImage(nullptr, Rect{0, 0, 4, 4}, 0, 0, 2, 2, UnitPixel), InvalidParameter);
    EXPECT_EQ(g.DrawImage(&source, Rect{0, 0, 0, 4}, 0, 0, 2, 2, UnitPixel), InvalidParameter);
    EXPECT_EQ(g.DrawImage(&source, Rect{0, 0, 4, 4}, 0, 0, 2, 2, UnitInch), NotImplemented);
    EXPECT_EQ(g.DrawImage(&source, RectF{0, 0, 4, 4}, 0, 0, 2.0f / 0.0f, 2, UnitPixel), InvalidParameter);
    // Entirely outside the target: nothing to do.
    EXPECT_EQ(g.DrawImage(&source, Rect{10, 10, 4, 4}, 0, 0, 2, 2, UnitPixel), Ok);
}
