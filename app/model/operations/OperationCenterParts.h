#pragma once
// Parts centred over the base plates of the active data set, at the preferred height above
// them (kind 40).
#include "model/operations/undo/OperationTemplates.h"

namespace Holdrex {

class OperationCenterParts : public CorvanCore::OperationUndoFile<CorvanCore::ParametersDummy> {
public:
    OperationCenterParts() : OperationUndoFile(40) {}
    // False without a base plate; with fixtures, only when the user agrees.
    bool _PreOperation() override;
    bool _DoOperation() override;
    // The scope's parts with their placements, and the coordinate systems and measurements
    // that move with them.
    bool SaveState(bool before) override;
};

// The translation that centres the parts' box over the plates' box and puts its bottom
// `height` above their top; halves truncate toward zero.
void ComputeCentringOffset(const CorvanCore::IntegerBox& parts, const CorvanCore::IntegerBox& plates, int32_t height,
                           int32_t offset[3]);

} // namespace Holdrex
