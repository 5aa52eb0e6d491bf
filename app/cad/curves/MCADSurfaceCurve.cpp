/*
 * Represents curves that lie on a UV surface, in two forms: one maps a 2D curve in UV through the
 * surface, the other projects a 3D curve onto it. Both produce parameters, UV values and points as
 * three lists in step. The tessellation variants of the base class funnel into a few virtual
 * methods that yield model points, and the wrappers convert these to own or scaled coordinates. A
 * missing curve or surface is tolerated by most methods, which then return zeros, false or lists
 * left short. Curve and surface have to be set, with matching scales, before results are
 * meaningful.
 */
#include "cad/curves/MCADSurfaceCurve.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <vector>

#include "cad/core/MCADException.h"
#include "cad/surfaces/MCADSurface.h"
#include "cad/surfaces/MCADUVSurfacePoles.h"
#include "cad/surfaces/MCADUVSurfaceProjection.h"

namespace {

double Norm(const MCADCurvePoint& p)
{
    return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
}

double Dot(const MCADCurvePoint& a, const MCADCurvePoint& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

MCADUVSurfaceProjectionParameters ProjectionWithDistance(double distance)
{
    MCADUVSurfaceProjectionParameters params;
    params.SetMaxDistance(distance);
    return params;
}

// Walks the consecutive pairs (A, B) of three lists in step. step answers -1 to stop, 0 to
// move on to (B, next), or 1 with a new point (t, uv, p) that goes before B, the pair
// becoming (A, new point).
template <class Step>
void SplitPairsInStep(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv, MCADPoint3dDoubleList& points, Step step)
{
    // Lists of different length cannot be walked together, so nothing is changed then. The walk
    // ends when step has moved past the last pair or answers -1; a step that keeps inserting would
    // not finish, so the callers here count and cap their work.
    if (params.size() < 2 || uv.size() != params.size() || points.size() != params.size())
        return;
    auto tA = params.begin();
    auto uA = uv.begin();
    auto pA = points.begin();
    auto tB = std::next(tA);
    auto uB = std::next(uA);
    auto pB = std::next(pA);
    while (tB != params.end()) {
        double t = 0.0;
        MCADUV q;
        MCADCurvePoint p;
        const int answer = step(*tA, *uA, *pA, *tB, *uB, *pB, t, q, p);
        if (answer < 0)
            break;
        if (answer > 0) {
            // insert returns the position of the new element, which becomes B. For parameters 0
            // and 1 with 0.5 inserted, the next pair is (0, 0.5), so the left half is settled
            // before the right one.
            tB = params.insert(tB, t);
            uB = uv.insert(uB, q);
            pB = points.insert(pB, p);
        } else {
            tA = tB++;
            uA = uB++;
            pA = pB++;
        }
    }
}

AnObject* Create2DBased()
{
    // The registry calls this to make an object from its class id. The nothrow form reports a
    // failed allocation as null instead of an exception.
    return new (std::nothrow) MCAD3DVUVSurfaceCurve2DBased();
}

AnObject* Create3DBased()
{
    return new (std::nothrow) MCAD3DVUVSurfaceCurve3DBased();
}

} // namespace

// --- MCAD3DVUVSurfaceCurve ---

AClass& MCAD3DVUVSurfaceCurve::Class()
{
    static AClass cls(L"3d v-uv surface curve", 551, int32_t(sizeof(MCAD3DVUVSurfaceCurve)), nullptr,
                      {&MCAD3DVCurve::Class()});
    return cls;
}

MCAD3DVUVSurfaceCurve::MCAD3DVUVSurfaceCurve() : _AnObject(Class()) {}

MCAD3DVUVSurfaceCurve::MCAD3DVUVSurfaceCurve(const MCAD3DVUVSurfaceCurve& other)
    : _AnObject(Class()), MCAD3DVCurve(other), m_surface(other.m_surface), m_tag(other.m_tag)
{
}

MCAD3DVUVSurfaceCurve::~MCAD3DVUVSurfaceCurve() = default;

void MCAD3DVUVSurfaceCurve::PointsFromModel(MCADPoint3dDoubleList& points) const
{
    // Converts in place and expects model points; calling it twice on one list would undo the
    // scale and transform twice.
    for (MCADCurvePoint& p : points)
        FromModel(p, false);
}

void MCAD3DVUVSurfaceCurve::PointsInRange(MCADPoint3dDoubleList& points, double a, double b) const
{
    // Goes by way of the model because PointsInModelInRange is the virtual that the concrete
    // classes replace; own points follow from it.
    PointsInModelInRange(points, a, b);
    PointsFromModel(points);
}

void MCAD3DVUVSurfaceCurve::PointsInModelInRange(MCADPoint3dDoubleList& points, double a, double b) const
{
    MCADParameterList_1d params;
    ParametersInRange(params, a, b);
    EvaluatePointsInModel(points, params);
}

void MCAD3DVUVSurfaceCurve::SampleAdaptive(MCADParameterList_1d& params, MCADPoint3dDoubleList& points, double a,
                                           double b, const MCADSegmentationParameters& segmentation) const
{
    // Turns the direction of the base class around: there the model version calls SampleAdaptive,
    // here SampleAdaptive calls the model version. A concrete surface curve must therefore
    // override SampleAdaptiveInModel, or the two would call each other without end.
    SampleAdaptiveInModel(params, points, a, b, segmentation);
    PointsFromModel(points);
}

bool MCAD3DVUVSurfaceCurve::IsSurfaceValid() const
{
    return m_surface && m_surface->IsValid();
}

int MCAD3DVUVSurfaceCurve::ProjectOntoSurface(double a, double b, double maxDistance) const
{
    // 0 is the answer without a surface; maxDistance bounds the projection.
    return m_surface ? m_surface->ProjectWithParameters(a, b, ProjectionWithDistance(maxDistance)) : 0;
}

int MCAD3DVUVSurfaceCurve::ForwardSurfaceQuery() const
{
    return m_surface ? m_surface->Query() : 0;
}

MCAD3DVUVSurfaceCurve& MCAD3DVUVSurfaceCurve::CopySurfaceCurve(const MCAD3DVUVSurfaceCurve& other)
{
    CopyCurveFrom(other);
    // The old surface is dropped before the one of other is read, so other must not be this
    // object. The AssignSurfaceCurve methods return early in that case.
    SetSurface(nullptr);
    SetSurface(other.GetSurface());
    m_tag = other.m_tag;
    return *this;
}

void MCAD3DVUVSurfaceCurve::SetSurface(MCADUVSurface* surface)
{
    if (surface != m_surface.Get())
        m_surface = surface;
}

void MCAD3DVUVSurfaceCurve::EvaluatePointsWithUV(MCADPoint3dDoubleList& points, MCADPoint2dDoubleList& uv,
                                                 const MCADParameterList_1d& params, double option) const
{
    points.clear();
    uv.clear();
    for (double t : params) {
        MCADCurvePoint p;
        MCADUV q;
        // The meaning of option is left to the concrete class: the 2D based curve ignores it, the
        // 3D based one uses it as the projection distance.
        EvaluateWithUV(p, q, t, option);
        uv.push_back(q);
        points.push_back(p);
    }
}

void MCAD3DVUVSurfaceCurve::TessellateRangePointsScaled(MCADPoint2dDoubleList& uv, MCADPoint3dDoubleList& points,
                                                        double lo, double hi,
                                                        const MCADSegmentationParameters& seg) const
{
    MCADParameterList_1d params;
    TessellateRangeScaled(params, uv, points, lo, hi, seg);
}

void MCAD3DVUVSurfaceCurve::TessellateRangeScaled(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                                  MCADPoint3dDoubleList& points, double lo, double hi,
                                                  const MCADSegmentationParameters& seg) const
{
    // Own points first, then times the scale: this yields scaled coordinates, without the entity's
    // transform.
    TessellateRangeFromModel(params, uv, points, lo, hi, seg);
    for (MCADCurvePoint& p : points)
        p = p * m_scale;
}

void MCAD3DVUVSurfaceCurve::TessellatePointsScaled(MCADPoint2dDoubleList& uv, MCADPoint3dDoubleList& points,
                                                   const MCADSegmentationParameters& seg) const
{
    TessellateRangePointsScaled(uv, points, GetStartParameter(), GetEndParameter(), seg);
}

void MCAD3DVUVSurfaceCurve::TessellateScaled(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                             MCADPoint3dDoubleList& points, const MCADSegmentationParameters& seg) const
{
    TessellateRangeScaled(params, uv, points, GetStartParameter(), GetEndParameter(), seg);
}

void MCAD3DVUVSurfaceCurve::Tessellate(MCADPoint2dDoubleList& uv, MCADPoint3dDoubleList& points,
                                       const MCADSegmentationParameters& seg) const
{
    MCADParameterList_1d params;
    TessellateAll(params, uv, points, seg);
}

void MCAD3DVUVSurfaceCurve::TessellateWithResult(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                                 MCADPoint3dDoubleList& points, MCADSegmentationResult& result,
                                                 const MCADSegmentationParameters& seg) const
{
    // The common end of the tessellation calls that want a result. The points stay in model
    // coordinates, since no conversion follows.
    TessellateRange(params, uv, points, result, GetStartParameter(), GetEndParameter(), seg);
}

void MCAD3DVUVSurfaceCurve::TessellateAll(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                          MCADPoint3dDoubleList& points, const MCADSegmentationParameters& seg) const
{
    TessellateRangeNoResult(params, uv, points, GetStartParameter(), GetEndParameter(), seg);
}

void MCAD3DVUVSurfaceCurve::TessellateRangeNoResult(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                                    MCADPoint3dDoubleList& points, double lo, double hi,
                                                    const MCADSegmentationParameters& seg) const
{
    MCADSegmentationResult result;
    // The result is discarded. The 2D based class calls in the opposite direction, from
    // TessellateRange to its own override of this method; without that override the two would call
    // each other without end.
    TessellateRange(params, uv, points, result, lo, hi, seg);
}

void MCAD3DVUVSurfaceCurve::TessellateRangePoints(MCADPoint2dDoubleList& uv, MCADPoint3dDoubleList& points, double lo,
                                                  double hi, const MCADSegmentationParameters& seg) const
{
    MCADParameterList_1d params;
    TessellateRangeFromModel(params, uv, points, lo, hi, seg);
}

void MCAD3DVUVSurfaceCurve::TessellateRangeFromModel(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                                     MCADPoint3dDoubleList& points, double lo, double hi,
                                                     const MCADSegmentationParameters& seg) const
{
    TessellateRangeNoResult(params, uv, points, lo, hi, seg);
    PointsFromModel(points);
}

void MCAD3DVUVSurfaceCurve::TessellateFromModel(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                                MCADPoint3dDoubleList& points,
                                                const MCADSegmentationParameters& seg) const
{
    TessellateRangeFromModel(params, uv, points, GetStartParameter(), GetEndParameter(), seg);
}

void MCAD3DVUVSurfaceCurve::TessellatePointsFromModel(MCADPoint2dDoubleList& uv, MCADPoint3dDoubleList& points,
                                                      const MCADSegmentationParameters& seg) const
{
    TessellateRangePoints(uv, points, GetStartParameter(), GetEndParameter(), seg);
}

void MCAD3DVUVSurfaceCurve::TessellateBySurfaceFromModel(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                                         MCADPoint3dDoubleList& points, double lo, double hi,
                                                         const MCADSegmentationParameters& seg) const
{
    TessellateBySurface(params, uv, points, lo, hi, seg);
    for (MCADCurvePoint& p : points) {
        // Model to own, then to scaled coordinates. The points therefore differ by the scale
        // factor from those of TessellateRangeFromModel, which stops at own coordinates.
        FromModel(p, false);
        p = p * m_scale;
    }
}

void MCAD3DVUVSurfaceCurve::TessellateBySurfaceOnRange(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                                       MCADPoint3dDoubleList& points,
                                                       const MCADSegmentationParameters& seg) const
{
    TessellateBySurfaceFromModel(params, uv, points, GetStartParameter(), GetEndParameter(), seg);
}

// --- MCAD3DVUVSurfaceCurve2DBased ---

AClass& MCAD3DVUVSurfaceCurve2DBased::Class()
{
    static AClass cls(L"trimmed 3d v-uv surface curve, 2D based", 552, int32_t(sizeof(MCAD3DVUVSurfaceCurve2DBased)),
                      &Create2DBased, {&MCAD3DVUVSurfaceCurve::Class()});
    return cls;
}

MCAD3DVUVSurfaceCurve2DBased::MCAD3DVUVSurfaceCurve2DBased() : _AnObject(Class()) {}

MCAD3DVUVSurfaceCurve2DBased::MCAD3DVUVSurfaceCurve2DBased(const MCAD3DVUVSurfaceCurve2DBased& other)
    : _AnObject(Class()), MCAD3DVUVSurfaceCurve(other), m_uvCurve(other.m_uvCurve)
{
}

MCAD3DVUVSurfaceCurve2DBased::~MCAD3DVUVSurfaceCurve2DBased() = default;

MCAD3DCurve* MCAD3DVUVSurfaceCurve2DBased::Clone() const
{
    return new MCAD3DVUVSurfaceCurve2DBased(*this);
}

void MCAD3DVUVSurfaceCurve2DBased::SetUVTrimWithPoints(double a, const MCADUV& pointA, double b, const MCADUV& pointB,
                                                       int32_t kind)
{
    // The trim is stored in the UV curve. GetStartParameter and GetEndParameter read it from
    // there, so the new range shows in this curve at once. Without a UV curve the call does
    // nothing.
    if (m_uvCurve)
        m_uvCurve->SetTrimWithPoints(a, pointA, b, pointB, kind);
}

void MCAD3DVUVSurfaceCurve2DBased::SetUVTrimByPoints(const MCADUV& pointA, const MCADUV& pointB, int32_t kind,
                                                     double tol)
{
    if (m_uvCurve)
        m_uvCurve->SetTrimByPoints(pointA, pointB, kind, tol);
}

void MCAD3DVUVSurfaceCurve2DBased::AssignSurfaceCurve(const MCAD3DVUVSurfaceCurve2DBased& other)
{
    // Required by CopySurfaceCurve, which would lose the surface of an object copied onto itself.
    if (&other == this)
        return;
    CopySurfaceCurve(other);
    m_uvCurve = other.m_uvCurve;
}

void MCAD3DVUVSurfaceCurve2DBased::SetUVCurve(MCAD2DVCurve* curve)
{
    if (curve != m_uvCurve.Get()) {
        // Marks the object changed only when the pointer differs; the range below is copied even
        // for the same curve, so setting it again picks up a range changed in the meantime.
        Touch();
        m_uvCurve = curve;
    }
    if (curve) {
        CopyRange(curve->GetRange());
    } else {
        // Without a UV curve the range collapses to [0, 0], in line with the zeros that the
        // parameter getters return, and IsEmpty becomes true.
        SetRange(0.0, 0.0, false);
        m_curveFlags &= ~uint32_t(2);
    }
}

void MCAD3DVUVSurfaceCurve2DBased::SetSurfaceAndUVCurve(MCADUVSurface* surface, MCAD2DVCurve* curve)
{
    SetSurface(surface);
    if (surface)
        SetScale(surface->GetScale(), true);
    SetUVCurve(curve);
}

void MCAD3DVUVSurfaceCurve2DBased::UVPointsForRange(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv, double a,
                                                    double b) const
{
    if (!m_uvCurve)
        return;
    m_uvCurve->ParametersForRange(params, a, b);
    // uv is appended to and not cleared, so the caller passes an empty list if the entries are to
    // match params.
    for (double t : params) {
        MCADUV q;
        m_uvCurve->EvaluatePlaced(q, t);
        uv.push_back(q);
    }
}

void MCAD3DVUVSurfaceCurve2DBased::PointsBySurface(MCADPoint3dDoubleList& points, double lo, double hi,
                                                   const MCADSegmentationParameters& seg) const
{
    MCADParameterList_1d params;
    MCADPoint2dDoubleList uv;
    TessellateBySurface(params, uv, points, lo, hi, seg);
}

void MCAD3DVUVSurfaceCurve2DBased::ParametersAndPointsBySurface(MCADParameterList_1d& params,
                                                                MCADPoint3dDoubleList& points, double lo, double hi,
                                                                const MCADSegmentationParameters& seg) const
{
    MCADPoint2dDoubleList uv;
    TessellateBySurface(params, uv, points, lo, hi, seg);
}

int32_t MCAD3DVUVSurfaceCurve2DBased::RefineByChord(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                                    MCADPoint3dDoubleList& points,
                                                    const MCADSegmentationParameters& seg) const
{
    // Out-of-step lists are refused here as well, so that 0 evaluations is reported for them.
    if (params.size() < 2 || uv.size() != params.size() || points.size() != params.size())
        return 0;
    // Taken without LengthFromModel, because the points being compared are model points already.
    const double tol = seg.GetSegmentLength();
    const double maxLength = seg.GetMaxLength();
    const bool checkLength = seg.GetFlag();
    int32_t evaluations = 0;
    SplitPairsInStep(params, uv, points,
                     [&](double ta, const MCADUV&, const MCADCurvePoint& pa, double tb, const MCADUV&,
                         const MCADCurvePoint& pb, double& t, MCADUV& q, MCADCurvePoint& p) {
                         // Counts evaluations and not insertions, since the evaluation is the
                         // costly part. One chord that is split into two good halves costs three
                         // evaluations for one new point.
                         if (evaluations >= kChordEvaluationCap)
                             return -1;
                         t = (ta + tb) / 2.0;
                         // The middle is evaluated on the surface at the mean parameter, so p and
                         // q belong together, and both are ready for insertion if the chord has to
                         // be split.
                         EvaluateWithUV(p, q, t, 0.0);
                         ++evaluations;
                         // Ends meeting in 3D (a closed curve) give no chord to judge by: the
                         // middle is measured from them instead.
                         if (pa.Distance(pb) < 1.4901161193847656e-08)
                             return pa.Distance(p) >= tol ? 1 : 0;
                         return PointDeviatesFromChord(checkLength, pa, p, pb, maxLength, tol) ? 1 : 0;
                     });
    return evaluations;
}

double MCAD3DVUVSurfaceCurve2DBased::GetStartParameter() const
{
    // The UV curve is the authority for the range. The range inherited by this object is a copy
    // made in SetUVCurve and may lag behind a later trim.
    return m_uvCurve ? m_uvCurve->GetStartParameter() : 0.0;
}

double MCAD3DVUVSurfaceCurve2DBased::GetEndParameter() const
{
    return m_uvCurve ? m_uvCurve->GetEndParameter() : 0.0;
}

double MCAD3DVUVSurfaceCurve2DBased::Sum() const
{
    return m_uvCurve ? m_uvCurve->GetRangeSum() : 0.0;
}

double MCAD3DVUVSurfaceCurve2DBased::Length() const
{
    return m_uvCurve ? m_uvCurve->GetRangeLength() : 0.0;
}

double MCAD3DVUVSurfaceCurve2DBased::Middle() const
{
    // Overridden with the other range queries so that base class code such as AddToBoundingBox
    // gets the middle of the UV curve's present range.
    return m_uvCurve ? m_uvCurve->GetRangeMiddle() : 0.0;
}

bool MCAD3DVUVSurfaceCurve2DBased::FindParameterOfUVPoint(double& t, const MCADUV& uv, double tol) const
{
    // t is left untouched when there is no UV curve. The point is compared with placed UV values,
    // the same ones EvaluateUV returns.
    return m_uvCurve && m_uvCurve->FindParameterPlaced(t, uv, tol);
}

void MCAD3DVUVSurfaceCurve2DBased::GetStartPointUV(MCADUV& uv) const
{
    if (m_uvCurve)
        m_uvCurve->GetStartPoint(uv);
    else
        uv = MCADUV(0.0, 0.0);
}

void MCAD3DVUVSurfaceCurve2DBased::GetEndPointUV(MCADUV& uv) const
{
    if (m_uvCurve)
        m_uvCurve->GetEndPoint(uv);
    else
        uv = MCADUV(0.0, 0.0);
}

void MCAD3DVUVSurfaceCurve2DBased::EvaluateUV(MCADUV& uv, double t) const
{
    if (m_uvCurve)
        m_uvCurve->EvaluatePlaced(uv, t);
    else
        uv = MCADUV(0.0, 0.0);
}

MCADUV MCAD3DVUVSurfaceCurve2DBased::IntoDomain(const MCADUV& uv) const
{
    // Starts as a copy of the input, so without a surface the value comes back unchanged.
    MCADUV out = uv;
    if (m_surface)
        m_surface->GetUVLimits().NearestPeriodicValue(uv, out);
    return out;
}

void MCAD3DVUVSurfaceCurve2DBased::EvaluatePoint(MCADCurvePoint& p, double t) const
{
    MCADUV uv;
    EvaluateUV(uv, t);
    if (m_uvCurve && m_surface)
        m_surface->EvaluateForProjection(p, IntoDomain(uv));
    else
        p = MCADCurvePoint(0.0, 0.0, 0.0);
}

void MCAD3DVUVSurfaceCurve2DBased::EvaluateWithUV(MCADCurvePoint& p, MCADUV& uv, double t, double) const
{
    EvaluateUV(uv, t);
    // The caller receives the moved UV value, the one the point was evaluated at, so uv and p
    // agree.
    uv = IntoDomain(uv);
    if (m_uvCurve && m_surface)
        m_surface->Evaluate(p, uv);
    else
        p = MCADCurvePoint(0.0, 0.0, 0.0);
}

void MCAD3DVUVSurfaceCurve2DBased::EvaluateForProjectionAt(MCADCurvePoint& p, MCADUV& uv, double t) const
{
    EvaluateUV(uv, t);
    if (m_uvCurve && m_surface)
        m_surface->EvaluateForProjection(p, uv);
    else
        p = MCADCurvePoint(0.0, 0.0, 0.0);
}

void MCAD3DVUVSurfaceCurve2DBased::EvaluatePointsOnSurface(MCADPoint3dDoubleList& points, MCADPoint2dDoubleList& uv,
                                                           const MCADParameterList_1d& params) const
{
    points.clear();
    uv.clear();
    if (!m_uvCurve)
        return;
    m_uvCurve->EvaluatePoints(uv, params);
    if (!m_surface)
        return;
    // The surface evaluates in bulk and works on vectors, hence the copies in both directions.
    // Without a surface uv is filled and points stays empty, so callers cannot assume equal
    // lengths.
    std::vector<MCADPoint3> out;
    m_surface->EvaluatePoints(out, std::vector<MCADUV>(uv.begin(), uv.end()));
    points.assign(out.begin(), out.end());
}

void MCAD3DVUVSurfaceCurve2DBased::EvaluateFirstOrder(MCADCurvePoint& p, MCADCurvePoint& d1, double t) const
{
    p = d1 = MCADCurvePoint(0.0, 0.0, 0.0);
    if (!m_uvCurve || !m_surface)
        return;
    MCADUV uv, du;
    m_uvCurve->EvaluateFirstOrderPlaced(uv, du, t);
    MCADPoint3 s, su, sv;
    m_surface->EvaluateFirstDerivatives(s, su, sv, uv);
    // The surface's values carry its scale, while this method promises own coordinates.
    // Derivatives are linear in the point, so the same division applies to them.
    const double k = m_surface->GetScale();
    s = s / k;
    su = su / k;
    sv = sv / k;
    p = s;
    // Chain rule: C' = Su u' + Sv v'. With Su = (2,0,0), Sv = (0,3,0) and a UV derivative of
    // (1,2), d1 is (2,6,0).
    d1 = su * du.x + sv * du.y;
}

void MCAD3DVUVSurfaceCurve2DBased::EvaluateSecondOrder(MCADCurvePoint& p, MCADCurvePoint& d1, MCADCurvePoint& d2,
                                                       double t) const
{
    // A missing curve or surface gives zero point and derivatives instead of whatever the caller
    // had in them.
    p = d1 = d2 = MCADCurvePoint(0.0, 0.0, 0.0);
    if (!m_uvCurve || !m_surface)
        return;
    MCADUV uv, du, ddu;
    m_uvCurve->EvaluateSecondOrderPlaced(uv, du, ddu, t);
    MCADPoint3 s, su, sv, suu, svv, suv;
    m_surface->EvaluateSecondDerivatives(s, su, sv, suu, svv, suv, uv);
    const double k = m_surface->GetScale();
    s = s / k;
    su = su / k;
    sv = sv / k;
    suu = suu / k;
    svv = svv / k;
    suv = suv / k;
    p = s;
    d1 = su * du.x + sv * du.y;
    // Chain rule applied twice; the mixed term counts double because it arises from both partial
    // derivatives. For S = (u, v, uv) and a straight UV line with derivative (1,2), only Suv =
    // (0,0,1) contributes and d2 is (0,0,4). RefineParameter needs d2 for the denominator of its
    // Newton step.
    d2 = su * ddu.x + sv * ddu.y + suu * (du.x * du.x) + svv * (du.y * du.y) + suv * (2.0 * du.x * du.y);
}

void MCAD3DVUVSurfaceCurve2DBased::EndByKind(MCADCurvePoint& out, int32_t kind, bool atEnd) const
{
    // As in the base class, stored 3D points take precedence. Otherwise the UV curve is asked for
    // its ends and these are mapped through the surface.
    if (HasEndPoints()) {
        out = atEnd ? m_endPoint : m_startPoint;
    } else {
        out = MCADCurvePoint(0.0, 0.0, 0.0);
        if (m_uvCurve && m_surface) {
            MCADUV uv;
            if (atEnd)
                m_uvCurve->GetEndPoint(uv);
            else
                m_uvCurve->GetStartPoint(uv);
            m_surface->EvaluateForProjection(out, IntoDomain(uv));
        }
    }
    MCADConvertPointByKind(*this, out, kind, true);
}

void MCAD3DVUVSurfaceCurve2DBased::TessellateBySurface(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                                       MCADPoint3dDoubleList& points, double lo, double hi,
                                                       const MCADSegmentationParameters& seg) const
{
    // If either part is missing, the lists stay as the caller passed them; they are not cleared.
    if (m_surface && m_uvCurve)
        m_surface->TessellateUVCurve(params, uv, points, lo, hi, *m_uvCurve, seg);
}

void MCAD3DVUVSurfaceCurve2DBased::TessellateRangeNoResult(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                                           MCADPoint3dDoubleList& points, double lo, double hi,
                                                           const MCADSegmentationParameters& seg) const
{
    TessellateBySurface(params, uv, points, lo, hi, seg);
    // The surface's tessellation need not meet the chord tolerance in 3D, so chords are checked
    // once more. This works on model points and must come before a conversion to own coordinates.
    RefineByChord(params, uv, points, seg);
}

void MCAD3DVUVSurfaceCurve2DBased::TessellateRange(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                                   MCADPoint3dDoubleList& points, MCADSegmentationResult&, double lo,
                                                   double hi, const MCADSegmentationParameters& seg) const
{
    // Fills no segmentation result: for this class the UV values come from the curve itself and
    // not from a projection that would have something to report.
    TessellateRangeNoResult(params, uv, points, lo, hi, seg);
}

void MCAD3DVUVSurfaceCurve2DBased::SampleAdaptiveInModel(MCADParameterList_1d& params, MCADPoint3dDoubleList& points,
                                                         double a, double b,
                                                         const MCADSegmentationParameters& seg) const
{
    MCADPoint2dDoubleList uv;
    // Closes the circle opened by SampleAdaptive of the surface curve: the points come straight
    // from the tessellation, in model coordinates, and the UV values are thrown away.
    TessellateRangeNoResult(params, uv, points, a, b, seg);
}

void MCAD3DVUVSurfaceCurve2DBased::SampleParameters(MCADParameterList_1d& params, double a, double b,
                                                    const MCADSegmentationParameters& seg) const
{
    MCADPoint2dDoubleList uv;
    MCADPoint3dDoubleList points;
    TessellateRangeNoResult(params, uv, points, a, b, seg);
}

void MCAD3DVUVSurfaceCurve2DBased::PointsInModelInRange(MCADPoint3dDoubleList& points, double a, double b) const
{
    // Uses default segmentation, so the density does not depend on the caller's tolerances.
    PointsBySurface(points, a, b, MCADSegmentationParameters());
}

void MCAD3DVUVSurfaceCurve2DBased::ParametersForRange(MCADParameterList_1d& params, double a, double b) const
{
    UVParametersForRange(params, a, b);
}

// --- MCAD3DVUVSurfaceCurve3DBased ---

AClass& MCAD3DVUVSurfaceCurve3DBased::Class()
{
    static AClass cls(L"trimmed 3d v-uv surface curve, 3D BASED", 553, int32_t(sizeof(MCAD3DVUVSurfaceCurve3DBased)),
                      &Create3DBased, {&MCAD3DVUVSurfaceCurve::Class()});
    return cls;
}

MCAD3DVUVSurfaceCurve3DBased::MCAD3DVUVSurfaceCurve3DBased() : _AnObject(Class()) {}

MCAD3DVUVSurfaceCurve3DBased::MCAD3DVUVSurfaceCurve3DBased(const MCAD3DVUVSurfaceCurve3DBased& other)
    : _AnObject(Class(), other.GetObjectName()), MCAD3DVUVSurfaceCurve(other), m_curve3D(other.m_curve3D)
{
}

MCAD3DVUVSurfaceCurve3DBased::~MCAD3DVUVSurfaceCurve3DBased() = default;

MCAD3DCurve* MCAD3DVUVSurfaceCurve3DBased::Clone() const
{
    return new MCAD3DVUVSurfaceCurve3DBased(*this);
}

void MCAD3DVUVSurfaceCurve3DBased::SetCurve3D(MCAD3DVCurve* curve)
{
    if (curve != m_curve3D.Get()) {
        Touch();
        m_curve3D = curve;
    }
    if (curve)
        CopyCurveFrom(*curve);
}

void MCAD3DVUVSurfaceCurve3DBased::SetSurfaceAndCurve3D(MCADUVSurface* surface, MCAD3DVCurve* curve)
{
    SetCurve3D(curve);
    // The scale comes from the 3D curve through SetCurve3D; in contrast to the 2D based class, the
    // surface's scale is not taken over.
    SetSurface(surface);
}

void MCAD3DVUVSurfaceCurve3DBased::AssignSurfaceCurve(const MCAD3DVUVSurfaceCurve3DBased& other)
{
    if (&other == this)
        return;
    CopySurfaceCurve(other);
    m_curve3D = other.m_curve3D;
}

void MCAD3DVUVSurfaceCurve3DBased::SetUVCurve(MCAD2DVCurve*)
{
    throw MCADException(0, L"Exception: TODO: ");
}

void MCAD3DVUVSurfaceCurve3DBased::SetScale(const double& scale, const bool& propagate)
{
    MCADEntityTransformable::SetScale(scale, propagate);
    // Keeps the 3D curve's scale equal to this one. Without propagation they drift apart, and
    // points evaluated by the curve would no longer fit conversions done here.
    if (propagate && m_curve3D)
        m_curve3D->SetScale(scale, true);
}

int32_t MCAD3DVUVSurfaceCurve3DBased::CheckCurve() const
{
    // 0 without a curve, where a plain curve answers 1.
    return m_curve3D ? m_curve3D->CheckCurve() : 0;
}

void MCAD3DVUVSurfaceCurve3DBased::GetStartPoint(MCADCurvePoint& out) const
{
    if (m_curve3D)
        m_curve3D->GetStartPoint(out);
    else
        out = MCADCurvePoint(0.0, 0.0, 0.0);
}

void MCAD3DVUVSurfaceCurve3DBased::GetEndPoint(MCADCurvePoint& out) const
{
    if (m_curve3D)
        m_curve3D->GetEndPoint(out);
    else
        out = MCADCurvePoint(0.0, 0.0, 0.0);
}

void MCAD3DVUVSurfaceCurve3DBased::GetStartPointByKind(MCADCurvePoint& out, int32_t kind) const
{
    if (m_curve3D)
        m_curve3D->GetStartPointByKind(out, kind);
    else
        out = MCADCurvePoint(0.0, 0.0, 0.0);
}

void MCAD3DVUVSurfaceCurve3DBased::GetEndPointByKind(MCADCurvePoint& out, int32_t kind) const
{
    if (m_curve3D)
        m_curve3D->GetEndPointByKind(out, kind);
    else
        out = MCADCurvePoint(0.0, 0.0, 0.0);
}

void MCAD3DVUVSurfaceCurve3DBased::EvaluateInModel(MCADCurvePoint& out, double t) const
{
    if (m_curve3D)
        m_curve3D->EvaluateInModel(out, t);
    else
        out = MCADCurvePoint(0.0, 0.0, 0.0);
}

void MCAD3DVUVSurfaceCurve3DBased::SampleParameters(MCADParameterList_1d& params, double a, double b,
                                                    const MCADSegmentationParameters& seg) const
{
    if (m_curve3D)
        m_curve3D->SampleParameters(params, a, b, seg);
}

void MCAD3DVUVSurfaceCurve3DBased::PointsInModelInRange(MCADPoint3dDoubleList& points, double a, double b) const
{
    // Cleared at once so that a missing curve gives an empty list and not old points.
    points.clear();
    if (!m_curve3D)
        return;
    MCADParameterList_1d params;
    // ParametersInRange rather than ParametersForRange, so that a periodic curve also answers for
    // a and b beyond its range.
    m_curve3D->ParametersInRange(params, a, b);
    m_curve3D->EvaluatePointsInModel(points, params);
}

bool MCAD3DVUVSurfaceCurve3DBased::FindParameter(double& t, const MCADCurvePoint& p, double tol) const
{
    return m_curve3D && m_curve3D->FindParameterPlaced(t, p, tol);
}

bool MCAD3DVUVSurfaceCurve3DBased::RefineParameter(double& t, const MCADCurvePoint& p, double tol) const
{
    return m_curve3D && m_curve3D->RefineParameterPlaced(t, p, tol);
}

void MCAD3DVUVSurfaceCurve3DBased::EvaluatePoint(MCADCurvePoint& p, double t) const
{
    if (m_curve3D)
        m_curve3D->EvaluatePointAt(p, t);
    else
        p = MCADCurvePoint(0.0, 0.0, 0.0);
}

void MCAD3DVUVSurfaceCurve3DBased::EvaluateSecondOrder(MCADCurvePoint& p, MCADCurvePoint& d1, MCADCurvePoint& d2,
                                                       double t) const
{
    if (m_curve3D)
        m_curve3D->EvaluateSecondOrder(p, d1, d2, t);
    else
        p = d1 = d2 = MCADCurvePoint(0.0, 0.0, 0.0);
}

void MCAD3DVUVSurfaceCurve3DBased::EvaluateFirstOrder(MCADCurvePoint&, MCADCurvePoint&, double) const
{
    throw MCADException(0, L"Exception: TODO: ");
}

void MCAD3DVUVSurfaceCurve3DBased::ParametersForRange(MCADParameterList_1d& params, double a, double b) const
{
    if (m_curve3D)
        m_curve3D->ParametersInRange(params, a, b);
}

void MCAD3DVUVSurfaceCurve3DBased::EvaluateUV(MCADUV& uv, double t) const
{
    // There is no UV curve here, so the UV value is found by projecting the point onto the
    // surface. Each call costs a projection, and without a surface uv keeps its old value.
    MCADCurvePoint p;
    EvaluatePoint(p, t);
    if (m_surface)
        m_surface->ProjectExact(uv, p, ProjectionWithDistance(0.866));
}

void MCAD3DVUVSurfaceCurve3DBased::GetStartPointUV(MCADUV& uv) const
{
    EvaluateUV(uv, GetStartParameter());
}

void MCAD3DVUVSurfaceCurve3DBased::GetEndPointUV(MCADUV& uv) const
{
    EvaluateUV(uv, GetEndParameter());
}

void MCAD3DVUVSurfaceCurve3DBased::EvaluateWithUV(MCADCurvePoint& p, MCADUV& uv, double t, double option) const
{
    EvaluateInModel(p, t);
    // option is the distance for the projection, which is done with the model point just
    // evaluated.
    double distance = option;
    if (m_surface)
        m_surface->ProjectPointToUV(uv, p, distance);
}

void MCAD3DVUVSurfaceCurve3DBased::EvaluateForProjectionAt(MCADCurvePoint& p, MCADUV& uv, double t) const
{
    EvaluateInModel(p, t);
    double distance = 1.0;
    if (m_surface)
        m_surface->ProjectPointToUV(uv, p, distance);
    // Comes last because the projection takes the model point; converting earlier would project
    // from the wrong place.
    FromModel(p, false);
}

void MCAD3DVUVSurfaceCurve3DBased::EvaluatePointsOnSurface(MCADPoint3dDoubleList& points, MCADPoint2dDoubleList& uv,
                                                           const MCADParameterList_1d& params) const
{
    // Works on model points, because the projection needs them, and converts to own coordinates
    // once the UV values are known.
    EvaluatePointsWithUV(points, uv, params, 1.0);
    PointsFromModel(points);
}

void MCAD3DVUVSurfaceCurve3DBased::EvaluatePointsWithUV(MCADPoint3dDoubleList& points, MCADPoint2dDoubleList& uv,
                                                        const MCADParameterList_1d& params, double option) const
{
    points.clear();
    uv.clear();
    if (!m_curve3D)
        return;
    m_curve3D->EvaluatePointsInModel(points, params);
    if (!m_surface)
        return;
    std::vector<MCADUV> out;
    // Projects in bulk instead of point by point as in the base class. If the projection fails uv
    // stays empty while points is filled, so a caller has to compare the sizes before pairing
    // them.
    if (m_surface->ProjectPoints(out, std::vector<MCADPoint3>(points.begin(), points.end()),
                                 ProjectionWithDistance(option)))
        uv.assign(out.begin(), out.end());
}

void MCAD3DVUVSurfaceCurve3DBased::TessellateBySurface(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                                       MCADPoint3dDoubleList& points, double lo, double hi,
                                                       const MCADSegmentationParameters& seg) const
{
    params.clear();
    points.clear();
    uv.clear();
    if (!m_curve3D)
        return;
    // Takes the curve's initial parameters with no chord refinement; seg contributes just its
    // projection settings. As in EvaluatePointsWithUV, uv stays empty when projecting fails.
    m_curve3D->ParametersInRange(params, lo, hi);
    m_curve3D->EvaluatePointsInModel(points, params);
    if (!m_surface)
        return;
    std::vector<MCADUV> out;
    if (m_surface->ProjectPoints(out, std::vector<MCADPoint3>(points.begin(), points.end()), seg.GetProjection()))
        uv.assign(out.begin(), out.end());
}

void MCAD3DVUVSurfaceCurve3DBased::SampleAdaptiveInModel(MCADParameterList_1d& params, MCADPoint3dDoubleList& points,
                                                         double a, double b,
                                                         const MCADSegmentationParameters& seg) const
{
    params.clear();
    points.clear();
    if (!m_curve3D)
        return;
    // The 3D curve samples itself first. What follows adds a vertex where a chord passes close to
    // a pole of the surface, since UV values can change abruptly there and a chord across it would
    // be mapped badly.
    m_curve3D->SampleAdaptiveInModel(params, points, a, b, seg);
    if (points.size() < 2 || !m_surface)
        return;
    MCADUVSurfacePoles poles(m_surface.Get());
    if (poles.Detect() == 0)
        return;
    MCADPoint3dDoubleList polePoints;
    poles.GetPolePoints(polePoints);
    std::vector<MCADPoint3> modelPoles(polePoints.begin(), polePoints.end());
    // The samples are model points, so the poles have to be converted before distances mean
    // anything.
    m_surface->PointsToModel(modelPoles);
    if (modelPoles.empty())
        return;

    const double length = seg.GetSegmentLength();
    // A pole within a tenth of the segment length of a vertex counts as already covered. The same
    // value is the tolerance for finding the pole's parameter below.
    const double near = length / 10.0;
    auto tP = params.begin();
    auto pP = points.begin();
    auto tQ = std::next(tP);
    auto pQ = std::next(pP);
    // Parameters and points advance together. Inserting before tQ and pQ must leave those
    // iterators valid, as a linked list does.
    for (; tQ != params.end(); tP = tQ++, pP = pQ++) {
        for (const MCADPoint3& x : modelPoles) {
            const MCADCurvePoint d = *pQ - *pP;
            const double chord = Norm(d);
            // A chord of length zero has no direction and would divide by zero below.
            if (chord <= 0.0 || Norm(x - *pP) <= near || Norm(x - *pQ) <= near)
                continue;
            const MCADCurvePoint offset = x - *pP;
            const double along = Dot(offset, d) / chord;
            // Distance of the pole from the chord's line by Pythagoras. For a chord (10,0,0) and
            // an offset (4,0.3,0), along is 4 and off is the root of 16.09 - 16, so 0.3. The
            // maximum with 0 catches a slightly negative difference caused by rounding.
            const double off = std::sqrt(std::max(0.0, Dot(offset, offset) - along * along));
            // The pole must lie nearer than the segment length to the line and between the ends.
            // The second product is positive when the pole sees the chord under more than a right
            // angle; in the example it is 24 - 0.09. Written negated, so that undefined values are
            // skipped.
            if (!(off < length) || !(Dot(offset, *pQ - x) > 0.0))
                continue;
            double t = (*tP + *tQ) / 2.0;
            m_curve3D->RefineParameterInModel(t, x, near);
            // A parameter within a tenth of the interval from one of its ends would make a tiny
            // segment, so the middle replaces it. For the interval 2 to 3 that concerns values
            // within 0.1 of 2 or of 3.
            const double margin = (*tQ - *tP) / 10.0;
            if (!std::isfinite(t) || std::fabs(t - *tP) <= margin || std::fabs(t - *tQ) <= margin)
                t = (*tP + *tQ) / 2.0;
            MCADCurvePoint p;
            m_curve3D->EvaluateInModel(p, t);
            // The new vertex becomes the start of the chord, so the remaining poles are tested
            // against its right part.
            tP = params.insert(tQ, t);
            pP = points.insert(pQ, p);
        }
    }
}

void MCAD3DVUVSurfaceCurve3DBased::TessellateRange(MCADParameterList_1d& params, MCADPoint2dDoubleList& uv,
                                                   MCADPoint3dDoubleList& points, MCADSegmentationResult& result,
                                                   double lo, double hi, const MCADSegmentationParameters& seg) const
{
    uv.clear();
    // Order matters: the points are sampled, then projected to UV, then split where the UV gaps
    // are too wide. Without a surface the parameters and points are kept and uv stays empty.
    SampleAdaptiveInModel(params, points, lo, hi, seg);
    if (!m_surface || !m_curve3D)
        return;
    const MCADUVSurfaceProjectionParameters& projection = seg.GetProjection();
    MCADUVSurfaceProjection projector(m_surface.Get());
    projector.ProjectPolyline(uv, points, projection);
    projector.ComputeResults(uv, result.GetResults(), points, projection);
    // A polyline that was not projected in full cannot be split in step with its points, so it is
    // returned as it is.
    if (uv.size() != points.size())
        return;

    MCADTriangulationParameters triangulation;
    triangulation.SetChordLength(seg.GetSegmentLength());
    triangulation.GetSegmentation() = seg;
    double du = 0.0, dv = 0.0;
    // Steps of zero, negative or undefined size would split without end or divide by zero below.
    if (!m_surface->GetUVSteps(du, dv, triangulation) || !(du > 0.0) || !(dv > 0.0))
        return;
    const MCADUVSurfaceLimits& limits = m_surface->GetUVLimits();
    // A step so small that the domain holds more than this many is treated as this many.
    constexpr double kMostInsertions = 1e7;
    // Allows as many insertions as steps fit into the longer direction of the domain. With lengths
    // 10 and 3 and steps 0.5 and 0.1 that is the larger of 20 and 30, so 30. An infinite quotient
    // falls back to the maximum above.
    const double limit =
        std::min(kMostInsertions, std::ceil(std::max(limits.GetLengthU() / du, limits.GetLengthV() / dv)));

    double inserted = 0.0;
    SplitPairsInStep(params, uv, points,
                     [&](double ta, const MCADUV& ua, const MCADCurvePoint&, double tb, const MCADUV& ub,
                         const MCADCurvePoint&, double& t, MCADUV& q, MCADCurvePoint& p) {
                         if (inserted >= limit)
                             return -1;
                         const bool large = std::fabs(ub.x - ua.x) > du || std::fabs(ub.y - ua.y) > dv;
                         // Across the seam of a periodic surface the UV values jump although the
                         // points are close. Halving the parameter would not shrink such a gap and
                         // would use up the limit, so the pair is passed over.
                         if (!large || m_surface->IsPeriodJump(ua, ub, 0.51))
                             return 0;
                         t = (ta + tb) / 2.0;
                         m_curve3D->EvaluateInModel(p, t);
                         // The mean of the neighbouring UV values is the starting guess for
                         // ProjectNear, which keeps the projection on the same branch as its
                         // neighbours.
                         q = MCADUV((ua.x + ub.x) / 2.0, (ua.y + ub.y) / 2.0);
                         projector.ProjectNear(q, p, projection);
                         inserted += 1.0;
                         return 1;
                     });
    if (inserted > 0.0) {
        // The results were computed for the list before the insertions, so they are cleared and
        // computed again for the longer one.
        result.GetResults().clear();
        projector.ComputeResults(uv, result.GetResults(), points, projection);
    }
}

bool MCAD3DVUVSurfaceCurve3DBased::FindParameterOfUVPoint(double& t, const MCADUV& uv, double tol) const
{
    if (!m_curve3D || !m_surface)
        return false;
    MCADPoint3 target;
    // The UV point is taken to 3D, because the search runs along the 3D curve in model
    // coordinates.
    m_surface->Evaluate(target, uv);
    t = GetStartParameter();
    // Tries tolerances of 100, 50, 25, 12, 6, 3 and 1 model units, coarse first, and stops once
    // the UV value at t lies within tol. A loose search is often enough and cheaper. The answer is
    // true whenever curve and surface exist, whether or not the last pass came within tol.
    for (int n = 100; n >= 1; n /= 2) {
        m_curve3D->FindParameterInModel(t, target, double(n));
        MCADUV w;
        EvaluateUV(w, t);
        const double du = w.x - uv.x, dv = w.y - uv.y;
        if (std::sqrt(du * du + dv * dv) <= tol)
            break;
    }
    return true;
}

// --- UV lines made through the registry ---

MCAD2DVLine* CreateLine2D(const std::wstring& name)
{
    // Made by class id through the registry, so the type that comes back has to be checked.
    AnObject* object = CreateCadObject(MCAD2DVLine::Class().GetClassId());
    auto* line = dynamic_cast<MCAD2DVLine*>(object);
    if (!line) {
        // An object of another type is destroyed here because nobody else holds it; deleting null
        // does nothing, so a failed creation takes the same path. On success the caller receives
        // the raw pointer.
        delete object;
        return nullptr;
    }
    line->SetObjectName(name);
    return line;
}
