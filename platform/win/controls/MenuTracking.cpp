// Menus a person works on the screen: each open level is a pop-up window of its own at the
// point the menu opens (sub-menus beside their item), drawn flat in the menu colours with
// check marks, separators, grey disabled items, the accelerator text on the right and an
// arrow on items that open a sub-menu. The tracking loop holds the mouse and takes the
// keys: arrows move and open, Enter and the underlined letter choose, Escape closes a level,
// Alt closes all. The owner hears WM_INITMENUPOPUP for each sub-menu it opens and
// WM_MENUSELECT as the highlight moves (0xFFFF when the menu closes); the pick comes back
// to TrackPopupMenuEx, which tells the owner as it always does.
#include <algorithm>
#include <cstring>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/controls/ControlPaint.h"
#include "platform/win/controls/ControlSupport.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/controls/WindowDescription.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/WindowSystem.h"

using namespace hvn::win::detail;

namespace {

constexpr wchar_t kMenuClass[] = L"#32768";
// The room on each side of a menu bar item's caption.
constexpr int kBarItemMargin = 7;

struct Entry {
    UINT type = 0;
    UINT state = 0;
    UINT id = 0;
    HMENU popup = nullptr;
    ULONG_PTR data = 0;
    std::wstring label; // before the tab
    std::wstring keys;  // after the tab: the accelerator's text
    RECT rect{0, 0, 0, 0};

    bool Separator() const { return (type & MFT_SEPARATOR) != 0; }
    bool Enabled() const { return !(state & (MF_GRAYED | MF_DISABLED)); }
};

struct Level {
    HMENU menu = nullptr;
    HWND window = nullptr;
    std::vector<Entry> entries;
    int hot = -1;
    int checkWidth = 0;
};

// The outcome of tracking a menu of the menu bar: a pick, nothing, or a move to the bar's
// neighbour (the bar's popups are worked one after the other).
enum class Outcome { Closed, Picked, Previous, Next, Goto };

struct Tracker {
    HWND owner = nullptr;
    UINT flags = 0;
    HFONT font = nullptr;
    std::vector<Level> levels;
    bool done = false;
    Outcome outcome = Outcome::Closed;
    UINT picked = 0;
    bool fromBar = false;
    bool pressSeen = false; // a button went down inside the menu since it opened
    int barIndex = -1;      // the bar item whose pop-up this is (the pointer moves along the bar)
    int gotoIndex = -1;     // the bar item the pointer moved to or pressed (Outcome::Goto)
    POINT pointer{};        // where the pointer was last seen: a pop-up mapped under a still
                            // pointer is told of a move that is none and must not take the keys' item
};

Tracker* g_tracker = nullptr; // the one menu a thread tracks at a time (menus are modal)

HFONT MenuFont()
{
    LOGFONTW f{};
    f.lfHeight = -((8 * hvn::win::ScreenDpi() + 36) / 72);
    f.lfWeight = FW_NORMAL;
    std::wcscpy(f.lfFaceName, L"MS Shell Dlg");
    return CreateFontIndirectW(&f);
}

std::vector<Entry> EntriesOf(HMENU menu)
{
    std::vector<Entry> out;
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        wchar_t text[512] = {0};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING | MIIM_DATA;
        info.dwTypeData = text;
        info.cch = 511;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info))
            continue;
        Entry e;
        e.type = info.fType;
        e.state = info.fState;
        e.id = info.wID;
        e.popup = info.hSubMenu;
        e.data = info.dwItemData;
        const std::wstring all = (info.fType & (MFT_SEPARATOR | MFT_OWNERDRAW)) ? std::wstring() : std::wstring(text);
        const size_t tab = all.find(L'\t');
        e.label = all.substr(0, tab);
        if (tab != std::wstring::npos)
            e.keys = all.substr(tab + 1);
        out.push_back(std::move(e));
    }
    return out;
}

