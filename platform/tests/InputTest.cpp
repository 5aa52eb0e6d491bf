/*
 * Drives injected mouse, wheel and keyboard input through the Win32 window functions and checks
 * which window gets which message, in what order and with which parameters. A typical test builds
 * windows with Make, injects events, pumps the queue so they are dispatched, then takes a window's
 * recorded messages and narrows them with Only. Taking or clearing a record empties it, so the
 * place of each such call decides which steps a later check covers. Where the order between
 * several windows matters, a Logging handler writes to one shared log instead. The fixture resets
 * the input state before each test and holds a virtual clock, so time limits are checked to the
 * millisecond without waiting.
 */
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/system/Clock.h"
#include "platform/win/Errors.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/RecordingWindow.h"
#include "platform/win/window/Window.h"

using hvn::win::RecordedMessage;
using hvn::win::RecordingWindow;

namespace {

// One log across windows, for the order between them.
std::vector<std::pair<HWND, UINT>> g_log;

// Wraps a handler so that the message is logged before inner runs, which keeps the log in order of
// arrival even when inner causes further messages. Without an inner handler the result is empty,
// and the window treats the message as if no handler were set.
RecordingWindow::Handler Logging(RecordingWindow::Handler inner = nullptr)
{
    return [inner](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        g_log.emplace_back(h, m);
        return inner ? inner(h, m, w, l) : std::nullopt;
    };
}

// The default style has no frame, so client and window origin coincide: a window at (0, 0) has
// client coordinates equal to screen coordinates, which many tests rely on. A child's rect is
// relative to its parent's client area. Declare the parent before the child: locals are destroyed
// in reverse order, so the child's object goes first.
std::unique_ptr<RecordingWindow> Make(RECT rect, DWORD style = WS_POPUP | WS_VISIBLE, HWND parent = nullptr,
                                      RecordingWindow::Handler handler = nullptr, bool doubleClicks = false,
                                      DWORD exStyle = 0)
{
    RecordingWindow::Options o;
    o.style = style;
    o.exStyle = exStyle;
    o.rect = rect;
    o.parent = parent;
    o.handler = std::move(handler);
    o.doubleClicks = doubleClicks;
    return std::make_unique<RecordingWindow>(o);
}

// Copies the wanted messages in the order they were recorded and keeps duplicates, so callers can
// check both sequence and count. The order of the wanted list has no effect.
std::vector<RecordedMessage> Only(const std::vector<RecordedMessage>& all, std::initializer_list<UINT> wanted)
{
    std::vector<RecordedMessage> out;
    for (const auto& m : all)
        if (std::find(wanted.begin(), wanted.end(), m.message) != wanted.end())
            out.push_back(m);
    return out;
}

class Input : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pumping comes after the reset to drain messages still queued, and the log is cleared
        // last so that whatever the pump dispatches does not show up in the test's log.
        hvn::win::ResetInputState();
        hvn::win::PumpMessages();
        g_log.clear();
    }
    // Runs even when an ASSERT ends a test early, so no capture is carried into the next test.
    void TearDown() override { ReleaseCapture(); }
    // As a member it is constructed before SetUp and destroyed after TearDown, so the whole test
    // runs on virtual time. Only Advance in a test moves it on, in milliseconds.
    hvn::win::VirtualClockScope m_clock{100000};
};

TEST_F(Input, NestedConversionsBetweenScreenAndClient)
{
    // A framed pop-up at (100, 50) holding a bordered child at (10, 20) holding another.
    auto top = Make(RECT{100, 50, 400, 350}, WS_POPUP | WS_VISIBLE | WS_DLGFRAME);
    // The dialog frame is 3 pixels wide, so the client area of top starts at (103, 53). This child
    // adds its position and a 1 pixel border: 103 + 10 + 1 = 114 and 53 + 20 + 1 = 74.
    auto child = Make(RECT{10, 20, 210, 220}, WS_CHILD | WS_VISIBLE | WS_BORDER, top->Handle());
    // Without a border only the position counts: the client origin is (114 + 5, 74 + 6) = (119,
    // 80).
    auto inner = Make(RECT{5, 6, 55, 56}, WS_CHILD | WS_VISIBLE, child->Handle());
    struct Case {
        HWND window;
        POINT client;
        POINT screen;
    } cases[] = {
        {top->Handle(), {0, 0}, {103, 53}},
        {child->Handle(), {0, 0}, {103 + 10 + 1, 53 + 20 + 1}},
        {inner->Handle(), {2, 3}, {114 + 5 + 2, 74 + 6 + 3}},
        {inner->Handle(), {-20, -30}, {114 + 5 - 20, 74 + 6 - 30}},
    };
    // Converts there and back with the same point, so the second call must undo the first exactly.
    // The case (-20, -30) lies outside the client area and gives (99, 50): the conversion shifts
    // points and does not clip them.
    for (const Case& c : cases) {
        POINT p = c.client;
        ASSERT_TRUE(ClientToScreen(c.window, &p));
        EXPECT_EQ(p.x, c.screen.x);
        EXPECT_EQ(p.y, c.screen.y);
        ASSERT_TRUE(ScreenToClient(c.window, &p));
        EXPECT_EQ(p.x, c.client.x);
        EXPECT_EQ(p.y, c.client.y);
    }
    POINT p{1, 1};
    // The result packs the shift that was applied, x in the low word and y in the high word. From
    // inner to top that is 10 + 1 + 5 = 16 across and 20 + 1 + 6 = 27 down; the frame of top plays
    // no part, as both ends are client areas.
    const int offset = MapWindowPoints(inner->Handle(), top->Handle(), &p, 1);
    EXPECT_EQ(p.x, 1 + 11 + 5);
    EXPECT_EQ(p.y, 1 + 21 + 6);
    EXPECT_EQ(offset, MAKELONG(16, 27));
    RECT r;
    GetWindowRect(inner->Handle(), &r);
    // The window rectangle is in screen coordinates: left is 114 + 5 = 119 and bottom is 74 + 56 =
    // 130, with 56 taken from the rect's bottom edge and not from its height.
    EXPECT_EQ(r.left, 114 + 5);
    EXPECT_EQ(r.bottom, 74 + 56);
}

