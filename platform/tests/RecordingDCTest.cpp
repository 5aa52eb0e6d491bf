/*
 * Draws through GDI and GDI+ on a recording device context, then reads its log back to see which
 * primitives were kept and with what state. Pens, brushes, fonts and modes are set first, and a
 * log entry carries the ones in force when its primitive was drawn. Pixels are sampled as well,
 * since the context has to paint besides logging.
 */
#include <gtest/gtest.h>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/win/gdi/GdiText.h"

namespace {

TEST(RecordingDC, LogsPrimitivesWithWhatTheyWereDrawnWith)
{
    HDC dc = hvn::win::CreateRecordingDC(50, 40);
    ASSERT_NE(dc, nullptr);
    // The colour components run from 1 to 9 across pen, brush and text, so an entry that mixed up
    // two of them would fail.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, L"Tahoma");
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    SelectObject(dc, font);
    SetTextColor(dc, RGB(7, 8, 9));
    SetBkMode(dc, TRANSPARENT);
    SetROP2(dc, R2_NOTXORPEN);
    Rectangle(dc, 1, 2, 11, 12);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 5, 5);
    PatBlt(dc, 0, 0, 4, 4, PATINVERT);
    TextOutW(dc, 3, 4, L"Hi", 2);
    RECT r{0, 0, 50, 20};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const auto log = hvn::win::RecordedPrimitives(dc);
    // Seven calls follow the state setters, but MoveToEx only moves the position, and this line
    // reads the log after the other five drew.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].op, "Rectangle");
    EXPECT_EQ(log[0].pen, RGB(1, 2, 3));
    EXPECT_EQ(log[0].brush, RGB(4, 5, 6));
    EXPECT_EQ(log[0].points[1].x, 11);
    EXPECT_EQ(log[1].op, "LineTo");
    EXPECT_EQ(log[1].rop2, R2_NOTXORPEN);
    EXPECT_EQ(log[2].op, "PatBlt");
    EXPECT_EQ(log[2].rop, DWORD(PATINVERT));
    EXPECT_EQ(log[3].op, "TextOut");
    EXPECT_EQ(log[3].text, L"Hi");
    EXPECT_EQ(log[3].fontFace, L"Tahoma");
    EXPECT_EQ(log[3].fontHeight, -11);
    EXPECT_EQ(log[3].textColour, RGB(7, 8, 9));
    EXPECT_EQ(log[3].bkMode, TRANSPARENT);
    // The selected brush is still RGB(4, 5, 6), so black here proves that the argument was logged
    // and not the selection.
    EXPECT_EQ(log[4].brush, RGB(0, 0, 0)) << "the brush given to FillRect";
    EXPECT_EQ(GetPixel(dc, 20, 10), RGB(0, 0, 0)) << "it draws as well";

    // GDI+ on the context logs its primitives with their colours.
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput in;
    Gdiplus::GdiplusStartup(&token, &in, nullptr);
    hvn::win::ClearRecordedPrimitives(dc);
    {
        // The inner scope destroys the Graphics and the brush before GdiplusShutdown, which GDI+
        // requires.
        Gdiplus::Graphics g(dc);
        Gdiplus::SolidBrush half(Gdiplus::Color(128, 10, 20, 30));
        g.FillEllipse(&half, 0.0f, 0.0f, 10.0f, 10.0f);
    }
    Gdiplus::GdiplusShutdown(token);
    const auto more = hvn::win::RecordedPrimitives(dc);
    ASSERT_EQ(more.size(), 1u);
    EXPECT_EQ(more[0].op, "FillEllipse");
    EXPECT_EQ(more[0].brush, RGB(10, 20, 30));
    // For this GDI+ entry rop holds the alpha of the colour, 128, while brush holds the colour
    // without it.
    EXPECT_EQ(more[0].rop, 128u);

    // Stock objects take the places of the test's own, because GDI objects must not be deleted
    // while selected into a context.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(font);
    EXPECT_TRUE(DeleteDC(dc));
}

TEST(RecordingDC, PolyPolylineDrawsEachPolylineApartAndLogsItsCounts)
{
    HDC dc = hvn::win::CreateRecordingDC(20, 20);
    ASSERT_NE(dc, nullptr);
    const LOGPEN asked{PS_SOLID, POINT{3, 0}, RGB(255, 0, 0)};
    HPEN pen = CreatePenIndirect(&asked);
    LOGPEN back{};
    ASSERT_EQ(GetObjectW(pen, sizeof back, &back), int(sizeof back));
    EXPECT_EQ(back.lopnWidth.x, 3);
    EXPECT_EQ(back.lopnColor, RGB(255, 0, 0));
    SelectObject(dc, pen);
    // Two polylines; nothing joins the end of the first to the start of the second.
    const POINT points[] = {{1, 1}, {5, 1}, {10, 10}, {10, 15}, {12, 15}};
    const DWORD counts[] = {2, 3};
    ASSERT_TRUE(PolyPolyline(dc, points, counts, 2));
    // A count of zero polylines fails and logs nothing, which is why the log below has one entry.
    EXPECT_FALSE(PolyPolyline(dc, points, counts, 0));
    const auto log = hvn::win::RecordedPrimitives(dc);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].op, "PolyPolyline");
    EXPECT_EQ(log[0].counts, (std::vector<DWORD>{2, 3}));
    EXPECT_EQ(log[0].points.size(), 5u);
    EXPECT_EQ(log[0].penWidth, 3);
    EXPECT_EQ(GetPixel(dc, 3, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 10, 12), RGB(255, 0, 0));
    // A joining line would pass y = 5 at about x = 7.2, so (7, 5) must match the untouched corner
    // (0, 19).
    EXPECT_EQ(GetPixel(dc, 7, 5), GetPixel(dc, 0, 19)); // nothing joins (5, 1) to (10, 10)
    DeleteDC(dc);
    DeleteObject(pen);
}

} // namespace
