/*
 * Casts the two ends of a border section along a direction onto the far side, puts image points in
 * there and carries the section's heights over; the cutting variant then splits the surface along
 * both rays. The signed value from Side drives the work: it picks the segments a ray crosses,
 * measures how far a point lies from a's ray and tells which part of the border lies outside the
 * strip. ProjectSection finds the end images first, checks their order, then images the points
 * between them one after another. Points are put into the border on the way, so a failing code
 * does not mean an unchanged surface.
 */
#include "tooling/kernel/editing/MtlProjection.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <vector>

#include "common/MInternalUnits.h"
#include "kernel/field2d/M2dFieldGeometry.h"
#include "tooling/kernel/calculation/MtlPartingLines.h"
#include "tooling/kernel/editing/MtlRangeEditing.h"
#include "tooling/kernel/editing/MtlSurfaceSplitting.h"
#include "tooling/kernel/fill/MtlFillDispatch.h"

namespace {

// Values this small become exactly 0, so the sign and equality tests below treat a point on the
// line as on it.
constexpr double kZero = 1e-9;

double Snap(double v) { return std::fabs(v) < kZero ? 0.0 : v; }

// Which side of the line through q along (a, b) p lies on: positive on the right.
struct Side {
    double a, b;
    double operator()(const MtlPartingBorderPoint& p, double qx, double qy) const
    {
        // For direction (0, 1) this is p.x - qx, so a point at x 7 seen from x 4 gives 3. The
        // value is scaled by the length of (a, b) and is a true distance only for a unit
        // direction.
        return Snap((p.x - qx) * b - (p.y - qy) * a);
    }
    double operator()(const MtlPartingBorderPoint& p, const MtlPartingBorderPoint& q) const
    {
        return (*this)(p, q.x, q.y);
    }
};

struct RayHit {
    // Distance along the ray, in lengths of the direction vector; t is the place on the segment
    // from `from` to its next point.
    double ray;
    double t;
    MtlPartingBorderPoint* from;
};

// The nearest border crossing of the ray from p beyond `minimum`, among the segments with
// an end on the side of the line that `towards` gives (every segment when it is 0).
bool CastRay(MtlPartingSurface& surface, const MtlPartingBorderPoint& p, double towards, const Side& side,
             double minimum, RayHit& hit)
{
    std::vector<RayHit> hits;
    for (MtlPartingBorderContour* c = surface.Border().head; c; c = c->next) {
        MtlPartingBorderPoint* q = c->head;
        for (uint32_t i = 0; q && i < c->pointCount; ++i, q = q->next) {
            const MtlPartingBorderPoint& n = *q->next;
            const double sc = side(*q, p), sn = side(n, p);
            // Both ends on one side means no crossing, and both on the line means the segment runs
            // along the ray. A segment with one end on the line stays in, so a ray through a
            // corner can give two hits at the same distance.
            if (sc * sn > 0 || (sc == 0 && sn == 0))
                continue;
            // At such a corner this keeps the segment that leads into the strip between the two
            // rays and drops one that merely touches the line from outside.
            if (towards != 0 && !(sc * towards > 0) && !(sn * towards > 0))
                continue;
            const double ex = n.x - q->x, ey = n.y - q->y;
            const double across = side.b * ex - side.a * ey;
            if (across == 0)
                continue;
            // From (0, 0) along (0, 1), the segment (-2, 5) to (2, 5) has across = 4, ray = 20 / 4
            // = 5 and t = -2 / -4 = 0.5.
            hits.push_back({(ex * (q->y - p.y) - ey * (q->x - p.x)) / across, sc / (sc - sn), q});
        }
    }
    // Of equal distances the segment met last wins.
    std::stable_sort(hits.begin(), hits.end(), [](const RayHit& l, const RayHit& r) { return l.ray < r.ray; });
    // The minimum drops hits behind p and those at p's own segments, which lie at distance 0.
    for (size_t i = 0; i < hits.size(); ++i)
        if (hits[i].ray > minimum) {
            size_t j = i;
            while (j + 1 < hits.size() && hits[j + 1].ray == hits[i].ray)
                ++j;
            hit = hits[j];
            return true;
        }
    return false;
}

// The point at t on the segment from `from`: its ends for 0 and 1, else a new projected
// point (on an element of its own when asked).
MtlPartingBorderPoint* PointOnSegment(MtlPartingSurface& surface, MtlPartingBorderPoint* from, double t,
                                      bool newElement)
{
    // An existing end is reused unless a separate element is asked for; then a point is put in
    // even at t = 0 or 1.
    if (t <= 0 && !newElement)
        return from;
    if (t >= 1 && !newElement)
        return from->next;
    return InsertBorderPoint(surface, from, std::clamp(t, 0.0, 1.0), BORDER_POINT_PROJECTED, newElement);
}

bool Walks(const MtlPartingBorderPoint* from, const MtlPartingBorderPoint* to, uint32_t limit,
           MtlPartingBorderPoint* MtlPartingBorderPoint::*step, const MtlPartingBorderPoint* stopA,
           const MtlPartingBorderPoint* stopB)
{
    for (const MtlPartingBorderPoint* p = from; limit--; p = p->*step) {
        // The target is tested before the stops, so it may itself be one of them, and a walk that
        // starts on a stop point is not ended by it. The limit ends a walk that meets neither.
        if (p == to)
            return true;
        if (p != from && (p == stopA || p == stopB))
            return false;
    }
    return false;
}

// The section from a to b as it is carried over: its points with their levels (distance
// from a's ray line), the turns of the level marked and every segment cut at each turn's
// level, then walked so that a fold back against the direction is skipped.
std::vector<MtlPartingBorderPoint*> SectionProfile(MtlPartingSurface& surface, MtlPartingBorderPoint* a,
                                                   MtlPartingBorderPoint* b, const Side& side)
{
    std::unordered_map<const MtlPartingBorderPoint*, double> level;
    std::unordered_map<const MtlPartingBorderPoint*, bool> mark;
    const uint32_t limit = a->data.contour->pointCount + 1;
    std::vector<MtlPartingBorderPoint*> run;
    for (MtlPartingBorderPoint* p = a;; p = p->next) {
        run.push_back(p);
        level[p] = side(*p, *a);
        mark[p] = false;
        // The limit ends the run when b does not turn up within one round of the contour.
        if (p == b || run.size() > limit)
            break;
    }
    std::set<double> turns;
    for (size_t i = 1; i + 1 < run.size(); ++i) {
        MtlPartingBorderPoint* m = run[i];
        const double turn = PseudoAngle({m->x, m->y}, {run[i - 1]->x, run[i - 1]->y}, {run[i + 1]->x, run[i + 1]->y});
        const double d1 = level[m] - level[run[i - 1]], d2 = level[run[i + 1]] - level[m];
        // The level turns back or stalls here, or a flat stretch ends. Levels 0, -5, -3 give d1 =
        // -5 and d2 = 2, so the middle point counts as a turn if its angle passes too.
        const bool changes = (d1 < 0 && d2 >= 0) || (d1 > 0 && d2 <= 0) || (d1 == 0 && d2 != 0);
        if (turn > 2 && changes) {
            turns.insert(level[m]);
            mark[m] = true;
        }
    }
    for (double l : turns) {
        for (size_t i = 0; i + 1 < run.size(); ++i) {
            MtlPartingBorderPoint* e = run[i];
            MtlPartingBorderPoint* f = run[i + 1];
            const double de = l - level[e], df = l - level[f];
            // Only a segment strictly crossing the level is cut; one that already ends on it has a
            // point there. For l = -5 between levels -2 and -6, de = -3 and df = 1, so t = 0.75.
            if (!(de * df < 0))
                continue;
            const double t = de / (de - df);
            MtlPartingBorderPoint* at = t <= 0 ? e : t >= 1 ? f : InsertBorderPoint(surface, e, t, BORDER_POINT_INSERTED, false);
            if (!at)
                continue;
            // The level is set to l rather than measured again, because the search for the far end
            // of a fold compares levels exactly.
            level[at] = l;
            mark[at] = true;
            if (at != e && at != f)
                run.insert(run.begin() + std::ptrdiff_t(i + 1), at);
        }
    }
    const auto along = [&](const MtlPartingBorderPoint* p) { return (p->x - a->x) * side.a + (p->y - a->y) * side.b; };
    std::vector<MtlPartingBorderPoint*> profile;
    for (size_t i = 0; i + 1 < run.size(); ++i) {
        size_t chosen = i;
        if (mark[run[i]]) {
            double best = along(run[i]);
            for (size_t j = i + 1; j + 1 < run.size(); ++j) {
                MtlPartingBorderPoint* h = run[j];
                // A fold is left at the point of equal level that lies farthest along the
                // direction and from which the run goes on to lower levels. With levels 0, -5, -3,
                // -5, -8, the first -5 marked and the second farther along, the profile is 0,
                // second -5, -8.
                if (level[h] == level[run[i]] && level[h] > level[run[j + 1]] && along(h) > best) {
                    best = along(h);
                    chosen = j;
                }
            }
        }
        profile.push_back(run[chosen]);
        // Continuing from the chosen point is what leaves out the points of the fold.
        i = chosen;
    }
    profile.push_back(b);
    return profile;
}

// v's image on the far side: walking back from u towards `until`, the first segment that
// v's ray meets ahead of v.
MtlPartingBorderPoint* ImageOf(MtlPartingSurface& surface, const MtlPartingBorderPoint& v, MtlPartingBorderPoint* u,
                               MtlPartingBorderPoint* until, const Side& side, bool newElement)
{
    const uint32_t limit = u->data.contour->pointCount;
    MtlPartingBorderPoint* e = u;
    // The walk starts at the latest image, so successive images advance towards the end's image
    // and do not fall behind one already made.
    for (uint32_t i = 0; i < limit && e != until; ++i, e = e->previous) {
        MtlPartingBorderPoint* d = e->previous;
        const double ex = e->x - d->x, ey = e->y - d->y;
        const double across = side.b * ex - side.a * ey;
        if (across == 0)
            continue;
        const double sd = side(*d, v), se = side(*e, v);
        if (sd == se)
            continue;
        const double t = sd / (sd - se);
        if (t < 0 || t > 1)
            continue;
        if (!((ex * (d->y - v.y) - ey * (d->x - v.x)) / across > 0))
            continue;
        return PointOnSegment(surface, d, t, newElement);
    }
    return nullptr;
}

} // namespace

