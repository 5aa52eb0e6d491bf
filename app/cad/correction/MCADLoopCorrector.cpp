/*
 * Repairs a face's trimming loops in the UV domain by running numbered correction kinds over one
 * shared parameter context and folding their results into a single code. A kind is turned into a
 * corrector through its class id, then run once on the whole list or once per loop that has
 * points, with the context moved from loop to loop. CorrectLoopSet runs an ordered sequence of
 * such corrections, while CorrectLoopSetAdvanced turns the loops into a polyline, resolves its
 * self-intersections and rebuilds the loops from it. Both judge the outcome through
 * MCADLoopAnalysis and report failure when the context or its loop list is missing. The remaining
 * functions move single points: across seams, onto or into the domain, and from UV back to 3D.
 */
#include "cad/correction/MCADLoopCorrector.h"

#include <cmath>
#include <initializer_list>
#include <iterator>
#include <new>
#include <vector>

#include "cad/correction/MCADLoopAnalysis.h"
#include "cad/curves/MCADSurfaceCurve.h"
#include "cad/debug/MDumpFileMatlab.h"
#include "cad/face/MCADFace.h"
#include "cad/loops/MCADLoopMeasures.h"
#include "cad/loops/MCADLoopPointEditing.h"
#include "cad/loops/MCADLoopPolyline.h"
#include "cad/loops/MCADLoop.h"
#include "cad/surfaces/MCADSurface.h"
#include "kernel/polygon2d/M2dBorderOperations.h"

namespace {
// Creation function registered in MCADLoopSetCorrector::Class(); it returns null instead of
// throwing when memory runs out.
AnObject* CreateCadLoopSetCorrector()
{
    return new (std::nothrow) MCADLoopSetCorrector();
}
} // namespace

// Keeps the more serious of two results, in the order none, done, rebuilt, large, failed. Done
// followed by large gives large, and a later done leaves it large; nothing replaces failed. A
// result of none changes nothing.
void CombineCorrectionResults(int32_t& accumulated, int32_t result)
{
    switch (result) {
    case CorrectionFailed:
        accumulated = CorrectionFailed;
        break;
    case CorrectionDone:
        if (accumulated != CorrectionFailed && accumulated != CorrectionRebuilt && accumulated != CorrectionLarge)
            accumulated = CorrectionDone;
        break;
    case CorrectionRebuilt:
        if (accumulated == CorrectionDone || accumulated == CorrectionNone)
            accumulated = CorrectionRebuilt;
        break;
    case CorrectionLarge:
        if (accumulated != CorrectionFailed)
            accumulated = CorrectionLarge;
        break;
    default:
        break;
    }
}

// Takes face and surface from the loop and sets no loop list, so the set corrector has nothing to
// work on with this context. The surface is null when the face's surface is not a UV surface.
MCADLoopCorrectorParameters::MCADLoopCorrectorParameters(MCADLoop* loop) : m_loop(loop)
{
    if (loop) {
        m_face = loop->GetFace();
        m_surface = m_face ? dynamic_cast<MCADUVSurface*>(m_face->GetSurface()) : nullptr;
    }
}

MCADLoopCorrectorParameters::MCADLoopCorrectorParameters(MCADLoopList* list) : m_loopList(list)
{
    SelectFirstLoop();
}

MCADLoopCorrectorParameters::MCADLoopCorrectorParameters(MCADLoopList* list, MCADFace* face,
                                                         const MCADTriangulationParameters& parameters)
    : m_triangulationParameters(parameters)
{
    // SetFace switches to the face's own lists and selects a loop from them, so the caller's list
    // must be set after it. The loop is cleared before selecting again, because SelectFirstLoop
    // leaves it alone for an empty list and it would still point into the other list.
    SetFace(face);
    m_loopList = list;
    m_loop = nullptr;
    SelectFirstLoop();
}

// A null face clears only the face; surface, list and loop stay as they were. Otherwise a list
// that belongs to the face, either its loops or its work loops, is kept, and a foreign or null
// list is replaced by the work loops.
void MCADLoopCorrectorParameters::SetFace(MCADFace* face)
{
    m_face = face;
    if (!face)
        return;
    if (m_loopList != &face->GetLoops() && m_loopList != &face->GetWorkLoops())
        m_loopList = &face->GetWorkLoops();
    m_surface = dynamic_cast<MCADUVSurface*>(face->GetSurface());
    SelectFirstLoop();
}

