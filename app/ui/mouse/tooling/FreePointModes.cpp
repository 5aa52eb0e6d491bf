/*
 * Adds and deletes user points by clicks and builds circles from a picked feature or three clicked
 * points. A delete click finds a point near the pointer and runs an undoable operation on its
 * mesh, while an add click only passes rounded coordinates to a tooling service. The circle mode
 * picks on moves, reads that pick back on release and reports a finished circle through a virtual
 * method. Its IGES variant forwards the circle to one process-wide callback slot.
 */
#include "ui/mouse/tooling/FreePointModes.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "document/CorvanDoc.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "platform/win/Format.h"
#include "platform/win/gdi/RasterDC.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/TrianglePicker.h"
#include "ui/mouse/tooling/ToolingServices.h"

namespace {

constexpr int kDeleteCursor = 664;
constexpr int kAddCursor = 671;
constexpr int kCircleCursor = 659;
constexpr int32_t kPointsChanged = 22;

// Used for hover picks in add mode, and as the value the picker is set back to after each pick.
bool SurfaceSnapping()
{
    return CorvanCore::GetPreference<bool>(L"Snapping", L"points_stl_surface", true);
}

// Half away from zero, as user points are placed.
int32_t RoundAway(double v)
{
    // 2.5 becomes 3 and -2.5 becomes -3. A plain floor(v + 0.5) would turn -2.5 into -2, so points
    // mirrored about zero would not stay mirrored.
    return int32_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// Created on the first call and kept until the process ends, so it does not depend on the order in
// which static objects are set up or destroyed.
std::function<void(const MMArc&)>& CircleTaker()
{
    static auto* taker = new std::function<void(const MMArc&)>();
    return *taker;
}

} // namespace

namespace Operations {

// Returns false only when the part, the point or the mesh is missing. A point that cannot be found
// again or has no keep flag changes nothing, yet the operation still succeeds.
bool OperationDeleteFreePoint::_DoOperation()
{
    CorvanCore::Part* part = m_parameters.part;
    MStlPoint* point = m_parameters.point;
    if (!part || !point || !part->GetStl())
        return false;
    std::vector<CorvanCore::Part*> resolved;
    // Must come before any change, so that the edit does not reach other parts through a shared
    // mesh. An empty result means that the given part is used as it is.
    CorvanCore::ResolveSharedMeshesSecondMode(resolved, {part});
    CorvanCore::Part* target = resolved.empty() ? part : resolved.front();
    MStlBase* mesh = target->GetStl();
    CorvanCore::LogUtilities::LogParameters(hvn::win::FormatW(L"Remove User Point closest to:[%d, %d, %d] from part %s",
                                                              point->x, point->y, point->z, part->GetName().c_str()));
    CorvanCore::HistoryUtilities::ScopedOperationEvent event(mesh, 26);
    // A mesh of its own holds copies of the points: the one at the same place stands for it.
    MStlPoint* own = point;
    if (mesh != part->GetStl())
        own = mesh->FindPoint(point->x, point->y, point->z);
    // The lookup by position can find nothing, and a point without the keep flag is not a user
    // point; both are left alone.
    if (own && (own->flags & STL_POINT_KEEP)) {
        // The flag comes off first because it is what keeps an unused point in the mesh. If the
        // mesh declines the removal, the flag is put back and the point remains a user point.
        own->flags = uint8_t(own->flags & ~STL_POINT_KEEP);
        if (!mesh->RemovePointIfUnused(own))
            own->flags = uint8_t(own->flags | STL_POINT_KEEP);
        mesh->GetTracker(TrackPoints).MarkChanged();
    }
    return true;
}

// The scope covers more than the clicked part because separating a shared mesh can concern other
// parts too. It is collected afresh at each call, from the parts present at that moment.
bool OperationDeleteFreePoint::SaveState(bool before)
{
    CorvanCore::Application* app = CorvanCore::Application::Instance();
    if (!app || !app->GetDatabase())
        return false;
    CorvanCore::UndoScope scope;
    for (CorvanCore::DataSet* set : CorvanCore::AllDataSets(*app->GetDatabase()))
        for (CorvanCore::IDataItem* item : set->GetItems())
            if (dynamic_cast<CorvanCore::Part*>(item))
                scope.insert(item);
    // The list is a member, so without clearing it a second call would add the same two entries
    // again.
    m_infos.Clear();
    m_infos.Add(new CorvanCore::UndoStateInfoPart(140));
    m_infos.Add(new CorvanCore::UndoStateInfoUniquePart(1));
    return SaveScope(before, scope, m_infos);
}

} // namespace Operations

MMouseFreePoints::MMouseFreePoints(CWnd* owner) : MMousePick(owner, kDeleteCursor)
{
    m_deleteCursor = GetCursor();
    m_addCursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kAddCursor));
    // Lets moves without a pressed button reach the mode, which the hover marker needs.
    SetTrackOnlyWhileDown(false);
}

