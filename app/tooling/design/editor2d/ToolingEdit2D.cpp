/*
 * Keeps a flat editor for holes and sweeps over a projection of the scene. The frame picks the
 * viewing axis and the slider level and hands both to the view; the view holds the selection, the
 * hole being moved and the open polyline, and leaves projection and painting to `m_scene`.
 * Commands start and end mouse modes on `m_mouse`, and methods taking a pixel turn it into a
 * change of the tooling. After such a change the cached feature pointers have to be refreshed
 * before they are used again. The frame can be opened from the main window once
 * `InstallToolingEditor2D(true)` has registered it.
 */
#include "tooling/design/editor2d/ToolingEdit2D.h"

#include <algorithm>

#include "document/CorvanDoc.h"
#include "document/commands/CommandReasons.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Input.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "tooling/model/objects/Holes.h"
#include "tooling/design/editor2d/EditorSettings.h"
#include "tooling/design/editor2d/MouldPunchingDialog.h"
#include "tooling/design/editor2d/SweepParametersDialog.h"
#include "tooling/design/pages/FeaturesPage.h"
#include "common/MInternalUnits.h"

namespace ToolingEditor2D {

namespace {

constexpr int kZoomWindowMode = 16;
constexpr UINT kHoleMenu = 385;
constexpr UINT kSweepMenu = 386;
constexpr UINT kPolylineMenu = 476;
// Stands for "no pointer position" in `m_cursor` and `m_lastFixed`. It is compared for equality
// before a shape is drawn at the pointer, so both fields have to be reset to exactly this value.
const CPoint kNoCursor{-3000, -3000};
constexpr UINT kSweepWithoutBody = 34790;

bool HasFeaturesPage() { return ToolingDesign::CToolPageMouldFeatures::Instance() != nullptr; }

// The features page's lists follow the editor's content.
void RefillFeaturesPage(MToolingGlobal* tooling)
{
    ToolingDesign::CToolPageMouldFeatures* page = ToolingDesign::CToolPageMouldFeatures::Instance();
    if (!page)
        return;
    // A page showing another tooling is switched over; for the same tooling refilling its list is
    // enough.
    if (page->Tooling() != tooling)
        page->SetTooling(tooling);
    else
        page->FillFeatureList();
}

// The editor's drawing onto a device context.
class DcCanvas : public IEditorCanvas {
public:
    // The canvas only borrows the context and still uses it in its destructor, so it has to go out
    // of scope before the context is deleted.
    explicit DcCanvas(CDC& dc) : m_dc(dc) {}
    ~DcCanvas() override
    {
        // The context's own pen goes back in here, before the member `m_pen` is destroyed: GDI
        // does not delete a pen that is still selected.
        if (m_old)
            m_dc.SelectObject(m_old);
        ::SetROP2(m_dc.GetSafeHdc(), R2_COPYPEN);
    }
    void Clear(int width, int height) override { m_dc.FillSolidRect(0, 0, width, height, RGB(0, 0, 0)); }
    void SetPen(uint32_t colour, bool xorMode) override
    {
        // The new pen is selected first and only then does `m_pen` drop the previous one, which is
        // no longer in the context by that time.
        CPen* pen = new CPen(PS_SOLID, 1, colour);
        CPen* replaced = m_dc.SelectObject(pen);
        // Only the first replaced pen belongs to the context. Later calls replace pens of this
        // canvas, which `m_pen` deletes, so they must not be remembered here.
        if (!m_old)
            m_old = replaced;
        m_pen.reset(pen);
        ::SetROP2(m_dc.GetSafeHdc(), xorMode ? R2_XORPEN : R2_COPYPEN);
    }
    void Line(int x1, int y1, int x2, int y2) override
    {
        m_dc.MoveTo(x1, y1);
        // `LineTo` leaves out the end pixel: from (0,0) to (3,0) it sets x = 0, 1 and 2. In a
        // chain drawn in XOR mode a joint is therefore not inverted twice.
        m_dc.LineTo(x2, y2);
    }
    void Text(int x, int y, const std::wstring& text, uint32_t colour) override
    {
        m_dc.SetBkMode(TRANSPARENT);
        m_dc.SetTextColor(colour);
        ::TextOutW(m_dc.GetSafeHdc(), x, y, text.c_str(), int(text.size()));
    }

private:
    CDC& m_dc;
    CPen* m_old = nullptr;
    std::unique_ptr<CPen> m_pen;
};

// Gives null while there is no application object; callers pass that on or test it.
CorvanCore::Database* ApplicationDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

} // namespace

// ------------------------------------------------------------------ view

BEGIN_MESSAGE_MAP(CToolingEdit2DView, CView)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_COMMAND(33183, OnZoomOut)
ON_COMMAND(33186, OnZoomIn)
ON_COMMAND(33187, OnZoomWindow)
ON_UPDATE_COMMAND_UI(33187, OnUpdateZoomWindow)
ON_COMMAND(33189, OnZoomToSection)
ON_COMMAND(33196, OnSwitchWireframe)
ON_UPDATE_COMMAND_UI(33196, OnUpdateWireframe)
ON_COMMAND(33197, OnSwitchSection)
ON_UPDATE_COMMAND_UI(33197, OnUpdateSection)
ON_COMMAND(33247, OnSwitchAllLevels)
ON_UPDATE_COMMAND_UI(33247, OnUpdateAllLevels)
ON_COMMAND(33194, OnPlaceHoles)
ON_UPDATE_COMMAND_UI(33194, OnUpdatePlaceHoles)
ON_COMMAND(33202, OnSelectMode)
ON_UPDATE_COMMAND_UI(33202, OnUpdateSelectMode)
ON_COMMAND(33203, OnMoveHole)
ON_UPDATE_COMMAND_UI(33203, OnUpdateHoleCommand)
ON_COMMAND(33204, OnDeleteHole)
ON_UPDATE_COMMAND_UI(33204, OnUpdateHoleCommand)
ON_COMMAND(33205, OnEditHole)
ON_UPDATE_COMMAND_UI(33205, OnUpdateHoleCommand)
ON_COMMAND(33217, OnBuildHole)
ON_UPDATE_COMMAND_UI(33217, OnUpdateBuildHole)
ON_COMMAND(33219, OnSubtractFromOperands)
ON_UPDATE_COMMAND_UI(33219, OnUpdateAttachOperations)
ON_COMMAND(33223, OnUniteWithOperands)
ON_UPDATE_COMMAND_UI(33223, OnUpdateAttachOperations)
ON_COMMAND(33210, RunSweepDialog)
ON_UPDATE_COMMAND_UI(33210, OnUpdateSweepDialog)
ON_COMMAND(33335, OnEndPolylineCommand)
ON_UPDATE_COMMAND_UI(33335, OnUpdatePolyline)
ON_COMMAND(33336, OnRemoveLastPoint)
ON_UPDATE_COMMAND_UI(33336, OnUpdateRemoveLastPoint)
ON_COMMAND(33340, OnCancelPolyline)
ON_UPDATE_COMMAND_UI(33340, OnUpdatePolyline)
ON_COMMAND(33213, OnDeleteSweep)
ON_UPDATE_COMMAND_UI(33213, OnUpdateSweepCommand)
ON_COMMAND(33214, OnEditSweep)
ON_UPDATE_COMMAND_UI(33214, OnUpdateSweepCommand)
ON_UPDATE_COMMAND_UI(33215, OnUpdateSweepMove)
ON_COMMAND(33216, OnBuildSweep)
ON_UPDATE_COMMAND_UI(33216, OnUpdateSweepBody)
ON_COMMAND(33222, OnSubtractFromOperands)
ON_UPDATE_COMMAND_UI(33222, OnUpdateAttachOperations)
ON_COMMAND(33221, OnUniteWithOperands)
ON_UPDATE_COMMAND_UI(33221, OnUpdateAttachOperations)
ON_UPDATE_COMMAND_UI(33212, OnUpdateNoChange)
END_MESSAGE_MAP()

CToolingEdit2DView::CToolingEdit2DView() = default;

CToolingEdit2DView::~CToolingEdit2DView()
{
    StoreTemplates();
    // The tooling's back pointer is cleared only if it still names this view, so that another view
    // registered since then is not cut off.
    if (MToolingGlobal* tooling = Tooling(); tooling && tooling->editView == this)
        tooling->editView = nullptr;
    m_features.clear();
}

// Asks for the current document on each call instead of keeping a pointer, so the answer can
// change when the user switches documents. It is null without a document, and callers have to test
// it.
MToolingGlobal* CToolingEdit2DView::Tooling()
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    return document ? document->GetToolingGlobal() : nullptr;
}

