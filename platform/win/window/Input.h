#pragma once
// Input of the headless window system: enabled state, focus, capture and activation of
// each thread, the foreground window, the keyboard and mouse state, cursors as symbolic
// handles, mouse tracking, hot keys, global atoms, beeps, and input that tests inject
// (SendInput and the helpers below). Injected input queues on the thread that owns the
// window under the pointer (or the capture, or for keys the foreground window); the
// receiving thread hit-tests when it takes the message: WM_NCHITTEST, WM_MOUSEACTIVATE
// (inactive windows), WM_SETCURSOR, then the mouse message. Disabled top-level windows
// answer HTERROR and get no mouse message; disabled children pass the mouse to their parent.
#include <string>
#include <vector>

#include "platform/win/Export.h"
#include "platform/win/Geometry.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/Types.h"
#include "platform/win/window/Window.h"

// Mouse key flags of the mouse messages.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
#define MK_XBUTTON1 0x0020
#define MK_XBUTTON2 0x0040
#define WHEEL_DELTA 120
#define GET_WHEEL_DELTA_WPARAM(w) (static_cast<SHORT>(HIWORD(w)))
#define GET_KEYSTATE_WPARAM(w) (LOWORD(w))

// Virtual keys.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_XBUTTON1 0x05
#define VK_XBUTTON2 0x06
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F4 0x73
#define VK_F10 0x79
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_PACKET 0xE7

// Hot-key modifiers.
#define MOD_ALT 0x0001
#define MOD_CONTROL 0x0002
#define MOD_SHIFT 0x0004
#define MOD_WIN 0x0008
#define MOD_NOREPEAT 0x4000

// SendInput.
#define INPUT_MOUSE 0
#define INPUT_KEYBOARD 1
#define INPUT_HARDWARE 2
#define MOUSEEVENTF_MOVE 0x0001
#define MOUSEEVENTF_LEFTDOWN 0x0002
#define MOUSEEVENTF_LEFTUP 0x0004
#define MOUSEEVENTF_RIGHTDOWN 0x0008
#define MOUSEEVENTF_RIGHTUP 0x0010
#define MOUSEEVENTF_MIDDLEDOWN 0x0020
#define MOUSEEVENTF_MIDDLEUP 0x0040
#define MOUSEEVENTF_XDOWN 0x0080
#define MOUSEEVENTF_XUP 0x0100
#define MOUSEEVENTF_WHEEL 0x0800
#define MOUSEEVENTF_HWHEEL 0x1000
#define MOUSEEVENTF_ABSOLUTE 0x8000
#define KEYEVENTF_EXTENDEDKEY 0x0001
#define KEYEVENTF_KEYUP 0x0002
#define KEYEVENTF_UNICODE 0x0004
#define KEYEVENTF_SCANCODE 0x0008

struct MOUSEINPUT {
    LONG dx;
    LONG dy;
    DWORD mouseData;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};

struct KEYBDINPUT {
    WORD wVk;
    WORD wScan;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};

struct HARDWAREINPUT {
    DWORD uMsg;
    WORD wParamL;
    WORD wParamH;
};

struct INPUT {
    DWORD type;
    union {
        MOUSEINPUT mi;
        KEYBDINPUT ki;
        HARDWAREINPUT hi;
    };
};

// TrackMouseEvent.
#define TME_HOVER 0x00000001
#define TME_LEAVE 0x00000002
#define TME_NONCLIENT 0x00000010
#define TME_QUERY 0x40000000
#define TME_CANCEL 0x80000000
#define HOVER_DEFAULT 0xFFFFFFFF

struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};

