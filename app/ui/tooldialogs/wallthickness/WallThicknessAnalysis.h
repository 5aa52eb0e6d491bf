#pragma once
// The wall-thickness analysis as one undo step: every selected part's mesh measured (and,
// on request, refined where its walls are thin) by the kernel's wall-thickness operator;
// the triangles whose thickness falls in (or, with the outside flag, out of) the band are
// gathered into areas of edge-connected triangles, which the results window lists.
#include <cstdint>
#include <vector>

#include "model/operations/undo/OperationTemplates.h"
#include "ui/tooldialogs/wallthickness/WallThicknessResults.h"

namespace CorvanCore {
class Part;
}

// Lengths in internal units. The layout is the results window's stored record.
struct WallThicknessParameters {
    double fixedDistance = 0.0; // the reduction's tolerance before measuring
    double filterDistance = 0.0;
    double bandMaximum = 0.0;
    double bandMinimum = 0.0;
    int32_t outside = 0; // the thicknesses outside the band instead of those inside
    double maximumEdge = 0.0;
    double wallAngle = 60.0; // degrees
    double secondAngle = 91.0; // degrees
    bool refineTriangles = false;
    bool useColour = false;
    int32_t iterations = 0;
};
static_assert(sizeof(WallThicknessParameters) == sizeof(WallThickness::Parameters::bytes));

class OperationWallThickness : public CorvanCore::OperationUndoFile<WallThicknessParameters> {
public:
    static constexpr int32_t kKind = 1047;
    OperationWallThickness() : OperationUndoFile(kKind) {}
    bool _PreOperation() override;
    // False when a band value is not a number, refinement has no positive maximum edge, no
    // part has a mesh, or on cancel; the undo state then takes back whatever the finished
    // steps refined.
    bool _DoOperation() override;

    // Where the main step puts the areas it found (the manager may delete the operation
    // before its caller looks).
    void SetAreasTarget(std::vector<WallThickness::ThinArea>* areas) { m_areas = areas; }

private:
    std::vector<WallThickness::ThinArea>* m_areas = nullptr;
};

namespace WallThickness {

WallThicknessParameters ToParameters(const Parameters& record);
Parameters ToRecord(const WallThicknessParameters& parameters);

// Whether a triangle's result (a fraction of the band, negative when not measured) is one
// the analysis reports.
bool IsReported(float fraction, const WallThicknessParameters& parameters);

// Runs the operation over the parts through the operation manager; the areas found on
// success (nothing is left behind on failure or cancel).
bool RunAnalysis(const std::vector<CorvanCore::Part*>& parts, const WallThicknessParameters& parameters,
                 std::vector<ThinArea>& areas);

// The results window's recompute goes through the operation.
void RegisterWallThicknessAnalysis();

} // namespace WallThickness
