// What X sends, as input and calls queued for the windows' owner threads.
#include <X11/Xatom.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win/CodePage.h"
#include "platform/win/controls/WindowDescription.h"
#include "platform/win/system/Clock.h"
#include "platform/win/system/Threads.h"
#include "platform/win/window/Input.h"
#include "platform/x11/X11Backend.h"

namespace hvn::win::x11 {

namespace {

// Keys pressed, by key code: the virtual key their press gave, so that the release gives
// the same whatever the modifiers did in between.
struct PressedKeys {
    std::mutex lock;
    WORD vk[256] = {};
    wchar_t character[256] = {};
};

PressedKeys& Pressed()
{
    static auto* keys = new PressedKeys;
    return *keys;
}

detail::InputEvent PointerEvent(UINT message, int x, int y, HWND top)
{
    detail::InputEvent e{message, POINT{x, y}, GetTickCount()};
    e.top = top;
    return e;
}

} // namespace

void X11Backend::Handle(XEvent& ev)
{
    if (HandleClipboardEvent(ev))
        return;
    if (ev.type == MappingNotify) {
        // Another keyboard layout: key codes name other symbols now.
        XRefreshKeyboardMapping(&ev.xmapping);
        return;
    }
    auto tw = ByXid(ev.xany.window);
    if (!tw)
        return;
    switch (ev.type) {
    case KeyPress:
    case KeyRelease:
        lastTime_ = ev.xkey.time;
        HandleKey(ev.xkey, tw);
        break;
    case ButtonPress:
    case ButtonRelease:
        lastTime_ = ev.xbutton.time;
        HandleButton(ev.xbutton, tw);
        break;
    case MotionNotify: {
        // Of a run of moves only the latest matters.
        while (XEventsQueued(dpy_, QueuedAlready) > 0) {
            XEvent next;
            XPeekEvent(dpy_, &next);
            if (next.type != MotionNotify || next.xmotion.window != ev.xmotion.window)
                break;
            XNextEvent(dpy_, &ev);
        }
        lastTime_ = ev.xmotion.time;
        pointerWindow_ = tw->xid;
        detail::QueueDisplayInput(PointerEvent(WM_MOUSEMOVE, ev.xmotion.x, ev.xmotion.y - tw->strip, tw->hwnd));
        break;
    }
    case EnterNotify:
    case LeaveNotify:
        if (ev.xcrossing.mode != NotifyNormal)
            break;
        if (ev.type == EnterNotify)
            pointerWindow_ = tw->xid;
        // A move there: the cursor is asked for on entry, and leaving ends mouse tracking.
        detail::QueueDisplayInput(PointerEvent(WM_MOUSEMOVE, ev.xcrossing.x, ev.xcrossing.y - tw->strip, tw->hwnd));
        break;
    case Expose: {
        const RECT area{ev.xexpose.x, ev.xexpose.y, ev.xexpose.x + ev.xexpose.width,
                        ev.xexpose.y + ev.xexpose.height};
        HWND hwnd = tw->hwnd;
        OnOwner(tw, [this, hwnd, area] {
            if (auto t = ByHwnd(hwnd))
                Show(*t, area);
        });
        break;
    }
    case ConfigureNotify:
        HandleConfigure(ev.xconfigure, tw);
        break;
    case FocusIn:
    case FocusOut:
        HandleFocus(ev.xfocus, tw);
        break;
    case ClientMessage:
        if (ev.xclient.message_type == atoms_.corvanDescribe) {
            AnswerDescription(tw);
            break;
        }
        if (ev.xclient.message_type == atoms_.wmProtocols && ev.xclient.format == 32) {
            const Atom what = Atom(ev.xclient.data.l[0]);
            if (what == atoms_.wmDeleteWindow) {
                // The window manager's close button: the system menu's Close, unless the
                // window is disabled (a modal dialog is open over it).
                HWND hwnd = tw->hwnd;
                OnOwner(tw, [hwnd] {
                    if (IsWindow(hwnd) && IsWindowEnabled(hwnd) &&
                        !(GetClassLongPtrW(hwnd, GCL_STYLE) & CS_NOCLOSE))
                        PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                });
            } else if (what == atoms_.netWmPing) {
                XEvent reply = ev;
                reply.xclient.window = root_;
                XSendEvent(dpy_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
                XFlush(dpy_);
            }
        }
        break;
    case PropertyNotify:
        if (ev.xproperty.atom == atoms_.wmState || ev.xproperty.atom == atoms_.netWmState)
            HandleState(tw);
        break;
    default:
        break;
    }
}

void X11Backend::AnswerDescription(const std::shared_ptr<TopWindow>& tw)
{
    HWND hwnd = tw->hwnd;
    OnOwner(tw, [this, hwnd] {
        const char* on = std::getenv("CORVAN_DESCRIBE_WINDOWS");
        if (!on || std::strcmp(on, "1") != 0)
            return; // no program looks at a user's windows
        auto t = ByHwnd(hwnd);
        if (!t)
            return;
        const std::string text = DescribeWindows();
        XChangeProperty(dpy_, t->xid, atoms_.corvanDescription, atoms_.utf8String, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
        XFlush(dpy_);
    });
}

void X11Backend::HandleKey(XKeyEvent& ev, const std::shared_ptr<TopWindow>& tw)
{
    const bool down = ev.type == KeyPress;
    const unsigned code = ev.keycode & 0xFF;
    std::wstring text;
    KeySym sym = NoSymbol;
    if (down) {
        if (tw->ic) {
            char buffer[64];
            Status status = 0;
            int n = Xutf8LookupString(tw->ic, &ev, buffer, int(sizeof buffer), &sym, &status);
            std::string utf8;
            if (status == XBufferOverflow && n > 0) {
                std::vector<char> big(size_t(n) + 1);
                n = Xutf8LookupString(tw->ic, &ev, big.data(), n, &sym, &status);
                utf8.assign(big.data(), size_t(std::max(n, 0)));
            } else if (status == XLookupChars || status == XLookupBoth) {
                utf8.assign(buffer, size_t(std::max(n, 0)));
            }
            text = Utf8ToWide(utf8);
        } else {
            char buffer[32];
            const int n = XLookupString(&ev, buffer, int(sizeof buffer), &sym, nullptr);
            if (char32_t c = CharacterOfKeySym(sym); c && !(ev.state & ControlMask))
                text.push_back(wchar_t(c));
            else
                for (int i = 0; i < n; ++i)
                    text.push_back(wchar_t(static_cast<unsigned char>(buffer[i]))); // Latin-1
        }
    }
    // The key's own symbol (no modifier) names the virtual key.
    KeyInfo key = KeyOf(XLookupKeysym(&ev, 0));
    if (!key.vk && sym != NoSymbol)
        key = KeyOf(sym);
    WORD vk = key.vk;
    wchar_t packet = 0;
    {
        PressedKeys& pressed = Pressed();
        std::lock_guard<std::mutex> lock(pressed.lock);
        if (down) {
            if (!vk && !text.empty()) {
                vk = VK_PACKET; // a character no virtual key names (of another layout)
                packet = text.front();
            }
            pressed.vk[code] = vk;
            pressed.character[code] = packet;
        } else if (pressed.vk[code]) {
            vk = pressed.vk[code];
            packet = pressed.character[code];
            pressed.vk[code] = 0;
        }
    }
    if (!vk)
        return; // a key the window messages have no name for
    // The Delete key gives no character on Windows.
    if (vk == VK_DELETE)
        text.erase(std::remove(text.begin(), text.end(), L'\x7F'), text.end());
    detail::InputEvent e{down ? static_cast<UINT>(WM_KEYDOWN) : static_cast<UINT>(WM_KEYUP), POINT{0, 0},
                         GetTickCount()};
    e.key = vk;
    e.character = packet;
    e.sidedKey = key.sided;
    e.extended = key.extended;
    e.scan = BYTE(code >= 8 ? code - 8 : 0); // evdev codes are the PC scan codes
    e.top = tw->hwnd;
    e.hasText = down;
    e.text = std::move(text);
    detail::QueueDisplayInput(e);
}

void X11Backend::HandleButton(XButtonEvent& ev, const std::shared_ptr<TopWindow>& tw)
{
    const bool down = ev.type == ButtonPress;
    pointerWindow_ = tw->xid;
    UINT message = 0;
    short wheel = 0;
    switch (ev.button) {
    case Button1: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case Button2: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    case Button3: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    // Wheel notches come as presses of buttons 4 to 7: one notch is WHEEL_DELTA.
    case Button4: message = WM_MOUSEWHEEL, wheel = WHEEL_DELTA; break;
    case Button5: message = WM_MOUSEWHEEL, wheel = -WHEEL_DELTA; break;
    case 6: message = WM_MOUSEHWHEEL, wheel = -WHEEL_DELTA; break;
    case 7: message = WM_MOUSEHWHEEL, wheel = WHEEL_DELTA; break;
    default: return;
    }
    if (wheel && !down)
        return;
    detail::InputEvent e = PointerEvent(message, ev.x, ev.y - tw->strip, tw->hwnd);
    e.wheel = wheel;
    detail::QueueDisplayInput(e);
}

void X11Backend::HandleConfigure(XConfigureEvent& ev, const std::shared_ptr<TopWindow>& tw)
{
    if (ev.window != tw->xid)
        return;
    // While a window is dragged or sized only the latest place matters.
    while (XEventsQueued(dpy_, QueuedAlready) > 0) {
        XEvent next;
        XPeekEvent(dpy_, &next);
        if (next.type != ConfigureNotify || next.xconfigure.window != ev.window)
            break;
        XNextEvent(dpy_, &next);
        ev = next.xconfigure;
    }
    int x = ev.x, y = ev.y;
    if (!ev.send_event) {
        // A real notice gives the place in the parent (a window manager's frame).
        ::Window child = 0;
        XTranslateCoordinates(dpy_, tw->xid, root_, 0, 0, &x, &y, &child);
    }
    // The menu bar's strip lies above the client area.
    const int strip = std::min(tw->strip.load(), ev.height);
    const RECT client{x, y + strip, x + ev.width, y + ev.height};
    HWND hwnd = tw->hwnd;
    OnOwner(tw, [this, hwnd, client] {
        if (auto t = ByHwnd(hwnd))
            ApplyPlacement(*t, client);
    });
}

// The window manager placed the window: the model follows (WM_WINDOWPOSCHANGED, WM_MOVE,
// WM_SIZE and a repaint when the client area changed size).
void X11Backend::ApplyPlacement(TopWindow& tw, const RECT& client)
{
    tw.placed = client;
    const detail::TopLevelFacts facts = detail::FactsOfTopLevel(tw.hwnd);
    if (!facts.exists || (facts.style & WS_MINIMIZE) || EqualRect(&facts.client, &client))
        return;
    RECT outer{};
    GetWindowRect(tw.hwnd, &outer);
    const LONG dx = client.left - facts.client.left, dy = client.top - facts.client.top;
    const LONG dw = (client.right - client.left) - (facts.client.right - facts.client.left);
    const LONG dh = (client.bottom - client.top) - (facts.client.bottom - facts.client.top);
    SetWindowPos(tw.hwnd, nullptr, outer.left + dx, outer.top + dy, outer.right - outer.left + dw,
                 outer.bottom - outer.top + dh, SWP_NOZORDER | SWP_NOACTIVATE);
}

void X11Backend::HandleFocus(XFocusChangeEvent& ev, const std::shared_ptr<TopWindow>& tw)
{
    if (ev.mode == NotifyGrab || ev.mode == NotifyUngrab || ev.detail == NotifyPointer ||
        ev.detail == NotifyInferior)
        return;
    HWND hwnd = tw->hwnd;
    if (ev.type == FocusIn) {
        if (tw->ic)
            XSetICFocus(tw->ic);
        OnOwner(tw, [hwnd] {
            if (!IsWindow(hwnd))
                return;
            // A window disabled under its modal pop-up hands the activation on to it.
            HWND target = hwnd;
            if (!IsWindowEnabled(hwnd))
                if (HWND popup = GetWindow(hwnd, GW_ENABLEDPOPUP))
                    target = popup;
            if (GetActiveWindow() != target)
                SetActiveWindow(target);
        });
    } else {
        if (tw->ic)
            XUnsetICFocus(tw->ic);
        // The keyboard going to another program, not to another window of this one, is the
        // program's deactivation: it gives up the mouse capture then, so that the capture's
        // owner hears WM_CAPTURECHANGED and ends its drag instead of waiting for a release
        // that goes to the other program.
        ::Window focus = None;
        int revert = 0;
        XGetInputFocus(dpy_, &focus, &revert);
        const bool leavesProgram = focus == None || focus == PointerRoot || !ByXid(focus);
        OnOwner(tw, [hwnd, leavesProgram] {
            detail::ForgetHeldKeys();
            if (GetActiveWindow() == hwnd)
                SetActiveWindow(nullptr);
            if (leavesProgram && GetCapture())
                ReleaseCapture();
        });
    }
}

// Minimised (iconic) or maximised by the window manager: the model takes the state.
void X11Backend::HandleState(const std::shared_ptr<TopWindow>& tw)
{
    bool iconic = false, maximized = false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy_, tw->xid, atoms_.wmState, 0, 2, False, atoms_.wmState, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        if (format == 32 && count >= 1)
            iconic = reinterpret_cast<const long*>(data)[0] == IconicState;
        XFree(data);
    }
    data = nullptr;
    if (XGetWindowProperty(dpy_, tw->xid, atoms_.netWmState, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        int both = 0;
        if (format == 32)
            for (unsigned long i = 0; i < count; ++i) {
                const Atom a = reinterpret_cast<const Atom*>(data)[i];
                both += a == atoms_.netWmStateMaximizedVert || a == atoms_.netWmStateMaximizedHorz;
            }
        maximized = both == 2;
        XFree(data);
    }
    HWND hwnd = tw->hwnd;
    OnOwner(tw, [this, hwnd, iconic, maximized] {
        auto t = ByHwnd(hwnd);
        if (!t || !t->mapped)
            return;
        if (iconic != t->iconic) {
            t->iconic = iconic;
            ShowWindow(hwnd, iconic ? SW_SHOWMINNOACTIVE : SW_RESTORE);
        }
        if (!iconic && maximized != t->maximized) {
            t->maximized = maximized;
            ShowWindow(hwnd, maximized ? SW_SHOWMAXIMIZED : SW_RESTORE);
        }
    });
}

} // namespace hvn::win::x11
