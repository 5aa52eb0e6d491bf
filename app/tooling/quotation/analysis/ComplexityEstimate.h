#pragma once
// Proposes the geometric complexity of the cavity (1 to 20) from the part's mesh alone:
// the mesh is divided into surfaces at edges sharper than 30 degrees, and the rating grows
// with the number of comparable surfaces and with the share of curved area.
//
// The surfaces are found by the mesh divider, so the user's own surface partition of the
// part stays as it was.
#include <optional>
#include <vector>

class MStlBase;
struct MStlTriangle;

class CPricoraAutoEstimate {
public:
    virtual ~CPricoraAutoEstimate() = default;

    // The estimate in [1, 20); none for a mesh without area.
    std::optional<float> Estimate(MStlBase& mesh) const;
    static float MapToScale(float c, int n);
    // Every vertex of the surface lies within 1 mm of the reference triangle's plane.
    static bool IsFlatSurface(const MStlTriangle& reference, const std::vector<MStlTriangle*>& surface);
};