void CToolingEdit2DView::LoadTemplates()
{
    LoadEditorTemplates(m_templates, m_sweepTemplate, StdBase::MInternalUnits::Get());
}

void CToolingEdit2DView::StoreTemplates() const
{
    StoreEditorTemplates(m_templates, m_sweepTemplate, StdBase::MInternalUnits::Get());
}

// Null until `AttachEditorToDatabase` has supplied a database.
CorvanCore::DataSet* CToolingEdit2DView::GetDataSet() { return m_database ? m_database->GetActiveDataSet() : nullptr; }

void CToolingEdit2DView::RequestRedraw()
{
    // Callable before the window exists. The FALSE asks for no background erase, since `OnPaint`
    // covers the whole client area from its buffer.
    if (GetSafeHwnd())
        InvalidateRect(nullptr, FALSE);
}

void CToolingEdit2DView::Redraw() { RequestRedraw(); }

void CToolingEdit2DView::RefreshFeatures()
{
    // `m_features` holds plain pointers to objects the tooling owns. It is rebuilt from scratch,
    // empty slots left out, and ends up empty without a tooling, so no pointer of an earlier
    // document survives the call.
    m_features.clear();
    MToolingGlobal* tooling = Tooling();
    if (!tooling)
        return;
    for (const auto& feature : tooling->features)
        if (feature)
            m_features.push_back(feature.get());
}

// To be called after a change to the tooling's features: first the view's own pointers are
// renewed, then the page's list follows.
void CToolingEdit2DView::ContentChanged()
{
    RefreshFeatures();
    RefillFeaturesPage(Tooling());
}

// Runs at initialisation and again at each showing of the frame, so its steps have to bear
// repeating.
void CToolingEdit2DView::AttachEditorToDatabase(CorvanCore::Database* database)
{
    m_database = database;
    if (MToolingGlobal* tooling = Tooling())
        tooling->editView = this;
    // The features have to be collected before the fit, because `FitEditorView` gives new screen
    // positions to the holes it finds in `m_features`.
    ContentChanged();
    FitEditorView();
    // The zoom mode is created here without being activated; `OnUpdateZoomWindow` keeps its
    // command grey until the mode can be found.
    m_mouse.GetOrCreateMode(this, kZoomWindowMode);
}

// Fits the scene to the data set and returns the low and high bound which the frame uses for the
// level slider. Holes keep a screen position that depends on the view point and axis, so each one
// is updated after the fit.
std::pair<int32_t, int32_t> CToolingEdit2DView::FitEditorView()
{
    const auto range = m_scene.Fit(GetDataSet());
    for (MToolingFeature* feature : m_features)
        if (auto* hole = dynamic_cast<MHole*>(feature))
            hole->UpdateScreenPosition(m_scene.viewPoint, m_scene.axisCode);
    return range;
}

// The flags are bits: 2 fits the view and ends the active mode, 4 recomputes the section at the
// current level, 1 redraws. They are handled in that order so the picture shows the new state; 5,
// for example, gives a new section and a redraw but leaves the view as it is.
void CToolingEdit2DView::UpdateEditorView(int flags)
{
    if (flags & 2) {
        FitEditorView();
        EndActiveMode();
    }
    if (flags & 4)
        ComputeEditorSection(m_scene.currentLevel);
    if (flags & 1)
        Redraw();
}

// `axis` counts from 0 here, while `axisCode` counts from 1: level changes along z come with axis
// 2, but viewing along z is code 3.
void CToolingEdit2DView::SetAxisLevel(int axis, int32_t level)
{
    m_scene.SetLevel(GetDataSet(), axis, level);
    Redraw();
}

void CToolingEdit2DView::SetAxisCode(int code)
{
    // The clamp keeps `axisCode - 1` a valid index into the box arrays: 0 becomes 1 and 7 becomes
    // 3.
    m_scene.axisCode = std::clamp(code, 1, 3);
    m_scene.Orient();
}

// Draws what `OnPaint` shows, but straight onto the given canvas and without the back buffer.
void CToolingEdit2DView::PaintOnto(IEditorCanvas& canvas)
{
    RefreshFeatures();
    CRect client;
    GetClientRect(&client);
    m_scene.Paint(canvas, GetDataSet(), m_features, client.Width(), client.Height());
    PaintModeShapes(canvas);
}

void CToolingEdit2DView::PaintModeShapes(IEditorCanvas& canvas) const
{
    // A hole being moved takes precedence over the template, here as in `PlaceHoleAt`, so the
    // shape at the pointer is the one a click would put down.
    if (IsPlacing() && m_cursor != kNoCursor)
        if (MHole* shape = m_moving.hole ? m_moving.hole.get() : m_placingTemplate)
            m_scene.PaintPlacingShape(canvas, *shape, m_cursor.x, m_cursor.y);
    if (!IsDrawing() || m_polyline.empty())
        return;
    std::vector<std::pair<int, int>> pixels;
    // The polyline is kept in scene coordinates and projected anew for each painting, so its
    // points stay on the model after a zoom.
    for (const ToolingPoint3& p : m_polyline)
        pixels.push_back(m_scene.ToScreen(p.x, p.y, p.z));
    // The next segment follows the pointer.
    const std::pair<int, int> pointer{m_cursor.x, m_cursor.y};
    PaintPolyline(canvas, pixels, m_cursor != kNoCursor ? &pointer : nullptr, m_sweepTemplate.closed);
}

