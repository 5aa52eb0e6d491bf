#pragma once
// The unload operation, as far as the undo factory needs it: an undo-file operation of kind
// 9 that the factory creates for ad-hoc unloading. Its questions, saving and removal step
// come with the part tools.
#include <cstdint>

#include "model/operations/undo/OperationTemplates.h"

namespace CorvanCore {

// The removal's parameter block; its kind is 9.
struct OperationUndoFileRemovePartsParams {
    static constexpr int32_t KIND = 9;
};

} // namespace CorvanCore

class OperationUnloadPart : public CorvanCore::OperationUndoFile<CorvanCore::OperationUndoFileRemovePartsParams> {
public:
    // Both options clear: questions asked, changed parts offered for saving.
    OperationUnloadPart();

    bool skipQuestions = false;
    bool skipSaving = false;
};
