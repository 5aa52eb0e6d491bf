#pragma once
// The measures of a support surface's shape taken from its border: area, border length,
// width, slenderness, overhang, the share of self-supporting border and the area-weighted
// centre, which the angulation is centred on.
class MSupportSurface;

// Every measure computed (the border traced first when it is stale), the outer contour
// (the largest positive trapezoid sum) moved to the front of the border, the centroid
// taken, and the measures marked valid. Border lines (types 1, 2, 4 and 6) have no area.
// The sums run in single precision; a measure whose divisor is 0 is 0, or the largest
// float for slenderness and overhang.
void ComputeGeometricProperties(MSupportSurface& surface);
// The area-weighted centre of the border (in double precision; 0 on an axis along which
// the border encloses nothing) into the centroid and the angulation's centre, whose
// transformation is then set up again.
void ComputeCentroid(MSupportSurface& surface);
