#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/controls/Controls.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/RecordingWindow.h"
#include "platform/win/window/Window.h"

using hvn::win::RecordingWindow;

namespace {

// A visible pop-up whose WM_PAINT handler records the area it was given.
struct Painted {
    explicit Painted(RECT rect = RECT{0, 0, 40, 30}, DWORD style = WS_POPUP | WS_VISIBLE, HWND parent = nullptr)
    {
        RecordingWindow::Options o;
        o.style = style;
        o.parent = parent;
        o.rect = rect;
        o.handler = [this](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m != WM_PAINT)
                return std::nullopt;
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            areas.push_back(ps.rcPaint);
            erased.push_back(ps.fErase != FALSE);
            EndPaint(hwnd, &ps);
            return 0;
        };
        window = std::make_unique<RecordingWindow>(o, WM_PAINT, WM_ERASEBKGND);
        hvn::win::PumpMessages(); // the first paint after showing
        Clear();
    }
    void Clear()
    {
        areas.clear();
        erased.clear();
        window->Clear();
    }
    HWND Handle() const { return window->Handle(); }
    std::vector<UINT> Numbers() const { return window->Numbers(); }

    std::unique_ptr<RecordingWindow> window;
    std::vector<RECT> areas;
    std::vector<bool> erased;
};

bool Same(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b) != FALSE;
}

TEST(WindowPaint, TwoInvalidationsGiveOnePaintOverTheirUnion)
{
    Painted w;
    const RECT a{2, 3, 10, 8}, b{20, 5, 25, 20};
    InvalidateRect(w.Handle(), &a, FALSE);
    InvalidateRect(w.Handle(), &b, FALSE);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(w.Handle(), &update, FALSE));
    EXPECT_TRUE(Same(update, RECT{2, 3, 25, 20}));
    EXPECT_EQ(hvn::win::PumpMessages(), 1);
    ASSERT_EQ(w.areas.size(), 1u);
    EXPECT_TRUE(Same(w.areas[0], RECT{2, 3, 25, 20}));
    EXPECT_FALSE(GetUpdateRect(w.Handle(), &update, FALSE));
    EXPECT_EQ(hvn::win::PumpMessages(), 0);
}

TEST(WindowPaint, ValidationCancelsAndOutsideAreasAreCut)
{
    Painted w;
    const RECT part{5, 5, 10, 10};
    InvalidateRect(w.Handle(), &part, TRUE);
    ValidateRect(w.Handle(), nullptr);
    EXPECT_EQ(hvn::win::PumpMessages(), 0);
    // A rectangle covering the region takes it away; one beside it does not.
    InvalidateRect(w.Handle(), &part, FALSE);
    const RECT beside{30, 0, 40, 5}, cover{0, 0, 20, 20};
    ValidateRect(w.Handle(), &beside);
    EXPECT_TRUE(GetUpdateRect(w.Handle(), nullptr, FALSE));
    ValidateRect(w.Handle(), &cover);
    EXPECT_FALSE(GetUpdateRect(w.Handle(), nullptr, FALSE));
    // Only the client area counts.
    const RECT outside{100, 100, 200, 200};
    InvalidateRect(w.Handle(), &outside, FALSE);
    EXPECT_EQ(hvn::win::PumpMessages(), 0);
}

