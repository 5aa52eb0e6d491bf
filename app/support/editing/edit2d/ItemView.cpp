/*
 * Shows a part's support in a 2D window, from above or below, and lets mouse modes edit it. Mouse
 * messages go to the mode manager, while the view point holds the zoom and position. A change of
 * the view point has to be followed by UpdateModeTransforms, which gives the modes the new matrix,
 * and by RequestRedraw, which marks the picture stale for OnPaint. Volume outlines are edited as
 * copies: LoadVolumeContours fills them from the current surface's walls and StoreVolumeContours
 * rebuilds the walls from them. The view object is created by its window class and deletes itself
 * after the window's last message.
 */
#include "support/editing/edit2d/ItemView.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "common/strings/LoadResourceText.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "render/DisplaySurface.h"
#include "render/RenderFactory.h"
#include "render/overlay/Render2DIV.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportServices.h"
#include "support/editing/edit2d/CutMode.h"
#include "support/editing/edit2d/LineMode.h"
#include "support/editing/edit2d/SelectMode.h"
#include "support/editing/edit2d/VolumeMode.h"
#include "support/SupportPlane.h"
#include "support/editing/commands/SupportCommands.h"
#include "ui/view/ViewComposer.h"

namespace {

constexpr int kViewportMargin = 3;
constexpr COLORREF kItemViewBackground = RGB(0, 0, 0);
// The legend's texts: seen from above, seen from below.
constexpr uint32_t kLegendAbove = 33952, kLegendBelow = 33953;
// The modes the view registers, in this order.
constexpr int kItemViewModes[] = {16, 18, 17, 23, 13, 21};

// One pan and one drag zoom at a time for all 2D views: the input reaches one window.
struct ItemViewDrag {
    bool panning = false;
    bool zooming = false;
    // Client position at the last zoom step, from which the next step measures its vertical
    // distance.
    POINT previous{0, 0};
    // The point under the cursor when the zoom drag began, in view window coordinates; it stays
    // fixed for the whole drag.
    MMPoint2d<double> anchor{0, 0};
};
ItemViewDrag g_itemViewDrag;

LRESULT ItemViewClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        // The object owns itself from here to the window's last message.
        auto* view = new CItemView();
        // Returning FALSE for WM_NCCREATE makes the window creation fail, so no window is left
        // without its object.
        if (!view->SubclassWindow(hwnd)) {
            delete view;
            return FALSE;
        }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The box of a surface's walls and gussets, each with its start and its end, at the height.
SupportBox ItemViewWallsBox(const MSupportSurface& surface, int32_t z, SupportBox box = SupportBox())
{
    // A wall is stored as a start and a vector, so its end is start plus direction: startX 100
    // with dirX -40 extends the box to both 100 and 60. A box passed in is widened rather than
    // replaced, which lets a caller gather several surfaces.
    const auto add = [&](const SupportPlane& p) {
        box.Extend(p.startX, p.startY, z);
        box.Extend(p.startX + p.dirX, p.startY + p.dirY, z);
    };
    for (const auto& plane : surface.planes)
        add(*plane);
    for (const auto& gusset : surface.gussets)
        add(*gusset);
    return box;
}

} // namespace

BEGIN_MESSAGE_MAP(CItemView, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CItemView::CItemView() : m_mouse(std::make_unique<MMouseManager2DSupport>())
{
    if (MNotifier* document = CorvanCore::GetDocumentNotifier()) {
        document->AddListener(this);
        SetEnabled(true);
    }
}

void CItemView::OnNotify(INotification* notification)
{
    constexpr int32_t kBackEndSwitched = 30;
    auto* coded = dynamic_cast<CorvanCore::Notifications::Old::Notification*>(notification);
    if (!coded || coded->GetCode() != kBackEndSwitched)
        return;
    // The composer was built on a raw pointer to the surface, so it has to go first. The next
    // paint finds no surface and creates both again for the new back-end.
    m_composer.reset();
    m_surface.reset();
    RequestRedraw();
}

CItemView::~CItemView()
{
    // The modes go while the rest of the view still exists, and the composer goes before the
    // surface it points to.
    m_mouse.reset();
    m_composer.reset();
    m_surface.reset();
}

bool CItemView::RegisterWindowClass()
{
    const HINSTANCE instance = AfxGetInstanceHandle();
    WNDCLASSW wc{};
    // A class that is already registered counts as success, so the call can be repeated.
    if (GetClassInfoW(instance, kClassName, &wc))
        return true;
    // CS_DBLCLKS is what makes Windows send the double clicks that OnLButtonDblClk handles. The
    // missing background brush keeps the system from clearing the window before a paint.
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &ItemViewClassProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;
    wc.lpszClassName = kClassName;
    return RegisterClassW(&wc) != 0;
}

void CItemView::PostNcDestroy()
{
    // Matches the `new` in ItemViewClassProc. Nothing may touch the object after this, and no
    // other owner may delete it.
    delete this;
}

int CItemView::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The mode getters only look modes up, so before this loop has run they find nothing and the
    // calls that depend on them do nothing.
    for (const int index : kItemViewModes)
        m_mouse->GetOrCreateMode(this, index);
    return 0;
}

