/*
 * Drags the selected parts with the mouse: a press near a part's centre moves them, one near a
 * corner of a part's box turns them, and one elsewhere goes to the partner mode. The button-down
 * fixes the kind of grab and the starting position, each move converts the pointer's step since
 * the last one into a world translation or rotation and applies it at once, and the button-up
 * commits or tidies up. Placements saved before the first step let the release replay a move as
 * one operation. Pointer heights are kept measured upwards from the bottom of the client area,
 * while projected points are measured downwards.
 */
#include "ui/mouse/placing/PickAndPlace.h"

#include <cmath>
#include <memory>
#include <vector>

#include "common/MInternalUnits.h"
#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationTranslateParts.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "ui/mouse/handles/HandleSupport.h"
#include "ui/mouse/handles/InteractiveTranslators.h"
#include "ui/mouse/placing/PlacingSupport.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr int64_t kCentreGrabSquared = 225; // 15 pixels
constexpr int64_t kCornerGrabSquared = 625; // 25 pixels
constexpr int32_t kMoveActionKind = 35;
constexpr int32_t kTurnActionKind = 36;

double UnitsPerMm()
{
    return StdBase::MInternalUnits::Get();
}

// Offsets are cut to whole pixels and the limit itself is outside: (9, 12) gives 225 and misses a
// 15 pixel grab, (9, 11) gives 202 and hits. The 64-bit squares leave room for points projected
// far off the window.
bool Within(const MMPoint3d<double>& window, POINT p, int64_t squared)
{
    const auto dx = int64_t(std::trunc(window.x - p.x)), dy = int64_t(std::trunc(window.y - p.y));
    return dx * dx + dy * dy < squared;
}

// The corners of the part's mesh box carried by its placement: the box turns with the part.
std::vector<MMPoint3d<double>> OrientedCorners(CorvanCore::Part* part)
{
    // A part without triangles has no corners and so offers no place to grab it for turning.
    MStlBase* mesh = part->GetStl();
    if (!mesh || mesh->CountTriangles() == 0)
        return {};
    const double x[2] = {mesh->GetBoundingBoxMinX(), mesh->GetBoundingBoxMaxX()};
    const double y[2] = {mesh->GetBoundingBoxMinY(), mesh->GetBoundingBoxMaxY()};
    const double z[2] = {mesh->GetBoundingBoxMinZ(), mesh->GetBoundingBoxMaxZ()};
    const MMTransformMatrix& placement = part->GetTransformation();
    std::vector<MMPoint3d<double>> corners;
    // The bits of k choose minimum or maximum per axis: k = 5 is binary 101 and takes maximum x,
    // minimum y and maximum z.
    for (int k = 0; k < 8; ++k) {
        MMPoint3d<double> world;
        placement.Transform(world, MMPoint3d<double>(x[k & 1], y[(k >> 1) & 1], z[k >> 2]), false);
        corners.push_back(world);
    }
    return corners;
}

// A window image per millimetre of a world axis, kept to the precision of the internal unit.
MMPoint3d<double> AxisImage(const MMTransformMatrix& toWindow, const MMPoint3d<double>& axis, double u)
{
    // Subtracting the image of the origin removes the view's shift and leaves only the axis
    // direction. Cutting to steps of 1/u turns rounding noise into an exact 0, on which the end-on
    // test depends: with u = 1000, a component of 0.0004 becomes 0.
    const MMPoint3d<double> d = Placing::ToWindow(toWindow, axis * u) - Placing::ToWindow(toWindow, {0, 0, 0});
    return {std::trunc(d.x * u) / u, std::trunc(d.y * u) / u, std::trunc(d.z * u) / u};
}

bool SeenEndOn(const MMPoint3d<double>& image)
{
    return image.x == 0.0 && image.y == 0.0;
}

// The larger of the two components (the second on a tie); the other one dropped.
void KeepLarger(double& first, double& second)
{
    if (std::fabs(first) > std::fabs(second))
        second = 0;
    else
        first = 0;
}

} // namespace

