#pragma once
// The cell grid: a scrollable child window that places child windows in a table of columns
// and rows. Hidden rows collapse to nothing and the rows below move up; the window scrolls
// vertically by its bar, the mouse wheel (also over its children) and dragging.
#include <map>
#include <vector>

#include "dyndialog/DynDialogExport.h"
#include "dyndialog/layout/GridLayout.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CWnd.h"

// One column or row.
struct CGridLine {
    bool m_visible = true;
    long m_size = 0; // width of a column, height of a row
};

// A child window's place: its cell, flags and margins per side.
struct CGridCell {
    long m_row = 0;
    long m_column = 0;
    HWND m_hWnd = nullptr;
    EGridPosition m_position = static_cast<EGridPosition>(0);
    CRect m_margins{0, 0, 0, 0};
};

class HVN_DYNDIALOG_API CGridCtrl {
public:
    virtual ~CGridCtrl() = default;

    // `columns` visible columns of the default width and no rows, rows of `rowHeight` from
    // now on.
    void Init(long columns, long rowHeight);
    // A visible row of the default height; its index.
    long AddRow();
    // Visible lines before `index` stack up to its top; a hidden line ends where it starts.
    bool GetRowExtent(unsigned index, long& top, long& bottom) const;
    bool GetColumnExtent(unsigned index, long& left, long& right) const;
    // From column1's left and row1's top to column2's right and row2's bottom; an edge of a
    // line that does not exist is 0.
    CRect GetCellRect(long column1, long row1, long column2, long row2) const;
    // Columns first to last, visible or not.
    long SumColumnWidths(long first, long last) const;
    // The window's cell, made when it has none.
    CGridCell& SetCell(HWND window);
    // Shows or hides the window; its row collapses when no other window of the row is still
    // visible, and opens again when one is shown.
    void ShowCellWindow(HWND window, bool show);
    // Every cell's window in its cell moved by `origin`, in one deferred batch.
    void PositionCells(CPoint origin);

    long m_defaultColumnWidth = 100;
    long m_defaultRowHeight = 50;
    std::vector<CGridLine> m_columns;
    std::vector<CGridLine> m_rows;
    std::map<HWND, CGridCell> m_cells;
};

class HVN_DYNDIALOG_API CWndGrid : public CWnd {
public:
    explicit CWndGrid(CSize size = CSize(2, 2));
    ~CWndGrid() override;

    void Init(long columns, long unused, long rowHeight);
    // Registers the window class once and creates the grid as a child of `parent`, in the
    // parent's font (an own 8-point font when the parent has none).
    virtual bool Create(CWnd* parent, const CRect& rect);

    CGridCtrl& _GetGrid() { return m_grid; }
    bool _UpdatePositionControls();
    // Shows the vertical bar while the rows are higher than the content area, then places
    // every cell below the scrolled origin.
    void _UpdateScrollRanges();
    // The scroll step of a bar code: a line is 25 pixels, a page 100.
    void _DoScroll(UINT bar, UINT code, UINT position);

    // A wheel message aimed at the grid or any window inside scrolls the grid; it is not
    // consumed.
    BOOL PreTranslateMessage(MSG* msg) override;

    static constexpr int kLine = 25;
    static constexpr int kPage = 100;
    static constexpr int kBorder = 5;

protected:
    void OnSize(UINT type, int cx, int cy);
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnDestroy();
    LRESULT OnGetFont(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    long ContentHeight() const;
    // Moves the scroll position by `step` where the rules let it, then lays out again.
    void ScrollBy(int step);

    CSize m_size;
    HFONT m_parentFont = nullptr;
    CFont* m_ownFont = nullptr;
    CPoint m_last{0, 0};
    CGridCtrl m_grid;
};
