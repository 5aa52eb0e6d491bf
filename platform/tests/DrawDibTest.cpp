// The video-for-windows DIB drawing: an open handle draws a part of a DIB, counted from the
// picture's top for both row orders, stretched onto a context.
#include <cstdint>

#include <gtest/gtest.h>

#include "GdiFixtures.h"
#include "platform/win/Errors.h"
#include "platform/win/gdi/DrawDib.h"

namespace {

// One colour for each corner, so a picture drawn upside down or mirrored gives a wrong pixel.
constexpr COLORREF kTopLeft = RGB(255, 0, 0), kTopRight = RGB(0, 255, 0), kBottomLeft = RGB(0, 0, 255),
                   kBottomRight = RGB(255, 255, 0);

// A 2 × 2 picture in 32-bit DIB bytes, rows in memory order for the given orientation.
struct Picture {
    BITMAPINFOHEADER header{};
    uint32_t pixels[4];
    explicit Picture(bool topDown)
    {
        header.biSize = sizeof header;
        header.biWidth = 2;
        // A negative height means that the top row comes first in memory; a positive one means the
        // bottom row does.
        header.biHeight = topDown ? -2 : 2;
        header.biPlanes = 1;
        header.biBitCount = 32;
        header.biCompression = BI_RGB;
        // A COLORREF has red in its lowest byte, a 32-bit DIB pixel has blue there. Red, 0x0000FF
        // as a COLORREF, becomes 0xFF0000.
        auto dib = [](COLORREF c) { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); };
        const uint32_t top[2] = {dib(kTopLeft), dib(kTopRight)}, bottom[2] = {dib(kBottomLeft), dib(kBottomRight)};
        const uint32_t* first = topDown ? top : bottom;
        const uint32_t* second = topDown ? bottom : top;
        pixels[0] = first[0], pixels[1] = first[1], pixels[2] = second[0], pixels[3] = second[1];
    }
};

TEST(DrawDib, DrawsTheSourcePartUprightForBothRowOrders)
{
    for (bool topDown : {false, true}) {
        gdi_test::Canvas canvas(4, 4);
        Picture picture(topDown);
        HDRAWDIB drawing = DrawDibOpen();
        ASSERT_NE(drawing, nullptr);
        EXPECT_TRUE(DrawDibBegin(drawing, canvas.dc, 4, 4, &picture.header, 2, 2, 0));
        // The whole picture, doubled.
        EXPECT_TRUE(DrawDibDraw(drawing, canvas.dc, 0, 0, 4, 4, &picture.header, picture.pixels, 0, 0, 2, 2, 0));
        // Doubled, each texel covers a 2 x 2 block: 1, 1 is still in the top left one, while 3, 0
        // and 0, 3 lie in its neighbours.
        EXPECT_EQ(GetPixel(canvas.dc, 1, 1), kTopLeft) << topDown;
        EXPECT_EQ(GetPixel(canvas.dc, 3, 0), kTopRight) << topDown;
        EXPECT_EQ(GetPixel(canvas.dc, 0, 3), kBottomLeft) << topDown;
        // One texel from the second row, at its own size (-1 takes the source's).
        canvas.Clear();
        // Source 1, 1 counts from the top in both cases. That is pixels[3] in the top-down picture
        // but pixels[1] in the bottom-up one.
        EXPECT_TRUE(DrawDibDraw(drawing, canvas.dc, 2, 2, -1, -1, &picture.header, picture.pixels, 1, 1, 1, 1, 0));
        EXPECT_EQ(GetPixel(canvas.dc, 2, 2), kBottomRight) << topDown;
        // Still white, so exactly the source's single texel was drawn and nothing was stretched.
        EXPECT_EQ(GetPixel(canvas.dc, 3, 3), RGB(255, 255, 255)) << topDown;
        EXPECT_TRUE(DrawDibEnd(drawing));
        EXPECT_TRUE(DrawDibClose(drawing));
    }
}

TEST(DrawDib, RefusesClosedHandlesAndBadRectangles)
{
    gdi_test::Canvas canvas(4, 4);
    Picture picture(false);
    HDRAWDIB drawing = DrawDibOpen();
    // The source starts at 1 and is 2 wide, which ends at 3 in a picture of width 2.
    EXPECT_FALSE(DrawDibDraw(drawing, canvas.dc, 0, 0, 2, 2, &picture.header, picture.pixels, 1, 0, 2, 2, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(DrawDibDraw(drawing, canvas.dc, 0, 0, 2, 2, &picture.header, nullptr, 0, 0, 2, 2, 0));
    EXPECT_FALSE(DrawDibBegin(drawing, canvas.dc, 0, 2, &picture.header, 2, 2, 0));
    // The refused calls must leave the canvas untouched.
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), RGB(255, 255, 255));
    EXPECT_TRUE(DrawDibClose(drawing));
    // A closed handle is no longer accepted, neither for a second close nor for drawing.
    EXPECT_FALSE(DrawDibClose(drawing));
    EXPECT_FALSE(DrawDibDraw(drawing, canvas.dc, 0, 0, 2, 2, &picture.header, picture.pixels, 0, 0, 2, 2, 0));
    EXPECT_FALSE(DrawDibEnd(nullptr));
}

} // namespace
