/*
 * Turns pointer drags on rings and a sphere around the selection's centre into rotations of the
 * selected parts. A press records a start vector and the parts' transformations; a move computes a
 * new vector from the view, Snap rounds its angle to the dialog's step, and Apply turns the parts
 * from the recorded transformations. Drag vectors are relative to m_centre, so a rotation follows
 * from the axis and angle between m_start and m_current alone. The mouse handlers, Apply and Draw
 * share m_dragged: zero means no drag, and Apply clears it to abandon one. Refresh has to run
 * before hit testing or drawing, because it sets the centre and m_hasSelection.
 */
#include "ui/mouse/handles/InteractiveRotate.h"

#include <algorithm>
#include <cmath>

#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/shapes/MMArc.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/Group.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "ui/mouse/ToolDialogServices.h"
#include "ui/mouse/handles/HandleSupport.h"

namespace InteractiveRotation {

namespace {
constexpr double kPi = 3.141592653589793;
// Used on degrees when recognising 90 and 180 after decomposition, and on radians for an empty
// sweep in Draw. Doubles near 90 and 180 are spaced wider than this, so there the tests amount to
// equality.
constexpr double kAngleTie = 2.220446049250313e-15;
constexpr int32_t kRotateActionKind = 165;

// Pointer slack in pixels. HitTest also converts it to world units for the three axis rings.
constexpr double kRingHitPixels = 4.0;

// The view's sizes: S, the smaller visible window extent in world units, and P, the
// smaller viewport extent in pixels.
double WorldSize(const CorvanCore::ViewPoint& view)
{
    // S / 6 is the sphere's radius in world units and P / 6 the same radius in pixels; hit testing
    // and drawing agree because both take the two from the same view.
    return HandleSupport::ViewExtent(view);
}

double PixelSize(const CorvanCore::ViewPoint& view)
{
    return HandleSupport::ViewportMinSize(view);
}

MMTransformMatrix ViewMatrix(const CorvanCore::ViewPoint& view)
{
    MMTransformMatrix m;
    view.GetViewMatrix(m);
    return m;
}

// The view's z axis as a unit vector in world space, taken back through the inverse as a direction
// and normalised so that any scale in the view matrix drops out.
MMPoint3d<double> ViewDirection(const MMTransformMatrix& toView)
{
    MMPoint3d<double> v;
    toView.InverseTransform(v, MMPoint3d<double>(0, 0, 1), true);
    NormalizeVector(v);
    return v;
}

// Gives the screen position in x and y and the depth in z. Greater z is nearer the viewer; the arc
// clipping and the choice of sphere side depend on that.
MMPoint3d<double> Project(const MMTransformMatrix& toView, const MMPoint3d<double>& world)
{
    MMPoint3d<double> out;
    toView.Transform(out, world, false);
    return out;
}

// Undoes Project. A pointer position has no depth, so callers pass z = 0 for it and get one point
// on the line of sight through that pixel.
MMPoint3d<double> Unproject(const MMTransformMatrix& toView, const MMPoint3d<double>& onScreen)
{
    MMPoint3d<double> out;
    toView.InverseTransform(out, onScreen, false);
    return out;
}

using HandleSupport::Pixel;

// The polyline of the arc from its start through its sweep; the points at or behind the
// threshold depth lift the pen, so only one side of the centre's depth shows.
void DrawArc(HDC dc, const MMTransformMatrix& toView, const MMArc& arc, double threshold, double tolerance)
{
    std::vector<MMPoint3d<double>> points;
    arc.Tessellate(points, tolerance);
    // A segment needs two visible points in a row. After a hidden point the pen moves without
    // drawing, so no chord cuts across the hidden stretch.
    bool down = false;
    for (const MMPoint3d<double>& p : points) {
        const MMPoint3d<double> q = Project(toView, p);
        // The negated form also hides a point whose depth is NaN.
        if (!(q.z > threshold)) {
            down = false;
            continue;
        }
        const POINT at = Pixel(q);
        if (down)
            ::LineTo(dc, at.x, at.y);
        else
            ::MoveToEx(dc, at.x, at.y, nullptr);
        down = true;
    }
}

// Draws a full circle as an arc whose start and end are the same point, placed along some vector
// perpendicular to the normal. With the centre's depth as threshold the far half is hidden; a
// threshold one lower keeps a ring that lies wholly at that depth.
void DrawRing(HDC dc, const MMTransformMatrix& toView, const MMPoint3d<double>& centre, const MMPoint3d<double>& normal,
              double threshold, double radius, double tolerance)
{
    MMArc ring;
    ring.Set(centre, normal, radius);
    MMPoint3d<double> perpendicular;
    PerpendicularVector(normal, perpendicular);
    ring.SetStart(centre + perpendicular * radius);
    ring.SetEnd(ring.start);
    DrawArc(dc, toView, ring, threshold, tolerance);
}

// A function-local static is built on first use, so the hooks can be set during static
// initialisation in another source, whatever the order.
SupportHooks& Hooks()
{
    static SupportHooks hooks;
    return hooks;
}

} // namespace

// Replaces both hooks together. Passing a default SupportHooks clears them, and Apply then skips
// the support question.
void SetSupportHooks(SupportHooks hooks)
{
    Hooks() = std::move(hooks);
}

const SupportHooks& GetSupportHooks()
{
    return Hooks();
}

// Truncates, then adds one when the remainder exceeds half a step. With a step of 15 degrees, 37
// leaves 7 over two steps and gives 2, while 38 leaves 8 and gives 3. The step must be above zero,
// which Snap ensures, and the angle non-negative, as acos delivers it.
int32_t SnapSteps(double radians, double step)
{
    auto n = int32_t(std::trunc(radians / step));
    if (radians - n * step > step / 2)
        ++n;
    return n;
}

// Decomposes the rotation matrix into three angles, then rewrites certain triples as the single
// turn about Y that they equal. Apply both rotates the parts by the result and shows it in the
// dialog.
void AnglesFromAxisAngle(const MMPoint3d<double>& axis, double radians, double angles[3])
{
    MMTransformMatrix rotation;
    rotation.SetRotationAroundAxis(MMPoint3d<double>(0, 0, 0), axis, radians);
    // References into the output array, so the rewrites below land directly in the caller's
    // angles.
    double& x = angles[0];
    double& y = angles[1];
    double& z = angles[2];
    DecomposeRotationAngles(rotation, x, y, z);
    // Half turns about X and Z together equal one turn about Y: (180, 30, 180) becomes (0, 150,
    // 0). For (180, -30, 180) the sum is 210, which is brought back into range as -150.
    if (std::fabs(std::fabs(x) - 180.0) < kAngleTie && std::fabs(std::fabs(z) - 180.0) < kAngleTie) {
        x = z = 0.0;
        y = 180.0 - y;
        if (y > 180.0)
            y -= 360.0;
    } else if (std::fabs(x - 90.0) < kAngleTie && std::fabs(y - 90.0) < kAngleTie && std::fabs(z + 90.0) < kAngleTie) {
        // Here the triple (90, 90, -90) becomes (0, 90, 0).
        x = z = 0.0;
        y = 180.0 - y;
    } else if (std::fabs(x - 90.0) < kAngleTie && std::fabs(y + 90.0) < kAngleTie && std::fabs(z - 90.0) < kAngleTie) {
        // The mirrored case: (90, -90, 90) gives 180 + 90 - 360, hence (0, -90, 0).
        x = z = 0.0;
        y = 180.0 - y - 360.0;
    }
}

// The angle comes from acos and so lies between 0 and pi; the sense of the turn is carried by the
// axis. On a ring with axis (0, 0, 1), going from (1, 0, 0) to (0, -1, 0) has the cross product
// (0, 0, -1), so the result is a quarter turn about (0, 0, -1).
void RotationFromVectors(const MMPoint3d<double>& a, const MMPoint3d<double>& b, int32_t handle,
                         const MMPoint3d<double>& handleAxis, const MMPoint3d<double>& viewDirection,
                         MMPoint3d<double>& axis, double& radians)
{
    radians = std::acos(CosAngleBetweenVectors(a, b));
    const MMPoint3d<double> c = Cross(a, b);
    // Opposite vectors have a vanishing cross product whose direction is rounding noise, so for a
    // half turn neither the axis nor its sign may be taken from it.
    const bool halfTurn = std::fabs(radians - kPi) < kAngleEpsilon;
    if (handle == Free) {
        axis = halfTurn ? viewDirection : c;
        return;
    }
    axis = handleAxis;
    if (DotProduct(c, axis) < 0 && !halfTurn)
        axis = -axis;
}

} // namespace InteractiveRotation

