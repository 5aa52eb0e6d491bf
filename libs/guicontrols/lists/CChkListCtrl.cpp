/*
 * Turns column ids into column positions and runs cell reads and writes through one pair of
 * methods, GetCellDataInternal and SetCellDataInternal, which pick between the list-view's own
 * texts and the derived class. Painting, hit testing, clicks and label editing build on that pair,
 * so they work the same in both modes. Init has to run before columns are added, and the column
 * descriptions have to stay in the same order as the header's columns. A click records a pending
 * cell, the begin notification turns it into the edited cell, and the end notification clears that
 * again.
 */
#include "guicontrols/lists/CChkListCtrl.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "guicontrols/drawing/WDC.h"
#include "platform/mfc/AfxException.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"

namespace {

constexpr wchar_t kCheckPrefix[] = L"##CHECK:";
// Has to equal the length of kCheckPrefix, since it is used as the index of the state digit.
constexpr int kCheckPrefixLength = 8;
constexpr wchar_t kUnknownKind[] = L"Unkonwn Data Type";

// Averages each channel with integer division, so 255 and 240 give 247.
COLORREF HalfWay(COLORREF a, COLORREF b)
{
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

// Returns -1 for anything but a hex digit. The test comes first because wcstol would give 0 for
// such a character, which is also a valid state.
int HexDigit(wchar_t c)
{
    const wchar_t digit[2] = {c, 0};
    return std::iswxdigit(wint_t(c)) ? int(std::wcstol(digit, nullptr, 16)) : -1;
}

CString EncodeCheck(int state)
{
    // The low four bits are the whole state, so 15 stays 15 and reads back as itself.
    CString text;
    // Spells the prefix out again, so it must change together with kCheckPrefix or
    // GetCellDataInternal no longer recognises the stored text. State 3 becomes "##CHECK:3" and
    // state 10 "##CHECK:a".
    text.Format(L"##CHECK:%x", unsigned(state) & 0xFu);
    return text;
}

} // namespace

// ---------------------------------------------------------------- the editor

BEGIN_MESSAGE_MAP(CChkListEdit, CEdit)
ON_WM_WINDOWPOSCHANGING()
ON_CONTROL_REFLECT_EX(EN_KILLFOCUS, OnKillFocus)
END_MESSAGE_MAP()

void CChkListEdit::OnWindowPosChanging(WINDOWPOS* pos)
{
    // The base call comes first so that the values set below are the ones that stand.
    CEdit::OnWindowPosChanging(pos);
    // The list-view places its editor over the first column; it belongs on the cell.
    pos->x = m_rect.left;
    pos->y = m_rect.top;
    pos->cx = m_rect.Width();
    pos->cy = m_rect.Height();
    // With either flag left set, Windows would ignore the new position or size.
    pos->flags &= ~UINT(SWP_NOMOVE | SWP_NOSIZE);
}

// The return value decides whether the reflected EN_KILLFOCUS stops here: TRUE keeps it from the
// list-view, which would otherwise end the label edit in the middle of a save; FALSE passes it on.
BOOL CChkListEdit::OnKillFocus()
{
    return m_saving;
}

BOOL CChkListEdit::PreTranslateMessage(MSG* msg)
{
    // A refused save swallows the Return key, so the editor stays open with its text. After a
    // successful save the key goes on to the edit as usual.
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && m_owner && !m_owner->SaveEditedLabel())
        return TRUE;
    return CEdit::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------- rows

CChkListCtrl::CChkListItem& CChkListCtrl::CChkListItem::Text(UINT id, const wchar_t* text)
{
    m_owner->SetItemText(m_index, id, text);
    return *this;
}

CChkListCtrl::CChkListItem& CChkListCtrl::CChkListItem::Check(UINT id, int state)
{
    m_owner->SetCheck(m_index, id, state);
    return *this;
}

CChkListCtrl::CChkListItem& CChkListCtrl::CChkListItem::Data(DWORD_PTR data)
{
    m_owner->SetItemData(m_index, data);
    return *this;
}

// ---------------------------------------------------------------- the list

IMPLEMENT_DYNAMIC(CChkListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CChkListCtrl, CListCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_ERASEBKGND()
ON_NOTIFY_REFLECT(LVN_GETDISPINFOW, OnGetDispInfo)
ON_NOTIFY_REFLECT(LVN_BEGINLABELEDITW, OnBeginLabelEdit)
ON_NOTIFY_REFLECT(LVN_ENDLABELEDITW, OnEndLabelEdit)
END_MESSAGE_MAP()

CChkListCtrl::~CChkListCtrl() = default;

void CChkListCtrl::Init(UINT bitmapId)
{
    ModifyStyle(0, WS_CLIPCHILDREN | LVS_REPORT | LVS_OWNERDRAWFIXED);
    // Dropping the old images first lets Init be called again with another bitmap.
    m_checkImages.DeleteImageList();
    m_checkImages.Create(bitmapId, kCheckSize, 0, RGB(255, 255, 255));
    m_initialised = true;
}

int CChkListCtrl::AddColumn(UINT id, const wchar_t* header, int width, UINT alignment, int editable,
                            const wchar_t* regName)
{
    return AddColumnAt(id, header, width, alignment, editable, regName);
}

int CChkListCtrl::AddColumn(UINT id, const wchar_t* header, const wchar_t* regName, int width, UINT alignment,
                            int editable)
{
    return AddColumnAt(id, header, width, alignment, editable, regName);
}

int CChkListCtrl::AddColumnAt(UINT id, const wchar_t* header, int width, UINT alignment, int editable,
                              const wchar_t* regName)
{
    if (!m_initialised)
        return -1;
    // The new description and the new header column share this index, which is what lets m_columns
    // be indexed by column position.
    const int index = int(m_columns.size());
    SColInfo& info = m_columns.emplace_back();
    info.id = id;
    info.alignment = alignment;
    info.editable = editable;
    info.regName = regName ? regName : L"";
    // A width of -120 makes this the free column with a minimum and starting width of 120. The
    // registry is not read for it, as its width follows the window.
    if (width < 0) {
        width = -width;
        m_freeColumnId = int(id);
        m_freeColumnMinimum = width;
    } else if (m_root) {
        MRegKey key(m_path, MRegKey(m_root, 0));
        int stored = 0;
        // GetColRegName looks the name up in m_columns, so the description has to be filled in
        // before this call.
        if (key.GetRegInt(GetColRegName(index), stored))
            width = stored;
    }
    // The centre format applies to the header; the cells follow info.alignment when DrawItem
    // paints them.
    const int result = InsertColumn(index, header ? header : L"", LVCFMT_CENTER, width, index);
    // The new column takes its room from the free column, if there is one.
    AdjustFreeSizedCol();
    return result;
}

void CChkListCtrl::DeleteAllColumns()
{
    // Goes from the last column to the first, so that the indices still to be visited stay valid.
    // Each description goes with its column.
    for (int c = GetColumnCount() - 1; c >= 0; --c) {
        if (c < int(m_columns.size()))
            m_columns.erase(m_columns.begin() + c);
        DeleteColumn(c);
    }
    m_columns.clear();
    // A later column with the free column's id is not free by that alone.
    m_freeColumnId = -1;
}

// Asks the header control, not m_columns, and gives 0 without a header. The two counts can differ,
// which is why callers check an index against m_columns as well.
int CChkListCtrl::GetColumnCount() const
{
    const HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    return header ? int(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

// Throws for an index without a description, so callers that take an index from a hit test or a
// notification check it first.
const CChkListCtrl::SColInfo& CChkListCtrl::Column(int index) const
{
    if (index < 0 || size_t(index) >= m_columns.size())
        AfxThrowInvalidArgException();
    return m_columns[size_t(index)];
}

UINT CChkListCtrl::GetSubItemByCol(int column) const
{
    if (m_columns.empty())
        return UINT(column);
    return Column(column).id;
}

// On duplicate ids the first column wins, so the later one cannot be reached by id.
int CChkListCtrl::GetColBySubItem(UINT id) const
{
    for (size_t c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].id == id)
            return int(c);
    return -1;
}

void CChkListCtrl::AdjustColWidth(UINT id)
{
    const int column = GetColBySubItem(id);
    if (column < 0)
        return;
    // Only the cell texts are measured, not the header. An empty list leaves the column 8 pixels
    // wide.
    int widest = 0;
    for (int i = 0, n = GetItemCount(); i < n; ++i)
        widest = std::max(widest, GetStringWidth(GetItemText(i, id)));
    SetColumnWidth(column, widest + 8);
}

void CChkListCtrl::AdjustFreeSizedCol()
{
    if (m_freeColumnId < 0 || !m_hWnd)
        return;
    const int free = GetColBySubItem(UINT(m_freeColumnId));
    if (free < 0)
        return;
    CRect client;
    GetClientRect(&client);
    // Room for a vertical scroll bar is set aside in advance. With a client width of 500, a bar of
    // 17 and other columns of 300 in total, the free column gets 183, or its minimum if that is
    // larger.
    int width = client.Width() - GetSystemMetrics(SM_CXVSCROLL);
    for (int c = 0, n = GetColumnCount(); c < n; ++c)
        if (c != free)
            width -= GetColumnWidth(c);
    SetColumnWidth(free, std::max(width, m_freeColumnMinimum));
}

// Reads each width from the header control and sets it again through the list-view. AddItem runs
// this before the first row goes in.
void CChkListCtrl::UpdateColumnWidths()
{
    const HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (!header)
        return;
    for (int c = 0, n = GetColumnCount(); c < n; ++c) {
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        if (::SendMessageW(header, HDM_GETITEMW, WPARAM(c), reinterpret_cast<LPARAM>(&item)))
            SetColumnWidth(c, item.cxy);
    }
}

// ---------------------------------------------------------------- cells

CChkListCtrl::CChkListItem CChkListCtrl::AddItem(int index)
{
    const int count = GetItemCount();
    if (count == 0)
        UpdateColumnWidths();
    // With 5 rows, both -1 and 9 insert at index 5.
    if (index < 0 || index > count)
        index = count;
    // The chained calls write to the index InsertItem returned, which can differ from the
    // requested one in a sorted list.
    return CChkListItem(this, InsertItem(index, L""));
}

// A null text is stored as an empty one. FALSE means that the id is unknown or that the derived
// class refused the value.
BOOL CChkListCtrl::SetItemText(int item, UINT id, const wchar_t* text)
{
    SCellData data;
    data.kind = 0;
    data.text = text ? text : L"";
    return SetCellDataInternal(item, id, data) != 0;
}

// A list that holds its own data keeps only the low four bits, while SetCellData receives the
// state as given.
BOOL CChkListCtrl::SetCheck(int item, UINT id, int state)
{
    SCellData data;
    data.kind = 1;
    data.state = state;
    return SetCellDataInternal(item, id, data) != 0;
}

CString CChkListCtrl::GetItemText(int item, UINT id) const
{
    SCellData data;
    GetCellDataInternal(item, id, data);
    if (data.kind == 0)
        return data.text;
    // A check box yields its stored form, such as "##CHECK:1", in both modes.
    if (data.kind == 1)
        return EncodeCheck(data.state);
    return kUnknownKind;
}

// Gives -1 for a text cell and also for an unknown id, which reads as an empty text.
int CChkListCtrl::GetCheck(int item, UINT id) const
{
    SCellData data;
    GetCellDataInternal(item, id, data);
    return data.kind == 1 ? data.state : -1;
}

// The default leaves the cell data as it was passed in, so the cell shows as an empty text.
void CChkListCtrl::GetCellData(int, UINT, SCellData&) const {}

void CChkListCtrl::GetRowInfo(int, SRowInfo&) {}

// Zero means refused. A derived class in owner-data mode has to override this and return nonzero
// before an edit or a check click can take effect.
int CChkListCtrl::SetCellData(int, UINT, SCellData&)
{
    return 0;
}

void CChkListCtrl::GetCellDataInternal(int item, UINT id, SCellData& data) const
{
    const int column = GetColBySubItem(id);
    if (column < 0) {
        data.kind = 0;
        data.text.Empty();
        return;
    }
    // Set before the derived class is asked, so GetCellData can override the column's setting for
    // a single cell.
    data.editable = m_columns[size_t(column)].editable;
    if (IsDataVirtual()) {
        GetCellData(item, id, data);
        return;
    }
    const CString text = CListCtrl::GetItemText(item, column);
    // Only a text of exactly nine characters, the prefix and one hex digit, counts as a check box.
    // "##CHECK:3" gives state 3, while "##CHECK:" or "##CHECK:12" stays a text.
    const int digit = text.GetLength() == kCheckPrefixLength + 1 ? HexDigit(text[kCheckPrefixLength]) : -1;
    if (digit >= 0 && text.Left(kCheckPrefixLength) == kCheckPrefix) {
        data.kind = 1;
        data.state = digit;
    } else {
        data.kind = 0;
        data.text = text;
    }
}

int CChkListCtrl::SetCellDataInternal(int item, UINT id, SCellData& data)
{
    const int column = GetColBySubItem(id);
    if (m_columns.empty() || column < 0)
        return 0;
    if (IsDataVirtual()) {
        const int result = SetCellData(item, id, data);
        // ClickCheckBox suppresses this repaint while it changes many rows and redraws the list
        // once at the end.
        if (result && !m_suppressUpdate)
            Update(item);
        return result;
    }
    const CString text = data.kind == 0 ? data.text : data.kind == 1 ? EncodeCheck(data.state) : CString(kUnknownKind);
    CListCtrl::SetItemText(item, column, text);
    return 1;
}

// Decides whether a cell can be edited at all: its id must be known, it must be a text, and
// neither the column nor the derived class may have it marked as not editable.
bool CChkListCtrl::GetItemTextForEdit(CString& text, int item, UINT id) const
{
    if (GetColBySubItem(id) < 0)
        return false;
    SCellData data;
    GetCellDataInternal(item, id, data);
    if (data.kind != 0 || !data.editable)
        return false;
    text = data.text;
    return true;
}

// ---------------------------------------------------------------- the registry

CString CChkListCtrl::GetColRegName(int column) const
{
    // With the prefix "List", a column named "Size" gives "List.Size", and an unnamed column 3
    // gives "List#03". Unnamed columns are therefore tied to their position.
    CString name = m_prefix;
    if (column >= 0 && size_t(column) < m_columns.size() && !m_columns[size_t(column)].regName.IsEmpty()) {
        name += L".";
        name += m_columns[size_t(column)].regName;
    } else {
        name.AppendFormat(L"#%02d", column);
    }
    return name;
}

void CChkListCtrl::SaveColWidths()
{
    if (!m_root || !m_hWnd)
        return;
    MRegKey key(m_path, MRegKey(m_root, 0));
    for (int c = 0, n = GetColumnCount(); c < n; ++c) {
        // The free column's value is deleted, not written, because its width is worked out from
        // the window.
        const bool free = m_freeColumnId >= 0 && size_t(c) < m_columns.size() && m_columns[size_t(c)].id == UINT(m_freeColumnId);
        if (free)
            key.DeleteValue(GetColRegName(c));
        else
            key.SetRegInt(GetColRegName(c), GetColumnWidth(c));
    }
}

bool CChkListCtrl::RegSave()
{
    SaveColWidths();
    return true;
}

// ---------------------------------------------------------------- hit tests

void CChkListCtrl::CalcCheckRect(const CRect& cell, CRect& box)
{
    // A cell 60 wide and 17 high at the origin gets a box from (24, 3) to (35, 14). In a cell
    // smaller than the box, the box sticks out on both sides.
    const int x = cell.left + (cell.Width() - kCheckSize) / 2;
    const int y = cell.top + (cell.Height() - kCheckSize) / 2;
    box.SetRect(x, y, x + kCheckSize, y + kCheckSize);
}

void CChkListCtrl::GetCellRect(int item, int column, CRect& rect) const
{
    RECT bounds{};
    GetSubItemRect(item, column, LVIR_BOUNDS, bounds);
    rect = bounds;
    // For column 0 the list-view reports the bounds of the whole row, so the right edge is taken
    // from the column's width.
    rect.right = rect.left + GetColumnWidth(column);
}

// Gives the item from the list-view's hit test and -1 for the column when no cell holds the point.
// PtInRect leaves out the right edge, so a point on a border belongs to one cell only.
void CChkListCtrl::GetColFromPt(int& item, int& column, CPoint point) const
{
    LVHITTESTINFO info{};
    info.pt = point;
    item = HitTest(&info);
    column = -1;
    if (item < 0)
        return;
    for (int c = 0, n = GetColumnCount(); c < n; ++c) {
        CRect cell;
        GetCellRect(item, c, cell);
        if (cell.PtInRect(point)) {
            column = c;
            return;
        }
    }
}

void CChkListCtrl::GetSubItemFromPt(int& item, UINT& id, CPoint point) const
{
    int column = -1;
    GetColFromPt(item, column, point);
    // The range check keeps GetSubItemByCol from throwing; a point outside the described columns
    // gives UINT(-1).
    id = column >= 0 && (m_columns.empty() || size_t(column) < m_columns.size()) ? GetSubItemByCol(column) : UINT(-1);
}

// The outputs are filled in even when the result is false: OnLButtonDown needs the item and id of
// a clicked text cell. The state is -1 unless the cell is a check box, and each output pointer may
// be null.
bool CChkListCtrl::HitTestCheckBox(CPoint point, int* itemOut, UINT* idOut, int* stateOut) const
{
    int item = -1, column = -1;
    GetColFromPt(item, column, point);
    UINT id = UINT(-1);
    int state = -1;
    bool inside = false;
    if (item >= 0 && column >= 0 && size_t(column) < m_columns.size()) {
        id = m_columns[size_t(column)].id;
        SCellData data;
        GetCellDataInternal(item, id, data);
        if (data.kind == 1) {
            state = data.state;
            CRect cell, box;
            GetCellRect(item, column, cell);
            CalcCheckRect(cell, box);
            inside = box.PtInRect(point) != FALSE;
        }
    }
    if (itemOut)
        *itemOut = item;
    if (idOut)
        *idOut = id;
    if (stateOut)
        *stateOut = state;
    return inside;
}

// ---------------------------------------------------------------- clicks

void CChkListCtrl::SetCheckIfPossibleWithNotify(int item, UINT id, int state)
{
    const int current = GetCheck(item, id);
    // Skips cells that are not check boxes and boxes that are greyed or hidden. State 3, checked
    // and greyed, gives 3 & 6 = 2 and is left alone.
    if (current < 0 || (current & 6))
        return;
    SCellData data;
    data.kind = 1;
    data.state = state;
    if (!SetCellDataInternal(item, id, data))
        return;
    // Sent only after the value has been stored, so a parent that reads the cell while handling it
    // sees the new state.
    NMLISTVIEW nm{};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = UINT_PTR(GetDlgCtrlID());
    nm.hdr.code = kCheckChanged;
    nm.iItem = item;
    // Carries the column's id, not its position.
    nm.iSubItem = int(id);
    nm.uNewState = UINT(state);
    nm.lParam = LPARAM(GetItemData(item));
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

void CChkListCtrl::ClickCheckBox(int item, UINT id, int state)
{
    SetFocus();
    // A click on an unselected row makes it the only selected one; a click inside an existing
    // selection keeps that selection, so the change reaches all its rows.
    if (!(GetItemState(item, LVIS_SELECTED) & LVIS_SELECTED)) {
        CListCtrl::SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        CListCtrl::SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        // Moves the anchor for a later Shift selection to the clicked row.
        SetSelectionMark(item);
    }
    // Focus and selection have moved by now even if the box itself is greyed or hidden.
    if (state & 6)
        return;
    // The clicked box decides the state for the whole selection; rows are not toggled one by one.
    // States 0, 1, 0 with a click on the first become 1, 1, 1.
    const int newState = (state & 1) ? 0 : 1;
    m_suppressUpdate = true;
    for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED))
        SetCheckIfPossibleWithNotify(row, id, newState);
    m_suppressUpdate = false;
    RedrawWindow(nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE);
}

void CChkListCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    // When the derived class refuses the edited text, the click is dropped and the editor stays
    // open.
    if (!SaveEditedLabel())
        return;
    int item = -1, state = -1;
    UINT id = UINT(-1);
    const bool onBox = HitTestCheckBox(point, &item, &id, &state);
    // The begin notification of a label edit names no column, so the clicked cell is remembered
    // here before the base class can start an edit.
    m_pendingItem = item;
    m_pendingId = int(id);
    if (!onBox) {
        // Keeps a click in the row being edited from opening another editor. It has to be worked
        // out before the base call, which can end the edit and reset m_editItem.
        m_blockEdit = m_editItem >= 0 && m_editItem == item;
        CListCtrl::OnLButtonDown(flags, point);
        return;
    }
    ClickCheckBox(item, id, state);
}

void CChkListCtrl::OnLButtonDblClk(UINT flags, CPoint point)
{
    // The second press of a fast pair arrives as a double click. Treating it as a normal press on
    // a box makes two quick clicks toggle twice.
    if (HitTestCheckBox(point, nullptr, nullptr, nullptr))
        OnLButtonDown(flags, point);
    else
        CListCtrl::OnLButtonDblClk(flags, point);
}

// ---------------------------------------------------------------- label editing

BOOL CChkListCtrl::EditLabel(int item, UINT id)
{
    CString text;
    if (item < 0 || item >= GetItemCount() || GetColBySubItem(id) < 0 || !GetItemTextForEdit(text, item, id))
        return FALSE;
    // LVN_BEGINLABELEDIT arrives during the base call below, so the pending cell has to be set and
    // any block from an earlier click lifted first.
    m_pendingItem = item;
    m_pendingId = int(id);
    m_blockEdit = false;
    // The list-view needs the focus to start a label edit.
    SetFocus();
    CListCtrl::EditLabel(item);
    return TRUE;
}

// Lets the derived class refuse a text while the editor is still open. A list that holds its own
// data has nothing to do here, as OnEndLabelEdit stores its text.
int CChkListCtrl::SaveEditedLabel()
{
    if (!IsDataVirtual() || !m_editing)
        return 1;
    SCellData data;
    data.kind = 0;
    CEdit* edit = GetEditControl();
    if (edit)
        edit->GetWindowText(data.text);
    // If SetCellData takes the focus away, for example with a message box, the list-view does not
    // hear of it and leaves the editor alone.
    m_editor.m_saving = TRUE;
    const int result = SetCellDataInternal(m_editItem, UINT(m_editId), data);
    m_editor.m_saving = FALSE;
    // Clearing the flag keeps OnEndLabelEdit from writing the same text a second time in
    // owner-data mode. After a refusal it stays set, so the save can be tried again.
    if (result)
        m_editing = false;
    return result;
}

BOOL CChkListCtrl::StopEditing()
{
    if (!SaveEditedLabel())
        return FALSE;
    // An item index of -1 ends the label edit.
    SendMessage(LVM_EDITLABELW, WPARAM(-1), 0);
    return TRUE;
}

void CChkListCtrl::CancelEditing()
{
    if (!m_editing)
        return;
    // Cleared before the message goes out, so that OnEndLabelEdit stores nothing in owner-data
    // mode.
    m_editing = false;
    SendMessage(LVM_EDITLABELW, WPARAM(-1), 0);
}

// Without an edited cell the outputs receive -1 and UINT(-1), and the result is false.
bool CChkListCtrl::GetEditingInfo(int* item, UINT* id) const
{
    if (item)
        *item = m_editItem;
    if (id)
        *id = UINT(m_editId);
    return m_editItem >= 0 && m_editId >= 0;
}

void CChkListCtrl::OnBeginLabelEdit(NMHDR*, LRESULT* result)
{
    *result = 1;
    // The result stays 1, which refuses the edit, until the editor has been fully set up for an
    // editable cell.
    CString text;
    const HWND edit = reinterpret_cast<HWND>(SendMessage(LVM_GETEDITCONTROL));
    if (m_blockEdit || !edit || m_pendingItem < 0 || m_pendingId < 0 ||
        !GetItemTextForEdit(text, m_pendingItem, UINT(m_pendingId)))
        return;
    // m_editor can be attached to one window at a time, so it lets go of an earlier editor first.
    if (m_editor.m_hWnd)
        m_editor.UnsubclassWindow();
    m_editor.SubclassWindow(edit);
    m_editor.m_owner = this;
    // The list-view has filled its editor with the first column's label; this puts in the text of
    // the cell being edited.
    m_editor.SetWindowText(text);
    CRect cell;
    GetCellRect(m_pendingItem, GetColBySubItem(UINT(m_pendingId)), cell);
    // The editor reaches 2 pixels above and below the cell, so a row 17 high gets an editor 21
    // high.
    cell.InflateRect(0, 2);
    // Has to be set before SetWindowPos, because OnWindowPosChanging replaces the requested
    // position with this rectangle.
    m_editor.m_rect = cell;
    m_editor.SetWindowPos(nullptr, cell.left, cell.top, cell.Width(), cell.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    m_editItem = m_pendingItem;
    m_editId = m_pendingId;
    m_editing = true;
    *result = 0;
}

void CChkListCtrl::OnEndLabelEdit(NMHDR* header, LRESULT* result)
{
    const auto* info = reinterpret_cast<const NMLVDISPINFOW*>(header);
    // The text is null when the edit was cancelled. In owner-data mode a cleared m_editing means
    // that the text was already saved or is to be dropped.
    if (info->item.pszText && (m_editing || !IsDataVirtual()) && m_editItem >= 0 && m_editId >= 0) {
        SCellData data;
        data.kind = 0;
        data.text = info->item.pszText;
        // Marks text that comes from the closing editor; SaveEditedLabel leaves this at 0, so
        // SetCellData can tell the two apart.
        data.fromLabelEdit = 1;
        SetCellDataInternal(m_editItem, UINT(m_editId), data);
    }
    // Reset only after the text is stored, since the store needs both. From here on DrawItem
    // paints the cell's content again.
    m_editItem = m_editId = -1;
    m_editing = false;
    *result = 0;
}

void CChkListCtrl::OnGetDispInfo(NMHDR* header, LRESULT* result)
{
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
    if (!IsDataVirtual()) {
        *result = 1;
        return;
    }
    *result = 0;
    if (!(info->item.mask & LVIF_TEXT)) {
        info->item.mask = 0;
        return;
    }
    if (!info->item.pszText || info->item.cchTextMax <= 0)
        return;
    CString text;
    const int column = info->item.iSubItem;
    // Keeps GetSubItemByCol from throwing for a column that has no description.
    if (column >= 0 && (m_columns.empty() || size_t(column) < m_columns.size())) {
        SCellData data;
        GetCellDataInternal(info->item.iItem, GetSubItemByCol(column), data);
        text = data.kind == 0 ? data.text : data.kind == 1 ? CString(L"H") : CString();
    }
    // One place is kept for the terminating zero: a buffer of 260 takes at most 259 characters,
    // and a longer text is cut.
    const int n = std::min(text.GetLength(), info->item.cchTextMax - 1);
    std::copy_n(static_cast<LPCWSTR>(text), n, info->item.pszText);
    info->item.pszText[n] = 0;
}

// ---------------------------------------------------------------- painting

bool CChkListCtrl::DeepDisplay()
{
    const HDC screen = ::GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ::ReleaseDC(nullptr, screen);
    return bits > 15;
}

COLORREF CChkListCtrl::DisabledBackground(COLORREF back) const
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    return m_softDisabled && DeepDisplay() ? HalfWay(back, face) : face;
}

// Fills only what the rows do not cover. DrawItem paints each row in full, so erasing beneath the
// rows would only make them flicker.
BOOL CChkListCtrl::OnEraseBkgnd(CDC* dc)
{
    COLORREF back = GetSysColor(COLOR_WINDOW);
    if (!IsWindowEnabled())
        back = DisabledBackground(back);
    CRect client;
    GetClientRect(&client);
    const int count = GetItemCount();
    if (count == 0) {
        dc->FillSolidRect(&client, back);
        if (!m_emptyText.IsEmpty()) {
            int top = 0;
            if (const HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER)); header && ::IsWindowVisible(header)) {
                RECT r{};
                ::GetWindowRect(header, &r);
                top = r.bottom - r.top;
            }
            int width = 0;
            for (int c = 0, n = GetColumnCount(); c < n; ++c)
                width += GetColumnWidth(c);
            const int left = -::GetScrollPos(m_hWnd, SB_HORZ);
            // The text is centred over the columns, not the window, and moves with horizontal
            // scrolling. Scrolled by 40 with columns 600 wide, the area runs from -40 to 560;
            // without columns it ends at the client edge.
            CRect area(left, top, width > 0 ? left + width : client.right, client.bottom);
            CFont* font = GetFont();
            CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
            const int oldMode = dc->SetBkMode(TRANSPARENT);
            const COLORREF oldText = dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
            ::DrawTextW(dc->m_hDC, m_emptyText, -1, &area, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
            dc->SetTextColor(oldText);
            dc->SetBkMode(oldMode);
            if (oldFont)
                dc->SelectObject(oldFont);
        }
        return TRUE;
    }
    CRect last;
    GetItemRect(count - 1, &last, LVIR_BOUNDS);
    if (last.bottom < client.bottom)
        dc->FillSolidRect(client.left, last.bottom, client.Width(), client.bottom - last.bottom, back);
    // The strip to the right ends at the last row, because the fill below it already spans the
    // full width.
    if (last.right < client.right)
        dc->FillSolidRect(last.right, client.top, client.right - last.right, std::min(last.bottom, client.bottom) - client.top,
                          back);
    return TRUE;
}

void CChkListCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // Only full repaints are handled, and an item id of -1 stands for no item.
    if (!dis || !(dis->itemAction & ODA_DRAWENTIRE) || int(dis->itemID) < 0)
        return;
    const int item = int(dis->itemID);
    const CRect itemRect(dis->rcItem);
    if (itemRect.IsRectEmpty())
        return;
    CDC* target = CDC::FromHandle(dis->hDC);
    // The row is composed in a bitmap and copied in one step, so no half-drawn state reaches the
    // screen.
    CDC dc;
    dc.CreateCompatibleDC(target);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(target, itemRect.Width(), itemRect.Height());
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    // The bitmap holds the item alone: item coordinates less the item's corner.
    const CPoint corner = itemRect.TopLeft();
    const CRect whole(0, 0, itemRect.Width(), itemRect.Height());
    CFont* font = GetFont();
    CFont* oldFont = font ? dc.SelectObject(font) : nullptr;

    const bool focused = ::GetFocus() == m_hWnd;
    const bool enabled = IsWindowEnabled() != FALSE;
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    COLORREF back = GetSysColor(COLOR_WINDOW), ink = GetSysColor(COLOR_WINDOWTEXT);
    if (selected) {
        if (focused) {
            back = GetSysColor(COLOR_HIGHLIGHT);
            ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
        } else if (GetStyle() & LVS_SHOWSELALWAYS) {
            back = DeepDisplay() ? HalfWay(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_WINDOW))
                                 : GetSysColor(COLOR_APPWORKSPACE);
            ink = GetSysColor(COLOR_BTNTEXT);
        }
    }
    SRowInfo row;
    // Selected rows keep the selection colours, so the derived class is not asked for its own.
    if (IsDataVirtual() && !selected) {
        GetRowInfo(item, row);
        if (row.background != COLORREF(-1))
            back = row.background;
        if (row.textColor != COLORREF(-1))
            ink = row.textColor;
    }
    // The grid is what shows through: the row is filled with the line colour, and each cell is
    // painted one pixel short on the right and at the bottom.
    const COLORREF under = m_gridLines ? GetSysColor(COLOR_BTNFACE) : back;
    dc.FillSolidRect(&whole, under);
    dc.SetBkMode(TRANSPARENT);

    const int columns = std::min(GetColumnCount(), int(m_columns.size()));
    for (int c = 0; c < columns; ++c) {
        const SColInfo& column = m_columns[size_t(c)];
        CRect cell;
        GetCellRect(item, c, cell);
        cell.OffsetRect(-corner.x, -corner.y);
        if (m_gridLines) {
            --cell.right;
            --cell.bottom;
        }
        // The cell beneath the editor is left blank, so its old text does not show around the
        // edit.
        if (m_editItem == item && m_editId == int(column.id)) {
            dc.FillSolidRect(&cell, back);
            continue;
        }
        SCellData data;
        GetCellDataInternal(item, column.id, data);
        COLORREF cellBack = back, cellInk = ink;
        if (!selected) {
            // A colour set for the row wins over the cell's; -1 means not set.
            if (row.background == COLORREF(-1) && data.background != COLORREF(-1))
                cellBack = data.background;
            if (row.textColor == COLORREF(-1) && data.textColor != COLORREF(-1))
                cellInk = data.textColor;
        }
        if (!enabled)
            cellBack = DisabledBackground(cellBack);
        if (cellBack != under)
            dc.FillSolidRect(&cell, cellBack);
        // Keeps long texts and wide boxes inside their own cell.
        dc.IntersectClipRect(&cell);
        if (data.kind == 0) {
            CRect text = cell;
            text.DeflateRect(2, 0);
            const UINT align = column.alignment == 1 ? DT_RIGHT : column.alignment == 2 ? DT_CENTER : DT_LEFT;
            dc.SetTextColor(cellInk);
            ::DrawTextW(dc.m_hDC, data.text, -1, &text, align | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        } else if (data.kind == 1) {
            if (!(data.state & 4)) {
                int state = data.state;
                // Changes only the local copy: a disabled list shows its boxes greyed while the
                // stored states stay as they are.
                if (!enabled)
                    state |= 2;
                CRect box;
                CalcCheckRect(cell, box);
                if (m_checkImages.GetSafeHandle()) {
                    CBmpDC stamp(&dc, box.Width(), box.Height());
                    stamp.Fill(RGB(255, 255, 255));
                    // Image 0 is the unchecked box and image 1 the checked one. Greying changes
                    // only the background colour, so state 3 draws image 1 on the button face
                    // colour.
                    m_checkImages.Draw(&stamp, (state & 1) ? 1 : 0, CPoint(0, 0), ILD_NORMAL);
                    const COLORREF oldText = dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
                    const COLORREF oldBack = dc.SetBkColor(GetSysColor((state & 2) ? COLOR_BTNFACE : COLOR_WINDOW));
                    stamp.Draw(&dc, box.left, box.top);
                    dc.SetBkColor(oldBack);
                    dc.SetTextColor(oldText);
                } else {
                    CBrush brush(cellBack);
                    CBrush* oldBrush = dc.SelectObject(&brush);
                    dc.Rectangle(&box);
                    dc.SelectObject(oldBrush);
                    if (state & 1) {
                        dc.MoveTo(box.left, box.top);
                        // LineTo leaves out its end point, so aiming one pixel past the corner
                        // makes the cross reach the box's last pixel.
                        dc.LineTo(box.right, box.bottom);
                        dc.MoveTo(box.right - 1, box.top);
                        dc.LineTo(box.left - 1, box.bottom);
                    }
                }
            }
        } else {
            CRect box;
            CalcCheckRect(cell, box);
            ::Ellipse(dc.m_hDC, box.left, box.top, box.right, box.bottom);
        }
        // Lifts the clip again; otherwise the next cell's rectangle would be intersected with this
        // one and nothing would be drawn there.
        dc.SelectClipRgn(nullptr);
    }
    if (focused && (dis->itemState & ODS_FOCUS)) {
        CRect focus = whole;
        if (m_gridLines)
            focus.DeflateRect(0, 0, 1, 1);
        ::DrawFocusRect(dc.m_hDC, &focus);
    }
    target->BitBlt(itemRect.left, itemRect.top, itemRect.Width(), itemRect.Height(), &dc, 0, 0, SRCCOPY);
    if (oldFont)
        dc.SelectObject(oldFont);
    // The old bitmap goes back in before the local bitmap and device context are destroyed, as a
    // bitmap cannot be deleted while it is selected.
    dc.SelectObject(oldBitmap);
}
