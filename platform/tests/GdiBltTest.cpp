/*
 * Checks blits, blends, bitmap creation and palettes by comparing single pixels with values worked
 * out by hand or by a bitwise reference. A Dib joins a device context to directly readable pixels,
 * so a test draws through dc and inspects bits or At. Colours come in two byte orders: RGB() keeps
 * red in the low byte, a 32-bit DIB pixel in the third. Bitmaps and brushes selected into a
 * context are swapped out again before they are deleted.
 */
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/Errors.h"
#include "platform/tests/GdiFixtures.h"
#include "platform/win/gdi/Gdi.h"

namespace {

// Leaves an inner area of 5 by 3 for the blits, with a one-pixel border that exposes writes
// outside it.
constexpr int W = 7, H = 5;

using gdi_test::Dib;

// The truth table read bit by bit: result bit = code bit number (P << 2 | S << 1 | D).
uint32_t Reference(uint8_t code, uint32_t p, uint32_t s, uint32_t d)
{
    uint32_t r = 0;
    for (int bit = 0; bit < 24; ++bit) {
        // Example with code 0xCC: P 0, S 1, D 0 gives index 2, and bit 2 of 0xCC is 1. The result
        // equals S for all eight indices, so 0xCC copies the source.
        const int index = int((p >> bit) & 1) << 2 | int((s >> bit) & 1) << 1 | int((d >> bit) & 1);
        r |= uint32_t((code >> index) & 1) << bit;
    }
    return r;
}

TEST(GdiBlt, EveryTernaryCodeMatchesThePerPixelReference)
{
    Dib src(W, H), dst(W, H);
    // A fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::vector<uint32_t> before(W * H);
    for (int i = 0; i < W * H; ++i) {
        src.bits[i] = rng() & 0x00FFFFFFu;
        before[i] = rng() & 0x00FFFFFFu;
    }
    const COLORREF brushColour = RGB(0x35, 0xA9, 0x5C);
    const uint32_t pattern = 0x35A95C; // as a DIB pixel: red high
    HBRUSH brush = CreateSolidBrush(brushColour);
    SelectObject(dst.dc, brush);
    // These carry a full 32-bit operation value, while the loop below adds all 256 codes with an
    // empty low word. Both kinds must behave alike, as only the third byte selects the operation.
    const std::vector<DWORD> named{SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, 0x00220326u, 0x00E20746u,
                                   PATINVERT, BLACKNESS, WHITENESS};
    std::vector<DWORD> rops = named;
    for (int code = 0; code < 256; ++code)
        rops.push_back(DWORD(code) << 16);
    for (DWORD rop : rops) {
        const uint8_t code = uint8_t(rop >> 16);
        for (int call = 0; call < 2; ++call) { // BitBlt, then StretchBlt one to one
            // Restored before each call, because many codes read the destination and would
            // otherwise work on the previous result.
            std::memcpy(dst.bits, before.data(), before.size() * 4);
            const BOOL ok = call == 0 ? BitBlt(dst.dc, 1, 1, W - 2, H - 2, src.dc, 0, 1, rop)
                                      : StretchBlt(dst.dc, 1, 1, W - 2, H - 2, src.dc, 0, 1, W - 2, H - 2, rop);
            ASSERT_TRUE(ok) << std::hex << rop;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const bool inside = x >= 1 && x < W - 1 && y >= 1 && y < H - 1;
                    // The blit goes from source (0,1) to destination (1,1), so pixel (x,y) comes
                    // from source (x-1,y). Outside the rectangle the old pixel has to survive.
                    // Only the 24 colour bits are compared.
                    const uint32_t want = inside ? Reference(code, pattern, src.At(x - 1, y), before[y * W + x])
                                                 : before[y * W + x];
                    ASSERT_EQ(dst.At(x, y) & 0xFFFFFFu, want)
                        << "rop " << std::hex << rop << " call " << call << " at " << std::dec << x << "," << y;
                }
        }
    }
    // Pattern-only codes through PatBlt; a code that reads the source is refused.
    std::memcpy(dst.bits, before.data(), before.size() * 4);
    // PATINVERT is pattern XOR destination, which is what the loop computes directly.
    ASSERT_TRUE(PatBlt(dst.dc, 0, 0, W, H, PATINVERT));
    for (int i = 0; i < W * H; ++i)
        ASSERT_EQ(dst.bits[i] & 0xFFFFFFu, (before[size_t(i)] ^ pattern));
    EXPECT_FALSE(PatBlt(dst.dc, 0, 0, W, H, SRCCOPY));
    // A brush must not be deleted while it is selected, so a stock brush takes its place first.
    SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
}