int32_t ProjectSection(MtlPartingSurface& surface, MtlPartingBorderPoint* a, MtlPartingBorderPoint* b, double dx,
                       double dy, MtlPartingBorderPoint** hitA, MtlPartingBorderPoint** hitB)
{
    // Cleared before any check, so that a caller sees null for an image that was not reached.
    if (hitA)
        *hitA = nullptr;
    if (hitB)
        *hitB = nullptr;
    // Null ends, points of another surface and ends on different contours all share this code.
    if (!a || !b || !SurfaceHasPoint(surface, a) || !SurfaceHasPoint(surface, b) ||
        a->data.contour != b->data.contour)
        return kProjectionOtherContour;
    const Side side{dx, dy};
    // Seen from a, b has to give a negative value. With direction (0, 1) and a at x 10, b at x 4
    // gives -6 and goes on, b at x 15 gives 5 and is turned down, and b at x 10 is treated as a
    // single point.
    const bool single = a == b || side(*b, *a) == 0;
    if (!single && side(*b, *a) > 0)
        return kProjectionWrongSide;
    const double minimum = StdBase::MInternalUnits::Get();
    MtlPartingBorderPoint* hits[2] = {nullptr, nullptr};
    MtlPartingBorderPoint* sources[2] = {a, b};
    for (int k = 0; k < (single ? 1 : 2); ++k) {
        MtlPartingBorderPoint& p = *sources[k];
        // Each ray prefers segments reaching towards the other end. A single point has no such
        // side, so every segment counts.
        const double towards = single ? 0 : side(*sources[1 - k], p);
        RayHit hit{};
        if (!CastRay(surface, p, towards, side, minimum, hit))
            return k == 0 ? kProjectionNoStartHit : kProjectionNoEndHit;
        MtlPartingBorderPoint* at = PointOnSegment(surface, hit.from, hit.t, false);
        if (!at)
            return k == 0 ? kProjectionNoStartHit : kProjectionNoEndHit;
        surface.projectionDirection[0] = dx;
        surface.projectionDirection[1] = dy;
        // The image takes its source's height at once, before the contour and order checks, and
        // keeps it if they fail.
        SetBorderPointHeight(*at, p.data.height, false, true);
        hits[k] = at;
        if (k == 0 && hitA)
            *hitA = at;
        if (k == 1 && hitB)
            *hitB = at;
    }
    if (single) {
        hits[1] = hits[0];
        if (hitB)
            *hitB = hits[0];
    }
    if (hits[0]->data.contour != hits[1]->data.contour)
        return kProjectionOtherContour;
    if (single)
        return kProjectionDone;
    const uint32_t limit = hits[0]->data.contour->pointCount + 1;
    // The far side runs against the section, so the start's image has to reach the end's image by
    // going backwards, without passing a or b on the way.
    if (!Walks(hits[0], hits[1], limit, &MtlPartingBorderPoint::previous, a, b))
        return kProjectionOutOfOrder;
    const std::vector<MtlPartingBorderPoint*> profile = SectionProfile(surface, a, b, side);
    MtlPartingBorderPoint* u = hits[0];
    for (size_t i = 1; i + 1 < profile.size(); ++i) {
        const MtlPartingBorderPoint& v = *profile[i];
        // Two section points at one place can carry different heights, as in a vertical step; the
        // second image gets its own element so that both heights can stand there.
        const bool sameAsBefore = v.x == profile[i - 1]->x && v.y == profile[i - 1]->y;
        MtlPartingBorderPoint* w = ImageOf(surface, v, u, hits[1], side, sameAsBefore);
        // A point without an image is passed over. u stays where it is, so the next interpolation
        // spans the gap.
        if (!w)
            continue;
        SetBorderPointHeight(*w, v.data.height, false, true);
        InterpolateHeightsBetween(w, u, MtlRangeMeasure::Length);
        u = w;
    }
    // The last stretch runs from the latest image to the end's image, or over the whole far side
    // when the profile has no inner points.
    InterpolateHeightsBetween(hits[1], u, MtlRangeMeasure::Length);
    return kProjectionDone;
}

