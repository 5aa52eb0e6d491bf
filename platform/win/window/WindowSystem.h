#pragma once
// Private to the platform library (not for other modules): the state of the window system
// that Window.cpp, WindowPos.cpp, Input.cpp and RasterDC.cpp share. One mutex
// (System().mutex) guards the window table, every window's fields, the classes, the timers
// and each thread's input state; a queue's own mutex guards its message lists and is taken
// after the system's, never before. No window procedure is ever called with either held.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/window/Window.h"

namespace hvn::win::detail {

struct ThreadQueue;

// A message sent from another thread, or a call queued for the owner thread.
struct SentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::function<void()> call; // a queued call instead of a message
    LRESULT result = 0;
    bool done = false;         // guarded by the sender's queue mutex
    bool notify = false;       // nobody waits for the answer
    std::shared_ptr<ThreadQueue> sender;
};

struct PostedMessage {
    MSG msg;
    std::shared_ptr<const void> payload;
};

// Raw input waiting for its thread to take it.
struct InputEvent {
    UINT message;       // WM_MOUSEMOVE, WM_xBUTTONDOWN/UP, WM_MOUSE(H)WHEEL, WM_KEYDOWN/UP
    POINT pt;           // screen position of the pointer
    DWORD time;
    WORD key = 0;       // virtual key, or the X button
    wchar_t character = 0; // VK_PACKET
    short wheel = 0;
    bool extended = false;
    // From a display: the top-level window the display reported the event in (hit testing
    // starts there), the key's scan code, the sided modifier key (VK_LSHIFT...) behind a
    // common one, and the text the display's input method made of a key press.
    HWND top = nullptr;
    BYTE scan = 0;
    WORD sidedKey = 0;
    bool hasText = false;
    std::wstring text{};
};

struct ThreadQueue {
    ~ThreadQueue();
    DWORD threadId = 0;
    std::mutex mutex;
    std::condition_variable wake;
    bool signalled = false;
    // Made when the thread first waits on a display too: written on every signal.
    int wakeFd = -1;
    // Wakes a waiting thread; the caller holds `mutex`.
    void Signal();
    std::deque<PostedMessage> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::deque<InputEvent> input;
    std::deque<MSG> cooked; // input already hit-tested, waiting to be taken
    bool quit = false;
    int quitCode = 0;
    bool closed = false;
    int inSend = 0; // depth of handling messages sent from other threads
    // Payloads of messages taken but not yet dispatched (nested loops take several);
    // this thread alone touches them.
    std::deque<std::pair<MSG, std::shared_ptr<const void>>> taken;
    // Input state of the thread (guarded by System().mutex).
    HWND focus = nullptr;
    HWND active = nullptr;
    MSG lastMessage{};
    // Windows painted since the thread's timers last had a turn. Every window waiting for a
    // paint goes before a due timer, but one that is invalid again after its own paint (or
    // windows that keep invalidating each other) waits behind the timer for its next one.
    std::set<HWND> paintedSinceTimer;
    // The last button press, for double clicks.
    UINT lastClick = 0;
    HWND lastClickWindow = nullptr;
    DWORD lastClickTime = 0;
    POINT lastClickPoint{0, 0};
    bool clickArmed = false;
    // Key-downs taken whose characters the display's input method gave (the latest 64),
    // for TranslateMessage; this thread alone touches them.
    std::deque<std::pair<MSG, std::wstring>> keyText;
    // When the thread's windows last went to the display; this thread alone touches it.
    DWORD lastPresent = 0;
};

struct WindowClass {
    std::wstring name;
    WNDCLASSEXW info;
    ATOM atom;
    bool builtIn = false;
};

