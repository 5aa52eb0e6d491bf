/*
 * Turns a cursor position into a horizontal direction about the sweep's origin and draws that
 * direction as a circle with an arrow. A mouse event goes through PickAt to PickDirection, which
 * casts the pixel's ray back into part coordinates and stores the angle in the one shared sweep
 * state; the frame then gets the values and the views redraw. Drawing works from a cached set of
 * screen points, so code that changes the angle, origin or placement has to raise the stale flag,
 * or the old picture stays until the view moves.
 */
#include "tooling/design/modes/ToolingAngleMode.h"

#include <algorithm>
#include <cmath>

#include "document/DocumentHooks.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/render/Drawers.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/tooling/ToolingPageHelpers.h"

namespace ToolingDesign {

namespace {

constexpr double kDegrees = M_PI / 180.0;
// The four points about the origin whose screen box is the circle's.
constexpr double kCircleConstant = 0.5522847498308;
constexpr double kCos30 = 0.8660254, kSin30 = 0.5;

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3.
LONG RoundAway(double v) { return LONG(std::lround(v)); }

// Two steps, part to world and world to window. The false flag treats p as a position, so
// translation counts; PickDirection passes true where it converts a pure direction.
MMPoint3d<double> PartToScreen(const SweepState& sweep, const MMTransformMatrix& view, const MMPoint3d<double>& p)
{
    MMPoint3d<double> world, screen;
    sweep.partToWorld.Transform(world, p, false);
    view.Transform(screen, world, false);
    return screen;
}

POINT ScreenPoint(const SweepState& sweep, const MMTransformMatrix& view, const MMPoint3d<double>& p)
{
    const MMPoint3d<double> s = PartToScreen(sweep, view, p);
    return {RoundAway(s.x), RoundAway(s.y)};
}

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

} // namespace

// One state for the whole program, made at the first call. Each angle mode and ToolingPlaneModes
// work on this same object, so a change made through one is seen by the others.
SweepState& Sweep()
{
    static SweepState state;
    return state;
}

bool PickDirection(SweepState& sweep, const MMTransformMatrix& view, POINT cursor)
{
    // The ray through the pixel and the depth direction, in world and then part terms.
    MMPoint3d<double> worldStart, worldDepth, start, depth;
    // A matrix that cannot be inverted ends the pick before the sweep is touched. The pixel is
    // converted as a position and the depth axis as a direction, first to world and then to part
    // terms.
    if (!view.InverseTransform(worldStart, MMPoint3d<double>(cursor.x, cursor.y, 0), false) ||
        !view.InverseTransform(worldDepth, MMPoint3d<double>(0, 0, 1), true) ||
        !sweep.partToWorld.InverseTransform(start, worldStart, false) ||
        !sweep.partToWorld.InverseTransform(depth, worldDepth, true))
        return false;
    // The negated test also refuses a NaN length. The second test refuses a ray that runs almost
    // level, since it would not meet the horizontal plane and the division by depth.z below would
    // blow up.
    const double length = std::sqrt(depth.x * depth.x + depth.y * depth.y + depth.z * depth.z);
    if (!(length > 0) || std::fabs(depth.z / length) < 2.220446e-16)
        return false;
    // Solves start.z + t * depth.z = origin.z. With origin.z 10, start.z 110 and depth.z -2, t is
    // 50; a start.x of 5, depth.x of 0.1 and origin.x of 4 then give x = 5 + 5 - 4 = 6.
    const double t = (sweep.origin.z - start.z) / depth.z;
    const double x = start.x + t * depth.x - sweep.origin.x;
    const double y = start.y + t * depth.y - sweep.origin.y;
    // A hit exactly on the origin has no direction, so it is refused like a value that is not
    // finite.
    if (!std::isfinite(x) || !std::isfinite(y) || (x == 0 && y == 0) || !sweep.angle.SetDirection(x, y))
        return false;
    sweep.geometryStale = true;
    return true;
}

void SnapAngle(MToolingAngle& angle)
{
    angle.angle = 15.0 * std::trunc((angle.angle + 30.0) / 15.0);
    // The direction is derived again from the new angle, because the arrow is drawn from dirX and
    // dirY while the frame receives all three values.
    angle.dirX = std::cos(angle.angle * kDegrees);
    angle.dirY = std::sin(angle.angle * kDegrees);
}

AngleIndicator ComputeIndicator(const SweepState& sweep, const MMTransformMatrix& view, double width, double height)
{
    AngleIndicator out;
    // The radius is a tenth of the shorter side in scene units: an extent of 200 by 150 gives 15.
    // Since it follows the extent, the circle keeps about the same size on screen when the view
    // zooms.
    const double s = 0.1 * double(std::min(RoundAway(width), RoundAway(height)));
    const MMPoint3d<double>& o = sweep.origin;
    const double k = kCircleConstant * s;
    const MMPoint3d<double> corners[4] = {
        {o.x - s, o.y + k, o.z}, {o.x + s, o.y + k, o.z}, {o.x + s, o.y - k, o.z}, {o.x - s, o.y - k, o.z}};
    // The first corner seeds all four limits; starting from the zeros would pull the box towards
    // the window's corner. Taking minimum and maximum keeps the box ordered even when the view
    // flips or turns the axes.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const MMPoint3d<double> p = PartToScreen(sweep, view, corners[i]);
        minX = i ? std::min(minX, p.x) : p.x;
        maxX = i ? std::max(maxX, p.x) : p.x;
        minY = i ? std::min(minY, p.y) : p.y;
        maxY = i ? std::max(maxY, p.y) : p.y;
    }
    out.box = {LONG(minX), LONG(minY), LONG(maxX), LONG(maxY)};