TEST(GdiBlt, MonochromeTakesTextAndBackgroundColoursAndColourToMonoTheSourceBackground)
{
    // Rows padded to 16 bits: 1010 0000, 0101 0000.
    const uint8_t bits[] = {0xA0, 0x00, 0x50, 0x00};
    HBITMAP mono = CreateBitmap(4, 2, 1, 1, bits);
    ASSERT_NE(mono, nullptr);
    HDC monoDc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldMono = SelectObject(monoDc, mono);
    Dib colour(4, 2);
    SetTextColor(colour.dc, RGB(255, 0, 0));
    SetBkColor(colour.dc, RGB(0, 0, 255));
    ASSERT_TRUE(BitBlt(colour.dc, 0, 0, 4, 2, monoDc, 0, 0, SRCCOPY));
    // 1 bits take the background colour, 0 bits the text colour.
    EXPECT_EQ(colour.At(0, 0) & 0xFFFFFF, 0x0000FFu);
    // Row 0 is 1010, so pixel 1 is a 0 bit and shows the red text colour. Row 1 is 0101, so its
    // pixel 1 shows the blue background.
    EXPECT_EQ(colour.At(1, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(colour.At(1, 1) & 0xFFFFFF, 0x0000FFu);

    // Back into monochrome: pixels equal to the source's background colour become 1.
    colour.At(0, 0) = 0x00112233;
    colour.At(2, 1) = 0x00112233;
    // The same colour as the two pixels set above, although a COLORREF holds it as 0x332211. The
    // match has to convert the byte order rather than compare raw values.
    SetBkColor(colour.dc, RGB(0x11, 0x22, 0x33));
    ASSERT_TRUE(BitBlt(monoDc, 0, 0, 4, 2, colour.dc, 0, 0, SRCCOPY));
    // Read back from a monochrome bitmap, a 1 shows as white and a 0 as black.
    EXPECT_EQ(GetPixel(monoDc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(monoDc, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(monoDc, 2, 1), RGB(255, 255, 255));
    SelectObject(monoDc, oldMono);
    DeleteObject(mono);
    DeleteDC(monoDc);
}

TEST(GdiBlt, NegativeSizesMirror)
{
    // A negative extent runs back from its origin: x 3, width -3 covers 0 to 2.
    Dib src(3, 2), dst(3, 2);
    // Numbers the pixels 1 2 3 in the upper row and 4 5 6 in the lower, so each value tells where
    // it came from.
    for (int i = 0; i < 6; ++i)
        src.bits[i] = uint32_t(i + 1);
    ASSERT_TRUE(StretchBlt(dst.dc, 3, 0, -3, 2, src.dc, 0, 0, 3, 2, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), 3u);
    EXPECT_EQ(dst.At(2, 0), 1u);
    EXPECT_EQ(dst.At(0, 1), 6u);
    // Height -2 from y 2 covers rows 1 and 0: the rows change places and the columns keep their
    // order.
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 2, 3, -2, src.dc, 0, 0, 3, 2, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), 4u) << "upside down";
    EXPECT_EQ(dst.At(0, 1), 1u);
    // Twice the size: each source pixel covers two.
    Dib big(6, 4);
    ASSERT_TRUE(StretchBlt(big.dc, 0, 0, 6, 4, src.dc, 0, 0, 3, 2, SRCCOPY));
    // Halving the target position finds the source pixel: (5,3) comes from (2,1), which holds 6.
    EXPECT_EQ(big.At(1, 1), 1u);
    EXPECT_EQ(big.At(2, 1), 2u);
    EXPECT_EQ(big.At(5, 3), 6u);
}

TEST(GdiBlt, AlphaBlendConstantAndPerPixel)
{
    Dib src(2, 1), dst(2, 1);
    src.At(0, 0) = 0x00FF0000; // red
    src.At(1, 0) = 0x80800000; // half-transparent red, premultiplied
    dst.At(0, 0) = 0x000000FF; // blue
    dst.At(1, 0) = 0x000000FF;
    // A last field of 0 makes the constant 180 the only alpha. With AC_SRC_ALPHA, as below, the
    // pixel's own alpha counts, and a constant of 255 leaves it unscaled.
    BLENDFUNCTION constant{AC_SRC_OVER, 0, 180, 0};
    ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, constant));
    // red 255 * 180/255 = 180, blue 255 * 75/255 = 75.
    EXPECT_EQ(dst.At(0, 0) & 0xFFFFFF, 0xB4004Bu);
    BLENDFUNCTION perPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(dst.dc, 1, 0, 1, 1, src.dc, 1, 0, 1, 1, perPixel));
    // red 128 + 0, blue 255 * (255 - 128) / 255 = 127.
    EXPECT_EQ(dst.At(1, 0) & 0xFFFFFF, 0x80007Fu);
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, -1, 1, src.dc, 0, 0, 1, 1, constant)) << "no mirroring";
    // Starting at column 1 with width 2 needs column 2, but the source has columns 0 and 1 only.
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 1, 1, src.dc, 1, 0, 2, 1, constant)) << "source outside its bitmap";
}