using namespace InteractiveRotation;

// The part source is kept as a function and asked again at each use, so the manager holds no list
// of parts that could go stale.
ManagerInteractiveRotate::ManagerInteractiveRotate(PartSource selectedParts) : m_selectedParts(std::move(selectedParts))
{
    HandleSupport::Listen(*this);
}

ManagerInteractiveRotate::~ManagerInteractiveRotate() = default;


// Refresh runs before the overlays are redrawn, so the handles first appear at the current centre.
void ManagerInteractiveRotate::Show()
{
    m_dragged = m_hovered = 0;
    Refresh();
    SetEnabled(true);
    if (auto* dialog = ToolDialogs::RotateDialog())
        dialog->ShowDialog(true);
    HandleSupport::RefreshOverlays();
}

void ManagerInteractiveRotate::Hide()
{
    SetEnabled(false);
    if (auto* dialog = ToolDialogs::RotateDialog())
        dialog->ShowDialog(false);
    HandleSupport::RefreshOverlays();
}

// Recomputes the common centre from the union of the parts' boxes, and one centre for each group
// among them. Apply uses the group centres when the dialog asks for individual centres.
void ManagerInteractiveRotate::Refresh()
{
    const std::vector<CorvanCore::Part*> parts = m_selectedParts();
    const CorvanCore::IntegerBox all = HandleSupport::UnionBox(parts);
    m_groupCentres.clear();
    for (CorvanCore::Part* part : parts) {
        const auto& group = part->GetGroup();
        // Several selected parts can share a group, whose box is computed for the first of them
        // only. The raw pointers serve as keys and own nothing.
        if (group && !m_groupCentres.count(group.get())) {
            CorvanCore::IntegerBox groupBox;
            group->GetBoundingBox(groupBox, false);
            m_groupCentres[group.get()] = HandleSupport::Centre(groupBox);
        }
    }
    // With an empty selection m_centre keeps its previous value, which is why HitTest and Draw
    // look at m_hasSelection first.
    m_hasSelection = all.IsNonEmpty();
    if (m_hasSelection) {
        const MMPoint3d<int32_t> c = HandleSupport::Centre(all);
        m_centre = MMPoint3d<double>(c.x, c.y, c.z);
    }
}

