/*
 * Turns the places where a surface's walls stand on the platform into concentric offset contours,
 * and appends one short plane for every contour segment of nonzero length. MakeRadiusRings drives
 * the work: it drops the old rings, sorts the walls into a border and an inner group, and hands
 * each job the footprint of its group, which MakeRings offsets once per height and direction. The
 * walls are gathered before the first ring is appended, so rings do not feed later footprints.
 * With active angulation the offsetting is done at the shifted platform position and the result is
 * mapped back to unshifted plane lines.
 */
#include "support/walls/RadiusRings.h"

#include <algorithm>
#include <cmath>
#include "kernel/polygon2d/M2dBoolean.h"
#include "kernel/polygon2d/M2dGraphBorderConvert.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportPlane.h"
#include "support/surface/SurfaceRegions.h"

namespace {

// The values come from machine files as they are: a ring count or spacing past these is a
// damaged file, which would otherwise allocate and offset without end.
constexpr int64_t kMaxRadiusRings = 1000;
constexpr int64_t kMinRadiusRingSpacing = 100; // 0.01 mm

// The height is raised to the minimum height, so ring heights cannot grow with distance: H = 300
// with M = 500 gives rings that are all 500 high.
RadiusRingJob Job(uint8_t first, uint8_t continuation, bool in, bool out, int32_t R, int32_t H, int32_t S, int32_t M)
{
    return RadiusRingJob{first, continuation, in, out, R, std::max(H, M), S, M};
}

bool IsBorderWall(uint8_t t)
{
    return t == 1 || t == 2 || t == 10 || t == 11 || t == 14 || t == 15 || t == 38 || t == 39;
}

// Shares no type with the border set. A type in neither set, such as 21 or the ring types
// themselves, adds nothing to a footprint.
bool IsInnerWall(uint8_t t)
{
    return (t >= 3 && t <= 9) || t == 12 || t == 13 || (t >= 16 && t <= 20) || (t >= 22 && t <= 25) || t == 30 ||
           t == 31;
}

// A surface without an owner falls back to the default platform height.
double PlatformOf(const MSupportSurface& s)
{
    return s.owner ? s.owner->platformHeight : MSupport::kDefaultPlatformHeight;
}

} // namespace

