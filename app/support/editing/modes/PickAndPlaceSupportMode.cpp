/*
 * Turns left-button drags into moves or turns of one support structure. The press decides between
 * the two and records the undo step, later mouse events apply just the difference from the event
 * before, and the release applies the last difference before the drag ends. m_drag gates this:
 * while it is DragNone, moves and releases do nothing. Pointer heights are kept measured upwards
 * from the bottom of the client area, so window y is flipped where the two meet. The free
 * functions at the end install the mode and enter or leave it as the current surface changes.
 */
#include "support/editing/modes/PickAndPlaceSupportMode.h"

#include <cmath>
#include <memory>
#include <vector>

#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/parts/Part.h"
#include "platform/win/window/Input.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportServices.h"
#include "support/SupportStlSet.h"
#include "support/editing/commands/SupportCommands.h"
#include "support/editing/dialogs/SupportStructureEdits.h"
#include "support/editing/view/SupportRenderCache.h"
#include "platform/mfc/CWinApp.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/mouse/placing/PlacingSupport.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr int64_t kCentreGrabSquared = 225;  // 15 pixels
constexpr int64_t kCornerGrabSquared = 625;  // 25 pixels
constexpr double kUnits = SupportGeneration::kUnitsPerMillimetre;

// Cutting to a fixed number of decimals turns rounding noise of the projection into an exact 0,
// which the == 0 tests in IsZero and on the determinant in OnMove depend on.
double Truncated4(double v)
{
    return std::trunc(v * kUnits) / kUnits;
}

// The window image of one millimetre along the axis: x, y and depth differences, each
// truncated to four decimals.
MMPoint3d<double> AxisImage(const MMTransformMatrix& toWindow, const MMPoint3d<double>& axis)
{
    const MMPoint3d<double> origin = Placing::ToWindow(toWindow, {0, 0, 0});
    const MMPoint3d<double> tip = Placing::ToWindow(toWindow, {axis.x * kUnits, axis.y * kUnits, axis.z * kUnits});
    return {Truncated4(tip.x - origin.x), Truncated4(tip.y - origin.y), Truncated4(tip.z - origin.z)};
}

// True when the axis is seen end-on: its millimetre covers no width or height in the window. Depth
// is not tested, because an axis pointing at the viewer still has a depth difference.
bool IsZero(const MMPoint3d<double>& image)
{
    return image.x == 0 && image.y == 0;
}

double Sign(double v)
{
    return v >= 0 ? 1.0 : -1.0;
}

// Shift locks a move to one axis by zeroing the smaller component. On a tie a stays: (3, -5)
// becomes (0, -5), and (4, -4) becomes (4, 0).
void KeepLarger(double& a, double& b)
{
    if (std::fabs(a) < std::fabs(b))
        a = 0;
    else
        b = 0;
}

SupportGeneration::StructureBox BoxOf(const SupportStlItem& structure)
{
    SupportGeneration::StructureBox box;
    SupportGeneration::MeasureStructure(structure, box);
    return box;
}

bool CurrentSurfaceImported(const MMOUSE& mode)
{
    const std::vector<CorvanCore::Part*> parts = Placing::SelectedParts(mode);
    const MSupport* support = parts.empty() ? nullptr : SupportGeneration::GetPartSupport(parts.front());
    return support && support->currentSurface && support->currentSurface->supportType == 16;
}

bool PickAndPlaceOn()
{
    const CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application && application->IsPickAndPlace();
}

} // namespace

MMousePickAndPlaceSupport::MMousePickAndPlaceSupport(CWnd* owner) : MMousePickAndPlace(owner) {}

SupportStlItem* MMousePickAndPlaceSupport::Structure() const
{
    const std::vector<CorvanCore::Part*> parts = Placing::SelectedParts(*this);
    return parts.empty() ? nullptr : SupportGeneration::StructureOf(parts.front());
}

int MMousePickAndPlaceSupport::ClientHeight() const
{
    RECT client{};
    if (CWnd* owner = GetOwner())
        ::GetClientRect(owner->m_hWnd, &client);
    return client.bottom - client.top;
}

void MMousePickAndPlaceSupport::OnActivate(bool active)
{
    MMOUSE::OnActivate(active);
    if (!active || (CurrentSurfaceImported(*this) && PickAndPlaceOn()))
        return;
    // Nothing to place: the mode leaves at once.
    if (MMouseManagerBase* manager = GetManager(); manager && manager->GetActiveModeIndex() == kModeIndex)
        manager->PopMode(true);
}