CorvanCore::DataSet* CItemView::GetDataSet()
{
    return SupportGeneration::ActiveSupportDataSet();
}

MMouse2DLine* CItemView::GetLineMode() const
{
    // The result is null when the mode is absent or of another type, so callers have to test it.
    // The three getters below work the same way.
    return dynamic_cast<MMouse2DLine*>(m_mouse->FindMode(MMouse2DLine::kModeIndex));
}

MMouse2DCut* CItemView::GetCutMode() const
{
    return dynamic_cast<MMouse2DCut*>(m_mouse->FindMode(MMouse2DCut::kModeIndex));
}

MMouse2DSelect* CItemView::GetSelectMode() const
{
    return dynamic_cast<MMouse2DSelect*>(m_mouse->FindMode(MMouse2DSelect::kModeIndex));
}

MMouse2DVolume* CItemView::GetVolumeMode() const
{
    return dynamic_cast<MMouse2DVolume*>(m_mouse->FindMode(MMouse2DVolume::kModeIndex));
}

void CItemView::SetSupport(MSupport* support)
{
    // The line, cut and select modes get the pointer itself. The volume mode works on outline
    // copies instead, which LoadVolumeContours fills.
    m_support = support;
    if (MMouse2DLine* line = GetLineMode())
        line->SetSupport(support);
    if (MMouse2DCut* cut = GetCutMode())
        cut->SetSupport(support);
    if (MMouse2DSelect* select = GetSelectMode())
        select->SetSupport(support);
}

MSupport* CItemView::FindSupport()
{
    // Looks the support up afresh rather than relying on the stored pointer. Callers that must
    // leave an emptied view empty test m_support before calling this, because the lookup would
    // attach the view to the first part's support again.
    m_support = SupportGeneration::GetPartSupport(SupportGeneration::GetFirstPart());
    return m_support;
}

void CItemView::SetOrientation(bool fromBelow)
{
    m_orientation = fromBelow ? 1 : 0;
    RECT client{0, 0, 0, 0};
    if (m_hWnd)
        GetClientRect(&client);
    // The margin is taken off both sides: a client width of 400 leaves 400 - 6 = 394. Without a
    // window the client rectangle is zero and the size is held at 0.
    m_viewPoint.SetViewportRect(kViewportMargin, kViewportMargin,
                                std::max(0, int(client.right - client.left) - 2 * kViewportMargin),
                                std::max(0, int(client.bottom - client.top) - 2 * kViewportMargin));
    m_viewPoint.SetStandardView(fromBelow ? 6 : 5);
    // Without a part or a mesh the view point keeps the centre it had.
    if (CorvanCore::Part* part = SupportGeneration::GetFirstPart())
        if (MStlBase* mesh = part->GetStl()) {
            // Both bounds are cut to whole numbers before halving, so the centre is whole too:
            // -3.7 and 10.2 give (-3 + 10) / 2 = 3.
            const auto mid = [](double a, double b) { return double(int64_t((int64_t(a) + int64_t(b)) / 2)); };
            m_viewPoint.SetCenter(MMPoint3d<double>{mid(mesh->GetBoundingBoxMinX(), mesh->GetBoundingBoxMaxX()),
                                                    mid(mesh->GetBoundingBoxMinY(), mesh->GetBoundingBoxMaxY()),
                                                    mid(mesh->GetBoundingBoxMinZ(), mesh->GetBoundingBoxMaxZ())});
        }
    ResetModes();
}