// Four children side by side differ in one property each, so a flag can be seen to skip its own
// kind and no other.
TEST_F(Input, ChildFromPointHonoursItsSkipFlags)
{
    auto top = Make(RECT{0, 0, 400, 100});
    auto visible = Make(RECT{0, 0, 50, 50}, WS_CHILD | WS_VISIBLE, top->Handle());
    auto hidden = Make(RECT{100, 0, 150, 50}, WS_CHILD, top->Handle());
    auto disabled = Make(RECT{200, 0, 250, 50}, WS_CHILD | WS_VISIBLE | WS_DISABLED, top->Handle());
    auto clear = Make(RECT{300, 0, 350, 50}, WS_CHILD | WS_VISIBLE, top->Handle(), nullptr, false, WS_EX_TRANSPARENT);
    const HWND parent = top->Handle();
    // Points are in the parent's client coordinates. A skipped child gives the parent and not
    // null, because the point is still inside the parent; null comes only for a point outside it,
    // such as y = 500 in a parent 100 high.
    struct Case {
        POINT pt;
        UINT flags;
        HWND expected;
    } cases[] = {
        {{10, 10}, CWP_ALL, visible->Handle()},
        {{110, 10}, CWP_ALL, hidden->Handle()},
        {{110, 10}, CWP_SKIPINVISIBLE, parent},
        {{210, 10}, CWP_ALL, disabled->Handle()},
        {{210, 10}, CWP_SKIPDISABLED, parent},
        {{310, 10}, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED, clear->Handle()},
        {{310, 10}, CWP_SKIPTRANSPARENT, parent},
        {{10, 80}, CWP_ALL, parent},
        {{10, 500}, CWP_ALL, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChildWindowFromPointEx(parent, c.pt, c.flags), c.expected) << c.pt.x << "," << c.pt.y << " " << c.flags;
}

// Two children cover the same area and the upper one answers HTTRANSPARENT, so the search must go
// on to the sibling beneath it.
TEST_F(Input, TransparentHitTestsPassThePointOn)
{
    auto top = Make(RECT{0, 0, 200, 200});
    auto below = Make(RECT{10, 10, 100, 100}, WS_CHILD | WS_VISIBLE, top->Handle());
    auto above = Make(RECT{10, 10, 100, 100}, WS_CHILD | WS_VISIBLE, top->Handle(),
                      [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                          return m == WM_NCHITTEST ? std::optional<LRESULT>(HTTRANSPARENT) : std::nullopt;
                      });
    // Puts above over its sibling explicitly, since the test proves nothing unless the transparent
    // window is asked first. The zeros are ignored because of the no-move and no-size flags.
    SetWindowPos(above->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint(POINT{50, 50}), below->Handle());
    EXPECT_EQ(WindowFromPoint(POINT{150, 150}), top->Handle());
    EXPECT_EQ(WindowFromPoint(POINT{5000, 5000}), nullptr);
}

TEST_F(Input, APressHitTestsSetsTheCursorAndCarriesKeyFlags)
{
    auto w = Make(RECT{0, 0, 100, 100});
    // Activating first keeps WM_MOUSEACTIVATE out of the sequence, as a press on the active window
    // itself does not ask. The pump and Clear then drop the messages of the activation.
    SetActiveWindow(w->Handle());
    hvn::win::PumpMessages();
    w->Clear();
    hvn::win::InjectKey(VK_SHIFT, true);
    hvn::win::InjectMouseButton(VK_LBUTTON, true, 30, 40);
    hvn::win::PumpMessages();
    // WM_MOUSEACTIVATE is in the filter though it is not expected, so that its arrival would break
    // the comparison.
    const auto got = Only(w->Take(), {WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEACTIVATE, WM_MOUSEMOVE, WM_LBUTTONDOWN});
    std::vector<UINT> numbers;
    for (const auto& m : got)
        numbers.push_back(m.message);
    // One injected press at a new position gives two rounds: hit test, cursor and move for the way
    // there, then hit test, cursor and button for the press.
    EXPECT_EQ(numbers, (std::vector<UINT>{WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE, WM_NCHITTEST, WM_SETCURSOR,
                                          WM_LBUTTONDOWN}));
    // Index 4 is the second WM_SETCURSOR, the one for the press: the low word holds the hit-test
    // code and the high word the mouse message that caused it.
    EXPECT_EQ(got[4].lParam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    // The press already counts its own button as down, and the shift key injected before it adds
    // MK_SHIFT.
    EXPECT_EQ(got[5].wParam, static_cast<WPARAM>(MK_LBUTTON | MK_SHIFT));
    EXPECT_EQ(got[5].lParam, MAKELPARAM(30, 40));
    hvn::win::InjectMouseButton(VK_LBUTTON, false, 30, 40);
    hvn::win::InjectKey(VK_SHIFT, false);
    hvn::win::PumpMessages();
}

TEST_F(Input, CaptureRoutesMovesAndTellsTheOldOwner)
{
    auto a = Make(RECT{0, 0, 100, 100});
    auto b = Make(RECT{200, 0, 300, 100});
    // SetCapture returns the previous owner, so null here also shows that no capture was left over
    // from before.
    EXPECT_EQ(SetCapture(a->Handle()), nullptr);
    hvn::win::InjectMouseMove(250, 50); // over b, captured by a
    hvn::win::PumpMessages();
    auto moves = Only(a->Take(), {WM_MOUSEMOVE});
    ASSERT_EQ(moves.size(), 1u);
    // Window a starts at the screen origin, so the point stays (250, 50), although a is only 100
    // wide. Capture delivers positions outside the window unclipped.
    EXPECT_EQ(moves[0].lParam, MAKELPARAM(250, 50));
    EXPECT_TRUE(Only(b->Take(), {WM_MOUSEMOVE}).empty());
    EXPECT_EQ(SetCapture(b->Handle()), a->Handle());
    const auto changed = Only(a->Take(), {WM_CAPTURECHANGED});
    ASSERT_EQ(changed.size(), 1u);
    // The window that loses the capture is told who takes it; the handle is in lParam.
    EXPECT_EQ(changed[0].lParam, reinterpret_cast<LPARAM>(b->Handle()));
    hvn::win::InjectMouseMove(20, 20);
    hvn::win::PumpMessages();
    moves = Only(b->Take(), {WM_MOUSEMOVE});
    ASSERT_EQ(moves.size(), 1u);
    // Window b starts at x = 200, so 20 - 200 = -180. MAKELPARAM keeps it as the 16-bit value
    // 0xFF4C, so a reader has to sign-extend the low word.
    EXPECT_EQ(moves[0].lParam, MAKELPARAM(-180, 20)); // client coordinates may be negative
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    // A plain release notifies the owner as well. The moves were taken before it, so exactly this
    // one message is left to find.
    EXPECT_EQ(Only(b->Take(), {WM_CAPTURECHANGED}).size(), 1u);
}

TEST_F(Input, TrackingGivesOneLeaveMessage)
{
    auto a = Make(RECT{0, 0, 100, 100});
    auto b = Make(RECT{200, 0, 300, 100});
    hvn::win::InjectMouseMove(50, 50);
    hvn::win::PumpMessages();
    // The first field must hold the structure's size. The last one, the hover time, means nothing
    // for a leave request.
    TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, a->Handle(), 0};
    ASSERT_TRUE(TrackMouseEvent(&t));
    // The pointer leaves a twice, at (250, 50) and again at (250, 40), but one request is good for
    // one message: the first exit uses it up and coming back does not renew it.
    hvn::win::InjectMouseMove(60, 60);
    hvn::win::InjectMouseMove(250, 50);
    hvn::win::InjectMouseMove(40, 40);
    hvn::win::InjectMouseMove(250, 40);
    hvn::win::PumpMessages();
    EXPECT_EQ(Only(a->Take(), {WM_MOUSELEAVE}).size(), 1u);
    // Asked while the pointer is elsewhere: at once.
    ASSERT_TRUE(TrackMouseEvent(&t));
    // The pointer still rests at (250, 40) over b, so the leave message comes without a further
    // move.
    hvn::win::PumpMessages();
    EXPECT_EQ(Only(a->Take(), {WM_MOUSELEAVE}).size(), 1u);
    // Cancelled: none.
    hvn::win::InjectMouseMove(50, 50);
    ASSERT_TRUE(TrackMouseEvent(&t));
    // The cancel names the same window and the same kind of tracking, with TME_CANCEL added. The
    // exit that follows then finds no request.
    TRACKMOUSEEVENT cancel{sizeof t, TME_CANCEL | TME_LEAVE, a->Handle(), 0};
    ASSERT_TRUE(TrackMouseEvent(&cancel));
    hvn::win::InjectMouseMove(250, 50);
    hvn::win::PumpMessages();
    EXPECT_TRUE(Only(a->Take(), {WM_MOUSELEAVE}).empty());
}

TEST_F(Input, HoverComesAfterTheHoverTimeAtRest)
{
    auto a = Make(RECT{0, 0, 100, 100});
    hvn::win::InjectMouseMove(50, 50);
    hvn::win::PumpMessages();
    // HOVER_DEFAULT takes the system's hover time, which the checks below fix at 400 ms.
    TRACKMOUSEEVENT t{sizeof t, TME_HOVER, a->Handle(), HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(&t));
    // Nothing may come after 399 ms. One more millisecond makes 400, and the message is due;
    // together the two checks pin the limit exactly.
    m_clock.Advance(399);
    hvn::win::PumpMessages();
    EXPECT_TRUE(Only(a->Take(), {WM_MOUSEHOVER}).empty());
    m_clock.Advance(1);
    hvn::win::PumpMessages();
    const auto hover = Only(a->Take(), {WM_MOUSEHOVER});
    ASSERT_EQ(hover.size(), 1u);
    EXPECT_EQ(hover[0].lParam, MAKELPARAM(50, 50));
}

TEST_F(Input, DoubleClicksNeedTheClassStyleAndTheTimeAndPlace)
{
    // The cases sit on both sides of each limit: 500 ms still makes a double click and 501 does
    // not, 2 pixels do and 3 do not. Without the class style, a fast second press on the same spot
    // stays a plain WM_LBUTTONDOWN.
    struct Case {
        bool classDoubleClicks;
        unsigned gapMs;
        int dx;
        UINT second;
    } cases[] = {
        {true, 100, 0, WM_LBUTTONDBLCLK},
        {true, 500, 2, WM_LBUTTONDBLCLK},
        {true, 501, 0, WM_LBUTTONDOWN},
        {true, 100, 3, WM_LBUTTONDOWN},
        {false, 100, 0, WM_LBUTTONDOWN},
    };
    for (const Case& c : cases) {
        // Forgets the last click of the case before, which could otherwise pair with this case's
        // first press and shift the whole result.
        hvn::win::ResetInputState();
        auto w = Make(RECT{0, 0, 100, 100}, WS_POPUP | WS_VISIBLE, nullptr, nullptr, c.classDoubleClicks);
        SetActiveWindow(w->Handle());
        hvn::win::InjectClick(VK_LBUTTON, 20, 20);
        hvn::win::PumpMessages();
        m_clock.Advance(c.gapMs);
        hvn::win::InjectClick(VK_LBUTTON, 20 + c.dx, 20);
        hvn::win::PumpMessages();
        // Releases are left out, so two clicks give exactly two entries, and the second one shows
        // how the pair was judged.
        const auto presses = Only(w->Take(), {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
        ASSERT_EQ(presses.size(), 2u);
        EXPECT_EQ(presses[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
        EXPECT_EQ(presses[1].message, c.second) << c.gapMs << " ms, " << c.dx << " px";
    }
}

TEST_F(Input, FocusMovesKillBeforeSetAndActivationNamesTheOther)
{
    // The windows log to the shared list because each one's own record cannot show how messages to
    // different windows interleave.
    auto a = Make(RECT{0, 0, 100, 100}, WS_POPUP | WS_VISIBLE, nullptr, Logging());
    auto b = Make(RECT{200, 0, 300, 100}, WS_POPUP | WS_VISIBLE, nullptr, Logging());
    auto child = Make(RECT{0, 0, 10, 10}, WS_CHILD | WS_VISIBLE, a->Handle(), Logging());
    SetActiveWindow(a->Handle());
    SetFocus(child->Handle());
    g_log.clear();
    a->Clear();
    b->Clear();
    // Only the focus is asked for, but b belongs to another top-level window, so activation has to
    // change along with it. The return value is the window that had the focus before, the child
    // and not its active parent.
    EXPECT_EQ(SetFocus(b->Handle()), child->Handle());
    std::vector<std::pair<HWND, UINT>> focusAndActivation;
    for (const auto& e : g_log)
        if (e.second == WM_KILLFOCUS || e.second == WM_SETFOCUS || e.second == WM_ACTIVATE)
            focusAndActivation.push_back(e);
    // The old side finishes before the new one starts: a is deactivated and its child loses the
    // focus, then b is activated and gets the focus.
    EXPECT_EQ(focusAndActivation, (std::vector<std::pair<HWND, UINT>>{{a->Handle(), WM_ACTIVATE},
                                                                         {child->Handle(), WM_KILLFOCUS},
                                                                         {b->Handle(), WM_ACTIVATE},
                                                                         {b->Handle(), WM_SETFOCUS}}));
    const auto deactivated = Only(a->Take(), {WM_ACTIVATE});
    ASSERT_EQ(deactivated.size(), 1u);
    // The low word of wParam tells how the activation changed, and the high word carries the
    // minimised state, so only the low word is compared. lParam names the window on the other side
    // of the change.
    EXPECT_EQ(LOWORD(deactivated[0].wParam), WA_INACTIVE);
    EXPECT_EQ(deactivated[0].lParam, reinterpret_cast<LPARAM>(b->Handle()));
    const auto activated = Only(b->Take(), {WM_ACTIVATE});
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_EQ(LOWORD(activated[0].wParam), WA_ACTIVE);
    EXPECT_EQ(activated[0].lParam, reinterpret_cast<LPARAM>(a->Handle()));
    EXPECT_EQ(GetActiveWindow(), b->Handle());
    EXPECT_EQ(GetForegroundWindow(), b->Handle());
}

TEST_F(Input, DisabledWindowsGetNoInput)
{
    auto top = Make(RECT{0, 0, 100, 100});
    SetActiveWindow(top->Handle());
    auto child = Make(RECT{10, 10, 50, 50}, WS_CHILD | WS_VISIBLE, top->Handle());
    SetFocus(child->Handle());
    top->Clear();
    child->Clear();
    // Disabling: cancel mode, focus gone, then WM_ENABLE.
    EXPECT_FALSE(EnableWindow(child->Handle(), FALSE));
    EXPECT_EQ(Only(child->Take(), {WM_CANCELMODE, WM_KILLFOCUS, WM_ENABLE}).size(), 3u);
    // The focus does not fall back to the parent; nobody has it.
    EXPECT_EQ(GetFocus(), nullptr);
    // A click on a disabled child goes to its parent.
    hvn::win::InjectClick(VK_LBUTTON, 20, 20);
    hvn::win::PumpMessages();
    EXPECT_TRUE(Only(child->Take(), {WM_LBUTTONDOWN}).empty());
    const auto atParent = Only(top->Take(), {WM_LBUTTONDOWN});
    ASSERT_EQ(atParent.size(), 1u);
    // The position is in the parent's client coordinates: (20, 20), not the (10, 10) the child
    // would have seen.
    EXPECT_EQ(atParent[0].lParam, MAKELPARAM(20, 20));
    // A disabled top-level window hears only the cursor question with HTERROR.
    EnableWindow(top->Handle(), FALSE);
    top->Clear();
    hvn::win::InjectClick(VK_LBUTTON, 80, 80);
    // A disabled window is refused the focus, so the key press that follows finds no way in and no
    // WM_KEYDOWN is recorded.
    SetFocus(top->Handle());
    hvn::win::InjectKeyPress('A');
    hvn::win::PumpMessages();
    const auto got = Only(top->Take(), {WM_SETCURSOR, WM_LBUTTONDOWN, WM_KEYDOWN, WM_SYSKEYDOWN});
    ASSERT_FALSE(got.empty());
    for (const auto& m : got) {
        EXPECT_EQ(m.message, static_cast<UINT>(WM_SETCURSOR));
        // LOWORD is unsigned while HTERROR is -2, so the word is cast to a signed 16-bit value
        // first; otherwise 65534 would be compared with -2.
        EXPECT_EQ(static_cast<SHORT>(LOWORD(m.lParam)), HTERROR);
    }
    EnableWindow(top->Handle(), TRUE);
}

TEST_F(Input, TheOwnerOfAModalDialogCannotTakeTheFocusBack)
{
    // A call the owner makes late (a timer, a posted message) while its modal dialog is up:
    // the keys must still go to the dialog.
    auto owner = Make(RECT{0, 0, 300, 300});
    auto view = Make(RECT{10, 10, 200, 200}, WS_CHILD | WS_VISIBLE, owner->Handle());
    auto dialog = Make(RECT{50, 50, 150, 150}, WS_POPUP | WS_VISIBLE, owner->Handle());
    auto button = Make(RECT{10, 10, 40, 30}, WS_CHILD | WS_VISIBLE, dialog->Handle());
    SetActiveWindow(owner->Handle());
    SetFocus(view->Handle());
    // Only the owner is disabled. The view keeps its own enabled state, so the refusal below must
    // come from looking at its parent as well as at the window itself.
    EnableWindow(owner->Handle(), FALSE);
    SetActiveWindow(dialog->Handle());
    SetFocus(button->Handle());
    // A refused call returns null and has no effect at all: focus and activation both stay with
    // the dialog.
    EXPECT_EQ(SetFocus(view->Handle()), nullptr);
    EXPECT_EQ(GetFocus(), button->Handle());
    EXPECT_EQ(GetActiveWindow(), dialog->Handle());
    button->Clear();
    view->Clear();
    hvn::win::InjectKeyPress('N');
    hvn::win::PumpMessages();
    EXPECT_EQ(Only(button->Take(), {WM_KEYDOWN}).size(), 1u);
    EXPECT_TRUE(Only(view->Take(), {WM_KEYDOWN}).empty());
    // Once the dialog is gone and the owner enabled, the owner takes it as before.
    EnableWindow(owner->Handle(), TRUE);
    // Focusing the view now also brings its top-level window back as the active one, so no
    // separate SetActiveWindow is needed.
    SetFocus(view->Handle());
    EXPECT_EQ(GetFocus(), view->Handle());
    EXPECT_EQ(GetActiveWindow(), owner->Handle());
}

TEST_F(Input, KeysReachTheFocusWithStateAndCharacters)
{
    auto w = Make(RECT{0, 0, 100, 100});
    SetFocus(w->Handle());
    w->Clear();
    // The test depends on caps lock being off at the start, as one press toggles it on.
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 0);
    hvn::win::InjectKeyPress(VK_CAPITAL);
    hvn::win::InjectKey('B', true);
    MSG msg;
    int chars = 0;
    SHORT whileDown = 0;
    // Pumps by hand because GetKeyState follows the messages as they are removed from the queue:
    // the state of B has to be read right after its WM_KEYDOWN is fetched. TranslateMessage queues
    // the WM_CHAR, which a later round of the same loop picks up.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_KEYDOWN && msg.wParam == 'B')
            whileDown = GetKeyState('B');
        if (msg.message == WM_CHAR) {
            ++chars;
            EXPECT_EQ(msg.wParam, static_cast<WPARAM>(L'B')); // caps lock is on
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(chars, 1);
    EXPECT_LT(whileDown, 0);                   // high bit: down
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1); // low bit: toggled
    // B has not been released yet, so the asynchronous state must report it as held too.
    EXPECT_NE(GetAsyncKeyState('B'), 0);
    hvn::win::InjectKey('B', false);
    // Injected text arrives as WM_CHAR, one for each of the two characters here, including one
    // outside ASCII. The release of B before it must add no character.
    hvn::win::InjectText(L"\u00e9!");
    std::wstring typed;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_CHAR)
            typed.push_back(static_cast<wchar_t>(msg.wParam));
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(typed, L"\u00e9!");
    // A SHORT is negative exactly when its high bit is set, so zero or more means that the key is
    // up.
    EXPECT_GE(GetKeyState('B'), 0);
    // Toggles caps lock off again, so the test leaves it as it found it.
    hvn::win::InjectKeyPress(VK_CAPITAL);
    hvn::win::PumpMessages();
}

TEST_F(Input, DefaultProcedurePassesChildMessagesToTheParent)
{
    auto top = Make(RECT{0, 0, 100, 100});
    auto child = Make(RECT{10, 10, 50, 50}, WS_CHILD | WS_VISIBLE, top->Handle());
    SetFocus(child->Handle());
    top->Clear();
    child->Clear();
    // The button's release over the child is what leads to WM_CONTEXTMENU. The child has no
    // handler, so its default processing has to hand the messages on to top.
    hvn::win::InjectClick(VK_RBUTTON, 20, 25);
    hvn::win::InjectWheel(-WHEEL_DELTA);
    hvn::win::PumpMessages();
    const auto atChild = Only(child->Take(), {WM_RBUTTONUP, WM_CONTEXTMENU, WM_MOUSEWHEEL, WM_SETCURSOR});
    const auto atParent = Only(top->Take(), {WM_CONTEXTMENU, WM_MOUSEWHEEL, WM_SETCURSOR});
    auto count = [](const std::vector<RecordedMessage>& v, UINT m) {
        return std::count_if(v.begin(), v.end(), [m](const RecordedMessage& r) { return r.message == m; });
    };
    EXPECT_EQ(count(atChild, WM_CONTEXTMENU), 1);
    EXPECT_EQ(count(atParent, WM_CONTEXTMENU), 1);
    EXPECT_EQ(count(atParent, WM_MOUSEWHEEL), 1);
    // Compares counts instead of a fixed number: however many times the child is asked for a
    // cursor, its parent must be asked just as often.
    EXPECT_EQ(count(atParent, WM_SETCURSOR), count(atChild, WM_SETCURSOR));
    for (const auto& m : atParent)
        if (m.message == WM_CONTEXTMENU) {
            // The message keeps naming the child that was clicked when it is passed up, so the
            // parent can tell where it came from.
            EXPECT_EQ(m.wParam, reinterpret_cast<WPARAM>(child->Handle()));
            EXPECT_EQ(m.lParam, MAKELPARAM(20, 25)); // screen coordinates
        } else if (m.message == WM_MOUSEWHEEL) {
            // The wheel distance is a signed value in the high word of wParam, and the macro
            // restores the sign for a turn towards the user.
            EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(m.wParam), -WHEEL_DELTA);
        }
}

TEST_F(Input, APressOnAnyWindowButTheActiveOneAsksItFirst)
{
    auto top = Make(RECT{0, 0, 100, 100}, WS_POPUP | WS_VISIBLE, nullptr, Logging());
    auto child = Make(RECT{10, 10, 50, 50}, WS_CHILD | WS_VISIBLE, top->Handle(), Logging());
    SetActiveWindow(top->Handle());
    hvn::win::PumpMessages();
    top->Clear();
    child->Clear();
    // A child of the active window: asked, and its parent hears the question passed on.
    hvn::win::InjectClick(VK_LBUTTON, 20, 20);
    hvn::win::PumpMessages();
    const auto asked = Only(child->Take(), {WM_MOUSEACTIVATE, WM_LBUTTONDOWN});
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].message, static_cast<UINT>(WM_MOUSEACTIVATE));
    // The question carries the top-level window in wParam, although it goes to the child; lParam
    // holds the hit-test code and the button message.
    EXPECT_EQ(asked[0].wParam, reinterpret_cast<WPARAM>(top->Handle()));
    EXPECT_EQ(asked[0].lParam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    // Counts both messages together: the single one is the question passed up by the child, so a
    // WM_ACTIVATE for the already active window would make it two.
    EXPECT_EQ(Only(top->Take(), {WM_MOUSEACTIVATE, WM_ACTIVATE}).size(), 1u) << "passed on, no new activation";
    // The active window itself is not asked.
    hvn::win::InjectClick(VK_LBUTTON, 80, 80);
    hvn::win::PumpMessages();
    EXPECT_TRUE(Only(top->Take(), {WM_MOUSEACTIVATE}).empty());
}

TEST_F(Input, TheWheelTurnsTheWindowUnderThePointerElseTheFocus)
{
    auto top = Make(RECT{0, 0, 100, 100});
    auto focused = Make(RECT{0, 0, 40, 40}, WS_CHILD | WS_VISIBLE, top->Handle());
    // This window answers the wheel itself, so the message ends here and is not passed on to its
    // parent.
    auto under = Make(RECT{50, 50, 90, 90}, WS_CHILD | WS_VISIBLE, top->Handle(),
                      [](HWND, UINT m, WPARAM, LPARAM) { return m == WM_MOUSEWHEEL ? std::optional<LRESULT>(0) : std::nullopt; });
    auto other = Make(RECT{200, 0, 300, 100});
    SetActiveWindow(top->Handle());
    SetFocus(focused->Handle());
    // InjectWheel takes no position, so the pointer has to be moved first; the wheel then acts
    // where it rests.
    const auto wheelAt = [](int x, int y) {
        hvn::win::InjectMouseMove(x, y);
        hvn::win::InjectWheel(WHEEL_DELTA);
        hvn::win::PumpMessages();
    };
    const auto wheels = [](RecordingWindow& w) { return Only(w.Take(), {WM_MOUSEWHEEL}).size(); };
    struct Case {
        const char* where;
        POINT pt;
        bool disableOther;
        RecordingWindow* hears;
    };
    const Case cases[] = {
        {"a child that has no focus", {60, 60}, false, under.get()},
        {"the focused child", {20, 20}, false, focused.get()},
        // A top-level window that is not the active one turns too.
        {"another top-level", {250, 50}, false, other.get()},
        {"a disabled window: the focus", {250, 50}, true, focused.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Sets the state in both directions for each case, so no case depends on the one before
        // it.
        EnableWindow(other->Handle(), c.disableOther ? FALSE : TRUE);
        hvn::win::PumpMessages();
        // Drops what the move or the enabling of the last round left behind, so that the counts
        // below cover a single wheel turn.
        for (auto* w : {top.get(), focused.get(), under.get(), other.get()})
            w->Clear();
        wheelAt(c.pt.x, c.pt.y);
        EXPECT_EQ(wheels(*c.hears), 1u);
        // The parent top is left out on purpose: the focused child does not handle the wheel, so
        // its default processing passes the message up and top may hear it as well.
        for (auto* w : {focused.get(), under.get(), other.get()})
            if (w != c.hears)
                EXPECT_EQ(wheels(*w), 0u);
        EXPECT_EQ(GetFocus(), focused->Handle()) << "the wheel moves no focus";
    }
    EnableWindow(other->Handle(), TRUE);
}

TEST_F(Input, ClassCursorOverTheClientAndSymbolicCursors)
{
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), arrow); // shared
    EXPECT_EQ(hvn::win::CursorName(arrow), L"IDC_ARROW");
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
    // The thick frame gives the window a sizing border, which the second half of the test needs.
    auto w = Make(RECT{0, 0, 100, 100}, WS_POPUP | WS_VISIBLE | WS_THICKFRAME);
    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    // The cursor belongs to the window class, not to this one window, so the old value is kept and
    // put back before the test ends.
    const ULONG_PTR old = SetClassLongPtrW(w->Handle(), GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(wait));
    // Clears the current cursor, so that the wait cursor found below can only have been set by the
    // move.
    SetCursor(nullptr);
    hvn::win::InjectMouseMove(50, 50);
    hvn::win::PumpMessages();
    EXPECT_EQ(GetCursor(), wait);
    // At x = 1 the pointer is on the left border, where the hit test decides the cursor and the
    // class cursor no longer applies.
    hvn::win::InjectMouseMove(1, 50); // the sizing border
    hvn::win::PumpMessages();
    EXPECT_EQ(hvn::win::CursorName(GetCursor()), L"IDC_SIZEWE");
    SetClassLongPtrW(w->Handle(), GCLP_HCURSOR, static_cast<LONG_PTR>(old));
    // SetCursor returns the cursor it replaces, which must be the same shared handle that loading
    // the sizing cursor gives.
    EXPECT_EQ(SetCursor(arrow), LoadCursorW(nullptr, IDC_SIZEWE));
    EXPECT_TRUE(DestroyCursor(arrow)); // shared cursors stay
    EXPECT_EQ(hvn::win::CursorName(arrow), L"IDC_ARROW");
}

