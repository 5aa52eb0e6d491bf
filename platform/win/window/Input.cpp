/*
 * Models the keyboard, mouse, focus, activation, capture, cursors and hot keys of the program's
 * windows in one process-wide state. Input enters through SendOne (injected) or QueueDisplayInput
 * (from a display), which update the async key table and put a raw event in a thread's queue. When
 * that thread takes the event, ProcessInput updates the sync table, picks the target window and
 * turns the event into a message. The state is guarded by the window system's mutex, which is let
 * go before messages are sent, because handlers call back into these functions.
 */
#include "platform/win/window/Input.h"
#include "platform/win/window/CursorPicture.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/win/system/Clock.h"
#include "platform/win/Errors.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/system/Threads.h"
#include "platform/win/window/DisplayBackend.h"
#include "platform/win/window/WindowSystem.h"

namespace hvn::win::detail {
HWND HitTestScreen(POINT pt, bool forInput, int& hit);
HWND HitTestTop(HWND top, POINT pt, bool forInput, int& hit);
HWND TopLevelAt(POINT pt);
} // namespace hvn::win::detail

using namespace hvn::win::detail;

#define ERROR_INVALID_CURSOR_HANDLE 1402L
#define WM_NCMOUSELEAVE 0x02A2

namespace {

struct CursorInfo {
    std::wstring name;
    // A shared cursor is found again by its name and outlives DestroyCursor.
    bool shared = false;
    // A resource cursor's module and resource name (a number as MAKEINTRESOURCEW keeps it).
    HINSTANCE module = nullptr;
    std::wstring resource;
    // Zero means that the resource has a text name, kept in the field above; CursorPictureOf
    // chooses between the two by this.
    WORD resourceId = 0;
};

// Process-wide input state, guarded by System().mutex.
struct InputState {
    // The keys as they are at the moment input is queued. Hot keys and GetAsyncKeyState read this
    // table. In both tables bit 0x80 means held and bit 0x01 is the toggle.
    BYTE async[256] = {};
    // The keys as the message stream has them: changed when ProcessInput takes an event, so a
    // press still waiting in a queue does not show here yet. GetKeyState, character translation
    // and the key flags of mouse messages read it.
    BYTE sync[256] = {};
    // The pointer in screen coordinates. Injected moves change it at once, display events when
    // they are taken.
    POINT pos{0, 0};
    bool clipped = false;
    // Holds good while `clipped` is set; right and bottom lie just outside the allowed area.
    RECT clip{0, 0, 0, 0};
    HCURSOR cursor = nullptr;
    int showCount = 0;
    UINT doubleClickTime = 500;
    bool swapped = false;
    std::map<uintptr_t, CursorInfo> cursors;
    std::map<std::wstring, HCURSOR> sharedByName;
    // The next handle value to give out. It only grows, so a destroyed cursor's handle is not
    // given to a new one.
    uintptr_t nextCursor = 0x20000;
    // Sound requests in the order they came, kept for tests to read.
    std::vector<UINT> beeps;
    // Pairs of modifiers and key that RegisterHotKey refuses as already taken.
    std::vector<std::pair<UINT, UINT>> reserved;
    // Alt went down with nothing else pressed since: its release enters the menu bar.
    bool altAlone = false;
};

// Made on first use and not deleted, so late calls during process exit still find it. Callers hold
// the system mutex while they touch the members.
InputState& State()
{
    static auto* state = new InputState;
    return *state;
}

// The standard cursor ids and the names their shared entries are kept under. SystemCursor knows no
// others.
const struct {
    UINT id;
    const wchar_t* name;
} kSystemCursors[] = {{32512, L"IDC_ARROW"},    {32513, L"IDC_IBEAM"},    {32514, L"IDC_WAIT"},
                      {32515, L"IDC_CROSS"},    {32516, L"IDC_UPARROW"},  {32642, L"IDC_SIZENWSE"},
                      {32643, L"IDC_SIZENESW"}, {32644, L"IDC_SIZEWE"},   {32645, L"IDC_SIZENS"},
                      {32646, L"IDC_SIZEALL"},  {32648, L"IDC_NO"},       {32649, L"IDC_HAND"},
                      {32650, L"IDC_APPSTARTING"}, {32651, L"IDC_HELP"}};

// Gives a handle for a name. A shared name that is already known answers its existing handle, so
// loading it twice gives equal handles; an unshared one gets a new handle each time, stepping by
// 4: 0x20000, 0x20004 and so on. The caller holds the system mutex.
HCURSOR NewCursorLocked(const std::wstring& name, bool shared)
{
    InputState& s = State();
    if (shared) {
        auto it = s.sharedByName.find(name);
        if (it != s.sharedByName.end())
            return it->second;
    }
    const uintptr_t handle = s.nextCursor;
    s.nextCursor += 4;
    CursorInfo& info = s.cursors[handle];
    info.name = name;
    info.shared = shared;
    auto cursor = reinterpret_cast<HCURSOR>(handle);
    if (shared)
        s.sharedByName[name] = cursor;
    return cursor;
}

bool Down(const BYTE* keys, int vk)
{
    return (keys[vk & 0xFF] & 0x80) != 0;
}

// Keeps the held and toggle bits of one key. From 0x00 a press gives 0x81, the release 0x01, the
// next press 0x80 and its release 0x00. A repeated press of a held key skips the toggle, so
// auto-repeat does not flip Caps Lock.
void SetKey(BYTE* keys, int vk, bool down)
{
    vk &= 0xFF;
    if (down && !(keys[vk] & 0x80))
        keys[vk] ^= 0x01; // each press toggles
    keys[vk] = static_cast<BYTE>((keys[vk] & 0x01) | (down ? 0x80 : 0));
    // The sided keys move their common key too.
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: SetKey(keys, VK_SHIFT, down); break;
    case VK_LCONTROL:
    case VK_RCONTROL: SetKey(keys, VK_CONTROL, down); break;
    case VK_LMENU:
    case VK_RMENU: SetKey(keys, VK_MENU, down); break;
    default: break;
    }
}

bool IsButtonDown(UINT m)
{
    return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN;
}

// The key whose state a button message changes, or 0 for moves and the wheel, which callers read
// as "no button changes".
int ButtonKey(UINT m)
{
    switch (m) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: return VK_LBUTTON;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: return VK_RBUTTON;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: return VK_MBUTTON;
    default: return 0;
    }
}

WPARAM KeyFlagsLocked(const BYTE* keys)
{
    WPARAM f = 0;
    if (Down(keys, VK_LBUTTON))
        f |= MK_LBUTTON;
    if (Down(keys, VK_RBUTTON))
        f |= MK_RBUTTON;
    if (Down(keys, VK_MBUTTON))
        f |= MK_MBUTTON;
    if (Down(keys, VK_SHIFT))
        f |= MK_SHIFT;
    if (Down(keys, VK_CONTROL))
        f |= MK_CONTROL;
    if (Down(keys, VK_XBUTTON1))
        f |= MK_XBUTTON1;
    if (Down(keys, VK_XBUTTON2))
        f |= MK_XBUTTON2;
    return f;
}

// Null when the window is gone; Queue accepts that and drops the event.
std::shared_ptr<ThreadQueue> QueueOfWindowLocked(WindowSystem& sys, HWND hwnd)
{
    auto w = FindLocked(sys, hwnd);
    return w ? QueueOfThreadLocked(sys, w->threadId) : nullptr;
}

// Whether `hwnd` is `ancestor` or lies below it through child windows. The climb stops at the
// first window that is not a child, so a dialog is not within the window that owns it.
bool WithinLocked(WindowSystem& sys, HWND ancestor, HWND hwnd)
{
    if (!ancestor || !hwnd)
        return false;
    for (auto w = FindLocked(sys, hwnd); w;) {
        if (w->handle == ancestor)
            return true;
        if (!(w->style & WS_CHILD))
            return false;
        w = FindLocked(sys, w->parent);
    }
    return false;
}

// Hands a raw event to a thread and wakes it. Callers have let go of the system mutex by now, so
// this takes just the queue's own lock. An event for a missing or closed queue is dropped.
void Queue(const std::shared_ptr<ThreadQueue>& queue, const InputEvent& event)
{
    if (!queue)
        return;
    std::lock_guard<std::mutex> lock(queue->mutex);
    if (queue->closed)
        return;
    queue->input.push_back(event);
    queue->Signal();
}

// Activation of a top-level window of the calling thread.
HWND Activate(HWND hwnd, WORD how)
{
    ThreadQueue& queue = OwnQueue();
    HWND old;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        if (hwnd) {
            auto w = FindLocked(sys, hwnd);
            if (!w || w->threadId != queue.threadId) {
                SetLastError(w ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            // A child stands for its top-level window: activation belongs to roots.
            hwnd = RootLocked(sys, hwnd);
            auto root = FindLocked(sys, hwnd);
            // A disabled or dying root is refused and nothing changes; callers such as SetFocus
            // find this out by reading the active window again.
            if (!root || (root->style & WS_DISABLED) || root->destroying)
                return nullptr;
        }
        old = queue.active;
        if (old == hwnd)
            return old;
        // The old window may be gone already; then nobody is told of the deactivation.
        if (old && !FindLocked(sys, old))
            old = nullptr;
    }
    if (old) {
        SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), reinterpret_cast<LPARAM>(hwnd));
    }
    HWND lostFocus = nullptr;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        // The deactivation handlers ran without the lock and may have destroyed the new window, so
        // it is looked up again before it is stored.
        queue.active = hwnd && FindLocked(sys, hwnd) ? hwnd : nullptr;
        if (queue.active)
            sys.foreground = queue.active;
        else if (sys.foreground == old)
            sys.foreground = nullptr;
        // The focus is cleared together with the change of the active window, so that no reader
        // finds a focus outside it. The message to the loser follows once the lock is gone.
        if (queue.focus && !WithinLocked(sys, queue.active, queue.focus)) {
            lostFocus = queue.focus;
            queue.focus = nullptr;
        }
        if (auto w = FindLocked(sys, queue.active)) {
            // The root owner remembers its pop-up that was active last.
            HWND root = queue.active;
            // Climbs the owners to the last one. For a dialog B owned by a dialog A owned by a
            // frame F, the root ends as F and F remembers B. A window without an owner remembers
            // itself.
            for (auto r = w; r && r->owner;) {
                root = r->owner;
                r = FindLocked(sys, root);
            }
            if (auto r = FindLocked(sys, root))
                r->lastActivePopup = queue.active;
        }
    }
    if (lostFocus)
        SendMessageW(lostFocus, WM_KILLFOCUS, 0, 0);
    if (!hwnd || !IsWindow(hwnd))
        return old;
    // Raises the window; SWP_NOACTIVATE keeps this call from starting another activation.
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageW(hwnd, WM_NCACTIVATE, TRUE, 0);
    SendMessageW(hwnd, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(hwnd) ? 1 : 0), reinterpret_cast<LPARAM>(old));
    return old;
}

