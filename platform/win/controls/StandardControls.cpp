// The button, static and edit controls, and what every control class shares.
#include <algorithm>
#include <cwctype>
#include <functional>

#include "platform/win/shell/Clipboard.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/ControlPaint.h"
#include "platform/win/controls/ControlSupport.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/window/Input.h"
#include "platform/win/system/SystemFacts.h"

namespace hvn::win::detail {

LRESULT NotifyCommand(HWND control, int code)
{
    // The parent runs inside this send and may send messages back to the control, so ClickButton
    // and UserEdit bring their own state up to date before they call it. A control without a
    // parent gets 0, the same as a parent that does not handle the message.
    HWND parent = GetParent(control);
    if (!parent)
        return 0;
    return SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), static_cast<WORD>(code)),
                        reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParent(HWND control, NMHDR& header, UINT code)
{
    // Fills the whole header. A caller with more to tell makes the header the first member of a
    // larger structure, since lParam carries the header's address and the parent reads on from
    // there.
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
    // Each class gets one pointer of window memory, and extraBytes come after it. The rich edit
    // asks for a second pointer this way and reaches it at an offset of one pointer.
    wc.cbWndExtra = static_cast<int>(sizeof(void*)) + extraBytes;
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

std::wstring WindowText(HWND hwnd)
{
    // The buffer has one more place for the terminator GetWindowTextW writes. The result is then
    // cut to the count really copied, which drops the terminator and covers a text shorter than
    // the length announced. Callers get a fresh copy, so it does not follow later changes of the
    // window's text.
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
    // Lives on the stack, which is enough because the send returns only when the parent has
    // finished drawing. The parent must not keep the pointer.
    DRAWITEMSTRUCT dis{type, static_cast<UINT>(GetDlgCtrlID(control)), itemId, action, state, control, dc, rect, data};
    SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

int LineHeight()
{
    const LONG units = GetDialogBaseUnits();
    // The high word of the dialog base units is the height of the system font. At least 1, so that
    // it can be used as a divisor.
    return std::max(1, static_cast<int>(HIWORD(units)));
}

LRESULT CopyText(const std::wstring& text, LPWSTR buffer, int max)
{
    if (!buffer || max <= 0)
        return 0;
    // The size counts the terminator, so at most max - 1 characters are copied: "hello" with a max
    // of 4 gives "hel" and returns 3. With no buffer or no room nothing is written at all.
    const size_t n = std::min(text.size(), static_cast<size_t>(max - 1));
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

bool NavigateKey(WPARAM key, int current, int count, int& next)
{
    // Returns true for a navigation key even when the selection is at the end already and next
    // equals current. A current of -1, nothing selected, goes to 0 with Up or Down. With a count
    // of 0, Down and End give -1, so the caller has to deal with an empty list.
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
    // The header comes first, so the parent can get from the NMHDR it receives to the key behind
    // it. The flags stay 0.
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
    // Checked first, since the loop indexes text by the prefix's length. An empty prefix matches
    // any text.
    if (prefix.size() > text.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower(text[i]) != std::towlower(prefix[i]))
            return false;
    return true;
}

bool EqualsNoCase(const std::wstring& a, const std::wstring& b)
{
    // With equal lengths a matching prefix is the whole text.
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

int CompareNoCase(const std::wstring& a, const std::wstring& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Orders by the lower-case character codes, one wchar_t at a time, not by a language's
        // sorting rules: "Zeta" comes after "alpha".
        const wint_t x = std::towlower(a[i]), y = std::towlower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one text begins with the other the shorter comes first: "ab" against "abc" gives -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace hvn::win::detail

using namespace hvn::win::detail;

namespace {

// ---------------------------------------------------------------- button

struct ButtonData : ControlBase {
    UINT check = BST_UNCHECKED;
    // Whether the button shows as down. While tracking, a mouse press in progress, it goes off and
    // on as the pointer leaves and returns, and only a release with it on counts as a click.
    bool pushed = false;
    bool focused = false;
    bool tracking = false;
    // Belongs to whoever set it: BM_SETIMAGE hands the previous handle back, and the button
    // deletes neither.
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
    // GW_CHILD and GW_HWNDNEXT walk the siblings in z-order, which is what decides the groups
    // here, not the position on the screen.
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        all.push_back(c);
    auto at = std::find(all.begin(), all.end(), control);
    if (at == all.end())
        return {control};
    // The search back begins at the control itself, so one with WS_GROUP starts its own group; the
    // search forward begins behind it, so its own WS_GROUP does not end the group. With siblings
    // A, B, C and D, where A and D have WS_GROUP, asking for C gives A, B and C.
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
    // Only the automatic types change their own mark. The plain check box, radio button and
    // three-state types just report the click, and the parent sets the mark with BM_SETCHECK.
    switch (type) {
    case BS_AUTOCHECKBOX:
        d.check = d.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        break;
    case BS_AUTO3STATE:
        // Goes from unchecked (0) to checked (1) to indeterminate (2) and back to 0.
        d.check = (d.check + 1) % 3;
        break;
    case BS_AUTORADIOBUTTON:
        // The others are cleared by message because their data is not reachable from here;
        // BM_SETCHECK also takes away their tab stop and repaints them. Buttons of other types in
        // the group are left alone.
        for (HWND other : GroupOf(hwnd))
            if (other != hwnd && ButtonType(other) == BS_AUTORADIOBUTTON)
                SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
        d.check = BST_CHECKED;
        break;
    default:
        break;
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    // Sent last, so a parent that asks for the state in its handler gets the new one.
    NotifyCommand(hwnd, BN_CLICKED);
}

// The text format of a button's label from its alignment styles.
UINT LabelFormat(LONG style, UINT horizontalDefault)
{
    UINT format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, as BS_VCENTER is BS_TOP and BS_BOTTOM. The
    // masked value therefore has to be compared as a whole: a test for the BS_LEFT bit alone would
    // be true for centred labels as well. No bits at all means the caller's default across and the
    // middle down.
    switch (style & BS_CENTER) {
    case BS_LEFT: format |= DT_LEFT; break;
    case BS_RIGHT: format |= DT_RIGHT; break;
    case BS_CENTER: format |= DT_CENTER; break;
    default: format |= horizontalDefault; break;
    }
    switch (style & BS_VCENTER) {
    case BS_TOP: format |= DT_TOP; break;
    case BS_BOTTOM: format |= DT_BOTTOM; break;
    default: format |= DT_VCENTER; break;
    }
    return format;
}

// The rectangle DrawText would fill with the label inside `room`.
RECT LabelRect(HDC dc, const std::wstring& text, const RECT& room, UINT format)
{
    RECT r = room;
    // DT_CALCRECT only measures. The vertical flags are taken out for it, because the placing is
    // done below from the measured size.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, (format & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
    const int w = r.right - r.left, h = r.bottom - r.top;
    RECT out = room;
    // A label 40 wide, centred in a room from 0 to 100, goes from 30 to 70. Left and top alignment
    // have the value 0 in the DT_ flags, so they match no branch and keep the room's corner.
    if (format & DT_CENTER)
        out.left = room.left + (room.right - room.left - w) / 2;
    else if (format & DT_RIGHT)
        out.left = room.right - w;
    if (format & DT_VCENTER)
        out.top = room.top + (room.bottom - room.top - h) / 2;
    else if (format & DT_BOTTOM)
        out.top = room.bottom - h;
    out.right = out.left + w;
    out.bottom = out.top + h;
    // A label larger than its room is cut to it, so the frames drawn around the result stay
    // inside.
    IntersectRect(&out, &out, &room);
    return out;
}

// A bitmap button's picture, centred.
void DrawImage(HDC dc, HANDLE image, const RECT& room, bool offset)
{
    // An icon handle is not an OBJ_BITMAP and is left undrawn here.
    if (!image || GetObjectType(image) != OBJ_BITMAP)
        return;
    BITMAP bm{};
    if (!GetObjectW(image, sizeof bm, &bm))
        return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, image);
    const int x = room.left + (room.right - room.left - bm.bmWidth) / 2 + (offset ? 1 : 0);
    const int y = room.top + (room.bottom - room.top - bm.bmHeight) / 2 + (offset ? 1 : 0);
    BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
    // The bitmap has to leave the memory context before that is deleted: it belongs to someone
    // else, and a bitmap can be selected into only one context at a time.
    SelectObject(memory, old);
    DeleteDC(memory);
}

void PaintButton(HWND hwnd, ButtonData& d, HDC dc)
{
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    const UINT type = static_cast<UINT>(style) & BS_TYPEMASK;
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    RECT client;
    GetClientRect(hwnd, &client);
    const std::wstring text = WindowText(hwnd);
    // The BS_PUSHLIKE style counts only for check boxes and radio buttons, which are then painted
    // as push buttons.
    const bool pushLike = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_PUSHBOX ||
                          type == BS_USERBUTTON || ((style & BS_PUSHLIKE) && (IsCheck(type) || IsRadio(type)));
    // Push buttons take the button colours, the others the static ones (as Windows asks).
    ControlColours colours(hwnd, dc, pushLike ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC, d.font);
    const COLORREF ink = colours.Text();
    if (pushLike) {
        // A push-like check box or radio button stays down for as long as it is checked, not just
        // during the press.
        const bool down = d.pushed || ((style & BS_PUSHLIKE) && d.check == BST_CHECKED);
        DrawPushFace(dc, client, down, type == BS_DEFPUSHBUTTON, enabled);
        RECT room{client.left + 4, client.top + 2, client.right - 4, client.bottom - 2};
        if (down)
            OffsetRect(&room, 1, 1);
        if ((style & (BS_BITMAP | BS_ICON)) && d.image) {
            DrawImage(dc, d.image, room, down);
        } else {
            const UINT format = LabelFormat(style, DT_CENTER);
            DrawLabel(dc, text, room, format, enabled, GetSysColor(COLOR_BTNTEXT));
        }
        if (d.focused)
            DrawFocus(dc, RECT{client.left + 3, client.top + 3, client.right - 3, client.bottom - 3});
        return;
    }
    FillRect(dc, &client, colours.Brush());
    if (type == BS_GROUPBOX) {
        const int h = TextHeight(dc);
        // The frame's top edge runs through the middle of the caption: with a text height of 16 it
        // lies 8 pixels down. The order below matters: the frame first, then a gap two pixels
        // wider than the caption on either side wiped out of it, then the text in the gap.
        const RECT frame{client.left, client.top + h / 2, client.right, client.bottom};
        FrameSolid(dc, frame, GetSysColor(COLOR_BTNSHADOW));
        if (!text.empty()) {
            RECT label{client.left + 8, client.top, client.right - 8, client.top + h};
            label = LabelRect(dc, text, label, DT_SINGLELINE | DT_LEFT | DT_TOP);
            RECT gap{label.left - 2, label.top, label.right + 2, label.bottom};
            FillRect(dc, &gap, colours.Brush());
            DrawLabel(dc, text, label, DT_SINGLELINE | DT_LEFT | DT_TOP, enabled, ink);
        }
        return;
    }
    // Check boxes and radio buttons: the mark beside the label.
    const int mark = MarkSize(dc);
    const bool rightMark = (style & BS_LEFTTEXT) != 0;
    // Centred unless the style says top or bottom: a mark of 13 in a height of 20 starts 3 pixels
    // down.
    int top = client.top + (client.bottom - client.top - mark) / 2;
    if ((style & BS_VCENTER) == BS_TOP)
        top = client.top;
    else if ((style & BS_VCENTER) == BS_BOTTOM)
        top = client.bottom - mark;
    const int left = rightMark ? client.right - mark : client.left;
    const RECT box{left, top, left + mark, top + mark};
    if (IsRadio(type))
        DrawRadioMark(dc, box, d.check == BST_CHECKED, enabled, d.pushed);
    else
        DrawCheckMark(dc, box, d.check, enabled, d.pushed);
    // The label gets what the mark leaves, with 4 pixels between them. With the mark on the right
    // the label is right-aligned by default, so it stays next to its mark.
    RECT room = client;
    if (rightMark)
        room.right = box.left - 4;
    else
        room.left = box.right + 4;
    const UINT format = LabelFormat(style, rightMark ? DT_RIGHT : DT_LEFT);
    DrawLabel(dc, text, room, format, enabled, ink);
    // The focus frame follows the text, not the room. Without a text there is nothing to surround,
    // so none is drawn.
    if (d.focused && !text.empty()) {
        RECT label = LabelRect(dc, text, room, format);
        InflateRect(&label, 1, 1);
        IntersectRect(&label, &label, &client);
        DrawFocus(dc, label);
    }
}

LRESULT ButtonProc(HWND hwnd, ButtonData& d, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Read anew for each message, because BM_SETSTYLE can turn a button into another type, as when
    // a dialog moves its default button.
    const UINT type = ButtonType(hwnd);
    switch (message) {
    case WM_GETDLGCODE: {
        if (type == BS_GROUPBOX)
            return DLGC_STATIC;
        // The dialog manager acts on these codes: the default and undefault ones tell it which
        // push buttons can trade the default frame, and the radio one which buttons the arrow keys
        // may select.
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
        // A group box surrounds other controls, so the mouse has to pass through it to the
        // siblings below.
        if (type == BS_GROUPBOX)
            return HTTRANSPARENT;
        break;
    case BM_GETCHECK:
        return IsCheck(type) || IsRadio(type) ? d.check : BST_UNCHECKED;
    case BM_SETCHECK:
        if (IsCheck(type) || IsRadio(type)) {
            // Three-state types take 0 to 2, and a 3 is lowered to 2. The two-state types count
            // any non-zero value as checked, so BST_INDETERMINATE checks them.
            const UINT check = static_cast<UINT>(wParam) & 3;
            const UINT before = d.check;
            d.check = (type == BS_3STATE || type == BS_AUTO3STATE) ? std::min<UINT>(check, BST_INDETERMINATE)
                                                                   : (check ? BST_CHECKED : BST_UNCHECKED);
            // A checked radio button becomes a tab stop, as the dialog manager arranges.
            if (IsRadio(type)) {
                LONG style = GetWindowLongW(hwnd, GWL_STYLE);
                style = d.check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
                SetWindowLongW(hwnd, GWL_STYLE, style);
            }
            // Pages set their boxes again at every idle pass: a paint for a box that did not
            // change would come back as a message each time and keep the idle work from its
            // later passes.
            if (d.check != before)
                InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case BM_GETSTATE:
        // The check state uses the low two bits and the pushed and focus flags bits above them, so
        // one value carries all three.
        return d.check | (d.pushed ? BST_PUSHED : 0) | (d.focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        d.pushed = wParam != 0;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case BM_SETSTYLE: {
        const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
        // Only the low word, where the button's own styles are, is replaced. The WS_ styles in the
        // high word, such as visible, disabled and tab stop, survive.
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((style & ~0xFFFFL) | (static_cast<LONG>(wParam) & 0xFFFF)));
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        // Goes straight to the click, without focus, capture or a pressed look.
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
        // The state is saved and cleared before the capture is released, because ReleaseCapture
        // brings WM_CAPTURECHANGED, which clears pushed: read afterwards, it would be false and no
        // click would count.
        d.tracking = false;
        const bool wasPushed = d.pushed;
        d.pushed = false;
        if (GetCapture() == hwnd)
            ReleaseCapture();
        RECT client;
        GetClientRect(hwnd, &client);
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The click also needs the release to be inside the button, whatever the last mouse move
        // said.
        if (wasPushed && PtInRect(&client, pt))
            ClickButton(hwnd, d);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Losing the capture to another window cancels the press, so the button-up that may follow
        // is not a click.
        d.tracking = false;
        d.pushed = false;
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && type != BS_GROUPBOX) {
            // Space shows the button down and clicks when the key goes up. A held key only sets
            // this again, so auto-repeat gives no further clicks. WM_KILLFOCUS clears pushed, so a
            // key released after the focus was lost here does not click either.
            d.pushed = true;
            InvalidateRect(hwnd, nullptr, FALSE);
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
    case WM_MOUSEMOVE:
        // A press dragged off the button lets it up until it comes back.
        if (d.tracking) {
            RECT client;
            GetClientRect(hwnd, &client);
            const bool inside = PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
            // Repaints only when the pointer crosses the edge, not for each move.
            if (inside != d.pushed) {
                d.pushed = inside;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
        }
        return 0;
    case WM_SETTEXT: {
        // DefWindowProcW stores the text, so it has to run before the repaint that reads it with
        // WindowText.
        const LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_SETFOCUS:
        d.focused = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        if (GetWindowLongW(hwnd, GWL_STYLE) & BS_NOTIFY)
            NotifyCommand(hwnd, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        d.focused = false;
        d.pushed = false;
        InvalidateRect(hwnd, nullptr, FALSE);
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
            // The owner is told the state in ODS_ flags and draws everything itself: no background
            // or focus frame is painted for it here.
            const UINT state = (d.pushed ? ODS_SELECTED : 0) | (d.focused ? ODS_FOCUS : 0) |
                               (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
            DrawOwnerItem(hwnd, ODT_BUTTON, 0, ODA_DRAWENTIRE, state, dc, client, 0);
        } else {
            PaintButton(hwnd, d, dc);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        // Into the given context, as the window would paint itself (an owner-drawn one is
        // its owner's to print).
        if (type != BS_OWNERDRAW && wParam)
            PaintButton(hwnd, d, reinterpret_cast<HDC>(wParam));
        return 0;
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
    // The caller's to delete, unless owned is set.
    HANDLE image = nullptr;
    bool owned = false; // loaded by the control from its template's name, deleted with it
};

// The picture a template names in a bitmap or icon static's text ("#1227" or a name), loaded
// from the module that created the control, as the dialog templates of the program's pictures
// expect; null when the text names none.
HANDLE TemplatePicture(const CREATESTRUCTW& cs, UINT type)
{
    // The name can be a resource number in place of a pointer, so IS_INTRESOURCE has to be tested
    // before the first character is read; reading through a number would fault.
    if (!cs.lpszName || (!IS_INTRESOURCE(cs.lpszName) && !*cs.lpszName) || !cs.hInstance)
        return nullptr;
    if (type == SS_BITMAP)
        return LoadBitmapW(cs.hInstance, cs.lpszName);
    // Zero sizes without LR_DEFAULTSIZE take the icon at its own size. It is not loaded as shared,
    // so DeleteOwnedPicture can destroy it.
    return LoadImageW(cs.hInstance, cs.lpszName, IMAGE_ICON, 0, 0, 0);
}

// A picture static takes its picture's size, its top-left corner staying, unless it centres
// the picture in its own size.
void FitToPicture(HWND hwnd, HANDLE image)
{
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    if (!image || (style & SS_CENTERIMAGE))
        return;
    int cx = 0, cy = 0;
    if ((style & SS_TYPEMASK) == SS_BITMAP) {
        BITMAP info{};
        if (!GetObjectW(image, sizeof info, &info))
            return;
        cx = info.bmWidth;
        // A bitmap's height can be negative to mark its row order; the window needs the plain
        // size.
        cy = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    } else {
        std::vector<uint32_t> pixels;
        if (!hvn::win::IconPixels(static_cast<HICON>(image), cx, cy, pixels))
            return;
    }
    RECT frame{0, 0, cx, cy};
    // SetWindowPos takes the outer size, so the borders of the styles are added to the picture's:
    // a 32 by 32 picture with a one-pixel WS_BORDER needs a window of 34 by 34. Without this the
    // border would cover the picture's edge.
    AdjustWindowRectEx(&frame, DWORD(style), FALSE, DWORD(GetWindowLongW(hwnd, GWL_EXSTYLE)));
    SetWindowPos(hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DeleteOwnedPicture(HWND hwnd, StaticData& d)
{
    // A handle set by a caller is not touched. Icons and bitmaps need different calls to free
    // them, and the style says which kind WM_CREATE loaded.
    if (!d.owned || !d.image)
        return;
    if ((GetWindowLongW(hwnd, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
        DestroyIcon(static_cast<HICON>(d.image));
    else
        DeleteObject(d.image);
    d.image = nullptr;
    d.owned = false;
}

void PaintStatic(HWND hwnd, StaticData& d, HDC dc)
{
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    const UINT type = static_cast<UINT>(style) & SS_TYPEMASK;
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    RECT client;
    GetClientRect(hwnd, &client);
    ControlColours colours(hwnd, dc, WM_CTLCOLORSTATIC, d.font);
    // The rectangles, frames and etched lines use system colours and return before the background
    // is filled, so a frame leaves its inside as it was.
    switch (type) {
    case SS_BLACKRECT:
        FillSolid(dc, client, GetSysColor(COLOR_WINDOWFRAME));
        return;
    case SS_GRAYRECT:
        FillSolid(dc, client, GetSysColor(COLOR_BTNSHADOW));
        return;
    case SS_WHITERECT:
        FillSolid(dc, client, GetSysColor(COLOR_WINDOW));
        return;
    case SS_BLACKFRAME:
        FrameSolid(dc, client, GetSysColor(COLOR_WINDOWFRAME));
        return;
    case 0x8: // SS_GRAYFRAME
        FrameSolid(dc, client, GetSysColor(COLOR_BTNSHADOW));
        return;
    case 0x9: // SS_WHITEFRAME
        FrameSolid(dc, client, GetSysColor(COLOR_WINDOW));
        return;
    case SS_ETCHEDHORZ:
        // Two one-pixel lines, the dark one above the light one, look like a groove. The window's
        // height beyond two pixels stays unpainted.
        FillSolid(dc, RECT{client.left, client.top, client.right, client.top + 1}, GetSysColor(COLOR_BTNSHADOW));
        FillSolid(dc, RECT{client.left, client.top + 1, client.right, client.top + 2}, GetSysColor(COLOR_BTNHIGHLIGHT));
        return;
    case SS_ETCHEDVERT:
        FillSolid(dc, RECT{client.left, client.top, client.left + 1, client.bottom}, GetSysColor(COLOR_BTNSHADOW));
        FillSolid(dc, RECT{client.left + 1, client.top, client.left + 2, client.bottom}, GetSysColor(COLOR_BTNHIGHLIGHT));
        return;
    case SS_ETCHEDFRAME:
        // The light frame lies one pixel right of and below the dark one. The dark frame is drawn
        // again at the end, one pixel smaller, so that it wins where the two cross and the groove
        // has a dark and a light line on all four sides.
        FrameSolid(dc, client, GetSysColor(COLOR_BTNSHADOW));
        FrameSolid(dc, RECT{client.left + 1, client.top + 1, client.right, client.bottom}, GetSysColor(COLOR_BTNHIGHLIGHT));
        FrameSolid(dc, RECT{client.left, client.top, client.right - 1, client.bottom - 1}, GetSysColor(COLOR_BTNSHADOW));
        return;
    default:
        break;
    }
    FillRect(dc, &client, colours.Brush());
    if (style & SS_SUNKEN)
        FrameSolid(dc, client, GetSysColor(COLOR_BTNSHADOW));
    if (type == SS_BITMAP || type == SS_ICON) {
        // The handle's own type decides how it is drawn, not the style, so a bitmap set into an
        // icon static still shows as a bitmap.
        if (d.image && GetObjectType(d.image) == OBJ_BITMAP) {
            BITMAP bm{};
            GetObjectW(d.image, sizeof bm, &bm);
            HDC memory = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(memory, d.image);
            int x = client.left, y = client.top;
            if (style & SS_CENTERIMAGE) {
                x += (client.right - client.left - bm.bmWidth) / 2;
                y += (client.bottom - client.top - bm.bmHeight) / 2;
            }
            BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
            DeleteDC(memory);
        } else if (d.image) {
            // An icon: its opaque pixels over the static's background, as the message boxes'
            // and the dialogs' warning signs show.
            const HICON icon = static_cast<HICON>(d.image);
            int x = client.left, y = client.top, cx = 0, cy = 0;
            std::vector<uint32_t> pixels;
            // IconPixels is asked only for the size. If it fails, the icon is drawn at the
            // top-left corner.
            if ((style & SS_CENTERIMAGE) && hvn::win::IconPixels(icon, cx, cy, pixels)) {
                x += (client.right - client.left - cx) / 2;
                y += (client.bottom - client.top - cy) / 2;
            }
            DrawIcon(dc, x, y, icon);
        }
        return;
    }
    if (type == SS_ENHMETAFILE)
        return;
    UINT format = DT_EXPANDTABS;
    // Static text wraps at words unless the type is SS_SIMPLE or SS_LEFTNOWORDWRAP; types not
    // named here are treated as left-aligned, wrapping text.
    switch (type) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: format |= DT_LEFT; break;
    default: format |= DT_LEFT | DT_WORDBREAK; break;
    }
    // For text this style means centred in the height. DT_VCENTER works only together with
    // DT_SINGLELINE, so the word wrap has to go.
    if (style & SS_CENTERIMAGE)
        format = (format & ~static_cast<UINT>(DT_WORDBREAK)) | DT_SINGLELINE | DT_VCENTER;
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    // An ellipsis style keeps the text on one line, shortened where it does not fit.
    const UINT ellipsis = static_cast<UINT>(style) & SS_ELLIPSISMASK;
    if (ellipsis)
        format = (format & ~static_cast<UINT>(DT_WORDBREAK)) | DT_SINGLELINE |
                 (ellipsis == SS_ENDELLIPSIS    ? DT_END_ELLIPSIS
                  : ellipsis == SS_PATHELLIPSIS ? DT_PATH_ELLIPSIS
                                                : DT_WORD_ELLIPSIS);
    DrawLabel(dc, WindowText(hwnd), client, format, enabled, colours.Text());
}

LRESULT StaticProc(HWND hwnd, StaticData& d, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    switch (message) {
    case WM_NCHITTEST:
        // Without SS_NOTIFY the mouse goes through to what lies below, and the control gets no
        // clicks to report.
        return (style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_CREATE: {
        const UINT type = UINT(style) & SS_TYPEMASK;
        if (type == SS_BITMAP || type == SS_ICON) {
            // At WM_CREATE, lParam is the CREATESTRUCTW with the template's name and module. Only
            // a picture really loaded is marked as owned.
            d.image = TemplatePicture(*reinterpret_cast<const CREATESTRUCTW*>(lParam), type);
            d.owned = d.image != nullptr;
            FitToPicture(hwnd, d.image);
        }
        break;
    }
    case WM_NCDESTROY:
        DeleteOwnedPicture(hwnd, d);
        break;
    case STM_SETIMAGE:
    case STM_SETICON: {
        // The picture replaced goes back to the caller, the control's own one too.
        HANDLE old = d.image;
        // From here on the control deletes neither picture, so a caller that drops the returned
        // handle also drops one loaded from the template.
        d.owned = false;
        // The two messages carry the handle in different places: STM_SETICON in wParam,
        // STM_SETIMAGE in lParam with the picture's kind in wParam. Only a bitmap set into a
        // bitmap static resizes the window.
        d.image = message == STM_SETICON ? reinterpret_cast<HANDLE>(wParam) : reinterpret_cast<HANDLE>(lParam);
        if (message == STM_SETIMAGE && wParam == IMAGE_BITMAP && (style & SS_TYPEMASK) == SS_BITMAP)
            FitToPicture(hwnd, d.image);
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
        } else {
            PaintStatic(hwnd, d, dc);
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
    // The selection as character offsets into the text. selStart is the fixed end and selEnd the
    // end that moves, where the caret is, so selStart can be the larger of the two; code that
    // needs them in order takes their min and max. Equal values mean no selection.
    size_t selStart = 0;
    size_t selEnd = 0;
    bool modified = false;
    size_t limit = 0x7FFFFFFE;
    wchar_t password = 0;
    // The whole text before the last edit, one step deep; it counts only while canUndo is set.
    std::wstring undo;
    bool canUndo = false;
    // Set while the control stores its own edited text: WM_SETTEXT then goes on to DefWindowProcW
    // without resetting the selection, the modified flag and the undo.
    bool settingText = false;
    // What shows: the first line and the left pixel of the text, kept so the caret shows.
    size_t firstLine = 0;
    int scrollX = 0;
    bool selecting = false; // a mouse press drags the selection
};

bool Multiline(HWND hwnd)
{
    return (GetWindowLongW(hwnd, GWL_STYLE) & ES_MULTILINE) != 0;
}

void Clamp(EditData& d, size_t length)
{
    // The offsets are not updated when the text gets shorter by other ways, so code that cuts the
    // text with them calls this first to keep them inside.
    d.selStart = std::min(d.selStart, length);
    d.selEnd = std::min(d.selEnd, length);
}

void KeepCaretShown(HWND hwnd, EditData& d);

// Sets the text as the user changed it: EN_UPDATE before, EN_CHANGE after.
void UserEdit(HWND hwnd, EditData& d, const std::wstring& before, std::wstring after, size_t caret)
{
    if (after == before) {
        // Typing a character over itself changes nothing but the caret.
        d.selStart = d.selEnd = caret;
        return;
    }
    // Everything is in place before the parent is told, because its handler may read the text or
    // the selection, or set a new text at once.
    d.undo = before;
    d.canUndo = true;
    d.modified = true;
    d.settingText = true;
    DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(after.c_str()));
    d.settingText = false;
    d.selStart = d.selEnd = caret;
    KeepCaretShown(hwnd, d);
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
    // A single-line edit joins the lines of a pasted text: "ab\r\ncd" goes in as "abcd".
    if (!(style & ES_MULTILINE))
        insert.erase(std::remove_if(insert.begin(), insert.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }),
                     insert.end());
    if (style & ES_UPPERCASE)
        std::transform(insert.begin(), insert.end(), insert.begin(), [](wchar_t c) { return std::towupper(c); });
    if (style & ES_LOWERCASE)
        std::transform(insert.begin(), insert.end(), insert.begin(), [](wchar_t c) { return std::towlower(c); });
    // One character that is not a digit refuses the whole insertion, so pasting "12a" changes
    // nothing. EM_REPLACESEL passes user as false and is not checked.
    if (user && (style & ES_NUMBER) &&
        std::any_of(insert.begin(), insert.end(), [](wchar_t c) { return c < L'0' || c > L'9'; })) {
        MessageBeep(MB_OK);
        return false;
    }
    // The selected characters are about to go, so they count as free room. With a limit of 5 and
    // "bc" selected in "abcd", 2 characters stay and 3 fit: inserting "wxyz" gives "awxyd". A text
    // already over the limit has no room, and the subtraction is skipped so that it can't wrap
    // around.
    const size_t room = d.limit > text.size() - (to - from) ? d.limit - (text.size() - (to - from)) : 0;
    if (insert.size() > room) {
        insert.resize(room);
        NotifyCommand(hwnd, EN_MAXTEXT);
        // Stops only when there is nothing to insert and nothing to delete; with a selection the
        // edit goes on and removes it.
        if (insert.empty() && from == to)
            return false;
    }
    std::wstring after = text.substr(0, from) + insert + text.substr(to);
    if (user) {
        // The caret goes behind the inserted text, and no selection is left.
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
    // Hidden text must not reach the clipboard, where it would be readable.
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
    // The clipboard takes movable global memory, here with room for the terminator. Once
    // SetClipboardData has accepted the block the system owns it, so it is unlocked first and not
    // freed here.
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
            // The search for the terminator stops at the block's size, so data from another
            // program without one is not read past its end. The text is copied out before the
            // clipboard is closed, as the block belongs to the clipboard.
            const size_t max = GlobalSize(block) / sizeof(wchar_t);
            text.assign(p, std::find(p, p + max, L'\0'));
            GlobalUnlock(block);
        }
    CloseClipboard();
    return text;
}

std::vector<size_t> LineStarts(const std::wstring& text)
{
    // The first line starts at 0 even in an empty text, so the list has at least one entry.
    // "ab\r\ncd" gives 0 and 4, and a text that ends in a line feed gets an empty last line. Long
    // lines are not wrapped.
    std::vector<size_t> starts{0};
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == L'\n')
            starts.push_back(i + 1);
    return starts;
}

// What an edit shows of its text: the password character in place of each character.
std::wstring Shown(const std::wstring& text, const EditData& d)
{
    // One mask character for each real one, so offsets into the text are valid in what is shown as
    // well.
    return d.password ? std::wstring(text.size(), d.password) : text;
}

// The text of line `line` without its line end, and where it starts.
std::wstring LineText(const std::wstring& text, const std::vector<size_t>& starts, size_t line, size_t& start)
{
    start = starts[line];
    size_t end = line + 1 < starts.size() ? starts[line + 1] - 1 : text.size();
    if (end > start && text[end - 1] == L'\r')
        --end;
    return text.substr(start, end - start);
}

size_t LineOf(const std::vector<size_t>& starts, size_t pos)
{
    return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin() - 1);
}

// The text area inside the edit's margins.
RECT EditArea(HWND hwnd)
{
    RECT r;
    GetClientRect(hwnd, &r);
    r.left += 2;
    // In a window narrower than both margins the area becomes empty instead of turning inside out.
    r.right = std::max(r.left, r.right - 2);
    if (GetWindowLongW(hwnd, GWL_STYLE) & ES_MULTILINE)
        r.top += 1;
    return r;
}

// The top of the first text line: single-line text is centred in the control's height.
int EditTextTop(HWND hwnd, HDC dc)
{
    const RECT area = EditArea(hwnd);
    if (Multiline(hwnd))
        return area.top;
    // Text 14 high in an area 20 high starts 3 pixels down; text higher than the area starts at
    // its top.
    return area.top + std::max(0, (area.bottom - area.top - TextHeight(dc)) / 2);
}

// Scrolls so the caret shows: whole lines up and down, pixels sideways.
void ShowCaretPosition(HWND hwnd, EditData& d, HDC dc)
{
    const std::wstring text = WindowText(hwnd);
    Clamp(d, text.size());
    const RECT area = EditArea(hwnd);
    const int lineHeight = TextHeight(dc);
    const std::vector<size_t> starts = LineStarts(text);
    const size_t line = Multiline(hwnd) ? LineOf(starts, d.selEnd) : 0;
    if (Multiline(hwnd)) {
        const size_t rows = static_cast<size_t>(std::max(1, (area.bottom - area.top) / std::max(1, lineHeight)));
        if (line < d.firstLine)
            d.firstLine = line;
        else if (line >= d.firstLine + rows)
            d.firstLine = line - rows + 1;
        d.firstLine = std::min(d.firstLine, starts.size() - 1);
    }
    size_t start = 0;
    const std::wstring lineText = Multiline(hwnd) ? LineText(text, starts, line, start) : text;
    const std::vector<int> edges = TextEdges(dc, Shown(lineText, d));
    // Between a carriage return and its line feed the caret is behind the line's last edge, as
    // LineText leaves both out; the min puts it at the line's end.
    const int x = edges[std::min(d.selEnd - start, edges.size() - 1)];
    const int width = std::max(1, static_cast<int>(area.right - area.left));
    // Going over an edge scrolls a quarter of the width further, so typing on does not scroll at
    // each character. With a width of 100 and the caret at 150, scrollX becomes 76.
    if (x - d.scrollX > width - 1)
        d.scrollX = x - width + 1 + width / 4;
    if (x < d.scrollX)
        d.scrollX = std::max(0, x - width / 4);
    // Takes back scrolling that would show empty space behind the text. If the line ends at 150 as
    // well, the 76 from above becomes 51 and the caret is at the last pixel. Text that fits the
    // width goes back to 0.
    if (edges.back() - d.scrollX < width - 1)
        d.scrollX = std::max(0, std::min(d.scrollX, edges.back() - width + 1));
}

void WithEditFont(HWND hwnd, EditData& d, const std::function<void(HDC)>& work)
{
    HDC dc = GetDC(hwnd);
    if (!dc)
        return;
    // The text must be measured with the font it is painted in, or the caret and the mouse
    // positions would miss the characters. The old font goes back before the context is released.
    HGDIOBJ old = SelectObject(dc, FontOf(d.font));
    work(dc);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
}

void KeepCaretShown(HWND hwnd, EditData& d)
{
    WithEditFont(hwnd, d, [&](HDC dc) { ShowCaretPosition(hwnd, d, dc); });
}

// The character boundary under a point of the client area.
size_t EditPositionAt(HWND hwnd, EditData& d, POINT pt)
{
    // Stays the answer when no device context can be had, because the work is then not run.
    size_t pos = 0;
    WithEditFont(hwnd, d, [&](HDC dc) {
        const std::wstring text = WindowText(hwnd);
        const std::vector<size_t> starts = LineStarts(text);
        const RECT area = EditArea(hwnd);
        size_t line = 0;
        if (Multiline(hwnd)) {
            // Points above the area, as in a drag out of the window, count as the first shown
            // line, and points below the text as its last line.
            const int row = (pt.y - area.top) / std::max(1, TextHeight(dc));
            line = std::min(static_cast<size_t>(std::max(0, row)) + d.firstLine, starts.size() - 1);
        }
        size_t start = 0;
        const std::wstring lineText = Multiline(hwnd) ? LineText(text, starts, line, start) : text;
        const std::vector<int> edges = TextEdges(dc, Shown(lineText, d));
        // The edges are measured from the start of the unscrolled line, so the scrolled distance
        // is added to the point. The result is an offset into the whole text, not into the line.
        pos = start + NearestEdge(edges, pt.x - area.left + d.scrollX);
    });
    return pos;
}

void PaintEdit(HWND hwnd, EditData& d, HDC dc)
{
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    RECT client;
    GetClientRect(hwnd, &client);
    // Read-only and disabled edits ask the parent for the static colours, so they look different
    // from one that can be typed in.
    ControlColours colours(hwnd, dc, (style & ES_READONLY) || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, d.font);
    FillRect(dc, &client, colours.Brush());
    const std::wstring text = WindowText(hwnd);
    Clamp(d, text.size());
    const RECT area = EditArea(hwnd);
    const int lineHeight = TextHeight(dc);
    const bool focused = GetFocus() == hwnd;
    const size_t from = std::min(d.selStart, d.selEnd), to = std::max(d.selStart, d.selEnd);
    // Without the focus the selection is hidden unless ES_NOHIDESEL is set, and then it shows in
    // duller colours.
    const bool showSelection = from != to && (focused || (style & ES_NOHIDESEL));
    const COLORREF ink = enabled ? colours.Text() : GetSysColor(COLOR_GRAYTEXT);
    const std::vector<size_t> starts = Multiline(hwnd) ? LineStarts(text) : std::vector<size_t>{0};
    const HRGN clip = CreateRectRgnIndirect(&area);
    // A line scrolled sideways starts left of the area, and the last row may reach below it; the
    // clip keeps both out of the margins. SelectClipRgn works with a copy, so the region is
    // deleted here at the end.
    SelectClipRgn(dc, clip);
    int y = EditTextTop(hwnd, dc);
    for (size_t line = Multiline(hwnd) ? d.firstLine : 0; line < starts.size() && y < area.bottom; ++line) {
        size_t start = 0;
        const std::wstring lineText = Multiline(hwnd) ? LineText(text, starts, line, start) : text;
        const std::wstring shown = Shown(lineText, d);
        const std::vector<int> edges = TextEdges(dc, shown);
        int x = area.left - d.scrollX;
        if (!Multiline(hwnd) || (style & (ES_CENTER | ES_RIGHT))) {
            // The room left beside the text is 0 for a text wider than the area, which then starts
            // at the left and can be scrolled.
            const int spare = std::max(0, static_cast<int>(area.right - area.left) - edges.back());
            if (style & ES_CENTER)
                x += spare / 2;
            else if (style & ES_RIGHT)
                x += spare;
        }
        SetTextColor(dc, ink);
        TextOutW(dc, x, y, shown.c_str(), static_cast<int>(shown.size()));
        if (showSelection && to > start && from <= start + lineText.size()) {
            const size_t a = std::max(from, start) - start, b = std::min(to, start + lineText.size()) - start;
            if (b > a) {
                const RECT band{x + edges[a], y, x + edges[b], y + lineHeight};
                FillSolid(dc, band, GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
                SetTextColor(dc, GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
                const std::wstring part = shown.substr(a, b - a);
                TextOutW(dc, x + edges[a], y, part.c_str(), static_cast<int>(part.size()));
            }
        }
        // The caret is a one-pixel bar painted with the text, at selEnd. Whatever moves the caret
        // must therefore invalidate the window, or the old bar stays on the screen.
        if (focused && d.selEnd >= start && d.selEnd <= start + lineText.size()) {
            const int cx = x + edges[d.selEnd - start];
            FillSolid(dc, RECT{cx, y, cx + 1, y + lineHeight}, colours.Text());
        }
        y += lineHeight;
    }
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
}

// The word around a position (letters and digits; anything else is a word of its own).
void WordAround(const std::wstring& text, size_t pos, size_t& from, size_t& to)
{
    auto word = [](wchar_t c) { return std::iswalnum(static_cast<wint_t>(c)) || c == L'_'; };
    // In "foo bar" position 5 gives 4 to 7, and position 3, the space, gives 3 to 4. At the end of
    // the text the range stays empty.
    from = to = std::min(pos, text.size());
    if (from < text.size() && word(text[from])) {
        while (from > 0 && word(text[from - 1]))
            --from;
        while (to < text.size() && word(text[to]))
            ++to;
    } else if (to < text.size()) {
        ++to;
    }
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
        // Asks the dialog manager to leave characters and arrow keys to the edit. With
        // ES_WANTRETURN a multi-line edit takes all keys, so Enter makes a new line instead of
        // pressing the default button.
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if ((style & ES_MULTILINE) && (style & ES_WANTRETURN))
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETTEXT: {
        if (d.settingText)
            break;
        // A program's text replaces everything, so the selection, the modified flag and the undo
        // start over; a null text empties the edit. Text over the limit is cut. Only single-line
        // edits report the change.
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
        // The two halves have 16 bits each, so offsets above 65535 are reported as 65535. A caller
        // with a longer text has to pass the pointers, which get the full values.
        return MAKELRESULT(std::min<size_t>(from, 0xFFFF), std::min<size_t>(to, 0xFFFF));
    }
    case EM_SETSEL: {
        const size_t length = static_cast<size_t>(GetWindowTextLengthW(hwnd));
        // Going through int makes 0xFFFFFFFF a -1 even where wParam has 64 bits.
        const auto start = static_cast<intptr_t>(static_cast<int>(wParam));
        const auto end = static_cast<intptr_t>(static_cast<int>(lParam));
        if (start < 0) {
            d.selStart = d.selEnd = std::max(d.selStart, d.selEnd); // -1 removes the selection
        } else {
            d.selStart = static_cast<size_t>(start);
            // A start of 0 with an end of -1 selects all. A start behind the end is kept that way
            // round, with the caret at the lower offset.
            d.selEnd = end < 0 ? length : static_cast<size_t>(end);
        }
        Clamp(d, length);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case EM_SCROLLCARET:
        KeepCaretShown(hwnd, d);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    case EM_REPLACESEL:
        // The program's own edit: it works in a read-only control and skips the digits check, but
        // the limit and the case styles still apply.
        ReplaceSelection(hwnd, d, lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"", false);
        return 0;
    case EM_GETMODIFY:
        return d.modified;
    case EM_SETMODIFY:
        d.modified = wParam != 0;
        return 0;
    case EM_LIMITTEXT:
        // A limit of 0 asks for the largest one. Text already in the edit is not shortened.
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
        // The saved text goes in as an ordinary edit, which saves the present one in its place, so
        // a second undo brings the first change back. UserEdit takes its new text by value, as it
        // overwrites d.undo before using it.
        UserEdit(hwnd, d, before, d.undo, d.undo.size());
        return TRUE;
    }
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(LineStarts(WindowText(hwnd)).size());
    case EM_LINEINDEX: {
        const auto starts = LineStarts(WindowText(hwnd));
        const auto line = static_cast<intptr_t>(static_cast<int>(wParam));
        // A negative line means the one with the caret; a line past the last gives -1.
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
        // The control characters of Ctrl+A, C, V, X and Z.
        switch (wParam) {
        case 0x01:
            d.selStart = 0;
            d.selEnd = static_cast<size_t>(GetWindowTextLengthW(hwnd));
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case 0x03:
            // Sent to the window instead of called, so a procedure that subclasses the edit sees
            // the same messages as for a menu command. These keys come before the read-only test
            // because copying and selecting work there too; WM_PASTE and WM_CUT test the style
            // themselves.
            SendMessageW(hwnd, WM_COPY, 0, 0);
            return 0;
        case 0x16:
            SendMessageW(hwnd, WM_PASTE, 0, 0);
            return 0;
        case 0x18:
            SendMessageW(hwnd, WM_CUT, 0, 0);
            return 0;
        case 0x1A:
            SendMessageW(hwnd, WM_UNDO, 0, 0);
            return 0;
        default:
            break;
        }
        if (style & ES_READONLY)
            return 0;
        const auto c = static_cast<wchar_t>(wParam);
        if (c == L'\b') {
            const std::wstring text = WindowText(hwnd);
            Clamp(d, text.size());
            // Backspace without a selection selects the character before the caret, and the common
            // replacing then deletes it. At the start of the text there is nothing to delete.
            if (d.selStart == d.selEnd) {
                if (d.selStart == 0)
                    return 0;
                d.selStart -= 1;
            }
            ReplaceSelection(hwnd, d, L"", true);
            return 0;
        }
        // Either character makes a full "\r\n". A single-line edit swallows it.
        if (c == L'\r' || c == L'\n') {
            if (style & ES_MULTILINE)
                ReplaceSelection(hwnd, d, L"\r\n", true);
            return 0;
        }
        // Drops the other control characters, a typed tab among them.
        if (c < 0x20 || c == 0x7F)
            return 0;
        ReplaceSelection(hwnd, d, std::wstring(1, c), true);
        return 0;
    }
    case WM_KEYDOWN: {
        // Handles the caret keys and Delete; typed characters come later as WM_CHAR. Moves are
        // worked out from selEnd, the moving end of the selection.
        const std::wstring text = WindowText(hwnd);
        Clamp(d, text.size());
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        size_t caret = d.selEnd;
        const std::vector<size_t> starts = LineStarts(text);
        const size_t line = LineOf(starts, caret);
        const bool multi = (style & ES_MULTILINE) != 0;
        switch (wParam) {
        case VK_LEFT:
            caret = caret > 0 ? caret - 1 : 0;
            // A line end of two characters is stepped over at once.
            if (caret > 0 && text[caret] == L'\n' && text[caret - 1] == L'\r')
                --caret;
            break;
        case VK_RIGHT:
            // Mirrors the step to the left: a caret that would land between the two characters of
            // a line end goes on behind them.
            caret = std::min(caret + 1, text.size());
            if (caret < text.size() && text[caret] == L'\n' && text[caret - 1] == L'\r')
                ++caret;
            break;
        case VK_HOME:
            // GetKeyState is negative while a key is down, so this is the line's start without
            // Ctrl and the text's start with it; a single-line edit has only the text's start.
            caret = multi && GetKeyState(VK_CONTROL) >= 0 ? starts[line] : 0;
            break;
        case VK_END:
            if (multi && GetKeyState(VK_CONTROL) >= 0) {
                size_t start = 0;
                caret = starts[line] + LineText(text, starts, line, start).size();
            } else {
                caret = text.size();
            }
            break;
        case VK_UP:
        case VK_DOWN: {
            if (!multi)
                return 0;
            if ((wParam == VK_UP && line == 0) || (wParam == VK_DOWN && line + 1 >= starts.size()))
                return 0;
            // The same column (in characters) on the next line, or its end.
            const size_t column = caret - starts[line];
            const size_t target = wParam == VK_UP ? line - 1 : line + 1;
            size_t start = 0;
            // From offset 4 in "hello\r\nab" Down goes to the line starting at 7, which is 2 long:
            // the column 4 becomes 2 and the caret 9. The column is not remembered, so going back
            // up ends at offset 2.
            caret = starts[target] + std::min(column, LineText(text, starts, target, start).size());
            break;
        }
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
        // With Shift the anchor stays where it is and the selection grows or shrinks; without it
        // both ends meet at the caret.
        if (!shift)
            d.selStart = caret;
        KeepCaretShown(hwnd, d);
        InvalidateRect(hwnd, nullptr, FALSE);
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
    case WM_LBUTTONDOWN: {
        // The caret goes where the press is (a shifted press extends the selection), and a
        // drag selects on.
        SetFocus(hwnd);
        const size_t pos = EditPositionAt(hwnd, d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        d.selEnd = pos;
        if (!(wParam & MK_SHIFT))
            d.selStart = pos;
        d.selecting = true;
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case WM_MOUSEMOVE:
        // The button is tested as well, so a drag whose release never came here does not go on
        // selecting.
        if (d.selecting && (wParam & MK_LBUTTON)) {
            const size_t pos = EditPositionAt(hwnd, d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (pos != d.selEnd) {
                d.selEnd = pos;
                // Scrolls along when the drag goes past an edge of the text area.
                KeepCaretShown(hwnd, d);
                InvalidateRect(hwnd, nullptr, FALSE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (d.selecting) {
            d.selecting = false;
            if (GetCapture() == hwnd)
                ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        d.selecting = false;
        return 0;
    case WM_LBUTTONDBLCLK: {
        const std::wstring text = WindowText(hwnd);
        const size_t pos = EditPositionAt(hwnd, d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        WordAround(text, pos, d.selStart, d.selEnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case WM_SETFOCUS:
        // The caret and the selection are painted according to the focus, so getting or losing it
        // needs a repaint.
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyCommand(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyCommand(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintEdit(hwnd, d, dc);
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
// Declared by hand, so these have to match the definitions in name and signature, or the link
// fails.
void RegisterListControls();
void RegisterCommonControls();
void RegisterScrollBarControl();
void RegisterRichEditControl();
} // namespace hvn::win::detail

namespace hvn::win {

void RegisterControlClasses()
{
    RegisterControlClass(WC_BUTTONW, CALLBACK_Button);
    RegisterControlClass(WC_STATICW, CALLBACK_Static);
    // Has to be done before any rich edit window exists, since that class looks up this one's
    // procedure at its first message and keeps the answer.
    RegisterControlClass(WC_EDITW, CALLBACK_Edit);
    detail::RegisterListControls();
    detail::RegisterScrollBarControl();
    detail::RegisterCommonControls();
    detail::RegisterRichEditControl();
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
    // Returns TRUE once the control is found, even if it is of a type that ignores BM_SETCHECK,
    // such as a push button.
    SendMessageW(button, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    // A missing control gives 0, the same as an unchecked one.
    return button ? static_cast<UINT>(SendMessageW(button, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    bool any = false;
    // Both ends belong to the range, and identifiers without a control are skipped. A check
    // outside the range clears all the buttons in it. With 10 to 12 and a check of 11, 10 and 12
    // are cleared and 11 is set.
    for (int id = first; id <= last; ++id)
        if (HWND button = GetDlgItem(dialog, id)) {
            SendMessageW(button, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
            any = true;
        }
    return any;
}

} // extern "C"
