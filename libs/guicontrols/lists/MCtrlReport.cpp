/*
 * Runs a report-style list in which each item's data holds a pointer to an MCtrlReportRow, while
 * m_columns holds one descriptor per header column, in the same index order. INIT comes first,
 * then the columns, then the rows, since cells are reached through both the descriptor and the
 * row. A mouse press is sorted by column kind into a drop-down, a menu, a flag toggle, an edit or
 * plain selection, and the parent window is asked by notification before a value changes. Edits
 * come back through OnEndLabelEdit, which stores the text, asks the parent and may reopen the
 * editor. Sorting hands the row pointers to one of three comparisons, and DrawItem paints every
 * cell from the row and its descriptor.
 */
#include "guicontrols/lists/MCtrlReport.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "guicontrols/input/ComboBoxes.h"
#include "guicontrols/input/MEditInOtherControl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/ScrollBar.h"

// The plain reflected handler keeps LVN_DELETEITEM inside the control, while the two _EX handlers
// decide by their return value: FALSE lets the parent receive the notification as well, TRUE ends
// it here.
BEGIN_MESSAGE_MAP(MCtrlReport, CListCtrlPaint)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_WM_DESTROY()
ON_NOTIFY_REFLECT(LVN_DELETEITEM, OnDeleteItem)
ON_NOTIFY_REFLECT_EX(LVN_ENDLABELEDITW, OnEndLabelEdit)
ON_NOTIFY_REFLECT_EX(NM_RETURN, OnReturn)
END_MESSAGE_MAP()

MCtrlReport::MCtrlReport()
{
    m_drawSortingArrows = false;
}

MCtrlReport::~MCtrlReport()
{
    // The object may go before its window (a member of a page that is deleted whole): the
    // window then dies unsubclassed, and OnDestroy never gets the chance to free the rows.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DeleteRows();
}

BOOL MCtrlReport::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // Has to be set before the base Create, because PreSubclassWindow already runs while the
    // window is being made. Without it the header tooltip would be created there, in the middle of
    // creation, instead of below once the list is complete.
    m_madeByCreate = true;
    const BOOL made = CListCtrlPaint::Create(style, rect, parent, id);
    if (made)
        CreateHeaderTooltip();
    return made;
}

void MCtrlReport::PreSubclassWindow()
{
    // A list placed on a dialog template comes through here without Create, so this is where it
    // gets its header tooltip. For a list made by Create the flag leaves that to Create.
    CListCtrlPaint::PreSubclassWindow();
    ModifyStyle(WS_CLIPSIBLINGS, 0);
    if (!m_madeByCreate)
        CreateHeaderTooltip();
}

void MCtrlReport::CreateHeaderTooltip()
{
    // Both creation paths may end here; an existing tooltip window is kept.
    if (!m_headerTooltip.m_hWnd)
        m_headerTooltip.Create(this, 0);
}

// Registers a tip for one header column as a rectangle in the header window. Returns FALSE outside
// report view, without the tooltip window and for a column the header does not have. With a null
// text the column's own title becomes the tip.
BOOL MCtrlReport::ADD_HEADER_TOOLTIP(int column, const wchar_t* text)
{
    if (!m_hWnd || !m_headerTooltip.m_hWnd || (GetStyle() & LVS_TYPEMASK) != LVS_REPORT)
        return FALSE;
    const HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (!header || column < 0 || column >= int(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)))
        return FALSE;
    RECT client{};
    ::GetClientRect(header, &client);
    int left = -::GetScrollPos(m_hWnd, SB_HORZ);
    for (int c = 0; c < column; ++c)
        left += GetColumnWidth(c);
    const RECT tool{left, 0, left + GetColumnWidth(column), client.bottom};
    // Room for 80 characters and a terminator; the header is told 80, so a longer title is cut and
    // the buffer stays terminated.
    wchar_t own[81] = {0};
    if (!text) {
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = own;
        item.cchTextMax = 80;
        if (!::SendMessageW(header, HDM_GETITEMW, WPARAM(column), reinterpret_cast<LPARAM>(&item)))
            return FALSE;
        text = own;
    }
    // The tool's id is the column plus one, so column 0 gets id 1 and no tool has id 0. OnNotify
    // forms the same id to find the tool again after a column was resized; the two must stay
    // alike.
    return m_headerTooltip.AddTool(CWnd::FromHandle(header), text, &tool, UINT_PTR(column) + 1);
}

BOOL MCtrlReport::INIT(CImageList* images)
{
    // Owner drawing routes the painting to DrawItem. The list-view's own label editing is switched
    // off because the report opens its own editors over the cells.
    ModifyStyle(LVS_TYPEMASK | LVS_EDITLABELS, LVS_REPORT | LVS_OWNERDRAWFIXED);
    if (images)
        SetImageList(images, LVSIL_SMALL);
    // Just the descriptors are dropped here, not the header's columns. INIT therefore belongs
    // before the first ADD_COLUMN: GET_CELL answers null for a column without a descriptor.
    m_columns.clear();
    return TRUE;
}

void MCtrlReport::EnableMultipleSelection(bool on)
{
    if (on)
        ModifyStyle(LVS_SINGLESEL, 0);
    else
        ModifyStyle(0, LVS_SINGLESEL);
}

MCtrlReportColumn* MCtrlReport::ADD_COLUMN(const wchar_t* text, int width, bool edit, bool flagImages, int offImage,
                                           int onImage, int format)
{
    return INSERT_COLUMN(GetColumnCount(), text, width, edit, flagImages, offImage, onImage, format);
}

// Adds the column to the list-view and its descriptor to m_columns at the same index, so both can
// be addressed by one number. The returned pointer addresses an element inside m_columns, so a
// later insertion before the end or a deletion can make it stale; use it right away to finish
// setting up the column.
MCtrlReportColumn* MCtrlReport::INSERT_COLUMN(int index, const wchar_t* text, int width, bool edit, bool flagImages,
                                              int offImage, int onImage, int format)
{
    index = std::max(index, 0);
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = format;
    column.cx = width;
    column.pszText = const_cast<wchar_t*>(text ? text : L"");
    column.iSubItem = index;
    InsertColumn(index, &column);
    // An index beyond the end is brought back to it: with three descriptors, index 9 gives
    // position 3, an append.
    const size_t at = std::min(size_t(index), m_columns.size());
    MCtrlReportColumn& descriptor = *m_columns.emplace(m_columns.begin() + ptrdiff_t(at));
    descriptor.ENABLE_EDIT(edit);
    descriptor.ENABLE_FLAG(flagImages, offImage, onImage);
    descriptor.SetFormat(format);
    // The initial width is also the least the user can drag the column to. A column added with 80
    // refuses 79 in OnNotify and accepts 80.
    descriptor.SetMinimumWidth(width);
    _Reset();
    return &descriptor;
}

MCtrlReportColumn* MCtrlReport::ADD_COLUMN(const wchar_t* text, int width, bool flagImages, int offImage,
                                           int onImage, int format)
{
    return ADD_COLUMN(text, width, false, flagImages, offImage, onImage, format);
}

MCtrlReportColumn* MCtrlReport::ADD_COLUMN(const wchar_t* text, int width, bool edit, int format)
{
    return ADD_COLUMN(text, width, edit, false, -1, -1, format);
}

