#pragma once
// The rim of a hole as the test fillers walk it: its points in contour order and their mean.
#include <array>
#include <vector>
#include "kernel/mesh/features/MStlSurfaceBorder.h"

inline std::vector<MStlPoint*> RimOf(const MStlSurfaceBorderContour& contour)
{
    std::vector<MStlPoint*> rim;
    const MStlContourPoint* r = contour.GetFirst();
    for (int32_t i = 0; i < contour.GetCount() && r; ++i, r = r->next)
        rim.push_back(r->point);
    return rim;
}

inline std::array<double, 3> MeanOf(const std::vector<MStlPoint*>& rim)
{
    std::array<double, 3> m{0, 0, 0};
    for (const MStlPoint* p : rim) {
        m[0] += p->x;
        m[1] += p->y;
        m[2] += p->z;
    }
    for (double& v : m)
        v /= double(rim.empty() ? 1 : rim.size());
    return m;
}
