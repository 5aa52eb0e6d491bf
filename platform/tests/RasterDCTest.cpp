/*
 * Checks drawing on memory contexts, device-independent bitmaps and window surfaces by reading
 * single pixels back. Most tests select a small bitmap into a context, draw, and compare a few
 * pixels or raw bytes chosen to reveal row order, channel order, padding and clipping. Two
 * conventions run through the numbers: a bitmap with positive height starts with its bottom row in
 * memory, and a pixel is stored blue, green, red. The last tests cover bands of a bitmap and what
 * printer contexts report.
 */
#include "platform/win/gdi/RasterDC.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/mfc/CWnd.h"
#include "platform/tests/GdiFixtures.h"
#include "platform/win/gdi/Gdi.h"

namespace {

// A memory context with a colour bitmap compatible with the screen (one compatible with a
// fresh memory context would be monochrome).
HBITMAP ScreenBitmap(int w, int h)
{
    // The screen's context is needed only to fix the colour format and is released at once; the
    // bitmap does not depend on it.
    HDC screen = GetDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    return b;
}

// A memory context with a colour bitmap selected for the length of a test. Members are initialised
// in declaration order, so dc has to stay before bitmap and old, which use it.
struct MemoryDC {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap;
    HGDIOBJ old;
    MemoryDC(int w, int h) : bitmap(ScreenBitmap(w, h)), old(SelectObject(dc, bitmap)) {}
    ~MemoryDC()
    {
        // The old bitmap goes back first, because DeleteObject refuses an object that a context
        // still holds.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// Describes an uncompressed bitmap. A positive h means bottom row first, a negative one top row
// first. The remaining fields are zero.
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
    // Without a buffer the call only fills in the header, here the image size.
    ASSERT_NE(GetDIBits(m.dc, m.bitmap, 0, 2, nullptr, &bi, DIB_RGB_COLORS), 0);
    EXPECT_EQ(bi.bmiHeader.biSizeImage, 2u * 12u) << "rows of 9 bytes padded to 12";
    // The filling differs from zero, so a padding byte that was not cleared would be seen.
    std::vector<uint8_t> rows(24, 0xEE);
    ASSERT_EQ(GetDIBits(m.dc, m.bitmap, 0, 2, rows.data(), &bi, DIB_RGB_COLORS), 2);
    // Scan line 0 is the bottom row; each pixel blue, green, red.
    EXPECT_EQ(std::vector<uint8_t>(rows.begin() + 6, rows.begin() + 9), (std::vector<uint8_t>{60, 50, 40}));
    // The second stored row starts at byte 12 and is the top one, so pixel (0, 0) is found there
    // as 30, 20, 10.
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
    // The bottom row comes first in memory, so this pixel is the second one there: 4 bytes each
    // put its blue, green and red at bytes 4, 5 and 6.
    SetPixel(dc, 1, 1, RGB(1, 2, 3)); // bottom-right
    const auto* p = static_cast<const uint8_t*>(bits);
    EXPECT_EQ(p[4], 3);
    EXPECT_EQ(p[5], 2);
    EXPECT_EQ(p[6], 1);
    EXPECT_FALSE(DeleteObject(dib)) << "still selected";
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(dib));
    DeleteDC(dc);