// `CView` demands this override, but the drawing is done in `OnPaint`, which does not call it.
void CToolingEdit2DView::OnDraw(CDC*) {}

void CToolingEdit2DView::OnPaint()
{
    // Constructed before the early return below, so the update region is validated even if no
    // memory context can be had; otherwise Windows would go on sending WM_PAINT.
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    // At least one pixel each way: a minimised window has an empty client area, and for a zero
    // size `CreateCompatibleBitmap` would return a monochrome bitmap.
    const int width = std::max(1, client.Width()), height = std::max(1, client.Height());
    // The buffer is kept between paintings and replaced only when the client size has changed.
    if (!m_backBuffer.GetSafeHandle() || width != m_bufferWidth || height != m_bufferHeight) {
        m_backBuffer.DeleteObject();
        // Made compatible with the window's context, not with a memory one: a new memory context
        // holds a monochrome bitmap, and a buffer matching it would lose the colours.
        m_backBuffer.CreateCompatibleBitmap(&paint, width, height);
        m_bufferWidth = width;
        m_bufferHeight = height;
    }
    CDC memory;
    if (!memory.CreateCompatibleDC(&paint))
        return;
    CBitmap* oldBitmap = memory.SelectObject(&m_backBuffer);
    CFont* oldFont = GetFont() ? memory.SelectObject(GetFont()) : nullptr;
    {
        // The tooling owns the features; a new document may have replaced them.
        RefreshFeatures();
        // The inner block ends the canvas before the copy, so its pen is out of the memory context
        // before that is taken apart.
        DcCanvas canvas(memory);
        m_scene.Paint(canvas, GetDataSet(), m_features, width, height);
        PaintModeShapes(canvas);
    }
    paint.BitBlt(0, 0, width, height, &memory, 0, 0, SRCCOPY);
    if (oldFont)
        memory.SelectObject(oldFont);
    // The buffer has to leave the context, as a bitmap can be selected into only one context at a
    // time and the next painting selects it into a new one.
    memory.SelectObject(oldBitmap);
    memory.DeleteDC();
}

// Reports the background as done; erasing it before the buffer is copied would only make the
// picture flicker.
BOOL CToolingEdit2DView::OnEraseBkgnd(CDC*) { return TRUE; }

void CToolingEdit2DView::OnSize(UINT, int cx, int cy)
{
    if (m_scene.Resize(cx, cy))
        Redraw();
}

// Only an active mode hears the mouse: the 3D view's button bindings (turning the camera)
// have no place in a flat picture.
void CToolingEdit2DView::OnLButtonDown(UINT flags, CPoint point)
{
    if (m_mouse.GetActiveMode())
        m_mouse.OnLButtonDown(flags, point);
}

void CToolingEdit2DView::OnLButtonUp(UINT flags, CPoint point)
{
    // Asked before the event is passed on, because handling the button may end the mode and the
    // answer would then be lost.
    const bool zooming = m_mouse.IsModeActive(kZoomWindowMode);
    if (m_mouse.GetActiveMode())
        m_mouse.OnLButtonUp(flags, point);
    if (zooming) {
        m_scene.Orient();
        Redraw();
    }
}

void CToolingEdit2DView::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (m_mouse.GetActiveMode())
        m_mouse.OnLButtonDblClk(flags, point);
}

void CToolingEdit2DView::OnRButtonDown(UINT flags, CPoint point)
{
    if (m_mouse.GetActiveMode())
        m_mouse.OnRButtonDown(flags, point);
}

void CToolingEdit2DView::OpenMenuAt(POINT point)
{
    // At most one of `m_selected` and `m_selectedSweep` is set, as both ways of selecting clear
    // them first. The build item is offered only while the feature has no body, and the operation
    // items only while the features page exists.
    if (IsSelecting() && m_selected) {
        ShowContextMenu(kHoleMenu, point,
                        {{33203, true}, {33204, true}, {33205, true}, {33217, m_selected->part == nullptr},
                         {33219, HasFeaturesPage()}, {33223, HasFeaturesPage()}});
        return;
    }
    if (IsSelecting() && m_selectedSweep) {
        ShowContextMenu(kSweepMenu, point,
                        {{33213, true}, {33214, true}, {33215, false}, {33216, m_selectedSweep->part == nullptr}, {33222, HasFeaturesPage()},
                         {33221, HasFeaturesPage()}});
        return;
    }
    // Removing a point needs two or more, so one always remains; a polyline of a single point goes
    // away through the cancel item 33340 instead.
    if (IsDrawing())
        ShowContextMenu(kPolylineMenu, point,
                        {{33335, !m_polyline.empty()}, {33336, m_polyline.size() >= 2}, {33340, !m_polyline.empty()}});
}

void CToolingEdit2DView::ShowContextMenu(UINT menuId, CPoint point, const std::vector<std::pair<UINT, bool>>& items)
{
    CMenu menu;
    // The pop-up belongs to the local `menu`, which outlives it since `TrackPopupMenu` returns
    // only after the pop-up has closed. The choice arrives at this view as an ordinary WM_COMMAND.
    CMenu* popup = menu.LoadMenu(menuId) ? menu.GetSubMenu(0) : nullptr;
    if (!popup)
        return;
    // The items as their update handlers say, since a pop-up of a view sees no idle update.
    for (const auto& [command, enabled] : items)
        popup->EnableMenuItem(command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    // The point comes in client coordinates, but `TrackPopupMenu` wants screen coordinates.
    CPoint at = point;
    ClientToScreen(&at);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, this);
}

void CToolingEdit2DView::OnMouseMove(UINT flags, CPoint point)
{
    MMOUSE* mode = m_mouse.GetActiveMode();
    if (!mode)
        return;
    if (!IsEditorModeIndex(mode->GetModeIndex())) {
        m_mouse.OnMouseMove(flags, point);
        return;
    }
    // Straight to the editor's mode: no binding of the 3D view may take a drag over.
    mode->OnMove(flags, point);
    mode->UpdateCursor(flags, &point);
}

void CToolingEdit2DView::PointerAt(POINT point)
{
    m_cursor = point;
    // Only what follows the pointer needs the picture again.
    if (IsPlacing() || !m_polyline.empty())
        Redraw();
}

bool CToolingEdit2DView::LastPolylinePixel(POINT& pixel) const
{
    if (m_polyline.empty() || m_lastFixed == kNoCursor)
        return false;
    pixel = m_lastFixed;
    return true;
}

// A mode counts as on wherever it lies in the stack, not only on top, so one covered by the zoom
// window mode is still found.
bool CToolingEdit2DView::IsModeOn(int index) const
{
    const MMOUSE* mode = m_mouse.FindMode(index);
    const auto& stack = m_mouse.GetStack();
    return mode && std::find(stack.begin(), stack.end(), mode) != stack.end();
}

