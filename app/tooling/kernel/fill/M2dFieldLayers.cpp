#include "tooling/kernel/fill/M2dFieldLayers.h"
#include <algorithm>

uint32_t AddRecordOver(M2dField& f, const uint32_t points[3], const int32_t heights[3], const M2dFieldZData& record)
{
    // An ear-clipped hole is a fan round one of its points: search from another.
    int first = 0;
    for (int k = 1; k < 3; ++k)
        if (f.Point(points[k]).triangles.size() < f.Point(points[first]).triangles.size())
            first = k;
    const uint32_t t = f.GetOrCreateTriangle(points[first], points[(first + 1) % 3], points[(first + 2) % 3], true);
    if (t == M2dField::NONE)
        return t;
    M2dFieldZData z = record;
    std::copy(heights, heights + 3, z.z);
    f.InsertRecord(t, points, z);
    return t;
}