    const double dx = sweep.angle.dirX, dy = sweep.angle.dirY;
    const MMPoint3d<double> tip(o.x + s * dx, o.y + s * dy, o.z);
    out.origin = ScreenPoint(sweep, view, o);
    out.tip = ScreenPoint(sweep, view, tip);
    // The head strokes leave the tip backwards, turned 30 degrees either way.
    const double head = s / 3.0;
    // Turns the reversed direction by plus and minus 30 degrees. For direction (0, 1) and s = 15
    // the strokes are 5 long: the first ends 2.5 to the right of the tip and 4.33 below it, the
    // second 2.5 to the left at the same height, in part terms.
    for (int side = 0; side < 2; ++side) {
        const double sine = side ? -kSin30 : kSin30;
        const double hx = -dx * kCos30 + dy * sine, hy = -dy * kCos30 - dx * sine;
        out.heads[side] = ScreenPoint(sweep, view, {tip.x + head * hx, tip.y + head * hy, o.z});
    }
    return out;
}

// Width, height and view are ignored while the flag is clear, so a caller whose view has changed
// must set the flag first, as DrawDirectionIndicator does.
void UpdateIndicatorGeometry(SweepState& sweep, const MMTransformMatrix& view, double width, double height)
{
    if (!sweep.geometryStale)
        return;
    sweep.indicator = ComputeIndicator(sweep, view, width, height);
    sweep.geometryStale = false;
}

MMouseToolingAngle::MMouseToolingAngle(CWnd* owner) : MMOUSE(owner, kCursor) {}

void MMouseToolingAngle::OnActivate(bool active)
{
    // The message is posted, not sent, so the owner handles it from its queue after this call has
    // returned.
    MMOUSE::OnActivate(active);
    if (!active)
        if (CWnd* owner = GetOwner(); owner && owner->m_hWnd)
            owner->PostMessage(kDirectionChanged, 0, 0);
}

bool MMouseToolingAngle::PickAt(POINT point)
{
    CorvanCore::DataSetView* view = GetOwnerView();
    return view && view->GetDataSet() && PickDirection(Sweep(), view->GetViewTransformation(), point);
}

void MMouseToolingAngle::OnLButtonDown(UINT, POINT point)
{
    // A failed pick starts no sweep. Shift is not looked at here, so snapping begins with the
    // first move.
    if (!PickAt(point))
        return;
    if (CMainFrame* frame = Frame())
        ToolingPages::StartPlaneSweep(*frame);
    DocumentHooks::GetCommandHost().RedrawAllViews();
}