bool CToolingEdit2DView::StartOwnMode(int index, int subMode)
{
    MMOUSE* mode = m_mouse.GetOrCreateMode(this, index);
    if (!mode)
        return false;
    // The sub-mode is set before the activation, so the mode starts out with it.
    mode->SetSubMode(subMode);
    return m_mouse.ActivateMode(index) != nullptr;
}

void CToolingEdit2DView::EndOwnMode(int index)
{
    MMOUSE* mode = m_mouse.FindMode(index);
    if (!mode)
        return;
    // Only the top mode can be popped; one further down is removed from the stack so that the mode
    // above it stays active.
    if (m_mouse.GetActiveMode() == mode)
        m_mouse.PopMode(true);
    else
        m_mouse.RemoveMode(mode);
}

void CToolingEdit2DView::EndActiveMode()
{
    MMOUSE* active = m_mouse.GetActiveMode();
    if (!active)
        return;
    // The editor's own modes carry state, so ending one also puts a moved hole back and drops the
    // selection and the polyline. A foreign mode is merely popped.
    if (IsEditorModeIndex(active->GetModeIndex()))
        EndOwnModes();
    else
        m_mouse.PopMode(false);
}

void CToolingEdit2DView::OnZoomOut()
{
    // A factor above 1 zooms out and one below 1 zooms in, as `OnZoomIn` does with 0.75.
    m_scene.Zoom(1.25);
    Redraw();
}

void CToolingEdit2DView::OnZoomIn()
{
    m_scene.Zoom(0.75);
    Redraw();
}

void CToolingEdit2DView::OnZoomWindow()
{
    // A second press ends the zoom. Starting it does not call `EndOwnModes`, so a polyline or a
    // move under way can be continued afterwards.
    if (m_mouse.IsModeActive(kZoomWindowMode))
        m_mouse.PopMode(true);
    else if (m_mouse.GetOrCreateMode(this, kZoomWindowMode))
        m_mouse.ActivateMode(kZoomWindowMode);
}

void CToolingEdit2DView::OnUpdateZoomWindow(CCmdUI* ui)
{
    ui->Enable(m_mouse.FindMode(kZoomWindowMode) != nullptr);
    ui->SetCheck(m_mouse.IsModeActive(kZoomWindowMode) ? 1 : 0);
}

void CToolingEdit2DView::OnZoomToSection()
{
    m_scene.ZoomToSection();
    Redraw();
}

void CToolingEdit2DView::OnSwitchWireframe()
{
    m_scene.showWireframe = !m_scene.showWireframe;
    Redraw();
}

void CToolingEdit2DView::OnSwitchSection()
{
    m_scene.showSection = !m_scene.showSection;
    Redraw();
}

void CToolingEdit2DView::OnSwitchAllLevels()
{
    m_scene.allLevels = !m_scene.allLevels;
    Redraw();
}

void CToolingEdit2DView::OnUpdateWireframe(CCmdUI* ui) { ui->SetCheck(m_scene.showWireframe ? 1 : 0); }
void CToolingEdit2DView::OnUpdateSection(CCmdUI* ui) { ui->SetCheck(m_scene.showSection ? 1 : 0); }
void CToolingEdit2DView::OnUpdateAllLevels(CCmdUI* ui) { ui->SetCheck(m_scene.allLevels ? 1 : 0); }


void CToolingEdit2DView::RunPunchDialog()
{
    MToolingGlobal* tooling = Tooling();
    const int code = m_scene.axisCode;
    const int32_t level = m_scene.currentLevel;
    // The dialog can add a hole at a given position while it is still open, each as a step of its
    // own. The tooling is asked for again at that moment rather than taken from the pointer above.
    CDlgMouldPunching dialog(this, m_templates, tooling, code, level, [this](const MHole& hole, ToolingPoint3 at) {
        if (MToolingGlobal* t = Tooling()) {
            RunEditorStep(*t, [&] { return AddEditorHole(*t, hole, m_scene.viewPoint, at, m_scene.axisCode, false); });
            Redraw();
        }
    });
    // The extent of the parts along the viewing axis, with the code turned into an index: code 3
    // reads element 2. It has to be set before `DoModal`.
    dialog.partsLow = m_scene.boxMin[size_t(code - 1)];
    dialog.partsHigh = m_scene.boxMax[size_t(code - 1)];
    if (dialog.DoModal() == IDOK) {
        StoreTemplates();
        // Points into `m_templates`, which keeps ownership. Replacing that working template would
        // leave this pointer dangling unless it is set again.
        m_placingTemplate = m_templates.working[size_t(dialog.type)].get();
        m_cursor = kNoCursor;
        // If placing is already on, the mode simply goes on with the new template; otherwise
        // whatever else is under way is ended first.
        if (!IsPlacing()) {
            EndOwnModes();
            StartOwnMode(MMouse2DPlacing::kModeIndex, MMouse2DPlacing::kKeepPlacing);
        }
    }
    Redraw();
}

void CToolingEdit2DView::OnPlaceHoles()
{
    // One command with three outcomes: it breaks off a move, ends placing, or starts placing with
    // the last confirmed template. With none of these it only redraws, and `OnUpdatePlaceHoles`
    // keeps it grey.
    if (m_moving.hole)
        // Ending a move leaves the hole where it was.
        PutMovedHoleBack();
    else if (IsPlacing())
        EndOwnMode(MMouse2DPlacing::kModeIndex);
    else if (m_placingTemplate) {
        EndOwnModes();
        StartOwnMode(MMouse2DPlacing::kModeIndex, MMouse2DPlacing::kKeepPlacing);
    }
    Redraw();
}

void CToolingEdit2DView::OnUpdatePlaceHoles(CCmdUI* ui)
{
    if (!m_placingTemplate && !m_moving.hole) {
        GreyCommand(*ui, CommandReason::Pending(L"confirming the hole punching dialog first"));
        return;
    }
    ui->Enable(TRUE);
    ui->SetCheck(IsPlacing() ? 1 : 0);
}

// Puts down the moved hole or a copy of the template's shape at the pixel. The step helpers are
// told by the lambda's result whether a hole came out, while `hole` carries the pointer out of it.
// Returns null when not placing, without a shape or without a tooling.
MHole* CToolingEdit2DView::PlaceHoleAt(CPoint point)
{
    MToolingGlobal* tooling = Tooling();
    const MHole* placed = m_moving.hole ? m_moving.hole.get() : m_placingTemplate;
    if (!IsPlacing() || !placed || !tooling)
        return nullptr;
    const ToolingPoint3 at = PointAtPixel(m_scene, point.x, point.y);
    MHole* hole = nullptr;
    if (m_moving.hole)
        RunHoleMoveStep(*tooling, m_moving, [&] { return (hole = FinishMove(at, true)) != nullptr; });
    else
        RunEditorStep(*tooling, [&] {
            return (hole = AddEditorHole(*tooling, *placed, m_scene.viewPoint, at, m_scene.axisCode, false)) != nullptr;
        });
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SetModifiedFlag(TRUE);
    ContentChanged();
    Redraw();
    return hole;
}