void MCADLoopCorrectorParameters::SelectFirstLoop()
{
    if (m_loopList && !m_loopList->empty())
        m_loop = m_loopList->front().Get();
}

AClass& MCADLoopCorrectorBase::Class()
{
    // The null argument stands where MCADLoopSetCorrector passes its creation function: the
    // abstract class is registered without one.
    static AClass cls(L"Abstract Loop Corrector", 579, int32_t(sizeof(MCADLoopCorrectorBase)), nullptr,
                      {&AnObject::Class()});
    return cls;
}

// The text put in parentheses in the warnings of LogResult. The whole-set domain kind shares its
// name with the per-loop one; a kind not listed gives an empty string.
std::wstring MCADLoopCorrectorBase::GetCorrectionName(const int32_t& kind) const
{
    switch (kind) {
    case 1:
        return L"border points";
    case 2:
    case 21:
        return L"domain";
    case 3:
        return L"fin direction";
    case 5:
        return L"periodic";
    case 7:
        return L"fix pole points";
    case 8:
        return L"close points epsilon";
    case 9:
        return L"small fins";
    case 10:
        return L"fin connection";
    case 11:
        return L"single periodic segment";
    case 12:
        return L"mirror points";
    case 14:
        return L"close points";
    case 15:
        return L"spikes";
    case 16:
        return L"touching loops";
    case 17:
        return L"first periodic segment";
    case 19:
        return L"loop direction";
    case 20:
        return L"degenerate loop";
    default:
        return std::wstring();
    }
}

AClass& MCADLoopSetCorrector::Class()
{
    static AClass cls(L"Loop SetCorrector", 599, int32_t(sizeof(MCADLoopSetCorrector)), &CreateCadLoopSetCorrector,
                      {&MCADLoopCorrectorBase::Class()});
    return cls;
}

// --- factories ---

namespace {

// Holds the replacement maker in a function-local static, so it is null until
// SetCorrectorMakerForTests stores one and is initialised before its first use.
MCADCorrectorMaker& TestMaker()
{
    static MCADCorrectorMaker maker = nullptr;
    return maker;
}

// The class id of a kind's corrector; 0 for a kind without one. Two kinds share a class
// (11 and 17), and class names repeat (585 and 586, 592 and 596): always by id.
int32_t CorrectorClassId(int32_t kind)
{
    static const int32_t ids[22] = {0,   583, 584, 585, 586, 587, 0,   589, 590, 591, 592,
                                    593, 594, 0,   596, 597, 598, 593, 600, 601, 602, 603};
    return kind >= 0 && kind < 22 ? ids[kind] : 0;
}

AHandle<MCADLoopCorrectorBase> MakeCorrector(int32_t kind)
{
    // Tested before the replacement maker, so a kind without a class, such as 6 or 13, gives an
    // empty handle even when a test has installed one.
    if (CorrectorClassId(kind) == 0)
        return AHandle<MCADLoopCorrectorBase>();
    if (TestMaker())
        return TestMaker()(kind);
    AnObject* object = CreateCadObject(CorrectorClassId(kind));
    // The object arrives as a plain pointer. If it is not a loop corrector no handle will own it,
    // so it is deleted here; deleting null does nothing.
    auto* corrector = dynamic_cast<MCADLoopCorrectorBase*>(object);
    if (!corrector)
        delete object;
    return AHandle<MCADLoopCorrectorBase>(corrector);
}

bool IsSetKind(int32_t kind)
{
    return kind >= KindSetSinglePeriodicSegment && kind <= KindSetDomain;
}

// Sums the UV steps between consecutive points of each loop's list, without adding a step from the
// last entry back to the first. Used only to compare the loops before and after a rebuild, so both
// sides are measured the same way.
double LoopListLength(const MCADLoopList& loops)
{
    double length = 0.0;
    for (const AHandle<MCADLoop>& loop : loops) {
        if (!loop)
            continue;
        MCADPoint2dDoubleList uv;
        loop->AppendUVPoints(uv, true);
        for (auto p = uv.begin(), q = uv.begin(); p != uv.end(); p = q) {
            if (++q == uv.end())
                break;
            length += std::hypot(q->x - p->x, q->y - p->y);
        }
    }
    return length;
}

} // namespace

