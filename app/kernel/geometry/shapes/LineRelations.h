#pragma once
// How lines, planes and directions stand to each other, for the measurements: the angle
// of one direction to another about an axis, the meeting point of two lines of the plane,
// a line along a plane and the line two planes share. The plain relations of lines
// (parallel, nearest points, meeting, a point near a line) are MMLine.h's.
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/shapes/MMLine.h"

// The angle in [0, 2 pi) that turns v onto u counter-clockwise seen from the tip of `axis`:
// the angle between them, or 2 pi minus it when (v x u) . axis is negative. 0 when either vector is shorter than 2^-26 with
// the other (their cosine counts as 0, a quarter turn: pi / 2).
double OrientedAngleAboutAxis(const MMPoint3d<double>& axis, const MMPoint3d<double>& u, const MMPoint3d<double>& v);

// The point where the line through a1 and a2 meets the line through b1 and b2 in the plane;
// false, `out` untouched, when the determinant of their directions is below 2^-26 in
// magnitude (parallel lines or a line of no length).
bool IntersectLines2D(const MMPoint2d<double>& a1, const MMPoint2d<double>& a2, const MMPoint2d<double>& b1,
                      const MMPoint2d<double>& b2, MMPoint2d<double>& out);

// Whether the line runs along the plane: the angle between the plane's normal and the line's
// direction is within `tolerance` radians of a right angle (a line or normal of no length
// counts as along).
bool IsLineParallelToPlane(const MMLine& line, const MMPlane& plane, double tolerance);

// The line two planes share: its unit direction n1 x n2 and a point of both planes, solved
// with z = 0 where the x, y parts of the normals decide it (their determinant beyond the
// tolerance), else with y = 0, else with x = 0. False, nothing set, when no determinant
// exceeds the tolerance (parallel planes or a normal of no length).
bool IntersectPlanes(const MMPlane& first, const MMPlane& second, double tolerance, MMPoint3d<double>& point,
                     MMPoint3d<double>& direction);