// System cursors.
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_UPARROW MAKEINTRESOURCEW(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEW(32642)
#define IDC_SIZENESW MAKEINTRESOURCEW(32643)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)
#define IDC_HELP MAKEINTRESOURCEW(32651)
#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)

// MessageBeep kinds.
#define MB_SIMPLEBEEP 0xFFFFFFFFu

extern "C" {
// Disabling sends WM_CANCELMODE, takes the focus from the window and its descendants,
// then WM_ENABLE. Returns whether the window was disabled before.
HVN_PLATFORM_API BOOL EnableWindow(HWND window, BOOL enable);
HVN_PLATFORM_API BOOL IsWindowEnabled(HWND window);

// The calling thread's focus: WM_KILLFOCUS to the old window, then WM_SETFOCUS to the new;
// a window of another thread is refused (null). Activates the new window's top level.
HVN_PLATFORM_API HWND SetFocus(HWND window);
HVN_PLATFORM_API HWND GetFocus();
// The calling thread's active top-level window: WM_NCACTIVATE and WM_ACTIVATE to the
// old (WA_INACTIVE) and the new window, each naming the other.
HVN_PLATFORM_API HWND SetActiveWindow(HWND window);
HVN_PLATFORM_API HWND GetActiveWindow();
HVN_PLATFORM_API HWND GetForegroundWindow();
HVN_PLATFORM_API BOOL SetForegroundWindow(HWND window);
// The mouse capture; the window that loses it gets WM_CAPTURECHANGED naming the new one.
HVN_PLATFORM_API HWND SetCapture(HWND window);
HVN_PLATFORM_API BOOL ReleaseCapture();
HVN_PLATFORM_API HWND GetCapture();
// With the mouse captured by the window, takes the mouse and key messages until the pointer
// leaves the SM_CXDRAG x SM_CYDRAG square around the point (screen coordinates): TRUE; the
// left button going up, Escape or the capture lost end it with FALSE. Other messages are
// dispatched meanwhile; WM_QUIT is posted again.
HVN_PLATFORM_API BOOL DragDetect(HWND window, POINT point);

// Key state as of the last input message the calling thread took: the high bit while
// down, the low bit toggled by every press. The asynchronous form is the state now.
HVN_PLATFORM_API SHORT GetKeyState(int virtualKey);
HVN_PLATFORM_API SHORT GetAsyncKeyState(int virtualKey);
HVN_PLATFORM_API UINT SendInput(UINT count, INPUT* inputs, int size);
HVN_PLATFORM_API BOOL GetCursorPos(LPPOINT point);
HVN_PLATFORM_API BOOL SetCursorPos(int x, int y);
// Null frees the cursor.
HVN_PLATFORM_API BOOL ClipCursor(const RECT* rect);
HVN_PLATFORM_API BOOL GetClipCursor(LPRECT rect);
HVN_PLATFORM_API UINT GetDoubleClickTime();
HVN_PLATFORM_API BOOL SetDoubleClickTime(UINT ms);
HVN_PLATFORM_API BOOL SwapMouseButton(BOOL swap);
// One WM_MOUSELEAVE when the pointer leaves the window (at once when it is not over it);
// WM_MOUSEHOVER after the hover time at rest over it. Each request is good for one message.
HVN_PLATFORM_API BOOL TrackMouseEvent(TRACKMOUSEEVENT* request);

// Cursors are symbolic: system cursors by id, cursors of a module's resources, cursors of
// files; SetCursor changes the one current cursor and answers the previous one.
HVN_PLATFORM_API HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HVN_PLATFORM_API HCURSOR LoadCursorFromFileW(LPCWSTR fileName);
HVN_PLATFORM_API BOOL DestroyCursor(HCURSOR cursor);
HVN_PLATFORM_API HCURSOR SetCursor(HCURSOR cursor);
HVN_PLATFORM_API HCURSOR GetCursor();
HVN_PLATFORM_API int ShowCursor(BOOL show);

// Hot keys post WM_HOTKEY (id, MAKELPARAM(modifiers, key)) to their window.
HVN_PLATFORM_API BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey);
HVN_PLATFORM_API BOOL UnregisterHotKey(HWND window, int id);

// The global atom table (0xC000 and up for names, "#n" and MAKEINTATOM for numbers below
// 0xC000), shared with RegisterWindowMessageW; names ignore letter case.
HVN_PLATFORM_API ATOM GlobalAddAtomW(LPCWSTR name);
HVN_PLATFORM_API ATOM GlobalFindAtomW(LPCWSTR name);
HVN_PLATFORM_API ATOM GlobalDeleteAtom(ATOM atom);
HVN_PLATFORM_API UINT GlobalGetAtomNameW(ATOM atom, LPWSTR buffer, int size);

// Key names in English, as a US keyboard labels its keys. MapVirtualKeyW answers the scan
// code of a virtual key (MAPVK_VK_TO_VSC) or the virtual key of a scan code
// (MAPVK_VSC_TO_VK), 0 when there is none. GetKeyNameTextW reads the scan code from bits
// 16-23 of its argument and the extended bit from bit 24 (the cursor block and the keypad
// share their scan codes and differ by it); it answers the characters copied, 0 for a key
// without a name.
#define MAPVK_VK_TO_VSC 0
#define MAPVK_VSC_TO_VK 1
HVN_PLATFORM_API UINT MapVirtualKeyW(UINT code, UINT mapType);
HVN_PLATFORM_API int GetKeyNameTextW(LONG keyData, LPWSTR buffer, int bufferChars);

// Recorded, never sounded.
HVN_PLATFORM_API BOOL MessageBeep(UINT type);
HVN_PLATFORM_API BOOL Beep(DWORD frequency, DWORD duration);
}

namespace hvn::win {

// What a cursor handle stands for: "IDC_ARROW" and the like for system cursors,
// "file:<path>" for a cursor file, "res:<module>:<name>" for a resource; empty for none.
HVN_PLATFORM_API std::wstring CursorName(HCURSOR cursor);

// Injected input (each helper is one SendInput record). Points are screen coordinates.
HVN_PLATFORM_API void InjectMouseMove(int x, int y);
// button: VK_LBUTTON, VK_RBUTTON, VK_MBUTTON; moves to the point first when it differs.
HVN_PLATFORM_API void InjectMouseButton(int button, bool down, int x, int y);
HVN_PLATFORM_API void InjectClick(int button, int x, int y);
HVN_PLATFORM_API void InjectWheel(int delta);
HVN_PLATFORM_API void InjectKey(WORD virtualKey, bool down);
// A key down and up of the key.
HVN_PLATFORM_API void InjectKeyPress(WORD virtualKey);
// Characters as VK_PACKET key strokes: TranslateMessage turns them into WM_CHAR.
HVN_PLATFORM_API void InjectText(const std::wstring& text);

// The beeps so far (MessageBeep types; Beep records its frequency), and a clear.
HVN_PLATFORM_API std::vector<UINT> Beeps();
HVN_PLATFORM_API void ClearBeeps();

// Hot keys held by another program: RegisterHotKey of the combination is refused.
HVN_PLATFORM_API void ReserveHotKeyForTesting(UINT modifiers, UINT virtualKey, bool reserved = true);

// Forgets the key and button state, the pointer position (back to 0,0), the clip, the
// cursor and the double-click history (tests start from a known state).
HVN_PLATFORM_API void ResetInputState();

} // namespace hvn::win
