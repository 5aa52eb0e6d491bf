#pragma once
// Windows and messages as in-process objects, headless. A window belongs to the thread that
// created it; SendMessageW calls its procedure at once on that thread (a sender on another
// thread waits until the owner takes the message from its queue), PostMessageW queues per
// thread, and PeekMessageW / GetMessageW / DispatchMessageW serve the calling thread's queue.
// Retrieval order: messages sent from other threads, posted messages, input, WM_PAINT for
// visible windows with an update region, then WM_TIMER of due timers.
// Rectangles: a child's window rectangle lives in its parent's client coordinates, a
// top-level window's in screen coordinates; the client area follows from WM_NCCALCSIZE.
// Input, focus, capture and activation are in Input.h; painting calls in RasterDC.h.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Export.h"
#include "platform/win/Geometry.h"
#include "platform/win/Types.h"

using ATOM = WORD;
struct HMENU__;
using HMENU = HMENU__*;
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HDWP__;
using HDWP = HDWP__*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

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

struct WNDCLASSEXW {
    UINT cbSize;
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
    HICON hIconSm;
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

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};

struct NCCALCSIZE_PARAMS {
    RECT rgrc[3];
    WINDOWPOS* lppos;
};

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct STYLESTRUCT {
    DWORD styleOld;
    DWORD styleNew;
};

// Fields in this order with these widths: the placement a profile stores is 44 bytes.
struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
static_assert(sizeof(WINDOWPLACEMENT) == 44);

#define MAKEINTATOM(i) (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))

// Messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_THEMECHANGED 0x031A
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_HELP 0x0053
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_DISPLAYCHANGE 0x007E
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_NCMBUTTONDBLCLK 0x00A9
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_ENTERIDLE 0x0121
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSEHWHEEL 0x020E
#define WM_PARENTNOTIFY 0x0210
#define WM_CAPTURECHANGED 0x0215
#define WM_DROPFILES 0x0233
#define WM_MOUSEHOVER 0x02A1
#define WM_MOUSELEAVE 0x02A3
#define WM_HOTKEY 0x0312
#define WM_PRINT 0x0317
#define WM_PRINTCLIENT 0x0318
// What WM_PRINT draws into the DC of its wParam.
#define PRF_CHECKVISIBLE 0x00000001
#define PRF_NONCLIENT 0x00000002
#define PRF_CLIENT 0x00000004
#define PRF_ERASEBKGND 0x00000008
#define PRF_CHILDREN 0x00000010
#define PRF_OWNED 0x00000020
#define WM_USER 0x0400
#define WM_APP 0x8000
#define WM_KEYFIRST WM_KEYDOWN
#define WM_KEYLAST 0x0109
#define WM_MOUSEFIRST WM_MOUSEMOVE
#define WM_MOUSELAST 0x020E

// WM_SIZE types.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define SIZE_MAXSHOW 3
#define SIZE_MAXHIDE 4
// WM_ACTIVATE states.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
// WM_NCCALCSIZE answers.
#define WVR_VALIDRECTS 0x0400
// WM_ENTERIDLE sources.
#define MSGF_DIALOGBOX 0
// WM_SYSCOMMAND commands.
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120
#define SC_KEYMENU 0xF100

// Hit-test codes.
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTGROWBOX 4
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20

// WM_MOUSEACTIVATE answers.
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// Window and class data.
#define GWL_WNDPROC (-4)
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWL_ID (-12)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWLP_USERDATA (-21)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_SIZEBOX WS_THICKFRAME
#define WS_CHILDWINDOW WS_CHILD
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_MDICHILD 0x00000040L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_LAYERED 0x00080000L
#define WS_EX_NOACTIVATE 0x08000000L

#define CW_USEDEFAULT (static_cast<int>(0x80000000))
#define HWND_MESSAGE (reinterpret_cast<HWND>(static_cast<intptr_t>(-3)))
#define HWND_TOP (reinterpret_cast<HWND>(static_cast<intptr_t>(0)))
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<intptr_t>(1)))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-2)))
#define HWND_BROADCAST (reinterpret_cast<HWND>(static_cast<intptr_t>(0xFFFF)))

