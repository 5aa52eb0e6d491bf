// GDI+ painting through the library's paint messages, and mouse tracking.
#include <gtest/gtest.h>

#include "mfcext/tests/GdiplusSession.h"

#include <string>
#include <vector>

#include "mfcext/MouseTracker.h"
#include "mfcext/WndGdiPlus.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/Input.h"
#include "platform/win/gdi/RasterDC.h"

using namespace MFCA;

namespace {

using Trace = std::vector<std::string>;
Trace g_trace;

// Each coordinate is cut to 16 bits, so negative ones survive: (-3, -4) gives 0xFFFD and 0xFFFC,
// packed as 0xFFFCFFFD. The step through uint32_t keeps a set top bit from spreading into the
// upper half of a 64-bit LPARAM.
LPARAM Point(int x, int y) { return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(x) | (static_cast<uint16_t>(y) << 16))); }

class Window : public WndAdapter<CWnd> {};

class Painting : public GdiplusSession {
protected:
    void SetUp() override
    {
        GdiplusSession::SetUp();
        g_trace.clear();
        ASSERT_TRUE(window.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr));
        ::UpdateWindow(window.m_hWnd); // settle the creation paint
        // Registered only after the creation paint has been settled, so the trace holds nothing
        // but the paints a test asks for. The lambda captures nothing and reports through the
        // global trace.
        SetMessageHandler<WM_GDIPLUS_PAINT, Param::Graphics, Param::IsBackBuffer>(
            window._GetDefaultWndMessageDispatcher(), +[](Gdiplus::Graphics& g, bool backBuffer) {
                g_trace.push_back(backBuffer ? "paint back buffer" : "paint");
                Gdiplus::SolidBrush red(Gdiplus::Color(255, 255, 0, 0));
                g.FillRectangle(&red, 0, 0, 10, 10);
            });
        WndGdiPlus::BeCompatible(window, true);
        // A handler installed twice would show up in the tests below as two "paint" entries for
        // one update.
        WndGdiPlus::BeCompatible(window, true); // once is enough
    }
    void TearDown() override
    {
        // The window goes while the session set up by the base is still there, the reverse of the
        // order in SetUp.
        window.DestroyWindow();
        GdiplusSession::TearDown();
    }
    Window window;
};

TEST_F(Painting, OnePaintMessagePerUpdateThatHasARectangle)
{
    ASSERT_TRUE(WndGdiPlus::IsCompatible(window));
    ::InvalidateRect(window.m_hWnd, nullptr, TRUE);
    ::UpdateWindow(window.m_hWnd);
    EXPECT_EQ(g_trace, (Trace{"paint"}));
    HDC dc = ::GetDC(window.m_hWnd);
    // The point (5, 5) lies inside the 10 x 10 square that the paint handler fills with red.
    EXPECT_EQ(::GetPixel(dc, 5, 5), RGB(255, 0, 0)) << "the Graphics drew into the client area";
    ::ReleaseDC(window.m_hWnd, dc);

    g_trace.clear();
    // The update above has already validated the client area, so this WM_PAINT finds an empty
    // update rectangle and must not reach the handler.
    window.SendMessage(WM_PAINT);
    EXPECT_TRUE(g_trace.empty()) << "nothing to update";
    // The answer 1 tells Windows that the background needs no more erasing; no paint message may
    // come from it.
    EXPECT_EQ(window.SendMessage(WM_ERASEBKGND), 1);
    EXPECT_TRUE(g_trace.empty());
}

TEST_F(Painting, FramelessNonClientPaintUsesTheClientPaintOutsideBeginPaint)
{
    // For WM_NCPAINT a wParam of 1 stands for the whole window instead of a region handle.
    window.SendMessage(WM_NCPAINT, 1);
    EXPECT_EQ(g_trace, (Trace{"paint"}));

    g_trace.clear();
    ::RedrawWindow(window.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    EXPECT_EQ(g_trace, (Trace{"paint"})) << "the frame request inside BeginPaint adds none";

    // A region outside the window clips everything away: nothing is sent.
    g_trace.clear();
    RECT outer;
    ::GetWindowRect(window.m_hWnd, &outer);
    // The region starts 10 pixels beyond the lower right corner, so it shares no pixel with the
    // window.
    HRGN away = ::CreateRectRgn(outer.right + 10, outer.bottom + 10, outer.right + 20, outer.bottom + 20);
    window.SendMessage(WM_NCPAINT, reinterpret_cast<WPARAM>(away));
    ::DeleteObject(away);
    EXPECT_TRUE(g_trace.empty());
}

TEST_F(Painting, SwitchingOffRemovesTheHandler)
{
    WndGdiPlus::BeCompatible(window, false);
    // Switching off a second time must do nothing, just as switching on twice does.
    WndGdiPlus::BeCompatible(window, false);
    EXPECT_FALSE(WndGdiPlus::IsCompatible(window));
    ::InvalidateRect(window.m_hWnd, nullptr, FALSE);
    ::UpdateWindow(window.m_hWnd);
    // The WM_GDIPLUS_PAINT handler is still registered here; the trace stays empty because the
    // message is no longer sent.
    EXPECT_TRUE(g_trace.empty());
}

// ---------------------------------------------------------------- tracking

struct Recorder : BasicMouseTracker::IDelegate {
    static std::string P(CPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    void OnStartTracking(CWnd&, CPoint s) override { g_trace.push_back("start " + P(s)); }
    void OnMouseMove(CWnd&, CPoint s, CPoint prev, CPoint now) override
    {
        // The order is the press point, the previous position and the new one, which the expected
        // strings below rely on.
        g_trace.push_back("move " + P(s) + " " + P(prev) + " " + P(now));
    }
    void OnEndTracking(CWnd&, CPoint s, CPoint last) override { g_trace.push_back("end " + P(s) + " " + P(last)); }
};

class Tracking : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_trace.clear();
        ASSERT_TRUE(window.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr));
        // This handler is a witness: its entry appears only when a right-button press gets past
        // the tracker to the window's own dispatcher.
        SetMessageHandler<>(window._GetDefaultWndMessageDispatcher(), WM_RBUTTONDOWN, +[]() -> LRESULT {
            g_trace.push_back("own right button");
            return 0;
        });
        ::ReleaseCapture();
    }
    void Send(UINT message, int x, int y) { window.SendMessage(message, 0, Point(x, y)); }
    Window window;
    Recorder recorder;
};

