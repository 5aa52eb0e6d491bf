// The image and text drawers and the window geometry helpers.
#include <gtest/gtest.h>

#include "mfcext/tests/GdiplusSession.h"

#include <climits>
#include <string>
#include <vector>

#include "mfcext/Drawers.h"
#include "mfcext/Geometry.h"
#include "platform/win/gdi/RasterDC.h"

using namespace MFCA;

namespace {

using Gdip = GdiplusSession;

using D = ViewImageDrawer;

TEST(ImageDrawer, FlagsFitEachAxis)
{
    struct Row {
        unsigned short bind, stretch;
        Gdiplus::RectF image, space; // in: the image bounds and the rectangle
        Gdiplus::RectF source, dest;  // out
    } rows[] = {
        // No flags: a smaller image centred at natural size, a larger one cut around its centre.
        {0, 0, {0, 0, 4, 2}, {0, 0, 20, 10}, {0, 0, 4, 2}, {8, 4, 4, 2}},
        {0, 0, {0, 0, 40, 20}, {0, 0, 20, 10}, {10, 5, 20, 10}, {0, 0, 20, 10}},
        // Both horizontal binds: scaled to the width whatever the size.
        {D::BIND_LEFT | D::BIND_RIGHT, 0, {0, 0, 4, 10}, {0, 0, 20, 10}, {0, 0, 4, 10}, {0, 0, 20, 10}},
        {D::BIND_LEFT | D::BIND_RIGHT, 0, {0, 0, 40, 10}, {0, 0, 20, 10}, {0, 0, 40, 10}, {0, 0, 20, 10}},
        // Shrinking reduces a larger image to the space; a smaller one stays centred.
        {0, D::SHRINK_H | D::SHRINK_V, {0, 0, 40, 30}, {5, 5, 20, 10}, {0, 0, 40, 30}, {5, 5, 20, 10}},
        {0, D::SHRINK_H | D::SHRINK_V, {0, 0, 4, 2}, {0, 0, 20, 10}, {0, 0, 4, 2}, {8, 4, 4, 2}},
        // Stretching enlarges a smaller image.
        {0, D::STRETCH_H | D::STRETCH_V, {0, 0, 4, 2}, {0, 0, 20, 10}, {0, 0, 4, 2}, {0, 0, 20, 10}},
        // Bound to the bottom, a higher image shows its bottom part; a lower one sits there.
        {D::BIND_BOTTOM, 0, {0, 0, 20, 30}, {0, 0, 20, 10}, {0, 20, 20, 10}, {0, 0, 20, 10}},
        {D::BIND_BOTTOM | D::BIND_RIGHT, 0, {0, 0, 4, 2}, {0, 0, 20, 10}, {0, 0, 4, 2}, {16, 8, 4, 2}},
        {D::BIND_LEFT | D::BIND_TOP, 0, {0, 0, 40, 20}, {3, 3, 20, 10}, {0, 0, 20, 10}, {3, 3, 20, 10}},
    };
    for (const Row& r : rows) {
        D drawer;
        drawer.SetBindFlags(r.bind);
        drawer.SetStretchFlags(r.stretch);
        Gdiplus::RectF src = r.image, dst = r.space;
        drawer.Fit(src, dst);
        auto text = [](const Gdiplus::RectF& f) {
            return std::to_string(f.X) + " " + std::to_string(f.Y) + " " + std::to_string(f.Width) + " " +
                   std::to_string(f.Height);
        };
        EXPECT_EQ(text(src), text(r.source)) << r.bind << "/" << r.stretch;
        EXPECT_EQ(text(dst), text(r.dest)) << r.bind << "/" << r.stretch;
    }
}

TEST_F(Gdip, ImagesLandWhereTheFlagsSay)
{
    Gdiplus::Bitmap image(2, 2, Gdiplus::PixelFormat32bppARGB);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            image.SetPixel(x, y, Gdiplus::Color(255, 255, 0, 0).GetValue());
    Gdiplus::Bitmap target(10, 10, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(&target);
    g.Clear(Gdiplus::Color(255, 255, 255, 255));
    D().DrawImage(image, CRect(0, 0, 10, 10), g, nullptr);
    Gdiplus::ARGB inside = 0, outside = 0;
    target.GetPixel(4, 4, &inside);
    target.GetPixel(2, 2, &outside);
    EXPECT_EQ(inside, Gdiplus::Color(255, 255, 0, 0).GetValue()) << "centred at natural size";
    EXPECT_EQ(outside, Gdiplus::Color(255, 255, 255, 255).GetValue());

    Gdiplus::Bitmap missing(L"/no/such/image.png");
    g.Clear(Gdiplus::Color(255, 255, 255, 255));
    D().DrawImage(missing, CRect(0, 0, 10, 10), g, nullptr); // draws nothing, fails nothing
    target.GetPixel(4, 4, &inside);
    EXPECT_EQ(inside, Gdiplus::Color(255, 255, 255, 255).GetValue());
}

TEST_F(Gdip, TextDrawerDefaultsBrushesAndHint)
{
    ViewTextDrawer drawer;
    EXPECT_EQ(drawer.GetFont().GetSize(), 12.0f);
    EXPECT_EQ(drawer.GetFont().GetUnit(), Gdiplus::UnitPoint);
    EXPECT_EQ(drawer.GetFont().GetStyle(), Gdiplus::FontStyleRegular);
    Gdiplus::FontFamily family;
    drawer.GetFont().GetFamily(&family);
    WCHAR name[32] = {};
    family.GetFamilyName(name);
    EXPECT_EQ(std::wstring(name), L"Tahoma");
    EXPECT_EQ(drawer.GetFormat().GetFormatFlags(), 0);
    EXPECT_EQ(drawer.GetDefaultBrush(), nullptr);

    Gdiplus::Bitmap target(60, 30, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(&target);
    g.Clear(Gdiplus::Color(255, 255, 255, 255));
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    auto inked = [&] {
        int n = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 60; ++x) {
                Gdiplus::ARGB p = 0;
                target.GetPixel(x, y, &p);
                n += p != Gdiplus::Color(255, 255, 255, 255).GetValue();
            }
        return n;
    };
    drawer.DrawTextW(L"Hi", -1, CRect(0, 0, 60, 30), g, nullptr);
    EXPECT_EQ(inked(), 0) << "no brush anywhere: nothing drawn";
    drawer.DrawTextW(L"", -1, CRect(0, 0, 60, 30), g, nullptr);

    drawer.SetDefaultBrush(GdiPlusParamBrush(RGB(0, 0, 0)));
    ViewTextDrawer copy(drawer);
    ASSERT_NE(copy.GetDefaultBrush(), nullptr);
    EXPECT_NE(copy.GetDefaultBrush(), drawer.GetDefaultBrush()) << "the copy owns its clones";
    copy.DrawTextW(L"Hi", -1, CRect(0, 0, 60, 30), g, nullptr);
    EXPECT_GT(inked(), 0);
    EXPECT_EQ(g.GetTextRenderingHint(), Gdiplus::TextRenderingHintAntiAlias) << "the hint is restored";
    drawer.SetDefaultBrush(GdiPlusParamBrush(static_cast<Gdiplus::Brush*>(nullptr)));
    EXPECT_EQ(drawer.GetDefaultBrush(), nullptr);
}

// ---------------------------------------------------------------- geometry

class Moves : public CWnd {
public:
    int moves = 0;
    void OnWindowPosChanged(WINDOWPOS*) { ++moves; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Moves, CWnd)
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

TEST(Geometry, MovesAndSizesInScreenTerms)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP | WS_CAPTION, 40, 60, 300, 200, nullptr, nullptr));
    Moves child;
    ASSERT_TRUE(child.Create(nullptr, L"", WS_CHILD, RECT{5, 5, 55, 35}, &parent, 1));