TEST(WindowPaint, BackgroundIsErasedOnlyWhenAsked)
{
    Painted w;
    InvalidateRect(w.Handle(), nullptr, FALSE);
    hvn::win::PumpMessages();
    EXPECT_EQ(w.Numbers(), (std::vector<UINT>{WM_PAINT}));
    ASSERT_EQ(w.erased.size(), 1u);
    EXPECT_FALSE(w.erased[0]);
    w.Clear();
    InvalidateRect(w.Handle(), nullptr, TRUE);
    hvn::win::PumpMessages();
    EXPECT_EQ(w.Numbers(), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    // The class has no background brush: the default procedure does not erase, so the
    // painter is told to.
    ASSERT_EQ(w.erased.size(), 1u);
    EXPECT_TRUE(w.erased[0]);
}

TEST(WindowPaint, UpdateNowPaintsAtOnceAndHiddenWindowsWaitForThePump)
{
    Painted w;
    RedrawWindow(w.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(w.areas.size(), 1u); // without the pump
    UpdateWindow(w.Handle());
    EXPECT_EQ(w.areas.size(), 1u); // nothing left to paint
    ShowWindow(w.Handle(), SW_HIDE);
    InvalidateRect(w.Handle(), nullptr, FALSE);
    EXPECT_EQ(hvn::win::PumpMessages(), 0);
    EXPECT_TRUE(GetUpdateRect(w.Handle(), nullptr, FALSE)); // kept for later
    ShowWindow(w.Handle(), SW_SHOWNA);
    hvn::win::PumpMessages();
    EXPECT_EQ(w.areas.size(), 2u);
}

TEST(WindowPaint, ChildrenAreInvalidatedUnlessTheParentClipsThem)
{
    for (DWORD parentStyle : {WS_POPUP | WS_VISIBLE, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN}) {
        Painted parent(RECT{0, 0, 100, 100}, parentStyle);
        Painted child(RECT{10, 10, 30, 30}, WS_CHILD | WS_VISIBLE, parent.Handle());
        parent.Clear();
        child.Clear();
        const RECT part{0, 0, 15, 15};
        InvalidateRect(parent.Handle(), &part, FALSE);
        hvn::win::PumpMessages();
        ASSERT_EQ(parent.areas.size(), 1u);
        if (parentStyle & WS_CLIPCHILDREN) {
            EXPECT_TRUE(child.areas.empty());
        } else {
            ASSERT_EQ(child.areas.size(), 1u);
            EXPECT_TRUE(Same(child.areas[0], RECT{0, 0, 5, 5})); // in the child's own coordinates
        }
    }
}

TEST(WindowPaint, ClientSurfaceFollowsTheClientRectangle)
{
    Painted w(RECT{0, 0, 40, 30});
    HDC dc = GetDC(w.Handle());
    ASSERT_NE(dc, nullptr);
    SetPixel(dc, 5, 5, RGB(10, 20, 30));
    ReleaseDC(w.Handle(), dc);
    ASSERT_TRUE(MoveWindow(w.Handle(), 0, 0, 60, 50, FALSE));
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(hvn::win::GetClientSurface(w.Handle()), sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 60);
    EXPECT_EQ(bm.bmHeight, 50);
    dc = GetDC(w.Handle());
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(10, 20, 30)); // kept where old and new overlap
    ReleaseDC(w.Handle(), dc);
    HWND hwnd = w.Handle();
    w.window.reset();
    EXPECT_EQ(hvn::win::GetClientSurface(hwnd), nullptr); // gone with the window
}

TEST(WindowPaint, AWindowThatNeverValidatesDoesNotHangThePump)
{
    RecordingWindow::Options o;
    o.style = WS_POPUP | WS_VISIBLE;
    o.handler = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        return m == WM_PAINT ? std::optional<LRESULT>(0) : std::nullopt;
    };
    RecordingWindow w(o, WM_PAINT, WM_PAINT);
    hvn::win::PumpMessages();
    EXPECT_EQ(w.Numbers(), (std::vector<UINT>{WM_PAINT}));
}

// A window that validated in its paint and is invalidated by a later message of the same pump
// (as a command run after a modal loop ended inside the pump) is painted again in that pump:
// only one left invalid by its own paint is cut short.
TEST(WindowPaint, AnInvalidationAfterAValidatedPaintIsPaintedInTheSamePump)
{
    int paints = 0;
    RecordingWindow::Options o;
    o.style = WS_POPUP | WS_VISIBLE;
    o.handler = [&paints](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_APP) {
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        if (++paints == 1)
            PostMessageW(hwnd, WM_APP, 0, 0);
        return 0;
    };
    RecordingWindow w(o, WM_PAINT, WM_PAINT);
    hvn::win::PumpMessages();
    EXPECT_EQ(paints, 2);
    RECT update;
    EXPECT_FALSE(GetUpdateRect(w.Handle(), &update, FALSE));
}

// A window invalidated again while it paints (a resize or a new request while drawing) keeps
// that request: the pump goes on without painting it twice, and the next pump paints it.
TEST(WindowPaint, AnInvalidationDuringAValidatedPaintIsPaintedByTheNextPump)
{
    Painted other(RECT{50, 0, 90, 30});
    int paints = 0;
    RecordingWindow::Options o;
    o.style = WS_POPUP | WS_VISIBLE;
    o.handler = [&paints](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        if (++paints == 1)
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    };
    RecordingWindow w(o, WM_PAINT, WM_PAINT);
    InvalidateRect(other.Handle(), nullptr, FALSE);
    hvn::win::PumpMessages();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(other.areas.size(), 1u) << "the other window still paints in the pump";
    RECT update;
    EXPECT_TRUE(GetUpdateRect(w.Handle(), &update, FALSE)) << "the request made while painting is kept";
    hvn::win::PumpMessages();
    EXPECT_EQ(paints, 2);
    EXPECT_FALSE(GetUpdateRect(w.Handle(), &update, FALSE));
}