TEST_F(Tracking, PressMoveAndRelease)
{
    BasicMouseTracker::StartTracking(window, &recorder, WM_LBUTTONDOWN, CPoint(5, 5));
    EXPECT_EQ(::GetCapture(), window.m_hWnd);
    Send(WM_MOUSEMOVE, 5, 5); // unchanged: nothing
    // Positions left of and above the client area must arrive as negative numbers, not as 65533
    // and 65532.
    Send(WM_MOUSEMOVE, -3, -4);
    Send(WM_RBUTTONDOWN, 1, 1); // swallowed
    // The release is at a new place, so the tracker first reports a move from (-3, -4) to (9, 9)
    // and then the end.
    Send(WM_LBUTTONUP, 9, 9);
    EXPECT_EQ(g_trace, (Trace{"start 5,5", "move 5,5 5,5 -3,-4", "move 5,5 -3,-4 9,9", "end 5,5 9,9"}));
    EXPECT_EQ(::GetCapture(), nullptr);
    g_trace.clear();
    // The same press that was swallowed during tracking must now reach the window's own handler.
    Send(WM_RBUTTONDOWN, 1, 1);
    EXPECT_EQ(g_trace, (Trace{"own right button"})) << "the tracker is gone";
}

TEST_F(Tracking, ReleaseWhereItWasPressed)
{
    // The starting message decides which button ends the tracking, here the release of the right
    // one.
    BasicMouseTracker::StartTracking(window, &recorder, WM_RBUTTONDOWN, CPoint(2, 3));
    Send(WM_LBUTTONDOWN, 2, 3); // swallowed: it is not the tracked button
    Send(WM_RBUTTONUP, 2, 3);
    // The release brings no new position, so no move comes between start and end.
    EXPECT_EQ(g_trace, (Trace{"start 2,3", "end 2,3 2,3"}));
}

TEST_F(Tracking, LosingCaptureOrBeingDisabledEnds)
{
    BasicMouseTracker::StartTracking(window, &recorder, WM_MBUTTONDOWN, CPoint(1, 1));
    Send(WM_MOUSEMOVE, 4, 4);
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 50, 50, 10, 10, nullptr, nullptr));
    ::SetCapture(other.m_hWnd);
    // Capture going to another window ends the tracking at once, with no button release. The last
    // point is (4, 4), from the move before it.
    EXPECT_EQ(g_trace.back(), "end 1,1 4,4");
    ::ReleaseCapture();

    g_trace.clear();
    BasicMouseTracker::StartTracking(window, &recorder, WM_LBUTTONDOWN, CPoint(1, 1));
    window.SendMessage(WM_ENABLE, TRUE);
    EXPECT_EQ(g_trace, (Trace{"start 1,1"})) << "enabling does not end";
    // Disabling sends WM_ENABLE with FALSE. No move came since the start, so the end reports the
    // press point (1, 1) as the last one too.
    window.EnableWindow(FALSE);
    EXPECT_EQ(g_trace, (Trace{"start 1,1", "end 1,1 1,1"}));
    window.EnableWindow(TRUE);
    other.DestroyWindow();
}

TEST_F(Tracking, BadStartsAreRefusedWithoutTakingTheCapture)
{
    // Each row has one bad argument and the exact text of the exception it must cause.
    struct Row {
        BasicMouseTracker::IDelegate* delegate;
        UINT message;
        const char* text;
    } rows[] = {{nullptr, WM_LBUTTONDOWN, "pointer to delegate is null"}, {&recorder, WM_MOUSEMOVE, "illegal initial message id"}};
    for (const Row& r : rows) {
        try {
            BasicMouseTracker::StartTracking(window, r.delegate, r.message, CPoint(0, 0));
            FAIL() << r.text;
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), r.text);
        }
        // The arguments have to be checked before the capture is taken, or a refused start would
        // leave the window holding it.
        EXPECT_EQ(::GetCapture(), nullptr);
    }
    // The second row has a valid delegate, so this also proves that OnStartTracking is not called
    // for a refused start.
    EXPECT_TRUE(g_trace.empty());
}

} // namespace