// SetWindowPos flags.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400
// Set by the window manager in WM_WINDOWPOSCHANGED when the client area kept its size or
// place: the default procedure then sends no WM_SIZE or no WM_MOVE.
#define SWP_NOCLIENTSIZE 0x0800
#define SWP_NOCLIENTMOVE 0x1000
#define SWP_DEFERERASE 0x2000
#define SWP_ASYNCWINDOWPOS 0x4000
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_NOREPOSITION SWP_NOOWNERZORDER

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11

// Window placement flags.
#define WPF_SETMINPOSITION 0x0001
#define WPF_RESTORETOMAXIMIZED 0x0002
#define WPF_ASYNCWINDOWPLACEMENT 0x0004

// GetWindow relations and GetAncestor kinds.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GW_ENABLEDPOPUP 6
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// ChildWindowFromPointEx flags.
#define CWP_ALL 0x0000
#define CWP_SKIPINVISIBLE 0x0001
#define CWP_SKIPDISABLED 0x0002
#define CWP_SKIPTRANSPARENT 0x0004

// Timers.
#define USER_TIMER_MINIMUM 0x0000000A
#define USER_TIMER_MAXIMUM 0x7FFFFFFF

#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_WINDOW_OF_OTHER_THREAD 1408L
#define ERROR_HOTKEY_ALREADY_REGISTERED 1409L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_TLW_WITH_WSCHILD 1406L
#define ERROR_HOTKEY_NOT_REGISTERED 1419L
#define ERROR_INVALID_THREAD_ID 1444L
#define ERROR_NO_SYSTEM_RESOURCES 1450L

extern "C" {
// Classes are process-wide and named case-insensitively; the instance is not part of the
// key. A class may be named by its atom (MAKEINTATOM). The class "Message" is built in.
HVN_PLATFORM_API ATOM RegisterClassW(const WNDCLASSW* wndClass);
HVN_PLATFORM_API ATOM RegisterClassExW(const WNDCLASSEXW* wndClass);
HVN_PLATFORM_API BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
HVN_PLATFORM_API BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* wndClass);
HVN_PLATFORM_API BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* wndClass);
HVN_PLATFORM_API int GetClassNameW(HWND window, LPWSTR buffer, int bufferChars);
HVN_PLATFORM_API ULONG_PTR GetClassLongPtrW(HWND window, int index);
HVN_PLATFORM_API ULONG_PTR SetClassLongPtrW(HWND window, int index, LONG_PTR value);

// Sends WM_GETMINMAXINFO (top-level windows), WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
// WM_PARENTNOTIFY (children), WM_SIZE and WM_MOVE, then shows a WS_VISIBLE window. FALSE
// from WM_NCCREATE or -1 from WM_CREATE destroys the window again and gives null; so does a
// handler that destroys it. A WS_CHILD window needs a parent (ERROR_TLW_WITH_WSCHILD).
HVN_PLATFORM_API HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName,
                                      DWORD style, int x, int y, int width, int height,
                                      HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Only the owner thread may destroy a window. Its owned windows go first; it is hidden and