struct Window {
    HWND handle = nullptr;
    DWORD threadId = 0;
    WNDPROC proc = nullptr;
    HWND parent = nullptr; // children only
    HWND owner = nullptr;  // top-level windows only
    ATOM atom = 0;
    std::wstring className;
    UINT classStyle = 0;
    HCURSOR classCursor = nullptr;
    HBRUSH classBackground = nullptr;
    HINSTANCE instance = nullptr;
    std::wstring text{};
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    DWORD contextHelpId = 0;
    HICON icons[2] = {nullptr, nullptr}; // WM_SETICON's small (0) and big (1) icon
    std::vector<uint8_t> extra;
    RECT rect{0, 0, 0, 0};   // window rectangle: parent client coordinates, or screen
    RECT client{0, 0, 0, 0}; // client rectangle in the same coordinates
    RECT normal{0, 0, 0, 0}; // the restored rectangle while minimised or maximised
    POINT minPosition{-1, -1};
    POINT maxPosition{-1, -1};
    bool restoreToMaximized = false;
    bool destroying = false;
    bool destroyed = false;
    bool noRedraw = false;
    bool messageOnly = false;
    std::vector<HWND> children; // Z order, top first
    // Painting.
    bool invalid = false;
    bool erase = false;
    bool frame = false; // the non-client area waits for WM_NCPAINT
    RECT update{0, 0, 0, 0};
    unsigned paintsTaken = 0; // how often BeginPaint took the update: tells a paint that validated
    // Presented while its paint was held back: the screen shows its old pixels there until
    // that paint comes, which then asks for its area to show anew.
    bool presentedBeforePaint = false;
    HWND lastActivePopup = nullptr;
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    DWORD threadId;
    DWORD last; // tick of the last expiry (or of the setting)
};

struct Tracking {
    HWND hwnd = nullptr;
    DWORD flags = 0; // TME_LEAVE, TME_HOVER, TME_NONCLIENT
    DWORD hoverTime = 0;
    DWORD restSince = 0;
    POINT restPoint{0, 0};
};

struct HotKey {
    HWND hwnd;
    int id;
    UINT modifiers;
    UINT key;
    DWORD threadId;
};

struct WindowSystem {
    std::mutex mutex;
    std::unordered_map<uintptr_t, std::shared_ptr<Window>> windows;
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;
    std::vector<WindowClass> classes;
    std::vector<HWND> topLevel; // Z order, top first
    std::set<uintptr_t> dirty;  // windows waiting for WM_PAINT, in creation order
    std::vector<Timer> timers;
    uintptr_t nextHandle = 0x10000;
    ATOM nextClassAtom = 0xC000;
    UINT_PTR nextThreadTimer = 0x7FF0;
    unsigned refuseTimers = 0;
    HWND foreground = nullptr;
    HWND capture = nullptr;
    Tracking tracking;
    std::vector<HotKey> hotKeys;
    HWND updateLocked = nullptr; // LockWindowUpdate's window
};

// Never destroyed: threads may still end (and tidy their queues) during process exit.
WindowSystem& System();

std::shared_ptr<Window> FindLocked(WindowSystem& sys, HWND hwnd);
// The window or one of its ancestors is the one LockWindowUpdate holds: it paints later.
bool UpdateLockedLocked(WindowSystem& sys, const Window& w);
std::shared_ptr<Window> Find(HWND hwnd);
// The same, leaving ERROR_INVALID_WINDOW_HANDLE when there is no such window.
std::shared_ptr<Window> FindOrFailLocked(WindowSystem& sys, HWND hwnd);
std::shared_ptr<Window> FindOrFail(HWND hwnd);
std::shared_ptr<ThreadQueue> QueueOfThreadLocked(WindowSystem& sys, DWORD threadId);
// The calling thread's queue, created on first use.
ThreadQueue& OwnQueue();
std::shared_ptr<ThreadQueue> OwnQueuePtr();
// Wakes a thread that waits for messages.
void Wake(ThreadQueue& queue);
void WakeThread(DWORD threadId);
// Runs `call` on the owner thread of the window: at once when that is the calling thread,
// else queued there without waiting. False when the thread is gone.
bool CallOnThread(DWORD threadId, std::function<void()> call);

// Geometry under the lock: a window's rectangles in screen coordinates.
POINT ClientOriginLocked(WindowSystem& sys, const Window& w);
RECT ScreenRectLocked(WindowSystem& sys, const Window& w);
RECT ScreenClientLocked(WindowSystem& sys, const Window& w);
// Visible together with every ancestor.
bool VisibleLocked(WindowSystem& sys, const Window& w);
bool IsTopLevel(const Window& w);
HWND RootLocked(WindowSystem& sys, HWND hwnd);