// The window to activate when `leaving` stops being active: its owner, else the topmost
// other visible, enabled top-level window of the thread that may be activated at all (a tip
// or a menu shown over the program never takes the keyboard).
HWND NextToActivate(HWND leaving, DWORD thread)
{
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    // What a window needs to be next: alive, of this thread, visible, enabled and willing to be
    // activated. A minimised window passes here, so a minimised owner can be chosen; the search
    // through the top-level windows below leaves minimised ones out.
    auto ok = [&](const std::shared_ptr<Window>& w) {
        return w && w->handle != leaving && w->threadId == thread && (w->style & WS_VISIBLE) &&
               !(w->style & WS_DISABLED) && !(w->exStyle & WS_EX_NOACTIVATE) && !w->destroying;
    };
    if (auto w = FindLocked(sys, leaving))
        if (auto owner = FindLocked(sys, w->owner); ok(owner))
            return owner->handle;
    for (HWND h : sys.topLevel)
        if (auto w = FindLocked(sys, h); ok(w) && !(w->style & WS_MINIMIZE))
            return h;
    return nullptr;
}

// Posted rather than sent, so the window hears of it from its own message loop and not in the
// middle of the call that noticed it.
void PostLeave(HWND hwnd, bool nonClient)
{
    PostMessageW(hwnd, nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
}

// The character of a digit or punctuation key on a US layout, 0 for other keys. The shifted digits
// are indexed by the digit: '2' with Shift takes element 2, which is '@'.
wchar_t Shifted(WORD vk, bool shift)
{
    static const wchar_t digitsShifted[] = L")!@#$%^&*(";
    if (vk >= '0' && vk <= '9')
        return shift ? digitsShifted[vk - '0'] : static_cast<wchar_t>(vk);
    static const struct {
        WORD vk;
        wchar_t plain, shifted;
    } oem[] = {{0xBA, L';', L':'}, {0xBB, L'=', L'+'}, {0xBC, L',', L'<'}, {0xBD, L'-', L'_'},
               {0xBE, L'.', L'>'}, {0xBF, L'/', L'?'}, {0xC0, L'`', L'~'}, {0xDB, L'[', L'{'},
               {0xDC, L'\\', L'|'}, {0xDD, L']', L'}'}, {0xDE, L'\'', L'"'}};
    for (const auto& k : oem)
        if (k.vk == vk)
            return shift ? k.shifted : k.plain;
    return 0;
}

void SendOne(const INPUT& in);

} // namespace

namespace hvn::win::detail {

// Reads and clears the mark in one step, so one lone Alt press enters the menu bar at most once.
bool TakeAltAlone()
{
    std::lock_guard<std::mutex> lock(System().mutex);
    const bool alone = State().altAlone;
    State().altAlone = false;
    return alone;
}

POINT CursorPos()
{
    std::lock_guard<std::mutex> lock(System().mutex);
    return State().pos;
}

WPARAM MouseKeyFlags()
{
    std::lock_guard<std::mutex> lock(System().mutex);
    return KeyFlagsLocked(State().sync);
}

// Gives the same shared handle on each call for an id, made on the first one. An id outside the
// table gives null and sets no error; LoadCursorW sets it.
HCURSOR SystemCursor(UINT id)
{
    std::lock_guard<std::mutex> lock(System().mutex);
    for (const auto& c : kSystemCursors)
        if (c.id == id)
            return NewCursorLocked(c.name, true);
    return nullptr;
}

// Works out the character a key message types, from the sync table as it stands when this is
// called. False means the key types nothing, and `character` is then 0.
bool CharacterOf(const MSG& msg, wchar_t& character)
{
    const WORD vk = LOWORD(msg.wParam);
    // A key that carries its character: ProcessInput packed it into the high word, so layout and
    // modifiers play no part.
    if (vk == VK_PACKET) {
        character = static_cast<wchar_t>(HIWORD(msg.wParam));
        return character != 0;
    }
    bool shift, caps, ctrl;
    {
        std::lock_guard<std::mutex> lock(System().mutex);
        const BYTE* keys = State().sync;
        shift = Down(keys, VK_SHIFT);
        caps = (keys[VK_CAPITAL] & 0x01) != 0;
        // Ctrl together with Alt does not count as Ctrl, so such a key still gives its plain
        // character and not a control code.
        ctrl = Down(keys, VK_CONTROL) && !Down(keys, VK_MENU);
    }
    wchar_t c = 0;
    // Ctrl turns letters into control codes: Ctrl+C is 67 - 65 + 1 = 3. Otherwise Shift and Caps
    // Lock cancel each other, so 'A' with both on gives 65 + 32 = 97, a small a.
    if (vk >= 'A' && vk <= 'Z')
        c = ctrl ? static_cast<wchar_t>(vk - 'A' + 1) : static_cast<wchar_t>((shift != caps) ? vk : vk + 32);
    else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        c = static_cast<wchar_t>(L'0' + (vk - VK_NUMPAD0));
    else if (vk == VK_SPACE)
        c = L' ';
    else if (vk == VK_RETURN)
        c = ctrl ? L'\n' : L'\r';
    else if (vk == VK_BACK)
        c = ctrl ? 0x7F : 0x08;
    else if (vk == VK_TAB)
        c = L'\t';
    else if (vk == VK_ESCAPE)
        c = 0x1B;
    else if (vk == VK_MULTIPLY)
        c = L'*';
    else if (vk == VK_ADD)
        c = L'+';
    else if (vk == VK_SUBTRACT)
        c = L'-';
    else if (vk == VK_DECIMAL)
        c = L'.';
    else if (vk == VK_DIVIDE)
        c = L'/';
    else if (!ctrl)
        c = Shifted(vk, shift);
    character = c;
    return c != 0;
}

// Whether the pointer at `pt`, over `under`, passes the capture by: it is within the
// capture's window, but another window of the program lies over it there (a dialog came up
// over a hovered button that watches the pointer leave). A drag keeps its capture while its
// window is the active one (or owned by it); pop-ups that never take activation (menus,
// drop-down lists) keep theirs wherever the pointer goes, as a click outside them must reach
// them to close them.
bool PassesCapture(const ThreadQueue& queue, HWND capture, POINT pt, HWND under, bool buttonHeld)
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto captured = FindLocked(s, capture);
    auto root = FindLocked(s, RootLocked(s, capture));
    auto over = FindLocked(s, RootLocked(s, under));
    // The capture holds where a window is gone, the pointer is over the capture's own top-level
    // window, or either side is a pop-up that takes no activation.
    if (!captured || !root || !over || over == root || (root->exStyle & WS_EX_NOACTIVATE) ||
        (over->exStyle & WS_EX_NOACTIVATE))
        return false;
    // Outside the captured window's own rectangle the capture is doing its job, so it is kept
    // there.
    const RECT area = ScreenRectLocked(s, *captured);
    if (!PtInRect(&area, pt))
        return false;
    if (!buttonHeld)
        return true;
    // During a drag the active window is looked for from the capture's root up through its owners.
    // Finding it means that the drag still belongs to the active part of the program.
    for (auto w = root; w; w = FindLocked(s, w->owner))
        if (w->handle == queue.active)
            return false;
    // With no active window in the thread, nothing has taken over from the drag, so the capture
    // stays.
    return queue.active != nullptr;
}