// The three axis rings follow the active coordinate system. RingScreen and Free take the default
// branch and use the view direction, which is already a world vector and is returned unconverted.
MMPoint3d<double> ManagerInteractiveRotate::HandleAxis(const CorvanCore::ViewPoint& view, int32_t handle)
{
    MMPoint3d<double> axis;
    switch (handle) {
    case RingZ: axis = {0, 0, 1}; break;
    case RingY: axis = {0, 1, 0}; break;
    case RingX: axis = {1, 0, 0}; break;
    default: return ViewDirection(ViewMatrix(view));
    }
    HandleSupport::ToActiveCoordinateSystem(axis);
    return axis;
}

// Finds the point of the sphere under the pointer, relative to the centre. Inside the outline the
// line of sight is cut with the sphere; outside, the pointer is pulled back to the outline, so a
// drag can go on beyond the sphere.
MMPoint3d<double> ManagerInteractiveRotate::PointOnSphere(const CorvanCore::ViewPoint& view, POINT p) const
{
    const MMTransformMatrix toView = ViewMatrix(view);
    const MMPoint3d<double> c = Project(toView, m_centre);
    const double radius = WorldSize(view) / 6, pixels = PixelSize(view) / 6;
    const double dx = p.x - c.x, dy = p.y - c.y, d = std::sqrt(dx * dx + dy * dy);
    if (d < pixels) {
        const MMPoint3d<double> v = ViewDirection(toView);
        const MMPoint3d<double> q = Unproject(toView, MMPoint3d<double>(p.x, p.y, 0)) - m_centre;
        // Solves |q + t v| = radius for t, a quadratic with coefficients a, b and k. For v = (0,
        // 0, 1), q = (3, 0, 0) and radius 5 they are 1, 0 and -16, so root is 8, t is 4 or -4, and
        // the two points are (3, 0, 4) and (3, 0, -4).
        const double a = DotProduct(v, v), b = 2 * DotProduct(v, q), k = DotProduct(q, q) - radius * radius;
        // Close to the outline rounding can push the discriminant below zero; clamping it gives
        // the tangent point instead of NaN.
        const double root = std::sqrt(std::max(0.0, b * b - 4 * a * k));
        const MMPoint3d<double> first = q + v * ((-b + root) / (2 * a)), second = q + v * ((-b - root) / (2 * a));
        // The line meets the sphere twice; the point with the greater depth value is on the
        // viewer's side.
        return Project(toView, first + m_centre).z > Project(toView, second + m_centre).z ? first : second;
    }
    // acos covers only 0 to pi, so the sign of dy chooses the half. With dx = 0 and dy negative,
    // acos gives pi / 2 and phi becomes 3 pi / 2, which leads back to a point with smaller y than
    // the centre.
    double phi = std::acos(CosAngleBetweenVectors(MMPoint3d<double>(dx, dy, 0), MMPoint3d<double>(1, 0, 0)));
    if (dy < 0)
        phi = 2 * kPi - phi;
    // Using the centre's own depth keeps the point in the plane through the centre that faces the
    // viewer, where the outline lies.
    return Unproject(toView, MMPoint3d<double>(c.x + pixels * std::cos(phi), c.y + pixels * std::sin(phi), c.z)) - m_centre;
}

