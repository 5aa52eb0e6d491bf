#pragma once
// Private to the platform library: what every control class shares. A control's data is a
// shared object held through the first pointer of its window extra bytes; a procedure keeps
// its own reference while it runs, so a parent that destroys the control from a
// notification leaves the running procedure with valid data.
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/win/controls/Controls.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/system/SystemFacts.h"

namespace hvn::win::detail {

struct ControlBase {
    HFONT font = nullptr;
};

template <class T>
std::shared_ptr<T> ControlData(HWND hwnd)
{
    auto* holder = reinterpret_cast<std::shared_ptr<T>*>(GetWindowLongPtrW(hwnd, 0));
    return holder ? *holder : nullptr;
}

// Runs `handler` with the control's data: created at WM_NCCREATE, released at WM_NCDESTROY.
template <class T, class Handler>
LRESULT WithControlData(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, Handler handler)
{
    if (message == WM_NCCREATE && !GetWindowLongPtrW(hwnd, 0))
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new std::shared_ptr<T>(std::make_shared<T>())));
    std::shared_ptr<T> data = ControlData<T>(hwnd);
    if (!data)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        delete reinterpret_cast<std::shared_ptr<T>*>(GetWindowLongPtrW(hwnd, 0));
        SetWindowLongPtrW(hwnd, 0, 0);
    }
    switch (message) {
    case WM_SETFONT:
        data->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        break;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(data->font);
    default:
        break;
    }
    return handler(hwnd, *data, message, wParam, lParam);
}

// The same, and the face is drawn again after a message that changes what the control
// shows (never after a question: painting asks those).
template <class T, class Handler>
LRESULT WithControlDataRedrawn(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, Handler handler,
                               std::initializer_list<UINT> changers)
{
    const LRESULT result = WithControlData<T>(hwnd, message, wParam, lParam, handler);
    if (std::find(changers.begin(), changers.end(), message) != changers.end() && IsWindow(hwnd))
        InvalidateRect(hwnd, nullptr, FALSE);
    return result;
}

// WM_COMMAND to the parent: the control's 16-bit id and the code, the control in lParam.
LRESULT NotifyCommand(HWND control, int code);
// WM_NOTIFY to the parent with the header filled in (hwndFrom, idFrom, code).
LRESULT NotifyParent(HWND control, struct tagNMHDR& header, UINT code);
// Registers one control class whose data pointer lives in the first extra bytes.
void RegisterControlClass(const wchar_t* name, WNDPROC proc, UINT classStyle = CS_DBLCLKS | CS_GLOBALCLASS,
                          int extraBytes = 0);
// The window text as a string.
std::wstring WindowText(HWND hwnd);
// A control's parent asks for owner drawing of one item.
void DrawOwnerItem(HWND control, UINT type, UINT itemId, UINT action, UINT state, HDC dc, const RECT& rect,
                   ULONG_PTR data);
// The height of one text line of a control (the dialog base unit height).
int LineHeight();
// The item a navigation key (up, down, home, end) moves to in a list of `count`; false for
// other keys.
bool NavigateKey(WPARAM key, int current, int count, int& next);
// The key-down notification of list, tree and tab controls (NMHDR, then the key).
LRESULT NotifyKeyDown(HWND control, WPARAM key, UINT code);
// Copies text into a buffer of `max` characters (cut to fit, terminated); the characters copied.
LRESULT CopyText(const std::wstring& text, LPWSTR buffer, int max);
// Case-insensitive prefix and whole-text comparisons of list items.
bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix);
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);
int CompareNoCase(const std::wstring& a, const std::wstring& b);

} // namespace hvn::win::detail
