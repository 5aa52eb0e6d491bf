#pragma once
// The placement of the new point of a local remesh edit (kinds 2 to 7): a target function of
// one point on the mesh's integer grid that weighs the geometric error of the edit against
// the change of triangle shape, a start found by sampling the edit's triangle or edge, and
// an optional steepest descent from there. The optimiser only reads the mesh; one object
// serves one thread at a time.
#include <cstdint>
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/solvers/MTargetFunction.h"
#include "kernel/reduction/MLocalRemesher.h"

// The constants of one optimisation; the weights follow from the request's weight w.
struct ShapeOptimiserParameters {
    double edgeErrorFactor = 5.0;
    double badShapeLimit = 0.05;
    double errorWeight = 5.0;          // 10 w
    double deteriorationWeight = 500.0; // (1 - w) 1000
    double improvementWeight = 500.0;   // (1 - w) 1000
    double deteriorationLimit = 0.8;
    double collapseOffset = 500.0;
    double idealShape = 1.0;
    int32_t startSubdivisions = 20;
    double maximumDisplacementError = 500.0;
    double borderPlaneWeight = 10.0;
    int32_t shapeMeasure = 1;

    // From the request: its weight, its start subdivisions and its shape measure with that
    // measure's ideal value, or measure 1 and ideal 1 when the measure has none.
    static ShapeOptimiserParameters FromRequest(const LocalRemeshRequest& r);
};

// One candidate position and its rating. Terms and value are single precision.
struct ShapeEvaluationRecord {
    int32_t kind = 0;
    int32_t shapeMeasure = 1;
    MStlPoint* pointA = nullptr;
    MStlTriangle* triangleA = nullptr;
    MStlPoint* pointB = nullptr;
    int32_t position[3] = {0, 0, 0};
    float value = 0.0f;
    const ShapeOptimiserParameters* parameters = nullptr;
    float errorTerm = 0.0f;
    float deteriorationTerm = 0.0f;
    float improvementTerm = 0.0f;
};

class MTargetShapeOptimizer : public MTargetFunctionWithGradient {
public:
    // The request's elements and kind; calculations of kinds 3, 4, 5 and 7 run on `mesh`, in
    // `scratch` when given (else in one of the optimiser's own).
    MTargetShapeOptimizer(MStlBase* mesh, const LocalRemeshRequest& request, const ShapeOptimiserParameters& parameters,
                          LocalRemeshScratch* scratch = nullptr);

    int MaxFailedLineSearches(const MTargetFunctionParameter&) const override { return 3; }
    // Point A's position for kind 2, else the best sample of the element.
    void Initialise(MTargetFunctionParameter& p) override;
    // The rating of p truncated toward zero to the integer grid.
    double Value(const MTargetFunctionParameter& p) override;
    // Forward differences over one grid unit per axis, not normalised. The value at p itself is
    // the last one Value answered when that was for p.
    void Gradient(MTargetFunctionParameter& g, const MTargetFunctionParameter& p) override;

    // Samples the triangle (kinds 3, 5, 7) or the edge (4, 6) at steps of 1 / subdivisions and
    // returns the best sample, not truncated.
    MMPoint3d<double> SearchStartPosition();
    // Fills the terms of the current record's position, then its value.
    void RateCandidatePosition();
    void CombineTargetValue();
    bool MeasureDisplacementError();
    bool MeasureShapeChange();

    ShapeEvaluationRecord& Current() { return m_current; }
    const ShapeEvaluationRecord& BestStart() const { return m_bestStart; }
    // The ratings made so far (each a truncation, rating and combination).
    uint64_t RatingCount() const { return m_ratings; }

private:
    double RatePosition(const MMPoint3d<double>& p);
    void RateByCalculation();
    void RateAsFailed();

    [[maybe_unused]] MStlBase* m_mesh;
    ShapeOptimiserParameters m_parameters;
    ShapeEvaluationRecord m_current;
    ShapeEvaluationRecord m_bestStart;
    // Reused by every rating through a calculation.
    LocalRemeshScratch m_ownScratch;
    LocalRemeshScratch* m_scratch;
    uint64_t m_ratings = 0;
    // Kind 7: whether the apex may move, once known (-1 not yet).
    int m_apexMayMove = -1;
    // The last position Value rated, with its value.
    bool m_hasLast = false;
    double m_last[3] = {0, 0, 0};
    double m_lastValue = 0.0;
};

// The optimiser as the local remesher's position optimiser: the position for the context's
// request (kinds 2 to 7; others keep their target position). The caller decides whether the
// request asks for optimisation.
MMPoint3d<double> OptimiseTargetShape(const LocalRemeshContext& context);
// The same, rating in the caller's scratch (one per remesher, so ratings reuse its records).
MMPoint3d<double> OptimiseTargetShape(const LocalRemeshContext& context, LocalRemeshScratch& scratch);