int MCtrlReport::GetColumnCount() const
{
    // Asked of the header window itself: the header is no CHeaderCtrl object of ours.
    const HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    // Without a header window the number of descriptors stands in for the column count.
    return header ? int(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : int(m_columns.size());
}

// The item stores the address of the row, not a copy. While m_deleteRowData is set the list
// deletes the row together with its item, so the row must come from new and must not be added
// twice.
void MCtrlReport::ADD_ROW(MCtrlReportRow& row)
{
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = GetItemCount();
    item.lParam = reinterpret_cast<LPARAM>(&row);
    InsertItem(&item);
    _Reset();
}

MCtrlReportRow* MCtrlReport::ADD_ROW(void* data, bool editable)
{
    auto* row = new MCtrlReportRow(data, editable);
    // The overload that takes a row returns nothing, so a refused insertion shows only in an
    // unchanged item count.
    const int before = GetItemCount();
    ADD_ROW(*row);
    if (GetItemCount() == before) { // the list refused the item: nobody would delete the row
        delete row;
        return nullptr;
    }
    return row;
}

// Null for an index out of range and also for an item whose data is zero, which is what
// OnDeleteItem and DeleteRows leave behind. Callers have to test the result even for a valid
// index.
MCtrlReportRow* MCtrlReport::GET_ROW(int item)
{
    if (item < 0 || item >= GetItemCount())
        return nullptr;
    return reinterpret_cast<MCtrlReportRow*>(GetItemData(item));
}

const MCtrlReportRow* MCtrlReport::GET_ROW(int item) const
{
    if (item < 0 || item >= GetItemCount())
        return nullptr;
    return reinterpret_cast<const MCtrlReportRow*>(GetItemData(item));
}

// A cell is returned only if the column has a descriptor and the row is long enough, since rows
// may hold fewer cells than there are columns. Callers rely on this: after a non-null answer they
// index m_columns with the same column without another check.
MCtrlReportCell* MCtrlReport::GET_CELL(int item, int column)
{
    if (column < 0 || size_t(column) >= m_columns.size())
        return nullptr;
    MCtrlReportRow* row = GET_ROW(item);
    if (!row || size_t(column) >= row->GetCellCount())
        return nullptr;
    return row->GET_CELL(unsigned(column));
}

const MCtrlReportCell* MCtrlReport::GET_CELL(int item, int column) const
{
    return const_cast<MCtrlReport*>(this)->GET_CELL(item, column);
}

// Unlike GET_CELL this checks nothing. The caller passes either a row or a valid item, and the
// column must exist in that row, because both SetCell variants use the result straight away.
MCtrlReportCell* MCtrlReport::_GetCellFromRow(int item, int column, MCtrlReportRow* row)
{
    if (!row)
        row = GET_ROW(item);
    return row->GET_CELL(unsigned(column));
}

bool MCtrlReport::SetCell(int item, int column, bool flag, MCtrlReportRow* row)
{
    MCtrlReportCell* cell = _GetCellFromRow(item, column, row);
    if (cell->GetFlag() == flag)
        return false;
    cell->SetFlag(flag);
    // An item of -1 together with a row sets a cell of a row that is not in the list yet; there is
    // nothing to redraw then. The result tells whether the value changed, and the parent is not
    // notified.
    if (unsigned(item) != 0xFFFFFFFFu)
        RedrawItems(item, item);
    return true;
}

bool MCtrlReport::SetCell(int item, int column, const wchar_t* text, MCtrlReportRow* row)
{
    MCtrlReportCell* cell = _GetCellFromRow(item, column, row);
    // A null text counts as empty, so setting null on an empty cell reports no change and causes
    // no redraw.
    if (cell->GetText() == (text ? text : L""))
        return false;
    cell->SetText(text);
    if (unsigned(item) != 0xFFFFFFFFu)
        RedrawItems(item, item);
    return true;
}

// Finds the cell under a client point; the three outputs are written only on success. For column 0
// the rectangle is cut to that column: with widths 100, 50 and 50 the list reports 0 to 200 and
// the caller gets 0 to 100.
bool MCtrlReport::HitTestEx(CPoint point, int& item, int& column, RECT& cell) const
{
    LVHITTESTINFO info{};
    info.pt = point;
    const int hit = static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    if (hit < 0 || info.iSubItem < 0 || size_t(info.iSubItem) >= m_columns.size())
        return false;
    RECT r{};
    if (!GetSubItemRect(hit, info.iSubItem, LVIR_BOUNDS, r))
        return false;
    if (info.iSubItem == 0 && m_columns.size() > 1) // the item's bounds span the whole row
        r.right = r.left + GetColumnWidth(0);
    item = hit;
    column = info.iSubItem;
    cell = r;
    return true;
}

// Element p of the result is the column index shown at position p. If the third of three columns
// was dragged to the front, the result is 2, 0, 1. When the list gives no order, the columns count
// as unmoved.
std::vector<int> MCtrlReport::DisplayOrder(int count) const
{
    std::vector<int> order(size_t(std::max(count, 0)));
    if (count <= 0 || !SendMessage(LVM_GETCOLUMNORDERARRAY, WPARAM(count), reinterpret_cast<LPARAM>(order.data())))
        for (int i = 0; i < count; ++i)
            order[size_t(i)] = i;
    return order;
}

// Takes a display position, not a column index; EditLabel converts before it calls. With the order
// 2, 0, 1 and widths 100, 60 and 40 for columns 0, 1 and 2, position 1 starts 40 pixels in and
// ends at 140. Starting from the item's own left edge takes the horizontal scrolling into account.
bool MCtrlReport::_GetCellRect(RECT& cell, int item, int displayPosition) const
{
    if (displayPosition < 0 || size_t(displayPosition) >= m_columns.size() || item < 0 || item >= GetItemCount())
        return false;
    RECT bounds{};
    if (!GetItemRect(item, &bounds, LVIR_BOUNDS))
        return false;
    const int count = GetColumnCount();
    const std::vector<int> order = DisplayOrder(count);
    int left = bounds.left;
    for (int position = 0; position < displayPosition && position < count; ++position)
        left += GetColumnWidth(order[size_t(position)]);
    if (displayPosition >= count)
        return false;
    cell = RECT{left, bounds.top, left + GetColumnWidth(order[size_t(displayPosition)]), bounds.bottom};
    return true;
}

BOOL MCtrlReport::DeleteColumn(int index)
{
    const BOOL deleted = CListCtrl::DeleteColumn(index);
    // The descriptor goes only after the list-view really deleted its column, so that m_columns
    // and the header keep the same indices.
    if (deleted && index >= 0 && size_t(index) < m_columns.size())
        m_columns.erase(m_columns.begin() + index);
    _Reset();
    return deleted;
}

void MCtrlReport::REMOVE_COLUMNS()
{
    // Column 0 is deleted again and again, because the others move down after each deletion. The
    // loop ends at the first refusal, so it cannot run forever.
    while (GetColumnCount() > 0 && CListCtrl::DeleteColumn(0))
        if (!m_columns.empty())
            m_columns.pop_front();
    m_columns.clear();
    _Reset();
}

// Looks for the title inside the given name, not the other way round: the name "Width (mm)" finds
// a column titled "Width", while the name "Wid" does not. The first match in index order wins, and
// -1 means none.
int MCtrlReport::GetColumnIndexByName(const CString& name) const
{
    const HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    for (int i = 0, n = GetColumnCount(); header && i < n; ++i) {
        wchar_t text[257] = {0};
        HDITEMW info{};
        info.mask = HDI_TEXT;
        info.pszText = text;
        info.cchTextMax = 256;
        if (::SendMessageW(header, HDM_GETITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&info)) &&
            name.Find(text) >= 0)
            return i;
    }
    return -1;
}