// With `moved` false this puts the hole back instead of moving it; `PutMovedHoleBack` uses that
// with the hole's own position.
MHole* CToolingEdit2DView::FinishMove(ToolingPoint3 at, bool moved)
{
    MToolingGlobal* tooling = Tooling();
    if (!tooling || !m_moving.hole)
        return nullptr;
    // A move puts the hole down once, with the operations it had.
    MHole* hole = PutHoleDown(*tooling, m_moving, m_scene.viewPoint, at, moved);
    // Ends just this one mode. `EndOwnModes` would be wrong here, as it calls `PutMovedHoleBack`,
    // which leads back into this method.
    EndOwnMode(MMouse2DPlacing::kModeIndex);
    // The selection mode makes sense only with something to pick; `OnUpdateSelectMode` follows the
    // same rule.
    if (!tooling->features.empty())
        StartOwnMode(MMouse2DSelectHole::kModeIndex, 0);
    ContentChanged();
    return hole;
}

void CToolingEdit2DView::ClearEditorState()
{
    // The tooling's objects are gone or going: nothing here may point at them.
    m_features.clear();
    // The pointers are dropped without being followed. `ClearSelection` cannot be used, since it
    // calls `SetSelected` on objects that may already be destroyed.
    m_selected = nullptr;
    m_selectedSweep = nullptr;
    // A body picked up with a hole stays in the scene; the restore gives the features theirs.
    m_moving = HoleMove();
    m_polyline.clear();
    // Modes are popped directly, because `EndOwnModes` would first try to put a moved hole into
    // the tooling.
    m_mouse.PopAllModes();
}

// For use once the tooling has new content: pointers and page first, then the document and the
// picture.
void CToolingEdit2DView::ContentRestored()
{
    ContentChanged();
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SetModifiedAndRefresh();
    Redraw();
}

// Does nothing unless a hole is being moved, so it can be called at the start of any change of
// mode and before an undo.
void CToolingEdit2DView::PutMovedHoleBack()
{
    if (m_moving.hole)
        FinishMove(m_moving.hole->position, false);
}

void CToolingEdit2DView::SettleForUndo() { PutMovedHoleBack(); }

void CToolingEdit2DView::EndOwnModes()
{
    // A hole being moved goes back where it was.
    PutMovedHoleBack();
    ClearSelection();
    m_polyline.clear();
    m_cursor = m_lastFixed = kNoCursor;
    // Comes last on purpose: putting a hole back may have started the selection mode in
    // `FinishMove`, and that one is taken off here as well.
    if (m_mouse.HasModes())
        m_mouse.PopAllModes();
}

void CToolingEdit2DView::OnSelectMode()
{
    // Switches selecting on and off. Switching on ends all other editing first; switching off also
    // unmarks the picked feature.
    if (IsSelecting()) {
        EndOwnMode(MMouse2DSelectHole::kModeIndex);
        ClearSelection();
    } else {
        EndOwnModes();
        StartOwnMode(MMouse2DSelectHole::kModeIndex, 0);
    }
    Redraw();
}

void CToolingEdit2DView::OnUpdateSelectMode(CCmdUI* ui)
{
    MToolingGlobal* tooling = Tooling();
    if (!tooling || tooling->features.empty()) {
        GreyCommand(*ui, CommandReason::Pending(L"a hole or sweep in the editor"));
        return;
    }
    ui->Enable(TRUE);
    ui->SetCheck(IsSelecting() ? 1 : 0);
}

// Follows both pointers to unmark the objects, so it has to run while they are still alive; the
// deleting methods therefore call it before they remove anything.
void CToolingEdit2DView::ClearSelection()
{
    if (m_selected)
        m_selected->SetSelected(false);
    if (m_selectedSweep)
        m_selectedSweep->SetSelected(false);
    m_selected = nullptr;
    m_selectedSweep = nullptr;
}

MToolingFeature* CToolingEdit2DView::SelectFeatureAt(CPoint point)
{
    RefreshFeatures();
    // A click beside every feature drops the earlier picks.
    ClearSelection();
    MToolingFeature* picked = PickEditorFeature(m_features, m_scene, point.x, point.y);
    // With nothing picked, both casts give null and the selection stays empty.
    if (auto* hole = dynamic_cast<MHole*>(picked))
        m_selected = hole;
    else
        m_selectedSweep = dynamic_cast<MToolingSweep*>(picked);
    if (picked)
        picked->SetSelected(true);
    // The page's list shows the editor's selection.
    RefillFeaturesPage(Tooling());
    Redraw();
    return picked;
}

void CToolingEdit2DView::OnUpdateHoleCommand(CCmdUI* ui) { ui->Enable(m_selected != nullptr); }
void CToolingEdit2DView::OnUpdateBuildHole(CCmdUI* ui) { ui->Enable(m_selected && !m_selected->part); }
void CToolingEdit2DView::OnUpdateAttachOperations(CCmdUI* ui)
{
    if (!ToolingDesign::CToolPageMouldFeatures::Instance()) {
        GreyCommand(*ui, CommandReason::Pending(L"the features page, which marks the operands"));
        return;
    }
    ui->Enable(m_selected != nullptr || m_selectedSweep != nullptr);
}

// Hands the selected hole or sweep to the features page, which holds the marked operands. The page
// is first switched to the same tooling, so that feature and operands belong together.
void CToolingEdit2DView::AttachOperations(int16_t kind)
{
    ToolingDesign::CToolPageMouldFeatures* page = ToolingDesign::CToolPageMouldFeatures::Instance();
    MToolingFeature* feature = m_selected ? static_cast<MToolingFeature*>(m_selected) : m_selectedSweep;
    if (!page || !feature)
        return;
    if (page->Tooling() != Tooling())
        page->SetTooling(Tooling());
    if (MToolingGlobal* tooling = Tooling())
        RunEditorStep(*tooling, [&] {
            // The page's call gives no result that is used here, so a change in the number of
            // operations tells the step whether anything was attached.
            const size_t before = tooling->operations.size();
            page->ApplyOperationToFeatures(kind, feature);
            return tooling->operations.size() != before;
        });
    ClearSelection();
    Redraw();
}

// Selects by pointer instead of by pixel. The pointer is looked up in the fresh list before it is
// followed, so one that the tooling no longer holds is ignored. A feature already selected changes
// nothing, and the running mode is kept.
void CToolingEdit2DView::SelectFeature(MToolingFeature* feature)
{
    RefreshFeatures();
    if (!feature || feature == m_selected || feature == m_selectedSweep ||
        std::find(m_features.begin(), m_features.end(), feature) == m_features.end())
        return;
    if (!IsSelecting()) {
        EndOwnModes();
        StartOwnMode(MMouse2DSelectHole::kModeIndex, 0);
    }
    ClearSelection();
    if (auto* hole = dynamic_cast<MHole*>(feature))
        m_selected = hole;
    else
        m_selectedSweep = dynamic_cast<MToolingSweep*>(feature);
    feature->SetSelected(true);
    Redraw();
}

