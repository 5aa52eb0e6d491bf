/*
 * Corrects all loops of a face together, so that their positions and directions relative to each
 * other stay consistent. The correctors take list, surface and tolerances from shared parameters,
 * change loops or points in place, and return a code that tells how far the change went. Direction
 * is judged against the outer loop, and periodic placement against the common bounding box, with a
 * run of per-loop corrections where one shift for all is not enough. Points outside the domain are
 * either covered by extending it or moved, and points far from the surface are projected again.
 */
#include "cad/correction/MCADSetCorrectors.h"
#include "cad/correction/MCADCorrectorSupport.h"

#include <cmath>
#include <new>

#include "cad/correction/MCADLoopAnalysis.h"
#include "cad/correction/MCADPointCorrectors.h"
#include "cad/face/MCADFace.h"
#include "cad/loops/MCADLoop.h"
#include "cad/loops/MCADLoopMeasures.h"
#include "cad/loops/MCADLoopPointEditing.h"
#include "cad/surfaces/MCADSurface.h"
#include "cad/surfaces/MCADUVSurfaceProjection.h"

namespace {

// The period of every direction the box does not fit into: false.
bool BoxFitsPeriods(const MCADUVSurfaceLimits& domain, const MCADUVRectangle& box)
{
    // A direction without a period cannot fail here, and a box exactly one period long still fits.
    for (int axis = 0; axis < 2; ++axis)
        if (domain.IsPeriodic(axis) && domain.GetPeriod(axis) < box.Length(axis))
            return false;
    return true;
}

// Moves every point of every fin by the same amount, copies at fin junctions included, so loops
// keep their shape and their places relative to each other. The 3D positions are not touched,
// which suits shifts by whole periods.
void ShiftLoopList(MCADLoopList& list, double du, double dv)
{
    for (AHandle<MCADLoop>& loop : list)
        if (loop)
            for (AHandle<MCADFin>& fin : loop->Fins())
                if (fin)
                    for (MCADUVLoopPoint& p : fin->Points()) {
                        p.m_u += du;
                        p.m_v += dv;
                    }
}

} // namespace

AClass& MCADLoopSetCorrectorLoopDirection::Class()
{
    static AClass cls(L"Loop SetCorrector LOOP DIRS", 601, int32_t(sizeof(MCADLoopSetCorrectorLoopDirection)),
                      &CreateCorrectorOf<MCADLoopSetCorrectorLoopDirection>, {&MCADLoopSetCorrector::Class()});
    return cls;
}

AClass& MCADLoopSetCorrectorSinglePeriodicSegment::Class()
{
    static AClass cls(L"Loop SetCorrector single period", 600,
                      int32_t(sizeof(MCADLoopSetCorrectorSinglePeriodicSegment)),
                      &CreateCorrectorOf<MCADLoopSetCorrectorSinglePeriodicSegment>,
                      {&MCADLoopSetCorrector::Class()});
    return cls;
}

AClass& MCADLoopSetCorrectorDegenerateLoops::Class()
{
    static AClass cls(L"Loop set corrector degenerate", 602, int32_t(sizeof(MCADLoopSetCorrectorDegenerateLoops)),
                      &CreateCorrectorOf<MCADLoopSetCorrectorDegenerateLoops>, {&MCADLoopSetCorrector::Class()});
    return cls;
}

AClass& MCADLoopSetCorrectorPutPointsInDomain::Class()
{
    static AClass cls(L"Loop set corrector in domain", 603, int32_t(sizeof(MCADLoopSetCorrectorPutPointsInDomain)),
                      &CreateCorrectorOf<MCADLoopSetCorrectorPutPointsInDomain>,
                      {&MCADLoopSetCorrector::Class()});
    return cls;
}

// --- loop directions ---

int32_t MCADLoopSetCorrectorLoopDirection::Correct()
{
    MCADLoopList* list = GetLoopList();
    MCADLoop* outer = list ? list->GetOuterLoop() : nullptr;
    if (!outer)
        return CorrectionNone;
    int32_t result = CorrectionNone;
    for (AHandle<MCADLoop>& loop : *list) {
        if (!loop || loop->IsDegenerate())
            continue;
        const LoopOrientation o = GetLoopOrientation(loop.Get());
        bool reverse;
        if (loop.Get() == outer) {
            // Written on each run from the orientation found before the reversal, so the flag also
            // goes back to false when the outer loop already runs the right way.
            list->SetReversed(o == LoopOrientationPositive);
            reverse = o == LoopOrientationPositive;
        } else {
            // Unlike the outer loop, a hole is reversed for every orientation other than positive,
            // an undecided one included.
            reverse = o != LoopOrientationPositive;
        }
        if (reverse) {
            loop->Reverse();
            result = CorrectionDone;
        }
    }
    return result;
}