// loses activation, focus and capture; WM_DESTROY to it, then its children are destroyed,
// then WM_NCDESTROY; its timers and surface go with it and the handle is never valid again.
HVN_PLATFORM_API BOOL DestroyWindow(HWND window);
HVN_PLATFORM_API BOOL IsWindow(HWND window);
// The parent of a child window, the owner of a pop-up, else null.
HVN_PLATFORM_API HWND GetParent(HWND window);
HVN_PLATFORM_API HWND SetParent(HWND child, HWND newParent);
// One window at a time: while it is locked it and its children get no WM_PAINT (their
// invalid areas wait). Null unlocks and invalidates the window that was locked. FALSE when
// another window is locked already or the handle is no window.
HVN_PLATFORM_API BOOL LockWindowUpdate(HWND window);
HVN_PLATFORM_API HWND GetAncestor(HWND window, UINT kind);
HVN_PLATFORM_API HWND GetWindow(HWND window, UINT relation);
HVN_PLATFORM_API HWND GetTopWindow(HWND window);
HVN_PLATFORM_API BOOL IsChild(HWND parent, HWND window);
HVN_PLATFORM_API HWND GetDesktopWindow();
// The owned pop-up of a top-level window that was active last, else the window itself.
HVN_PLATFORM_API HWND GetLastActivePopup(HWND window);
// The owner thread's id (0 for an invalid handle); the process id through processId.
HVN_PLATFORM_API DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);
// Top-level windows in Z order; class names ignore case, titles do not; null matches all.
HVN_PLATFORM_API HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
HVN_PLATFORM_API HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName);
HVN_PLATFORM_API BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
HVN_PLATFORM_API BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
HVN_PLATFORM_API BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam);

HVN_PLATFORM_API LONG_PTR GetWindowLongPtrW(HWND window, int index);
// The help context number a window carries for context help (0: none).
HVN_PLATFORM_API BOOL SetWindowContextHelpId(HWND window, DWORD id);
HVN_PLATFORM_API DWORD GetWindowContextHelpId(HWND window);
// GWL_STYLE and GWL_EXSTYLE send WM_STYLECHANGING and WM_STYLECHANGED around the change.
HVN_PLATFORM_API LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
HVN_PLATFORM_API LONG GetWindowLongW(HWND window, int index);
HVN_PLATFORM_API LONG SetWindowLongW(HWND window, int index, LONG value);
HVN_PLATFORM_API BOOL SetWindowTextW(HWND window, LPCWSTR text);
HVN_PLATFORM_API int GetWindowTextW(HWND window, LPWSTR buffer, int bufferChars);
HVN_PLATFORM_API int GetWindowTextLengthW(HWND window);
HVN_PLATFORM_API int GetDlgCtrlID(HWND window);
HVN_PLATFORM_API HWND GetDlgItem(HWND parent, int id);

HVN_PLATFORM_API LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HVN_PLATFORM_API LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam,
                                         LPARAM lParam);

HVN_PLATFORM_API LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls at once on the owner thread, else queues the call there without waiting.
HVN_PLATFORM_API BOOL SendNotifyMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Null window: a message for the calling thread itself.
HVN_PLATFORM_API BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HVN_PLATFORM_API BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
HVN_PLATFORM_API void PostQuitMessage(int exitCode);
// 0xC000 and up, the same number for the same name whatever its letter case.
HVN_PLATFORM_API UINT RegisterWindowMessageW(LPCWSTR name);

// Filter: null for every message of the thread, (HWND)-1 for thread messages only,
// else that window's; first = last = 0 for every message number.
HVN_PLATFORM_API BOOL PeekMessageW(LPMSG msg, HWND window, UINT first, UINT last, UINT remove);
// Waits for a message; 0 for WM_QUIT, -1 for an invalid filter window.
HVN_PLATFORM_API BOOL GetMessageW(LPMSG msg, HWND window, UINT first, UINT last);
// Waits until a message is there to take (it stays there).
HVN_PLATFORM_API BOOL WaitMessage();
// WM_CHAR (WM_SYSCHAR) for a key-down that gives a character, posted to the same window.
HVN_PLATFORM_API BOOL TranslateMessage(const MSG* msg);
// WM_TIMER with a timer procedure in lParam calls that procedure instead of the window's.
HVN_PLATFORM_API LRESULT DispatchMessageW(const MSG* msg);
HVN_PLATFORM_API DWORD GetMessageTime();
HVN_PLATFORM_API DWORD GetMessagePos();
// TRUE while the calling thread handles a message another thread sent.
HVN_PLATFORM_API BOOL InSendMessage();

