#pragma once
// A child window split into panes by a grid layout, whose lines between neighbouring panes
// the user drags: a drag moves weight from the panes on one side of the line to the pane on
// the other, never squeezing a pane below its fixed size.
#include <vector>

#include "dyndialog/DynDialogExport.h"
#include "dyndialog/layout/GridLayout.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CWnd.h"

// A rubber band drawn by inverting pixels, so that drawing the same rectangle twice leaves
// the picture as it was.
class HVN_DYNDIALOG_API C2DInvertedTracker {
public:
    virtual ~C2DInvertedTracker() = default;

    // Inverts the last rectangle (when there is one) and then `rect`, which becomes the last.
    void Move(CDC& dc, const CRect& rect);
    // Inverts the last rectangle once more and forgets it.
    void Erase(CDC& dc);
    const CRect& Last() const { return m_last; }

private:
    static void Invert(CDC& dc, const CRect& rect);

    CRect m_last{0, 0, 0, 0};
};

class HVN_DYNDIALOG_API CWndGridLayoutSplitter : public CWnd {
public:
    // One pane: a grid item, or none.
    class CPane {
    public:
        CPane(CGridItem* item = nullptr) : m_item(item) {}
        CGridItem* Item() const { return m_item; }
        bool IsNull() const { return m_item == nullptr; }

    private:
        CGridItem* m_item;
    };

    CWndGridLayoutSplitter();
    ~CWndGridLayoutSplitter() override;

    // A child covering the parent's whole client area; false without a parent.
    bool Create(CWnd* parent);

    CPane GetRootPane();
    // A pane of `size` fixed pixels under `parent` (the root for a null pane); the parent's
    // children then share its leftover space evenly.
    CPane AddColumn(CPane parent, long size);
    CPane AddRow(CPane parent, long size);
    // Attaches the window to the pane, filling it; attaching again adds a second window.
    void SetPaneWindow(CPane pane, CWnd* window);
    // Always null: the pane's window is not looked up.
    CWnd* GetPaneWindow(CPane pane) const;
    // Lays the panes out in the client area, rebuilds the lines and repaints.
    void RecalcLayout();

    CGridLayout& GetLayout() { return m_layout; }
    const std::vector<CGridIntersection>& GetIntersections() const { return m_intersections; }
    bool IsDragging() const { return m_drag != nullptr; }
    const C2DInvertedTracker& GetTracker() const { return m_tracker; }

    static constexpr int kHalfWidth = 3;

protected:
    virtual void _DrawSplitters(CDC& dc);
    virtual void _DrawIntersection(CDC& dc, const CGridIntersection& line);

public:
    void _UpdateIntersections();
    CGridIntersection* _GetIntersectionAt(CPoint point);
    // The rectangle inside which the line may move: the nearest enclosing item that stacks
    // across the line, else the root.
    CRect _GetBoundingRect(CGridIntersection& line);
    // Clamps `pos` so that the panes that would shrink keep their fixed sizes; with `apply`,
    // moves the weight the new position stands for.
    void _ResizeCells(long& pos, long current, long boundMin, long boundMax, CGridItem* first, bool apply);
    void _ResizeCells(CGridIntersection& line, CPoint& point, bool apply);

protected:
    void OnPaint();
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnCancelMode();
    DECLARE_MESSAGE_MAP()

private:
    CPane AddPane(CPane parent, long size, bool row);
    // The line's rectangle with its near edge moved to `pos` along its axis.
    CRect TrackerRect(const CGridIntersection& line, long pos) const;
    // Ends a drag: the band erased and the clipping of the panes back.
    void EndTracking();

    CGridLayout m_layout{true};
    std::vector<CGridIntersection> m_intersections;
    C2DInvertedTracker m_tracker;
    CGridIntersection* m_drag = nullptr;
    CSize m_margin{3, 3};
};