// Tests from the outside in. With a viewport extent of 600 pixels the screen ring is hit from 146
// to 154 pixels from the centre, the sphere reaches to 104, and the band between them is empty.
int32_t ManagerInteractiveRotate::HitTest(const CorvanCore::ViewPoint& view, POINT p) const
{
    if (!m_hasSelection)
        return None;
    const MMPoint3d<double> c = Project(ViewMatrix(view), m_centre);
    const double pixels = PixelSize(view);
    const double d = std::hypot(p.x - c.x, p.y - c.y);
    if (std::fabs(d - 0.25 * pixels) <= kRingHitPixels)
        return RingScreen;
    if (d > pixels / 6 + kRingHitPixels)
        return None;
    const MMPoint3d<double> onSphere = PointOnSphere(view, p);
    // World units per pixel times the slack: an extent of 300 units over 600 pixels makes 4 pixels
    // equal to 2 units.
    const double tolerance = kRingHitPixels * WorldSize(view) / pixels;
    // A point on the sphere belongs to a ring when it lies close to the ring's plane, that is,
    // when its component along the ring's axis is small. Where rings cross, the first in this
    // order wins: Z, then Y, then X.
    for (int32_t ring : {RingZ, RingY, RingX})
        if (std::fabs(DotProduct(onSphere, HandleAxis(view, ring))) < tolerance)
            return ring;
    return Free;
}