bool MMousePickAndPlaceSupport::CentreWithin(POINT point, int64_t squared) const
{
    const SupportStlItem* structure = Structure();
    if (!structure)
        return false;
    const std::array<int32_t, 3> c = BoxOf(*structure).Centre();
    const MMPoint3d<double> w = Placing::ToWindow(Placing::ViewTransformation(*this), {double(c[0]), double(c[1]), double(c[2])});
    // The differences are cut to whole pixels before squaring and the limit itself is outside:
    // 14.9 pixels sideways counts as 14, giving 196 < 225, while 9 by 12 pixels gives exactly 225
    // and misses.
    const auto dx = int64_t(std::trunc(w.x - point.x)), dy = int64_t(std::trunc(w.y - point.y));
    return dx * dx + dy * dy < squared;
}

void MMousePickAndPlaceSupport::OnLButtonDown(UINT, POINT point)
{
    SupportStlItem* structure = Structure();
    // Reset before the structure test, so that a press with nothing to place leaves no earlier
    // drag for OnMove or OnLButtonUp to carry on.
    m_drag = DragNone;
    m_moved = false;
    if (!structure)
        return;
    {
        // The drag's one undo step keeps the structure as it is now.
        CorvanCore::UndoableActionScope step(kDragKind);
    }
    if (CWnd* owner = GetOwner())
        ::SetCapture(owner->m_hWnd);
    const int height = ClientHeight();
    m_halfHeight = height / 2.0;
    m_lastX = point.x;
    m_lastY = height - point.y;
    if (CentreWithin(point, kCentreGrabSquared)) {
        m_drag = DragMove;
    } else {
        m_drag = DragTurn;
        // The pivot is fixed for the whole drag. Measuring the box again on each move would let
        // its centre shift as the turned meshes change their extents, and the structure would
        // wander.
        m_centre = BoxOf(*structure).Centre();
        const MMPoint3d<double> c = Placing::ToWindow(Placing::ViewTransformation(*this),
                                                      {double(m_centre[0]), double(m_centre[1]), double(m_centre[2])});
        m_previousAngle = m_currentAngle = PointerAngle(point.x, height - point.y, c.x, height - c.y);
    }
    SetLeftDown(true);
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->SetInteracting(true);
}

void MMousePickAndPlaceSupport::OnMove(UINT flags, POINT point)
{
    SupportStlItem* structure = Structure();
    if (m_drag == DragNone || !structure)
        return;
    const int height = ClientHeight();
    m_halfHeight = height / 2.0;
    const int dx = point.x - m_lastX, dyUp = (height - point.y) - m_lastY;
    // Comes before m_moved is set, so a click without movement, whose release also passes through
    // here, posts no change notification.
    if (dx == 0 && dyUp == 0)
        return;
    m_moved = true;
    const MMTransformMatrix toWindow = Placing::ViewTransformation(*this);
    const MMPoint3d<double> X = AxisImage(toWindow, {1, 0, 0}), Y = AxisImage(toWindow, {0, 1, 0}),
                            Z = AxisImage(toWindow, {0, 0, 1});
    const bool shift = (flags & MK_SHIFT) != 0;
    if (m_drag == DragMove) {
        MMPoint3d<double> w;
        // dyUp counts upwards and the window's y downwards, hence the minus sign. The result is
        // the pointer's step in mesh units, from which the three end-on branches below drop the
        // component along the line of sight.
        toWindow.InverseTransform(w, MMPoint3d<double>(dx, -dyUp, 0), true);
        MMPoint3d<double> move(0, 0, 0);
        if (IsZero(Z)) {
            move = {w.x, w.y, 0};
            if (shift)
                KeepLarger(move.x, move.y);
        } else if (IsZero(Y)) {
            move = {w.x, 0, w.z};
            if (shift)
                KeepLarger(move.x, move.z);
        } else if (IsZero(X)) {
            move = {0, w.y, w.z};
            if (shift)
                KeepLarger(move.y, move.z);
        } else {
            // Oblique view: the step is laid in the XY plane by solving dx = a*X.x + b*Y.x and
            // -dyUp = a*X.y + b*Y.y for a and b in millimetres. A zero determinant means both
            // images lie on one line, so no unique answer exists and nothing moves.
            const double det = Truncated4(X.x * Y.y - Y.x * X.y);
            if (det != 0) {
                // With X = (2, 1), Y = (-2, 1), dx = 4 and dyUp = 0, det is 4, a = 1 and b = -1;
                // check: (2, 1) - (-2, 1) = (4, 0).
                double a = (dx * Y.y + dyUp * Y.x) / det, b = (-dyUp * X.x - dx * X.y) / det;
                if (shift)
                    KeepLarger(a, b);
                move = {kUnits * a, kUnits * b, 0};
            }
        }
        const std::array<int32_t, 3> step{int32_t(std::trunc(move.x)), int32_t(std::trunc(move.y)),
                                          int32_t(std::trunc(move.z))};
        if (step != std::array<int32_t, 3>{0, 0, 0})
            SupportGeneration::MoveStructureMeshes(*structure, step);
    } else {
        const MMPoint3d<double> c =
            Placing::ToWindow(toWindow, {double(m_centre[0]), double(m_centre[1]), double(m_centre[2])});
        m_currentAngle = PointerAngle(point.x, height - point.y, c.x, height - c.y);
        // Positive when the pointer angle falls: from 0.5 to 0.4 radians gives about 5.73 degrees.
        // The branches below set the final sign from the axis images.
        const double delta = (m_previousAngle - m_currentAngle) * kDegreesPerRadian;
        std::array<float, 3> turn{0, 0, 0};
        // The axis seen end-on is the one turned about; when none is, the turn goes about Z, with
        // the sign taken from Z's depth difference.
        if (IsZero(Z))
            turn[2] = float(-Sign(X.x) * delta);
        else if (IsZero(Y))
            turn[1] = float(Sign(X.x) * delta);
        else if (IsZero(X))
            turn[0] = float(-Sign(Y.x) * delta);
        else
            turn[2] = float(-Sign(Z.z) * delta);
        m_previousAngle = m_currentAngle;
        if (turn != std::array<float, 3>{0, 0, 0})
            SupportGeneration::RotateStructureMeshes(*structure, turn, m_centre);
    }
    m_lastX = point.x;
    m_lastY = height - point.y;
    const std::vector<CorvanCore::Part*> parts = Placing::SelectedParts(*this);
    if (!parts.empty())
        SupportGeneration::DropSupportRenderer(parts.front()->GetStl());
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestRedraw();
}

