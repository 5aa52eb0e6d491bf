// The window system on a real X server: what the program draws shows on the screen, X
// input arrives as the window messages, the window manager's requests reach the window
// procedure, OpenGL shows, and the clipboard is shared with another X client.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "XServer.h"
#include "platform/gl/Wgl.h"
#include "platform/tests/ResourceModule.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/shell/Clipboard.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/system/Threads.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/RecordingWindow.h"

using hvn::win::RecordedMessage;
using hvn::win::RecordingWindow;
using x11_test::Observer;
using x11_test::PumpUntil;
using x11_test::ScreenPixel;

namespace {

// COLORREF keeps red in its low byte, so RGB(200, 30, 40) is 0x281EC8, while the screen pixels
// these tests read have red on top: 200, 30, 40 is 0xC8, 0x1E, 0x28, hence 0xC81E28. The two
// constants have to change together.
constexpr COLORREF kRed = RGB(200, 30, 40);
constexpr unsigned long kRedPixel = 0xC81E28;

// A top-level window whose client area paints itself in one colour.
struct PaintedWindow {
    // The rectangle is the whole window in screen coordinates, frame included; the client area
    // inside it can be smaller, so the tests ask for its origin and size instead of working them
    // out from these numbers.
    explicit PaintedWindow(COLORREF colour, RECT rect = RECT{100, 80, 420, 300}, DWORD style = WS_OVERLAPPEDWINDOW,
                           bool doubleClicks = false)
        : window(Options(colour, rect, style, doubleClicks))
    {
    }

    // Static and separate from the constructor, so that a test can take the same painting handler,
    // change a field such as the parent, and build a plain RecordingWindow from it. WS_VISIBLE is
    // added to whatever style is passed.
    static RecordingWindow::Options Options(COLORREF colour, RECT rect, DWORD style, bool doubleClicks)
    {
        RecordingWindow::Options o;
        o.style = style | WS_VISIBLE;
        o.rect = rect;
        o.doubleClicks = doubleClicks;
        // The colour is captured by value because the handler outlives this call. An empty
        // optional means the handler has no answer of its own; WM_PAINT is the one message it
        // answers.
        o.handler = [colour](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message != WM_PAINT)
                return std::nullopt;
            PAINTSTRUCT ps;
            // BeginPaint takes the update region away as it hands out the DC. Painting without the
            // BeginPaint and EndPaint pair would leave the region invalid, and WM_PAINT would keep
            // coming.
            HDC dc = BeginPaint(hwnd, &ps);
            RECT client;
            GetClientRect(hwnd, &client);
            HBRUSH brush = CreateSolidBrush(colour);
            FillRect(dc, &client, brush);
            DeleteObject(brush);
            EndPaint(hwnd, &ps);
            return 0;
        };
        return o;
    }

    HWND Handle() const { return window.Handle(); }
    ::Window Xid() const { return ::Window(hvn::win::DisplayWindowOf(Handle())); }
    // Client (0, 0) in screen coordinates. The tests add client offsets to it both to aim fake X
    // input and to read pixels, so it must be asked again after a window has moved.
    POINT ClientOrigin() const
    {
        POINT p{0, 0};
        ClientToScreen(Handle(), &p);
        return p;
    }
    // Mapped on the server and showing its colour.
    bool Showing(unsigned long pixel) const
    {
        // The order of the tests matters: without an X window there is nothing to ask the server
        // about, and a pixel read before the window is viewable would belong to whatever lies
        // there instead. IsViewable also requires the window's ancestors to be mapped.
        XWindowAttributes a{};
        if (!Xid() || !XGetWindowAttributes(Observer(), Xid(), &a) || a.map_state != IsViewable)
            return false;
        const POINT o = ClientOrigin();
        return ScreenPixel(o.x + 2, o.y + 2) == pixel;
    }
    // Works on a copy of the record and keeps its order, so [0] is the oldest message of that kind
    // and back() the newest. The result is a snapshot: a wait has to call this again on each try.
    std::vector<RecordedMessage> Of(UINT message) const
    {
        std::vector<RecordedMessage> all = window.Messages(), out;
        std::copy_if(all.begin(), all.end(), std::back_inserter(out),
                     [&](const RecordedMessage& m) { return m.message == message; });
        return out;
    }

    RecordingWindow window;
};

// Tests act on the server through Observer()'s connection, then wait in PumpUntil until the
// program's side has taken the events in. Nothing sent here shows in a window's record before
// messages are pumped.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without a
        // server or an observer connection.
        ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
        ASSERT_NE(Observer(), nullptr);
        // Key, button and capture state belongs to the process, not to a window, so what one test
        // leaves behind would otherwise reach the next.
        hvn::win::ResetInputState();
    }

    // Takes screen coordinates and X button numbers. The motion comes first because a fake button
    // event carries no position: it happens wherever the pointer is. The flush sends the requests,
    // but the call returns before their messages arrive.
    static void Click(int button, int x, int y)
    {
        Display* d = Observer();
        XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(d, unsigned(button), True, CurrentTime);
        XTestFakeButtonEvent(d, unsigned(button), False, CurrentTime);
        XFlush(d);
    }

    // A key symbol is turned into its key code, and upper and lower case share one code. XK_b
    // alone therefore types "b"; a capital needs the shift key held around the press, which adds a
    // key-down and a key-up of its own.
    static void Type(KeySym sym, bool shift = false)
    {
        Display* d = Observer();
        const KeyCode shiftCode = XKeysymToKeycode(d, XK_Shift_L);
        if (shift)
            XTestFakeKeyEvent(d, shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), True, CurrentTime);
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), False, CurrentTime);
        if (shift)
            XTestFakeKeyEvent(d, shiftCode, False, CurrentTime);
        XFlush(d);
    }
};

TEST_F(DisplayTest, PaintedClientAreaShowsWithItsChildrenComposedIn)
{
    PaintedWindow top(kRed);
    // A child of its own colour, partly outside its parent: only the inside shows.
    RecordingWindow::Options o = PaintedWindow::Options(RGB(20, 160, 60), RECT{250, 30, 400, 90}, WS_CHILD, false);
    // The rectangle now counts from the parent's client area. That area is at most 320 wide (420 -
    // 100), so a child reaching from 250 to 400 is cut at the parent's right edge.
    o.parent = top.Handle();
    RecordingWindow child(o);
    ASSERT_TRUE(PumpUntil([&] { return top.Showing(kRedPixel); }));
    const POINT c = top.ClientOrigin();
    RECT client;
    GetClientRect(top.Handle(), &client);
    // Client (260, 40) is 10 pixels inside the child on both axes, and RGB(20, 160, 60) reads back
    // as 0x14A03C. This is a wait because the child may reach the screen later than its parent.
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(c.x + 260, c.y + 40) == 0x14A03C; }));
    EXPECT_EQ(ScreenPixel(c.x, c.y), kRedPixel);
    // A RECT's right and bottom lie one past the area, so the last pixel is at right - 1, bottom -
    // 1. Together with x = 249 below, one short of the child's left edge at 250, this checks the
    // borders to the pixel.
    EXPECT_EQ(ScreenPixel(c.x + client.right - 1, c.y + client.bottom - 1), kRedPixel);
    EXPECT_EQ(ScreenPixel(c.x + 249, c.y + 40), kRedPixel);
    // Outside the client area the server's black background.
    EXPECT_EQ(ScreenPixel(c.x - 1, c.y + 10), 0u);
    EXPECT_EQ(ScreenPixel(c.x + client.right, c.y + 10), 0u);
    // The client area is the X window, at the model's place.
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(Observer(), top.Xid(), &a));
    // A client rectangle starts at (0, 0), so its right and bottom are the width and height to
    // compare with.
    EXPECT_EQ(a.width, client.right);
    EXPECT_EQ(a.height, client.bottom);
}