AHandle<MCADLoopCorrectorBase> CreateLoopCorrector(int32_t kind)
{
    if (kind < KindBorderPoints || kind > KindFirstPeriodicSegment)
        return AHandle<MCADLoopCorrectorBase>();
    AHandle<MCADLoopCorrectorBase> corrector = MakeCorrector(kind);
    // The kind has to be passed on because kinds 11 and 17 create the same class, which cannot
    // tell from its class id which of the two it should perform.
    if (corrector)
        corrector->SetCorrectionKind(kind);
    return corrector;
}

AHandle<MCADLoopCorrectorBase> CreateSetCorrector(int32_t kind)
{
    return IsSetKind(kind) ? MakeCorrector(kind) : AHandle<MCADLoopCorrectorBase>();
}

void SetCorrectorMakerForTests(MCADCorrectorMaker maker)
{
    TestMaker() = maker;
}

void MCADLoopCorrectorBase::DumpMatlab(const std::wstring& fileName) const
{
    if (MCADLoopList* list = GetLoopList())
        DumpLoopListMatlab(*list, fileName);
}

// --- period jumps ---

int32_t MCADLoopCorrectorBase::RemovePeriodJumps(bool retry)
{
    MCADLoop* loop = GetLoop();
    MCADUVSurface* surface = GetUVSurface();
    if (!loop || !surface)
        return CorrectionNone;
    // The analysis copies the context but refers to the same loop, so the count taken at the end
    // sees the points moved in between.
    MCADLoopAnalysis analysis(*m_parameters);
    if (analysis.CountCrossings(0.51) == 0)
        return CorrectionNone;

    int32_t result = CorrectionNone;
    const double distance = m_parameters->m_triangulationParameters.GetSegmentation().GetSegmentLength();
    const auto uvOf = [](const MCADUVLoopPoint& p) { return MCADUV(p.m_u, p.m_v); };
    const auto xyzOf = [](const MCADUVLoopPoint& p) { return MCADPoint3(p.m_x, p.m_y, p.m_z); };
    MCADLoopPointIterator remembered;
    bool haveRemembered = false;
    MCADLoopPointIterator last(loop);
    // Starting with the last point as predecessor makes the first pass check the closing step from
    // the last point to the first as well.
    last.Last();
    MCADUVLoopPoint previous = *last;
    for (MCADLoopPointIterator q(loop); !q.IsEnd(); q.Advance()) {
        const MCADUVLoopPoint current = *q;
        // A point carrying the seam mark is meant to lie at a crossing, so the forward pass leaves
        // it where it is.
        if (!current.HasPointFlags(MCADUVLoopPoint::kSeamMark) &&
            surface->IsPeriodJump(uvOf(previous), uvOf(current), 0.51)) {
            MCADUV answer = uvOf(current);
            if (surface->ReprojectNear(uvOf(previous), distance, xyzOf(current), answer, retry)) {
                SetLoopPointUV(q, answer.x, answer.y);
                result = CorrectionDone;
            } else {
                // The point could not be brought to its predecessor, so the opposite is tried: can
                // the predecessor be brought to the point? Nothing is written yet; success only
                // remembers this point as the start of the backward pass. If several qualify, the
                // last one is used.
                MCADUV other = uvOf(previous);
                if (surface->ReprojectNear(uvOf(current), distance, xyzOf(previous), other, retry)) {
                    remembered = q;
                    haveRemembered = true;
                }
            }
        }
        // Read again from the loop, not taken from the copy, so that a point just moved is the
        // reference for the next one and the shift carries on along the loop.
        previous = *q;
    }
    if (haveRemembered) {
        // Backwards round the loop from the remembered point, each point next to the one
        // visited before it.
        MCADLoopPointIterator p = remembered;
        // The remembered point itself stays fixed. The walk stops on returning to it, so each
        // other point is reprojected at most once.
        MCADUVLoopPoint successor = *p;
        for (p.PreviousCyclic(false); !p.IsEnd() && !IsSameLoopIterator(p, remembered); p.PreviousCyclic(false)) {
            MCADUV answer = uvOf(*p);
            if (surface->ReprojectNear(uvOf(successor), distance, xyzOf(*p), answer, retry)) {
                SetLoopPointUV(p, answer.x, answer.y);
                result = CorrectionDone;
            }
            successor = *p;
        }
    }
    int atPoles = 0;
    const int left = analysis.CountCrossingsWithPoles(atPoles, 0.51);
    // Repeats once when an even number of crossings is left and all of them touch a pole side: 2
    // left with 2 at poles repeats, 3 left or only 1 at a pole does not. Passing false also
    // switches the reprojection mode and prevents a further repeat.
    if (retry && left > 0 && left == atPoles && left % 2 == 0)
        CombineCorrectionResults(result, RemovePeriodJumps(false));
    return result;
}

