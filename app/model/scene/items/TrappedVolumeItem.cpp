#include "model/scene/items/TrappedVolumeItem.h"

#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"

namespace TrappedVolumesDetection {

TrappedVolumeItem::TrappedVolumeItem(const CorvanCore::Part* part) : m_owner(part ? part->GetUndoReference() : 0) {}

CorvanCore::Part* TrappedVolumeItem::GetPart() const
{
    CorvanCore::DataSet* set = GetDataSet();
    CorvanCore::Database* database = set ? set->GetDatabase() : nullptr;
    if (!database || m_owner == 0)
        return nullptr;
    return dynamic_cast<CorvanCore::Part*>(database->GetUndoPersistItems()->Find(m_owner));
}

} // namespace TrappedVolumesDetection
