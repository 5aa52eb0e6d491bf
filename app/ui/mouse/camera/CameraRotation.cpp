/*
 * Turns a drag into a rotation of the owner view's camera and can keep it going after the release.
 * A press moves the rotation centre to the picked point, rebuilds the working matrix from the
 * camera's angles and chooses between trackball and roll; moves then apply the difference to what
 * was applied before and write new angles back. If Tab is held at the release, a window timer
 * feeds extrapolated pointer positions into the same move handler. The mode and its camera
 * interactions point at each other without owning, so each destructor detaches the other side.
 */
#include "ui/mouse/camera/CameraRotation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/geometry/transforms/AxisRotation.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/items/SubPart.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/mouse/ItemProviders.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/TrianglePicker.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr float kPi = 3.14159265358979f;

// The camera's rotation while a drag runs, and the copy the angles are read from; one drag
// at a time uses them.
float g_working[3][3];
float g_copy[3][3];

void CopyWorking()
{
    std::copy(&g_working[0][0], &g_working[0][0] + 9, &g_copy[0][0]);
}

RECT ClientRect(CWnd* owner)
{
    RECT r{0, 0, 0, 0};
    if (owner && owner->GetSafeHwnd())
        ::GetClientRect(owner->GetSafeHwnd(), &r);
    return r;
}

void PostOrientationChanged()
{
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
        ::PostMessageW(main->GetSafeHwnd(), MMouseRotation::kOrientationChangedMessage, 0, 0);
}

// The interactions alive, so that the spin's timer finds the one of its window.
std::vector<MCameraInteractionRP*>& LiveInteractions()
{
    static std::vector<MCameraInteractionRP*> live;
    return live;
}

using NotMachine = CorvanCore::QueryDepthInvert<CorvanCore::IPickable,
                                                CorvanCore::QueryDepthType<CorvanCore::IPickable, MachineLayer::IMachine>>;

} // namespace

// ------------------------------------------------------------------ rotation mode

MMouseRotation::MMouseRotation(CWnd* owner) : MLookCustomizeMouse(owner, kCursor)
{
    m_trackballCursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kTrackballCursor));
}

MMouseRotation::~MMouseRotation()
{
    // The timer goes first, then End, which calls back into ClearDrag on this mode and so needs it
    // still attached.
    StopSpin();
    if (m_camera)
        m_camera->End();
    // Every view made an interaction over this one mode; none may keep it.
    for (MCameraInteractionRP* camera : LiveInteractions())
        if (camera->GetRotationMode() == this)
            camera->ForgetRotationMode();
}

int32_t MMouseRotation::ClientHeight() const
{
    const RECT r = ClientRect(GetOwner());
    return r.bottom - r.top;
}

// Gives the angle from the positive x axis, between 0 and 2 pi, with y pointing up. acos covers
// only the upper half, so a point below the centre is mirrored: dx 0 and dy -10 give 2 pi - pi /
// 2, three quarters of a turn. The level case is handled apart, which also keeps the centre itself
// from dividing by zero; it yields pi.
float MMouseRotation::PolarAngle(float x, float y) const
{
    const float dx = x - m_centreX, dy = y - m_centreY;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (dy > 0)
        return std::acos(dx / d);
    if (dy < 0)
        return 2 * kPi - std::acos(dx / d);
    return dx > 0 ? 0.0f : kPi;
}

void MMouseRotation::RecentreOnPick(POINT point)
{
    CorvanCore::DataSetView* view = GetOwnerView();
    CorvanCore::DataSet* set = view ? view->GetDataSet() : nullptr;
    if (!set)
        return;
    // The picker owns its provider.
    MStlPickRPWrapper picker(set, new ProviderByPredicate<NotMachine>(set));
    picker.pickUsedPoints = picker.pickFreePoints = picker.pickWireframe = picker.pickBorders = false;
    picker.acceptSupportLines = picker.acceptSupportPoints = picker.pickSections = picker.pickSlices = false;
    picker.acceptSurfaces = picker.pickAllShadingModes = true;
    MMPoint3d<double> picked;
    if (!PickQueries::QueryPoint(point.x, point.y, picker, picked))
        return;
    // The rotation about the picked point maps the old centre somewhere else: the window
    // moves by as much, so the picture stays where it was.
    CorvanCore::ViewPoint& camera = view->GetViewPoint();
    // The new centre is tried on a copy, so the camera itself stays unchanged until the shift is
    // known.
    CorvanCore::ViewPoint about = camera;
    about.SetCenter(picked);
    const MMPoint3d<double> old = camera.GetCenter();
    MMPoint3d<double> mapped;
    about.GetRotationMatrix().Transform(mapped, old, false);
    double window[6];
    camera.GetViewWindow(window);
    const double dx = mapped.x - old.x, dy = mapped.y - old.y;
    camera.SetViewWindow(window[0] + dx, window[2] + dy, window[1] + dx, window[3] + dy);
    camera.SetCenter(picked);
}

