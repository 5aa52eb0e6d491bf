/*
 * Gives 3D curves their sampling, closest-point search, trimming and closing on top of the
 * evaluators and initial parameters that a concrete curve supplies. Work is done in the curve's
 * own coordinates: points from outside are converted on the way in, results on the way out.
 * Sampling evaluates the initial parameters, then halves chords until they fit, with parameters
 * and points held as two lists in step. The closest-point search takes the nearest initial sample
 * and improves it by damped Newton. Both depend on the inherited parameter range, so a curve needs
 * its limits before it is sampled or searched.
 */
#include "cad/curves/MCAD3DCurve.h"

#include <cmath>
#include <iterator>

#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "cad/core/MCADParameters.h"
#include "cad/curves/MCADChordRefinement.h"

namespace {

// Largest finite double. It stands for "no distance found yet" in FindParameter and for "no limit"
// in GetDeviationLimit.
constexpr double kCurveHuge = 1.7976931348623157e308;
// The Newton damping stops below this step factor; chords shorter than it are not split.
constexpr double kCurveMinStep = 1.4901161193847656e-08;
// Ends closer than this (squared) make the curve closed.
constexpr double kCurveClosedSquared = 2.220446049250313e-16;
// Bounds the outer Newton steps. One outer step can itself evaluate the curve up to 26 times while
// the damping factor halves.
constexpr int kCurveNewtonIterations = 30;

double CurveDot(const MCADCurvePoint& a, const MCADCurvePoint& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

double CurveLength(const MCADCurvePoint& a)
{
    return std::sqrt(CurveDot(a, a));
}

void CurveLogRefineError()
{
    MLogPlugIn& plugIn = MLogManager::GetPlugIn();
    if (plugIn.CanPutFor(1 | 2 | 4 | 8))
        plugIn.Error(L"Error refining 3D curve");
}

// Squared distance of m from the line through a and b (a != b).
double CurveLineDistanceSquared(const MCADCurvePoint& a, const MCADCurvePoint& b, const MCADCurvePoint& m)
{
    const MCADCurvePoint d = b - a;
    const MCADCurvePoint w = m - a;
    // Position of the foot of m on the line, 0 at a and 1 at b; equal a and b would divide by
    // zero. With a = (0,0,0), b = (4,0,0) and m = (1,3,0), t is 4 / 16 = 0.25, off is (0,3,0) and
    // the result is 9.
    const double t = CurveDot(w, d) / CurveDot(d, d);
    const MCADCurvePoint off = w - d * t;
    return CurveDot(off, off);
}

// The shared chord halving with the 3D curves' cap, a cap reached logged.
template <class Split>
void CurveRefineChords(MCADParameterList_1d& params, MCADPoint3dDoubleList& points, Split split)
{
    // The cap grows with the start length: 2 parameters may become 20000. When it is reached the
    // lists still match each other and are merely coarser than asked, so the event is logged and
    // the caller carries on.
    if (!MCADRefineChords(params, points, size_t(MCAD3DVCurve::kRefineCapFactor), MCADCurvePoint(), split))
        CurveLogRefineError();
}

} // namespace

// --- MCADDomainLimits3D ---

void MCADDomainLimits3D::CopyRange(const MCADDomainLimits& range)
{
    // The qualified call assigns just the base part, so the stored end points keep their values;
    // CopyFrom adds those.
    MCADDomainLimits::operator=(range);
}

void MCADDomainLimits3D::CopyFrom(const MCADDomainLimits3D& range)
{
    CopyRange(range);
    m_startPoint = range.m_startPoint;
    m_endPoint = range.m_endPoint;
}

void MCADDomainLimits3D::TransformEndPoints(const MMTransformMatrix& transform)
{
    // The source is a temporary copy because the result is written into the same member that is
    // being read.
    transform.Transform(m_startPoint, MCADCurvePoint(m_startPoint), false);
    transform.Transform(m_endPoint, MCADCurvePoint(m_endPoint), false);
}

// --- MCADCurve, MCAD3DCurve ---

AClass& MCADCurve::Class()
{
    // The local static is built at the first call, and its initialiser calls the parent's Class(),
    // so the parent's class object exists first. The null stands where concrete curves pass their
    // create function: an abstract curve cannot be made.
    static AClass cls(L"Abstract curve", 526, int32_t(sizeof(MCADCurve)), nullptr, {&MCADEntityTransformable::Class()});
    return cls;
}

MCADCurve::MCADCurve() : _AnObject(Class()) {}

AClass& MCAD3DCurve::Class()
{
    static AClass cls(L"Abstract 3d curve", 540, int32_t(sizeof(MCAD3DCurve)), nullptr, {&MCADCurve::Class()});
    return cls;
}

// _AnObject is a virtual base, so the initialiser of the most derived constructor is the one that
// counts. A concrete curve therefore has to name its own Class() again, or it would not carry its
// own class.
MCAD3DCurve::MCAD3DCurve() : _AnObject(Class()) {}

void MCAD3DCurve::SamplePointsInModel(MCADPoint3dDoubleList& points, int32_t n) const
{
    SamplePoints(points, n);
    for (MCADCurvePoint& p : points)
        ToModel(p, false);
}

void MCAD3DCurve::ClosestPointInModel(MCADCurvePoint& out, const MCADCurvePoint& modelPoint, double tol) const
{
    MCADCurvePoint own;
    FromModel(own, modelPoint, false);
    // out first receives the closest point in own coordinates and is then converted in place,
    // which is why the query point is taken back from the model beforehand.
    ClosestPoint(out, own, tol);
    ToModel(out, false);
}

double MCAD3DCurve::DistanceInModel(const MCADCurvePoint& modelPoint, double tol) const
{
    MCADCurvePoint closest;
    ClosestPointInModel(closest, modelPoint, tol);
    // Both points are model points here, so the distance comes out in model units, unlike
    // ComputeDistance, which measures in own coordinates.
    return CurveLength(closest - modelPoint);
}

double MCAD3DCurve::ComputeDistance(const MCADCurvePoint& p, double tol) const
{
    MCADCurvePoint closest;
    ClosestPoint(closest, p, tol);
    return CurveLength(closest - p);
}

// --- MCAD3DVCurve ---

AClass& MCAD3DVCurve::Class()
{
    static AClass cls(L"Abstract 3d v-curve", 541, int32_t(sizeof(MCAD3DVCurve)), nullptr, {&MCAD3DCurve::Class()});
    return cls;
}

MCAD3DVCurve::MCAD3DVCurve() : _AnObject(Class())
{
    // A new curve starts unbounded, open and not periodic, with period 0. A concrete curve narrows
    // this through SetLimits or SetParameterRange.
    SetAll(kUnboundedLower, kUnboundedUpper, false, false, 0.0);
}

MCAD3DVCurve::MCAD3DVCurve(const MCAD3DVCurve& other) : _AnObject(Class())
{
    // The bases are default constructed and then filled here. During construction the virtual call
    // resolves to this class's version, so a derived class copies its own members itself.
    CopyCurveFrom(other);
}

void MCAD3DVCurve::CopyCurveFrom(const MCAD3DVCurve& other)
{
    CopyTransformableFrom(other);
    m_curveFlags = other.m_curveFlags;
    MCADDomainLimits3D::CopyFrom(other);
}

void MCADConvertPointByKind(const MCADEntityTransformable& entity, MMPoint3d<double>& p, int32_t kind, bool toKind)
{
    // The inverse flag is the negated toKind, so a point sent to a kind and back uses the same
    // transform both ways. With scale 10 and kind 2, (1,2,3) becomes (10,20,30). Kind 0, like an
    // unknown kind, leaves the point alone.
    switch (kind) {
    case 1:
        entity.TransformPoint(p, !toKind, false);
        break;
    case 2:
        entity.ScalePoint(p, !toKind);
        break;
    case 3:
        if (toKind)
            entity.ToModel(p, false);
        else
            entity.FromModel(p, false);
        break;
    default:
        break;
    }
}

void MCAD3DVCurve::ConvertByKind(MCADCurvePoint& p, int32_t kind, bool toKind) const
{
    MCADConvertPointByKind(*this, p, kind, toKind);
}

bool MCAD3DVCurve::FindParameter(double& t, const MCADCurvePoint& p, double tol) const
{
    MCADParameterList_1d params;
    DefaultParameters(params);
    // Covers an empty parameter list: Newton then starts from the beginning of the range instead
    // of from an undefined value.
    t = GetStartParameter();
    double best = kCurveHuge;
    MCADCurvePoint c;
    // The scan ends early once a sample lies within tol. Of equally near samples the first is
    // kept, because the comparison is strict. The start decides which local minimum Newton
    // reaches, so initial parameters that are too sparse can lead to the wrong branch of the
    // curve.
    for (auto it = params.begin(); it != params.end() && best > tol; ++it) {
        EvaluatePoint(c, *it);
        const double d = CurveLength(c - p);
        if (d < best) {
            best = d;
            t = *it;
        }
    }
    return RefineParameter(t, p, tol);
}

bool MCAD3DVCurve::RefineParameter(double& t, const MCADCurvePoint& p, double tol) const
{
    // Looks for a zero of C'(t) · (C(t) - P), the derivative of half the squared distance. The
    // starting point counts as converged when it lies within tol of P or when that product is
    // already below tol.
    MCADCurvePoint c, d1, d2;
    EvaluateSecondOrder(c, d1, d2, t);
    MCADCurvePoint d = c - p;
    bool converged = CurveLength(d) < tol || std::fabs(CurveDot(d1, d)) < tol;
    for (int iteration = 0; iteration < kCurveNewtonIterations && !converged; ++iteration) {
        // Newton step: first derivative over second derivative of half the squared distance. With
        // a first derivative of 2 and a second of 4 the step is 0.5, so t = 1 tries 0.5 first and,
        // if that is farther from P, 0.75 next.
        const double step = CurveDot(d1, d) / (CurveDot(d1, d1) + CurveDot(d, d2));
        const double dLength = CurveLength(d);
        double lambda = 1.0;
        double trial = t;
        MCADCurvePoint dTrial;
        bool tooSmall = false;
        while (true) {
            trial = t - lambda * step;
            // A zero denominator gives an infinite or undefined step and ends here, with t still
            // at the last accepted value.
            if (!std::isfinite(trial))
                return false;
            // Done before the evaluation, so that c, d1 and d2 belong to the parameter that is
            // later stored in t. The next step reuses them without evaluating again.
            MoveIntoDomain(trial);
            EvaluateSecondOrder(c, d1, d2, trial);
            dTrial = c - p;
            // Halved before the test, ready for the next trial. From 1 it falls to 2^-26, the
            // limit, on the 26th trial, which ends the search along this step.
            lambda /= 2.0;
            if (lambda <= kCurveMinStep) {
                tooSmall = true;
                break;
            }
            if (CurveLength(dTrial) <= dLength)
                break;
        }
        // The third test estimates the distance moved along the curve, speed times parameter
        // change, and accepts when it is below tol even if P lies off the curve.
        converged = CurveLength(dTrial) < tol || std::fabs(CurveDot(d1, dTrial)) < tol ||
                    CurveLength(d1) * std::fabs(t - trial) < tol;
        t = trial;
        d = dTrial;
        if (tooSmall)
            return converged;
    }
    return converged;
}

bool MCAD3DVCurve::FindParameterPlaced(double& t, const MCADCurvePoint& p, double tol) const
{
    MCADCurvePoint own = p;
    TransformPoint(own, true, false);
    return FindParameter(t, own, tol);
}

bool MCAD3DVCurve::RefineParameterPlaced(double& t, const MCADCurvePoint& p, double tol) const
{
    MCADCurvePoint own = p;
    // The transform is undone on the point; tol goes on as given, whereas the model variants below
    // also convert the tolerance.
    TransformPoint(own, true, false);
    return RefineParameter(t, own, tol);
}

bool MCAD3DVCurve::FindParameterInModel(double& t, const MCADCurvePoint& p, double tol) const
{
    MCADCurvePoint own;
    FromModel(own, p, false);
    // The tolerance is a model length and has to shrink with the point: at scale 10 a tolerance of
    // 5 becomes 0.5. A scale of zero or less leaves it unchanged.
    return FindParameter(t, own, LengthFromModel(tol));
}

bool MCAD3DVCurve::RefineParameterInModel(double& t, const MCADCurvePoint& p, double tol) const
{
    MCADCurvePoint own;
    FromModel(own, p, false);
    return RefineParameter(t, own, LengthFromModel(tol));
}

bool MCAD3DVCurve::GetDeviationLimit(double& out, double) const
{
    // A plain curve has no deviation limit; false tells the caller that out is just a placeholder.
    out = kCurveHuge;
    return false;
}

void MCAD3DVCurve::DefaultParameters(MCADParameterList_1d& params) const
{
    ParametersForRange(params, GetLower(), GetUpper());
}

void MCAD3DVCurve::ParametersInRange(MCADParameterList_1d& params, double a, double b) const
{
    // Inside the base range, or without a period, the concrete curve can answer directly.
    // Otherwise the parameters of the base range are repeated and cut to [a, b]. For a range of 0
    // to 6.283, asking for 6 to 7 takes this second way because 7 lies outside.
    if (!IsPeriodic() || (Contains(a) && Contains(b))) {
        ParametersForRange(params, a, b);
        return;
    }
    DefaultParameters(params);
    params.RepeatOverPeriods(a, b, *this);
    params.ClipToRange(a, b, true);
}

void MCAD3DVCurve::TwoParameters(MCADParameterList_1d& params, double a, double b) const
{
    params.clear();
    params.push_back(a);
    params.push_back(b);
}

void MCAD3DVCurve::EvaluatePoints(MCADPoint3dDoubleList& points, const MCADParameterList_1d& params) const
{
    points.clear();
    MCADCurvePoint p;
    for (double t : params) {
        EvaluatePoint(p, t);
        points.push_back(p);
    }
}

void MCAD3DVCurve::EvaluatePointsPlaced(MCADPoint3dDoubleList& points, const MCADParameterList_1d& params) const
{
    EvaluatePoints(points, params);
    for (MCADCurvePoint& p : points)
        TransformPoint(p, false, false);
}

void MCAD3DVCurve::EvaluatePointsScaled(MCADPoint3dDoubleList& points, const MCADParameterList_1d& params) const
{
    EvaluatePoints(points, params);
    for (MCADCurvePoint& p : points)
        ScalePoint(p, false);
}

void MCAD3DVCurve::EvaluatePointsInModel(MCADPoint3dDoubleList& points, const MCADParameterList_1d& params) const
{
    EvaluatePoints(points, params);
    for (MCADCurvePoint& p : points)
        ToModel(p, false);
}

void MCAD3DVCurve::EvaluatePlaced(MCADCurvePoint& out, double t) const
{
    EvaluatePoint(out, t);
    TransformPoint(out, false, false);
}

void MCAD3DVCurve::EvaluateScaled(MCADCurvePoint& out, double t) const
{
    EvaluatePoint(out, t);
    ScalePoint(out, false);
}

void MCAD3DVCurve::EvaluateInModel(MCADCurvePoint& out, double t) const
{
    EvaluatePoint(out, t);
    ToModel(out, false);
}

void MCAD3DVCurve::EvaluateByMode(MCADCurvePoint& out, double t, int32_t mode) const
{
    // Checked before evaluating, since ConvertByKind passes unknown kinds through and would hand
    // back own coordinates as if they were the requested ones.
    if (mode < 0 || mode > 3)
        return;
    EvaluatePoint(out, t);
    ConvertByKind(out, mode, true);
}

void MCAD3DVCurve::EvaluateFirstOrderPlaced(MCADCurvePoint& p, MCADCurvePoint& d1, double t) const
{
    EvaluateFirstOrder(p, d1, t);
    TransformPoint(p, false, false);
    // Derivatives pass true where points pass false: they are directions, and the translation of
    // the transform must not be added to them.
    TransformPoint(d1, false, true);
}

void MCAD3DVCurve::EvaluateSecondOrderPlaced(MCADCurvePoint& p, MCADCurvePoint& d1, MCADCurvePoint& d2, double t) const
{
    EvaluateSecondOrder(p, d1, d2, t);
    TransformPoint(p, false, false);
    TransformPoint(d1, false, true);
    TransformPoint(d2, false, true);
}

void MCAD3DVCurve::SampleAdaptive(MCADParameterList_1d& params, MCADPoint3dDoubleList& points, double a, double b,
                                  const MCADSegmentationParameters& segmentation) const
{
    // Cleared first, so that a ParametersForRange that appends or does nothing leaves no entries
    // from an earlier call behind.
    params.clear();
    points.clear();
    ParametersInRange(params, a, b);
    EvaluatePoints(points, params);
    Refine(params, points, segmentation);
}

void MCAD3DVCurve::Refine(MCADParameterList_1d& params, MCADPoint3dDoubleList& points,
                          const MCADSegmentationParameters& segmentation) const
{
    // Different lengths mean the points do not belong to the parameters and are evaluated anew.
    // Lists of equal length are taken as matching, so the caller must pass points in own
    // coordinates.
    if (params.size() != points.size())
        EvaluatePoints(points, params);
    const bool checkLength = segmentation.GetFlag();
    // Segmentation lengths are model lengths while the chords are compared in own coordinates. At
    // scale 100 a maximum length of 500 becomes 5.
    const double maxLength = LengthFromModel(segmentation.GetMaxLength());
    const double tolerance = LengthFromModel(segmentation.GetSegmentLength());
    CurveRefineChords(params, points,
                      [&](const MCADCurvePoint& p0, const MCADCurvePoint& p1, double m, MCADCurvePoint& middle) {
                          EvaluatePoint(middle, m);
                          return PointDeviatesFromChord(checkLength, p0, middle, p1, maxLength, tolerance);
                      });
}

void MCAD3DVCurve::RefineParameters(MCADParameterList_1d& params, const MCADSegmentationParameters& segmentation) const
{
    MCADPoint3dDoubleList points;
    EvaluatePoints(points, params);
    Refine(params, points, segmentation);
}

void MCAD3DVCurve::SampleRange(MCADParameterList_1d& params, MCADPoint3dDoubleList& points,
                               const MCADSegmentationParameters& segmentation) const
{
    SampleAdaptive(params, points, GetStartParameter(), GetEndParameter(), segmentation);
}

void MCAD3DVCurve::SampleBetween(MCADPoint3dDoubleList& points, double a, double b,
                                 const MCADSegmentationParameters& segmentation) const
{
    MCADParameterList_1d params;
    SampleAdaptive(params, points, a, b, segmentation);
}

void MCAD3DVCurve::SampleParameters(MCADParameterList_1d& params, double a, double b,
                                    const MCADSegmentationParameters& segmentation) const
{
    MCADPoint3dDoubleList points;
    SampleAdaptive(params, points, a, b, segmentation);
}

void MCAD3DVCurve::SampleAdaptivePlaced(MCADParameterList_1d& params, MCADPoint3dDoubleList& points, double a, double b,
                                        const MCADSegmentationParameters& segmentation) const
{
    SampleAdaptive(params, points, a, b, segmentation);
    for (MCADCurvePoint& p : points)
        TransformPoint(p, false, false);
}

void MCAD3DVCurve::SampleAdaptiveInModel(MCADParameterList_1d& params, MCADPoint3dDoubleList& points, double a,
                                         double b, const MCADSegmentationParameters& segmentation) const
{
    SampleAdaptive(params, points, a, b, segmentation);
    for (MCADCurvePoint& p : points)
        ToModel(p, false);
}

bool MCAD3DVCurve::SampleUniform(MCADParameterList_1d& params, MCADPoint3dDoubleList& points, double a, double b,
                                 double maxStep) const
{
    const bool done = SetUniform(params, a, b, maxStep);
    // Evaluated whatever SetUniform answered, so the two lists agree in length even when done is
    // false.
    EvaluatePoints(points, params);
    return done;
}

void MCAD3DVCurve::RefineToChordTolerance(MCADParameterList_1d& params, MCADPoint3dDoubleList& points,
                                          double tolerance) const
{
    // Points passed in must be scaled ones, because new middles come from EvaluateScaled and would
    // not fit own coordinates.
    if (params.size() != points.size()) {
        points.clear();
        MCADCurvePoint p;
        for (double t : params) {
            EvaluateScaled(p, t);
            points.push_back(p);
        }
    }
    // Without a cap a curve that never meets the tolerance (or a tolerance that is not a
    // number) would split its chords until memory runs out.
    const double toleranceSquared = tolerance * tolerance;
    CurveRefineChords(params, points,
                      [&](const MCADCurvePoint& p0, const MCADCurvePoint& p1, double m, MCADCurvePoint& middle) {
                          // Keeps coinciding ends away from the division in
                          // CurveLineDistanceSquared.
                          if (CurveLength(p1 - p0) < kCurveMinStep)
                              return false;
                          EvaluateScaled(middle, m);
                          // The negated comparison also splits when the distance or the tolerance
                          // is not a number; the cap then ends the halving.
                          return !(CurveLineDistanceSquared(p0, p1, middle) < toleranceSquared);
                      });
}

double MCAD3DVCurve::ArcLength(double a, double b, double tolerance) const
{
    MCADSegmentationParameters segmentation;
    // Refine divides lengths by the scale, so the tolerance is multiplied by it first. At scale
    // 10, 0.01 is stored as 0.1 and used as 0.01 again. The sum of chords approaches the curve's
    // length from below as the tolerance shrinks.
    segmentation.SetSegmentLength(tolerance * m_scale);
    MCADParameterList_1d params;
    MCADPoint3dDoubleList points;
    SampleAdaptive(params, points, a, b, segmentation);
    double length = 0.0;
    for (auto it = points.begin(); it != points.end() && std::next(it) != points.end(); ++it)
        length += CurveLength(*std::next(it) - *it);
    return length;
}

void MCAD3DVCurve::UpdateClosed()
{
    bool closed = false;
    if (!IsEmpty()) {
        MCADCurvePoint a, b;
        EvaluatePoint(a, GetStartParameter());
        EvaluatePoint(b, GetEndParameter());
        const MCADCurvePoint d = b - a;
        // The ends may lie up to about 1.49e-8 apart: a gap of 1e-8 squares to 1e-16 and closes
        // the curve, 2e-8 squares to 4e-16 and does not. The periodic flag is set here but is not
        // cleared for an open curve.
        if (CurveDot(d, d) < kCurveClosedSquared) {
            SetPeriodicFlag(true);
            closed = true;
        }
    }
    SetClosed(closed);
}

int32_t MCAD3DVCurve::SetTrimWithPoints(double a, const MCADCurvePoint& pointA, double b, const MCADCurvePoint& pointB,
                                        int32_t kind)
{
    MCADCurvePoint start = pointA;
    MCADCurvePoint end = pointB;
    ConvertByKind(start, kind, false);
    ConvertByKind(end, kind, false);
    SetTrimRange(a, b);
    m_startPoint = start;
    m_endPoint = end;
    // Set after SetTrimRange so that this state is the one that remains. It makes HasEndPoints
    // true, and from then on the stored points are returned as the ends instead of evaluated ones.
    SetTrimActive(kTrimWithPoints);
    return kTrimWithPoints;
}

int32_t MCAD3DVCurve::SetTrimByPoints(const MCADCurvePoint& pointA, const MCADCurvePoint& pointB, int32_t kind,
                                      double tol)
{
    MCADCurvePoint start = pointA;
    MCADCurvePoint end = pointB;
    ConvertByKind(start, kind, false);
    ConvertByKind(end, kind, false);
    double a = 0.0;
    double b = 0.0;
    FindParameter(a, start, tol);
    FindParameter(b, end, tol);
    // start and end are already in own coordinates, so kind 0 keeps them from being converted
    // twice.
    return SetTrimWithPoints(a, start, b, end, 0);
}

void MCAD3DVCurve::EndPointByKind(MCADCurvePoint& out, int32_t kind, bool atEnd) const
{
    // Stored points take precedence because a trim by points may fix ends that differ slightly
    // from the curve's value at the trim parameters. Both sources are in own coordinates, so one
    // conversion serves them.
    if (HasEndPoints())
        out = atEnd ? m_endPoint : m_startPoint;
    else
        EvaluatePoint(out, atEnd ? GetEndParameter() : GetStartParameter());
    ConvertByKind(out, kind, true);
}

bool MCAD3DVCurve::AddToBoundingBox(MCADBoundingBox3D& box, bool append) const
{
    MCADCurvePoint a, b;
    GetStartPoint(a);
    GetEndPoint(b);
    // Ends that meet only to rounding (a full circle: sin 2 pi is not 0) count as one point,
    // by the same measure that makes the curve closed.
    const MCADCurvePoint gap = b - a;
    // GetStartPoint and GetEndPoint give placed points, so the middle has to be placed too. A full
    // unit circle starting at (1,0,0) contributes that point and (-1,0,0).
    if (CurveDot(gap, gap) < kCurveClosedSquared)
        EvaluatePlaced(b, Middle());
    if (!append)
        box.Reset();
    box.Extend(a);
    box.Extend(b);
    return true;
}

void MCAD3DVCurve::ComputeClosestPoint(MCADCurvePoint& out, const MCADCurvePoint& p, double tol) const
{
    double t = GetStartParameter();
    // The search result is not checked: when Newton does not converge, the best parameter reached
    // is still evaluated.
    ClosestParameter(t, p, tol);
    EvaluatePointAt(out, t);
}

void MCAD3DVCurve::SamplePoints(MCADPoint3dDoubleList& points, int32_t n) const
{
    MCADSegmentationParameters segmentation;
    // n is handed on as the segment length, the tolerance Refine works with, and not as a number
    // of points.
    segmentation.SetSegmentLength(double(n));
    SampleBetween(points, GetStartParameter(), GetEndParameter(), segmentation);
}
