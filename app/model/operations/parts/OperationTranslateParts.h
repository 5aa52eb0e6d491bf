#pragma once
// Parts (and other placeable items, such as slice stacks) moved by one integer offset as
// one undoable step (kind 35); the interactive handles commit their drags through it.
#include <cstdint>
#include <vector>

#include "model/operations/undo/OperationTemplates.h"

namespace CorvanCore {

class IDataItem;
class Part;

class OperationTranslateParts : public OperationUndoFile<ParametersDummy> {
public:
    // `others`: items moved with the parts; those that cannot be placed are skipped.
    OperationTranslateParts(const std::vector<Part*>& parts, const int32_t offset[3],
                            const std::vector<IDataItem*>& others = {});
    bool _DoOperation() override;
    const int32_t* GetOffset() const { return m_offset; }

private:
    std::vector<Part*> m_parts;
    std::vector<IDataItem*> m_others;
    int32_t m_offset[3];
};

} // namespace CorvanCore