// Turns one raw event into a message for the calling thread's window. False means there is nothing
// to deliver: the event was dropped or used up on the way, and `msg` may be half filled. Mouse
// events can send messages from here (activation, cursor, capture), so windows are checked again
// after each.
bool ProcessInput(ThreadQueue& queue, const InputEvent& raw, MSG& msg)
{
    InputEvent event = raw;
    // Key events are left out: QueueKey has already given them the pointer's screen position.
    // Events without a top-level window carry screen points as well.
    if (event.top && event.message != WM_KEYDOWN && event.message != WM_KEYUP) {
        // The display gives the pointer in the top-level's client area: the model's screen
        // point is where that area is now.
        WindowSystem& s = System();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto top = FindLocked(s, event.top);
        if (!top)
            return false;
        const POINT origin = ClientOriginLocked(s, *top);
        // The sum uses the window's place at this moment, not when the event was queued. With the
        // client area at (100, 50), a point of (10, 5) becomes (110, 55).
        event.pt = POINT{origin.x + event.pt.x, origin.y + event.pt.y};
        State().pos = event.pt;
    }
    const UINT m = event.message;
    msg = MSG{nullptr, m, 0, 0, event.time, event.pt};
    if (m == WM_KEYDOWN || m == WM_KEYUP) {
        const bool down = m == WM_KEYDOWN;
        HWND target;
        bool sys = false, previous;
        {
            WindowSystem& s = System();
            std::lock_guard<std::mutex> lock(s.mutex);
            // Read before the table changes, because bit 30 of lParam tells whether the key was
            // down before this event.
            previous = Down(State().sync, event.key);
            SetKey(State().sync, event.sidedKey ? event.sidedKey : event.key, down);
            // A fresh Alt press sets the mark, a repeat of a held Alt leaves it as it was, and a
            // press of another key clears it.
            if (down)
                State().altAlone = event.key == VK_MENU && (!previous || State().altAlone);
            else if (event.key != VK_MENU)
                // A key let go while Alt is held was pressed with it, even where its press
                // made a hot key and never came here: Alt is not alone.
                State().altAlone = false;
            // Read after the change, so when Alt itself comes up `alt` is already false; that is
            // why the test for system keys names VK_MENU as well.
            const bool alt = Down(State().sync, VK_MENU), ctrl = Down(State().sync, VK_CONTROL);
            target = queue.focus;
            sys = (alt && !ctrl) || event.key == VK_F10 || event.key == VK_MENU;
            // Without a focus window the active window gets the key, as a system key.
            if (!target) {
                target = queue.active;
                sys = true;
            }
            auto w = FindLocked(s, target);
            if (!w || (w->style & WS_DISABLED))
                return false;
            // Repeat count 1, scan code from bit 16, extended key in bit 24, Alt in 29, earlier
            // state in 30, release in 31. With scan code 0x1E and no Alt, a first press gives
            // 0x001E0001 and its release 0xC01E0001.
            const LPARAM lp = 1 | (DWORD(event.scan) << 16) | (event.extended ? (1 << 24) : 0) |
                              ((alt ? 1 : 0) << 29) | ((previous ? 1 : 0) << 30) | (down ? 0 : (1u << 31));
            msg.lParam = static_cast<LPARAM>(static_cast<DWORD>(lp));
        }
        msg.hwnd = target;
        msg.message = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : m;
        msg.wParam = event.key == VK_PACKET ? MAKEWPARAM(VK_PACKET, event.character) : event.key;
        // The display's text for a press does not fit in the message, so it is kept beside a copy
        // of it. At most 64 pairs wait; past that the oldest is dropped, so a thread that does not
        // collect them cannot grow the list without end.
        if (down && event.hasText) {
            if (queue.keyText.size() >= 64)
                queue.keyText.pop_front();
            queue.keyText.emplace_back(msg, event.text);
        }
        return true;
    }
    // Mouse.
    const int key = ButtonKey(m);
    HWND capture;
    bool buttonHeld;
    {
        WindowSystem& s = System();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Read before this event changes the table. A first press therefore finds no button held
        // and may pass the capture by, while the release that ends a drag still counts as held.
        buttonHeld = Down(State().sync, VK_LBUTTON) || Down(State().sync, VK_RBUTTON) ||
                     Down(State().sync, VK_MBUTTON) || Down(State().sync, VK_XBUTTON1) ||
                     Down(State().sync, VK_XBUTTON2);
        if (key)
            SetKey(State().sync, key, IsButtonDown(m));
        if (key && IsButtonDown(m))
            State().altAlone = false;
        capture = s.capture;
        // A capture that is gone or belongs to another thread does not steer this thread's mouse
        // messages.
        if (capture && (!FindLocked(s, capture) || FindLocked(s, capture)->threadId != queue.threadId))
            capture = nullptr;
    }
    if (m == WM_MOUSEWHEEL || m == WM_MOUSEHWHEEL) {
        // The wheel turns what is under the pointer, focused or not; over a disabled window
        // (one under a modal dialog) or another thread's it goes to the focus window.
        int hit = HTCLIENT;
        HWND under = event.top ? HitTestTop(event.top, event.pt, true, hit) : HitTestScreen(event.pt, true, hit);
        HWND target;
        {
            WindowSystem& s = System();
            std::lock_guard<std::mutex> lock(s.mutex);
            auto at = FindLocked(s, under);
            if (at && hit != HTERROR && at->threadId == queue.threadId)
                target = under;
            else
                target = queue.focus ? queue.focus : queue.active;
            auto w = FindLocked(s, target);
            if (!w || (w->style & WS_DISABLED))
                return false;
            // Key flags in the low word, the signed turn in the high one: -120 with the left
            // button held gives 0xFF880001.
            msg.wParam = MAKEWPARAM(static_cast<WORD>(KeyFlagsLocked(State().sync)), static_cast<WORD>(event.wheel));
        }
        msg.hwnd = target;
        // Wheel messages carry the screen point, unlike the client-area messages further down.
        msg.lParam = MAKELPARAM(event.pt.x, event.pt.y);
        return true;
    }
    HWND target = nullptr;
    int hit = HTCLIENT;
    if (capture) {
        // The display's window may be the grab's: the model says what is under the pointer.
        target = HitTestScreen(event.pt, true, hit);
        // A move just passes by and leaves the capture in place for later events; a press releases
        // it for good. Either way this event goes on as if nothing were captured.
        if (PassesCapture(queue, capture, event.pt, target, buttonHeld)) {
            // A press there ends what the capture waited for.
            if (IsButtonDown(m))
                ReleaseCapture();
            capture = nullptr;
        } else {
            // A captured message counts as a client-area one wherever the pointer is, so the hit
            // found above is put aside.
            hit = HTCLIENT;
        }
    }
    if (capture)
        target = capture;
    else if (!target && event.top)
        target = HitTestTop(event.top, event.pt, true, hit); // the display knows the window
    else if (!target)
        target = HitTestScreen(event.pt, true, hit);
    // The tracked window hears that the pointer left it.
    {
        Tracking left;
        {
            WindowSystem& s = System();
            std::lock_guard<std::mutex> lock(s.mutex);
            Tracking& t = s.tracking;
            // The pointer has left when another window is hit, or when the part hit is not the
            // part tracked. For a client-area request over the title bar, both sides of the
            // comparison are false, so they are equal and the window hears that the pointer left.
            if (t.hwnd && (t.flags & TME_LEAVE) &&
                (t.hwnd != target || ((hit == HTCLIENT) == ((t.flags & TME_NONCLIENT) != 0)))) {
                left = t;
                // The whole request goes, a hover wait included: a window that wants to hear of
                // the pointer again has to ask again.
                t = Tracking{};
            } else if (t.hwnd == target && (t.flags & TME_HOVER)) {
                // Moving out of the hover rectangle starts the rest again.
                if (std::abs(event.pt.x - t.restPoint.x) > GetSystemMetrics(SM_CXDOUBLECLK) / 2 ||
                    std::abs(event.pt.y - t.restPoint.y) > GetSystemMetrics(SM_CYDOUBLECLK) / 2) {
                    t.restPoint = event.pt;
                    // The rest is counted from the event's own time, so the time it spent in the
                    // queue counts towards the hover.
                    t.restSince = event.time;
                }
            }
        }
        if (left.hwnd)
            PostLeave(left.hwnd, (left.flags & TME_NONCLIENT) != 0);
    }
    if (!target || !IsWindow(target))
        return false;
    // Hit testing reports a disabled window this way. It hears nothing but the cursor request,
    // whose default handling in DefSetCursor brings the modal pop-up forward.
    if (hit == HTERROR) {
        // A disabled window: the click only asks for the cursor (and brings a modal pop-up forward).
        SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(static_cast<WORD>(HTERROR), m));
        return false;
    }
    bool eat = false;
    if (IsButtonDown(m) && !capture) {
        HWND root, active;
        {
            WindowSystem& s = System();
            std::lock_guard<std::mutex> lock(s.mutex);
            root = RootLocked(s, target);
            active = queue.active;
        }
        // Every window but the active one hears the press first: a child of the active
        // window too, so that a view can become the frame's active view.
        if (target != active) {
            // The window itself is asked, with its root in wParam, and its answer decides two
            // things: whether the root is activated, and whether the press is still delivered
            // afterwards.
            const LRESULT r = SendMessageW(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                                           MAKELPARAM(static_cast<WORD>(hit), m));
            // The handler may have destroyed the root, so it is checked before the activation.
            if ((r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) && root != active && IsWindow(root))
                Activate(root, WA_CLICKACTIVE);
            eat = r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT;
        }
    }
    // Comes before the mouse message, so the cursor fits by the time the window handles it. A
    // capture suppresses it, which leaves the cursor to the capturing window.
    if (!capture && IsWindow(target))
        SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(static_cast<WORD>(hit), m));
    // An eaten press ends here: the window was asked and the cursor set, but no button message
    // follows.
    if (eat || !IsWindow(target))
        return false;
    UINT message = m;
    {
        WindowSystem& s = System();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto w = FindLocked(s, target);
        if (!w)
            return false;
        // The time test subtracts unsigned, so it survives the tick count wrapping: from
        // 0xFFFFFFF0 to 0x10 is 0x20, 32 ms. In the client area the window class must ask for
        // double clicks; on the frame they are made for each class.
        if (IsButtonDown(m)) {
            // A second press of the same button on the same window, soon and near, is a double click.
            const bool dbl = queue.clickArmed && queue.lastClick == m && queue.lastClickWindow == target &&
                             static_cast<DWORD>(event.time - queue.lastClickTime) <= State().doubleClickTime &&
                             std::abs(event.pt.x - queue.lastClickPoint.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                             std::abs(event.pt.y - queue.lastClickPoint.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2 &&
                             (hit != HTCLIENT || (w->classStyle & CS_DBLCLKS));
            if (dbl) {
                // The double-click message of each button lies 2 above its press: 0x0204 becomes
                // 0x0206. Disarming makes a third quick press start a new pair instead of a second
                // double click.
                message = m + (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN);
                queue.clickArmed = false;
            } else {
                queue.clickArmed = true;
                queue.lastClick = m;
                queue.lastClickWindow = target;
                queue.lastClickTime = event.time;
                queue.lastClickPoint = event.pt;
            }
        }
        if (hit == HTCLIENT) {
            const POINT origin = ClientOriginLocked(s, *w);
            msg.wParam = KeyFlagsLocked(State().sync);
            // Client-area messages carry the point relative to the client origin.
            msg.lParam = MAKELPARAM(event.pt.x - origin.x, event.pt.y - origin.y);
            msg.message = message;
        } else {
            // On the frame, wParam says which part was hit and the point stays in screen
            // coordinates.
            msg.wParam = static_cast<WPARAM>(static_cast<LONG_PTR>(hit));
            msg.lParam = MAKELPARAM(event.pt.x, event.pt.y);
            // Both message groups run in the same order, so the offset carries over:
            // WM_LBUTTONDOWN, 0x0201 - 0x0200 + 0x00A0, gives 0x00A1, WM_NCLBUTTONDOWN.
            msg.message = message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        }
    }
    msg.hwnd = target;
    return true;
}

// Makes a hover message when the pointer has rested long enough; it is not queued beforehand but
// worked out when the thread looks. The filter follows the message functions: a null window or a 0
// to 0 range lets it through.
bool TakeHover(ThreadQueue& queue, HWND filter, UINT first, UINT last, bool remove, MSG& msg)
{
    if (!((first == 0 && last == 0) || (WM_MOUSEHOVER >= first && WM_MOUSEHOVER <= last)))
        return false;
    const DWORD now = GetTickCount();
    WindowSystem& s = System();
    std::lock_guard<std::mutex> lock(s.mutex);
    Tracking& t = s.tracking;
    auto w = FindLocked(s, t.hwnd);
    if (!w || w->threadId != queue.threadId || !(t.flags & TME_HOVER) || (filter && filter != t.hwnd))
        return false;
    // Unsigned subtraction keeps the comparison right when the tick count wraps.
    if (static_cast<DWORD>(now - t.restSince) < t.hoverTime)
        return false;
    const POINT origin = ClientOriginLocked(s, *w);
    msg = MSG{t.hwnd, WM_MOUSEHOVER, KeyFlagsLocked(State().sync),
              MAKELPARAM(t.restPoint.x - origin.x, t.restPoint.y - origin.y), now, State().pos};
    // A look without removal leaves the request alone, so the same hover can be found again.
    if (remove) {
        t.flags &= ~static_cast<DWORD>(TME_HOVER); // one message per request
        // With no leave request left beside the hover, there is nothing to track.
        if (!(t.flags & TME_LEAVE))
            t = Tracking{};
    }
    return true;
}

// Takes a window's handle out of the whole input state: focus, activation, capture, foreground,
// tracking, hot keys and remembered pop-ups. It sends no messages, unlike LoseInputBeforeHide,
// which hands focus and activation on properly.
void ForgetWindowInput(HWND hwnd, DWORD threadId)
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (auto q = QueueOfThreadLocked(s, threadId)) {
        if (q->focus == hwnd)
            q->focus = nullptr;
        if (q->active == hwnd)
            q->active = nullptr;
        // The last click is disarmed, so a later press cannot pair with one made on this window.
        if (q->lastClickWindow == hwnd)
            q->clickArmed = false;
    }
    if (s.capture == hwnd)
        s.capture = nullptr;
    if (s.foreground == hwnd)
        s.foreground = nullptr;
    if (s.tracking.hwnd == hwnd)
        s.tracking = Tracking{};
    s.hotKeys.erase(std::remove_if(s.hotKeys.begin(), s.hotKeys.end(), [&](const HotKey& h) { return h.hwnd == hwnd; }),
                    s.hotKeys.end());
    for (auto& entry : s.windows)
        if (entry.second->lastActivePopup == hwnd)
            entry.second->lastActivePopup = nullptr;
}