void CToolingEdit2DView::OnMoveHole()
{
    MToolingGlobal* tooling = Tooling();
    MHole* hole = m_selected;
    if (!tooling || !hole)
        return;
    // `hole` keeps the pointer, since this call empties `m_selected`. It comes before the pick-up
    // so that the hole is unmarked while it is still in the tooling.
    ClearSelection();
    PickUpHole(*tooling, *hole, m_moving);
    // The hole now sits in `m_moving`; without this renewal `m_features` could still list it.
    ContentChanged();
    EndOwnMode(MMouse2DSelectHole::kModeIndex);
    // The moved hole goes down with one click, which ends the move.
    StartOwnMode(MMouse2DPlacing::kModeIndex, MMouse2DPlacing::kPlaceOnce);
    Redraw();
}

void CToolingEdit2DView::OnDeleteHole() { DeleteSelected(m_selected); }

// The pointer is taken by value, so it survives `ClearSelection` emptying the member it came from.
// When the last feature goes, the selection mode ends too.
void CToolingEdit2DView::DeleteSelected(MToolingFeature* feature)
{
    MToolingGlobal* tooling = Tooling();
    if (!tooling || !feature)
        return;
    ClearSelection();
    RunRemovalStep(*tooling, *feature, [&] { return DeleteEditorFeature(*tooling, feature); });
    ContentChanged();
    if (tooling->features.empty())
        EndOwnMode(MMouse2DSelectHole::kModeIndex);
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SetModifiedAndRefresh();
    Redraw();
}

void CToolingEdit2DView::OnEditHole()
{
    MToolingGlobal* tooling = Tooling();
    MHole* hole = m_selected;
    if (!tooling || !hole)
        return;
    MHole* added = nullptr;
    // Taken before the dialog opens, because the dialog's callback adds the new hole outside any
    // step. Handing this snapshot to `RunRemovalStep` lets one step cover both the adding and the
    // removal.
    const auto before = TakeEditorSnapshot(*tooling);
    CDlgMouldPunching dialog(this, m_templates, tooling, m_scene.axisCode, m_scene.currentLevel,
                             [&](const MHole& shape, ToolingPoint3 at) {
                                 added = AddEditorHole(*tooling, shape, m_scene.viewPoint, at, m_scene.axisCode, false);
                             });
    dialog.editedHole = hole;
    if (dialog.DoModal() == IDOK && added) {
        // The new hole takes the old one's place: its name and its operations.
        ClearSelection();
        RunRemovalStep(
            *tooling, *hole,
            [&] {
                // Name and operations are read while the old hole exists. The new one gets the
                // name only after the deletion, so two features never bear it at once, and then
                // the operations are linked to it.
                const std::wstring name = hole->name;
                const auto remembered = RememberOperations(*tooling, hole);
                DeleteEditorFeature(*tooling, hole);
                added->SetName(name);
                RelinkOperations(*tooling, remembered, added);
                return true;
            },
            before);
        if (!IsSelecting())
            StartOwnMode(MMouse2DSelectHole::kModeIndex, 0);
        // The old hole's body may have left the scene.
        if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
            document->SetModifiedAndRefresh();
    }
    ContentChanged();
    Redraw();
}

void CToolingEdit2DView::OnBuildHole()
{
    MHole* hole = m_selected;
    CorvanCore::DataSet* set = GetDataSet();
    MToolingGlobal* tooling = Tooling();
    // A hole that already has a body is left alone; a second one is not built on top of it.
    if (!hole || !set || !tooling || hole->part)
        return;
    RunEditorBodyStep(*tooling, [&] {
        hole->BuildPart(set);
        return hole->part != nullptr;
    });
    ClearSelection();
    ContentChanged();
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SetModifiedAndRefresh();
    Redraw();
}

// ------------------------------------------------------------------ sweeps

void CToolingEdit2DView::RunSweepDialog()
{
    CDlgMouldSweepParam dialog(this);
    dialog.values = m_sweepTemplate;
    if (dialog.DoModal() == IDOK) {
        m_sweepTemplate = dialog.values;
        StoreTemplates();
        m_cursor = kNoCursor;
        // Whether the sweep is closed decides the sub-mode. If drawing is already on, only this is
        // switched and the points set so far are kept.
        const int kind = m_sweepTemplate.closed ? MMouse2DPolyline::kClosed : MMouse2DPolyline::kOpen;
        if (!IsDrawing()) {
            EndOwnModes();
            StartOwnMode(MMouse2DPolyline::kModeIndex, kind);
        } else if (MMOUSE* mode = m_mouse.FindMode(MMouse2DPolyline::kModeIndex)) {
            mode->SetSubMode(kind);
        }
    }
    Redraw();
}

void CToolingEdit2DView::OnUpdateSweepDialog(CCmdUI* ui)
{
    if (!Tooling()) {
        GreyCommand(*ui, CommandReason::Pending(L"an open document"));
        return;
    }
    ui->Enable(TRUE);
    ui->SetCheck(IsDrawing() ? 1 : 0);
}

void CToolingEdit2DView::AddPolylinePoint(CPoint point)
{
    if (!IsDrawing())
        return;
    // The comparison below is made on scene coordinates, not pixels, so a click on another pixel
    // is dropped as well if it maps to exactly the last point.
    const ToolingPoint3 at = PointAtPixel(m_scene, point.x, point.y);
    // A double click may bring its second press as a click too.
    if (!m_polyline.empty()) {
        const ToolingPoint3& last = m_polyline.back();
        if (last.x == at.x && last.y == at.y && last.z == at.z)
            return;
    }
    m_polyline.push_back(at);
    m_cursor = m_lastFixed = point;
    Redraw();
}

MToolingSweep* CToolingEdit2DView::OnEndPolyline()
{
    MToolingGlobal* tooling = Tooling();
    if (!IsDrawing() || m_polyline.empty() || !tooling)
        return nullptr;
    // Without a pointer position no segment to the cursor is painted any more.
    m_cursor = m_lastFixed = kNoCursor;
    MToolingSweep* sweep = FinishEditorPolyline(*tooling, m_polyline, m_sweepTemplate, m_scene.axisCode,
                                                m_scene.currentLevel, m_sweepCounter);
    // Null means that no sweep came of the points, and then the document is not marked as
    // modified.
    if (sweep)
        if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
            document->SetModifiedFlag(TRUE);
    ContentChanged();
    Redraw();
    return sweep;
}

void CToolingEdit2DView::OnRemoveLastPoint()
{
    if (m_polyline.size() < 2)
        return;
    m_polyline.pop_back();
    Redraw();
}