// --- the set corrector ---

AClass& MCADLoopCorrector::Class()
{
    static AClass cls(L"Loop Corrector", 580, int32_t(sizeof(MCADLoopCorrector)), nullptr,
                      {&MCADLoopCorrectorBase::Class()});
    return cls;
}

// Only large and failed results are reported; none, done and rebuilt pass silently.
void MCADLoopSetCorrector::LogResult(int32_t kind, int32_t result) const
{
    if (!m_parameters)
        return;
    if (result == CorrectionLarge)
        m_parameters->m_triangulationParameters.LogWarning(
            (L"Large correction (" + GetCorrectionName(kind) + L")").c_str());
    else if (result == CorrectionFailed)
        m_parameters->m_triangulationParameters.LogWarning(
            (L"Loop correction error(" + GetCorrectionName(kind) + L")").c_str());
}

int32_t MCADLoopSetCorrector::RunCorrection(const int32_t& kind)
{
    if (!IsSetKind(kind))
        return RunCorrectionOnEachLoop(kind);
    AHandle<MCADLoopCorrectorBase> corrector = CreateSetCorrector(kind);
    // A whole-set corrector that cannot be created counts as a failure, whereas
    // RunCorrectionOnEachLoop answers none in that case.
    const int32_t result =
        corrector ? (corrector->SetParameters(m_parameters), corrector->Correct()) : CorrectionFailed;
    LogResult(kind, result);
    return result;
}

int32_t MCADLoopSetCorrector::RunCorrectionOnEachLoop(const int32_t& kind)
{
    if (!m_parameters || !m_parameters->m_surface || !m_parameters->m_loopList)
        return CorrectionNone;
    AHandle<MCADLoopCorrectorBase> corrector = CreateLoopCorrector(kind);
    if (!corrector)
        return CorrectionNone;
    // Set once, before the loop: the corrector shares this context, so the changes made to it
    // below are what direct it to the next loop.
    corrector->SetParameters(m_parameters);
    int32_t result = CorrectionNone;
    for (AHandle<MCADLoop>& loop : *m_parameters->m_loopList) {
        if (!loop || MCADLoopPointIterator(loop.Get()).IsEnd())
            continue;
        // Loop, face and surface move together, since loops in the list may name different faces.
        // Afterwards the context stays on the last loop visited, not on the one selected before
        // the call.
        m_parameters->m_loop = loop.Get();
        m_parameters->m_face = loop->GetFace();
        m_parameters->m_surface =
            m_parameters->m_face ? dynamic_cast<MCADUVSurface*>(m_parameters->m_face->GetSurface()) : nullptr;
        CombineCorrectionResults(result, corrector->Correct());
    }
    LogResult(kind, result);
    return result;
}

bool MCADLoopSetCorrector::IsLoopSetClean(MCADLoopSetProperties& properties)
{
    return MCADLoopAnalysis(*m_parameters).CheckLoopSet(properties);
}

bool MCADLoopSetCorrector::IsLoopSetAcceptable(MCADLoopSetProperties& properties)
{
    return MCADLoopAnalysis(*m_parameters).CheckLoopSetAcceptable(properties);
}

