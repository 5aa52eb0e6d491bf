// Gussets: the walk over the part from a gusset's border edge, its line limits and its
// profile.
#include "support/surface/SupportGusset.h"

#include <cmath>
#include "common/MInternalUnits.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/profile/ProfileClipping.h"
#include "support/profile/ProfileFinishing.h"
#include "support/surface/SurfaceGeometry.h"

namespace {

// A missing triangle counts as off the surface, so callers can pass null.
bool OnSurface(const MStlTriangle* t)
{
    return t && (t->attributes[1] & SUPPORT_FLAG_SURFACE);
}

// The triangle running the directed edge a -> b, with its third corner.
MStlTriangle* Running(MStlPoint* a, MStlPoint* b, MStlPoint*& third)
{
    MStlTriangle* t = nullptr;
    third = nullptr;
    if (!a || !b || GetEdgeTriangles(a, b, t, third, true) < 1)
        return nullptr;
    return t;
}

void Segment(SupportGusset& g, uint8_t kind, double x1, double z1, double x2, double z2)
{
    PlaneSegment s;
    s.kind = kind;
    s.x1 = float(x1);
    s.z1 = float(z1);
    s.x2 = float(x2);
    s.z2 = float(z2);
    AddSegment(g.segments, s);
}

} // namespace

// The tangent starts at 1, which is 45 degrees, because the walk and the lower edge divide by it;
// every other measure starts at zero until GussetWalk fills it.
void InitGusset(SupportGusset& g)
{
    InitPlane(g, nullptr);
    g.borderPoint = nullptr;
    g.topHeight = g.start = g.notch = g.end = g.reach = g.lowestHeight = g.lowestSurfaceHeight = 0.0f;
    g.tanAngle = 1.0f;
}