void CToolingEdit2DView::OnCancelPolyline()
{
    // The drawing mode stays on, so the next click starts a new polyline.
    m_cursor = kNoCursor;
    m_polyline.clear();
    Redraw();
}

void CToolingEdit2DView::OnUpdatePolyline(CCmdUI* ui) { ui->Enable(IsDrawing() && !m_polyline.empty()); }
void CToolingEdit2DView::OnUpdateRemoveLastPoint(CCmdUI* ui) { ui->Enable(IsDrawing() && m_polyline.size() >= 2); }
void CToolingEdit2DView::OnUpdateSweepCommand(CCmdUI* ui) { ui->Enable(m_selectedSweep != nullptr); }
// Never enabled, matching the fixed `false` for 33215 in `OpenMenuAt`.
void CToolingEdit2DView::OnUpdateSweepMove(CCmdUI* ui) { ui->Enable(FALSE); }
void CToolingEdit2DView::OnUpdateSweepBody(CCmdUI* ui) { ui->Enable(m_selectedSweep && !m_selectedSweep->part); }

// Builds the body and warns the user if none came out. The result tells `RunEditorBodyStep`
// whether there is a change.
bool CToolingEdit2DView::BuildSweepBody(MToolingSweep& sweep)
{
    sweep.BuildPart(GetDataSet());
    if (!sweep.part) {
        AfxMessageBox(kSweepWithoutBody, MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

void CToolingEdit2DView::OnBuildSweep()
{
    MToolingSweep* sweep = m_selectedSweep;
    MToolingGlobal* tooling = Tooling();
    if (!sweep || !GetDataSet() || !tooling || sweep->part)
        return;
    RunEditorBodyStep(*tooling, [&] { return BuildSweepBody(*sweep); });
    ClearSelection();
    ContentChanged();
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SetModifiedAndRefresh();
    Redraw();
}

void CToolingEdit2DView::OnDeleteSweep() { DeleteSelected(m_selectedSweep); }

void CToolingEdit2DView::OnEditSweep()
{
    MToolingSweep* sweep = m_selectedSweep;
    if (!sweep)
        return;
    CDlgMouldSweepParam dialog(this);
    dialog.values = ValuesOfSweep(*sweep);
    // The template takes over the sweep's values before the dialog is shown, so the next sweep
    // starts from them even after Cancel.
    m_sweepTemplate = dialog.values;
    if (dialog.DoModal() == IDOK) {
        m_sweepTemplate = dialog.values;
        // Noted before the edit, which may change or drop the body. The section is computed anew
        // only if there was a body for it to cut.
        const bool hadBody = sweep->part != nullptr;
        bool built = true;
        if (MToolingGlobal* tooling = Tooling()) {
            built = EditEditorSweep(*tooling, *sweep, dialog.values, GetDataSet());
        } else {
            // Without a tooling only the values and the outline change, with no step and no body;
            // `built` stays true, so no warning appears.
            ApplySweepValues(*sweep, dialog.values);
            sweep->viewOutline = SweepScenePoints(*sweep);
        }
        if (!built)
            AfxMessageBox(kSweepWithoutBody, MB_OK | MB_ICONWARNING);
        if (hadBody)
            ComputeEditorSection(m_scene.currentLevel);
        ContentChanged();
        if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
            document->SetModifiedAndRefresh();
    }
    Redraw();
}

// ------------------------------------------------------------------ frame

BEGIN_MESSAGE_MAP(CToolingEdit2D, CFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_SHOWWINDOW()
ON_WM_ERASEBKGND()
ON_COMMAND(33190, OnViewAlongX)
ON_UPDATE_COMMAND_UI(33190, OnUpdateAlongX)
ON_COMMAND(33193, OnViewAlongY)
ON_UPDATE_COMMAND_UI(33193, OnUpdateAlongY)
ON_COMMAND(33192, OnViewAlongZ)
ON_UPDATE_COMMAND_UI(33192, OnUpdateAlongZ)
ON_COMMAND(33233, OnSwitchToolbar)
ON_UPDATE_COMMAND_UI(33233, OnUpdateToolbar)
ON_COMMAND(33195, OnPunch)
ON_UPDATE_COMMAND_UI(33195, OnUpdatePunch)
END_MESSAGE_MAP()

CToolingEdit2D::~CToolingEdit2D()
{
    // The window has to go here, while the bars and other members it uses still exist; the base
    // class destructor would run after them.
    if (GetSafeHwnd())
        DestroyWindow();
}

bool CToolingEdit2D::CreateEditor(CWnd* owner)
{
    CString title;
    if (!title.LoadString(34306))
        title = L"2D tooling editor";
    m_strTitle = title;
    return Create(nullptr, title, WS_OVERLAPPEDWINDOW, RECT{60, 60, 860, 660}, owner) != FALSE;
}

int CToolingEdit2D::OnCreate(LPCREATESTRUCT cs)
{
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    EnableDocking(CBRS_ALIGN_ANY);
    m_view = new CToolingEdit2DView;
    // With AFX_IDW_PANE_FIRST the frame's layout stretches the view over the space the bars leave,
    // so the 10 by 10 size is only a start.
    if (!m_view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, AFX_IDW_PANE_FIRST)) {
        // The pointer is only dropped, not deleted: a `CView` deletes itself when its window goes
        // or could not be created.
        m_view = nullptr;
        return -1;
    }
    SetActiveView(m_view, FALSE);
    m_view->LoadTemplates();
    // Without the toolbar the frame still works, without the bars.
    m_hasToolbar = m_toolbar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) &&
                   m_toolbar.LoadToolBar(kToolbar);
    // Returning 0 lets the window come into being, whereas -1 would cancel it. The level slider is
    // not created either in this case.
    if (!m_hasToolbar)
        return 0;
    m_toolbar.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_toolbar);
    // Docked, the bar's parent is its dock bar, which hands no command on: the buttons
    // speak to this frame.
    constexpr UINT kSetParent = WM_USER + 37;
    m_toolbar.SendMessage(kSetParent, WPARAM(m_hWnd));
    if (m_sliderBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, kSliderBarId)) {
        // The bar is a member of this frame, so the captured `this` is valid for as long as the
        // bar can call.
        m_sliderBar.onLevel = [this](int axis, int32_t level) { SetEditorLevel(this, axis, level); };
        m_sliderBar.EnableDocking(CBRS_ALIGN_BOTTOM | CBRS_ALIGN_TOP);
        DockControlBar(&m_sliderBar);
    }
    RecalcLayout();
    return 0;
}

// Closing only hides the frame. The base class is not called, so the window, its view and the
// templates are still there at the next showing.
void CToolingEdit2D::OnClose() { ShowWindow(SW_HIDE); }

void CToolingEdit2D::OnShowWindow(BOOL show, UINT)
{
    // Attaching again at each showing picks up features that changed while the frame was hidden.
    // Nothing is attached before `InitialiseEditor` has set the database.
    if (show) {
        if (m_view && m_database)
            m_view->AttachEditorToDatabase(m_database);
        if (m_view)
            SetActiveView(m_view, FALSE);
    } else if (CWnd* main = AfxGetMainWnd(); main && main != this && main->GetSafeHwnd()) {
        main->SetFocus();
    }
}

