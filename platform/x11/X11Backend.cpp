// The X11 back-end: the connection, its errors, and the top-level windows kept in line
// with the window system's model.
#include "platform/x11/X11Backend.h"

#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win/CodePage.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/system/Threads.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/CursorPicture.h"

namespace hvn::win::detail {

std::unique_ptr<DisplayBackend> OpenX11Backend(const char* name)
{
    return x11::X11Backend::Open(name);
}

} // namespace hvn::win::detail

namespace hvn::win::x11 {

namespace {

std::atomic<int> g_trapping{0};
std::atomic<int> g_trapped{0};
std::atomic<int> g_logged{0};

// Xlib's default handler ends the process (a window gone a moment too early is enough).
int OnError(Display* dpy, XErrorEvent* error)
{
    if (g_trapping.load()) {
        int none = 0;
        g_trapped.compare_exchange_strong(none, error->error_code);
        return 0;
    }
    // The first few are logged; a flood would say nothing more.
    if (g_logged.fetch_add(1) < 20) {
        char text[256] = {};
        XGetErrorText(dpy, error->error_code, text, sizeof text);
        std::fprintf(stderr, "Corvan: X error ignored: %s (request %u.%u, resource 0x%lx)\n", text,
                     unsigned(error->request_code), unsigned(error->minor_code), error->resourceid);
    }
    return 0;
}

// The resolution the desktop set for fonts ("Xft.dpi: 144" among the server's resources),
// 0 when it set none or something unreadable.
int XftDpi(const char* resources)
{
    if (!resources)
        return 0;
    const char* key = std::strstr(resources, "Xft.dpi:");
    while (key && key != resources && key[-1] != '\n')
        key = std::strstr(key + 1, "Xft.dpi:");
    if (!key)
        return 0;
    char* end = nullptr;
    const double dpi = std::strtod(key + 8, &end);
    if (end == key + 8 || !(dpi >= 48 && dpi <= 960))
        return 0;
    return int(dpi + 0.5);
}

// Motif's window-manager hints: the one widely understood way to ask for no frame.
struct MotifHints {
    unsigned long flags, functions, decorations;
    long inputMode;
    unsigned long status;
};

// X has 16-bit places and sizes: the model's 32-bit ones are held to what X can take.
int Coordinate(LONG v)
{
    return int(std::clamp<LONG>(v, -32768, 32767));
}

unsigned Extent(LONG v)
{
    return unsigned(std::clamp<LONG>(v, 1, 32767));
}

unsigned ShapeOf(const std::wstring& name)
{
    static const std::pair<const wchar_t*, unsigned> shapes[] = {
        {L"IDC_ARROW", XC_left_ptr},         {L"IDC_IBEAM", XC_xterm},
        {L"IDC_WAIT", XC_watch},             {L"IDC_CROSS", XC_crosshair},
        {L"IDC_UPARROW", XC_sb_up_arrow},    {L"IDC_SIZENWSE", XC_bottom_right_corner},
        {L"IDC_SIZENESW", XC_bottom_left_corner}, {L"IDC_SIZEWE", XC_sb_h_double_arrow},
        {L"IDC_SIZENS", XC_sb_v_double_arrow}, {L"IDC_SIZEALL", XC_fleur},
        {L"IDC_NO", XC_X_cursor},            {L"IDC_HAND", XC_hand2},
        {L"IDC_APPSTARTING", XC_watch},      {L"IDC_HELP", XC_question_arrow}};
    for (const auto& s : shapes)
        if (name == s.first)
            return s.second;
    return XC_left_ptr; // cursor files and pictures that cannot be drawn: the arrow stands in
}

} // namespace

void InstallErrorHandler()
{
    XSetErrorHandler(&OnError);
}

void BeginErrorTrap(Display* dpy)
{
    XSync(dpy, False);
    g_trapped = 0;
    g_trapping = 1;
}

int EndErrorTrap(Display* dpy)
{
    XSync(dpy, False);
    g_trapping = 0;
    return g_trapped.exchange(0);
}

std::unique_ptr<X11Backend> X11Backend::Open(const char* name)
{
    // Windows of several threads share the one connection.
    if (!XInitThreads())
        return nullptr;
    InstallErrorHandler();
    Display* dpy = XOpenDisplay(name);
    if (!dpy)
        return nullptr;
    std::unique_ptr<X11Backend> backend(new X11Backend(dpy));
    if (!backend->Initialise())
        return nullptr;
    return backend;
}

X11Backend::X11Backend(Display* dpy) : dpy_(dpy) {}

bool X11Backend::Initialise()
{
    screen_ = DefaultScreen(dpy_);
    root_ = RootWindow(dpy_, screen_);
    startThread_ = GetCurrentThreadId();
    // A 24-bit true-colour visual: one with alpha would need a compositor to show.
    XVisualInfo info{};
    if (!XMatchVisualInfo(dpy_, screen_, 24, TrueColor, &info))
        return false;
    visual_ = info.visual;
    depth_ = 24;
    if (visual_ == DefaultVisual(dpy_, screen_)) {
        colormap_ = DefaultColormap(dpy_, screen_);
    } else {
        colormap_ = XCreateColormap(dpy_, root_, visual_, AllocNone);
        ownColormap_ = true;
    }
    // The surfaces hold blue, green, red, unused in memory: an image of 32-bit pixels in
    // the least significant byte order with these masks takes them as they are.
    {
        XImage* probe = XCreateImage(dpy_, visual_, unsigned(depth_), ZPixmap, 0, nullptr, 1, 1, 32, 0);
        if (!probe)
            return false;
        directPixels_ = probe->bits_per_pixel == 32 && probe->byte_order == LSBFirst && info.red_mask == 0xFF0000 &&
                        info.green_mask == 0xFF00 && info.blue_mask == 0xFF;
        XDestroyImage(probe);
    }
    int major = 0, minor = 0;
    Bool pixmaps = False;
    shm_ = XShmQueryVersion(dpy_, &major, &minor, &pixmaps) == True;
    const char* names[] = {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_STATE", "WM_CHANGE_STATE", "_NET_WM_PING",
                           "_NET_WM_NAME", "_NET_WM_PID", "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT",
                           "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_ABOVE",
                           "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
                           "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "UTF8_STRING",
                           "CLIPBOARD", "TARGETS", "INCR", "TEXT", "COMPOUND_TEXT", "CORVAN_SELECTION",
                           "ATOM_PAIR", "MULTIPLE", "TIMESTAMP", "_CORVAN_DESCRIBE",
                           "_CORVAN_DESCRIPTION", "_NET_WM_ICON"};
    static_assert(sizeof(Atoms) / sizeof(Atom) == sizeof(names) / sizeof(names[0]));
    XInternAtoms(dpy_, const_cast<char**>(names), int(sizeof(names) / sizeof(names[0])), False,
                 reinterpret_cast<Atom*>(&atoms_));
    gc_ = XCreateGC(dpy_, root_, 0, nullptr);
    // Held keys repeat as presses alone, so a repeat reads as a repeat.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(dpy_, True, &supported);
    // The input method of the user's locale (dead keys, compositions), opened in that
    // locale and left to it; the program's own locale stays as it was.
    {
        const char* before = std::setlocale(LC_CTYPE, nullptr);
        const std::string kept = before ? before : "C";
        // Compositions are known in UTF-8 locales; the plain C locale has none.
        if (!std::setlocale(LC_CTYPE, "") || !XSupportsLocale() || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
            if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
                std::setlocale(LC_CTYPE, "");
        if (XSupportsLocale()) {
            XSetLocaleModifiers("");
            im_ = XOpenIM(dpy_, nullptr, nullptr, nullptr);
            if (!im_) {
                XSetLocaleModifiers("@im=none");
                im_ = XOpenIM(dpy_, nullptr, nullptr, nullptr);
            }
        }
        std::setlocale(LC_CTYPE, kept.c_str());
    }
    // The clipboard's owner window, never shown.
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    helper_ = XCreateWindow(dpy_, root_, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attributes);
    int fixesError = 0, fixesEvent = 0;
    if (XFixesQueryExtension(dpy_, &fixesEvent, &fixesError)) {
        fixesEvent_ = fixesEvent;
        XFixesSelectSelectionInput(dpy_, helper_, atoms_.clipboard,
                                   XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
    }
    // The screen and its work area (without a window manager's, all of it).
    const int width = DisplayWidth(dpy_, screen_), height = DisplayHeight(dpy_, screen_);
    RECT work{0, 0, width, height};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy_, root_, atoms_.netWorkarea, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (type == XA_CARDINAL && format == 32 && count >= 4) {
            const long* v = reinterpret_cast<const long*>(data);
            RECT area{LONG(v[0]), LONG(v[1]), LONG(v[0] + v[2]), LONG(v[1] + v[3])};
            RECT screen{0, 0, width, height};
            if (IntersectRect(&area, &area, &screen) && !IsRectEmpty(&area))
                work = area;
        }
        XFree(data);
    }
    detail::SetScreenOfDisplay(width, height, &work);
    detail::SetDpiOfDisplay(XftDpi(XResourceManagerString(dpy_)));
    XFlush(dpy_);
    return true;
}

X11Backend::~X11Backend()
{
    std::vector<std::shared_ptr<TopWindow>> all;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& entry : byHwnd_)
            all.push_back(entry.second);
        byHwnd_.clear();
        byXid_.clear();
        windowsOfThread_.clear();
    }
    for (auto& tw : all) {
        if (tw->ic)
            XDestroyIC(tw->ic);
        FreePicture(tw->picture);
        XDestroyWindow(dpy_, tw->xid);
    }
    for (auto& c : cursors_)
        XFreeCursor(dpy_, c.second);
    for (auto& c : pictureCursors_)
        XFreeCursor(dpy_, c.second);
    if (blank_)
        XFreeCursor(dpy_, blank_);
    if (im_)
        XCloseIM(im_);
    if (helper_)
        XDestroyWindow(dpy_, helper_);
    if (gc_)
        XFreeGC(dpy_, gc_);
    if (ownColormap_)
        XFreeColormap(dpy_, colormap_);
    detail::SetScreenOfDisplay(0, 0, nullptr);
    detail::SetDpiOfDisplay(0);
    XCloseDisplay(dpy_);
}