// For rings the line of sight is cut with the plane through the centre at right angles to the
// handle's axis. The result's length varies with the pointer, which does no harm because the
// rotation uses only its direction.
MMPoint3d<double> ManagerInteractiveRotate::ComputeDragVector(const CorvanCore::ViewPoint& view, int32_t handle,
                                                              POINT p) const
{
    if (handle == Free)
        return PointOnSphere(view, p);
    const MMTransformMatrix toView = ViewMatrix(view);
    const MMPoint3d<double> v = ViewDirection(toView), n = HandleAxis(view, handle);
    const MMPoint3d<double> q = Unproject(toView, MMPoint3d<double>(p.x, p.y, 0)) - m_centre;
    // Zero when the ring is seen edge-on and the line of sight runs parallel to its plane.
    // Otherwise, for n = (0, 0, 1), v = (0, 0.6, 0.8) and q = (1, 0, 4), k is 0.8 and the step
    // along v is 4 / 0.8 = 5, which gives (1, -3, 0), a point with no component along n.
    const double k = DotProduct(n, v);
    if (k != 0.0)
        return q - v * (DotProduct(n, q) / k);
    // Edge-on: the pointer taken onto the ring's plane and lifted onto the sphere toward
    // the viewer.
    MMPoint3d<double> f = q - v * DotProduct(q, v);
    MMPoint3d<double> unit = n;
    NormalizeVector(unit);
    // Removes what points along the ring's axis. That axis is at right angles to v here, so f
    // stays perpendicular to the line of sight.
    f -= unit * DotProduct(f, unit);
    // Height of the sphere above f by Pythagoras: radius 5 and a length of 3 give 4. Beyond the
    // outline h2 is not positive and f is left flat.
    const double radius = WorldSize(view) / 6, h2 = radius * radius - DotProduct(f, f);
    return f + v * (h2 > 0 ? std::sqrt(h2) : 0.0);
}

bool ManagerInteractiveRotate::OnMouseMove(const CorvanCore::ViewPoint& view, POINT p, uint32_t buttons)
{
    if (m_dragged)
        DragTo(ComputeDragVector(view, m_dragged, p), HandleAxis(view, m_dragged), HandleAxis(view, RingScreen));
    else
        m_hovered = HitTest(view, p);
    // Comes after DragTo, which may have cleared m_dragged, so the companion hears the state after
    // this step.
    m_companion.Move(buttons, p, m_dragged != 0);
    HandleSupport::RefreshOverlays();
    return m_dragged || m_hovered;
}

// Looks at the visible parts of the active data set, selected or not. Depth plays no role: a
// centre hidden behind other geometry counts as well.
bool ManagerInteractiveRotate::OnVisiblePartCentre(const CorvanCore::ViewPoint& view, POINT p) const
{
    CorvanCore::DataSet* set = HandleSupport::ActiveDataSet();
    if (!set)
        return false;
    const MMTransformMatrix toView = ViewMatrix(view);
    for (CorvanCore::IDataItem* item : set->GetItems()) {
        auto* part = dynamic_cast<CorvanCore::Part*>(item);
        if (!part || !part->IsVisible())
            continue;
        const MMPoint3d<int32_t> c = HandleSupport::Centre(HandleSupport::PartBox(part));
        const MMPoint3d<double> at = Project(toView, MMPoint3d<double>(c.x, c.y, c.z));
        if (std::hypot(at.x - p.x, at.y - p.y) <= kRingHitPixels)
            return true;
    }
    return false;
}

void ManagerInteractiveRotate::OnLButtonDown(const CorvanCore::ViewPoint& view, POINT p, uint32_t buttons)
{
    // Beside the handles, or on a part's centre inside the sphere, the press is the
    // companion's (a click there selects); anywhere else it starts a rotation.
    if (m_companion.Get() && (!m_hovered || (m_hovered != RingScreen && OnVisiblePartCentre(view, p)))) {
        m_companion.Press(buttons, p);
        m_dragged = 0;
        return;
    }
    // Without a companion a press can arrive here with nothing hovered. BeginDrag then gets handle
    // 0, and the zero vector is never used.
    BeginDrag(m_hovered, m_hovered ? ComputeDragVector(view, m_hovered, p) : MMPoint3d<double>(0, 0, 0));
}

void ManagerInteractiveRotate::OnLButtonUp(POINT p, uint32_t buttons)
{
    // The companion is told first, while m_dragged still says whether a handle was held; EndDrag
    // clears it.
    m_companion.Release(buttons, p, m_dragged != 0);
    EndDrag();
    m_hovered = 0;
}

void ManagerInteractiveRotate::BeginDrag(int32_t handle, const MMPoint3d<double>& startVector)
{
    m_dragged = handle;
    if (!handle)
        return;
    m_start = startVector;
    // Stored by GUID, so Apply finds a part's start whatever its place in the list; a value from
    // an earlier drag of the same part is overwritten.
    for (CorvanCore::Part* part : m_selectedParts())
        m_startTransforms[part->GetGlobalGuid()] = part->GetTransformation();
    // The zero vector marks that no step has been taken yet; Snap checks for it.
    m_current = MMPoint3d<double>(0, 0, 0);
    // Created before the first step moves a part.
    m_followers = std::make_unique<HandleSupport::MovedPartFollowers>(HandleSupport::ActiveDataSet());
}

