/*
 * Implements curves in the UV plane: a general base that evaluates, samples, trims and searches by
 * parameter, and a line and a polyline that replace the general steps with direct formulas.
 * Sampling starts from the parameters a curve proposes for a range, splits chords until they are
 * within tolerance, and then evaluates the points. The search for a point takes the nearest
 * proposed parameter and improves it by damped Newton steps. Methods with Placed in their name
 * work in transformed coordinates, the plain evaluators in the curve's own. A linear map between
 * ranges and a classifier for sharp corners complete the file.
 */
#include "cad/curves/MCAD2DCurve.h"

#include <cmath>
#include <iterator>
#include <new>

#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "cad/core/MCADException.h"
#include "cad/core/MCADParameters.h"
#include "cad/curves/MCADChordRefinement.h"
#include "cad/surfaces/MCADSurface.h"

namespace {

// Vectors and chords shorter than this count as none.
constexpr double kUvCurveTiny = 3.140185e-16;
constexpr double kUvCurveEpsilon = 2.220446049250313e-16;
constexpr int kUvCurveNewtonIterations = 30;

double UvCurveDot(const MCADUV& a, const MCADUV& b)
{
    return a.x * b.x + a.y * b.y;
}

// Distance of p from the line through o with direction d (from o when d has no length).
double UvCurveLineDistance(const MCADUV& o, const MCADUV& d, const MCADUV& p)
{
    const double length = d.Length();
    if (length < kUvCurveEpsilon)
        return (p - o).Length();
    // The cross product is the area spanned by w and d, and dividing it by the length of d leaves
    // the height. For o at the origin, d = (2, 0) and p = (1, 3) that is 6 / 2 = 3.
    const MCADUV w = p - o;
    return std::fabs(w.x * d.y - w.y * d.x) / length;
}

void UvCurveLogRefineError()
{
    MLogPlugIn& plugIn = MLogManager::GetPlugIn();
    if (plugIn.CanPutFor(1 | 2 | 4 | 8))
        plugIn.Error(L"Error refining 2D curve");
}

AnObject* CreateUvLine()
{
    // Gives null instead of throwing when memory runs out, so the result has to be tested.
    return new (std::nothrow) MCAD2DVLine();
}

AnObject* CreateUvPolyLine()
{
    return new (std::nothrow) MCAD2DVPolyLine();
}

} // namespace

// --- MCADDomainLimits2D ---

void MCADDomainLimits2D::SetTrimWithPoints(double a, const MCADUV& pointA, double b, const MCADUV& pointB)
{
    SetTrim(a, b, false);
    m_startPoint = pointA;
    m_endPoint = pointB;
    // The state is set last, so that it replaces whatever SetTrim left and marks the two stored
    // points as valid.
    SetTrimActive(kTrimWithPoints);
}

// --- MCAD2DCurve ---

AClass& MCAD2DCurve::Class()
{
    static AClass cls(L"Abstract 2d curve", 527, int32_t(sizeof(MCAD2DCurve)), nullptr, {&MCADCurve::Class()});
    return cls;
}

MCAD2DCurve::MCAD2DCurve() : _AnObject(Class())
{
    SetScale(1.0, false);
}

double MCAD2DCurve::ComputeDistance(const MCADUV& point, double tol) const
{
    MCADUV closest;
    ComputeClosestPoint(closest, point, tol);
    return (closest - point).Length();
}

// --- MCAD2DVCurve ---

AClass& MCAD2DVCurve::Class()
{
    static AClass cls(L"Abstract 2d v-curve", 528, int32_t(sizeof(MCAD2DVCurve)), nullptr, {&MCAD2DCurve::Class()});
    return cls;
}

MCAD2DVCurve::MCAD2DVCurve() : _AnObject(Class())
{
    // The range is open on both sides until a derived class or a trim sets real limits.
    m_range.SetAll(MCADDomainLimits::kUnboundedLower, MCADDomainLimits::kUnboundedUpper, false, false, 0.0);
}

void MCAD2DVCurve::SamplePoints(MCADPoint2dDoubleList& points, double tol) const
{
    MCADParameterList_1d params;
    SampleRange(params, points, tol);
}

void MCAD2DVCurve::ComputeClosestPoint(MCADUV& out, const MCADUV& point, double tol) const
{
    // The start parameter is the answer if the search proposes nothing, for example on a polyline
    // without vertices.
    double t = GetStartParameter();
    FindParameterPlaced(t, point, tol);
    EvaluatePlaced(out, t);
}

