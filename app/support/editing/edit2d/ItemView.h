#pragma once
// The drawing and input window of the 2D support editors: the support of the active data
// set's first part seen straight from above or below, the current surface highlighted, and
// a mouse manager of its own whose modes are the 2D edit tools. Dialog templates hold it as
// a custom control of class "CItemView"; the class's window procedure makes the object as
// the control is created, and the object deletes itself after the window's last message.
#include <memory>

#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/ViewPoint.h"
#include "platform/mfc/CWnd.h"
#include "support/editing/edit2d/Edit2DDrawing.h"
#include "ui/mouse/MouseManager.h"

class IVDisplaySurface;
class MMouse2DCut;
class IIVRenderFactoryStub;
class MMouse2DLine;
class MMouse2DSelect;
class MMouse2DVolume;
class MSupport;
class ViewComposer;

// It listens to the document: after a render back-end switch (code 30) its surface, made on
// the old back-end, goes, and the next paint makes one on the new back-end. A paint that
// finds another back-end running than its surface's (started without a document to tell)
// does the same.
class CItemView : public CWnd, public CorvanCore::DataSetView, public MListener {
public:
    static constexpr const wchar_t* kClassName = L"CItemView";
    // The modes' own stack, apart from the application's manager.
    class MMouseManager2DSupport : public MMouseManagerBase {};

    CItemView();
    ~CItemView() override;

    // Once at program start (again is harmless); whether the class exists.
    static bool RegisterWindowClass();

    // ---- what the dialogs use ----
    void SetSupport(MSupport* support);
    MSupport* GetSupport() const { return m_support; }
    // The support of the active data set's first part, kept as the view's; null without one.
    MSupport* FindSupport();
    void SetOrientation(bool fromBelow);
    bool IsFromBelow() const { return m_orientation == 1; }
    void ZoomToSupport();
    void ZoomToActiveSurface(bool withSurroundings);
    // The window scaled about its centre (0.8 zooms in, 1.25 out), then redrawn.
    void ZoomBy(double factor);
    // The window point (x, y) stays under its pixel.
    void ZoomAboutPoint(double factor, double x, double y);
    void ResetModes();
    void UpdateModeTransforms();
    void DiscardPendingLines();
    void SelectLineTool(int kind);
    // Kind 0 the box, 1 the polygon.
    void SelectCutTool(int kind);
    // Kind 0 single walls, 1 chains.
    void SelectSelectTool(int kind);
    void ActivateZoomWindow();
    // The volume tools: the pending outline cleared first, the selected outline deselected
    // for the insert and move tools (4 and 6).
    void SelectVolumeTool(int kind);
    void DeselectVolumeOutline();
    void DeleteVolumeSelection();
    void SetVolumePointDisplay(bool showPoints, bool showOperationPoints);
    // Tolerance in support units.
    void SetCircleRecognition(int minimumPoints, int32_t tolerance);
    // The current surface's outline chains (a type 28 wall and the type 29 walls after it)
    // into the volume mode as unchanged outlines, and its border contours as the checks'
    // reference; the mode starts unmodified. Without a current volume surface the outlines and
    // borders are only emptied.
    void LoadVolumeContours();
    // The volume mode's outlines back as the current surface's only walls, inside the
    // caller's undoable step; walls of no length are left out. False without a current volume
    // surface.
    bool StoreVolumeContours();
    void SetShowAll(bool on) { m_showAll = on; }
    void SetDrawActiveContent(bool on) { m_drawActiveContent = on; }
    void SetLineWidthByScale(bool on) { m_lineWidthByScale = on; }
    bool GetLineWidthByScale() const { return m_lineWidthByScale; }
    MMouse2DLine* GetLineMode() const;
    MMouse2DCut* GetCutMode() const;
    MMouse2DSelect* GetSelectMode() const;
    MMouse2DVolume* GetVolumeMode() const;
    MMouseManagerBase& GetMouseManager() { return *m_mouse; }
    // The client pixel as a point of the view window (the projection's inverse alone).
    MMPoint2d<double> WindowPointOf(POINT client) const;
    // What the scene pass draws with, for a given renderer (the view's own flags).
    Edit2D::SupportDrawOptions DrawOptions() const;

    // ---- DataSetView ----
    CorvanCore::DataSet* GetDataSet() override;
    const CorvanCore::ViewPoint& GetViewPoint() const override { return m_viewPoint; }
    CorvanCore::ViewPoint& GetViewPoint() override { return m_viewPoint; }
    void RequestRedraw() override;
    void RequestOverlayRedraw() override;

    void OnNotify(INotification* notification) override;
    bool HasRenderSurface() const { return m_surface != nullptr; }

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMButtonDown(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    void CreateRenderObjects();
    void DrawOverlay(CDC* dc);
    void DrawLegend(CDC* dc);

    bool m_showAll = false;
    bool m_drawActiveContent = false;
    bool m_lineWidthByScale = true;
    int m_orientation = 0;
    CorvanCore::ViewPoint m_viewPoint;
    std::unique_ptr<IVDisplaySurface> m_surface;
    // The back-end the surface was made on: its stub and type.
    const IIVRenderFactoryStub* m_surfaceStub = nullptr;
    int m_surfaceType = 0;
    std::unique_ptr<ViewComposer> m_composer;
    bool m_fullRedraw = false;
    bool m_overlayRedraw = false;
    MSupport* m_support = nullptr;
    std::unique_ptr<MMouseManager2DSupport> m_mouse;
};
