/*
 * Builds a separate slab of eight triangles for each steep enough face of the source: the reversed
 * face, its shifted copy and two triangles per side. Neighbouring slabs are not joined, and the
 * source is only read.
 */
#include "support/WallOffsetOperator.h"

#include <algorithm>
#include <cmath>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "support/SupportPlane.h"

std::unique_ptr<MStlBase> WallOffsetOperator::Run(MStlBase& source) const
{
    auto out = std::make_unique<MStlBase>();
    if (distanceX == 0.0 || !std::isfinite(distanceX) || !std::isfinite(distanceZ))
        return out;
    // With the default angle of 2 the limit is cos(88°), about 0.035: a normal with z 0.02 passes,
    // one with 0.05 does not. The negated test below also turns away NaN.
    const double limit = std::cos((90.0 - angle) * M_PI / 180.0);
    source.ForEachTriangle([&](MStlTriangle* t) {
        const double nx = t->normal[0], ny = t->normal[1], nz = t->normal[2];
        const double horizontal = std::hypot(nx, ny);
        if (!(std::fabs(nz) < limit) || horizontal == 0.0)
            return;
        int32_t top = INT32_MIN;
        for (const MStlPoint* p : t->points)
            top = std::max(top, p->z);
        int32_t inner[3][3], outer[3][3];
        for (int i = 0; i < 3; ++i) {
            const MStlPoint* p = t->points[i];
            // Corners level with the highest one are all raised, so a triangle with a horizontal
            // upper edge lifts both its ends.
            const double lift = p->z == top ? distanceZ : 0.0;
            inner[i][0] = p->x;
            inner[i][1] = p->y;
            inner[i][2] = SupportTruncate(p->z + lift);
            // Dividing by the horizontal length makes the shift exactly distanceX long, before
            // truncation, even for a slightly tilted face.
            outer[i][0] = SupportTruncate(p->x + distanceX * nx / horizontal);
            outer[i][1] = SupportTruncate(p->y + distanceX * ny / horizontal);
            outer[i][2] = inner[i][2];
        }
        // The face itself turned inward, its offset copy facing out, and three sides.
        out->AddTriangle(inner[0], inner[2], inner[1]);
        out->AddTriangle(outer[0], outer[1], outer[2]);
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            out->AddTriangle(inner[i], inner[j], outer[j]);
            out->AddTriangle(inner[i], outer[j], outer[i]);
        }
    });
    out->RecalculateNormals(true);
    return out;
}
