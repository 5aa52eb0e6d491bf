/*
 * Draws shapes through GDI calls and compares pixels read back with positions worked out from the
 * geometry. Tests that draw on a Canvas pass its dc to the calls and, where they need it, wipe the
 * page with Clear or ask Ink for the drawn extent. Two tests use a recording DC instead, which
 * keeps a list of operations beside its raster, and one fills a DIB section and compares its bytes
 * directly. Each test builds its own DC.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/mfc/CWnd.h"
#include "platform/tests/GdiFixtures.h"
#include "platform/win/gdi/Gdi.h"

namespace {

using gdi_test::Canvas;

TEST(GdiShapes, EllipseAndPolygonFillAtPixelCentres)
{
    Canvas c(30, 30);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(c.dc, red);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    Ellipse(c.dc, 0, 0, 20, 10);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 22; ++x) {
            // The box has its centre at (10, 5) and radii 10 and 5. Pixel (0, 4) gives dx = -0.95
            // and dy = -0.1, sum 0.9125, and is red; pixel (0, 0) gives 1.7125 and stays white.
            // The scan runs two pixels past the box to catch spill.
            const double dx = (x + 0.5 - 10) / 10, dy = (y + 0.5 - 5) / 5;
            ASSERT_EQ(GetPixel(c.dc, x, y) == RGB(255, 0, 0), dx * dx + dy * dy <= 1) << x << "," << y;
        }
    // A right triangle: the hypotenuse decides at pixel centres; right and bottom excluded.
    c.Clear();
    const POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
    Polygon(c.dc, tri, 3);
    // The hypotenuse is x + y = 10. Pixel (8, 0) has its centre at (8.5, 0.5), sum 9, inside; (9,
    // 1) has (9.5, 1.5), sum 11, outside.
    EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 8, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 9, 1), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(c.dc, 0, 10), RGB(255, 255, 255));
    // A self-overlapping star: the middle is empty when alternating, full when winding.
    const POINT star[] = {{15, 0}, {24, 29}, {0, 10}, {29, 10}, {6, 29}};
    c.Clear();
    Polygon(c.dc, star, 5);
    EXPECT_EQ(GetPixel(c.dc, 15, 15), RGB(255, 255, 255));
    // A new DC starts in ALTERNATE mode, so the first star left the middle white and no Clear is
    // needed here. The outline winds twice round (15, 15): even, so alternating skips it, but
    // nonzero, so winding fills it.
    SetPolyFillMode(c.dc, WINDING);
    Polygon(c.dc, star, 5);
    EXPECT_EQ(GetPixel(c.dc, 15, 15), RGB(255, 0, 0));
    // GDI does not delete a brush that is still selected into a DC, so a stock brush replaces it
    // first.
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(red);
}

TEST(GdiShapes, EllipsesMixWithTheRasterOperation)
{
    Canvas c(20, 20);
    for (int x = 0; x < 20; x += 5)
        for (int y = 0; y < 20; ++y)
            SetPixel(c.dc, x, y, RGB(x * 10, 200 - y * 5, 77));
    std::vector<COLORREF> before;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            before.push_back(GetPixel(c.dc, x, y));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(200, 30, 90));
    HBRUSH brush = CreateSolidBrush(RGB(20, 140, 60));
    HGDIOBJ oldPen = SelectObject(c.dc, pen), oldBrush = SelectObject(c.dc, brush);
    // NOT-XOR undoes itself: ~(pen ^ ~(pen ^ page)) is page again, as long as both passes touch
    // the same pixels.
    SetROP2(c.dc, R2_NOTXORPEN);
    Ellipse(c.dc, 2, 2, 15, 12);
    // On the stripes: the outline in the pen, the inside in the brush, each NOT-XOR the page.
    EXPECT_EQ(GetPixel(c.dc, 10, 2), ~(RGB(200, 30, 90) ^ RGB(100, 190, 77)) & 0xFFFFFFu);
    // In red, 20 ^ 50 is 38 and its complement 217; green gives 214 and blue 142. The mask clears
    // the top byte that ~ sets, which is zero in a COLORREF from GetPixel.
    EXPECT_EQ(GetPixel(c.dc, 5, 7), ~(RGB(20, 140, 60) ^ RGB(50, 165, 77)) & 0xFFFFFFu);
    Ellipse(c.dc, 2, 2, 15, 12);
    std::vector<COLORREF> after;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            after.push_back(GetPixel(c.dc, x, y));
    EXPECT_EQ(after, before) << "drawn twice, gone";
    SetROP2(c.dc, R2_COPYPEN);
    SelectObject(c.dc, oldPen);
    SelectObject(c.dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(GdiShapes, FocusRectTwiceRestoresAndEdgesTakeSystemColours)
{
    Canvas c(20, 20);
    RECT r{2, 2, 12, 9};
    // The dots are XORed onto the page, so the same call again removes them. Of the pixels
    // checked, (2, 2) and later (1, 3) have an even x + y and are black; (3, 2) is odd and stays
    // white.
    DrawFocusRect(c.dc, &r);
    EXPECT_EQ(GetPixel(c.dc, 2, 2), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 3, 2), RGB(255, 255, 255)) << "dotted";
    DrawFocusRect(c.dc, &r);
    EXPECT_EQ(c.Ink().left, INT_MAX) << "gone again";
    // The width is 4,000,000,000, more than a 32-bit int holds. Only the top edge, at y = 3,
    // crosses the canvas.
    RECT huge{-2000000000, 3, 2000000000, 2000000000};
    DrawFocusRect(c.dc, &huge); // walks only the raster
    EXPECT_EQ(GetPixel(c.dc, 1, 3), RGB(0, 0, 0));
    DrawFocusRect(c.dc, &huge);

    RECT e{0, 0, 10, 10};
    // The edge is two lines thick, so BF_ADJUST moves each side of e in by two: left from 0 to 2,
    // bottom from 10 to 8. BF_MIDDLE fills the rest with the face colour.
    ASSERT_TRUE(DrawEdge(c.dc, &e, EDGE_SUNKEN, BF_RECT | BF_ADJUST | BF_MIDDLE));
    EXPECT_EQ(e.left, 2);
    EXPECT_EQ(e.bottom, 8);
    EXPECT_EQ(GetPixel(c.dc, 0, 5), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(GetPixel(c.dc, 9, 5), GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(GetPixel(c.dc, 1, 5), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(GetPixel(c.dc, 5, 5), GetSysColor(COLOR_3DFACE));
}

TEST(GdiShapes, GradientRectanglesRunBetweenTheirColours)
{
    Canvas c(11, 3);
    // Channels are 16 bits with the 8-bit colour in the high byte, so 0xFF00 is 255. The second
    // vertex lies on the excluded edge x = 11, yet its full colour is due in the last column, 10.
    // Column i is thus i/10 of the way, and column 5 gives 127.5, rounded to 128 in both channels.
    TRIVERTEX v[2] = {{0, 0, 0xFF00, 0, 0, 0}, {11, 3, 0, 0, 0xFF00, 0}};
    GRADIENT_RECT g{0, 1};
    ASSERT_TRUE(GradientFill(c.dc, v, 2, &g, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(GetPixel(c.dc, 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 10, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(c.dc, 5, 1), RGB(128, 0, 128));
    GRADIENT_RECT bad{0, 7};
    EXPECT_FALSE(GradientFill(c.dc, v, 2, &bad, 1, GRADIENT_FILL_RECT_H)) << "vertex index out of range";
    // Top to bottom over eight rows, the upper four off the canvas: the visible rows carry
    // the colours of the whole rectangle's lower half.
    Canvas tall(3, 4);
    // Rows -4 to 3 make seven steps, and canvas row 0 is step 4: red 255 * 3/7 = 109.3, blue 255 *
    // 4/7 = 145.7. A gradient started at the canvas edge would be pure red there.
    TRIVERTEX w[2] = {{0, -4, 0xFF00, 0, 0, 0}, {3, 4, 0, 0, 0xFF00, 0}};
    ASSERT_TRUE(GradientFill(tall.dc, w, 2, &g, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(GetPixel(tall.dc, 1, 0), RGB(109, 0, 146));
    EXPECT_EQ(GetPixel(tall.dc, 2, 3), RGB(0, 0, 255));
}

TEST(GdiShapes, GradientTrianglesBlendTheirCornersAndStayInside)
{
    Canvas c(20, 20);
    RECT all{0, 0, 20, 20};
    FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // A right triangle: red at the top left, green at the top right, blue at the bottom left.
    TRIVERTEX v[3] = {{0, 0, 0xFF00, 0, 0, 0}, {20, 0, 0, 0xFF00, 0, 0}, {0, 20, 0, 0, 0xFF00, 0}};
    GRADIENT_TRIANGLE t{0, 1, 2};
    ASSERT_TRUE(GradientFill(c.dc, v, 3, &t, 1, GRADIENT_FILL_TRIANGLE));
    // Corner colours are weighted by position. At the pixel centre (0.5, 0.5) red weighs 0.95,
    // about 242, and green 0.025, about 6, so the bounds allow for not sitting exactly on the
    // corner.
    const COLORREF nearRed = GetPixel(c.dc, 0, 0);
    EXPECT_GT(GetRValue(nearRed), 240);
    EXPECT_LT(GetGValue(nearRed), 15);
    const COLORREF nearGreen = GetPixel(c.dc, 18, 0);
    EXPECT_GT(GetGValue(nearGreen), 220);
    const COLORREF nearBlue = GetPixel(c.dc, 0, 18);
    EXPECT_GT(GetBValue(nearBlue), 220);
    // The middle of the hypotenuse is half green, half blue; beyond it the canvas is untouched.
    const COLORREF middle = GetPixel(c.dc, 9, 9);
    // At (9.5, 9.5) green and blue weigh 0.475 each and red 0.05, about 13.
    EXPECT_NEAR(GetGValue(middle), GetBValue(middle), 16);
    EXPECT_LT(GetRValue(middle), 20);
    EXPECT_EQ(GetPixel(c.dc, 12, 12), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(c.dc, 19, 19), RGB(255, 255, 255));
    GRADIENT_TRIANGLE bad{0, 1, 3};
    EXPECT_FALSE(GradientFill(c.dc, v, 3, &bad, 1, GRADIENT_FILL_TRIANGLE)) << "vertex index out of range";
}

} // namespace

namespace {

TEST(GdiShapes, ArcsRunCounterClockwiseBetweenTheirRadials)
{
    Canvas c(40, 40);
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    SelectObject(c.dc, black);
    // The upper-left quarter of a 20 x 20 circle centred at (20, 20).
    ASSERT_TRUE(Arc(c.dc, 10, 10, 30, 30, 20, 0, 0, 20));
    // The radials point from the centre up to (20, 0) and left to (0, 20), and the default
    // direction is counterclockwise, so the arc runs from top to left. Seven pixels off both ways
    // is 9.9 from the centre, within a pixel of the radius 10.
    EXPECT_EQ(GetPixel(c.dc, 13, 13), RGB(0, 0, 0)) << "on the upper-left quarter";
    EXPECT_EQ(GetPixel(c.dc, 27, 27), RGB(255, 255, 255)) << "not the lower right";
    EXPECT_EQ(GetPixel(c.dc, 27, 13), RGB(255, 255, 255)) << "not the upper right";

    c.Clear();
    // ArcTo first draws a line from the current position to the arc's start, (0, 25) to (10, 20),
    // which passes x = 5 at y = 22.5.
    MoveToEx(c.dc, 0, 25, nullptr);
    ASSERT_TRUE(ArcTo(c.dc, 10, 10, 30, 30, 10, 20, 20, 30)); // the lower-left quarter
    POINT at{};
    GetCurrentPositionEx(c.dc, &at);
    EXPECT_EQ(at.x, 20);
    EXPECT_EQ(at.y, 30) << "left at the arc's end";
    EXPECT_EQ(GetPixel(c.dc, 5, 22), RGB(0, 0, 0)) << "the line from the position to the arc";
    EXPECT_EQ(GetPixel(c.dc, 13, 27), RGB(0, 0, 0));
    DeleteObject(black);
}

TEST(GdiShapes, ADrawnStateCallbackDrawsAtTheTargetInsideTheDCsOrigin)
{
    Canvas c(30, 30);
    SetViewportOrgEx(c.dc, 10, 5, nullptr);
    const DRAWSTATEPROC dot = [](HDC dc, LPARAM, WPARAM, int, int) {
        SetPixel(dc, 0, 0, RGB(255, 0, 0));
        return TRUE;
    };
    ASSERT_TRUE(DrawStateW(c.dc, nullptr, dot, 0, 0, 3, 4, 5, 5, DST_COMPLEX));
    POINT origin{};
    // One call does two jobs: it hands back the origin, which DrawState must have left at (10, 5),
    // and zeroes it so that GetPixel reads device coordinates. The dot lies at (10 + 3, 5 + 4).
    SetViewportOrgEx(c.dc, 0, 0, &origin);
    EXPECT_EQ(origin.x, 10);
    EXPECT_EQ(origin.y, 5);
    EXPECT_EQ(GetPixel(c.dc, 13, 9), RGB(255, 0, 0));
}

// A circle of radius 1e9 whose top touches the canvas: its few pixels there are still a
// flat line, reached without counting more steps than an int holds.
TEST(GdiShapes, AHugeArcIsDrawnInBoundedSteps)
{
    Canvas c(30, 30);
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    SelectObject(c.dc, black);
    const int r = 1000000000;
    // The bottom edge, 2,000,000,015, still fits an int. Equal start and end points ask for the
    // whole circle, about 6.3 billion pixels round. Thirteen columns from the top the curve has
    // dropped 13 * 13 / (2 * r), far less than a pixel, so row 15 holds at x = 2 and 28.
    ASSERT_TRUE(Arc(c.dc, 15 - r, 15, 15 + r, 15 + 2 * r, 15, 15, 15, 15));
    for (int x : {2, 15, 28})
        EXPECT_EQ(GetPixel(c.dc, x, 15), RGB(0, 0, 0)) << x;
    EXPECT_NE(GetPixel(c.dc, 15, 20), RGB(0, 0, 0));
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(black);
}

TEST(GdiShapes, DrawStateAndFrameControlsAreRecordedWithTheirFlags)
{
    HDC dc = hvn::win::CreateRecordingDC(60, 30);
    RECT r{0, 0, 20, 20};
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
    const wchar_t text[] = L"&Go";
    DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text), 0, 5, 5, 30, 15, DST_PREFIXTEXT | DSS_DISABLED);
    const auto records = hvn::win::RecordedPrimitives(dc);
    std::vector<hvn::win::DrawRecord> kept;
    for (const auto& record : records)
        if (record.op == "DrawFrameControl" || record.op == "DrawState")
            kept.push_back(record);
    ASSERT_EQ(kept.size(), 2u);
    // For these operations rop carries the flags: control type in the high word, state in the low.
    // Type 4 with states 0x10 and 0x200 is 0x40210.
    EXPECT_EQ(kept[0].rop, DWORD(DFC_BUTTON << 16 | DFCS_BUTTONPUSH | DFCS_PUSHED));
    EXPECT_EQ(kept[1].rop, DWORD(DST_PREFIXTEXT | DSS_DISABLED));
    EXPECT_EQ(kept[1].text, L"&Go");
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_BTNSHADOW)) << "pushed: sunken";
    DeleteDC(dc);
}

// A filled rectangle writes exactly its pixels, whole rows at a time, in every pixel layout:
// the colour (a palette index at 8 bits), a clear alpha byte at 32, the bytes around it kept.
TEST(GdiShapes, FillRectWritesExactlyItsPixelsInEveryLayout)
{
    struct Case {
        WORD bpp;
        RECT box;
    };
    const Case cases[] = {{8, {3, 1, 4, 2}}, {8, {0, 0, 37, 3}}, {24, {5, 2, 6, 4}},
                          {24, {1, 0, 34, 5}}, {32, {2, 1, 3, 2}}, {32, {0, 3, 37, 5}}};
    constexpr int kWidth = 37, kHeight = 6;
    for (const Case& k : cases) {
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colours[256];
        } info{};
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = kWidth;
        // A negative height stores the rows top down, so row y begins at y * stride.
        info.header.biHeight = -kHeight;
        info.header.biPlanes = 1;
        info.header.biBitCount = k.bpp;
        // Entry i is the grey i, so at 8 bits the brush's grey 77 becomes index 77.
        for (int i = 0; i < 256; ++i)
            info.colours[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
        HDC dc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_TRUE(bitmap && bits) << k.bpp;
        HGDIOBJ old = SelectObject(dc, bitmap);
        // Rows are padded to four bytes: 37 bytes become 40 at 8 bits, 111 become 112 at 24, and
        // 148 need none at 32.
        const size_t stride = (size_t(kWidth) * k.bpp / 8 + 3) & ~size_t(3);
        auto* bytes = static_cast<uint8_t*>(bits);
        std::fill(bytes, bytes + stride * kHeight, uint8_t(0xAB));
        const BYTE grey = 77;
        HBRUSH brush = CreateSolidBrush(k.bpp == 8 ? RGB(grey, grey, grey) : RGB(10, 20, 30));
        FillRect(dc, &k.box, brush);
        const size_t bytesPerPixel = k.bpp / 8;
        for (int y = 0; y < kHeight; ++y)
            for (size_t i = 0; i < stride; ++i) {
                // Padding bytes give x = 37 or more, so they count as outside and must keep the
                // 0xAB marker.
                const int x = int(i / bytesPerPixel);
                const bool inside = x < kWidth && x >= k.box.left && x < k.box.right && y >= k.box.top &&
                                    y < k.box.bottom;
                uint8_t expected = 0xAB;
                if (inside) {
                    const uint8_t bgra[4] = {30, 20, 10, 0};
                    expected = k.bpp == 8 ? grey : bgra[i % bytesPerPixel];
                }
                ASSERT_EQ(int(bytes[size_t(y) * stride + i]), int(expected))
                    << k.bpp << " bits, byte " << i << " of row " << y;
            }
        DeleteObject(brush);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
}

} // namespace

TEST(GdiShapes, ThreeDimensionalRectanglesAreRecordedAheadOfTheirFills)
{
    CDC dc;
    dc.Attach(hvn::win::CreateRecordingDC(20, 20));
    const RECT r{2, 3, 12, 13};
    dc.Draw3dRect(&r, RGB(255, 255, 255), RGB(0, 0, 0));
    const auto records = hvn::win::RecordedPrimitives(dc.m_hDC);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().op, "Draw3dRect");
    // The record keeps the right edge as passed, 12. That edge is excluded, so the black corner is
    // read at (11, 12).
    EXPECT_EQ(records.front().points[1].x, 12);
    EXPECT_EQ(GetPixel(dc.m_hDC, 2, 3), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc.m_hDC, 11, 12), RGB(0, 0, 0));
    // Detach takes the handle back from the wrapper, so it is deleted once, here.
    DeleteDC(dc.Detach());
}