// Follows the part's triangles along the gusset line from the border edge, first under the surface
// and then down the wall on the other side. It sets the start, notch, end, reach and heights that
// GussetProfile and AddGussetLowerEdge read, so it must run before them. A return of 0 means no
// usable gusset, though the start and top height may already be set.
float GussetWalk(SupportGusset& g, float notchDistance, int32_t wallDistance, bool recordSegments, bool recutToReach,
                 bool restartFromSurface, uint32_t maxSteps)
{
    if (!g.borderPoint)
        return 0.0f;
    const double nd = std::max(0.0f, notchDistance);
    MStlBorderPoint* nextPoint = MStlBorderContour::Next(g.borderPoint);
    MStlPoint* A = g.borderPoint->data.point;
    MStlPoint* B = nextPoint ? nextPoint->data.point : nullptr;
    if (!A || !B)
        return 0.0f;
    const SideLine line{double(g.startX), double(g.startY), double(g.dirX), double(g.dirY)};
    const auto side = [&](const MStlPoint* p) { return PointSide(line, p->x, p->y); };
    // The border edge must straddle the line; otherwise there is no crossing to start from.
    if (side(A) == side(B))
        return 0.0f;
    const double L = g.length, k = g.tanAngle;
    // A flat or zero-length gusset would divide by k * L: it gets no wall.
    if (!(std::fabs(k * L) > 0) || !std::isfinite(k * L))
        return 0.0f;
    const LineCrossing first = LineMeshEdgeCrossing(line, A, B);
    const double t0 = first.t, z0 = first.z;
    g.start = float(t0);
    g.topHeight = float(z0);
    double lowest = z0, lowestSurface = z0, reach = t0;
    const double top = z0;
    // Slides a point along the gusset's slope up to the top height, so all points on one slope
    // line share one r. With L = 100, k = 1 and top 50, a point at t = 0.2 and height 40 gets r =
    // 0.3. Segments are recorded in r, and SectionSupportPlane takes the same shift off again when
    // slicing.
    const auto rOf = [&](double t, double z) { return t + (top - z) / (k * L); };

    // Under the surface.
    double rPrev = t0, zPrev = z0, rBest = t0;
    for (uint32_t step = 0; step < maxSteps; ++step) {
        MStlPoint* C = nullptr;
        MStlTriangle* T = Running(A, B, C);
        if (!T || !OnSurface(T) || !C)
            break;
        if (!StepAcross(line, A, B, C))
            break;
        const LineCrossing x = LineMeshEdgeCrossing(line, A, B);
        const double r = rOf(x.t, x.z);
        // Going back in r would fold the recorded segments over each other, so the walk under the
        // surface ends there.
        if (r < rPrev)
            break;
        reach = std::max(reach, x.t);
        lowest = std::min(lowest, x.z);
        lowestSurface = std::min(lowestSurface, x.z);
        if (recordSegments)
            Segment(g, 1, rPrev, zPrev, r, x.z);
        rBest = r;
        rPrev = r;
        zPrev = x.z;
    }
    if (!(rBest > t0))
        return 0.0f;
    // The notch sits nd in from the start if the stretch is over twice that, in its middle if over
    // once, and otherwise there is no gusset. With nd = 5, a stretch of 12 puts it 5 in, one of 8
    // puts it 4 in, and one of 4 gives none.
    const double w = (rBest - t0) * L;
    if (w > 2 * nd)
        g.notch = float(t0 + nd / L);
    else if (w > nd)
        g.notch = float((t0 + rBest) / 2);
    else
        return 0.0f;
    const double notch = g.notch;
    // Takes the limit from the slope line through the furthest reach at the lowest surface height,
    // instead of from the last triangle crossed.
    if (restartFromSurface)
        rBest = (top - lowestSurface) / (k * L) + reach;

    // Down the wall, beyond the border edge.
    A = B = nullptr;
    // The edge is taken in the opposite direction, which selects the triangle on its other side,
    // away from the surface walk.
    A = nextPoint->data.point;
    B = g.borderPoint->data.point;
    LineCrossing x = LineMeshEdgeCrossing(line, A, B);
    double t = x.t, z = x.z, r = t;
    double rMax = t;
    bool entered = false;
    bool ended = false;
    for (uint32_t step = 0; step < maxSteps && !ended; ++step) {
        MStlPoint* C = nullptr;
        MStlTriangle* T = Running(A, B, C);
        if (!T || !C)
            break;
        if (!StepAcross(line, A, B, C))
            break;
        const double tPrev = t, zPrevW = z;
        rPrev = r;
        x = LineMeshEdgeCrossing(line, A, B);
        t = x.t;
        z = x.z;
        r = rOf(t, z);
        bool stop = false;
        if (!entered) {
            // A wall met only beyond the wall distance would be cut to nothing at once:
            // the search ends there instead of following the part round.
            if (std::fabs((t - t0) * L) > wallDistance && std::fabs((tPrev - t0) * L) > wallDistance)
                break;
            if (r < notch || r <= rPrev)
                continue;
            // The height at which the wall passes the notch, interpolated within this step. A wall
            // passing it above the gusset's top cannot carry the gusset.
            const double zn = zPrevW + (z - zPrevW) * (notch - rPrev) / (r - rPrev);
            if (zn > top)
                break;
            entered = true;
        }
        if (OnSurface(T) || r <= rPrev)
            break;
        const double d = std::fabs((t - t0) * L);
        if (d > wallDistance) {
            if (t == tPrev)
                break;
            const double dPrev = std::fabs((tPrev - t0) * L);
            // Cuts the step at the wall distance and moves t, z and r by the same share, so the
            // point stays on the wall. With t0 = 0.2, L = 100 and a distance of 30 the limit is
            // 0.5; a step from 0.4 to 0.6 is halved.
            const double limit = t0 <= t ? t0 + wallDistance / L : t0 - wallDistance / L;
            const double u = dPrev > wallDistance ? 0.0 : (limit - tPrev) / (t - tPrev);
            t = tPrev + u * (t - tPrev);
            z = zPrevW + u * (z - zPrevW);
            r = rPrev + u * (r - rPrev);
            stop = true;
        }
        // Comes after the distance cut and works on the shortened step, so both limits hold for
        // the recorded segment.
        if (r > rBest) {
            const double u = (rBest - rPrev) / (r - rPrev);
            t = tPrev + u * (t - tPrev);
            z = zPrevW + u * (z - zPrevW);
            r = rBest;
            stop = true;
        }
        rMax = std::max(rMax, r);
        reach = std::max({reach, t, tPrev});
        lowest = std::min(lowest, z);
        if (recordSegments)
            Segment(g, r > rPrev ? 2 : 4, rPrev, zPrevW, r, z);
        if (!recutToReach && reach > L) {
            reach = L;
            ended = true;
        }
        if (stop)
            ended = true;
    }
    g.end = float(std::min(rBest, rMax));
    if (rMax < rBest)
        reach = rMax;
    g.reach = float(reach);
    g.lowestHeight = float(lowest);
    g.lowestSurfaceHeight = float(lowestSurface);
    // The recut must come last because it rescales the stored fractions. The result does not
    // suffer: reach 0.6 and start 0.2 on a length of 100 become 1 and 0.333 on 60, which is 40
    // either way.
    if (recutToReach)
        RecutGussetLine(g, 0.0f, g.reach);
    return float((double(g.reach) - g.start) * g.length);
}