std::shared_ptr<TopWindow> X11Backend::ByHwnd(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = byHwnd_.find(hwnd);
    return it == byHwnd_.end() ? nullptr : it->second;
}

std::shared_ptr<TopWindow> X11Backend::ByXid(::Window xid)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = byXid_.find(xid);
    return it == byXid_.end() ? nullptr : it->second;
}

unsigned long X11Backend::NativeWindow(HWND top)
{
    auto tw = ByHwnd(top);
    return tw ? tw->xid : 0;
}

void X11Backend::OnOwner(const std::shared_ptr<TopWindow>& tw, std::function<void()> call)
{
    // A call still queued when the display has gone does nothing.
    detail::QueueCallForThread(tw->thread, [this, call = std::move(call)] {
        if (detail::Backend() == this)
            call();
    });
}

void X11Backend::Created(HWND top)
{
    const detail::TopLevelFacts facts = detail::FactsOfTopLevel(top);
    if (!facts.exists)
        return;
    auto tw = std::make_shared<TopWindow>();
    tw->hwnd = top;
    tw->thread = facts.threadId;
    // Pop-ups without a caption that float above the rest (tool tips, drop-down lists)
    // are the program's to place: the window manager leaves them alone.
    tw->overrideRedirect = (facts.style & WS_POPUP) && (facts.style & WS_CAPTION) != WS_CAPTION &&
                           (facts.exStyle & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
    XSetWindowAttributes a{};
    a.colormap = colormap_;
    a.border_pixel = 0;
    a.background_pixmap = None; // the picture fills it; no flash of a background colour
    a.bit_gravity = NorthWestGravity;
    a.override_redirect = tw->overrideRedirect ? True : False;
    a.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                   ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask |
                   PropertyChangeMask;
    const RECT& c = facts.client;
    const int strip = detail::MenuBarHeight(top);
    tw->strip = strip;
    tw->xid = XCreateWindow(dpy_, root_, Coordinate(c.left), Coordinate(c.top - strip), Extent(c.right - c.left),
                            Extent(c.bottom - c.top + strip), 0, depth_, InputOutput, visual_,
                            CWColormap | CWBorderPixel | CWBackPixmap | CWBitGravity | CWOverrideRedirect |
                                CWEventMask,
                            &a);
    if (!tw->xid)
        return;
    Atom protocols[] = {atoms_.wmDeleteWindow, atoms_.netWmPing};
    XSetWMProtocols(dpy_, tw->xid, protocols, 2);
    XClassHint cls{const_cast<char*>("corvan"), const_cast<char*>("Corvan")};
    XSetClassHint(dpy_, tw->xid, &cls);
    const long pid = long(getpid());
    XChangeProperty(dpy_, tw->xid, atoms_.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(dpy_, tw->xid, &hints);
    SetTypeAndDecoration(*tw, facts.style, facts.exStyle, facts.owner);
    if (im_)
        tw->ic = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, tw->xid,
                           XNFocusWindow, tw->xid, nullptr);
    tw->placed = c;
    tw->placedOnce = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        byHwnd_[top] = tw;
        byXid_[tw->xid] = tw;
        ++windowsOfThread_[tw->thread];
    }
    Sync(*tw, false);
}

