/*
 * Looks for the UV parameters at which a surface comes within an accepted distance of a 3D point,
 * for single points, lists and polylines. Without a start value it tries the surface's exact
 * solution, a pole and then a grid of nodes; from a start value it takes damped Newton steps, with
 * searches along borders and fixed directions to help when they stall. DescendAlong and
 * GoldenSearchAlong take a UV point with its distance and change both together, only on a gain.
 * Lists and polylines use each answer as the next start, so the order of the points matters.
 * Polylines are then cleared of period jumps and adjusted at poles.
 */
#include "cad/surfaces/MCADUVSurfaceProjection.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include "cad/surfaces/MCADSurface.h"

namespace {

using ProjPoint = MMPoint3d<double>;

constexpr double kProjHuge = std::numeric_limits<double>::max();
constexpr double kProjEps = 2.220446049250313e-16;       // 2^-52
constexpr double kProjSmall = 1.4901161193847656e-08;    // 2^-26
// Lower bound for DescendAlong's step fraction. Halving from 1, the last fraction tried is 2^-36,
// about 1.46e-11.
constexpr double kProjMinFraction = 1e-11;
// A descent step must shorten the distance by more than this, which keeps rounding noise from
// passing as progress.
constexpr double kProjMinGain = 1e-8;
// The golden section ratio (3 - sqrt 5) / 2, the share of the larger part at which GoldenMinimum
// places its trial.
constexpr double kProjGoldenA = 0.38196601;
constexpr int kProjHalvings = 30;

double ProjDot(const ProjPoint& a, const ProjPoint& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

double ProjNorm(const ProjPoint& a)
{
    return std::sqrt(ProjDot(a, a));
}

double ProjLength2d(const MCADUV& a)
{
    return std::sqrt(a.x * a.x + a.y * a.y);
}

} // namespace

MCADUVSurfaceProjection::MCADUVSurfaceProjection(MCADUVSurface* surface) : m_surface(surface), m_poles(surface) {}

const MCADUVSurfaceLimits& MCADUVSurfaceProjection::Limits() const
{
    return m_surface->GetUVLimits();
}

// Sixteen unit directions, 22.5 degrees apart, built on the first call. The vector is static and
// not changed afterwards, so the returned pointer stays valid. Entries i and i + 8 are opposite.
const MCADUV* MCADUVSurfaceProjection::SweepTable()
{
    static const std::vector<MCADUV> table = [] {
        std::vector<MCADUV> t;
        for (int i = 0; i < 16; ++i)
            t.emplace_back(std::cos(i * 0.39269908169872414), std::sin(i * 0.39269908169872414));
        return t;
    }();
    return table.data();
}

bool MCADUVSurfaceProjection::MapPoint(Point3& point, int mode) const
{
    return m_surface && m_surface->MapPoint(point, mode);
}

// Does no checking of its own: the caller must have a surface and pass a point already inside the
// domain. DistanceAt is the version that takes care of both.
double MCADUVSurfaceProjection::Distance3(const MCADUV& uv, const Point3& x) const
{
    Point3 s;
    m_surface->EvaluateForProjection(s, uv);
    return ProjNorm(s - x);
}

double MCADUVSurfaceProjection::DistanceAt(const MCADUV& uv, const Point3& x) const
{
    // The huge value makes comparisons with a tolerance fail instead of reporting a hit.
    if (!m_surface)
        return kProjHuge;
    MCADUV p = uv;
    Limits().MoveIntoDomain(p);
    return Distance3(p, x);
}

bool MCADUVSurfaceProjection::IsWithin(const MCADUV& uv, const Point3& x, double tolerance) const
{
    return m_surface && DistanceAt(uv, x) <= tolerance;
}

bool MCADUVSurfaceProjection::SnapToPole(MCADUV& uv, const Point3& x, const Params& params, bool middle) const
{
    if (!m_surface)
        return false;
    // The pole is matched by distance in 3D, so the incoming uv plays no part in the choice.
    const int side = m_poles.FindPoleNear(x, m_surface->AcceptanceDistance(params.GetMaxDistance()));
    if (side == MCADUVSurfacePoles::kNoSide)
        return false;
    const MCADUVSurfaceLimits& l = Limits();
    // Sides 0 and 1 fix u, sides 2 and 3 fix v. For side 3, v becomes its upper limit, and u keeps
    // the caller's value unless middle asks for the centre of the u limits.
    const int bound = side < 2 ? 0 : 1;
    const MCADDomainLimits& d = l.Limits(bound);
    (bound == 0 ? uv.x : uv.y) = (side == 0 || side == 2) ? d.GetLower() : d.GetUpper();
    if (middle)
        (bound == 0 ? uv.y : uv.x) = l.Limits(1 - bound).Middle();
    return true;
}

bool MCADUVSurfaceProjection::ProjectFree(MCADUV& uv, const Point3& x, const Params& params) const
{
    if (!m_surface)
        return false;
    Point3 target;
    // Both searches below measure against the projected target, not against x.
    m_surface->ProjectPoint(target, x);
    if (SnapToPoleSide(uv, target, params))
        return true;
    return ProjectGlobal(uv, target, params);
}

// Treats the grid cell as flat, with the node (uN, vN) as origin, and projects x onto its two
// edges separately. The result is therefore an estimate on a curved or skewed cell, and the
// returned distance is measured at the real surface point.
double MCADUVSurfaceProjection::StepInCell(Point3& s, MCADUV& uv, const Point3& x, double uN, double vN, double uB,
                                           double vC) const
{
    if (!m_surface)
        return kProjHuge;
    Point3 pa, pb, pc;
    m_surface->EvaluateForProjection(pa, {uN, vN});
    m_surface->EvaluateForProjection(pb, {uB, vN});
    m_surface->EvaluateForProjection(pc, {uN, vC});
    const Point3 ab = pb - pa, ac = pc - pa, ax = x - pa;
    // At the rim of the grid the neighbour can be the node itself. The edge then has no length,
    // and a fraction of 0 avoids the division and keeps the node's coordinate.
    const double s1 = ProjNorm(ab) <= kProjSmall ? 0.0 : ProjDot(ax, ab) / ProjDot(ab, ab);
    const double t1 = ProjNorm(ac) <= kProjSmall ? 0.0 : ProjDot(ax, ac) / ProjDot(ac, ac);
    // With uN = 2, uB = 4 and s1 = 0.5, u becomes 3. The fractions are not held to 0..1, so the
    // point may leave the cell and even the domain, which the next call corrects.
    uv = {uN + s1 * (uB - uN), vN + t1 * (vC - vN)};
    Limits().MoveIntoDomain(uv);
    m_surface->EvaluateForProjection(s, uv);
    return ProjNorm(s - x);
}

// Goes from the cheapest answer to the dearest and stops at the first that fits: exact solution,
// pole, best grid node, the four cells around it, Newton steps.
bool MCADUVSurfaceProjection::ProjectGlobal(MCADUV& uv, const Point3& x, const Params& params) const
{
    if (!m_surface)
        return false;
    if (m_surface->ProjectExact(uv, x, params))
        return true;
    if (SnapToPoleSide(uv, x, params))
        return true;
    MCADUVRegularGrid grid;
    m_surface->FillRegularGrid(grid, MCADTriangulationParameters());
    if (!grid.IsUsable())
        return false;
    const std::vector<double> us(grid.List(0).begin(), grid.List(0).end());
    const std::vector<double> vs(grid.List(1).begin(), grid.List(1).end());
    size_t bi = 0, bj = 0;
    double d = kProjHuge;
    bool kept = false;
    Point3 s, su, sv;
    for (size_t i = 0; i < us.size(); ++i)
        for (size_t j = 0; j < vs.size(); ++j) {
            m_surface->EvaluateFirstDerivatives(s, su, sv, {us[i], vs[j]});
            // A node with a vanishing derivative, as on a pole, gives no direction to step in and
            // is no use as a start. The squared length is tested, so a derivative no longer than
            // 2^-13 counts as vanished.
            if (ProjDot(su, su) <= kProjSmall || ProjDot(sv, sv) <= kProjSmall)
                continue;
            const double dist = ProjNorm(s - x);
            if (dist < d) {
                d = dist;
                bi = i;
                bj = j;
                kept = true;
            }
        }
    // Every node degenerate: the grid gives no start.
    if (!kept)
        return false;
    MCADUV answer(us[bi], vs[bj]);
    const double e = m_surface->AcceptanceDistance(params.GetMaxDistance());
    // The cells are searched only if the node itself is not close enough.
    if (e <= d) {
        // At either end of a list the missing neighbour is replaced by the node, so StepInCell
        // leaves that coordinate alone.
        const double uPrev = us[bi > 0 ? bi - 1 : bi], uNext = us[bi + 1 < us.size() ? bi + 1 : bi];
        const double vPrev = vs[bj > 0 ? bj - 1 : bj], vNext = vs[bj + 1 < vs.size() ? bj + 1 : bj];
        const double corners[4][2] = {{uPrev, vPrev}, {uPrev, vNext}, {uNext, vPrev}, {uNext, vNext}};
        for (const auto& c : corners) {
            MCADUV cell;
            const double dist = StepInCell(s, cell, x, us[bi], vs[bj], c[0], c[1]);
            if (dist < d) {
                d = dist;
                answer = cell;
            }
            if (dist <= e)
                break;
        }
    }
    if (d > e)
        ProjectNewtonSimple(answer, x, params);
    // Written before the test, so the caller receives the best attempt even when the result is
    // false. ProjectNear relies on this.
    uv = answer;
    return IsWithin(answer, x, e);
}

bool MCADUVSurfaceProjection::ProjectNear(MCADUV& uv, const Point3& x, const Params& params) const
{
    if (!m_surface)
        return false;
    Point3 target;
    m_surface->ProjectPoint(target, x);
    // Kept because the Newton search overwrites uv, while the comparison and the period handling
    // below need the caller's value.
    const MCADUV start = uv;
    if (!SnapToPoleBorder(uv, target, params) && !ProjectNewtonSimple(uv, target, params)) {
        if (!params.GetAllowGlobalSearch())
            return false;
        // The global search works on a copy, so uv still holds the Newton result if that search
        // fails.
        MCADUV g = uv;
        if (!ProjectGlobal(g, target, params)) {
            Point3 ps, pg;
            m_surface->EvaluateForProjection(ps, start);
            m_surface->EvaluateForProjection(pg, g);
            // A failed global search can still improve uv: its answer is taken when it lies closer
            // to the target than the start did. The return value stays false.
            if (ProjNorm(pg - target) + kProjEps < ProjNorm(ps - target))
                uv = g;
            return false;
        }
        uv = g;
    }
    // On a periodic surface the same place has several parameter values, so the answer is brought
    // near the start. It is then measured again, this time against x and the plain maximum
    // distance.
    if (params.GetKeepNearStart() && Limits().IsPeriodicAny()) {
        if (m_surface->ReprojectNear(start, params.GetMaxDistance(), x, uv, false)) {
            Point3 s;
            m_surface->Evaluate(s, uv);
            if (ProjNorm(s - x) > params.GetMaxDistance())
                return false;
        }
    }
    return true;
}

bool MCADUVSurfaceProjection::ProjectNearWithDistance(MCADUV& uv, double& distance, const Point3& x,
                                                      const Params& params) const
{
    // The distance is computed for whatever uv holds afterwards, so it is also set when the
    // projection fails.
    const bool found = ProjectNear(uv, x, params);
    MCADUVSurfaceProjectionResult result;
    ComputeResult(uv, result, x, params);
    distance = result.m_distance;
    return found;
}

bool MCADUVSurfaceProjection::ProjectNewtonSimple(MCADUV& uv, const Point3& x, const Params& params) const
{
    double distance = 0.0;
    return ProjectNewton(distance, uv, x, params);
}

// First tries shortcuts (exact solution, pole, start already close), then leaves a pole or border
// if the start lies on one, then runs the damped Newton loop. Sweeps are the last resort where
// global search is allowed.
bool MCADUVSurfaceProjection::ProjectNewton(double& distance, MCADUV& p, const Point3& x, const Params& params) const
{
    if (!m_surface)
        return false;
    const MCADUVSurfaceLimits& l = Limits();
    double t = kProjHuge;
    bool found = m_surface->ProjectExactNear(p, x, params) || SnapToPoleBorder(p, x, params);
    if (found)
        t = DistanceAt(p, x);
    l.MoveIntoDomain(p);
    const double f = m_surface->AcceptanceDistance(params.GetMaxDistance());
    const double lengthU = l.Limits(0).Length(), lengthV = l.Limits(1).Length();
    if (!found) {
        t = Distance3(p, x);
        found = t < f;
    }
    if (!found) {
        // On a pole, moving along the side does not move the surface point, so one derivative
        // vanishes and Newton has nothing to work with. The start is first drawn away from the
        // side.
        const int side = m_poles.FindPoleSide(p, kProjEps);
        if (side != MCADUVSurfacePoles::kNoSide) {
            // Indexed by side code, each offset points inward by a tenth of the domain: side 3
            // gives (0, -0.1 * lengthV).
            const MCADUV offsets[4] = {{0.1 * lengthU, 0}, {-0.1 * lengthU, 0}, {0, 0.1 * lengthV}, {0, -0.1 * lengthV}};
            const MCADUV offset = offsets[side];
            if (!DescendAlong(p, t, offset, x, false)) {
                // Sweep the free coordinate; a step that no longer changes it ends the sweep.
                const int free = side < 2 ? 1 : 0;
                const MCADDomainLimits& fl = l.Limits(free);
                const double step = fl.Length() / 18.0;
                double& c = free == 0 ? p.x : p.y;
                for (c = fl.GetLower(); c < fl.GetUpper();) {
                    DescendAlong(p, t, offset, x, false);
                    const double next = c + step;
                    if (next == c)
                        break;
                    c = next;
                }
            }
            found = t < f;
        }
    }
    double m = kProjHuge;
    // A Newton step beyond 10000 domain lengths comes from a nearly singular system and is
    // discarded in favour of the gradient step.
    const double hu = 10000.0 * lengthU, hv = 10000.0 * lengthV;
    const double e = f * f;
    // n is the candidate being tried; p holds the last point whose distance was found to be an
    // improvement. Keep them apart, or a failed step would lose the best point.
    MCADUV n = p;
    if (!found && SearchAlongBorder(n, t, x, 30, 1e-7)) {
        if (t < f) {
            found = true;
            p = n;
        } else {
            const MCADUV keptN = n;
            const double keptT = t;
            StepInward(n, t, x, 30);
            // An inward step that crosses a tenth of the domain or more has left the neighbourhood
            // of the border minimum, so it is undone.
            if (std::fabs(n.x - keptN.x) >= 0.1 * lengthU || std::fabs(n.y - keptN.y) >= 0.1 * lengthV) {
                n = keptN;
                t = keptT;
            }
            if (t < f) {
                found = true;
                p = n;
            }
        }
    }
    bool stopped = false;
    bool lastStepTooSmall = false;
    int k = 0;
    Point3 s, su, sv, suu, svv, suv;
    for (; k < params.GetIterations() && !found && !stopped; ++k) {
        m_surface->EvaluateSecondDerivatives(s, su, sv, suu, svv, suv, n);
        const Point3 d = s - x;
        const double r = ProjNorm(d);
        if (r < f) {
            found = true;
            p = n;
            break;
        }
        // The negated test also ends the loop on a NaN distance. Since p is assigned after it, p
        // still holds the better point. The first pass gets through because m starts huge.
        if (!(r < m - kProjEps))
            break;
        p = n;
        m = r;
        // The downhill direction of half the squared distance, in u and v.
        const double gu = -ProjDot(d, su), gv = -ProjDot(d, sv);
        const double lu = ProjNorm(su), lv = ProjNorm(sv);
        // Each quotient is the cosine of the angle between the offset d and a tangent. When both
        // are tiny, d stands perpendicular to the surface and no small step brings it closer.
        if (lu <= kProjSmall || lv <= kProjSmall || (std::fabs(gu) / (r * lu) < e && std::fabs(gv) / (r * lv) < e)) {
            stopped = true;
        } else {
            // Second derivatives of half the squared distance. The terms with d carry the
            // surface's curvature.
            const double h11 = ProjDot(d, suu) + ProjDot(su, su);
            const double h12 = ProjDot(d, suv) + ProjDot(su, sv);
            const double h22 = ProjDot(d, svv) + ProjDot(sv, sv);
            const double det = h11 * h22 - h12 * h12;
            bool stepped = false;
            double reached = r;
            if (det != 0.0) {
                // Cramer's rule for the symmetric 2 by 2 system, which is why a zero determinant
                // is excluded first.
                const MCADUV delta((gu * h22 - gv * h12) / det, (h11 * gv - h12 * gu) / det);
                if (std::fabs(delta.x) <= hu && std::fabs(delta.y) <= hv && ProjLength2d(delta) > kProjEps)
                    stepped = DescendAlong(n, reached, delta, x, false);
            }
            // Reached when the Newton step is unusable or gains nothing. Dividing by the tangent
            // lengths evens out differently scaled parameters, and the opposite direction is tried
            // as well.
            if (!stepped)
                stepped = DescendAlong(n, reached, MCADUV(gu / lu, gv / lv), x, true);
            if (!stepped) {
                stopped = true;
            } else {
                const MCADUV taken = n - p;
                // First-order length of the step in 3D. Measured this way, the stopping rule does
                // not depend on the parameter scale.
                const Point3 moved = su * taken.x + sv * taken.y;
                lastStepTooSmall = ProjNorm(moved) < 0.1 * e;
                if (lastStepTooSmall)
                    stopped = true;
            }
        }
        // Before giving up, the fixed directions are tried from the best point; any gain clears
        // the stop and lets the loop go on from there.
        if (stopped && params.GetAllowGlobalSearch()) {
            MCADUV swept = p;
            double sweptDistance = m;
            if (SweepDirections(swept, 0.0, 30, false, sweptDistance, x)) {
                n = swept;
                stopped = false;
                lastStepTooSmall = false;
            }
        }
        if (!stopped) {
            MCADUV mapped = n;
            // A candidate changed by the domain mapping may sit on a border, so it is improved
            // along that border. The distance md is dropped because the next pass measures n
            // again.
            if (l.MoveIntoDomain(mapped)) {
                n = mapped;
                double md = m;
                SearchAlongBorder(n, md, x, 30, 0.0);
            }
        }
    }
    if (k >= params.GetIterations() && !lastStepTooSmall && m > t)
        p = n;
    // Decided afresh from p, so every route above is judged by the same test.
    found = IsWithin(p, x, f);
    if (!found && params.GetAllowGlobalSearch() && ProjectBySweeps(p, x, params))
        found = true;
    l.MoveIntoDomain(p);
    distance = t;
    return found;
}

// Shortens a step that would cross a limit and hands the shortened step back as well as the end
// point. From u = 8 with step (4, 2) and an upper u limit of 10, the factor is 0.5 and the step
// becomes (2, 1). True means it was shortened.
bool MCADUVSurfaceProjection::ClipStep(MCADUV& out, MCADUV& step, const MCADUV& start) const
{
    if (!m_surface)
        return false;
    const MCADUVSurfaceLimits& l = Limits();
    double factor = 1.0;
    bool shortened = false;
    const double s[2] = {step.x, step.y};
    const double p[2] = {start.x, start.y};
    for (int a = 0; a < 2; ++a) {
        const MCADDomainLimits& d = l.Limits(a);
        // Periodic axes have no limit to stop at and are wrapped by MoveIntoDomain. A negligible
        // component is skipped because it would be a divisor below.
        if (d.IsPeriodic() || std::fabs(s[a]) <= kProjEps)
            continue;
        const double end = p[a] + s[a];
        if (end < d.GetLower()) {
            factor = (d.GetLower() - p[a]) / s[a];
            shortened = true;
        } else if (end > d.GetUpper()) {
            factor = (d.GetUpper() - p[a]) / s[a];
            shortened = true;
        }
    }
    if (shortened)
        step = step * factor;
    out = start + step;
    l.MoveIntoDomain(out);
    return shortened;
}

// Halves the step until a trial is closer, and takes the first gain, not the best one. On failure
// uv and distance are unchanged.
bool MCADUVSurfaceProjection::DescendAlong(MCADUV& uv, double& distance, const MCADUV& q, const Point3& x,
                                           bool allowReverse) const
{
    if (!m_surface || ProjLength2d(q) < kProjMinFraction)
        return false;
    for (int sense = 0; sense < (allowReverse ? 2 : 1); ++sense) {
        const MCADUV dir = sense == 0 ? q : MCADUV(-q.x, -q.y);
        MCADUV step = dir, clipped;
        double lambda = 1.0;
        // The usable fraction is read from the larger component, so the divisor is not zero.
        // Direction (4, 2) clipped to (2, 1) gives 0.5, and trials start there.
        if (ClipStep(clipped, step, uv))
            lambda = std::fabs(dir.x) > std::fabs(dir.y) ? step.x / dir.x : step.y / dir.y;
        // A point on a limit that heads outward gets a fraction of 0; that sense is skipped and
        // the reverse one may still work.
        if (!(lambda > kProjMinFraction))
            continue;
        lambda = std::fmin(lambda, 1.0);
        for (; lambda > kProjMinFraction; lambda /= 2.0) {
            MCADUV trial = uv + dir * lambda;
            Limits().MoveIntoDomain(trial);
            const double dist = Distance3(trial, x);
            if (dist < distance - kProjMinGain) {
                uv = trial;
                distance = dist;
                return true;
            }
        }
    }
    return false;
}

// Minimises a function of one variable without derivatives. The middle must first lie below both
// ends; golden section steps then shrink the interval around it.
template <class At>
bool MCADUVSurfaceProjection::GoldenMinimum(double lo, double mid, double hi, int iterations, At at, double& best,
                                            double& bestValue) const
{
    double flo = at(lo), fhi = at(hi), fmid = at(mid);
    // Narrow towards the middle until it is below both ends.
    for (int i = 0; i < kProjHalvings && !(fmid < flo); ++i) {
        lo = (lo + mid) / 2.0;
        flo = at(lo);
    }
    for (int i = 0; i < kProjHalvings && !(fmid < fhi); ++i) {
        hi = (hi + mid) / 2.0;
        fhi = at(hi);
    }
    // Without such a bracket the interval is not known to hold a minimum inside. The outputs stay
    // untouched.
    if (!(fmid < flo && fmid < fhi))
        return false;
    double a = lo, b = hi, c = mid, fc = fmid;
    // The width is compared with the size of the ends, so the precision is relative, about nine
    // digits.
    for (int i = 0; i < iterations && (std::fabs(a) + std::fabs(b)) * 1e-9 < b - a; ++i) {
        const bool right = (b - c) > (c - a);
        // The larger part is divided. From -1, 0, 1 the parts are equal, so the left one is used
        // and the trial falls at -0.38196601.
        const double trial = right ? c + kProjGoldenA * (b - c) : c - kProjGoldenA * (c - a);
        const double ft = at(trial);
        // A lower trial becomes the middle and the old middle an end; otherwise the trial becomes
        // an end. Either way the middle stays below both ends.
        if (ft < fc) {
            (right ? a : b) = c;
            c = trial;
            fc = ft;
        } else {
            (right ? b : a) = trial;
        }
    }
    best = c;
    bestValue = fc;
    return true;
}

bool MCADUVSurfaceProjection::GoldenSearchAlong(MCADUV& uv, double& distance, const MCADUV& direction, int iterations,
                                                const Point3& x) const
{
    const double length = ProjLength2d(direction);
    if (!m_surface || length < kProjEps)
        return false;
    const MCADUV start = uv;
    // Each value is taken at the clipped point, so fractions that lead past a limit are still
    // valid input. The range -1 to 1 covers both senses of the direction.
    const auto at = [&](double lambda) {
        MCADUV step = direction * lambda, out;
        ClipStep(out, step, start);
        return Distance3(out, x);
    };
    double best = 0.0, value = kProjHuge;
    if (!GoldenMinimum(-1.0, 0.0, 1.0, iterations, at, best, value))
        return false;
    if (!(value < distance - kProjEps))
        return false;
    // The search yields only a fraction, so the step is clipped once more to turn it into the UV
    // point that was measured.
    MCADUV step = direction * best;
    ClipStep(uv, step, start);
    distance = value;
    return true;
}

bool MCADUVSurfaceProjection::SearchAlongBorder(MCADUV& uv, double& distance, const Point3& x, int iterations,
                                                double snapTolerance) const
{
    if (!m_surface)
        return false;
    const MCADUVSurfaceLimits& l = Limits();
    int code = l.GetBorderPosition(uv, 0.0);
    // A point within the tolerance of a limit is put exactly on it. That move stays in uv even
    // when the search below gains nothing.
    if (code == 8 && snapTolerance > 0.0) {
        MCADUV snapped = uv;
        for (int a = 0; a < 2; ++a) {
            double& c = a == 0 ? snapped.x : snapped.y;
            const MCADDomainLimits& d = l.Limits(a);
            if (std::fabs(c - d.GetLower()) <= snapTolerance)
                c = d.GetLower();
            else if (std::fabs(c - d.GetUpper()) <= snapTolerance)
                c = d.GetUpper();
        }
        code = l.GetBorderPosition(snapped, 0.0);
        if (code != 8)
            uv = snapped;
    }
    if (code == 8)
        return false;
    // Along sides 2 and 3 u is free, along 0 and 1 v is, and at a corner both are. u goes first,
    // and v is tried only if u brings no gain.
    const bool alongU = code == 2 || code == 3 || code >= 4;
    const bool alongV = code == 0 || code == 1 || code >= 4;
    for (int a = 0; a < 2; ++a) {
        if ((a == 0 && !alongU) || (a == 1 && !alongV))
            continue;
        const MCADDomainLimits& d = l.Limits(a);
        const double current = a == 0 ? uv.x : uv.y;
        // The bracket needs a middle inside the limits. With u at the lower limit of 0..10 the
        // search starts from 5.
        const double mid = (current == d.GetLower() || current == d.GetUpper()) ? d.Middle() : current;
        const auto at = [&](double c) {
            MCADUV q = uv;
            (a == 0 ? q.x : q.y) = c;
            return Distance3(q, x);
        };
        double best = 0.0, value = kProjHuge;
        if (GoldenMinimum(d.GetLower(), mid, d.GetUpper(), iterations, at, best, value) &&
            value < distance - kProjEps) {
            (a == 0 ? uv.x : uv.y) = best;
            distance = value;
            return true;
        }
    }
    return false;
}

bool MCADUVSurfaceProjection::StepInward(MCADUV& uv, double& distance, const Point3& x, int) const
{
    if (!m_surface)
        return false;
    const int code = Limits().GetBorderPosition(uv, 0.0);
    if (code == 8)
        return false;
    // The signs point into the domain. Corner 6, where both upper limits meet, gives (-1, -1), a
    // diagonal step that DescendAlong clips and halves as needed.
    const double du = (code == 0 || code == 4 || code == 7) ? 1.0 : ((code == 1 || code == 5 || code == 6) ? -1.0 : 0.0);
    const double dv = (code == 2 || code == 4 || code == 5) ? 1.0 : ((code == 3 || code == 6 || code == 7) ? -1.0 : 0.0);
    return DescendAlong(uv, distance, MCADUV(du, dv), x, true);
}

// With golden set, the directions build on one another until the target is reached; without it,
// the first descent ends the sweep, and target and iterations have no effect.
bool MCADUVSurfaceProjection::SweepDirections(MCADUV& uv, double target, int iterations, bool golden,
                                              double& distance, const Point3& x) const
{
    if (!m_surface)
        return false;
    const MCADUV* table = SweepTable();
    MCADUV p = uv;
    double reached = distance;
    bool success = false;
    for (int i = 0; i < 16; ++i) {
        if (golden) {
            success = GoldenSearchAlong(p, reached, table[i], iterations, x) || success;
            if (reached <= target)
                break;
        } else if (DescendAlong(p, reached, table[i], x, true)) {
            success = true;
            break;
        }
    }
    // The caller's point is replaced only by a real gain. In golden mode a success without one
    // returns true with uv unchanged.
    if (reached < distance - kProjEps) {
        uv = p;
        distance = reached;
        return true;
    }
    return success;
}

bool MCADUVSurfaceProjection::DescendAlongDirections(MCADUV& uv, double& distance, const Point3& x) const
{
    return SweepDirections(uv, 0.0, 30, false, distance, x);
}

bool MCADUVSurfaceProjection::ProjectBySweeps(MCADUV& uv, const Point3& x, const Params& params) const
{
    if (!m_surface)
        return false;
    Limits().MoveIntoDomain(uv);
    const double target = m_surface->AcceptanceDistance(params.GetMaxDistance());
    if (Distance3(uv, x) <= target)
        return true;
    for (int i = 0; i < params.GetIterations(); ++i) {
        // The huge start makes the first bracketed minimum of each round count as a gain. A round
        // therefore fails only when no direction offers a bracket, and the iteration count bounds
        // the rest.
        double distance = 8.9884e307;
        if (!SweepDirections(uv, target, 30, true, distance, x))
            return false;
        if (Distance3(uv, x) <= target)
            return true;
    }
    return false;
}

bool MCADUVSurfaceProjection::ComputeResult(const MCADUV& uv, MCADUVSurfaceProjectionResult& result, const Point3& x,
                                            const Params& params) const
{
    if (!m_surface) {
        result.m_distance = kProjHuge;
        result.m_isWithin = false;
        return true;
    }
    Point3 s;
    // The result uses Evaluate and the plain maximum distance, not the acceptance distance of the
    // searches. It returns true even without a surface, so callers must read m_isWithin.
    m_surface->Evaluate(s, uv);
    result.m_distance = ProjNorm(s - x);
    result.m_isWithin = result.m_distance <= params.GetMaxDistance();
    return true;
}

bool MCADUVSurfaceProjection::ComputeResults(const MCADPoint2dDoubleList& uv,
                                             MCADUVSurfaceProjectionResultList& results,
                                             const MCADPoint3dDoubleList& points, const Params& params) const
{
    results.assign(points.size(), MCADUVSurfaceProjectionResult());
    auto u = uv.begin();
    auto p = points.begin();
    // Stops at the shorter list; results beyond it keep their default values.
    for (size_t i = 0; i < results.size() && u != uv.end(); ++i, ++u, ++p)
        ComputeResult(*u, results[i], *p, params);
    return true;
}

bool MCADUVSurfaceProjection::ProjectPointList(MCADPoint2dDoubleList& uv, const MCADPoint3dDoubleList& points,
                                               const Params& params) const
{
    uv.clear();
    if (!m_surface)
        return false;
    MCADUV previous;
    bool first = true;
    for (const Point3& p : points) {
        MCADUV answer = previous;
        // Only the first point can lack a start, and then it needs the global search. Answers are
        // stored even when a projection fails, so uv has one entry per point.
        if (first && !params.HasStartPoint())
            ProjectGlobal(answer, p, params);
        else {
            if (first)
                answer = {params.GetStartPoint().u, params.GetStartPoint().v};
            ProjectNewtonSimple(answer, p, params);
        }
        uv.push_back(answer);
        previous = answer;
        first = false;
    }
    return true;
}

bool MCADUVSurfaceProjection::ProjectPolyline(MCADPoint2dDoubleList& uv, const MCADPoint3dDoubleList& points,
                                              const Params& params) const
{
    uv.clear();
    if (!m_surface)
        return false;
    MCADUV previous(params.GetStartPoint().u, params.GetStartPoint().v);
    // The start value then belongs to the last point. For A, B, C the order is C from the start, B
    // from C's answer, then A, and adding at the front restores the order A, B, C.
    const bool backwards = params.HasStartPoint() && !params.GetStartAtFirst();
    bool first = true;
    const auto project = [&](const Point3& p) {
        MCADUV answer = previous;
        if (first && !params.HasStartPoint())
            ProjectFree(answer, p, params);
        else
            ProjectNear(answer, p, params);
        first = false;
        previous = answer;
        return answer;
    };
    if (backwards)
        for (auto it = points.rbegin(); it != points.rend(); ++it)
            uv.push_front(project(*it));
    else
        for (const Point3& p : points)
            uv.push_back(project(p));
    // Jumps go first, because the pole step copies a coordinate from a neighbour and would
    // otherwise carry over one from the wrong period.
    RemovePeriodJumpsOfPolyline(uv, points, params);
    FixPolePointsOfPolyline(uv, points, params.GetMaxDistance());
    return true;
}

bool MCADUVSurfaceProjection::ProjectPolylineWithResults(MCADPoint2dDoubleList& uv,
                                                         MCADUVSurfaceProjectionResultList& results,
                                                         const MCADPoint3dDoubleList& points,
                                                         const Params& params) const
{
    const bool done = ProjectPolyline(uv, points, params);
    // Must follow the projection, so that the results describe the corrected parameters.
    ComputeResults(uv, results, points, params);
    return done;
}

bool MCADUVSurfaceProjection::RemovePeriodJumpsOfPolyline(MCADPoint2dDoubleList& uv,
                                                          const MCADPoint3dDoubleList& points,
                                                          const Params& params) const
{
    // Point and parameter are paired by index below, so lists of different length are refused.
    if (!m_surface || !Limits().IsPeriodicAny() || uv.size() < 2 || uv.size() != points.size())
        return false;
    std::vector<MCADUV> q(uv.begin(), uv.end());
    const std::vector<Point3> x(points.begin(), points.end());
    const double maxDistance = params.GetMaxDistance();
    bool changed = false;
    // Moves one entry to the period of its neighbour. On failure the entry keeps its value, and
    // the caller can try the other direction.
    const auto reproject = [&](size_t i, const MCADUV& neighbour) {
        MCADUV out = q[i];
        if (!m_surface->ReprojectNear(neighbour, maxDistance, x[i], out, false))
            return false;
        changed = changed || out != q[i];
        q[i] = out;
        return true;
    };
    // Ties the end that the start value belongs to, so that the rest of the chain can follow it.
    if (params.HasStartPoint()) {
        const MCADUV start(params.GetStartPoint().u, params.GetStartPoint().v);
        const size_t i = params.GetStartAtFirst() ? 0 : q.size() - 1;
        if (m_surface->IsPeriodJump(start, q[i], 0.51))
            reproject(i, start);
    }
    size_t remembered = q.size();
    for (size_t i = 0; i + 1 < q.size(); ++i) {
        if (!m_surface->IsPeriodJump(q[i], q[i + 1], 0.51))
            continue;
        // The later point is moved towards the earlier one. Only if that fails does the earlier
        // one move, which can open a jump before it, so its index is remembered.
        if (!reproject(i + 1, q[i]) && reproject(i, q[i + 1]))
            remembered = i;
    }
    // Carries that move back to the beginning: with 3 remembered, entries 2, 1 and 0 follow in
    // turn. The loop tests before it decrements, so the unsigned index ends cleanly at 0.
    if (remembered < q.size())
        for (size_t i = remembered; i-- > 0;)
            reproject(i, q[i + 1]);
    uv.assign(q.begin(), q.end());
    return changed;
}

// On a pole the free coordinate does not affect the 3D point, so its value is arbitrary. A pole
// point with a usable neighbour on just one side takes that neighbour's value: before (0.7, 0.2),
// a first point on side 2 gets u = 0.7.
bool MCADUVSurfaceProjection::FixPolePointsOfPolyline(MCADPoint2dDoubleList& uv, const MCADPoint3dDoubleList& points,
                                                      double maxDistance) const
{
    if (!m_surface || uv.size() != points.size())
        return false;
    std::vector<MCADUV> q(uv.begin(), uv.end());
    const std::vector<Point3> x(points.begin(), points.end());
    std::vector<bool> onPole(q.size());
    // Recorded for all points before any is moved, so the choice of neighbours does not depend on
    // earlier changes.
    for (size_t i = 0; i < q.size(); ++i)
        onPole[i] = m_poles.FindPoleSide(q[i], kProjEps) != MCADUVSurfacePoles::kNoSide;
    bool changed = false;
    for (size_t i = 0; i < q.size(); ++i) {
        if (!onPole[i])
            continue;
        // A neighbour on a pole has an arbitrary free coordinate itself and cannot serve as
        // reference.
        const bool hasPrev = i > 0 && !onPole[i - 1];
        const bool hasNext = i + 1 < q.size() && !onPole[i + 1];
        if (!hasPrev && !hasNext)
            continue;
        size_t reference = hasPrev ? i - 1 : i + 1;
        if (hasPrev && hasNext && x[i].Distance(x[i + 1]) > maxDistance / 2 && !(x[i].Distance(x[i - 1]) > maxDistance / 2))
            reference = i + 1;
        MCADUV moved = q[i];
        if (m_poles.MoveAlongPole(moved, q[reference]) && !(hasPrev && hasNext)) {
            changed = changed || moved != q[i];
            q[i] = moved;
        }
    }
    uv.assign(q.begin(), q.end());
    return changed;
}