MMouseFreePoints::~MMouseFreePoints() = default;

// Null means no usable point. The part is then null too, but world may already hold the position
// of a point that was out of reach.
MStlPoint* MMouseFreePoints::PickUserPoint(POINT at, CorvanCore::Part*& part, MMPoint3d<double>& world)
{
    part = nullptr;
    MStlPickRPWrapper* picker = _GetPicker();
    if (!picker)
        return nullptr;
    CorvanCore::IPickable* item = nullptr;
    MStlPoint* point = PickQueries::FindNearestFreePoint(
        at.x, at.y, *picker, PickQueries::NEAREST_FREE_POINTS | PickQueries::NEAREST_MARKED_FREE, item);
    auto* owner = dynamic_cast<CorvanCore::Part*>(item);
    // Only the nearest point is considered: if it belongs to an unselected part, the pick fails
    // and no other point is tried.
    if (!point || !owner || !owner->IsSelected())
        return nullptr;
    owner->GetTransformation().Transform(world, MMPoint3d<double>(point->x, point->y, point->z), false);
    MMPoint3d<double> window;
    // The distance is measured in window pixels after both transformations, so the reach does not
    // depend on the zoom. An offset of (6, 8) is exactly 10 and still counts; (8, 8) is about 11.3
    // and does not.
    ViewTransformation().Transform(window, world, false);
    if (std::hypot(window.x - at.x, window.y - at.y) > kDeleteReach)
        return nullptr;
    part = owner;
    return point;
}

bool MMouseFreePoints::PickPointToAdd(POINT at, bool acceptSurfaces, MMPoint3d<double>& point)
{
    // A grid node wins outright, and the picker is then not asked.
    if (PickGridPoint(point, at.x, at.y))
        return true;
    MStlPickRPWrapper* picker = _GetPicker();
    if (!picker)
        return false;
    // The setting lives in the picker and outlasts this call, so it is set for this query and
    // returned to the preference afterwards.
    picker->acceptSurfaces = acceptSurfaces;
    const bool found = PickQueries::QueryPoint(at.x, at.y, *picker, point);
    picker->acceptSurfaces = SurfaceSnapping();
    return found;
}

void MMouseFreePoints::OnLButtonDown(UINT, POINT at)
{
    if (GetSubMode() == FreePointSubMode::Delete) {
        CorvanCore::Part* part = nullptr;
        MMPoint3d<double> world;
        MStlPoint* point = PickUserPoint(at, part, world);
        if (!point)
            return;
        auto operation = std::make_unique<Operations::OperationDeleteFreePoint>();
        operation->GetParameters().part = part;
        operation->GetParameters().point = point;
        operation->AddToUndoScope(part);
        std::unique_ptr<CorvanCore::IOperation> run = std::move(operation);
        // The operation is handed over as its base type, so the typed pointer is empty by now. The
        // mesh for the notice is read after the run, since the operation may have given the part
        // another one. A failed run sends no notice.
        if (ExecuteOperation(run) && m_notifier) {
            CCorvanDoc::Notification notice(part->GetStl(), kPointsChanged);
            m_notifier->Notify(&notice);
        }
        ToolingModes::RedrawViews();
        return;
    }
    if (GetSubMode() != FreePointSubMode::Add)
        return;
    MMPoint3d<double> point;
    // A click accepts surfaces whatever the preference says; the preference limits only the hover
    // marker in OnMove.
    if (!PickPointToAdd(at, true, point))
        return;
    const int32_t rounded[3] = {RoundAway(point.x), RoundAway(point.y), RoundAway(point.z)};
    if (const auto& add = ToolingModes::GetServices().addUserPoint)
        add(rounded);
}