bool MCADLoopSetCorrectorLoopDirection::CheckLoopDirections()
{
    // Applies the same rule as Correct but changes nothing. Without an outer loop there is nothing
    // to compare with and the answer is true; loops without points are passed over.
    MCADLoopList* list = GetLoopList();
    MCADLoop* outer = list ? list->GetOuterLoop() : nullptr;
    if (!outer)
        return true;
    for (AHandle<MCADLoop>& loop : *list) {
        if (!loop || !loop->HasAtLeastPoints(1))
            continue;
        const LoopOrientation o = GetLoopOrientation(loop.Get());
        if (loop.Get() == outer ? o == LoopOrientationPositive : o != LoopOrientationPositive)
            return false;
    }
    return true;
}

// --- one periodic segment ---

int32_t MCADLoopSetCorrectorSinglePeriodicSegment::Correct()
{
    if (!m_parameters)
        return CorrectionFailed;
    MCADLoopList* list = GetLoopList();
    MCADUVSurface* surface = GetUVSurface();
    if (!list || !surface)
        return CorrectionNone;
    const MCADUVSurfaceLimits& domain = surface->GetUVLimits();
    if (!domain.IsPeriodicAny())
        return CorrectionNone;
    MCADUVRectangle box;
    GetLoopListBounds(*list, box);
    // A box that sticks out of the domain is still accepted as long as it is no longer than the
    // period in each periodic direction.
    if (domain.ContainsRectangle(box) || BoxFitsPeriods(domain, box))
        return CorrectionNone;

    const int32_t r = RunCorrection(KindSinglePeriodicSegment);
    int32_t result = CorrectionNone;
    CombineCorrectionResults(result, r);
    if (list->size() < 2 || r == CorrectionFailed)
        return result;
    // The correction may have moved points, so the box is measured again before the remaining
    // cases are told apart.
    GetLoopListBounds(*list, box);
    if (domain.ContainsRectangle(box))
        return result;
    // The box is still longer than a period, so no common shift can help and the loops are handled
    // one by one.
    if (!BoxFitsPeriods(domain, box)) {
        RunCorrectionOnEachLoop(KindFirstPeriodicSegment);
        RunCorrectionOnEachLoop(6);
        return result;
    }
    // All loops share one shift, since separate ones could move a hole out of its outer loop.
    double shift[2] = {0.0, 0.0};
    for (int axis = 0; axis < 2; ++axis) {
        if (!domain.IsPeriodic(axis))
            continue;
        const double period = domain.GetPeriod(axis);
        const double lower = box.Limits(axis).GetLower();
        const double upper = box.Limits(axis).GetUpper();
        double n = 0.0;
        // Rounds up to the number of periods that brings the lower end inside. With a domain from
        // 0 to 1 and period 1, a box from -0.3 to 0.5 gives n = 1 and moves to 0.7 to 1.5. On the
        // other side, an upper end of 2.4 gives floor(-1.4) = -2 and moves to 0.4.
        if (lower < domain.GetLower(axis))
            n = std::ceil((domain.GetLower(axis) - lower) / period);
        else if (upper > domain.GetUpper(axis))
            n = std::floor((domain.GetUpper(axis) - upper) / period);
        shift[axis] = n * period;
    }
    if (shift[0] != 0.0 || shift[1] != 0.0) {
        ShiftLoopList(*list, shift[0], shift[1]);
        result = CorrectionDone;
    }
    return result;
}

// --- degenerate loops ---

int32_t MCADLoopSetCorrectorDegenerateLoops::Correct()
{
    MCADLoopList* list = GetLoopList();
    if (!GetUVSurface() || !list || list->empty())
        return CorrectionFailed;
    int32_t result = CorrectionNone;
    bool kept = false;
    for (AHandle<MCADLoop>& loop : *list) {
        // An empty entry counts as kept, so it alone prevents the failure result at the end.
        if (!loop) {
            kept = true;
            continue;
        }
        // The list's parameters are copied and pointed at this loop, its face and its surface. The
        // copy is declared before the corrector, which holds its address, and so outlives it.
        MCADLoopCorrectorParameters own(*m_parameters);
        own.m_loop = loop.Get();
        own.m_face = loop->GetFace();
        own.m_surface = own.m_face ? dynamic_cast<MCADUVSurface*>(own.m_face->GetSurface()) : nullptr;
        MCADLoopCorrectorDegenerateLoops corrector;
        corrector.SetParameters(&own);
        if (corrector.IsNotDegenerate()) {
            kept = true;
        } else {
            // The loop loses its sampling but stays in the list, so the iteration is not
            // disturbed.
            loop->ClearSampling();
            result = CorrectionLarge;
        }
    }
    return kept ? result : CorrectionFailed;
}

