#pragma once
// Windows and messages as in-process objects. A window belongs to the thread that created
// it; SendMessageW calls its procedure at once on that thread (a sender on another thread
// waits until the owner takes the message from its queue), PostMessageW queues per thread,
// and PeekMessageW / GetMessageW / DispatchMessageW serve the calling thread's queue.
#include <memory>
#include <string>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

using ATOM = WORD;
struct HMENU__;
using HMENU = HMENU__*;
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct POINT {
    LONG x;
    LONG y;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_TIMER 0x0113
#define WM_USER 0x0400
#define WM_APP 0x8000

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

#define GWLP_WNDPROC (-4)
#define GWLP_ID (-12)
#define GWLP_USERDATA (-21)

#define WS_OVERLAPPED 0x00000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define CW_USEDEFAULT (static_cast<int>(0x80000000))
#define HWND_MESSAGE (reinterpret_cast<HWND>(static_cast<intptr_t>(-3)))

#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_INVALID_THREAD_ID 1444L

extern "C" {
// Classes are process-wide and named case-insensitively; the instance is not part of the key.
HVN_PLATFORM_API ATOM RegisterClassW(const WNDCLASSW* wndClass);
HVN_PLATFORM_API BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// Sends WM_NCCREATE and WM_CREATE with the CREATESTRUCTW; FALSE from the first or -1
// from the second destroys the window again and gives null.
HVN_PLATFORM_API HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName,
                                      DWORD style, int x, int y, int width, int height,
                                      HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Only the owner thread may destroy a window: WM_DESTROY to it, then its children are
// destroyed, then WM_NCDESTROY; the handle is invalid afterwards.
HVN_PLATFORM_API BOOL DestroyWindow(HWND window);
HVN_PLATFORM_API BOOL IsWindow(HWND window);
HVN_PLATFORM_API HWND GetParent(HWND window);
// The owner thread's id (0 for an invalid handle); the process id through processId.
HVN_PLATFORM_API DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);

HVN_PLATFORM_API LONG_PTR GetWindowLongPtrW(HWND window, int index);
HVN_PLATFORM_API LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
HVN_PLATFORM_API BOOL SetWindowTextW(HWND window, LPCWSTR text);
HVN_PLATFORM_API int GetWindowTextW(HWND window, LPWSTR buffer, int bufferChars);

HVN_PLATFORM_API LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HVN_PLATFORM_API LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam,
                                         LPARAM lParam);

HVN_PLATFORM_API LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Null window: a message for the calling thread itself.
HVN_PLATFORM_API BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HVN_PLATFORM_API BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
HVN_PLATFORM_API void PostQuitMessage(int exitCode);

// Filter: null for every message of the thread, (HWND)-1 for thread messages only,
// else that window's; first = last = 0 for every message number.
HVN_PLATFORM_API BOOL PeekMessageW(LPMSG msg, HWND window, UINT first, UINT last, UINT remove);
// Waits for a message; 0 for WM_QUIT, -1 for an invalid filter window.
HVN_PLATFORM_API BOOL GetMessageW(LPMSG msg, HWND window, UINT first, UINT last);
HVN_PLATFORM_API BOOL TranslateMessage(const MSG* msg);
HVN_PLATFORM_API LRESULT DispatchMessageW(const MSG* msg);
}

namespace hvn::win {

// Posts a message whose lParam points into data the queue keeps alive: the payload is
// released when DispatchMessageW of that message returns on the receiving thread, or when
// that thread ends (a thread that takes messages and never dispatches them keeps only the
// last 256 such payloads).
HVN_PLATFORM_API BOOL PostMessageWithPayload(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                             std::shared_ptr<const void> payload);
// Posts a copy of text; lParam is the copy's const wchar_t*.
HVN_PLATFORM_API BOOL PostMessageWithText(HWND window, UINT message, WPARAM wParam, const std::wstring& text);

// Dispatches every message waiting for the calling thread (sent and posted); returns how many
// posted messages were dispatched. Tests use it as their message loop.
HVN_PLATFORM_API int PumpMessages();

} // namespace hvn::win
