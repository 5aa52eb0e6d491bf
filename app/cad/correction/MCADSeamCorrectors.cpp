/*
 * Repairs one loop at a time in the UV plane of a surface, with tolerances taken from shared
 * parameters and a correction code returned by each Correct. One corrector walks the loop with a
 * running shift and adds whole periods to the points behind a jump. Another cuts a jump at the
 * seam, places a marked point on either side, and then removes seam points that double back. The
 * last finds places where a loop meets itself without crossing and gives both points the same UV.
 * Point lists are collected again after an insertion or removal, because the indices shift.
 */
#include "cad/correction/MCADSeamCorrectors.h"
#include "cad/correction/MCADCorrectorSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cad/correction/MCADCorrectorSeams.h"
#include "cad/correction/MCADLoopAnalysis.h"
#include "cad/loops/MCADLoop.h"
#include "cad/loops/MCADLoopPointEditing.h"
#include "cad/surfaces/MCADSurface.h"
#include "cad/surfaces/MCADUVSurfacePoles.h"

namespace {

// Share of a direction's length that a UV step must exceed to count as a period jump: with length
// 6.28, a step above about 3.2 is one. It lies just over one half, so a step of exactly half the
// length is left alone.
constexpr double kJump = 0.51;
constexpr double kOnPole = 2.220446049250313e-16;
constexpr double kSnap = 8.881784197001252e-16;
constexpr uint32_t kTouchingMark = 0x2000000;

double Distance(const MCADUV& a, const MCADUV& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

// The class descriptor is a local static, built once at the first call, so constructors elsewhere
// can ask for it without depending on the order in which globals are initialised.
AClass& MCADLoopCorrectorAvoidPeriodJumpsLeavePeriodic::Class()
{
    static AClass cls(L"Loop Corrector Avoid Crossing", 587,
                      int32_t(sizeof(MCADLoopCorrectorAvoidPeriodJumpsLeavePeriodic)),
                      &CreateCorrectorOf<MCADLoopCorrectorAvoidPeriodJumpsLeavePeriodic>, {&MCADLoopCorrector::Class()});
    return cls;
}

AClass& MCADLoopCorrectorMirrorPoints::Class()
{
    static AClass cls(L"Loop Corrector Mirror Points", 594, int32_t(sizeof(MCADLoopCorrectorMirrorPoints)),
                      &CreateCorrectorOf<MCADLoopCorrectorMirrorPoints>, {&MCADLoopCorrector::Class()});
    return cls;
}

AClass& MCADLoopCorrectorTouchingLoops::Class()
{
    static AClass cls(L"Touching Loop Corrector", 598, int32_t(sizeof(MCADLoopCorrectorTouchingLoops)),
                      &CreateCorrectorOf<MCADLoopCorrectorTouchingLoops>, {&MCADLoopCorrector::Class()});
    return cls;
}

// --- period jumps ---

int32_t MCADLoopCorrectorAvoidPeriodJumpsLeavePeriodic::Correct()
{
    MCADUVSurface* surface = GetUVSurface();
    MCADLoop* loop = GetLoop();
    if (!surface || !loop || !surface->GetUVLimits().IsPeriodicAny())
        return CorrectionNone;
    const MCADUVSurfaceLimits& limits = surface->GetUVLimits();
    int atPoles = 0;
    // The two counts choose the method: no jump leaves the loop alone, a single jump at a pole is
    // filled with points, and anything else goes through the shifting passes below.
    const int jumps = MCADLoopAnalysis(*m_parameters).CountCrossingsWithPoles(atPoles, kJump);
    if (jumps == 0)
        return CorrectionNone;
    const MCADUVSurfacePoles poles(surface);
    // FindPoleSide answers 8 for a point on no pole, so any other value counts as a pole here.
    const auto onPole = [&](const MCADUV& p) { return poles.FindPoleSide(p, kOnPole) != 8; };
    const auto jump = [&](const MCADUV& p, const MCADUV& q) { return surface->IsPeriodJump(p, q, kJump); };

    if (jumps == 1 && atPoles == 1) {
        // The one jump runs into a pole: the straight UV line is walked instead.
        std::vector<MCADLoopPointIterator> pts = DistinctLoopPoints(loop);
        const size_t n = pts.size();
        for (size_t k = 0; k < n; ++k) {
            const size_t next = k + 1 < n ? k + 1 : 0;
            const MCADUV p = LoopPointUV(*pts[k]), q = LoopPointUV(*pts[next]);
            if (!jump(p, q) || !(onPole(p) || onPole(q)))
                continue;
            MCADPoint2dDoubleList uv;
            MCADPoint3dDoubleList xyz;
            SampleUVLine(surface, p, q, m_parameters->m_triangulationParameters.GetSegmentation(), uv, xyz);
            std::vector<MCADUVLoopPoint> inner;
            size_t i = 0;
            auto x = xyz.begin();
            // The first and last samples stand for p and q, which the loop already holds, so just
            // the inner ones are kept: 5 samples give 3 new points. Both lists are walked side by
            // side and must have the same length.
            for (auto s = uv.begin(); s != uv.end(); ++s, ++x, ++i)
                if (i > 0 && i + 1 < uv.size())
                    inner.emplace_back(s->x, s->y, x->x, x->y, x->z);
            // The segment from the last point back to the first has no later point to insert
            // before, so its samples are appended in line order. Elsewhere they go in backwards,
            // which gives line order as long as `before` stands on the point inserted last.
            MCADLoopPointIterator before = next == 0 ? MakeLoopIterator(loop, false) : pts[next];
            if (next == 0) {
                for (const MCADUVLoopPoint& point : inner) {
                    MCADLoopPointIterator end = MakeLoopIterator(loop, false);
                    InsertLoopPoint(end, point);
                }
            } else {
                for (auto s = inner.rbegin(); s != inner.rend(); ++s)
                    InsertLoopPoint(before, *s);
            }
            break;
        }
        return CorrectionNone;
    }

    bool single = jumps == 1;
    int jumpAxis = 0;
    bool positive = true;
    // The walk starts from the last point, so that the step from the last to the first point is
    // tested like the others.
    MCADLoopPointIterator lastIt(loop);
    lastIt.Last();
    if (lastIt.IsEnd())
        return CorrectionNone;
    // A lone jump has no second one to cancel its shift over a full round. Its axis and sign are
    // noted so that the main pass can take the shift back at a pole.
    if (single) {
        MCADUV p = LoopPointUV(*lastIt);
        for (MCADLoopPointIterator it(loop); !it.IsEnd(); it.Advance()) {
            const MCADUV q = LoopPointUV(*it);
            if (jump(p, q) && !onPole(p) && !onPole(q))
                for (int d = 0; d < 2; ++d)
                    if (limits.IsPeriodic(d) && std::fabs((d ? q.y - p.y : q.x - p.x)) > kJump * limits.GetLength(d)) {
                        jumpAxis = d;
                        positive = (d ? q.y - p.y : q.x - p.x) > 0.0;
                    }
            p = q;
        }
    }

    int32_t result = CorrectionNone;
    bool changed = false;
    int problems = 0;
    MCADUV shift(0.0, 0.0);
    const auto at = [](MCADUV& v, int d) -> double& { return d ? v.y : v.x; };
    // Points equal to their predecessor as it was (fin junctions, closing points) follow it.
    MCADUVLoopPoint previousOriginal = *lastIt;
    MCADUV previous = LoopPointUV(previousOriginal);
    // A copy takes its original's move; a point moves by the shift once anything changed.
    const auto followsPrevious = [&](MCADLoopPointIterator& it, const MCADUVLoopPoint& original) {
        // The comparison uses both points as they were before a move, because a moved predecessor
        // would no longer match its untouched copy.
        if (!original.SamePosition(previousOriginal))
            return false;
        if (changed) {
            it->m_u = previous.x;
            it->m_v = previous.y;
        }
        return true;
    };
    const auto moveByShift = [&](MCADLoopPointIterator& it, const MCADUVLoopPoint& original) {
        // This is recorded for unmoved points too, since a copy may follow one of them. Until
        // something has changed the loop is not written at all.
        previousOriginal = original;
        if (changed) {
            const MCADUV q = LoopPointUV(original) + shift;
            it->m_u = q.x;
            it->m_v = q.y;
            previous = q;
            result = CorrectionDone;
        } else {
            previous = LoopPointUV(original);
        }
    };
    for (MCADLoopPointIterator it(loop); !it.IsEnd(); it.AdvanceRaw()) {
        const MCADUVLoopPoint original = *it;
        if (followsPrevious(it, original))
            continue;
        // The shift gathered so far is applied before the test, so a jump is met once and not
        // again at each later point.
        MCADUV t = LoopPointUV(original) + shift;
        if (jump(previous, t)) {
            if (!single || (!onPole(previous) && !onPole(t))) {
                for (int d = 0; d < 2; ++d) {
                    const double step = at(t, d) - at(previous, d);
                    if (limits.IsPeriodic(d) && std::fabs(step) > kJump * limits.GetLength(d)) {
                        // Moves the rest of the loop by one period against the step. From u 6.2 to
                        // 0.1 with period 6.28 the step is -6.1, the shift becomes 6.28 and the
                        // point lands at 6.38.
                        at(shift, d) += step > 0.0 ? -limits.GetPeriod(d) : limits.GetPeriod(d);
                        changed = true;
                    }
                }
            } else {
                // A lone jump that touches a pole is not settled by a shift here but counted,
                // which sends the loop to the second pass.
                ++problems;
            }
        } else if (single && onPole(previous) && onPole(t)) {
            // A segment with both ends on a pole can absorb a whole period. For a jump from 0.1 to
            // 6.2 with period 6.28, `positive` is true: the jump gave a shift of -6.28 and this
            // adds 6.28, so the loop closes with shift 0. If the pole comes first, the order is
            // swapped and the sum is the same.
            at(shift, jumpAxis) += limits.GetPeriod(jumpAxis) * (positive ? 1.0 : -1.0);
            changed = true;
            single = false;
        }
        moveByShift(it, original);
    }

    // Second pass, for jumps left at a pole or a lone jump for which no pole segment was met. It
    // reads the points as the first pass left them, starts again without a shift, and has work to
    // do when the last and first points are still a jump apart.
    if (problems > 0 || single) {
        shift = MCADUV(0.0, 0.0);
        lastIt.Last();
        MCADLoopPointIterator firstIt(loop);
        if (!jump(LoopPointUV(*lastIt), LoopPointUV(*firstIt)))
            return result;
        previousOriginal = *lastIt;
        previous = LoopPointUV(previousOriginal);
        for (MCADLoopPointIterator it(loop); !it.IsEnd(); it.AdvanceRaw()) {
            const MCADUVLoopPoint original = *it;
            if (followsPrevious(it, original))
                continue;
            const MCADUV t = LoopPointUV(original) + shift;
            const bool jumps = jump(previous, t);
            // For a lone jump the shifting ends at the first point on a pole. That point is still
            // moved and the ones behind it keep their places, so the remaining step lies at the
            // pole.
            bool stop = single && onPole(t);
            if (jumps && (onPole(previous) || onPole(t))) {
                stop = true;
            } else if (jumps) {
                MCADUV tt = t;
                for (int d = 0; d < 2; ++d) {
                    const double step = at(tt, d) - at(previous, d);
                    if (limits.IsPeriodic(d) && std::fabs(step) > kJump * limits.GetLength(d)) {
                        at(shift, d) += step > 0.0 ? -limits.GetLength(d) : limits.GetLength(d);
                        changed = true;
                    }
                }
            }
            moveByShift(it, original);
            if (stop)
                break;
        }
    }
    if (result == CorrectionDone)
        for (AHandle<MCADFin>& fin : loop->Fins())
            if (fin)
                fin->Touch();
    return result;
}

// --- mirrored seam points ---

int32_t MCADLoopCorrectorMirrorPoints::Correct()
{
    MCADUVSurface* surface = GetUVSurface();
    MCADLoop* loop = GetLoop();
    if (!surface || !loop || !surface->GetUVLimits().IsClosedAny() || !loop->HasPoints())
        return CorrectionNone;
    const double tol = m_parameters->m_triangulationParameters.GetSegmentation().GetPointTolerance();
    int32_t result = CorrectionNone;
    bool jumped = false;
    std::vector<MCADLoopPointIterator> pts = DistinctLoopPoints(loop);
    for (size_t k = 0; k + 1 < pts.size(); ++k) {
        // Copies, because the insertions below change the list that the iterators point into.
        const MCADUVLoopPoint pPoint = *pts[k], qPoint = *pts[k + 1];
        const MCADUV p = LoopPointUV(pPoint), q = LoopPointUV(qPoint);
        if (!surface->IsPeriodJump(p, q, kJump))
            continue;
        jumped = true;
        MCADPoint3 p3, q3;
        surface->ProjectPoint(p3, MCADPoint3(pPoint.m_x, pPoint.m_y, pPoint.m_z));
        surface->ProjectPoint(q3, MCADPoint3(qPoint.m_x, qPoint.m_y, qPoint.m_z));
        MCADSeamCrossing crossing;
        // p itself serves as the cut when no crossing is found, so that the images below still
        // have a point to start from.
        MCADUV c = p;
        if (FindSeamCrossing(crossing, q, *this, p, q3, p3) && crossing.m_found)
            c = crossing.m_pointUV;
        MCADUV a, b;
        // a is the image of the cut on p's side, b the one on q's side. With period 1, p at 0.9, q
        // at 0.1 and the cut at 0, a becomes 1 and b becomes 0.
        FindNearestPeriodicImage(*this, a, c, p);
        FindNearestPeriodicImage(*this, b, c, q);
        SnapToDomainBounds(a, kSnap);
        SnapToDomainBounds(b, kSnap);
        const auto seamPoint = [&](const MCADUV& uv) {
            MCADPoint3 x;
            surface->Evaluate(x, uv);
            MCADUVLoopPoint point(uv.x, uv.y, x.x, x.y, x.z);
            point.SetPointFlags(MCADUVLoopPoint::kSeamMark, true);
            return point;
        };
        bool inserted = false;
        size_t added = 0;
        // An end closer to its cut than the tolerance is moved onto it, instead of getting a
        // neighbour at almost no distance. Such a move changes UV and mark but keeps the 3D
        // position.
        if (Distance(p, a) > tol) {
            MCADLoopPointIterator before = pts[k + 1];
            InsertLoopPoint(before, seamPoint(a));
            inserted = true;
            ++added;
        } else {
            MCADLoopPointIterator at = pts[k];
            MCADUVLoopPoint moved = *at;
            moved.m_u = a.x;
            moved.m_v = a.y;
            moved.SetPointFlags(MCADUVLoopPoint::kSeamMark, true);
            SetLoopPoint(at, moved);
        }
        // An insertion shifts what follows, so the list is taken again; q is then at k + 1, or at
        // k + 2 if a was inserted.
        pts = DistinctLoopPoints(loop);
        MCADLoopPointIterator qIt = pts[k + 1 + added];
        if (Distance(q, b) > tol) {
            InsertLoopPoint(qIt, seamPoint(b));
            ++added;
            result = CorrectionDone;
        } else {
            MCADUVLoopPoint moved = *qIt;
            moved.m_u = b.x;
            moved.m_v = b.y;
            moved.SetPointFlags(MCADUVLoopPoint::kSeamMark, true);
            SetLoopPoint(qIt, moved);
            if (inserted)
                result = CorrectionDone;
        }
        pts = DistinctLoopPoints(loop);
        // Goes on at q and skips the step from a to b, which is itself a jump. With both inserted
        // the order is p, a, b, q: k grows by 2 and the loop's own increment brings it to q.
        k += added;
    }
    if (!jumped)
        return result;

    // Seam points doubling back along the seam are dropped.
    pts = DistinctLoopPoints(loop);
    // Looks for three marked points in a row whose outer two coincide, such as seam points at v
    // 0.3, 0.7 and 0.3. Two points go each time, so at least four must be present.
    for (size_t k = 1; pts.size() >= 4 && k + 1 < pts.size();) {
        const MCADUVLoopPoint& prev = *pts[k - 1];
        const MCADUVLoopPoint& cur = *pts[k];
        const MCADUVLoopPoint& next = *pts[k + 1];
        if (!(prev.HasPointFlags(MCADUVLoopPoint::kSeamMark) && cur.HasPointFlags(MCADUVLoopPoint::kSeamMark) &&
              next.HasPointFlags(MCADUVLoopPoint::kSeamMark) && Distance(LoopPointUV(prev), LoopPointUV(next)) < tol)) {
            ++k;
            continue;
        }
        MCADLoopPointIterator it = pts[k - 1];
        EraseWithDuplicates(it, false);
        pts = DistinctLoopPoints(loop);
        // cur has moved down to k - 1 after the first removal, hence the same index again.
        it = pts[k - 1];
        EraseWithDuplicates(it, false);
        pts = DistinctLoopPoints(loop);
        if (k - 1 < pts.size()) {
            MCADLoopPointIterator following = pts[k - 1];
            // The point that stays loses its seam mark and so takes no part in further triples.
            SetLoopPointFlags(following, MCADUVLoopPoint::kSeamMark, false);
        }
        // Steps back because the removal creates new neighbours, but not below 1, since k - 1 is
        // read.
        k = std::max<size_t>(1, k - 1);
    }
    return result;
}

// --- touching points ---

namespace {

double DirectionAngle(const MCADUV& from, const MCADUV& to)
{
    // Brings the result of atan2 into the range from 0 to a full turn, so that directions can be
    // compared as plain numbers: straight down gives 4.71 and not -1.57.
    double a = std::atan2(to.y - from.y, to.x - from.x);
    if (a < 0.0)
        a += 2.0 * 3.141592653589793;
    return a;
}

bool Outside(double x, double lo, double hi)
{
    return x < lo || x > hi;
}

} // namespace

int32_t MCADLoopCorrectorTouchingLoops::Correct()
{
    MCADLoop* loop = GetLoop();
    if (!loop)
        return CorrectionFailed;
    const double tol = m_parameters->m_triangulationParameters.GetSegmentation().GetPointTolerance();
    const double wedge = m_parameters->m_triangulationParameters.GetEdgeTolerance();
    std::vector<MCADLoopPointIterator> pts = DistinctLoopPoints(loop);
    // A closing point equal to the first would pair with it and would upset the wrap-around in
    // prevOf and nextOf.
    if (pts.size() > 1 && pts.front()->SamePosition(*pts.back()))
        pts.pop_back();
    const size_t n = pts.size();
    // Partners must be more than two places apart in the loop, so fewer than four points cannot
    // hold a pair.
    if (n < 4)
        return CorrectionNone;
    std::vector<std::pair<size_t, double>> sorted(n);
    for (size_t k = 0; k < n; ++k)
        sorted[k] = {k, pts[k]->m_u};
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    const auto uv = [&](size_t k) { return LoopPointUV(*pts[k]); };
    const auto prevOf = [&](size_t k) { return uv(k == 0 ? n - 1 : k - 1); };
    const auto nextOf = [&](size_t k) { return uv(k + 1 == n ? 0 : k + 1); };
    const auto touching = [&](size_t f, size_t g) {
        // If crosswise neighbours are within the edge tolerance, the branches run along each other
        // instead of meeting in one point, and the pair is left.
        if (!(Distance(prevOf(f), nextOf(g)) > wedge) || !(Distance(prevOf(g), nextOf(f)) > wedge))
            return false;
        const MCADUV F = uv(f), G = uv(g);
        const double a1 = DirectionAngle(prevOf(f), F), a2 = DirectionAngle(nextOf(f), F);
        const double b1 = DirectionAngle(prevOf(g), G), b2 = DirectionAngle(nextOf(g), G);
        const double lo = std::min(a1, a2), hi = std::max(a1, a2);
        // The branches touch without crossing when both directions of one lie outside the angular
        // range of the other. Directions 0 and 90 degrees against 180 and 270 touch; against 45
        // and 180 they cross. The second test catches g's directions lying both inside f's range.
        const bool first = Outside(b1, lo, hi) && Outside(b2, lo, hi);
        const double lo2 = std::min(b1, b2), hi2 = std::max(b1, b2);
        const bool second = Outside(a1, lo2, hi2) && Outside(a2, lo2, hi2);
        return first || second;
    };
    int32_t result = CorrectionNone;
    const auto visit = [&](size_t i, size_t j) {
        const size_t f = sorted[i].first, g = sorted[j].first;
        if ((f > g ? f - g : g - f) <= 2 || !(Distance(uv(f), uv(g)) < tol) || !touching(f, g))
            return;
        SetLoopPointFlags(pts[f], kTouchingMark, true);
        // g takes f's UV and keeps its own 3D position, while f stays put. Later tests read the
        // new position, so the order of visits affects the result.
        MCADUVLoopPoint moved = *pts[g];
        moved.m_u = pts[f]->m_u;
        moved.m_v = pts[f]->m_v;
        moved.SetPointFlags(kTouchingMark, true);
        SetLoopPoint(pts[g], moved);
        result = CorrectionDone;
    };
    // Points sharing a u (a loop along a side of the domain) would make the scan by u
    // quadratic: candidates come from cells of the tolerance's size instead, in the scan's
    // order. A point moved onto its partner moves by less than the tolerance, so two cells
    // each way cover every pair the scan could meet.
    constexpr double kLargestCell = 4.0e18;
    // The limit keeps the cell numbers, with the two added below, inside int64_t, where the cast
    // would otherwise be undefined. A zero tolerance or a NaN coordinate fails the test too and
    // leads to the plain scan.
    bool cellsFit = tol > 0.0 && std::isfinite(tol);
    for (size_t k = 0; k < n && cellsFit; ++k)
        cellsFit = std::fabs(pts[k]->m_u / tol) < kLargestCell && std::fabs(pts[k]->m_v / tol) < kLargestCell;
    if (!cellsFit) {
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 1; j < n && sorted[j].second - sorted[i].second < tol; ++j)
                visit(i, j);
        return result;
    }
    const auto cellOf = [&](size_t k) {
        // floor keeps the cells equally wide across zero; truncation would put -0.5 and 0.5 into
        // one cell.
        return std::make_pair(int64_t(std::floor(pts[k]->m_u / tol)), int64_t(std::floor(pts[k]->m_v / tol)));
    };
    struct CellHash {
        size_t operator()(const std::pair<int64_t, int64_t>& c) const
        {
            // Without the multiplication, cells (1, 2) and (2, 1) would both give 3.
            return std::hash<int64_t>()(c.first * 0x9E3779B97F4A7C15ull ^ c.second);
        }
    };
    std::unordered_map<std::pair<int64_t, int64_t>, std::vector<size_t>, CellHash> cells;
    cells.reserve(n);
    for (size_t rank = 0; rank < n; ++rank)
        cells[cellOf(sorted[rank].first)].push_back(rank);
    std::vector<size_t> candidates;
    for (size_t i = 0; i < n; ++i) {
        const auto [cu, cv] = cellOf(sorted[i].first);
        candidates.clear();
        for (int64_t du = -2; du <= 2; ++du)
            for (int64_t dv = -2; dv <= 2; ++dv) {
                const auto cell = cells.find({cu + du, cv + dv});
                if (cell == cells.end())
                    continue;
                for (size_t j : cell->second)
                    if (j > i && sorted[j].second - sorted[i].second < tol)
                        candidates.push_back(j);
            }
        // Cells are met in grid order. Sorting brings back the ascending ranks of the plain scan,
        // and with them the same moves.
        std::sort(candidates.begin(), candidates.end());
        for (size_t j : candidates)
            visit(i, j);
    }
    return result;
}
