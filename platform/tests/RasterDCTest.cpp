#include "platform/win/gdi/RasterDC.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/mfc/CWnd.h"

namespace {

// A memory context with a colour bitmap compatible with the screen (one compatible with a
// fresh memory context would be monochrome).
HBITMAP ScreenBitmap(int w, int h)
{
    HDC screen = GetDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    return b;
}

struct MemoryDC {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap;
    HGDIOBJ old;
    MemoryDC(int w, int h) : bitmap(ScreenBitmap(w, h)), old(SelectObject(dc, bitmap)) {}
    ~MemoryDC()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

BITMAPINFO Header(int w, int h, int bpp)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = WORD(bpp);
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

TEST(RasterDC, SelectedBitmapReadsBackAs24BitBottomUpRows)
{
    MemoryDC m(3, 2);
    EXPECT_EQ(GetCurrentObject(m.dc, OBJ_BITMAP), static_cast<HGDIOBJ>(m.bitmap));
    SetPixel(m.dc, 0, 0, RGB(10, 20, 30));  // top row
    SetPixel(m.dc, 2, 1, RGB(40, 50, 60));  // bottom row
    BITMAPINFO bi = Header(3, 2, 24);
    ASSERT_NE(GetDIBits(m.dc, m.bitmap, 0, 2, nullptr, &bi, DIB_RGB_COLORS), 0);
    EXPECT_EQ(bi.bmiHeader.biSizeImage, 2u * 12u) << "rows of 9 bytes padded to 12";
    std::vector<uint8_t> rows(24, 0xEE);
    ASSERT_EQ(GetDIBits(m.dc, m.bitmap, 0, 2, rows.data(), &bi, DIB_RGB_COLORS), 2);
    // Scan line 0 is the bottom row; each pixel blue, green, red.
    EXPECT_EQ(std::vector<uint8_t>(rows.begin() + 6, rows.begin() + 9), (std::vector<uint8_t>{60, 50, 40}));
    EXPECT_EQ(std::vector<uint8_t>(rows.begin() + 12, rows.begin() + 15), (std::vector<uint8_t>{30, 20, 10}));
    EXPECT_EQ(rows[9], 0) << "padding is cleared";
    // One line from the top of the picture.
    uint8_t line[12];
    ASSERT_EQ(GetDIBits(m.dc, m.bitmap, 1, 1, line, &bi, DIB_RGB_COLORS), 1);
    EXPECT_EQ(line[2], 10);
    EXPECT_EQ(GetDIBits(m.dc, m.bitmap, 2, 1, line, &bi, DIB_RGB_COLORS), 0) << "past the last line";
}

TEST(RasterDC, DibSectionOf32BitsIsBottomUpMemory)
{
    BITMAPINFO bi = Header(2, 2, 32);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    ASSERT_NE(bits, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    SetPixel(dc, 1, 1, RGB(1, 2, 3)); // bottom-right
    const auto* p = static_cast<const uint8_t*>(bits);
    EXPECT_EQ(p[4], 3);
    EXPECT_EQ(p[5], 2);
    EXPECT_EQ(p[6], 1);
    EXPECT_FALSE(DeleteObject(dib)) << "still selected";
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(dib));
    DeleteDC(dc);

    BITMAPINFO huge = Header(1 << 20, 1 << 20, 32);
    EXPECT_EQ(CreateDIBSection(nullptr, &huge, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
}

TEST(RasterDC, StretchWithNegativeHeightFlipsAndHonoursTheClip)
{
    // A 1 x 2 bottom-up DIB: memory row 0 (bottom scan line) red, row 1 green.
    BITMAPINFO bi = Header(1, 2, 32);
    const uint8_t bits[8] = {0, 0, 255, 0, 0, 255, 0, 0};
    MemoryDC m(4, 4);
    ASSERT_EQ(StretchDIBits(m.dc, 0, 0, 4, 4, 0, 0, 1, 2, bits, &bi, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(m.dc, 3, 3), RGB(255, 0, 0));
    // Origin at the bottom, negative height: upside down.
    ASSERT_EQ(StretchDIBits(m.dc, 0, 4, 4, -4, 0, 0, 1, 2, bits, &bi, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(m.dc, 3, 3), RGB(0, 255, 0));

    ASSERT_EQ(IntersectClipRect(m.dc, 1, 1, 3, 3), SIMPLEREGION);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT all{0, 0, 4, 4};
    FillRect(m.dc, &all, blue);
    SelectClipRgn(m.dc, nullptr);
    EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(255, 0, 0)) << "outside the clip";
    EXPECT_EQ(GetPixel(m.dc, 1, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(m.dc, 3, 3), RGB(0, 255, 0));
    DeleteObject(blue);
}

TEST(RasterDC, NullBrushRectangleDrawsOnlyTheOutline)
{
    MemoryDC m(5, 5);
    RECT all{0, 0, 5, 5};
    FillRect(m.dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_EQ(GetPixel(m.dc, 2, 2), GetSysColor(COLOR_BTNFACE));
    SelectObject(m.dc, GetStockObject(NULL_BRUSH));
    ASSERT_TRUE(Rectangle(m.dc, 0, 0, 4, 5));
    EXPECT_EQ(GetPixel(m.dc, 0, 2), RGB(0, 0, 0)) << "the default pen is black";
    EXPECT_EQ(GetPixel(m.dc, 3, 2), RGB(0, 0, 0)) << "right edge at right - 1";
    EXPECT_EQ(GetPixel(m.dc, 4, 2), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetPixel(m.dc, 2, 2), GetSysColor(COLOR_BTNFACE)) << "inside untouched";
}

struct Painter : CWnd {
    int paints = 0;
    RECT client{};
    void OnPaint()
    {
        ++paints;
        CPaintDC dc(this);
        GetClientRect(&client);
        dc.FillRect(&client, GetSysColorBrush(COLOR_WINDOW));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Painter, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(RasterDC, WindowPaintsIntoItsClientSurfaceWhenInvalid)
{
    Painter w;
    ASSERT_TRUE(w.Create(nullptr, L"", WS_CHILD, RECT{10, 10, 30, 20}, nullptr, 1));
    w.UpdateWindow();
    EXPECT_EQ(w.paints, 1);
    EXPECT_EQ(w.client.right, 20);
    EXPECT_EQ(w.client.bottom, 10);
    w.UpdateWindow();
    EXPECT_EQ(w.paints, 1) << "nothing invalid";
    w.Invalidate();
    w.UpdateWindow();
    EXPECT_EQ(w.paints, 2);
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi = Header(20, 10, 32);
    std::vector<uint8_t> px(20 * 10 * 4);
    ASSERT_EQ(GetDIBits(dc, hvn::win::GetClientSurface(w.m_hWnd), 0, 10, px.data(), &bi, DIB_RGB_COLORS), 10);
    EXPECT_EQ(px[0], 255);
    DeleteDC(dc);
}

} // namespace
