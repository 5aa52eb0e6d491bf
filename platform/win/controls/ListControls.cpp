// The list box and the combo box: one item list model serves both.
#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/win/controls/ControlPaint.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/controls/ControlSupport.h"
#include "platform/win/window/Input.h"

using namespace hvn::win::detail;

namespace {

// Answers the window messages of list boxes and combo boxes and paints both. The message handlers
// change an ItemList, while painting and hit testing walk the same list downwards from its `top`.
// A combo's dropped list is a separate pop-up window without items of its own: it finds the combo
// through its user data and works on the combo's list. Drop opens and closes that pop-up, and a
// user's choice in a combo goes through UserPick, so that selection, shown text and notification
// stay in step. Notifications run the parent's code in the middle of a handler, which is why state
// is set before they are sent.
struct ListItem {
    std::wstring text;
    // In a list without strings this holds the value passed in place of the text when the item was
    // added; the set-item-data messages replace it.
    ULONG_PTR data = 0;
    // Used by list boxes only. A combo leaves it false and goes by ItemList::current alone.
    bool selected = false;
    // Zero means not set, and HeightOf then falls back to the height of the whole list.
    UINT height = 0;
};

// The items, the selection and the owner-draw rules shared by both controls.
struct ItemList {
    std::vector<ListItem> items;
    int current = -1; // the caret / the single selection
    // Index of the first item shown; rows above it have no place on the screen.
    int top = 0;
    // Height shared by the items without one of their own. Zero means not set and stands for
    // LineHeight().
    UINT itemHeight = 0;
    bool sorted = false;
    // False only for owner-drawn lists whose style does not ask for strings. Their items then
    // carry a bare value, and `text` stays empty.
    bool hasStrings = true;
    bool ownerDrawFixed = false;
    bool ownerDrawVariable = false;

    int Count() const { return static_cast<int>(items.size()); }
    // Takes a signed, pointer-wide index so that -1 and other out-of-range message arguments can
    // be tested before they are narrowed or used as a subscript.
    bool Valid(intptr_t i) const { return i >= 0 && i < static_cast<intptr_t>(items.size()); }

    // Where a new item goes: sorted lists keep their order (no letter case).
    // `compare` orders items of a sorted list without strings (below zero: the first goes
    // first); without one they are appended.
    int Insert(intptr_t at, const wchar_t* text, ULONG_PTR data,
               const std::function<int(ULONG_PTR, ULONG_PTR, int)>& compare = nullptr)
    {
        // The `text` argument has two meanings: a string to copy (null becomes an empty one), or,
        // in a list without strings, the item's value itself, which must not be read as a pointer.
        ListItem item;
        if (hasStrings)
            item.text = text ? text : L"";
        else
            item.data = reinterpret_cast<ULONG_PTR>(text);
        (void)data;
        size_t pos = items.size();
        if (sorted && hasStrings) {
            // upper_bound puts an equal text after those already there, so equals keep the order
            // they were added in. With "apple", "Banana", "cherry" a new "banana" gets position 2.
            // The requested `at` plays no part here.
            pos = static_cast<size_t>(std::upper_bound(items.begin(), items.end(), item.text,
                                                       [](const std::wstring& t, const ListItem& e) {
                                                           return CompareNoCase(t, e.text) < 0;
                                                       }) -
                                      items.begin());
        } else if (sorted && compare && at < 0) {
            // The comparison may run the parent's code in the middle of the search, so the item
            // list must not change until it returns: iterators into it are in use.
            pos = static_cast<size_t>(std::upper_bound(items.begin(), items.end(), item.data,
                                                       [&](ULONG_PTR d, const ListItem& e) {
                                                           // The position inside the vector is the existing
                                                           // item's index. It is right because the new item has
                                                           // not been inserted yet.
                                                           return compare(d, e.data, int(&e - items.data())) < 0;
                                                       }) -
                                      items.begin());
        } else if (at >= 0 && static_cast<size_t>(at) <= items.size()) {
            // `at` equal to the size is allowed and appends. Anything larger is refused with -1
            // before the list is touched, and a negative `at` leaves the default, the end.
            pos = static_cast<size_t>(at);
        } else if (at >= 0) {
            return -1;
        }
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(pos), std::move(item));
        // Keeps `current` on the same item when one goes in at or before it: with current 2, an
        // insert at 2 makes it 3 and an insert at 3 leaves it. A current of -1 stays, as `pos` is
        // never negative.
        if (current >= static_cast<int>(pos))
            ++current;
        return static_cast<int>(pos);
    }

    // Returns how many items are left, so 0 is a success (the last one went) and only -1 is a
    // failure. Deleting the current item leaves no current one; deleting an earlier one moves
    // `current` down, from 4 to 3 when item 1 goes.
    int Delete(intptr_t i)
    {
        if (!Valid(i))
            return -1;
        items.erase(items.begin() + i);
        if (current == static_cast<int>(i))
            current = -1;
        else if (current > static_cast<int>(i))
            --current;
        return Count();
    }

    // Searches round the whole list, beginning after `after` and ending with that item itself.
    // With 5 items and `after` 2 the order is 3, 4, 0, 1, 2. An invalid `after`, such as -1,
    // begins at item 0. Letter case is ignored, and unless `exact` is set a matching beginning is
    // enough.
    int Find(intptr_t after, const std::wstring& text, bool exact) const
    {
        const int n = Count();
        if (n == 0)
            return -1;
        const int start = Valid(after) ? static_cast<int>(after) + 1 : 0;
        for (int k = 0; k < n; ++k) {
            const int i = (start + k) % n;
            const std::wstring& t = items[static_cast<size_t>(i)].text;
            if (exact ? EqualsNoCase(t, text) : StartsWithNoCase(t, text))
                return i;
        }
        return -1;
    }

    // Copies the text with its terminating zero and returns the length without it. No buffer size
    // is passed, so the caller must have room for TextLength() + 1 characters. A null buffer only
    // asks for the length.
    LRESULT GetText(intptr_t i, wchar_t* buffer) const
    {
        if (!Valid(i))
            return -1;
        const ListItem& item = items[static_cast<size_t>(i)];
        if (!hasStrings) {
            // Without strings the caller gets the raw value instead, with no terminator. The
            // returned length is that value's size counted in characters: 4 where a pointer has 8
            // bytes and wchar_t has 2.
            if (buffer)
                std::memcpy(buffer, &item.data, sizeof item.data);
            return sizeof(ULONG_PTR) / sizeof(wchar_t);
        }
        if (buffer) {
            std::copy(item.text.begin(), item.text.end(), buffer);
            buffer[item.text.size()] = 0;
        }
        return static_cast<LRESULT>(item.text.size());
    }

    LRESULT TextLength(intptr_t i) const
    {
        if (!Valid(i))
            return -1;
        // Must agree with what GetText writes, since callers size their buffer from it.
        return hasStrings ? static_cast<LRESULT>(items[static_cast<size_t>(i)].text.size())
                          : static_cast<LRESULT>(sizeof(ULONG_PTR) / sizeof(wchar_t));
    }
};

