// The button, static and edit controls, and what every control class shares.
#include <algorithm>
#include <cwctype>

#include "platform/win/shell/Clipboard.h"
#include "platform/win/controls/ControlSupport.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/window/Input.h"
#include "platform/win/system/SystemFacts.h"

namespace hvn::win::detail {

LRESULT NotifyCommand(HWND control, int code)
{
    HWND parent = GetParent(control);
    if (!parent)
        return 0;
    return SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), static_cast<WORD>(code)),
                        reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParent(HWND control, NMHDR& header, UINT code)
{
    header.hwndFrom = control;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    header.code = code;
    HWND parent = GetParent(control);
    if (!parent)
        return 0;
    return SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void RegisterControlClass(const wchar_t* name, WNDPROC proc, UINT classStyle, int extraBytes)
{
    WNDCLASSW wc{};
    wc.style = classStyle;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = static_cast<int>(sizeof(void*)) + extraBytes;
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

std::wstring WindowText(HWND hwnd)
{
    const int n = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<size_t>(std::max(n, 0)) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, text.data(), n + 1);
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return text;
}

void DrawOwnerItem(HWND control, UINT type, UINT itemId, UINT action, UINT state, HDC dc, const RECT& rect,
                   ULONG_PTR data)
{
    HWND parent = GetParent(control);
    if (!parent)
        return;
    DRAWITEMSTRUCT dis{type, static_cast<UINT>(GetDlgCtrlID(control)), itemId, action, state, control, dc, rect, data};
    SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

int LineHeight()
{
    const LONG units = GetDialogBaseUnits();
    return std::max(1, static_cast<int>(HIWORD(units)));
}

LRESULT CopyText(const std::wstring& text, LPWSTR buffer, int max)
{
    if (!buffer || max <= 0)
        return 0;
    const size_t n = std::min(text.size(), static_cast<size_t>(max - 1));
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

bool NavigateKey(WPARAM key, int current, int count, int& next)
{
    switch (key) {
    case VK_UP:
        next = std::max(0, current - 1);
        return true;
    case VK_DOWN:
        next = std::min(count - 1, current + 1);
        return true;
    case VK_HOME:
        next = 0;
        return true;
    case VK_END:
        next = count - 1;
        return true;
    default:
        return false;
    }
}

LRESULT NotifyKeyDown(HWND control, WPARAM key, UINT code)
{
    struct {
        NMHDR hdr;
        WORD wVKey;
        UINT flags;
    } nm{};
    nm.wVKey = static_cast<WORD>(key);
    return NotifyParent(control, nm.hdr, code);
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower(text[i]) != std::towlower(prefix[i]))
            return false;
    return true;
}

bool EqualsNoCase(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

int CompareNoCase(const std::wstring& a, const std::wstring& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const wint_t x = std::towlower(a[i]), y = std::towlower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace hvn::win::detail

using namespace hvn::win::detail;

namespace {

// ---------------------------------------------------------------- button

struct ButtonData : ControlBase {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
    bool tracking = false;
    HANDLE image = nullptr;
};

UINT ButtonType(HWND hwnd)
{
    return static_cast<UINT>(GetWindowLongW(hwnd, GWL_STYLE)) & BS_TYPEMASK;
}

bool IsRadio(UINT type)
{
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

bool IsCheck(UINT type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

// The siblings of a control's group: from the previous WS_GROUP control to before the next.
std::vector<HWND> GroupOf(HWND control)
{
    std::vector<HWND> all;
    HWND parent = GetParent(control);
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        all.push_back(c);
    auto at = std::find(all.begin(), all.end(), control);
    if (at == all.end())
        return {control};
    auto first = at;
    while (first != all.begin() && !(GetWindowLongW(*first, GWL_STYLE) & WS_GROUP))
        --first;
    auto last = at + 1;
    while (last != all.end() && !(GetWindowLongW(*last, GWL_STYLE) & WS_GROUP))
        ++last;
    return std::vector<HWND>(first, last);
}

void ClickButton(HWND hwnd, ButtonData& d)
{
    const UINT type = ButtonType(hwnd);
    switch (type) {
    case BS_AUTOCHECKBOX:
        d.check = d.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        break;
    case BS_AUTO3STATE:
        d.check = (d.check + 1) % 3;
        break;
    case BS_AUTORADIOBUTTON:
        for (HWND other : GroupOf(hwnd))
            if (other != hwnd && ButtonType(other) == BS_AUTORADIOBUTTON)
                SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
        d.check = BST_CHECKED;
        break;
    default:
        break;
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    NotifyCommand(hwnd, BN_CLICKED);
}

LRESULT ButtonProc(HWND hwnd, ButtonData& d, UINT message, WPARAM wParam, LPARAM lParam)
{
    const UINT type = ButtonType(hwnd);
    switch (message) {
    case WM_GETDLGCODE: {
        if (type == BS_GROUPBOX)
            return DLGC_STATIC;
        LRESULT code = DLGC_BUTTON;
        if (type == BS_DEFPUSHBUTTON)
            code |= DLGC_DEFPUSHBUTTON;
        else if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW)
            code |= DLGC_UNDEFPUSHBUTTON;
        if (IsRadio(type))
            code |= DLGC_RADIOBUTTON;
        return code;
    }
    case WM_NCHITTEST:
        if (type == BS_GROUPBOX)
            return HTTRANSPARENT;
        break;
    case BM_GETCHECK:
        return IsCheck(type) || IsRadio(type) ? d.check : BST_UNCHECKED;
    case BM_SETCHECK:
        if (IsCheck(type) || IsRadio(type)) {
            const UINT check = static_cast<UINT>(wParam) & 3;
            d.check = (type == BS_3STATE || type == BS_AUTO3STATE) ? std::min<UINT>(check, BST_INDETERMINATE)
                                                                   : (check ? BST_CHECKED : BST_UNCHECKED);
            // A checked radio button becomes a tab stop, as the dialog manager arranges.
            if (IsRadio(type)) {
                LONG style = GetWindowLongW(hwnd, GWL_STYLE);
                style = d.check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
                SetWindowLongW(hwnd, GWL_STYLE, style);
            }
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case BM_GETSTATE:
        return d.check | (d.pushed ? BST_PUSHED : 0) | (d.focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        d.pushed = wParam != 0;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case BM_SETSTYLE: {
        const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((style & ~0xFFFFL) | (static_cast<LONG>(wParam) & 0xFFFF)));
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        if (IsWindowEnabled(hwnd) && type != BS_GROUPBOX)
            ClickButton(hwnd, d);
        return 0;
    case BM_SETIMAGE: {
        HANDLE old = d.image;
        d.image = reinterpret_cast<HANDLE>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(d.image);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (type == BS_GROUPBOX)
            return 0;
        SetFocus(hwnd);
        SetCapture(hwnd);
        d.tracking = true;
        d.pushed = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        if (message == WM_LBUTTONDBLCLK && (GetWindowLongW(hwnd, GWL_STYLE) & BS_NOTIFY))
            NotifyCommand(hwnd, BN_DBLCLK);
        return 0;
    case WM_LBUTTONUP: {
        if (!d.tracking)
            return 0;
        d.tracking = false;
        const bool wasPushed = d.pushed;
        d.pushed = false;
        if (GetCapture() == hwnd)
            ReleaseCapture();
        RECT client;
        GetClientRect(hwnd, &client);
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (wasPushed && PtInRect(&client, pt))
            ClickButton(hwnd, d);
        return 0;
    }
    case WM_CAPTURECHANGED:
        d.tracking = false;
        d.pushed = false;
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && type != BS_GROUPBOX) {
            d.pushed = true;
            return 0;
        }
        break;
    case WM_KEYUP:
        if (wParam == VK_SPACE && d.pushed) {
            d.pushed = false;
            ClickButton(hwnd, d);
            return 0;
        }
        break;
    case WM_SETFOCUS:
        d.focused = true;
        if (GetWindowLongW(hwnd, GWL_STYLE) & BS_NOTIFY)
            NotifyCommand(hwnd, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        d.focused = false;
        d.pushed = false;
        if (GetWindowLongW(hwnd, GWL_STYLE) & BS_NOTIFY)
            NotifyCommand(hwnd, BN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (type == BS_OWNERDRAW) {
            RECT client;
            GetClientRect(hwnd, &client);
            const UINT state = (d.pushed ? ODS_SELECTED : 0) | (d.focused ? ODS_FOCUS : 0) |
                               (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
            DrawOwnerItem(hwnd, ODT_BUTTON, 0, ODA_DRAWENTIRE, state, dc, client, 0);
        } else if (HWND parent = GetParent(hwnd)) {
            SendMessageW(parent, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK_Button(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WithControlData<ButtonData>(hwnd, message, wParam, lParam, ButtonProc);
}

// ---------------------------------------------------------------- static

struct StaticData : ControlBase {
    HANDLE image = nullptr;
};

LRESULT StaticProc(HWND hwnd, StaticData& d, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    switch (message) {
    case WM_NCHITTEST:
        return (style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case STM_SETIMAGE:
    case STM_SETICON: {
        HANDLE old = d.image;
        d.image = message == STM_SETICON ? reinterpret_cast<HANDLE>(wParam) : reinterpret_cast<HANDLE>(lParam);
        // A bitmap static takes the bitmap's size, its top-left corner staying (unless it
        // centres the picture in its own size).
        BITMAP info{};
        if (message == STM_SETIMAGE && wParam == IMAGE_BITMAP && (style & SS_TYPEMASK) == SS_BITMAP &&
            !(style & SS_CENTERIMAGE) && d.image && GetObjectW(d.image, sizeof info, &info)) {
            RECT frame{0, 0, info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight};
            AdjustWindowRectEx(&frame, DWORD(style), FALSE, DWORD(GetWindowLongW(hwnd, GWL_EXSTYLE)));
            SetWindowPos(hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(d.image);
    case WM_LBUTTONDOWN:
        if (style & SS_NOTIFY)
            NotifyCommand(hwnd, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (style & SS_NOTIFY)
            NotifyCommand(hwnd, STN_DBLCLK);
        return 0;
    case WM_ENABLE:
        if (style & SS_NOTIFY)
            NotifyCommand(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETTEXT: {
        const LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if ((style & SS_TYPEMASK) == SS_OWNERDRAW) {
            RECT client;
            GetClientRect(hwnd, &client);
            DrawOwnerItem(hwnd, ODT_STATIC, 0, ODA_DRAWENTIRE, 0, dc, client, 0);
        } else if (HWND parent = GetParent(hwnd)) {
            SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK_Static(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WithControlData<StaticData>(hwnd, message, wParam, lParam, StaticProc);
}

// ---------------------------------------------------------------- edit

struct EditData : ControlBase {
    size_t selStart = 0;
    size_t selEnd = 0;
    bool modified = false;
    size_t limit = 0x7FFFFFFE;
    wchar_t password = 0;
    std::wstring undo;
    bool canUndo = false;
    bool settingText = false;
};

bool Multiline(HWND hwnd)
{
    return (GetWindowLongW(hwnd, GWL_STYLE) & ES_MULTILINE) != 0;
}

void Clamp(EditData& d, size_t length)
{
    d.selStart = std::min(d.selStart, length);
    d.selEnd = std::min(d.selEnd, length);
}

// Sets the text as the user changed it: EN_UPDATE before, EN_CHANGE after.
void UserEdit(HWND hwnd, EditData& d, const std::wstring& before, std::wstring after, size_t caret)
{
    if (after == before) {
        // Typing a character over itself changes nothing but the caret.
        d.selStart = d.selEnd = caret;
        return;
    }
    d.undo = before;
    d.canUndo = true;
    d.modified = true;
    d.settingText = true;
    DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(after.c_str()));
    d.settingText = false;
    d.selStart = d.selEnd = caret;
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyCommand(hwnd, EN_UPDATE);
    NotifyCommand(hwnd, EN_CHANGE);
}

// Replaces the selection with `insert`, filtered by the style; false when nothing fits.
bool ReplaceSelection(HWND hwnd, EditData& d, std::wstring insert, bool user)
{
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    const std::wstring text = WindowText(hwnd);
    Clamp(d, text.size());
    const size_t from = std::min(d.selStart, d.selEnd), to = std::max(d.selStart, d.selEnd);
    if (!(style & ES_MULTILINE))
        insert.erase(std::remove_if(insert.begin(), insert.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }),
                     insert.end());
    if (style & ES_UPPERCASE)
        std::transform(insert.begin(), insert.end(), insert.begin(), [](wchar_t c) { return std::towupper(c); });
    if (style & ES_LOWERCASE)
        std::transform(insert.begin(), insert.end(), insert.begin(), [](wchar_t c) { return std::towlower(c); });
    if (user && (style & ES_NUMBER) &&
        std::any_of(insert.begin(), insert.end(), [](wchar_t c) { return c < L'0' || c > L'9'; })) {
        MessageBeep(MB_OK);
        return false;
    }
    const size_t room = d.limit > text.size() - (to - from) ? d.limit - (text.size() - (to - from)) : 0;
    if (insert.size() > room) {
        insert.resize(room);
        NotifyCommand(hwnd, EN_MAXTEXT);
        if (insert.empty() && from == to)
            return false;
    }
    std::wstring after = text.substr(0, from) + insert + text.substr(to);
    if (user) {
        UserEdit(hwnd, d, text, after, from + insert.size());
    } else {
        d.settingText = true;
        DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(after.c_str()));
        d.settingText = false;
        d.selStart = d.selEnd = from + insert.size();
        d.undo = text;
        d.canUndo = true;
        d.modified = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        if (!Multiline(hwnd)) {
            NotifyCommand(hwnd, EN_UPDATE);
            NotifyCommand(hwnd, EN_CHANGE);
        }
    }
    return true;
}

void CopySelection(HWND hwnd, EditData& d)
{
    if (d.password)
        return;
    const std::wstring text = WindowText(hwnd);
    Clamp(d, text.size());
    const size_t from = std::min(d.selStart, d.selEnd), to = std::max(d.selStart, d.selEnd);
    if (from == to)
        return;
    const std::wstring part = text.substr(from, to - from);
    if (!OpenClipboard(hwnd))
        return;
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (part.size() + 1) * sizeof(wchar_t));
    if (auto* p = static_cast<wchar_t*>(GlobalLock(block))) {
        std::copy(part.begin(), part.end(), p);
        p[part.size()] = 0;
        GlobalUnlock(block);
        SetClipboardData(CF_UNICODETEXT, block);
    }
    CloseClipboard();
}

std::wstring ClipboardText(HWND hwnd)
{
    std::wstring text;
    if (!OpenClipboard(hwnd))
        return text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT))
        if (auto* p = static_cast<const wchar_t*>(GlobalLock(block))) {
            const size_t max = GlobalSize(block) / sizeof(wchar_t);
            text.assign(p, std::find(p, p + max, L'\0'));
            GlobalUnlock(block);
        }
    CloseClipboard();
    return text;
}

std::vector<size_t> LineStarts(const std::wstring& text)
{
    std::vector<size_t> starts{0};
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == L'\n')
            starts.push_back(i + 1);
    return starts;
}

LRESULT EditProc(HWND hwnd, EditData& d, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    switch (message) {
    case WM_CREATE:
        if (style & ES_PASSWORD)
            d.password = L'*';
        break;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if ((style & ES_MULTILINE) && (style & ES_WANTRETURN))
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETTEXT: {
        if (d.settingText)
            break;
        std::wstring text = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
        if (text.size() > d.limit)
            text.resize(d.limit);
        DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        d.selStart = d.selEnd = 0;
        d.modified = false;
        d.canUndo = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        if (!(style & ES_MULTILINE)) {
            NotifyCommand(hwnd, EN_UPDATE);
            NotifyCommand(hwnd, EN_CHANGE);
        }
        return TRUE;
    }
    case EM_GETSEL: {
        const size_t from = std::min(d.selStart, d.selEnd), to = std::max(d.selStart, d.selEnd);
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(from);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(to);
        return MAKELRESULT(std::min<size_t>(from, 0xFFFF), std::min<size_t>(to, 0xFFFF));
    }
    case EM_SETSEL: {
        const size_t length = static_cast<size_t>(GetWindowTextLengthW(hwnd));
        const auto start = static_cast<intptr_t>(static_cast<int>(wParam));
        const auto end = static_cast<intptr_t>(static_cast<int>(lParam));
        if (start < 0) {
            d.selStart = d.selEnd = std::max(d.selStart, d.selEnd); // -1 removes the selection
        } else {
            d.selStart = static_cast<size_t>(start);
            d.selEnd = end < 0 ? length : static_cast<size_t>(end);
        }
        Clamp(d, length);
        return 0;
    }
    case EM_REPLACESEL:
        ReplaceSelection(hwnd, d, lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"", false);
        return 0;
    case EM_GETMODIFY:
        return d.modified;
    case EM_SETMODIFY:
        d.modified = wParam != 0;
        return 0;
    case EM_LIMITTEXT:
        d.limit = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE;
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(d.limit);
    case EM_SETREADONLY: {
        SetWindowLongW(hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
        return TRUE;
    }
    case EM_SETPASSWORDCHAR:
        d.password = static_cast<wchar_t>(wParam);
        SetWindowLongW(hwnd, GWL_STYLE, wParam ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD));
        return 0;
    case EM_GETPASSWORDCHAR:
        return d.password;
    case EM_CANUNDO:
        return d.canUndo;
    case EM_EMPTYUNDOBUFFER:
        d.canUndo = false;
        return 0;
    case EM_UNDO:
    case WM_UNDO: {
        if (!d.canUndo)
            return FALSE;
        const std::wstring before = WindowText(hwnd);
        UserEdit(hwnd, d, before, d.undo, d.undo.size());
        return TRUE;
    }
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(LineStarts(WindowText(hwnd)).size());
    case EM_LINEINDEX: {
        const auto starts = LineStarts(WindowText(hwnd));
        const auto line = static_cast<intptr_t>(static_cast<int>(wParam));
        if (line < 0) {
            const size_t caret = d.selEnd;
            return static_cast<LRESULT>(*(std::upper_bound(starts.begin(), starts.end(), caret) - 1));
        }
        return static_cast<size_t>(line) < starts.size() ? static_cast<LRESULT>(starts[static_cast<size_t>(line)]) : -1;
    }
    case EM_LINEFROMCHAR: {
        const auto starts = LineStarts(WindowText(hwnd));
        const auto at = static_cast<intptr_t>(static_cast<int>(wParam));
        const size_t pos = at < 0 ? d.selEnd : static_cast<size_t>(at);
        return static_cast<LRESULT>(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin() - 1);
    }
    case EM_LINELENGTH: {
        const std::wstring text = WindowText(hwnd);
        const auto starts = LineStarts(text);
        const size_t pos = std::min(static_cast<size_t>(wParam), text.size());
        const size_t line = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin() - 1);
        size_t end = line + 1 < starts.size() ? starts[line + 1] - 1 : text.size();
        if (end > starts[line] && text[end - 1] == L'\r')
            --end;
        return static_cast<LRESULT>(end - starts[line]);
    }
    case EM_GETLINE: {
        const std::wstring text = WindowText(hwnd);
        const auto starts = LineStarts(text);
        auto* buffer = reinterpret_cast<wchar_t*>(lParam);
        if (!buffer || wParam >= starts.size())
            return 0;
        const size_t from = starts[wParam];
        size_t end = wParam + 1 < starts.size() ? starts[wParam + 1] - 1 : text.size();
        if (end > from && text[end - 1] == L'\r')
            --end;
        // The first WORD of the buffer holds its size in characters.
        const size_t room = static_cast<size_t>(static_cast<WORD>(buffer[0]));
        const size_t n = std::min(end - from, room);
        std::copy_n(text.data() + from, n, buffer);
        return static_cast<LRESULT>(n);
    }
    case WM_CHAR: {
        if (style & ES_READONLY)
            return 0;
        const auto c = static_cast<wchar_t>(wParam);
        if (c == L'\b') {
            const std::wstring text = WindowText(hwnd);
            Clamp(d, text.size());
            if (d.selStart == d.selEnd) {
                if (d.selStart == 0)
                    return 0;
                d.selStart -= 1;
            }
            ReplaceSelection(hwnd, d, L"", true);
            return 0;
        }
        if (c == L'\r' || c == L'\n') {
            if (style & ES_MULTILINE)
                ReplaceSelection(hwnd, d, L"\r\n", true);
            return 0;
        }
        if (c < 0x20 || c == 0x7F)
            return 0;
        ReplaceSelection(hwnd, d, std::wstring(1, c), true);
        return 0;
    }
    case WM_KEYDOWN: {
        const std::wstring text = WindowText(hwnd);
        Clamp(d, text.size());
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        size_t caret = d.selEnd;
        switch (wParam) {
        case VK_LEFT:
            caret = caret > 0 ? caret - 1 : 0;
            break;
        case VK_RIGHT:
            caret = std::min(caret + 1, text.size());
            break;
        case VK_HOME:
            caret = 0;
            break;
        case VK_END:
            caret = text.size();
            break;
        case VK_DELETE:
            if (style & ES_READONLY)
                return 0;
            if (d.selStart == d.selEnd && d.selEnd < text.size())
                d.selEnd += 1;
            ReplaceSelection(hwnd, d, L"", true);
            return 0;
        default:
            return 0;
        }
        d.selEnd = caret;
        if (!shift)
            d.selStart = caret;
        return 0;
    }
    case WM_COPY:
        CopySelection(hwnd, d);
        return 0;
    case WM_CUT:
        if (style & ES_READONLY)
            return 0;
        CopySelection(hwnd, d);
        ReplaceSelection(hwnd, d, L"", true);
        return 0;
    case WM_CLEAR:
        if (!(style & ES_READONLY))
            ReplaceSelection(hwnd, d, L"", true);
        return 0;
    case WM_PASTE:
        if (!(style & ES_READONLY))
            ReplaceSelection(hwnd, d, ClipboardText(hwnd), true);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
    case WM_SETFOCUS:
        NotifyCommand(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifyCommand(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (HWND parent = GetParent(hwnd))
            SendMessageW(parent, (style & ES_READONLY) || !IsWindowEnabled(hwnd) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                         reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK_Edit(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WithControlData<EditData>(hwnd, message, wParam, lParam, EditProc);
}

} // namespace

namespace hvn::win::detail {
void RegisterListControls();
void RegisterCommonControls();
} // namespace hvn::win::detail

namespace hvn::win {

void RegisterControlClasses()
{
    RegisterControlClass(WC_BUTTONW, CALLBACK_Button);
    RegisterControlClass(WC_STATICW, CALLBACK_Static);
    RegisterControlClass(WC_EDITW, CALLBACK_Edit);
    detail::RegisterListControls();
    detail::RegisterCommonControls();
}

} // namespace hvn::win

namespace {
// The system's control classes exist as soon as the library is loaded.
const bool g_registered = (hvn::win::RegisterControlClasses(), true);
} // namespace

extern "C" {

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND button = GetDlgItem(dialog, id);
    if (!button)
        return FALSE;
    SendMessageW(button, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    return button ? static_cast<UINT>(SendMessageW(button, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    bool any = false;
    for (int id = first; id <= last; ++id)
        if (HWND button = GetDlgItem(dialog, id)) {
            SendMessageW(button, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
            any = true;
        }
    return any;
}

} // extern "C"