// A modal loop over a window that is invalid again after every paint (each paint invalidates
// it, as a control that changes its own state while drawing): paints and timers both wait for
// an otherwise empty queue, and a due timer still gets its turn between the paints. So too
// when the loop also empties another window's messages between its own (a peek for that
// window finds nothing, which says nothing about the rest of the queue).
TEST(WindowPaint, ATimerFiresInAModalLoopWhileAWindowKeepsInvalidatingItself)
{
    for (const bool peeksAnotherWindow : {false, true}) {
        SCOPED_TRACE(peeksAnotherWindow ? "the loop peeks another window between its messages" : "a plain loop");
        hvn::win::VirtualClockScope clock(5000);
        Painted other(RECT{60, 0, 70, 10});
        int paints = 0;
        bool fired = false;
        RecordingWindow::Options o;
        o.style = WS_POPUP | WS_VISIBLE;
        o.handler = [&](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m == WM_TIMER) {
                fired = true;
                return 0;
            }
            if (m != WM_PAINT)
                return std::nullopt;
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            InvalidateRect(hwnd, nullptr, FALSE);
            ++paints;
            clock.Advance(1); // each paint takes a millisecond
            return 0;
        };
        RecordingWindow w(o, WM_NULL, WM_NULL);
        ASSERT_NE(SetTimer(w.Handle(), 7, 50, nullptr), 0u);
        MSG msg;
        for (int served = 0; !fired && served < 1000 && GetMessageW(&msg, nullptr, 0, 0) > 0; ++served) {
            DispatchMessageW(&msg);
            MSG its;
            while (peeksAnotherWindow && PeekMessageW(&its, other.Handle(), 0, 0, PM_REMOVE))
                DispatchMessageW(&its);
        }
        KillTimer(w.Handle(), 7);
        EXPECT_TRUE(fired) << "after " << paints << " paints";
        EXPECT_LE(paints, 52) << "the timer was due after 50";
        ValidateRect(w.Handle(), nullptr);
    }
}

// A page of many windows waiting for their paint while a timer is always due again (its
// handler slower than its period): every one of them paints before the timer runs, and a
// window invalid again after its own paint waits for the timer's turn before painting again.
TEST(WindowPaint, EveryWaitingWindowPaintsBeforeADueTimer)
{
    hvn::win::VirtualClockScope clock(5000);
    std::vector<std::unique_ptr<Painted>> page;
    for (int i = 0; i < 12; ++i)
        page.push_back(std::make_unique<Painted>(RECT{i * 10, 0, i * 10 + 8, 8}));
    int timers = 0;
    std::vector<size_t> paintedAtTimer;
    RecordingWindow::Options o;
    o.style = WS_POPUP | WS_VISIBLE;
    o.rect = RECT{0, 20, 10, 30};
    int selfPaints = 0;
    o.handler = [&](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_TIMER) {
            size_t painted = 0;
            for (const auto& p : page)
                painted += p->areas.size();
            paintedAtTimer.push_back(painted);
            ++timers;
            clock.Advance(30); // longer than the period: due again at once
            return 0;
        }
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        InvalidateRect(hwnd, nullptr, FALSE); // as a control that changes its state while drawing
        ++selfPaints;
        return 0;
    };
    RecordingWindow ticking(o, WM_NULL, WM_NULL);
    ASSERT_NE(SetTimer(ticking.Handle(), 7, 20, nullptr), 0u);
    clock.Advance(20);
    for (const auto& p : page)
        InvalidateRect(p->window->Handle(), nullptr, FALSE);
    MSG msg;
    for (int served = 0; timers < 3 && served < 1000 && GetMessageW(&msg, nullptr, 0, 0) > 0; ++served)
        DispatchMessageW(&msg);
    KillTimer(ticking.Handle(), 7);
    ValidateRect(ticking.Handle(), nullptr);
    ASSERT_EQ(timers, 3);
    EXPECT_EQ(paintedAtTimer.front(), page.size()) << "the page's paints all come before the timer";
    EXPECT_LE(selfPaints, 3) << "one paint of the self-invalidating window per timer turn";
}

// A window that paints its whole client area in one colour.
std::unique_ptr<RecordingWindow> Solid(COLORREF colour, RECT rect, DWORD style, HWND parent)
{
    RecordingWindow::Options o;
    o.style = style | WS_VISIBLE;
    o.parent = parent;
    o.rect = rect;
    o.handler = [colour](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_ERASEBKGND)
            return 1;
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all;
        GetClientRect(hwnd, &all);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    };
    return std::make_unique<RecordingWindow>(o, WM_NULL, WM_NULL);
}

