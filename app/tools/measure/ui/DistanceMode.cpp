#include "measure/ui/DistanceMode.h"

#include <algorithm>
#include <cmath>

#include "measure/Measurements.h"
#include "measure/drawing/Annotation.h"
#include "measure/drawing/MeasurementDistance.h"
#include "measure/features/CoordinateSystem.h"
#include "measure/items/MeasurementKinds.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/modelling/MStlBaseOperatorRaycast.h"
#include "model/scene/parts/Part.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/scene/items/MeasureInfo.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/TrianglePicker.h"
#include "ui/mouse/tooling/ToolingServices.h"
#include "ui/preferences/MeasurementChapter.h"

namespace Measure {

namespace {

bool ExtensionLinesOn()
{
    const CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences();
    return !chapter || !chapter->extensionLines || chapter->extensionLines->GetValue();
}

int32_t KnownKind(int32_t kind)
{
    return kind == MMouseMeasureDistance::KIND_LINE || kind == MMouseMeasureDistance::KIND_PLANE
               ? kind
               : int32_t(MMouseMeasureDistance::KIND_POINT);
}

// The item kind of a pair of feature kinds; false for a pair this mode does not measure.
bool DistanceKindOf(int32_t pair, MeasurementKind& kind)
{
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

// A placeholder plane with a zero normal measures nothing: it would give a preview with a
// NaN value and an item that can never be drawn right.
bool Measurable(const IMeasurementFeature& feature)
{
    if (const auto* plane = dynamic_cast<const RPMeasurementPlane*>(&feature)) {
        const MMPoint3d<double> n = plane->GetPlane().normal;
        return std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z) && (n.x != 0 || n.y != 0 || n.z != 0);
    }
    return true;
}

// The coordinate system the measurements take their axes from: the data set's manager's
// active one, else the world. Measuring never creates a manager (that would be an undo step).
MMTransformMatrix ActiveSystemFrame(const CorvanCore::DataSet* set)
{
    const CorvanCore::Database* database = set ? set->GetDatabase() : nullptr;
    const CorvanCore::DataSet* main = database ? database->GetMainDataSet() : set;
    if (main)
        for (CorvanCore::IDataItem* item : main->GetItems())
            if (const auto* manager = dynamic_cast<const Corvan::CoordinateSystemManager*>(item))
                if (const Corvan::CoordinateSystem* active = manager->GetActiveSystem())
                    return active->frame;
    return MMTransformMatrix();
}

} // namespace

MMouseMeasureDistance::MMouseMeasureDistance(CWnd* owner) : MMousePick(owner, kCursor)
{
    // Every move counts: the hover highlight and the preview follow the cursor.
    SetTrackOnlyWhileDown(false);
}

MMouseMeasureDistance::~MMouseMeasureDistance() = default;

void MMouseMeasureDistance::Configure(int32_t firstKind, int32_t secondKind, int32_t secondOption,
                                      std::array<bool, 3> components)
{
    m_firstKind = KnownKind(firstKind);
    m_secondKind = KnownKind(secondKind);
    m_option = secondOption >= PICK_SECOND && secondOption <= THROUGH_PART ? secondOption : PICK_SECOND;
    if (m_option == THROUGH_PART)
        m_firstKind = m_secondKind = KIND_POINT;
    else if (m_option >= AXIS_X && m_option <= AXIS_Z)
        m_secondKind = KIND_LINE;
    else if (m_option >= PLANE_XY)
        m_secondKind = KIND_PLANE;
    m_components = components;
    Reset();
}

void MMouseMeasureDistance::SetSecond(int32_t secondKind, int32_t secondOption)
{
    if (m_state != WAIT_SECOND) {
        Configure(m_firstKind, secondKind, secondOption, m_components);
        return;
    }
    // The fixed first feature keeps its place: it moves to the slot of its kind for the new pair.
    std::unique_ptr<IMeasurementFeature> first = std::move(m_features[FirstSlot()]);
    m_features = {};
    Configure(m_firstKind, secondKind, secondOption, m_components);
    m_features[FirstSlot()] = std::move(first);
    m_state = WAIT_SECOND;
    if (m_option == THROUGH_PART)
        Reset(); // the wall needs its click
    else if (m_option != PICK_SECOND) {
        m_features[SecondSlot()] = BuiltSecond();
        RebuildPreview();
    }
}

void MMouseMeasureDistance::Reset()
{
    m_features = {};
    m_preview.reset();
    m_state = WAIT_FIRST;
    ResetPicks();
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestOverlayRedraw();
}

int32_t MMouseMeasureDistance::FirstSlot() const
{
    return m_firstKind <= m_secondKind ? 0 : 1;
}

int32_t MMouseMeasureDistance::SecondSlot() const
{
    return 1 - FirstSlot();
}

CorvanCore::DataSet* MMouseMeasureDistance::DataSet() const
{
    CorvanCore::DataSetView* view = GetOwnerView();
    return view ? view->GetDataSet() : nullptr;
}

void MMouseMeasureDistance::OnActivate(bool active)
{
    MMousePick::OnActivate(active);
    if (active) {
        ToolingModes::RefreshOverlays();
        return;
    }
    // Suspended under a view mode (rotating, zooming) the picks stay for when it returns.
    if (!IsSuspendedByTool())
        Reset();
}

std::unique_ptr<IMeasurementFeature> MMouseMeasureDistance::PickFeature(int32_t kind, POINT at)
{
    std::unique_ptr<IMeasurementFeature> feature;
    CorvanCore::IPickable* owner = nullptr;
    if (kind == KIND_POINT) {
        // A wall thickness starts on the surface, whatever the snapping preferences say.
        struct SurfaceToo : PickDetails {
            bool AcceptsKind(int32_t k) override { return k == KIND_SURFACE || PickDetails::AcceptsKind(k); }
        };
        MMPoint3d<double> point;
        PickDetails plain;
        SurfaceToo surface;
        PickDetails& details = m_option == THROUGH_PART && m_state == WAIT_FIRST ? surface : plain;
        if (PickPoint(point, at, &details) == PICK_NOTHING || !details.kind)
            return nullptr;
        feature = std::make_unique<RPMeasurementPoint>(point);
        SetPoint(point);
        owner = details.kind == PickDetails::KIND_ITEM || details.kind == PickDetails::KIND_SURFACE ? details.item
                                                                                                      : nullptr;
    } else if (kind == KIND_LINE) {
        // The line pick answers "same" for an untouched line too: what counts is a hit.
        MMLine line;
        if (PickLine(line, at) == PICK_NOTHING || !HasPick())
            return nullptr;
        feature = std::make_unique<RPMeasurementLine>(line);
        SetLine(line);
    } else {
        MMPlane plane;
        float corners[12] = {};
        if (PickPlane(plane, corners, at, nullptr) == PICK_NOTHING)
            return nullptr;
        feature = std::make_unique<RPMeasurementPlane>(plane);
        SetPlane(plane, corners);
    }
    if (!owner)
        if (MStlPickRPWrapper* picker = _GetPicker())
            if (MSPicker::MIntersection* hit = PickQueries::QuerySurface(at.x, at.y, *picker))
                owner = hit->item;
    feature->pickedItem = owner;
    return feature;
}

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
        hit = PickQueries::QuerySurface(at.x, at.y, *picker);
        if (!hit || hit->item != part || !hit->elements[0])
            return nullptr;
    }
    const auto* triangle = static_cast<const MStlTriangle*>(hit->elements[0]);
    const MMTransformMatrix& placement = part->GetTransformation();
    MMPoint3d<double> start;
    if (!placement.InverseTransform(start, first->GetPoint(), false))
        return nullptr;
    MStlBaseOperatorRaycast ray;
    ray.mesh = part->GetStl();
    const double origin[3] = {start.x, start.y, start.z};
    const double direction[3] = {-double(triangle->normal[0]), -double(triangle->normal[1]),
                                 -double(triangle->normal[2])};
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
    feature->pickedItem = part;
    return feature;
}

