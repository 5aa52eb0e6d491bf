#pragma once
// The report list: a list-view in owner-drawn report view whose items each carry an
// MCtrlReportRow as item data. Columns are described by MCtrlReportColumn. The report draws
// its cells itself, sorts by column with a comparison by the column's kind (a header click
// sorts ascending, a second one descending), and edits cells in place: a text edit for
// text and number columns, the column's popup menu for menu columns, a click toggle for
// flag columns (over the whole selection when the clicked row is selected). Every change is
// offered to the parent first (LVN_BEGINLABELEDITW or LVN_ITEMCHANGING, non-zero refuses)
// and reported after (LVN_ITEMCHANGED); flag changes carry the batch record as parameter.
#include <deque>
#include <vector>

#include "guicontrols/GuiControlsExport.h"
#include "guicontrols/lists/CListCtrlPaint.h"
#include "guicontrols/lists/MCtrlReportData.h"
#include "platform/mfc/AfxControls.h"

class MEditInOtherControl;

class HVN_GUI_API MCtrlReport : public CListCtrlPaint {
public:
    static constexpr UINT kEditorId = 10;

    MCtrlReport();
    ~MCtrlReport() override;

    // The list-view, then the header tooltip owned by it.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Owner-drawn report view without label editing; the optional small image list;
    // forgets the column descriptors.
    BOOL INIT(CImageList* images);
    // Off: one row at a time.
    void EnableMultipleSelection(bool on);

    // A column at the end; the descriptor stays valid until the next column is added.
    MCtrlReportColumn* ADD_COLUMN(const wchar_t* text, int width, bool edit, bool flagImages, int offImage,
                                  int onImage, int format);
    MCtrlReportColumn* ADD_COLUMN(const wchar_t* text, int width, bool flagImages, int offImage, int onImage,
                                  int format);
    MCtrlReportColumn* ADD_COLUMN(const wchar_t* text, int width, bool edit, int format);
    // A column at the index (the end when past it); the rows' cells are the caller's to
    // insert.
    MCtrlReportColumn* INSERT_COLUMN(int index, const wchar_t* text, int width, bool edit, bool flagImages,
                                     int offImage, int onImage, int format);
    int GetColumnCount() const;
    // The list-view column and, when it went, its descriptor.
    BOOL DeleteColumn(int index);
    void REMOVE_COLUMNS();
    // The first column whose header text occurs in the name (an empty header text matches
    // any); -1 when none.
    int GetColumnIndexByName(const CString& name) const;
    // The header's answer (the minimum width still holds); 0 without that column.
    BOOL SetHeaderWidth(int column, int width);
    // A header tooltip over the column (tool id column + 1 on the header), with the column's
    // own header text when `text` is null; 0 outside report view, for a column the header
    // lacks, or when the header text cannot be read.
    BOOL ADD_HEADER_TOOLTIP(int column, const wchar_t* text = nullptr);
    // The column descriptors held (GetColumnCount asks the header).
    int GetColumnDescriptorCount() const { return int(m_columns.size()); }
    const MCtrlReportColumn* GetColumn(int index) const { return &m_columns[size_t(index)]; }
    MCtrlReportColumn* AccessColumn(int index) { return &m_columns[size_t(index)]; }

    // The row becomes the item's data; with delete-row-data on it must come from new.
    void ADD_ROW(MCtrlReportRow& row);
    MCtrlReportRow* ADD_ROW(void* data, bool editable);
    MCtrlReportRow* GET_ROW(int item);
    const MCtrlReportRow* GET_ROW(int item) const;
    void SetDeleteRowData(bool on) { m_deleteRowData = on; }
    // Items first (-1: 0) to end (-1: the count), excluded.
    MCtrlReportRow* FindRowByData(const void* data, int first = -1, int end = -1);
    // From *position (or 0) on, the first row whose cell has the text; the index found, or
    // 0xFFFFFFFF, goes to *position.
    MCtrlReportRow* FindRowByText(const wchar_t* text, int column, bool ignoreCase, unsigned* position = nullptr);
    void MoveSelectedRowsDown();
    void MoveSelectedRowsUp();
    // The hint item when it holds the row, else the first item that does.
    void InvalidateRow(const MCtrlReportRow* row, int hint = -1);

    // Null when the column has no descriptor, the item no row or the row no such cell.
    MCtrlReportCell* GET_CELL(int item, int column);
    const MCtrlReportCell* GET_CELL(int item, int column) const;
    // Sets the flag; false when it had it already. Item 0xFFFFFFFF: no redraw.
    bool SetCell(int item, int column, bool flag, MCtrlReportRow* row = nullptr);
    bool SetCell(int item, int column, const wchar_t* text, MCtrlReportRow* row = nullptr);
    // As "%.02f".
    bool SetCell(int item, int column, float value, MCtrlReportRow* row = nullptr);