TEST_F(Input, HotKeysPostTheirMessageAndTakenOnesAreRefused)
{
    auto w = Make(RECT{0, 0, 100, 100});
    SetActiveWindow(w->Handle());
    ASSERT_TRUE(RegisterHotKey(w->Handle(), 0xC001, MOD_ALT | MOD_CONTROL, '1'));
    // A different id does not help: the pair of modifiers and key is what has to be unique.
    EXPECT_FALSE(RegisterHotKey(w->Handle(), 0xC002, MOD_ALT | MOD_CONTROL, '1'));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
    // Marks the pair as taken without any window of the test holding it; the later call with false
    // gives it back.
    hvn::win::ReserveHotKeyForTesting(MOD_ALT, '2');
    EXPECT_FALSE(RegisterHotKey(w->Handle(), 0xC003, MOD_ALT, '2'));
    hvn::win::ReserveHotKeyForTesting(MOD_ALT, '2', false);
    w->Clear();
    // The modifiers have to be down before the 1 is pressed, since the hot key is matched at that
    // press.
    hvn::win::InjectKey(VK_MENU, true);
    hvn::win::InjectKey(VK_CONTROL, true);
    hvn::win::InjectKeyPress('1');
    hvn::win::InjectKey(VK_CONTROL, false);
    hvn::win::InjectKey(VK_MENU, false);
    hvn::win::PumpMessages();
    const auto hot = Only(w->Take(), {WM_HOTKEY, WM_KEYDOWN, WM_SYSKEYDOWN});
    const auto it = std::find_if(hot.begin(), hot.end(), [](const RecordedMessage& m) { return m.message == WM_HOTKEY; });
    ASSERT_NE(it, hot.end());
    EXPECT_EQ(it->wParam, 0xC001u);
    // The low word holds the modifiers and the high word the key.
    EXPECT_EQ(it->lParam, MAKELPARAM(MOD_ALT | MOD_CONTROL, '1'));
    // The hot key swallows the press of 1. Key messages for Alt and Ctrl themselves are not ruled
    // out, which is why the check looks at wParam too.
    EXPECT_TRUE(std::none_of(hot.begin(), hot.end(), [](const RecordedMessage& m) {
        return (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) && m.wParam == '1';
    }));
    EXPECT_TRUE(UnregisterHotKey(w->Handle(), 0xC001));
    // The first call removed the registration, so a second one for the same id has nothing to
    // remove and fails.
    EXPECT_FALSE(UnregisterHotKey(w->Handle(), 0xC001));
}

