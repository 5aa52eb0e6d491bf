#pragma once
// A plane seen through a view transform as a depth function of the view's pixel
// coordinates: z = z0 + a·x + b·y. Rasterisers clip against planes in this form.
#include "kernel/geometry/transforms/MMFloatTransform.h"

struct DepthFunction {
    float z0 = 0;
    float a = 0;
    float b = 0;
};

// The plane through point with the given normal, both in object coordinates, after the
// object-to-view transform. A plane that contains the view direction has no depth at any
// pixel: it comes back as a = b = 0 and z0 = the largest float, which rasterisers read as
// "removes everything".
DepthFunction PlaneToDepthFunction(const float normal[3], const float point[3], const MMFloatTransform& toView);
