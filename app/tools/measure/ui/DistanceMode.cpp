/*
 * Takes the user from a first feature through a second to a placed label, holding the step reached
 * in m_state and the two features in slots ordered by kind. Click moves the state on, while OnMove
 * hovers the awaited feature or drags the label. Both refill the slots and call RebuildPreview,
 * whose null result means that the pair gives no distance yet. Configure must run before picking,
 * because the kinds it stores decide which slot each feature takes. Pressed buttons are kept in
 * step through the active distance page, if there is one.
 */
#include "measure/ui/DistanceMode.h"

#include <algorithm>
#include <cmath>

#include "measure/drawing/Annotation.h"
#include "measure/drawing/MeasurementDistance.h"
#include "measure/items/MeasurementKinds.h"
#include "measure/ui/DistancePage.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/modelling/MStlBaseOperatorRaycast.h"
#include "model/scene/parts/Part.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/items/MeasureInfo.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/TrianglePicker.h"

namespace Measure {

// Because the kinds are or'ed, order is lost and two equal kinds collapse into one bit: line then
// plane and plane then line both give KIND_LINE | KIND_PLANE, and two planes give KIND_PLANE. On
// false `kind` is left unwritten, so callers must test the result first.
bool DistanceItemKind(int32_t pair, int32_t caliper, MeasurementKind& kind)
{
    constexpr int32_t kArc = MMouseMeasureDistance::KIND_ARC, kLine = MMouseMeasureDistance::KIND_LINE;
    // Has to precede the reductions below, which erase the arc bit. An arc and a line with caliper
    // 1 leave here as DistanceCaliperArcToLine; with caliper 0 they go on, become point and line,
    // and end as DistancePointToLine.
    if (caliper != 0 && (pair == kArc || pair == (kArc | kLine))) {
        kind = pair == kArc ? MeasurementKind::DistanceCaliperArcToArc : MeasurementKind::DistanceCaliperArcToLine;
        return true;
    }
    // A sphere counts as its centre, a cylinder as its axis.
    constexpr int32_t kPointLike = kArc | MMouseMeasureDistance::KIND_SPHERE, kCylinder = MMouseMeasureDistance::KIND_CYLINDER;
    // An arc with a sphere clears both bits and sets the one point bit, so the pair ends as
    // DistancePointToPoint.
    if (pair & kPointLike)
        pair = (pair & ~kPointLike) | MMouseMeasureDistance::KIND_POINT;
    // A cylinder with a line leaves the line bit alone and is measured as DistanceLineToLine.
    if (pair & kCylinder)
        pair = (pair & ~kCylinder) | kLine;
    switch (pair) {
    case MMouseMeasureDistance::KIND_POINT:
        kind = MeasurementKind::DistancePointToPoint;
        return true;
    case MMouseMeasureDistance::KIND_LINE:
        kind = MeasurementKind::DistanceLineToLine;
        return true;
    case MMouseMeasureDistance::KIND_PLANE:
        kind = MeasurementKind::DistancePlaneToPlane;
        return true;
    case MMouseMeasureDistance::KIND_POINT | MMouseMeasureDistance::KIND_LINE:
        kind = MeasurementKind::DistancePointToLine;
        return true;
    case MMouseMeasureDistance::KIND_POINT | MMouseMeasureDistance::KIND_PLANE:
        kind = MeasurementKind::DistancePointToPlane;
        return true;
    case MMouseMeasureDistance::KIND_LINE | MMouseMeasureDistance::KIND_PLANE:
        kind = MeasurementKind::DistanceLineToPlane;
        return true;
    default:
        return false;
    }
}

namespace {

// Circles, spheres and cylinders are let through by name, as this mode measures them besides the
// kinds that KnownFeatureKind settles.
int32_t DistanceFeatureKind(int32_t kind)
{
    return kind == MMouseMeasureDistance::KIND_ARC || kind == MMouseMeasureDistance::KIND_SPHERE ||
                   kind == MMouseMeasureDistance::KIND_CYLINDER
               ? kind
               : KnownFeatureKind(kind);
}

// The caliper type asked for stays with the item; its drawing takes the nearest points for 1
// and the farthest for any other.
void SetCaliperType(RPMeasurement& item, int32_t type)
{
    // Items of other types pass through untouched, so callers can hand over whatever measurement
    // they have.
    auto* caliper = dynamic_cast<RPMeasureDistanceCaliper*>(&item);
    if (!caliper)
        return;
    caliper->requestedType = type;
    // Type 5, for example, stays 5 in requestedType while the drawing gets 2; CopyLook can
    // therefore pass on the type as it was asked for.
    if (auto* drawing = dynamic_cast<MMeasurementDistanceCaliper*>(caliper->GetDrawing()))
        drawing->caliperType = type == 1 ? 1 : 2;
}

} // namespace

MMouseMeasureDistance::MMouseMeasureDistance(CWnd* owner) : MMouseMeasureFeatures(owner, kCursor) {}

MMouseMeasureDistance::~MMouseMeasureDistance() = default;

void MMouseMeasureDistance::Configure(int32_t firstKind, int32_t secondKind, int32_t secondOption,
                                      std::array<bool, 3> components, int32_t caliper)
{
    m_firstKind = DistanceFeatureKind(firstKind);
    m_secondKind = DistanceFeatureKind(secondKind);
    m_caliper = caliper;
    // An option outside the range falls back to picking the second feature by hand.
    m_option = secondOption >= PICK_SECOND && secondOption <= THROUGH_PART ? secondOption : PICK_SECOND;
    // A built second feature dictates its own kind, whatever the caller passed, because the kinds
    // decide the slots and the item kind. The through-part test comes first since the last test
    // has no upper bound.
    if (m_option == THROUGH_PART)
        m_firstKind = m_secondKind = KIND_POINT;
    else if (m_option >= AXIS_X && m_option <= AXIS_Z)
        m_secondKind = KIND_LINE;
    else if (m_option >= PLANE_XY)
        m_secondKind = KIND_PLANE;
    m_components = components;
    // Last, so that features picked under the former kinds are dropped; they could sit in the
    // wrong slot for the new ones.
    Reset();
}

namespace {

// The distance page in use shows which feature the user picks now: the first button pressed
// while the first is picked, the second while the second is.
void ShowPickedButton(bool second)
{
    // With another page active, or none, the cast gives null and the buttons are left alone.
    auto* page = dynamic_cast<CToolPageMeasureDistance*>(CMeasurementGroupedDockPropertyPage::GetActivePage());
    if (!page)
        return;
    // Resetting first gives a known state, first pressed and second not, so the toggle below ends
    // the same way however the buttons stood before.
    page->ResetPressedLooks();
    if (second)
        page->TogglePressedLooks();
}

} // namespace

void MMouseMeasureDistance::SetSecond(int32_t secondKind, int32_t secondOption)
{
    // With no first feature waiting for its partner there is nothing to keep, and a plain restart
    // with the new choice will do.
    if (m_state != WAIT_SECOND) {
        Configure(m_firstKind, secondKind, secondOption, m_components, m_caliper);
        return;
    }
    // The fixed first feature keeps its place: it moves to the slot of its kind for the new pair.
    std::unique_ptr<IMeasurementFeature> first = std::move(m_features[FirstSlot()]);
    // The feature had to be moved out before Configure, which changes the kinds that FirstSlot
    // compares and then resets the mode. If the new second kind is lower than the first where the
    // old one was higher, FirstSlot goes from 0 to 1.
    m_features = {};
    Configure(m_firstKind, secondKind, secondOption, m_components, m_caliper);
    m_features[FirstSlot()] = std::move(first);
    // Configure has put the mode back to the start, so the waiting state is restored by hand once
    // the feature is in its slot.
    m_state = WAIT_SECOND;
    if (m_option == THROUGH_PART)
        Reset(); // the wall needs its click
    else if (m_option != PICK_SECOND) {
        // An axis or plane needs no pick, so the preview can be shown at once; the state stays
        // WAIT_SECOND and the next click accepts it.
        m_features[SecondSlot()] = BuiltFeature(m_option);
        RebuildPreview();
    } else {
        ShowPickedButton(true);
    }
}

void MMouseMeasureDistance::Reset()
{
    MMouseMeasureFeatures::Reset();
    ShowPickedButton(false);
}

void MMouseMeasureDistance::OnActivate(bool active)
{
    MMouseMeasureFeatures::OnActivate(active);
    if (active) {
        // Back from under a view mode, or started: the button of what is picked now.
        ShowPickedButton(GetState() == WAIT_SECOND && m_option == PICK_SECOND);
        return;
    }
    // The state of no measuring: no kind on either button.
    if (auto* page = dynamic_cast<CToolPageMeasureDistance*>(CMeasurementGroupedDockPropertyPage::GetActivePage())) {
        // Kind 0 releases the button without changing the item chosen in its menu.
        page->TakeFirstKind(0, 0);
        page->TakeSecondKind(0, 0);
    }
}

// DistanceItemKind has one result for both orders of a pair, so the order of the features handed
// to MakeMeasurement must come from the slots. Equal kinds give slot 0 to the first feature.
int32_t MMouseMeasureDistance::FirstSlot() const
{
    return m_firstKind <= m_secondKind ? 0 : 1;
}

int32_t MMouseMeasureDistance::SecondSlot() const
{
    return 1 - FirstSlot();
}

// Casts a ray from the first point against the normal of the clicked triangle and returns the
// nearest crossing with the far wall as a point feature. The first point must already be in its
// slot when this is called.
std::unique_ptr<IMeasurementFeature> MMouseMeasureDistance::ThroughPart(POINT at)
{
    const auto* first = dynamic_cast<const RPMeasurementPoint*>(m_features[FirstSlot()].get());
    MStlPickRPWrapper* picker = _GetPicker();
    MSPicker::MIntersection* hit = first && picker ? PickQueries::QuerySurface(at.x, at.y, *picker) : nullptr;
    auto* part = hit ? dynamic_cast<CorvanCore::Part*>(hit->item) : nullptr;
    if (!part)
        return nullptr;
    // A compact mesh has no triangles to cast through: made editable (asking) and hit again.
    if (!hit->elements[0]) {
        if (!PickQueries::MakeEditable(part))
            return nullptr;
        // The earlier hit carried no triangle, so the same position is queried again; the new hit
        // must lie on the same part and have one.
        hit = PickQueries::QuerySurface(at.x, at.y, *picker);
        if (!hit || hit->item != part || !hit->elements[0])
            return nullptr;
    }
    const auto* triangle = static_cast<const MStlTriangle*>(hit->elements[0]);
    const MMTransformMatrix& placement = part->GetTransformation();
    MMPoint3d<double> start;
    // The ray runs in the mesh's own coordinates, so the picked point is brought there first and
    // the result is transformed back at the end.
    if (!placement.InverseTransform(start, first->GetPoint(), false))
        return nullptr;
    MStlBaseOperatorRaycast ray;
    ray.mesh = part->GetStl();
    const double origin[3] = {start.x, start.y, start.z};
    const double direction[3] = {-double(triangle->normal[0]), -double(triangle->normal[1]),
                                 -double(triangle->normal[2])};
    // A triangle without a usable normal gives the ray no direction.
    if (!ray.mesh || (direction[0] == 0 && direction[1] == 0 && direction[2] == 0))
        return nullptr;
    std::copy(origin, origin + 3, ray.origin);
    std::copy(direction, direction + 3, ray.direction);
    ray.Run();
    // One crossing is the clicked wall alone: the ray leaves an open mesh nowhere.
    if (ray.GetHits().size() < 2)
        return nullptr;
    double best = 1e50;
    const RaycastHit* nearest = nullptr;
    for (const RaycastHit& h : ray.GetHits()) {
        const double d[3] = {h.point[0] - origin[0], h.point[1] - origin[1], h.point[2] - origin[2]};
        const double along = d[0] * direction[0] + d[1] * direction[1] + d[2] * direction[2];
        const double squared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        // A crossing counts when it has facing 1, lies ahead of the start and is nearer than the
        // best so far. Rounding the squared distance drops crossings at the start itself: 0.6 away
        // gives 0.36, rounds to 0 and is skipped, while 0.8 gives 0.64, rounds to 1 and counts.
        if (h.facing != 1 || along < 0 || std::llround(squared) == 0 || squared >= best)
            continue;
        best = squared;
        nearest = &h;
    }
    if (!nearest)
        return nullptr;
    MMPoint3d<double> far;
    placement.Transform(far, MMPoint3d<double>(nearest->point[0], nearest->point[1], nearest->point[2]), false);
    auto feature = std::make_unique<RPMeasurementPoint>(far);
    // This point was computed rather than picked, so the part it lies on is filled in here.
    feature->pickedItem = part;
    return feature;
}

void MMouseMeasureDistance::RebuildPreview()
{
    // Dropped before the checks, so an early return leaves null, which Click and OnMove read as no
    // distance.
    m_preview.reset();
    if (!m_features[0] || !m_features[1] || !Measurable(*m_features[0]) || !Measurable(*m_features[1]))
        return;
    MeasurementKind kind;
    if (!DistanceItemKind(m_firstKind | m_secondKind, m_caliper, kind))
        return;
    m_preview.reset(MakeMeasurement(kind, m_features[0].get(), m_features[1].get()));
    if (m_preview)
        SetCaliperType(*m_preview, m_caliper);
    if (auto* distance = dynamic_cast<RPMeasurementDistance*>(m_preview.get()))
        if (MAnnotation* drawing = distance->GetDrawing()) {
            drawing->SetLabelTemplate(L"%v");
            drawing->SetHandleState(2);
        }
    if (m_preview) {
        // The chosen components are written into the preview, from where CopyLook later takes them
        // for the final item.
        if (MMeasurementDistance* d = m_preview->GetDistance()) {
            d->useX = m_components[0];
            d->useY = m_components[1];
            d->useZ = m_components[2];
        }
    }
}

void MMouseMeasureDistance::OnMove(UINT flags, POINT at)
{
    CorvanCore::DataSetView* view = GetOwnerView();
    if (!view)
        return;
    if (m_state == WAIT_LABEL) {
        DragLabel(at);
        view->RequestOverlayRedraw();
        return;
    }
    if (m_state == WAIT_SECOND && m_option != PICK_SECOND)
        return; // the second feature is built, not picked
    std::unique_ptr<IMeasurementFeature> hover = MoveHover(m_state == WAIT_FIRST ? m_firstKind : m_secondKind, at, flags);
    if (m_state == WAIT_SECOND && m_option == PICK_SECOND) {
        // The hovered feature stands in as the second one until the click. Hovering over nothing
        // suitable empties the slot, and the preview goes with it.
        m_features[SecondSlot()] = std::move(hover);
        RebuildPreview();
        if (m_preview)
            DragLabel(at);
    }
    view->RequestOverlayRedraw();
}

// The result is true in two cases: after the first click when the second feature was built, and on
// reaching WAIT_LABEL while extension lines are off.
bool MMouseMeasureDistance::Click(POINT at)
{
    bool again = false;
    switch (m_state) {
    case WAIT_FIRST:
        if (std::unique_ptr<IMeasurementFeature> first = PickFeature(m_firstKind, at, m_option == THROUGH_PART)) {
            m_features = {};
            // Stored before ThroughPart runs, which reads its starting point from this slot.
            m_features[FirstSlot()] = std::move(first);
            std::unique_ptr<IMeasurementFeature> through;
            if (m_option == THROUGH_PART && !(through = ThroughPart(at))) {
                // No wall behind the point: nothing to measure, the mode stays as it was.
                m_features = {};
                break;
            }
            m_state = WAIT_SECOND;
            ResetPicks();
            if (m_option == PICK_SECOND)
                ShowPickedButton(true);
            else {
                m_features[SecondSlot()] = through ? std::move(through) : BuiltFeature(m_option);
                RebuildPreview();
                again = true;
            }
        }
        break;
    case WAIT_SECOND:
        if (m_option == PICK_SECOND) {
            // Picked afresh at the click instead of trusting the last hover. A miss leaves no
            // preview, so the state stays WAIT_SECOND and the user can click again.
            m_features[SecondSlot()] = PickFeature(m_secondKind, at);
            RebuildPreview();
        }
        if (m_preview) {
            m_state = WAIT_LABEL;
            DragLabel(at);
            ResetPicks();
            again = !ExtensionLinesOn();
        } else if (m_option != PICK_SECOND) {
            // The built feature makes no distance with the first: the measurement ends.
            Reset();
        }
        break;
    case WAIT_LABEL:
        Commit(at);
        break;
    case WAIT_THIRD: // no third feature in a distance
        break;
    }
    return again;
}

void MMouseMeasureDistance::CopyLook(const RPMeasurement& preview, RPMeasurement& item, POINT at) const
{
    MMouseMeasureFeatures::CopyLook(preview, item, at);
    // The type is read from the preview rather than from m_caliper, so the added item matches what
    // was on screen.
    if (const auto* caliper = dynamic_cast<const RPMeasureDistanceCaliper*>(&preview))
        SetCaliperType(item, caliper->requestedType);
    MMeasurementDistance* d = item.GetDistance();
    const MMeasurementDistance* shown = preview.GetDistance();
    if (!d || !shown)
        return;
    d->useX = shown->useX;
    d->useY = shown->useY;
    d->useZ = shown->useZ;
    d->SetExtensionVectors(shown->GetExtensionVectorFrom(), shown->GetExtensionVectorTo());
}

// Configure turns a through-part measurement into two points, so its item looks like any
// point-to-point distance and m_option is what tells them apart.
void MMouseMeasureDistance::AdjustInfo(CorvanCore::MeasureInfo& info) const
{
    // The page shows a wall thickness rather than a plain distance.
    constexpr int32_t kWallThicknessRecord = 15;
    if (m_option == THROUGH_PART)
        info.kind = kWallThicknessRecord;
}

void RegisterDistanceMode(bool install)
{
    // Uninstalling registers an empty maker under the same index.
    RegisterMouseMode(MMouseMeasureDistance::kIndex,
                      install ? MouseModeMaker([](CWnd* owner) { return std::make_unique<MMouseMeasureDistance>(owner); })
                              : MouseModeMaker());
}

} // namespace Measure