TEST(GdiBlt, CompatibleBitmapOfAFreshMemoryContextIsMonochrome)
{
    // A new memory context holds a monochrome 1 by 1 bitmap, and CreateCompatibleBitmap goes by
    // the bitmap currently selected. The depth changes to 32 only once a colour bitmap is
    // selected.
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP first = CreateCompatibleBitmap(memory, 4, 4);
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(first, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateCompatibleBitmap(screen, 4, 4);
    ASSERT_EQ(GetObjectW(colour, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 32);
    HGDIOBJ old = SelectObject(memory, colour);
    HBITMAP second = CreateCompatibleBitmap(memory, 4, 4);
    ASSERT_EQ(GetObjectW(second, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 32) << "compatible with the colour bitmap it now holds";
    EXPECT_EQ(GetObjectType(memory), DWORD(OBJ_MEMDC));
    EXPECT_EQ(GetObjectType(screen), DWORD(OBJ_DC));
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    // Puts the original bitmap back, as colour must not be deleted while selected.
    SelectObject(memory, old);
    for (HBITMAP b : {first, colour, second})
        DeleteObject(b);
    ReleaseDC(nullptr, screen);
    DeleteDC(memory);
}

TEST(GdiBlt, RequestedFailuresShowAsNullAndLastError)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 2;
    bi.bmiHeader.biHeight = 2;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    // Arms one failure, which the next call uses up; the call after it must succeed again.
    hvn::win::FailNextDibSections(1);
    // A non-null start value, not meant to be dereferenced, so that the null seen afterwards
    // proves the failing call cleared it.
    void* bits = reinterpret_cast<void*>(1);
    // Cleared so that an error left by an earlier call cannot pass for the one expected here.
    SetLastError(0);
    EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    HBITMAP ok = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    EXPECT_NE(ok, nullptr) << "only the next one fails";
    DeleteObject(ok);
    hvn::win::FailNextCompatibleDCs(1);
    EXPECT_EQ(CreateCompatibleDC(nullptr), nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_NE(dc, nullptr);
    DeleteDC(dc);
}

TEST(GdiBlt, PaletteDibSectionsMapColoursToTheirTable)
{
    // BITMAPINFO itself declares a single colour. This struct places a whole table directly behind
    // the header, which is the layout the cast below relies on.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colours[256];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = 3;
    info.h.biHeight = 1;
    info.h.biPlanes = 1;
    info.h.biBitCount = 8;
    // Three entries are in use; entry 0 stays black from the zero initialisation.
    info.h.biClrUsed = 3;
    // RGBQUAD lists blue, green, red, so entry 1 is a red of 200 and entry 2 a green of 200.
    info.colours[1] = RGBQUAD{0, 0, 200, 0};
    info.colours[2] = RGBQUAD{0, 200, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    // The nearest entry is stored: (190,10,10) has a squared distance of 300 to entry 1 and 36300
    // to black. Reading the pixel back gives the table's colour, not the one that was set.
    SetPixel(dc, 0, 0, RGB(190, 10, 10));
    SetPixel(dc, 1, 0, RGB(10, 180, 0));
    EXPECT_EQ(static_cast<uint8_t*>(bits)[0], 1);
    EXPECT_EQ(static_cast<uint8_t*>(bits)[1], 2);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(200, 0, 0));
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
}


TEST(GdiPalette, LogicalPaletteEntriesAreSetWithinItsSize)
{
    // LOGPALETTE declares one entry, and the three in more follow it directly to make up the four
    // that the header announces.
    struct {
        LOGPALETTE header;
        PALETTEENTRY more[3];
    } logical{{0x300, 4, {{1, 2, 3, 0}}}, {{4, 5, 6, 0}, {7, 8, 9, 0}, {10, 11, 12, 0}}};
    HPALETTE palette = CreatePalette(&logical.header);
    ASSERT_NE(palette, nullptr);
    const PALETTEENTRY two[2] = {{20, 21, 22, 0}, {30, 31, 32, 0}};
    // Only the entry inside the palette is set.
    EXPECT_EQ(SetPaletteEntries(palette, 3, 2, two), 1u);
    EXPECT_EQ(SetPaletteEntries(palette, 4, 1, two), 0u);
    PALETTEENTRY back[4];
    ASSERT_EQ(GetPaletteEntries(palette, 0, 4, back), 4u);
    EXPECT_EQ(back[0].peBlue, 3);
    // Index 3 took the first element of two; its second would have gone to index 4.
    EXPECT_EQ(back[3].peRed, 20);
    DeleteObject(palette);

    // The palette is already gone and only the description is reused. Each change breaks one
    // condition, and the version is put back before the entry count is tried.
    logical.header.palVersion = 0x200;
    EXPECT_EQ(CreatePalette(&logical.header), nullptr);
    logical.header.palVersion = 0x300;
    logical.header.palNumEntries = 0;
    EXPECT_EQ(CreatePalette(&logical.header), nullptr);
    EXPECT_EQ(CreatePalette(nullptr), nullptr);
}

TEST(GdiPalette, DibColourTableOfTheSelectedSectionChangesItsColours)
{
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    // The negative height means rows run from top to bottom, and zero colours used stands for the
    // full 256 entries at 8 bits.
    info.header = {sizeof(BITMAPINFOHEADER), 4, -1, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    // Pixel 1 refers to entry 255 while pixel 0 stays at entry 0, so changing entry 255 must
    // affect pixel 1 alone.
    static_cast<uint8_t*>(bits)[1] = 255;
    const RGBQUAD red{0, 0, 255, 0};
    // Nothing selected yet: refused.
    EXPECT_EQ(SetDIBColorTable(dc, 255, 1, &red), 0u);
    HGDIOBJ old = SelectObject(dc, dib);
    // Asks for entries 255 and 256, of which only the first exists, so one is set and only one
    // element may be read from red. The pixels change colour although their bytes stay the same.
    EXPECT_EQ(SetDIBColorTable(dc, 255, 2, &red), 1u);
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
}

} // namespace
