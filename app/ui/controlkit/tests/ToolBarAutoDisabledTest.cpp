// Skin-following toolbars: both image lists are made again in the new skin's background,
// which masks them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdiplus/ImageEncode.h"
#include "platform/tests/ResourceModule.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "ui/controlkit/toolbars/ToolBarAutoDisabled.h"

namespace {

constexpr UINT kStrip = 7301;

// Image 0 of the list drawn over magenta, read at a pixel.
COLORREF DrawnAt(CImageList& list, int x, int y)
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bitmap = ::CreateBitmap(24, 24, 1, 32, nullptr);
    HGDIOBJ previous = ::SelectObject(dc, bitmap);
    HBRUSH magenta = ::CreateSolidBrush(RGB(255, 0, 255));
    RECT all{0, 0, 24, 24};
    ::FillRect(dc, &all, magenta);
    ::DeleteObject(magenta);
    ImageList_Draw(list, 0, dc, 0, 0, ILD_NORMAL);
    const COLORREF pixel = ::GetPixel(dc, x, y);
    ::SelectObject(dc, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return pixel;
}

// A PNG strip whose columns take the colour the function gives for x.
template <typename Column>
std::vector<uint8_t> Strip(uint32_t width, uint32_t height, Column column)
{
    hvn::gdiplus::DecodedImage strip;
    strip.width = width;
    strip.height = height;
    strip.pixels.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            strip.pixels[y * width + x] = column(x);
    std::vector<uint8_t> png;
    hvn::gdiplus::EncodePng(strip, true, png);
    return png;
}

} // namespace

TEST(SkinToolbars, ASkinChangeRebuildsBothListsMaskedByTheNewBackground)
{
    testsupport::ResourceModule module;
    // Two 24-pixel cells: the first transparent in its left half and half covered in black
    // on its right, the second opaque blue.
    const std::vector<uint8_t> png =
        Strip(48, 24, [](uint32_t x) { return x >= 24 ? 0xFF0000FFu : x < 12 ? 0x00000000u : 0x80000000u; });
    ASSERT_FALSE(png.empty());
    hvn::win::RegisterResource(module.Handle(), L"PNG", MAKEINTRESOURCEW(kStrip), png.data(), png.size());

    const INT face = COLOR_BTNFACE;
    const COLORREF before = ::GetSysColor(COLOR_BTNFACE);
    CToolBarCtrlAutoDisabled<CToolBarCtrl> bar;
    bar.SetPngResource(kStrip);
    ASSERT_TRUE(bar.RebuildImages());
    const COLORREF halfBefore = DrawnAt(bar.GetDisabledImages(), 18, 5);

    const COLORREF skin = RGB(40, 120, 60);
    ::SetSysColors(1, &face, &skin);
    CSkinner::OnSysColorChange();
    for (CImageList* list : {&bar.GetNormalImages(), &bar.GetDisabledImages()}) {
        EXPECT_EQ(DrawnAt(*list, 3, 3), RGB(255, 0, 255)) << "the new background is the mask";
        EXPECT_NE(DrawnAt(*list, 18, 5), RGB(255, 0, 255));
    }
    EXPECT_NE(DrawnAt(bar.GetDisabledImages(), 18, 5), halfBefore) << "blended over the new background";
    ::SetSysColors(1, &face, &before);
    CSkinner::OnSysColorChange();

    CToolBarCtrlAutoDisabled<CToolBar> missing;
    missing.SetPngResource(kStrip + 1);
    EXPECT_FALSE(missing.RebuildImages());
}

TEST(SkinToolbars, PngImageListsKeepTheAlphaAndRefuseWhatTheyCannotRead)
{
    testsupport::ResourceModule module;
    // Two 16-pixel cells: the first transparent on its left half and green on its right.
    const std::vector<uint8_t> png = Strip(32, 16, [](uint32_t x) { return x < 8 ? 0x00000000u : 0xFF00C000u; });
    ASSERT_FALSE(png.empty());
    const uint8_t damaged[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    hvn::win::RegisterResource(module.Handle(), L"PNG", MAKEINTRESOURCEW(kStrip), png.data(), png.size());
    hvn::win::RegisterResource(module.Handle(), L"PNG", MAKEINTRESOURCEW(kStrip + 1), damaged, sizeof damaged);

    CImageList list;
    ASSERT_TRUE(ToolbarImages::LoadPngImageList(list, kStrip, 16, 16, 1));
    EXPECT_EQ(list.GetImageCount(), 2);
    EXPECT_EQ(DrawnAt(list, 2, 2), RGB(255, 0, 255)) << "transparent";
    EXPECT_EQ(DrawnAt(list, 12, 2), RGB(0, 0xC0, 0));
    for (UINT id : {kStrip + 1, kStrip + 2}) {
        EXPECT_FALSE(ToolbarImages::LoadPngImageList(list, id, 16, 16, 1)) << id;
        EXPECT_EQ(list.GetSafeHandle(), nullptr) << "the old list went";
    }
}

TEST(SkinToolbars, APngPictureKeepsItsAlphaAndOneImageComesOutAlone)
{
    testsupport::ResourceModule module;
    // Left half transparent, right half green; the second 16-pixel cell blue.
    const std::vector<uint8_t> png =
        Strip(32, 16, [](uint32_t x) { return x < 8 ? 0x00000000u : x < 16 ? 0xFF00C000u : 0xFF0000FFu; });
    hvn::win::RegisterResource(module.Handle(), L"PNG", MAKEINTRESOURCEW(kStrip), png.data(), png.size());

    CImage picture;
    ASSERT_TRUE(ToolbarImages::LoadPngImage(picture, kStrip));
    EXPECT_EQ(picture.GetWidth(), 32);
    EXPECT_EQ(picture.GetHeight(), 16);
    EXPECT_EQ(picture.GetBPP(), 32);
    const auto* top = static_cast<const uint32_t*>(picture.GetBits());
    EXPECT_EQ(top[2] >> 24, 0u) << "transparent";
    EXPECT_EQ(top[12], 0xFF00C000u);
    EXPECT_FALSE(ToolbarImages::LoadPngImage(picture, kStrip + 1));
    EXPECT_TRUE(picture.IsNull());

    CImageList list;
    ASSERT_TRUE(ToolbarImages::LoadPngImageList(list, kStrip, 16, 16, 1));
    HBITMAP second = ToolbarImages::ExtractImage(list, 1);
    ASSERT_NE(second, nullptr);
    BITMAP info{};
    ::GetObjectW(second, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 16);
    EXPECT_EQ(info.bmHeight, 16);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ previous = ::SelectObject(dc, second);
    EXPECT_EQ(::GetPixel(dc, 8, 8), RGB(0, 0, 0xFF)) << "the blue cell";
    ::SelectObject(dc, previous);
    ::DeleteDC(dc);
    ::DeleteObject(second);
    for (int index : {-1, 2})
        EXPECT_EQ(ToolbarImages::ExtractImage(list, index), nullptr) << index;
}
