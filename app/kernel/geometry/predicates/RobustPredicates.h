#pragma once
// Orientation of four points with an exact sign, and the triangle overlap filter in front
// of the exact boolean kernel. Inputs are finite doubles whose products neither overflow
// nor underflow (integer mesh coordinates always qualify).
#include "kernel/geometry/MMPoint.h"

// Six times the signed volume of the tetrahedron a, b, c, d: positive when d lies below the
// plane through a, b, c, that is on the side opposite to (b - a) x (c - a); 0 exactly when
// the four points are coplanar. The sign is always that of the exact determinant; the value
// is an approximation of it. A floating-point evaluation with an error bound decides
// almost every call; nearly coplanar points go through stages of growing exactness.
double orient3d(const MMPoint3d<double>& a, const MMPoint3d<double>& b, const MMPoint3d<double>& c,
                const MMPoint3d<double>& d);

// Twice the signed area of the triangle a, b, c: positive when they run counter-clockwise,
// 0 exactly when they are collinear; the sign is exact, as orient3d's.
double orient2d(const MMPoint2d<double>& a, const MMPoint2d<double>& b, const MMPoint2d<double>& c);

// False only when the triangles p1 q1 r1 and p2 q2 r2 certainly do not meet. Coplanar
// triangles and triangles that touch are reported as possibly overlapping.
bool TrianglesMayOverlap(const MMPoint3d<double>& p1, const MMPoint3d<double>& q1, const MMPoint3d<double>& r1,
                         const MMPoint3d<double>& p2, const MMPoint3d<double>& q2, const MMPoint3d<double>& r2);