// Sets m_current to the vector to rotate to and tells whether its direction changed. The first
// call after BeginDrag only stores the vector and returns false.
bool ManagerInteractiveRotate::Snap(const MMPoint3d<double>& dragVector, const MMPoint3d<double>& handleAxis,
                                    const MMPoint3d<double>& viewDirection)
{
    double step = 0.0;
    if (auto* dialog = ToolDialogs::RotateDialog()) {
        dialog->UpdateData(true);
        const auto& fields = dialog->GetFields();
        if (fields.snapping)
            step = DegreesToRadians(fields.snapStep);
    }
    const MMPoint3d<double> previous = m_current;
    // A missing dialog, snapping switched off and a step of zero all end up here, which also keeps
    // SnapSteps from dividing by zero.
    if (step < kAngleEpsilon) {
        m_current = dragVector;
    } else {
        MMPoint3d<double> axis;
        double radians = 0.0;
        RotationFromVectors(m_start, dragVector, m_dragged, handleAxis, viewDirection, axis, radians);
        const int32_t n = SnapSteps(radians, step);
        // Turns the start vector itself, so a snapped m_current is an exact number of steps from
        // m_start rather than the pointer's own vector.
        auto turned = [&](double angle) {
            MMTransformMatrix rotation;
            rotation.SetRotationAroundAxis(MMPoint3d<double>(0, 0, 0), axis, angle);
            MMPoint3d<double> out;
            rotation.Transform(out, m_start, true);
            return out;
        };
        // With a step of 15 degrees and the pointer at 38, n is 3 and m_current lies 45 degrees
        // from the start.
        m_current = turned(n * step);
        // Rounding up can carry the free vector past the outline to the sphere's far side, where
        // the pointer cannot reach; one step less is taken then.
        if (m_dragged == Free && DotProduct(m_current, viewDirection) < 0)
            m_current = turned(n * step - step);
    }
    // Also keeps the zero vector out of the cosine below, since the && stops at false. The
    // threshold on the cosine corresponds to a turn of about 0.0005 radian, or 0.03 degree.
    const bool primed = previous != MMPoint3d<double>(0, 0, 0);
    return primed && std::fabs(CosAngleBetweenVectors(previous, m_current) - 1.0) >= kAngleEpsilon;
}

bool ManagerInteractiveRotate::DragTo(const MMPoint3d<double>& dragVector, const MMPoint3d<double>& handleAxis,
                                      const MMPoint3d<double>& viewDirection)
{
    if (!m_dragged || !Snap(dragVector, handleAxis, viewDirection))
        return false;
    Apply(handleAxis, viewDirection);
    // Apply clears m_dragged when it abandons the step, so the flag tells whether the parts were
    // turned.
    return m_dragged != 0;
}