void MMouseRotation::OnLButtonDown(UINT, POINT point)
{
    m_pending = point;
    RecentreOnPick(point);
    const RECT client = ClientRect(GetOwner());
    m_centreX = float(client.right - client.left) / 2;
    m_centreY = float(client.bottom - client.top) / 2;
    m_startY = float(client.bottom - client.top) - float(point.y);
    m_radius = std::min(m_centreX, m_centreY) * 2 / 3;
    m_startX = float(point.x);

    double a1 = 0, a2 = 0, a3 = 0;
    if (CorvanCore::DataSetView* view = GetOwnerView(); view && view->GetDataSet())
        view->GetViewPoint().GetAngles(a1, a2, a3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            g_working[r][c] = r == c ? 1.0f : 0.0f;
    RotateMatrixAboutAxis(2, g_working, a3);
    RotateMatrixAboutAxis(1, g_working, a2);
    RotateMatrixAboutAxis(0, g_working, a1);
    CopyWorking();

    m_startAngle = m_currentAngle = PolarAngle(m_startX, m_startY);
    const float dx = m_startX - m_centreX, dy = m_startY - m_centreY;
    // The distance is cut to whole pixels before the test. In a client area of 600 by 400 the
    // radius is 133.3: a press 133.9 pixels out counts as 133 and gives the trackball, one at 134
    // gives the roll. The kind then holds for the whole drag, wherever the pointer goes.
    m_dragKind = float(int64_t(std::sqrt(dx * dx + dy * dy))) > m_radius ? 2 : 1;
    m_appliedX = m_appliedY = m_appliedRoll = 0;
    m_press = point;
    m_pressTime = ::timeGetTime();
    PostOrientationChanged();
}

void MMouseRotation::OnMove(UINT, POINT point)
{
    // m_pending holds the press point until the first real move, so a move reported at the same
    // spot is ignored. Afterwards it is -1, -1, which tells OnLButtonUp that a drag took place.
    if (point.x == m_pending.x && point.y == m_pending.y)
        return;
    m_pending = POINT{-1, -1};
    CorvanCore::DataSetView* view = GetOwnerView();
    if (!view || !view->GetDataSet() || !(m_radius > 0))
        return;
    const float y = 2 * m_centreY - float(point.y);
    const float g = 90.0f / m_radius;
    float roll = 0, angleX = 0, angleY = 0;
    if (m_dragKind == 2) {
        m_currentAngle = PolarAngle(float(point.x), y);
        // Crossing the zero direction makes the roll jump by a whole turn, which leaves the
        // rotation right. From a start at 350 degrees, 359 gives -9 and 10 gives 340; the step of
        // -9 - 340 = -349 degrees equals the 11 really turned.
        roll = float((m_startAngle - m_currentAngle) * kDegreesPerRadian);
        if (roll == 0)
            m_appliedX = m_appliedY = m_appliedRoll = 0;
    } else {
        angleY = -(float(point.x) - m_startX) * g;
        angleX = (y - m_startY) * g;
        if (angleX == 0 && angleY == 0)
            m_appliedX = m_appliedY = m_appliedRoll = 0;
    }
    // g_working already holds the earlier moves, so only the difference is applied. With one
    // degree per pixel, a drag 30 pixels to the right gives angleY -30 and a step of 30; at 50
    // pixels angleY is -50 and the step is -30 + 50 = 20, 50 in all.
    RotateMatrixAboutAxis(2, g_working, m_appliedRoll - roll);
    RotateMatrixAboutAxis(1, g_working, m_appliedY - angleY);
    RotateMatrixAboutAxis(0, g_working, m_appliedX - angleX);
    CopyWorking();
    double a1, a2, a3;
    ExtractEulerAngles(g_copy, a1, a2, a3);
    view->GetViewPoint().SetAngles(a1, a2, a3);
    m_appliedX = angleX;
    m_appliedY = angleY;
    m_appliedRoll = roll;
    view->SetInteracting(true);
    PostOrientationChanged();
}

void MMouseRotation::OnLButtonUp(UINT flags, POINT point)
{
    ::ReleaseCapture();
    // A click without a move leaves the camera alone. Otherwise the last position is applied
    // first, so that a spin starts where the drag ended, and the fast frames go off last because
    // OnMove switches them on.
    if (point.x != m_pending.x || point.y != m_pending.y) {
        if (m_finishOnRelease)
            OnMove(flags | MK_LBUTTON, point);
        StartSpin();
        if (CorvanCore::DataSetView* view = GetOwnerView())
            view->SetInteracting(false);
    }
    m_finishOnRelease = true;
    m_pending = POINT{-1, -1};
}

void MMouseRotation::OnMouseWheel(UINT flags, short delta, POINT point)
{
    // The press stores this point in m_pending. A delta of 119 divides to 0, so the move arrives
    // at the same point and OnMove returns. With 120 the pointer goes up 5 pixels: in a trackball
    // of radius 150, at 0.6 degrees a pixel, that turns 3 degrees.
    OnLButtonDown(flags, point);
    // Five pixels of vertical drag per whole notch: a finer step turns nothing.
    OnMove(flags, POINT{point.x, point.y + (delta / 120) * -5});
    // A button release that follows must not add one more move to this simulated drag; OnLButtonUp
    // sets the flag back.
    m_finishOnRelease = false;
    MLookCustomizeMouse::OnMouseWheel(flags, delta, point);
    // A notch is a whole turn: it must not leave the view in fast frames after it.
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->SetInteracting(false);
}

void MMouseRotation::UpdateCursor(UINT flags, const POINT* point)
{
    if (!point) {
        MLookCustomizeMouse::UpdateCursor(flags, point);
        return;
    }
    bool roll;
    if (flags & MK_LBUTTON) {
        roll = m_dragKind == 2;
    } else {
        const RECT client = ClientRect(GetOwner());
        const float hw = float(client.right - client.left) / 2, hh = float(client.bottom - client.top) / 2;
        const float dx = float(point->x) - hw, dy = (float(client.bottom - client.top) - float(point->y)) - hh;
        roll = float(int64_t(std::sqrt(dx * dx + dy * dy))) > std::min(hw, hh) * 2 / 3;
    }
    ::SetCursor(roll || !m_trackballCursor ? GetCursor() : m_trackballCursor);
}

void MMouseRotation::OnCancel()
{
    StopSpin();
    ClearDrag();
}

void MMouseRotation::OnActivate(bool active)
{
    MLookCustomizeMouse::OnActivate(active);
    // Another tool taking the pointer ends a spin; the camera modes engaged by bindings end
    // it themselves.
    if (active && GetManager())
        GetManager()->SetModeListener(this, true);
}

void MMouseRotation::OnModeChanged(MMOUSE* newTop, MMOUSE*)
{
    if (newTop && newTop != this && !IsCameraModeIndex(newTop->GetModeIndex()))
        StopSpin();
}

void MMouseRotation::StartSpin()
{
    CorvanCore::DataSetView* view = GetOwnerView();
    HWND window = GetOwner() ? GetOwner()->GetSafeHwnd() : nullptr;
    if (!(::GetKeyState(VK_TAB) & 0x8000) || !view || !window || !m_camera)
        return;
    // The press, with its own time, is the first sample and the cursor at this moment the second;
    // together they set the spin's speed. GetCursorPos reports screen coordinates, so the second
    // is converted to the client coordinates of the first.
    m_camera->BeginInteractionAt(ClientRect(GetOwner()), m_press, m_pressTime);
    if (m_camera->Mode == MCameraInteraction::ModeRotate) {
        POINT cursor{0, 0};
        ::GetCursorPos(&cursor);
        ::ScreenToClient(window, &cursor);
        m_camera->StartSpin(::timeGetTime(), cursor);
        ::SetTimer(window, MCameraInteractionRP::kSpinTimer, MCameraInteractionRP::kSpinStepMs,
                   &MCameraInteractionRP::OnSpinTimer);
    }
    m_camera->Mode = 0;
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

void MMouseRotation::StopSpin()
{
    if (CWnd* owner = GetOwner(); owner && owner->GetSafeHwnd())
        ::KillTimer(owner->GetSafeHwnd(), MCameraInteractionRP::kSpinTimer);
}

void MMouseRotation::ClearDrag()
{
    m_pending = POINT{-1, -1};
    m_finishOnRelease = true;
    SetLeftDown(false);
}

// ------------------------------------------------------------------ camera interaction

MCameraInteractionRP::MCameraInteractionRP(MMouseRotation* rotation) : m_rotation(rotation)
{
    RadiusFraction = 0.7f;
    ZoomFactor = 1.0f;
    if (m_rotation)
        m_rotation->SetCameraInteraction(this);
    LiveInteractions().push_back(this);
}

MCameraInteractionRP::~MCameraInteractionRP()
{
    auto& live = LiveInteractions();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // A newer interaction may have taken over the mode in its constructor; then that registration
    // and the timer are left alone.
    if (m_rotation && m_rotation->GetCameraInteraction() == this) {
        m_rotation->StopSpin();
        m_rotation->SetCameraInteraction(nullptr);
    }
}

void MCameraInteractionRP::BeginInteraction(const RECT& window, POINT point)
{
    BeginInteractionAt(window, point, ::timeGetTime());
}

void MCameraInteractionRP::BeginInteractionAt(const RECT& window, POINT point, uint32_t time)
{
    Begin(window, point);
    m_x0 = point.x;
    m_y0 = point.y;
    m_time0 = time;
}

void MCameraInteractionRP::StartSpin(uint32_t time, POINT point)
{
    m_time1 = time;
    m_x1 = point.x;
    m_y1 = point.y;
    m_wrapX = m_wrapY = 0;
}

void MCameraInteractionRP::End()
{
    Mode = 0;
    if (m_rotation)
        m_rotation->ClearDrag();
}

// The position follows from the clock, not from a count of ticks, so a late tick makes a larger
// step, not a slower spin. With x 100 at the press and 150 after 200 ms, x at 1000 ms is 100 + 50
// * 1000 / 200 = 350.
void MCameraInteractionRP::SpinStep(uint32_t now)
{
    const uint32_t dt = m_time1 - m_time0;
    if (float(dt) < 1.1920929e-7f || !m_rotation)
        return;
    // Linear in time through both samples, in single precision; unsigned differences keep
    // the clock's wrap out of it.
    const float fdt = float(dt);
    const float elapsed = float(uint32_t(now - m_time0));
    const float x = float(m_x0) + float(m_x1 - m_x0) * elapsed / fdt;
    const float y = float(m_y0) + float(m_y1 - m_y0) * elapsed / fdt;
    // Four radii make a full turn; whole turns are taken out so the numbers stay small.
    const float turn = float(std::min(_HalfWidth(), _HalfHeight())) * 2 / 3 * 4;
    // With half sizes of 300 and 200 a turn is 533.3 pixels. An x of 600 is passed on as 66.7 and
    // m_wrapX becomes 1, so the next step takes that turn off at the start. One step changes each
    // count by at most one.
    float kx = x - float(m_wrapX) * turn;
    float ky = y - float(m_wrapY) * turn;
    if (turn > 0) {
        if (kx < -turn) {
            kx += turn;
            --m_wrapX;
        } else if (kx > turn) {
            kx -= turn;
            ++m_wrapX;
        }
        if (ky < -turn) {
            ky += turn;
            --m_wrapY;
        } else if (ky > turn) {
            ky -= turn;
            ++m_wrapY;
        }
    }
    // OnMove measures from the start point, drag kind and applied angles of the last press, so
    // these must survive the release.
    m_rotation->OnMove(MK_LBUTTON, POINT{int32_t(kx), int32_t(ky)});
}

void MCameraInteractionRP::OnSpinTimer(HWND window, UINT, UINT_PTR id, DWORD)
{
    if (id != kSpinTimer)
        return;
    for (MCameraInteractionRP* camera : LiveInteractions()) {
        MMouseRotation* rotation = camera->m_rotation;
        CWnd* owner = rotation ? rotation->GetOwner() : nullptr;
        if (!owner || owner->GetSafeHwnd() != window)
            continue;
        CorvanCore::DataSetView* view = rotation->GetOwnerView();
        if (!view)
            return;
        camera->SpinStep(::timeGetTime());
        // UpdateWindow paints before the timer is set again, so the wait for the next step counts
        // from the end of the painting.
        view->RequestRedraw();
        ::UpdateWindow(window);
        ::SetTimer(window, kSpinTimer, kSpinStepMs, &MCameraInteractionRP::OnSpinTimer);
        // Several interactions can share one mode; stopping at the first match keeps a tick to a
        // single step.
        return;
    }
}
