#pragma once
// Collision and clearance detection between parts: the offending triangles of every part
// involved are marked as one undo step whose state is the parts' marks, selection and
// visibility (kind 53 for collisions, 163 for the clearance tool).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/M3DTriangleTree.h"
#include "model/operations/OperationTemplates.h"

class IStlMarkTriangles;

namespace CorvanCore {
class Part;
}

// Marks the triangle of each mesh in its marking for every intersecting pair.
class IntersectedTrianglesPredicate : public MeshQueries::CollisionPredicate {
public:
    IntersectedTrianglesPredicate(IStlMarkTriangles* first, IStlMarkTriangles* second) : m_first(first), m_second(second)
    {
    }
    void operator()(MStlTriangle* first, MStlTriangle* second) override;

private:
    IStlMarkTriangles* m_first;
    IStlMarkTriangles* m_second;
};

struct CollisionDetectionParameters {
    // Internal units; below 1.0 the parts are tested for intersection, from 1.0 on for
    // distance.
    double clearance = 0.0;
    std::vector<CorvanCore::Part*> parts;
    bool requireNoAssembly = true;
};

struct ClearanceDetectionParameters {
    double clearance = 0.0;
    std::vector<CorvanCore::Part*> parts;
};

// What the creator shows or logs; the operations call the first two.
class DetectionUserInterface {
public:
    virtual ~DetectionUserInterface() = default;
    virtual void ErrNoInputParts() = 0;
    virtual void ErrInvalidParameters(const std::wstring& text) = 0;
    virtual void CollidedPartsNumber(int32_t number) = 0;
};

class OperationCollisionDetection : public CorvanCore::OperationUndoFile<CollisionDetectionParameters> {
public:
    using IUserInterface = DetectionUserInterface;

    OperationCollisionDetection(int32_t kind, std::shared_ptr<IUserInterface> userInterface);
    bool _PreOperation() override;
    bool _DoOperation() override;
    // The scope's parts (or all parts of the first part's data set) with their marks,
    // selection and visibility, and their meshes when asked.
    bool SaveState(bool before) override;
    bool SaveDetectionScope(bool before, const CorvanCore::UndoScope& scope, const CorvanCore::UndoStateInfo& infos)
    {
        return SaveScope(before, scope, infos);
    }

    std::shared_ptr<IUserInterface> userInterface;
    bool saveUniqueParts = false;
    bool scopeAllParts = false;

private:
    bool IntersectionPass();
    bool ClearancePass();
};

class OperationClearanceDetection : public CorvanCore::OperationUndoFile<ClearanceDetectionParameters> {
public:
    using IUserInterface = DetectionUserInterface;

    OperationClearanceDetection(int32_t kind, std::shared_ptr<IUserInterface> userInterface);
    bool _PreOperation() override;
    // Every pair within the clearance, or each part against itself when it is alone;
    // marked parts are shown.
    bool _DoOperation() override;
    bool SaveState(bool before) override;
    bool SaveDetectionScope(bool before, const CorvanCore::UndoScope& scope, const CorvanCore::UndoStateInfo& infos)
    {
        return SaveScope(before, scope, infos);
    }

    std::shared_ptr<IUserInterface> userInterface;
    bool saveUniqueParts = false;
    bool scopeAllParts = false;
};
