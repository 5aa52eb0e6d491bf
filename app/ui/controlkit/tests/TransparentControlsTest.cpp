// The picture that leaves out white and the slider over its parent's gradient, read back
// from the window's picture as the screen would show it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "ui/controlkit/controls/TransparentControls.h"

namespace {

constexpr COLORREF kDialog = RGB(0, 0, 200);
constexpr COLORREF kRed = RGB(200, 0, 0);

// A dialog-like parent: statics on its dialog colour, a background that the test paints.
class Backdrop : public CWnd {
public:
    std::function<COLORREF(int x, int y)> colour = [](int, int) { return kDialog; };
    HBRUSH dialogBrush = ::CreateSolidBrush(kDialog);
    ~Backdrop() override { ::DeleteObject(dialogBrush); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CTLCOLORSTATIC)
            return reinterpret_cast<LRESULT>(dialogBrush);
        if (message == WM_ERASEBKGND) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            RECT client{};
            GetClientRect(&client);
            for (int y = 0; y < client.bottom; ++y)
                for (int x = 0; x < client.right; ++x)
                    ::SetPixel(dc, x, y, colour(x, y));
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class TransparentControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 160, 120), nullptr, 0));
    }
    void TearDown() override { host.DestroyWindow(); }

    // The host's picture, every window repainted first.
    std::vector<COLORREF> Picture()
    {
        host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        HBITMAP picture = hvn::win::CaptureWindowPicture(host.m_hWnd);
        HDC dc = ::CreateCompatibleDC(nullptr);
        const HGDIOBJ old = ::SelectObject(dc, picture);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                pixels.push_back(::GetPixel(dc, x, y));
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        ::DeleteObject(picture);
        return pixels;
    }
    static COLORREF At(const std::vector<COLORREF>& pixels, int x, int y) { return pixels[size_t(y) * 160 + size_t(x)]; }

    Backdrop host;
};

// A bitmap of `width` x `height`, each pixel the function's colour.
HBITMAP MakeBitmap(int width, int height, const std::function<COLORREF(int, int)>& colour)
{
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    HDC dc = ::CreateCompatibleDC(screen);
    const HGDIOBJ old = ::SelectObject(dc, bitmap);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ::SetPixel(dc, x, y, colour(x, y));
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return bitmap;
}

TEST_F(TransparentControls, APictureShowsItsTopLeftOneToOneAndWhiteLetsTheDialogThrough)
{
    // Red on the left 15 columns with a white hole, white to the right; 40 x 30.
    const auto large = [](int x, int y) {
        const bool hole = x >= 3 && x <= 5 && y >= 5 && y <= 7;
        return x < 15 && !hole ? kRed : RGB(255, 255, 255);
    };
    struct Case {
        int width, height;
        std::function<COLORREF(int, int)> picture;
    };
    const Case cases[] = {{40, 30, large}, {10, 8, [](int, int) { return kRed; }}};
    for (const Case& c : cases) {
        HBITMAP bitmap = MakeBitmap(c.width, c.height, c.picture);
        CTransparentImage image;
        EXPECT_EQ(image.GetTransparentColour(), RGB(255, 255, 255));
        ASSERT_TRUE(image.Create(L"", WS_CHILD | WS_VISIBLE | SS_BITMAP, CRect(10, 10, 40, 30), &host, 100));
        image.SetBitmap(bitmap);
        image.MoveWindow(10, 10, 30, 20);
        const std::vector<COLORREF> pixels = Picture();
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) {
                const bool inside = x < c.width && y < c.height;
                const COLORREF expected = inside && c.picture(x, y) != RGB(255, 255, 255) ? kRed : kDialog;
                ASSERT_EQ(At(pixels, 10 + x, 10 + y), expected) << c.width << ": " << x << "," << y;
            }
        EXPECT_EQ(image.GetBitmap(), bitmap) << "the control keeps its picture";
        image.DestroyWindow();
        ::DeleteObject(bitmap);
    }
}

TEST_F(TransparentControls, ASliderKeepsTheGradientUnderItFromItsFirstPaint)
{
    host.colour = [](int x, int) { return RGB(x, 0, 255 - x); };
    CTransparentSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, CRect(20, 50, 120, 80), &host, 101));
    EXPECT_FALSE(slider.HasBackground());
    std::vector<COLORREF> pixels = Picture();
    EXPECT_TRUE(slider.HasBackground());
    // Away from channel and thumb, the gradient as the parent has it at that place.
    for (int x : {60, 90, 115})
        EXPECT_EQ(At(pixels, x, 52), RGB(x, 0, 255 - x)) << x;
    // The parent changes; the slider keeps what it took.
    host.colour = [](int, int) { return RGB(0, 120, 0); };
    pixels = Picture();
    EXPECT_EQ(At(pixels, 10, 52), RGB(0, 120, 0));
    for (int x : {60, 90, 115})
        EXPECT_EQ(At(pixels, x, 52), RGB(x, 0, 255 - x)) << x;

    // A new background given by the dialog replaces it.
    HDC memory = ::CreateCompatibleDC(nullptr);
    HBITMAP green = MakeBitmap(160, 120, [](int, int) { return RGB(0, 120, 0); });
    const HGDIOBJ old = ::SelectObject(memory, green);
    CDC wrapped(memory);
    slider.SetBackground(RECT{20, 50, 120, 80}, &wrapped);
    wrapped.Detach();
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::DeleteObject(green);
    pixels = Picture();
    EXPECT_EQ(At(pixels, 90, 52), RGB(0, 120, 0));
    slider.DestroyWindow();
}

} // namespace
