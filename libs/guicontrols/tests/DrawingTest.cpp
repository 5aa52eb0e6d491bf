// Off-screen pictures, the colour tests, alpha blending, gradients, rounded corners, PNG
// strips and masked images, read back from their rasters.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "GuiTestSupport.h"
#include "guicontrols/drawing/GdiHelpers.h"
#include "common/MColor.h"
#include "guicontrols/drawing/MControlDrawing.h"
#include "guicontrols/drawing/MDwmController.h"
#include "guicontrols/drawing/WDC.h"
#include "guicontrols/drawing/WImage.h"
#include "platform/gdiplus/ImageEncode.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/modules/BuiltInModules.h"
#include "platform/win/modules/Module.h"
#include "platform/win/modules/Resource.h"

namespace {

using guitest::BitmapResource;
using guitest::Raster;

// Builds the value byte by byte, so header fields can be read at offsets that are not multiples of
// four, such as 2 or 10. The vector must reach at + 3, since operator[] checks no bounds.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

} // namespace

TEST(Drawing, ColourTests)
{
    // Pins the threshold from both sides: grey 128 is still near white, and one step darker in
    // each channel is not.
    EXPECT_TRUE(gdi::IsColorNearWhite(RGB(128, 128, 128)));
    EXPECT_FALSE(gdi::IsColorNearWhite(RGB(127, 127, 127)));
    // The distance is the sum of the squared channels with no root taken, so white gives 195075
    // rather than about 441.
    EXPECT_EQ(gdi::GetColorDistanceFromBlack(RGB(255, 255, 255)), 3u * 255u * 255u);
    EXPECT_EQ(gdi::GetColorDistanceFromBlack(RGB(0, 0, 0)), 0u);
}

TEST(Drawing, ScopedSelectionsPutThePreviousObjectBack)
{
    Raster raster(4, 4);
    HGDIOBJ before = GetCurrentObject(raster.Hdc(), OBJ_PEN);
    {
        // The pen is declared before its selection, so destruction in reverse order takes it out
        // of the context first and deletes it afterwards. The inner block makes all this happen
        // before the last check.
        CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
        MOldGdiObject selected(raster.DC(), &pen);
        EXPECT_EQ(GetCurrentObject(raster.Hdc(), OBJ_PEN), pen.m_hObject);
        // This constructor takes the index of a stock object. Brushes and pens occupy separate
        // slots of a context, so this selection does not disturb the pen.
        MOldGdiObject stock(raster.DC(), NULL_BRUSH);
        EXPECT_EQ(GetCurrentObject(raster.Hdc(), OBJ_BRUSH), GetStockObject(NULL_BRUSH));
    }
    EXPECT_EQ(GetCurrentObject(raster.Hdc(), OBJ_PEN), before);
}