// Setting the width this way makes the header announce it with HDN_ITEMCHANGING, so the minimum
// width enforced in OnNotify holds here as well and a narrower value is refused.
BOOL MCtrlReport::SetHeaderWidth(int column, int width)
{
    const HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (!header || column < 0 || column >= GetColumnCount())
        return 0;
    HDITEMW info{};
    info.mask = HDI_WIDTH;
    info.cxy = width;
    return BOOL(::SendMessageW(header, HDM_SETITEMW, WPARAM(column), reinterpret_cast<LPARAM>(&info)));
}

MCtrlReportRow* MCtrlReport::FindRowByData(const void* data, int first, int end)
{
    const int count = GetItemCount();
    // The range is half open and negative bounds mean the whole list. With 10 rows, -1 and -1
    // search 0 to 9, and an end of 20 is cut to 10.
    const int from = first < 0 ? 0 : first, to = end < 0 ? count : std::min(end, count);
    for (int i = from; i < to; ++i)
        if (MCtrlReportRow* row = GET_ROW(i); row && row->GET_DATA() == data)
            return row;
    return nullptr;
}

// Compares whole cell texts, skipping rows without the cell. position is both the start and the
// result: to find the next match the caller adds one to the returned value. After a failure it
// holds 0xFFFFFFFF, which turns into -1 if passed in again and ends the search at once.
MCtrlReportRow* MCtrlReport::FindRowByText(const wchar_t* text, int column, bool ignoreCase, unsigned* position)
{
    const CString wanted = text ? text : L"";
    for (int i = position ? int(*position) : 0, n = GetItemCount(); i >= 0 && i < n; ++i) {
        const MCtrlReportCell* cell = GET_CELL(i, column);
        if (!cell)
            continue;
        const CString has = cell->GetText().C_STR();
        if (ignoreCase ? has.CompareNoCase(wanted) == 0 : has == wanted) {
            if (position)
                *position = unsigned(i);
            return GET_ROW(i);
        }
    }
    if (position)
        *position = 0xFFFFFFFFu;
    return nullptr;
}

// Works from the bottom up so that a block of selected rows moves as one. With A, B, C, D and B
// and C selected, C first changes places with D, then B with D, giving A, D, B, C.
void MCtrlReport::MoveSelectedRowsDown()
{
    // A selected row moves only past an unselected one, so a selection that reached the end
    // keeps its order.
    for (int n = GetItemCount() - 2; n >= 0; --n)
        if ((GetItemState(n, LVIS_SELECTED) & LVIS_SELECTED) && !(GetItemState(n + 1, LVIS_SELECTED) & LVIS_SELECTED))
            SwapRows(n, n + 1);
    SetFocus();
}

// The mirror of MoveSelectedRowsDown: going from the top, each selected row passes the unselected
// one above it, and a selection already at the top stays as it is.
void MCtrlReport::MoveSelectedRowsUp()
{
    for (int i = 1, count = GetItemCount(); i < count; ++i)
        if ((GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) && !(GetItemState(i - 1, LVIS_SELECTED) & LVIS_SELECTED))
            SwapRows(i, i - 1);
    SetFocus();
}

// The hint is the index where the caller believes the row to be. It is checked first and may be
// outdated, for example after sorting; then the whole list is searched, and a row that is not
// found causes no redraw.
void MCtrlReport::InvalidateRow(const MCtrlReportRow* row, int hint)
{
    if (hint >= 0 && hint < GetItemCount() && GET_ROW(hint) == row) {
        RedrawItems(hint, hint);
        return;
    }
    for (int i = 0, n = GetItemCount(); i < n; ++i)
        if (i != hint && GET_ROW(i) == row) {
            RedrawItems(i, i);
            return;
        }
}

bool MCtrlReport::SetCell(int item, int column, float value, MCtrlReportRow* row)
{
    wchar_t text[200];
    // Two decimals are stored, and the comparison with the old value is made on this text. Going
    // from 3.141 to 3.142 leaves "3.14", so the call returns false and nothing is redrawn.
    std::swprintf(text, 200, L"%.02f", double(value));
    return SetCell(item, column, text, row);
}

// In a multiple-selection list the item joins the selection and the focus stays where it was. In a
// single-selection list it replaces the selection and takes the focus, and an index out of range
// clears the selection.
void MCtrlReport::SelectItem(int item)
{
    if (GetStyle() & LVS_SINGLESEL)
        SelectSingleItem(item);
    else if (item >= 0 && item < GetItemCount())
        SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
}

int MCtrlReport::GetSelectedData(std::vector<void*>& data) const
{
    data.clear();
    for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED)) {
        const MCtrlReportRow* row = GET_ROW(i);
        // An item without a row still adds a null, so entry k belongs to the k-th selected item,
        // as in GetSelectedIndices.
        data.push_back(row ? row->GET_DATA() : nullptr);
    }
    return int(data.size());
}

int MCtrlReport::GetCurSel() const
{
    // With several rows selected the answer is -1, just as with none.
    return GetSelectedCount() == 1 ? GetNextItem(-1, LVNI_SELECTED) : -1;
}

void MCtrlReport::SelectAll()
{
    for (int i = 0, n = GetItemCount(); i < n; ++i)
        SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
}

void MCtrlReport::DeselectAll()
{
    for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED))
        SetItemState(i, 0, LVIS_SELECTED);
}

void MCtrlReport::SelectSingleItem(int item)
{
    // The old selection is cleared before the index is checked, so an invalid item leaves nothing
    // selected.
    DeselectAll();
    if (item >= 0 && item < GetItemCount())
        SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

int MCtrlReport::GetSelectedIndices(std::vector<int>& indices) const
{
    indices.clear();
    for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED))
        indices.push_back(i);
    return int(indices.size());
}

void MCtrlReport::SwapRows(int a, int b)
{
    const int count = GetItemCount();
    if (a == b || a < 0 || b < 0 || a >= count || b >= count)
        return;
    // The items stay in place while their row pointers and states change sides. All four values
    // are read before the first write, otherwise the second item would get its own data back. The
    // mask 0xFFFF covers the selection, the focus and the image bits of the state, so these travel
    // with the rows.
    const DWORD_PTR dataA = GetItemData(a), dataB = GetItemData(b);
    const UINT stateA = GetItemState(a, 0xFFFF), stateB = GetItemState(b, 0xFFFF);
    SetItemData(a, dataB);
    SetItemData(b, dataA);
    SetItemState(a, stateB, 0xFFFF);
    SetItemState(b, stateA, 0xFFFF);
}

// ---------------------------------------------------------------- sorting

namespace {

enum class SortBy { Cells, Function, Comparator };

// What CompareRows needs besides the two rows. SortItems works synchronously, so its address may
// point to SortRows' own parameter.
struct SortContext {
    MCtrlReport* report;
    SortBy by;
    int column;
    unsigned long kind;
    bool ascending;
    MCtrlReportCompareFunction function;
    ICtrlReportRowComparator* comparator;
};

// The list-view passes the items' data here, which are row pointers, not indices. Each comparison
// reports the ascending order, and descending is made by negating it here; a comparison that
// already regarded the direction would be turned round twice.
int CompareRows(LPARAM a, LPARAM b, LPARAM context)
{
    const auto& c = *reinterpret_cast<const SortContext*>(context);
    const auto* x = reinterpret_cast<const MCtrlReportRow*>(a);
    const auto* y = reinterpret_cast<const MCtrlReportRow*>(b);
    int order = 0;
    switch (c.by) {
    case SortBy::Function: order = c.function(x, y, c.column, c.kind); break;
    case SortBy::Comparator: order = c.comparator->Compare(x, y, c.column, c.kind, c.report); break;
    case SortBy::Cells: order = MCtrlReportCell::CompareRowCells(x, y, c.column, c.kind); break;
    }
    return c.ascending ? order : -order;
}

} // namespace

