#pragma once
// The hearing-aid workflow's operation: it would run the machine definition's hearing-aid
// settings over the parts, saving the parts' transformation, selection and names, the
// unique meshes and the data set's identity card for its undo. The workflow itself is not
// part of this program, so its first step refuses and nothing is recorded or changed.
#include <memory>
#include <vector>

#include "machines/MSAXMachine.h"
#include "machines/blocks/MSaxVudezorIris.h"
#include "model/operations/undo/OperationTemplates.h"

namespace CorvanCore {
class Part;
}

class OperationVudezorIris : public CorvanCore::OperationUndoFile<CorvanCore::ParametersDummy> {
public:
    // The aspects its undo state would keep: parts 140 (selection, visibility, names),
    // unique parts 1 (the mesh), data sets 1 (the identity card).
    static constexpr int32_t kPartAspects = 140, kUniquePartAspects = 1, kDataSetAspects = 1;
    OperationVudezorIris();
    ~OperationVudezorIris() override;

    bool _PreOperation() override { return false; }
    bool _DoOperation() override { return false; }

    MSaxVudezorIris settings;
    std::unique_ptr<MSAXMachine> machine;
    std::vector<CorvanCore::Part*> parts, supportParts, savedParts;
};