void MMouseFreePoints::OnMove(UINT, POINT at)
{
    MMPoint3d<double> world;
    // Stays false in any other sub-mode, so a marker from before is cleared.
    bool found = false;
    if (GetSubMode() == FreePointSubMode::Delete) {
        CorvanCore::Part* part = nullptr;
        found = PickUserPoint(at, part, world) != nullptr;
    } else if (GetSubMode() == FreePointSubMode::Add) {
        found = PickPointToAdd(at, SurfaceSnapping(), world);
    }
    if (found) {
        SetPoint(world);
        SetModeState(GetModeState() | DRAW_POINT);
    } else {
        ResetPicks();
    }
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestOverlayRedraw();
}

void MMouseFreePoints::UpdateCursor(UINT, const POINT* point)
{
    if (!point) {
        ::SetCursor(m_deleteCursor);
        return;
    }
    if (GetSubMode() == FreePointSubMode::Add)
        ::SetCursor(m_addCursor);
    else if (GetSubMode() == FreePointSubMode::Delete)
        ::SetCursor(m_deleteCursor);
}

void MMouseFreePoints::OnActivate(bool active)
{
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    // Without this the last hover marker would stay on the view after the mode has been left.
    if (!active) {
        ResetPicks();
        ToolingModes::RefreshOverlays();
    }
}

// ---- circles ----

MMouseIndicateCircle::MMouseIndicateCircle(CWnd* owner, int cursorId) : MMouseMarkBase(owner, cursorId)
{
    m_defaultCursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kCircleCursor));
}

// Forgets the clicked points but keeps the method and the done callback, so the next three clicks
// form a new circle.
void MMouseIndicateCircle::ResetCircleIndication()
{
    m_count = 0;
    for (auto& p : m_points)
        p = MMPoint3d<double>(0, 0, 0);
    m_drawBits = 0;
}

void MMouseIndicateCircle::OnMove(UINT flags, POINT at)
{
    // Each method has its own hover preference. A held button, or the flag added by OnLButtonUp,
    // bypasses it.
    const wchar_t* hover =
        m_method == CircleMethod::ThreePoints ? L"points_immediate_snapping" : L"cylinder_immediate_snapping";
    if (!(flags & MK_LBUTTON) && !CorvanCore::GetPreference<bool>(L"Snapping", hover, true))
        return;
    if (m_method == CircleMethod::ThreePoints) {
        m_drawBits |= DRAW_CLICKED;
        MMPoint3d<double> point;
        if (PickPoint(point, at, nullptr) != PICK_NOTHING && HasPick()) {
            SetPoint(point);
            SetModeState(GetModeState() | DRAW_POINT);
        } else {
            SetModeState(GetModeState() & ~DRAW_POINT);
            ResetPicks();
        }
    } else {
        MMArc circle;
        if (PickCircleWith(circle, at, true, true, false, false, false) != PICK_NOTHING && HasPick()) {
            SetCircle(circle);
            SetModeState(GetModeState() | DRAW_CIRCLE);
        } else {
            SetModeState(GetModeState() & ~DRAW_CIRCLE);
            ResetPicks();
        }
    }
    InvalidateOwnerView();
}

