#include "support/walls/RadiusRings.h"

#include <algorithm>
#include "support/MSupportSurface.h"
#include "support/SupportPlane.h"

namespace {

RadiusRingJob Job(uint8_t first, uint8_t continuation, bool in, bool out, int32_t R, int32_t H, int32_t S, int32_t M)
{
    return RadiusRingJob{first, continuation, in, out, R, std::max(H, M), S, M};
}

} // namespace

std::vector<RadiusRingJob> RadiusRingJobs(const MSupportSurface& surface)
{
    const SupportRadiusParameters& r = surface.parameters.radius;
    const bool broaden = r.SelectionType == 1 && float(r.BroadenSmallerThan) > surface.lengthOnPlatform;
    std::vector<RadiusRingJob> jobs;
    if (broaden || r.BorderEnabled)
        jobs.push_back(broaden ? Job(33, 32, r.BorderIn, r.BorderOut, r.BroadenReach, r.BroadenHeight, r.BroadenSpacing,
                                     r.BroadenMinimumHeight)
                               : Job(33, 32, r.BorderIn, r.BorderOut, r.BorderReach, r.BorderHeight, r.BorderSpacing,
                                     r.BorderMinimumHeight));
    if (broaden || r.InternalEnabled)
        jobs.push_back(broaden ? Job(36, 37, true, true, r.BroadenReach, r.BroadenHeight, r.BroadenSpacing,
                                     r.BroadenMinimumHeight)
                               : Job(36, 37, true, true, r.InternalReach, r.InternalHeight, r.InternalSpacing,
                                     r.InternalMinimumHeight));
    return jobs;
}

std::vector<double> RadiusRingHeights(const RadiusRingJob& job)
{
    std::vector<double> out;
    const int64_t R = job.reach, S = job.spacing;
    if (S >= R || R <= 0 || job.height <= 0 || S <= 0 || job.minimumHeight < 0 || !(job.inward || job.outward))
        return out;
    const double H = job.height, M = job.minimumHeight;
    const double d = double(R - S) * double(R - S);
    for (int64_t u = 1; u * S <= R; ++u) {
        const double x = double(u * S - R);
        out.push_back(M + (H - M) * x * x / d);
    }
    return out;
}

void RemoveRadiusRings(MSupportSurface& surface)
{
    surface.planes.RemoveIf([](const SupportPlane& p) {
        return p.type == 32 || p.type == 33 || p.type == 36 || p.type == 37;
    });
}
