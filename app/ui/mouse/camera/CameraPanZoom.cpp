/*
 * Turns drags and wheel notches into a new visible window for the owner view's camera. A press
 * stores the starting state, moves work against it and the release ends the gesture; the wheel
 * handlers run the same steps in one call with a shifted pointer position. Client positions reach
 * the camera's coordinates through its projection. Panning and band zoom keep their state in the
 * mode, while the continuous zoom keeps it in a camera interaction, shared with the rotation mode
 * when there is one.
 */
#include "ui/mouse/camera/CameraPanZoom.h"

#include <algorithm>
#include <cmath>

#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/ViewPoint.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/mouse/camera/CameraRotation.h"
#include "ui/mouse/selection/SelectMode.h"

namespace {

RECT ClientRect(CWnd* owner)
{
    RECT r{0, 0, 0, 0};
    if (owner && owner->GetSafeHwnd())
        ::GetClientRect(owner->GetSafeHwnd(), &r);
    return r;
}

// A client position in the view point's window coordinates (the projection maps the other
// way).
MMPoint3d<double> ToWindow(const MMTransformMatrix& projection, POINT point)
{
    MMPoint3d<double> out{0, 0, 0};
    projection.InverseTransform(out, MMPoint3d<double>{double(point.x), double(point.y), 0}, false);
    return out;
}

CorvanCore::ViewPoint* CameraOf(MMOUSE& mode)
{
    CorvanCore::DataSetView* view = mode.GetOwnerView();
    return view && view->GetDataSet() ? &view->GetViewPoint() : nullptr;
}

void Interacting(MMOUSE& mode, bool on)
{
    if (CorvanCore::DataSetView* view = mode.GetOwnerView())
        view->SetInteracting(on);
}

} // namespace

// ------------------------------------------------------------------ pan

void MMouseMove::OnLButtonDown(UINT, POINT point)
{
    CorvanCore::ViewPoint* camera = CameraOf(*this);
    if (!camera)
        return;
    // The projection is copied at the press and kept for the whole drag: the moves change the view
    // window, and both ends of the drag have to be measured in the same coordinates.
    m_projection = camera->GetProjectionMatrix();
    const MMPoint3d<double> start = ToWindow(m_projection, point);
    m_startX = int32_t(start.x);
    m_startY = int32_t(start.y);
    double window[6];
    camera->GetViewWindow(window);
    std::copy(window, window + 4, m_window0);
    // The press moves nothing: the first move starts the fast frames, so that a press does
    // not paint the same picture again (and a click without a move paints nothing).
}

void MMouseMove::OnMove(UINT, POINT point)
{
    CorvanCore::ViewPoint* camera = CameraOf(*this);
    if (!camera)
        return;
    // Both ends truncated: the picture moves in whole model units.
    const MMPoint3d<double> now = ToWindow(m_projection, point);
    // The offset counts from the press, not from the previous move, so rounding does not add up. A
    // start of 100.7 and a pointer now at 103.2 truncate to 100 and 103: dx is -3, and a window of
    // 0 to 200 becomes -3 to 197.
    const double dx = double(m_startX - int32_t(now.x)), dy = double(m_startY - int32_t(now.y));
    // GetViewWindow fills x min, x max, y min, y max, but SetViewWindow takes both minimums first,
    // hence the index order 0, 2, 1, 3.
    camera->SetViewWindow(m_window0[0] + dx, m_window0[2] + dy, m_window0[1] + dx, m_window0[3] + dy);
    Interacting(*this, true);
}

void MMouseMove::OnLButtonUp(UINT, POINT)
{
    Interacting(*this, false);
}

// A notch is a complete small drag. A delta of 120 moves the pointer 5 pixels up; 60 gives -2.5,
// cut to 2 pixels. Ending the fast frames must come after OnMove, which switches them on.
void MMouseMove::OnMouseWheel(UINT flags, short delta, POINT point)
{
    OnLButtonDown(flags, point);
    OnMove(flags, POINT{point.x, point.y + int32_t(double(delta) / 120.0 * -5.0)});
    MLookCustomizeMouse::OnMouseWheel(flags, delta, point);
    Interacting(*this, false);
}