void CItemView::ResetModes()
{
    if (MMouse2DLine* line = GetLineMode()) {
        line->ClearLineInput();
        UpdateModeTransforms();
    }
}

void CItemView::UpdateModeTransforms()
{
    // The modes keep a matrix of their own and do not follow the view point. Until this has run
    // after a zoom or pan, they would still work with the previous picture's matrix.
    MMTransformMatrix view;
    m_viewPoint.GetViewMatrix(view);
    if (MMouse2DLine* line = GetLineMode())
        line->SetTransformation(view);
    if (MMouse2DCut* cut = GetCutMode())
        cut->SetTransformation(view);
    if (MMouse2DSelect* select = GetSelectMode())
        select->SetTransformation(view);
    if (MMouse2DVolume* volume = GetVolumeMode())
        volume->SetTransformation(view);
}

void CItemView::DiscardPendingLines()
{
    if (MMouse2DLine* line = GetLineMode()) {
        // Unfinished input is cleared first, then the lines the mode still holds as pending.
        line->ClearLineInput();
        line->DiscardPendingLines();
    }
    RequestRedraw();
}

void CItemView::SelectLineTool(int kind)
{
    MMouse2DLine* line = GetLineMode();
    if (!line)
        return;
    line->SetToolKind(kind);
    UpdateModeTransforms();
    // A mode that is already active is not activated again, so changing the kind of tool within a
    // mode leaves the manager's state alone. The other tool selectors follow the same rule.
    if (m_mouse->GetActiveModeIndex() != MMouse2DLine::kModeIndex)
        m_mouse->ActivateMode(MMouse2DLine::kModeIndex);
}

void CItemView::SelectCutTool(int kind)
{
    MMouse2DCut* cut = GetCutMode();
    if (!cut)
        return;
    UpdateModeTransforms();
    cut->SetToolKind(kind);
    if (m_mouse->GetActiveModeIndex() != MMouse2DCut::kModeIndex)
        m_mouse->ActivateMode(MMouse2DCut::kModeIndex);
}

void CItemView::SelectSelectTool(int kind)
{
    MMouse2DSelect* select = GetSelectMode();
    if (!select)
        return;
    UpdateModeTransforms();
    select->SetToolKind(kind);
    if (m_mouse->GetActiveModeIndex() != MMouse2DSelect::kModeIndex)
        m_mouse->ActivateMode(MMouse2DSelect::kModeIndex);
}

void CItemView::SelectVolumeTool(int kind)
{
    MMouse2DVolume* volume = GetVolumeMode();
    if (!volume)
        return;
    volume->ClearPreview();
    // Inserting or moving a vertex starts without a selected outline; the other kinds of tool keep
    // the selection.
    if (kind == MMouse2DVolume::kInsertVertex || kind == MMouse2DVolume::kMoveVertex)
        volume->DeselectOutline();
    volume->SetToolKind(kind);
    UpdateModeTransforms();
    if (m_mouse->GetActiveModeIndex() != MMouse2DVolume::kModeIndex)
        m_mouse->ActivateMode(MMouse2DVolume::kModeIndex);
    RequestRedraw();
}

void CItemView::DeselectVolumeOutline()
{
    if (MMouse2DVolume* volume = GetVolumeMode()) {
        volume->ClearPreview();
        volume->DeselectOutline();
    }
    RequestRedraw();
}

void CItemView::DeleteVolumeSelection()
{
    if (MMouse2DVolume* volume = GetVolumeMode())
        volume->DeleteSelection();
}

void CItemView::SetVolumePointDisplay(bool showPoints, bool showOperationPoints)
{
    if (MMouse2DVolume* volume = GetVolumeMode())
        volume->SetPointDisplay(showPoints, showOperationPoints);
    RequestRedraw();
}

void CItemView::SetCircleRecognition(int minimumPoints, int32_t tolerance)
{
    if (MMouse2DVolume* volume = GetVolumeMode())
        volume->SetCircleRecognition(minimumPoints, tolerance);
}

