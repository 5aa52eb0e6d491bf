/*
 * Runs the curvature operator on a private copy of the part and hands the copy over as the last
 * step. The progress steps of 10, 10 and 80 fill the range and are also the points where a cancel
 * takes effect; the copy is then destroyed and the last result stays.
 */
#include "tooling/quotation/analysis/CurvatureAnalysis.h"
#include "common/MUserUnit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/ToolingCurvatureAnalysis.h"
#include "tooling/quotation/analysis/AnalysisHelpers.h"

CurvatureOutcome RunCurvature(MStlBase* part, const CurvatureSettings& settings, std::unique_ptr<MStlBase>& result)
{
    AnalysisProgress progress;
    if (!part) {
        result.reset();
        return CurvatureOutcome::NoPart;
    }
    auto copy = std::make_unique<MStlBase>();
    copy->CopyFrom(*part);
    if (!AnalysisProgress::Step(10.0))
        return CurvatureOutcome::Cancelled;
    const double perMm = MUnit::_ConvertMmToStlUnits(1.0);
    ToolingCurvatureAnalysis op;
    op.mesh = copy.get();
    // The letters run against the operator's order: by default D, 1 mm, is the minimum radius and
    // C, 10 mm, the maximum.
    op.minimumRadius = settings.distanceD * perMm;
    op.maximumRadius = settings.distanceC * perMm;
    op.bandWidth = settings.distanceB * perMm;
    op.splitTolerance = settings.distanceA * perMm;
    op.iterations = settings.count;
    // flags[0] does not reach the operator.
    op.subdivide = settings.flags[2] != 0;
    op.filletEdges = settings.flags[1] != 0;
    if (!AnalysisProgress::Step(10.0))
        return CurvatureOutcome::Cancelled;
    op.Run();
    if (!AnalysisProgress::Step(80.0))
        return CurvatureOutcome::Cancelled;
    result = std::move(copy);
    return CurvatureOutcome::Done;
}
