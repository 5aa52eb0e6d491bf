/*
 * Tests palette bitmaps from loading through drawing, together with the run-length decoder and the
 * palette behind them. Most tests build a bitmap resource in memory, load it, paint it into an
 * off-screen target and read single pixels back. The synthetic colour table gives each index its
 * own colour, so a pixel read back tells which index was drawn. The printer test also swaps the
 * reported system facts and reads the message log, both of which live outside the test and are
 * reset around each case.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Prompter.h"
#include "visual/Bitmap.h"

namespace {

using vis::DecodeRle8;
using vis::IVBitmapPAL;
using vis::IVPalette;
using vis::Rle8Status;

// An 8-bit bitmap resource: header, 256 colours (entry i is (i, 255 - i, i / 2)), pixels.
std::vector<uint8_t> Resource(int width, int height, uint32_t compression, const std::vector<uint8_t>& pixels)
{
    BITMAPINFOHEADER h{};
    h.biSize = sizeof(h);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biCompression = compression;
    // The announced size matches the bytes given; the damaged cases below break this on purpose.
    h.biSizeImage = uint32_t(pixels.size());
    // 1024 bytes are 256 colours of four bytes. The header's count of used colours stays 0, which
    // for 8 bits means the full table.
    std::vector<uint8_t> out(sizeof(h) + 1024);
    std::memcpy(out.data(), &h, sizeof(h));
    for (int i = 0; i < 256; ++i) {
        // RGBQUAD stores blue first, so the values stand in reverse order of red, green, blue:
        // index 10 becomes blue 5, green 245, red 10.
        RGBQUAD q{uint8_t(i / 2), uint8_t(255 - i), uint8_t(i), 0};
        std::memcpy(out.data() + sizeof(h) + 4 * i, &q, 4);
    }
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// A 32-bit top-down target the bitmap is drawn into, read back pixel by pixel.
struct Target {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    Target(int width, int height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, width, height};
        // Magenta (255, 0, 255) marks pixels nobody drew. It cannot be mistaken for a table
        // colour, because red 255 there comes with blue 127.
        HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
        FillRect(dc, &all, magenta);
        DeleteObject(magenta);
    }
    ~Target()
    {
        // GDI does not delete a bitmap that is still selected, so the old one goes back in first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// The same formula as the table in Resource; the two must change together.
COLORREF Colour(int index)
{
    return RGB(index, 255 - index, index / 2);
}

// Paints the way every owner does: one to one at (x, y), the width field as source width.
void Paint(vis::IVBitmap& bitmap, HDC target, int x, int y, bool printing = false)
{
    CDC dc(target);
    dc.m_bPrinting = printing;
    if (bitmap.BeginDraw(&dc)) {
        // The header's rows: a device bitmap made at each drawing has no image rows.
        const int rows = std::abs(bitmap.Info().header.biHeight);
        bitmap.Draw(&dc, x, y, bitmap.Width(), rows, bitmap.Width(), rows);
    }
    // Called even when BeginDraw gave no context, so it has to cope with a drawing that never
    // began.
    bitmap.EndDraw(&dc);
}

TEST(PaletteBitmap, WidthIsRoundedButOnlyTheWidthFieldIsDrawn)
{
    // 30 x 2, top-down rows of 32 bytes; pixel (x, y) holds index x + 1.
    std::vector<uint8_t> pixels(64);
    // Fills the two padding columns with indices 31 and 32 as well, so that drawing them by
    // mistake would be visible.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 32; ++x)
            pixels[size_t(y * 32 + x)] = uint8_t(x + 1);
    const std::vector<uint8_t> bytes = Resource(30, -2, BI_RGB, pixels);
    IVBitmapPAL bitmap;
    ASSERT_TRUE(bitmap.LoadFromBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(bitmap.Info().header.biWidth, 32);
    EXPECT_EQ(bitmap.Width(), 30);
    EXPECT_EQ(bitmap.StorageKind(), vis::IVBitmap::kSection);
    EXPECT_EQ(bitmap.PixelFormat(), 1);

    Target target(40, 4);
    // At (2, 1) the 30 columns land on x 2 to 31 and the two rows on y 1 and 2.
    Paint(bitmap, target.dc, 2, 1);
    for (int x = 0; x < 30; ++x)
        EXPECT_EQ(GetPixel(target.dc, 2 + x, 2), Colour(x + 1)) << x;
    // The two padding columns stay off the target.
    EXPECT_EQ(GetPixel(target.dc, 32, 1), RGB(255, 0, 255));
    EXPECT_EQ(GetPixel(target.dc, 33, 2), RGB(255, 0, 255));
}

TEST(PaletteBitmap, LoadsFromTheCurrentResourceModule)
{
    const std::vector<uint8_t> bytes = Resource(4, 1, BI_RGB, {7, 8, 9, 10});
    hvn::win::RegisterResource(reinterpret_cast<HMODULE>(AfxGetResourceHandle()), RT_BITMAP, MAKEINTRESOURCEW(4711),
                               bytes.data(), bytes.size());
    IVBitmapPAL bitmap;
    ASSERT_TRUE(bitmap.LoadBitmapResource(4711));
    EXPECT_EQ(bitmap.Image().Data()[2], 9);
    // Nothing is registered under 4712; the failed load must leave the earlier pixels in place,
    // which the next check confirms.
    EXPECT_FALSE(bitmap.LoadBitmapResource(4712));
    EXPECT_EQ(bitmap.Image().Data()[2], 9);
}

TEST(PaletteBitmap, RecolouringAPixelRecoloursItsIndexEverywhere)
{
    const std::vector<uint8_t> bytes = Resource(4, -2, BI_RGB, {5, 6, 5, 7, 7, 5, 6, 5});
    IVBitmapPAL bitmap;
    ASSERT_TRUE(bitmap.LoadFromBytes(bytes.data(), bytes.size()));
    // Pixel (0, 0) holds index 5, so the change hits table entry 5 and with it pixels 0, 2, 5 and
    // 7 in reading order.
    ASSERT_TRUE(bitmap.SetPixelPaletteColour(PALETTEENTRY{10, 20, 30, 0}, 0, 0));
    Target target(4, 2);
    Paint(bitmap, target.dc, 0, 0);
    const uint8_t indices[8] = {5, 6, 5, 7, 7, 5, 6, 5};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(GetPixel(target.dc, i % 4, i / 4), indices[i] == 5 ? RGB(10, 20, 30) : Colour(indices[i])) << i;
    // The colour is kept twice, in the bitmap's own table and in the palette object, and both have
    // to follow.
    EXPECT_EQ(bitmap.Info().colours[5].rgbRed, 10);
    EXPECT_EQ(bitmap.Palette()->Entry(5).peBlue, 30);
    // x 4 is one past the last column and y -1 lies above the first row; both are refused, not
    // clamped.
    EXPECT_FALSE(bitmap.SetPixelPaletteColour(PALETTEENTRY{}, 4, 0));
    EXPECT_FALSE(bitmap.SetPixelPaletteColour(PALETTEENTRY{}, 0, -1));
}

TEST(PaletteBitmap, OwnBufferGivesNoDrawingContext)
{
    IVBitmapPAL bitmap;
    ASSERT_TRUE(bitmap.Create8Bit(8, 8));
    // This storage has pixels but no device context to hand out, so BeginDraw returns null, as it
    // does for a bitmap that was never created.
    ASSERT_TRUE(bitmap.CreateStorage(vis::IVBitmap::kOwnBuffer, nullptr));
    Target target(8, 8);
    CDC dc(target.dc);
    EXPECT_EQ(bitmap.BeginDraw(&dc), nullptr);
    IVBitmapPAL empty;
    EXPECT_EQ(empty.BeginDraw(&dc), nullptr);
}

TEST(PaletteBitmap, OtherCompressionLoadsAllZeroAndSucceeds)
{
    // Compression 3 is neither plain nor run-length coded here. The source bytes are all non-zero,
    // so a single copied byte would fail the zero check.
    const std::vector<uint8_t> bytes = Resource(4, 2, 3, {1, 2, 3, 4, 5, 6, 7, 8});
    IVBitmapPAL bitmap;
    ASSERT_TRUE(bitmap.LoadFromBytes(bytes.data(), bytes.size()));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bitmap.Image().Data()[i], 0);
}

TEST(PaletteBitmap, DamagedResourcesAreRefusedAndLeaveTheBitmap)
{
    // The intact resource has 40 + 1024 + 4 = 1068 bytes; the cases below cut it or patch header
    // fields by byte offset.
    const std::vector<uint8_t> good = Resource(4, 1, BI_RGB, {1, 2, 3, 4});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // 100 bytes hold the header and only 15 of the 256 colours.
    cases.push_back({"no colour table", std::vector<uint8_t>(good.begin(), good.begin() + 100)});
    cases.push_back({"pixels cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    cases.push_back({"24 bits", good});
    // Offset 14 is the low byte of the bit count.
    cases.back().bytes[14] = 24;
    cases.push_back({"no width", good});
    // The width is the four bytes at offset 4.
    std::memset(cases.back().bytes.data() + 4, 0, 4);
    // Size announced past the resource's end.
    cases.push_back({"image size too large", Resource(4, 1, 1, {0, 1})});
    // Offset 20 is the low byte of the image size, which now claims 255 bytes where 2 follow.
    cases.back().bytes[20] = 0xFF;
    // A run of five cannot fit into a picture of four pixels.
    cases.push_back({"run past the pixels", Resource(4, 1, 1, {5, 9})});

    for (const Case& c : cases) {
        IVBitmapPAL bitmap;
        ASSERT_TRUE(bitmap.LoadFromBytes(good.data(), good.size()));
        EXPECT_FALSE(bitmap.LoadFromBytes(c.bytes.data(), c.bytes.size())) << c.what;
    }
}

TEST(Rle8, DecodesEveryCode)
{
    // The expected pixels count only for Ok; the lists of the Overrun cases are never compared.
    struct Case {
        const char* what;
        std::vector<uint8_t> code;
        std::vector<uint8_t> pixels; // 4 x 3
        Rle8Status status;
    };
    // Codes are pairs. A non-zero first byte repeats the second; after a zero, 0 ends the line, 1
    // ends the bitmap, 2 moves by the next two bytes, and 3 or more copies that many literals,
    // padded to an even count. In "delta", one pixel is written, then 2 columns and 1 row of 4
    // move position 1 to 7, where the 9 lands. In "line end at a line start", four pixels already
    // reach position 4, and the line end must not skip another row.
    const Case cases[] = {
        {"runs across lines", {6, 1, 2, 2}, {1, 1, 1, 1, 1, 1, 2, 2, 0, 0, 0, 0}, Rle8Status::Ok},
        {"early line ends", {1, 3, 0, 0, 2, 4, 0, 0}, {3, 0, 0, 0, 4, 4, 0, 0, 0, 0, 0, 0}, Rle8Status::Ok},
        {"line end at a line start", {4, 3, 0, 0, 1, 5}, {3, 3, 3, 3, 5, 0, 0, 0, 0, 0, 0, 0}, Rle8Status::Ok},
        {"end of bitmap", {2, 6, 0, 1, 4, 7}, {6, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Rle8Status::Ok},
        {"delta", {1, 8, 0, 2, 2, 1, 1, 9}, {8, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0}, Rle8Status::Ok},
        {"odd literal padded", {0, 3, 1, 2, 3, 0xEE, 1, 4}, {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}, Rle8Status::Ok},
        {"odd literal ending the data", {0, 3, 1, 2, 3}, {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Rle8Status::Ok},
        {"even literal", {0, 4, 1, 2, 3, 4, 1, 5}, {1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0}, Rle8Status::Ok},
        {"literal cut short", {0, 5, 1, 2}, {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Rle8Status::Ok},
        {"odd byte left", {2, 1, 7}, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Rle8Status::Ok},
        {"run past the end", {12, 1, 1, 2}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, Rle8Status::Overrun},
        {"run over the end", {13, 1}, std::vector<uint8_t>(12, 0), Rle8Status::Overrun},
        {"delta past the end", {0, 2, 0, 3, 1, 1}, std::vector<uint8_t>(12, 0), Rle8Status::Overrun},
        {"literal past the end", {11, 1, 0, 3, 4, 5, 6, 0}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
         Rle8Status::Overrun},
        {"line end on the last line", {8, 1, 1, 2, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1, 2, 0, 0, 0}, Rle8Status::Ok},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels(12, 0);
        // Data that stops early is Ok and keeps what was decoded; only writing beyond the 12
        // pixels is an Overrun.
        EXPECT_EQ(DecodeRle8(c.code.data(), c.code.size(), pixels.data(), 4, 3), c.status) << c.what;
        if (c.status == Rle8Status::Ok) {
            EXPECT_EQ(pixels, c.pixels) << c.what;
        }
    }
}

TEST(Rle8, ResourceDecodesIntoTheBitmap)
{
    // Row one is two 9s and an early line end; row two is three literals with a padding byte, then
    // the end code. The pixels left out stay 0.
    const std::vector<uint8_t> bytes = Resource(4, -2, 1, {2, 9, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1});
    IVBitmapPAL bitmap;
    ASSERT_TRUE(bitmap.LoadFromBytes(bytes.data(), bytes.size()));
    const std::vector<uint8_t> expected = {9, 9, 0, 0, 1, 2, 3, 0};
    EXPECT_EQ(std::vector<uint8_t>(bitmap.Image().Data(), bitmap.Image().Data() + 8), expected);
}

TEST(Palette, GradientAndNearestIndex)
{
    IVPalette palette;
    // Sixteen entries make 15 steps of 255 / 15 = 17, so entry 1 is 17 and entry 14 is 238.
    palette.SetGradient(PALETTEENTRY{0, 0, 0, 1}, PALETTEENTRY{255, 255, 255, 0}, 16);
    EXPECT_EQ(palette.Entry(1).peRed, 17);
    EXPECT_EQ(palette.Entry(15).peGreen, 255);
    // The flags come from the first colour; the last one has 0.
    EXPECT_EQ(palette.Entry(7).peFlags, 1);
    PALETTEENTRY from[2];
    // Reads through the GDI handle, to show that the system palette holds the gradient as well as
    // the object.
    ASSERT_EQ(GetPaletteEntries(palette.Handle(), 14, 2, from), 2u);
    EXPECT_EQ(from[0].peRed, 238);

    // The distance is the sum of squared channel differences: (20, 17, 17) against entry 1 gives 3
    // * 3 = 9. The last case has flags 2 on input, so its red is taken as index 3 already; a
    // search by colour would have ended at black, entry 0.
    struct Case {
        PALETTEENTRY colour;
        uint8_t start;
        uint8_t index;
        float distance;
    };
    // Entries 16..255 stay black: exact black is found first from where the search starts.
    const Case cases[] = {
        {{0, 0, 0, 0}, 0, 0, 0.0f},
        {{0, 0, 0, 0}, 20, 20, 0.0f},
        {{17, 17, 17, 0}, 200, 1, 0.0f},
        // Black is far from white, not next to it.
        {{255, 255, 254, 0}, 0, 15, 1.0f},
        {{20, 17, 17, 0}, 0, 1, 9.0f},
        {{3, 0, 0, 2}, 0, 3, 0.0f},
    };
    for (const Case& c : cases) {
        // The search begins here and wraps round: from 200 it still finds entry 1.
        palette.searchStart = c.start;
        PALETTEENTRY colour = c.colour;
        EXPECT_EQ(palette.FindNearestIndex(colour), c.distance) << int(c.colour.peRed);
        // The colour is also the output: red now holds the index, and flags 2 mark it as such.
        // That is why the search gets a copy of the case's colour.
        EXPECT_EQ(colour.peRed, c.index);
        EXPECT_EQ(colour.peFlags, 2);
    }
}

} // namespace

namespace {

// A 4 x 2 picture of indices 1..8 (top-down) in the given storage, drawn on the screen.
TEST(PaletteBitmap, EveryStorageAndTransferDrawsThePixels)
{
    struct Case {
        const char* what;
        uint16_t storage;
        uint16_t method; // 0: the storage's own
        bool pixels;     // false: a device bitmap made blank at each drawing
    };
    const Case cases[] = {
        {"DIB section", vis::IVBitmap::kSection, 0, true},
        {"DIB section, unscaled transfer", vis::IVBitmap::kSection, vis::IVBitmap::kSetDibits, true},
        {"own buffer with a context", vis::IVBitmap::kBufferAndDC, 0, true},
        {"device bitmap per drawing", vis::IVBitmap::kDeviceBitmap, 0, false},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = Resource(4, -2, BI_RGB, {1, 2, 3, 4, 5, 6, 7, 8});
        IVBitmapPAL bitmap;
        ASSERT_TRUE(bitmap.LoadFromBytes(bytes.data(), bytes.size()));
        ASSERT_TRUE(bitmap.CreateStorage(c.storage, nullptr)) << c.what;
        // Filled after the storage is created, so the result does not depend on whether
        // CreateStorage carries pixels over. A storage without an image buffer gives null and is
        // skipped.
        if (uint8_t* data = bitmap.Image().Data())
            for (int i = 0; i < 8; ++i)
                data[i] = uint8_t(i + 1);
        if (c.method)
            bitmap.SetDrawMethod(c.method);
        Target target(6, 3);
        Paint(bitmap, target.dc, 1, 1);
        // A device bitmap made blank for the drawing shows black, which differs from the magenta
        // of a transfer that never happened.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(GetPixel(target.dc, 1 + i % 4, 1 + i / 4), c.pixels ? Colour(i + 1) : RGB(0, 0, 0))
                << c.what << " " << i;
        // The picture covers x 1 to 4, so column 5 must be untouched.
        EXPECT_EQ(GetPixel(target.dc, 5, 1), RGB(255, 0, 255)) << c.what;
    }
}

TEST(PaletteBitmap, GeneralCreateCopiesThePaletteAndChoosesTheStorage)
{
    IVPalette grey;
    // With 256 entries the step is 1, so entry i is the grey i and the checks below can use the
    // index as the value.
    grey.SetGradient(PALETTEENTRY{0, 0, 0, 0}, PALETTEENTRY{255, 255, 255, 0}, 256);
    IVBitmapPAL eight;
    ASSERT_TRUE(eight.Create(5, 3, 8, 1, grey, nullptr));
    EXPECT_EQ(eight.PixelFormat(), 4);
    EXPECT_EQ(eight.StorageKind(), vis::IVBitmap::kSection);
    // A width of 5 is rounded up to 8, because rows of 8-bit pixels fill whole groups of four
    // bytes.
    EXPECT_EQ(eight.Info().header.biWidth, 8);
    EXPECT_EQ(eight.Info().colours[200].rgbGreen, 200);
    EXPECT_NE(eight.Palette().Get(), nullptr);
    EXPECT_EQ(eight.Palette()->Entry(100).peRed, 100);
    IVBitmapPAL deep;
    ASSERT_TRUE(deep.Create(4, 4, 24, 1, grey, nullptr));
    EXPECT_EQ(deep.PixelFormat(), 5);
    // Four pixels of three bytes make 12, already a multiple of four, so no padding is added.
    EXPECT_EQ(deep.Image().Stride(), 12u);
    IVBitmapPAL planes;
    ASSERT_TRUE(planes.Create(4, 4, 4, 2, grey, nullptr));
    // More than one plane does not give a section here but a device bitmap, which has no pixel
    // memory to return.
    EXPECT_EQ(planes.StorageKind(), vis::IVBitmap::kDeviceBitmap);
    EXPECT_EQ(planes.Image().Data(), nullptr);
}

// A printer page with the picture drawn on it the way owners paint, on an NT system or
// (older) through an intermediate bitmap.
struct PrinterCase {
    const char* what;
    bool older;
    hvn::win::PrinterTraits traits;
    int messages; // provider messages shown
    bool drawn;
    bool grey;    // the page shows greys only
    int levels;   // greys are multiples of 255 / (levels - 1); 0: any
};

TEST(PaletteBitmap, PrintersGetHalftonedOrIntermediateTransfers)
{
    // The first trait makes the printer monochrome, the second lets it stretch DIBs. Only the
    // older colour printer without stretching fails: it shows one message and leaves the page
    // white.
    const PrinterCase cases[] = {
        {"NT colour printer", false, {false, true}, 0, true, false, 0},
        {"NT printer without DIB stretching", false, {false, false}, 0, true, false, 0},
        {"older colour printer", true, {false, true}, 0, true, false, 0},
        {"older colour printer without DIB stretching", true, {false, false}, 1, false, false, 0},
        {"older monochrome printer", true, {true, true}, 0, true, true, 0},
        {"older monochrome printer without DIB stretching", true, {true, false}, 0, true, true, 16},
    };
    // Indices 10, 100, 200, 250 of the resource's colour table (none of them grey).
    const std::vector<uint8_t> bytes = Resource(4, -1, BI_RGB, {10, 100, 200, 250});
    for (const PrinterCase& c : cases) {
        IVBitmapPAL bitmap;
        ASSERT_TRUE(bitmap.LoadFromBytes(bytes.data(), bytes.size()));
        hvn::win::SystemFacts older;
        older.platformId = VER_PLATFORM_WIN32_WINDOWS;
        if (c.older)
            hvn::win::SetSystemFactsForTesting(&older);
        // The log is cleared for each case so that only messages from this drawing are counted.
        hvn::win::Prompter::ClearLog();
        HDC page = hvn::win::CreatePrinterDC(8, 4, 300, c.traits);
        ASSERT_NE(page, nullptr);
        // A known stretch mode is set beforehand, so that the check after painting shows whether
        // drawing put it back.
        SetStretchBltMode(page, BLACKONWHITE);
        Paint(bitmap, page, 2, 1, true);
        // The override points at a local of this pass and has to be withdrawn before that local
        // ends.
        hvn::win::SetSystemFactsForTesting(nullptr);
        EXPECT_EQ(int(hvn::win::Prompter::Log().size()), c.messages) << c.what;
        EXPECT_EQ(GetStretchBltMode(page), BLACKONWHITE) << c.what;
        const int indices[4] = {10, 100, 200, 250};
        for (int i = 0; i < 4; ++i) {
            const COLORREF got = GetPixel(page, 2 + i, 1);
            if (!c.drawn) {
                EXPECT_EQ(got, RGB(255, 255, 255)) << c.what;
            } else if (!c.grey) {
                EXPECT_EQ(got, Colour(indices[i])) << c.what << " " << i;
            } else {
                EXPECT_TRUE(GetRValue(got) == GetGValue(got) && GetGValue(got) == GetBValue(got)) << c.what << " " << i;
                // With 16 levels the greys are multiples of 255 / 15 = 17; 0 skips the check,
                // which would otherwise divide by -1.
                if (c.levels)
                    EXPECT_EQ(GetRValue(got) % (255 / (c.levels - 1)), 0) << c.what << " " << i;
            }
        }
        // The picture ends at x 5, so the next pixel must still be paper white.
        EXPECT_EQ(GetPixel(page, 6, 1), RGB(255, 255, 255)) << c.what;
        DeleteDC(page);
    }
}

TEST(PaletteBitmap, DeviceClasses)
{
    EXPECT_EQ(vis::IVBitmap::ClassifyDevice(nullptr), 1);
    HDC screen = GetDC(nullptr);
    CDC display(screen);
    EXPECT_EQ(vis::IVBitmap::ClassifyDevice(&display), 1);
    HDC colour = hvn::win::CreatePrinterDC(4, 4, 300);
    HDC mono = hvn::win::CreatePrinterDC(4, 4, 300, {true, true});
    CDC printer(colour), monochrome(mono), preview(screen);
    // The printing flag sets these apart from the plain display context above, which uses the same
    // screen handle as the preview.
    printer.m_bPrinting = monochrome.m_bPrinting = preview.m_bPrinting = TRUE;
    // Output goes to the screen while device questions go to the monochrome printer, as in a print
    // preview; this split gives 12 instead of the 10 of direct printing.
    preview.m_hAttribDC = mono;
    EXPECT_EQ(vis::IVBitmap::ClassifyDevice(&printer), 2);
    EXPECT_EQ(vis::IVBitmap::ClassifyDevice(&monochrome), 10);
    EXPECT_EQ(vis::IVBitmap::ClassifyDevice(&preview), 12);
    DeleteDC(colour);
    DeleteDC(mono);
    // A context obtained with GetDC is released, while the created printer contexts are deleted.
    ReleaseDC(nullptr, screen);
}

} // namespace