void CItemView::LoadVolumeContours()
{
    MMouse2DVolume* volume = GetVolumeMode();
    if (!volume)
        return;
    // The lists are emptied before the surface is looked at, so that an early return leaves an
    // empty, unmodified set and not the outlines of an earlier surface.
    volume->DeselectOutline();
    volume->Outlines().clear();
    volume->BorderOutlines().clear();
    volume->SetModified(false);
    // A null m_support means the view was emptied on purpose, so no lookup is made then.
    MSupport* support = m_support ? FindSupport() : nullptr;
    MSupportSurface* surface = support ? support->currentSurface : nullptr;
    // Only a volume surface's walls are outlines: another surface's lines are not loaded, so
    // that they are never written back as outlines.
    if (!surface || surface->GetTypeClass() != SUPPORT_CLASS_VOLUME) {
        RequestRedraw();
        return;
    }
    constexpr uint8_t kOutlineHead = 28;
    M2D_EDIT_POINT_LIST contour;
    contour.state = M2D_EDIT_POINT_LIST::kUnchanged;
    bool first = true;
    for (const auto& plane : surface->planes) {
        // A head wall ends the outline gathered so far. Wall types 28, 29, 29, 28, 29, 29 give two
        // outlines of three points each. The test of `first` keeps the first head from storing an
        // empty outline.
        if (plane->type == kOutlineHead && !first) {
            volume->Outlines().push_back(contour);
            contour.model.clear();
        }
        first = false;
        // Only the start is kept, because a wall's end is the start of the next one and the last
        // wall leads back to the first point.
        contour.model.push_back({plane->startX, plane->startY, 0});
    }
    // No head follows the last outline, so it is stored here; a surface without walls stores none.
    if (!first)
        volume->Outlines().push_back(contour);
    volume->SetModified(false);
    std::vector<M2D_EDIT_POINT_LIST>& borders = volume->BorderOutlines();
    borders.clear();
    surface->EnsureBorder();
    if (surface->borderValid)
        for (const MStlBorderContour* c = surface->border.head; c; c = c->next) {
            M2D_EDIT_POINT_LIST ring;
            // An open contour leaves out its last point: 5 points count as 4, while a closed one
            // with 4 keeps all 4. The test for zero keeps the unsigned subtraction from wrapping
            // round.
            const uint32_t count = c->closed || c->pointCount == 0 ? c->pointCount : c->pointCount - 1;
            const MStlBorderPoint* p = c->head;
            for (uint32_t i = 0; p && i < count; ++i, p = MStlBorderContour::Next(p)) {
                // Coordinates come from the linked point where there is one, otherwise from the
                // border point itself; both are cut to whole numbers below.
                const double x = p->data.point ? double(p->data.point->x) : p->x;
                const double y = p->data.point ? double(p->data.point->y) : p->y;
                ring.model.push_back({int32_t(x), int32_t(y), 0});
            }
            borders.push_back(std::move(ring));
        }
    RequestRedraw();
}

bool CItemView::StoreVolumeContours()
{
    MMouse2DVolume* volume = GetVolumeMode();
    MSupport* support = m_support ? FindSupport() : nullptr;
    MSupportSurface* surface = support ? support->currentSurface : nullptr;
    // Everything is checked before the walls are touched, so a false result means that nothing was
    // changed.
    if (!volume || !surface || surface->GetTypeClass() != SUPPORT_CLASS_VOLUME)
        return false;
    // The outlines are taken as the full content of the surface, so the walls are rebuilt from
    // nothing rather than matched one by one.
    surface->planes.Clear();
    for (const M2D_EDIT_POINT_LIST& outline : volume->Outlines()) {
        const size_t n = outline.model.size();
        for (size_t k = 0; k < n; ++k) {
            const auto& a = outline.model[k];
            // The modulo closes the ring: with three points, k = 2 pairs point 2 with point 0.
            const auto& b = outline.model[(k + 1) % n];
            auto plane = std::make_unique<SupportPlane>();
            plane->startX = a.x;
            plane->startY = a.y;
            plane->dirX = int32_t(int64_t(b.x) - a.x);
            plane->dirY = int32_t(int64_t(b.y) - a.y);
            // The squares are formed in double, since an int product would overflow for long
            // walls. A direction of 300, 400 gives 500.
            plane->length = float(std::sqrt(double(plane->dirX) * plane->dirX + double(plane->dirY) * plane->dirY));
            plane->type = k == 0 ? 28 : 29;
            if (!(plane->length > 0))
                continue;
            surface->planes.Append(std::move(plane));
            surface->edited = true;
        }
    }
    support->fromFile = false;
    volume->SetModified(false);
    // Walls and outlines now agree, so the edit marks are reset along with the modified flag.
    for (M2D_EDIT_POINT_LIST& outline : volume->Outlines())
        outline.state = M2D_EDIT_POINT_LIST::kUnchanged;
    // Runs after the loop, when the new walls are all in place; the box is marked out of date
    // before the refresh is called.
    surface->ReadVolumeOutline();
    support->boxDirty = true;
    SupportGeneration::RefreshAfterSupportEdit(support->mesh);
    RequestRedraw();
    return true;
}