void MCAD2DVCurve::UpdateClosed()
{
    MCADUV a, b;
    EvaluatePlaced(a, GetStartParameter());
    EvaluatePlaced(b, GetEndParameter());
    const MCADUV d = b - a;
    // The squared gap is compared, so ends closer than about 1.5e-8 count as closed. The periodic
    // flag is set for a closed curve but not cleared for an open one, while the range takes either
    // value.
    const bool closed = UvCurveDot(d, d) < kUvCurveEpsilon;
    if (closed)
        SetPeriodicFlag(true);
    m_range.SetClosed(closed);
}

void MCAD2DVCurve::ConvertByKind(MCADUV& p, int32_t kind, bool toKind) const
{
    // Kinds outside 1 to 3 leave the point as it is, which lets callers pass 0 for no conversion.
    // The point is lifted to z = 0 for the 3D conversion and z is dropped afterwards.
    if (kind < 1 || kind > 3)
        return;
    MMPoint3d<double> q(p.x, p.y, 0.0);
    MCADConvertPointByKind(*this, q, kind, toKind);
    p = {q.x, q.y};
}

double MCAD2DVCurve::BringIntoRange(double t) const
{
    // An empty range has nothing to move into, and a value that is not finite is handed back for
    // the caller to notice.
    if (m_range.IsEmpty() || !std::isfinite(t))
        return t;
    m_range.MoveIntoDomain(t);
    return t;
}

void MCAD2DVCurve::SetTrimWithPoints(double a, const MCADUV& pointA, double b, const MCADUV& pointB, int32_t kind)
{
    MCADUV start = pointA;
    MCADUV end = pointB;
    ConvertByKind(start, kind, false);
    ConvertByKind(end, kind, false);
    m_range.SetTrimWithPoints(a, start, b, end);
}

void MCAD2DVCurve::SetTrimByPoints(const MCADUV& pointA, const MCADUV& pointB, int32_t kind, double tol)
{
    MCADUV start = pointA;
    MCADUV end = pointB;
    ConvertByKind(start, kind, false);
    ConvertByKind(end, kind, false);
    // The current limits serve as start values and remain if the search finds no parameter to
    // offer.
    double a = GetStartParameter();
    double b = GetEndParameter();
    FindParameter(a, start, tol);
    FindParameter(b, end, tol);
    // The points are already in the curve's own coordinates, hence kind 0; a second conversion
    // would move them again.
    SetTrimWithPoints(a, start, b, end, 0);
    // Replaces the state set by the call above. With 2, GetStartPoint and GetEndPoint evaluate the
    // curve at the limits, as they hand out stored points for states 3 and 5.
    m_range.SetTrimActive(2);
}

void MCAD2DVCurve::DefaultPoints(MCADParameterList_1d& params, MCADPoint2dDoubleList& points) const
{
    DefaultParameters(params);
    EvaluatePoints(points, params);
}

void MCAD2DVCurve::DefaultParameters(MCADParameterList_1d& params) const
{
    ParametersForRange(params, GetStartParameter(), GetEndParameter());
}

void MCAD2DVCurve::RangePoints(MCADParameterList_1d& params, MCADPoint2dDoubleList& points, double a, double b) const
{
    ParametersForRange(params, a, b);
    EvaluatePoints(points, params);
}

void MCAD2DVCurve::CopyFrom(const MCAD2DVCurve& curve)
{
    // Copies transform, flags and range. Data of a derived class, such as a polyline's vertices,
    // must be copied by that class.
    CopyTransformableFrom(curve);
    m_curveFlags = curve.m_curveFlags;
    m_range.CopyFrom(curve.m_range);
}

void MCAD2DVCurve::UnsupportedOperation() const
{
    throw MCADException(0, std::wstring());
}

void MCAD2DVCurve::GetStartPoint(MCADUV& out) const
{
    const int32_t state = m_range.GetTrimActive();
    // In these states the point given with the trim is returned as it was stored, so it does not
    // pick up the error of a parameter found by search.
    if (state == 3 || state == 5)
        out = m_range.GetStartPoint();
    else
        EvaluatePlaced(out, GetStartParameter());
}

