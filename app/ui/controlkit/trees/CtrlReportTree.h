#pragma once
// A tree shown in the rows of a report list: rows have parents and children, the tree
// column indents each row by its depth behind an expand glyph, expanding puts the shown
// descendants into the list below the row and collapsing takes them out again.
//
// Ownership: a row in the list belongs to the list (which deletes the rows of deleted
// items); the descendants of a collapsed row are not in the list and belong to that row.
#include <cstdint>
#include <memory>
#include <vector>

#include "guicontrols/lists/MCtrlReport.h"

class CtrlReportTreeRow : public MCtrlReportRow {
public:
    enum Style : uint32_t { kBold = 2, kItalic = 4, kGrey = 8 };

    CtrlReportTreeRow(void* data, uint32_t style, CtrlReportTreeRow* parent);
    ~CtrlReportTreeRow() override;
    CtrlReportTreeRow(const CtrlReportTreeRow&) = delete;
    CtrlReportTreeRow& operator=(const CtrlReportTreeRow&) = delete;

    CtrlReportTreeRow* GetParent() const { return m_parent; }
    const std::vector<CtrlReportTreeRow*>& GetChildren() const { return m_children; }
    bool HasChildren() const { return !m_children.empty(); }
    bool IsCollapsed() const { return m_collapsed; }
    uint32_t GetStyle() const { return m_style; }
    int GetDepth() const;
    bool HasAncestor(const CtrlReportTreeRow* row) const;
    // It and all its ancestors are expanded.
    bool ShowsChildren() const;

private:
    friend class CtrlReportTree;
    CtrlReportTreeRow* m_parent;
    std::vector<CtrlReportTreeRow*> m_children;
    bool m_collapsed = true;
    unsigned m_childCursor = 0;
    uint32_t m_style;
};

// The list's redrawing is off while it is held; released (once) it is on again and the
// whole list is repainted.
class ReportRedrawLock {
public:
    explicit ReportRedrawLock(CWnd& list);
    ~ReportRedrawLock() { Release(); }
    ReportRedrawLock(const ReportRedrawLock&) = delete;
    ReportRedrawLock& operator=(const ReportRedrawLock&) = delete;
    void Release();

private:
    CWnd* m_list;
};

class CtrlReportTree;

class TreeDataCellDrawer : public MCtrlReportColumn::IDrawCellProvider {
public:
    TreeDataCellDrawer(CtrlReportTree& list, CImageList& glyphs) : m_list(list), m_glyphs(glyphs) {}
    void DrawCell(CDC* dc, int row, int column, const CRect& cell) override;

private:
    CtrlReportTree& m_list;
    CImageList& m_glyphs;
};

class CtrlReportTree : public MCtrlReport {
public:
    static constexpr uint32_t kTreeColumn = 100; // the column kind the tree is drawn in
    static constexpr uint32_t kStartExpanded = 2;
    static constexpr uint32_t kStartCollapsed = 4;
    static constexpr int kIndent = 17;
    static constexpr int kGlyphWidth = 8;
    static constexpr UINT kGlyphs = 1666;
    static constexpr COLORREF kGlyphMask = RGB(192, 192, 192);
    static constexpr COLORREF kDragMask = RGB(0, 255, 0);
    enum Mode { kExpand = 0, kCollapse = 1, kToggle = 2 };

    CtrlReportTree();
    ~CtrlReportTree() override;

    // A row under parent (none: top level), shown at once when parent shows its children;
    // rows added depth-first keep the list in tree order.
    CtrlReportTreeRow* AddRow(void* data, uint32_t stateFlags, uint32_t style, CtrlReportTreeRow* parent);
    void Expand(CtrlReportTreeRow* row, int mode);
    void ExpandAll();
    void CollapseAll();
    // The list index showing row, -1 when it is not shown.
    int FindRow(const CtrlReportTreeRow* row) const;
    CtrlReportTreeRow* GetTreeRow(int item) const;

    // The drawer a tree column's descriptor takes (SetDrawCellProvider).
    TreeDataCellDrawer& GetCellDrawer() { return *m_drawer; }
    // The tree column's cell parts of item: the glyph (empty without children) and the text.
    bool GetTreeCellParts(int item, const CRect& cell, CRect& glyph, CRect& text) const;
    // A picture of the selected rows on the screen, green where no row is; null when none is
    // selected and shown. topLeft receives its place in client coordinates.
    std::unique_ptr<CImageList> CreateSelectionDragImage(CPoint* topLeft);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool ExpandAt(int index, CtrlReportTreeRow* row);
    bool CollapseAt(int index, CtrlReportTreeRow* row);
    int InsertChildren(CtrlReportTreeRow* row, int at);
    bool InsertRowAt(CtrlReportTreeRow* row, int at);
    int TreeColumn() const;

    CImageList m_glyphs;
    std::unique_ptr<TreeDataCellDrawer> m_drawer;
};