// Sizes the entries in the menu's font; the popup's client size.
SIZE LayOut(Tracker& t, Level& level)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, t.font);
    const int row = TextHeight(dc) + 8;
    level.checkWidth = row;
    int labels = 0, keys = 0;
    for (Entry& e : level.entries) {
        if (e.type & MFT_OWNERDRAW) {
            MEASUREITEMSTRUCT mis{ODT_MENU, 0, e.id, 0, static_cast<UINT>(row), e.data};
            SendMessageW(t.owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
            labels = std::max(labels, static_cast<int>(mis.itemWidth));
            e.rect.bottom = static_cast<LONG>(std::max<UINT>(mis.itemHeight, 1));
            continue;
        }
        e.rect.bottom = e.Separator() ? 7 : row;
        labels = std::max(labels, TextWidth(dc, e.label));
        keys = std::max(keys, TextWidth(dc, e.keys));
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    const int width = 2 + level.checkWidth + labels + (keys ? 24 + keys : 0) + row + 2;
    int y = 2;
    for (Entry& e : level.entries) {
        const int h = e.rect.bottom;
        e.rect = RECT{2, y, width - 2, y + h};
        y += h;
    }
    return SIZE{width, y + 2};
}

void DrawTick(HDC dc, const RECT& box, COLORREF ink, bool radio)
{
    const int size = std::min(box.right - box.left, box.bottom - box.top);
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    if (radio) {
        const int r = std::max(2, size / 6);
        HBRUSH brush = CreateSolidBrush(ink);
        HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        Ellipse(dc, cx - r, cy - r, cx + r + 1, cy + r + 1);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(brush);
        return;
    }
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HGDIOBJ old = SelectObject(dc, pen);
    const int s = std::max(3, size / 5);
    for (int t = 0; t < 2; ++t) {
        MoveToEx(dc, cx - s, cy + t, nullptr);
        LineTo(dc, cx - s / 3, cy + s * 2 / 3 + t);
        LineTo(dc, cx + s + 1, cy - s * 2 / 3 + t - 1);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

void PaintLevel(Tracker& t, Level& level, HDC dc)
{
    RECT client;
    GetClientRect(level.window, &client);
    FillSolid(dc, client, GetSysColor(COLOR_MENU));
    FrameSolid(dc, client, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldFont = SelectObject(dc, t.font);
    for (size_t i = 0; i < level.entries.size(); ++i) {
        const Entry& e = level.entries[i];
        const bool hot = static_cast<int>(i) == level.hot;
        if (e.type & MFT_OWNERDRAW) {
            // A greyed or disabled entry is both to its owner: owners test either flag.
            DRAWITEMSTRUCT dis{ODT_MENU, 0, e.id, ODA_DRAWENTIRE,
                               (hot ? ODS_SELECTED : 0u) | (e.Enabled() ? 0u : ODS_GRAYED | ODS_DISABLED) |
                                   ((e.state & MF_CHECKED) ? ODS_CHECKED : 0u),
                               reinterpret_cast<HWND>(level.menu), dc, e.rect, e.data};
            SendMessageW(t.owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
            // The owner draws the entry; the arrow that tells it opens a sub-menu is the menu's.
            if (e.popup)
                DrawArrow(dc, RECT{e.rect.right - level.checkWidth, e.rect.top, e.rect.right, e.rect.bottom},
                          Arrow::Right, GetSysColor(e.Enabled() ? COLOR_MENUTEXT : COLOR_GRAYTEXT));
            continue;
        }
        if (e.Separator()) {
            const int y = (e.rect.top + e.rect.bottom) / 2;
            FillSolid(dc, RECT{e.rect.left + 2, y, e.rect.right - 2, y + 1}, GetSysColor(COLOR_BTNSHADOW));
            continue;
        }
        COLORREF ink = e.Enabled() ? GetSysColor(COLOR_MENUTEXT) : GetSysColor(COLOR_GRAYTEXT);
        if (hot && e.Enabled()) {
            FillSolid(dc, e.rect, GetSysColor(COLOR_MENUHILIGHT));
            ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
        } else if (hot) {
            FillSolid(dc, e.rect, GetSysColor(COLOR_3DLIGHT)); // reached, but nothing to choose
        }
        if (e.state & MF_CHECKED)
            DrawTick(dc, RECT{e.rect.left, e.rect.top, e.rect.left + level.checkWidth, e.rect.bottom}, ink,
                     (e.type & MFT_RADIOCHECK) != 0);
        const RECT text{e.rect.left + level.checkWidth, e.rect.top, e.rect.right - level.checkWidth, e.rect.bottom};
        const UINT format = DT_SINGLELINE | DT_VCENTER;
        DrawLabel(dc, e.label, text, format | DT_LEFT, true, ink);
        DrawLabel(dc, e.keys, text, format | DT_RIGHT | DT_NOPREFIX, true, ink);
        if (e.popup)
            DrawArrow(dc, RECT{e.rect.right - level.checkWidth, e.rect.top, e.rect.right, e.rect.bottom}, Arrow::Right,
                      ink);
    }
    SelectObject(dc, oldFont);
}

void Select(Tracker& t, size_t depth, int hot)
{
    Level& level = t.levels[depth];
    if (level.hot == hot)
        return;
    level.hot = hot;
    InvalidateRect(level.window, nullptr, FALSE);
    if (hot < 0 || static_cast<size_t>(hot) >= level.entries.size())
        return;
    const Entry& e = level.entries[static_cast<size_t>(hot)];
    UINT flags = MF_HILITE | (e.popup ? MF_POPUP : 0u) | (e.Enabled() ? 0u : MF_GRAYED) |
                 ((e.state & MF_CHECKED) ? MF_CHECKED : 0u) | ((e.type & MFT_OWNERDRAW) ? MF_OWNERDRAW : 0u);
    const UINT item = e.popup ? static_cast<UINT>(hot) : e.id;
    SendMessageW(t.owner, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(item), static_cast<WORD>(flags)),
                 reinterpret_cast<LPARAM>(level.menu));
}

void CloseFrom(Tracker& t, size_t depth)
{
    while (t.levels.size() > depth) {
        Level& level = t.levels.back();
        if (!(t.flags & TPM_NONOTIFY) && t.levels.size() > 1)
            SendMessageW(t.owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(level.menu), 0);
        HWND window = level.window;
        t.levels.pop_back();
        if (window && IsWindow(window))
            DestroyWindow(window);
    }
    if (!t.levels.empty() && t.levels[0].window)
        SetCapture(t.levels[0].window);
}

// Opens a level at a screen point (kept on the screen), or beside the item it comes from.
void Open(Tracker& t, HMENU menu, POINT at, const RECT* beside)
{
    Level level;
    level.menu = menu;
    level.entries = EntriesOf(menu);
    const SIZE size = LayOut(t, level);
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    int x = at.x, y = at.y;
    if (beside) {
        x = beside->right;
        y = beside->top - 2;
        if (x + size.cx > screenW)
            x = beside->left - size.cx;
    } else {
        if (t.flags & TPM_RIGHTALIGN)
            x -= size.cx;
        else if (t.flags & TPM_CENTERALIGN)
            x -= size.cx / 2;
        if (t.flags & TPM_BOTTOMALIGN)
            y -= size.cy;
        else if (t.flags & TPM_VCENTERALIGN)
            y -= size.cy / 2;
        if (x + size.cx > screenW)
            x = screenW - size.cx;
    }
    if (y + size.cy > screenH)
        y = std::max(0, screenH - static_cast<int>(size.cy));
    x = std::max(0, x);
    level.window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kMenuClass, L"", WS_POPUP, x, y,
                                   size.cx, size.cy, t.owner, nullptr, nullptr, nullptr);
    if (!level.window)
        return;
    SetWindowLongPtrW(level.window, GWLP_USERDATA, static_cast<LONG_PTR>(t.levels.size()));
    t.levels.push_back(std::move(level));
    SetWindowPos(t.levels.back().window, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetCapture(t.levels[0].window);
}

// Opens the sub-menu of the hot item of a level (after telling the owner).
void OpenSub(Tracker& t, size_t depth, bool selectFirst)
{
    Level& level = t.levels[depth];
    if (level.hot < 0)
        return;
    const Entry e = level.entries[static_cast<size_t>(level.hot)];
    if (!e.popup || !e.Enabled() || GetMenuItemCount(e.popup) <= 0)
        return;
    CloseFrom(t, depth + 1);
    if (!(t.flags & TPM_NONOTIFY))
        SendMessageW(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(e.popup), MAKELPARAM(level.hot, FALSE));
    if (!g_tracker || t.done)
        return;
    RECT beside = e.rect;
    MapWindowPoints(level.window, nullptr, reinterpret_cast<POINT*>(&beside), 2);
    Open(t, e.popup, POINT{0, 0}, &beside);
    if (selectFirst && t.levels.size() > depth + 1) {
        Level& sub = t.levels[depth + 1];
        for (size_t i = 0; i < sub.entries.size(); ++i)
            if (!sub.entries[i].Separator()) {
                Select(t, depth + 1, static_cast<int>(i));
                break;
            }
    }
}

void Finish(Tracker& t, Outcome outcome, UINT picked = 0)
{
    t.done = true;
    t.outcome = outcome;
    t.picked = picked;
}

// Chooses the item: a command ends the menu, a sub-menu opens.
void Choose(Tracker& t, size_t depth, int index, bool byKey)
{
    const Entry& e = t.levels[depth].entries[static_cast<size_t>(index)];
    if (e.Separator())
        return;
    if (e.popup) {
        Select(t, depth, index);
        OpenSub(t, depth, byKey);
        return;
    }
    if (e.Enabled())
        Finish(t, Outcome::Picked, e.id);
}

// Where a screen point lies: the deepest level and its item (-1 between items).
bool HitTest(Tracker& t, POINT screen, size_t& depth, int& index)
{
    for (size_t d = t.levels.size(); d-- > 0;) {
        RECT r;
        GetWindowRect(t.levels[d].window, &r);
        if (!PtInRect(&r, screen))
            continue;
        depth = d;
        index = -1;
        POINT local = screen;
        ScreenToClient(t.levels[d].window, &local);
        const auto& entries = t.levels[d].entries;
        for (size_t i = 0; i < entries.size(); ++i)
            if (PtInRect(&entries[i].rect, local)) {
                index = static_cast<int>(i);
                break;
            }
        return true;
    }
    return false;
}

int BarItemAt(HWND window, POINT screen);

void Mouse(Tracker& t, const MSG& msg)
{
    POINT screen{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    ClientToScreen(msg.hwnd, &screen);
    size_t depth = 0;
    int index = -1;
    if (msg.message == WM_MOUSEMOVE && screen.x == t.pointer.x && screen.y == t.pointer.y)
        return;
    t.pointer = screen;
    const bool inside = HitTest(t, screen, depth, index);
    const bool down = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
                      msg.message == WM_LBUTTONDBLCLK || msg.message == WM_RBUTTONDBLCLK;
    const bool up = msg.message == WM_LBUTTONUP || (msg.message == WM_RBUTTONUP && (t.flags & TPM_RIGHTBUTTON));
    // Over the bar a pop-up came from: moving along opens the neighbour's, a press on its
    // own item closes it.
    if (!inside && t.barIndex >= 0 && (down || msg.message == WM_MOUSEMOVE)) {
        if (const int k = BarItemAt(t.owner, screen); k >= 0) {
            if (k != t.barIndex) {
                t.gotoIndex = k;
                Finish(t, Outcome::Goto);
            } else if (down) {
                Finish(t, Outcome::Closed);
            }
            return;
        }
    }
    if (msg.message == WM_MOUSEMOVE) {
        if (!inside || index < 0)
            return;
        if (t.levels[depth].hot != index) {
            CloseFrom(t, depth + 1);
            Select(t, depth, index);
            if (t.levels[depth].entries[static_cast<size_t>(index)].popup)
                OpenSub(t, depth, false);
        }
        return;
    }
    if (down) {
        if (!inside) {
            Finish(t, Outcome::Closed); // a press outside closes the menu and goes nowhere
            return;
        }
        t.pressSeen = true;
        if (index >= 0 && t.levels[depth].entries[static_cast<size_t>(index)].popup)
            Choose(t, depth, index, false);
        return;
    }
    if (up && inside && index >= 0) {
        const Entry& e = t.levels[depth].entries[static_cast<size_t>(index)];
        // The button that opened a context menu going up over its first item does not pick it.
        if (!e.popup && (t.pressSeen || msg.message == WM_LBUTTONUP))
            Choose(t, depth, index, false);
    }
}

void Move(Tracker& t, size_t depth, int step)
{
    Level& level = t.levels[depth];
    const int n = static_cast<int>(level.entries.size());
    if (n == 0)
        return;
    int i = level.hot;
    for (int k = 0; k < n; ++k) {
        i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
        if (!level.entries[static_cast<size_t>(i)].Separator()) {
            Select(t, depth, i);
            return;
        }
    }
}

void Key(Tracker& t, const MSG& msg)
{
    const size_t depth = t.levels.size() - 1;
    Level& level = t.levels[depth];
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        switch (msg.wParam) {
        case VK_UP:
            Move(t, depth, -1);
            return;
        case VK_DOWN:
            Move(t, depth, 1);
            return;
        case VK_RIGHT:
            if (level.hot >= 0 && level.entries[static_cast<size_t>(level.hot)].popup)
                OpenSub(t, depth, true);
            else if (t.fromBar)
                Finish(t, Outcome::Next);
            return;
        case VK_LEFT:
            if (depth > 0)
                CloseFrom(t, depth);
            else if (t.fromBar)
                Finish(t, Outcome::Previous);
            return;
        case VK_RETURN:
            if (level.hot >= 0)
                Choose(t, depth, level.hot, true);
            return;
        case VK_ESCAPE:
            if (depth > 0)
                CloseFrom(t, depth);
            else
                Finish(t, Outcome::Closed);
            return;
        case VK_MENU:
        case VK_F10:
            Finish(t, Outcome::Closed);
            return;
        default:
            TranslateMessage(&msg);
            return;
        }
    }
    if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
        // The underlined letter; without one, the first letter of an item.
        const wchar_t c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(msg.wParam)));
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < level.entries.size(); ++i) {
                const Entry& e = level.entries[i];
                if (e.Separator() || e.label.empty())
                    continue;
                const wchar_t mark = pass == 0 ? MnemonicOf(e.label)
                                               : static_cast<wchar_t>(std::towlower(static_cast<wint_t>(e.label[0])));
                if (mark == c) {
                    Select(t, depth, static_cast<int>(i));
                    Choose(t, depth, static_cast<int>(i), true);
                    return;
                }
            }
        // No item has the letter: the owner may know one (WM_MENUCHAR).
        const LRESULT answer = SendMessageW(t.owner, WM_MENUCHAR, MAKEWPARAM(c, MF_POPUP),
                                            reinterpret_cast<LPARAM>(level.menu));
        const int item = LOWORD(answer);
        const bool valid = item < static_cast<int>(level.entries.size()) &&
                           !level.entries[static_cast<size_t>(item)].Separator();
        switch (HIWORD(answer)) {
        case MNC_EXECUTE:
            if (valid) {
                Select(t, depth, item);
                Choose(t, depth, item, true);
            }
            return;
        case MNC_SELECT:
            if (valid)
                Select(t, depth, item);
            return;
        case MNC_CLOSE:
            Finish(t, Outcome::Closed);
            return;
        default:
            MessageBeep(MB_OK);
            return;
        }
    }
}

