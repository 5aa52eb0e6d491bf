#pragma once
// Mirroring of the selected parts about an axis plane or an indicated plane, in place
// (kind 43) or into mirrored copies regrouped like their sources (kind 46).
#include <cstdint>
#include <string>

#include "model/operations/undo/OperationTemplates.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/items/ItemInterfaces.h"

struct OperationMirrorParameters {
    // In user length units: the YZ, XZ and XY plane on its perpendicular axis.
    float positionX = 0.0f, positionY = 0.0f, positionZ = 0.0f;
    // 0 YZ, 1 XZ, 2 XY, 3 the indicated plane.
    int32_t planeKind = 0;
    // The axis plane passes through the centre of the selection box.
    bool aroundBoxCenter = false;
    // n . p + d = 0; filled by the dialog for an indicated plane, written back for the
    // axis planes.
    CorvanCore::PlaneRecord plane;
    CorvanCore::IntegerBox selectionBox;
    std::wstring logText;
};

class OperationMirror : public CorvanCore::OperationUndoFile<OperationMirrorParameters> {
public:
    // 43 in place, 46 into copies.
    explicit OperationMirror(int32_t kind) : OperationUndoFile(kind) {}
    // An indicated plane without a normal is no plane: refused before anything is recorded.
    bool _PreOperation() override;
    bool _DoOperation() override;
};

namespace CorvanCore {
// The mirror in scene coordinates for the parameters (writes the axis planes back) and the
// plane shift s; `name` receives the plane's name for the log.
MMTransformMatrix BuildMirrorTransform(OperationMirrorParameters& parameters, int32_t& shift, const wchar_t*& name);
} // namespace CorvanCore
