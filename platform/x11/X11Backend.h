#pragma once
// Private to the platform library: the X11 display back-end. One Display* for the process
// (Xlib in its thread-safe mode); every top-level window of the window system is one X
// window the size of its client area, made, placed and presented on the window's owner
// thread. Whatever thread reads the connection turns each event into work queued for the
// owner thread of its window (input, a call), so X events reach the program only through
// its message queue. A window with a menu bar gets its strip too: the X window starts that
// much above the client area and the back-end draws the bar there. The clipboard's helper window belongs to the thread that opened the
// display; whichever thread reads answers other programs' requests for it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/window/DisplayBackend.h"
#include "platform/win/window/WindowSystem.h"

namespace hvn::win::x11 {

// A top-level window's retained picture: what the screen shows of its menu bar's strip
// (when it has one) and its client area below.
struct Picture {
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool shared = false;
    int width = 0;
    int height = 0;
};

struct TopWindow {
    HWND hwnd = nullptr;
    DWORD thread = 0;
    ::Window xid = 0;
    XIC ic = nullptr;
    bool overrideRedirect = false;
    // What X has (owner thread only): told by us or reported by the window manager.
    bool mapped = false;
    bool iconic = false;
    bool maximized = false;
    bool placedOnce = false;
    RECT placed{0, 0, 0, 0}; // the client area on the screen
    // The menu bar's strip at the X window's top, above the client area (read by whatever
    // thread reads the connection, for pointer places).
    std::atomic<int> strip{0};
    std::wstring title;
    bool titled = false;
    HWND owner = nullptr;
    HICON icons[2] = {nullptr, nullptr}; // the small and big icon X was given

    Picture picture;
    // Guarded by the back-end's mutex.
    std::vector<RECT> damage;
};

struct Atoms {
    Atom wmProtocols, wmDeleteWindow, wmState, wmChangeState, netWmPing, netWmName, netWmPid, netWmState,
        netWmStateMaximizedVert, netWmStateMaximizedHorz, netWmStateHidden, netWmStateAbove, netWmWindowType,
        netWmWindowTypeNormal, netWmWindowTypeDialog, netWmWindowTypeUtility, netWorkarea, motifWmHints,
        utf8String, clipboard, targets, incr, text, compoundText, selectionData, atomPair, multiple,
        timestamp, corvanDescribe, corvanDescription, netWmIcon;
};

class X11Backend final : public detail::DisplayBackend {
public:
    static std::unique_ptr<X11Backend> Open(const char* name);
    ~X11Backend() override;

    void Created(HWND top) override;
    void Destroyed(HWND top) override;
    void Changed(HWND top, bool raise) override;
    void Damaged(HWND top, const RECT& area) override;
    void Present(DWORD threadId) override;
    bool Serves(DWORD threadId) override;
    void Pump() override;
    void Wait(int wakeFd, long long timeoutMs) override;
    void CursorChanged(HCURSOR cursor) override;
    void CaptureChanged(HWND top) override;
    bool OtherProgramsText(std::wstring& text) override;
    void PublishText(const std::wstring* text) override;
    void* NativeDisplay() override { return dpy_; }
    unsigned long NativeWindow(HWND top) override;

private:
    explicit X11Backend(Display* dpy);
    bool Initialise();
    std::shared_ptr<TopWindow> ByHwnd(HWND hwnd);
    std::shared_ptr<TopWindow> ByXid(::Window xid);
    // Runs on the window's owner thread: now when that is the calling thread, else queued.
    void OnOwner(const std::shared_ptr<TopWindow>& tw, std::function<void()> call);
    void Sync(TopWindow& tw, bool raise);
    void SetTitle(TopWindow& tw, const std::wstring& title);
    void SetIcons(TopWindow& tw, const HICON (&icons)[2]);
    void SetTypeAndDecoration(TopWindow& tw, DWORD style, DWORD exStyle, HWND owner);
    void SendNetWmState(TopWindow& tw, bool add, Atom first, Atom second);