MMousePickAndPlace::MMousePickAndPlace(CWnd* owner) : MMOUSE(owner, kCursor)
{
    m_moveCursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kMoveCursor));
    m_turnCursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kTurnCursor));
}

MMousePickAndPlace::~MMousePickAndPlace() = default;

void MMousePickAndPlace::ResetState()
{
    m_live = true;
    m_savedPlacements.clear();
    m_followers.reset();
}

// Made at the first step of a drag and dropped at its end, so each drag works with the data set
// the view has then.
HandleSupport::MovedPartFollowers& MMousePickAndPlace::Followers()
{
    if (!m_followers) {
        CorvanCore::DataSetView* view = GetOwnerView();
        m_followers = std::make_unique<HandleSupport::MovedPartFollowers>(view ? view->GetDataSet() : nullptr);
    }
    return *m_followers;
}

int MMousePickAndPlace::ClientHeight() const
{
    RECT client{};
    if (CWnd* owner = GetOwner())
        ::GetClientRect(owner->m_hWnd, &client);
    return client.bottom - client.top;
}

int MMousePickAndPlace::FlippedY(int y) const
{
    // Amounts to the client height minus y: at height 600 m_halfHeight is 300, and y = 100 gives
    // -100 + 600 = 500. m_halfHeight has to be current before this is called.
    return -y - int(std::trunc(m_halfHeight * -2));
}

MMOUSE* MMousePickAndPlace::Partner() const
{
    return Placing::SelectionPartner(*this, m_partner);
}

// The angle in radians, counter-clockwise from the rightward direction, from 0 up to but not
// including a full turn. The arc cosine covers only the upper half, so lower points are mirrored:
// straight up gives pi/2, straight down 2 pi - pi/2. A pointer right on the centre takes the level
// branch and gets pi, which avoids dividing by zero.
double MMousePickAndPlace::PointerAngle(double x, double yUp, double cx, double cyUp)
{
    const double dx = x - cx, dy = yUp - cyUp;
    if (dy == 0)
        return dx <= 0 ? kPi : 0.0;
    const double a = std::acos(dx / std::hypot(dx, dy));
    return dy > 0 ? a : kTwoPi - a;
}

MMousePickAndPlace::Grab MMousePickAndPlace::GrabAt(POINT p) const
{
    const std::vector<CorvanCore::Part*> parts = Placing::SelectedParts(*this);
    const MMTransformMatrix toWindow = Placing::ViewTransformation(*this);
    // All centres are tried before any corner, so where the two areas overlap, as on small parts,
    // moving wins over turning.
    for (CorvanCore::Part* part : parts) {
        const MMPoint3d<int32_t> c = HandleSupport::Centre(HandleSupport::PartBox(part));
        if (Within(Placing::ToWindow(toWindow, MMPoint3d<double>(c.x, c.y, c.z)), p, kCentreGrabSquared))
            return GrabMove;
    }
    for (CorvanCore::Part* part : parts)
        for (const MMPoint3d<double>& corner : OrientedCorners(part))
            if (Within(Placing::ToWindow(toWindow, corner), p, kCornerGrabSquared))
                return GrabTurn;
    return GrabNothing;
}

void MMousePickAndPlace::OnLButtonDown(UINT, POINT point)
{
    // Capture keeps the moves and the release coming when the pointer leaves the window.
    if (CWnd* owner = GetOwner())
        ::SetCapture(owner->m_hWnd);
    m_totalMove = m_totalTurn = MMPoint3d<double>(0, 0, 0);
    m_halfHeight = ClientHeight() / 2.0;
    m_lastX = point.x;
    m_lastY = FlippedY(point.y);
    m_moved = m_forwarding = m_declined = false;
    m_grab = GrabAt(point);
    if (m_grab == GrabTurn) {
        // The pivot is fixed for the whole drag; taken anew at each step it would wander, since
        // the box around the parts changes as they turn.
        m_pivot = HandleSupport::Centre(HandleSupport::UnionBox(Placing::SelectedParts(*this)));
        const MMPoint3d<double> c =
            Placing::ToWindow(Placing::ViewTransformation(*this), MMPoint3d<double>(m_pivot.x, m_pivot.y, m_pivot.z));
        const double height = 2 * m_halfHeight;
        // Both angles start at the press, so the first step turns only by what the pointer has
        // moved since. The projected centre is measured from the top and is converted to match the
        // flipped pointer.
        m_previousAngle = m_currentAngle = PointerAngle(point.x, FlippedY(point.y), c.x, height - c.y);
    }
}