std::unique_ptr<IMeasurementFeature> MMouseMeasureDistance::BuiltSecond() const
{
    const MMTransformMatrix frame = ActiveSystemFrame(DataSet());
    MMPoint3d<double> origin, axis;
    frame.Transform(origin, MMPoint3d<double>(0, 0, 0), false);
    // Axes X, Y, Z for options 1 to 3; the planes' normals Z, Y, X for 4 to 6.
    static constexpr int kAxisOf[] = {0, 0, 1, 2, 2, 1, 0};
    MMPoint3d<double> unit(0, 0, 0);
    (kAxisOf[m_option] == 0 ? unit.x : kAxisOf[m_option] == 1 ? unit.y : unit.z) = 1;
    frame.Transform(axis, unit, true);
    const double length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (length > 0)
        axis = MMPoint3d<double>(axis.x / length, axis.y / length, axis.z / length);
    if (m_option <= AXIS_Z)
        return std::make_unique<RPMeasurementLine>(
            MMLine(origin, MMPoint3d<double>(origin.x + axis.x, origin.y + axis.y, origin.z + axis.z)));
    return std::make_unique<RPMeasurementPlane>(MMPlane(origin, axis));
}

void MMouseMeasureDistance::RebuildPreview()
{
    m_preview.reset();
    if (!m_features[0] || !m_features[1] || !Measurable(*m_features[0]) || !Measurable(*m_features[1]))
        return;
    MeasurementKind kind;
    if (!DistanceKindOf(m_firstKind | m_secondKind, kind))
        return;
    m_preview.reset(MakeMeasurement(kind, m_features[0].get(), m_features[1].get()));
    if (auto* distance = dynamic_cast<RPMeasurementDistance*>(m_preview.get()))
        if (MAnnotation* drawing = distance->GetDrawing()) {
            drawing->SetLabelTemplate(L"%v");
            drawing->SetHandleState(2);
        }
    if (m_preview) {
        if (MMeasurementDistance* d = m_preview->GetDistance()) {
            d->useX = m_components[0];
            d->useY = m_components[1];
            d->useZ = m_components[2];
        }
    }
}

