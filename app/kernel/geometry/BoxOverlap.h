#pragma once
// Overlap of two boxes when the second is placed by a transformation: the pruning test of
// tree-against-tree queries.
#include "kernel/geometry/transforms/MMTransform.h"

// Boxes as six doubles: x min, x max, y min, y max, z min, z max. True when box B, mapped
// by the transform (an affine map), overlaps box A; touching counts as overlapping. The
// separating-axis test over the three axes of A, the three face normals of the mapped B and
// the nine cross products of their edges; it never drops overlapping boxes.
bool BoxesOverlapUnderTransform(const MMTransformMatrix& transform, const double boxA[6], const double boxB[6]);
