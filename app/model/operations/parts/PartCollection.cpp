/*
 * Finds the parts among a data set's items by dynamic_cast, passing over other kinds of item. The
 * collecting functions scan once and append to a vector, while the two walks settle on an index
 * and leave stepping past it to the caller. Both treat a null data set as an empty one. The
 * remaining helpers fill undo scopes, build and normalise planes, and format log lines.
 */
#include "model/operations/parts/PartCollection.h"

#include <cmath>

#include "model/scene/database/DataSet.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"

namespace CorvanCore {

namespace {

// Appends the parts that pass, in one insertion at the end.
template <class Filter>
int32_t Collect(std::vector<Part*>& parts, const DataSet* set, Filter pass)
{
    if (!set)
        return 0;
    // The scan finishes before `parts` is touched, so a failure while filtering leaves the
    // caller's list as it was.
    std::vector<Part*> found;
    for (IDataItem* item : set->GetItems())
        if (auto* part = dynamic_cast<Part*>(item))
            if (pass(part))
                found.push_back(part);
    const size_t before = parts.size();
    parts.insert(parts.end(), found.begin(), found.end());
    return int32_t(parts.size() - before);
}

bool HasSelection(Part* part, bool selected)
{
    // A part that is not selectable matches neither state, so the selected and unselected lists
    // together can be shorter than the list of all parts.
    auto* s = dynamic_cast<ISelectable*>(part);
    return s && s->IsSelected() == selected;
}

} // namespace

int32_t CollectPartsOfDataSet(std::vector<Part*>& parts, const DataSet* set)
{
    return Collect(parts, set, [](Part*) { return true; });
}

int32_t CollectSelectedPartsOfDataSet(std::vector<Part*>& parts, const DataSet* set)
{
    return Collect(parts, set, [](Part* p) { return HasSelection(p, true); });
}

int32_t CollectUnselectedPartsOfDataSet(std::vector<Part*>& parts, const DataSet* set)
{
    return Collect(parts, set, [](Part* p) { return HasSelection(p, false); });
}

void CollectPartsBySelection(std::vector<Part*>& parts, const DataSet* set, bool selected)
{
    if (selected)
        CollectSelectedPartsOfDataSet(parts, set);
    else
        CollectUnselectedPartsOfDataSet(parts, set);
}

PartPosition& GetPartsBegin(const DataSet* set, PartPosition& out)
{
    out = PartPosition{set, 0, nullptr};
    AdvanceToNextPart(out);
    return out;
}

Part* AdvanceToNextPart(PartPosition& position)
{
    // Cleared first, so a position at the end never carries the part it stood on before.
    position.part = nullptr;
    if (!position.set) {
        position.index = 0;
        return nullptr;
    }
    for (; position.index < position.set->GetItemCount(); ++position.index)
        if (auto* part = dynamic_cast<Part*>(position.set->GetItem(position.index)))
            return position.part = part;
    // Puts the index exactly where GetPartsEnd puts it, since positions compare by index alone.
    position.index = uint32_t(position.set->GetItemCount());
    return nullptr;
}

PartPosition& GetPartsEnd(const DataSet* set, PartPosition& out)
{
    out = PartPosition{set, set ? uint32_t(set->GetItemCount()) : 0u, nullptr};
    return out;
}

uint32_t CountPartsInDataSet(const DataSet* set)
{
    uint32_t count = 0;
    PartPosition at, end;
    // The end is fetched anew each round because the item count may grow. The increment in the
    // body is essential: AdvanceToNextPart stays on a part it already stands at, so the loop would
    // never finish. With items part, other, part the index goes 0, 1, 2, 3 and the count is 2.
    for (GetPartsBegin(set, at); !(at == GetPartsEnd(set, end)); AdvanceToNextPart(at)) {
        ++count;
        ++at.index;
    }
    return count;
}

// The range is taken by value, so the caller's own walk does not move.
uint32_t CountSelectedParts(PartsBySelectionRange begin, const PartPosition& end)
{
    uint32_t count = 0;
    NextPartBySelection(begin);
    // A match at or past the end index is not counted: matches at 1 and 4 with end 4 give 1. The
    // set is tested because settling on a null one leaves the index unchanged.
    while (begin.index < end.index && begin.set && begin.index < begin.set->GetItemCount()) {
        ++count;
        ++begin.index;
        NextPartBySelection(begin);
    }
    return count;
}

PartsBySelectionRange BeginPartsBySelection(const DataSet* set, bool wanted)
{
    PartsBySelectionRange range{set, wanted, 0};
    NextPartBySelection(range);
    return range;
}

Part* NextPartBySelection(PartsBySelectionRange& range)
{
    if (!range.set)
        return nullptr;
    for (; range.index < range.set->GetItemCount(); ++range.index) {
        auto* part = dynamic_cast<Part*>(range.set->GetItem(range.index));
        if (part && HasSelection(part, range.wanted))
            return part;
    }
    return nullptr;
}

int32_t InsertUndoPersistItems(UndoScope& scope, const std::vector<IDataItem*>& items)
{
    // Growth is measured on the scope itself, so null items and entries it does not take a second
    // time are not counted.
    const size_t before = scope.size();
    for (IDataItem* item : items)
        if (item)
            scope.insert(static_cast<IUndoPersist*>(item));
    return int32_t(scope.size() - before);
}

void MakePlaneFromPointAndNormal(PlaneRecord& plane, const double point[3], const double normal[3])
{
    for (int i = 0; i < 3; ++i)
        plane.v[i] = normal[i];
    // Computed from the normal as given, so d has to be scaled along with it. Point (0,0,5) and
    // normal (0,0,2) give (0,0,2,-10), normalised to (0,0,1,-5).
    plane.v[3] = -(point[0] * normal[0] + point[1] * normal[1] + point[2] * normal[2]);
    NormalizePlane(plane);
}

void NormalizePlane(PlaneRecord& plane)
{
    const double length = std::sqrt(plane.v[0] * plane.v[0] + plane.v[1] * plane.v[1] + plane.v[2] * plane.v[2]);
    // Only an exactly zero length is caught here; dividing by it would fill the record with NaN or
    // infinities.
    if (length == 0)
        return;
    for (double& x : plane.v)
        x /= length;
}

double DotNormalWithPoint(const PlaneRecord& plane, const int32_t point[3])
{
    // For a point on the plane this equals -d, so comparing the two tells which side a point is
    // on.
    return plane.v[0] * point[0] + plane.v[1] * point[1] + plane.v[2] * point[2];
}

const std::wstring& FormatParameterLine(std::wstring& out, const std::wstring& name, const std::wstring& value)
{
    out = HistoryUtilities::MakeParameterLine(name, value);
    return out;
}

} // namespace CorvanCore