// Moves capture, activation and focus away from a window that is about to vanish. It works for
// windows of the calling thread, because activation and focus live in that thread's queue. The
// facts are gathered under the lock and acted on after it, since each step sends messages.
void LoseInputBeforeHide(HWND hwnd, bool destroying)
{
    DWORD thread;
    bool focusInside, captureInside, active;
    {
        WindowSystem& s = System();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto w = FindLocked(s, hwnd);
        if (!w || w->threadId != GetCurrentThreadId())
            return;
        thread = w->threadId;
        auto q = QueueOfThreadLocked(s, thread);
        if (!q)
            return;
        focusInside = WithinLocked(s, hwnd, q->focus);
        captureInside = WithinLocked(s, hwnd, s.capture);
        active = q->active == hwnd;
    }
    if (captureInside)
        ReleaseCapture();
    if (active) {
        // Null when no other window qualifies; activating null then just deactivates this one.
        HWND next = NextToActivate(hwnd, thread);
        Activate(next, WA_ACTIVE);
        // The activation message usually sets the focus through DefActivate. A window that handles
        // the message without doing so would leave the thread without a focus, so it is set here.
        if (next && GetFocus() == nullptr && IsWindow(next))
            SetFocus(next);
    } else if (focusInside) {
        // A child that held the focus goes while its top-level window stays active, so the focus
        // is cleared and not passed on.
        SetFocus(nullptr);
    }
    (void)destroying;
}

// Activates a window of this thread after a change of position, quietly ignoring those that cannot
// take it: disabled, hidden, message-only or another thread's.
void ActivateFromPosition(HWND hwnd)
{
    {
        WindowSystem& s = System();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto w = FindLocked(s, hwnd);
        if (!w || w->threadId != GetCurrentThreadId() || (w->style & WS_DISABLED) || !(w->style & WS_VISIBLE) ||
            w->messageOnly)
            return;
    }
    Activate(hwnd, WA_ACTIVE);
}

LRESULT DefSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    // The hit code is signed: HTERROR is -2 and arrives as 0xFFFE, so without the cast to SHORT it
    // would not compare equal below.
    const int hit = static_cast<SHORT>(LOWORD(lParam));
    const UINT mouse = HIWORD(lParam);
    HWND parent = nullptr;
    HCURSOR classCursor = nullptr;
    {
        WindowSystem& s = System();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto w = FindLocked(s, hwnd);
        if (!w)
            return FALSE;
        if (w->style & WS_CHILD)
            parent = w->parent;
        classCursor = w->classCursor;
    }
    // Children let their parent decide first.
    if (parent && SendMessageW(parent, WM_SETCURSOR, wParam, lParam))
        return TRUE;
    if (hit == HTERROR) {
        // A press on a window its modal pop-up disabled brings that pop-up forward.
        if (IsButtonDown(mouse)) {
            MessageBeep(0);
            HWND popup = GetLastActivePopup(GetAncestor(hwnd, GA_ROOTOWNER));
            // Where the last active pop-up is the window's own top-level, there is no other window
            // to bring forward.
            if (popup && popup != GetAncestor(hwnd, GA_ROOT) && IsWindowEnabled(popup) && IsWindowVisible(popup))
                Activate(popup, WA_CLICKACTIVE);
        }
        return FALSE;
    }
    if (hit == HTCLIENT) {
        // Without a class cursor the shown cursor stays, and FALSE tells the caller that nobody
        // set one.
        if (!classCursor)
            return FALSE;
        SetCursor(classCursor);
        return TRUE;
    }
    // The frame shows the arrow except on its borders: the two sides, top and bottom, and the two
    // diagonals each get the sizing cursor for their direction.
    UINT id = 32512;
    switch (hit) {
    case HTLEFT:
    case HTRIGHT: id = 32644; break;
    case HTTOP:
    case HTBOTTOM: id = 32645; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: id = 32642; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: id = 32643; break;
    default: break;
    }
    SetCursor(SystemCursor(id));
    return TRUE;
}

// A child passes the question up, and a parent's nonzero answer stands. A window without a parent,
// or whose parent answers 0, lets itself be activated and the press go on.
LRESULT DefMouseActivate(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    auto w = Find(hwnd);
    if (w && (w->style & WS_CHILD) && w->parent) {
        if (const LRESULT r = SendMessageW(w->parent, WM_MOUSEACTIVATE, wParam, lParam))
            return r;
    }
    return MA_ACTIVATE;
}

void DefActivate(HWND hwnd, WPARAM wParam)
{
    // Nothing to do on deactivation, or when the high word says that the window is minimised.
    if (LOWORD(wParam) == WA_INACTIVE || HIWORD(wParam))
        return;
    {
        WindowSystem& s = System();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto q = QueueOfThreadLocked(s, GetCurrentThreadId());
        // A handler may already have put the focus on a child; giving it to the top-level window
        // here would take it away again.
        if (q && WithinLocked(s, hwnd, q->focus))
            return;
    }
    SetFocus(hwnd);
}

} // namespace hvn::win::detail

