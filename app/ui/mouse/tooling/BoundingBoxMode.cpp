/*
 * Turns a left-button release into a bounding-box measurement of the part under the pointer. The
 * screen point is resolved to a pickable item and then to a part, and the handler stops quietly at
 * the first step that gives nothing. The changes to the data set run in one logged scope, while
 * the page and the overlays are refreshed only after that scope has closed. Callbacks of the
 * shared services are optional and are tested before each call.
 */
#include "ui/mouse/tooling/BoundingBoxMode.h"

#include "measure/Measurements.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/items/MeasureInfo.h"
#include "model/scene/items/SubPart.h"
#include "model/scene/parts/Part.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/tooling/ToolingServices.h"

namespace {

constexpr int kCursor = 185;
constexpr int32_t kBoxKind = 4;

} // namespace

MMouseMeasurementBBox::MMouseMeasurementBBox(CWnd* owner) : MMOUSE(owner, kCursor) {}

void MMouseMeasurementBBox::OnLButtonUp(UINT, POINT at)
{
    CorvanCore::DataSetView* view = GetOwnerView();
    CorvanCore::DataSet* set = view ? view->GetDataSet() : nullptr;
    CorvanCore::IBoundingBox* item = set ? PickQueries::QueryBoundingBoxItem(set, at.x, at.y) : nullptr;
    if (!item)
        return;
    auto* part = dynamic_cast<CorvanCore::Part*>(item);
    // A sub-part replaces the result of the first cast with its owner, so the whole part is
    // measured.
    if (auto* sub = dynamic_cast<CorvanCore::SubPart*>(item))
        part = sub->GetOwner();
    if (!part)
        return;
    CorvanCore::DataSet* partSet = part->GetDataSet() ? part->GetDataSet() : set;
    // The part may belong to another data set than the one shown, while the new measurement goes
    // into the shown set. Both are searched, or a second click could add a second box.
    if (Measure::HasBoundingBoxMeasurement(*part, *partSet) ||
        (partSet != set && Measure::HasBoundingBoxMeasurement(*part, *set)))
        return;
    const ToolingModes::Services& services = ToolingModes::GetServices();
    {
        CorvanCore::LogUtilities::ScopedLogOperation scope(CorvanCore::LogUtilities::ScopedLogOperation::Execution);
        // Registered before anything is added, so that the feature and the measurement share the
        // undo step.
        CorvanCore::RegisterUndoableAction(kUndoKind, scope);
        Measure::IMeasurementFeature* feature = Measure::MakeBoundingBoxFeature(*part);
        ToolingModes::AddToDataSet(feature, *set);
        Measure::RPMeasurement* measurement = Measure::MakeBoundingBoxMeasurement(*feature);
        CorvanCore::MeasureInfo info;
        PickQueries::InitMeasureInfo(info);
        measurement->settings = 0;
        info.kind = kBoxKind;
        info.deltaX = int32_t(measurement->extents[0]);
        info.deltaY = int32_t(measurement->extents[1]);
        info.deltaZ = int32_t(measurement->extents[2]);
        info.partA = part;
        if (services.showMeasurement)
            services.showMeasurement(info);
        ToolingModes::AddMeasurement(measurement, *set);
        // A missing callback counts as false and gives mode 3; mode 4 needs the callback to exist
        // and to return true.
        measurement->displayMode = services.showMeasuredBoxes && services.showMeasuredBoxes() ? 4 : 3;
        scope.End(true);
    }
    if (services.refreshMeasurementPage)
        services.refreshMeasurementPage();
    ToolingModes::RefreshOverlays();
}

void MMouseMeasurementBBox::OnActivate(bool active)
{
    MMOUSE::OnActivate(active);
    if (active) {
        ToolingModes::RefreshOverlays();
        return;
    }
    // Ordinary deactivation leaves the measuring session alone; the end callback runs only when
    // the mode reports that a tool suspended it.
    if (IsSuspendedByTool())
        if (const auto& end = ToolingModes::GetServices().endMeasuring)
            end();
}