void CItemView::ActivateZoomWindow()
{
    UpdateModeTransforms();
    m_mouse->ActivateMode(CorvanCore::MouseModes::ZoomWindow);
}

void CItemView::ZoomAboutPoint(double factor, double x, double y)
{
    // GetViewWindow orders its values xmin, xmax, ymin, ymax, while SetViewWindow takes xmin,
    // ymin, xmax, ymax.
    double w[6];
    m_viewPoint.GetViewWindow(w);
    const double cx = (w[0] + w[1]) / 2, cy = (w[2] + w[3]) / 2;
    const double ox = x - cx, oy = y - cy;
    // The window is centred on the point, zoomed, and moved back by the scaled offset, which keeps
    // the point at the same place on screen. Take x from 0 to 100, the point at 80 and a factor of
    // 0.8: the offset is 30, the window becomes 30 to 130, then 40 to 120, then moves back by 24
    // to 16 to 96. The point is at 80% of the width before and after.
    m_viewPoint.SetViewWindow(w[0] + ox, w[2] + oy, w[1] + ox, w[3] + oy);
    m_viewPoint.Zoom(factor);
    m_viewPoint.GetViewWindow(w);
    m_viewPoint.SetViewWindow(w[0] - factor * ox, w[2] - factor * oy, w[1] - factor * ox, w[3] - factor * oy);
}

void CItemView::ZoomBy(double factor)
{
    m_viewPoint.Zoom(factor);
    UpdateModeTransforms();
    RequestRedraw();
}

void CItemView::ZoomToSupport()
{
    MSupport* support = FindSupport();
    if (!support || !support->mesh)
        return;
    MStlBase& mesh = *support->mesh;
    const double meshBox[4] = {mesh.GetBoundingBoxMinX(), mesh.GetBoundingBoxMaxX(), mesh.GetBoundingBoxMinY(),
                               mesh.GetBoundingBoxMaxY()};
    // Starts empty and grows over all surfaces. The height passed is 0 because only x and y are
    // used here.
    SupportBox walls;
    for (const auto& surface : support->Surfaces())
        walls = ItemViewWallsBox(*surface, 0, walls);
    const double lines[4] = {double(walls.xmin), double(walls.xmax), double(walls.ymin), double(walls.ymax)};
    // Lines beyond the part on any side show the lines' rectangle, else the part's.
    const bool inside = walls.IsEmpty() || (lines[0] >= meshBox[0] && lines[1] <= meshBox[1] &&
                                            lines[2] >= meshBox[2] && lines[3] <= meshBox[3]);
    // With a part from 0 to 100 in x and a wall reaching 120, the walls' rectangle is shown. It
    // replaces the part's box and is not merged with it.
    const double* box = inside ? meshBox : lines;
    m_viewPoint.SetViewWindow(box[0], box[2], box[1], box[3]);
    UpdateModeTransforms();
    RequestRedraw();
}