    // The item and column under the point, with the cell's rectangle.
    bool HitTestEx(CPoint point, int& item, int& column, RECT& cell) const;
    // The cell at the header display position: the item's height, the column's place in
    // header order from the item's left edge.
    bool _GetCellRect(RECT& cell, int item, int displayPosition) const;

    // The selected item when exactly one is selected, else -1.
    int GetCurSel() const;
    void SelectAll();
    void DeselectAll();
    void SelectSingleItem(int item);
    // A single-selection list selects only it; else it joins the selection.
    void SelectItem(int item);
    int GetSelectedIndices(std::vector<int>& indices) const;
    int GetSelectedData(std::vector<void*>& data) const;
    // Exchanges the two items' rows and states (selection and focus stay with the rows).
    void SwapRows(int a, int b);

    bool IsBusySorting() const { return m_busySorting; }
    void MakeSortable(bool on) { m_sortable = on; }
    bool CanBeSorted() const { return m_sortable; }
    void SetRowComparator(ICtrlReportRowComparator* comparator) { m_comparator = comparator; }
    void SetCompareFunction(MCtrlReportCompareFunction function) { m_compareFunction = function; }
    MCtrlReportCompareFunction GetCompareFunction() const { return m_compareFunction; }
    // When sortable: the column and direction, then the sort.
    void SORT(int column, bool ascending);
    // By the sort column in the sort direction: the compare function when set, else the
    // cell comparison of the column's kind.
    virtual void SORT();
    // A header click's sort: the comparator's when one is set.
    virtual void DoSort(int column);
    void Sort(ICtrlReportRowComparator* comparator);
    void Sort(ICtrlReportRowComparator* comparator, int column, bool ascending);

    // Opens the text edit over the cell when column, row and cell allow editing.
    void EditLabel(int item, int column, bool update);
    void SetStayOverLabelEditedItem(bool on) { m_stayOverEditedItem = on; }
    void SetUseForegroundForImages(bool on) { m_useForegroundForImages = on; }
    // While an in-place text edit is open.
    bool IsEditing() const;

    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void PreSubclassWindow() override;
    virtual void _DrawSpecial(CDC* dc, CRect cell, const MCtrlReportColumn& column);
    virtual void _SendHitInfo(int item);
    // Before the in-place drop-down list drops down.
    virtual void _AdjustDroppedWidth(CComboBox& list);
    void _EnterCellEditMode(int item, int column, const RECT& cell, bool update);

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    // Both take the focus first, which ends an open editor; the vertical one then tells the
    // parent.
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnDestroy();
    void OnDeleteItem(NMHDR* header, LRESULT* result);
    BOOL OnEndLabelEdit(NMHDR* header, LRESULT* result);
    BOOL OnReturn(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

    // Tooltips over the header items; owned by this control, made with it.
    CToolTipCtrl m_headerTooltip;

private:
    void CreateHeaderTooltip();
    MCtrlReportCell* _GetCellFromRow(int item, int column, MCtrlReportRow* row);
    // Flips the clicked cell's flag over the clicked row, or over every selected row when
    // it is one of them, each row offered to the parent first.
    void ToggleFlag(int item, int column, CPoint point);
    LRESULT NotifyParent(UINT code, int item, int column, CPoint point, UINT changed, LPARAM param = 0,
                         UINT newState = 0);
    LRESULT NotifyParent(NMHDR& header, UINT code);
    void OnHeaderClicked(NMHEADERW& header);
    void OpenCellMenu(int item, int column, const RECT& cell);
    void OpenCellList(int item, int column, const RECT& cell);
    // LVN_BEGINLABELEDITW with the cell's text; false when the parent refuses.
    bool OfferEdit(int item, int column, const MCtrlReportCell& cell);
    // Sorts by the comparison; nothing while a sort runs or when there is nothing to sort.
    template <class Context>
    void SortRows(Context context);
    // Tab: the next editable cell of the selected rows gets a click; false when none.
    bool MoveEditingOnTab();
    // The column indices in header display order (identity when the header has none).
    std::vector<int> DisplayOrder(int count) const;
    void DeleteRows();
    void _Reset() { m_hoverItem = m_hoverColumn = 0; }

    int m_hoverItem = -1;
    int m_hoverColumn = -1;
    bool m_madeByCreate = false;
    std::deque<MCtrlReportColumn> m_columns; // a deque: ADD_COLUMN hands out pointers that must stay valid
    bool m_sortable = true;
    ICtrlReportRowComparator* m_comparator = nullptr;
    MCtrlReportCompareFunction m_compareFunction = nullptr;
    bool m_useForegroundForImages = false;
    bool m_busySorting = false;
    bool m_deleteRowData = true;
    bool m_stayOverEditedItem = true;
    bool m_returnPressed = false;
    // The open in-place editor's window: editing lasts exactly as long as it, however the
    // editor ends (a cancelled edit reports nothing).
    HWND m_editor = nullptr;
    int m_editItem = -1;
    int m_editColumn = -1;
};