void MCAD2DVCurve::GetEndPoint(MCADUV& out) const
{
    const int32_t state = m_range.GetTrimActive();
    if (state == 3 || state == 5)
        out = m_range.GetEndPoint();
    else
        EvaluatePlaced(out, GetEndParameter());
}

void MCAD2DVCurve::EvaluatePoints(MCADPoint2dDoubleList& points, const MCADParameterList_1d& params) const
{
    points.clear();
    MCADUV p;
    for (double t : params) {
        EvaluatePlaced(p, t);
        points.push_back(p);
    }
}

void MCAD2DVCurve::EvaluateSecondOrderPlaced(MCADUV& p, MCADUV& d1, MCADUV& d2, double t) const
{
    EvaluateSecondOrder(p, d1, d2, t);
    if (IsIdentityTransform())
        return;
    MMPoint3d<double> q(p.x, p.y, 0.0), e1(d1.x, d1.y, 0.0), e2(d2.x, d2.y, 0.0);
    // The point is transformed as a position and the derivatives as directions, which is what the
    // last argument tells apart. A translation must not change a derivative.
    TransformPoint(q, false, false);
    TransformPoint(e1, false, true);
    TransformPoint(e2, false, true);
    p = {q.x, q.y};
    d1 = {e1.x, e1.y};
    d2 = {e2.x, e2.y};
}

void MCAD2DVCurve::EvaluateFirstOrderPlaced(MCADUV& p, MCADUV& d1, double t) const
{
    EvaluateFirstOrder(p, d1, t);
    if (IsIdentityTransform())
        return;
    MMPoint3d<double> q(p.x, p.y, 0.0), e1(d1.x, d1.y, 0.0);
    TransformPoint(q, false, false);
    TransformPoint(e1, false, true);
    p = {q.x, q.y};
    d1 = {e1.x, e1.y};
}

void MCAD2DVCurve::EvaluatePlaced(MCADUV& p, double t) const
{
    EvaluatePoint(p, t);
    // Kind 0 makes the conversion do nothing, so an untransformed curve skips the way through 3D.
    ConvertByKind(p, IsIdentityTransform() ? 0 : 1, true);
}

void MCAD2DVCurve::SampleBetween(MCADPoint2dDoubleList& points, double a, double b, double tol) const
{
    MCADParameterList_1d params;
    SampleAdaptive(params, points, a, b, tol);
}

void MCAD2DVCurve::SampleAdaptive(MCADParameterList_1d& params, MCADPoint2dDoubleList& points, double a, double b,
                                  double tol) const
{
    // Refinement yields parameters, and the points are evaluated from the final list, so both
    // lists match entry by entry.
    RefineParameters(params, a, b, tol);
    EvaluatePoints(points, params);
}

void MCAD2DVCurve::RefineParameters(MCADParameterList_1d& params, double a, double b, double tol) const
{
    ParametersForRange(params, a, b);
    // Without two parameters there is no chord to split.
    if (params.size() < 2)
        return;
    MCADPoint2dDoubleList points;
    EvaluatePoints(points, params);
    // A NaN distance is not "within tol": such a curve splits until the cap.
    const bool done =
        MCADRefineChords(params, points, size_t(kRefineCapFactor), MCADUV(),
                         [this, tol](const MCADUV& left, const MCADUV& right, double m, MCADUV& middle) {
                             EvaluatePlaced(middle, m);
                             const MCADUV chord = right - left;
                             // True asks for a split. The curve's point at the middle parameter is
                             // compared with the line through the chord's ends. A chord of no
                             // length is not split, so a closed curve has to propose at least one
                             // parameter between its ends, or it would shrink to a single spot.
                             return !(chord.Length() < kUvCurveTiny || UvCurveLineDistance(left, chord, middle) < tol);
                         });
    // Reaching the cap is logged and not reported to the caller, who goes on with the parameters
    // refined so far.
    if (!done)
        UvCurveLogRefineError();
}

void MCAD2DVCurve::SampleRange(MCADParameterList_1d& params, MCADPoint2dDoubleList& points, double tol) const
{
    SampleAdaptive(params, points, GetStartParameter(), GetEndParameter(), tol);
}

void MCAD2DVCurve::RefineRangeParameters(MCADParameterList_1d& params, double tol) const
{
    RefineParameters(params, GetStartParameter(), GetEndParameter(), tol);
}