namespace {

// A key down that makes a registered hot key (with the modifiers held now): the hot key
// with the modifiers in its `modifiers`.
bool HotKeyLocked(WindowSystem& sys, WORD key, HotKey& found)
{
    // The async table counts here, because the decision falls when the key is queued and not when
    // a thread takes it.
    const BYTE* keys = State().async;
    UINT mods = 0;
    if (Down(keys, VK_MENU))
        mods |= MOD_ALT;
    if (Down(keys, VK_CONTROL))
        mods |= MOD_CONTROL;
    if (Down(keys, VK_SHIFT))
        mods |= MOD_SHIFT;
    if (Down(keys, VK_LWIN) || Down(keys, VK_LWIN + 1))
        mods |= MOD_WIN;
    // The held modifiers must match exactly: with Ctrl+K registered, Ctrl+Shift+K does not fire.
    // Flags above the low four bits are left out of the comparison.
    for (const HotKey& h : sys.hotKeys)
        if (h.key == key && (h.modifiers & 0x000F) == mods) {
            found = h;
            found.modifiers = mods;
            return true;
        }
    return false;
}

// The hot key is the system's: its window hears WM_HOTKEY, nobody the key.
void PostHotKey(const HotKey& h)
{
    const LPARAM lp = MAKELPARAM(h.modifiers, h.key);
    if (h.hwnd)
        PostMessageW(h.hwnd, WM_HOTKEY, static_cast<WPARAM>(h.id), lp);
    else
        PostThreadMessageW(h.threadId, WM_HOTKEY, static_cast<WPARAM>(h.id), lp);
}

// A key goes to the thread of a window (null: the foreground window's), unless it makes a
// hot key; the key state changes now.
void QueueKey(InputEvent e, HWND window)
{
    WindowSystem& sys = System();
    const bool down = e.message == WM_KEYDOWN;
    std::shared_ptr<ThreadQueue> target;
    HotKey hotKey{};
    bool hot = false;
    {
        std::lock_guard<std::mutex> lock(sys.mutex);
        InputState& s = State();
        e.pt = s.pos;
        // A packet key is a carrier for a character and not a real key, so it leaves the held keys
        // alone.
        if (e.key != VK_PACKET)
            SetKey(s.async, e.sidedKey ? e.sidedKey : e.key, down);
        // Tested after the key state changed and for presses alone. The release of a hot key is
        // still queued, which is how ProcessInput learns that Alt was not pressed by itself.
        if (down)
            hot = HotKeyLocked(sys, e.key, hotKey);
        if (!hot)
            target = QueueOfWindowLocked(sys, window ? window : sys.foreground);
    }
    if (hot)
        PostHotKey(hotKey);
    else
        Queue(target, e);
}

// Carries out one injected input: the async state changes first, then the event goes to the queue
// of the thread that should hear it. Windows get their messages later, when that thread takes the
// event.
void SendOne(const INPUT& in)
{
    const DWORD now = GetTickCount();
    WindowSystem& sys = System();
    if (in.type == INPUT_KEYBOARD) {
        const bool up = (in.ki.dwFlags & KEYEVENTF_KEYUP) != 0;
        // A time of 0 means now.
        InputEvent e{up ? static_cast<UINT>(WM_KEYUP) : static_cast<UINT>(WM_KEYDOWN), POINT{0, 0}, in.ki.time ? in.ki.time : now};
        // Unicode input has no key of its own: the key becomes VK_PACKET, and the scan code field
        // holds the character.
        e.key = (in.ki.dwFlags & KEYEVENTF_UNICODE) ? static_cast<WORD>(VK_PACKET) : in.ki.wVk;
        e.character = (in.ki.dwFlags & KEYEVENTF_UNICODE) ? static_cast<wchar_t>(in.ki.wScan) : 0;
        e.extended = (in.ki.dwFlags & KEYEVENTF_EXTENDEDKEY) != 0;
        QueueKey(e, nullptr);
        return;
    }
    if (in.type != INPUT_MOUSE)
        return;
    const MOUSEINPUT& mi = in.mi;
    const DWORD time = mi.time ? mi.time : now;
    POINT pt;
    std::shared_ptr<ThreadQueue> moveTarget;
    {
        std::lock_guard<std::mutex> lock(sys.mutex);
        InputState& s = State();
        pt = s.pos;
        if (mi.dwFlags & MOUSEEVENTF_MOVE) {
            if (mi.dwFlags & MOUSEEVENTF_ABSOLUTE) {
                // Absolute coordinates divide the screen into 65536 steps: 32768 on a width of
                // 1920 is pixel 960. The wide type keeps the product from overflowing.
                const long long w = std::max(1, GetSystemMetrics(SM_CXSCREEN)), h = std::max(1, GetSystemMetrics(SM_CYSCREEN));
                pt = POINT{static_cast<LONG>(mi.dx * w / 65536), static_cast<LONG>(mi.dy * h / 65536)};
            } else {
                pt = POINT{pt.x + mi.dx, pt.y + mi.dy};
            }
            if (s.clipped) {
                // The last allowed pixel is one before the right edge. The inner max keeps the
                // upper bound from falling below the lower one, which std::clamp does not allow:
                // an empty clip with left and right at 10 gives 10 for both.
                pt.x = std::clamp(pt.x, s.clip.left, std::max(s.clip.left, s.clip.right - 1));
                pt.y = std::clamp(pt.y, s.clip.top, std::max(s.clip.top, s.clip.bottom - 1));
            }
            s.pos = pt;
        }
    }
    // Chooses the thread for a mouse event: the wheel goes to the foreground window's, other
    // events to the capture's, and without a capture to that of the top-level window under the
    // point.
    auto queueFor = [&](const InputEvent& e) {
        std::shared_ptr<ThreadQueue> target;
        {
            std::lock_guard<std::mutex> lock(sys.mutex);
            if (e.message == WM_MOUSEWHEEL)
                target = QueueOfWindowLocked(sys, sys.foreground);
            else if (sys.capture)
                target = QueueOfWindowLocked(sys, sys.capture);
        }
        if (!target && e.message != WM_MOUSEWHEEL) {
            // Looked up between the two locked sections, without the mutex held.
            HWND top = TopLevelAt(e.pt);
            std::lock_guard<std::mutex> lock(sys.mutex);
            target = QueueOfWindowLocked(sys, top);
        }
        Queue(target, e);
    };
    // The move goes out before buttons in the same input, so a window sees the pointer arrive
    // before the press.
    if (mi.dwFlags & MOUSEEVENTF_MOVE)
        queueFor(InputEvent{WM_MOUSEMOVE, pt, time});
    struct {
        DWORD flag;
        UINT message;
        int key;
    } buttons[] = {{MOUSEEVENTF_LEFTDOWN, WM_LBUTTONDOWN, VK_LBUTTON},   {MOUSEEVENTF_LEFTUP, WM_LBUTTONUP, VK_LBUTTON},
                   {MOUSEEVENTF_RIGHTDOWN, WM_RBUTTONDOWN, VK_RBUTTON}, {MOUSEEVENTF_RIGHTUP, WM_RBUTTONUP, VK_RBUTTON},
                   {MOUSEEVENTF_MIDDLEDOWN, WM_MBUTTONDOWN, VK_MBUTTON}, {MOUSEEVENTF_MIDDLEUP, WM_MBUTTONUP, VK_MBUTTON}};
    // One input may carry several button flags. They go out in the table's order, so a left press
    // and release given together make a click.
    for (const auto& b : buttons) {
        if (!(mi.dwFlags & b.flag))
            continue;
        UINT message = b.message;
        int key = b.key;
        {
            std::lock_guard<std::mutex> lock(sys.mutex);
            // A left press then counts as VK_RBUTTON and WM_RBUTTONDOWN, both in the async table
            // and in the queued event. The middle button has no counterpart.
            if (State().swapped && key != VK_MBUTTON) {
                // Swapped buttons: the physical left one acts as the right one and back.
                const bool down = IsButtonDown(message);
                key = key == VK_LBUTTON ? VK_RBUTTON : VK_LBUTTON;
                message = key == VK_LBUTTON ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP)
                                            : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
            }
            SetKey(State().async, key, IsButtonDown(message));
        }
        queueFor(InputEvent{message, pt, time});
    }
    if (mi.dwFlags & MOUSEEVENTF_WHEEL) {
        InputEvent e{WM_MOUSEWHEEL, pt, time};
        // The turn travels in an unsigned field: 0xFFFFFF88 is read back as -120.
        e.wheel = static_cast<short>(static_cast<int>(mi.mouseData));
        queueFor(e);
    }
}

} // namespace

extern "C" {

// The answer is the earlier state, TRUE when the window was already disabled, and not whether the
// call worked. WM_ENABLE is sent on a real change alone.
BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    auto w = FindOrFail(hwnd);
    if (!w)
        return FALSE;
    bool wasDisabled;
    {
        std::lock_guard<std::mutex> lock(System().mutex);
        wasDisabled = (w->style & WS_DISABLED) != 0;
    }
    if (enable) {
        if (wasDisabled) {
            {
                std::lock_guard<std::mutex> lock(System().mutex);
                w->style &= ~WS_DISABLED;
            }
            SendMessageW(hwnd, WM_ENABLE, TRUE, 0);
        }
        return wasDisabled ? TRUE : FALSE;
    }
    if (wasDisabled)
        return TRUE;
    // Lets the window end a drag or a menu while it is still enabled.
    SendMessageW(hwnd, WM_CANCELMODE, 0, 0);
    bool focusInside = false;
    {
        WindowSystem& s = System();
        std::lock_guard<std::mutex> lock(s.mutex);
        // That handler may have destroyed the window. The pointer held here keeps the object
        // alive, so its flag can still be read.
        if (w->destroyed)
            return FALSE;
        w->style |= WS_DISABLED;
        // SetFocus works on the calling thread's queue, so the focus is cleared just where the
        // window belongs to that thread.
        if (auto q = QueueOfThreadLocked(s, w->threadId))
            focusInside = w->threadId == GetCurrentThreadId() && WithinLocked(s, hwnd, q->focus);
    }
    if (focusInside)
        SetFocus(nullptr);
    SendMessageW(hwnd, WM_ENABLE, FALSE, 0);
    return FALSE;
}