// Geometry.
HVN_PLATFORM_API BOOL GetWindowRect(HWND window, LPRECT rect);
HVN_PLATFORM_API BOOL GetClientRect(HWND window, LPRECT rect);
HVN_PLATFORM_API BOOL ClientToScreen(HWND window, LPPOINT point);
HVN_PLATFORM_API BOOL ScreenToClient(HWND window, LPPOINT point);
// Client coordinates of one window into another's (null: the screen); the offset packed
// as LOWORD dx, HIWORD dy.
HVN_PLATFORM_API int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
// The visible, enabled window under a screen point, hit-testing with WM_NCHITTEST
// (HTTRANSPARENT passes on to the window below).
HVN_PLATFORM_API HWND WindowFromPoint(POINT screenPoint);
// A direct child under a point in the parent's client coordinates; the parent itself when
// no child is there, null outside the parent's client area.
HVN_PLATFORM_API HWND ChildWindowFromPoint(HWND parent, POINT point);
HVN_PLATFORM_API HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags);
HVN_PLATFORM_API BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);

HVN_PLATFORM_API BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
HVN_PLATFORM_API BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
HVN_PLATFORM_API BOOL BringWindowToTop(HWND window);
// One batch of positions, applied by EndDeferWindowPos and logged as one batch.
HVN_PLATFORM_API HDWP BeginDeferWindowPos(int count);
HVN_PLATFORM_API HDWP DeferWindowPos(HDWP batch, HWND window, HWND insertAfter, int x, int y, int cx, int cy,
                                     UINT flags);
HVN_PLATFORM_API BOOL EndDeferWindowPos(HDWP batch);

// Returns whether the window was visible before.
HVN_PLATFORM_API BOOL ShowWindow(HWND window, int command);
HVN_PLATFORM_API BOOL IsWindowVisible(HWND window);
HVN_PLATFORM_API BOOL IsIconic(HWND window);
HVN_PLATFORM_API BOOL IsZoomed(HWND window);
// The length must be 44; positions of top-level windows are in work-area coordinates.
HVN_PLATFORM_API BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
HVN_PLATFORM_API BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement);

// Timers of the calling thread on the one clock. The same window and id replaces the
// timer; a null window gets a fresh id. Periods below 10 ms run at 10 ms. A due timer gives
// one WM_TIMER however many periods passed.
HVN_PLATFORM_API UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
HVN_PLATFORM_API BOOL KillTimer(HWND window, UINT_PTR id);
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

// Message filters of the calling thread (the modal loops' IsDialogMessageW, the frame's
// accelerators): PumpMessages offers each message to them, innermost first, before
// translating and dispatching it; a filter that answers true has handled it.
using MessageFilter = std::function<bool(MSG&)>;
HVN_PLATFORM_API void PushMessageFilter(MessageFilter filter);
HVN_PLATFORM_API void PopMessageFilter();
HVN_PLATFORM_API bool PreTranslate(MSG& msg);

// The next window the calling thread creates is handed to the hook once, before it hears
// WM_NCCREATE (so a framework can subclass it). Returns the hook it replaces.
using CreationHook = std::function<void(HWND)>;
HVN_PLATFORM_API CreationHook SetCreationHook(CreationHook hook);

// Dispatches every message waiting for the calling thread: sent, posted, input, paints of
// visible windows (each window at most once; one that does not validate is validated) and
// due timers. Returns how many messages were dispatched. Tests use it as their message loop.
HVN_PLATFORM_API int PumpMessages();

// One EndDeferWindowPos: the positions it applied, in order.
struct DeferredBatch {
    std::vector<WINDOWPOS> positions;
    bool applied;
    int requested = 0; // the count given to BeginDeferWindowPos
};
// The batches since the last clear (the latest 64).
HVN_PLATFORM_API std::vector<DeferredBatch> DeferredBatches();
HVN_PLATFORM_API void ClearDeferredBatches();
// Test hook: the next EndDeferWindowPos fails and positions nothing.
HVN_PLATFORM_API void FailNextDeferWindowPos();
// Test hook: the next `count` SetTimer calls are refused (0 turns it off).
HVN_PLATFORM_API void RefuseNextTimers(unsigned count = 1);

} // namespace hvn::win
