/*
 * Checks regions, clipping, line drawing and mapping on small canvases by comparing GDI's answers
 * with pixel sets or coordinates worked out by hand. Random builds irregular regions for the
 * combine test, which treats PtInRegion on the two sources as the truth for the result. The region
 * data test passes hand-made blocks through ExtCreateRegion and GetRegionData. The rest draw on a
 * Canvas and read it back with GetPixel, which follows the current clip and mapping, so both must
 * be set suitably before reading.
 */
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tests/GdiFixtures.h"
#include "platform/win/gdi/Gdi.h"

namespace {

using gdi_test::Canvas;

// Joins the given number of rectangles, which may overlap or touch. Corners lie in 0 to 15 and
// sides are 1 to 8 long, so no edge goes past 23. The caller deletes the returned region; the
// pieces can go at once because CombineRgn copies their area.
HRGN Random(std::mt19937& rng, int rects)
{
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    for (int i = 0; i < rects; ++i) {
        const int x = int(rng() % 16), y = int(rng() % 16);
        HRGN piece = CreateRectRgn(x, y, x + 1 + int(rng() % 8), y + 1 + int(rng() % 8));
        CombineRgn(r, r, piece, RGN_OR);
        DeleteObject(piece);
    }
    return r;
}

TEST(GdiRegion, CombineModesMatchPixelSets)
{
    // A fixed seed gives the same number sequence on each run, so a failing round can be repeated.
    std::mt19937 rng(11);
    const int modes[] = {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY};
    for (int round = 0; round < 40; ++round) {
        HRGN a = Random(rng, 1 + round % 5), b = Random(rng, 1 + round % 4);
        for (int mode : modes) {
            HRGN out = CreateRectRgn(0, 0, 0, 0);
            const int kind = CombineRgn(out, a, b, mode);
            ASSERT_NE(kind, RGN_ERROR);
            int count = 0;
            // From -1 to 25 covers the whole reach of Random plus a border, so stray pixels just
            // outside would show up as well.
            for (int y = -1; y < 26; ++y)
                for (int x = -1; x < 26; ++x) {
                    const bool pa = PtInRegion(a, x, y), pb = PtInRegion(b, x, y);
                    // The last branch is RGN_COPY, which takes the first region and ignores the
                    // second.
                    const bool want = mode == RGN_AND ? pa && pb : mode == RGN_OR ? pa || pb
                                    : mode == RGN_XOR ? pa != pb : mode == RGN_DIFF ? pa && !pb : pa;
                    ASSERT_EQ(bool(PtInRegion(out, x, y)), want) << "mode " << mode << " at " << x << "," << y;
                    count += want;
                }
            EXPECT_EQ(kind == NULLREGION, count == 0);
            // The rectangles never overlap: their areas add up to the pixel count.
            const DWORD size = GetRegionData(out, 0, nullptr);
            std::vector<uint8_t> data(size);
            ASSERT_EQ(GetRegionData(out, size, reinterpret_cast<RGNDATA*>(data.data())), size);
            RGNDATAHEADER h;
            std::memcpy(&h, data.data(), sizeof h);
            long area = 0;
            for (DWORD i = 0; i < h.nCount; ++i) {
                RECT r;
                // Rectangles of 16 bytes follow the 32-byte header. They are copied out because a
                // byte vector is not an array of RECT objects.
                std::memcpy(&r, data.data() + 32 + i * 16, 16);
                area += long(r.right - r.left) * (r.bottom - r.top);
            }
            // Each pixel was already compared, so a larger sum here can only come from rectangles
            // that cover the same pixel twice.
            EXPECT_EQ(area, count);
            DeleteObject(out);
        }
        DeleteObject(a);
        DeleteObject(b);
    }
}

TEST(GdiRegion, RegionDataRoundTripsWithItsHeaderAndScales)
{
    // Runs one pixel high as a bitmap scan gives them: rows 0 and 1 fully, row 2 two runs.
    std::vector<RECT> runs{{0, 0, 3, 1}, {0, 1, 3, 2}, {0, 2, 1, 3}, {2, 2, 3, 3}};
    std::vector<uint8_t> block(32 + 16 * runs.size());
    // The count must agree with the block: 4 rectangles make 32 + 64 = 96 bytes. The region size
    // field is left at 0 and the call is still expected to succeed.
    RGNDATAHEADER h{32, RDH_RECTANGLES, DWORD(runs.size()), 0, RECT{0, 0, 3, 3}};
    std::memcpy(block.data(), &h, 32);
    std::memcpy(block.data() + 32, runs.data(), 16 * runs.size());
    HRGN r = ExtCreateRegion(nullptr, DWORD(block.size()), reinterpret_cast<RGNDATA*>(block.data()));
    ASSERT_NE(r, nullptr);
    RECT box;
    EXPECT_EQ(GetRgnBox(r, &box), COMPLEXREGION);
    EXPECT_EQ(box.right, 3);
    EXPECT_EQ(box.bottom, 3);
    HRGN square = CreateRectRgn(0, 0, 3, 2);
    HRGN top = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(top, r, square, RGN_AND);
    EXPECT_TRUE(EqualRgn(top, square)) << "the two full rows merge into one rectangle";

    const DWORD size = GetRegionData(r, 0, nullptr);
    std::vector<uint8_t> out(size);
    ASSERT_EQ(GetRegionData(r, size, reinterpret_cast<RGNDATA*>(out.data())), size);
    RGNDATAHEADER back;
    std::memcpy(&back, out.data(), 32);
    EXPECT_EQ(back.dwSize, 32u);
    EXPECT_EQ(back.iType, DWORD(RDH_RECTANGLES));
    // The count may differ from the four runs passed in, since rows can merge, so the size is
    // checked against the returned count.
    EXPECT_EQ(size, 32u + 16u * back.nCount);
    HRGN again = ExtCreateRegion(nullptr, size, reinterpret_cast<RGNDATA*>(out.data()));
    EXPECT_TRUE(EqualRgn(again, r));

    // Twice the size at the same origin.
    XFORM twice{2, 0, 0, 2, 0, 0};
    HRGN big = ExtCreateRegion(&twice, DWORD(block.size()), reinterpret_cast<RGNDATA*>(block.data()));
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(PtInRegion(big, 5, 3));
    // Row 2 now spans y 4 to 6, with runs at x 0 to 2 and 4 to 6; (2, 5) falls in the gap and (4,
    // 5) starts the second run.
    EXPECT_FALSE(PtInRegion(big, 2, 5)) << "the gap of row 2 doubles";
    EXPECT_TRUE(PtInRegion(big, 4, 5));

    // A count larger than the block, a wrong header size, a shear: refused.
    RGNDATAHEADER bad = h;
    // 1000 rectangles would need 16032 bytes, but the block has 96.
    bad.nCount = 1000;
    std::memcpy(block.data(), &bad, 32);
    EXPECT_EQ(ExtCreateRegion(nullptr, DWORD(block.size()), reinterpret_cast<RGNDATA*>(block.data())), nullptr);
    // Starts again from the good header, so that the wrong size is the one thing that can cause
    // the refusal.
    bad = h;
    bad.dwSize = 40;
    std::memcpy(block.data(), &bad, 32);
    EXPECT_EQ(ExtCreateRegion(nullptr, DWORD(block.size()), reinterpret_cast<RGNDATA*>(block.data())), nullptr);
    // The good header goes back in before the shear for the same reason. The last call then fails
    // on length alone: 10 bytes cannot hold a header.
    std::memcpy(block.data(), &h, 32);
    XFORM shear{1, 0.5f, 0, 1, 0, 0};
    EXPECT_EQ(ExtCreateRegion(&shear, DWORD(block.size()), reinterpret_cast<RGNDATA*>(block.data())), nullptr);
    EXPECT_EQ(ExtCreateRegion(nullptr, 10, reinterpret_cast<RGNDATA*>(block.data())), nullptr);
    for (HRGN x : {r, square, top, again, big})
        DeleteObject(x);
}

TEST(GdiRegion, ClippingToAnyRegionAndClipBoxKinds)
{
    Canvas c(10, 10);
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 10);
    HRGN l = CreateRectRgn(0, 0, 2, 10), r = CreateRectRgn(8, 0, 10, 10);
    CombineRgn(l, l, r, RGN_OR);
    EXPECT_EQ(SelectClipRgn(c.dc, l), COMPLEXREGION);
    // The box spans 0 to 10 although the middle is clipped away; the return value is what tells
    // the two strips from a full rectangle.
    EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 10);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all{0, 0, 10, 10};
    FillRect(c.dc, &all, red);
    EXPECT_EQ(GetPixel(c.dc, 1, 5), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 9, 5), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 5, 5), CLR_INVALID) << "outside the clip";
    // The clip is a copy: changing the region afterwards changes nothing.
    SetRectRgn(l, 0, 0, 10, 10);
    EXPECT_FALSE(PtVisible(c.dc, 5, 5));
    // Removing the left strip leaves x 8 to 10, a single rectangle; cutting that with x 0 to 5
    // leaves nothing.
    EXPECT_EQ(ExcludeClipRect(c.dc, 0, 0, 2, 10), SIMPLEREGION);
    EXPECT_EQ(IntersectClipRect(c.dc, 0, 0, 5, 5), NULLREGION);
    EXPECT_EQ(GetClipBox(c.dc, &box), NULLREGION);
    // A null region removes the clip, so the whole bitmap is visible again.
    EXPECT_EQ(SelectClipRgn(c.dc, nullptr), SIMPLEREGION);
    EXPECT_TRUE(PtVisible(c.dc, 5, 5));
    DeleteObject(l);
    DeleteObject(r);
    DeleteObject(red);
}

