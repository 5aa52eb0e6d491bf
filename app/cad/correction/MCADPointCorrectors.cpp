/*
 * Repairs one loop's point sequence in place, reached through the parameters that every corrector
 * is handed. The fin-based correctors rewrite each fin's point vector, while the spike corrector
 * walks the loop as one sequence across its fins. The testing methods change nothing, and the
 * small fin and spike tests run the same code as the correction, stopped at the first hit. A spike
 * cut that leaves too little of the loop hands on to the degenerate loop corrector and then to the
 * loop direction corrector, with the same parameters. Results tell the caller whether nothing, a
 * plain correction or a large one took place.
 */
#include "cad/correction/MCADPointCorrectors.h"
#include "cad/correction/MCADCorrectorSupport.h"

#include <cmath>
#include <new>
#include <vector>

#include "cad/correction/MCADLoopAnalysis.h"
#include "cad/correction/MCADSetCorrectors.h"
#include "cad/curves/MCAD2DCurve.h"
#include "cad/loops/MCADBoundingBox3D2D.h"
#include "cad/loops/MCADLoop.h"
#include "cad/loops/MCADLoopPointEditing.h"
#include "cad/surfaces/MCADSurface.h"

namespace {

double Distance3D(const MCADUVLoopPoint& a, const MCADUVLoopPoint& b)
{
    const double dx = a.m_x - b.m_x, dy = a.m_y - b.m_y, dz = a.m_z - b.m_z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Gives 0 without parameters; since UVClose compares strictly, no two points then count as close
// and nothing is removed.
double PointTolerance(const MCADLoopCorrectorParameters* parameters)
{
    return parameters ? parameters->m_triangulationParameters.GetSegmentation().GetPointTolerance() : 0.0;
}

// Both differences must be strictly below their limits, so a limit of 0 matches nothing, not even
// identical points.
bool UVClose(const MCADUVLoopPoint& a, const MCADUVLoopPoint& b, double du, double dv)
{
    return std::fabs(a.m_u - b.m_u) < du && std::fabs(a.m_v - b.m_v) < dv;
}

} // namespace

AClass& MCADLoopCorrectorSmallFins::Class()
{
    static AClass cls(L"Loop Corrector Small Fins", 591, int32_t(sizeof(MCADLoopCorrectorSmallFins)),
                      &CreateCorrectorOf<MCADLoopCorrectorSmallFins>, {&MCADLoopCorrector::Class()});
    return cls;
}

AClass& MCADLoopCorrectorSpikes::Class()
{
    static AClass cls(L"Spikes Loop Corrector", 597, int32_t(sizeof(MCADLoopCorrectorSpikes)),
                      &CreateCorrectorOf<MCADLoopCorrectorSpikes>, {&MCADLoopCorrector::Class()});
    return cls;
}

AClass& MCADLoopCorrectorClosePoints::Class()
{
    static AClass cls(L"Loop Corrector Close Points", 596, int32_t(sizeof(MCADLoopCorrectorClosePoints)),
                      &CreateCorrectorOf<MCADLoopCorrectorClosePoints>, {&MCADLoopCorrector::Class()});
    return cls;
}

// The parent class named here is the close points corrector, matching the C++ base whose fin
// routine this class reuses.
AClass& MCADLoopCorrectorClosePointsEpsilon::Class()
{
    static AClass cls(L"Loop Corrector Close Points eps", 590, int32_t(sizeof(MCADLoopCorrectorClosePointsEpsilon)),
                      &CreateCorrectorOf<MCADLoopCorrectorClosePointsEpsilon>,
                      {&MCADLoopCorrectorClosePoints::Class()});
    return cls;
}

AClass& MCADLoopCorrectorDegenerateLoops::Class()
{
    static AClass cls(L"Loop Corrector Degenerate", 588, int32_t(sizeof(MCADLoopCorrectorDegenerateLoops)),
                      &CreateCorrectorOf<MCADLoopCorrectorDegenerateLoops>, {&MCADLoopCorrector::Class()});
    return cls;
}

// --- small fins ---

int32_t MCADLoopCorrectorSmallFins::FindSmallFins(bool correct)
{
    MCADLoop* loop = GetLoop();
    if (!loop || !m_parameters)
        return CorrectionNone;
    int32_t result = CorrectionNone;
    MCADBoundingBox3D2D loopBox, finBox, previous;
    loopBox.SetFromLoop(*loop);
    // Measured before any fin is cleared, so the limits stay the same for the whole pass. A loop
    // 50 long in u gives du = 2.
    const double du = loopBox.UVLength(0) / 25.0;
    const double dv = loopBox.UVLength(1) / 25.0;
    const double t = m_parameters->GetDistance3D();
    bool previousSmall = false;
    for (AHandle<MCADFin>& fin : loop->Fins()) {
        if (!fin)
            continue;
        finBox.SetFromFin(*fin);
        // A fin following a small one is judged together with the whole run before it, so a chain
        // of tiny fins cannot vanish entirely. With du = 2 and fins 1.5 long laid end to end in u,
        // the first is cleared, the second makes the run 3 long and stays, and the third starts a
        // new run.
        if (previousSmall)
            finBox.Extend(previous);
        previousSmall = finBox.FitsWithin(t, du, dv);
        if (!previousSmall)
            continue;
        previous = finBox;
        result = CorrectionDone;
        if (!correct)
            return CorrectionDone;
        // The emptied fin stays in the loop's list, so the iteration over the fins remains valid.
        fin->Points().clear();
        fin->Touch();
    }
    return result;
}

// --- spikes ---

bool MCADLoopCorrectorSpikes::IsApplicable()
{
    MCADLoop* loop = GetLoop();
    return loop && loop->HasAtLeastPoints(6);
}

// Needs a loop, parameters and a surface, which both callers check first. Compares each segment
// with the one after it and, when they fold back, cuts the point between them.
int32_t MCADLoopCorrectorSpikes::Walk(bool correct)
{
    MCADLoop* loop = GetLoop();
    MCADUVSurface* surface = GetUVSurface();
    const MCADSpikeDetector detector(m_parameters->m_triangulationParameters, *surface);
    int32_t result = CorrectionNone;
    std::vector<MCADLoopPointIterator> pts = DistinctLoopPoints(loop);
    const auto uv = [&](size_t k) { return MCADUV(pts[k]->m_u, pts[k]->m_v); };
    const auto seam = [&](size_t k) { return pts[k]->HasPointFlags(MCADUVLoopPoint::kSeamMark); };
    size_t i = 0;
    while (pts.size() >= 3 && i + 1 < pts.size()) {
        const size_t n = pts.size();
        // In a closed loop the last point repeats the first, so the successor of the last is point
        // 1; in an open one it is point 0.
        const bool closed = pts[0]->SamePosition(*pts[n - 1]);
        const auto next = [&](size_t k) { return k + 1 < n ? k + 1 : (closed ? 1 : 0); };
        // The following segment, past segments running along a seam.
        size_t j = i + 1, k = next(j);
        bool atEnd = false;
        if (seam(j) && seam(k)) {
            // Skips on to the segment that leaves the seam. Stopping at the starting point keeps
            // this finite when the rest of the loop lies on the seam; there is then no segment to
            // compare with.
            const size_t remembered = j;
            while (seam(k) && k != remembered) {
                j = k;
                k = next(k);
            }
            atEnd = k == remembered;
        }
        if (atEnd) {
            ++i;
            continue;
        }
        MCADUV a = uv(k) - uv(j);
        MCADUV b = uv(i + 1) - uv(i);
        int32_t answer = detector.Classify(a, b);
        // A spike must show twice, in plain UV and with v scaled by the detector's aspect, before
        // the point is cut. Only a regular answer spares it.
        if (answer == MCADSpikeDetector::kSpike) {
            a.y *= detector.GetAspect();
            b.y *= detector.GetAspect();
            answer = detector.Classify(a, b);
        }
        if (answer == MCADSpikeDetector::kRegular) {
            ++i;
            continue;
        }
        if (!correct)
            return CorrectionDone;
        // The point to cut is also the loop's first point. A B C D A with a spike at A becomes B C
        // D, then B is appended to give B C D B.
        const bool closing = closed && i + 1 == n - 1;
        MCADLoopPointIterator spike = pts[i + 1];
        EraseWithDuplicates(spike, false);
        if (closing) {
            // The closing point goes at both ends; the loop closes again on its new first point.
            MCADLoopPointIterator first = MakeLoopIterator(loop, true);
            EraseWithDuplicates(first, false);
            if (loop->HasPoints()) {
                MCADLoopPointIterator end = MakeLoopIterator(loop, false);
                const MCADUVLoopPoint start = GetFirstLoopPoint(*loop);
                InsertLoopPoint(end, start);
            }
        }
        result = CorrectionDone;
        // Erasing invalidates the collected iterators, so they are gathered afresh. Stepping back
        // one retests the previous segment, whose successor has just changed: after a cut at i = 3
        // the walk resumes at i = 2.
        pts = DistinctLoopPoints(loop);
        if (i > 0)
            --i;
    }
    return result;
}

int32_t MCADLoopCorrectorSpikes::Correct()
{
    if (!IsApplicable())
        return CorrectionNone;
    MCADLoop* loop = GetLoop();
    if (!loop || !loop->HasPoints() || !GetUVSurface())
        return CorrectionFailed;
    int32_t result = Walk(true);
    if (result == CorrectionNone)
        return result;
    // Fewer than four points left, or a loop the degenerate corrector had to empty, counts as a
    // large correction. Only then are the loop directions run again; their own result is not
    // passed on.
    if (!loop->HasAtLeastPoints(4)) {
        result = CorrectionLarge;
    } else {
        MCADLoopCorrectorDegenerateLoops degenerate;
        degenerate.SetParameters(m_parameters);
        if (degenerate.Correct() != CorrectionNone)
            result = CorrectionLarge;
    }
    if (result == CorrectionLarge) {
        MCADLoopSetCorrectorLoopDirection directions;
        directions.SetParameters(m_parameters);
        directions.Correct();
    }
    return result;
}

// Also answers true when there is nothing to test: fewer than six points, or no surface.
bool MCADLoopCorrectorSpikes::IsSpikeFree()
{
    MCADLoop* loop = GetLoop();
    if (!IsApplicable() || !loop || !loop->HasPoints() || !GetUVSurface())
        return true;
    return Walk(false) == CorrectionNone;
}

// --- close points ---

int32_t MCADLoopCorrectorClosePoints::RemoveClosePointsInFin(MCADFin& fin, double du, double dv)
{
    std::vector<MCADUVLoopPoint>& in = fin.Points();
    if (in.size() < 2)
        return CorrectionNone;
    int32_t result = CorrectionNone;
    std::vector<MCADUVLoopPoint> out;
    out.reserve(in.size());
    const MCADUVLoopPoint first = in.front();
    const MCADUVLoopPoint last = in.back();
    size_t s = 0;
    bool sIsFirst = true;
    for (size_t p = 1; p < in.size(); ++p) {
        if (!UVClose(in[p], in[s], du, dv)) {
            out.push_back(in[s]);
            s = p;
            sIsFirst = false;
            continue;
        }
        result = CorrectionDone;
        // By default the later point wins, except that the fin's first point is kept.
        bool removeS = !sIsFirst;
        // Points close in UV yet more than 1.0 apart in 3D are decided by their outer gaps: a
        // before s, b after p. The point with the shorter gap goes, so a = 2, b = 5 drops s, and a
        // tie drops p. This can also drop the fin's first point.
        if (Distance3D(in[s], in[p]) > 1.0) {
            double a = 0.0;
            if (!out.empty())
                a = Distance3D(in[s], out.back());
            else if (UVClose(last, in[s], du, dv))
                a = Distance3D(in[s], last);
            bool haveB = true;
            double b = 0.0;
            if (p + 1 < in.size())
                b = Distance3D(in[p], in[p + 1]);
            else if (UVClose(first, in[s], du, dv))
                b = Distance3D(in[p], first);
            else
                haveB = false;
            if (haveB)
                removeS = b > a;
        }
        // A seam mark must not be lost to an unmarked point, so it overrides both choices above.
        if (removeS && in[s].HasPointFlags(MCADUVLoopPoint::kSeamMark) &&
            !in[p].HasPointFlags(MCADUVLoopPoint::kSeamMark))
            removeS = false;
        if (removeS) {
            s = p;
            sIsFirst = false;
        }
    }
    out.push_back(in[s]);
    if (result == CorrectionDone) {
        in.swap(out);
        fin.Touch();
    }
    return result;
}

int32_t MCADLoopCorrectorClosePoints::RemoveCoincidentMiddlePoints(MCADFin& fin, double tolerance3D, double du,
                                                                   double dv)
{
    std::vector<MCADUVLoopPoint>& in = fin.Points();
    if (in.size() < 3)
        return CorrectionNone;
    int32_t result = CorrectionNone;
    const auto near = [&](const MCADUVLoopPoint& a, const MCADUVLoopPoint& b) {
        return Distance3D(a, b) < tolerance3D && UVClose(a, b, du, dv);
    };
    std::vector<MCADUVLoopPoint> out;
    out.reserve(in.size());
    out.push_back(in[0]);
    // Each point is measured against the last one kept, so a slow creep is not swallowed whole.
    // With a tolerance of 0.1 and wide UV limits, points at 0, 0.04, 0.08, 0.12, 0.16 leave 0,
    // 0.12, 0.16. The two end points always stay.
    for (size_t m = 1; m + 1 < in.size(); ++m) {
        if (near(in[m], out.back()) && near(in[m], in[m + 1])) {
            result = CorrectionDone;
            continue;
        }
        out.push_back(in[m]);
    }
    out.push_back(in.back());
    if (result == CorrectionDone) {
        in.swap(out);
        fin.Touch();
    }
    return result;
}

int32_t MCADLoopCorrectorClosePoints::Correct()
{
    MCADLoop* loop = GetLoop();
    if (!loop || !m_parameters)
        return CorrectionNone;
    // Taken before the first pass, so the limits of the second reflect the loop as it came in.
    MCADBoundingBox3D2D box;
    box.SetFromLoop(*loop);
    const double tol = PointTolerance(m_parameters);
    int32_t result = CorrectionNone;
    for (AHandle<MCADFin>& fin : loop->Fins())
        if (fin && fin->HasSegment())
            CombineCorrectionResults(result, RemoveClosePointsInFin(*fin, tol, tol));
    const double du = box.UVLength(0) / 25.0;
    const double dv = box.UVLength(1) / 25.0;
    for (AHandle<MCADFin>& fin : loop->Fins())
        if (fin)
            CombineCorrectionResults(result,
                                     RemoveCoincidentMiddlePoints(*fin, m_parameters->GetDistance3D(), du, dv));
    return result;
}

// Runs only the first of the base class's two passes, leaving coincident inner points that lie
// outside the point tolerance.
int32_t MCADLoopCorrectorClosePointsEpsilon::Correct()
{
    MCADLoop* loop = GetLoop();
    if (!loop)
        return CorrectionNone;
    const double tol = PointTolerance(m_parameters);
    int32_t result = CorrectionNone;
    for (AHandle<MCADFin>& fin : loop->Fins())
        if (fin && fin->HasSegment())
            CombineCorrectionResults(result, RemoveClosePointsInFin(*fin, tol, tol));
    return result;
}

bool MCADLoopCorrectorClosePointsEpsilon::HasNoClosePoints()
{
    MCADLoop* loop = GetLoop();
    if (!loop)
        return true;
    const double tol = PointTolerance(m_parameters);
    for (const AHandle<MCADFin>& fin : loop->Fins()) {
        if (!fin || !fin->HasSegment())
            continue;
        const std::vector<MCADUVLoopPoint>& points = fin->Points();
        for (size_t k = 1; k < points.size(); ++k)
            if (UVClose(points[k - 1], points[k], tol, tol))
                return false;
    }
    return true;
}

// --- degenerate loops ---

bool MCADLoopCorrectorDegenerateLoops::IsNotDegenerate()
{
    if (!m_parameters)
        return false;
    return MCADLoopAnalysis(*m_parameters).HasEnoughPoints();
}

int32_t MCADLoopCorrectorDegenerateLoops::Correct()
{
    MCADLoop* loop = GetLoop();
    if (!loop || IsNotDegenerate())
        return CorrectionNone;
    // The loop object stays in place without its points, and the large result tells the caller
    // that its shape is gone.
    loop->ClearSampling();
    return CorrectionLarge;
}