// ------------------------------------------------------------------ zoom to a rectangle

void MMouseZoom::OnLButtonDown(UINT, POINT point)
{
    m_frameWidth = m_frameHeight = 1;
    // A left edge of -1 marks that no band has been drawn yet, so OnMove passes no previous
    // rectangle to erase.
    m_lastRect = RECT{-1, 0, 0, 0};
    m_rect = RECT{point.x, point.y, point.x, point.y};
    m_anchor = point;
    if (CWnd* owner = GetOwner(); owner && owner->GetSafeHwnd())
        ::SetCapture(owner->GetSafeHwnd());
}

void MMouseZoom::OnMove(UINT, POINT point)
{
    m_rect = RECT{std::min(m_anchor.x, point.x), std::min(m_anchor.y, point.y), std::max(m_anchor.x, point.x),
                  std::max(m_anchor.y, point.y)};
    CWnd* owner = GetOwner();
    if (!owner || !owner->GetSafeHwnd())
        return;
    CClientDC dc(owner);
    const RECT client = ClientRect(owner);
    dc.IntersectClipRect(&client);
    CBrush yellow(RGB(255, 255, 0));
    const SIZE size{m_frameWidth, m_frameHeight};
    // The previous band goes in with the new one so that the same call erases it; m_lastRect must
    // therefore hold what is on screen.
    dc.DrawDragRect(&m_rect, size, m_lastRect.left == -1 ? nullptr : &m_lastRect, size, &yellow);
    m_lastRect = m_rect;
}

void MMouseZoom::OnLButtonUp(UINT, POINT)
{
    ::ReleaseCapture();
    CorvanCore::ViewPoint* camera = CameraOf(*this);
    if (!camera)
        return;
    const MMTransformMatrix& projection = camera->GetProjectionMatrix();
    const MMPoint3d<double> a = ToWindow(projection, POINT{m_rect.left, m_rect.top});
    const MMPoint3d<double> b = ToWindow(projection, POINT{m_rect.right, m_rect.bottom});
    // A click gives no band: a fixed step in instead of an empty window.
    if (a.x == b.x || a.y == b.y)
        camera->Zoom(kClickZoom);
    else
        camera->SetViewWindow(a.x, a.y, b.x, b.y);
    m_lastRect = RECT{-1, 0, 0, 0};
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestRedraw();
}

// ------------------------------------------------------------------ wheel zoom

MMouseZoomWheel::MMouseZoomWheel(CWnd* owner) : MLookCustomizeMouse(owner, kCursor) {}

MMouseZoomWheel::~MMouseZoomWheel() = default;

// The rotation mode's interaction is looked up on every call and not cached, as it can be detached
// between gestures. The mode's own one is created on first need, with no rotation mode behind it,
// and then kept.
MCameraInteractionRP& MMouseZoomWheel::Interaction()
{
    if (MMouseManagerBase* manager = GetManager())
        if (auto* rotation = dynamic_cast<MMouseRotation*>(manager->FindMode(MouseModeIndex::Rotation)))
            if (MCameraInteractionRP* camera = rotation->GetCameraInteraction())
                return *camera;
    if (!m_own)
        m_own = std::make_unique<MCameraInteractionRP>(nullptr);
    return *m_own;
}

void MMouseZoomWheel::Begin(POINT point)
{
    MCameraInteractionRP& camera = Interaction();
    // With this lock bit set no gesture starts: Mode stays as it was, and ZoomStep acts only while
    // it is ModeZoom.
    if (camera.LockFlags & 8)
        return;
    camera.Mode = MCameraInteraction::ModeZoom;
    camera.anchor = point;
    camera.SetLastPoint(point);
    camera.SetWindow(ClientRect(GetOwner()));
    // Zero means no factor yet; ZoomStep changes the window only for a factor above zero.
    camera.ZoomFactor = 0;
}