COLORREF PictureAt(HWND top, POINT at)
{
    HBITMAP picture = hvn::win::CaptureWindowPicture(top);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    const COLORREF c = GetPixel(dc, at.x, at.y);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(picture);
    return c;
}

// Two overlapping children, `higher` above `lower` in the Z order, the overlap round (55, 40);
// either may have a child of its own there. What shows there is what the screen shows: the
// picture's colour, and the window WindowShownAt names.
TEST(WindowPaint, OverlappingSiblingsStackAsTheyPaint)
{
    enum Who { Higher, Lower, HigherChild, LowerChild };
    struct Row {
        const char* name;
        DWORD higherStyle, lowerStyle;
        bool groupBox; // the higher one is a group box
        int childOf;   // -1: none, else Higher or Lower
        Who shown;
    };
    const Row rows[] = {
        {"neither clips: the lower paints last", 0, 0, false, -1, Lower},
        {"the lower clips its siblings", 0, WS_CLIPSIBLINGS, false, -1, Higher},
        {"only the higher clips: the lower's own style decides", WS_CLIPSIBLINGS, 0, false, -1, Lower},
        {"both clip: the Z order", WS_CLIPSIBLINGS, WS_CLIPSIBLINGS, false, -1, Higher},
        {"a group box lies under what it overlaps", 0, WS_CLIPSIBLINGS, true, -1, Lower},
        {"a child shows over its parent", 0, WS_CLIPSIBLINGS, false, Higher, HigherChild},
        {"a child goes with its parent over a sibling", 0, 0, false, Lower, LowerChild},
        {"a child stays under its parent's higher sibling", 0, WS_CLIPSIBLINGS, false, Lower, Higher},
    };
    const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 0, 200), RGB(0, 160, 0), RGB(200, 200, 0)};
    const POINT overlap{55, 40};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto top = Solid(RGB(90, 90, 90), RECT{0, 0, 120, 80}, WS_POPUP, nullptr);
        const HWND parent = top->Handle();
        std::unique_ptr<RecordingWindow> higher;
        HWND higherHandle = nullptr;
        if (row.groupBox) {
            higherHandle = CreateWindowExW(0, L"BUTTON", L"Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX | row.higherStyle,
                                           10, 10, 60, 40, parent, nullptr, nullptr, nullptr);
        } else {
            higher = Solid(colours[Higher], RECT{10, 10, 70, 50}, WS_CHILD | row.higherStyle, parent);
            higherHandle = higher->Handle();
        }
        auto lower = Solid(colours[Lower], RECT{40, 30, 100, 70}, WS_CHILD | row.lowerStyle, parent);
        ASSERT_TRUE(SetWindowPos(lower->Handle(), higherHandle, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
        ASSERT_EQ(GetWindow(higherHandle, GW_HWNDNEXT), lower->Handle());
        std::unique_ptr<RecordingWindow> child;
        if (row.childOf == Higher)
            child = Solid(colours[HigherChild], RECT{40, 25, 50, 35}, WS_CHILD, higherHandle);
        else if (row.childOf == Lower)
            child = Solid(colours[LowerChild], RECT{10, 5, 20, 15}, WS_CHILD, lower->Handle());
        while (hvn::win::PumpMessages() > 0) {
        }
        const HWND expected = row.shown == Higher ? higherHandle : row.shown == Lower ? lower->Handle() : child->Handle();
        EXPECT_EQ(hvn::win::WindowShownAt(parent, overlap), expected);
        EXPECT_EQ(PictureAt(parent, overlap), colours[row.shown]);
        // Outside the overlap each shows as itself, and the top-level round them.
        if (!row.groupBox) {
            EXPECT_EQ(hvn::win::WindowShownAt(parent, POINT{15, 15}), higherHandle);
            EXPECT_EQ(PictureAt(parent, POINT{15, 15}), colours[Higher]);
        }
        EXPECT_EQ(hvn::win::WindowShownAt(parent, POINT{95, 65}), lower->Handle());
        EXPECT_EQ(PictureAt(parent, POINT{95, 65}), colours[Lower]);
        EXPECT_EQ(hvn::win::WindowShownAt(parent, POINT{110, 5}), parent);
        EXPECT_EQ(hvn::win::WindowShownAt(parent, POINT{130, 5}), nullptr);
        child.reset();
        if (row.groupBox)
            DestroyWindow(higherHandle);
    }
}

} // namespace
