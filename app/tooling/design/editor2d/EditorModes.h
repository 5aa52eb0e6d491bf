#pragma once
// The 2D editor's own mouse modes, made by the mode factory for the editor's view and held by
// the view's mouse manager: placing holes (19), drawing a sweep's polyline (20) and selecting
// holes and sweeps (22). Each mode has its cursor and hears the view's buttons only while it
// is the active one; what it does goes to the view, which keeps the template, the polyline
// and the picks its commands and menus work on.
#include "ui/mouse/MouseMode.h"

namespace ToolingEditor2D {

// What the modes ask of the editor view that owns them. Points are the view's pixels.
class IToolingEditor2D {
public:
    virtual ~IToolingEditor2D() = default;
    // Where the pointer is: the placing outline and the rubber line follow it.
    virtual void PointerAt(POINT point) = 0;
    // The placing's template (or the hole being moved) put down at the point.
    virtual void PlaceAt(POINT point) = 0;
    // The polyline's last point; false while it has none.
    virtual bool LastPolylinePixel(POINT& pixel) const = 0;
    virtual void AddPolylinePixel(POINT point) = 0;
    // The polyline ended: a sweep when it has two points or more.
    virtual void FinishPolyline() = 0;
    // The feature nearest the point selected, the earlier picks dropped.
    virtual void SelectAt(POINT point) = 0;
    // The right button's menu: the selected hole's or sweep's, or the polyline's.
    virtual void OpenMenuAt(POINT point) = 0;
};

class MMouse2DEditorMode : public MMOUSE {
public:
    MMouse2DEditorMode(CWnd* owner, int cursorId);

protected:
    // Null when the owner is no editor (a mode made without one does nothing).
    IToolingEditor2D* Editor() const;
};

// Sub-mode 1 puts a copy of the template down with every click, 0 puts the moved hole down
// once and ends; any other value puts nothing down.
class MMouse2DPlacing : public MMouse2DEditorMode {
public:
    static constexpr int kModeIndex = 19, kCursor = 227;
    static constexpr int kKeepPlacing = 1, kPlaceOnce = 0;
    explicit MMouse2DPlacing(CWnd* owner);
    int GetModeIndex() const override { return kModeIndex; }
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
};

// A click adds a point (Shift turning it onto an eighth of a turn about the last one), a
// double click or the editor's finish command ends the polyline, the right button opens the
// polyline's menu. Sub-mode 2 draws a closed outline.
class MMouse2DPolyline : public MMouse2DEditorMode {
public:
    static constexpr int kModeIndex = 20, kCursor = 229;
    static constexpr int kOpen = 0, kClosed = 2;
    explicit MMouse2DPolyline(CWnd* owner);
    int GetModeIndex() const override { return kModeIndex; }
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    void OnRButtonDown(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
};

// A click selects the feature nearest it, the right button opens the selected feature's menu.
class MMouse2DSelectHole : public MMouse2DEditorMode {
public:
    static constexpr int kModeIndex = 22, kCursor = 228;
    explicit MMouse2DSelectHole(CWnd* owner);
    int GetModeIndex() const override { return kModeIndex; }
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnRButtonDown(UINT flags, POINT point) override;
};

constexpr bool IsEditorModeIndex(int index)
{
    return index == MMouse2DPlacing::kModeIndex || index == MMouse2DPolyline::kModeIndex ||
           index == MMouse2DSelectHole::kModeIndex;
}

} // namespace ToolingEditor2D