void MMouseIndicateCircle::OnLButtonUp(UINT flags, POINT at)
{
    // Picks again at the release position. GetPoint and GetCircle below read what this call
    // stored, so it has to come first.
    OnMove(flags | MK_LBUTTON, at);
    // A derived mode that handles the click itself also skips the done callback.
    if (HandleClick(at)) {
        ToolingModes::RefreshOverlays();
        return;
    }
    if (m_method == CircleMethod::ThreePoints) {
        MMPoint3d<double> point;
        if (GetPoint(point)) {
            // A completed circle: the next click starts the next one.
            if (m_count >= 3)
                m_count = 0;
            // The count is at most 2 here, so the index stays inside the array. After three clicks
            // it is 3; a fourth click resets it, fills slot 0 and leaves it at 1.
            m_points[m_count++] = point;
            m_drawBits |= DRAW_CLICKED;
            if (CorvanCore::DataSetView* view = GetOwnerView())
                view->RequestOverlayRedraw();
            MMArc circle;
            // Three points on one line report no circle. The count stays at 3, so the next click
            // starts over.
            if (m_count == 3 && CircleThroughPoints(m_points, circle))
                OnCircleIndicated(circle);
        }
    } else {
        MMArc circle;
        if (GetCircle(circle))
            OnCircleIndicated(circle);
    }
    // Called after each release that was not handled elsewhere, even when nothing was picked or
    // the circle is still incomplete.
    if (m_done)
        m_done(0);
}

// Points (0.9, 0.2, 3.7), (10.5, 0, 5.9) and (0, 10, 1) become (0, 0), (10, 0) and (0, 10) at
// height 5. The centre is (5, 5) and the radius about 7.07. On false the circle is left untouched.
bool MMouseIndicateCircle::CircleThroughPoints(const MMPoint3d<double> points[3], MMArc& circle)
{
    const double top = std::trunc(std::max({points[0].z, points[1].z, points[2].z}));
    MMPoint2d<double> flat[3];
    for (int k = 0; k < 3; ++k)
        flat[k] = MMPoint2d<double>(std::trunc(points[k].x), std::trunc(points[k].y));
    double radius = 0;
    MMPoint2d<double> centre;
    bool collinear = false;
    if (!CircleThrough3Points2D(flat[0], flat[1], flat[2], radius, centre, collinear) || collinear)
        return false;
    const MMPoint3d<double> c(centre.x, centre.y, top);
    // Replaces the radius from the solver with the distance from the centre to the second
    // truncated point.
    radius = std::hypot(flat[1].x - centre.x, flat[1].y - centre.y);
    circle.Set(c, MMPoint3d<double>(0, 0, 1), radius);
    return true;
}

void MMouseIndicateCircle::UpdateCursor(UINT, const POINT* point)
{
    ::SetCursor(point ? ::LoadCursorW(nullptr, IDC_ARROW) : m_defaultCursor);
}

void MMouseIndicateCircle::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    // The base draws the hover pick first; the clicked points go on top of it.
    MMousePick::DrawOverlay(context);
    CDC* dc = context ? context->GetDC() : nullptr;
    if (!dc || !(m_drawBits & DRAW_CLICKED))
        return;
    const HDC hdc = dc->GetSafeHdc();
    const HGDIOBJ oldBrush = ::SelectObject(hdc, ::GetStockObject(HOLLOW_BRUSH));
    // The clicked points are kept in world coordinates and transformed at each redraw, so their
    // marks stay on the model when the view changes.
    const MMTransformMatrix view = ViewTransformation();
    for (int k = 0; k < m_count && k < 3; ++k) {
        MMPoint3d<double> w;
        view.Transform(w, m_points[k], false);
        // Rounded to the nearest pixel: (100.4, 50.6) gives (100, 51), and the mark is drawn in
        // the box from (96, 47) to (104, 55).
        const int x = int(std::lround(w.x)), y = int(std::lround(w.y));
        ::Ellipse(hdc, x - 4, y - 4, x + 4, y + 4);
    }
    ::SelectObject(hdc, oldBrush);
}

namespace IgesPoints {

// Each activation starts without clicked points; deactivation leaves them in place.
void MMouseIndicateIgesPoints::OnActivate(bool active)
{
    MMouseIndicateCircle::OnActivate(active);
    if (active)
        ResetCircleIndication();
}

// With an empty slot the circle is dropped.
void MMouseIndicateIgesPoints::OnCircleIndicated(const MMArc& circle)
{
    if (CircleTaker())
        CircleTaker()(circle);
}

// Replaces the previous taker for every instance of the mode, since they share the one slot.
void MMouseIndicateIgesPoints::SetCircleTaker(std::function<void(const MMArc&)> taker)
{
    CircleTaker() = std::move(taker);
}

} // namespace IgesPoints
