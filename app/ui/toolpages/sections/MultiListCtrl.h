#pragma once
// The multi-section page's list: five rows, one a section plane, with an enable check box,
// direction and clip menus, a second check box and two numeric columns. Besides the report's
// own cells it keeps one record per cell for the page; choices from its two menus land in
// the selected row's record and the parent hears of each through kCellChanged.
#include <cstdint>
#include <map>
#include <utility>

#include "guicontrols/lists/MCtrlReport.h"
#include "guicontrols/menus/MPopupMenu.h"

class CMultiListCtrl : public MCtrlReport {
public:
    // To the parent: wParam the row, lParam the column.
    static constexpr UINT kCellChanged = WM_USER + 2000;
    static constexpr int kRows = 5, kColumns = 7;
    static constexpr int kDirectionColumn = 2, kClipColumn = 3;
    static constexpr UINT kDirectionMenu = 5159, kClipMenu = 5158;
    static constexpr UINT kSmallPictures = 452, kMenuPictures = 1083;

    // What the page keeps for a cell; the control itself touches only the choice.
    struct Cell {
        int32_t choice = 0;
    };

    CMultiListCtrl() = default;
    ~CMultiListCtrl() override;

    // Once, after the window exists: menus, pictures, columns and the five rows.
    void InitSectionList();
    // False for a row or column out of range; a cell never written is stored as zeros.
    bool GetCell(int row, int column, Cell& out);
    // Out of range: nothing. Else stored, the cell redrawn and the parent told.
    void SetCellChoice(int column, int row, int32_t value);
    int GetSelectedRow() const;
    void SelectRow(int row);
    int GetColumnSetCount() const { return m_columnCount; }
    MPopupMenu& GetDirectionMenu() { return m_directionMenu; }
    MPopupMenu& GetClipMenu() { return m_clipMenu; }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    // Made by itself, the list gets a modal frame and a transparent background.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Buttons and statics inside the list paint on the window colour; a column divider
    // dragged to its end repaints the whole list.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool InRange(int row, int column) const;

    std::map<std::pair<int, int>, Cell> m_cells;
    int m_columnCount = 0;
    CImageList m_smallPictures;
    CImageList m_menuPictures;
    MPopupMenu m_directionMenu;
    MPopupMenu m_clipMenu;
};
