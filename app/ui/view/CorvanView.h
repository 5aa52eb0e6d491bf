#pragma once
// The 3D view: the one view of the document template. It keeps the redraw requests under a
// lock and draws at the next paint through its composer, with the tab strip above the
// picture. Its command blockers forbid commands while a tool page covers it.
#include <memory>
#include <mutex>
#include <vector>

#include "model/scene/database/DataSetView.h"
#include "platform/mfc/CDocView.h"
#include "ui/preferences/NestingDensityOverlay.h"
#include "ui/view/ICommandBlocker.h"
#include "ui/view/ViewComposer.h"

class CTabCtrlView;
class IVDisplaySurface;

// The view asks its back-end objects to be made again.
constexpr UINT WM_VIEW_RENDER_RETRY = WM_USER + 729;

class CCorvanView : public CView, public CorvanCore::DataSetView {
    DECLARE_DYNCREATE(CCorvanView)
public:
    static constexpr int kTabStripHeight = 24;

    CCorvanView();
    ~CCorvanView() override;

    void OnDraw(CDC*) override {}

    // The view does not own its blockers; each takes itself out again.
    void AddCommandBlocker(ICommandBlocker* blocker) { m_blockers.push_back(blocker); }
    void RemoveCommandBlocker(ICommandBlocker* blocker);
    bool IsCommandBlocked(UINT id) const;
    const std::vector<ICommandBlocker*>& GetCommandBlockers() const { return m_blockers; }
    // The redraw gate under its older name: off while a long call runs.
    bool IsRenderingEnabled() const;
    void SetRenderingEnabled(bool on) { EnableRedraw(on); }

    CorvanCore::DataSet* GetDataSet() override;
    void RequestRedraw() override;
    void RequestOverlayRedraw() override;
    bool EnableRedraw(bool on) override;

    // The surface this window draws on and a new composer over it; null takes both away.
    // Until the back-end switching makes them, the owner hands them over here. A new
    // surface invalidates the window for a full frame.
    void SetDisplaySurface(std::unique_ptr<IVDisplaySurface> surface);
    IVDisplaySurface* GetDisplaySurface() const { return m_surface.get(); }
    ViewComposer* GetComposer() const { return m_composer.get(); }
    // The passes a paint runs until the frame drawing is built on the view.
    void SetPasses(ComposedPaint passes) { m_passes = std::move(passes); }
    void SetBackgroundColour(COLORREF colour) { m_background = colour; }
    COLORREF GetBackgroundColour() const { return m_background; }
    CTabCtrlView* GetTabStrip() const { return m_tabs.get(); }
    // The nesting-density display: its columns exist exactly while it is on.
    void ShowNestingDensity(bool on);
    bool IsNestingDensityShown() const { return m_densityColumns.has_value(); }

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()

private:
    void InvalidateClient();
    void PaintFrame(CDC& dc);
    void PaintUnusable(CDC& dc, const RECT& client);

    std::vector<ICommandBlocker*> m_blockers;
    std::unique_ptr<CTabCtrlView> m_tabs;
    std::unique_ptr<IVDisplaySurface> m_surface;
    std::unique_ptr<ViewComposer> m_composer;
    ComposedPaint m_passes;
    std::optional<NestingDensityColumns> m_densityColumns;
    COLORREF m_background = RGB(0, 0, 0);
    // Guards the gate and the pending flags; the paint copies and clears the flags under it
    // and draws outside it, so a request made while drawing waits for the next paint.
    mutable std::mutex m_viewLock;
    bool m_redrawEnabled = true;
    bool m_fullRedrawPending = true;
    bool m_overlayRedrawPending = true;
};