TEST_F(Input, BeepsAreRecorded)
{
    // Empties the list first, so that beeps from earlier code cannot get into the exact comparison
    // below.
    hvn::win::ClearBeeps();
    MessageBeep(MB_SIMPLEBEEP);
    MessageBeep(0x10);
    EXPECT_EQ(hvn::win::Beeps(), (std::vector<UINT>{MB_SIMPLEBEEP, 0x10}));
}

} // namespace

// The system keys of a top-level window: Alt pressed and released alone and F10 enter the
// menu bar, Alt with another key does not; Alt+F4 asks the window to close.
TEST_F(Input, AltAloneEntersTheMenuBarAndAltF4AsksTheWindowToClose)
{
    // The handler captures these two by reference, so they are declared before the window and
    // outlive it.
    std::vector<WPARAM> commands;
    int closes = 0;
    auto w = Make(RECT{0, 0, 100, 100}, WS_POPUP | WS_VISIBLE, nullptr,
                  [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
                      // The system uses the low four bits of a WM_SYSCOMMAND wParam for itself, so
                      // they are masked off before the command is compared with an SC_ constant.
                      if (m == WM_SYSCOMMAND)
                          commands.push_back(wp & 0xFFF0);
                      // Answering WM_CLOSE keeps the default processing from destroying the
                      // window, which the later cases still need.
                      if (m == WM_CLOSE) {
                          ++closes;
                          return 0;
                      }
                      // WM_SYSCOMMAND is only noted and then left to default processing, which
                      // turns SC_CLOSE into WM_CLOSE. That is how the Alt+F4 case gets both a
                      // command and a close.
                      return std::nullopt;
                  });
    SetActiveWindow(w->Handle());
    SetFocus(w->Handle());
    hvn::win::PumpMessages();
    struct Case {
        std::vector<std::pair<UINT, bool>> keys;
        std::vector<WPARAM> commands;
        int closes;
    };
    const Case cases[] = {
        {{{VK_MENU, true}, {VK_MENU, false}}, {SC_KEYMENU}, 0},
        {{{VK_MENU, true}, {'Q', true}, {'Q', false}, {VK_MENU, false}}, {SC_KEYMENU}, 0}, // Alt+Q: the letter's
        {{{VK_MENU, true}, {VK_F4, true}, {VK_F4, false}, {VK_MENU, false}}, {SC_CLOSE}, 1},
        {{{VK_F10, true}, {VK_F10, false}}, {SC_KEYMENU}, 0},
        // Ctrl+Alt+1 is a hot key: its press never reaches the window, and Alt is not alone.
        {{{VK_CONTROL, true}, {VK_MENU, true}, {'1', true}, {'1', false}, {VK_MENU, false}, {VK_CONTROL, false}},
         {},
         0},
    };
    // Registered before the loop for the Ctrl+Alt+1 case. The other cases do not press this
    // combination, so it does not touch them.
    ASSERT_TRUE(RegisterHotKey(w->Handle(), 0xC010, MOD_ALT | MOD_CONTROL, '1'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.size());
        commands.clear();
        closes = 0;
        for (const auto& [key, down] : c.keys)
            hvn::win::InjectKey(key, down);
        hvn::win::PumpMessages();
        EXPECT_EQ(commands, c.commands);
        EXPECT_EQ(closes, c.closes);
    }
    UnregisterHotKey(w->Handle(), 0xC010);
}

