#pragma once
// The triangle reduction of the selected parts: whole meshes or only their marked triangles,
// each part through the kernel's edge-collapse reducer, as one undoable step of kind 59.
// A cancel between parts asks whether the parts reduced so far stay reduced (one step) or
// come back as they were.
#include <cstdint>
#include <functional>
#include <string>

#include "model/operations/undo/OperationTemplates.h"

class MStlBase;

struct OperationTriangleReductionParameters {
    double angle = 10.0;   // degrees, as typed
    int32_t iterations = 5;
    double detail = 1000.0; // internal length units
    bool keepTexturesIntact = true;
    bool wholePart = true;
    std::wstring logText;
};

// What one part's reduction hands the reducer.
struct TriangleReductionRequest {
    MStlBase* mesh = nullptr;
    int32_t detailUnits = 0;
    int32_t iterations = 0;
    double angleDegrees = 0.0; // a whole number of degrees
    bool keepTextures = true;
    bool markedOnly = false;
};

// The reducer's drivers; each returns the reducer's success flag.
bool ReduceTrianglesOfMesh(MStlBase* mesh, int32_t detailUnits, int32_t iterations, double angleDegrees,
                           bool keepTextures);
// The mesh's marked triangles only (the marks on the mesh itself).
bool ReduceMarkedTrianglesOfMesh(MStlBase* mesh, int32_t detailUnits, int32_t iterations, bool keepTextures,
                                 double angleDegrees);
// The request through the matching driver.
bool RunTriangleReduction(const TriangleReductionRequest& request);

class OperationTrangleReduction : public CorvanCore::OperationUndoFile<OperationTriangleReductionParameters> {
public:
    static constexpr int32_t kKind = 59;
    static constexpr int32_t kHistoryEvent = 49;
    static constexpr uint32_t kName = 35101, kKeepReducedQuestion = 37128;
    using Reducer = std::function<bool(const TriangleReductionRequest&)>;

    OperationTrangleReduction() : OperationUndoFile(kKind) {}
    bool _PreOperation() override;
    bool _DoOperation() override;

    // Who reduces each part (default: the drivers above).
    void SetReducer(Reducer reducer) { m_reducer = std::move(reducer); }

    // The angle rounded half away from zero, the detail truncated.
    static int32_t AngleDegrees(double angle);
    static int32_t DetailUnits(double detail);

private:
    Reducer m_reducer = RunTriangleReduction;
};
