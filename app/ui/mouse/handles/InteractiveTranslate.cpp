/*
 * Draws three arrows and three squares at a reference point and turns a drag on one of them into
 * an integer offset for the transformer. ComputeHandles projects the arrows into whole pixels in
 * m_screen, and hit testing, dragging and drawing work from those four points. A press records the
 * pointer position and the snap step; each move then solves the pointer's shift against the
 * arrows' screen vectors, and ApplyTranslation hands over the total offset since the press.
 * m_dragged is zero while nothing is held and is cleared when an offset is refused. In planar mode
 * only X and Y can be moved.
 */
#include "ui/mouse/handles/InteractiveTranslate.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "kernel/geometry/VectorMath.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/win/window/Prompter.h"
#include "ui/mouse/MouseMode.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/ToolDialogServices.h"
#include "ui/mouse/handles/HandleSupport.h"

namespace InteractiveTranslation {

namespace {
// Compared with squared pixel lengths in the drag functions. Handle points are whole pixels, so
// this amounts to a test for zero: the next possible squared length is 1.
constexpr double kShortArrow2 = 3.140185e-15;
// Limit for the determinant in PlaneDragOffset. With whole-pixel vectors it catches a determinant
// of exactly zero, meaning parallel arrows.
constexpr double kSingular = 2.220446e-16;
constexpr double kHitPixels = 4.0;
constexpr double kPi = 3.141592653589793;
constexpr double kShortOnScreen = 3.140185e-16;
constexpr uint32_t kPlanarRefusalText = 1606;

// Cuts toward zero, so 0.5 of 15 gives 7 and -0.5 gives -7. The clamp has to come before the cast,
// because converting a double outside the int32_t range is undefined.
int32_t Share(double share, double length)
{
    const double t = std::trunc(share * length);
    return int32_t(std::clamp(t, -2147483648.0, 2147483647.0));
}

// Integer halves: 3 and 6 give 4. HitTest and Draw both use it, so the area that reacts matches
// the square on screen.
POINT Mid(POINT a, POINT b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// Cross product of ab and ap: its sign tells the side of the line on which p lies, and zero means
// on it. For a = (0, 0), b = (4, 0) and p = (1, 2) it is 8. The casts widen before the
// multiplication, since a product of two 32-bit differences may not fit in 32 bits.
int64_t Side(POINT a, POINT b, POINT p)
{
    return int64_t(b.x - a.x) * (p.y - a.y) - int64_t(b.y - a.y) * (p.x - a.x);
}

// Inside or on the triangle, whichever way it winds.
bool InTriangle(POINT a, POINT b, POINT c, POINT p)
{
    const int64_t s1 = Side(a, b, p), s2 = Side(b, c, p), s3 = Side(c, a, p);
    return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
}

MMPoint2d<double> Between(POINT from, POINT to)
{
    return {double(to.x - from.x), double(to.y - from.y)};
}

// Each arrow's screen direction as an angle from screen up, clockwise; false when an arrow
// is too short on screen to have one.
bool ScreenAxisAngles(const POINT screen[4], double angles[3])
{
    for (int i = 0; i < 3; ++i) {
        MMPoint2d<double> d = Between(screen[0], screen[i + 1]);
        const double length = std::hypot(d.x, d.y);
        if (length < kShortOnScreen)
            return false;
        // Screen y grows downward, hence the minus sign that makes up the zero angle. An arrow
        // pointing right gives pi / 2; one pointing left gives the same acos and is turned into 3
        // pi / 2 below. The clamp keeps rounding from pushing the argument out of the range of
        // acos.
        angles[i] = std::acos(std::clamp(-d.y / length, -1.0, 1.0));
        if (d.x < 0)
            angles[i] = 2 * kPi - angles[i];
    }
    return true;
}

// The smaller angle between two directions across the wrap: 350 and 10 degrees differ by 340,
// which becomes 20.
double Apart(double a, double b)
{
    const double d = std::fabs(a - b);
    return d > kPi ? 2 * kPi - d : d;
}

// The arrow lying between the other two (both less than a right angle away), the closest
// such; -1 for none.
int FindMiddleAxis(const double angles[3])
{
    int middle = -1;
    double best = 0.0;
    for (int i = 0; i < 3; ++i) {
        // Distances to the other two arrows. For angles of 0, 60 and 30 degrees the sums are 90,
        // 90 and 60, so the third arrow is the middle one.
        const double a = Apart(angles[i], angles[(i + 1) % 3]), b = Apart(angles[i], angles[(i + 2) % 3]);
        if (a < kPi / 2 && b < kPi / 2 && (middle < 0 || a + b < best)) {
            middle = i;
            best = a + b;
        }
    }
    return middle;
}

// fmod keeps the sign of its argument, so a negative remainder needs a full turn added: -90
// degrees becomes 270.
double Turn(double angle)
{
    angle = std::fmod(angle, 2 * kPi);
    return angle < 0 ? angle + 2 * kPi : angle;
}

// A square handle with the two arrows that span it; a and b index the four screen points, where 0
// is the origin and 1 to 3 are the ends of X, Y and Z.
struct SquareSides {
    int32_t handle;
    int a, b;
};
// The entries must follow the numeric order of the handles, because SidesOf indexes the table by
// the distance from SquareXY.
constexpr SquareSides kSquares[] = {{SquareXY, 1, 2}, {SquareXZ, 1, 3}, {SquareYZ, 2, 3}};

// There is no bounds check: the handle has to be one of the three squares.
const SquareSides& SidesOf(int32_t handle)
{
    return kSquares[handle - SquareXY];
}

// A filled head at the tip, 1/32 of the viewport long and 4 pixels wide either side;
// shorter arrows get a head of their own length, narrowed alike.
void DrawArrowHead(HDC dc, POINT tip, POINT origin, double height, COLORREF colour)
{
    const MMPoint2d<double> d = Between(origin, tip);
    const double length = std::hypot(d.x, d.y);
    double halfWidth = 4.0;
    // An arrow shorter than the head scales the head down: with height 20 and length 10 the half
    // width drops from 4 to 2 and the head covers the whole arrow.
    if (length < height) {
        if (length < kShortArrow2)
            return;
        halfWidth = 4.0 * length / height;
        height = length;
    }
    const MMPoint2d<double> u(d.x / length, d.y / length);
    const MMPoint2d<double> base(tip.x - height * u.x, tip.y - height * u.y);
    // The vector (1, -u.x / u.y) is perpendicular to u, as their dot product is u.x - u.x. A
    // horizontal arrow has u.y = 0 and needs its own case to avoid the division.
    MMPoint2d<double> across = u.y == 0 ? MMPoint2d<double>(0, 1) : MMPoint2d<double>(1, -u.x / u.y);
    const double n = std::hypot(across.x, across.y);
    across = MMPoint2d<double>(across.x / n, across.y / n);
    const POINT corners[3] = {tip,
                              {LONG(base.x + halfWidth * across.x), LONG(base.y + halfWidth * across.y)},
                              {LONG(base.x - halfWidth * across.x), LONG(base.y - halfWidth * across.y)}};
    HBRUSH brush = ::CreateSolidBrush(colour);
    // The previous brush is kept so that it can be selected again before the new one is deleted;
    // GDI does not delete an object that is still selected into a device context.
    HGDIOBJ previous = ::SelectObject(dc, brush);
    ::Polygon(dc, corners, 3);
    ::SelectObject(dc, previous);
    ::DeleteObject(brush);
}

} // namespace

// Fills order from back to front: Draw paints the squares in this sequence and HitTest searches it
// from the end, so the square painted last is also the one hit first. The initial sequence stands
// when an arrow has no direction on screen or none lies between the others.
void OrderPlaneHandles(const POINT screen[4], int32_t order[3])
{
    order[0] = SquareYZ;
    order[1] = SquareXZ;
    order[2] = SquareXY;
    double angles[3];
    if (!ScreenAxisAngles(screen, angles))
        return;
    const int middle = FindMiddleAxis(angles);
    if (middle < 0)
        return;
    // The square of the two arrows beside the middle one: X's is YZ, Y's XZ, Z's XY.
    const int32_t moved = middle == 0 ? SquareYZ : middle == 1 ? SquareXZ : SquareXY;
    const int at = int(std::find(order, order + 3, moved) - order);
    // Clockwise angles of Y and Z measured from X. They decide whether the square opposite the
    // middle arrow goes to the back or the front. With X, Y, Z at 60, 0 and 30 degrees, Z is the
    // middle, d1 is 300 and d2 is 330, so the XY square changes places with the first entry.
    const double d1 = Turn(angles[1] - angles[0]), d2 = Turn(angles[2] - angles[0]);
    std::swap(order[at], order[d1 < d2 ? 0 : 2]);
}

// World length of an arrow, a fixed fraction of the visible extent, so arrows keep their size on
// screen when the view is zoomed. The drag functions use the same length to turn a share of an
// arrow into a distance.
double ArrowLength(const CorvanCore::ViewPoint& view)
{
    return 0.25 * HandleSupport::ViewExtent(view);
}

// Projects the pointer's shift m onto the arrow's screen vector v; movement across the arrow has
// no effect. With v = (100, 0), m = (50, 30) and a length of 2000, the share is 0.5 and d is 1000.
// An arrow seen end-on has no screen vector; d is then left untouched and the result is false.
bool AxisDragOffset(MMPoint2d<double> v, MMPoint2d<double> m, double length, int32_t& d)
{
    const double v2 = v.x * v.x + v.y * v.y;
    if (v2 < kShortArrow2)
        return false;
    d = Share((v.x * m.x + v.y * m.y) / v2, length);
    return true;
}

// Splits the pointer's shift m into shares of both arrows, so that s a + t b = m. Both outputs
// stay untouched on failure.
bool PlaneDragOffset(MMPoint2d<double> a, MMPoint2d<double> b, MMPoint2d<double> m, double length, int32_t& da,
                     int32_t& db)
{
    if (a.x * a.x + a.y * a.y < kShortArrow2 || b.x * b.x + b.y * b.y < kShortArrow2)
        return false;
    // Screen vectors have two components, so the one pair of rows is the whole system.
    const double det = a.x * b.y - a.y * b.x;
    // Two arrows that fall on one line on screen cannot tell the two shares apart, so no offset is
    // given.
    if (std::fabs(det) <= kSingular)
        return false;
    // Cramer's rule. For a = (100, 0), b = (0, -50) and m = (50, -25) the determinant is -5000 and
    // both shares come out as 0.5.
    const double s = (m.x * b.y - m.y * b.x) / det;
    const double t = (a.x * m.y - a.y * m.x) / det;
    da = Share(s, length);
    db = Share(t, length);
    return true;
}

} // namespace InteractiveTranslation

using namespace InteractiveTranslation;

ManagerInteractiveTranslate::ManagerInteractiveTranslate(std::unique_ptr<IInteractiveObjectTransformer> transformer)
    : m_transformer(std::move(transformer))
{
    HandleSupport::Listen(*this);
}

// The dialog's fields hold a plain pointer to the manager that uses it. It is cleared only when it
// still points here, since another manager may have taken over the dialog.
ManagerInteractiveTranslate::~ManagerInteractiveTranslate()
{
    if (auto* dialog = ToolDialogs::TranslateDialog(); dialog && dialog->GetFields().manager == this)
        dialog->GetFields().manager = nullptr;
}

// The planar mode is worked out first, because the state of the slice stacks depends on it.
void ManagerInteractiveTranslate::Show()
{
    m_dragged = m_hovered = 0;
    m_hasReference = m_transformer && m_transformer->HasObjects();
    UpdatePlanarMode();
    if (m_planar)
        HandleSupport::SetSliceStackState(HandleSupport::ActiveDataSet(), 1, true);
    if (auto* dialog = ToolDialogs::TranslateDialog()) {
        dialog->GetFields().manager = this;
        dialog->UpdateInteractiveTranslateControls();
        dialog->ShowDialog(true);
    }
    SetEnabled(true);
    HandleSupport::RefreshOverlays();
}

void ManagerInteractiveTranslate::Hide()
{
    SetEnabled(false);
    if (auto* dialog = ToolDialogs::TranslateDialog(); dialog && dialog->GetFields().manager == this) {
        dialog->GetFields().manager = nullptr;
        dialog->ShowDialog(false);
    }
    // Written whatever m_planar says at this point, unlike in Show, where it depends on the mode.
    HandleSupport::SetSliceStackState(HandleSupport::ActiveDataSet(), 0, true);
    HandleSupport::RefreshOverlays();
}

void ManagerInteractiveTranslate::Refresh()
{
    m_hasReference = m_transformer && m_transformer->HasObjects();
    UpdatePlanarMode();
    if (auto* dialog = ToolDialogs::TranslateDialog())
        dialog->UpdateInteractiveTranslateControls();
    // A hidden manager updates its flags and the dialog but leaves the slice stacks alone. While
    // shown, the state is reset to 0 before planar mode sets it to 1.
    if (IsEnabled()) {
        CorvanCore::DataSet* set = HandleSupport::ActiveDataSet();
        HandleSupport::SetSliceStackState(set, 0, false);
        if (m_planar)
            HandleSupport::SetSliceStackState(set, 1, true);
    }
    HandleSupport::RefreshOverlays();
}

// Planar mode needs both the transformer for parts and slices and at least one slice stack.
// dynamic_cast on a null pointer yields null, so a missing transformer simply means not planar.
void ManagerInteractiveTranslate::UpdatePlanarMode()
{
    m_planar = dynamic_cast<InteractiveTranslatorSelectedPartsAndSlices*>(m_transformer.get()) &&
               !HandleSupport::SliceStacks(HandleSupport::ActiveDataSet(), true).empty();
}

void ManagerInteractiveTranslate::OnNotify(INotification* notification)
{
    namespace N = CorvanCore::Notifications;
    if (auto* done = dynamic_cast<N::OperationCompleted*>(notification)) {
        auto* dialog = ToolDialogs::TranslateDialog();
        if (!dialog)
            return;
        // One notification can carry several flags, so a refresh here does not rule out the cancel
        // below.
        if (done->GetChanges() & (N::SelectionChanged | N::PartRemoved))
            Refresh();
        if (done->GetChanges() & (N::ActiveDataSetChanged | N::PartAdded))
            dialog->OnCancel();
        return;
    }
    if (auto* coded = dynamic_cast<N::Old::Notification*>(notification); coded && coded->GetCode() == 5)
        Refresh();
}

// Projects the origin and the arrow ends for this view into m_screen. It also updates
// m_hasReference, so a HitTest straight after it finds nothing when there is no reference point.
bool ManagerInteractiveTranslate::ComputeHandles(const CorvanCore::ViewPoint& view)
{
    MMPoint3d<int32_t> reference;
    m_hasReference = m_transformer && m_transformer->GetReferencePoint(reference);
    if (!m_hasReference)
        return false;
    const double length = ArrowLength(view);
    MMPoint3d<double> points[4] = {MMPoint3d<double>(reference.x, reference.y, reference.z),
                                   MMPoint3d<double>(length, 0, 0), MMPoint3d<double>(0, length, 0),
                                   MMPoint3d<double>(0, 0, length)};
    // Without a frame the arrows run along the coordinate axes from the reference point. With one,
    // its fourth column takes over as the origin and the ends are transformed as points.
    if (m_frame.IsIdentity()) {
        for (int i = 1; i < 4; ++i)
            points[i] = points[i] + points[0];
    } else {
        points[0] = MMPoint3d<double>(m_frame.At(0, 3), m_frame.At(1, 3), m_frame.At(2, 3));
        for (int i = 1; i < 4; ++i) {
            MMPoint3d<double> end;
            m_frame.Transform(end, points[i], false);
            points[i] = end;
        }
    }
    // A user system turns the arrows about the origin, which stays where it is.
    if (MMTransformMatrix stored; HandleSupport::ActiveCoordinateSystem(stored)) {
        MMPoint3d<double> moved[4];
        for (int i = 0; i < 4; ++i)
            stored.InverseTransform(moved[i], points[i], false);
        // Taking away the origin's own displacement leaves only the turn. If the system merely
        // shifts by (100, 0, 0), an origin of (10, 0, 0) and an end of (10, 5, 0) both move by 100
        // and the end returns to (10, 5, 0).
        const MMPoint3d<double> shift = moved[0] - points[0];
        for (int i = 1; i < 4; ++i)
            points[i] = moved[i] - shift;
    }
    MMTransformMatrix toView;
    view.GetViewMatrix(toView);
    for (int i = 0; i < 4; ++i) {
        MMPoint3d<double> onScreen;
        toView.Transform(onScreen, points[i], false);
        // The casts drop fractions of a pixel, and the drag offsets are later computed from these
        // whole pixels.
        m_screen[i] = {int32_t(onScreen.x), int32_t(onScreen.y)};
    }
    return true;
}

// Works on the m_screen and m_order left by earlier calls, so ComputeHandles has to run first for
// the view in question. Arrows are tried before squares, because the squares begin right at the
// arrows and would otherwise take presses meant for them.
int32_t ManagerInteractiveTranslate::HitTest(POINT p) const
{
    if (!m_hasReference)
        return None;
    const MMPoint3d<double> cursor(p.x, p.y, 0);
    auto near = [&](POINT end) {
        return PickQueries::WindowSegmentDistance(cursor, MMPoint3d<double>(m_screen[0].x, m_screen[0].y, 0),
                                     MMPoint3d<double>(end.x, end.y, 0)) < kHitPixels;
    };
    // Planar mode leaves out the Z arrow. Near the origin, where all arrows are close, the lowest
    // axis wins.
    for (int32_t axis = 1; axis <= (m_planar ? 2 : 3); ++axis)
        if (near(m_screen[axis]))
            return axis;
    const POINT o = m_screen[0];
    for (int i = 2; i >= 0; --i) {
        const SquareSides& s = SidesOf(m_order[i]);
        if (m_planar && s.handle != SquareXY)
            continue;
        // The square reaches halfway along both arrows and is tested as two triangles sharing the
        // diagonal from o to mab. With arrow ends at (100, 0) and (0, 100) from an origin of (0,
        // 0), the corners are (50, 0), (50, 50) and (0, 50).
        const POINT ma = Mid(o, m_screen[s.a]), mb = Mid(o, m_screen[s.b]), mab = Mid(m_screen[s.a], m_screen[s.b]);
        if (InTriangle(o, ma, mab, p) || InTriangle(o, mab, mb, p))
            return s.handle;
    }
    return None;
}

// Gives the whole offset since the press, or false when there is nothing to apply. It may end the
// drag itself when planar mode refuses the result.
bool ManagerInteractiveTranslate::ComputeTranslation(const CorvanCore::ViewPoint& view, POINT p,
                                                     MMPoint3d<int32_t>& offset)
{
    const double length = ArrowLength(view);
    // Measured from the press rather than the last move, so what truncation drops does not add up
    // over the steps.
    const MMPoint2d<double> m(p.x - m_press.x, p.y - m_press.y);
    auto arrow = [&](int axis) { return Between(m_screen[0], m_screen[axis]); };
    offset = {0, 0, 0};
    bool found = false;
    switch (m_dragged) {
    case ArrowX: case ArrowY: case ArrowZ:
        // Arrow handles 1 to 3 map to components 0 to 2.
        found = AxisDragOffset(arrow(m_dragged), m, length, offset[m_dragged - 1]);
        break;
    case SquareXY:
        found = PlaneDragOffset(arrow(1), arrow(2), m, length, offset.x, offset.y);
        break;
    case SquareXZ:
        found = PlaneDragOffset(arrow(1), arrow(3), m, length, offset.x, offset.z);
        break;
    case SquareYZ:
        found = PlaneDragOffset(arrow(2), arrow(3), m, length, offset.y, offset.z);
        break;
    default:
        break;
    }
    if (!found)
        return false;
    if (!m_frame.IsIdentity()) {
        // Into the gizmo's frame: its rotation alone, each row made a unit vector.
        MMPoint3d<double> turned(0, 0, 0);
        // Dividing by the row length takes scale out of the frame. With a quarter turn about Z the
        // rows are (0, -1, 0), (1, 0, 0) and (0, 0, 1), so an offset of (10, 0, 0) becomes (0, 10,
        // 0). A zero row leaves its component at 0.
        for (int row = 0; row < 3; ++row) {
            const MMPoint3d<double> r(m_frame.At(row, 0), m_frame.At(row, 1), m_frame.At(row, 2));
            const double length = VectorLength(r);
            if (length > 0)
                turned[row] = DotProduct(r, MMPoint3d<double>(offset.x, offset.y, offset.z)) / length;
        }
        for (int i = 0; i < 3; ++i)
            offset[i] = Share(turned[i], 1.0);
    }
    HandleSupport::ToActiveCoordinateSystemInt(offset);
    // The step is applied to the converted offset, not to the shares along the arrows.
    offset = RoundToStep(offset, m_snapStep);
    // Tested after the conversions, because a tilted frame or coordinate system can produce a Z
    // component even from a drag on X or Y.
    if (m_planar && offset.z != 0) {
        offset.z = 0;
        // Must come before the message box: the box runs its own message loop, and pointer moves
        // arriving meanwhile would otherwise continue the drag.
        m_dragged = 0;
        ::MessageBoxW(nullptr, LoadResourceText(kPlanarRefusalText).c_str(), L"", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    return true;
}

// Converts the reference point from its integer form to the user's unit. The array is left
// untouched when the result is false.
bool ManagerInteractiveTranslate::GetReferencePosition(double position[3]) const
{
    MMPoint3d<int32_t> reference;
    if (!m_transformer || !m_transformer->GetReferencePoint(reference))
        return false;
    for (int i = 0; i < 3; ++i)
        position[i] = FixedToUnitValue(MUserUnit::GetInstance(), reference[i]);
    return true;
}

void ManagerInteractiveTranslate::ApplyTranslation(const MMPoint3d<int32_t>& offset)
{
    // A refused offset ends the drag, so later moves only hover.
    if (!m_transformer || !m_transformer->ApplyOffset(offset)) {
        m_dragged = 0;
        return;
    }
    if (auto* dialog = ToolDialogs::TranslateDialog())
        dialog->UpdateTranslateOffset();
    CorvanCore::RedrawAllViews();
}

bool ManagerInteractiveTranslate::OnMouseMove(const CorvanCore::ViewPoint& view, POINT p, uint32_t buttons)
{
    if (m_dragged) {
        MMPoint3d<int32_t> offset;
        if (ComputeTranslation(view, p, offset))
            ApplyTranslation(offset);
    } else {
        // The result can be ignored, as HitTest checks m_hasReference itself.
        ComputeHandles(view);
        m_hovered = HitTest(p);
    }
    // Draw repeats the hit test at this position after it has recomputed the handles.
    m_last = p;
    m_companion.Move(buttons, p, m_dragged != 0);
    HandleSupport::RefreshOverlays();
    return m_dragged || m_hovered;
}

void ManagerInteractiveTranslate::OnLButtonDown(const CorvanCore::ViewPoint& view, POINT p, uint32_t buttons)
{
    // The hit test is repeated for this view, so the press does not depend on a preceding move.
    ComputeHandles(view);
    m_hovered = HitTest(p);
    m_dragged = m_hovered;
    if (!m_dragged) {
        m_companion.Press(buttons, p);
        return;
    }
    m_press = p;
    auto* dialog = ToolDialogs::TranslateDialog();
    if (dialog)
        dialog->ResetTranslatePositions();
    // Read once at the press, so the step stays the same for the whole drag.
    m_snapStep = dialog ? dialog->GetInteractiveTranslateSnapStep() : 0;
    // The transformer cannot be null here: a handle is hit only with m_hasReference set, and
    // ComputeHandles sets it only when there is a transformer.
    m_transformer->BeginDrag();
    if (m_planar)
        HandleSupport::SetSliceStackState(HandleSupport::ActiveDataSet(), 2, true);
}

void ManagerInteractiveTranslate::OnLButtonUp(POINT p, uint32_t buttons)
{
    // Called while m_dragged still tells whether a handle was held; it is cleared at the end.
    m_companion.Release(buttons, p, m_dragged != 0);
    if (auto* dialog = ToolDialogs::TranslateDialog())
        dialog->ResetTranslatePositions();
    // A release on the pixel of the press counts as a click, so no change of placement is posted.
    if (m_dragged && (p.x != m_press.x || p.y != m_press.y)) {
        HandleSupport::PostPlacementsChanged(*this);
        m_transformer->EndDrag(0);
        if (m_planar)
            HandleSupport::SetSliceStackState(HandleSupport::ActiveDataSet(), 1, true);
    }
    m_dragged = m_hovered = 0;
}

void ManagerInteractiveTranslate::Draw(CorvanCore::IRenderingContext& context, const CorvanCore::ViewPoint& view)
{
    m_companion.Draw(context);
    CDC* cdc = context.GetDC();
    if (!cdc || !ComputeHandles(view))
        return;
    // The order has to be known before the hit test, which walks m_order, and the hover has to be
    // known before the pen widths are chosen.
    OrderPlaneHandles(m_screen, m_order);
    m_hovered = HitTest(m_last);
    HDC dc = cdc->GetSafeHdc();
    const COLORREF grey = ColorToColorref(MColor(0.5f, 0.5f, 0.5f, 1));
    const COLORREF x = HandleSupport::Colour(L"axis_x", {0, 1, 0, 1}), y = HandleSupport::Colour(L"axis_y", {1, 1, 0, 1}),
                   z = HandleSupport::Colour(L"axis_z", {1, 0, 0, 1});
    auto wide = [this](int32_t handle) { return m_dragged == handle || (!m_dragged && m_hovered == handle); };
    const POINT o = m_screen[0];
    for (int32_t handle : m_order) {
        const SquareSides& s = SidesOf(handle);
        // A square takes the colour of the axis it stands perpendicular to: XY that of Z, XZ that
        // of Y, YZ that of X. In planar mode the handles that cannot be used are grey.
        const COLORREF colour = handle == SquareXY ? z : m_planar ? grey : handle == SquareXZ ? y : x;
        HandleSupport::PenScope pen(dc, wide(handle) ? 3 : 1, colour);
        // Only the two outer sides are drawn; the other two run along the arrows.
        const POINT sides[3] = {Mid(o, m_screen[s.a]), Mid(m_screen[s.a], m_screen[s.b]), Mid(o, m_screen[s.b])};
        ::Polyline(dc, sides, 3);
    }
    // A viewport extent of 640 pixels gives a head 20 pixels long.
    const double head = 0.03125 * HandleSupport::ViewportMinSize(view);
    const COLORREF colours[3] = {x, y, m_planar ? grey : z};
    // Arrows are painted after the squares and so lie on top, in keeping with HitTest, which tries
    // them first.
    for (int axis = 1; axis <= 3; ++axis) {
        HandleSupport::PenScope pen(dc, wide(axis) ? 4 : 2, colours[axis - 1]);
        ::MoveToEx(dc, o.x, o.y, nullptr);
        ::LineTo(dc, m_screen[axis].x, m_screen[axis].y);
        DrawArrowHead(dc, m_screen[axis], o, head, colours[axis - 1]);
    }
}
