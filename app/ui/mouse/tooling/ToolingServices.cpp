/*
 * Connects the tool modes with the subsystems above them through one process-wide set of callable
 * slots. Measurements and other new items pass through helpers that prefer the document's manager
 * or the database and fall back to a plain add. Registration gives the mode factory a creator for
 * each tool mode and installs the measurement services.
 */
#include "ui/mouse/tooling/ToolingServices.h"

#include <memory>
#include <utility>

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "measure/Measurements.h"
#include "model/scene/database/Database.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/mouse/tooling/BoundingBoxMode.h"
#include "ui/mouse/tooling/DirectionModes.h"
#include "ui/mouse/tooling/DrawingModes.h"
#include "ui/mouse/tooling/FreePointModes.h"
#include "ui/mouse/tooling/PropMode.h"
#include "ui/mouse/tooling/SupportModes.h"

namespace ToolingModes {

namespace {

Services& Slots()
{
    // Not deleted at exit, so the slots can still be read while static objects are destroyed.
    static auto* services = new Services();
    return *services;
}

} // namespace

// The whole set is exchanged: a slot left empty in the argument becomes empty here too. To change
// a single slot, start from a copy of GetServices().
void SetServices(Services services)
{
    Slots() = std::move(services);
}

const Services& GetServices()
{
    return Slots();
}

Measure::MeasurementsManager* DocumentMeasurements()
{
    // A filled slot has the last word: if it returns null, the current document is not tried.
    if (const auto& slot = Slots().measurements)
        return slot();
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    return document ? &document->GetMeasurementsManager() : nullptr;
}

void AddToDataSet(CorvanCore::IDataItem* item, CorvanCore::DataSet& set)
{
    if (CorvanCore::Database* db = set.GetDatabase())
        db->MoveItemToDataSet(&set, item, true);
    else
        set.AddItem(item);
}

void AddMeasurement(Measure::RPMeasurement* measurement, CorvanCore::DataSet& set)
{
    // Without a manager the measurement still reaches the data set, but is not named.
    if (Measure::MeasurementsManager* measurements = DocumentMeasurements())
        measurements->Add(measurement, set);
    else
        AddToDataSet(measurement, set);
}

void RefreshOverlays()
{
    DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
}

// For changes to the scene itself, such as a deleted prop; previews that follow the pointer need
// only RefreshOverlays.
void RedrawViews()
{
    DocumentHooks::GetCommandHost().RedrawAllViews();
}

} // namespace ToolingModes

void RegisterToolingModes()
{
    // Nothing is created here; each lambda builds its mode when the factory calls it. The prop and
    // support modes return the same kIndex from GetModeIndex, so key and mode must stay in step.
    RegisterMouseMode(MMouseDrawing::kIndex, [](CWnd* owner) { return std::make_unique<MMouseDrawing>(owner); });
    RegisterMouseMode(MMouseLabel::kIndex, [](CWnd* owner) { return std::make_unique<MMouseLabel>(owner); });
    RegisterMouseMode(MMouseFreePoints::kIndex, [](CWnd* owner) { return std::make_unique<MMouseFreePoints>(owner); });
    RegisterMouseMode(IgesPoints::MMouseIndicateIgesPoints::kIndex,
                      [](CWnd* owner) { return std::make_unique<IgesPoints::MMouseIndicateIgesPoints>(owner); });
    RegisterMouseMode(MMouseSelectLine::kIndex, [](CWnd* owner) { return std::make_unique<MMouseSelectLine>(owner); });
    RegisterMouseMode(MMouseSelectTriangle::kIndex,
                      [](CWnd* owner) { return std::make_unique<MMouseSelectTriangle>(owner); });
    RegisterMouseMode(MMousePropGeneration::kIndex,
                      [](CWnd* owner) { return std::make_unique<MMousePropGeneration>(owner); });
    RegisterMouseMode(MMouseTreeSupport::kIndex,
                      [](CWnd* owner) { return std::make_unique<MMouseTreeSupport>(owner); });
    RegisterMouseMode(MMouseInteractiveAngledSupport::kIndex,
                      [](CWnd* owner) { return std::make_unique<MMouseInteractiveAngledSupport>(owner); });
    RegisterMouseMode(MMouseMeasurementBBox::kIndex,
                      [](CWnd* owner) { return std::make_unique<MMouseMeasurementBBox>(owner); });
    Measure::InstallMeasurementServices();
}