TEST_F(DisplayTest, TitleOwnerAndVisibilityReachTheServer)
{
    PaintedWindow owner(kRed);
    PaintedWindow owned(RGB(0, 0, 200), RECT{500, 100, 700, 260}, WS_POPUP | WS_CAPTION | WS_SYSMENU);
    // On a top-level window GWLP_HWNDPARENT sets the owner, not a parent: the window stays
    // top-level. The transient-for hint checked further down is how that relation appears on the
    // server.
    SetWindowLongPtrW(owned.Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner.Handle()));
    SetWindowTextW(owned.Handle(), L"Grüße \u2713");
    ASSERT_TRUE(PumpUntil([&] { return owned.Showing(0x0000C8); }));
    Display* d = Observer();
    const Atom name = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // The length, 256, counts 32-bit units, so up to 1024 bytes of title come back. For text in
    // 8-bit format the returned count is in bytes, which is why it can serve as the string's
    // length.
    ASSERT_EQ(XGetWindowProperty(d, owned.Xid(), name, 0, 256, False, AnyPropertyType, &type, &format, &count,
                                 &after, &data),
              Success);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), hvn::win::WideToUtf8(L"Grüße \u2713"));
    XFree(data);

    // Its icons reach the window manager, the big one first, each as width, height, pixels.
    HICON big = LoadIconW(nullptr, IDI_QUESTION), little = LoadIconW(nullptr, IDI_ERROR);
    // In WM_SETICON a wParam of 1 sets the big icon and 0 the small one.
    SendMessageW(owned.Handle(), WM_SETICON, 1, LPARAM(big));
    SendMessageW(owned.Handle(), WM_SETICON, 0, LPARAM(little));
    const Atom icon = XInternAtom(d, "_NET_WM_ICON", False);
    std::vector<unsigned long> values;
    ASSERT_TRUE(PumpUntil([&] {
        // Cleared on each try: the pointer of an earlier try has been freed, and the null test has
        // to speak of this one.
        data = nullptr;
        if (XGetWindowProperty(d, owned.Xid(), icon, 0, 1 << 16, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) != Success || !data)
            return false;
        // Xlib hands over 32-bit items as an array of C long, whatever the size of long. Where
        // long has 64 bits, reading the data as uint32_t would go wrong, so the values are kept as
        // longs and narrowed when compared.
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + count);
        XFree(data);
        // Each icon takes two sizes and 32 * 32 pixels, 1026 values. With one icon set the
        // property is shorter than the 2052 expected, so the wait lasts until both are there.
        return values.size() == 2 * (2 + 32 * 32);
    }));
    std::vector<uint32_t> pixels;
    int cx = 0, cy = 0;
    // The big icon starts at 0 and the small one at 1026. The middle pixel, row 16 and column 16,
    // is 16 * 32 + 16 = 528 pixels in, thus value 530 of the first icon and value 1556 of the
    // whole array.
    for (auto [at, shown] : {std::pair{size_t(0), big}, std::pair{size_t(2 + 32 * 32), little}}) {
        ASSERT_TRUE(hvn::win::IconPixels(shown, cx, cy, pixels));
        EXPECT_EQ(values[at], 32u);
        EXPECT_EQ(values[at + 1], 32u);
        EXPECT_EQ(uint32_t(values[at + 2 + 16 * 32 + 16]), pixels[16 * 32 + 16]); // the disc's middle
    }
    // The two pictures must differ at that point, or the checks above would also pass with the
    // icons in the wrong order.
    EXPECT_NE(values[2 + 16 * 32 + 16], values[2 + 32 * 32 + 2 + 16 * 32 + 16]);
    ::Window transientFor = 0;
    ASSERT_TRUE(XGetTransientForHint(d, owned.Xid(), &transientFor));
    EXPECT_EQ(transientFor, owner.Xid());

    ShowWindow(owned.Handle(), SW_HIDE);
    XWindowAttributes a{};
    EXPECT_TRUE(PumpUntil([&] { return XGetWindowAttributes(d, owned.Xid(), &a) && a.map_state == IsUnmapped; }));

    // A shown pop-up that SetParent puts into a window (a tool page into its tab) is drawn
    // inside that window only: it leaves the screen as a window of its own, and comes back
    // when it is taken out again.
    ShowWindow(owned.Handle(), SW_SHOWNA);
    ASSERT_TRUE(PumpUntil([&] { return owned.Showing(0x0000C8); }));
    SetParent(owned.Handle(), owner.Handle());
    EXPECT_TRUE(PumpUntil([&] { return XGetWindowAttributes(d, owned.Xid(), &a) && a.map_state == IsUnmapped; }));
    // The window counts as visible although its X window is unmapped: visibility here is the
    // model's style along the parent chain, and the map state follows from whether the window
    // stands on the screen by itself.
    EXPECT_TRUE(IsWindowVisible(owned.Handle()));
    SetParent(owned.Handle(), nullptr);
    EXPECT_TRUE(PumpUntil([&] { return XGetWindowAttributes(d, owned.Xid(), &a) && a.map_state == IsViewable; }));
}

TEST_F(DisplayTest, ExposureIsServedFromThePictureWithoutPainting)
{
    PaintedWindow top(kRed);
    ASSERT_TRUE(PumpUntil([&] { return top.Showing(kRedPixel); }));
    // From here the record holds only what the exposure causes, which lets the last check demand
    // that no WM_PAINT came at all.
    top.window.Clear();
    // Another client's window covers ours and goes again.
    Display* d = Observer();
    const POINT c = top.ClientOrigin();
    XSetWindowAttributes a{};
    // Override-redirect keeps a window manager from placing or framing the cover, so it lies
    // exactly over the client area's corner.
    a.override_redirect = True;
    a.background_pixel = WhitePixel(d, DefaultScreen(d));
    ::Window cover = XCreateWindow(d, DefaultRootWindow(d), c.x, c.y, 100, 100, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(d, cover);
    XSync(d, False);
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(c.x + 10, c.y + 10) == 0xFFFFFF; }));
    XDestroyWindow(d, cover);
    XSync(d, False);
    // The server does not have to keep covered contents, so red coming back means the program
    // answered the exposure. The wait also has to come before the WM_PAINT check, as it is what
    // gives the exposure time to be handled.
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(c.x + 10, c.y + 10) == kRedPixel; }));
    EXPECT_TRUE(top.Of(WM_PAINT).empty());
}