void X11Backend::Destroyed(HWND top)
{
    std::shared_ptr<TopWindow> tw;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = byHwnd_.find(top);
        if (it == byHwnd_.end())
            return;
        tw = it->second;
        byHwnd_.erase(it);
        byXid_.erase(tw->xid);
        if (--windowsOfThread_[tw->thread] <= 0)
            windowsOfThread_.erase(tw->thread);
    }
    ::Window gone = tw->xid;
    pointerWindow_.compare_exchange_strong(gone, 0);
    if (tw->ic)
        XDestroyIC(tw->ic);
    FreePicture(tw->picture);
    XDestroyWindow(dpy_, tw->xid);
    XFlush(dpy_);
}

void X11Backend::Changed(HWND top, bool raise)
{
    auto tw = ByHwnd(top);
    if (!tw)
        return;
    if (tw->thread != GetCurrentThreadId()) {
        OnOwner(tw, [this, top, raise] {
            if (auto again = ByHwnd(top))
                Sync(*again, raise);
        });
        return;
    }
    Sync(*tw, raise);
}

// Brings the X window in line with the model: only what differs from what X has is sent,
// so changes that came from X (the window manager moved the window) are not echoed.
void X11Backend::Sync(TopWindow& tw, bool raise)
{
    const detail::TopLevelFacts facts = detail::FactsOfTopLevel(tw.hwnd);
    if (!facts.exists)
        return;
    if (!tw.titled || facts.text != tw.title)
        SetTitle(tw, facts.text);
    if (facts.icons[0] != tw.icons[0] || facts.icons[1] != tw.icons[1])
        SetIcons(tw, facts.icons);
    if (facts.owner != tw.owner) {
        tw.owner = facts.owner;
        SetTypeAndDecoration(tw, facts.style, facts.exStyle, facts.owner);
    }
    const bool iconic = (facts.style & WS_MINIMIZE) != 0, zoomed = (facts.style & WS_MAXIMIZE) != 0;
    if (!facts.visible) {
        if (tw.mapped) {
            XWithdrawWindow(dpy_, tw.xid, screen_);
            tw.mapped = false;
        }
        XFlush(dpy_);
        return;
    }
    const RECT& c = facts.client;
    const int strip = iconic ? tw.strip.load() : detail::MenuBarHeight(tw.hwnd);
    if (!iconic && (!EqualRect(&c, &tw.placed) || strip != tw.strip)) {
        // The strip first: X's notice of the new place is read with it.
        const bool bar = strip != tw.strip;
        tw.strip = strip;
        XMoveResizeWindow(dpy_, tw.xid, Coordinate(c.left), Coordinate(c.top - strip), Extent(c.right - c.left),
                          Extent(c.bottom - c.top + strip));
        if (bar)
            Damaged(tw.hwnd, RECT{0, -strip, c.right - c.left, c.bottom - c.top});
        tw.placed = c;
    }
    if (!tw.mapped) {
        // Where the program put it: the window manager keeps the client area there.
        XSizeHints size{};
        size.flags = USPosition | PPosition | USSize | PSize | PWinGravity;
        size.x = Coordinate(tw.placed.left);
        size.y = Coordinate(tw.placed.top - tw.strip);
        size.width = int(Extent(tw.placed.right - tw.placed.left));
        size.height = int(Extent(tw.placed.bottom - tw.placed.top + tw.strip));
        size.win_gravity = StaticGravity;
        XSetWMNormalHints(dpy_, tw.xid, &size);
        XWMHints hints{};
        hints.flags = InputHint | StateHint;
        hints.input = True;
        hints.initial_state = iconic ? IconicState : NormalState;
        XSetWMHints(dpy_, tw.xid, &hints);
        std::vector<Atom> state;
        if (zoomed) {
            state.push_back(atoms_.netWmStateMaximizedVert);
            state.push_back(atoms_.netWmStateMaximizedHorz);
        }
        if (facts.exStyle & WS_EX_TOPMOST)
            state.push_back(atoms_.netWmStateAbove);
        XChangeProperty(dpy_, tw.xid, atoms_.netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(state.data()), int(state.size()));
        XMapWindow(dpy_, tw.xid);
        tw.mapped = true;
        tw.iconic = iconic;
        tw.maximized = zoomed;
        Damaged(tw.hwnd, RECT{0, -tw.strip, c.right - c.left, c.bottom - c.top});
    } else {
        if (iconic != tw.iconic) {
            if (iconic)
                XIconifyWindow(dpy_, tw.xid, screen_);
            else
                XMapRaised(dpy_, tw.xid);
            tw.iconic = iconic;
        }
        if (zoomed != tw.maximized) {
            SendNetWmState(tw, zoomed, atoms_.netWmStateMaximizedVert, atoms_.netWmStateMaximizedHorz);
            tw.maximized = zoomed;
        }
    }
    if (raise) {
        XRaiseWindow(dpy_, tw.xid);
        // Without a window manager nothing keeps owned windows over their owner: the model's
        // order does, bottom to top, for the ones it holds above this one.
        for (HWND above = GetWindow(tw.hwnd, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
            HWND owner = GetWindow(above, GW_OWNER);
            while (owner && owner != tw.hwnd)
                owner = GetWindow(owner, GW_OWNER);
            if (!owner)
                continue;
            if (auto owned = ByHwnd(above); owned && owned->mapped)
                XRaiseWindow(dpy_, owned->xid);
        }
    }
    XFlush(dpy_);
}

void X11Backend::SetTitle(TopWindow& tw, const std::wstring& title)
{
    tw.title = title;
    tw.titled = true;
    const std::string utf8 = WideToUtf8(title);
    XChangeProperty(dpy_, tw.xid, atoms_.netWmName, atoms_.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
    // The old name property holds Latin-1.
    std::string latin;
    for (wchar_t ch : title)
        latin.push_back(ch < 0x100 ? char(ch) : '?');
    XChangeProperty(dpy_, tw.xid, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin.data()), int(latin.size()));
}

// The window's icons as the window manager reads them: each image its width, height and
// ARGB pixels (one long each, whatever a long's size), the big one first.
void X11Backend::SetIcons(TopWindow& tw, const HICON (&icons)[2])
{
    tw.icons[0] = icons[0];
    tw.icons[1] = icons[1];
    std::vector<unsigned long> data;
    const HICON order[2] = {icons[1], icons[0] != icons[1] ? icons[0] : nullptr};
    for (HICON icon : order) {
        int cx = 0, cy = 0;
        std::vector<uint32_t> pixels;
        if (!icon || !hvn::win::IconPixels(icon, cx, cy, pixels) || cx <= 0 || cy <= 0 ||
            pixels.size() != size_t(cx) * size_t(cy))
            continue;
        data.push_back(static_cast<unsigned long>(cx));
        data.push_back(static_cast<unsigned long>(cy));
        data.insert(data.end(), pixels.begin(), pixels.end());
    }
    if (data.empty())
        XDeleteProperty(dpy_, tw.xid, atoms_.netWmIcon);
    else
        XChangeProperty(dpy_, tw.xid, atoms_.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
}

void X11Backend::SetTypeAndDecoration(TopWindow& tw, DWORD style, DWORD exStyle, HWND owner)
{
    // An owned window stays above its owner.
    ::Window ownerXid = 0;
    if (owner)
        if (auto o = ByHwnd(owner))
            ownerXid = o->xid;
    if (ownerXid)
        XSetTransientForHint(dpy_, tw.xid, ownerXid);
    else
        XDeleteProperty(dpy_, tw.xid, XA_WM_TRANSIENT_FOR);
    const bool caption = (style & WS_CAPTION) == WS_CAPTION;
    const Atom type = (exStyle & WS_EX_TOOLWINDOW) ? atoms_.netWmWindowTypeUtility
                      : owner && caption           ? atoms_.netWmWindowTypeDialog
                                                   : atoms_.netWmWindowTypeNormal;
    XChangeProperty(dpy_, tw.xid, atoms_.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    if (!caption) {
        MotifHints hints{2, 0, 0, 0, 0}; // decorations given: none
        XChangeProperty(dpy_, tw.xid, atoms_.motifWmHints, atoms_.motifWmHints, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&hints), 5);
    } else {
        XDeleteProperty(dpy_, tw.xid, atoms_.motifWmHints);
    }
}

void X11Backend::SendNetWmState(TopWindow& tw, bool add, Atom first, Atom second)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = tw.xid;
    e.xclient.message_type = atoms_.netWmState;
    e.xclient.format = 32;
    e.xclient.data.l[0] = add ? 1 : 0;
    e.xclient.data.l[1] = long(first);
    e.xclient.data.l[2] = long(second);
    e.xclient.data.l[3] = 1; // a normal program asks
    XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

// `shown` in client coordinates (the menu bar's strip above 0); kept in the picture's.
void X11Backend::Damaged(HWND top, const RECT& shown)
{
    if (IsRectEmpty(&shown))
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = byHwnd_.find(top);
    if (it == byHwnd_.end())
        return;
    RECT area = shown;
    OffsetRect(&area, 0, it->second->strip);
    std::vector<RECT>& damage = it->second->damage;
    for (RECT& d : damage) {
        RECT both;
        UnionRect(&both, &d, &area);
        if (EqualRect(&both, &d))
            return; // already there
        if (EqualRect(&both, &area)) {
            d = area; // takes in one that was there
            return;
        }
    }
    // Many small pieces cost more round trips than one box around them.
    if (damage.size() >= 16) {
        RECT box = damage.front();
        for (const RECT& d : damage)
            UnionRect(&box, &box, &d);
        UnionRect(&box, &box, &area);
        damage.assign(1, box);
        return;
    }
    damage.push_back(area);
}

bool X11Backend::Serves(DWORD threadId)
{
    if (threadId == startThread_)
        return true;
    std::lock_guard<std::mutex> lock(mutex_);
    return windowsOfThread_.count(threadId) != 0;
}

void X11Backend::Pump()
{
    // One reader at a time: a run of events (moves, sizes) is looked at as a whole.
    std::unique_lock<std::mutex> reading(pumpMutex_, std::try_to_lock);
    if (!reading)
        return;
    while (XPending(dpy_) > 0) {
        XEvent ev;
        XNextEvent(dpy_, &ev);
        // The input method takes what it composes (dead keys) first.
        if (XFilterEvent(&ev, None))
            continue;
        Handle(ev);
    }
}

void X11Backend::Wait(int wakeFd, long long timeoutMs)
{
    // What Xlib already read would not make the connection readable again.
    if (XPending(dpy_) > 0)
        return;
    pollfd fds[2] = {{ConnectionNumber(dpy_), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int timeout = timeoutMs < 0 ? -1 : int(std::min<long long>(timeoutMs, INT_MAX));
    poll(fds, 2, timeout);
}

Cursor X11Backend::PictureCursor(HCURSOR cursor)
{
    const std::wstring name = CursorName(cursor);
    if (name.compare(0, 4, L"res:") != 0)
        return 0;
    if (auto it = pictureCursors_.find(name); it != pictureCursors_.end())
        return it->second;
    const CursorPicture picture = CursorPictureOf(cursor);
    Cursor made = 0;
    if (!picture.Empty()) {
        // Bitmaps of one bit a pixel, least significant bit first: the white pixels and
        // every pixel shown (an inverting pixel shows black: X cursors cannot invert).
        const int stride = (picture.width + 7) / 8;
        std::vector<char> white(size_t(stride) * size_t(picture.height)), shown(white.size());
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const uint8_t p = picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
                const size_t at = size_t(y) * size_t(stride) + size_t(x / 8);
                if (p == CursorPicture::kWhite)
                    white[at] = char(white[at] | (1 << (x % 8)));
                if (p != CursorPicture::kTransparent)
                    shown[at] = char(shown[at] | (1 << (x % 8)));
            }
        Pixmap source = XCreateBitmapFromData(dpy_, root_, white.data(), unsigned(picture.width), unsigned(picture.height));
        Pixmap mask = XCreateBitmapFromData(dpy_, root_, shown.data(), unsigned(picture.width), unsigned(picture.height));
        XColor fore{}, back{};
        fore.red = fore.green = fore.blue = 0xFFFF;
        fore.flags = back.flags = DoRed | DoGreen | DoBlue;
        const unsigned hotX = unsigned(std::clamp<LONG>(picture.hotSpot.x, 0, picture.width - 1));
        const unsigned hotY = unsigned(std::clamp<LONG>(picture.hotSpot.y, 0, picture.height - 1));
        made = XCreatePixmapCursor(dpy_, source, mask, &fore, &back, hotX, hotY);
        XFreePixmap(dpy_, source);
        XFreePixmap(dpy_, mask);
    }
    // A resource that cannot be drawn is remembered too: the arrow stands in without asking again.
    pictureCursors_.emplace(name, made);
    return made;
}

void X11Backend::CursorChanged(HCURSOR cursor)
{
    const ::Window under = pointerWindow_.load();
    if (!under)
        return;
    Cursor shape;
    if (!cursor) {
        // No cursor at all: an empty one.
        if (!blank_) {
            char none = 0;
            Pixmap empty = XCreateBitmapFromData(dpy_, root_, &none, 1, 1);
            XColor black{};
            blank_ = XCreatePixmapCursor(dpy_, empty, empty, &black, &black, 0, 0);
            XFreePixmap(dpy_, empty);
        }
        shape = blank_;
    } else if (Cursor drawn = PictureCursor(cursor)) {
        shape = drawn;
    } else {
        const unsigned id = ShapeOf(CursorName(cursor));
        auto it = cursors_.find(id);
        if (it == cursors_.end())
            it = cursors_.emplace(id, XCreateFontCursor(dpy_, id)).first;
        shape = it->second;
    }
    XDefineCursor(dpy_, under, shape);
    XFlush(dpy_);
}

void X11Backend::CaptureChanged(HWND top)
{
    if (!top) {
        XUngrabPointer(dpy_, CurrentTime);
        XFlush(dpy_);
        return;
    }
    auto tw = ByHwnd(top);
    if (!tw || !tw->mapped)
        return;
    // Motion keeps coming when the pointer leaves the window.
    XGrabPointer(dpy_, tw->xid, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, None, CurrentTime);
    XFlush(dpy_);
}

} // namespace hvn::win::x11