void MMouseMeasureDistance::DragLabel(POINT at)
{
    CorvanCore::DataSetView* view = GetOwnerView();
    MAnnotation* drawing = m_preview ? m_preview->GetDrawing() : nullptr;
    if (!view || !drawing)
        return;
    const RPCoordinateSystem system(view->GetViewPoint());
    drawing->SetHandleState(2);
    drawing->DragLabel(at.x, at.y, system, nullptr);
}

void MMouseMeasureDistance::OnMove(UINT, POINT at)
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
    const int32_t kind = m_state == WAIT_FIRST ? m_firstKind : m_secondKind;
    std::unique_ptr<IMeasurementFeature> hover = PickFeature(kind, at);
    // What the cursor is over is highlighted; the base draws the stored pick of the bit.
    SetModeState(!hover ? 0 : kind == KIND_POINT ? DRAW_POINT : kind == KIND_LINE ? DRAW_LINE : DRAW_PLANE_TRIANGLE);
    if (m_state == WAIT_SECOND && m_option == PICK_SECOND) {
        m_features[SecondSlot()] = std::move(hover);
        RebuildPreview();
        if (m_preview)
            DragLabel(at);
    }
    view->RequestOverlayRedraw();
}

void MMouseMeasureDistance::OnLButtonUp(UINT flags, POINT at)
{
    // A click that commits may run on at once (a built second feature, no label click);
    // one click is never taken twice.
    if (m_inClick)
        return;
    m_inClick = true;
    bool again = false;
    switch (m_state) {
    case WAIT_FIRST:
        if (std::unique_ptr<IMeasurementFeature> first = PickFeature(m_firstKind, at)) {
            m_features = {};
            m_features[FirstSlot()] = std::move(first);
            std::unique_ptr<IMeasurementFeature> through;
            if (m_option == THROUGH_PART && !(through = ThroughPart(at))) {
                // No wall behind the point: nothing to measure, the mode stays as it was.
                m_features = {};
                break;
            }
            m_state = WAIT_SECOND;
            ResetPicks();
            if (m_option != PICK_SECOND) {
                m_features[SecondSlot()] = through ? std::move(through) : BuiltSecond();
                RebuildPreview();
                again = true;
            }
        }
        break;
    case WAIT_SECOND:
        if (m_option == PICK_SECOND) {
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
    }
    m_inClick = false;
    if (again)
        OnLButtonUp(flags, at);
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestOverlayRedraw();
}

void MMouseMeasureDistance::Commit(POINT at)
{
    CorvanCore::DataSet* set = DataSet();
    if (!set || !m_preview) {
        Reset();
        return;
    }
    DragLabel(at);
    const ToolingModes::Services& services = ToolingModes::GetServices();
    CorvanCore::MeasureInfo info;
    {
        CorvanCore::LogUtilities::ScopedLogOperation scope(CorvanCore::LogUtilities::ScopedLogOperation::Execution);
        CorvanCore::RegisterUndoableAction(kUndoKind, scope);
        std::array<IMeasurementFeature*, 2> copies{};
        for (size_t i = 0; i < 2; ++i) {
            auto* stub = dynamic_cast<IMeasurementStub*>(m_features[i].get());
            copies[i] = dynamic_cast<IMeasurementFeature*>(stub->CloneFeature());
            copies[i]->pickedItem = m_features[i]->pickedItem;
            ToolingModes::AddToDataSet(copies[i], *set);
        }
        // The item measures the copies the data set holds; the label keeps the place the
        // preview gave it.
        RPMeasurement* item = MakeMeasurement(m_preview->kind, copies[0], copies[1]);
        if (MMeasurementDistance* d = item->GetDistance()) {
            const MMeasurementDistance* shown = m_preview->GetDistance();
            d->useX = shown->useX;
            d->useY = shown->useY;
            d->useZ = shown->useZ;
            d->SetExtensionVectors(shown->GetExtensionVectorFrom(), shown->GetExtensionVectorTo());
            d->SetHandleState(5);
        }
        ToolingModes::AddMeasurement(item, *set);
        item->FillMeasureInfo(info);
        // The page shows a wall thickness rather than a plain distance.
        constexpr int32_t kWallThicknessRecord = 15;
        if (m_option == THROUGH_PART)
            info.kind = kWallThicknessRecord;
        scope.End(true);
    }
    if (services.showMeasurement)
        services.showMeasurement(info);
    Reset();
    ToolingModes::RedrawViews();
}

void MMouseMeasureDistance::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    MMousePick::DrawOverlay(context);
    if (m_state == WAIT_SECOND || m_state == WAIT_LABEL) {
        if (m_preview)
            m_preview->Render(context);
        else
            for (const std::unique_ptr<IMeasurementFeature>& feature : m_features)
                if (feature)
                    feature->Render(context);
    }
}

void RegisterDistanceMode(bool install)
{
    RegisterMouseMode(MMouseMeasureDistance::kIndex,
                      install ? MouseModeMaker([](CWnd* owner) { return std::make_unique<MMouseMeasureDistance>(owner); })
                              : MouseModeMaker());
}

} // namespace Measure