void MMousePickAndPlaceSupport::OnLButtonUp(UINT flags, POINT point)
{
    if (m_drag == DragNone)
        return;
    // Applies the stretch since the last move event while m_drag is still set; after the reset
    // below it would be ignored.
    OnMove(flags, point);
    ::ReleaseCapture();
    if (m_moved)
        CorvanCore::PostDocumentNotification(9, nullptr);
    if (CWnd* owner = GetOwner())
        owner->SetFocus();
    SetLeftDown(false);
    m_drag = DragNone;
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->SetInteracting(false);
}

void MMousePickAndPlaceSupport::UpdateCursor(UINT flags, const POINT* point)
{
    int shown = kCursor;
    if (point && (flags & MK_LBUTTON)) {
        shown = m_drag == DragMove ? kMoveCursor : m_drag == DragTurn ? kTurnCursor : kCursor;
    } else if (point) {
        const SupportStlItem* structure = Structure();
        if (!structure)
            return;
        if (CentreWithin(*point, kCentreGrabSquared)) {
            shown = kMoveCursor;
        } else {
            const SupportGeneration::StructureBox box = BoxOf(*structure);
            const MMTransformMatrix toWindow = Placing::ViewTransformation(*this);
            // The bits of k choose min or max for x, y and z: k = 5 is max x, min y, max z. The
            // first corner within reach ends the loop. Corners only affect the cursor; a press
            // anywhere outside the centre's reach starts a turn.
            for (int k = 0; k < 8 && shown == kCursor; ++k) {
                const MMPoint3d<double> corner = Placing::ToWindow(
                    toWindow, {double(k & 1 ? box.max[0] : box.min[0]), double(k & 2 ? box.max[1] : box.min[1]),
                               double(k & 4 ? box.max[2] : box.min[2])});
                const auto dx = int64_t(std::trunc(corner.x - point->x)), dy = int64_t(std::trunc(corner.y - point->y));
                if (dx * dx + dy * dy < kCornerGrabSquared)
                    shown = kTurnCursor;
            }
        }
    }
    m_cursor = shown;
    MMousePickAndPlace::UpdateCursor(flags, nullptr);
    if (shown != kCursor)
        ::SetCursor(::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(shown)));
}

void RegisterPickAndPlaceSupportMode(bool install)
{
    if (install)
        RegisterMouseMode(MMousePickAndPlaceSupport::kModeIndex,
                          [](CWnd* owner) -> std::unique_ptr<MMOUSE> { return std::make_unique<MMousePickAndPlaceSupport>(owner); });
    else
        RegisterMouseMode(MMousePickAndPlaceSupport::kModeIndex, {});
}

void SyncPickAndPlaceSupportMode()
{
    CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    if (!mouse || !PickAndPlaceOn())
        return;
    // Acts only where the two disagree, so repeated calls neither activate the mode twice nor pop
    // a different mode.
    const bool imported = SupportGeneration::FirstSelectedPartSupportType() == 16;
    const bool current = mouse->GetActiveModeIndex() == MMousePickAndPlaceSupport::kModeIndex;
    if (imported && !current)
        mouse->ActivateMode(MMousePickAndPlaceSupport::kModeIndex);
    else if (!imported && current)
        mouse->PopMode(true);
}
