#include "model/operations/parts/OperationTranslateParts.h"

#include "model/scene/database/DataSet.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/parts/Part.h"

namespace CorvanCore {

OperationTranslateParts::OperationTranslateParts(const std::vector<Part*>& parts, const int32_t offset[3],
                                                 const std::vector<IDataItem*>& others, int32_t kind)
    : OperationUndoFile(kind)
{
    for (int i = 0; i < 3; ++i)
        m_offset[i] = offset[i];
    for (Part* part : parts)
        Add(part, offset);
    for (IDataItem* item : others)
        Add(item, offset);
}

OperationTranslateParts::OperationTranslateParts(const std::vector<ItemMove>& moves, int32_t kind)
    : OperationUndoFile(kind)
{
    for (const ItemMove& move : moves)
        Add(move.item, move.offset);
    if (!m_moves.empty())
        for (int i = 0; i < 3; ++i)
            m_offset[i] = m_moves.front().offset[i];
}

void OperationTranslateParts::Add(IDataItem* item, const int32_t offset[3])
{
    if (!dynamic_cast<Part*>(item) && !dynamic_cast<ITransformable*>(item))
        return;
    ItemMove move;
    move.item = item;
    for (int i = 0; i < 3; ++i)
        move.offset[i] = offset[i];
    m_moves.push_back(move);
    AddToUndoScope(item);
}

bool OperationTranslateParts::_DoOperation()
{
    for (const ItemMove& move : m_moves) {
        if (auto* part = dynamic_cast<Part*>(move.item))
            part->Translate(move.offset[0], move.offset[1], move.offset[2]);
        else
            dynamic_cast<ITransformable*>(move.item)->TranslateBy(move.offset[0], move.offset[1], move.offset[2]);
    }
    return true;
}

} // namespace CorvanCore
