#pragma once
// Parts moved by one integer offset as one undoable step (kind 35); the interactive
// handles commit their drags through it.
#include <cstdint>
#include <vector>

#include "model/operations/undo/OperationTemplates.h"

namespace CorvanCore {

class Part;

class OperationTranslateParts : public OperationUndoFile<ParametersDummy> {
public:
    OperationTranslateParts(const std::vector<Part*>& parts, const int32_t offset[3]);
    bool _DoOperation() override;
    const int32_t* GetOffset() const { return m_offset; }

private:
    std::vector<Part*> m_parts;
    int32_t m_offset[3];
};

} // namespace CorvanCore