// Shortens the line to m from its start and leaves a shorter one alone. Fractions are divided by
// the ratio to keep their places: cutting 80 to 40 turns a notch at 0.2 into 0.4.
void LimitGussetLength(SupportGusset& g, int32_t m)
{
    if (!(g.length - float(m) > 0.0f))
        return;
    const float f = float(m) / g.length;
    const int32_t dx = SupportTruncate(double(g.dirX) * f), dy = SupportTruncate(double(g.dirY) * f);
    MakePlaneLine(g, g.startX, g.startY, dx, dy);
    g.end = g.reach = 1.0f;
    if (f == 0.0f)
        return; // a line cut to nothing keeps its parameters
    g.notch /= f;
    g.start /= f;
    for (PlaneSegment& s : g.segments) {
        s.x1 /= f;
        s.x2 /= f;
    }
}

void RecutGussetLine(SupportGusset& g, float a, float b)
{
    const double oldLength = g.length;
    // All four coordinates are worked out before MakePlaneLine replaces the start and direction
    // they come from.
    const int32_t sx = SupportTruncate(g.startX + std::trunc(double(float(g.dirX * a))));
    const int32_t sy = SupportTruncate(g.startY + std::trunc(double(float(g.dirY * a))));
    const int32_t ex = SupportTruncate(g.startX + std::trunc(double(float(g.dirX * b))));
    const int32_t ey = SupportTruncate(g.startY + std::trunc(double(float(g.dirY * b))));
    MakePlaneLine(g, sx, sy, SupportTruncate(double(ex) - sx), SupportTruncate(double(ey) - sy));
    if (g.length == 0.0f)
        return;
    // Uses the length the new line really has after its ends were cut to whole units. Keeping 0.2
    // to 0.7 of a line of 100 gives a length of 50, and a position of 0.45 becomes 0.5. Heights
    // are unaffected.
    const double scale = oldLength / g.length;
    const auto map = [&](float& p) { p = float((double(p) - a) * scale); };
    for (PlaneSegment& s : g.segments) {
        map(s.x1);
        map(s.x2);
    }
    map(g.notch);
    map(g.end);
    map(g.reach);
    map(g.start);
}

void GussetProfile(SupportGusset& g)
{
    const SegmentApplier apply = [&g](const PlaneSegment& s) { ApplySegment(s, g.profile, g); };
    InitialSpan(g);
    ApplyCeilings(g);
    if (g.type == 10 || g.type == 11)
        ApplyOwnSurfaceCeilings(g);
    EndTreatment(g, apply);
    FitAngledZoneToTop(g);
    ShapeGusset(g, apply);
    ApplyObstacles(g);
    if (g.type == 5 || g.type == 6)
        g.flags |= PLANE_TRIM_LOWER;
    ApplyFloors(g);
    MarkBottomSpans(g);
    // Splitting first puts span borders exactly on the notch and the end, so the loop below can
    // drop whole spans. Without it a span from 0 to 0.5 with the notch at 0.3 would be lost
    // completely instead of keeping 0.3 to 0.5.
    SplitAt(g.profile, &g, g.notch);
    SplitAt(g.profile, &g, g.end);
    const float defaultTop = g.owner ? float(SupportTruncate(std::trunc(StdBase::MInternalUnits::Get()) * 0.1 +
                                                             double(g.owner->box.zmax)))
                                     : 3.4028235e38f;
    for (ProfileSpan* s = g.profile.First(); s;) {
        const bool outside = s->x1 < g.notch || s->x2 > g.end;
        // Both upper corners must equal this height exactly; a span with just one corner there
        // stays.
        const bool atTop = s->upper1 == defaultTop && s->upper2 == defaultTop;
        s = outside || atTop ? RemoveSpan(g.profile, s, true) : g.profile.Next(s);
    }
}

void AddGussetLowerEdge(SupportGusset& g, int32_t offset)
{
    const double k = g.tanAngle, L = g.length;
    if (!(std::fabs(k * L) > 0) || !std::isfinite(k * L))
        return;
    const double h = g.topHeight + (double(g.reach) - g.end) * L / k;
    PlaneSegment lower;
    lower.kind = 0x81;
    lower.x1 = g.notch;
    lower.z1 = float(h + (double(g.end) - g.notch) * L * k);
    lower.x2 = g.end;
    lower.z2 = float(h);
    ApplySegment(lower, g.profile, g);
    PlaneSegment bottom;
    bottom.kind = 0x83;
    // The bottom piece reaches past the end by the offset times the cosine of the gusset's angle,
    // as a fraction of the length: k = 1, offset 10 and L = 100 add about 0.07.
    bottom.x1 = float(g.end + std::cos(std::atan(k)) * offset / L);
    bottom.z1 = g.lowestHeight;
    bottom.x2 = g.end;
    bottom.z2 = g.lowestHeight;
    ApplySegment(bottom, g.profile, g);
}
