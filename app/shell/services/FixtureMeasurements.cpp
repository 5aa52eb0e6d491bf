/*
 * Re-points a data set's measurements from one picked item to another, and plugs that walk into
 * two hooks of the fixture code: one hands over the replacing part, the other passes null so the
 * measurements let go.
 */
#include "shell/services/FixtureMeasurements.h"

#include "fixtures/items/MFFixtureData.h"
#include "fixtures/placement/FixtureOutput.h"
#include "measure/features/MeasurementFeatures.h"
#include "measure/items/MeasurementItem.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/parts/Part.h"

namespace Corvan {

void MoveMeasurementsToPart(CorvanCore::DataSet* set, CorvanCore::IDataItem* from, CorvanCore::Part* to)
{
    // Features hold their target as an IPickable, so the item is cast to that base before pointers
    // are compared; a null or unpickable item gives null.
    auto* old = dynamic_cast<CorvanCore::IPickable*>(from);
    // A null here would match every feature that lies on nothing and hang it on the new part.
    if (!set || !old)
        return;
    for (Measure::IMeasurementFeature* feature : CorvanCore::DataSetQuery<Measure::IMeasurementFeature>(set))
        if (feature->pickedItem == old)
            feature->pickedItem = to;
    // The point a text hangs on is the text's own, in no data set.
    for (Measure::RPMeasurement* measurement : CorvanCore::DataSetQuery<Measure::RPMeasurement>(set))
        if (measurement->ownedAnchor && measurement->ownedAnchor->pickedItem == old)
            measurement->ownedAnchor->pickedItem = to;
}

void InstallFixtureMeasurementMove(bool install)
{
    // Uninstalling assigns an empty function, which tests false.
    Holdrex::GetFixtureOutputHooks().moveMeasurements =
        install ? &MoveMeasurementsToPart
                : std::function<void(CorvanCore::DataSet*, CorvanCore::IDataItem*, CorvanCore::Part*)>();
    Holdrex::ForgetMeasurementsHook() =
        install ? Holdrex::ForgetMeasurementsOn([](CorvanCore::DataSet* set, CorvanCore::IDataItem* gone) {
            MoveMeasurementsToPart(set, gone, nullptr);
        })
                : Holdrex::ForgetMeasurementsOn();
}

} // namespace Corvan