// A child that asks for a repaint while it paints waits for the pump's end; a timer whose
// handler is slower than its period keeps that pump going. The rest of the window still
// shows meanwhile, and the child's later paint shows too.
TEST_F(DisplayTest, APaintHeldBackByABusyPumpKeepsNeitherItsWindowNorItsNextPaintOffTheScreen)
{
    PaintedWindow top(kRed);
    ASSERT_TRUE(PumpUntil([&] { return top.Showing(kRedPixel); }));
    // Counts the child's paints. The handler holds a reference to it, so it has to be declared
    // before the child and outlive it.
    int paints = 0;
    RecordingWindow::Options o;
    o.style = WS_CHILD | WS_VISIBLE;
    o.parent = top.Handle();
    o.rect = RECT{20, 20, 120, 120};
    o.handler = [&paints](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        // Blue first, with a new request while painting; green from the second paint on.
        HBRUSH brush = CreateSolidBrush(paints == 0 ? RGB(30, 40, 200) : RGB(20, 160, 60));
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        // The request comes between BeginPaint, which emptied the update region, and EndPaint, so
        // it leaves a new region behind and a second WM_PAINT falls due. Made before BeginPaint,
        // it would be swallowed by the paint in progress.
        if (paints++ == 0)
            InvalidateRect(hwnd, nullptr, FALSE);
        EndPaint(hwnd, &ps);
        return 0;
    };
    const POINT c = top.ClientOrigin();
    // State shared between the test and the timer's handler. It is static because SetTimer takes a
    // plain function pointer: a lambda passed as one can't capture, but it can reach a static.
    struct Busy {
        POINT at;
        bool inPump = false;
        bool seen = false; // the child shown while the first pump still ran
        std::chrono::steady_clock::time_point until;
    } static busy;
    // The probe at (70, 70) is the middle of the child, which spans 20 to 120 both ways. The
    // three-second limit ends the timer, and with it the pump, even if the child does not show.
    busy = Busy{POINT{c.x + 70, c.y + 70}, false, false, std::chrono::steady_clock::now() + std::chrono::seconds(3)};
    SetTimer(top.Handle(), 7, USER_TIMER_MINIMUM, [](HWND hwnd, UINT, UINT_PTR, DWORD) {
        // The handler takes twice the timer's period, so the timer is due again by the time it
        // returns and the pump keeps finding work.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * USER_TIMER_MINIMUM));
        const unsigned long shown = ScreenPixel(int(busy.at.x), int(busy.at.y));
        // Either colour counts, blue 0x1E28C8 from the first paint or green 0x14A03C from a later
        // one, but just while inPump is set: a sighting outside the pump under test would prove
        // nothing. Once true, seen stays true.
        busy.seen = busy.seen || (busy.inPump && (shown == 0x1E28C8 || shown == 0x14A03C));
        // Stopping the timer is what lets PumpMessages run out of messages and return.
        if (busy.seen || std::chrono::steady_clock::now() > busy.until)
            KillTimer(hwnd, 7);
    });
    RecordingWindow child(o);
    // The timer is due when the pump starts, and again after each of its turns.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * USER_TIMER_MINIMUM));
    busy.inPump = true;
    hvn::win::PumpMessages();
    busy.inPump = false;
    EXPECT_TRUE(busy.seen) << "the busy pump kept the window off the screen";
    // Green is drawn from the second paint on, so seeing it shows that the paint requested during
    // the first one was carried out and reached the screen.
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(int(busy.at.x), int(busy.at.y)) == 0x14A03C; }))
        << "the held-back paint did not show";
    // Covers the case that the handler did not stop the timer itself; if it did, there is nothing
    // left to kill.
    KillTimer(top.Handle(), 7);
}

TEST_F(DisplayTest, PointerEventsBecomeMouseMessagesAtClientPoints)
{
    PaintedWindow top(kRed);
    ASSERT_TRUE(PumpUntil([&] { return top.Showing(kRedPixel); }));
    const POINT c = top.ClientOrigin();
    // X numbers the buttons left, middle, right as 1, 2, 3. The flag is the bit expected in wParam
    // while that button is down.
    struct Case {
        int button;
        UINT down, up;
        WPARAM flag;
    } cases[] = {{1, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
                 {2, WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON},
                 {3, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.button);
        top.window.Clear();
        Click(k.button, c.x + 37, c.y + 21);
        // Waiting for the release is enough for both checks: the press was sent first, so its
        // message is already in the record.
        ASSERT_TRUE(PumpUntil([&] { return !top.Of(k.up).empty(); }));
        const auto downs = top.Of(k.down);
        ASSERT_EQ(downs.size(), 1u);
        EXPECT_EQ(downs[0].lParam, MAKELPARAM(37, 21));
        // The wParam of a mouse message tells the buttons held after the event. A press thus
        // carries its own button's flag and no other, and the matching release no longer has it.
        EXPECT_EQ(downs[0].wParam & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON), k.flag);
        EXPECT_EQ(top.Of(k.up)[0].lParam, MAKELPARAM(37, 21));
        EXPECT_EQ(top.Of(k.up)[0].wParam & k.flag, 0u);
    }
    // Moves, and a wheel notch each way: WHEEL_DELTA with screen coordinates.
    top.window.Clear();
    XTestFakeMotionEvent(Observer(), -1, c.x + 50, c.y + 60, CurrentTime);
    // X has no wheel event: a notch is a press and release of button 4 (away from the user) or
    // button 5 (towards the user).
    XTestFakeButtonEvent(Observer(), 4, True, CurrentTime);
    XTestFakeButtonEvent(Observer(), 4, False, CurrentTime);
    XTestFakeButtonEvent(Observer(), 5, True, CurrentTime);
    XTestFakeButtonEvent(Observer(), 5, False, CurrentTime);
    XFlush(Observer());
    // In Win32 the wheel goes to the window with the keyboard focus, not to the one under the
    // pointer, so the focus is given before the wait that pumps the events.
    SetFocus(top.Handle());
    ASSERT_TRUE(PumpUntil([&] { return top.Of(WM_MOUSEWHEEL).size() == 2; }));
    const auto moves = top.Of(WM_MOUSEMOVE);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().lParam, MAKELPARAM(50, 60));
    const auto wheels = top.Of(WM_MOUSEWHEEL);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), WHEEL_DELTA);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[1].wParam), -WHEEL_DELTA);
    // The wheel message is the exception among the mouse messages here: its point is in screen
    // coordinates, whereas the move above is checked against client (50, 60).
    EXPECT_EQ(wheels[0].lParam, MAKELPARAM(c.x + 50, c.y + 60));
    POINT at;
    GetCursorPos(&at);
    EXPECT_EQ(at.x, c.x + 50);
    EXPECT_EQ(at.y, c.y + 60);
}