TEST(Drawing, PicturesSaveAsBmpFilesWithTheirHeaderPinned)
{
    testsupport::TempFolder folder("corvan-wdc-");
    WDC picture(3, 2);
    picture.GetDC()->FillSolidRect(0, 0, 3, 2, RGB(10, 20, 30));
    // Rows are stored bottom up, so y = 1 of a picture two rows high comes first in the file.
    picture.GetDC()->SetPixel(0, 1, RGB(1, 2, 3)); // bottom-left: the first pixel of the file
    LONG x = 2835, y = 1417;
    ASSERT_TRUE(picture.Save(folder.WFile("p.bmp").c_str(), x, y));
    std::ifstream in(folder.File("p.bmp"), std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 82 is 14 bytes of file header, 40 of info header, 4 more before the pixels, and two rows of
    // 12 bytes. Nothing below may index the vector unless this size holds, hence the ASSERT.
    ASSERT_EQ(b.size(), 82u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(Le32(b, 2), 82u);
    EXPECT_EQ(Le32(b, 6), 0u);
    EXPECT_EQ(Le32(b, 10), 58u);
    EXPECT_EQ(Le32(b, 14), 40u);
    EXPECT_EQ(Le32(b, 18), 3u);
    EXPECT_EQ(Le32(b, 22), 2u);
    // The plane count and the bits per pixel are 16-bit fields, so they are put together from two
    // bytes each instead of through Le32.
    EXPECT_EQ(b[26] | b[27] << 8, 1);
    EXPECT_EQ(b[28] | b[29] << 8, 24);
    EXPECT_EQ(Le32(b, 30), 0u);
    EXPECT_EQ(Le32(b, 34), 24u) << "12-byte rows: 9 of pixels, 3 of fill";
    EXPECT_EQ(Le32(b, 38), 2835u);
    EXPECT_EQ(Le32(b, 42), 1417u);
    // The four bytes between the end of the headers at 54 and the pixels at 58 are zero.
    EXPECT_EQ(Le32(b, 54), 0u);
    // Pixels are stored blue, green, red: RGB(1, 2, 3) becomes 3, 2, 1, and its right-hand
    // neighbour RGB(10, 20, 30) becomes 30, 20, 10.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 58, b.begin() + 64), (std::vector<uint8_t>{3, 2, 1, 30, 20, 10}));

    // GetImage allocates the rows and leaves them to the caller, who must free them with delete[].
    // They have the same order and layout as the file's pixels, without the headers.
    BYTE* rows = nullptr;
    ASSERT_TRUE(picture.GetImage(&rows));
    EXPECT_EQ(std::vector<uint8_t>(rows, rows + 6), std::vector<uint8_t>(b.begin() + 58, b.begin() + 64));
    delete[] rows;

    // A monochrome picture is refused before any file is made.
    CDC memory;
    // A new memory context holds a monochrome 1 by 1 bitmap, so a picture made to match it is
    // monochrome too.
    memory.Attach(CreateCompatibleDC(nullptr));
    WDC mono(&memory, 3, 2);
    // A non-null address that is only compared, never read through or freed. Starting from null, a
    // pointer left alone could not be told from one reset to null.
    rows = reinterpret_cast<BYTE*>(&x);
    EXPECT_FALSE(mono.GetImage(&rows));
    EXPECT_EQ(rows, reinterpret_cast<BYTE*>(&x)) << "the pointer is left as it was";
    EXPECT_FALSE(mono.Save(folder.WFile("mono.bmp").c_str(), x, y));
    EXPECT_FALSE(std::ifstream(folder.File("mono.bmp")).good());
    // A path whose folder does not exist makes Save return false; it creates no folders.
    EXPECT_FALSE(picture.Save(folder.WFile("no/such/folder/p.bmp").c_str(), x, y));
    memory.DeleteDC();

    // Grab takes a whole picture's size from the rectangle's corner.
    Raster source(20, 20, RGB(0, 0, 0));
    source.DC().SetPixel(10, 10, RGB(9, 9, 9));
    source.DC().SetPixel(12, 11, RGB(7, 7, 7));
    // The rectangle is only one pixel, yet the picture is filled at its own size of 3 by 2: source
    // (12, 11) arrives at (2, 1), its offset from the corner (10, 10).
    ASSERT_TRUE(picture.Grab(&source.DC(), CRect(10, 10, 11, 11)));
    EXPECT_EQ(picture.GetDC()->GetPixel(0, 0), RGB(9, 9, 9));
    EXPECT_EQ(picture.GetDC()->GetPixel(2, 1), RGB(7, 7, 7));
}

TEST(Drawing, AlphaBlendWeighsEachChannelBySourceAndConstantAlpha)
{
    // The cases cover both alphas full, each one zero in turn, and a mixed pair whose product, 128
    // * 79 = 10112, needs the rounding to be exact.
    struct Case {
        BYTE sourceAlpha;
        int constant;
    } cases[] = {{255, 255}, {255, 0}, {0, 255}, {128, 79}};
    for (const Case& c : cases) {
        Raster destination(2, 2, RGB(200, 100, 50)), source(2, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                BYTE* p = source.Bytes(x, y);
                p[0] = 10; // blue
                p[1] = 20;
                p[2] = 30;
                p[3] = c.sourceAlpha;
            }
        ASSERT_EQ(MControlDrawing::AlphaBlend(destination.Hdc(), 0, 0, 2, 2, source.Hdc(), 0, 0, 2, 2, c.constant), 1);
        // The weight is a product out of 65536 but reaches only 255 * 255 = 65025, so even a fully
        // opaque source lets a little of the destination through: red 30 over 200 gives (30 *
        // 65025 + 200 * 511) >> 16 = 31. With 128 and 79, blue 10 over 50 gives 43, because the
        // shift drops the fraction.
        const uint32_t w = uint32_t(c.sourceAlpha) * uint32_t(c.constant);
        const BYTE* p = destination.Bytes(1, 1);
        // Both arrays follow the raster's byte order of blue, green, red, so the destination
        // RGB(200, 100, 50) is written backwards here.
        const BYTE src[3] = {10, 20, 30}, dst[3] = {50, 100, 200};
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(p[k], BYTE((src[k] * w + dst[k] * (65536 - w)) >> 16))
                << "alpha " << int(c.sourceAlpha) << " constant " << c.constant << " channel " << k;
        if (w == 0) {
            EXPECT_EQ(destination.At(0, 0), RGB(200, 100, 50)) << "nothing of the source shows";
        }
    }
}

TEST(Drawing, GradientsFillBandsAndTheRemainder)
{
    const COLORREF first = RGB(0, 100, 255), second = RGB(255, 0, 0);
    // The expected colour of band i of n, running from the first colour in band 0 to exactly the
    // second in band n - 1. MulDiv rounds to the nearest integer: band 10 of 30 is RGB(88, 66,
    // 167). n must be at least 2, or the divisor is zero.
    auto band = [&](int i, int n) {
        return RGB(0 + MulDiv(i, 255, n - 1), 100 + MulDiv(i, -100, n - 1), 255 + MulDiv(i, -255, n - 1));
    };
    {
        Raster r(4, 100, RGB(1, 1, 1));
        // 100 rows over 30 bands make 3 whole rows a band, which covers 90. The last 10 rows are
        // filled with the second colour rather than spread over the bands.
        MControlDrawing::GradientFillRect(r.Hdc(), RECT{0, 0, 4, 100}, first, second, 30, MControlDrawing::eTopToBottom);
        for (int i = 0; i < 30; ++i)
            for (int row = 3 * i; row < 3 * i + 3; ++row)
                EXPECT_EQ(r.At(2, row), band(i, 30)) << "row " << row;
        for (int row = 90; row < 100; ++row)
            EXPECT_EQ(r.At(0, row), second) << "the remainder, row " << row;
    }
    {
        Raster r(4, 1, RGB(1, 1, 1));
        // The 30 bands asked for drop to two here, and 1 / 2 = 0 rows each leaves the bands
        // nothing to paint.
        MControlDrawing::GradientFillRect(r.Hdc(), RECT{0, 0, 4, 1}, first, second, 30, MControlDrawing::eTopToBottom);
        EXPECT_EQ(r.At(0, 0), second) << "two bands of no rows; the row is the remainder";
    }
    {
        Raster r(5, 5, RGB(1, 1, 1));
        // With five columns, the 30 bands are cut to five of one column each, so the expected
        // colours are computed with n = 5. Column 1, for instance, is RGB(64, 75, 191).
        MControlDrawing::GradientFillRect(r.Hdc(), RECT{0, 0, 5, 5}, first, second, 30, MControlDrawing::eLeftToRight);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(r.At(i, 3), band(i, 5)) << "column " << i;
        EXPECT_EQ(r.At(4, 0), second);
        MControlDrawing::GradientFillRect(r.Hdc(), RECT{0, 0, 5, 5}, first, second, 30, MControlDrawing::eRightToLeft);
        EXPECT_EQ(r.At(0, 0), second) << "the colours exchanged";
        // Fewer than two bands leave nothing to interpolate, and the whole rectangle takes the
        // first colour.
        for (int bands : {0, 1}) {
            MControlDrawing::GradientFillRect(r.Hdc(), RECT{0, 0, 5, 5}, first, second, bands, MControlDrawing::eTopToBottom);
            EXPECT_EQ(r.At(4, 4), first) << bands << " bands";
        }
        // Top 5 lies below bottom 0. Both colours are the second one, so any painting would change
        // the pixel that the loop above left in the first colour.
        MControlDrawing::GradientFillRect(r.Hdc(), RECT{0, 5, 5, 0}, second, second, 30, MControlDrawing::eTopToBottom);
        EXPECT_EQ(r.At(4, 4), first) << "an upside-down rectangle gets nothing";
    }
}

TEST(Drawing, RoundedCornersFollowTheirPattern)
{
    const COLORREF O = RGB(255, 255, 255), B = RGB(0, 0, 255), I = RGB(0, 255, 0), untouched = RGB(9, 9, 9);
    const COLORREF pattern[4][4] = {{O, O, O, O}, {O, O, B, B}, {O, B, I, I}, {O, B, I, I}};
    struct Case {
        MControlDrawing::ECorner corner;
        CPoint at;
        // The signs mirror the pattern for the other corners, and the point is the corner's
        // outermost pixel. At the top right, column 3 is read at x = 7 - 3 = 4, so the walk stays
        // within the 8 by 8 raster.
        int sx, sy;
    } cases[] = {{MControlDrawing::eTopLeft, {0, 0}, 1, 1},
                 {MControlDrawing::eTopRight, {7, 0}, -1, 1},
                 {MControlDrawing::eBottomLeft, {0, 7}, 1, -1},
                 {MControlDrawing::eBottomRight, {7, 7}, -1, -1}};
    for (const Case& c : cases)
        for (const bool inner : {false, true}) {
            Raster r(8, 8, untouched);
            if (inner)
                MControlDrawing::DrawRoundedCorner4x4(r.DC(), c.at, c.corner, O, B, I);
            else
                MControlDrawing::DrawRoundedCorner4x4(r.DC(), c.at, c.corner, O, B);
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 4; ++col) {
                    const COLORREF want = !inner && row >= 2 && col >= 2 ? untouched : pattern[row][col];
                    EXPECT_EQ(r.At(c.at.x + c.sx * col, c.at.y + c.sy * row), want)
                        << "corner " << c.corner << " (" << col << ", " << row << ") inner " << inner;
                }
        }
    Raster r(10, 8, untouched);
    // Here the border colour comes before the outer one, the reverse of DrawRoundedCorner4x4. The
    // rectangle's right and bottom are exclusive, so its last pixel is (9, 7).
    MControlDrawing::DrawRoundedRectangleBorder(r.DC(), CRect(0, 0, 10, 8), B, O);
    EXPECT_EQ(r.At(0, 0), O);
    EXPECT_EQ(r.At(9, 7), O);
    EXPECT_EQ(r.At(5, 0), B) << "the outline";
    EXPECT_EQ(r.At(5, 4), untouched) << "the inside is left";
}

TEST(Drawing, PngStripsLoadIntoCellsWithStraightAlpha)
{
    // The address only serves as a distinct handle value; no module is loaded there. It is static
    // so that the value stays valid for the whole test.
    static int moduleMarker;
    const HMODULE module = reinterpret_cast<HMODULE>(&moduleMarker);
    guitest::PngResources strips(module);
    // The colour is written as alpha, red, green, blue: 0x80, 0x10, 0x20, 0x30, which the byte
    // checks below rely on.
    ASSERT_TRUE(strips.Add(L"W64", 64, 16, 0x80102030u));
    ASSERT_TRUE(strips.Add(L"W60", 60, 16, 0x80102030u));
    ASSERT_TRUE(strips.Add(L"H20", 60, 20, 0x80102030u));

    // W60 holds 60 / 16 = 3 whole cells, and the 12 pixels left over are not counted. A cell
    // height of 0 is replaced by the strip's height, 16, and handed back through the size. A strip
    // of another height than the cell, a cell width of 0 and an unknown name are refused.
    struct Case {
        const wchar_t* name;
        CSize cell;
        bool accepted;
        UINT cells;
        LONG heightAfter;
    } cases[] = {
        {L"W64", {16, 16}, true, 4, 16}, {L"W60", {16, 16}, true, 3, 16}, {L"H20", {16, 16}, false, 0, 16},
        {L"W64", {16, 0}, true, 4, 16},  {L"W64", {0, 16}, false, 0, 16}, {L"NONE", {16, 16}, false, 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hvn::win::WideToUtf8(c.name));
        CGuiImage* image = nullptr;
        // An unlikely count, so that a refused call can be seen to leave the output alone.
        UINT cells = 99;
        CSize cell = c.cell;
        EXPECT_EQ(MControlDrawing::ReadPng(&image, cells, module, c.name, L"PNG", cell), c.accepted);
        EXPECT_EQ(cell.cy, c.heightAfter);
        if (!c.accepted) {
            EXPECT_EQ(image, nullptr);
            EXPECT_EQ(cells, 99u);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(cells, c.cells);
        // Bytes run blue, green, red, alpha. Premultiplied by 0x80, the red 0x10 would have been
        // stored as 0x08.
        const auto* pixel = static_cast<const BYTE*>(image->GetBits());
        EXPECT_EQ(pixel[3], 0x80) << "alpha kept";
        EXPECT_EQ(pixel[2], 0x10) << "and not premultiplied";
        // ReadPng hands the image over to the caller, who must delete it.
        delete image;
    }
}

TEST(Drawing, MaskedImagesLeaveTheStoredImageAndTheirDragEndsWithThem)
{
    const HMODULE program = GetModuleHandleW(nullptr);
    const COLORREF R = RGB(200, 0, 0), G = RGB(0, 200, 0), W = RGB(255, 255, 255), K = RGB(0, 0, 0);
    const std::vector<uint8_t> image = BitmapResource(2, 2, {R, G, G, R});
    // White in the mask lets the image through and black hides it, so only the two R pixels are to
    // be seen.
    const std::vector<uint8_t> mask = BitmapResource(2, 2, {W, K, K, W}); // opaque on the diagonal
    hvn::win::RegisterResource(program, RT_BITMAP, MAKEINTRESOURCEW(901), image.data(), image.size());
    hvn::win::RegisterResource(program, RT_BITMAP, MAKEINTRESOURCEW(902), mask.data(), mask.size());
    {
        WImage picture;
        ASSERT_TRUE(picture.Create(901u));
        EXPECT_FALSE(picture.Create(901u)) << "one image an object";
        picture.LoadMask(902);
        std::vector<COLORREF> first, second;
        // Each pass draws on a new raster, so a difference between the two could only come from
        // the stored image or its mask having been changed by the first drawing.
        for (std::vector<COLORREF>* out : {&first, &second}) {
            Raster target(2, 2, RGB(5, 5, 5));
            picture.DrawTransparent(&target.DC(), CPoint(0, 0));
            for (int i = 0; i < 4; ++i)
                out->push_back(target.At(i % 2, i / 2));
        }
        EXPECT_EQ(first, (std::vector<COLORREF>{R, RGB(5, 5, 5), RGB(5, 5, 5), R}));
        EXPECT_EQ(second, first) << "drawing again gives the same pixels";

        Raster target(2, 2, RGB(5, 5, 5));
        // Draw ignores the mask: (1, 0) shows G although the mask hides it. This raster is then
        // the source of the blits below, with G as the key colour.
        picture.Draw(&target.DC(), CPoint(0, 0));
        EXPECT_EQ(target.At(1, 0), G) << "the stored image is whole";

        // Transparent blits keep the destination where the source has the key colour.
        Raster destination(2, 2, RGB(5, 5, 5));
        ASSERT_NE(MControlDrawing::TransparentBlt(destination.Hdc(), 0, 0, 2, 2, target.Hdc(), 0, 0, 2, 2, G), 0);
        EXPECT_EQ(destination.At(0, 0), R);
        EXPECT_EQ(destination.At(1, 0), RGB(5, 5, 5));
        // A destination of zero width is refused with 0.
        EXPECT_EQ(MControlDrawing::TransparentBlt(destination.Hdc(), 0, 0, 0, 2, target.Hdc(), 0, 0, 2, 2, G), 0);

        // A drag: drawn where it is, the background restored behind it.
        Raster window(6, 2, RGB(7, 7, 7));
        picture.Drag(&window.DC(), CPoint(0, 0));
        EXPECT_EQ(window.At(0, 0), RGB(7, 7, 7)) << "no drag without a start";
        // From here on the drag has a background to restore. The image is two pixels wide, so at x
        // = 1 it covers columns 1 and 2, and moving it to x = 2 must give column 1 back its window
        // colour.
        picture.DragStart(&window.DC(), CPoint(0, 0));
        picture.Drag(&window.DC(), CPoint(1, 0));
        EXPECT_EQ(window.At(1, 0), R);
        picture.DragNew(&window.DC(), CPoint(2, 0));
        EXPECT_EQ(window.At(1, 0), RGB(7, 7, 7));
        EXPECT_EQ(window.At(2, 0), R);
        // Destroyed while dragging: the drag ends with it.
    }
    hvn::win::UnregisterResources(program);
}

TEST(Drawing, CompositionQueriesFollowDwmapi)
{
    // Composition starts switched off, so the later true answer can only come from EnableAero.
    hvn::win::SetCompositionForTesting(false);
    EXPECT_FALSE(MDwmController::IsAeroEnabled());
    EXPECT_TRUE(MDwmController::EnableAero(true));
    EXPECT_TRUE(MDwmController::IsAeroEnabled());
    EXPECT_TRUE(MDwmController::EnableAero(true)) << "already so";
    hvn::win::ResetBuiltInModules();
}

TEST(Drawing, MemoryContextsCopyBackOrDrawStraightOnPrinters)
{
    Raster target(20, 20, RGB(1, 1, 1));
    // The clip box limits what the memory context copies back: the fill below covers all 20 by 20
    // pixels, but only 5 to 14 in each direction may change.
    target.DC().IntersectClipRect(CRect(5, 5, 15, 15));
    {
        // The copy back happens in the destructor, so the inner block decides when the target
        // changes.
        CMemDC memory(&target.DC());
        memory.FillSolidRect(0, 0, 20, 20, RGB(50, 60, 70)); // the target's coordinates
        EXPECT_EQ(target.At(6, 6), RGB(1, 1, 1)) << "off screen until it ends";
    }
    EXPECT_EQ(target.At(6, 6), RGB(50, 60, 70));
    // GDI gives no pixel outside the clip region to GetPixel, so the clip is lifted before a point
    // beyond it is looked at.
    target.DC().SelectClipRgn(nullptr);
    EXPECT_EQ(target.At(2, 2), RGB(1, 1, 1)) << "only the clip box comes back";

    CDC printer;
    printer.Attach(hvn::win::CreatePrinterDC(40, 40, 300));
    // The flag is set by hand after Attach, so that CMemDC takes the context for one that is
    // printing and draws on it directly.
    printer.m_bPrinting = TRUE;
    {
        CMemDC direct(&printer);
        direct.FillSolidRect(0, 0, 4, 4, RGB(9, 8, 7));
    }
    EXPECT_EQ(printer.GetPixel(1, 1), RGB(9, 8, 7));
    // The destructor of a direct CMemDC must not delete a context it only borrowed. A dead handle
    // would report 0 here. The test then detaches the handle and deletes it itself, which leaves
    // the CDC nothing to free.
    EXPECT_NE(GetDeviceCaps(printer.m_hDC, TECHNOLOGY), 0) << "the printer context lives on";
    ::DeleteDC(printer.Detach());

    // The stamp: 0 bits in the text colour, 1 bits in the background colour.
    CBmpDC stamp(nullptr, 2, 1);
    // In a monochrome bitmap white is stored as 1 and black as 0, so the two pixels hold the bits
    // 0 and 1. The colours come from the destination context, and must be set there before Draw.
    stamp.Fill(RGB(255, 255, 255));
    stamp.SetPixel(0, 0, RGB(0, 0, 0));
    Raster out(2, 1);
    out.DC().SetTextColor(RGB(10, 10, 10));
    out.DC().SetBkColor(RGB(200, 200, 200));
    stamp.Draw(&out.DC(), 0, 0);
    EXPECT_EQ(out.At(0, 0), RGB(10, 10, 10));
    EXPECT_EQ(out.At(1, 0), RGB(200, 200, 200));
}

TEST(ColorToColorref, RoundsClampsAndPacksRedLow)
{
    struct Case {
        MColor colour;
        uint32_t expected;
    };
    // Alpha plays no part: white with alpha 0 still packs as 0x00FFFFFF. 0.5 * 255 = 127.5 rounds
    // up to 0x80, values outside 0 to 1 are clamped, and red goes into the low byte with blue in
    // the third.
    const Case cases[] = {
        {{1, 1, 1, 0}, 0x00FFFFFFu},       {{0.5f, 0.5f, 0.5f, 1}, 0x00808080u},
        {{1.5f, 1.5f, 1.5f, 1}, 0x00FFFFFFu}, {{-0.5f, 0, 0, 1}, 0x00000000u},
        {{1, 0, 0, 1}, 0x000000FFu},       {{0, 0, 1, 1}, 0x00FF0000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorToColorref(c.colour), c.expected) << c.colour.red << ' ' << c.colour.blue;
}

TEST(ColorrefToColor, TakesTheLowThreeBytesAndKeepsTheAlpha)
{
    MColor colour{0.1f, 0.2f, 0.3f, 0.25f};
    // Read from the low byte up, 0xFF is red, 0x80 green and 0x33 (51) blue. 0xAA is dropped, and
    // the alpha of 0.25 already in the colour stays.
    ColorrefToColor(colour, 0xAA3380FFu); // the top byte is no colour
    EXPECT_EQ(colour, MColor(1.0f, 128.0f / 255.0f, 51.0f / 255.0f, 0.25f));
    EXPECT_EQ(ColorToColorref(colour), 0x003380FFu) << "there and back";
}
