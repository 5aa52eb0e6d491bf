#pragma once
// Holes cut into the walls of a support surface along whole plane chains: a staggered
// lattice of diamonds, or rows of rectangles.
#include <cstdint>

class MSupportSurface;
class SupportPlane;
struct SupportPerforationParameters;

// Where the diamond columns of a chain go, in chain positions (internal units).
struct DiamondLayout {
    bool valid = false;
    bool closed = false;
    double length = 0.0;  // L
    double pitch = 0.0;   // g
    double lo = 0.0, hi = 0.0;
    double firstColumn = 0.0;  // h
    int32_t columns = 0;       // column count of the fit
    double margin = 0.0;       // rest at each end of an open line chain
    double beam = 0.0;         // t
    double width = 0.0;        // w
    double holeHeight = 0.0;   // H
    double verticalPitch = 0.0;  // V
};

// The perforation block of the plane's type, or null when the plane keeps a solid wall.
const SupportPerforationParameters* PerforationBlockFor(const MSupportSurface& surface, const SupportPlane& plane);

DiamondLayout LayOutDiamonds(const MSupportSurface& surface, const SupportPlane& head,
                             const SupportPerforationParameters& block);

// Rows of rectangular holes in horizontal bands along the chain the plane heads.
void PerforateChainRectangular(MSupportSurface& surface, SupportPlane& head, const SupportPerforationParameters& block);

// Cuts the diamonds of the chain the plane heads.
void PerforateChainDiamond(MSupportSurface& surface, SupportPlane& head, const SupportPerforationParameters& block);

// The perforation pass of a surface, once: nothing while its perforations are applied.
void PerforateSurface(MSupportSurface& surface);