TEST_F(DisplayTest, QuickClicksMakeADoubleClick)
{
    // The last argument asks for double clicks: a window class gets them only if it opts in, and
    // otherwise the second press would be one more WM_LBUTTONDOWN.
    PaintedWindow top(kRed, RECT{100, 80, 420, 300}, WS_OVERLAPPEDWINDOW, true);
    ASSERT_TRUE(PumpUntil([&] { return top.Showing(kRedPixel); }));
    const POINT c = top.ClientOrigin();
    Click(1, c.x + 10, c.y + 10);
    Click(1, c.x + 11, c.y + 10);
    ASSERT_TRUE(PumpUntil([&] { return top.Of(WM_LBUTTONUP).size() == 2; }));
    // The sequence is down, up, double click, up: the second press replaces its WM_LBUTTONDOWN
    // instead of adding to it, so two clicks give one down and two ups. One pixel between the
    // presses is still near enough.
    EXPECT_EQ(top.Of(WM_LBUTTONDOWN).size(), 1u);
    ASSERT_EQ(top.Of(WM_LBUTTONDBLCLK).size(), 1u);
    EXPECT_EQ(top.Of(WM_LBUTTONDBLCLK)[0].lParam, MAKELPARAM(11, 10));
}

TEST_F(DisplayTest, CaptureKeepsTheMouseComingOutsideTheWindow)
{
    PaintedWindow top(kRed);
    ASSERT_TRUE(PumpUntil([&] { return top.Showing(kRedPixel); }));
    const POINT c = top.ClientOrigin();
    SetCapture(top.Handle());
    XTestFakeMotionEvent(Observer(), -1, c.x - 40, c.y + 500, CurrentTime);
    XFlush(Observer());
    // The point lies left of and below the client area. MAKELPARAM keeps 16 bits of each part, so
    // -40 is stored as 0xFFD8, and a handler must read the halves as signed numbers to get it
    // back.
    const LPARAM outside = MAKELPARAM(-40, 500);
    EXPECT_TRUE(PumpUntil([&] {
        const auto moves = top.Of(WM_MOUSEMOVE);
        return !moves.empty() && moves.back().lParam == outside;
    }));
    ReleaseCapture();
}

// A button that holds the capture while hovered (to see the pointer leave it) does not take
// a click from a dialog shown over it, whether the dialog took the activation or its owner
// kept it: the capture hears the pointer only over what of the button is in sight, and the
// press on the dialog ends the hover.
TEST_F(DisplayTest, AHoveredButtonsCaptureYieldsToADialogShownOverIt)
{
    for (const bool activate : {true, false}) {
        SCOPED_TRACE(activate ? "the dialog active" : "its owner active");
        PaintedWindow owner(kRed);
        SetActiveWindow(owner.Handle());
        ASSERT_TRUE(PumpUntil([&] { return owner.Showing(kRedPixel); }));
        RecordingWindow::Options o;
        o.style = WS_CHILD | WS_VISIBLE;
        o.parent = owner.Handle();
        o.rect = RECT{10, 10, 210, 110};
        RecordingWindow button(o);
        // The button is a bare RecordingWindow without PaintedWindow's filter, so its messages of
        // one kind are counted here.
        auto heard = [&](UINT message) {
            const auto all = button.Messages();
            return std::count_if(all.begin(), all.end(), [&](const RecordedMessage& m) { return m.message == message; });
        };
        const POINT c = owner.ClientOrigin();
        XTestFakeMotionEvent(Observer(), -1, c.x + 150, c.y + 60, CurrentTime);
        XFlush(Observer());
        // The button has to have seen the pointer before it takes the capture, as a hovered button
        // would; the dialog is then put under a pointer that is already there.
        ASSERT_TRUE(PumpUntil([&] { return heard(WM_MOUSEMOVE) > 0; }));
        SetCapture(button.Handle());
        // The dialog covers the button's right half, the pointer with it.
        PaintedWindow dialog(RGB(0, 0, 200), RECT{c.x + 110, c.y, c.x + 330, c.y + 180}, WS_POPUP | WS_CAPTION);
        SetWindowLongPtrW(dialog.Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner.Handle()));
        // Decides which of the two windows is active while the dialog lies on top. The check after
        // the wait makes sure that showing the dialog has not changed it.
        SetActiveWindow(activate ? dialog.Handle() : owner.Handle());
        ASSERT_TRUE(PumpUntil([&] { return dialog.Showing(0x0000C8); }));
        ASSERT_EQ(GetActiveWindow(), activate ? dialog.Handle() : owner.Handle());
        const POINT d = dialog.ClientOrigin();
        // The press must land in the dialog's client area, not on its caption. Normally the hover
        // height, 60 below the owner's origin, will do; if the dialog's frame reaches further
        // down, the point moves to 5 below its client origin.
        const POINT at{c.x + 150, std::max(c.y + 60, d.y + 5)};
        button.Clear();
        Click(1, at.x, at.y);
        ASSERT_TRUE(PumpUntil([&] { return !dialog.Of(WM_LBUTTONUP).empty(); }));
        EXPECT_EQ(heard(WM_LBUTTONDOWN) + heard(WM_LBUTTONUP), 0);
        ASSERT_EQ(dialog.Of(WM_LBUTTONDOWN).size(), 1u);
        EXPECT_EQ(dialog.Of(WM_LBUTTONDOWN)[0].lParam, MAKELPARAM(at.x - d.x, at.y - d.y));
        // Nobody has called ReleaseCapture at this point, so the capture was ended by the press on
        // the dialog itself.
        EXPECT_EQ(GetCapture(), nullptr);
        // Lets the second turn start without a capture even if the check above failed, as EXPECT
        // does not end the test.
        ReleaseCapture();
    }
}