// Alt and a letter no control of a dialog takes: a child dialog (a page of a window) leaves it
// to its top-level window's menu bar; a top-level dialog without a menu only beeps.
TEST_F(Input, AnUnclaimedAltLetterInAChildDialogReachesItsTopLevelWindow)
{
    std::vector<WPARAM> commands;
    auto top = Make(RECT{0, 0, 300, 300}, WS_POPUP | WS_VISIBLE, nullptr,
                    [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
                        // The whole wParam is stored, not the masked one, so the check below also
                        // requires the low bits to be zero.
                        if (m == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_KEYMENU)
                            commands.push_back(wp);
                        return std::nullopt;
                    });
    const struct {
        DWORD style;
        bool toTop;
    } cases[] = {{WS_CHILD | WS_VISIBLE, true}, {WS_POPUP | WS_CAPTION | WS_VISIBLE, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toTop ? "child dialog" : "top-level dialog");
        DLGTEMPLATE head{};
        head.style = c.style;
        head.cx = 80;
        head.cy = 60;
        // The header is followed by three zero words that stand for no menu, the default dialog
        // class and an empty title. With an 18-byte header that makes 9 + 3 = 12 words. The item
        // count is zero, so there is no control that could claim the letter.
        std::vector<WORD> words(sizeof head / 2 + 3, 0);
        std::memcpy(words.data(), &head, sizeof head);
        HWND dialog = CreateDialogIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(words.data()),
                                                 top->Handle(), nullptr, 0);
        ASSERT_NE(dialog, nullptr);
        // Cleared after the dialog exists, so that commands or beeps from creating it do not
        // count.
        commands.clear();
        hvn::win::ClearBeeps();
        // The message is built by hand and given straight to IsDialogMessageW, without a key press
        // or a place in the queue.
        MSG msg{dialog, WM_SYSCHAR, 'q', 0, 0, {0, 0}};
        EXPECT_TRUE(IsDialogMessageW(dialog, &msg));
        hvn::win::PumpMessages();
        EXPECT_EQ(commands, c.toTop ? std::vector<WPARAM>{SC_KEYMENU} : std::vector<WPARAM>{});
        // The two outcomes exclude each other: either the letter reaches the top-level window and
        // there is no beep, or there is a beep and no command.
        EXPECT_EQ(hvn::win::Beeps().empty(), c.toTop);
        DestroyWindow(dialog);
    }
}

