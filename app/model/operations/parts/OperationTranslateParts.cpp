#include "model/operations/parts/OperationTranslateParts.h"

#include "model/scene/database/DataSet.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/parts/Part.h"

namespace CorvanCore {

OperationTranslateParts::OperationTranslateParts(const std::vector<Part*>& parts, const int32_t offset[3],
                                                 const std::vector<IDataItem*>& others)
    : OperationUndoFile(35), m_parts(parts)
{
    for (Part* part : parts)
        AddToUndoScope(part);
    for (IDataItem* item : others)
        if (dynamic_cast<ITransformable*>(item)) {
            m_others.push_back(item);
            AddToUndoScope(item);
        }
    for (int i = 0; i < 3; ++i)
        m_offset[i] = offset[i];
}

bool OperationTranslateParts::_DoOperation()
{
    for (Part* part : m_parts)
        part->Translate(m_offset[0], m_offset[1], m_offset[2]);
    for (IDataItem* item : m_others)
        dynamic_cast<ITransformable*>(item)->TranslateBy(m_offset[0], m_offset[1], m_offset[2]);
    return true;
}

} // namespace CorvanCore
