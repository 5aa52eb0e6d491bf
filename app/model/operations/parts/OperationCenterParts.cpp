/*
 * Moves the parts of the undo scope as one group, so that their joint box is centred on the base
 * plates in x and y and its bottom lies at a preferred height above the plates' top. The pre-check
 * makes sure that there are plates to centre on and may ask the user first; the operation then
 * reads the plates' box again and computes one offset for all parts. Saving state chooses its own
 * scope, wider than the parts that are moved.
 */
#include "model/operations/parts/OperationCenterParts.h"

#include <vector>

#include "model/operations/undo/LogUtilities.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/parts/Part.h"
#include "platform/win/window/Prompter.h"

using namespace CorvanCore;

namespace {

DataSet* ActiveDataSet()
{
    Application* app = Application::Instance();
    return app && app->GetDatabase() ? app->GetDatabase()->GetActiveDataSet() : nullptr;
}

// The sum is taken in 64 bits because two large coordinates could overflow 32. Division truncates
// towards zero, so -3 and 0 give -1.
int32_t HalfSum(int32_t a, int32_t b)
{
    return int32_t((int64_t(a) + int64_t(b)) / 2);
}

} // namespace

namespace Holdrex {

// Boxes hold low and high per axis in turn. Parts from 100 to 300 in x on plates from 0 to 1000
// get 500 - 200 = 300. In z, height 500000, plate top 0 and part bottom 20000 give 480000.
void ComputeCentringOffset(const IntegerBox& parts, const IntegerBox& plates, int32_t height, int32_t offset[3])
{
    offset[0] = HalfSum(plates[0], plates[1]) - HalfSum(parts[0], parts[1]);
    offset[1] = HalfSum(plates[2], plates[3]) - HalfSum(parts[2], parts[3]);
    offset[2] = int32_t(int64_t(height) + plates[5] - parts[4]);
}

bool OperationCenterParts::_PreOperation()
{
    const PartOperationServices& services = GetPartOperationServices();
    DataSet* active = ActiveDataSet();
    IntegerBox plates;
    if (!active || !services.getBasePlatesBox || !services.getBasePlatesBox(active, plates))
        return false;
    // Without the fixtures hook nothing is asked; any answer but Yes cancels before anything has
    // moved.
    if (services.hasFixtures && services.hasFixtures(active) && AskUser(34995, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    return true;
}

bool OperationCenterParts::_DoOperation()
{
    const PartOperationServices& services = GetPartOperationServices();
    DataSet* active = ActiveDataSet();
    std::vector<Part*> parts;
    CollectPartsOfUndoSet(parts, m_undoScope);
    IntegerBox plates;
    if (!active || !services.getBasePlatesBox || !services.getBasePlatesBox(active, plates))
        return false;
    const int32_t height = GetPreference<int32_t>(L"Holdrex_Fit/General", L"default_z_pos_parts", 500000);
    int32_t offset[3];
    // One offset from the joint box keeps the parts' positions relative to each other.
    ComputeCentringOffset(GetBoundingBoxOfParts(parts), plates, height, offset);
    bool ok = true;
    if (services.translateCompositeObjects) {
        const uint8_t options[4] = {1, 0, 0, 0};
        ok = services.translateCompositeObjects(parts, offset, options, 0);
    } else {
        // Without the translation tool the parts move by themselves, each once.
        for (Part* part : parts)
            part->Translate(offset[0], offset[1], offset[2]);
    }
    std::vector<Part*> selected;
    CollectSelectedPartsOfDataSet(selected, active);
    LogUtilities::LogPartNames(selected);
    return ok;
}

bool OperationCenterParts::SaveState(bool before)
{
    Application* app = Application::Instance();
    Database* db = app ? app->GetDatabase() : nullptr;
    if (!db)
        return false;
    // The kind's own table holds nothing, so undo would not bring the parts back: the
    // parts, their coordinate systems and the measurements are saved here.
    UndoScope scope;
    for (IUndoPersist* item : m_undoScope)
        if (dynamic_cast<Part*>(item))
            scope.insert(item);
    const KindScopeServices& kinds = GetKindScopeServices();
    std::vector<IDataItem*> items;
    db->GetAllItems(items);
    bool measurements = false;
    // This walks the whole database, not just the active data set; removed items stay out of the
    // scope.
    for (IDataItem* item : items) {
        if (item->IsRemoved())
            continue;
        if (kinds.isCoordinateSystem && kinds.isCoordinateSystem(item))
            scope.insert(item);
        if (kinds.isMeasurement && kinds.isMeasurement(item)) {
            scope.insert(item);
            measurements = true;
        }
    }
    // Cleared first, so that a second call does not add the same entries again.
    m_infos.Clear();
    m_infos.Add(new UndoStateInfoPart(141));
    if (measurements)
        m_infos.Add(new UndoStateInfoMeasurements());
    return SaveScope(before, scope, m_infos);
}

} // namespace Holdrex
