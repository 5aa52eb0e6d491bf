#pragma once
// The cylinder that best matches a set of triangles: the axis is the direction all
// triangle normals are perpendicular to (area weighted), radius and centre come from a
// circle through the points seen along the axis, the length from the points' extent
// along it. Everything is in millimetres.
#include <vector>
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/geometry/shapes/MMCylinder.h"

// All zero when the set has no area or its points admit no circle.
void FitCylinder(const std::vector<MStlTriangle*>& triangles, MMCylinder& cylinder);
