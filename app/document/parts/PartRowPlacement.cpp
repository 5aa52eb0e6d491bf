#include "document/parts/PartRowPlacement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/MInternalUnits.h"
#include "machines/MSAXMachine.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"

using namespace CorvanCore;

namespace {

int32_t Clamp32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, -INT32_MAX, INT32_MAX));
}

} // namespace

void PlaceNewPartsInRows(Database* database, uint32_t count)
{
    const MachineLayer::IMachine* machine = database ? MachineLayer::GetActiveMachine(database) : nullptr;
    if (!machine || count == 0)
        return;
    std::vector<Part*> parts;
    for (Part* part : DataSetQuery<Part>(database->GetActiveDataSet()))
        parts.push_back(part);
    const size_t first = parts.size() - std::min<size_t>(count, parts.size());

    const MSAXMachine& definition = machine->GetMachineDefinition();
    int32_t origin[3];
    definition.GetOriginPoint(origin);
    const int64_t xLimit = int64_t(origin[0]) + definition.GetPlatform().envelope.Dx;
    const int64_t yStart = int64_t(origin[1]) + definition.GetPlatform().envelope.Dy;
    const int64_t gap = std::llround(10.0 * StdBase::MInternalUnits::Get());

    // 64-bit throughout: a box near the 32-bit edge plus the gap must not wrap.
    int64_t right = 0;
    int64_t lowest = yStart;
    for (size_t i = 0; i < first; ++i) {
        const IntegerBox box = GetExactPartBox(parts[i]);
        if (!box.IsNonEmpty())
            continue;
        right = std::max<int64_t>(right, box[1]);
        lowest = std::min<int64_t>(lowest, box[2]);
    }
    int64_t rowStart = yStart;
    for (size_t i = first; i < parts.size(); ++i) {
        Part& part = *parts[i];
        const IntegerBox box = GetExactPartBox(&part);
        if (!box.IsNonEmpty())
            continue;
        const int64_t width = std::llabs(int64_t(box[1]) - box[0]);
        int64_t dx = right + gap - box[0];
        if (box[0] + dx + width > xLimit) {
            dx = gap - box[0];
            rowStart = lowest;
        }
        const int64_t dy = rowStart - box[3] - gap;
        const int64_t dz = int64_t(origin[2]) - box[4];
        part.Translate(Clamp32(dx), Clamp32(dy), Clamp32(dz));
        const IntegerBox placed = GetExactPartBox(&part);
        right = placed[1];
        lowest = std::min<int64_t>(lowest, placed[2]);
    }
}