// Runs the corrections in a fixed order and stops at the first failure. Returns the most serious
// result of the steps, or failed when the loops are still not acceptable at the end.
int32_t MCADLoopSetCorrector::CorrectLoopSet()
{
    if (!m_parameters || !m_parameters->m_loopList)
        return CorrectionFailed;
    if (m_parameters->m_loopList->empty())
        return CorrectionNone;
    MCADLoopSetProperties properties;
    int32_t accumulated = CorrectionNone;
    int32_t last = CorrectionNone;
    // Records both the result of this step and the combined one; the return value says whether the
    // sequence may go on.
    const auto run = [&](int32_t kind) {
        last = RunCorrection(kind);
        CombineCorrectionResults(accumulated, last);
        return accumulated != CorrectionFailed;
    };
    const auto runAll = [&](std::initializer_list<int32_t> kinds) {
        for (int32_t kind : kinds)
            if (!run(kind))
                return;
    };

    // Border points come first because the check that follows may end the work there: loops that
    // already pass need none of the later corrections.
    run(KindBorderPoints);
    if (IsLoopSetClean(properties))
        return accumulated;
    if (accumulated != CorrectionFailed)
        runAll({KindSetDomain, KindFinDirection3D, KindPeriodic, KindFixPolePoints});
    // Points a pole fix moved may jump across the seam again.
    if (last != CorrectionNone && last != CorrectionFailed)
        run(KindPeriodic);
    // Tested again because the repeated periodic pass may itself have failed.
    if (accumulated != CorrectionFailed)
        runAll({KindClosePointsEpsilon, KindSmallFins, KindFinDirection, KindFinConnection, KindDegenerateLoop,
                KindSetSinglePeriodicSegment, KindMirrorPoints, KindLoopDirection, KindClosePoints,
                KindClosePointsEpsilon, KindSpikes, KindTouchingLoops});
    if (accumulated == CorrectionFailed || !IsLoopSetAcceptable(properties))
        return CorrectionFailed;
    return accumulated;
}