bool MCAD2DVCurve::FindParameterPlaced(double& t, const MCADUV& point, double tol) const
{
    // The given point is taken back into the curve's own coordinates before the search.
    MCADUV own = point;
    ConvertByKind(own, 1, false);
    return FindParameter(t, own, tol);
}

bool MCAD2DVCurve::RefineParameterPlaced(double& t, const MCADUV& point, double tol) const
{
    MCADUV own = point;
    ConvertByKind(own, 1, false);
    return RefineParameter(t, own, tol);
}

bool MCAD2DVCurve::BisectCoordinate(double& t, int32_t d, double value, double a, double b, double tol) const
{
    auto f = [&](double x) {
        MCADUV p;
        EvaluatePlaced(p, x);
        return (d == 0 ? p.x : p.y) - value;
    };
    const double fa = f(a);
    const double fb = f(b);
    // The ends must lie strictly on opposite sides of the value. An end that hits it exactly gives
    // a zero product and false, with t unchanged.
    if (!(fa * fb < 0.0))
        return false;
    // t starts at the end below the value and w is the signed way to the other end, so rising and
    // falling curves share one loop. For coordinate x, value 0.3 and ends 0 and 1, the middles are
    // 0.5, 0.25, 0.375 and 0.3125, and t moves up to 0.25 on the way.
    t = fa < 0.0 ? a : b;
    double w = (fa < 0.0 ? b : a) - t;
    for (int step = 0; step < 50; ++step) {
        w /= 2.0;
        const double m = t + w;
        const double fm = f(m);
        if (fm <= 0.0)
            t = m;
        // The interval has shrunk to nothing without meeting the tolerance, as happens at a gap in
        // the coordinate. t is then the last parameter found at or below the value.
        if (std::fabs(w) < kUvCurveEpsilon)
            return false;
        if (std::fabs(fm) < tol) {
            t = m;
            return true;
        }
    }
    return false;
}

double MCAD2DVCurve::SolveCoordinate(int32_t d, double value, double a, double b, double tol) const
{
    auto coordinate = [&](double x) {
        MCADUV p;
        EvaluatePlaced(p, x);
        return d == 0 ? p.x : p.y;
    };
    double lo = a;
    double hi = b;
    // Stands until a first estimate exists, so it comes back when the value lies outside the
    // coordinates of both ends at the start.
    double result = -1.0;
    for (int round = 0; round < 25; ++round) {
        const double fLo = coordinate(lo);
        const double fHi = coordinate(hi);
        if ((value > fLo && value > fHi) || (value < fLo && value < fHi))
            break;
        if (std::fabs(fLo - value) < tol)
            return lo;
        if (std::fabs(fHi - value) < tol)
            return hi;
        const double slope = (fHi - fLo) / (hi - lo);
        const double mid = (lo + hi) / 2.0;
        double r = mid;
        if (std::fabs(slope) > tol) {
            // Cuts the straight line between the two ends at the wanted value. For coordinates 0
            // at 0 and 2 at 1, the value 0.5 gives 0.25. With an almost flat slope the division
            // would be unreliable and the middle is used.
            r = lo + (value - fLo) / slope;
            if (r == lo || r == hi) {
                // No double lies between lo and hi any more, so further rounds could not change
                // anything.
                if (mid == lo || mid == hi)
                    break;
                r = mid;
            }
        }
        result = r;
        const double fR = coordinate(r);
        // The estimate has to fall strictly between the two end values. Otherwise the coordinate
        // does not run evenly here and the interval says nothing about where the value lies, so
        // the last estimate is returned.
        if (fR == fLo || fR == fHi || (fR < fLo && fR < fHi) || (fR > fLo && fR > fHi))
            break;
        // Replaces the end on the same side of the value, which keeps the value between the two
        // ends.
        if ((fR < value) == (fLo < value))
            lo = r;
        else
            hi = r;
    }
    return result;
}

bool MCAD2DVCurve::FindParameter(double& t, const MCADUV& point, double tol) const
{
    MCADParameterList_1d params;
    DefaultParameters(params);
    // t is left as the caller set it, and the answer is still true.
    if (params.empty())
        return true;
    double best = 0.0;
    MCADUV c;
    bool first = true;
    // A coarse search over the proposed parameters gives the Newton step a start near the closest
    // branch; from a poor start it could settle at another local minimum.
    for (double s : params) {
        EvaluatePlaced(c, s);
        const MCADUV d = c - point;
        const double squared = UvCurveDot(d, d);
        if (first || squared < best) {
            best = squared;
            t = s;
            first = false;
        }
    }
    if (best > tol)
        RefineParameter(t, point, tol);
    // True does not say that the point lies on the curve, nor that the refinement converged.
    return true;
}