void MMouseToolingAngle::TakeMove(UINT flags, POINT point)
{
    if (!PickAt(point))
        return;
    // Snapping edits the shared angle in place before the values are handed over, so the frame and
    // the indicator get the same direction.
    MToolingAngle& angle = Sweep().angle;
    if (flags & MK_SHIFT)
        SnapAngle(angle);
    if (CMainFrame* frame = Frame())
        ToolingPages::SetSweepValues(*frame, {angle.dirX, angle.dirY, angle.angle}, false);
    DocumentHooks::GetCommandHost().RedrawAllViews();
}

void MMouseToolingAngle::OnMove(UINT flags, POINT point) { TakeMove(flags, point); }

void MMouseToolingAngle::OnLButtonUp(UINT flags, POINT point)
{
    TakeMove(flags, point);
    // Sent even when the last pick failed, because the direction of an earlier move still stands.
    // SendMessage returns only after the main window has handled it, so the redraw below comes
    // after that.
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
        main->SendMessage(kDirectionChanged, 0, 0);
    DocumentHooks::GetCommandHost().RedrawAllViews();
}

void DrawDirectionIndicator(CorvanCore::IRenderingContext* context, SweepState& sweep)
{
    const CorvanCore::ViewPoint* viewPoint = context ? context->GetViewPoint() : nullptr;
    if (!viewPoint)
        return;
    MMTransformMatrix view;
    viewPoint->GetViewMatrix(view);
    // The scene's extent the view shows (x and y of its window), not its pixels.
    double window[6] = {0, 0, 0, 0, 0, 0};
    viewPoint->GetViewWindow(window);
    // The matrix fills the front of the array and the last two places hold the extent, so one
    // comparison notices a turn, a pan or a zoom. The key lives in the sweep, not in a view: two
    // views drawn in turn each cause a new computation.
    std::array<double, 18> seen{};
    view.GetMatrix(seen.data());
    seen[16] = std::fabs(window[1] - window[0]);
    seen[17] = std::fabs(window[3] - window[2]);
    // Drawn on every frame while its window shows: a turned or zoomed view must not keep the
    // pixels of the last one.
    if (seen != sweep.drawnFor) {
        sweep.geometryStale = true;
        sweep.drawnFor = seen;
    }
    UpdateIndicatorGeometry(sweep, view, seen[16], seen[17]);
    std::unique_ptr<CorvanCore::IDrawer> drawer = CorvanCore::CreateContextDrawer(context);
    if (!drawer)
        return;
    const AngleIndicator& at = sweep.indicator;
    const RECT& box = at.box;
    // Integer halves: a box from 10 to 31 has its centre at 20 and a radius of 10.
    const int32_t cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    drawer->SetColor(white, 1);
    drawer->DrawEllipse(cx, cy, (box.right - box.left) / 2, (box.bottom - box.top) / 2);
    drawer->LineXY(cx, box.top, cx, box.bottom);
    drawer->LineXY(box.left, cy, box.right, cy);
    drawer->SetColor(black, 1);
    drawer->LineXY(at.origin.x, at.origin.y, at.tip.x, at.tip.y);
    for (const POINT& head : at.heads)
        drawer->LineXY(at.tip.x, at.tip.y, head.x, head.y);
    drawer->End();
}

bool ProjectionAngleWindowShown()
{
    CMainFrame* frame = Frame();
    CWnd* window = frame ? frame->GetToolWindow(FrameToolWindow::PartingPlanesProjectionAngle) : nullptr;
    return window && window->m_hWnd && window->IsWindowVisible();
}

void MMouseToolingAngle::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    CorvanCore::DataSetView* view = GetOwnerView();
    if (!view || !view->GetDataSet() || ProjectionAngleWindowShown())
        return;
    DrawDirectionIndicator(context, Sweep());
}

} // namespace ToolingDesign
