#pragma once
// Collision and clearance detection between parts: the offending triangles of every part
// involved are marked as one undo step whose state is the parts' marks, selection and
// visibility (kind 53 for collisions, 163 for the clearance tool).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/mesh/queries/M3DTriangleTree.h"
#include "model/operations/undo/OperationTemplates.h"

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
    // The trees' search shares the pairs out between threads and hands them over one at a
    // time, so marking needs no lock of its own.
    bool IsParallel() const override { return true; }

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

// The parts, or every part of the data set of the first one.
void FillDetectionScope(CorvanCore::UndoScope& scope, const std::vector<CorvanCore::Part*>& parts, bool allOfDataSet);

// What both detections share: the reporting channel, the undo scope (the parts, or every part
// of the first part's data set) with their marks, selection and visibility, and their meshes
// when asked.
template <class P>
class DetectionOperation : public CorvanCore::OperationUndoFile<P> {
public:
    using IUserInterface = DetectionUserInterface;

    DetectionOperation(int32_t kind, std::shared_ptr<IUserInterface> ui, uint32_t captionId)
        : CorvanCore::OperationUndoFile<P>(kind), userInterface(std::move(ui))
    {
        this->m_name = LoadResourceText(captionId);
    }
    bool SaveState(bool before) override
    {
        CorvanCore::UndoScope scope;
        FillDetectionScope(scope, this->m_parameters.parts, scopeAllParts);
        CorvanCore::UndoStateInfo infos;
        if (saveUniqueParts)
            infos.Add(new CorvanCore::UndoStateInfoUniquePart(1));
        infos.Add(new CorvanCore::UndoStateInfoPart(14));
        return this->SaveScope(before, scope, infos);
    }

    std::shared_ptr<IUserInterface> userInterface;
    bool saveUniqueParts = false;
    bool scopeAllParts = false;
};

class OperationCollisionDetection : public DetectionOperation<CollisionDetectionParameters> {
public:
    OperationCollisionDetection(int32_t kind, std::shared_ptr<IUserInterface> userInterface)
        : DetectionOperation(kind, std::move(userInterface), 35095)
    {
    }
    bool _PreOperation() override;
    bool _DoOperation() override;

private:
    bool IntersectionPass();
    bool ClearancePass();
};

class OperationClearanceDetection : public DetectionOperation<ClearanceDetectionParameters> {
public:
    OperationClearanceDetection(int32_t kind, std::shared_ptr<IUserInterface> userInterface)
        : DetectionOperation(kind, std::move(userInterface), 1421)
    {
    }
    bool _PreOperation() override;
    // Every pair within the clearance, or each part against itself when it is alone;
    // marked parts are shown.
    bool _DoOperation() override;
};
