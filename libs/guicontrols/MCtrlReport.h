#pragma once
// The report list: a list-view in owner-drawn report view whose items each carry an
// MCtrlReportRow as item data. Columns are described by MCtrlReportColumn; a click on a cell
// of a flag column toggles the cell's flag, offered to the parent first (LVN_ITEMCHANGING
// with the batch record as parameter, non-zero refuses) and reported after
// (LVN_ITEMCHANGED).
#include <deque>

#include "guicontrols/GuiControlsExport.h"
#include "guicontrols/MCtrlReportData.h"
#include "platform/mfc/AfxControls.h"

class HVN_GUI_API MCtrlReport : public CListCtrl {
public:
    MCtrlReport() = default;
    ~MCtrlReport() override = default;

    // Owner-drawn report view without label editing; the optional small image list;
    // forgets the column descriptors.
    BOOL INIT(CImageList* images);
    void EnableMultipleSelection(bool);

    // A column at the end; the descriptor stays valid until the next column is added.
    MCtrlReportColumn* ADD_COLUMN(const wchar_t* text, int width, bool edit, bool flagImages, int offImage,
                                  int onImage, int format);
    MCtrlReportColumn* ADD_COLUMN(const wchar_t* text, int width, bool flagImages, int offImage, int onImage,
                                  int format);
    MCtrlReportColumn* ADD_COLUMN(const wchar_t* text, int width, bool edit, int format);
    int GetColumnCount() const;
    const MCtrlReportColumn* GetColumn(int index) const { return &m_columns[size_t(index)]; }
    MCtrlReportColumn* AccessColumn(int index) { return &m_columns[size_t(index)]; }

    // The row becomes the item's data; with delete-row-data on it must come from new.
    void ADD_ROW(MCtrlReportRow& row);
    MCtrlReportRow* ADD_ROW(void* data, bool editable);
    MCtrlReportRow* GET_ROW(int item);
    const MCtrlReportRow* GET_ROW(int item) const;
    void SetDeleteRowData(bool on) { m_deleteRowData = on; }

    // Null when the column has no descriptor, the item no row or the row no such cell.
    MCtrlReportCell* GET_CELL(int item, int column);
    const MCtrlReportCell* GET_CELL(int item, int column) const;
    // Sets the flag; false when it had it already. Item 0xFFFFFFFF: no redraw.
    bool SetCell(int item, int column, bool flag, MCtrlReportRow* row = nullptr);
    bool SetCell(int item, int column, const wchar_t* text, MCtrlReportRow* row = nullptr);

    // The item and column under the point, with the cell's rectangle.
    bool HitTestEx(CPoint point, int& item, int& column, RECT& cell) const;

    bool IsBusySorting() const { return m_busySorting; }
    void MakeSortable(bool on) { m_sortable = on; }
    bool CanBeSorted() const { return m_sortable; }

protected:
    void OnLButtonDown(UINT flags, CPoint point);
    void OnDestroy();
    void OnDeleteItem(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    MCtrlReportCell* _GetCellFromRow(int item, int column, MCtrlReportRow* row);
    // Offers the flag change of one cell to the parent, makes it and reports it.
    void ToggleFlag(int item, int column, CPoint point);
    LRESULT NotifyParent(UINT code, int item, int column, CPoint point, MCtrlReportChanges& changes);
    void DeleteRows();
    void _Reset() { m_hoverItem = m_hoverColumn = 0; }

    int m_hoverItem = -1;
    int m_hoverColumn = -1;
    std::deque<MCtrlReportColumn> m_columns; // a deque: ADD_COLUMN hands out pointers that must stay valid
    bool m_sortable = true;
    bool m_busySorting = false;
    bool m_deleteRowData = true;
};
