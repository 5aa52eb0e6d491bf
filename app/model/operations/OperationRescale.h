#pragma once
// Per-axis rescaling of the selected parts about their own centres, a common centre or the
// bottom of their boxes, as one undo step (kind 42).
#include <cstdint>
#include <string>

#include "model/operations/undo/OperationTemplates.h"

struct OperationRescaleParameters {
    double factorX = 2.0, factorY = 2.0, factorZ = 2.0;
    // In user length units; used when not scaling about each part's own centre.
    double centerX = 0.0, centerY = 0.0, centerZ = 0.0;
    // The sizes the dialog shows; only logged.
    double deltaX = 1.0, deltaY = 1.0, deltaZ = 1.0;
    bool aroundOwnCenter = true;
    bool uniform = false;
    // The centre's Z becomes the bottom of the reference box.
    bool keepBottom = false;
    // Put into the part names; made from the factors when empty.
    std::wstring renameText;
    std::wstring logText;
};

class OperationRescale : public CorvanCore::OperationUndoFile<OperationRescaleParameters> {
public:
    OperationRescale() : OperationUndoFile(42) {}
    // The contract (no supports, no bounding-box measurements) and factors above 0.
    bool _PreOperation() override;
    // False when the user declined; nothing has changed then.
    bool _DoOperation() override;
};