// Rebuilds the loops from a polyline freed of self-intersections, then falls back in stages while
// the result is not acceptable: drop the smallest extra loops, then rebuild in the other mode and
// separate touching loops.
int32_t MCADLoopSetCorrector::CorrectLoopSetAdvanced()
{
    if (!m_parameters || !m_parameters->m_loopList)
        return CorrectionFailed;
    MCADLoopList& loops = *m_parameters->m_loopList;
    if (loops.empty())
        return CorrectionNone;
    MCADFace* face = loops.front() ? loops.front()->GetFace() : nullptr;
    // The number of loops before the rebuild; later steps use it to tell whether splitting has
    // added loops and how many may be dropped.
    const size_t loopCount = loops.size();
    MCADLoopPolyline polyline;
    if (!polyline.BuildFromLoops(loops))
        return CorrectionFailed;
    const double lengthBefore = LoopListLength(loops);
    // The polyline's points refer to the points of these loops, and a second rebuild reads
    // them after the first has replaced the list's loops: hold them until the end.
    const std::vector<AHandle<MCADLoop>> sources(loops.begin(), loops.end());

    int32_t state = CorrectionNone;
    ResolvePolylineSelfIntersections(false, false, polyline);
    // A loop split at one of its own points makes no new point but is a change all the same.
    if (polyline.RebuildLoops(loops, face, m_parameters->m_surface, false) || loops.size() != loopCount)
        state = CorrectionDone;
    CombineCorrectionResults(state, RunCorrection(KindClosePoints));

    const auto absoluteArea = [](const AHandle<MCADLoop>& loop) { return std::fabs(GetLoopArea(loop.Get())); };
    if (loops.size() > loopCount) {
        MCADUVRectangle box;
        GetLoopListBounds(loops, box);
        // Loops produced by splitting are dropped as slivers below a ten-thousandth of the area of
        // the box around all loops: for a box of 2 by 3 the limit is 0.0006. The outer loop is
        // kept whatever its area.
        const double threshold = 0.0001 * (box.Length(0) * box.Length(1));
        MCADLoop* outer = loops.GetOuterLoop();
        for (auto it = loops.begin(); it != loops.end();)
            it = (it->Get() != outer && absoluteArea(*it) < threshold) ? loops.erase(it) : std::next(it);
    }
    MCADLoopSetProperties properties;
    if (!IsLoopSetAcceptable(properties)) {
        // Removes the loop of smallest absolute area until the original number is left. Areas are
        // compared without sign, since the direction of a loop decides the sign.
        while (loops.size() > loopCount) {
            auto smallest = loops.begin();
            for (auto it = loops.begin(); it != loops.end(); ++it)
                if (absoluteArea(*it) < absoluteArea(*smallest))
                    smallest = it;
            loops.erase(smallest);
        }
        if (!IsLoopSetAcceptable(properties)) {
            // Starts again from the same polyline, replacing whatever the steps above left in the
            // list. The result rises to rebuilt unless it is already large or failed.
            polyline.RebuildLoops(loops, face, m_parameters->m_surface, true);
            if (state == CorrectionDone || state == CorrectionNone)
                state = CorrectionRebuilt;
            const int32_t touching = RunCorrection(KindTouchingLoops);
            // The loops were not acceptable before this step, so if it changes nothing there is no
            // reason to test them again.
            if (touching == CorrectionNone)
                return CorrectionFailed;
            CombineCorrectionResults(state, touching);
            if (!IsLoopSetAcceptable(properties))
                return CorrectionFailed;
        }
    }
    if (state == CorrectionDone) {
        const double lengthAfter = LoopListLength(loops);
        // Lengths a hundredth apart give a ratio rounded to just above 1.01; a change of
        // exactly a hundredth is not large, so the bound allows for that rounding.
        constexpr double largeChange = 0.01 + 1e-12;
        // Only a plain done is measured; rebuilt, large and failed are already more serious or
        // final. A length of 102 before and 100 after gives a ratio of 1.02 and counts as large,
        // 100.5 against 100 does not. A zero length is excluded because it is the divisor.
        if (lengthAfter > 0.0 && std::fabs(std::fabs(lengthBefore / lengthAfter) - 1.0) > largeChange) {
            state = CorrectionLarge;
            m_parameters->m_triangulationParameters.LogWarning(L"Large correction (intersection removal)");
        }
    }
    return state;
}

// Recomputes x, y and z of every fin point from its UV position, for use after corrections that
// moved points in UV. Uses the context's current surface for all loops; returns true even when
// there is nothing to update.
bool MCADLoopSetCorrector::UpdateLoopPoints3D()
{
    if (!m_parameters || !m_parameters->m_loopList || !m_parameters->m_surface)
        return true;
    for (AHandle<MCADLoop>& loop : *m_parameters->m_loopList) {
        if (!loop)
            continue;
        for (AHandle<MCADFin>& fin : loop->Fins())
            if (fin)
                for (MCADUVLoopPoint& p : fin->Points()) {
                    MCADPoint3 x;
                    m_parameters->m_surface->Evaluate(x, MCADUV(p.m_u, p.m_v));
                    p.m_x = x.x;
                    p.m_y = x.y;
                    p.m_z = x.z;
                }
    }
    return true;
}

// --- point moves shared by the per-loop correctors ---

bool MCADLoopCorrector::SnapToDomainBounds(MCADUV& point, const double& tolerance) const
{
    MCADUVSurface* surface = GetUVSurface();
    if (!surface)
        return false;
    const MCADUVSurfaceLimits& limits = surface->GetUVLimits();
    bool snapped = false;
    // The bounds are tried one after the other and the tolerance is inclusive. With a domain of 0
    // to 1 and a tolerance of 0.01, 0.995 becomes 1 and 0.98 stays. A value already on a bound
    // also counts as snapped.
    const auto snap = [&](double& value, double bound) {
        if (std::fabs(value - bound) <= tolerance) {
            value = bound;
            snapped = true;
        }
    };
    snap(point.x, limits.GetLowerU());
    snap(point.x, limits.GetUpperU());
    snap(point.y, limits.GetLowerV());
    snap(point.y, limits.GetUpperV());
    return snapped;
}