void CToolingEdit2D::InitialiseEditor(CorvanCore::Database* database)
{
    m_database = database;
    if (!m_view)
        return;
    EditorScene& scene = m_view->Scene();
    // The scene is fitted once along each axis to learn its range. Slider index is code minus 1,
    // so code 3 fills slider 2.
    scene.axisCode = 3;
    m_view->AttachEditorToDatabase(database);
    const auto z = m_view->FitEditorView();
    m_sliderBar.SetLevelRange(2, z.first, z.second);
    scene.axisCode = 2;
    const auto y = m_view->FitEditorView();
    m_sliderBar.SetLevelRange(1, y.first, y.second);
    scene.axisCode = 1;
    const auto x = m_view->FitEditorView();
    m_sliderBar.SetLevelRange(0, x.first, x.second);
    // Each call sets base and step of one slider and applies its level. Viewing along z comes last
    // and is therefore what the user sees first.
    ViewAlong(1);
    ViewAlong(2);
    ViewAlong(3);
}

void CToolingEdit2D::ViewAlong(int code)
{
    if (!m_view)
        return;
    m_view->SetAxisCode(code);
    const auto range = m_view->FitEditorView();
    // Something begun in the old direction, such as a polyline, does not carry over to the new
    // one.
    m_view->EndActiveMode();
    const int axis = code - 1;
    LevelSliderAxis& slider = m_sliderBar.Axis(axis);
    slider.base = range.first;
    // One slider step is a hundredth of the range but at least 1: -5000 to 15000 gives 200, while
    // 0 to 40 would give 0.4 and becomes 1. The difference is taken in 64 bits, since -2000000000
    // to 2000000000 spans 4000000000, too much for 32 bits.
    slider.step = std::max(1.0, double(int64_t(range.second) - range.first) / 100.0);
    SetEditorLevel(this, axis, slider.level);
}

void CToolingEdit2D::OnUpdateAlongX(CCmdUI* ui) { ui->SetCheck(m_view && m_view->Scene().axisCode == 1 ? 1 : 0); }
void CToolingEdit2D::OnUpdateAlongY(CCmdUI* ui) { ui->SetCheck(m_view && m_view->Scene().axisCode == 2 ? 1 : 0); }
void CToolingEdit2D::OnUpdateAlongZ(CCmdUI* ui) { ui->SetCheck(m_view && m_view->Scene().axisCode == 3 ? 1 : 0); }

void CToolingEdit2D::OnSwitchToolbar()
{
    if (m_toolbar.GetSafeHwnd())
        ShowControlBar(&m_toolbar, !m_toolbar.IsWindowVisible(), FALSE);
}

void CToolingEdit2D::OnUpdateToolbar(CCmdUI* ui)
{
    ui->SetCheck(m_toolbar.GetSafeHwnd() && m_toolbar.IsWindowVisible() ? 1 : 0);
}

void CToolingEdit2D::OnPunch()
{
    if (m_view)
        m_view->RunPunchDialog();
}

void CToolingEdit2D::OnUpdatePunch(CCmdUI* ui) { ui->Enable(m_view != nullptr); }

// ------------------------------------------------------------------ frame services

void SetEditorLevel(CWnd* window, int axis, int32_t level)
{
    // A null window or one of another kind fails the cast and the call does nothing.
    auto* editor = dynamic_cast<CToolingEdit2D*>(window);
    if (!editor || !editor->View())
        return;
    editor->View()->SetAxisLevel(axis, level);
}

namespace {

// The editor's view while the editor frame exists.
CToolingEdit2DView* EditorView()
{
    // Looked up on each call and not kept, so a frame destroyed in between gives null instead of a
    // dangling pointer.
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    auto* editor = main ? dynamic_cast<CToolingEdit2D*>(main->GetToolWindow(FrameToolWindow::ToolingEdit2D)) : nullptr;
    return editor && editor->GetSafeHwnd() ? editor->View() : nullptr;
}

// The hooks capture nothing and find the view when they are called, so they may stay installed
// while the editor is closed. Uninstalling resets all of them together.
void InstallFeaturesPageEditor(bool install)
{
    ToolingDesign::FeaturesPageEditor& hooks = ToolingDesign::CToolPageMouldFeatures::Editor();
    if (!install) {
        hooks = {};
        return;
    }
    hooks.invalidate = [] {
        if (CToolingEdit2DView* view = EditorView())
            view->RequestRedraw();
    };
    hooks.select = [](MToolingFeature* feature) {
        if (CToolingEdit2DView* view = EditorView())
            view->SelectFeature(feature);
    };
    hooks.refit = [] {
        if (CToolingEdit2DView* view = EditorView())
            view->UpdateEditorView(2 | 4 | 1);
    };
    // With an editor its data set counts, even if that is null; only without one is the
    // application's database asked.
    hooks.dataSet = []() -> CorvanCore::DataSet* {
        if (CToolingEdit2DView* view = EditorView())
            return view->GetDataSet();
        CorvanCore::Database* database = ApplicationDatabase();
        return database ? database->GetActiveDataSet() : nullptr;
    };
}

} // namespace

// Passing false replaces both registrations with empty functions and clears the page's hooks.
void InstallToolingEditor2D(bool install)
{
    InstallFeaturesPageEditor(install);
    CMainFrame::RegisterToolWindowFactory(
        FrameToolWindow::ToolingEdit2D,
        install ? CMainFrame::ToolWindowFactory([](CMainFrame& frame) -> std::unique_ptr<CWnd> {
            auto editor = std::make_unique<CToolingEdit2D>();
            if (!editor->CreateEditor(&frame))
                return nullptr;
            return editor;
        })
                : CMainFrame::ToolWindowFactory());
    FrameHandling::RegisterFrameWindow(
        FrameHandling::Window::TwoDToolingEditor,
        install ? FrameHandling::FrameWindowAccess([](bool show) -> CWnd* {
            auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
            if (!main)
                return nullptr;
            // With `show` false the window is only looked up, which may give null; it is created
            // only when it is to be shown.
            if (!show)
                return main->GetToolWindow(FrameToolWindow::ToolingEdit2D);
            auto* editor = dynamic_cast<CToolingEdit2D*>(main->EnsureToolWindow(FrameToolWindow::ToolingEdit2D));
            if (!editor || !editor->GetSafeHwnd())
                return nullptr;
            // Has to precede `ShowWindow`, whose message makes `OnShowWindow` attach the database
            // that is stored here.
            editor->InitialiseEditor(ApplicationDatabase());
            editor->ShowWindow(SW_SHOW);
            editor->SetActiveView(editor->View(), FALSE);
            return editor;
        })
                : FrameHandling::FrameWindowAccess());
}

} // namespace ToolingEditor2D