// The keyboard going to another program deactivates this one: a drag's capture ends and
// its owner is told, as the release it waits for would go to the other program. Within the
// program the capture stays.
TEST_F(DisplayTest, CaptureEndsWhenTheKeyboardGoesToAnotherProgram)
{
    PaintedWindow top(kRed);
    ASSERT_TRUE(PumpUntil([&] { return top.Showing(kRedPixel); }));
    // The X server refuses the focus to a window that is not viewable, so each focus change here
    // comes after a wait until the window shows.
    XSetInputFocus(Observer(), top.Xid(), RevertToParent, CurrentTime);
    XFlush(Observer());
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == top.Handle(); }));
    SetCapture(top.Handle());
    // Another window of this program taking the keyboard leaves the capture where it is.
    PaintedWindow second(kRed, RECT{450, 80, 600, 200});
    ASSERT_TRUE(PumpUntil([&] { return second.Showing(kRedPixel); }));
    XSetInputFocus(Observer(), second.Xid(), RevertToParent, CurrentTime);
    XFlush(Observer());
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == second.Handle(); }));
    // The activation has moved to the second window, yet the capture is still with the first, and
    // it has not been told of any change.
    EXPECT_EQ(GetCapture(), top.Handle());
    EXPECT_TRUE(top.Of(WM_CAPTURECHANGED).empty());
    top.window.Clear();
    // With PointerRoot no single window holds the focus any longer, which to this program looks
    // like the keyboard going to somebody else.
    XSetInputFocus(Observer(), PointerRoot, RevertToNone, CurrentTime);
    XFlush(Observer());
    EXPECT_TRUE(PumpUntil([&] { return !top.Of(WM_CAPTURECHANGED).empty(); }));
    EXPECT_EQ(GetCapture(), nullptr);
    ReleaseCapture();
}

TEST_F(DisplayTest, TypedKeysArriveAsKeysAndCharactersInOrder)
{
    PaintedWindow top(kRed);
    ASSERT_TRUE(PumpUntil([&] { return top.Showing(kRedPixel); }));
    // Without a window manager the keyboard follows the pointer unless focus is given.
    XSetInputFocus(Observer(), top.Xid(), RevertToParent, CurrentTime);
    XFlush(Observer());
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == top.Handle(); }));
    top.window.Clear();
    Type(XK_a);
    Type(XK_b, true);
    Type(XK_1);
    Type(XK_space);
    Type(XK_Left);
    Type(XK_Return);
    // Six keys give five characters, as the arrow has none, and seven key-ups, as the shift around
    // "b" counts too. Waiting for both totals makes sure the lists compared below are complete.
    ASSERT_TRUE(PumpUntil([&] { return top.Of(WM_CHAR).size() >= 5 && top.Of(WM_KEYUP).size() >= 7; }));
    std::wstring typed;
    for (const auto& m : top.Of(WM_CHAR))
        typed.push_back(wchar_t(m.wParam));
    EXPECT_EQ(typed, L"aB1 \r");
    std::vector<WPARAM> keys;
    for (const auto& m : top.Of(WM_KEYDOWN))
        keys.push_back(m.wParam);
    // Virtual keys name the key, not the character: "a" arrives as 'A' whether or not shift is
    // held, and the shift is a key-down of its own just before 'B'.
    EXPECT_EQ(keys, (std::vector<WPARAM>{'A', VK_SHIFT, 'B', '1', VK_SPACE, VK_LEFT, VK_RETURN}));
    // The arrow is an extended key and the scan codes are the PC's.
    EXPECT_NE(top.Of(WM_KEYDOWN)[5].lParam & (1 << 24), 0);
    EXPECT_EQ((top.Of(WM_KEYDOWN)[0].lParam >> 16) & 0xFF, 0x1E);
    // The modifiers as of the last message taken, and now.
    Display* d = Observer();
    const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
    XTestFakeKeyEvent(d, shift, True, CurrentTime);
    XFlush(d);
    // The record was not cleared, so this shift is the eighth key-down after the seven above; the
    // same holds for the eighth key-up further on.
    ASSERT_TRUE(PumpUntil([&] { return top.Of(WM_KEYDOWN).size() == 8; }));
    // The top bit of the 16-bit result means "down", so a held key reads as negative. The left
    // shift was pressed: the general and the left code must show it, the right one must not.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState(VK_LSHIFT), 0);
    EXPECT_GE(GetKeyState(VK_RSHIFT), 0);
    EXPECT_NE(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
    XTestFakeKeyEvent(d, shift, False, CurrentTime);
    XFlush(d);
    ASSERT_TRUE(PumpUntil([&] { return top.Of(WM_KEYUP).size() == 8; }));
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    // The whole value has to be zero, both the "down" bit and the low bit.
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
    // The focus going elsewhere deactivates the window.
    XSetInputFocus(Observer(), PointerRoot, RevertToNone, CurrentTime);
    XFlush(Observer());
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == nullptr; }));
}

TEST_F(DisplayTest, DeadKeysComposeThroughTheInputMethod)
{
    PaintedWindow top(kRed);
    ASSERT_TRUE(PumpUntil([&] { return top.Showing(kRedPixel); }));
    // This request is still buffered here; the keyboard-mapping queries that follow wait for a
    // reply and so send it along.
    XSetInputFocus(Observer(), top.Xid(), RevertToParent, CurrentTime);
    // A key of a layout with dead keys: on a spare key code of the server.
    Display* d = Observer();
    int low = 0, high = 0;
    XDisplayKeycodes(d, &low, &high);
    KeyCode spare = 0;
    // Looks from the highest key code down for a key without a symbol, so no key in use is
    // changed. The counter is an int, as KeyCode is unsigned and would wrap if the range reached
    // down to 0.
    for (int code = high; code >= low && !spare; --code) {
        int per = 0;
        KeySym* syms = XGetKeyboardMapping(d, KeyCode(code), 1, &per);
        if (syms && per > 0 && syms[0] == NoSymbol)
            spare = KeyCode(code);
        XFree(syms);
    }
    ASSERT_NE(spare, 0);
    KeySym dead = XK_dead_acute;
    // The mapping belongs to the whole server, not to this window, which is why the key gets
    // NoSymbol back at the end.
    XChangeKeyboardMapping(d, spare, 1, &dead, 1);
    // The new mapping must be in force before the key is pressed, or the press would have no
    // symbol.
    XSync(d, False);
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == top.Handle(); }));
    top.window.Clear();
    XTestFakeKeyEvent(d, spare, True, CurrentTime);
    XTestFakeKeyEvent(d, spare, False, CurrentTime);
    Type(XK_e);
    Type(XK_x);
    ASSERT_TRUE(PumpUntil([&] { return top.Of(WM_CHAR).size() >= 2; }));
    std::wstring typed;
    for (const auto& m : top.Of(WM_CHAR))
        typed.push_back(wchar_t(m.wParam));
    // Three keys, two characters: the dead key gives none by itself, the "e" after it comes out as
    // one accented letter, and "x" shows that the composing ended there.
    EXPECT_EQ(typed, L"\u00e9x");
    KeySym none = NoSymbol;
    XChangeKeyboardMapping(d, spare, 1, &none, 1);
    XSync(d, False);
}

