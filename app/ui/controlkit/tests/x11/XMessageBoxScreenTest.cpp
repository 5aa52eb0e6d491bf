// The message box on a real screen (a private Xvfb): the band behind the message shows the
// caller's background colour, the button row the face colour, and a click on a button
// through XTest answers the box.
#include <gtest/gtest.h>

#include "platform/tests/x11/XServer.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "ui/controlkit/dialogs/XMessageBox.h"

namespace {

constexpr COLORREF kBand = RGB(200, 40, 40);

unsigned long ScreenColour(COLORREF c)
{
    return (unsigned long)(GetRValue(c)) << 16 | (unsigned long)(GetGValue(c)) << 8 | GetBValue(c);
}

POINT OnScreen(HWND window, int x, int y)
{
    POINT p{x, y};
    ::ClientToScreen(window, &p);
    return p;
}

// What the look at the box found, read inside the box's own loop.
struct Seen {
    bool mapped = false;
    unsigned long band = 0, row = 0;
    bool clicked = false;
} g_seen;

void LookAndClick(HWND, UINT, UINT_PTR timer, DWORD)
{
    ::KillTimer(nullptr, timer);
    HWND box = ::FindWindowW(nullptr, L"On the screen");
    if (!box)
        return;
    g_seen.mapped = x11_test::PumpUntil([&] { return x11_test::Mapped(box); });
    RECT client{};
    ::GetClientRect(box, &client);
    const POINT band = OnScreen(box, 4, 4), row = OnScreen(box, 4, client.bottom - 4);
    x11_test::PumpUntil([&] { return x11_test::ScreenPixel(band.x, band.y) == ScreenColour(kBand); });
    g_seen.band = x11_test::ScreenPixel(band.x, band.y);
    g_seen.row = x11_test::ScreenPixel(row.x, row.y);
    HWND no = ::GetDlgItem(box, IDNO);
    RECT r{};
    ::GetWindowRect(no, &r);
    x11_test::Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    g_seen.clicked = true;
}

TEST(XMessageBoxScreen, TheBandHasTheCallersColourAndAClickAnswers)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    hvn::win::ResetInputState();
    XMessageBoxParams params;
    InitMessageBoxParams(params);
    params.backgroundColour = kBand;
    ASSERT_TRUE(hvn::win::PeopleAnswer());
    ::SetTimer(nullptr, 0, 50, LookAndClick);
    const int answer = XMessageBox(nullptr, L"Keep the changes?", L"On the screen", MB_YESNO | MB_ICONQUESTION, &params);
    EXPECT_TRUE(g_seen.mapped);
    EXPECT_TRUE(g_seen.clicked);
    EXPECT_EQ(g_seen.band, ScreenColour(kBand));
    EXPECT_EQ(g_seen.row, ScreenColour(::GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(answer, IDNO);
}

} // namespace