// Applies the whole rotation from the start of the drag, not the difference from the last step.
// After steps at 15 and then 30 degrees a part stands at 30, not 45.
void ManagerInteractiveRotate::Apply(const MMPoint3d<double>& handleAxis, const MMPoint3d<double>& viewDirection)
{
    const std::vector<CorvanCore::Part*> parts = m_selectedParts();
    MMPoint3d<double> axis;
    double radians = 0.0;
    RotationFromVectors(m_start, m_current, m_dragged, handleAxis, viewDirection, axis, radians);
    double angles[3];
    AnglesFromAxisAngle(axis, radians, angles);

    const SupportHooks& hooks = Hooks();
    // A turn purely about Z has zero for the first two angles and never raises the support
    // question. The question comes before the undo scope is opened, so a refused step opens no
    // action.
    if ((angles[0] != 0.0 || angles[1] != 0.0) && hooks.anyPartHasSupport && hooks.anyPartHasSupport(parts)) {
        // A missing confirmation hook counts as a refusal. Clearing m_dragged ends the drag, so
        // the next pointer move does not ask again.
        if (!hooks.confirmDeleteSupports || !hooks.confirmDeleteSupports(parts)) {
            m_dragged = 0;
            return;
        }
    }

    CorvanCore::UndoableActionScope scope(kRotateActionKind);
    if (!m_followers)
        m_followers = std::make_unique<HandleSupport::MovedPartFollowers>(HandleSupport::ActiveDataSet());
    auto* dialog = ToolDialogs::RotateDialog();
    const bool ownCentres = dialog && dialog->GetFields().individualCentre;
    // Refresh sets m_centre from integer coordinates, so these casts lose nothing.
    const MMPoint3d<int32_t> common(int32_t(m_centre.x), int32_t(m_centre.y), int32_t(m_centre.z));
    for (CorvanCore::Part* part : parts) {
        // A part selected after the grab starts from where it stands rather than from an
        // identity, which would throw its placement away.
        const MMTransformMatrix before = part->GetTransformation();
        auto start = m_startTransforms.find(part->GetGlobalGuid());
        if (start == m_startTransforms.end())
            start = m_startTransforms.emplace(part->GetGlobalGuid(), part->GetTransformation()).first;
        // The part goes back to its start before it is turned. The order also matters for
        // individual centres: the part's box below is read after this reset.
        part->SetTransformation(start->second);
        MMPoint3d<int32_t> about = common;
        if (ownCentres) {
            // A grouped part turns about its group's centre, so the members keep their
            // arrangement; a part without a recorded group turns about the centre of its own box.
            const auto group = part->GetGroup() ? m_groupCentres.find(part->GetGroup().get()) : m_groupCentres.end();
            about = group != m_groupCentres.end() ? group->second : HandleSupport::Centre(HandleSupport::PartBox(part));
        }
        part->RotateAroundPoint(angles[0], angles[1], angles[2], about.x, about.y, about.z);
        // What follows the part takes this step's change only.
        m_followers->PartMoved(part, before, part->GetTransformation());
    }
    if (dialog) {
        for (int i = 0; i < 3; ++i)
            dialog->GetFields().angles[i] = angles[i];
        dialog->UpdateData(false);
    }
}

void ManagerInteractiveRotate::EndDrag()
{
    if (auto* dialog = ToolDialogs::RotateDialog()) {
        for (double& angle : dialog->GetFields().angles)
            angle = 0.0;
        dialog->UpdateData(false);
    }
    // Checked before m_dragged is cleared at the end, so a release without a held handle posts
    // nothing.
    if (m_dragged) {
        HandleSupport::PostPlacementsChanged(*this);
    }
    // The snapshot's items may go once the drag is over; the next drag takes its own.
    m_followers.reset();
    m_dragged = 0;
}