bool MCAD2DVCurve::RefineParameter(double& t, const MCADUV& point, double tol) const
{
    auto cosine = [](const MCADUV& d1, const MCADUV& d) {
        const double n = d1.Length() * d.Length();
        // A vector without length gives 0, which the callers read as perpendicular and therefore
        // as converged, instead of dividing by zero.
        return n < kUvCurveTiny ? 0.0 : UvCurveDot(d1, d) / n;
    };
    MCADUV c, d1, d2;
    EvaluateSecondOrderPlaced(c, d1, d2, t);
    MCADUV d = c - point;
    bool converged = d.Length() < tol || std::fabs(cosine(d1, d)) < tol;
    for (int iteration = 0; iteration < kUvCurveNewtonIterations && !converged; ++iteration) {
        // Newton step for the condition that the vector from the point to the curve is
        // perpendicular to the tangent. For a curve (t, 0), the point (3, 4) and t = 0, the step
        // is -3 / 1, so t becomes 3, where the vector (0, -4) is perpendicular and the search
        // ends.
        const double step = UvCurveDot(d1, d) / (UvCurveDot(d1, d1) + UvCurveDot(d, d2));
        const double dLength = d.Length();
        double lambda = 1.0;
        double trial = t;
        MCADUV dTrial;
        bool tooSmall = false;
        while (true) {
            trial = t - lambda * step;
            // A vanishing denominator shows up here as infinity or NaN. t then still holds the
            // last accepted value.
            if (!std::isfinite(trial))
                return false;
            // Keeps the trial on the curve's range; the distance test below then judges the point
            // that is really used.
            trial = BringIntoRange(trial);
            EvaluateSecondOrderPlaced(c, d1, d2, trial);
            dTrial = c - point;
            // The step is halved until the distance no longer grows, since a full Newton step can
            // overshoot. After 52 halvings the factor is below the limit and the search gives up.
            lambda /= 2.0;
            if (lambda <= kUvCurveTiny) {
                tooSmall = true;
                break;
            }
            if (dTrial.Length() <= dLength)
                break;
        }
        // Any one of three signs is enough: the point is reached, the connecting vector is
        // perpendicular to the tangent, or the step moved the curve's point by less than the
        // tolerance.
        converged =
            dTrial.Length() < tol || std::fabs(cosine(d1, dTrial)) < tol || d1.Length() * std::fabs(t - trial) < tol;
        t = trial;
        d = dTrial;
        if (tooSmall)
            return converged;
    }
    return converged;
}

// --- MCAD2DVLine ---

AClass& MCAD2DVLine::Class()
{
    static AClass cls(L"2d v-line", 529, int32_t(sizeof(MCAD2DVLine)), &CreateUvLine, {&MCAD2DVCurve::Class()});
    return cls;
}

MCAD2DVLine::MCAD2DVLine() : _AnObject(Class())
{
    m_range.SetRange(0.0, 1.0, false);
    m_curveFlags &= ~uint32_t(2);
}

void MCAD2DVLine::EvaluateFirstOrder(MCADUV& p, MCADUV& d1, double t) const
{
    EvaluatePoint(p, t);
    // The direction is not normalised, so it is itself the derivative, and a parameter step of 1
    // covers its full length.
    d1 = m_direction;
}

void MCAD2DVLine::EvaluateSecondOrder(MCADUV& p, MCADUV& d1, MCADUV& d2, double t) const
{
    EvaluateFirstOrder(p, d1, t);
    d2 = {0.0, 0.0};
}

void MCAD2DVLine::ParametersForRange(MCADParameterList_1d& params, double a, double b) const
{
    params.clear();
    params.push_back(a);
    params.push_back(b);
}

void MCAD2DVLine::RefineParameters(MCADParameterList_1d& params, double a, double b, double) const
{
    // Two parameters describe a straight line exactly, so no chord is ever split and the tolerance
    // does not matter.
    ParametersForRange(params, a, b);
}

