/*
 * Exercises window geometry, Z order, activation and frame sizes through the Win32 calls, reading
 * results back both from the API and from the messages a RecordingWindow has collected. A typical
 * test builds its windows with Make, makes a change and compares the rectangles, relations or
 * messages that follow. Windows held in locals go in reverse order of creation, so children and
 * owned windows go before the window they depend on. The monitor layout and the log of deferred
 * batches outlive a single window, so the test that sets a layout resets it and the batch test
 * clears the log before counting entries. The final test needs no window, since centring is plain
 * arithmetic on rectangles.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/Errors.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/RecordingWindow.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Placement.h"
#include "platform/win/window/Window.h"

using hvn::win::RecordedMessage;
using hvn::win::RecordingWindow;

namespace {

// The parent argument means two things, as in CreateWindowExW: with WS_CHILD it is the parent,
// with WS_POPUP or WS_OVERLAPPED it becomes the owner. The rectangle holds edges, not a size, so
// {60, 0, 110, 50} is 50 wide.
std::unique_ptr<RecordingWindow> Make(RECT rect, DWORD style, HWND parent = nullptr,
                                      RecordingWindow::Handler handler = nullptr)
{
    RecordingWindow::Options o;
    o.style = style;
    o.rect = rect;
    o.parent = parent;
    o.handler = std::move(handler);
    return std::make_unique<RecordingWindow>(o);
}

size_t Count(const std::vector<RecordedMessage>& messages, UINT message)
{
    return static_cast<size_t>(std::count_if(messages.begin(), messages.end(),
                                             [message](const RecordedMessage& m) { return m.message == message; }));
}

// Starts from an empty rectangle, so a failed GetWindowRect yields zeros rather than stack
// garbage. The result is in screen coordinates, also for a child.
RECT Rect(HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

TEST(WindowPos, ABatchOfThreeAppliesAndLogsOnceWithSizeMessagesOnlyWhereTheSizeChanged)
{
    auto parent = Make(RECT{0, 0, 300, 300}, WS_POPUP | WS_VISIBLE);
    auto a = Make(RECT{0, 0, 50, 50}, WS_CHILD | WS_VISIBLE, parent->Handle());
    auto b = Make(RECT{60, 0, 110, 50}, WS_CHILD | WS_VISIBLE, parent->Handle());
    auto c = Make(RECT{120, 0, 170, 50}, WS_CHILD | WS_VISIBLE, parent->Handle());
    // Creation has already recorded WM_SIZE and WM_MOVE in each child; without clearing them the
    // counts of 0 and 1 below would be off.
    for (auto* w : {a.get(), b.get(), c.get()})
        w->Clear();
    // The log keeps batches from earlier calls, and the test indexes it from 0, so it has to start
    // empty.
    hvn::win::ClearDeferredBatches();
    HDWP batch = BeginDeferWindowPos(3);
    ASSERT_NE(batch, nullptr);
    // The rectangle here is position plus size. a goes from (0,0) to (5,5) and stays 50 by 50; b
    // stays at (60,0) and becomes 80 by 60; c changes in both. The returned handle replaces the
    // old one at every step, because DeferWindowPos may hand back a different one.
    batch = DeferWindowPos(batch, a->Handle(), nullptr, 5, 5, 50, 50, SWP_NOZORDER);    // moved only
    batch = DeferWindowPos(batch, b->Handle(), nullptr, 60, 0, 80, 60, SWP_NOZORDER);   // sized only
    batch = DeferWindowPos(batch, c->Handle(), nullptr, 200, 100, 10, 10, SWP_NOZORDER); // both
    ASSERT_NE(batch, nullptr);
    EXPECT_TRUE(Count(a->Messages(), WM_WINDOWPOSCHANGED) == 0); // nothing before the end
    ASSERT_TRUE(EndDeferWindowPos(batch));
    const auto batches = hvn::win::DeferredBatches();
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].positions.size(), 3u);
    EXPECT_TRUE(batches[0].applied);
    EXPECT_EQ(batches[0].positions[1].hwnd, b->Handle());
    // Taken only after EndDeferWindowPos, which is the call that actually moves the windows and
    // sends their messages.
    const auto am = a->Take(), bm = b->Take(), cm = c->Take();
    EXPECT_EQ(Count(am, WM_SIZE), 0u);
    EXPECT_EQ(Count(am, WM_MOVE), 1u);
    EXPECT_EQ(Count(bm, WM_SIZE), 1u);
    EXPECT_EQ(Count(bm, WM_MOVE), 0u);
    EXPECT_EQ(Count(cm, WM_SIZE), 1u);
    EXPECT_EQ(Count(cm, WM_MOVE), 1u);
    RECT r;
    // A child without a border has a client area as large as the window, so the requested 80 by 60
    // shows up unchanged.
    GetClientRect(b->Handle(), &r);
    EXPECT_EQ(r.right, 80);
    EXPECT_EQ(r.bottom, 60);
    // A refused batch positions nothing and is logged as not applied.
    hvn::win::FailNextDeferWindowPos();
    // Had this batch been applied, a would have shrunk to 1 by 1; its width of 50 shows that
    // nothing moved. The log was not cleared in between, so the refused batch is entry 1, after
    // the applied one.
    batch = DeferWindowPos(BeginDeferWindowPos(1), a->Handle(), nullptr, 0, 0, 1, 1, SWP_NOZORDER);
    EXPECT_FALSE(EndDeferWindowPos(batch));
    EXPECT_EQ(Rect(a->Handle()).right - Rect(a->Handle()).left, 50);
    ASSERT_EQ(hvn::win::DeferredBatches().size(), 2u);
    EXPECT_FALSE(hvn::win::DeferredBatches()[1].applied);
    // A window that is gone ends the batch.
    HDWP broken = BeginDeferWindowPos(1);
    EXPECT_EQ(DeferWindowPos(broken, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x12345)), nullptr, 0, 0, 1, 1, 0),
              nullptr);
    EXPECT_FALSE(EndDeferWindowPos(broken));
}

TEST(WindowPos, PlacementOfFortyFourBytesRoundTripsInWorkAreaCoordinates)
{
    // The second rectangle is the work area: it starts at y = 40, as if a task bar filled the top
    // 40 rows. Without that offset, screen and work-area coordinates would be equal and the test
    // could not tell them apart.
    hvn::win::SetMonitorsForTesting({{RECT{0, 0, 1920, 1080}, RECT{0, 40, 1920, 1080}, true, L"\\\\.\\DISPLAY1"}});
    auto w = Make(RECT{100, 140, 500, 440}, WS_OVERLAPPEDWINDOW);
    WINDOWPLACEMENT p{};
    EXPECT_FALSE(GetWindowPlacement(w->Handle(), &p)); // the length must be set
    p.length = sizeof p;
    ASSERT_TRUE(GetWindowPlacement(w->Handle(), &p));
    EXPECT_EQ(p.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    // The window's top is 140 on the screen and the work area starts at 40, so the placement says
    // 140 - 40 = 100. The left edge has no such offset.
    EXPECT_EQ(p.rcNormalPosition.top, 100); // below the task bar at the top
    // Placed minimised, then restored to what was read: back where it was.
    WINDOWPLACEMENT saved = p;
    p.rcNormalPosition = RECT{10, 20, 310, 220};
    p.showCmd = SW_SHOWMINIMIZED;
    ASSERT_TRUE(SetWindowPlacement(w->Handle(), &p));
    EXPECT_TRUE(IsIconic(w->Handle()));
    WINDOWPLACEMENT now{};
    now.length = sizeof now;
    GetWindowPlacement(w->Handle(), &now);
    EXPECT_EQ(now.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    // While minimised, the placement still reports the rectangle the window would be restored to,
    // not where the icon is.
    EXPECT_TRUE(EqualRect(&now.rcNormalPosition, &p.rcNormalPosition));
    ASSERT_TRUE(SetWindowPlacement(w->Handle(), &saved));
    EXPECT_FALSE(IsIconic(w->Handle()));
    GetWindowPlacement(w->Handle(), &now);
    EXPECT_TRUE(EqualRect(&now.rcNormalPosition, &saved.rcNormalPosition));
    const RECT screen = Rect(w->Handle());
    // The way back adds the offset again: 100 in the placement becomes 140 on the screen. Leaving
    // out either conversion would make the window creep by 40 on every save and restore.
    EXPECT_EQ(screen.top, 140);
    // The layout is not tied to a window, so it is handed back here to keep later tests from
    // running on this one monitor.
    hvn::win::SetMonitorsForTesting({});
}

TEST(WindowPos, ShowStatesGiveTheirSizeKinds)
{
    auto w = Make(RECT{100, 100, 500, 400}, WS_OVERLAPPEDWINDOW);
    w->Clear();
    // ShowWindow returns whether the window was visible before the call, not whether it succeeded.
    // This one was created without WS_VISIBLE, hence false.
    EXPECT_FALSE(ShowWindow(w->Handle(), SW_SHOWMAXIMIZED));
    EXPECT_TRUE(IsZoomed(w->Handle()));
    // Take empties the record, so each call gives only the WM_SIZE kinds since the previous call.
    // An extra or missing WM_SIZE changes the vector and fails the comparison.
    auto sizes = [&] {
        std::vector<WPARAM> kinds;
        for (const auto& m : w->Take())
            if (m.message == WM_SIZE)
                kinds.push_back(m.wParam);
        return kinds;
    };
    EXPECT_EQ(sizes(), (std::vector<WPARAM>{SIZE_MAXIMIZED}));
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT client;
    GetClientRect(w->Handle(), &client);
    EXPECT_EQ(client.right, work.right - work.left); // the frame lies outside the work area
    ShowWindow(w->Handle(), SW_MINIMIZE);
    EXPECT_EQ(sizes(), (std::vector<WPARAM>{SIZE_MINIMIZED}));
    ShowWindow(w->Handle(), SW_RESTORE); // minimised from maximised: maximised again
    EXPECT_TRUE(IsZoomed(w->Handle()));
    // Only the second restore leaves the maximised state, and it brings back the rectangle from
    // creation, left 100 and bottom 400, which must have survived both state changes.
    ShowWindow(w->Handle(), SW_RESTORE);
    EXPECT_FALSE(IsZoomed(w->Handle()));
    EXPECT_EQ(Rect(w->Handle()).left, 100);
    EXPECT_EQ(Rect(w->Handle()).bottom, 400);
    EXPECT_TRUE(ShowWindow(w->Handle(), SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(w->Handle()));
    EXPECT_FALSE(ShowWindow(w->Handle(), SW_HIDE));
}

TEST(WindowPos, TrackingSizesBindResizableWindows)
{
    auto w = Make(RECT{0, 0, 400, 300}, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                  nullptr, [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
                      // Returning nullopt leaves the message to the usual handling; returning 0
                      // answers it. The limits are written into the structure behind lParam, which
                      // belongs to the sender.
                      if (m != WM_GETMINMAXINFO)
                          return std::nullopt;
                      auto* info = reinterpret_cast<MINMAXINFO*>(l);
                      info->ptMinTrackSize = POINT{200, 100};
                      info->ptMaxTrackSize = POINT{600, 500};
                      return 0;
                  });
    // The limits are asked for on programmatic sizing too, not just on dragging. 50 by 50 is
    // raised to 200 by 100, and 900 by 900 below is cut to 600 by 500, each axis on its own.
    SetWindowPos(w->Handle(), nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
    RECT r = Rect(w->Handle());
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 100);
    SetWindowPos(w->Handle(), nullptr, 0, 0, 900, 900, SWP_NOMOVE | SWP_NOZORDER);
    r = Rect(w->Handle());
    EXPECT_EQ(r.right - r.left, 600);
    EXPECT_EQ(r.bottom - r.top, 500);
}

TEST(WindowPos, ZOrderAndRelations)
{
    auto parent = Make(RECT{0, 0, 100, 100}, WS_POPUP);
    auto a = Make(RECT{0, 0, 10, 10}, WS_CHILD, parent->Handle());
    auto b = Make(RECT{0, 0, 10, 10}, WS_CHILD, parent->Handle());
    auto c = Make(RECT{0, 0, 10, 10}, WS_CHILD, parent->Handle());
    // New children go to the bottom: creation order is Z order.
    EXPECT_EQ(GetWindow(parent->Handle(), GW_CHILD), a->Handle());
    EXPECT_EQ(GetWindow(a->Handle(), GW_HWNDNEXT), b->Handle());
    // Order from top to bottom, starting at a, b, c: HWND_TOP gives c, a, b; inserting c after a
    // gives a, c, b; HWND_BOTTOM for a gives c, b, a. Each step relies on the order left by the
    // one before.
    SetWindowPos(c->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(parent->Handle(), GW_CHILD), c->Handle());
    SetWindowPos(c->Handle(), a->Handle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(a->Handle(), GW_HWNDNEXT), c->Handle());
    EXPECT_EQ(GetWindow(parent->Handle(), GW_CHILD), a->Handle());
    SetWindowPos(a->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(a->Handle(), GW_HWNDLAST), a->Handle());
    EXPECT_TRUE(IsChild(parent->Handle(), b->Handle()));
    EXPECT_EQ(GetAncestor(b->Handle(), GA_ROOT), parent->Handle());
    EXPECT_EQ(GetParent(b->Handle()), parent->Handle());
    // An owned pop-up names its owner as parent; overlapped windows have none.
    auto popup = Make(RECT{0, 0, 10, 10}, WS_POPUP, a->Handle());
    // The pop-up was created with the child a as its parent argument, but a child cannot own a
    // window, so ownership moves up to a's top-level window.
    EXPECT_EQ(GetParent(popup->Handle()), parent->Handle());
    EXPECT_EQ(GetWindow(popup->Handle(), GW_OWNER), parent->Handle());
    auto overlapped = Make(RECT{0, 0, 10, 10}, WS_OVERLAPPED, parent->Handle());
    EXPECT_EQ(GetParent(overlapped->Handle()), nullptr);
    EXPECT_EQ(GetAncestor(popup->Handle(), GA_ROOTOWNER), parent->Handle());
}

// A pop-up that SetParent puts among a window's children (a dialog page into a tab
// control) keeps its style, and walking the siblings from it stays among those children
// instead of running on into the top-level windows (where a walk of the whole tree from the
// frame would meet the frame again).
TEST(WindowPos, APopupGivenAParentWalksAmongItsNewSiblings)
{
    auto frame = Make(RECT{0, 0, 100, 100}, WS_POPUP);
    auto tab = Make(RECT{0, 0, 50, 50}, WS_CHILD, frame->Handle());
    auto page = Make(RECT{0, 0, 10, 10}, WS_POPUP, frame->Handle());
    auto other = Make(RECT{0, 0, 10, 10}, WS_CHILD, tab->Handle());
    // The tab already has a child when the page arrives. The page is put in front of it, which
    // gives the order page, other that the walks below expect.
    ASSERT_NE(SetParent(page->Handle(), tab->Handle()), nullptr);
    EXPECT_EQ(GetWindow(tab->Handle(), GW_CHILD), page->Handle());
    EXPECT_EQ(GetWindow(page->Handle(), GW_HWNDNEXT), other->Handle());
    EXPECT_EQ(GetWindow(other->Handle(), GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(page->Handle(), GW_HWNDFIRST), page->Handle());
    EXPECT_EQ(GetWindow(page->Handle(), GW_HWNDLAST), other->Handle());
}

// A box whose owner is disabled (the frame under a modal dialog) closes: the dialog, not the
// tip shown topmost over the frame, takes the keyboard, so Escape still reaches the dialog.
TEST(WindowPos, ClosingTheActiveWindowNeverActivatesAWindowThatTakesNoActivation)
{
    auto frame = Make(RECT{0, 0, 200, 200}, WS_POPUP | WS_VISIBLE);
    auto dialog = Make(RECT{20, 20, 150, 150}, WS_POPUP | WS_VISIBLE, frame->Handle());
    // Options are filled in by hand because Make has no parameter for extended styles. The tip
    // starts hidden and is shown with SW_SHOWNA, which displays it without activating it.
    RecordingWindow::Options o;
    o.style = WS_POPUP;
    o.exStyle = WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    o.rect = RECT{5, 5, 60, 25};
    o.parent = frame->Handle();
    RecordingWindow tip(o);
    ShowWindow(tip.Handle(), SW_SHOWNA);
    // With the frame disabled, the box's own owner cannot take the activation when the box is
    // hidden. That forces a search among the other windows, where the topmost tip comes before the
    // dialog.
    EnableWindow(frame->Handle(), FALSE);
    auto box = Make(RECT{40, 40, 120, 100}, WS_POPUP | WS_VISIBLE, frame->Handle());
    ASSERT_EQ(GetActiveWindow(), box->Handle());
    ShowWindow(box->Handle(), SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), dialog->Handle());
}

TEST(WindowPos, HidingTheActiveWindowActivatesItsOwnerAndLastPopupIsRemembered)
{
    auto owner = Make(RECT{0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    auto popup = Make(RECT{10, 10, 50, 50}, WS_POPUP | WS_VISIBLE, owner->Handle());
    EXPECT_EQ(GetActiveWindow(), popup->Handle());
    EXPECT_EQ(GetLastActivePopup(owner->Handle()), popup->Handle());
    // A disabled pop-up makes GetLastActivePopup fall back to the owner itself. It is enabled
    // again so that the hiding below starts from an ordinary active pop-up.
    EnableWindow(popup->Handle(), FALSE);
    EXPECT_EQ(GetLastActivePopup(owner->Handle()), owner->Handle()); // a disabled pop-up does not count
    EnableWindow(popup->Handle(), TRUE);
    ShowWindow(popup->Handle(), SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), owner->Handle());
    EXPECT_EQ(GetFocus(), owner->Handle());
    ShowWindow(popup->Handle(), SW_SHOW);
    // Destroying the owner takes its pop-ups first.
    HWND p = popup->Handle();
    DestroyWindow(owner->Handle());
    EXPECT_FALSE(IsWindow(p));
}

TEST(WindowPos, FrameDecidesTheClientArea)
{
    struct Case {
        DWORD style;
        DWORD exStyle;
        RECT frame; // left, top (caption included), right and bottom thickness
    } cases[] = {
        {WS_POPUP, 0, {0, 0, 0, 0}},
        {WS_POPUP | WS_BORDER, 0, {1, 1, 1, 1}},
        {WS_POPUP | WS_DLGFRAME, 0, {3, 3, 3, 3}},
        {WS_POPUP | WS_CAPTION, 0, {3, 23, 3, 3}},
        {WS_POPUP | WS_THICKFRAME | WS_CAPTION, 0, {4, 24, 4, 4}},
        {WS_POPUP, WS_EX_CLIENTEDGE, {2, 2, 2, 2}},
        {WS_OVERLAPPED, 0, {3, 23, 3, 3}}, // overlapped windows always have a caption
    };
    for (const Case& c : cases) {
        HWND hwnd = CreateWindowExW(c.exStyle, L"Message", L"", c.style, 0, 0, 200, 200, nullptr, nullptr, nullptr,
                                    nullptr);
        ASSERT_NE(hwnd, nullptr);
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        RECT client;
        GetClientRect(hwnd, &client);
        // The window sits at (0,0), so the screen position of the client origin is the left and
        // top thickness itself. For the caption case {3, 23, 3, 3} the client area is 200 - 3 - 3
        // = 194 wide and 200 - 23 - 3 = 174 high.
        EXPECT_EQ(origin.x, c.frame.left) << std::hex << c.style;
        EXPECT_EQ(origin.y, c.frame.top) << std::hex << c.style;
        EXPECT_EQ(client.right, 200 - c.frame.left - c.frame.right) << std::hex << c.style;
        EXPECT_EQ(client.bottom, 200 - c.frame.top - c.frame.bottom) << std::hex << c.style;
        RECT outer = RECT{0, 0, client.right, client.bottom};
        // The style is read back from the window, not taken from the table, because creation adds
        // a caption to an overlapped window. WS_OVERLAPPED is 0, and from that alone the call
        // would add no caption.
        AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), FALSE, c.exStyle);
        EXPECT_EQ(outer.right - outer.left, 200);
        EXPECT_EQ(outer.bottom - outer.top, 200);
        DestroyWindow(hwnd);
    }
}

} // namespace

TEST(WindowPlacement, CentredOverTheOwnerAndKeptWhollyOnTheScreen)
{
    const RECT screen{0, 0, 1280, 1024};
    struct Case {
        const char* what;
        RECT over;
        SIZE size;
        POINT expected;
    };
    // For "inside", the owner's centre is (300,250); less half of 200 by 100 that gives (200,200).
    // Off the right and bottom, the centred spot (1150,1000) is pulled back to 1280 - 300 = 980
    // and 1024 - 200 = 824. For the oversized window the right-hand limit would be 1280 - 1500 =
    // -220, so the left and top limits have to win.
    const Case cases[] = {
        {"inside", {100, 100, 500, 400}, {200, 100}, {200, 200}},
        {"owner off the right and bottom", {1100, 900, 1500, 1300}, {300, 200}, {980, 824}},
        {"owner off the left and top", {-400, -300, 100, 100}, {300, 200}, {0, 0}},
        {"over the whole screen", screen, {1280, 1024}, {0, 0}},
        {"bigger than the screen keeps its top-left corner on it", {0, 0, 1280, 1024}, {1500, 1200}, {0, 0}},
    };
    for (const Case& c : cases) {
        const POINT at = hvn::win::CentredInside(c.over, c.size, screen);
        EXPECT_EQ(at.x, c.expected.x) << c.what;
        EXPECT_EQ(at.y, c.expected.y) << c.what;
    }
}
