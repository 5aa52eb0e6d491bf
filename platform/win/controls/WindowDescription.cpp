#include "platform/win/controls/WindowDescription.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/win/CodePage.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/system/Threads.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace hvn::win {

namespace {

// Items past this many in one control are left out: a list of thousands tells a reader
// nothing more and would make the answer slow.
constexpr int kMostItems = 2000;

class Writer {
public:
    std::string text;

    void Begin(const char* kind, int depth)
    {
        text.append(static_cast<size_t>(depth) * 2, ' ');
        text += kind;
    }
    void Field(const char* key, const std::string& value)
    {
        text += ' ';
        text += key;
        text += '=';
        text += value;
    }
    void Number(const char* key, long long value) { Field(key, std::to_string(value)); }
    void Handle(const char* key, HWND hwnd)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "0x%llx",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hwnd)));
        Field(key, buffer);
    }
    void Quoted(const char* key, const std::wstring& value)
    {
        std::string q = "\"";
        for (char c : WideToUtf8(value)) {
            switch (c) {
            case '"': q += "\\\""; break;
            case '\\': q += "\\\\"; break;
            case '\n': q += "\\n"; break;
            case '\t': q += "\\t"; break;
            case '\r': break;
            default: q += c; break;
            }
        }
        q += '"';
        Field(key, q);
    }
    void Rect(const RECT& r)
    {
        Field("rect", std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right - r.left) +
                          "," + std::to_string(r.bottom - r.top));
    }
    void State(std::initializer_list<std::pair<bool, const char*>> words)
    {
        std::wstring s;
        for (const auto& [on, word] : words)
            if (on) {
                if (!s.empty())
                    s += L' ';
                s += Utf8ToWide(word);
            }
        Quoted("state", s);
    }
    void End() { text += '\n'; }
};

std::wstring ClassOf(HWND hwnd)
{
    wchar_t name[128] = {0};
    GetClassNameW(hwnd, name, 128);
    return name;
}

std::wstring TextOf(HWND hwnd)
{
    const int n = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<size_t>(n > 0 ? n : 0) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}