// Looks at the window's own flag; a disabled parent does not show here.
BOOL IsWindowEnabled(HWND hwnd)
{
    auto w = Find(hwnd);
    if (!w)
        return FALSE;
    std::lock_guard<std::mutex> lock(System().mutex);
    return (w->style & WS_DISABLED) ? FALSE : TRUE;
}

// Moves the calling thread's focus, activating the target's top-level window first where needed,
// and answers the window that had the focus before. Null also stands for a refusal: an unknown
// window, another thread's, or a root that could not be activated.
HWND SetFocus(HWND hwnd)
{
    ThreadQueue& queue = OwnQueue();
    HWND before;
    {
        std::lock_guard<std::mutex> lock(System().mutex);
        // Noted before the activation, which can itself move the focus; the early return below
        // needs the window from before all that.
        before = queue.focus;
    }
    if (hwnd) {
        HWND root;
        HWND active;
        {
            WindowSystem& s = System();
            std::lock_guard<std::mutex> lock(s.mutex);
            auto w = FindOrFailLocked(s, hwnd);
            if (!w)
                return nullptr;
            if (w->threadId != queue.threadId) {
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
            root = RootLocked(s, hwnd);
            active = queue.active;
        }
        // The focus lies in the active window: where the window's top-level cannot be
        // activated (disabled under a modal dialog), the focus stays where it is, else a
        // late call from the owner would take the keys away from the dialog.
        if (root != active) {
            Activate(root, WA_ACTIVE);
            std::lock_guard<std::mutex> lock(System().mutex);
            if (queue.active != root)
                return nullptr;
        }
        // The activation handlers may have destroyed the target.
        if (!IsWindow(hwnd))
            return nullptr;
    }
    HWND old;
    {
        std::lock_guard<std::mutex> lock(System().mutex);
        // Read again after the activation, so that WM_KILLFOCUS goes to the window that holds the
        // focus now.
        old = queue.focus;
    }
    if (old == hwnd)
        return before; // activation already gave it the focus
    if (old && IsWindow(old))
        SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    {
        std::lock_guard<std::mutex> lock(System().mutex);
        // The loser's handler ran in between, so the new window is looked up once more; if it is
        // gone the focus becomes null.
        queue.focus = hwnd && FindLocked(System(), hwnd) ? hwnd : nullptr;
    }
    if (hwnd && IsWindow(hwnd))
        SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

// Each thread has a focus of its own, so a window of another thread never shows here.
// GetActiveWindow works the same way, while GetForegroundWindow answers for the whole process.
HWND GetFocus()
{
    ThreadQueue& queue = OwnQueue();
    std::lock_guard<std::mutex> lock(System().mutex);
    return queue.focus;
}

HWND SetActiveWindow(HWND hwnd)
{
    return Activate(hwnd, WA_ACTIVE);
}

HWND GetActiveWindow()
{
    ThreadQueue& queue = OwnQueue();
    std::lock_guard<std::mutex> lock(System().mutex);
    return queue.active;
}

HWND GetForegroundWindow()
{
    std::lock_guard<std::mutex> lock(System().mutex);
    return System().foreground;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    auto w = FindOrFail(hwnd);
    if (!w)
        return FALSE;
    HWND root;
    {
        std::lock_guard<std::mutex> lock(System().mutex);
        root = RootLocked(System(), hwnd);
        // Set at once and not just by the activation, so that injected keys already go to this
        // window's thread.
        System().foreground = root;
    }
    // The owner thread activates it when it next looks at its queue.
    return CallOnThread(w->threadId, [root] { Activate(root, WA_ACTIVE); }) ? TRUE : FALSE;
}

// Takes the mouse for a window of the calling thread. There is one capture for the whole process,
// so this can take it from a window of another thread.
HWND SetCapture(HWND hwnd)
{
    auto w = Find(hwnd);
    if (!w || w->threadId != GetCurrentThreadId()) {
        SetLastError(w ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND old, root;
    {
        std::lock_guard<std::mutex> lock(System().mutex);
        old = System().capture;
        // Taking it again for the same window is silent: no message, no word to the display.
        if (old == hwnd)
            return old;
        System().capture = hwnd;
        root = RootLocked(System(), hwnd);
    }
    // Called after the mutex is released, as the back-end has a lock of its own.
    if (DisplayBackend* display = Backend())
        display->CaptureChanged(root); // the pointer keeps coming outside the window
    if (old)
        SendNotifyMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    auto o = Find(old);
    // A window of another thread lost its capture too, but its handle is not given to this caller.
    return o && o->threadId == GetCurrentThreadId() ? old : nullptr;
}

// Ends the capture whichever window holds it. The display and the old holder are told when there
// was one; without one the call still succeeds.
BOOL ReleaseCapture()
{
    HWND old;
    {
        std::lock_guard<std::mutex> lock(System().mutex);
        old = System().capture;
        System().capture = nullptr;
    }
    if (DisplayBackend* display = Backend(); display && old)
        display->CaptureChanged(nullptr);
    if (old)
        SendNotifyMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

// Answers the holder to its own thread. Others get null, which DragDetect reads as a lost capture.
HWND GetCapture()
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto w = FindLocked(s, s.capture);
    return w && w->threadId == GetCurrentThreadId() ? s.capture : nullptr;
}

SHORT GetKeyState(int virtualKey)
{
    std::lock_guard<std::mutex> lock(System().mutex);
    const BYTE k = State().sync[virtualKey & 0xFF];
    // The high bits make the result negative while the key is held, and bit 0 is the toggle: a
    // held key that is toggled on gives 0xFF81.
    return static_cast<SHORT>(((k & 0x80) ? 0xFF80 : 0) | (k & 0x01));
}

// The key at this moment, even where its event still waits in a queue. Just the held bit is
// reported.
SHORT GetAsyncKeyState(int virtualKey)
{
    std::lock_guard<std::mutex> lock(System().mutex);
    return (State().async[virtualKey & 0xFF] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

// Either refuses the whole array, when its entry size does not match, or plays it in order. The
// count says how many inputs were played, not how many found a window.
UINT SendInput(UINT count, INPUT* inputs, int size)
{
    if (!inputs || size != static_cast<int>(sizeof(INPUT))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    for (UINT i = 0; i < count; ++i)
        SendOne(inputs[i]);
    return count;
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    *point = CursorPos();
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    // A relative move from where the pointer is, so the move reaches the windows as input.
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_MOVE;
    {
        std::lock_guard<std::mutex> lock(System().mutex);
        const POINT now = State().pos;
        // From (10, 10) to (50, 20) this is a move of (40, 10). SendOne also applies the clip
        // rectangle, so the pointer may stop short of the point asked for.
        in.mi.dx = x - now.x;
        in.mi.dy = y - now.y;
    }
    SendOne(in);
    return TRUE;
}

BOOL ClipCursor(const RECT* rect)
{
    std::lock_guard<std::mutex> lock(System().mutex);
    InputState& s = State();
    s.clipped = rect != nullptr;
    if (rect) {
        s.clip = *rect;
        // The pointer is pulled into the new rectangle right away, without a move message to the
        // windows. Null lifts the limit and leaves it where it is.
        s.pos.x = std::clamp(s.pos.x, s.clip.left, std::max(s.clip.left, s.clip.right - 1));
        s.pos.y = std::clamp(s.pos.y, s.clip.top, std::max(s.clip.top, s.clip.bottom - 1));
    }
    return TRUE;
}

BOOL GetClipCursor(LPRECT rect)
{
    if (!rect)
        return FALSE;
    std::lock_guard<std::mutex> lock(System().mutex);
    InputState& s = State();
    *rect = s.clipped ? s.clip : RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
}

UINT GetDoubleClickTime()
{
    std::lock_guard<std::mutex> lock(System().mutex);
    return State().doubleClickTime;
}

BOOL SetDoubleClickTime(UINT ms)
{
    std::lock_guard<std::mutex> lock(System().mutex);
    // 0 restores the default of 500 ms, and longer times are cut to 5000.
    State().doubleClickTime = ms == 0 ? 500 : std::min<UINT>(ms, 5000);
    return TRUE;
}

BOOL SwapMouseButton(BOOL swap)
{
    std::lock_guard<std::mutex> lock(System().mutex);
    const bool old = State().swapped;
    State().swapped = swap != FALSE;
    return old ? TRUE : FALSE;
}

// Asks for one notice when the pointer leaves a window or rests on it. The process keeps a single
// request: ProcessInput ends it on leaving, and TakeHover turns a rest into a message.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* request)
{
    if (!request || request->cbSize != sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WindowSystem& s = System();
    // A query fills in the current request whoever made it, so it comes before the checks on the
    // window.
    if (request->dwFlags & TME_QUERY) {
        std::lock_guard<std::mutex> lock(s.mutex);
        request->dwFlags = s.tracking.flags;
        request->hwndTrack = s.tracking.hwnd;
        request->dwHoverTime = s.tracking.hoverTime;
        return TRUE;
    }
    auto w = Find(request->hwndTrack);
    if (!w || w->threadId != GetCurrentThreadId()) {
        SetLastError(w ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const DWORD kinds = request->dwFlags & (TME_LEAVE | TME_HOVER);
    bool leaveNow = false;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        Tracking& t = s.tracking;
        // Cancelling takes away the kinds named, and just for the window that is tracked; for
        // another one it changes nothing and still succeeds.
        if (request->dwFlags & TME_CANCEL) {
            if (t.hwnd == request->hwndTrack) {
                t.flags &= ~kinds;
                if (!(t.flags & (TME_LEAVE | TME_HOVER)))
                    t = Tracking{};
            }
            return TRUE;
        }
        // A request for another window replaces the old one, whose window is not told. For the
        // same window the kinds add up, so hover can be asked for after leave.
        if (t.hwnd != request->hwndTrack)
            t = Tracking{};
        t.hwnd = request->hwndTrack;
        t.flags |= kinds | (request->dwFlags & TME_NONCLIENT);
        if (kinds & TME_HOVER) {
            // The value to use if the system setting does not fill it in. The setting is asked for
            // while the mutex is held, so that call must not take it.
            UINT hover = 400;
            SystemParametersInfoW(SPI_GETMOUSEHOVERTIME, 0, &hover, 0);
            t.hoverTime = request->dwHoverTime == HOVER_DEFAULT ? hover : request->dwHoverTime;
            t.restSince = GetTickCount();
            t.restPoint = State().pos;
        }
        if (kinds & TME_LEAVE) {
            // Not over the window (its client area, or all of it for the frame): at once.
            const RECT area = (request->dwFlags & TME_NONCLIENT) ? ScreenRectLocked(s, *w) : ScreenClientLocked(s, *w);
            if (!PtInRect(&area, State().pos) || !VisibleLocked(s, *w)) {
                leaveNow = true;
                // The leave request is answered at once and so ends here; a hover request made
                // with it goes on waiting.
                t.flags &= ~static_cast<DWORD>(TME_LEAVE);
                if (!(t.flags & TME_HOVER))
                    t = Tracking{};
            }
        }
    }
    if (leaveNow)
        PostLeave(request->hwndTrack, (request->dwFlags & TME_NONCLIENT) != 0);
    return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (instance) {
        // The resource only has to exist at this point; its picture is read later, by
        // CursorPictureOf.
        if (!FindResourceW(instance, name, RT_GROUP_CURSOR)) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        wchar_t module[32];
        std::swprintf(module, 32, L"%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(instance)));
        // Module and resource make up the shared name: resource 101 of a module at 0x400000 is
        // "res:400000:#101". The '#' marks a number, and a second load finds the same handle.
        const std::wstring id = IS_INTRESOURCE(name)
                                    ? L"#" + std::to_wstring(static_cast<unsigned>(reinterpret_cast<uintptr_t>(name)))
                                    : std::wstring(name);
        std::lock_guard<std::mutex> lock(System().mutex);
        HCURSOR cursor = NewCursorLocked(L"res:" + std::wstring(module) + L":" + id, true);
        CursorInfo& info = State().cursors[reinterpret_cast<uintptr_t>(cursor)];
        info.module = instance;
        if (IS_INTRESOURCE(name))
            info.resourceId = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
        else
            info.resource = name;
        return cursor;
    }
    // Without a module, just the numbers of the system cursors are known; a text name fails below.
    if (IS_INTRESOURCE(name))
        if (HCURSOR c = SystemCursor(static_cast<UINT>(reinterpret_cast<uintptr_t>(name))))
            return c;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HCURSOR LoadCursorFromFileW(LPCWSTR fileName)
{
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Opened to see that the file can be read and closed again: the contents are not looked at.
    // Any failure to open is reported as a file not found.
    FILE* f = std::fopen(hvn::win::ToFsPath(std::wstring_view(fileName)).c_str(), "rb");
    if (!f) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    std::fclose(f);
    std::lock_guard<std::mutex> lock(System().mutex);
    // Not shared: each load gives a handle of its own, which DestroyCursor removes.
    return NewCursorLocked(L"file:" + std::wstring(fileName), false);
}

BOOL DestroyCursor(HCURSOR cursor)
{
    std::lock_guard<std::mutex> lock(System().mutex);
    InputState& s = State();
    auto it = s.cursors.find(reinterpret_cast<uintptr_t>(cursor));
    if (it == s.cursors.end()) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    if (it->second.shared)
        return TRUE; // shared cursors stay
    s.cursors.erase(it);
    if (s.cursor == cursor)
        s.cursor = nullptr;
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR old;
    {
        std::lock_guard<std::mutex> lock(System().mutex);
        InputState& s = State();
        old = s.cursor;
        // An unknown handle leaves the cursor as it is, while null is accepted and means no
        // cursor.
        if (cursor && !s.cursors.count(reinterpret_cast<uintptr_t>(cursor))) {
            SetLastError(ERROR_INVALID_CURSOR_HANDLE);
            return old;
        }
        s.cursor = cursor;
    }
    // The back-end hears of real changes alone, so the cursor requests that come with each mouse
    // move cost it nothing.
    if (DisplayBackend* display = Backend(); display && cursor != old)
        display->CursorChanged(cursor);
    return old;
}

HCURSOR GetCursor()
{
    std::lock_guard<std::mutex> lock(System().mutex);
    return State().cursor;
}

// A running count and not a switch: from 0, two hides give -1 and then -2, and it takes two shows
// to come back. The answer is the count after the change.
int ShowCursor(BOOL show)
{
    std::lock_guard<std::mutex> lock(System().mutex);
    return State().showCount += show ? 1 : -1;
}

// Registers a combination for a window of the calling thread, or for the thread itself with a null
// window. From then on QueueKey turns that press into WM_HOTKEY.
BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey)
{
    if (hwnd) {
        auto w = Find(hwnd);
        if (!w || w->threadId != GetCurrentThreadId()) {
            SetLastError(w ? ERROR_WINDOW_OF_OTHER_THREAD : ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
    }
    OwnQueue();
    WindowSystem& s = System();
    std::lock_guard<std::mutex> lock(s.mutex);
    const UINT mods = modifiers & 0x000F;
    for (const auto& r : State().reserved)
        if (r.first == mods && r.second == virtualKey) {
            SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
            return FALSE;
        }
    // Two things count as taken: the same key with the same modifiers, whoever holds it, and the
    // same id on the same window. The second means that an id must be unregistered before it gets
    // another key.
    for (const HotKey& h : s.hotKeys) {
        if ((h.modifiers & 0x000F) == mods && h.key == virtualKey) {
            SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
            return FALSE;
        }
        if (h.hwnd == hwnd && h.id == id) {
            SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
            return FALSE;
        }
    }
    s.hotKeys.push_back(HotKey{hwnd, id, modifiers, virtualKey, GetCurrentThreadId()});
    return TRUE;
}

BOOL UnregisterHotKey(HWND hwnd, int id)
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Hot keys without a window are matched by thread as well, so one thread cannot remove
    // another's by a shared id.
    for (auto it = s.hotKeys.begin(); it != s.hotKeys.end(); ++it)
        if (it->hwnd == hwnd && it->id == id && (hwnd || it->threadId == GetCurrentThreadId())) {
            s.hotKeys.erase(it);
            return TRUE;
        }
    SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
    return FALSE;
}

// Makes no sound: the request is added to the list that Beeps returns.
BOOL MessageBeep(UINT type)
{
    std::lock_guard<std::mutex> lock(System().mutex);
    State().beeps.push_back(type);
    return TRUE;
}

// The frequency goes into the same list as the MessageBeep types; the duration is ignored.
BOOL Beep(DWORD frequency, DWORD)
{
    std::lock_guard<std::mutex> lock(System().mutex);
    State().beeps.push_back(frequency);
    return TRUE;
}

} // extern "C"

namespace hvn::win {

// The name the cursor was loaded under, such as "IDC_ARROW" or one beginning with "file:"; empty
// for an unknown handle.
std::wstring CursorName(HCURSOR cursor)
{
    std::lock_guard<std::mutex> lock(System().mutex);
    auto it = State().cursors.find(reinterpret_cast<uintptr_t>(cursor));
    return it == State().cursors.end() ? std::wstring() : it->second.name;
}

// Decodes a resource cursor in steps: the group directory gives the id of an image, and the image
// holds a hot spot, a bitmap header, two palette entries and two one-bit planes. Each size is
// checked before the bytes are read, and a mismatch gives an empty picture.
CursorPicture CursorPictureOf(HCURSOR cursor)
{
    HINSTANCE module = nullptr;
    std::wstring resource;
    WORD resourceId = 0;
    {
        // The resource's identity is copied out, so the loading and decoding below run without the
        // mutex.
        std::lock_guard<std::mutex> lock(System().mutex);
        auto it = State().cursors.find(reinterpret_cast<uintptr_t>(cursor));
        if (it == State().cursors.end() || !it->second.module)
            return {};
        module = it->second.module;
        resource = it->second.resource;
        resourceId = it->second.resourceId;
    }
    const auto bytesOf = [module](LPCWSTR name, LPCWSTR type, DWORD& size) -> const uint8_t* {
        HRSRC found = FindResourceW(module, name, type);
        HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
        size = found ? SizeofResource(module, found) : 0;
        return loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    };
    // Put together byte by byte, low byte first, so the data may lie at odd addresses.
    const auto word = [](const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; };
    const auto dword = [&](const uint8_t* p) { return word(p) | word(p + 2) << 16; };
    DWORD groupSize = 0;
    const uint8_t* group =
        bytesOf(resourceId ? MAKEINTRESOURCEW(resourceId) : resource.c_str(), RT_GROUP_CURSOR, groupSize);
    // The directory: reserved, type 2, a count, then 14-byte entries; the first one is taken.
    if (!group || groupSize < 6 + 14 || word(group + 2) != 2 || word(group + 4) < 1)
        return {};
    DWORD imageSize = 0;
    // The last two bytes of the 14-byte entry, at offset 12, are the id of the image resource.
    const uint8_t* image = bytesOf(MAKEINTRESOURCEW(word(group + 6 + 12)), RT_CURSOR, imageSize);
    // The hot spot, then a device-independent bitmap of the colour and the mask halves.
    if (!image || imageSize < 4 + 40)
        return {};
    const uint8_t* dib = image + 4;
    const uint32_t headerSize = dword(dib);
    const int32_t width = int32_t(dword(dib + 4)), doubleHeight = int32_t(dword(dib + 8));
    const uint32_t planes = word(dib + 12), bits = word(dib + 14), compression = dword(dib + 16);
    // A count of 0 in the header stands for the full palette, which is two entries at one bit per
    // pixel.
    const uint32_t colours = dword(dib + 32) ? dword(dib + 32) : 2;
    // The limits also keep the sums below small: with at most 256 by 512 pixels the offsets cannot
    // overflow. The height covers both planes, so it must be even.
    if (headerSize < 40 || headerSize > imageSize - 4 || planes != 1 || bits != 1 || compression != 0 ||
        colours != 2 || width < 1 || width > 256 || doubleHeight < 2 || doubleHeight > 512 || doubleHeight % 2)
        return {};
    const int height = doubleHeight / 2;
    // Rows are padded to 32 bits: a width of 32 takes 4 bytes, a width of 33 takes 8.
    const size_t stride = size_t((width + 31) / 32) * 4;
    // For 32 by 32 pixels and a 40-byte header the palette starts at 44, the colour plane at 52
    // and the mask at 52 + 4 * 32 = 180. The image must then have at least 308 bytes.
    const size_t paletteAt = 4 + headerSize, colourAt = paletteAt + 8, maskAt = colourAt + stride * size_t(height);
    if (maskAt + stride * size_t(height) > imageSize)
        return {};
    // Which palette entry is the light one (a palette is blue, green, red, reserved).
    const auto light = [&](int index) {
        const uint8_t* c = image + paletteAt + 4 * index;
        // An entry is light when its three parts average more than 127.
        return int(c[0]) + c[1] + c[2] > 3 * 127;
    };
    const bool light0 = light(0), light1 = light(1);
    CursorPicture picture;
    picture.width = width;
    picture.height = height;
    picture.hotSpot = POINT{LONG(word(image)), LONG(word(image + 2))};
    picture.pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        // Bottom-up rows.
        const uint8_t* colourRow = image + colourAt + stride * size_t(height - 1 - y);
        const uint8_t* maskRow = image + maskAt + stride * size_t(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit of its byte: x = 10 is bit 5 of byte 1.
            const bool masked = (maskRow[x / 8] >> (7 - x % 8)) & 1;
            const bool set = (colourRow[x / 8] >> (7 - x % 8)) & 1;
            uint8_t& out = picture.pixels[size_t(y) * size_t(width) + size_t(x)];
            // A set mask bit keeps the screen, and the colour bit then says whether it is
            // inverted. With the mask bit clear, the colour bit picks a palette entry, shown as
            // white or black by its lightness.
            if (masked)
                out = set ? CursorPicture::kInverted : CursorPicture::kTransparent;
            else
                out = (set ? light1 : light0) ? CursorPicture::kWhite : CursorPicture::kBlack;
        }
    }
    return picture;
}

void InjectMouseMove(int x, int y)
{
    SetCursorPos(x, y);
}

void InjectMouseButton(int button, bool down, int x, int y)
{
    // Moves the pointer first where needed, so the windows get a move before the button, as from a
    // real mouse. At the same point no extra move is queued.
    if (CursorPos().x != x || CursorPos().y != y)
        InjectMouseMove(x, y);
    INPUT in{};
    in.type = INPUT_MOUSE;
    switch (button) {
    case VK_RBUTTON: in.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP; break;
    case VK_MBUTTON: in.mi.dwFlags = down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP; break;
    // Any other button value acts as the left one.
    default: in.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP; break;
    }
    SendInput(1, &in, sizeof in);
}

void InjectClick(int button, int x, int y)
{
    InjectMouseButton(button, true, x, y);
    InjectMouseButton(button, false, x, y);
}

void InjectWheel(int delta)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_WHEEL;
    in.mi.mouseData = static_cast<DWORD>(delta);
    SendInput(1, &in, sizeof in);
}

void InjectKey(WORD virtualKey, bool down)
{
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = virtualKey;
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &in, sizeof in);
}

void InjectKeyPress(WORD virtualKey)
{
    InjectKey(virtualKey, true);
    InjectKey(virtualKey, false);
}

void InjectText(const std::wstring& text)
{
    // Each character is sent as a press and a release of its own, carried by VK_PACKET, so the
    // letters need no Shift and leave the async key table alone.
    for (wchar_t c : text) {
        INPUT in[2]{};
        for (int i = 0; i < 2; ++i) {
            in[i].type = INPUT_KEYBOARD;
            in[i].ki.wScan = static_cast<WORD>(c);
            in[i].ki.dwFlags = KEYEVENTF_UNICODE | (i ? KEYEVENTF_KEYUP : 0);
        }
        SendInput(2, in, sizeof(INPUT));
    }
}

std::vector<UINT> Beeps()
{
    std::lock_guard<std::mutex> lock(System().mutex);
    return State().beeps;
}

void ClearBeeps()
{
    std::lock_guard<std::mutex> lock(System().mutex);
    State().beeps.clear();
}

void ReserveHotKeyForTesting(UINT modifiers, UINT virtualKey, bool reserved)
{
    std::lock_guard<std::mutex> lock(System().mutex);
    auto& list = State().reserved;
    const std::pair<UINT, UINT> key{modifiers & 0x000F, virtualKey};
    // Removed first in either case, so reserving twice leaves one entry and a single release frees
    // it.
    list.erase(std::remove(list.begin(), list.end(), key), list.end());
    if (reserved)
        list.push_back(key);
}

// Puts keys, pointer, clipping, current cursor and mouse settings back for the next test. Loaded
// cursors keep their handles, and focus, activation, capture and hot keys are not touched.
void ResetInputState()
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> lock(s.mutex);
    InputState& st = State();
    std::fill(std::begin(st.async), std::end(st.async), 0);
    std::fill(std::begin(st.sync), std::end(st.sync), 0);
    st.pos = POINT{0, 0};
    st.clipped = false;
    st.cursor = nullptr;
    st.showCount = 0;
    st.doubleClickTime = 500;
    st.swapped = false;
    for (auto& q : s.queues)
        q.second->clickArmed = false;
    s.tracking = Tracking{};
}

} // namespace hvn::win

namespace hvn::win::detail {

// Takes an event from the display. Keys go through QueueKey with the display's window as their
// target, so hot keys work as for injected input. For the mouse just the button state changes
// here; the pointer's position waits until ProcessInput can convert it.
void QueueDisplayInput(const InputEvent& event)
{
    const UINT m = event.message;
    if (m == WM_KEYDOWN || m == WM_KEYUP) {
        QueueKey(event, event.top);
        return;
    }
    WindowSystem& sys = System();
    std::shared_ptr<ThreadQueue> target;
    {
        std::lock_guard<std::mutex> lock(sys.mutex);
        if (const int key = ButtonKey(m))
            SetKey(State().async, key, IsButtonDown(m));
        // The capture's thread hears the mouse wherever it is.
        if (sys.capture && m != WM_MOUSEWHEEL && m != WM_MOUSEHWHEEL)
            target = QueueOfWindowLocked(sys, sys.capture);
        // Reached by the wheel, by events without a capture, and when the capturing window is
        // gone.
        if (!target)
            target = QueueOfWindowLocked(sys, event.top);
    }
    Queue(target, event);
}

void ForgetHeldKeys()
{
    // Keys held when the display took the keyboard elsewhere come up without a message.
    std::lock_guard<std::mutex> lock(System().mutex);
    InputState& s = State();
    for (int vk = 0; vk < 256; ++vk) {
        // The mouse buttons share these tables but do not belong to the keyboard, so they keep
        // their state.
        if (vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON || vk == VK_XBUTTON1 || vk == VK_XBUTTON2)
            continue;
        // Clears the held bit and keeps the toggle, so Caps Lock stays as it was.
        s.async[vk] &= 0x01;
        s.sync[vk] &= 0x01;
    }
}

} // namespace hvn::win::detail

// Waits in a message loop of its own until the pointer leaves a small square around the point (a
// drag), or the button comes up, Escape is pressed or the capture is lost (no drag). Other
// windows' messages go on being dispatched meanwhile.
BOOL DragDetect(HWND window, POINT point)
{
    if (!IsWindow(window))
        return FALSE;
    const int dx = GetSystemMetrics(SM_CXDRAG), dy = GetSystemMetrics(SM_CYDRAG);
    // The added 1 makes the square even, as PtInRect leaves out the right and bottom edges: with 4
    // pixels around x = 100 it runs from 96 to 105, so 104 is still inside and 105 is a drag.
    const RECT square{point.x - dx, point.y - dy, point.x + dx + 1, point.y + dy + 1};
    // Keeps the moves coming to this window after the pointer has left it.
    SetCapture(window);
    BOOL dragged = FALSE;
    for (;;) {
        MSG msg;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // The quit message was taken out of the queue here, so it is posted again for the
            // program's main loop. An error ends the wait without that.
            if (got == 0)
                PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (GetCapture() != window)
            break;
        if (msg.message == WM_MOUSEMOVE) {
            // The coordinates are signed: left of or above the window they are negative, and the
            // cast to SHORT keeps them so.
            POINT at{static_cast<SHORT>(LOWORD(msg.lParam)), static_cast<SHORT>(HIWORD(msg.lParam))};
            ClientToScreen(msg.hwnd, &at);
            if (!PtInRect(&square, at)) {
                dragged = TRUE;
                break;
            }
            continue;
        }
        if (msg.message == WM_LBUTTONUP || (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE))
            break;
        // Other mouse and key messages are swallowed, so nothing else reacts to them while the
        // question is open.
        if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
            (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST))
            continue;
        DispatchMessageW(&msg);
        if (GetCapture() != window)
            break;
    }
    // Released just where it is still held, so that a window which took the capture meanwhile
    // keeps it.
    if (GetCapture() == window)
        ReleaseCapture();
    return dragged;
}