// Painting state (Window.cpp): marks an area of the client (client coordinates; null the
// whole) invalid, with the children unless the window clips them.
void InvalidateLocked(WindowSystem& sys, Window& w, const RECT* rect, bool erase, bool children);
void ValidateLocked(WindowSystem& sys, Window& w, const RECT* rect);
// Takes the update region for BeginPaint: the area and whether the background needs erasing.
bool TakeUpdate(HWND hwnd, RECT& area, bool& erase, bool& frame);

// The client surface follows the client rectangle (RasterDC.cpp).
void FollowClientSize(HWND hwnd, int width, int height);
void DropSurface(HWND hwnd);

// Input (Input.cpp).
// Turns a raw event into the message the thread takes; false when the event is eaten.
bool ProcessInput(ThreadQueue& queue, const InputEvent& event, MSG& msg);
// Input a display reported: key and button state now, then queued for the thread of the
// capture or of the event's top-level window (a key down that makes a hot key posts it).
void QueueDisplayInput(const InputEvent& event);
// Keys held when the keyboard went to another program are up again (no messages).
void ForgetHeldKeys();
// Forgets what refers to a window that goes: focus, activation, capture, tracking, hot keys.
void ForgetWindowInput(HWND hwnd, DWORD threadId);
// Called before a window is hidden or destroyed: activation moves on, focus and capture go.
void LoseInputBeforeHide(HWND hwnd, bool destroying);
// WM_MOUSEHOVER when a tracked pointer has rested long enough (at timer time).
bool TakeHover(ThreadQueue& queue, HWND filter, UINT first, UINT last, bool remove, MSG& msg);
// The MK_ flags of the current key state.
WPARAM MouseKeyFlags();
// Activation for ShowWindow / SetWindowPos (no focus change on its own).
void ActivateFromPosition(HWND hwnd);
// The shared handle of a system cursor (IDC_ARROW and friends).
HCURSOR SystemCursor(UINT id);

// What a display back-end reads of a top-level window (a snapshot under the lock; never
// through the window procedure).
struct TopLevelFacts {
    bool exists = false;
    DWORD threadId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT classStyle = 0;
    bool visible = false;
    RECT client{0, 0, 0, 0}; // the client area on the screen
    std::wstring text{};
    HWND owner = nullptr;
    HICON icons[2] = {nullptr, nullptr}; // WM_SETICON's small and big icon
};
TopLevelFacts FactsOfTopLevel(HWND top);
// A top-level window's menu bar (controls/MenuTracking.cpp): the height of its strip above
// the client area (0 without a bar); the strip's picture as 32-bit pixels (blue, green, red,
// unused) of `width` by `height`; a press at a screen point of the strip tracking the bar.
int MenuBarHeight(HWND top);
bool PaintMenuBar(HWND top, uint8_t* base, size_t stride, int width, int height);
bool TrackMenuBarByMouse(HWND window, POINT screen);
// Whether a window of the top-level's tree still waits for WM_PAINT.
bool PaintWaiting(HWND top);
// The visible windows of a top-level's tree in the order their pixels stack (the top-level
// first, each child after its parent, siblings from the bottom of the Z order up, except that
// a sibling without WS_CLIPSIBLINGS lies over the higher ones it overlaps, as painting from
// the top of the Z order down leaves it, and group boxes lie under their siblings): client
// areas in the top-level's client coordinates, each cut to its ancestors' client areas.
struct SurfaceLayer {
    HWND hwnd;
    RECT client;
    RECT visible;
    // The window rectangle in the same coordinates (the client area for the top-level), what
    // of it can show, and the styles that give its frame.
    RECT window;
    RECT windowVisible;
    DWORD style;
    DWORD exStyle;
};
std::vector<SurfaceLayer> LayersOf(HWND top);

// Called when the virtual clock moves, to wake threads whose timers came due.
void WakeAllQueues();
// Every top-level window hears the message (at once on this thread, queued on others).
void NotifyTopLevelWindows(UINT message, WPARAM wParam, LPARAM lParam);

} // namespace hvn::win::detail