// A template so that the class can declare it without knowing SortContext, which is local to this
// source file. Nothing is sorted in an empty list, without columns, while sorting is disabled or
// while a sort is already running.
template <class Context>
void MCtrlReport::SortRows(Context context)
{
    if (m_busySorting || !m_sortable || !m_hWnd || GetItemCount() == 0 || m_columns.empty())
        return;
    // A comparison function or comparator is foreign code and may call back into the report; the
    // flag turns a nested sort into a no-op while the list-view is still ordering its items.
    m_busySorting = true;
    // The list-view moves each item once, its state with it, so selection and focus stay
    // with their rows.
    SortItems(&CompareRows, reinterpret_cast<DWORD_PTR>(&context));
    Invalidate(FALSE);
    _Reset();
    m_busySorting = false;
}

void MCtrlReport::SORT(int column, bool ascending)
{
    if (!m_sortable)
        return;
    // Column and direction are remembered even if the list is empty, so a later SORT() uses them.
    // A column of -1 becomes the largest unsigned value and fails the range check there.
    m_sortColumn = unsigned(column);
    m_ascending = ascending;
    SORT();
}

// Repeats the sort with the remembered column and direction. A compare function takes precedence
// over the cells' own comparison; an installed comparator is not consulted here but in DoSort.
void MCtrlReport::SORT()
{
    if (m_sortColumn >= m_columns.size())
        return;
    const unsigned long kind = m_columns[m_sortColumn].GET_TYPE();
    SortRows(SortContext{this, m_compareFunction ? SortBy::Function : SortBy::Cells, int(m_sortColumn), kind,
                         m_ascending, m_compareFunction, nullptr});
}

// The sort behind a header click. The direction must already be in m_ascending, and an installed
// comparator comes before the compare function and the cells.
void MCtrlReport::DoSort(int column)
{
    if (!m_sortable)
        return;
    m_sortColumn = unsigned(column);
    if (m_comparator)
        Sort(m_comparator);
    else
        SORT();
}

void MCtrlReport::Sort(ICtrlReportRowComparator* comparator)
{
    if (!comparator || m_sortColumn >= m_columns.size())
        return;
    SortRows(SortContext{this, SortBy::Comparator, int(m_sortColumn), m_columns[m_sortColumn].GET_TYPE(), m_ascending,
                         nullptr, comparator});
}

void MCtrlReport::Sort(ICtrlReportRowComparator* comparator, int column, bool ascending)
{
    if (!m_sortable)
        return;
    m_sortColumn = unsigned(column);
    m_ascending = ascending;
    Sort(comparator);
}

// ---------------------------------------------------------------- notifications

LRESULT MCtrlReport::NotifyParent(NMHDR& header, UINT code)
{
    // The sender fields are filled in here, so callers set just their own data. Without a parent
    // the result is 0, which the callers take as consent.
    header.hwndFrom = m_hWnd;
    header.idFrom = UINT_PTR(GetDlgCtrlID());
    header.code = code;
    CWnd* parent = GetParent();
    return parent ? parent->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
}

LRESULT MCtrlReport::NotifyParent(UINT code, int item, int column, CPoint point, UINT changed, LPARAM param,
                                  UINT newState)
{
    NMLISTVIEW nm{};
    nm.iItem = item;
    nm.iSubItem = column;
    nm.uChanged = changed;
    nm.uNewState = newState;
    nm.ptAction = point;
    nm.lParam = param;
    return NotifyParent(nm.hdr, code);
}

BOOL MCtrlReport::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    const HWND header = m_hWnd ? reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER)) : nullptr;
    if (nm && header && nm->hwndFrom == header) {
        // The header notifies the list because the list is its parent window. Codes of both
        // character sets are accepted, and the wide structure serves for either, since only the
        // mask, the width and the indices are read and their layout is the same.
        auto* hn = reinterpret_cast<NMHEADERW*>(lParam);
        switch (nm->code) {
        case HDN_ITEMCHANGINGA:
        case HDN_ITEMCHANGINGW:
            // No column narrower than it was added.
            if (hn->pitem && (hn->pitem->mask & HDI_WIDTH) && hn->iItem >= 0 && size_t(hn->iItem) < m_columns.size() &&
                hn->pitem->cxy < m_columns[size_t(hn->iItem)].GetMinimumWidth()) {
                *result = 1;
                return TRUE;
            }
            break;
        case HDN_ENDTRACKA:
        case HDN_ENDTRACKW:
            // The resized column's tip follows its new width.
            if (m_headerTooltip.m_hWnd && hn->pitem && (hn->pitem->mask & HDI_WIDTH) && hn->iItem >= 0) {
                TOOLINFOW tool{};
                tool.cbSize = sizeof tool;
                tool.hwnd = header;
                tool.uId = UINT_PTR(hn->iItem) + 1;
                // Fails for a column that was given no tip, and then nothing is done. Otherwise
                // the left edge stays and the right one moves: a tool starting at 160 ends at 260
                // after its column became 100 wide.
                if (m_headerTooltip.SendMessage(TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool))) {
                    tool.rect.right = tool.rect.left + hn->pitem->cxy;
                    m_headerTooltip.SendMessage(TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
                }
            }
            break;
        case HDN_ITEMCLICKA:
        case HDN_ITEMCLICKW:
            OnHeaderClicked(*hn);
            *result = 0;
            return TRUE;
        default: break;
        }
    }
    return CListCtrlPaint::OnNotify(wParam, lParam, result);
}

void MCtrlReport::OnHeaderClicked(NMHEADERW& header)
{
    if (header.iButton == 0 && m_sortable && header.iItem >= 0) {
        // A click on another column starts ascending, a click on the current one reverses it. This
        // must come before DoSort, which overwrites m_sortColumn and sorts by m_ascending.
        m_ascending = unsigned(header.iItem) != m_sortColumn ? true : !m_ascending;
        DoSort(header.iItem);
        _InvalidateHeader();
    }
    // NotifyParent overwrites the sender, id and code, so a copy is sent and the header's own
    // structure stays untouched. The parent hears of the click after the sort, and also when
    // sorting is disabled.
    NMHEADERW passed = header;
    NotifyParent(passed.hdr, HDN_ITEMCLICKW);
}

// ---------------------------------------------------------------- clicks

void MCtrlReport::_SendHitInfo(int) {}

void MCtrlReport::_DrawSpecial(CDC*, CRect, const MCtrlReportColumn&) {}