void MMousePickAndPlace::SavePlacements()
{
    m_savedPlacements.clear();
    // Only parts that carry supports are recorded. With none among the selection the map stays
    // empty, and CommitMove then leaves the live steps as the result.
    for (CorvanCore::Part* part : Placing::SelectedParts(*this))
        if (Placing::CarriesSupport(part))
            m_savedPlacements[part] = part->GetTransformation();
}

void MMousePickAndPlace::OnMove(UINT flags, POINT point)
{
    MMOUSE* partner = Partner();
    if (m_declined)
        return;
    if (m_forwarding) {
        if (partner)
            partner->OnMove(flags, point);
        return;
    }
    m_halfHeight = ClientHeight() / 2.0;
    const int dx = point.x - m_lastX, dyUp = FlippedY(point.y) - m_lastY;
    // Leaving before m_moved is set keeps a press and release on one spot a click, even though the
    // release also passes through here.
    if (dx == 0 && dyUp == 0)
        return;
    // Nothing was grabbed and the pointer has moved, so the partner gets its press now and the
    // later moves after it. Setting both flags tells the release to send only a button-up.
    if (m_grab == GrabNothing) {
        if (partner)
            partner->OnLButtonDown(flags, point);
        m_moved = m_forwarding = true;
        return;
    }
    // Has to come before the first step, while the parts still stand where the drag began.
    if (!m_moved)
        SavePlacements();
    m_moved = true;

    const double u = UnitsPerMm();
    const MMTransformMatrix toWindow = Placing::ViewTransformation(*this);
    const MMPoint3d<double> X = AxisImage(toWindow, {1, 0, 0}, u), Y = AxisImage(toWindow, {0, 1, 0}, u),
                            Z = AxisImage(toWindow, {0, 0, 1}, u);
    // Back to window direction, where y grows downwards, to match the projected axes.
    const double dy = -dyUp;
    if (m_grab == GrabMove) {
        MMPoint3d<double> w;
        toWindow.InverseTransform(w, MMPoint3d<double>(dx, dy, 0), true);
        MMPoint3d<double> move(0, 0, 0);
        const bool shift = (flags & MK_SHIFT) != 0;
        // An axis seen end on cannot be followed with the pointer, so the parts move in the plane
        // of the other two. Shift keeps only the larger component: (5, -3) becomes (5, 0).
        if (SeenEndOn(Z)) {
            move = {w.x, w.y, 0};
            if (shift)
                KeepLarger(move.x, move.y);
        } else if (SeenEndOn(Y)) {
            move = {w.x, 0, w.z};
            if (shift)
                KeepLarger(move.x, move.z);
        } else if (SeenEndOn(X)) {
            move = {0, w.y, w.z};
            if (shift)
                KeepLarger(move.y, move.z);
        } else {
            // In an oblique view the parts slide parallel to the XY plane: the step is solved as a
            // times the image of X plus b times that of Y, in millimetres, then scaled to internal
            // units. With X = (2, 0), Y = (1, -1) and a step of (5, -1), det is -2, a is 2 and b
            // is 1. A det of 0 means the plane is seen edge on, and nothing moves.
            const double det = std::trunc((X.x * Y.y - Y.x * X.y) * u) / u;
            if (det != 0) {
                const double a = (dx * Y.y - dy * Y.x) / det, b = (dy * X.x - dx * X.y) / det;
                move = {u * a, u * b, 0};
                if (shift)
                    KeepLarger(move.x, move.y);
            }
        }
        if (move != MMPoint3d<double>(0, 0, 0))
            MoveStep(move);
    } else {
        const MMPoint3d<double> c = Placing::ToWindow(toWindow, MMPoint3d<double>(m_pivot.x, m_pivot.y, m_pivot.z));
        m_currentAngle = PointerAngle(point.x, FlippedY(point.y), c.x, 2 * m_halfHeight - c.y);
        // Positive for a clockwise pointer, in degrees. Passing the rightward direction from 359
        // to 1 gives 358 instead of -2, which brings the part to the same orientation.
        const double delta = (m_previousAngle - m_currentAngle) * kDegreesPerRadian;
        const double sX = X.x >= 0 ? 1.0 : -1.0, sZ = Z.z >= 0 ? 1.0 : -1.0;
        MMPoint3d<double> turn(0, 0, 0);
        // With X pointing right, a pointer going from 20 to 30 degrees gives a delta of -10 and a
        // turn of +10 about Z. Only views along Y or X tilt the parts; the oblique case stays with
        // Z.
        if (SeenEndOn(Z))
            turn.z = -sX * delta;
        else if (SeenEndOn(Y))
            turn.y = sX * delta;
        else if (SeenEndOn(X))
            // Seen from the tip of X a counter-clockwise pointer is a positive turn about X.
            turn.x = X.z >= 0 ? -delta : delta;
        else
            turn.z = -sZ * delta;
        m_previousAngle = m_currentAngle;
        if (turn != MMPoint3d<double>(0, 0, 0))
            TurnStep(turn);
    }
    m_lastX = point.x;
    m_lastY = FlippedY(point.y);
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestRedraw();
}