bool MCAD2DVLine::FindParameter(double& t, const MCADUV& point, double) const
{
    const double length = m_direction.Length();
    // A line whose direction has no length is a single point; it gets the start parameter instead
    // of a division by zero.
    t = length > kUvCurveEpsilon ? (point - m_origin).Length() / length : GetStartParameter();
    return true;
}

double MCAD2DVLine::ComputeDistance(const MCADUV& point, double) const
{
    // Measured to the line without regard to its limits, so a point beyond an end can be at
    // distance 0.
    return UvCurveLineDistance(m_origin, m_direction, point);
}

MCAD2DVLine* SetLineThroughPoints(const MCADUV& a, const MCADUV& b, MCAD2DVLine& line)
{
    line.SetOrigin(a);
    line.SetDirection(b - a);
    // With b - a as direction, parameter 0 is a and parameter 1 is b. The pointer returned is the
    // caller's own object.
    line.SetLimits(0.0, 1.0, false, false, 0.0);
    return &line;
}

// --- MCAD2DVPolyLine ---

AClass& MCAD2DVPolyLine::Class()
{
    static AClass cls(L"2d v-polyline", 537, int32_t(sizeof(MCAD2DVPolyLine)), &CreateUvPolyLine,
                      {&MCAD2DVCurve::Class()});
    return cls;
}

MCAD2DVPolyLine::MCAD2DVPolyLine() : _AnObject(Class())
{
    UpdateRange();
}

void MCAD2DVPolyLine::ParametersForRange(MCADParameterList_1d& params, double a, double b) const
{
    params.clear();
    // The negated comparison also turns away NaN limits.
    if (m_points.empty() || !(a <= b))
        return;
    params.push_back(a);
    for (size_t i = 0; i < m_points.size(); ++i)
        if (double(i) > a && double(i) < b)
            params.push_back(double(i));
    if (b > a)
        params.push_back(b);
}

void MCAD2DVPolyLine::GetStartPoint(MCADUV& out) const
{
    // The ends are the outer vertices, whatever the trim; without vertices the output stays
    // untouched.
    if (!m_points.empty())
        out = m_points.front();
}

void MCAD2DVPolyLine::GetEndPoint(MCADUV& out) const
{
    if (!m_points.empty())
        out = m_points.back();
}

void MCAD2DVPolyLine::EvaluatePoint(MCADUV& p, double t) const
{
    const size_t n = m_points.size();
    if (n == 0)
        return;
    const double x = BringIntoRange(t);
    if (!(x >= 0.0)) {
        p = m_points.front();
        return;
    }
    // The small addition lets a parameter just below a vertex, from rounding, count as that
    // vertex.
    const double floorX = std::floor(x + kUvCurveEpsilon);
    // Ends the search at the last vertex, which also makes the access to vertex i + 1 below valid
    // and covers a polyline with one vertex.
    if (floorX >= double(n - 1)) {
        p = m_points.back();
        return;
    }
    const size_t i = size_t(floorX);
    // For x = 1.25 the point lies a quarter of the way from vertex 1 to vertex 2.
    const double f = x - floorX;
    if (std::fabs(f) < kUvCurveEpsilon)
        p = m_points[i];
    else
        p = m_points[i] + (m_points[i + 1] - m_points[i]) * f;
}

void MCAD2DVPolyLine::VertexParametersAndPoints(MCADParameterList_1d& params, MCADPoint2dDoubleList& points) const
{
    params.clear();
    points.clear();
    // Both helpers append, so the lists have to be cleared before them.
    VertexParameters(params);
    AppendVertices(points);
}

void MCAD2DVPolyLine::AppendVertices(MCADPoint2dDoubleList& points) const
{
    points.insert(points.end(), m_points.begin(), m_points.end());
}

size_t MCAD2DVPolyLine::VertexParameters(MCADParameterList_1d& params) const
{
    for (size_t i = 0; i < m_points.size(); ++i)
        params.push_back(double(i));
    return m_points.size();
}

void MCAD2DVPolyLine::RangeParametersAndPoints(MCADParameterList_1d& params, MCADPoint2dDoubleList& points, double a,
                                               double b) const
{
    VertexParametersAndPoints(params, points);
    if ((a == GetStartParameter() && b == GetEndParameter()) || params.size() < 2)
        return;
    // Parameters and points are removed in step, so that equal positions in the two lists keep
    // belonging together. With vertices 0 to 3 and a = 1.5, the entries 0 and 1 go, and 1.5 is put
    // in front of 2 below.
    while (!params.empty() && a > params.front()) {
        params.pop_front();
        points.pop_front();
    }
    // a on a vertex keeps that vertex alone: no second copy of one point.
    if (params.empty() || a < params.front()) {
        MCADUV start;
        EvaluatePoint(start, a);
        params.push_front(a);
        points.push_front(start);
    }
    while (params.size() > 1 && b < params.back()) {
        params.pop_back();
        points.pop_back();
    }
}