LRESULT CALLBACK_Menu(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        const auto depth = static_cast<size_t>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (g_tracker && depth < g_tracker->levels.size() && g_tracker->levels[depth].window == hwnd)
            PaintLevel(*g_tracker, g_tracker->levels[depth], dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the mouse away: the menu closes.
        if (g_tracker && !g_tracker->done && lParam) {
            bool ours = false;
            for (const Level& l : g_tracker->levels)
                ours = ours || l.window == reinterpret_cast<HWND>(lParam);
            if (!ours)
                Finish(*g_tracker, Outcome::Closed);
        }
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

bool IsMouse(UINT message)
{
    return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
}

bool IsKey(UINT message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR || message == WM_SYSKEYDOWN ||
           message == WM_SYSKEYUP || message == WM_SYSCHAR;
}

// Tracks one menu until it closes: the modal loop of the menu. A pop-up of the bar names
// its item (`barIndex`); the keys open it with its first entry highlighted.
Outcome Track(HMENU menu, UINT flags, POINT at, HWND owner, bool fromBar, UINT& picked, int barIndex = -1,
              bool selectFirst = true, int* gotoIndex = nullptr)
{
    picked = 0;
    if (g_tracker)
        return Outcome::Closed; // one menu at a time
    Tracker t;
    t.owner = owner;
    t.flags = flags;
    t.font = MenuFont();
    t.fromBar = fromBar;
    t.barIndex = barIndex;
    GetCursorPos(&t.pointer);
    g_tracker = &t;
    SendMessageW(owner, WM_ENTERMENULOOP, FALSE, 0);
    Open(t, menu, at, nullptr);
    if (fromBar && selectFirst)
        Move(t, 0, 1);
    while (!t.done && !t.levels.empty() && IsWindow(owner)) {
        MSG msg;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got < 0)
            break;
        if (IsKey(msg.message)) {
            Key(t, msg);
            continue;
        }
        if (IsMouse(msg.message) && msg.message != WM_MOUSEWHEEL) {
            Mouse(t, msg);
            continue;
        }
        DispatchMessageW(&msg);
    }
    CloseFrom(t, 0);
    if (GetCapture() && !IsWindow(GetCapture()))
        ReleaseCapture();
    g_tracker = nullptr;
    DeleteObject(t.font);
    if (IsWindow(owner)) {
        SendMessageW(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        SendMessageW(owner, WM_EXITMENULOOP, FALSE, 0);
    }
    picked = t.picked;
    if (gotoIndex)
        *gotoIndex = t.gotoIndex;
    return t.outcome;
}

bool AskOnScreen(hvn::win::Prompt& prompt)
{
    auto menu = static_cast<HMENU>(prompt.subject);
    if (!IsMenu(menu) || !IsWindow(prompt.owner))
        return false;
    UINT picked = 0;
    Track(menu, prompt.flags, prompt.at, prompt.owner, false, picked);
    prompt.answer = static_cast<int>(picked);
    return true;
}

const bool g_registered = [] {
    RegisterControlClass(kMenuClass, CALLBACK_Menu, CS_GLOBALCLASS | CS_SAVEBITS | CS_DBLCLKS);
    hvn::win::SetScreenAsker(L"Menu", &AskOnScreen);
    return true;
}();


// The bar's items side by side in the strip above the client area, each as wide as its
// caption and a margin on both sides (screen coordinates).
std::vector<RECT> BarItemRects(HWND window, HMENU bar)
{
    std::vector<RECT> rects;
    RECT client{};
    if (!GetClientRect(window, &client))
        return rects;
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const int height = GetSystemMetrics(SM_CYMENU);
    HFONT font = MenuFont();
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    int x = origin.x;
    const int n = GetMenuItemCount(bar);
    for (int i = 0; i < n; ++i) {
        wchar_t text[256] = {0};
        GetMenuStringW(bar, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        std::wstring label(text);
        label.erase(std::remove(label.begin(), label.end(), L'&'), label.end());
        const int width = TextWidth(dc, label) + 2 * kBarItemMargin;
        rects.push_back(RECT{x, origin.y - height, x + width, origin.y});
        x += width;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return rects;
}

int BarItemAt(HWND window, POINT screen)
{
    HMENU bar = GetMenu(window);
    if (!bar)
        return -1;
    const std::vector<RECT> rects = BarItemRects(window, bar);
    for (size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], screen))
            return static_cast<int>(i);
    return -1;
}

// The bar item drawn highlighted in each window (the one whose pop-up is open).
std::mutex g_barLock;
std::map<HWND, int> g_barHot;

void SetBarHot(HWND window, int index)
{
    {
        std::lock_guard<std::mutex> lock(g_barLock);
        if (index < 0)
            g_barHot.erase(window);
        else
            g_barHot[window] = index;
    }
    DrawMenuBar(window);
}

int BarHot(HWND window)
{
    std::lock_guard<std::mutex> lock(g_barLock);
    for (auto it = g_barHot.begin(); it != g_barHot.end();)
        it = IsWindow(it->first) ? std::next(it) : g_barHot.erase(it);
    auto it = g_barHot.find(window);
    return it == g_barHot.end() ? -1 : it->second;
}

} // namespace

BOOL GetMenuItemRect(HWND window, HMENU menu, UINT item, LPRECT rect)
{
    if (!rect || !menu)
        return FALSE;
    // An open pop-up's entry, in screen coordinates; the window does not matter then.
    if (g_tracker)
        for (const Level& level : g_tracker->levels) {
            if (level.menu != menu || !level.window)
                continue;
            if (item >= level.entries.size())
                return FALSE;
            RECT r = level.entries[item].rect;
            POINT origin{0, 0};
            ClientToScreen(level.window, &origin);
            OffsetRect(&r, origin.x, origin.y);
            *rect = r;
            return TRUE;
        }
    if (!IsWindow(window) || GetMenu(window) != menu)
        return FALSE;
    const std::vector<RECT> rects = BarItemRects(window, menu);
    if (item >= rects.size())
        return FALSE;
    *rect = rects[item];
    return TRUE;
}

namespace hvn::win::detail {

void WorkMenuBar(HWND window, int index, bool byKeys);

// The menu bar worked from the keyboard (Alt, F10, Alt and a letter): its pop-ups open one
// after the other under their items, the arrows stepping through them. A letter that no
// caption marks goes to the window (WM_MENUCHAR). True when a person tracked it.
bool TrackMenuBarByKeys(HWND window, wchar_t letter)
{
    HMENU bar = GetMenu(window);
    if (!bar || !hvn::win::PeopleAnswer() || g_tracker)
        return false;
    const int n = GetMenuItemCount(bar);
    if (n <= 0)
        return false;
    int index = 0;
    if (letter) {
        index = -1;
        const wchar_t wanted = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(letter)));
        for (int i = 0; i < n && index < 0; ++i) {
            wchar_t text[256] = {0};
            GetMenuStringW(bar, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
            if (MnemonicOf(text) == wanted)
                index = i;
        }
        if (index < 0) {
            const LRESULT answer =
                SendMessageW(window, WM_MENUCHAR, MAKEWPARAM(wanted, 0), reinterpret_cast<LPARAM>(bar));
            const WORD how = HIWORD(answer);
            if ((how != MNC_EXECUTE && how != MNC_SELECT) || LOWORD(answer) >= n) {
                if (how != MNC_CLOSE)
                    MessageBeep(MB_OK);
                return true;
            }
            index = LOWORD(answer);
        }
    }
    WorkMenuBar(window, index, true);
    return true;
}

// The bar's pop-ups one after the other from the item `index`: the keys step through
// them, the pointer moves along the bar. Each item shows highlighted while it is open.
void WorkMenuBar(HWND window, int index, bool byKeys)
{
    HMENU bar = GetMenu(window);
    const int n = bar ? GetMenuItemCount(bar) : 0;
    if (n <= 0 || index < 0 || index >= n)
        return;
    SendMessageW(window, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    bool selectFirst = byKeys;
    while (IsWindow(window) && GetMenu(window) == bar) {
        RECT item{};
        POINT at{0, 0};
        if (GetMenuItemRect(window, bar, static_cast<UINT>(index), &item))
            at = POINT{item.left, item.bottom};
        else
            ClientToScreen(window, &at);
        HMENU popup = GetSubMenu(bar, index);
        if (!popup) {
            // A command on the bar itself.
            const UINT id = GetMenuItemID(bar, index);
            if (id != static_cast<UINT>(-1) && !(GetMenuState(bar, static_cast<UINT>(index), MF_BYPOSITION) & MF_GRAYED))
                PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
            return;
        }
        SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(index, FALSE));
        UINT picked = 0;
        int moveTo = -1;
        SetBarHot(window, index);
        const Outcome outcome =
            Track(popup, TPM_LEFTALIGN | TPM_TOPALIGN, at, window, true, picked, index, selectFirst, &moveTo);
        if (IsWindow(window)) {
            SetBarHot(window, -1);
            SendMessageW(window, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
        }
        if (outcome == Outcome::Picked) {
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(picked, 0), 0);
            return;
        }
        if (outcome == Outcome::Closed)
            return;
        if (outcome == Outcome::Goto) {
            if (moveTo < 0 || moveTo >= n)
                return;
            index = moveTo;
            selectFirst = false;
            continue;
        }
        index = (index + (outcome == Outcome::Next ? 1 : n - 1)) % n;
        selectFirst = true;
    }
}

// A press on the bar: the pop-up of the item under it.
bool TrackMenuBarByMouse(HWND window, POINT screen)
{
    if (!GetMenu(window) || !hvn::win::PeopleAnswer() || g_tracker)
        return false;
    const int index = BarItemAt(window, screen);
    if (index < 0)
        return false;
    WorkMenuBar(window, index, false);
    return true;
}

int MenuBarHeight(HWND top)
{
    if (!IsWindow(top) || (GetWindowLongW(top, GWL_STYLE) & (WS_CHILD | WS_MINIMIZE)) || !GetMenu(top))
        return 0;
    return GetSystemMetrics(SM_CYMENU);
}

// The strip in the menu colours, each item's caption with its mnemonic underlined, the
// open item highlighted and greyed items grey; as 32-bit pixels (blue, green, red, unused).
bool PaintMenuBar(HWND top, uint8_t* base, size_t stride, int width, int height)
{
    HMENU bar = GetMenu(top);
    if (!bar || width <= 0 || height <= 0 || !base)
        return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!bitmap || !bits) {
        if (bitmap)
            DeleteObject(bitmap);
        if (dc)
            DeleteDC(dc);
        return false;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HFONT font = MenuFont();
    HGDIOBJ oldFont = SelectObject(dc, font);
    FillSolid(dc, RECT{0, 0, width, height}, GetSysColor(COLOR_MENUBAR));
    const std::vector<RECT> rects = BarItemRects(top, bar);
    POINT origin{0, 0};
    ClientToScreen(top, &origin);
    const int hot = BarHot(top);
    for (size_t i = 0; i < rects.size(); ++i) {
        RECT r = rects[i];
        OffsetRect(&r, -origin.x, -(origin.y - height));
        wchar_t text[256] = {0};
        GetMenuStringW(bar, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        const bool enabled = !(GetMenuState(bar, static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
        COLORREF ink = GetSysColor(COLOR_MENUTEXT);
        if (static_cast<int>(i) == hot) {
            FillSolid(dc, r, GetSysColor(COLOR_MENUHILIGHT));
            ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
        DrawLabel(dc, text, r, DT_SINGLELINE | DT_VCENTER | DT_CENTER, enabled, ink);
    }
    const auto* from = static_cast<const uint8_t*>(bits);
    for (int y = 0; y < height; ++y)
        std::memcpy(base + size_t(y) * stride, from + size_t(y) * size_t(width) * 4, size_t(width) * 4);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return true;
}


std::vector<OpenMenuEntry> OpenMenuEntries()
{
    std::vector<OpenMenuEntry> out;
    if (!g_tracker)
        return out;
    for (size_t d = 0; d < g_tracker->levels.size(); ++d) {
        const Level& level = g_tracker->levels[d];
        if (!IsWindow(level.window))
            continue;
        POINT origin{0, 0};
        ClientToScreen(level.window, &origin);
        for (size_t i = 0; i < level.entries.size(); ++i) {
            const Entry& e = level.entries[i];
            OpenMenuEntry o;
            o.level = static_cast<int>(d);
            o.index = static_cast<int>(i);
            o.id = e.popup ? 0 : e.id;
            o.label = e.label;
            o.keys = e.keys;
            o.screen = e.rect;
            OffsetRect(&o.screen, origin.x, origin.y);
            o.separator = e.Separator();
            o.grayed = !e.Enabled();
            o.checked = (e.state & MF_CHECKED) != 0;
            o.hot = static_cast<int>(i) == level.hot;
            o.popup = e.popup != nullptr;
            out.push_back(std::move(o));
        }
    }
    return out;
}

} // namespace hvn::win::detail