void MMousePickAndPlace::MoveStep(const MMPoint3d<double>& move)
{
    m_totalMove += move;
    const std::vector<CorvanCore::Part*> parts = Placing::SelectedParts(*this);
    if (parts.empty())
        return;
    if (m_live) {
        // One scope per step holds the changes of all the parts and of what follows them.
        CorvanCore::UndoableActionScope scope(kMoveActionKind);
        for (CorvanCore::Part* part : parts) {
            const MMTransformMatrix before = part->GetTransformation();
            // Each step is cut to whole internal units, so the parts can fall behind m_totalMove:
            // three steps of 0.6 move nothing while the total reaches 1.8.
            part->Translate(int32_t(std::trunc(move.x)), int32_t(std::trunc(move.y)), int32_t(std::trunc(move.z)));
            Followers().PartMoved(part, before, part->GetTransformation());
        }
    }
    CorvanCore::RedrawAllViews();
}

void MMousePickAndPlace::TurnStep(const MMPoint3d<double>& turn)
{
    m_totalTurn += turn;
    const std::vector<CorvanCore::Part*> parts = Placing::SelectedParts(*this);
    if (parts.empty())
        return;
    // A turn about X or Y tilts the parts, which supports may rule out. A refusal ends the whole
    // drag: m_declined makes OnMove ignore the rest, and the release then only tidies up.
    if ((turn.x != 0 || turn.y != 0) && !Placing::MayTiltSupportedParts(parts)) {
        SetLeftDown(false);
        m_grab = GrabNothing;
        m_moved = false;
        m_declined = true;
        return;
    }
    if (m_live) {
        CorvanCore::UndoableActionScope scope(kTurnActionKind);
        for (CorvanCore::Part* part : parts) {
            // A copy, because the part's own placement changes with the rotation and the followers
            // need both states.
            const MMTransformMatrix before = part->GetTransformation();
            part->RotateAroundPoint(turn.x, turn.y, turn.z, m_pivot.x, m_pivot.y, m_pivot.z);
            Followers().PartMoved(part, before, part->GetTransformation());
        }
    }
    CorvanCore::RedrawAllViews();
}