    MoveWindowTo(child, 100, 50, false, false);
    CRect r;
    child.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(100, 50, 150, 80)) << "whatever the parent's position";
    const int before = child.moves;
    MoveWindowBy(child, 0, 0, false);
    SizeWindowTo(child, 50, 30, false, false);
    SizeWindowBy(child, 0, 0, false);
    MoveWindowTo(child, 100, 50, false, false); // where it is already
    EXPECT_EQ(child.moves, before) << "unchanged: no MoveWindow";


    // The framed parent: its client area starts at an offset from its corner.
    CRect outer;
    parent.GetWindowRect(&outer);
    POINT origin{0, 0};
    ::ClientToScreen(parent.m_hWnd, &origin);
    const int dx = origin.x - outer.left, dy = origin.y - outer.top;
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, 23);
    MoveWindowTo(parent, 200, 100, false, true);
    parent.GetWindowRect(&outer);
    EXPECT_EQ(outer.TopLeft(), CPoint(200 - dx, 100 - dy));

    SizeWindowTo(parent, 100, 80, false, true);
    CRect client;
    parent.GetClientRect(&client);
    EXPECT_EQ(client.Size(), CSize(100, 80));
    SizeWindowBy(child, -10, 5, false);
    child.GetWindowRect(&r);
    EXPECT_EQ(r.Size(), CSize(40, 35));

    Gdiplus::Rect gr{origin.x, origin.y, 7, 9};
    ScreenToClient(parent, gr);
    Gdiplus::Rect back = gr;
    ClientToScreen(parent, back);
    EXPECT_EQ(gr.Width, 7);
    EXPECT_EQ(gr.Height, 9);
    EXPECT_EQ(back.X - gr.X, 200 - 0) << "the client origin is at screen (200, 100)";
    CWnd none;
    MoveWindowBy(none, 5, 5, false); // no window: nothing
    parent.DestroyWindow();
}

TEST(Geometry, ChildrenUnderAPointByDepth)
{
    CWnd top, middle, leaf;
    ASSERT_TRUE(top.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
    ASSERT_TRUE(middle.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 110}, &top, 1));
    ASSERT_TRUE(leaf.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{20, 20, 60, 60}, &middle, 2));
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{40, 40}, CWP_ALL, 0), &middle);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{40, 40}, CWP_ALL, UINT_MAX), &leaf);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{150, 150}, CWP_ALL, UINT_MAX), nullptr);
    top.DestroyWindow();
}

TEST(Geometry, TransparentChildrenInvalidateTheirPartOfTheParent)
{
    CWnd parent, child;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    ASSERT_TRUE(child.CreateEx(WS_EX_TRANSPARENT, nullptr, L"", WS_CHILD | WS_VISIBLE, 80, 70, 50, 50, parent.m_hWnd, nullptr));
    ::ValidateRect(parent.m_hWnd, nullptr);
    ::ValidateRect(child.m_hWnd, nullptr);
    InvalidateWindow(child, nullptr);
    RECT update{};
    ASSERT_TRUE(::GetUpdateRect(parent.m_hWnd, &update, FALSE));
    EXPECT_EQ(CRect(update), CRect(80, 70, 100, 100)) << "only the part inside the parent";
    parent.DestroyWindow();
}

} // namespace
