#pragma once
// A picked plane turned to the bottom (or the top) of the selected parts, with an optional
// placement in height afterwards (kind 38).
#include <cstdint>
#include <set>

#include "model/operations/undo/OperationTemplates.h"
#include "model/operations/parts/PartCollection.h"

namespace CorvanCore {
class Part;
}

struct OperationRotateBottomPlaneParameters {
    // Where the plane was picked; carried along only.
    CorvanCore::Part* pickedPart = nullptr;
    // Only the normal is used.
    CorvanCore::PlaneRecord plane;
    // 0 nothing, 1 the selection keeps the height of its bottom, 2 a translation operation
    // on the selection, 3 each part or group on the machine's default part height.
    int32_t placement = 1;
    // Not 0: the picked face ends at the bottom, facing down.
    int32_t faceDown = 1;
};

class OperationRotateBottomPlane : public CorvanCore::OperationUndoFile<OperationRotateBottomPlaneParameters> {
public:
    OperationRotateBottomPlane() : OperationUndoFile(38) {}
    bool _PreOperation() override;
    bool _DoOperation() override;

    // Moves the part by dz with its coordinate systems and measurements; true when the part
    // was not yet in the set.
    static bool TranslatePartInZ(CorvanCore::Part* part, std::set<CorvanCore::Part*>& handled, int32_t dz);
};

namespace CorvanCore {
// The angles in degrees (about X, then about Y) that turn the normal onto +Z, in single
// precision; components below 0.00001 in magnitude count as zero.
void ComputeBottomPlaneAngles(const float normal[3], float& ax, float& ay);
} // namespace CorvanCore