void MMouseZoomWheel::ZoomStep(POINT point)
{
    MCameraInteractionRP& camera = Interaction();
    CorvanCore::ViewPoint* viewPoint = CameraOf(*this);
    if (camera.Mode != MCameraInteraction::ModeZoom || !viewPoint)
        return;
    camera.Zoom(point);
    const double factor = camera.ZoomFactor;
    if (!(factor > 0) || !viewPoint->IsProjectionValid())
        return;
    double w[6];
    viewPoint->GetViewWindow(w);
    // The model point under the anchor stays where it is. The picture fills the viewport,
    // not the client area (the scene tabs and the rulers take their part), and keeps its
    // aspect: the anchor's share of the window comes through the projection.
    const MMPoint3d<double> at = ToWindow(viewPoint->GetProjectionMatrix(), camera.anchor);
    // Half of the change 1 - 1 / factor is applied, split by the anchor's share of the window. For
    // a window of 0 to 100, an anchor at 25 and a factor of 2, hx is 0.25 and gx 25: the new
    // window runs from 6.25 to 81.25, and 25 is still a quarter of the way across. A factor below
    // 1 makes gx negative and widens the window.
    const double hx = (at.x - w[0]) / (w[1] - w[0]), hy = (at.y - w[2]) / (w[3] - w[2]);
    const double gx = (1 - 1 / factor) * (w[1] - w[0]) * 0.5, gy = (1 - 1 / factor) * (w[3] - w[2]) * 0.5;
    viewPoint->SetViewWindow(w[0] + gx * hx, w[2] + gy * hy, w[1] - gx * (1 - hx), w[3] - gy * (1 - hy));
}

void MMouseZoomWheel::OnLButtonDown(UINT, POINT point)
{
    if (!GetOwnerView())
        return;
    Begin(point);
    Interacting(*this, true);
}

void MMouseZoomWheel::OnMove(UINT, POINT point)
{
    if (!GetOwnerView())
        return;
    ZoomStep(point);
    Interacting(*this, true);
}

void MMouseZoomWheel::OnLButtonUp(UINT, POINT)
{
    if (!GetOwnerView())
        return;
    MCameraInteractionRP& camera = Interaction();
    if (camera.Mode != 0)
        camera.Mode = 0;
    Interacting(*this, false);
}

void MMouseZoomWheel::OnMouseWheel(UINT flags, short delta, POINT point)
{
    if (!GetOwnerView())
        return;
    Begin(point);
    // Fifty pixels of upward drag per notch away from the user; halves away from zero.
    const int32_t step = int32_t(std::lround(double(delta) / 120.0 * 50.0));
    // A delta of 120 lifts the pointer by 50 pixels; 30 comes to 12.5 and lifts it by 13, and -30
    // lowers it by 13.
    ZoomStep(POINT{point.x, point.y - step});
    // No button release follows a notch, so the gesture is ended here; left in ModeZoom, the
    // interaction would let later moves zoom on.
    Interaction().Mode = 0;
    CorvanCore::RedrawAllViews();
    MLookCustomizeMouse::OnMouseWheel(flags, delta, point);
}

// ------------------------------------------------------------------ factory rows

void RegisterCameraModes()
{
    RegisterMouseMode(MouseModeIndex::Rotation, [](CWnd* owner) { return std::make_unique<MMouseRotation>(owner); });
    RegisterMouseMode(MouseModeIndex::Pan, [](CWnd* owner) { return std::make_unique<MMouseMove>(owner); });
    RegisterMouseMode(MouseModeIndex::WheelZoom, [](CWnd* owner) { return std::make_unique<MMouseZoomWheel>(owner); });
    RegisterMouseMode(MouseModeIndex::ZoomWindow, [](CWnd* owner) { return std::make_unique<MMouseZoom>(owner); });
    RegisterMouseMode(MouseModeIndex::Select, [](CWnd* owner) { return std::make_unique<MMouseSelect>(owner); });
}