// Decides what a press means, and the order of the tests matters. Shift and Ctrl go to the
// list-view for selection before any cell can react. Editable drop-down and menu cells open at the
// first click, flag columns consume the click even if the cell is locked, and the rest either edit
// or select. MoveEditingOnTab and the refusal in OnEndLabelEdit post a WM_LBUTTONDOWN to get in
// through here.
void MCtrlReport::OnLButtonDown(UINT flags, CPoint point)
{
    int item = -1, column = -1;
    RECT rect{};
    if (!HitTestEx(point, item, column, rect))
        return; // not even a deselection
    _SendHitInfo(item);
    const MCtrlReportRow* row = GET_ROW(item);
    const MCtrlReportCell* cell = GET_CELL(item, column);
    if (!row || !cell)
        return;
    if (flags & (MK_SHIFT | MK_CONTROL)) {
        Default();
        return;
    }
    const MCtrlReportColumn& descriptor = m_columns[size_t(column)];
    const uint32_t kind = descriptor.GET_TYPE();
    if (kind == MCtrlReportColumn::DROPDOWN && cell->IsEditEnabled()) {
        OpenCellList(item, column, rect);
        return;
    }
    if (kind == MCtrlReportColumn::MENU && cell->IsEditEnabled()) {
        // A parent that answers nonzero keeps the menu closed.
        if (NotifyParent(LVN_ITEMCHANGING, item, column, point, 0) == 0)
            OpenCellMenu(item, column, rect);
        return;
    }
    if (descriptor.TogglesFlag()) {
        if (cell->IsEditEnabled())
            ToggleFlag(item, column, point);
        return;
    }
    // The row must already be both selected and focused before a click opens the editor. The first
    // click thus selects the row, and the next one on an editable cell edits it.
    const UINT chosen = LVIS_SELECTED | LVIS_FOCUSED;
    if (GetItemState(item, chosen) == chosen && descriptor.IsEditEnabled() && row->IsEditable() &&
        cell->IsEditEnabled()) {
        _EnterCellEditMode(item, column, rect, true);
        return;
    }
    // Here the parent is merely told; its answer is not used and the list-view goes on selecting.
    NotifyParent(LVN_ITEMCHANGING, item, column, point, 0);
    Default();
}

// Asks the parent with LVN_BEGINLABELEDITW whether the cell may be edited; a nonzero answer
// refuses. The text points into the cell itself and is meant for reading during the call.
bool MCtrlReport::OfferEdit(int item, int column, const MCtrlReportCell& cell)
{
    NMLVDISPINFOW info{};
    info.item.mask = LVIF_TEXT;
    info.item.iItem = item;
    info.item.iSubItem = column;
    info.item.pszText = const_cast<wchar_t*>(cell.GetText().C_STR());
    return NotifyParent(info.hdr, LVN_BEGINLABELEDITW) == 0;
}

void MCtrlReport::_AdjustDroppedWidth(CComboBox&) {}

void MCtrlReport::OpenCellList(int item, int column, const RECT& cell)
{
    const MCtrlReportColumn& descriptor = m_columns[size_t(column)];
    const CStringArray* choices = descriptor.GetStringList();
    const MCtrlReportCell* target = GET_CELL(item, column);
    // A column without choices has nothing to drop down.
    if (!choices || !target || IsEditing())
        return;
    if (!OfferEdit(item, column, *target))
        return;
    const CString current = target->GetText().C_STR();
    // The list deletes itself when its window goes (or the report closes it on Tab).
    auto* list = new MComboBoxInOtherControl(item, column);
    // The height of a combo box includes its opened list. Eleven cell heights are reserved: a cell
    // 20 pixels high gives 220.
    const RECT dropped{cell.left, cell.top, cell.right, cell.top + 11 * (cell.bottom - cell.top)};
    if (!list->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, dropped, this, kEditorId)) {
        delete list;
        return;
    }
    const std::vector<CString>& ends = descriptor.GetGroupEnds();
    for (INT_PTR i = 0; i < choices->GetSize(); ++i) {
        const CString& choice = choices->GetAt(i);
        const int at = list->AddString(choice);
        // A choice whose text is among the group ends gets the separator, so equal texts are all
        // marked.
        if (std::find(ends.begin(), ends.end(), choice) != ends.end())
            list->SetSeparator(at);
    }
    _AdjustDroppedWidth(*list);
    list->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    list->ShowDropDown(TRUE);
    const int found = list->FindString(-1, current);
    if (found >= 0)
        list->SetCurSel(found);
    // The window handle is kept rather than the object, which deletes itself with its window.
    // IsEditing can then ask Windows whether the editor still exists without touching a deleted
    // object.
    m_editor = list->m_hWnd;
    m_editItem = item;
    m_editColumn = column;
}

void MCtrlReport::OpenCellMenu(int item, int column, const RECT& cell)
{
    MPopupMenu* menu = m_columns[size_t(column)].GET_MENU(item);
    if (!menu || !menu->GetMenu()->m_hMenu)
        return;
    // The menu hangs from the cell's lower left corner. TrackPopupMenu needs screen coordinates,
    // hence the conversion.
    CPoint at(cell.left, cell.bottom);
    ClientToScreen(&at);
    menu->TrackPopupMenu(0u, TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, this);
}

// Works in two passes: first the parent is asked for each row, then the accepted rows are changed
// and reported one by one. A click on a selected row affects the whole selection, a click on
// another row just that one.
void MCtrlReport::ToggleFlag(int item, int column, CPoint point)
{
    const MCtrlReportCell* clicked = GET_CELL(item, column);
    if (!clicked)
        return;
    // The clicked cell decides the new value for all rows instead of each being inverted. If it
    // was on and the other selected ones are mixed, all accepted rows end up off.
    const bool value = !clicked->GetFlag();
    // The parent gets the address of this object as lParam with each notification. It lives on the
    // stack, so the parent must not keep the pointer after answering.
    MCtrlReportChanges changes;
    changes.m_column = uint32_t(column);
    const int last = GetItemCount() - 1;
    auto ask = [&](int i) {
        changes.m_last = i == last;
        if (NotifyParent(LVN_ITEMCHANGING, i, column, point, LVIF_IMAGE, reinterpret_cast<LPARAM>(&changes)) != 0)
            return; // refused: this row is left out
        const MCtrlReportRow* row = GET_ROW(i);
        changes.m_indices.push_back(i);
        changes.m_data.push_back(row ? row->GET_DATA() : nullptr);
    };
    if (GetItemState(item, LVIS_SELECTED) & LVIS_SELECTED) {
        std::vector<int> selected;
        GetSelectedIndices(selected);
        for (int i : selected)
            ask(i);
    } else {
        ask(item);
    }
    changes.m_last = false;
    // A copy, because the parent can reach the original list through the notifications below while
    // this loop runs over it.
    const std::vector<int32_t> accepted = changes.m_indices;
    for (size_t k = 0; k < accepted.size(); ++k) {
        const int i = accepted[k];
        // The parent may have changed the list while it was asked.
        if (MCtrlReportCell* cell = GET_CELL(i, column))
            cell->SetFlag(value);
        changes.m_last = k + 1 == accepted.size();
        NotifyParent(LVN_ITEMCHANGED, i, column, point, LVIF_IMAGE, reinterpret_cast<LPARAM>(&changes));
        if (i < GetItemCount())
            RedrawItems(i, i);
    }
}

// ---------------------------------------------------------------- in-place editing

bool MCtrlReport::IsEditing() const
{
    // The handle can outlast its window, so a non-null m_editor alone does not mean that an edit
    // is open.
    return m_editor && ::IsWindow(m_editor);
}

// Opens the editor from code. Column, row and cell must all permit editing, as for a click, but
// the row need not be selected.
void MCtrlReport::EditLabel(int item, int column, bool update)
{
    const MCtrlReportRow* row = GET_ROW(item);
    const MCtrlReportCell* cell = GET_CELL(item, column);
    if (!row || !cell || !m_columns[size_t(column)].IsEditEnabled() || !row->IsEditable() || !cell->IsEditEnabled())
        return;
    const int count = GetColumnCount();
    const std::vector<int> order = DisplayOrder(count);
    // _GetCellRect counts in display positions, so the column is looked up in the order first.
    // With the order 2, 0, 1, column 0 is at position 1.
    const auto at = std::find(order.begin(), order.end(), column);
    RECT rect{};
    if (at != order.end() && _GetCellRect(rect, item, int(at - order.begin())))
        _EnterCellEditMode(item, column, rect, update);
}

