#pragma once
// What commands, dialogs and operations share when they gather parts: the parts of a data
// set (all, selected or not), a lazy walk over them by selection, undo scopes filled from
// item lists, plane records and the "[name] = value" lines of the operation log.
#include <cstdint>
#include <string>
#include <vector>

#include "model/operations/undo/Operation.h"

namespace CorvanCore {

class DataSet;
class IDataItem;
class Part;

// Each appends in item order (never clears) and returns how many it appended.
int32_t CollectPartsOfDataSet(std::vector<Part*>& parts, const DataSet* set);
int32_t CollectSelectedPartsOfDataSet(std::vector<Part*>& parts, const DataSet* set);
int32_t CollectUnselectedPartsOfDataSet(std::vector<Part*>& parts, const DataSet* set);
void CollectPartsBySelection(std::vector<Part*>& parts, const DataSet* set, bool selected);

// A walk over the parts of a data set that skips every other item. The item count is read
// at every settling step, so items appended during a walk are reached; removing items
// while walking is not allowed. Positions compare by index only.
struct PartPosition {
    const DataSet* set = nullptr;
    uint32_t index = 0;
    Part* part = nullptr;
    bool operator==(const PartPosition& other) const { return index == other.index; }
};
// At the first part (or the end); `out` is also returned.
PartPosition& GetPartsBegin(const DataSet* set, PartPosition& out);
// Settles on the first part from the current index on (staying on one it stands at) and
// returns it; at the end: null, index = item count. Step with ++index first.
Part* AdvanceToNextPart(PartPosition& position);
// {set, item count, none}.
PartPosition& GetPartsEnd(const DataSet* set, PartPosition& out);
uint32_t CountPartsInDataSet(const DataSet* set);

// The parts of a data set whose selection state is the wanted one, one at a time.
struct PartsBySelectionRange {
    const DataSet* set = nullptr;
    bool wanted = true;
    uint32_t index = 0;
};
// At the first matching part (or the end).
PartsBySelectionRange BeginPartsBySelection(const DataSet* set, bool wanted);
// The first matching part from the current index on, which stays on it; null at the end.
// Step past it (++range.index) for the next one.
Part* NextPartBySelection(PartsBySelectionRange& range);
// The matching parts from `begin` up to the end index.
uint32_t CountSelectedParts(PartsBySelectionRange begin, const PartPosition& end);

// The undo-persistable side of every item; returns by how much the scope grew.
int32_t InsertUndoPersistItems(UndoScope& scope, const std::vector<IDataItem*>& items);

// {nx, ny, nz, d} of the plane n . p + d = 0.
struct PlaneRecord {
    double v[4] = {0, 0, 0, 0};
};
// n = the normal, d = -(point . normal), then normalised.
void MakePlaneFromPointAndNormal(PlaneRecord& plane, const double point[3], const double normal[3]);
// All four values divided by the length of the normal; unchanged for a zero normal.
void NormalizePlane(PlaneRecord& plane);
// nx x + ny y + nz z, without d.
double DotNormalWithPoint(const PlaneRecord& plane, const int32_t point[3]);

// "[" name "] = " value and a line feed, into `out`, which is also returned.
const std::wstring& FormatParameterLine(std::wstring& out, const std::wstring& name, const std::wstring& value);

} // namespace CorvanCore
