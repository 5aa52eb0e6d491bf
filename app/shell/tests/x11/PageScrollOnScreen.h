#pragma once
// A tool-box page taller than its box scrolls inside it by the bar beside the page: the screen
// tests reach a control below (or above) the part the box shows as a person does, turning the
// wheel over that bar until the control shows whole.
#include <functional>
#include <memory>
#include <string>

#include "AppScreenHarness.h"

#include "platform/win/system/Clock.h"
#include "platform/win/window/Window.h"

namespace app_screen {

// The box's page bar (child 141 of the window the pages live in) over the page that holds `control`; null
// when no shown bar scrolls it.
inline HWND PageScrollBarOver(HWND control)
{
    for (HWND up = GetParent(control); up && (GetWindowLongW(up, GWL_STYLE) & WS_CHILD); up = GetParent(up)) {
        HWND bar = GetDlgItem(up, 141);
        if (!bar || bar == control || !IsWindowVisible(bar))
            continue;
        wchar_t cls[32]{};
        GetClassNameW(bar, cls, 32);
        if (std::wstring(cls) == L"ScrollBar")
            return bar;
    }
    return nullptr;
}

// The screen band a scrolling page shows in its box (its bar's height): the whole screen when
// no bar scrolls the page.
inline RECT PageBandOf(HWND control)
{
    HWND bar = PageScrollBarOver(control);
    if (!bar)
        return RECT{-100000, -100000, 100000, 100000};
    const RECT b = AppScreenHarness::ScreenRect(bar);
    return RECT{-100000, b.top, 100000, b.bottom};
}

// Whether the control lies whole within the band its box shows (at once for a page that does
// not scroll); when not, one notch of the wheel over the page's bar towards it, unless the
// last notch was turned under a third of a second ago (the box has not moved the page yet).
// It pumps nothing, for the steps of a run; `lastTurn` starts at 0. Given `part` (in the
// control's client pixels), only that part of the control counts (a row of a long list).
inline bool InSightOrWheel(HWND control, unsigned long long& lastTurn, const RECT* part = nullptr)
{
    HWND bar = PageScrollBarOver(control);
    if (!bar)
        return true;
    RECT own = AppScreenHarness::ScreenRect(control);
    if (part) {
        POINT origin{0, 0};
        ClientToScreen(control, &origin);
        own = *part;
        OffsetRect(&own, origin.x, origin.y);
    }
    const RECT band = PageBandOf(control);
    const bool below = own.bottom > band.bottom, above = own.top < band.top;
    if (!below && !above)
        return true;
    const unsigned long long now = GetTickCount64();
    if ((below && above) || now - lastTurn < 300)
        return false; // taller than the band, or the last notch still on its way
    lastTurn = now;
    const RECT b = AppScreenHarness::ScreenRect(bar);
    AppScreenHarness::Click(POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2}, below ? 5 : 4);
    return false;
}

// A run's step that waits until the control `control` names shows whole (the wheel turning as
// above), then takes `act` (the click on it).
inline Step InSightStep(std::string what, std::function<HWND()> control, std::function<void()> act)
{
    auto lastTurn = std::make_shared<unsigned long long>(0);
    return Step{std::move(what),
                [control, lastTurn] {
                    HWND w = control();
                    return w && InSightOrWheel(w, *lastTurn);
                },
                std::move(act)};
}

// The same, its act a person's click at the middle of the control.
inline Step ClickInSightStep(std::string what, std::function<HWND()> control)
{
    return InSightStep(std::move(what), control, [control] {
        const RECT own = AppScreenHarness::ScreenRect(control());
        AppScreenHarness::Click(POINT{(own.left + own.right) / 2, (own.top + own.bottom) / 2});
    });
}

// The same outside a run's steps: notches until the control shows whole; false when it does
// not within a few seconds.
inline bool WheelIntoSight(AppScreenHarness& harness, HWND control)
{
    unsigned long long lastTurn = 0;
    return harness.PumpUntil([&] { return InSightOrWheel(control, lastTurn); }, 10);
}

} // namespace app_screen