namespace {

// Turns "3,5" into "3.5", so that wcstod does not stop at a decimal comma. hadCommas tells the
// caller whether to put commas back into the result.
std::wstring WithPoints(const MString& text, bool* hadCommas = nullptr)
{
    std::wstring s = text.C_STR();
    bool commas = false;
    for (wchar_t& c : s)
        if (c == L',') {
            c = L'.';
            commas = true;
        }
    if (hadCommas)
        *hadCommas = commas;
    return s;
}

} // namespace

void MCtrlReport::_EnterCellEditMode(int item, int column, const RECT& cell, bool update)
{
    MCtrlReportCell* target = GET_CELL(item, column);
    if (!target || IsEditing())
        return;
    if (!OfferEdit(item, column, *target))
        return; // refused: nothing opens
    // Fetched again because the parent may have changed the list while it was asked, which could
    // leave the earlier pointer dangling.
    target = GET_CELL(item, column);
    if (!target)
        return;
    // The editor deletes itself when its window goes (or the report deletes it on Tab).
    auto* editor = new MEditInOtherControl(MEditInOtherControl::eReportList, item, column, target->GetText().C_STR());
    if (!editor->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_NOHIDESEL | ES_AUTOHSCROLL, cell, this, kEditorId)) {
        delete editor;
        return;
    }
    const MCtrlReportColumn& descriptor = m_columns[size_t(column)];
    if (descriptor.GET_TYPE() == MCtrlReportColumn::REAL) {
        const double value = std::wcstod(WithPoints(target->GetText()).c_str(), nullptr);
        editor->SetMode(MEdit::eDecimal | MEdit::eSigned);
        // Whole numbers are handed over with no decimals, others with the column's precision: 2
        // goes in with 0, 2.5 with the precision. A zero skips SetValue, so the editor keeps the
        // text it was constructed with.
        if (value != 0)
            editor->SetValue(value, LONG(value != double(int64_t(value)) ? descriptor.GetPrecision() : 0));
    } else if (descriptor.GET_TYPE() == MCtrlReportColumn::INTEGER) {
        const LONG value = LONG(std::wcstol(target->GetText().C_STR(), nullptr, 10));
        editor->SetMode(MEdit::eInteger | MEdit::eSigned);
        if (value != 0)
            editor->SetValue(value);
    }
    editor->SetSel(0, -1);
    // Handle, item and column are recorded before SetFocus, because the focus change sends
    // messages at once and code that runs on them may ask IsEditing.
    m_editor = editor->m_hWnd;
    m_editItem = item;
    m_editColumn = column;
    if (update)
        editor->UpdateWindow();
    editor->SetFocus();
}

BOOL MCtrlReport::OnReturn(NMHDR*, LRESULT* result)
{
    // OnEndLabelEdit reads and clears this: after Return the selection stays on the edited row
    // instead of following the mouse. FALSE passes the notification on to the parent.
    m_returnPressed = true;
    *result = 0;
    return FALSE;
}

BOOL MCtrlReport::OnEndLabelEdit(NMHDR* header, LRESULT* result)
{
    *result = 0;
    // Cleared at once, so that the click posted below after a refusal finds no open edit and can
    // start a new one.
    m_editor = nullptr;
    const auto* info = reinterpret_cast<const NMLVDISPINFOW*>(header);
    const int item = info->item.iItem, column = info->item.iSubItem;
    MCtrlReportCell* cell = GET_CELL(item, column);
    if (!cell)
        return FALSE;
    const MCtrlReportColumn& descriptor = m_columns[size_t(column)];
    // A copy of the text taken before it is overwritten; the refusal puts it back.
    const MString before = cell->GetText();
    // A null text leaves the cell as it is, but the parent is still notified and the selection is
    // still set below. An empty text is stored as empty and is not formatted as a zero.
    if (info->item.pszText) {
        if (descriptor.GET_TYPE() == MCtrlReportColumn::REAL && info->item.pszText[0]) {
            bool commas = false;
            // The number is read with points, brought to the column's precision and given its
            // comma back. With precision 2, "2,5" becomes "2.5", then "2.50", and is stored as
            // "2,50".
            const std::wstring text = WithPoints(MString(info->item.pszText), &commas);
            wchar_t formatted[400];
            std::swprintf(formatted, 400, L"%.*f", int(std::clamp(descriptor.GetPrecision(), 0, 100)),
                          std::wcstod(text.c_str(), nullptr));
            if (commas)
                for (wchar_t* c = formatted; *c; ++c)
                    if (*c == L'.')
                        *c = L',';
            cell->SetText(formatted);
        } else {
            cell->SetText(info->item.pszText);
        }
    }
    RECT rect{};
    GetSubItemRect(item, column, LVIR_BOUNDS, rect);
    // The cell already holds the new text when the parent is asked, so the parent can read it
    // there and judge it. The rectangle was taken before this call, as the parent may change the
    // list.
    if (NotifyParent(LVN_ITEMCHANGING, item, column, CPoint(0, 0), LVIF_TEXT) != 0) {
        // Refused: the old text back, and the edit opens again over the same cell.
        if (MCtrlReportCell* again = GET_CELL(item, column))
            again->SetText(before.C_STR());
        int left = rect.left, right = rect.right;
        if (column == 0 && GetColumnCount() > 1)
            right = left + GetColumnWidth(0);
        // Posted rather than sent, so the click is handled after this notification has been dealt
        // with. It aims at the middle of the cell; in column 0 the width is first cut to that
        // column, otherwise the middle of the whole row could hit another cell.
        PostMessage(WM_LBUTTONDOWN, 0, MAKELPARAM((left + right) / 2, (rect.top + rect.bottom) / 2));
        *result = 1;
        return TRUE;
    }
    RedrawItems(item, item);
    const bool handled = NotifyParent(LVN_ITEMCHANGED, item, column, CPoint(0, 0), LVIF_TEXT) != 0;
    // A drop-down leaves the selection as it is. After other edits it moves to the row under the
    // mouse, since a click elsewhere may have ended the edit; with Return, with
    // m_stayOverEditedItem or with the mouse over no cell it stays on the edited row.
    if (descriptor.GET_TYPE() != MCtrlReportColumn::DROPDOWN) {
        int select = item;
        if (!m_stayOverEditedItem && !m_returnPressed) {
            CPoint mouse;
            ::GetCursorPos(&mouse);
            ScreenToClient(&mouse);
            int hitItem = -1, hitColumn = -1;
            RECT hit{};
            if (HitTestEx(mouse, hitItem, hitColumn, hit)) {
                NotifyParent(LVN_ITEMCHANGED, hitItem, hitColumn, mouse, LVIF_STATE, 0, LVIS_SELECTED | LVIS_FOCUSED);
                select = hitItem;
            }
        }
        m_returnPressed = false;
        SelectSingleItem(select);
    }
    return handled;
}