    // 2^20 * 2^20 pixels of 4 bytes are 2^42 bytes, which does not fit in 32 bits. The call must
    // fail and also clear the pointer left from the first section.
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
    // The result is the number of source lines, 2, not the 4 rows drawn.
    ASSERT_EQ(StretchDIBits(m.dc, 0, 0, 4, 4, 0, 0, 1, 2, bits, &bi, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(m.dc, 3, 3), RGB(255, 0, 0));
    // Origin at the bottom, negative height: upside down.
    ASSERT_EQ(StretchDIBits(m.dc, 0, 4, 4, -4, 0, 0, 1, 2, bits, &bi, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(m.dc, 3, 3), RGB(0, 255, 0));

    // Leaves pixels 1 and 2 in each direction open to drawing.
    ASSERT_EQ(IntersectClipRect(m.dc, 1, 1, 3, 3), SIMPLEREGION);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT all{0, 0, 4, 4};
    FillRect(m.dc, &all, blue);
    // The clip is lifted before reading, as GetPixel gives no colour outside it.
    SelectClipRgn(m.dc, nullptr);
    EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(255, 0, 0)) << "outside the clip";
    EXPECT_EQ(GetPixel(m.dc, 1, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(m.dc, 3, 3), RGB(0, 255, 0));
    DeleteObject(blue);
}

// A 24-bit picture doubled into a 32-bit DIB section: each destination pixel holds its
// source pixel's colour and a clear alpha byte, whatever the section held before.
TEST(RasterDC, StretchOfColourPixelsWritesTheirBytesAndClearsAlpha)
{
    BITMAPINFO bi = Header(2, -1, 24); // top-down: blue, then a grey of distinct bytes
    // Two pixels take 6 bytes, and the last two pad the row to 8.
    const uint8_t bits[8] = {255, 0, 0, 10, 20, 30, 0, 0};
    gdi_test::Dib target(4, 2);
    ASSERT_TRUE(target.bits);
    // All bits set, alpha included, so an alpha byte that was left alone would show.
    std::fill(target.bits, target.bits + 8, 0xFFFFFFFFu);
    ASSERT_EQ(StretchDIBits(target.dc, 0, 0, 4, 2, 0, 0, 2, 1, bits, &bi, DIB_RGB_COLORS, SRCCOPY), 1);
    // Each source pixel covers two columns. Read as one number the bytes 10, 20, 30, 0 are
    // 0x001E140A, and 255, 0, 0, 0 are 0x000000FF.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(target.At(x, y), x < 2 ? 0x000000FFu : 0x001E140Au) << x << "," << y;
}

// An object a context holds stays until the context lets it go; one no context holds goes.
TEST(RasterDC, DeleteObjectRefusesWhatAContextHoldsAndFreesTheRest)
{
    MemoryDC m(2, 2);
    // One brush, one pen and one font, because a context holds each kind in a place of its own.
    const HGDIOBJ held[] = {CreateSolidBrush(RGB(1, 2, 3)), CreatePen(PS_SOLID, 1, RGB(4, 5, 6)),
                            CreateFontW(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, L"Sans")};
    for (HGDIOBJ object : held) {
        ASSERT_TRUE(object);
        const HGDIOBJ before = SelectObject(m.dc, object);
        EXPECT_FALSE(DeleteObject(object)) << "selected";
        // Putting the earlier object back is what releases this one, after which the same
        // DeleteObject call succeeds.
        SelectObject(m.dc, before);
        EXPECT_TRUE(DeleteObject(object)) << "let go";
    }
    EXPECT_FALSE(DeleteObject(m.bitmap)) << "the selected bitmap";
    EXPECT_TRUE(DeleteObject(CreateRectRgn(0, 0, 1, 1)));
    EXPECT_TRUE(DeleteObject(ScreenBitmap(1, 1)));
}

TEST(RasterDC, NullBrushRectangleDrawsOnlyTheOutline)
{
    MemoryDC m(5, 5);
    RECT all{0, 0, 5, 5};
    // A background other than the pen's black, so outline, inside and outside can be told apart.
    FillRect(m.dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_EQ(GetPixel(m.dc, 2, 2), GetSysColor(COLOR_BTNFACE));
    SelectObject(m.dc, GetStockObject(NULL_BRUSH));
    // Right and bottom are exclusive: the outline runs in columns 0 and 3, and column 4 keeps the
    // background.
    ASSERT_TRUE(Rectangle(m.dc, 0, 0, 4, 5));
    EXPECT_EQ(GetPixel(m.dc, 0, 2), RGB(0, 0, 0)) << "the default pen is black";
    EXPECT_EQ(GetPixel(m.dc, 3, 2), RGB(0, 0, 0)) << "right edge at right - 1";
    EXPECT_EQ(GetPixel(m.dc, 4, 2), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetPixel(m.dc, 2, 2), GetSysColor(COLOR_BTNFACE)) << "inside untouched";
}

// Counts its paint messages and remembers the client area it was given.
struct Painter : CWnd {
    int paints = 0;
    RECT client{};
    void OnPaint()
    {
        ++paints;
        // Constructing the paint context marks the window as valid; without it the next
        // UpdateWindow would paint again.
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
    // From (10, 10) to (30, 20) the child is 20 wide and 10 high, and its client area starts at
    // (0, 0).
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
    // The vector starts as zeros, so the 255 found below must come from the painted surface.
    std::vector<uint8_t> px(20 * 10 * 4);
    ASSERT_EQ(GetDIBits(dc, hvn::win::GetClientSurface(w.m_hWnd), 0, 10, px.data(), &bi, DIB_RGB_COLORS), 10);
    EXPECT_EQ(px[0], 255);
    DeleteDC(dc);
}

} // namespace

namespace {

// An 8-bit bottom-up DIB of 2 x 3 whose pixel value is its row from the bottom (10, 11,
// 12), each index its own grey.
struct GreyDib {
    // BITMAPINFO declares room for a single colour, so header and full colour table are laid out
    // here one after the other, and Info() passes them on under that type.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    // Each row is two pixels and two bytes of padding.
    std::vector<uint8_t> bits = {10, 10, 0, 0, 11, 11, 0, 0, 12, 12, 0, 0};
    GreyDib()
    {
        info.header = Header(2, 3, 8).bmiHeader;
        // Index and grey are the same number, so a pixel read back names the row it came from.
        for (int i = 0; i < 256; ++i)
            info.colours[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(&info); }
};

TEST(RasterDC, DibitsToDeviceDrawUnscaledBandsAndInitialiseDeviceBitmaps)
{
    const GreyDib dib;
    struct Case {
        const char* what;
        UINT startScan, lines;
        int ySrc;
        std::vector<COLORREF> column; // x = 1, rows 0..3 of the target
    };
    // White marks the target rows that nothing was drawn on.
    const COLORREF none = RGB(255, 255, 255);
    const Case cases[] = {
        {"whole", 0, 3, 0, {RGB(12, 12, 12), RGB(11, 11, 11), RGB(10, 10, 10), none}},
        // The bits hold scan lines 1 and 2 only; the source rectangle still counts from
        // the bottom of the whole picture.
        {"band", 1, 2, 1, {RGB(12, 12, 12), RGB(11, 11, 11), none, none}},
    };
    for (const Case& c : cases) {
        MemoryDC target(4, 4);
        RECT all{0, 0, 4, 4};
        FillRect(target.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // Moves past the lines the band leaves out, 4 bytes each: for startScan 1 the data begins
        // with the row of 11.
        const uint8_t* bits = dib.bits.data() + 4 * c.startScan;
        // Drawn from x = 1, so column 1 of the target shows the source's first column. The band
        // has two lines, and its upper one, 12, lands in row 0 as it does for the whole picture.
        EXPECT_EQ(SetDIBitsToDevice(target.dc, 1, 0, 2, c.lines, 0, c.ySrc, c.startScan, c.lines, bits, dib.Info(),
                                    DIB_RGB_COLORS),
                  int(c.lines))
            << c.what;
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(GetPixel(target.dc, 1, y), c.column[size_t(y)]) << c.what << " " << y;
    }
    EXPECT_EQ(SetDIBitsToDevice(nullptr, 0, 0, 2, 3, 0, 0, 2, 3, dib.bits.data(), dib.Info(), DIB_RGB_COLORS), 0);

    HDC screen = GetDC(nullptr);
    // CBM_INIT copies the pixels into the new bitmap; the second call leaves it out and gets a
    // black one of the same size.
    HBITMAP filled = CreateDIBitmap(screen, &dib.info.header, CBM_INIT, dib.bits.data(), dib.Info(), DIB_RGB_COLORS);
    HBITMAP blank = CreateDIBitmap(screen, &dib.info.header, 0, nullptr, dib.Info(), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    ASSERT_TRUE(filled && blank);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, filled);
    // The top row is the last one stored, 12, and the bottom row is the first, 10.
    EXPECT_EQ(GetPixel(memory, 0, 0), RGB(12, 12, 12));
    EXPECT_EQ(GetPixel(memory, 1, 2), RGB(10, 10, 10));
    SelectObject(memory, blank);
    EXPECT_EQ(GetPixel(memory, 0, 0), RGB(0, 0, 0));
    // Both bitmaps must be out of the context before they can be deleted.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(filled);
    DeleteObject(blank);
}

TEST(RasterDC, TestPrintersReportTheirColoursAndDibStretching)
{
    HDC colour = hvn::win::CreatePrinterDC(10, 10, 300);
    // The extra argument gives a printer with one bit per pixel that cannot stretch bitmaps;
    // without it the context has 24 bits and can.
    HDC limited = hvn::win::CreatePrinterDC(10, 10, 300, {true, false});
    EXPECT_EQ(GetDeviceCaps(colour, BITSPIXEL), 24);
    // RASTERCAPS is a set of bits, so the one in question is masked out before comparing.
    EXPECT_EQ(GetDeviceCaps(colour, RASTERCAPS) & RC_STRETCHDIB, RC_STRETCHDIB);
    EXPECT_EQ(GetDeviceCaps(limited, BITSPIXEL), 1);
    EXPECT_EQ(GetDeviceCaps(limited, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(limited, RASTERCAPS) & RC_STRETCHDIB, 0);
    DeleteDC(colour);
    DeleteDC(limited);
}

} // namespace
