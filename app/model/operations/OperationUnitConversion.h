#pragma once
// Inches to millimetres or back: the meshes of the selected parts scaled uniformly about
// their own origin (kind 45), and the readers of a mesh's cached box in a length unit.
#include <cstdint>

#include "model/operations/undo/OperationTemplates.h"

class MStlBase;

struct OperationUnitConversionParameters {
    // 0 inches to millimetres (25.4), 1 millimetres to inches (0.03937008).
    int32_t conversion = 1;
};

class OperationUnitConversion : public CorvanCore::OperationUndoFile<OperationUnitConversionParameters> {
public:
    OperationUnitConversion() : OperationUndoFile(45) {}
    bool _PreOperation() override;
    // False when no part is left to convert.
    bool _DoOperation() override;
};

namespace CorvanCore {

// Creates and executes the conversion for the selected parts of the active data set.
bool ConvertSelectedPartsUnits(int32_t conversion);

// Length units of the box readers: 0 internal units, 1 user units, 2 millimetres (the
// internal scale), 3 inches; any other gives 0.
double ConvertLengthToUnit(double value, int32_t unit);
// A coordinate of the mesh's cached box (first or second kind) in the unit; `index` 0..5
// is x min, x max, y min, y max, z min, z max.
double GetMeshBoxCoordinate(MStlBase& mesh, int index, int32_t unit, bool secondBox);

} // namespace CorvanCore