TEST(GdiRegion, LinesLeaveOutTheLastPixelAndNotXorTwiceRestores)
{
    Canvas c(8, 8);
    RECT all{0, 0, 8, 8};
    FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    MoveToEx(c.dc, 1, 1, nullptr);
    LineTo(c.dc, 6, 1);
    EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 5, 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 6, 1), RGB(255, 255, 255)) << "the end point is not drawn";
    POINT at;
    GetCurrentPositionEx(c.dc, &at);
    EXPECT_EQ(at.x, 6);
    // A diagonal touches one pixel per step.
    MoveToEx(c.dc, 0, 7, nullptr);
    // Paints (0, 7), (1, 6), (2, 5) and (3, 4), and stops before (4, 3).
    LineTo(c.dc, 4, 3);
    EXPECT_EQ(GetPixel(c.dc, 2, 5), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 4, 3), RGB(255, 255, 255));

    // Far-away end points are cut, not walked: the row is drawn at once.
    MoveToEx(c.dc, -2000000000, 4, nullptr);
    LineTo(c.dc, 2000000000, 4);
    for (int x = 0; x < 8; ++x)
        ASSERT_EQ(GetPixel(c.dc, x, 4), RGB(0, 0, 0)) << x;
    RECT row{0, 4, 8, 5};
    FillRect(c.dc, &row, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

    // A rubber band: the same rectangle outline twice with NOT-XOR leaves the picture as it was.
    SetPixel(c.dc, 3, 6, RGB(10, 200, 30));
    std::vector<COLORREF> before;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            before.push_back(GetPixel(c.dc, x, y));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    SelectObject(c.dc, pen);
    EXPECT_EQ(SetROP2(c.dc, R2_NOTXORPEN), R2_COPYPEN);
    // Five points close the outline. Each edge leaves its end pixel to the next one, so a corner
    // is inverted once per pass and not twice.
    const POINT band[] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}, {2, 2}};
    Polyline(c.dc, band, 5);
    EXPECT_EQ(GetPixel(c.dc, 3, 2), RGB(0, 0, 0)) << "not (black xor white) = black";
    // With a black pen NOT-XOR yields 255 minus each channel: 10, 200, 30 become 245, 55, 225.
    // Inverting again gives the old values back.
    EXPECT_EQ(GetPixel(c.dc, 3, 6), RGB(245, 55, 225)) << "a black pen inverts";
    EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(0, 0, 0));
    Polyline(c.dc, band, 5);
    std::vector<COLORREF> after;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            after.push_back(GetPixel(c.dc, x, y));
    EXPECT_EQ(after, before);
    // The pen has to be out of the device context before it is deleted.
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