size_t MCAD2DVPolyLine::AddVertex(const MCADUV& point)
{
    m_points.push_back(point);
    UpdateRange();
    // The new number of vertices, so the index of the added one is this minus 1.
    return m_points.size();
}

bool MCAD2DVPolyLine::RemoveVertex(size_t index)
{
    if (index >= m_points.size())
        return false;
    m_points.erase(m_points.begin() + std::ptrdiff_t(index));
    // The range follows the number of vertices and must be renewed whenever that changes;
    // SetVertex keeps the number and can do without.
    UpdateRange();
    return true;
}

bool MCAD2DVPolyLine::SetVertex(size_t index, const MCADUV& point)
{
    if (index >= m_points.size())
        return false;
    m_points[index] = point;
    return true;
}

void MCAD2DVPolyLine::UpdateRange()
{
    // One vertex gives the range 0 to 0, and none gives an upper limit of -1, below the lower one.
    m_range.SetRange(0.0, double(m_points.size()) - 1.0, false);
}

// --- MCAD2DLineEquation ---

void MCAD2DLineEquation::SetFromRanges(const MCADDomainLimits& from, const MCADDomainLimits& to)
{
    const double width = from.GetUpper() - from.GetLower();
    // A source range without width cannot be scaled, so everything maps to the lower limit of the
    // target.
    if (width == 0.0) {
        m_slope = 0.0;
        m_offset = to.GetLower();
        return;
    }
    m_slope = (to.GetUpper() - to.GetLower()) / width;
    // Chosen so that the lower limits meet. From 2..4 to 10..20 the slope is 5 and the offset 10 -
    // 2 * 5 = 0, so 4 maps to 20.
    m_offset = to.GetLower() - from.GetLower() * m_slope;
}

// --- MCADSpikeDetector ---

MCADSpikeDetector::MCADSpikeDetector(double angleTolerance, double minOffset, double aspect)
    : m_cosSpike(std::cos(3.141592653589793 - angleTolerance)), m_cosRightAngle(std::cos(1.5882496193148399)),
      m_minOffset(minOffset), m_aspect(aspect)
{
}

// Takes the tolerances from the triangulation settings and the ratio of the domain's sides from
// the surface. An unbounded domain has no usable lengths, so 1.0 is used.
MCADSpikeDetector::MCADSpikeDetector(const MCADTriangulationParameters& parameters, const MCADUVSurface& surface)
    : MCADSpikeDetector(parameters.GetAngleTolerance(), parameters.GetEdgeTolerance(),
                        surface.GetUVLimits().IsUnboundedAny()
                            ? 1.0
                            : surface.GetUVLimits().GetLengthU() / surface.GetUVLimits().GetLengthV())
{
}

int32_t MCADSpikeDetector::Classify(const MCADUV& a, const MCADUV& b) const
{
    const double lb = b.Length();
    const double la = a.Length();
    // Has to come first, as the cosine below divides by both lengths.
    if (lb < kUvCurveTiny || la < kUvCurveTiny)
        return kDegenerate;
    const double c = UvCurveDot(a, b) / (la * lb);
    // The two vectors point in nearly opposite directions, within the angle tolerance. With a
    // tolerance of 0.1 the limit is about -0.995, so (1, 0) and (-1, 0) with cosine -1 form a
    // spike.
    if (c < m_cosSpike)
        return kSpike;
    // Angles up to about 91 degrees are regular without a look at the lengths.
    if (c >= m_cosRightAngle)
        return kRegular;
    // For blunt angles between the two limits the offset decides: the corner is narrow if the tip
    // of either vector lies close to the line along the other. For (1, 0) and (-1, 1) the smaller
    // offset is about 0.71, so it stays regular unless the minimum is larger.
    if (UvCurveLineDistance({0.0, 0.0}, b, a) < m_minOffset || UvCurveLineDistance({0.0, 0.0}, a, b) < m_minOffset)
        return kNarrow;
    return kRegular;
}