// Asks the parent for the height of fixed items (once) or of one variable item.
void Measure(HWND control, UINT type, ItemList& list, int index)
{
    HWND parent = GetParent(control);
    if (!parent)
        return;
    // The height starts out as one text line, so a parent that does not answer the message still
    // leaves a usable value. An index of -1 is sent as item 0.
    MEASUREITEMSTRUCT mis{type, static_cast<UINT>(GetDlgCtrlID(control)), static_cast<UINT>(std::max(index, 0)), 0,
                          static_cast<UINT>(LineHeight()), 0};
    if (index >= 0 && list.Valid(index))
        mis.itemData = list.items[static_cast<size_t>(index)].data;
    SendMessageW(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    // The index is tested again because the parent's code ran during the send and may have changed
    // the list. With index -1 the answer becomes the height of the whole list.
    if (index >= 0 && list.Valid(index))
        list.items[static_cast<size_t>(index)].height = mis.itemHeight;
    else
        list.itemHeight = mis.itemHeight;
}

// The height that layout, painting and hit testing all use: the item's own in a variable list,
// else the list's, else one text line. A stored zero counts as not set at both steps.
UINT HeightOf(const ItemList& list, int i)
{
    if (list.ownerDrawVariable && list.Valid(i) && list.items[static_cast<size_t>(i)].height)
        return list.items[static_cast<size_t>(i)].height;
    return list.itemHeight ? list.itemHeight : static_cast<UINT>(LineHeight());
}

// Adds up the heights from `top` to `i`, so it follows variable rows as well. With top 3 and rows
// of 16, item 5 spans 32 to 48. The result is in coordinates that begin at the first row, and
// callers with a frame or a field above the list shift their drawing to match.
RECT ItemRect(HWND hwnd, const ItemList& list, int i)
{
    RECT client;
    GetClientRect(hwnd, &client);
    int y = 0;
    for (int k = list.top; k < i; ++k)
        y += static_cast<int>(HeightOf(list, k));
    return RECT{0, y, client.right, y + static_cast<int>(HeightOf(list, i))};
}

// The reverse of ItemRect, looking at the height only: a point over the scroll bar still hits the
// row beside it, so callers must deal with the bar first. Gives -1 below the last item.
int ItemAt(HWND hwnd, const ItemList& list, POINT pt)
{
    int y = 0;
    for (int k = list.top; k < list.Count(); ++k) {
        const int h = static_cast<int>(HeightOf(list, k));
        if (pt.y >= y && pt.y < y + h)
            return k;
        y += h;
    }
    (void)hwnd;
    return -1;
}

// Has the visible rows of an owner-drawn list drawn one by one and does nothing for other lists.
// The current item is reported as selected even if its own flag is not set.
void PaintItems(HWND hwnd, const ItemList& list, UINT type, HDC dc, bool focused)
{
    if (!list.ownerDrawFixed && !list.ownerDrawVariable)
        return;
    RECT client;
    GetClientRect(hwnd, &client);
    for (int i = list.top; i < list.Count(); ++i) {
        const RECT r = ItemRect(hwnd, list, i);
        // The first row that starts below the window ends the loop; a row that is only partly
        // visible is still drawn.
        if (r.top >= client.bottom)
            break;
        const ListItem& item = list.items[static_cast<size_t>(i)];
        const UINT state = (item.selected || i == list.current ? ODS_SELECTED : 0) |
                           (focused && i == list.current ? ODS_FOCUS : 0);
        DrawOwnerItem(hwnd, type, static_cast<UINT>(i), ODA_DRAWENTIRE, state, dc, r, item.data);
    }
}

// ---------------------------------------------------------------- list box

struct ListBoxData : ControlBase {
    ItemList list;
    // The fixed end of a Shift range in an extended-selection list: the item last clicked without
    // Shift. It is -1 until there has been such a click.
    int anchor = -1;
    // Its `grab` is set to -1 when a drag ends through loss of the capture.
    InnerScrollBar bar;
    int horizontalExtent = 0; // how far the list scrolls sideways, in pixels
};

// How many whole items of the first height fit the list's height.
int RowsShown(HWND hwnd, const ItemList& list)
{
    RECT client;
    GetClientRect(hwnd, &client);
    // A row cut off at the bottom does not count: 100 pixels with rows of 16 give 6. The result is
    // at least 1, even in a window with no height, so paging and scrolling limits can rely on it.
    return std::max(1, static_cast<int>(client.bottom / std::max<UINT>(1, HeightOf(list, list.top))));
}

// The list's scroll bar shows when the style asks for one and the items do not all fit.
bool BarShown(HWND hwnd, const ItemList& list)
{
    return (GetWindowLongW(hwnd, GWL_STYLE) & WS_VSCROLL) && list.Count() > RowsShown(hwnd, list);
}

ScrollState ListScroll(HWND hwnd, const ItemList& list)
{
    // Passes the bar the first and last index, the page size and the position. An empty list gives
    // 0 as its last index instead of -1.
    return ScrollState{0, std::max(0, list.Count() - 1), RowsShown(hwnd, list), list.top};
}

// Scrolls so the first item shown is `top` (kept in range); whether it moved.
bool ScrollListTo(HWND hwnd, ItemList& list, int top)
{
    // The last allowed top is the one that puts the last item in the last whole row: 20 items with
    // 6 rows stop at 14. When everything fits, the limit is 0.
    top = std::clamp(top, 0, std::max(0, list.Count() - RowsShown(hwnd, list)));
    if (top == list.top)
        return false;
    list.top = top;
    InvalidateRect(hwnd, nullptr, TRUE);
    return true;
}

// Scrolls by the least needed to bring item `i` into view and leaves the position alone if it is
// visible. With 6 rows and top 0, item 8 moves the top to 3, so rows 3 to 8 show. `hwnd` is the
// window that shows the rows, which for a combo is its pop-up.
void EnsureShown(HWND hwnd, ItemList& list, int i)
{
    if (!list.Valid(i))
        return;
    const int rows = RowsShown(hwnd, list);
    if (i < list.top)
        ScrollListTo(hwnd, list, i);
    else if (i >= list.top + rows)
        ScrollListTo(hwnd, list, i - rows + 1);
}

// The items of a list box or a combo box's list in the flat look: the selection in the
// highlight colours, the caret outlined while the control has the focus.
void PaintListItems(HWND hwnd, const ItemList& list, HDC dc, const RECT& area, bool focused, bool enabled,
                    COLORREF ink, int hot = -1)
{
    for (int i = list.top; i < list.Count(); ++i) {
        // ItemRect spans the whole window, so the sides are replaced by those of `area` to keep
        // the rows clear of the frame and the scroll bar.
        RECT r = ItemRect(hwnd, list, i);
        r.left = area.left;
        r.right = area.right;
        if (r.top >= area.bottom)
            break;
        const ListItem& item = list.items[static_cast<size_t>(i)];
        // Combos pass the item to light as `hot`, because their items never have `selected` set;
        // list boxes leave it at -1 and go by the flags.
        const bool selected = item.selected || i == hot;
        if (selected)
            FillSolid(dc, r, GetSysColor(COLOR_HIGHLIGHT));
        RECT text{r.left + 2, r.top, r.right - 2, r.bottom};
        DrawLabel(dc, item.text, text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_EXPANDTABS, enabled,
                  selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ink);
        if (focused && i == list.current)
            DrawFocus(dc, r);
    }
}

void PaintListBox(HWND hwnd, ListBoxData& d, HDC dc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    ControlColours colours(hwnd, dc, WM_CTLCOLORLISTBOX, d.font);
    // The background is filled first because PaintListItems fills only the selected rows.
    FillRect(dc, &client, colours.Brush());
    const bool bar = BarShown(hwnd, d.list);
    RECT area = client;
    if (bar)
        area.right = d.bar.Rect(client).left;
    const bool focused = GetFocus() == hwnd, enabled = IsWindowEnabled(hwnd) != FALSE;
    if (d.list.ownerDrawFixed || d.list.ownerDrawVariable)
        PaintItems(hwnd, d.list, ODT_LISTBOX, dc, focused);
    else
        PaintListItems(hwnd, d.list, dc, area, focused, enabled, colours.Text());
    // Drawn after the items, since owner-drawn rows are given the full window width and would
    // otherwise cover the bar.
    if (bar)
        DrawScrollBar(dc, d.bar.Rect(client), true, ListScroll(hwnd, d.list), enabled);
}

// True for both styles that allow several selected items. Messages meant for a single selection
// are refused when it is, and those for several when it is not.
bool MultiSelect(HWND hwnd)
{
    return (GetWindowLongW(hwnd, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

// Makes `i` both the one selected item and the current one. Passing -1 clears the whole selection.
void SelectOnly(ItemList& list, int i)
{
    for (ListItem& item : list.items)
        item.selected = false;
    if (list.Valid(i))
        list.items[static_cast<size_t>(i)].selected = true;
    list.current = i;
}

// A case that returns has answered the message completely; what reaches the end goes to
// DefWindowProcW. The model reports failure as -1, the value of LB_ERR, so its results can often
// be returned unchanged.
LRESULT ListBoxProc(HWND hwnd, ListBoxData& d, UINT message, WPARAM wParam, LPARAM lParam)
{
    ItemList& list = d.list;
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    const bool multi = MultiSelect(hwnd);
    // Goes through int because callers often pass -1 as a 32-bit value: 0xFFFFFFFF in a 64-bit
    // wParam must become -1 again and not a large index.
    const auto index = static_cast<intptr_t>(static_cast<int>(wParam));
    switch (message) {
    case WM_CREATE:
        // Sorting, owner drawing and strings are fixed here for the life of the control. The other
        // style bits are read again at each message, so a later change affects only those.
        list.sorted = (style & LBS_SORT) != 0;
        list.ownerDrawFixed = (style & LBS_OWNERDRAWFIXED) != 0;
        list.ownerDrawVariable = (style & LBS_OWNERDRAWVARIABLE) != 0;
        list.hasStrings = !(list.ownerDrawFixed || list.ownerDrawVariable) || (style & LBS_HASSTRINGS);
        // Fixed rows get their height once, at creation. Variable rows are measured one at a time
        // as they are added.
        if (list.ownerDrawFixed)
            Measure(hwnd, ODT_LISTBOX, list, -1);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        std::function<int(ULONG_PTR, ULONG_PTR, int)> compare;
        // Only an added item in a sorted list without strings needs the parent to compare values.
        // An insert at a given index leaves `compare` empty, and the item goes where it was asked
        // to.
        if (message == LB_ADDSTRING && list.sorted && !list.hasStrings)
            compare = [hwnd](ULONG_PTR a, ULONG_PTR b, int existing) {
                HWND parent = GetParent(hwnd);
                // With no parent to ask, the new item counts as greater than each one it is held
                // against, so it goes to the end.
                if (!parent)
                    return 1;
                // The new item has no index yet; the one it is held against has its own.
                COMPAREITEMSTRUCT c{ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(hwnd)), hwnd, UINT(-1), a,
                                    static_cast<UINT>(existing), b, 0};
                return static_cast<int>(SendMessageW(parent, WM_COMPAREITEM, c.CtlID, reinterpret_cast<LPARAM>(&c)));
            };
        // LB_INSERTSTRING with index -1 means the end, so it becomes the item count; LB_ADDSTRING
        // passes -1 on and leaves the place to Insert.
        const int at = list.Insert(message == LB_ADDSTRING ? -1 : (index < 0 ? list.Count() : index),
                                   reinterpret_cast<const wchar_t*>(lParam), 0, compare);
        if (at >= 0 && list.ownerDrawVariable)
            Measure(hwnd, ODT_LISTBOX, list, at);
        InvalidateRect(hwnd, nullptr, TRUE);
        return at < 0 ? LB_ERR : at;
    }
    case LB_DELETESTRING: {
        if (list.Valid(index) && !list.hasStrings)
            if (HWND parent = GetParent(hwnd)) {
                // The parent must hear of the deletion while the item is still in the list,
                // because the message carries the value it may have to release.
                DELETEITEMSTRUCT del{ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(hwnd)), static_cast<UINT>(index), hwnd,
                      list.items[static_cast<size_t>(index)].data};
                SendMessageW(parent, WM_DELETEITEM, del.CtlID, reinterpret_cast<LPARAM>(&del));
            }
        const int left = list.Delete(index);
        InvalidateRect(hwnd, nullptr, TRUE);
        return left < 0 ? LB_ERR : left;
    }
    case LB_RESETCONTENT:
        list.items.clear();
        list.current = -1;
        list.top = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case LB_GETCOUNT:
        return list.Count();
    case LB_GETTEXT:
        return list.GetText(index, reinterpret_cast<wchar_t*>(lParam));
    case LB_GETTEXTLEN:
        return list.TextLength(index);
    case LB_GETITEMDATA:
        return list.Valid(index) ? static_cast<LRESULT>(list.items[static_cast<size_t>(index)].data) : LB_ERR;
    case LB_SETITEMDATA:
        if (!list.Valid(index))
            return LB_ERR;
        list.items[static_cast<size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
        return 0;
    case LB_SETCURSEL:
        if (multi)
            return LB_ERR;
        // An invalid index, including the usual -1, clears the selection and still returns LB_ERR.
        SelectOnly(list, list.Valid(index) ? static_cast<int>(index) : -1);
        InvalidateRect(hwnd, nullptr, TRUE);
        return list.Valid(index) ? index : LB_ERR;
    case LB_GETCURSEL:
        if (multi)
            return list.current;
        // The current item may be only the caret, set by LB_SETCARETINDEX, so it counts as the
        // selection only when its flag is set as well.
        return list.Valid(list.current) && list.items[static_cast<size_t>(list.current)].selected ? list.current : LB_ERR;
    case LB_SETSEL: {
        if (!multi)
            return LB_ERR;
        // Here the index comes in lParam and the new state in wParam, the reverse of most list
        // messages. An index of -1 addresses all items.
        const auto which = static_cast<intptr_t>(static_cast<int>(lParam));
        if (which == -1) {
            for (ListItem& item : list.items)
                item.selected = wParam != 0;
        } else if (list.Valid(which)) {
            list.items[static_cast<size_t>(which)].selected = wParam != 0;
        } else {
            return LB_ERR;
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case LB_GETSEL:
        return list.Valid(index) ? (list.items[static_cast<size_t>(index)].selected ? 1 : 0) : LB_ERR;
    case LB_GETSELCOUNT:
        if (!multi)
            return LB_ERR;
        return std::count_if(list.items.begin(), list.items.end(), [](const ListItem& i) { return i.selected; });
    case LB_GETSELITEMS: {
        if (!multi)
            return LB_ERR;
        auto* out = reinterpret_cast<int*>(lParam);
        int n = 0;
        // Writes the selected indices in rising order and stops at the capacity given in wParam.
        // With a null buffer it only counts, up to the same limit.
        for (int i = 0; i < list.Count() && n < static_cast<int>(wParam); ++i)
            if (list.items[static_cast<size_t>(i)].selected) {
                if (out)
                    out[n] = i;
                ++n;
            }
        return n;
    }
    case LB_SELITEMRANGE: {
        // Both ends travel in one lParam, 16 bits each, and both are included. A last index beyond
        // the list is cut off, and one below the first changes nothing.
        const int first = LOWORD(lParam), last = HIWORD(lParam);
        for (int i = std::max(0, first); i <= last && i < list.Count(); ++i)
            list.items[static_cast<size_t>(i)].selected = wParam != 0;
        return 0;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return list.Find(index, lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"", message == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        if (multi)
            return LB_ERR;
        // Matches the beginning of the text, from the item after `index` and round to it. If
        // nothing matches, the selection stays as it was.
        const int found = list.Find(index, lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"", false);
        if (found >= 0)
            SelectOnly(list, found);
        return found;
    }
    case LB_SETHORIZONTALEXTENT:
        d.horizontalExtent = static_cast<int>(wParam);
        return 0;
    case LB_GETHORIZONTALEXTENT:
        return d.horizontalExtent;
    case LB_GETTOPINDEX:
        return list.top;
    case LB_SETTOPINDEX:
        // Index 0 is accepted for an empty list too, so a caller that resets the view need not
        // check the count.
        if (!list.Valid(index) && !(index == 0 && list.Count() == 0))
            return LB_ERR;
        // Scrolls no further than where the last item fills the last row, so a log that puts
        // its newest line on top still shows the lines before it.
        ScrollListTo(hwnd, list, static_cast<int>(index));
        return 0;
    case LB_SETCARETINDEX:
        if (!list.Valid(index))
            return LB_ERR;
        list.current = static_cast<int>(index);
        return 0;
    case LB_GETCARETINDEX:
        return list.current;
    case LB_GETITEMRECT: {
        if (!list.Valid(index) && !(index == 0 && list.Count() == 0))
            return LB_ERR;
        if (auto* r = reinterpret_cast<RECT*>(lParam))
            *r = ItemRect(hwnd, list, static_cast<int>(index));
        return 0;
    }
    case LB_SETITEMHEIGHT:
        // Only a variable list has heights per item; otherwise the value applies to the whole
        // list, whatever the index.
        if (list.ownerDrawVariable && list.Valid(index))
            list.items[static_cast<size_t>(index)].height = LOWORD(lParam);
        else
            list.itemHeight = LOWORD(lParam);
        return 0;
    case LB_GETITEMHEIGHT:
        return HeightOf(list, static_cast<int>(index));
    case LB_ITEMFROMPOINT: {
        const int i = ItemAt(hwnd, list, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // A miss is marked by 1 in the high word with the item count in the low one: 5 items give
        // 0x10005.
        return i >= 0 ? i : MAKELRESULT(list.Count(), 1);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(hwnd);
        // The bar gets the press first. ItemAt ignores the horizontal position and would otherwise
        // take a click on the bar for one on the row next to it.
        if (BarShown(hwnd, list)) {
            RECT client;
            GetClientRect(hwnd, &client);
            if (d.bar.Press(hwnd, client, ListScroll(hwnd, list), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)},
                            [&](int top) { ScrollListTo(hwnd, list, top); }))
                return 0;
        }
        const int i = ItemAt(hwnd, list, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (i < 0 || (style & LBS_NOSEL))
            return 0;
        if (message == WM_LBUTTONDOWN) {
            // LBS_MULTIPLESEL toggles the clicked item and leaves the others alone. In an extended
            // list Ctrl does the same and also moves the anchor.
            if (style & LBS_MULTIPLESEL) {
                list.items[static_cast<size_t>(i)].selected = !list.items[static_cast<size_t>(i)].selected;
                list.current = i;
            } else if ((style & LBS_EXTENDEDSEL) && (wParam & MK_CONTROL)) {
                list.items[static_cast<size_t>(i)].selected = !list.items[static_cast<size_t>(i)].selected;
                list.current = i;
                d.anchor = i;
            } else if ((style & LBS_EXTENDEDSEL) && (wParam & MK_SHIFT) && d.anchor >= 0) {
                // Replaces the selection by the range between anchor and click, in either
                // direction. The anchor stays, so further Shift clicks turn about the same item:
                // with anchor 2 a click on 5 selects 2 to 5, and one on 0 then selects 0 to 2.
                for (int k = 0; k < list.Count(); ++k)
                    list.items[static_cast<size_t>(k)].selected = k >= std::min(d.anchor, i) && k <= std::max(d.anchor, i);
                list.current = i;
            } else {
                SelectOnly(list, i);
                d.anchor = i;
            }
            InvalidateRect(hwnd, nullptr, TRUE);
            if (style & LBS_NOTIFY)
                NotifyCommand(hwnd, LBN_SELCHANGE);
        } else if (style & LBS_NOTIFY) {
            // The first press of a double click has already arrived as WM_LBUTTONDOWN and made the
            // selection, so the second only notifies.
            NotifyCommand(hwnd, LBN_DBLCLK);
        }
        return 0;
    }
    case WM_MOUSEMOVE: {
        RECT client;
        GetClientRect(hwnd, &client);
        d.bar.Drag(client, ListScroll(hwnd, list), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)},
                   [&](int top) { ScrollListTo(hwnd, list, top); });
        return 0;
    }
    case WM_LBUTTONUP:
        d.bar.Release(hwnd);
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture ends a drag of the bar, since its button-up may go to another window.
        d.bar.grab = -1;
        return 0;
    case WM_MOUSEWHEEL:
        // A full notch is 3 rows. Turning the wheel away from the user gives a positive delta and
        // so lowers the top; ScrollListTo keeps it in range.
        ScrollListTo(hwnd, list, list.top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
        return 0;
    case WM_KEYDOWN: {
        if (list.Count() == 0)
            return 0;
        int i = list.current;
        if (wParam == VK_PRIOR || wParam == VK_NEXT) {
            const int rows = RowsShown(hwnd, list);
            // A page is one row less than the window shows, so one row stays in view as a link.
            // With 10 rows, Page Down goes from item 3 to 12 and Page Up from 3 to 0, both kept
            // inside the list. No current item counts as item 0.
            i = std::clamp(std::max(i, 0) + (wParam == VK_NEXT ? rows - 1 : 1 - rows), 0, list.Count() - 1);
        } else if (wParam == VK_SPACE && (style & LBS_MULTIPLESEL) && list.Valid(i)) {
            list.items[static_cast<size_t>(i)].selected = !list.items[static_cast<size_t>(i)].selected;
            InvalidateRect(hwnd, nullptr, TRUE);
            if (style & LBS_NOTIFY)
                NotifyCommand(hwnd, LBN_SELCHANGE);
            return 0;
        } else if (!NavigateKey(wParam, list.current, list.Count(), i)) {
            return 0;
        }
        // Done before the test for an unchanged item, so a key also brings a current item that was
        // scrolled away back into view.
        EnsureShown(hwnd, list, i);
        if (i == list.current && list.Valid(i) && list.items[static_cast<size_t>(i)].selected)
            return 0;
        // In a multiple-selection list the keys move only the caret, and Space toggles the item
        // under it. In the other lists the selection moves along.
        if (style & LBS_MULTIPLESEL)
            list.current = i;
        else
            SelectOnly(list, i);
        InvalidateRect(hwnd, nullptr, TRUE);
        if (style & LBS_NOTIFY)
            NotifyCommand(hwnd, LBN_SELCHANGE);
        return 0;
    }
    case WM_SETFOCUS:
        InvalidateRect(hwnd, nullptr, FALSE);
        if (style & LBS_NOTIFY)
            NotifyCommand(hwnd, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, FALSE);
        if (style & LBS_NOTIFY)
            NotifyCommand(hwnd, LBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    // Both messages bring the device context in wParam. WM_PRINT draws only if PRF_CLIENT asks for
    // the client area, and PRF_CHECKVISIBLE keeps a hidden window from being drawn.
    case WM_PRINT:
    case WM_PRINTCLIENT:
        // A hidden list still prints its face (the erase is part of the face).
        if (wParam && (message == WM_PRINTCLIENT || (lParam & PRF_CLIENT)) &&
            !((lParam & PRF_CHECKVISIBLE) && !IsWindowVisible(hwnd)))
            PaintListBox(hwnd, d, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintListBox(hwnd, d, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The messages that change what a list shows: its face is drawn again after them.
bool ChangesListFace(UINT message)
{
    // Several handlers, among them LB_SELITEMRANGE, LB_SELECTSTRING and CB_ADDSTRING, do not
    // invalidate anything themselves and rely on being named here. A new message that alters the
    // list needs an entry too, or a repaint of its own.
    switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
    case LB_SETSEL:
    case LB_SETCURSEL:
    case LB_SELECTSTRING:
    case LB_SETTOPINDEX:
    case LB_SELITEMRANGE:
    case LB_SETCARETINDEX:
    case LB_SETITEMHEIGHT:
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case CB_DELETESTRING:
    case CB_RESETCONTENT:
    case CB_SETCURSEL:
    case CB_SELECTSTRING:
    case CB_SETTOPINDEX:
    case CB_SETITEMHEIGHT:
    case WM_SETTEXT:
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK_ListBox(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = WithControlData<ListBoxData>(hwnd, message, wParam, lParam, ListBoxProc);
    // Handling the message may have run the parent's code, which can destroy the control, so the
    // window is checked before it is touched again.
    if (ChangesListFace(message) && IsWindow(hwnd))
        InvalidateRect(hwnd, nullptr, TRUE);
    return result;
}

// ---------------------------------------------------------------- combo box

struct ComboData : ControlBase {
    ItemList list;
    // The logical state, which can be true without a pop-up: an empty list opens no window, and
    // neither does a CBS_SIMPLE combo.
    bool dropped = false;
    // Largest number of characters typing may build up; only WM_CHAR checks it.
    size_t limit = 0x7FFFFFFE;
    // The edit selection as CB_GETEDITSEL returns it: start in the low word, end in the high word.
    DWORD editSel = 0;
    // A minimum width for the dropped list. It is never narrower than the field, so 0 means as
    // wide as the field.
    UINT droppedWidth = 0;
    bool extendedUI = false;
    // The height a program gives a drop-down combo is that of its field and dropped list
    // together; the window keeps the field's.
    int dropHeight = 0;
    // True while FitField resizes the window itself, so that WM_WINDOWPOSCHANGING does not take
    // the field's height for a new `dropHeight`.
    bool sizing = false;
    HWND popup = nullptr; // the dropped list, a pop-up window of its own
    int hot = -1;         // the item under the pointer (or the keys) in the dropped list
    InnerScrollBar bar;
};

constexpr wchar_t kComboListClass[] = L"ComboLBox";

// The height of a combo's selection field in its font.
int FieldHeight(HWND hwnd, const ComboData& d)
{
    // Owner-drawn fields follow the item height, so an item of 20 gives a field of 26. The others
    // follow the font: a text height of 16 gives 24.
    if (d.list.ownerDrawFixed || d.list.ownerDrawVariable)
        return static_cast<int>(d.list.itemHeight ? d.list.itemHeight : static_cast<UINT>(LineHeight())) + 6;
    int height = LineHeight();
    if (HDC dc = GetDC(nullptr)) {
        // The text height depends on the font selected in the context, and the old font must go
        // back before the context is released.
        HGDIOBJ old = SelectObject(dc, FontOf(d.font));
        height = TextHeight(dc);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
    (void)hwnd;
    return height + 8;
}

// A drop-down combo's window is as high as its field.
void FitField(HWND hwnd, ComboData& d)
{
    // A CBS_SIMPLE combo shows its list inside its own window, so it keeps the height it was
    // given.
    if ((GetWindowLongW(hwnd, GWL_STYLE) & 3u) == CBS_SIMPLE)
        return;
    RECT r;
    GetWindowRect(hwnd, &r);
    const int field = FieldHeight(hwnd, d);
    if (r.bottom - r.top == field)
        return;
    d.sizing = true;
    SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, field, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    d.sizing = false;
}

int DroppedRows(HWND hwnd, const ComboData& d)
{
    const int itemHeight = static_cast<int>(HeightOf(d.list, 0));
    // The room is what the given height leaves below the field, or 8 rows if no height is known. A
    // height of 200 with a field of 24 and items of 16 gives 176 / 16 = 11 rows, cut to the number
    // of items but never below 1.
    const int room = d.dropHeight > 0 ? d.dropHeight - FieldHeight(hwnd, d) : 8 * itemHeight;
    return std::clamp(room / std::max(1, itemHeight), 1, std::max(1, d.list.Count()));
}

void OpenPopup(HWND hwnd, ComboData& d)
{
    if (d.popup || d.list.Count() == 0)
        return;
    RECT r;
    GetWindowRect(hwnd, &r);
    const int width = std::max(static_cast<int>(r.right - r.left), static_cast<int>(d.droppedWidth));
    // The 2 extra pixels are the frame, one above and one below, which PaintDroppedList and the
    // mouse handling both allow for: 5 rows of 16 give 82.
    const int height = DroppedRows(hwnd, d) * static_cast<int>(HeightOf(d.list, 0)) + 2;
    // Below the field, or above it where the screen ends.
    int y = r.bottom;
    // Moves above the field only if the list fits there; otherwise it stays below, even if it is
    // cut off. With a field from 1000 to 1024, a height of 82 and a screen of 1080, the list
    // starts at 918.
    if (y + height > GetSystemMetrics(SM_CYSCREEN) && r.top - height >= 0)
        y = r.top - height;
    d.hot = d.list.current;
    // Created without activation, so the combo keeps the focus and the keys; losing the focus
    // would close the list. The combo is the owner window, and PaintDroppedList finds it that way.
    d.popup = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kComboListClass, L"", WS_POPUP,
                              r.left, y, width, height, hwnd, nullptr, nullptr, nullptr);
    if (!d.popup)
        return;
    // The pop-up's handler finds the combo through this value. Messages that arrive before it is
    // set get default handling.
    SetWindowLongPtrW(d.popup, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(hwnd));
    // Needs the pop-up's real size to count its rows, so it comes after creation, but before
    // showing, so that the list appears already scrolled.
    EnsureShown(d.popup, d.list, d.list.current);
    SetWindowPos(d.popup, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // With the capture the pop-up also gets presses outside itself, which is how it learns that it
    // should close.
    SetCapture(d.popup);
}

void ClosePopup(ComboData& d)
{
    HWND popup = d.popup;
    // Cleared before anything else: ReleaseCapture and DestroyWindow send messages to the pop-up
    // at once, and its handler ignores them when the combo no longer names it. Without this order
    // the capture change could be taken for a cancel by the user.
    d.popup = nullptr;
    d.hot = -1;
    d.bar.grab = -1;
    if (popup && IsWindow(popup)) {
        // Releases the capture only if the pop-up still has it, so that a window which has taken
        // it meanwhile is not disturbed.
        if (GetCapture() == popup)
            ReleaseCapture();
        DestroyWindow(popup);
    }
}

void PaintCombo(HWND hwnd, ComboData& d, HDC dc)
{
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    const UINT kind = static_cast<UINT>(style) & 3u;
    const bool enabled = IsWindowEnabled(hwnd) != FALSE, focused = GetFocus() == hwnd;
    RECT client;
    GetClientRect(hwnd, &client);
    RECT field = client;
    if (kind == CBS_SIMPLE)
        field.bottom = std::min(client.bottom, static_cast<LONG>(FieldHeight(hwnd, d)));
    ControlColours colours(hwnd, dc, kind == CBS_DROPDOWNLIST ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, d.font);
    FillSolid(dc, field, enabled ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE));
    FrameSolid(dc, field, enabled ? GetSysColor(COLOR_3DDKSHADOW) : GetSysColor(COLOR_BTNSHADOW));
    RECT text{field.left + 1, field.top + 1, field.right - 1, field.bottom - 1};
    if (kind != CBS_SIMPLE) {
        // In a combo narrower than the arrow button, the button shrinks to the space there is
        // instead of running over the left frame.
        const RECT button{std::max(text.left, text.right - ScrollBarSize()), text.top, text.right, text.bottom};
        FillSolid(dc, button, GetSysColor(COLOR_BTNFACE));
        FillSolid(dc, RECT{button.left, button.top, button.left + 1, button.bottom}, GetSysColor(COLOR_BTNSHADOW));
        DrawArrow(dc, button, Arrow::Down, enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
        text.right = button.left;
    }
    const bool owner = d.list.ownerDrawFixed || d.list.ownerDrawVariable;
    if (owner) {
        // With nothing selected the parent is still asked to draw the field, with value 0 and -1
        // as the item index.
        const ULONG_PTR data = d.list.Valid(d.list.current) ? d.list.items[static_cast<size_t>(d.list.current)].data : 0;
        DrawOwnerItem(hwnd, ODT_COMBOBOX, static_cast<UINT>(d.list.current), ODA_DRAWENTIRE,
                      ODS_COMBOBOXEDIT | (focused ? ODS_FOCUS | ODS_SELECTED : 0), dc, text, data);
    } else {
        // The field shows the window's text and not the item's, since a combo with an edit field
        // may hold typed text that matches no item.
        const std::wstring shown = WindowText(hwnd);
        RECT label{text.left + 2, text.top, text.right - 1, text.bottom};
        if (kind == CBS_DROPDOWNLIST && focused && !d.dropped) {
            // The chosen item stands highlighted while the list has the keys.
            const RECT band{text.left + 1, text.top + 1, text.right - 1, text.bottom - 1};
            FillSolid(dc, band, GetSysColor(COLOR_HIGHLIGHT));
            DrawLabel(dc, shown, label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, enabled,
                      GetSysColor(COLOR_HIGHLIGHTTEXT));
            DrawFocus(dc, band);
        } else {
            DrawLabel(dc, shown, label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, enabled, colours.Text());
            if (kind != CBS_DROPDOWNLIST && focused) {
                // The text cursor is drawn by hand, and it stands at the end because WM_CHAR adds
                // and removes characters only there.
                const int x = label.left + TextWidth(dc, shown);
                const int h = TextHeight(dc), top = label.top + (label.bottom - label.top - h) / 2;
                FillSolid(dc, RECT{x, top, x + 1, top + h}, colours.Text());
            }
        }
    }
    if (kind == CBS_SIMPLE && client.bottom > field.bottom) {
        RECT list{client.left, field.bottom, client.right, client.bottom};
        FillSolid(dc, list, GetSysColor(COLOR_WINDOW));
        FrameSolid(dc, list, GetSysColor(COLOR_BTNSHADOW));
        POINT origin{0, 0};
        // ItemRect counts from 0, so the origin moves to below the field while the rows are drawn.
        // It has to be put back afterwards for whatever is drawn next.
        SetViewportOrgEx(dc, 0, field.bottom, &origin);
        PaintListItems(hwnd, d.list, dc, RECT{1, 0, client.right - 1, client.bottom - field.bottom - 1}, false,
                       enabled, colours.Text(), d.list.current);
        SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    }
}

void PaintDroppedList(HWND popup, ComboData& d, HDC dc)
{
    RECT client;
    GetClientRect(popup, &client);
    FillSolid(dc, client, GetSysColor(COLOR_WINDOW));
    RECT inside{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    // Unlike in a list box no style is asked: the bar appears whenever the rows do not all fit.
    // The mouse handling uses the same test, and the two must agree.
    const bool bar = d.list.Count() > RowsShown(popup, d.list);
    RECT area = inside;
    if (bar)
        area.right = d.bar.Rect(inside).left;
    POINT origin{0, 0};
    // Shifts the rows inside the one-pixel frame. The mouse handler subtracts the same pixel from
    // a point before it calls ItemAt.
    SetViewportOrgEx(dc, 1, 1, &origin);
    const RECT local{0, 0, area.right - area.left, area.bottom - area.top};
    if (d.list.ownerDrawFixed || d.list.ownerDrawVariable) {
        for (int i = d.list.top; i < d.list.Count(); ++i) {
            RECT r = ItemRect(popup, d.list, i);
            r.right = local.right;
            if (r.top >= local.bottom)
                break;
            // The pop-up's owner is the combo, so the item is drawn in the combo's name and not in
            // that of the pop-up.
            DrawOwnerItem(GetWindow(popup, GW_OWNER), ODT_COMBOBOX, static_cast<UINT>(i), ODA_DRAWENTIRE,
                          i == d.hot ? ODS_SELECTED | ODS_FOCUS : 0, dc, r, d.list.items[static_cast<size_t>(i)].data);
        }
    } else {
        PaintListItems(popup, d.list, dc, local, false, true, GetSysColor(COLOR_WINDOWTEXT), d.hot);
    }
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    if (bar)
        DrawScrollBar(dc, d.bar.Rect(inside), true, ListScroll(popup, d.list), true);
    // Drawn last, because a row that is only partly visible may reach over the bottom edge.
    FrameSolid(dc, client, GetSysColor(COLOR_3DDKSHADOW));
}

// The low two bits hold a number from 1 to 3 and not separate flags. CBS_DROPDOWNLIST is 3 and
// contains the bits of both other kinds, so the value must be compared as a whole.
UINT ComboKind(HWND hwnd)
{
    return static_cast<UINT>(GetWindowLongW(hwnd, GWL_STYLE)) & 3u;
}

// The combo's text follows its selection (the list's text for a drop-down list).
void ShowSelection(HWND hwnd, ComboData& d)
{
    const std::wstring text =
        d.list.Valid(d.list.current) ? d.list.items[static_cast<size_t>(d.list.current)].text : std::wstring();
    // Goes straight to the default handler. The combo's own WM_SETTEXT would look the text up
    // again and, with items "A" and "a", turn a choice of the second into the first; it would also
    // look for an empty text when nothing is selected.
    DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    InvalidateRect(hwnd, nullptr, TRUE);
}

// A pick by the user: the selection changes and the parent hears CBN_SELCHANGE.
void UserPick(HWND hwnd, ComboData& d, int i)
{
    // Choosing the current item again is no change, so the parent hears nothing.
    if (!d.list.Valid(i) || i == d.list.current)
        return;
    // Set before the notifications, so that a parent asking for the selection in its handler gets
    // the new one.
    d.list.current = i;
    if (d.popup) {
        d.hot = i;
        EnsureShown(d.popup, d.list, i);
        InvalidateRect(d.popup, nullptr, FALSE);
    }
    ShowSelection(hwnd, d);
    NotifyCommand(hwnd, CBN_SELCHANGE);
    // With the list closed the choice is final at once. While it is open, the code that closes it
    // sends the final notification.
    if (!d.dropped)
        NotifyCommand(hwnd, CBN_SELENDOK);
}

void Drop(HWND hwnd, ComboData& d, bool drop)
{
    if (d.dropped == drop)
        return;
    if (drop) {
        // Sent before the list opens, so a parent can fill it in answer; OpenPopup counts the
        // items only afterwards. The parent may also destroy the combo, hence the window check
        // below.
        NotifyCommand(hwnd, CBN_DROPDOWN);
        d.dropped = true;
        if ((GetWindowLongW(hwnd, GWL_STYLE) & 3u) != CBS_SIMPLE && IsWindow(hwnd))
            OpenPopup(hwnd, d);
    } else {
        // Cleared before the pop-up goes, so nothing that happens during closing can close it
        // again. Callers send CBN_SELENDOK or CBN_SELENDCANCEL themselves, after CBN_CLOSEUP.
        d.dropped = false;
        ClosePopup(d);
        NotifyCommand(hwnd, CBN_CLOSEUP);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT ComboProc(HWND hwnd, ComboData& d, UINT message, WPARAM wParam, LPARAM lParam)
{
    ItemList& list = d.list;
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    const auto index = static_cast<intptr_t>(static_cast<int>(wParam));
    switch (message) {
    case WM_CREATE:
        list.sorted = (style & CBS_SORT) != 0;
        list.ownerDrawFixed = (style & CBS_OWNERDRAWFIXED) != 0;
        list.ownerDrawVariable = (style & CBS_OWNERDRAWVARIABLE) != 0;
        list.hasStrings = !(list.ownerDrawFixed || list.ownerDrawVariable) || (style & CBS_HASSTRINGS);
        // Also done for variable lists, because the field needs a height before there are items.
        // It must come before FitField, which works from that height.
        if (list.ownerDrawFixed || list.ownerDrawVariable)
            Measure(hwnd, ODT_COMBOBOX, list, -1); // the selection field
        if (const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam))
            d.dropHeight = cs->cy;
        FitField(hwnd, d);
        return 0;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        // A size set from outside means field and list together. It is remembered as `dropHeight`
        // and replaced by the field's own: asking for 200 leaves a window of, say, 24.
        if (pos && !(pos->flags & SWP_NOSIZE) && !d.sizing && ComboKind(hwnd) != CBS_SIMPLE) {
            d.dropHeight = pos->cy;
            pos->cy = FieldHeight(hwnd, d);
        }
        break;
    }
    case WM_SETFONT:
        FitField(hwnd, d);
        break;
    case WM_DESTROY:
        // Removes the pop-up without going through Drop, so a combo being destroyed does not send
        // CBN_CLOSEUP.
        ClosePopup(d);
        break;
    case WM_GETDLGCODE:
        // While its list is down, Enter and Escape are the combo's.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (ComboKind(hwnd) != CBS_DROPDOWNLIST ? DLGC_HASSETSEL : 0) |
               (d.dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SYSKEYDOWN:
        // Alt and an arrow drops or closes the list.
        if ((wParam == VK_DOWN || wParam == VK_UP) && list.Count() > 0) {
            const bool wasDropped = d.dropped;
            Drop(hwnd, d, !d.dropped);
            if (wasDropped)
                NotifyCommand(hwnd, CBN_SELENDOK);
            return 0;
        }
        break;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        const int at = list.Insert(message == CB_ADDSTRING ? -1 : (index < 0 ? list.Count() : index),
                                   reinterpret_cast<const wchar_t*>(lParam), 0);
        if (at >= 0 && list.ownerDrawVariable)
            Measure(hwnd, ODT_COMBOBOX, list, at);
        return at < 0 ? CB_ERR : at;
    }
    case CB_DELETESTRING: {
        // Must be noted before the deletion, which resets or shifts `current`. The field then
        // loses the text of the deleted item.
        const bool wasCurrent = index == list.current;
        const int left = list.Delete(index);
        if (wasCurrent)
            ShowSelection(hwnd, d);
        return left < 0 ? CB_ERR : left;
    }
    case CB_RESETCONTENT:
        list.items.clear();
        list.current = -1;
        DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        return CB_OKAY;
    case CB_GETCOUNT:
        return list.Count();
    case CB_GETLBTEXT:
        return list.GetText(index, reinterpret_cast<wchar_t*>(lParam));
    case CB_GETLBTEXTLEN:
        return list.TextLength(index);
    case CB_GETITEMDATA:
        return list.Valid(index) ? static_cast<LRESULT>(list.items[static_cast<size_t>(index)].data) : CB_ERR;
    case CB_SETITEMDATA:
        if (!list.Valid(index))
            return CB_ERR;
        list.items[static_cast<size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
        return CB_OKAY;
    case CB_SETCURSEL:
        // A program's choice: no notification.
        list.current = list.Valid(index) ? static_cast<int>(index) : -1;
        ShowSelection(hwnd, d);
        return list.Valid(index) ? index : CB_ERR;
    case CB_GETCURSEL:
        return list.current;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        return list.Find(index, lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"", message == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
        const int found = list.Find(index, lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"", false);
        if (found >= 0) {
            list.current = found;
            ShowSelection(hwnd, d);
        }
        return found;
    }
    case CB_SHOWDROPDOWN:
        Drop(hwnd, d, wParam != 0);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return d.dropped;
    case CB_GETDROPPEDCONTROLRECT: {
        // The field and the list below it, as tall as the list opens.
        if (auto* r = reinterpret_cast<RECT*>(lParam)) {
            GetWindowRect(hwnd, r);
            r->bottom += static_cast<LONG>(DroppedRows(hwnd, d) * static_cast<int>(HeightOf(list, 0)) + 2);
        }
        return TRUE;
    }
    case CB_SETITEMHEIGHT:
        if (index >= 0 && list.ownerDrawVariable && list.Valid(index))
            list.items[static_cast<size_t>(index)].height = LOWORD(lParam);
        else
            list.itemHeight = LOWORD(lParam);
        return 0;
    case CB_GETITEMHEIGHT:
        return HeightOf(list, static_cast<int>(index));
    case CB_LIMITTEXT:
        // Zero restores the initial limit instead of forbidding all input.
        d.limit = wParam ? wParam : 0x7FFFFFFE;
        return TRUE;
    case CB_GETEDITSEL:
        // A drop-down list has no edit field, so there is no selection in it to report.
        if (ComboKind(hwnd) == CBS_DROPDOWNLIST)
            return CB_ERR;
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = LOWORD(d.editSel);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = HIWORD(d.editSel);
        return d.editSel;
    case CB_SETEDITSEL:
        if (ComboKind(hwnd) == CBS_DROPDOWNLIST)
            return CB_ERR;
        d.editSel = static_cast<DWORD>(lParam);
        return TRUE;
    case CB_GETTOPINDEX:
        return list.top;
    case CB_SETTOPINDEX:
        if (!list.Valid(index))
            return CB_ERR;
        list.top = static_cast<int>(index);
        return 0;
    case CB_SETDROPPEDWIDTH:
        d.droppedWidth = static_cast<UINT>(wParam);
        return d.droppedWidth;
    case CB_GETDROPPEDWIDTH:
        return d.droppedWidth;
    case CB_SETEXTENDEDUI:
        d.extendedUI = wParam != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI:
        return d.extendedUI;
    case WM_SETTEXT: {
        if (ComboKind(hwnd) == CBS_DROPDOWNLIST) {
            // Only an item's text can stand in a drop-down list.
            const int found = list.Find(-1, lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"", true);
            // A text that matches no item is refused, and both selection and shown text stay as
            // they were. The match is of the whole text, without regard to letter case.
            if (found < 0)
                return CB_ERR;
            list.current = found;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_CHAR: {
        const auto c = static_cast<wchar_t>(wParam);
        if (ComboKind(hwnd) == CBS_DROPDOWNLIST) {
            // The search begins after the current item, so pressing the same letter again goes
            // round the matches. With "Ada", "Bob", "Ann" and item 0 current, "a" picks item 2 and
            // another "a" goes back to 0.
            const int found = list.Find(list.current, std::wstring(1, c), false);
            if (found >= 0)
                UserPick(hwnd, d, found);
            return 0;
        }
        std::wstring text = WindowText(hwnd);
        if (c == L'\b') {
            if (!text.empty())
                text.pop_back();
        } else if (c >= 0x20 && text.size() < d.limit) {
            text.push_back(c);
        } else {
            return 0;
        }
        DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // The selection collapses to the end of the text, where the next character will go.
        d.editSel = MAKELONG(text.size(), text.size());
        NotifyCommand(hwnd, CBN_EDITUPDATE);
        NotifyCommand(hwnd, CBN_EDITCHANGE);
        return 0;
    }
    case WM_KEYDOWN: {
        if (list.Count() == 0)
            return 0;
        // A negative key state means that Alt is held down.
        if (wParam == VK_F4 || ((wParam == VK_DOWN || wParam == VK_UP) && GetKeyState(VK_MENU) < 0)) {
            Drop(hwnd, d, !d.dropped);
            return 0;
        }
        // Enter is special only while the list is open; it closes it and confirms the choice made
        // so far.
        if (wParam == VK_RETURN && d.dropped) {
            Drop(hwnd, d, false);
            NotifyCommand(hwnd, CBN_SELENDOK);
            return 0;
        }
        if (wParam == VK_ESCAPE && d.dropped) {
            Drop(hwnd, d, false);
            NotifyCommand(hwnd, CBN_SELENDCANCEL);
            return 0;
        }
        int i = list.current;
        if (!NavigateKey(wParam, list.current, list.Count(), i))
            return 0;
        UserPick(hwnd, d, i);
        return 0;
    }
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        Drop(hwnd, d, !d.dropped);
        return 0;
    case WM_MOUSEWHEEL:
        if (!d.dropped) {
            // Only the direction counts, so each message moves by one item: away from the user to
            // the one before, towards the user to the next.
            const int step = GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? -1 : 1;
            UserPick(hwnd, d, std::clamp(list.current + step, 0, list.Count() - 1));
        }
        return 0;
    case WM_SETFOCUS:
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyCommand(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, FALSE);
        // An open list cannot outlive the focus. It closes as cancelled, and the parent hears that
        // before CBN_KILLFOCUS.
        if (d.dropped) {
            Drop(hwnd, d, false);
            NotifyCommand(hwnd, CBN_SELENDCANCEL);
        }
        NotifyCommand(hwnd, CBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintCombo(hwnd, d, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK_Combo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = WithControlData<ComboData>(hwnd, message, wParam, lParam, ComboProc);
    if (ChangesListFace(message) && IsWindow(hwnd))
        if (auto d = ControlData<ComboData>(hwnd)) {
            InvalidateRect(hwnd, nullptr, FALSE);
            if (d->popup)
                InvalidateRect(d->popup, nullptr, FALSE);
        }
    return result;
}

// The dropped list: it shows the combo's items and takes the mouse (it holds the capture):
// the item under the pointer is lit, a press on one picks it and closes the list, a press
// elsewhere closes it.
LRESULT CALLBACK_ComboList(HWND popup, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND combo = reinterpret_cast<HWND>(GetWindowLongPtrW(popup, GWLP_USERDATA));
    // The shared pointer keeps the combo's state alive to the end of this call, even if a
    // notification destroys the combo.
    std::shared_ptr<ComboData> dp = combo ? ControlData<ComboData>(combo) : nullptr;
    // Covers a pop-up still being created and one already given up by ClosePopup; neither may act
    // on the combo.
    if (!dp || dp->popup != popup)
        return DefWindowProcW(popup, message, wParam, lParam);
    ComboData& d = *dp;
    RECT client;
    GetClientRect(popup, &client);
    const RECT inside{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const bool bar = d.list.Count() > RowsShown(popup, d.list);
    auto itemAt = [&](POINT p) {
        // Points on the frame or the scroll bar belong to no item, and neither do those outside,
        // which arrive because of the capture.
        if (!PtInRect(&inside, p) || (bar && p.x >= d.bar.Rect(inside).left))
            return -1;
        return ItemAt(popup, d.list, POINT{p.x - 1, p.y - 1});
    };
    auto scrollTo = [&](int top) {
        if (ScrollListTo(popup, d.list, top))
            InvalidateRect(popup, nullptr, FALSE);
    };
    switch (message) {
    case WM_MOUSEACTIVATE:
        // A click must not activate the pop-up, because the combo would lose the focus and close
        // the list before the pick.
        return MA_NOACTIVATE;
    case WM_MOUSEMOVE: {
        if (d.bar.Drag(inside, ListScroll(popup, d.list), pt, scrollTo))
            return 0;
        const int i = itemAt(pt);
        // Off the items the last lit one stays lit.
        if (i >= 0 && i != d.hot) {
            d.hot = i;
            InvalidateRect(popup, nullptr, FALSE);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (bar && d.bar.Press(popup, inside, ListScroll(popup, d.list), pt, scrollTo))
            return 0;
        if (itemAt(pt) >= 0)
            return 0; // picked when the button goes up
        // Outside the list: it closes; on the combo's own field that is all a click does.
        POINT screen = pt;
        ClientToScreen(popup, &screen);
        RECT field;
        GetWindowRect(combo, &field);
        Drop(combo, d, false);
        // Because of the capture the combo does not see this press, so a click on its field closes
        // the list without opening it again at once. Only a press elsewhere counts as a cancel.
        if (!PtInRect(&field, screen))
            NotifyCommand(combo, CBN_SELENDCANCEL);
        return 0;
    }
    case WM_LBUTTONUP: {
        if (d.bar.Release(popup)) {
            // After a drag of the scroll bar the pop-up takes the capture again, since it depends
            // on it to notice presses outside.
            SetCapture(popup);
            return 0;
        }
        const int i = itemAt(pt);
        // The release of the click that opened the list also arrives here. It lies over the field
        // and on no item, so the list stays open.
        if (i < 0)
            return 0;
        // Picked while the list still counts as dropped, so UserPick leaves out its own
        // CBN_SELENDOK. The parent hears CBN_SELCHANGE (if the item is a new one), CBN_CLOSEUP,
        // then a single CBN_SELENDOK.
        UserPick(combo, d, i);
        Drop(combo, d, false);
        NotifyCommand(combo, CBN_SELENDOK);
        return 0;
    }
    case WM_MOUSEWHEEL:
        scrollTo(d.list.top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
        return 0;
    // lParam names the window that now has the capture. A drag of the bar in progress is not a
    // reason to close, and neither is a closing already under way, when `dropped` is false.
    case WM_CAPTURECHANGED:
        // Another window took the mouse (a window of another program, a menu): the list goes.
        if (reinterpret_cast<HWND>(lParam) != popup && d.bar.grab < 0 && d.dropped) {
            Drop(combo, d, false);
            NotifyCommand(combo, CBN_SELENDCANCEL);
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(popup, &ps);
        // The pop-up's context does not start with the combo's font, so it is selected for the
        // drawing and put back before EndPaint.
        HGDIOBJ old = SelectObject(dc, FontOf(d.font));
        PaintDroppedList(popup, d, dc);
        SelectObject(dc, old);
        EndPaint(popup, &ps);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(popup, message, wParam, lParam);
}

} // namespace

namespace hvn::win {

// Acts out a user's choice, so the parent hears the same notifications in the same order: dropped,
// changed, closed, confirmed. Picking the current item skips the change but is still confirmed.
void PickComboItem(HWND combo, int index)
{
    if (auto d = ControlData<ComboData>(combo)) {
        Drop(combo, *d, true);
        UserPick(combo, *d, index);
        Drop(combo, *d, false);
        // The parent may have changed the selection during the notifications, and an index outside
        // the list was never taken. The choice is confirmed only if it stands.
        if (d->list.current == index)
            NotifyCommand(combo, CBN_SELENDOK);
    }
}

} // namespace hvn::win

namespace hvn::win::detail {

void RegisterListControls()
{
    RegisterControlClass(WC_LISTBOXW, CALLBACK_ListBox);
    RegisterControlClass(WC_COMBOBOXW, CALLBACK_Combo);
    // OpenPopup creates the dropped list by this class name, so without the registration a combo
    // could not open. CS_SAVEBITS lets the system keep the pixels under the short-lived window.
    RegisterControlClass(kComboListClass, CALLBACK_ComboList, CS_GLOBALCLASS | CS_SAVEBITS);
}

} // namespace hvn::win::detail