// A child dialog marked as a control parent is part of its dialog's keyboard order: Tab and
// Shift+Tab go through its controls where it lies in the Z order, and the arrows through its
// groups. A child page without the mark (a wizard's or property sheet's page) keeps the order
// it had: it is stepped over, and Tab from inside it goes on after it.
TEST_F(Input, TabAndArrowsGoThroughTheControlsOfAChildMarkedAsAControlParent)
{
    // Builds an empty dialog from a bare template: the header, then zero words for menu, class and
    // title. The buttons are added by hand afterwards.
    auto make = [](DWORD style, HWND parent) {
        DLGTEMPLATE head{};
        head.style = style;
        head.cx = 100;
        head.cy = 80;
        std::vector<WORD> words(sizeof head / 2 + 3, 0);
        std::memcpy(words.data(), &head, sizeof head);
        return CreateDialogIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(words.data()), parent,
                                          nullptr, 0);
    };
    const struct {
        const char* name;
        DWORD childExStyle;
        bool childShown;
        const char* tabs;      // the focus after each Tab from "a"
        const char* backTabs;  // after each Shift+Tab from "a"
        const char* fromInner; // Tab from "1"
    } cases[] = {
        {"control parent", WS_EX_CONTROLPARENT, true, "12ba", "b21a", "2"},
        {"plain page", 0, true, "ba", "ba", "b"},
        {"hidden control parent", WS_EX_CONTROLPARENT, false, "ba", "ba", "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND dialog = make(WS_POPUP | WS_VISIBLE, nullptr);
        ASSERT_NE(dialog, nullptr);
        // Every button is a tab stop, so only the child's mark and visibility decide which ones
        // Tab can reach.
        auto button = [](HWND parent, const wchar_t* text, DWORD extra) {
            return CreateWindowExW(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | extra, 0, 0, 20, 10,
                                   parent, nullptr, nullptr, nullptr);
        };
        // The creation order a, child, b is the keyboard order the cases expect: Tab from a gives
        // 1, 2, b and a again, hence "12ba", and backwards "b21a".
        HWND a = button(dialog, L"a", WS_GROUP);
        HWND child = make(WS_CHILD | (c.childShown ? WS_VISIBLE : 0), dialog);
        ASSERT_NE(child, nullptr);
        // The mark is set after creation because the template leaves the extended style at zero,
        // and it has to be in place before the first Tab.
        SetWindowLongW(child, GWL_EXSTYLE, static_cast<LONG>(c.childExStyle));
        // WS_GROUP is on 1 but not on 2, so both form one group and the arrows go round between
        // them.
        HWND one = button(child, L"1", WS_GROUP | BS_AUTOCHECKBOX);
        HWND two = button(child, L"2", BS_AUTOCHECKBOX);
        HWND b = button(dialog, L"b", WS_GROUP);
        auto name = [&](HWND w) {
            return w == a ? 'a' : w == b ? 'b' : w == one ? '1' : w == two ? '2' : w == child ? 'c' : '?';
        };
        // Addresses the key to whatever has the focus now and returns the letter of the window
        // that has it afterwards. The message carries no shift state, so backward steps depend on
        // the key state injected separately.
        auto press = [&](WPARAM key) {
            MSG msg{GetFocus(), WM_KEYDOWN, key, 0, 0, {0, 0}};
            EXPECT_TRUE(IsDialogMessageW(dialog, &msg));
            hvn::win::PumpMessages();
            return name(GetFocus());
        };
        // Starts from a each time, so a walk does not depend on where the last one ended.
        auto walk = [&](size_t steps) {
            std::string seen;
            SetFocus(a);
            for (size_t k = 0; k < steps; ++k)
                seen += press(VK_TAB);
            return seen;
        };
        EXPECT_EQ(walk(std::strlen(c.tabs)), c.tabs);
        // The shift key goes through the queue and is pumped before the walk, because the key
        // state follows the messages taken from it.
        hvn::win::InjectKey(VK_SHIFT, true);
        hvn::win::PumpMessages();
        EXPECT_EQ(walk(std::strlen(c.backTabs)), c.backTabs);
        hvn::win::InjectKey(VK_SHIFT, false);
        hvn::win::PumpMessages();
        SetFocus(one);
        EXPECT_EQ(std::string(1, press(VK_TAB)), c.fromInner);
        // Arrows and direct lookups are tried only where the child is both marked and visible, as
        // only then do its controls take part in the dialog's order.
        if (c.childExStyle && c.childShown) {
            SetFocus(one);
            EXPECT_EQ(press(VK_DOWN), '2') << "the arrows stay in the child's group";
            EXPECT_EQ(press(VK_DOWN), '1');
            // The last argument asks for the previous item when TRUE. Starting from the child
            // itself, forward leads to its first control 1 and backward to a, which lies before
            // it.
            EXPECT_EQ(name(GetNextDlgTabItem(dialog, child, FALSE)), '1') << "from the child itself, into it";
            EXPECT_EQ(name(GetNextDlgTabItem(dialog, child, TRUE)), 'a');
            EXPECT_EQ(name(GetNextDlgTabItem(dialog, nullptr, FALSE)), 'a') << "the start focus stays";
        }
        DestroyWindow(dialog);
    }
}

