#pragma once
// The 2D tooling editor: a frame of its own, made once by the main frame and kept (closing it
// hides it), whose only pane shows the selected parts of the database's active data set
// along X, Y or Z with their section at a level, the holes and sweeps of the tooling design
// there, an axis legend and the level cross-hair; a toolbar at the top and the level
// slider bar at the bottom.
#include <memory>
#include <vector>

#include "model/scene/database/DataSetView.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CToolBar.h"
#include "tooling/design/editor2d/EditorModes.h"
#include "tooling/design/editor2d/EditorScene.h"
#include "tooling/design/editor2d/EditorUndo.h"
#include "tooling/design/editor2d/HoleEditing.h"
#include "tooling/design/editor2d/LevelSliderBar.h"
#include "tooling/design/editor2d/SweepEditing.h"
#include "tooling/model/ToolingGlobal.h"
#include "ui/mouse/MouseManager.h"

class CMainFrame;
namespace CorvanCore {
class Database;
}

namespace ToolingEditor2D {

class CToolingEdit2DView : public CView,
                           public CorvanCore::DataSetView,
                           public IToolingEditView,
                           public IToolingEditor2D {
public:
    CToolingEdit2DView();
    ~CToolingEdit2DView() override;

    // DataSetView: the database's active data set, the editor's own camera.
    CorvanCore::DataSet* GetDataSet() override;
    const CorvanCore::ViewPoint& GetViewPoint() const override { return m_scene.viewPoint; }
    CorvanCore::ViewPoint& GetViewPoint() override { return m_scene.viewPoint; }
    void RequestRedraw() override;
    void RequestOverlayRedraw() override { RequestRedraw(); }
    bool Is2DViewMode() override { return true; }

    // IToolingEditView: the shown features are forgotten (the tooling model owns them).
    void ClearEditorState() override;

    // The database, the features of its document's tooling, the registration with the
    // tooling and the mouse modes; then a fit.
    void AttachEditorToDatabase(CorvanCore::Database* database);
    std::pair<int32_t, int32_t> FitEditorView();
    void ComputeEditorSection(int32_t level) { m_scene.ComputeSection(GetDataSet(), level); }
    // Bit 2 fits and ends the active mode, bit 4 recomputes the section, bit 1 redraws.
    void UpdateEditorView(int flags);
    // The active mode ended: a zoom window by itself, an editor mode with what it holds (a
    // hole being moved goes back where it was).
    void EndActiveMode();
    void SetAxisLevel(int axis, int32_t level);
    void SetAxisCode(int code);
    // The features the tooling holds, in its order.
    void RefreshFeatures();

    EditorScene& Scene() { return m_scene; }
    const std::vector<MToolingFeature*>& Features() const { return m_features; }
    MMouseManagerBase& MouseManager() { return m_mouse; }
    // The picture drawn onto a canvas of the client's size.
    void PaintOnto(IEditorCanvas& canvas);

    void OnZoomOut();
    void OnZoomIn();
    void OnZoomWindow();
    void OnZoomToSection();
    void OnSwitchWireframe();
    void OnSwitchSection();
    void OnSwitchAllLevels();

    // The punching dialog for a new hole; on OK the placing takes the accepted shape.
    void RunPunchDialog();
    // A hole being moved put down at the position with its name and operations; a move put
    // down where it began is no undo step.
    MHole* FinishMove(ToolingPoint3 at, bool moved);
    // Ends a move with the hole where it was.
    void PutMovedHoleBack();
    // After undo or redo put the tooling's objects back: the lists read again, the picture
    // and the features page renewed.
    void ContentRestored();
    // A move under way ends where it began, so that the state an undo keeps is whole.
    void SettleForUndo();
    // 33194: the placing ended, or started for new holes.
    void OnPlaceHoles();
    bool IsPlacing() const { return IsModeOn(MMouse2DPlacing::kModeIndex); }
    // The template the placing puts down (null before the dialog was once confirmed).
    const MHole* PlacingTemplate() const { return m_placingTemplate; }
    // A click while placing: a copy of the template at the point of the level's plane.
    MHole* PlaceHoleAt(CPoint point);
    HoleTemplates& Templates() { return m_templates; }
    // The hole and sweep templates from the tooling settings, or back into them.
    void LoadTemplates();
    void StoreTemplates() const;

    // 33202: the select mode on or off; while it is on a click selects the feature nearest
    // it and the right button opens the selected hole's menu 385 (a sweep's 386).
    void OnSelectMode();
    bool IsSelecting() const { return IsModeOn(MMouse2DSelectHole::kModeIndex); }
    MHole* SelectedHole() const { return m_selected; }
    void ClearSelection();
    // The selected hole's commands (menu 385): move, delete, edit, build its body.
    void OnMoveHole();
    void OnDeleteHole();
    void OnEditHole();
    void OnBuildHole();
    void OnBuildSweep();

    // 33210: the sweep parameter dialog; on OK the polyline drawing starts (open or closed
    // as the dialog says). Each click then adds a point; 33335 (or a double click) makes the
    // sweep, 33336 takes the last point back, 33340 drops the polyline.
    void RunSweepDialog();
    bool IsDrawing() const { return IsModeOn(MMouse2DPolyline::kModeIndex); }
    const std::vector<ToolingPoint3>& Polyline() const { return m_polyline; }
    void AddPolylinePoint(CPoint point);
    // The sweep made (null for fewer than two points); the drawing goes on for the next.
    MToolingSweep* OnEndPolyline();
    void OnRemoveLastPoint();
    void OnCancelPolyline();
    SweepValues& SweepTemplate() { return m_sweepTemplate; }
    // The hole with a corner near the pixel, or the sweep whose line passes nearer, selected
    // (any earlier selection cleared); null for neither.
    MToolingFeature* SelectFeatureAt(CPoint point);

    // IToolingEditor2D: what the editor's modes ask of the view.
    void PointerAt(POINT point) override;
    void PlaceAt(POINT point) override { PlaceHoleAt(point); }
    bool LastPolylinePixel(POINT& pixel) const override;
    void AddPolylinePixel(POINT point) override { AddPolylinePoint(point); }
    void FinishPolyline() override { OnEndPolyline(); }
    void SelectAt(POINT point) override { SelectFeatureAt(point); }
    void OpenMenuAt(POINT point) override;
    // The mode is on the view's mode stack (a zoom window over it leaves it on).
    bool IsModeOn(int index) const;
    MToolingSweep* SelectedSweep() const { return m_selectedSweep; }
    // The selected sweep's commands (menu 386): delete, edit its parameters.
    void OnDeleteSweep();
    void OnEditSweep();
    // The features page's choice: the hole or sweep selected, the select mode on. Nothing
    // for a feature the tooling does not hold.
    void SelectFeature(MToolingFeature* feature);
    // The selected hole or sweep combined with the features page's marked operands (kind 1
    // subtracts, 2 unites).
    void AttachOperations(int16_t kind);

protected:
    void OnDraw(CDC* dc) override;
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnUpdateZoomWindow(CCmdUI* ui);
    void OnUpdateWireframe(CCmdUI* ui);
    void OnUpdateSection(CCmdUI* ui);
    void OnUpdateAllLevels(CCmdUI* ui);
    void OnUpdateFeatureCommand(CCmdUI* ui);
    void OnUpdatePlaceHoles(CCmdUI* ui);
    void OnUpdateSelectMode(CCmdUI* ui);
    void OnUpdateHoleCommand(CCmdUI* ui);
    void OnUpdateBuildHole(CCmdUI* ui);
    void OnUpdateAttachOperations(CCmdUI* ui);
    void OnUpdateNoChange(CCmdUI*) {}
    void OnUpdateSweepDialog(CCmdUI* ui);
    void OnUpdatePolyline(CCmdUI* ui);
    void OnUpdateRemoveLastPoint(CCmdUI* ui);
    void OnUpdateSweepCommand(CCmdUI* ui);
    void OnUpdateSweepBody(CCmdUI* ui);
    void OnUpdateSweepMove(CCmdUI* ui);
    void OnEndPolylineCommand() { OnEndPolyline(); }
    void OnSubtractFromOperands() { AttachOperations(1); }
    void OnUniteWithOperands() { AttachOperations(2); }
    DECLARE_MESSAGE_MAP()

private:
    void Redraw();
    // The selected hole or sweep out of the tooling; the select mode ends with the last.
    void DeleteSelected(MToolingFeature* feature);
    // The features re-read and the features page refilled.
    void ContentChanged();
    // The sweep's body built anew; false, and the user told, when its line gives none.
    bool BuildSweepBody(MToolingSweep& sweep);
    // The shape being placed at the pointer, the polyline being drawn.
    void PaintModeShapes(IEditorCanvas& canvas) const;
    // Every mode of the view's own ended (placing, selecting, drawing).
    void EndOwnModes();
    // The editor mode made if need be and activated with the sub-mode; false while the
    // factory cannot make it.
    bool StartOwnMode(int index, int subMode);
    void EndOwnMode(int index);
    void ShowContextMenu(UINT menuId, CPoint point, const std::vector<std::pair<UINT, bool>>& items);
    // The current document's tooling; never kept, as documents come and go.
    static MToolingGlobal* Tooling();

    EditorScene m_scene;
    MMouseManagerBase m_mouse;
    CorvanCore::Database* m_database = nullptr;
    std::vector<MToolingFeature*> m_features;
    CBitmap m_backBuffer;
    int m_bufferWidth = 0, m_bufferHeight = 0;
    HoleTemplates m_templates;
    // The working template handed to the placing (owned by m_templates).
    MHole* m_placingTemplate = nullptr;
    // Moving: the hole taken out, put down again by the next click with its name, its
    // operations and, where it was, its body.
    HoleMove m_moving;
    MHole* m_selected = nullptr;
    MToolingSweep* m_selectedSweep = nullptr;
    SweepValues m_sweepTemplate;
    int m_sweepCounter = -1;
    // The polyline drawing: its kind (closed when the template says so), the points so far
    // in scene coordinates; where the pointer is (off the picture while unknown), for the
    // drawing and the placing.
    std::vector<ToolingPoint3> m_polyline;
    CPoint m_cursor{-3000, -3000};
    // The pixel of the polyline's last point, which Shift snaps the next one about.
    CPoint m_lastFixed{-3000, -3000};
};

class CToolingEdit2D : public CFrameWnd {
public:
    static constexpr const wchar_t* kToolbar = L"TOOLBAR::TOOLING_EDIT2D";
    static constexpr UINT kSliderBarId = 0xE820;

