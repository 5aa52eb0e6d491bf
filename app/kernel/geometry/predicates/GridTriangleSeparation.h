#pragma once
// A quick test in doubles that two triangles on integer positions surely do not meet beyond
// the corners (and the edge) they share, for checks that test many pairs, nearly all apart.
// It answers "apart" only where the exact test (GridTrianglesCross) says they do not cross;
// false means undecided, and the exact test settles the pair. Coordinates lie within +-2^30;
// both triangles have three corners that are not collinear.
#include "kernel/geometry/predicates/GridTriangleCrossing.h"

// A triangle's plane in doubles, taken once for the many pairs a triangle is tested in: the
// side of a position is then one dot product.
struct GridSidePlane {
    double origin[3];
    double normal[3];
    // Per axis, the magnitudes of the two products of the normal's component; they bound
    // the rounding of the dot product.
    double spread[3];
};

GridSidePlane GridPlaneOf(const GridPosition t[3]);

// +1 or -1 when position d lies clearly on that side of the plane (the side
// GridOrientation(t[0], t[1], t[2], d) gives), 0 when the doubles cannot tell.
int GridClearSide(const GridSidePlane& p, const GridPosition& d);

// True only when triangles a and b (with their planes) surely do not cross.
bool GridTrianglesClearlyApart(const GridPosition a[3], const GridSidePlane& pa, const GridPosition b[3],
                               const GridSidePlane& pb);
