#include "kernel/geometry/transforms/PlaneDepth.h"

#include <cfloat>

DepthFunction PlaneToDepthFunction(const float normal[3], const float point[3], const MMFloatTransform& toView)
{
    // Normals turn with the inverse transpose; for the rotations and uniform scales views
    // use, the linear part gives the same direction, and the depth function only needs it
    // up to length.
    float n[3], p[3];
    MultiplyF(n, toView.linear, normal);
    MultiplyF(p, toView.linear, point);
    for (int i = 0; i < 3; ++i)
        p[i] += toView.translation[i];
    DepthFunction f;
    if (n[2] == 0.0f) {
        f.z0 = FLT_MAX;
        return f;
    }
    f.a = -n[0] / n[2];
    f.b = -n[1] / n[2];
    f.z0 = (n[0] * p[0] + n[1] * p[1] + n[2] * p[2]) / n[2];
    return f;
}