int32_t MCADLoopCorrector::WrapPointsIntoDomain()
{
    MCADUVSurface* surface = GetUVSurface();
    if (!surface)
        return CorrectionFailed;
    int32_t result = CorrectionNone;
    const MCADUVSurfaceLimits& limits = surface->GetUVLimits();
    for (MCADLoopPointIterator it(GetLoop()); !it.IsEnd(); it.AdvanceRaw()) {
        MCADUV q(it->m_u, it->m_v);
        // Written and reported only when wrapping really changes the point, so a loop already
        // inside the domain gives none.
        if (limits.WrapIntoDomain(q) && (q.x != it->m_u || q.y != it->m_v)) {
            result = CorrectionDone;
            SetLoopPointUV(it, q.x, q.y);
        }
    }
    return result;
}

// Replaces points outside the domain by the nearest value the limits give. Moves up to a hundredth
// of the domain's side count as rebuilt, longer ones as large: with a U length of 200, a move of
// 1.5 is rebuilt and one of 3 is large.
int32_t MCADLoopCorrector::MovePointsIntoDomain()
{
    MCADUVSurface* surface = GetUVSurface();
    if (!surface)
        return CorrectionFailed;
    int32_t result = CorrectionNone;
    const MCADUVSurfaceLimits& limits = surface->GetUVLimits();
    // An unbounded direction has no usable length for the hundredth computed below, so such
    // surfaces are left alone.
    if (limits.IsUnboundedAny())
        return CorrectionNone;
    const double lenU = limits.GetLengthU() / 100.0;
    const double lenV = limits.GetLengthV() / 100.0;
    bool offered = false;
    for (MCADLoopPointIterator it(GetLoop()); !it.IsEnd(); it.AdvanceRaw()) {
        const MCADUV p(it->m_u, it->m_v);
        MCADUV q;
        if (!limits.NearestPeriodicValue(p, q) || (q.x == p.x && q.y == p.y))
            continue;
        int32_t code = CorrectionRebuilt;
        if (result != CorrectionLarge && (std::fabs(q.x - p.x) > lenU || std::fabs(q.y - p.y) > lenV)) {
            code = CorrectionLarge;
            // Before the first large move the surface is asked, once, to extend its domain to the
            // loop's extremes. If it does, the remaining points stay put and the result is large;
            // points already moved by small amounts keep their new places.
            if (!offered) {
                offered = true;
                if (surface->ExtendDomain(MCADLoopExtremes(GetLoop())))
                    return CorrectionLarge;
            }
        } else if (result == CorrectionLarge) {
            code = CorrectionLarge;
        }
        SetLoopPointUV(it, q.x, q.y);
        CombineCorrectionResults(result, code);
    }
    return result;
}

// Samples the straight UV segment from a to b as a curve on the surface, giving matching UV and 3D
// lists. Both are cleared first, so a null surface or a failed creation leaves them empty and
// returns false.
bool SampleUVLine(MCADUVSurface* surface, const MCADUV& a, const MCADUV& b,
                  const MCADSegmentationParameters& segmentation, MCADPoint2dDoubleList& uv,
                  MCADPoint3dDoubleList& xyz)
{
    uv.clear();
    xyz.clear();
    if (!surface)
        return false;
    AHandle<MCAD2DVLine> line(CreateLine2D(L""));
    AnObject* object = CreateCadObject(MCAD3DVUVSurfaceCurve2DBased::Class().GetClassId());
    AHandle<MCAD3DVUVSurfaceCurve2DBased> curve(dynamic_cast<MCAD3DVUVSurfaceCurve2DBased*>(object));
    if (!line || !curve) {
        // If the cast failed, the handle is empty and does not own the object, which must be
        // deleted here. If only the line is missing, the curve's handle still owns the object and
        // deleting it would release it twice.
        if (!curve)
            delete object;
        return false;
    }
    SetLineThroughPoints(a, b, *line);
    curve->SetSurfaceAndUVCurve(surface, line.Get());
    curve->Tessellate(uv, xyz, segmentation);
    return !uv.empty();
}
