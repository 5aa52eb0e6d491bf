/*
 * Correctors that change the UV coordinates of a trimming loop in place so that it fits the
 * surface's domain. One snaps points near the border onto it, one moves the loop by whole periods,
 * and one gives points on a pole a usable coordinate along it and fills in the runs there. Their
 * Correct methods take surface and loop from the corrector and report whether something was done,
 * nothing was needed or the correction failed. Code that inserts or erases points takes the point
 * list again before going on.
 */
#include "cad/correction/MCADDomainCorrectors.h"
#include "cad/correction/MCADCorrectorSupport.h"

#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "cad/correction/MCADLoopAnalysis.h"
#include "cad/loops/MCADLoop.h"
#include "cad/loops/MCADLoopPointEditing.h"
#include "cad/surfaces/MCADSurface.h"
#include "cad/surfaces/MCADUVSurfacePoles.h"

namespace {

// The spacing of doubles at 1.0. The last pole pass uses it to accept only points that lie on the
// pole, unlike the wider tolerance of the first two passes.
constexpr double kOnPoleExactly = 2.220446049250313e-16;

double Distance3D(const MCADUVLoopPoint& p, const MCADPoint3& x)
{
    const double dx = p.m_x - x.x, dy = p.m_y - x.y, dz = p.m_z - x.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// True when the last listed point repeats the first; a single point does not count as closed.
bool Closes(const std::vector<MCADLoopPointIterator>& pts)
{
    return pts.size() > 1 && pts.front()->SamePosition(*pts.back());
}

} // namespace

AClass& MCADLoopCorrectorFixBorderPoints::Class()
{
    // Built at the first call and kept from then on. The parent's Class() is evaluated as an
    // argument, so the parent's entry exists before this one. The other classes here follow the
    // same pattern.
    static AClass cls(L"Loop Corrector Fix Border Points", 583, int32_t(sizeof(MCADLoopCorrectorFixBorderPoints)),
                      &CreateCorrectorOf<MCADLoopCorrectorFixBorderPoints>, {&MCADLoopCorrector::Class()});
    return cls;
}

AClass& MCADLoopCorrectorPutPointsInDomain::Class()
{
    static AClass cls(L"Loop Corrector In Domain", 584, int32_t(sizeof(MCADLoopCorrectorPutPointsInDomain)),
                      &CreateCorrectorOf<MCADLoopCorrectorPutPointsInDomain>, {&MCADLoopCorrector::Class()});
    return cls;
}

AClass& MCADLoopCorrectorSinglePeriodicSegment::Class()
{
    static AClass cls(L"Loop Corrector Single Period", 593, int32_t(sizeof(MCADLoopCorrectorSinglePeriodicSegment)),
                      &CreateCorrectorOf<MCADLoopCorrectorSinglePeriodicSegment>, {&MCADLoopCorrector::Class()});
    return cls;
}

AClass& MCADLoopCorrectorFixPolePoints::Class()
{
    static AClass cls(L"Loop Corrector Fix Pole Points", 589, int32_t(sizeof(MCADLoopCorrectorFixPolePoints)),
                      &CreateCorrectorOf<MCADLoopCorrectorFixPolePoints>, {&MCADLoopCorrector::Class()});
    return cls;
}

// --- border points ---

int32_t MCADLoopCorrectorFixBorderPoints::Correct()
{
    MCADUVSurface* surface = GetUVSurface();
    MCADLoop* loop = GetLoop();
    // Without a surface there is nothing to measure against, which is a failure; an unbounded
    // domain or a loop of fewer than four points just needs no correction.
    if (!surface)
        return CorrectionFailed;
    const MCADUVSurfaceLimits& domain = surface->GetUVLimits();
    if (domain.IsUnboundedBoth() || !loop || !loop->HasAtLeastPoints(4))
        return CorrectionNone;
    // A working copy of the domain that may be moved to the period the loop lies in. If a loop
    // runs from 1.02 to 1.97 and the nearest period starts are 1 and 2, the range becomes 1 to 2,
    // and points snap to those borders instead of 0 and 1.
    MCADUVSurfaceLimits r(domain);
    const MCADLoopExtremes box(loop);
    if (!domain.ContainsRectangle(box))
        for (int axis = 0; axis < 2; ++axis)
            if (domain.IsClosed(axis))
                r.SetRange(domain.NearestPeriodStart(box.Limits(axis).GetLower(), axis),
                           domain.NearestPeriodStart(box.Limits(axis).GetUpper(), axis), axis);
    // Within farTol a point is snapped at once; within nearTol, one hundredth of the domain
    // length, it also has to pass a 3D test. A length of 10 gives a nearTol of 0.1.
    double farTol[2], nearTol[2];
    for (int axis = 0; axis < 2; ++axis) {
        if (domain.IsUnbounded(axis)) {
            // The largest double lets an unbounded axis pass the comparison, so the other axis
            // decides alone.
            farTol[axis] = nearTol[axis] = std::numeric_limits<double>::max();
        } else {
            farTol[axis] = domain.GetLength(axis) * m_parameters->GetAnalysisTolerance();
            nearTol[axis] = domain.GetLength(axis) / 100.0;
        }
    }
    const double t = m_parameters->GetDistance3D();
    const auto within = [](const MCADUV& a, const MCADUV& b, const double tol[2]) {
        return std::fabs(a.x - b.x) < tol[0] && std::fabs(a.y - b.y) < tol[1];
    };
    const auto uvDistance = [](const MCADUV& a, const MCADUV& b) { return std::hypot(a.x - b.x, a.y - b.y); };

    int32_t result = CorrectionNone;
    // Taken once for the whole walk, which works because points are moved here but not inserted or
    // erased.
    std::vector<MCADLoopPointIterator> pts = DistinctLoopPoints(loop);
    for (size_t k = 0; k < pts.size(); ++k) {
        MCADLoopPointIterator& it = pts[k];
        const MCADUV p = LoopPointUV(*it);
        MCADUV b;
        const int side = r.ProjectToBorder(b, p);
        bool snapped = within(b, p, farTol);
        if (!snapped && within(b, p, nearTol)) {
            MCADPoint3 x;
            surface->Evaluate(x, b);
            const double distance = Distance3D(*it, x);
            const double d = it->GetParameter();
            // The point may lie as far from the border in 3D as its own stored value plus t. With
            // t = 0.01 and a value of 0.05, a distance of 0.055 is accepted and 0.07 is not;
            // without a positive value the limit is t.
            snapped = distance <= t || (d > 0.0 && d + t > distance);
        }
        if (!snapped)
            continue;
        MCADUV c;
        // b already lies on a border of one axis; bringing the other axis to its nearer bound
        // gives the corner c as a second candidate.
        r.SnapToNearerBound(side == 2 || side == 3 ? 0 : 1, c, b);
        if (within(c, p, nearTol)) {
            MCADPoint3 x;
            surface->Evaluate(x, c);
            const double own = uvDistance(p, c);
            // Only the point closest to the corner may take it. A predecessor already moved there
            // has distance 0 and so keeps this point from landing on it too.
            bool nearer = false;
            if (k > 0)
                nearer = uvDistance(LoopPointUV(*pts[k - 1]), c) < own;
            if (k + 1 < pts.size())
                nearer = nearer || uvDistance(LoopPointUV(*pts[k + 1]), c) < own;
            if (Distance3D(*it, x) <= t && !nearer)
                b = c;
        }
        if (b.x != p.x || b.y != p.y)
            SetLoopPointUV(it, b.x, b.y);
        result = CorrectionDone;
    }
    return result;
}

// --- one periodic segment ---

int32_t MCADLoopCorrectorSinglePeriodicSegment::Correct()
{
    // One kind moves the loop as a whole, the other treats its points; for other kinds the loop is
    // left as it is.
    if (m_kind == KindSinglePeriodicSegment)
        return ShiftLoopIntoPeriod();
    if (m_kind == KindFirstPeriodicSegment)
        return WrapPointsIntoDomain();
    return CorrectionNone;
}

// Moves the loop by whole periods, the same for each point, so its shape stays unchanged.
int32_t MCADLoopCorrectorSinglePeriodicSegment::ShiftLoopIntoPeriod()
{
    MCADUVSurface* surface = GetUVSurface();
    MCADLoop* loop = GetLoop();
    if (!surface || !loop || !loop->HasAtLeastPoints(4))
        return CorrectionFailed;
    const MCADUVSurfaceLimits& domain = surface->GetUVLimits();
    const MCADLoopExtremes box(loop);
    if (domain.ContainsRectangle(box))
        return CorrectionNone;
    double shift[2] = {0.0, 0.0};
    for (int axis = 0; axis < 2; ++axis) {
        if (!domain.IsPeriodic(axis))
            continue;
        // A loop longer than the period cannot fit into it. Returning here leaves both axes
        // untouched, since shifts are applied only after both have been worked out.
        if (domain.GetPeriod(axis) < box.Length(axis))
            return CorrectionNone;
        // With a period of 1 and a lower bound of 2.3 in period 2, the shift is -2 and the bound
        // moves to 0.3.
        shift[axis] = -double(domain.Limits(axis).GetPeriodIndex(box.Limits(axis).GetLower())) *
                      domain.GetPeriod(axis);
    }
    if (shift[0] == 0.0 && shift[1] == 0.0)
        return CorrectionNone;
    // Walks the stored points of each fin, not the distinct ones: a junction is stored in both
    // fins, and shifting one copy alone would tear the loop apart.
    for (AHandle<MCADFin>& fin : loop->Fins())
        if (fin)
            for (MCADUVLoopPoint& p : fin->Points()) {
                p.m_u += shift[0];
                p.m_v += shift[1];
            }
    return CorrectionDone;
}

// --- pole points ---

int32_t MCADLoopCorrectorFixPolePoints::Correct()
{
    MCADUVSurface* surface = GetUVSurface();
    MCADLoop* loop = GetLoop();
    if (!surface || !loop || !loop->HasAtLeastPoints(4))
        return CorrectionNone;
    const MCADUVSurfacePoles poles(surface);
    if (poles.GetPoleCount() == 0)
        return CorrectionNone;
    const MCADSegmentationParameters& segmentation = m_parameters->m_triangulationParameters.GetSegmentation();
    // A hundred times the point tolerance, so 0.001 accepts points up to 0.1 from the pole.
    const double poleTol = 100.0 * segmentation.GetPointTolerance();
    const double x = segmentation.GetMaxDistance();
    const MCADUVSurfaceLimits& domain = surface->GetUVLimits();
    constexpr uint32_t kFitted = 0x10008;
    constexpr int kNoSide = 8;

    // One point with a value of zero or more is enough. Without any, pole points are only marked:
    // the first pass moves none and the second is skipped.
    bool hasValues = false;
    for (MCADLoopPointIterator it(loop); !it.IsEnd() && !hasValues; it.AdvanceRaw())
        hasValues = it->GetParameter() >= 0.0;
    // One box for each pole side, collecting the positions fitted there. They start inverted, so a
    // side without a fitted point stays empty and the second pass skips it.
    MCADUVRectangle boxes[4];
    for (MCADUVRectangle& box : boxes)
        box.ResetInverted();
    int count = 0;
    int32_t result = CorrectionNone;
    const auto onPole = [&](const MCADUVLoopPoint& p, double tol) { return poles.FindPoleSide(LoopPointUV(p), tol); };

    // Pass 1: points on a pole take the coordinate along it from a neighbour off the pole.
    std::vector<MCADLoopPointIterator> pts = DistinctLoopPoints(loop);
    for (size_t k = 0; k < pts.size(); ++k) {
        MCADLoopPointIterator it = pts[k];
        const int s = onPole(*it, poleTol);
        // This test also protects boxes[s], as the value for no side lies outside the array.
        if (s == kNoSide) {
            SetLoopPointFlags(it, MCADUVLoopPoint::kPoleMark, false);
            continue;
        }
        ++count;
        if (!hasValues) {
            SetLoopPointFlags(it, MCADUVLoopPoint::kPoleMark, true);
            continue;
        }
        const bool havePredecessor = k > 0 && onPole(*pts[k - 1], poleTol) == kNoSide;
        const bool haveSuccessor = k + 1 < pts.size() && onPole(*pts[k + 1], poleTol) == kNoSide;
        // The predecessor is preferred if it is more than x away in 3D, then the successor, and
        // last a predecessor that is closer. Neighbours that are on a pole themselves are not used
        // as a reference.
        const MCADUVLoopPoint* reference = nullptr;
        if (havePredecessor) {
            MCADPoint3 w(it->m_x, it->m_y, it->m_z);
            if (Distance3D(*pts[k - 1], w) > x)
                reference = &*pts[k - 1];
        }
        if (!reference && haveSuccessor)
            reference = &*pts[k + 1];
        if (!reference && havePredecessor)
            reference = &*pts[k - 1];
        if (!reference) {
            SetLoopPointFlags(it, MCADUVLoopPoint::kPoleMark, true);
            continue;
        }
        MCADUV fitted = LoopPointUV(*it);
        poles.MoveAlongPole(fitted, LoopPointUV(*reference));
        boxes[s].ExtendRaw(fitted);
        MCADUVLoopPoint moved = *it;
        moved.SetPointFlags(kFitted, true);
        moved.m_u = fitted.x;
        moved.m_v = fitted.y;
        result = CorrectionDone;
        // A single pole point between two points off the pole needs two positions, one for each
        // neighbour. The fitted copy goes in before it, and the next round fits the point itself
        // to its successor: with neighbours at 0.2 and 0.9 and a distant predecessor, the pole
        // gets points at 0.2 and 0.9.
        if (havePredecessor && haveSuccessor) {
            SetLoopPointFlags(it, kFitted, true);
            InsertLoopPoint(it, moved);
            pts = DistinctLoopPoints(loop);
            // The point itself again, its predecessor now on the pole.
            continue;
        }
        SetLoopPoint(it, moved);
    }

    // Pass 2: a pole point between two fitted pole points outside their run's box goes.
    if (hasValues) {
        pts = DistinctLoopPoints(loop);
        // Written as k + 1 < size so that an empty list does not underflow.
        for (size_t k = 1; k + 1 < pts.size(); ++k) {
            const int s = onPole(*pts[k], poleTol);
            if (s == kNoSide || !pts[k - 1]->HasPointFlags(MCADUVLoopPoint::kPoleMark) ||
                !pts[k + 1]->HasPointFlags(MCADUVLoopPoint::kPoleMark) || boxes[s].IsEmpty())
                continue;
            // Only the return value matters: a point that had to be moved was outside the box and
            // is erased, and the moved copy is dropped.
            MCADUV moved = LoopPointUV(*pts[k]);
            if (!boxes[s].MoveIntoDomain(moved))
                continue;
            MCADLoopPointIterator it = pts[k];
            EraseWithDuplicates(it, false);
            result = CorrectionDone;
            // After the erasure the same index holds the next point, so k is stepped back to test
            // it as well.
            pts = DistinctLoopPoints(loop);
            --k;
        }
    }

    // Pass 3: runs along a pole side get points along the pole, across the seam when the
    // run jumps over it.
    if (count > 0) {
        // Counted before this pass inserts points. The parity later decides how a jump is filled:
        // an even count goes by way of the seam, an odd one straight across.
        const int jumps = MCADLoopAnalysis(*m_parameters).CountCrossings(0.49);
        pts = DistinctLoopPoints(loop);
        for (size_t k = 0; k + 1 < pts.size(); ++k) {
            const size_t n = pts.size();
            const size_t next = k + 1 < n ? k + 1 : (Closes(pts) ? 1 : 0);
            const MCADUVLoopPoint g = *pts[k];
            const MCADUVLoopPoint nPoint = *pts[next];
            // Both ends must lie on the same pole side and differ in UV, otherwise there is no run
            // to fill.
            const int s = onPole(g, kOnPoleExactly);
            if (s == kNoSide || (g.m_u == nPoint.m_u && g.m_v == nPoint.m_v) || onPole(nPoint, kOnPoleExactly) != s)
                continue;
            const bool jump = surface->IsPeriodJump(LoopPointUV(g), LoopPointUV(nPoint), 0.49);
            std::vector<MCADUVLoopPoint> inserted;
            // Samples the straight UV line from a to b and collects the samples as marked pole
            // points. The drop flags leave out ends the loop already holds, while the returned
            // count includes them.
            const auto addLeg = [&](const MCADUV& a, const MCADUV& b, bool dropFirst, bool dropLast) {
                MCADPoint2dDoubleList uv;
                MCADPoint3dDoubleList xyz;
                SampleUVLine(surface, a, b, segmentation, uv, xyz);
                size_t i = 0;
                const size_t total = uv.size();
                // Both lists are walked in step, so they must hold the same number of samples.
                auto q = xyz.begin();
                for (auto p = uv.begin(); p != uv.end(); ++p, ++q, ++i) {
                    if ((dropFirst && i == 0) || (dropLast && i + 1 == total))
                        continue;
                    MCADUVLoopPoint point(p->x, p->y, q->x, q->y, q->z);
                    point.SetPointFlags(MCADUVLoopPoint::kPoleMark, true);
                    inserted.push_back(point);
                }
                return total;
            };
            if (jump && jumps % 2 == 0) {
                // Sides 0 and 1 run along v, sides 2 and 3 along u; only this coordinate is moved
                // to the bounds.
                const int free = s < 2 ? 1 : 0;
                MCADUV low = LoopPointUV(g), high = LoopPointUV(g);
                (free == 0 ? low.x : low.y) = domain.GetLower(free);
                (free == 0 ? high.x : high.y) = domain.GetUpper(free);
                const double gFree = free == 0 ? g.m_u : g.m_v;
                const double nFree = free == 0 ? nPoint.m_u : nPoint.m_v;
                // Leaves by the bound nearer to the start of the jump. On a domain of 0 to 1, a
                // run from 0.9 to 0.1 is filled from 0.9 to 1 and from 0 to 0.1, and the two seam
                // ends are kept as points.
                const MCADUV first = nFree > gFree ? low : high;
                const MCADUV second = nFree > gFree ? high : low;
                MCADUV end = LoopPointUV(nPoint);
                addLeg(LoopPointUV(g), first, true, false);
                addLeg(second, end, false, true);
            } else {
                const size_t total = addLeg(LoopPointUV(g), LoopPointUV(nPoint), true, true);
                // Two samples or fewer mean there is nothing between the ends. A jump still gets
                // one point halfway, so 0.05 to 0.95 is split at 0.5; it takes the 3D position of
                // g because the whole side meets in the pole.
                if (total <= 2 && jump) {
                    inserted.clear();
                    MCADUVLoopPoint mid(0.5 * (g.m_u + nPoint.m_u), 0.5 * (g.m_v + nPoint.m_v), g.m_x, g.m_y, g.m_z);
                    mid.SetPointFlags(MCADUVLoopPoint::kPoleMark, true);
                    inserted.push_back(mid);
                }
            }
            if (inserted.empty())
                continue;
            // The points go in from last to first, which gives the order of the run as long as
            // each insertion leaves the iterator on the point just inserted.
            MCADLoopPointIterator before = pts[next];
            for (auto p = inserted.rbegin(); p != inserted.rend(); ++p)
                InsertLoopPoint(before, *p);
            pts = DistinctLoopPoints(loop);
            // Steps over the new points so they are not filled again: with k = 3 and four points
            // inserted, the next round starts at 8, the former point 4.
            k += inserted.size();
        }
    }
    // The second pass can erase points, so the loop may have become too short to be used.
    return loop->HasAtLeastPoints(4) ? result : CorrectionFailed;
}