namespace {

// The box widened to the nearest corner of the nearest other surface's walls: of all pairs of
// a corner of the box and a corner of another box, the first of the smallest distance.
void ItemViewAddSurroundings(const MSupport& support, const MSupportSurface& surface, int32_t z, SupportBox& box)
{
    // The largest value stands for "nothing found"; if no other surface has walls it stays, and
    // the box is left as it was.
    int64_t best = INT64_MAX;
    int32_t bestX = 0, bestY = 0;
    const auto corners = [](const SupportBox& b, int32_t xs[4], int32_t ys[4]) {
        const int32_t cx[4] = {b.xmin, b.xmax, b.xmax, b.xmin}, cy[4] = {b.ymin, b.ymin, b.ymax, b.ymax};
        std::copy(cx, cx + 4, xs);
        std::copy(cy, cy + 4, ys);
    };
    int32_t ox[4], oy[4];
    // The corners are taken once and the box is widened only after the loop, so all distances are
    // measured from the box as it came in.
    corners(box, ox, oy);
    for (const auto& other : support.Surfaces()) {
        if (other.get() == &surface)
            continue;
        const SupportBox theirs = ItemViewWallsBox(*other, z);
        if (theirs.IsEmpty())
            continue;
        int32_t tx[4], ty[4];
        corners(theirs, tx, ty);
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k) {
                // Distances are kept squared and in 64 bits: a difference of 100000 already gives
                // 10000000000, more than 32 bits hold.
                const int64_t dx = int64_t(tx[k]) - ox[i], dy = int64_t(ty[k]) - oy[i];
                const int64_t d = dx * dx + dy * dy;
                // The strict comparison keeps the first of equal pairs. For a box from 0 to 10 in
                // x and y and a neighbour from 30 to 40 in x at the same y, the corners (10, 0)
                // and (30, 0) win with 400, and the box grows to x = 30.
                if (d < best) {
                    best = d;
                    bestX = tx[k];
                    bestY = ty[k];
                }
            }
    }
    if (best != INT64_MAX)
        box.Extend(bestX, bestY, z);
}

} // namespace

void CItemView::ZoomToActiveSurface(bool withSurroundings)
{
    MSupport* support = FindSupport();
    MSupportSurface* surface = support ? support->currentSurface : nullptr;
    if (!surface)
        return;
    const int32_t z = support->platformHeight;
    // Begins with the surface's own box and adds the walls, so a surface without walls can still
    // be shown if its box is not empty.
    SupportBox box = ItemViewWallsBox(*surface, z, surface->box);
    if (box.IsEmpty())
        return;
    if (withSurroundings && support->SurfaceCount() > 1)
        ItemViewAddSurroundings(*support, *surface, z, box);
    MMPoint3d<double> low{double(box.xmin), double(box.ymin), double(box.zmin)};
    MMPoint3d<double> high{double(box.xmax), double(box.ymax), double(box.zmax)};
    const MMTransformMatrix& rotation = m_viewPoint.GetRotationMatrix();
    // The source is a copy because Transform writes its result into the same point.
    rotation.Transform(low, MMPoint3d<double>(low), false);
    rotation.Transform(high, MMPoint3d<double>(high), false);
    m_viewPoint.SetViewWindow(low.x, low.y, high.x, high.y);
    // Leaves an edge around the box: a width of 100 is shown as 110.
    m_viewPoint.Zoom(1.1);
    UpdateModeTransforms();
    RequestRedraw();
}

MMPoint2d<double> CItemView::WindowPointOf(POINT client) const
{
    MMPoint3d<double> out{0, 0, 0};
    // Runs the projection backwards, from client pixels to the coordinates that ZoomAboutPoint
    // expects.
    m_viewPoint.GetProjectionMatrix().InverseTransform(out, MMPoint3d<double>{double(client.x), double(client.y), 0},
                                                       false);
    return MMPoint2d<double>{out.x, out.y};
}