int32_t ProjectSelection(MtlPartingSurface& surface, double dx, double dy)
{
    return ProjectSection(surface, surface.selection.start.point, surface.selection.end.point, dx, dy);
}

int32_t ProjectAndCut(MtlPartingSurface& surface, MtlPartingBorderPoint* a, MtlPartingBorderPoint* b, double dx,
                      double dy, bool setFillType, MtlNearLineTable* nearLine)
{
    MtlPartingBorderPoint* hitA = nullptr;
    MtlPartingBorderPoint* hitB = nullptr;
    const int32_t code = ProjectSection(surface, a, b, dx, dy, &hitA, &hitB);
    const Side side{dx, dy};
    // With a fill type to set, the cuts skip their own refill, since the strip is filled once at
    // the end.
    const bool refill = !setFillType;
    // A cut only where the border reaches beyond the chord on the far side.
    const auto reaches = [&](MtlPartingBorderPoint* from, MtlPartingBorderPoint* MtlPartingBorderPoint::*step,
                             const MtlPartingBorderPoint& q, double sign) {
        const uint32_t limit = from->data.contour->pointCount;
        const MtlPartingBorderPoint* p = from;
        // The strip lies on the negative side of a's ray and the positive side of b's. The first
        // cut therefore looks for border with sign 1 and the second with -1; without any, the
        // chord would separate nothing.
        for (uint32_t i = 0; i < limit; ++i, p = p->*step)
            if (side(*p, q) * sign > 0)
                return true;
        return false;
    };
    // The first cut may bridge two contours, which copies the points of one of them: the
    // second cut's ends are found again by their places.
    const double bx = b ? b->x : 0, by = b ? b->y : 0;
    const double hx = hitB ? hitB->x : 0, hy = hitB ? hitB->y : 0;
    // Decided before the first cut, while the pointers can still be compared.
    const bool second = hitB && hitB != b;
    if (hitA && hitA != a && reaches(hitA, &MtlPartingBorderPoint::next, *a, 1))
        SplitSurfaceByChord(surface, hitA, a, refill, nullptr, nearLine);
    MtlPartingBorderPoint* from = nullptr;
    MtlPartingBorderPoint* to = nullptr;
    for (MtlPartingBorderContour* c = second ? surface.Border().head : nullptr; c && !from; c = c->next) {
        MtlPartingBorderPoint* p = c->head;
        for (uint32_t i = 0; p && i < c->pointCount && !from; ++i, p = p->next) {
            if (p->x != bx || p->y != by)
                continue;
            for (MtlPartingBorderContour* d = surface.Border().head; d && !from; d = d->next) {
                MtlPartingBorderPoint* q = d->head;
                // Several points may share one place after a bridging cut, so pairs are tried
                // until one passes the chord check.
                for (uint32_t j = 0; q && j < d->pointCount; ++j, q = q->next)
                    if (q->x == hx && q->y == hy && CheckChordSplit(surface, p, q) == kChordSplitDone) {
                        from = p;
                        to = q;
                        break;
                    }
            }
        }
    }
    if (from && reaches(to, &MtlPartingBorderPoint::previous, *from, -1))
        SplitSurfaceByChord(surface, from, to, refill, nullptr, nearLine);
    if (setFillType) {
        surface.projectionDirection[0] = dx;
        // Set again because the projection can return before storing the direction, and the fill
        // below runs whatever its code was.
        surface.projectionDirection[1] = dy;
        surface.fillType = 3;
        if (surface.appliedFillType != -1)
            surface.appliedFillType = 3;
        FillSurface(surface, false);
    }
    return code;
}