// A window never rises over the windows it owns, and a press on a window that its modal
// pop-up disabled brings the pop-up forward.
TEST_F(Input, OwnedWindowsStayAboveTheirOwnerAndAPressOnADisabledOwnerActivatesItsDialog)
{
    auto owner = Make(RECT{0, 0, 300, 300});
    auto dialog = Make(RECT{50, 50, 150, 150}, WS_POPUP | WS_VISIBLE, owner->Handle());
    auto other = Make(RECT{400, 0, 500, 100});
    SetActiveWindow(other->Handle());
    hvn::win::PumpMessages();
    // Raises only the owner, while a third window is active, so the dialog has to be moved along
    // for the checks below to hold.
    SetWindowPos(owner->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(owner->Handle(), GW_HWNDPREV), dialog->Handle()) << "the dialog came along, above";
    // Nothing lies above the dialog, so the pair has also passed the other window.
    EXPECT_EQ(GetWindow(dialog->Handle(), GW_HWNDPREV), nullptr);

    // The modal pop-up was active, then another program's window took over.
    SetActiveWindow(dialog->Handle());
    // The owner is disabled after the dialog became active, and then the other window takes the
    // activation away, so neither of the pair is active when the press comes.
    EnableWindow(owner->Handle(), FALSE);
    SetActiveWindow(other->Handle());
    hvn::win::PumpMessages();
    // The point (250, 250) is inside the owner but outside the dialog, which ends at 150, so the
    // press hits the disabled window and not the one expected to come forward.
    hvn::win::InjectMouseButton(VK_LBUTTON, true, 250, 250);
    hvn::win::InjectMouseButton(VK_LBUTTON, false, 250, 250);
    hvn::win::PumpMessages();
    EXPECT_EQ(GetActiveWindow(), dialog->Handle());
    EnableWindow(owner->Handle(), TRUE);
}
