#include "cad/loops/MCADPeriodicImages.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "kernel/geometry/predicates/PlanarPredicates.h"

namespace {

bool SeamImageAllowed(const MCADUVSurfaceLimits& limits, int32_t code)
{
    if (code <= 1)
        return limits.IsPeriodicU();
    if (code <= 3)
        return limits.IsPeriodicV();
    return limits.IsPeriodicU() && limits.IsPeriodicV();
}

double SeamUVDistance(const MCADUV& a, const MCADUV& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Distance from p to the segment a-b, the foot clamped to the segment.
double SeamDistanceToSegment3D(const MCADPoint3& p, const MCADPoint3& a, const MCADPoint3& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const double len2 = dx * dx + dy * dy + dz * dz;
    double t = 0;
    if (len2 > 0)
        t = std::fmax(0.0, std::fmin(1.0, ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / len2));
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y, ez = a.z + t * dz - p.z;
    return std::sqrt(ex * ex + ey * ey + ez * ez);
}

// Whether A's step towards B points at the side or corner of the code.
bool SeamPointsTowards(int32_t code, const MCADUV& a, const MCADUV& b)
{
    const bool lowU = a.x >= b.x, lowV = a.y >= b.y;
    switch (code) {
    case 0:
        return lowU;
    case 1:
        return !lowU;
    case 2:
        return lowV;
    case 3:
        return !lowV;
    case 4:
        return lowU || lowV;
    case 5:
        return !lowU || lowV;
    case 6:
        return !lowU || !lowV;
    case 7:
        return lowU || !lowV;
    default:
        return false;
    }
}

} // namespace

void ShiftToPeriodicImage(const MCADUVSurfaceLimits& limits, const MCADUV& point, MCADUV& out, int32_t code)
{
    static constexpr int kStepU[8] = {-1, 1, 0, 0, -1, 1, 1, -1};
    static constexpr int kStepV[8] = {0, 0, -1, 1, -1, -1, 1, 1};
    out = point;
    if (code < 0 || code > 7)
        return;
    out.x = point.x + kStepU[code] * limits.GetLengthU();
    out.y = point.y + kStepV[code] * limits.GetLengthV();
}

void FindNearestPeriodicImage(const MCADUVSurfaceLimits& limits, MCADUV& out, const MCADUV& p, const MCADUV& r)
{
    out = p;
    double best = SeamUVDistance(p, r);
    for (int32_t code = 0; code < 8; ++code) {
        if (!SeamImageAllowed(limits, code))
            continue;
        MCADUV image;
        ShiftToPeriodicImage(limits, p, image, code);
        const double d = SeamUVDistance(image, r);
        if (d < best) {
            best = d;
            out = image;
        }
    }
}

bool SharedSegmentEndpoint(const MCADUV& a0, const MCADUV& a1, const MCADUV& b0, const MCADUV& b1, MCADUV& out)
{
    for (const MCADUV* a : {&a0, &a1})
        for (const MCADUV* b : {&b0, &b1})
            if (a->x == b->x && a->y == b->y) {
                out = *a;
                return true;
            }
    return false;
}

bool SegmentIntersectionPoint(const MCADUV& a0, const MCADUV& a1, const MCADUV& b0, const MCADUV& b1, MCADUV& out)
{
    constexpr double kTolerance = 3.140185e-16;
    if (SharedSegmentEndpoint(a0, a1, b0, b1, out))
        return true;
    if (!SegmentsIntersect2D(a0, a1, b0, b1, kTolerance))
        return false;
    const MCADUV da = a1 - a0, db = b1 - b0;
    const double denominator = da.x * db.y - da.y * db.x;
    if (std::fabs(denominator) > kTolerance) {
        const double s = ((a0.y - b0.y) * db.x - (a0.x - b0.x) * db.y) / denominator;
        out = a0 + da * s;
        return true;
    }
    // Parallel and meeting: they overlap, and an end of one lies inside the other.
    const auto inside = [](double x, double e0, double e1) { return x > std::min(e0, e1) && x < std::max(e0, e1); };
    const struct {
        const MCADUV& point;
        const MCADUV& s0;
        const MCADUV& s1;
    } order[] = {{a0, b0, b1}, {a1, b0, b1}, {b1, a0, a1}, {b0, a0, a1}};
    for (int axis = 0; axis < 2; ++axis)
        for (const auto& c : order) {
            const auto coordinate = [axis](const MCADUV& p) { return axis == 0 ? p.x : p.y; };
            if (inside(coordinate(c.point), coordinate(c.s0), coordinate(c.s1))) {
                out = c.point;
                return true;
            }
        }
    return false;
}

bool FindSeamCrossing(MCADSeamCrossing& record, const MCADUV& a, const MCADUVSurface* surface, const MCADUV& b,
                      const MCADPoint3& a3, const MCADPoint3& b3)
{
    if (!surface)
        return false;
    const MCADUVSurfaceLimits& limits = surface->GetUVLimits();
    constexpr double kNearTie = 1.0 / (1 << 26);
    MCADUV images[8];
    for (int32_t code = 0; code < 8; ++code)
        ShiftToPeriodicImage(limits, a, images[code], code);
    int32_t best = 8;
    double bestDistance = DBL_MAX, bestUV = DBL_MAX;
    for (int32_t code = 0; code < 8; ++code) {
        if (code >= 4 && !(limits.IsPeriodicU() && limits.IsPeriodicV()))
            continue;
        if (!limits.IsBorderPeriodic(code) || !SeamPointsTowards(code, a, b))
            continue;
        MCADUV middle{(b.x + images[code].x) / 2, (b.y + images[code].y) / 2};
        MCADUV inside;
        limits.NearestPeriodicValue(middle, inside);
        MCADPoint3 middle3;
        surface->EvaluateForProjection(middle3, inside);
        const double d = SeamDistanceToSegment3D(middle3, a3, b3);
        const double e = SeamUVDistance(images[code], b);
        // A near tie in 3D goes to the shorter UV segment; the first finite distance is
        // always taken, a NaN or infinite one never.
        const bool better = d < bestDistance || (std::fabs(d - bestDistance) <= kNearTie && e < bestUV) ||
                            (best == 8 && d - bestDistance < kNearTie);
        if (better) {
            best = code;
            bestDistance = d;
            bestUV = e;
        }
    }
    if (best == 8)
        return false;
    record.m_imageCode = best;
    record.m_found = false;
    if (best <= 3) {
        MCADUV s0, s1, x;
        if (limits.GetBorderSegment(s0, s1, best) && SegmentIntersectionPoint(b, images[best], s0, s1, x)) {
            record.m_pointUV = x;
            surface->EvaluateForProjection(record.m_point3D, x);
            record.m_found = true;
        }
    }
    return true;
}
