#pragma once
// A tree with columns: a header above a multi-selection tree whose item texts hold the
// column values separated by tabs. The window draws the columns over the tree's own
// picture, follows the header's widths, fits a column on a divider double-click and
// scrolls both sideways together. The tree's notifications reach the window's parent as
// the window's own.
#include <array>
#include <string>
#include <vector>

#include "platform/mfc/AfxControls.h"
#include "ui/controlkit/trees/TreeCtrlEx.h"

class CColumnTreeWnd;

class CColumnTreeCtrl : public CTreeCtrlEx {
public:
    int GetFirstColumnWidth() const { return m_firstColumnWidth; }
    int GetTotalWidth() const { return m_totalWidth; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class CColumnTreeWnd;
    int m_firstColumnWidth = 0;
    int m_totalWidth = 0;
};

class CColumnTreeWnd : public CWnd {
public:
    static constexpr UINT kHeaderId = 1;
    static constexpr UINT kTreeId = 2;
    static constexpr int kMaxColumns = 16;
    static constexpr int kLineStep = 15;
    static constexpr int kFitMargin = 20;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    CHeaderCtrl& GetHeaderCtrl() { return m_header; }
    CColumnTreeCtrl& GetTreeCtrl() { return m_tree; }
    int InsertColumn(int index, LPCWSTR caption, int width);

    // Reads the header's widths again and lays out the pair.
    void UpdateColumns();
    int GetColumnWidth(int column) const;
    int GetHeaderHeight() const { return m_headerHeight; }
    int GetExpanderWidth() const { return m_expanderWidth; }
    int GetScrollOffset() const { return m_scroll; }
    // Widest text of the column in the first top-level item's shown subtree, plus margin.
    int AutoSizeColumn(int column);

    // The tab-separated parts of an item's text.
    static std::vector<std::wstring> SplitColumns(const std::wstring& text);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnCreateChildren();
    void Layout();
    void Scroll(int position);
    void OnHScroll(UINT code, int thumb);
    void DrawItem(HDC dc, HTREEITEM item);

    CHeaderCtrl m_header;
    CColumnTreeCtrl m_tree;
    int m_headerHeight = 0;
    int m_expanderWidth = 9;
    std::array<int, kMaxColumns> m_widths{};
    int m_columns = 0;
    int m_total = 0;
    int m_scroll = 0;
};