TEST_F(DisplayTest, WindowManagerResizeRepaintsAndCloseButtonCloses)
{
    PaintedWindow top(kRed);
    ASSERT_TRUE(PumpUntil([&] { return top.Showing(kRedPixel); }));
    top.window.Clear();
    Display* d = Observer();
    // As a window manager would: a new size of the X window.
    XResizeWindow(d, top.Xid(), 500, 350);
    XFlush(d);
    // The X window is the client area alone, so 500 by 350 must arrive unchanged as the client
    // size in WM_SIZE, with no frame taken off. The last size counts, as there may be others
    // before it.
    ASSERT_TRUE(PumpUntil([&] {
        const auto sizes = top.Of(WM_SIZE);
        return !sizes.empty() && sizes.back().lParam == MAKELPARAM(500, 350) && !top.Of(WM_PAINT).empty();
    }));
    EXPECT_FALSE(top.Of(WM_WINDOWPOSCHANGED).empty());
    RECT client;
    GetClientRect(top.Handle(), &client);
    EXPECT_EQ(client.right, 500);
    EXPECT_EQ(client.bottom, 350);
    const POINT c = top.ClientOrigin();
    // The point (495, 345) lies outside the old client area, at most 320 by 220, so red there can
    // come only from painting at the new size.
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(c.x + 495, c.y + 345) == kRedPixel; }));

    // The window manager's close button.
    XEvent e{};
    // The close button is a request, not an order: the manager sends WM_PROTOCOLS with
    // WM_DELETE_WINDOW, and the program decides. It becomes WM_CLOSE here, and the window is
    // destroyed by the handling of that message.
    e.xclient.type = ClientMessage;
    e.xclient.window = top.Xid();
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, so it reaches the program although another connection sent it.
    XSendEvent(d, top.Xid(), False, NoEventMask, &e);
    XFlush(d);
    // Taken before the pump runs, so the wait asks about this very window after it has been
    // destroyed.
    HWND hwnd = top.Handle();
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }));
    EXPECT_EQ(top.Of(WM_CLOSE).size(), 1u);
}

TEST_F(DisplayTest, WindowManagerStatesReachTheModel)
{
    PaintedWindow top(kRed);
    ASSERT_TRUE(PumpUntil([&] { return top.Showing(kRedPixel); }));
    Display* d = Observer();
    // As a window manager says it: the ICCCM state and the extended window-manager state.
    const Atom wmState = XInternAtom(d, "WM_STATE", False), netState = XInternAtom(d, "_NET_WM_STATE", False);
    const Atom vert = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    const Atom horz = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    auto setState = [&](long state) {
        // WM_STATE holds two values, the state and an icon window, here none. Xlib expects 32-bit
        // property data as longs, so the array is of long.
        const long value[2] = {state, 0};
        XChangeProperty(d, top.Xid(), wmState, wmState, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(value), 2);
        XFlush(d);
    };
    setState(IconicState);
    EXPECT_TRUE(PumpUntil([&] { return IsIconic(top.Handle()) != FALSE; }));
    setState(NormalState);
    EXPECT_TRUE(PumpUntil([&] { return IsIconic(top.Handle()) == FALSE; }));
    // The window-manager state has one atom for each direction, while the model has a single
    // zoomed state; the test sets both atoms at once.
    const Atom both[2] = {vert, horz};
    XChangeProperty(d, top.Xid(), netState, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(both),
                    2);
    XFlush(d);
    EXPECT_TRUE(PumpUntil([&] { return IsZoomed(top.Handle()) != FALSE; }));
    // Replaces the list with an empty one: the property stays, but neither atom is in it any more.
    XChangeProperty(d, top.Xid(), netState, XA_ATOM, 32, PropModeReplace, nullptr, 0);
    XFlush(d);
    EXPECT_TRUE(PumpUntil([&] { return IsZoomed(top.Handle()) == FALSE; }));
}

TEST_F(DisplayTest, CursorsSetByTheProgramShow)
{
    PaintedWindow top(kRed);
    ASSERT_TRUE(PumpUntil([&] { return top.Showing(kRedPixel); }));
    const POINT c = top.ClientOrigin();
    // A cursor shows only while the pointer is over the window it belongs to, so the pointer has
    // to be inside before the first SetCursor.
    XTestFakeMotionEvent(Observer(), -1, c.x + 30, c.y + 30, CurrentTime);
    XFlush(Observer());
    ASSERT_TRUE(PumpUntil([&] { return !top.Of(WM_MOUSEMOVE).empty(); }));
    // The server's cursor image, by its serial: a new shape is a new image.
    auto shown = [] {
        XFixesCursorImage* image = XFixesGetCursorImage(Observer());
        const unsigned long serial = image ? image->cursor_serial : 0;
        XFree(image);
        return serial;
    };
    SetCursor(LoadCursorW(nullptr, IDC_CROSS));
    unsigned long cross = 0;
    ASSERT_TRUE(PumpUntil([&] { return (cross = shown()) != 0; }));
    SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
    EXPECT_TRUE(PumpUntil([&] { return shown() != cross; }));
    const unsigned long beam = shown();
    SetCursor(LoadCursorW(nullptr, IDC_CROSS));
    // The first serial coming back means the cross is the same server cursor as before, not a new
    // one made for each SetCursor.
    EXPECT_TRUE(PumpUntil([&] { return shown() == cross; }));
    EXPECT_NE(beam, cross);
}