// A rectangle of the control's client area on the screen.
RECT OnScreen(HWND hwnd, RECT r)
{
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void ItemLine(Writer& w, int depth, HWND of, const std::wstring& cls, int index, const std::wstring& text,
              const RECT& rect, std::initializer_list<std::pair<bool, const char*>> state)
{
    w.Begin("item", depth);
    w.Handle("of", of);
    w.Quoted("class", cls);
    w.Number("index", index);
    w.Quoted("text", text);
    w.Rect(rect);
    w.State(state);
    w.End();
}

void ListBoxItems(Writer& w, int depth, HWND hwnd, const std::wstring& cls)
{
    const int n = static_cast<int>(SendMessageW(hwnd, LB_GETCOUNT, 0, 0));
    const bool strings = (GetWindowLongW(hwnd, GWL_STYLE) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) == 0 ||
                         (GetWindowLongW(hwnd, GWL_STYLE) & LBS_HASSTRINGS) != 0;
    for (int i = 0; i < n && i < kMostItems; ++i) {
        std::wstring text;
        if (strings) {
            const LRESULT len = SendMessageW(hwnd, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
            if (len > 0) {
                text.assign(static_cast<size_t>(len) + 1, L'\0');
                SendMessageW(hwnd, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
                text.resize(static_cast<size_t>(len));
            }
        }
        RECT r{0, 0, 0, 0};
        SendMessageW(hwnd, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        ItemLine(w, depth, hwnd, cls, i, text, OnScreen(hwnd, r),
                 {{SendMessageW(hwnd, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0, "selected"}});
    }
}

void ComboItems(Writer& w, int depth, HWND hwnd, const std::wstring& cls)
{
    const int n = static_cast<int>(SendMessageW(hwnd, CB_GETCOUNT, 0, 0));
    const int chosen = static_cast<int>(SendMessageW(hwnd, CB_GETCURSEL, 0, 0));
    RECT box{0, 0, 0, 0};
    GetWindowRect(hwnd, &box);
    for (int i = 0; i < n && i < kMostItems; ++i) {
        std::wstring text;
        const LRESULT len = SendMessageW(hwnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        if (len > 0) {
            text.assign(static_cast<size_t>(len) + 1, L'\0');
            SendMessageW(hwnd, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
            text.resize(static_cast<size_t>(len));
        }
        // A closed combo shows its items nowhere: they carry the box's place.
        ItemLine(w, depth, hwnd, cls, i, text, box, {{i == chosen, "selected"}});
    }
}

// A combo's dropped list: a pop-up of its own (its user data names the combo) showing the
// combo's items in rows from the combo's top index, inside a one-pixel frame.
void DroppedComboItems(Writer& w, int depth, HWND popup, const std::wstring& cls)
{
    HWND combo = reinterpret_cast<HWND>(GetWindowLongPtrW(popup, GWLP_USERDATA));
    if (!combo || !IsWindow(combo))
        return;
    RECT box{0, 0, 0, 0};
    GetWindowRect(popup, &box);
    const int n = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    const int top = static_cast<int>(SendMessageW(combo, CB_GETTOPINDEX, 0, 0));
    const int chosen = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    const int row = std::max(1, static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0)));
    for (int i = std::max(top, 0); i < n && i < kMostItems; ++i) {
        const RECT r{box.left + 1, box.top + 1 + (i - top) * row, box.right - 1, box.top + 1 + (i - top + 1) * row};
        if (r.bottom > box.bottom)
            break;
        std::wstring text;
        const LRESULT len = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        if (len > 0) {
            text.assign(static_cast<size_t>(len) + 1, L'\0');
            SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
            text.resize(static_cast<size_t>(len));
        }
        ItemLine(w, depth, popup, cls, i, text, r, {{i == chosen, "selected"}});
    }
}

void ListViewItems(Writer& w, int depth, HWND hwnd, const std::wstring& cls)
{
    const int n = static_cast<int>(SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0));
    HWND header = reinterpret_cast<HWND>(SendMessageW(hwnd, LVM_GETHEADER, 0, 0));
    int columns = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
    if (columns < 1)
        columns = 1;
    for (int i = 0; i < n && i < kMostItems; ++i) {
        // The columns' texts, joined by tabs (escaped as \t in the line).
        std::wstring text;
        for (int c = 0; c < columns; ++c) {
            wchar_t buffer[512] = {0};
            LVITEMW item{};
            item.iSubItem = c;
            item.pszText = buffer;
            item.cchTextMax = 511;
            SendMessageW(hwnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            if (c)
                text += L'\t';
            text += buffer;
        }
        RECT r{LVIR_BOUNDS, 0, 0, 0};
        SendMessageW(hwnd, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        const UINT state = static_cast<UINT>(SendMessageW(hwnd, LVM_GETITEMSTATE, static_cast<WPARAM>(i),
                                                          LVIS_SELECTED | LVIS_FOCUSED));
        ItemLine(w, depth, hwnd, cls, i, text, OnScreen(hwnd, r),
                 {{(state & LVIS_SELECTED) != 0, "selected"}, {(state & LVIS_FOCUSED) != 0, "focused"}});
    }
}

// The items a person can see: the roots and the children of expanded items.
void TreeItems(Writer& w, int depth, HWND hwnd, const std::wstring& cls, HTREEITEM first, int& index)
{
    for (HTREEITEM item = first; item && index < kMostItems;
         item = reinterpret_cast<HTREEITEM>(
             SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        wchar_t buffer[512] = {0};
        TVITEMW tv{};
        tv.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_STATE;
        tv.hItem = item;
        tv.stateMask = TVIS_SELECTED | TVIS_EXPANDED;
        tv.pszText = buffer;
        tv.cchTextMax = 511;
        SendMessageW(hwnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
        RECT r{0, 0, 0, 0};
        std::memcpy(&r, &item, sizeof item);
        if (!SendMessageW(hwnd, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)))
            r = RECT{0, 0, 0, 0};
        const bool expanded = (tv.state & TVIS_EXPANDED) != 0;
        ItemLine(w, depth, hwnd, cls, index++, buffer, OnScreen(hwnd, r),
                 {{(tv.state & TVIS_SELECTED) != 0, "selected"}, {expanded, "expanded"}});
        if (expanded)
            TreeItems(w, depth + 1, hwnd, cls,
                      reinterpret_cast<HTREEITEM>(
                          SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))),
                      index);
    }
}

void TabItems(Writer& w, int depth, HWND hwnd, const std::wstring& cls)
{
    const int n = static_cast<int>(SendMessageW(hwnd, TCM_GETITEMCOUNT, 0, 0));
    const int chosen = static_cast<int>(SendMessageW(hwnd, TCM_GETCURSEL, 0, 0));
    for (int i = 0; i < n && i < kMostItems; ++i) {
        wchar_t buffer[256] = {0};
        TCITEMW tab{};
        tab.mask = TCIF_TEXT;
        tab.pszText = buffer;
        tab.cchTextMax = 255;
        SendMessageW(hwnd, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tab));
        RECT r{0, 0, 0, 0};
        SendMessageW(hwnd, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        ItemLine(w, depth, hwnd, cls, i, buffer, OnScreen(hwnd, r), {{i == chosen, "selected"}});
    }
}

// The status bar's panes with their texts (owner-drawn panes have none to tell).
void StatusPanes(Writer& w, int depth, HWND hwnd, const std::wstring& cls)
{
    const int n = static_cast<int>(SendMessageW(hwnd, SB_GETPARTS, 0, 0));
    for (int i = 0; i < n && i < kMostItems; ++i) {
        const LRESULT length = SendMessageW(hwnd, SB_GETTEXTLENGTHW, static_cast<WPARAM>(i), 0);
        std::wstring text;
        if (!(HIWORD(length) & SBT_OWNERDRAW)) {
            text.assign(LOWORD(length) + 1, L'\0');
            SendMessageW(hwnd, SB_GETTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
            text.resize(std::wcslen(text.c_str()));
        }
        RECT r{0, 0, 0, 0};
        SendMessageW(hwnd, SB_GETRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        ItemLine(w, depth, hwnd, cls, i, text, OnScreen(hwnd, r), {});
    }
}

void ToolbarButtons(Writer& w, int depth, HWND hwnd)
{
    const int n = static_cast<int>(SendMessageW(hwnd, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < n && i < kMostItems; ++i) {
        TBBUTTON b{};
        if (!SendMessageW(hwnd, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b)))
            continue;
        if ((b.fsStyle & BTNS_SEP) || (b.fsState & TBSTATE_HIDDEN))
            continue;
        wchar_t buffer[256] = {0};
        TBBUTTONINFOW info{};
        info.cbSize = sizeof info;
        info.dwMask = TBIF_BYINDEX | TBIF_TEXT;
        info.pszText = buffer;
        info.cchText = 255;
        SendMessageW(hwnd, TB_GETBUTTONINFOW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info));
        RECT r{0, 0, 0, 0};
        SendMessageW(hwnd, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        w.Begin("button", depth);
        w.Handle("of", hwnd);
        w.Number("index", i);
        w.Number("id", b.idCommand);
        w.Quoted("text", buffer);
        w.Rect(OnScreen(hwnd, r));
        w.State({{!(b.fsState & TBSTATE_ENABLED), "disabled"},
                 {(b.fsState & TBSTATE_CHECKED) != 0, "checked"},
                 {(b.fsState & TBSTATE_PRESSED) != 0, "pressed"}});
        w.End();
    }
}

void MenuBarItems(Writer& w, int depth, HWND top)
{
    HMENU bar = GetMenu(top);
    if (!bar || !IsMenu(bar))
        return;
    const int n = GetMenuItemCount(bar);
    for (int i = 0; i < n; ++i) {
        wchar_t text[256] = {0};
        GetMenuStringW(bar, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        RECT r{0, 0, 0, 0};
        GetMenuItemRect(top, bar, static_cast<UINT>(i), &r);
        const UINT state = GetMenuState(bar, static_cast<UINT>(i), MF_BYPOSITION);
        w.Begin("bar-item", depth);
        w.Handle("of", top);
        w.Number("index", i);
        w.Quoted("text", text);
        w.Rect(r);
        w.State({{(state & (MF_GRAYED | MF_DISABLED)) != 0, "grayed"}});
        w.End();
    }
}

bool IsCheckBox(HWND hwnd)
{
    switch (GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return true;
    default:
        return false;
    }
}

void Describe(Writer& w, HWND hwnd, int depth)
{
    if (!IsWindowVisible(hwnd))
        return;
    const std::wstring cls = ClassOf(hwnd);
    RECT r{0, 0, 0, 0};
    GetWindowRect(hwnd, &r);
    const bool button = cls == WC_BUTTONW;
    w.Begin("window", depth);
    w.Handle("hwnd", hwnd);
    w.Handle("parent", GetParent(hwnd));
    w.Quoted("class", cls);
    w.Number("id", (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) ? GetDlgCtrlID(hwnd) : 0);
    w.Quoted("text", TextOf(hwnd));
    w.Rect(r);
    w.State({{!IsWindowEnabled(hwnd), "disabled"},
             {GetFocus() == hwnd, "focused"},
             {GetActiveWindow() == hwnd, "active"},
             {button && IsCheckBox(hwnd) && SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED, "checked"}});
    w.End();
    if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD))
        MenuBarItems(w, depth + 1, hwnd);
    if (cls == WC_LISTBOXW) {
        ListBoxItems(w, depth + 1, hwnd, cls);
    } else if (cls == L"ComboLBox") {
        DroppedComboItems(w, depth + 1, hwnd, cls);
    } else if (cls == WC_COMBOBOXW) {
        ComboItems(w, depth + 1, hwnd, cls);
    } else if (cls == WC_LISTVIEWW) {
        ListViewItems(w, depth + 1, hwnd, cls);
    } else if (cls == WC_TREEVIEWW) {
        int index = 0;
        TreeItems(w, depth + 1, hwnd, cls,
                  reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_ROOT, 0)), index);
    } else if (cls == WC_TABCONTROLW) {
        TabItems(w, depth + 1, hwnd, cls);
    } else if (cls == TOOLBARCLASSNAMEW) {
        ToolbarButtons(w, depth + 1, hwnd);
    } else if (cls == STATUSCLASSNAMEW) {
        StatusPanes(w, depth + 1, hwnd, cls);
    }
    // Children in their z-order, collected first: a control may make or drop a child while
    // it answers.
    std::vector<HWND> children;
    for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        children.push_back(c);
    for (HWND c : children)
        if (IsWindow(c))
            Describe(w, c, depth + 1);
}

BOOL CollectTop(HWND hwnd, LPARAM lParam)
{
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
    return TRUE;
}

} // namespace

std::string DescribeWindows()
{
    Writer w;
    std::vector<HWND> tops;
    EnumThreadWindows(GetCurrentThreadId(), CollectTop, reinterpret_cast<LPARAM>(&tops));
    for (HWND top : tops)
        if (IsWindow(top) && ClassOf(top) != L"#32768") // open menus are told entry by entry
            Describe(w, top, 0);
    for (const detail::OpenMenuEntry& e : detail::OpenMenuEntries()) {
        if (e.separator)
            continue;
        w.Begin("menu-item", 0);
        w.Number("level", e.level);
        w.Number("index", e.index);
        w.Number("id", e.id);
        w.Quoted("text", e.label);
        w.Quoted("keys", e.keys);
        w.Rect(e.screen);
        w.State({{e.grayed, "grayed"}, {e.checked, "checked"}, {e.hot, "hot"}, {e.popup, "popup"}});
        w.End();
    }
    return w.text;
}

} // namespace hvn::win