std::vector<RadiusRingJob> RadiusRingJobs(const MSupportSurface& surface)
{
    const SupportRadiusParameters& r = surface.parameters.radius;
    // The comparison is strict, so a surface exactly at the threshold is not broadened. Broadening
    // emits both jobs even if border and internal rings are disabled, but the border job still
    // obeys BorderIn and BorderOut and yields no heights when both are off.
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
    // S >= R has to be refused because R == S would make the divisor d zero. The minimum spacing
    // is tested before R / S, which keeps that division away from a zero spacing.
    if (S >= R || R <= 0 || job.height <= 0 || S < kMinRadiusRingSpacing || job.minimumHeight < 0 ||
        !(job.inward || job.outward) || R / S > kMaxRadiusRings)
        return out;
    const double H = job.height, M = job.minimumHeight;
    const double d = double(R - S) * double(R - S);
    // With R = 4000, S = 1000, H = 5000 and M = 1000 the heights are 5000, 2777.8, 1444.4 and
    // 1000. If R is no multiple of S, the last ring lies short of R and ends above M whenever H
    // exceeds M.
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

void PlaneFootprint(const std::vector<const SupportPlane*>& planes, const MSupportSurface& surface,
                    CONTOUR_LAYER& layer)
{
    // Span heights are floats and are compared exactly below, so the platform height is narrowed
    // to float first.
    const float P = float(PlatformOf(surface));
    M2dBoolean graph;
    const auto add = [&](const SupportPlane& p, float t0, float t1) {
        double x0 = p.startX + double(p.dirX) * t0, y0 = p.startY + double(p.dirY) * t0;
        double x1 = p.startX + double(p.dirX) * t1, y1 = p.startY + double(p.dirY) * t1;
        if (p.angled) {
            AngulationApply(x0, y0, P, -1, *p.angled, x0, y0);
            AngulationApply(x1, y1, P, -1, *p.angled, x1, y1);
        }
        M2dGraphPoint* a = graph.AddPoint(SupportTruncate(x0), SupportTruncate(y0));
        M2dGraphPoint* b = graph.AddPoint(SupportTruncate(x1), SupportTruncate(y1));
        // Truncation can bring both ends to the same graph point; such a segment is dropped.
        if (a != b)
            graph.AddLine(b, a, false);
    };
    for (const SupportPlane* p : planes) {
        bool open = false;
        float t0 = 0, t1 = 0;
        for (const ProfileSpan* span : p->profile.Spans()) {
            // A span counts with its whole width as soon as one of its two lower corners is on the
            // platform.
            const bool on = span->lower1 == P || span->lower2 == P;
            // Spans 0 to 0.4 and 0.4 to 1, both on the platform, become one segment. A gap, or a
            // span off the platform between them, closes the run and gives two.
            if (on && open && span->x1 == t1) {
                t1 = span->x2;
                continue;
            }
            if (open)
                add(*p, t0, t1);
            open = on;
            t0 = span->x1, t1 = span->x2;
        }
        if (open)
            add(*p, t0, t1);
    }
    M2dGraphBorderConvert<M2dGraphBorderExtractSource2dGraph, M2dGraphExtractContourLayer> convert({graph}, {&layer});
    convert.Convert(M2dBoolean::NO_WINDING, true, false, true);
}

std::vector<SupportPlane*> MakeRings(const CONTOUR_LAYER& footprint, MSupportSurface& surface, const RadiusRingJob& job)
{
    std::vector<SupportPlane*> made;
    const std::vector<double> heights = RadiusRingHeights(job);
    if (!footprint.head || heights.empty())
        return made;
    const double P = PlatformOf(surface);
    CONTOUR_LAYER base;
    InitContourLayer(&base);
    // The copy is reversed and shifted below, while the caller's footprint must stay as it is.
    CopyContourLayer(&base, &footprint);
    // Closed footprints turned clockwise, so that a negative offset moves them outward.
    for (CONTOUR* c = base.head; c; c = c->next)
        if (c->closed) {
            if (!IsClockwise(c))
                ReverseContour(c);
            c->outer = c->clockwise = 1;
        }
    const AngledTransformation* angled = nullptr;
    if (surface.parameters.angulation.Enabled) {
        surface.SetUpAngledTransformation(false);
        if (surface.angulation.Active)
            angled = &surface.angulation;
    }
    AngledOffsets back;
    if (angled) {
        back = AngledShiftAndDraft(*angled, P, -1);
        // Points move to where the leaning wall meets the platform, so that ring spacing is
        // measured there.
        for (CONTOUR* c = base.head; c; c = c->next)
            for (int32_t i = 0; i < c->count; ++i) {
                double x, y;
                AngulationApply(c->points[i].x, c->points[i].y, P, -1, *angled, x, y);
                c->points[i] = {SupportTruncate(x), SupportTruncate(y)};
            }
    }
    // Solves q = p * (1 + draft) - centre * draft + shift for p, because planes store their
    // unshifted line. With no draft and a shift of 500, 10500 goes back to 10000.
    const auto unshift = [&](const CONTOUR_POINT& q) {
        if (!angled)
            return q;
        return CONTOUR_POINT{
            SupportTruncate((q.x - back.shiftX + angled->ScaleCenter[0] * back.draftX) / (1 + back.draftX)),
            SupportTruncate((q.y - back.shiftY + angled->ScaleCenter[1] * back.draftY) / (1 + back.draftY))};
    };
    CONTOUR_LAYER ring;
    InitContourLayer(&ring);
    for (int direction = 0; direction < 2; ++direction) {
        if (direction == 0 ? !job.outward : !job.inward)
            continue;
        for (size_t u = 1; u <= heights.size(); ++u) {
            // Offsets start from the base contour instead of the previous ring, so rounding does
            // not add up: ring 3 at spacing 1000 is one offset of 3000.
            const int32_t d = SupportTruncate(double(u) * job.spacing);
            OffsetRegionLayer(base, ring, direction == 0 ? -d : d, false);
            const float top = float(P + heights[u - 1]);
            for (const CONTOUR* c = ring.head; c; c = c->next) {
                const int32_t n = c->count;
                // A closed contour of 4 points has 4 segments, the last from point 3 back to point
                // 0 through k % n; an open one has 3.
                const int32_t last = c->closed ? n : n - 1;
                for (int32_t k = 1; k <= last; ++k) {
                    const CONTOUR_POINT a = unshift(c->points[k - 1]);
                    const CONTOUR_POINT b = unshift(c->points[k % n]);
                    auto plane = std::make_unique<SupportPlane>();
                    MakePlaneLine(*plane, a.x, a.y, SupportTruncate(double(b.x) - a.x),
                                  SupportTruncate(double(b.y) - a.y));
                    if (plane->length == 0.0f)
                        continue;
                    plane->type = k == 1 ? job.firstType : job.continuationType;
                    SetPlaneTop(true, *plane, top, top);
                    // The surface owns the plane. The returned pointers end with the next
                    // RemoveRadiusRings.
                    made.push_back(surface.planes.Append(std::move(plane)));
                }
            }
            ClearContourLayer(&ring);
        }
    }
    ClearContourLayer(&base);
    return made;
}

std::vector<SupportPlane*> MakeRadiusRings(MSupportSurface& surface)
{
    // Done before the jobs are looked at, so switching rings off also clears those made earlier.
    RemoveRadiusRings(surface);
    const std::vector<RadiusRingJob> jobs = RadiusRingJobs(surface);
    std::vector<SupportPlane*> made;
    if (jobs.empty())
        return made;
    std::vector<const SupportPlane*> border, inner;
    for (const auto& p : surface.planes) {
        if (IsBorderWall(p->type))
            border.push_back(p.get());
        else if (IsInnerWall(p->type))
            inner.push_back(p.get());
    }
    for (const RadiusRingJob& job : jobs) {
        CONTOUR_LAYER footprint;
        InitContourLayer(&footprint);
        PlaneFootprint(job.firstType == 33 ? border : inner, surface, footprint);
        const std::vector<SupportPlane*> rings = MakeRings(footprint, surface, job);
        made.insert(made.end(), rings.begin(), rings.end());
        ClearContourLayer(&footprint);
    }
    return made;
}