void MMousePickAndPlace::CommitMove()
{
    // Only a drag with a net change in height, on parts with saved placements, is replayed as an
    // operation; otherwise the live steps stand.
    if (m_totalMove.z == 0 || m_savedPlacements.empty())
        return;
    // The parts stand where the live steps put them; committing that offset (rather than
    // the sum of the untruncated steps) keeps the result where the user saw it.
    const auto& [first, saved] = *m_savedPlacements.begin();
    const MMPoint3d<int32_t> offset =
        m_live ? TranslationOffset(saved, first->GetTransformation())
               : MMPoint3d<int32_t>(int32_t(std::trunc(m_totalMove.x)), int32_t(std::trunc(m_totalMove.y)),
                                    int32_t(std::trunc(m_totalMove.z)));
    std::vector<CorvanCore::Part*> parts;
    // The parts go back to their starting placements first because the operation applies the
    // offset itself: after a live move of 500 they would otherwise end up 1000 away.
    for (const auto& [part, placement] : m_savedPlacements) {
        part->SetTransformation(placement);
        parts.push_back(part);
    }
    OperationManager* manager = ::GetGlobalOperationManager();
    if (!manager)
        return;
    const int32_t values[3] = {offset.x, offset.y, offset.z};
    std::unique_ptr<CorvanCore::IOperation> operation = std::make_unique<CorvanCore::OperationTranslateParts>(parts, values);
    manager->Execute(operation);
}

void MMousePickAndPlace::OnLButtonUp(UINT flags, POINT point)
{
    // Takes in the last stretch up to the release point. This can still start forwarding or
    // decline the drag, so the flags are read only afterwards.
    OnMove(flags, point);
    ::ReleaseCapture();
    if (m_declined) {
        m_declined = false;
        m_savedPlacements.clear();
        m_followers.reset();
        return;
    }
    MMOUSE* partner = Partner();
    // A forwarded drag has already given the partner its press and lacks only the release; without
    // movement the partner gets the whole click.
    if (m_moved) {
        if (m_forwarding && partner)
            partner->OnLButtonUp(flags, point);
    } else if (partner) {
        partner->OnLButtonDown(flags, point);
        partner->OnLButtonUp(flags, point);
    }
    if (m_moved && !m_forwarding) {
        // A turn needs no commit, as its live steps are the final result.
        if (m_grab == GrabMove)
            CommitMove();
        CorvanCore::PostDocumentNotification(9, nullptr);
    }
    // The keys are plain part pointers, which must not be kept past the drag.
    m_savedPlacements.clear();
    // The followers' items may go once the drag is over; the next drag takes its own.
    m_followers.reset();
    if (CWnd* owner = GetOwner())
        ::SetFocus(owner->m_hWnd);
    SetLeftDown(false);
    m_grab = GrabNothing;
    m_moved = m_forwarding = false;
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestRedraw();
}

void MMousePickAndPlace::UpdateCursor(UINT flags, const POINT* point)
{
    int shown = kCursor;
    if (point) {
        // While the button is held the cursor follows the grab made at the press, so it does not
        // change when the pointer drifts off the centre or corner.
        Grab grab = (flags & MK_LBUTTON) ? m_grab : GrabAt(*point);
        shown = grab == GrabMove ? kMoveCursor : grab == GrabTurn ? kTurnCursor : kCursor;
    }
    m_shownCursor = shown;
    if (shown == kMoveCursor && m_moveCursor)
        ::SetCursor(m_moveCursor);
    else if (shown == kTurnCursor && m_turnCursor)
        ::SetCursor(m_turnCursor);
    else
        MMOUSE::UpdateCursor(flags, point);
}

void MMousePickAndPlace::OnSuspend(MMOUSE* next)
{
    // A camera mode taking over in the middle of a drag ends it as if the button were released at
    // the pointer, so the move is committed and the capture given up. The pointer position comes
    // in screen coordinates and has to be converted first.
    if (next && IsCameraModeIndex(next->GetModeIndex()) && IsLeftDown()) {
        POINT at{};
        ::GetCursorPos(&at);
        if (CWnd* owner = GetOwner())
            ::ScreenToClient(owner->m_hWnd, &at);
        OnLButtonUp(0, at);
    }
    MMOUSE::OnSuspend(next);
}

void MMousePickAndPlace::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    if (m_forwarding)
        if (MMOUSE* partner = Partner())
            partner->DrawOverlay(context);
}
