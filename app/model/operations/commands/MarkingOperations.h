#pragma once
// The marking operations: each marking click or marking command is one undo step. Marking
// an edge of a surface border (optionally with the triangles along it), the planar region or
// the surface around a picked triangle, or whatever a marking functor does to the parts of
// the undo scope. Kinds 71, 73 and 74 save the marks of every part of every data set.
#include <cstdint>
#include <vector>

#include "model/operations/undo/OperationTemplates.h"

class MStlSurfaceBorderContour;
struct MStlTriangle;

namespace CorvanCore {
class Part;
}

namespace Marking {

// What a marking command does to a list of parts.
class IFunctorBase {
public:
    virtual ~IFunctorBase() = default;
    virtual void Apply(std::vector<CorvanCore::Part*>& parts) = 0;
};

// The marking commands' actions. Marks are each part's own; visibility belongs to the
// mesh, so parts sharing a mesh change it once. A triangle that is hidden loses its mark.
// Shrinking and expanding look at the marks as they were before the step, one ring of
// triangles sharing a corner per step.
class ToggleMarking : public IFunctorBase {
public:
    // Every visible triangle: marked becomes unmarked and back.
    void Apply(std::vector<CorvanCore::Part*>& parts) override;
};
class UnmarkAll : public IFunctorBase {
public:
    void Apply(std::vector<CorvanCore::Part*>& parts) override;
};
class HideMarked : public IFunctorBase {
public:
    void Apply(std::vector<CorvanCore::Part*>& parts) override;
};
class ToggleVisibility : public IFunctorBase {
public:
    void Apply(std::vector<CorvanCore::Part*>& parts) override;
};
class MakeAllVisible : public IFunctorBase {
public:
    void Apply(std::vector<CorvanCore::Part*>& parts) override;
};
// Unmarks each marked triangle that shares a corner with an unmarked one.
class ShrinkMarking : public IFunctorBase {
public:
    void Apply(std::vector<CorvanCore::Part*>& parts) override;
};
// Marks each visible triangle that shares a corner with a marked visible one; marked
// hidden triangles lose their marks.
class ExpandMarking : public IFunctorBase {
public:
    void Apply(std::vector<CorvanCore::Part*>& parts) override;
};
// Shrinking then expanding drops thin spurs; the other order closes small gaps.
class ShrinkExpandMarking : public IFunctorBase {
public:
    void Apply(std::vector<CorvanCore::Part*>& parts) override;
};
class ExpandShrinkMarking : public IFunctorBase {
public:
    void Apply(std::vector<CorvanCore::Part*>& parts) override;
};

} // namespace Marking

// Pointers into the model, valid during execution only; undo and redo never read them.
struct OperationMarkEdgeParameters {
    CorvanCore::Part* part = nullptr;
    MStlSurfaceBorderContour* border = nullptr;
    bool adjacentTriangles = false;
};

struct OperationMarkPlaneParameters {
    CorvanCore::Part* part = nullptr;
    MStlTriangle* triangle = nullptr;
};

struct OperationMarkSurfaceParameters {
    CorvanCore::Part* part = nullptr;
    MStlTriangle* triangle = nullptr;
    // Unmarking takes the whole connected marked region, across sharp edges too.
    bool unmarkWholeSurface = false;
};

struct OperationMarkBaseParameters {
    // Owned by the command and alive through the execution.
    Marking::IFunctorBase* functor = nullptr;
};

// Toggles the contour's marked flag; with adjacent triangles the triangle on each contour
// edge follows it.
class OperationMarkEdge : public CorvanCore::OperationUndoFile<OperationMarkEdgeParameters> {
public:
    OperationMarkEdge() : OperationUndoFile(74) {}
    bool _DoOperation() override;
};

// Marks the least-squares planar region around an unmarked triangle, or unmarks it around a
// marked one, within the "Plane_Selection" tolerances.
class OperationMarkPlane : public CorvanCore::OperationUndoFile<OperationMarkPlaneParameters> {
public:
    OperationMarkPlane() : OperationUndoFile(71) {}
    bool _DoOperation() override;
};

// Marks or unmarks the surface grown from the triangle across edges within the mesh's
// wireframe angle, on the part's marking.
class OperationMarkSurface : public CorvanCore::OperationUndoFile<OperationMarkSurfaceParameters> {
public:
    OperationMarkSurface() : OperationUndoFile(73) {}
    bool _DoOperation() override;
};

// Hands the parts of its undo scope (in scope order) to the functor.
class OperationMarkBase : public CorvanCore::OperationUndoFile<OperationMarkBaseParameters> {
public:
    explicit OperationMarkBase(int32_t kind) : OperationUndoFile(kind) {}
    bool _DoOperation() override;
};

namespace CorvanCore {
// The scope items that are parts, in scope order.
void CollectPartsOfUndoSet(std::vector<Part*>& parts, const UndoScope& scope);
} // namespace CorvanCore