TEST_F(DisplayTest, ACursorFromAResourceShowsItsPicture)
{
    // A 32 x 32 monochrome cursor: a black square at the top left, a white one beside it,
    // the rest transparent; hot spot (3, 4).
    std::vector<uint8_t> image(4 + 40 + 8 + 2 * 128, 0);
    // Writes a number with its low byte first: put(4, 40, 4) stores 28 00 00 00, in hexadecimal,
    // at offset 4.
    const auto put = [&](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            image[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    put(0, 3, 2);
    put(2, 4, 2);
    put(4, 40, 4);
    put(8, 32, 4);
    // The height in a cursor's bitmap header covers both bitmaps, stacked: 32 rows of colour and
    // 32 of mask make 64.
    put(12, 64, 4);
    put(16, 1, 2);
    put(18, 1, 2);
    put(48, 0xFFFFFF, 4); // palette: black, white
    for (int y = 0; y < 32; ++y) {
        // The rows are stored from the bottom up: y = 0 is at offset 124 of its bitmap and y = 31
        // at 0.
        const size_t row = size_t(31 - y) * 4; // bottom-up
        const bool inSquares = y < 8;
        image[52 + row] = 0;                           // colour: black...
        image[52 + row + 1] = inSquares ? 0xFF : 0;     // ...then white
        // A mask bit of 0 shows the colour, a 1 with black colour leaves the screen as it is. In
        // the top 8 rows the first two bytes are 0, which shows x = 0 to 15: the black square and
        // the white one.
        for (int b = 0; b < 4; ++b)
            image[52 + 128 + row + size_t(b)] = (inSquares && b < 2) ? 0 : 0xFF; // mask: shown
    }
    const uint8_t group[] = {0, 0, 2, 0, 1, 0, 32, 0, 64, 0, 1, 0, 1, 0, 0x34, 1, 0, 0, 77, 0};
    testsupport::ResourceModule module;
    hvn::win::RegisterResource(module.Handle(), RT_CURSOR, MAKEINTRESOURCEW(77), image.data(), image.size());
    // A cursor is loaded by its group's number, 9, not by the number of the picture, 77, which has
    // its own resource type.
    hvn::win::RegisterResource(module.Handle(), RT_GROUP_CURSOR, MAKEINTRESOURCEW(9), group, sizeof group);

    PaintedWindow top(kRed);
    ASSERT_TRUE(PumpUntil([&] { return top.Showing(kRedPixel); }));
    const POINT c = top.ClientOrigin();
    XTestFakeMotionEvent(Observer(), -1, c.x + 30, c.y + 30, CurrentTime);
    XFlush(Observer());
    ASSERT_TRUE(PumpUntil([&] { return !top.Of(WM_MOUSEMOVE).empty(); }));
    const HCURSOR cursor = LoadCursorW(module.Handle(), MAKEINTRESOURCEW(9));
    ASSERT_NE(cursor, nullptr);
    SetCursor(cursor);
    struct Shown {
        int width = 0, height = 0, hotX = 0, hotY = 0;
        std::vector<unsigned long> argb;
    } shown;
    ASSERT_TRUE(PumpUntil([&] {
        XFixesCursorImage* now = XFixesGetCursorImage(Observer());
        if (now) {
            // The picture is copied because the image is freed at once, and the checks run after
            // the wait. The last copy also gives the size printed if the wait fails.
            shown = Shown{now->width, now->height, now->xhot, now->yhot,
                          std::vector<unsigned long>(now->pixels, now->pixels + now->width * now->height)};
            XFree(now);
        }
        return shown.width == 32 && shown.height == 32;
    })) << shown.width << " x " << shown.height;
    EXPECT_EQ(shown.hotX, 3);
    EXPECT_EQ(shown.hotY, 4);
    // Each pixel is a long holding 32 bits of alpha, red, green and blue; the mask drops whatever
    // a wider long has above them.
    const auto at = [&](int x, int y) { return shown.argb[size_t(y * 32 + x)] & 0xFFFFFFFFul; };
    // One point each in the black square (x 0 to 7) and the white one (x 8 to 15), both opaque,
    // then one to the right and one below, where an alpha of 0 means transparent.
    EXPECT_EQ(at(2, 2), 0xFF000000ul);
    EXPECT_EQ(at(12, 6), 0xFFFFFFFFul);
    EXPECT_EQ(at(20, 2) >> 24, 0ul);
    EXPECT_EQ(at(2, 20) >> 24, 0ul);
    // Puts a stock cursor back, so the one loaded from this test's module is not left set when the
    // module goes.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

TEST_F(DisplayTest, ErrorsOfTheServerAreLoggedNotFatal)
{
    PaintedWindow top(kRed);
    ASSERT_TRUE(PumpUntil([&] { return top.Showing(kRedPixel); }));
    // Another client takes our X window away; what we send for it then fails on the server.
    testing::internal::CaptureStderr();
    // An X client may destroy another client's window. The sync makes sure it is gone before the
    // program sends requests that name it.
    XDestroyWindow(Observer(), top.Xid());
    XSync(Observer(), False);
    MoveWindow(top.Handle(), 150, 120, 300, 200, TRUE);
    SetWindowTextW(top.Handle(), L"still here");
    // The errors come back meanwhile (a round trip or two).
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    // The result is ignored on purpose: the condition is the clock alone, so this pumps for half a
    // second and lets the server's errors come in.
    PumpUntil([&] { return std::chrono::steady_clock::now() > until; });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("X error ignored"), std::string::npos) << log;
    // Losing the X window does not take the model's window with it: the handle stays valid.
    EXPECT_TRUE(IsWindow(top.Handle()));
}

TEST_F(DisplayTest, OpenGlClearColourShowsOnScreen)
{
    PaintedWindow top(kRed);
    ASSERT_TRUE(PumpUntil([&] { return top.Showing(kRedPixel); }));
    HDC dc = GetDC(top.Handle());
    PIXELFORMATDESCRIPTOR want{};
    want.nSize = sizeof want;
    want.nVersion = 1;
    want.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    want.iPixelType = PFD_TYPE_RGBA;
    want.cColorBits = 24;
    want.cDepthBits = 24;
    // Formats count from 1, so 0 means failure. The format has to be set on the DC before a
    // context is made for it, and the context made current before the first gl call.
    const int format = ChoosePixelFormat(dc, &want);
    ASSERT_GT(format, 0);
    ASSERT_TRUE(SetPixelFormat(dc, format, &want));
    HGLRC gl = wglCreateContext(dc);
    ASSERT_NE(gl, nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc, gl));
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // OpenGL's first rows are the bottom ones: they show at the bottom of the window.
    glEnable(GL_SCISSOR_TEST);
    // The scissor box counts from the bottom left. It is far wider than the window, so it covers
    // the full width of the lowest 10 rows, and the second clear turns just those blue.
    glScissor(0, 0, 10000, 10);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // With a double-buffered format both clears went to the back buffer; nothing of them shows
    // before this call.
    ASSERT_TRUE(SwapBuffers(dc));
    const POINT c = top.ClientOrigin();
    RECT client;
    GetClientRect(top.Handle(), &client);
    // 15 rows up from the bottom edge is just above the 10 blue rows, so green; 5 rows up is
    // inside them, so blue. A picture shown upside down would have the blue at the top.
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(c.x + 5, c.y + client.bottom - 15) == 0x00FF00; }));
    EXPECT_EQ(ScreenPixel(c.x + client.right - 5, c.y + 5), 0x00FF00u);
    EXPECT_EQ(ScreenPixel(c.x + 5, c.y + client.bottom - 5), 0x0000FFu);
    // The context is released from the thread before it is deleted, and the DC it drew on is given
    // back last.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(gl);
    ReleaseDC(top.Handle(), dc);
}

