#pragma once
// The point of a triangle closest to a query point, with the region it lies in.
#include "kernel/geometry/MMPoint.h"

// Region codes of the closest point.
enum : int {
    TRIANGLE_REGION_FACE = 1,
    TRIANGLE_REGION_CORNER0 = 2,
    TRIANGLE_REGION_CORNER1 = 3,
    TRIANGLE_REGION_CORNER2 = 4,
    TRIANGLE_REGION_EDGE01 = 5,
    TRIANGLE_REGION_EDGE12 = 6,
    TRIANGLE_REGION_EDGE20 = 7
};

// Squared distance from q to the triangle (corners c, unit normal n). `direction` starts as
// the normal; for a closest point off the face farther than 0.2 (squared 0.04) it becomes
// the vector from that point to q, turned to the normal's side; it is not normalised.
double ClosestPointOnTriangle(const MMPoint3d<double> c[3], const MMPoint3d<double>& n, const MMPoint3d<double>& q,
                              MMPoint3d<double>& closest, int& region, MMPoint3d<double>& direction);