void ManagerInteractiveRotate::Draw(CorvanCore::IRenderingContext& context, const CorvanCore::ViewPoint& view)
{
    m_companion.Draw(context);
    CDC* cdc = context.GetDC();
    if (!cdc || !m_hasSelection)
        return;
    HDC dc = cdc->GetSafeHdc();
    const MMTransformMatrix toView = ViewMatrix(view);
    const double zc = Project(toView, m_centre).z;
    const double world = WorldSize(view), pixels = PixelSize(view);
    // A sixth of a pixel in world units, fine enough for the polyline to look round at any zoom.
    const double tolerance = world / (6 * pixels);
    const MMPoint3d<double> viewDirection = ViewDirection(toView);
    // During a drag only the dragged handle is wide; the hovered one counts when nothing is held.
    auto width = [this](int32_t handle, int wide, int thin) {
        return m_dragged == handle || (!m_dragged && m_hovered == handle) ? wide : thin;
    };
    {
        HandleSupport::PenScope pen(dc, width(RingScreen, 4, 2), HandleSupport::Colour(L"axis_perpend_to_screen", {0, 0, 1, 1}));
        // This ring faces the viewer, so its points share the centre's depth and need the lower
        // threshold to appear. Its radius, like that of the sphere, matches the fractions used in
        // HitTest.
        DrawRing(dc, toView, m_centre, viewDirection, zc - 1, world / 4, tolerance);
    }
    {
        HandleSupport::PenScope pen(dc, 1, HandleSupport::Colour(L"interactive_rot_sphere", {0, 0, 0, 1}));
        DrawRing(dc, toView, m_centre, viewDirection, zc - 1, world / 6, tolerance);
    }
    struct Ring {
        int32_t handle;
        const wchar_t* colour;
        MColor fallback;
    };
    for (const Ring& r : {Ring{RingZ, L"axis_z", {1, 0, 0, 1}}, Ring{RingY, L"axis_y", {1, 1, 0, 1}},
                          Ring{RingX, L"axis_x", {0, 1, 0, 1}}}) {
        const MMPoint3d<double> axis = HandleAxis(view, r.handle);
        // A ring facing the viewer lies wholly at the centre's depth: drawn whole like the
        // outline it covers, not torn into pieces by rounding.
        const bool facing = std::fabs(std::fabs(CosAngleBetweenVectors(axis, viewDirection)) - 1.0) < kAngleEpsilon;
        HandleSupport::PenScope pen(dc, width(r.handle, 4, 2), HandleSupport::Colour(r.colour, r.fallback));
        DrawRing(dc, toView, m_centre, axis, facing ? zc - 1 : zc, world / 6, tolerance);
    }
    if (!m_dragged)
        return;
    // The swept sector: from the centre round the arc from the start to the current vector.
    const double radius = m_dragged == RingScreen ? world / 4 : world / 6;
    MMPoint3d<double> axis;
    double radians = 0.0;
    RotationFromVectors(m_start, m_current, m_dragged, HandleAxis(view, m_dragged), viewDirection, axis, radians);
    // With equal ends the arc would close into a full circle, as in DrawRing, so an empty sweep
    // must stop here.
    if (radians < kAngleTie)
        return;
    // Drag vectors differ in length, so both are scaled to the ring's radius. The axis already
    // carries the sense of the turn, which makes the arc follow the sweep from start to current.
    MMPoint3d<double> from = m_start, to = m_current;
    NormalizeVector(from);
    NormalizeVector(to);
    MMArc arc;
    arc.Set(m_centre, axis, radius);
    arc.SetStart(m_centre + from * radius);
    arc.SetEnd(m_centre + to * radius);
    std::vector<MMPoint3d<double>> points;
    arc.Tessellate(points, tolerance);
    HandleSupport::PenScope pen(dc, 1, HandleSupport::Colour(L"m_interactive_rot_segment_edge", {1, 0, 0, 1}));
    // The outline starts at the centre, follows the arc and returns to its first point. No depth
    // test is made, so the sector also shows where it passes behind the centre.
    std::vector<POINT> outline{Pixel(Project(toView, m_centre))};
    for (const MMPoint3d<double>& p : points)
        outline.push_back(Pixel(Project(toView, p)));
    outline.push_back(outline.front());
    ::Polyline(dc, outline.data(), int(outline.size()));
}

void ManagerInteractiveRotate::OnNotify(INotification* notification)
{
    auto* dialog = ToolDialogs::RotateDialog();
    if (auto* done = dynamic_cast<CorvanCore::Notifications::OperationCompleted*>(notification)) {
        if (!dialog)
            return;
        namespace N = CorvanCore::Notifications;
        // The changes are bit flags and one notification can carry several, so this test and the
        // next are independent.
        if (done->GetChanges() & (N::SelectionChanged | N::PartRemoved)) {
            Refresh();
            dialog->UpdateInteractiveRotateControls();
        }
        // New parts or another data set are not what the rotation started on.
        if (done->GetChanges() & (N::ActiveDataSetChanged | N::PartAdded))
            dialog->OnCancel();
        return;
    }
    // The older notifications are told apart by a number; the ones listed below lead to a new
    // reading of the selection and its centres.
    auto* coded = dynamic_cast<CorvanCore::Notifications::Old::Notification*>(notification);
    if (!coded)
        return;
    switch (coded->GetCode()) {
    case 5: case 9: case 10: case 13: case 16: case 17: case 19: case 33:
        Refresh();
        break;
    default:
        break;
    }
}