// Another X client that offers a text on the clipboard and answers requests for it.
class OtherClient {
public:
    // Opens a connection of its own, so the server sees a separate client. The sync makes the
    // ownership stand before the constructor returns, and the thread starts last: the connection
    // is used by one thread at a time and needs no lock.
    explicit OtherClient(const std::string& utf8) : text_(utf8)
    {
        d_ = XOpenDisplay(x11_test::ServerName().c_str());
        // The window is not mapped; it exists because a selection needs a window as its owner.
        window_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(d_, "CLIPBOARD", False);
        utf8_ = XInternAtom(d_, "UTF8_STRING", False);
        XSetSelectionOwner(d_, clipboard_, window_, CurrentTime);
        XSync(d_, False);
        thread_ = std::thread([this] { Serve(); });
    }
    ~OtherClient()
    {
        // The join has to come before the X calls, as until then the thread may still be using the
        // connection. Destroying the window also gives up the selection.
        stop_ = true;
        thread_.join();
        XDestroyWindow(d_, window_);
        XCloseDisplay(d_);
    }

private:
    void Serve()
    {
        while (!stop_) {
            // XPending does not block when there is nothing to read, so the loop gets back to the
            // stop flag after about a millisecond; waiting in XNextEvent alone could hang the
            // destructor.
            while (XPending(d_)) {
                XEvent ev;
                XNextEvent(d_, &ev);
                if (ev.type != SelectionRequest)
                    continue;
                XSelectionRequestEvent& r = ev.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = r.requestor;
                reply.xselection.selection = r.selection;
                reply.xselection.target = r.target;
                reply.xselection.time = r.time;
                // A property of None tells the requestor that the conversion was refused. It stays
                // so for each target but UTF8_STRING, so every request gets an answer and nobody
                // waits in vain.
                reply.xselection.property = None;
                if (r.target == utf8_) {
                    // The text must be on the requestor's window before the notification goes out,
                    // as the requestor reads it on that signal. Both use the same connection,
                    // which keeps their order.
                    XChangeProperty(d_, r.requestor, r.property, utf8_, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(text_.data()), int(text_.size()));
                    reply.xselection.property = r.property;
                }
                XSendEvent(d_, r.requestor, False, NoEventMask, &reply);
                XFlush(d_);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::string text_;
    Display* d_;
    ::Window window_;
    Atom clipboard_, utf8_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(DisplayTest, ClipboardTextGoesBothWaysWithAnotherClient)
{
    PaintedWindow top(kRed);
    ASSERT_TRUE(PumpUntil([&] { return top.Showing(kRedPixel); }));
    // Ours to another client: UTF8_STRING of the CF_UNICODETEXT text.
    const std::wstring ours = L"Grüße \u2713 from Corvan";
    ASSERT_TRUE(OpenClipboard(top.Handle()));
    EmptyClipboard();
    // One more character than size() for the terminating zero: CF_UNICODETEXT carries no length,
    // so a reader stops at that zero.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (ours.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(block), ours.c_str(), (ours.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(block);
    // On success the clipboard owns the block, so it is not freed here.
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, block), nullptr);
    ASSERT_TRUE(CloseClipboard());

    Display* d = Observer();
    ::Window requestor = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom property = XInternAtom(d, "TEST_PASTE", False);
    XConvertSelection(d, clipboard, utf8, property, requestor, CurrentTime);
    XFlush(d);
    XEvent answer{};
    // Both ends of the paste are in this process, so the wait has to pump: the program answers the
    // request while this side looks for the notification.
    ASSERT_TRUE(PumpUntil([&] { return XCheckTypedWindowEvent(d, requestor, SelectionNotify, &answer); }));
    // None here would mean that the program refused the conversion.
    ASSERT_EQ(answer.xselection.property, property);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // Asks for up to 1024 units of 32 bits, 4096 bytes, and deletes the property once it has been
    // read to its end.
    XGetWindowProperty(d, requestor, property, 0, 1024, True, AnyPropertyType, &type, &format, &count, &after, &data);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(type, utf8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), hvn::win::WideToUtf8(ours));
    XFree(data);
    XDestroyWindow(d, requestor);

    // Another client's to ours, as either text format.
    {
        // Taking the selection makes this client the owner in place of our window. Its own thread
        // answers, so GetClipboardData can wait for the text on this one.
        OtherClient other(hvn::win::WideToUtf8(L"pasted \u00e9l\u00e8ve"));
        ASSERT_TRUE(OpenClipboard(top.Handle()));
        HANDLE wide = GetClipboardData(CF_UNICODETEXT);
        ASSERT_NE(wide, nullptr);
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(wide))), L"pasted \u00e9l\u00e8ve");
        // The handle still belongs to the clipboard: it is unlocked, not freed.
        GlobalUnlock(wide);
        HANDLE ansi = GetClipboardData(CF_TEXT);
        ASSERT_NE(ansi, nullptr);
        // The same text in the ANSI code page, where each accented letter is a single byte (0xE9
        // and 0xE8), unlike the two bytes it has in the UTF-8 that the other client sent.
        EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(ansi))), "pasted \xe9l\xe8ve");
        GlobalUnlock(ansi);
        CloseClipboard();
    }
}

TEST_F(DisplayTest, WaitingForMessagesWakesForTheDisplayAndForPosts)
{
    // A thread of its own owns a window and sleeps in GetMessageW: a click on the server
    // and a message posted from here each wake it.
    std::atomic<HWND> hwnd{nullptr};
    std::atomic<int> clicks{0};
    std::atomic<bool> posted{false};
    std::atomic<DWORD> threadId{0};
    std::thread owner([&] {
        threadId = GetCurrentThreadId();
        // Created inside the thread, because a window's messages go to the queue of the thread
        // that made it.
        PaintedWindow top(kRed);
        hwnd = top.Handle();
        MSG msg;
        // GetMessageW gives 0 for WM_QUIT and -1 for an error, so "> 0" ends the loop on either.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (msg.message == WM_LBUTTONDOWN)
                ++clicks;
            // A message posted to a thread has no window, so DispatchMessageW has no procedure to
            // call for it; it has to be noticed here in the loop.
            if (msg.message == WM_APP)
                posted = true;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    });
    // The same conditions as PaintedWindow::Showing, written out from the handle because the
    // object itself lives on the other thread's stack. The handle is null until the window has
    // been made.
    ASSERT_TRUE(PumpUntil([&] {
        HWND h = hwnd.load();
        if (!h)
            return false;
        XWindowAttributes a{};
        const ::Window x = ::Window(hvn::win::DisplayWindowOf(h));
        POINT o{0, 0};
        ClientToScreen(h, &o);
        return x && XGetWindowAttributes(Observer(), x, &a) && a.map_state == IsViewable &&
               ScreenPixel(o.x + 2, o.y + 2) == kRedPixel;
    }));
    POINT o{0, 0};
    ClientToScreen(hwnd.load(), &o);
    Click(1, o.x + 5, o.y + 5);
    EXPECT_TRUE(PumpUntil([&] { return clicks.load() == 1; }));
    PostThreadMessageW(threadId, WM_APP, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return posted.load(); }));
    // Ends the loop, so the window is destroyed on the thread that owns it. The join must follow
    // before the atomics that the thread refers to go out of scope.
    PostThreadMessageW(threadId, WM_QUIT, 0, 0);
    owner.join();
}

} // namespace
