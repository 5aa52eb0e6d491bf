/*
 * Finds where the lines from the centre of similitude of two circles touch a sampled outline. The
 * classifier places that centre against one edge at a time, and the walk records a vertex when the
 * answer changes. The outputs are written only after the checks have passed.
 */
#include "kernel/geometry/shapes/ConeOutline.h"

#include <cmath>

namespace Corvan {

EdgeSide ClassifyAgainstEdge(OutlinePoint point, OutlinePoint p0, OutlinePoint p1)
{
    const double ax = p1.x - p0.x, ay = p1.y - p0.y;
    const double bx = point.x - p0.x, by = point.y - p0.y;
    const double cross = ax * by - bx * ay;
    if (cross > 0)
        return EdgeSide::Left;
    if (cross < 0)
        return EdgeSide::Right;
    // From here the point is collinear with the edge, so opposite signs in either component put it
    // before p0. A zero-length edge gives Beyond, or Origin when the point equals p0.
    if (ax * bx < 0 || ay * by < 0)
        return EdgeSide::Behind;
    if (ax * ax + ay * ay < bx * bx + by * by)
        return EdgeSide::Beyond;
    if (point.x == p0.x && point.y == p0.y)
        return EdgeSide::Origin;
    if (point.x == p1.x && point.y == p1.y)
        return EdgeSide::Destination;
    return EdgeSide::Between;
}

bool ConeOutlineTangents(OutlinePoint (&firstTangents)[2], OutlinePoint a, OutlinePoint b,
                         OutlinePoint (&secondTangents)[2], const std::vector<OutlinePoint>& outline, double rb,
                         double ra)
{
    if (outline.size() < 2 || ra == 0 || !std::isfinite(ra) || !std::isfinite(rb))
        return false;
    const double difference = ra - rb;
    // With ra = 2 and rb = 1, k is 1 and m lies as far past b as b is from a. Equal radii would
    // divide by zero, so 0.01 keeps m finite.
    const double k = std::fabs(difference) < 2.220446049250313e-16 ? rb / 0.01 : rb / difference;
    const OutlinePoint m{b.x + (b.x - a.x) * k, b.y + (b.y - a.y) * k};

    OutlinePoint found[2];
    int count = 0;
    EdgeSide current = EdgeSide::Left;
    for (size_t i = 0; i + 1 < outline.size(); ++i) {
        const EdgeSide side = ClassifyAgainstEdge(m, outline[i], outline[i + 1]);
        if (side == EdgeSide::Between || side == EdgeSide::Origin || side == EdgeSide::Destination)
            return false;
        if (i == 0) {
            current = side;
            continue;
        }
        if (side != current) {
            found[count++] = outline[i + 1];
            current = side;
            if (count == 2)
                break;
        }
    }
    if (count == 0)
        return false;
    // The closing edge is not walked, so the first point stands in for the second change.
    if (count == 1)
        found[1] = outline.front();
    for (int i = 0; i < 2; ++i) {
        firstTangents[i] = found[i];
        secondTangents[i] = OutlinePoint{b.x + (found[i].x - a.x) * rb / ra, b.y + (found[i].y - a.y) * rb / ra};
    }
    return true;
}

} // namespace Corvan