// Goes to the next editable column to the right in index order, then to the following selected
// rows from column 0. It posts a click there instead of opening an editor itself. False means that
// no such cell was found and the Tab key keeps its normal meaning.
bool MCtrlReport::MoveEditingOnTab()
{
    std::vector<int> selected;
    GetSelectedIndices(selected);
    size_t next = 0;
    int startColumn = 0;
    if (IsEditing() && ::GetFocus() == m_editor) {
        // The open editor closes without reporting anything; editing moves on in its row.
        const int item = m_editItem;
        startColumn = m_editColumn + 1;
        // Returns just an object that already belongs to the window, not a temporary wrapper, so
        // the casts below see its real class.
        CWnd* editor = CWnd::FromHandlePermanent(m_editor);
        // Reset before the editor closes, so the posted click finds no edit in progress.
        m_editor = nullptr;
        if (auto* list = dynamic_cast<MComboBoxInOtherControl*>(editor))
            list->CloseWithoutReport();
        else
            delete dynamic_cast<MEditInOtherControl*>(editor);
        next = size_t(std::find(selected.begin(), selected.end(), item) - selected.begin());
        if (next == selected.size()) {
            // An edited row outside the selection is put in front, so its remaining columns come
            // first and the selected rows follow.
            selected.insert(selected.begin(), item);
            next = 0;
        }
    }
    const int columns = std::min(GetColumnCount(), int(m_columns.size()));
    for (; next < selected.size(); ++next, startColumn = 0) {
        const int item = selected[next];
        for (int c = startColumn; c < columns; ++c) {
            // Only the column's permission is tested here; those of the row and the cell are
            // checked by OnLButtonDown when the click arrives.
            if (!m_columns[size_t(c)].IsEditEnabled())
                continue;
            RECT rect{};
            if (!GetSubItemRect(item, c, LVIR_BOUNDS, rect))
                continue;
            // Column 0's bounds span the whole item; the click must land in its own part.
            if (c == 0 && GetColumnCount() > 1)
                rect.right = rect.left + GetColumnWidth(0);
            PostMessage(WM_LBUTTONDOWN, 0, MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
            return true;
        }
    }
    return false;
}

BOOL MCtrlReport::PreTranslateMessage(MSG* msg)
{
    // The wheel is swallowed during an edit, because scrolling would move the rows away under the
    // editor, which stays in its place.
    if (msg->message == WM_MOUSEWHEEL && IsEditing())
        return TRUE;
    if (m_headerTooltip.m_hWnd)
        m_headerTooltip.RelayEvent(msg);
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && MoveEditingOnTab())
        return TRUE;
    return CListCtrlPaint::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------- painting

namespace {

// Keeps 70 percent of each channel and cuts off the fraction: 255 becomes 178 and 101 becomes 70.
COLORREF Darken(COLORREF colour)
{
    constexpr double kKeep = 1.0 - 0.3;
    auto channel = [](int c) { return int(c * kKeep); };
    return RGB(channel(GetRValue(colour)), channel(GetGValue(colour)), channel(GetBValue(colour)));
}

} // namespace

// Paints a whole row: first the row colours, then the cells in display order with image or check
// box, text and drop-down arrow. Missing rows and cells are drawn empty, so a list can be painted
// while its items have no row data.
void MCtrlReport::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis || int(dis->itemID) < 0)
        return;
    const int item = int(dis->itemID);
    const MCtrlReportRow* row = GET_ROW(item);
    CDC* dc = CDC::FromHandle(dis->hDC);
    const bool focused = ::GetFocus() == m_hWnd;
    const bool selected = (dis->itemState & ODS_SELECTED) || (GetItemState(item, LVIS_SELECTED) & LVIS_SELECTED);
    const bool rowColoured = row && row->IsBackgroundColorUsed();
    const COLORREF highlight = rowColoured ? Darken(row->GetBackgroundColor()) : GetSysColor(COLOR_HIGHLIGHT);
    // The order of the tests is the priority: disabled beats everything, then come unselected,
    // selected with focus and selected without it. Without LVS_SHOWSELALWAYS an unfocused
    // selection looks like an ordinary row, except that a row with its own background keeps the
    // darkened shade.
    COLORREF back, text;
    if ((dis->itemState & ODS_DISABLED) || !IsWindowEnabled()) {
        back = GetSysColor(COLOR_BTNFACE);
        text = GetSysColor(COLOR_GRAYTEXT);
    } else if (!selected) {
        back = rowColoured ? row->GetBackgroundColor() : GetSysColor(COLOR_WINDOW);
        text = GetSysColor(COLOR_WINDOWTEXT);
    } else if (focused) {
        back = highlight;
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else if (GetStyle() & LVS_SHOWSELALWAYS) {
        back = rowColoured ? highlight : GetSysColor(COLOR_BTNFACE);
        text = GetSysColor(COLOR_BTNTEXT);
    } else {
        back = rowColoured ? highlight : GetSysColor(COLOR_WINDOW);
        text = GetSysColor(COLOR_WINDOWTEXT);
    }
    const CRect itemRect(dis->rcItem);
    dc->FillSolidRect(&itemRect, back);
    const COLORREF oldBack = dc->SetBkColor(back);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldText = dc->GetTextColor();

    const int count = std::min(GetColumnCount(), int(m_columns.size()));
    const std::vector<int> order = DisplayOrder(count);
    static const MCtrlReportCell kEmpty;
    CImageList* small = GetImageList(LVSIL_SMALL);
    int x = itemRect.left;
    for (int position = 0; position < count; ++position) {
        // Cells are laid side by side from the left, each starting where the previous one ended;
        // for this reason the loop goes by position and looks up the column.
        const int column = order[size_t(position)];
        if (column < 0 || column >= count)
            continue;
        const CRect cellRect(x, itemRect.top, x + GetColumnWidth(column), itemRect.bottom);
        x = cellRect.right;
        const MCtrlReportColumn& descriptor = m_columns[size_t(column)];
        // A row without this cell shows it empty.
        const MCtrlReportCell* found = row ? row->GET_CELL(unsigned(column)) : nullptr;
        const MCtrlReportCell& cell = found ? *found : kEmpty;
        const bool darken = selected && cell.IsDarkenOnSelection();
        const COLORREF cellBack = darken ? Darken(cell.GetBackgroundColor()) : cell.GetBackgroundColor();
        const int justify = descriptor.GetFormat() & LVCFMT_JUSTIFYMASK;
        CRect textRect = cellRect;
        UINT align = DT_LEFT;
        if (justify == LVCFMT_RIGHT) {
            textRect.right -= 3;
            align = DT_RIGHT;
        } else if (justify == LVCFMT_CENTER) {
            align = DT_CENTER;
        } else {
            textRect.left += 3;
        }
        const CString label = cell.GetText().C_STR();

        CImageList* list = descriptor.GetImageList(item);
        if (!list)
            list = small;
        // The cell's own image comes first, then the column's image for the flag. If neither gives
        // a usable index in the image list, a CHECK column falls back to the system's check box.
        int image = cell.GetImage();
        if (image == -1 && descriptor.IsFlagEnabled() && cell.IsFlagImageShown())
            image = descriptor.GET_IMAGE(cell.GetFlag());
        CSize imageSize(0, 0);
        bool checkBox = false;
        if (list && list->GetSafeHandle() && image >= 0 && image < list->GetImageCount()) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(list->GetSafeHandle(), &cx, &cy);
            imageSize = CSize(cx, cy);
        } else if (descriptor.GET_TYPE() == MCtrlReportColumn::CHECK) {
            imageSize = CSize(GetSystemMetrics(SM_CXMENUCHECK), GetSystemMetrics(SM_CYMENUCHECK));
            checkBox = true;
        }
        // The provider has two roles. In a cell with an image or check box it replaces that image
        // and the label is still written beside it; in a cell without one it draws the whole cell
        // and the label is left out.
        MCtrlReportColumn::IDrawCellProvider* provider = descriptor.GetDrawCellProvider();
        // A column too narrow for the image and two spare pixels shows none: a 16 pixel image
        // needs a cell of at least 18.
        if (imageSize.cx > 0 && cellRect.Width() >= imageSize.cx + 2) {
            SIZE extent{};
            ::GetTextExtentPoint32W(dc->m_hDC, label.GetString(), label.GetLength(), &extent);
            const int textWidth = extent.cx;
            // For centred columns image and text are placed together. In a cell from 0 to 100 with
            // a 40 pixel text and a 16 pixel image, the image starts at 50 - 20 - 8 - 2 = 20, and
            // the text area starts at 38.
            int left = cellRect.left;
            if (justify == LVCFMT_RIGHT)
                left = cellRect.right - textWidth - 2;
            else if (justify == LVCFMT_CENTER)
                left = cellRect.left + cellRect.Width() / 2 - textWidth / 2 - imageSize.cx / 2 - 2;
            const CRect imageRect(left, cellRect.top, left + imageSize.cx, cellRect.top + imageSize.cy);
            if (cell.IsBackgroundColorUsed())
                dc->FillSolidRect(&imageRect, cellBack);
            if (provider) {
                provider->DrawCell(dc, item, column, imageRect);
            } else if (checkBox) {
                RECT box = imageRect;
                ::DrawFrameControl(dc->m_hDC, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (cell.GetFlag() ? DFCS_CHECKED : 0));
            } else if (m_useForegroundForImages && cell.IsForegroundColorUsed()) {
                // Blends the image half and half with the cell's foreground colour, so an icon can
                // be tinted without a second image.
                list->DrawEx(dc, image, imageRect.TopLeft(), imageSize, CLR_NONE, cell.GetForegroundColor(),
                             ILD_TRANSPARENT | ILD_BLEND50);
            } else {
                list->Draw(dc, image, imageRect.TopLeft(), ILD_TRANSPARENT);
            }
            textRect.left = imageRect.left + imageSize.cx + 2;
        } else if (cell.IsBackgroundColorUsed()) {
            dc->FillSolidRect(&textRect, cellBack);
        }
        dc->SetTextColor(cell.IsForegroundColorUsed() ? cell.GetForegroundColor() : text);
        if (provider && imageSize.cx == 0) {
            // A cell without an image is the provider's whole, over its background and in
            // the row's text colour.
            provider->DrawCell(dc, item, column, cellRect);
        } else {
            RECT drawn = textRect;
            ::DrawTextW(dc->m_hDC, label.GetString(), label.GetLength(), &drawn,
                        align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }

        if (descriptor.GET_TYPE() == MCtrlReportColumn::DROPDOWN && !cell.IsDropdownArrowHidden() &&
            (cell.IsDropdownArrowForced() || (selected && focused) || descriptor.IsDropdownArrowShownAlways())) {
            const int side = GetSystemMetrics(SM_CYVSCROLL);
            // As wide as the arrow button of a vertical scroll bar and one pixel inside the cell:
            // with a side of 17 and a right edge of 200 it spans 182 to 199. It is drawn after the
            // text and therefore covers a long one.
            RECT arrow{cellRect.right - 1 - side, cellRect.top + 1, cellRect.right - 1, cellRect.bottom - 1};
            ::DrawFrameControl(dc->m_hDC, &arrow, DFC_SCROLL,
                               DFCS_SCROLLDOWN | (cell.IsEditEnabled() ? 0 : DFCS_INACTIVE));
        }
        _DrawSpecial(dc, cellRect, descriptor);
    }
    if (focused && (dis->itemState & ODS_FOCUS))
        ::DrawFocusRect(dc->m_hDC, &itemRect);
    // The device context belongs to the list-view, so its colours and mode are put back for
    // whatever is drawn next.
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
    dc->SetBkColor(oldBack);
}


