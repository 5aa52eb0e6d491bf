#pragma once
// Undo steps that set part colours or tidy meshes: new colour materials for parts (kind
// 142), removal of repeated triangles (kind 415) and colouring by surface regions (kind
// 143).
#include <cstdint>
#include <map>

#include "base/MMaterial.h"
#include "model/operations/undo/OperationTemplates.h"

namespace CorvanCore {
class Part;
}

struct OperationPartMaterialParameters {
    // The colour block (ambient, diffuse, specular, shininess, emissive) for each part.
    std::map<CorvanCore::Part*, MMaterial> materials;
};

class OperationPartMaterial : public CorvanCore::OperationUndoFile<OperationPartMaterialParameters> {
public:
    OperationPartMaterial();
    // False for an empty map.
    bool _PreOperation() override;
    bool _DoOperation() override;
    // The parts of the map with their colours.
    bool SaveState(bool before) override;
};

struct RemoveIdenticalTrianglesParameters {
    // 0 keep, 1 keep one, 2 remove every copy; only the low byte counts.
    int32_t sameOrientationMode = 0;
    int32_t oppositeOrientationMode = 0;
};

class OperationRemoveIdenticalTriangles : public CorvanCore::OperationUndoFile<RemoveIdenticalTrianglesParameters> {
public:
    OperationRemoveIdenticalTriangles() : OperationUndoFile(415) {}
    bool _PreOperation() override;
    bool _DoOperation() override;
};

class OperationAutoColorPart : public CorvanCore::OperationUndoFile<CorvanCore::ParametersDummy> {
public:
    OperationAutoColorPart() : OperationUndoFile(143) {}
    bool _PreOperation() override;
    bool _DoOperation() override;
};