    CToolingEdit2D() = default;
    // The window goes while its own PostNcDestroy is still in force: the main frame owns it.
    ~CToolingEdit2D() override;

    // A hidden top-level frame owned by the main window.
    bool CreateEditor(CWnd* owner);
    // The database kept, each axis fitted and given its level range, the view left along Z.
    void InitialiseEditor(CorvanCore::Database* database);

    CToolingEdit2DView* View() const { return m_view; }
    CDlgMouldSliderBar& SliderBar() { return m_sliderBar; }
    CToolBar& ToolBar() { return m_toolbar; }
    CorvanCore::Database* GetDatabase() const { return m_database; }

    // The axis commands: the axis set, fitted, the active mode ended, the slider's base
    // and step written, its level applied.
    void ViewAlong(int code);
    void OnViewAlongX() { ViewAlong(1); }
    void OnViewAlongY() { ViewAlong(2); }
    void OnViewAlongZ() { ViewAlong(3); }
    void OnSwitchToolbar();

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnClose();
    void OnShowWindow(BOOL show, UINT status);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void PostNcDestroy() override {}
    void OnUpdateAlongX(CCmdUI* ui);
    void OnUpdateAlongY(CCmdUI* ui);
    void OnUpdateAlongZ(CCmdUI* ui);
    void OnUpdateToolbar(CCmdUI* ui);
    void OnPunch();
    void OnUpdatePunch(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    CToolingEdit2DView* m_view = nullptr;
    CToolBar m_toolbar;
    CDlgMouldSliderBar m_sliderBar;
    CorvanCore::Database* m_database = nullptr;
    bool m_hasToolbar = false;
};

// The level of an axis (0 X, 1 Y, 2 Z) in the editor frame: stored for the axis and as the
// current level, the section recomputed when it is the viewing axis, then redrawn. Nothing
// for any other window.
void SetEditorLevel(CWnd* window, int axis, int32_t level);

// The editor's places in the main frame: its tool window factory and the frame window of the
// editor command (shown on the application's database). Once at start-up.
void InstallToolingEditor2D(bool install);

} // namespace ToolingEditor2D
