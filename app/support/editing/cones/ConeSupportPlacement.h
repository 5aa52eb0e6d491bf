#pragma once
// Cone supports placed by hand: the values the cone dialog hands to the placement, the
// facing rule for the upper contact, where a vertical cone stands, and the commit that turns
// the picked triangle into a cone surface of its own. Points are the part's mesh
// coordinates in internal units. Window-free, so the rules are tested without a view.
#include <cstdint>

class MStlBase;
class MSupportSurface;
struct MStlTriangle;

namespace CorvanCore {
class Part;
}

namespace SupportGeneration {

// The cone dialog's values: lengths in millimetres, the angle in degrees, the radio states.
struct ConePlacementParameters {
    double contactPart = 0.5;
    double contactPlatform = 0.8;
    double angle = 2.0;
    double upperZOffset = 0.25;
    double lowerZOffset = 0.25;
    int vertical = 1;
    int sizeByValue = 1;
    int sizeByAngle = 0;
};

// The surface type a placed cone becomes, and the undo kind of placing one.
constexpr int32_t kConeSurfaceType = 15;
constexpr int32_t kPlaceConeKind = 1054;
// How far from straight down an upper contact may face.
constexpr double kConeFacingLimitDegrees = 80.0;

// Whether a triangle of the unit normal takes an upper contact: within the facing limit of
// straight down (with a small allowance).
bool FacesDownForCone(const double normal[3]);

// The z a vertical cone hanging from `upper` stands on: the platform, raised to each crossing
// of the mesh by the vertical line through `upper` that lies above the height reached so far
// and clearly below the contact, walked from the lowest. Only this mesh counts.
double DropToSupportBase(MStlBase* mesh, const double upper[3], double platform);

// One undoable step of kind 1054: a surface of the picked triangle, of type 15, holding the
// cone between the points with the parameters' sizes and Z offsets, rebuilt at once. Null,
// with nothing recorded, when the part is no longer in the active data set, has no support,
// or its mesh no longer holds the triangle (an undo may have taken them since the pick).
MSupportSurface* CommitConeSupport(CorvanCore::Part* part, MStlTriangle* triangle, const double upper[3],
                                   const double lower[3], const ConePlacementParameters& parameters);

} // namespace SupportGeneration