// --- points into the domain ---

int32_t MCADLoopSetCorrectorPutPointsInDomain::Correct()
{
    MCADUVSurface* surface = GetUVSurface();
    MCADLoopList* list = GetLoopList();
    if (!surface)
        return CorrectionFailed;
    int32_t result = CorrectionNone;
    MCADUVSurfaceLimits& domain = surface->GetUVLimits();
    if (domain.IsUnboundedAny() || !list)
        return CorrectionNone;
    // One hundredth of the domain's length is the border between a small and a large move: for a
    // length of 6.28, anything above 0.0628 in either direction is large.
    const double lenU = domain.GetLengthU() / 100.0;
    const double lenV = domain.GetLengthV() / 100.0;
    const auto isLarge = [&](const MCADUV& from, const MCADUV& to) {
        return std::fabs(to.x - from.x) > lenU || std::fabs(to.y - from.y) > lenV;
    };
    // Kind 2 skips the periodic placement and kind 1 skips the projection; other kinds, and an
    // empty list with 0, pass through both.
    const int kind = list->empty() ? 0 : list->GetCommonCurveKind();

    if (kind != 2) {
        MCADUVRectangle box;
        GetLoopListBounds(*list, box);
        const MCADUV corners[4] = {{box.RawUMin(), box.RawVMin()},
                                   {box.RawUMax(), box.RawVMin()},
                                   {box.RawUMax(), box.RawVMax()},
                                   {box.RawUMin(), box.RawVMax()}};
        bool large = false;
        // The four corners stand in for all points when deciding whether a large move is needed,
        // which spares a pass over the loops.
        for (const MCADUV& corner : corners) {
            MCADUV c;
            if (domain.NearestPeriodicValue(corner, c) && isLarge(corner, c)) {
                large = true;
                break;
            }
        }
        bool extended = false;
        if (large) {
            result = CorrectionLarge;
            // Extending the domain is tried before moving points. If it succeeds, the points keep
            // their UV and their 3D positions are computed anew, so the loop over the points is
            // skipped.
            if (surface->ExtendDomain(box)) {
                UpdateLoopPoints3D();
                extended = true;
            }
        }
        if (!extended)
            for (AHandle<MCADLoop>& loop : *list)
                for (MCADLoopPointIterator it(loop.Get()); !it.IsEnd(); it.AdvanceRaw()) {
                    const MCADUV p(it->m_u, it->m_v);
                    MCADUV q;
                    if (!domain.NearestPeriodicValue(p, q) || (q.x == p.x && q.y == p.y))
                        continue;
                    SetLoopPointUV(it, q.x, q.y);
                    CombineCorrectionResults(result, large ? CorrectionLarge : CorrectionRebuilt);
                }
    }

    if (kind != 1) {
        const MCADSegmentationParameters& segmentation = m_parameters->m_triangulationParameters.GetSegmentation();
        const double tolP = segmentation.GetMaxDistance();
        bool far = false;
        // The point's parameter is read as its distance from the surface here; it is compared with
        // a projected distance further down.
        for (AHandle<MCADLoop>& loop : *list)
            for (MCADLoopPointIterator it(loop.Get()); !it.IsEnd() && !far; it.AdvanceRaw())
                far = it->GetParameter() > tolP;
        // The trim is reset just when some point is too far away, since the order of the test
        // keeps ResetTrim from running otherwise.
        if (!far || !domain.ResetTrim())
            return result;
        MCADUVSurfaceProjection projection(surface);
        for (AHandle<MCADLoop>& loop : *list)
            for (MCADLoopPointIterator it(loop.Get()); !it.IsEnd(); it.AdvanceRaw()) {
                const double d = it->GetParameter();
                if (!(d > tolP))
                    continue;
                MCADUV q(it->m_u, it->m_v);
                const MMPoint3d<double> x(it->m_x, it->m_y, it->m_z);
                // The search starts from the point's present UV.
                projection.ProjectNear(q, x, segmentation.GetProjection());
                MCADUVSurfaceProjectionResult e;
                projection.ComputeResult(q, e, x, segmentation.GetProjection());
                // The new UV is taken when it is strictly closer than the recorded distance; with
                // equality or NaN the old one stays.
                if (!(d > e.m_distance))
                    continue;
                if (result != CorrectionLarge) {
                    // The old position is wrapped first, so a difference of whole periods does not
                    // count as a large move. A result that is already large is not lowered again.
                    if (isLarge(domain.Wrapped(MCADUV(it->m_u, it->m_v)), q))
                        result = CorrectionLarge;
                    else if (result == CorrectionDone || result == CorrectionNone)
                        result = CorrectionRebuilt;
                }
                SetLoopPointUV(it, q.x, q.y);
            }
    }
    return result;
}
