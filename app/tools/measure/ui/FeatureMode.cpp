/*
 * Common ground of the modes that measure by picking features: pointer positions become feature
 * objects, a preview is drawn from them, and Commit stores copies as one undoable measurement.
 * Click, supplied by the derived mode, handles the button releases, and m_state tells how far the
 * picking has come. The mode owns its picks in m_features and the unsaved measurement in
 * m_preview; neither belongs to the data set. Reset drops them and returns to WAIT_FIRST, and
 * Commit ends in it whether or not it stored anything.
 */
#include "measure/ui/FeatureMode.h"

#include <cmath>

#include "measure/drawing/Annotation.h"
#include "measure/features/CoordinateSystem.h"
#include "measure/items/MeasurementKinds.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/scene/items/MeasureInfo.h"
#include "model/scene/core/IPreferences.h"
#include "platform/win/window/Input.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/TrianglePicker.h"
#include "ui/mouse/tooling/ToolingServices.h"
#include "ui/preferences/chapters/MeasurementChapter.h"

namespace Measure {

namespace {

// The coordinate system the measurements take their axes from: the data set's manager's
// active one, else the world. Measuring never creates a manager (that would be an undo step).
MMTransformMatrix ActiveSystemFrame(const CorvanCore::DataSet* set)
{
    // The manager is looked for in the database's main data set, even if the view shows another
    // one. A set without a database is searched itself, and a null set gives the default matrix.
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

bool ExtensionLinesOn()
{
    const CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences();
    // Counts as on when the chapter or its entry does not exist.
    return !chapter || !chapter->extensionLines || chapter->extensionLines->GetValue();
}

int32_t KnownFeatureKind(int32_t kind)
{
    // Only lines and planes pass through; an arc or a sphere, for example, comes back as a point.
    return kind == MMouseMeasureFeatures::KIND_LINE || kind == MMouseMeasureFeatures::KIND_PLANE
               ? kind
               : int32_t(MMouseMeasureFeatures::KIND_POINT);
}

// A zero normal would give a preview with a NaN value and an item that can never be drawn right.
bool Measurable(const IMeasurementFeature& feature)
{
    // Planes are the only features tested. The normal need not have unit length: (0, 0, 0.5)
    // passes, while (0, 0, 0) or a NaN in one component fails.
    if (const auto* plane = dynamic_cast<const RPMeasurementPlane*>(&feature)) {
        const MMPoint3d<double> n = plane->GetPlane().normal;
        return std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z) && (n.x != 0 || n.y != 0 || n.z != 0);
    }
    return true;
}

MMouseMeasureFeatures::MMouseMeasureFeatures(CWnd* owner, int cursor) : MMousePick(owner, cursor)
{
    // Every move counts: the hover highlight and the preview follow the cursor.
    SetTrackOnlyWhileDown(false);
}

MMouseMeasureFeatures::~MMouseMeasureFeatures() = default;

void MMouseMeasureFeatures::Reset()
{
    m_features = {};
    m_preview.reset();
    m_state = WAIT_FIRST;
    // Otherwise OnActivate could commit the next measurement at the place of the previous label.
    m_labelShown = false;
    ResetPicks();
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestOverlayRedraw();
}

CorvanCore::DataSet* MMouseMeasureFeatures::DataSet() const
{
    CorvanCore::DataSetView* view = GetOwnerView();
    return view ? view->GetDataSet() : nullptr;
}

void MMouseMeasureFeatures::OnActivate(bool active)
{
    MMousePick::OnActivate(active);
    if (active) {
        ToolingModes::RefreshOverlays();
        return;
    }
    // Left for another tool (another measuring tab, Done) while its label still follows the
    // pointer: the measurement was made, and stays where its label was last shown, listed
    // and drawn.
    if (IsSuspendedByTool() && m_state == WAIT_LABEL && m_preview && m_labelShown) {
        Commit(m_labelAt);
        return;
    }
    // Suspended under a view mode (rotating, zooming) the picks stay for when it returns.
    if (!IsSuspendedByTool())
        Reset();
}

void MMouseMeasureFeatures::OnLButtonUp(UINT flags, POINT at)
{
    // A release that arrives while Click is still running is dropped, so the picks are not changed
    // from inside their own handling.
    if (m_inClick)
        return;
    m_inClick = true;
    const bool again = Click(at);
    m_inClick = false;
    // Click returns true to have the same release handled once more in the state it has just
    // reached. The flag must be down by then, or the nested call would return at once.
    if (again)
        OnLButtonUp(flags, at);
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestOverlayRedraw();
}

// Picks one feature of the given kind and also stores it as the pick the base highlights. Null
// means that nothing suitable was hit. A kind not named in the branches is picked as a plane.
std::unique_ptr<IMeasurementFeature> MMouseMeasureFeatures::PickFeature(int32_t kind, POINT at, bool surfaceToo)
{
    std::unique_ptr<IMeasurementFeature> feature;
    CorvanCore::IPickable* owner = nullptr;
    if (kind == KIND_POINT) {
        // Widens the accepted hits by bare surface points and leaves the other answers to the base
        // class; it is used only when the caller asks for surfaces.
        struct SurfaceToo : PickDetails {
            bool AcceptsKind(int32_t k) override { return k == KIND_SURFACE || PickDetails::AcceptsKind(k); }
        };
        MMPoint3d<double> point;
        PickDetails plain;
        SurfaceToo surface;
        PickDetails& details = surfaceToo ? surface : plain;
        // A hit without a kind in the details counts as a miss too.
        if (PickPoint(point, at, &details) == PICK_NOTHING || !details.kind)
            return nullptr;
        feature = std::make_unique<RPMeasurementPoint>(point);
        SetPoint(point);
        // The details' item is used for these two kinds only; for other point hits the owner is
        // looked up below.
        owner = details.kind == PickDetails::KIND_ITEM || details.kind == PickDetails::KIND_SURFACE ? details.item
                                                                                                      : nullptr;
    } else if (kind == KIND_LINE) {
        // The line pick answers "same" for an untouched line too: what counts is a hit.
        MMLine line;
        if (PickLine(line, at) == PICK_NOTHING || !HasPick())
            return nullptr;
        feature = std::make_unique<RPMeasurementLine>(line);
        SetLine(line);
    } else if (kind == KIND_ARC) {
        MMArc arc;
        if (PickCircle(arc, at) == PICK_NOTHING || !HasPick())
            return nullptr;
        feature = std::make_unique<RPMeasurementArc>(arc);
    } else if (kind == KIND_SPHERE) {
        MMSphere sphere;
        if (PickSphere(sphere, at) == PICK_NOTHING || !HasPick())
            return nullptr;
        feature = std::make_unique<RPMeasurementSphere>(sphere);
    } else if (kind == KIND_CYLINDER) {
        MMCylinder cylinder;
        if (PickCylinder(cylinder, at) == PICK_NOTHING || !HasPick())
            return nullptr;
        feature = std::make_unique<RPMeasurementCylinder>(cylinder);
    } else {
        MMPlane plane;
        float corners[12] = {};
        if (PickPlane(plane, corners, at, nullptr) == PICK_NOTHING)
            return nullptr;
        feature = std::make_unique<RPMeasurementPlane>(plane);
        SetPlane(plane, corners);
    }
    // Finds the part under the pointer when the pick did not name one, as for lines, arcs and
    // planes. It may stay null, and the feature is returned all the same.
    if (!owner)
        if (MStlPickRPWrapper* picker = _GetPicker())
            if (MSPicker::MIntersection* hit = PickQueries::QuerySurface(at.x, at.y, *picker))
                owner = hit->item;
    feature->pickedItem = owner;
    return feature;
}

std::unique_ptr<IMeasurementFeature> MMouseMeasureFeatures::Hover(int32_t kind, POINT at, bool convert)
{
    // The setting applies to this one pick. Afterwards it goes back to true, not to its former
    // value, so true is the resting state.
    SetConvertCompactParts(convert);
    std::unique_ptr<IMeasurementFeature> hover = PickFeature(kind, at);
    SetConvertCompactParts(true);
    // What the cursor is over is highlighted; the base draws the stored pick of the bit.
    int32_t draw = 0;
    // A miss is switched as kind 0, which leaves `draw` at 0 and so removes the previous
    // highlight.
    switch (hover ? kind : 0) {
    case KIND_POINT: draw = DRAW_POINT; break;
    case KIND_LINE: draw = DRAW_LINE; break;
    case KIND_ARC: draw = DRAW_CIRCLE; break;
    case KIND_SPHERE: draw = DRAW_SPHERE; break;
    case KIND_CYLINDER: draw = DRAW_CYLINDER; break;
    case KIND_PLANE: draw = DRAW_PLANE_TRIANGLE; break;
    default: break;
    }
    SetModeState(draw);
    return hover;
}

std::unique_ptr<IMeasurementFeature> MMouseMeasureFeatures::MoveHover(int32_t kind, POINT at, UINT flags)
{
    // With the button held the preference is not asked, so pressing picks even where hovering is
    // switched off.
    if (!(flags & MK_LBUTTON)) {
        // Spheres, cylinders and planes share the last setting.
        const wchar_t* snapping = kind == KIND_POINT                    ? L"points_immediate_snapping"
                                  : kind == KIND_LINE || kind == KIND_ARC ? L"lines_immediate_snapping"
                                                                          : L"cylinder_immediate_snapping";
        if (!CorvanCore::GetPreference<bool>(L"Snapping", snapping, true)) {
            SetModeState(0);
            return nullptr;
        }
    }
    return Hover(kind, at);
}

// Makes an axis or plane of the active system as it stands at this call; the feature keeps plain
// coordinates and does not follow later changes of the system.
std::unique_ptr<IMeasurementFeature> MMouseMeasureFeatures::BuiltFeature(int32_t option) const
{
    const MMTransformMatrix frame = ActiveSystemFrame(DataSet());
    MMPoint3d<double> origin, axis;
    frame.Transform(origin, MMPoint3d<double>(0, 0, 0), false);
    // Axes X, Y, Z for options 1 to 3; the planes' normals Z, Y, X for 4 to 6.
    static constexpr int kAxisOf[] = {0, 0, 1, 2, 2, 1, 0};
    // Option 5 gives index 1, the Y axis, as a plane's normal. An option outside the range uses X:
    // below it as a line, above it as a plane's normal.
    const int which = kAxisOf[option >= AXIS_X && option <= PLANE_YZ ? option : AXIS_X];
    MMPoint3d<double> unit(0, 0, 0);
    (which == 0 ? unit.x : which == 1 ? unit.y : unit.z) = 1;
    frame.Transform(axis, unit, true);
    // A frame that scales would stretch the axis, so (0, 0, 2) becomes (0, 0, 1). A zero length is
    // left as it is rather than divided by; Measurable refuses a plane with such a normal.
    const double length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (length > 0)
        axis = MMPoint3d<double>(axis.x / length, axis.y / length, axis.z / length);
    // The line runs one unit from the origin: with the origin at (5, 0, 0), the Z axis ends at (5,
    // 0, 1).
    if (option <= AXIS_Z)
        return std::make_unique<RPMeasurementLine>(
            MMLine(origin, MMPoint3d<double>(origin.x + axis.x, origin.y + axis.y, origin.z + axis.z)));
    return std::make_unique<RPMeasurementPlane>(MMPlane(origin, axis));
}

// Records the place only if a drawing was really moved there, which is what OnActivate relies on
// when it commits at m_labelAt.
void MMouseMeasureFeatures::DragLabel(POINT at)
{
    CorvanCore::DataSetView* view = GetOwnerView();
    MAnnotation* drawing = m_preview ? m_preview->GetDrawing() : nullptr;
    if (!view || !drawing)
        return;
    const RPCoordinateSystem system(view->GetViewPoint());
    drawing->SetHandleState(2);
    drawing->DragLabel(at.x, at.y, system, nullptr);
    m_labelAt = at;
    m_labelShown = true;
}

// The label's place is carried over as the extension vector, not as a screen point, so the
// position argument goes unused here. If either side has no drawing, nothing is copied.
void MMouseMeasureFeatures::CopyLook(const RPMeasurement& preview, RPMeasurement& item, POINT) const
{
    MAnnotation* drawing = item.GetDrawing();
    if (const MAnnotation* shown = preview.GetDrawing(); drawing && shown) {
        drawing->SetExtensionVector(shown->GetExtensionVector());
        drawing->SetHandleState(5);
    }
}

void MMouseMeasureFeatures::Commit(POINT at)
{
    CorvanCore::DataSet* set = DataSet();
    if (!set || !m_preview) {
        Reset();
        return;
    }
    // The preview's label must be at the final place first, because CopyLook reads its vector from
    // there.
    DragLabel(at);
    CorvanCore::MeasureInfo info;
    {
        // What is added to the data set below falls between this scope and its End, so one undo
        // removes the features and the measurement together.
        CorvanCore::LogUtilities::ScopedLogOperation scope(CorvanCore::LogUtilities::ScopedLogOperation::Execution);
        CorvanCore::RegisterUndoableAction(kUndoKind, scope);
        std::array<IMeasurementFeature*, 3> copies{};
        // Unused slots stay null and are passed on so; a measurement of one feature fills only the
        // first.
        for (size_t i = 0; i < copies.size(); ++i) {
            auto* stub = dynamic_cast<IMeasurementStub*>(m_features[i].get());
            if (!stub)
                continue;
            // Clones are stored because Reset destroys the originals in m_features.
            copies[i] = dynamic_cast<IMeasurementFeature*>(stub->CloneFeature());
            copies[i]->pickedItem = m_features[i]->pickedItem;
            ToolingModes::AddToDataSet(copies[i], *set);
        }
        // The item measures the copies the data set holds.
        RPMeasurement* item = MakeMeasurement(m_preview->kind, copies[0], copies[1], copies[2]);
        CopyLook(*m_preview, *item, at);
        ToolingModes::AddMeasurement(item, *set);
        item->FillMeasureInfo(info);
        AdjustInfo(info);
        scope.End(true);
    }
    // The record was filled inside the scope but is shown only after the step has been closed.
    if (const ToolingModes::Services& services = ToolingModes::GetServices(); services.showMeasurement)
        services.showMeasurement(info);
    Reset();
    ToolingModes::RedrawViews();
}

void MMouseMeasureFeatures::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    MMousePick::DrawOverlay(context);
    // Before the first pick only the base's hover highlight is drawn.
    if (m_state == WAIT_FIRST)
        return;
    // The preview replaces the single features; they are drawn by themselves only while there is
    // nothing to measure yet.
    if (m_preview)
        m_preview->Render(context);
    else
        for (const std::unique_ptr<IMeasurementFeature>& feature : m_features)
            if (feature)
                feature->Render(context);
}

} // namespace Measure
