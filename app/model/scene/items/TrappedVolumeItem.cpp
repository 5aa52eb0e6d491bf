/*
 * Ties each trapped volume to its part by undo reference and removes such items in bulk by a test
 * on that part. RemoveItemsOfMissingParts only supplies the test; RemoveItemsWhere resolves the
 * parts through GetPart and detaches the matches.
 */
#include "model/scene/items/TrappedVolumeItem.h"

#include <algorithm>
#include <vector>

#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"

namespace TrappedVolumesDetection {

TrappedVolumeItem::TrappedVolumeItem(const CorvanCore::Part* part) : m_owner(part ? part->GetUndoReference() : 0) {}

CorvanCore::Part* TrappedVolumeItem::GetPart() const
{
    // Looked up afresh at each call, so the result can become null between two calls.
    CorvanCore::DataSet* set = GetDataSet();
    CorvanCore::Database* database = set ? set->GetDatabase() : nullptr;
    if (!database || m_owner == 0)
        return nullptr;
    return dynamic_cast<CorvanCore::Part*>(database->GetUndoPersistItems()->Find(m_owner));
}


bool RemoveItemsWhere(const std::function<bool(CorvanCore::Part*)>& predicate, CorvanCore::DataSet* set)
{
    CorvanCore::Database* database = set ? set->GetDatabase() : nullptr;
    // Calling an empty std::function would throw, so it is turned away here.
    if (!database || !predicate)
        return false;
    // Chosen first: detaching changes the list being walked.
    std::vector<TrappedVolumeItem*> chosen;
    for (TrappedVolumeItem* item : CorvanCore::DataSetQuery<TrappedVolumeItem>(set))
        if (predicate(item->GetPart()))
            chosen.push_back(item);
    for (TrappedVolumeItem* item : chosen)
        database->DetachItem(item, false);
    return !chosen.empty();
}

bool RemoveItemsOfMissingParts(CorvanCore::DataSet* set)
{
    if (!set)
        return false;
    std::vector<CorvanCore::Part*> parts;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set))
        parts.push_back(part);
    // binary_search needs sorted input. Only addresses are compared: a part that still exists but
    // lies in another data set is not found, so its volumes go too.
    std::sort(parts.begin(), parts.end());
    return RemoveItemsWhere(
        [&parts](CorvanCore::Part* part) { return !part || !std::binary_search(parts.begin(), parts.end(), part); },
        set);
}

} // namespace TrappedVolumesDetection