void CItemView::RequestRedraw()
{
    // Marks both layers, the support and the overlay. The window is invalidated without erasing,
    // as the paint covers the whole client area itself.
    m_fullRedraw = m_overlayRedraw = true;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CItemView::RequestOverlayRedraw()
{
    // The flag for a full redraw is left alone, so one that is already waiting is not lost.
    m_overlayRedraw = true;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

Edit2D::SupportDrawOptions CItemView::DrawOptions() const
{
    Edit2D::SupportDrawOptions options;
    options.showAll = m_showAll;
    options.drawActiveContent = m_drawActiveContent;
    options.lineWidthByScale = m_lineWidthByScale;
    int32_t viewport[4] = {0, 0, 0, 0};
    m_viewPoint.GetViewportRect(viewport);
    // The cap is the longer side of the viewport, 394 for 394 by 294, and at least 1 when the
    // viewport has no size yet.
    options.widthCap = std::max({1, int(viewport[2]), int(viewport[3])});
    Edit2D::LoadSupportColours(options);
    return options;
}

void CItemView::CreateRenderObjects()
{
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    if (!m_surface) {
        m_composer.reset();
        IIVRenderFactoryStub* stub = GetCurrentRenderFactoryStub();
        // With no renderer both objects stay null, and OnPaint falls back to the legend on a plain
        // background.
        if (!stub || !stub->GetRender())
            return;
        m_surface.reset(CreateDisplaySurface(stub->GetRender(), m_hWnd));
        if (!m_surface)
            return;
        // Remembered so that OnPaint can tell when the back-end has changed under an existing
        // surface.
        m_surfaceStub = stub;
        m_surfaceType = GetRenderBackEndType();
    }
    RequestRedraw();
    CClientDC dc(this);
    // A failing resize keeps the composer there was.
    if (client.right > client.left && client.bottom > client.top &&
        m_surface->SetWindowRect(client, true, dc.GetSafeHdc()))
        m_composer = std::make_unique<ViewComposer>(m_surface.get(), &dc);
}

void CItemView::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    CreateRenderObjects();
    // Asked for here as well, because CreateRenderObjects can return before its own request.
    RequestRedraw();
}

void CItemView::OnPaint()
{
    // Constructed before any return, since it is what validates the window; without it Windows
    // would go on sending WM_PAINT.
    CPaintDC dc(this);
    // Compares with the back-end the surface was made for, so a change is caught here even without
    // the notification that OnNotify waits for.
    if (m_surface && (GetCurrentRenderFactoryStub() != m_surfaceStub || GetRenderBackEndType() != m_surfaceType)) {
        m_composer.reset();
        m_surface.reset();
    }
    if (!m_surface)
        CreateRenderObjects();
    if (!m_composer) {
        // No back-end to render on: the legend on the background.
        RECT client{0, 0, 0, 0};
        GetClientRect(&client);
        dc.FillSolidRect(&client, kItemViewBackground);
        DrawLegend(&dc);
        return;
    }
    MMTransformMatrix view;
    m_viewPoint.GetViewMatrix(view);
    ComposedPaint passes;
    passes.scene = [this, &view](IVRender* render) {
        // The support is looked up when the pass runs, and an emptied view draws none.
        MSupport* support = m_support ? FindSupport() : nullptr;
        if (!support || !render)
            return;
        IVRender2DIV renderer(render);
        renderer.Begin();
        Edit2D::DrawSupport(renderer, *support, view, DrawOptions());
        renderer.End();
    };
    passes.overlay = [this](CDC* memory) { DrawOverlay(memory); };
    if (!PaintComposed(*m_composer, &dc, m_fullRedraw, m_overlayRedraw, kItemViewBackground, passes))
        ViewComposer::RepaintWhenDrawn(m_hWnd);
}

void CItemView::DrawOverlay(CDC* dc)
{
    // Gives the modes the current matrix just before they draw, so that their marks line up with
    // the support underneath.
    UpdateModeTransforms();
    CorvanCore::FixedRenderingContext context;
    context.dc = dc;
    context.viewPoint = &m_viewPoint;
    m_mouse->DrawModes(&context);
    DrawLegend(dc);
}

void CItemView::DrawLegend(CDC* dc)
{
    HDC hdc = dc ? dc->GetSafeHdc() : nullptr;
    if (!hdc)
        return;
    // 10 points at the device's resolution.
    const int height = -(10 * GetDeviceCaps(hdc, LOGPIXELSY) + 36) / 72;
    // The negative height asks for the size of the characters, not of the whole line cell. Adding
    // 36, half of 72, rounds to the nearest pixel: at 120 dots per inch, 1236 / 72 gives 17.
    HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ oldFont = SelectObject(hdc, font);
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    const COLORREF oldColour = SetTextColor(hdc, RGB(255, 255, 255));
    const int oldMode = SetBkMode(hdc, TRANSPARENT);
    const std::wstring text = LoadResourceText(IsFromBelow() ? kLegendBelow : kLegendAbove);
    TextOutW(hdc, kViewportMargin, kViewportMargin, text.c_str(), int(text.size()));
    SetBkMode(hdc, oldMode);
    SetTextColor(hdc, oldColour);
    // The font and pen have to be deselected before they are deleted, because GDI objects must not
    // be deleted while selected into a device context.
    SelectObject(hdc, oldPen);
    SelectObject(hdc, oldFont);
    DeleteObject(pen);
    DeleteObject(font);
}

void CItemView::OnLButtonDown(UINT flags, CPoint point)
{
    // Takes the keyboard focus, so that keys pressed after the click go to this window.
    SetFocus();
    m_mouse->OnLButtonDown(flags, point);
}

void CItemView::OnLButtonUp(UINT flags, CPoint point)
{
    m_mouse->OnLButtonUp(flags, point);
}

void CItemView::OnMButtonDown(UINT flags, CPoint point)
{
    SetFocus();
    m_mouse->OnMButtonDown(flags, point);
}

void CItemView::OnRButtonDown(UINT flags, CPoint point)
{
    SetFocus();
    // The tools hear every right press, active or not: it ends or cancels their input.
    if (MMouse2DLine* line = GetLineMode())
        line->OnRButtonDown(flags, point);
    if (MMouse2DCut* cut = GetCutMode())
        cut->OnRButtonDown(flags, point);
    if (MMouse2DVolume* volume = GetVolumeMode())
        volume->OnRButtonDown(flags, point);
    m_mouse->OnMouseMove(flags, point);
}

void CItemView::OnLButtonDblClk(UINT flags, CPoint point)
{
    // Only the volume tools use a double click, and only while their mode is the active one.
    if (MMouse2DVolume* volume = GetVolumeMode(); volume && m_mouse->GetActiveModeIndex() == MMouse2DVolume::kModeIndex)
        volume->OnLButtonDblClk(flags, point);
}

void CItemView::OnMouseMove(UINT flags, CPoint point)
{
    ItemViewDrag& drag = g_itemViewDrag;
    // Panning is worked out from the buttons reported with each move, so it also ends on the first
    // move after a release that this window never received.
    const bool wantPan = ((flags & MK_RBUTTON) && (flags & MK_SHIFT)) || (flags & MK_MBUTTON);
    if (wantPan && !drag.panning) {
        UpdateModeTransforms();
        if (MMOUSE* pan = m_mouse->ActivateMode(CorvanCore::MouseModes::Pan)) {
            drag.panning = true;
            // The pan mode works with the left button, so a left press is passed to it whichever
            // button the user holds. `panning` is set only if the mode was really activated.
            pan->OnLButtonDown(MK_LBUTTON, point);
        }
    } else if (!wantPan && drag.panning) {
        drag.panning = false;
        // Undoes the ActivateMode call that began the pan; the modes then need the matrix of the
        // moved view.
        m_mouse->PopMode(true);
        UpdateModeTransforms();
    }
    const bool wantZoom = (flags & MK_RBUTTON) && (flags & MK_CONTROL);
    if (wantZoom && !drag.zooming) {
        drag.zooming = true;
        drag.previous = point;
        drag.anchor = WindowPointOf(point);
    } else if (wantZoom) {
        // Each pixel of vertical movement is one percent: 20 pixels down give 1.2 and show more,
        // 20 up give 0.8 and show less. `previous` moves along, so the steps multiply over the
        // drag.
        const double factor = 1 + 0.01 * double(point.y - drag.previous.y);
        ZoomAboutPoint(factor, drag.anchor.x, drag.anchor.y);
        UpdateModeTransforms();
        RequestRedraw();
        drag.previous = point;
    } else {
        drag.zooming = false;
    }
    if (drag.panning) {
        if (MMOUSE* pan = m_mouse->GetActiveMode()) {
            // The left button flag is added again for the pan mode, and the return keeps the move
            // from reaching the manager a second time.
            pan->OnMove(flags | MK_LBUTTON, point);
            pan->UpdateCursor(flags, &point);
        }
        RequestRedraw();
        return;
    }
    m_mouse->OnMouseMove(flags, point);
}

BOOL CItemView::OnMouseWheel(UINT, short delta, CPoint point)
{
    POINT client = point;
    // Wheel messages carry screen coordinates, unlike the other mouse messages, so the point is
    // converted first.
    ScreenToClient(&client);
    // One notch is 120: a delta of 120 gives a factor of 0.8 and zooms in, -120 gives 1.2 and
    // zooms out. A smaller delta divides to 0 and leaves the size as it is.
    const int notches = int(delta) / 120;
    const MMPoint2d<double> at = WindowPointOf(client);
    ZoomAboutPoint(1.0 - 0.2 * notches, at.x, at.y);
    UpdateModeTransforms();
    // Comes after UpdateModeTransforms, so the line mode already holds the new matrix when it gets
    // the cursor position.
    if (MMouse2DLine* line = GetLineMode())
        line->UpdateLineAnchors(client);
    RequestRedraw();
    return TRUE;
}