TEST(GdiRegion, IsotropicMappingKeepsOneScale)
{
    Canvas c(40, 40);
    SetMapMode(c.dc, MM_ISOTROPIC);
    SetWindowExtEx(c.dc, 100, 100, nullptr);
    // The window extent is set first because the viewport is fitted to it. The scales would be
    // 20/100 and 40/100; the smaller one applies to both axes, so -40 shrinks to -20.
    SetViewportExtEx(c.dc, 20, -40, nullptr); // the smaller scale wins, the sign stays
    SetViewportOrgEx(c.dc, 0, 40, nullptr);
    SIZE ext;
    GetViewportExtEx(c.dc, &ext);
    EXPECT_EQ(ext.cx, 20);
    EXPECT_EQ(ext.cy, -20);
    POINT p[2] = {{100, 100}, {50, 0}};
    // y = 40 - 20 * y / 100, so logical 100 lands on 20 and logical 0 on 40; x is just scaled by
    // 0.2.
    LPtoDP(c.dc, p, 2);
    EXPECT_EQ(p[0].x, 20);
    EXPECT_EQ(p[0].y, 20);
    EXPECT_EQ(p[1].x, 10);
    EXPECT_EQ(p[1].y, 40);
    DPtoLP(c.dc, p, 1);
    EXPECT_EQ(p[0].x, 100);
    SetPixel(c.dc, 50, 50, RGB(1, 2, 3));
    // Back to device pixels before reading: logical (50, 50) was painted at (10, 30).
    SetMapMode(c.dc, MM_TEXT);
    SetViewportOrgEx(c.dc, 0, 0, nullptr);
    EXPECT_EQ(GetPixel(c.dc, 10, 30), RGB(1, 2, 3));
}

} // namespace