    // Events (X11Events.cpp).
    void Handle(XEvent& ev);
    void HandleKey(XKeyEvent& ev, const std::shared_ptr<TopWindow>& tw);
    void HandleButton(XButtonEvent& ev, const std::shared_ptr<TopWindow>& tw);
    void HandleConfigure(XConfigureEvent& ev, const std::shared_ptr<TopWindow>& tw);
    void HandleFocus(XFocusChangeEvent& ev, const std::shared_ptr<TopWindow>& tw);
    void HandleState(const std::shared_ptr<TopWindow>& tw);
    void ApplyPlacement(TopWindow& tw, const RECT& client);
    // A screen test's request for the description of the program's windows: answered on
    // the window's owner thread (its queued calls run in modal loops, menus and drags too)
    // in the window's _CORVAN_DESCRIPTION property, only when CORVAN_DESCRIBE_WINDOWS=1.
    void AnswerDescription(const std::shared_ptr<TopWindow>& tw);

    // Pictures (X11Present.cpp).
    bool MakePicture(Picture& picture, int width, int height);
    void FreePicture(Picture& picture);
    // `area` in the picture (the strip first, then the client area).
    void Compose(TopWindow& tw, const std::vector<detail::SurfaceLayer>& layers, const RECT& area);
    void ComposeClient(TopWindow& tw, const std::vector<detail::SurfaceLayer>& layers, const RECT& area, int strip);
    void Show(TopWindow& tw, const RECT& area);

    // The clipboard (X11Clipboard.cpp).
    void HandleSelectionRequest(XSelectionRequestEvent& ev);
    bool HandleClipboardEvent(XEvent& ev);
    bool WaitForEvent(::Window window, int type, XEvent& out, int timeoutMs);
    bool ReadProperty(::Window window, Atom property, Atom& type, std::string& bytes);

    Display* dpy_;
    int screen_ = 0;
    ::Window root_ = 0;
    Visual* visual_ = nullptr;
    int depth_ = 24;
    Colormap colormap_ = 0;
    bool ownColormap_ = false;
    bool directPixels_ = false; // the picture's pixels are the surfaces' bytes as they are
    bool shm_ = false;
    GC gc_ = nullptr;
    XIM im_ = nullptr;
    Atoms atoms_{};
    int fixesEvent_ = -1; // first event of XFixes, when the server has it
    ::Window helper_ = 0; // owns the clipboard selection for this program
    DWORD startThread_ = 0;
    std::atomic<Time> lastTime_{CurrentTime}; // of the latest input, for the selection
    // The X cursor drawn from a resource cursor's picture (made once); 0 for any other.
    Cursor PictureCursor(HCURSOR cursor);
    std::map<unsigned, Cursor> cursors_; // by X cursor shape
    std::map<std::wstring, Cursor> pictureCursors_; // cursors drawn from resources, by name
    Cursor blank_ = 0;
    std::atomic<::Window> pointerWindow_{0};

    std::mutex pumpMutex_;
    std::mutex mutex_;
    std::unordered_map<HWND, std::shared_ptr<TopWindow>> byHwnd_;
    std::unordered_map<::Window, std::shared_ptr<TopWindow>> byXid_;
    std::unordered_map<DWORD, int> windowsOfThread_;

    // Clipboard state (guarded by clipMutex_).
    std::mutex clipMutex_;
    bool ownClipboard_ = false;
    std::string clipUtf8;      // what this program offers
    bool othersChanged_ = true; // another program's clipboard changed since it was read
};

// Keys: the virtual key of a key symbol (0 when there is none) and whether it is one of
// the extended keys; the sided modifier behind a common one (X11Keys.cpp).
struct KeyInfo {
    WORD vk = 0;
    WORD sided = 0;
    bool extended = false;
};
KeyInfo KeyOf(KeySym sym);
// The character of a key symbol (Latin-1 and Unicode symbols), 0 if none.
char32_t CharacterOfKeySym(KeySym sym);

// Errors of the connection: logged, never fatal. A trap counts errors of a stretch of
// requests instead of logging them.
void InstallErrorHandler();
void BeginErrorTrap(Display* dpy);
int EndErrorTrap(Display* dpy); // the first error code trapped, 0 none

} // namespace hvn::win::x11
