#include "guicontrols/MCtrlReport.h"

BEGIN_MESSAGE_MAP(MCtrlReport, CListCtrl)
    ON_WM_LBUTTONDOWN()
    ON_WM_DESTROY()
    ON_NOTIFY_REFLECT(LVN_DELETEITEM, OnDeleteItem)
END_MESSAGE_MAP()

BOOL MCtrlReport::INIT(CImageList* images)
{
    ModifyStyle(LVS_TYPEMASK | LVS_EDITLABELS, LVS_REPORT | LVS_OWNERDRAWFIXED);
    if (images)
        SetImageList(images, LVSIL_SMALL);
    m_columns.clear();
    return TRUE;
}

void MCtrlReport::EnableMultipleSelection(bool)
{
    ModifyStyle(LVS_SINGLESEL, 0);
}

MCtrlReportColumn* MCtrlReport::ADD_COLUMN(const wchar_t* text, int width, bool edit, bool flagImages, int offImage,
                                           int onImage, int format)
{
    const int index = GetColumnCount();
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = format;
    column.cx = width;
    column.pszText = const_cast<wchar_t*>(text ? text : L"");
    column.iSubItem = index;
    InsertColumn(index, &column);
    MCtrlReportColumn& descriptor = m_columns.emplace_back();
    descriptor.ENABLE_EDIT(edit);
    descriptor.ENABLE_FLAG(flagImages, offImage, onImage);
    descriptor.SetFormat(format);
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
    return header ? int(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : int(m_columns.size());
}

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
    const int before = GetItemCount();
    ADD_ROW(*row);
    if (GetItemCount() == before) { // the list refused the item: nobody would delete the row
        delete row;
        return nullptr;
    }
    return row;
}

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
    if (unsigned(item) != 0xFFFFFFFFu)
        RedrawItems(item, item);
    return true;
}

bool MCtrlReport::SetCell(int item, int column, const wchar_t* text, MCtrlReportRow* row)
{
    MCtrlReportCell* cell = _GetCellFromRow(item, column, row);
    if (cell->GetText() == (text ? text : L""))
        return false;
    cell->SetText(text);
    if (unsigned(item) != 0xFFFFFFFFu)
        RedrawItems(item, item);
    return true;
}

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

void MCtrlReport::OnLButtonDown(UINT flags, CPoint point)
{
    int item = -1, column = -1;
    RECT cell{};
    if (HitTestEx(point, item, column, cell) && m_columns[size_t(column)].TogglesFlag()) {
        const MCtrlReportCell* target = GET_CELL(item, column);
        const MCtrlReportRow* row = GET_ROW(item);
        if (target && row && target->IsEditEnabled()) {
            ToggleFlag(item, column, point);
            return;
        }
    }
    (void)flags;
    Default();
}

LRESULT MCtrlReport::NotifyParent(UINT code, int item, int column, CPoint point, MCtrlReportChanges& changes)
{
    CWnd* parent = GetParent();
    if (!parent)
        return 0;
    NMLISTVIEW nm{};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = UINT_PTR(GetDlgCtrlID());
    nm.hdr.code = code;
    nm.iItem = item;
    nm.iSubItem = column;
    nm.uChanged = LVIF_IMAGE;
    nm.ptAction = point;
    nm.lParam = reinterpret_cast<LPARAM>(&changes);
    return parent->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

void MCtrlReport::ToggleFlag(int item, int column, CPoint point)
{
    MCtrlReportChanges changes;
    changes.m_column = uint32_t(column);
    changes.m_indices.push_back(item);
    changes.m_data.push_back(GET_ROW(item)->GET_DATA());
    changes.m_last = true;
    if (NotifyParent(LVN_ITEMCHANGING, item, column, point, changes) != 0)
        return;
    // The parent may have changed the list while it was asked.
    MCtrlReportCell* cell = GET_CELL(item, column);
    if (!cell)
        return;
    SetCell(item, column, !cell->GetFlag());
    NotifyParent(LVN_ITEMCHANGED, item, column, point, changes);
}

void MCtrlReport::OnDeleteItem(NMHDR* header, LRESULT* result)
{
    auto* nm = reinterpret_cast<NMLISTVIEW*>(header);
    if (m_deleteRowData && nm->lParam) {
        delete reinterpret_cast<MCtrlReportRow*>(nm->lParam);
        SetItemData(nm->iItem, 0);
    }
    *result = 0;
}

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
    Default();
}