// Frees the row when its item is deleted. The item's data is zeroed so that GET_ROW answers null
// and DeleteRows cannot free the same row again. With m_deleteRowData off the rows stay with
// whoever made them.
void MCtrlReport::OnDeleteItem(NMHDR* header, LRESULT* result)
{
    auto* nm = reinterpret_cast<NMLISTVIEW*>(header);
    if (m_deleteRowData && nm->lParam) {
        delete reinterpret_cast<MCtrlReportRow*>(nm->lParam);
        SetItemData(nm->iItem, 0);
    }
    *result = 0;
}

// May run twice, from OnDestroy and from the destructor: the data is zeroed after each deletion,
// and deleting a null pointer does nothing.
void MCtrlReport::DeleteRows()
{
    if (!m_deleteRowData)
        return;
    for (int i = 0, n = GetItemCount(); i < n; ++i) {
        delete reinterpret_cast<MCtrlReportRow*>(GetItemData(i));
        SetItemData(i, 0);
    }
}

void MCtrlReport::OnDestroy()
{
    // The list-view forgets its items without telling anyone when its window goes.
    DeleteRows();
    if (m_headerTooltip.m_hWnd)
        m_headerTooltip.DestroyWindow();
    // Comes last, because DeleteRows needs the items while the list-view still holds them.
    Default();
}

void MCtrlReport::OnMouseMove(UINT, CPoint point)
{
    Default();
    if (!m_headerTooltip.m_hWnd || !m_headerTooltip.IsWindowVisible())
        return;
    int item = -1, column = -1;
    RECT cell{};
    // The tooltip is updated only when the mouse enters another cell, not at every movement; the
    // last cell is remembered for that.
    if (HitTestEx(point, item, column, cell) && (item != m_hoverItem || column != m_hoverColumn)) {
        m_hoverItem = item;
        m_hoverColumn = column;
        m_headerTooltip.SendMessage(TTM_UPDATE);
    }
}

void MCtrlReport::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    // Taking the focus also takes it away from an open in-place editor before the rows move.
    if (::GetFocus() != m_hWnd)
        SetFocus();
    Default();
    // The parent gets the scrolling after it has happened, with the list's window as the sender,
    // so it can follow along. Horizontal scrolling is not passed on.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_VSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(m_hWnd));
}

void MCtrlReport::OnHScroll(UINT, UINT, CScrollBar*)
{
    if (::GetFocus() != m_hWnd)
        SetFocus();
    Default();
}

namespace {

// An index that names the removed image names none; the ones above it move down by one.
int32_t AfterRemoval(int32_t image, int removed)
{
    // With image 2 removed, 1 stays 1, 2 becomes -1 and 5 becomes 4. An existing -1 is below any
    // removed index and stays -1.
    if (image == removed)
        return -1;
    return image > removed ? image - 1 : image;
}

} // namespace

// Brings the stored image indices in line after an image was removed from the list. It must run
// exactly once per removal, since a second run would shift the higher indices again.
void MImageListComposerLinkToCtrlReport::OnDeleteImage(int index)
{
    if (!m_report)
        return;
    for (int c = 0, columns = m_report->GetColumnDescriptorCount(); c < columns; ++c) {
        MCtrlReportColumn* column = m_report->AccessColumn(c);
        column->SetImages(AfterRemoval(column->GET_IMAGE(false), index), AfterRemoval(column->GET_IMAGE(true), index));
    }
    // The descriptors exist without a window, but the rows are reached through the list's items,
    // so they can be corrected only while there is one.
    if (!m_report->m_hWnd)
        return;
    for (int item = 0, items = m_report->GetItemCount(); item < items; ++item)
        if (MCtrlReportRow* row = m_report->GET_ROW(item))
            for (unsigned c = 0; c < row->GetCellCount(); ++c)
                if (MCtrlReportCell* cell = row->GET_CELL(c))
                    cell->SetImage(AfterRemoval(cell->GetImage(), index));
}
