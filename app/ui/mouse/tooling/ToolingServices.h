#pragma once
// What the tool modes of this folder ask of the subsystems above the mouse modes: the fix
// tools, the extrude dialog, the document's measurements and the measurement pages. Those
// subsystems fill the slots at start-up; an empty slot does nothing (or answers "none").
#include <cstdint>
#include <functional>

#include "kernel/geometry/MMPoint.h"

namespace Measure {
class MeasurementsManager;
class RPMeasurement;
} // namespace Measure
namespace CorvanCore {
class DataSet;
class IDataItem;
struct MeasureInfo;
} // namespace CorvanCore

namespace ToolingModes {

struct Services {
    // The fix utility's add-user-point step on the one part to fix (scene coordinates).
    std::function<bool(const int32_t point[3])> addUserPoint;
    // The fix tools' direction in millimetres; the fix pages are refreshed by the slot.
    std::function<void(const MMPoint3d<double>& direction)> setFixDirection;
    // The extrude dialog's current direction; false while there is no dialog.
    std::function<bool(MMPoint3d<double>& direction)> getExtrudeDirection;
    std::function<void(const MMPoint3d<double>& direction)> setExtrudeDirection;
    // The document's measurement manager; unset: the current document's.
    std::function<Measure::MeasurementsManager*()> measurements;
    // The measurement tool page shows the record, while it exists.
    std::function<void(const CorvanCore::MeasureInfo& info)> showMeasurement;
    // The tool-sheet manager's measurement page is refreshed.
    std::function<void()> refreshMeasurementPage;
    // The measurement tools' end of measuring: tool sheets restored, measuring left.
    std::function<void()> endMeasuring;
    // The application-wide switch that draws measured boxes.
    std::function<bool()> showMeasuredBoxes;
};

// The previous services are replaced.
void SetServices(Services services);
const Services& GetServices();

// The document's measurement manager through the slot; null without a document.
Measure::MeasurementsManager* DocumentMeasurements();
// Into the data set through its database (registered, so that undo reaches it) when it
// has one.
void AddToDataSet(CorvanCore::IDataItem* item, CorvanCore::DataSet& set);
// A new measurement named and added by the document's manager; without one only added.
void AddMeasurement(Measure::RPMeasurement* measurement, CorvanCore::DataSet& set);
// Every view's overlay drawn again; every view drawn again.
void RefreshOverlays();
void RedrawViews();

} // namespace ToolingModes

// The modes of this folder in the mode factory, and the measurement services the operation
// contract and the undo scopes ask.
void RegisterToolingModes();
