#pragma once
// The kernel's curves: MCADCurve (the abstract root of 2D and 3D curves), MCAD3DCurve (a 3D
// curve with closest point and distance) and MCAD3DVCurve (a 3D curve over its own parameter
// range: sampling, adaptive refinement, closest parameter by sampling and damped Newton).
// Concrete curves supply evaluation, their initial parameters and Clone.
//
// Coordinates: a curve evaluates in its own coordinates; placed ones are after the entity's
// transform, model ones are placed ones times the scale factor. A coordinate kind selects one
// of them: 0 own, 1 placed, 2 scaled (own times the scale), 3 model.
#include <cstdint>

#include "cad/core/MCADBoundingBox3D.h"
#include "cad/core/MCADDomainLimits.h"
#include "cad/core/MCADEntity.h"
#include "cad/core/MCADParameterList.h"
#include "cad/core/MCADPointLists.h"

class MCADSegmentationParameters;

using MCADCurvePoint = MMPoint3d<double>;

// A parameter range with an explicit 3D start and end point. Trim states 3 and 5 mean that
// the two points are valid and stand for the ends of the range.
class MCADDomainLimits3D : public MCADDomainLimits {
public:
    static constexpr int32_t kTrimWithPoints = 5;

    virtual void CopyRange(const MCADDomainLimits& range);
    virtual void CopyFrom(const MCADDomainLimits3D& range);
    virtual bool SetTrimRange(double a, double b) { return SetTrim(a, b, false); }
    virtual const MCADCurvePoint& GetStoredStartPoint() const { return m_startPoint; }
    virtual const MCADCurvePoint& GetStoredEndPoint() const { return m_endPoint; }
    virtual void TransformEndPoints(const MMTransformMatrix& transform);

    bool HasEndPoints() const { return GetTrimActive() == 3 || GetTrimActive() == kTrimWithPoints; }

protected:
    MCADCurvePoint m_startPoint;
    MCADCurvePoint m_endPoint;
};

class MCADCurve : public MCADEntityTransformable {
public:
    static AClass& Class();

    uint32_t GetCurveFlags() const { return m_curveFlags; }
    void SetCurveFlags(uint32_t flags) { m_curveFlags = flags; }

protected:
    MCADCurve();

    uint32_t m_curveFlags = 0;
};

// A point between an entity's own coordinates and those of the kind (toKind: own to kind).
void MCADConvertPointByKind(const MCADEntityTransformable& entity, MMPoint3d<double>& p, int32_t kind, bool toKind);

class MCAD3DCurve : public MCADCurve {
public:
    static AClass& Class();

    virtual MCAD3DCurve* Clone() const = 0;
    virtual bool AddToBoundingBox(MCADBoundingBox3D& box, bool append) const = 0;
    virtual void SamplePointsInModel(MCADPoint3dDoubleList& points, int32_t n) const;
    virtual void ClosestPointInModel(MCADCurvePoint& out, const MCADCurvePoint& modelPoint, double tol) const;
    virtual void ClosestPoint(MCADCurvePoint& out, const MCADCurvePoint& p, double tol) const
    {
        ComputeClosestPoint(out, p, tol);
    }
    virtual double DistanceInModel(const MCADCurvePoint& modelPoint, double tol) const;
    virtual double Distance(const MCADCurvePoint& p, double tol) const { return ComputeDistance(p, tol); }
    virtual double ComputeDistance(const MCADCurvePoint& p, double tol) const;
    virtual void ComputeClosestPoint(MCADCurvePoint& out, const MCADCurvePoint& p, double tol) const = 0;
    virtual void SamplePoints(MCADPoint3dDoubleList& points, int32_t n) const = 0;

protected:
    MCAD3DCurve();
};

// The curve is its own parameter range; "the range" below is [GetStartParameter,
// GetEndParameter], the trim range when trimmed.
class MCAD3DVCurve : public MCAD3DCurve, public MCADDomainLimits3D {
public:
    static AClass& Class();
    // Refinement stops at this many times the initial parameter count.
    static constexpr int32_t kRefineCapFactor = 10000;

    // Closest parameter: the initial parameters searched, then RefineParameter.
    virtual bool FindParameter(double& t, const MCADCurvePoint& p, double tol) const;
    // Damped Newton from t on |C(t) - P|; false when it did not converge (t = last trial).
    virtual bool RefineParameter(double& t, const MCADCurvePoint& p, double tol) const;
    virtual bool ClosestParameter(double& t, const MCADCurvePoint& p, double tol) const
    {
        return FindParameter(t, p, tol);
    }
    virtual bool FindParameterPlaced(double& t, const MCADCurvePoint& p, double tol) const;
    virtual bool RefineParameterPlaced(double& t, const MCADCurvePoint& p, double tol) const;
    virtual bool FindParameterInModel(double& t, const MCADCurvePoint& p, double tol) const;
    virtual bool RefineParameterInModel(double& t, const MCADCurvePoint& p, double tol) const;
    virtual bool GetDeviationLimit(double& out, double value) const;

    // Sampling: the initial parameters of [a, b], refined until every chord is within the
    // segmentation's tolerance (or the cap is reached, which is logged).
    virtual void SampleAdaptive(MCADParameterList_1d& params, MCADPoint3dDoubleList& points, double a, double b,
                                const MCADSegmentationParameters& segmentation) const;
    virtual void Refine(MCADParameterList_1d& params, MCADPoint3dDoubleList& points,
                        const MCADSegmentationParameters& segmentation) const;
    virtual void RefineParameters(MCADParameterList_1d& params, const MCADSegmentationParameters& segmentation) const;
    virtual void SampleRange(MCADParameterList_1d& params, MCADPoint3dDoubleList& points,
                             const MCADSegmentationParameters& segmentation) const;
    virtual void SampleBetween(MCADPoint3dDoubleList& points, double a, double b,
                               const MCADSegmentationParameters& segmentation) const;
    virtual void SampleParameters(MCADParameterList_1d& params, double a, double b,
                                  const MCADSegmentationParameters& segmentation) const;
    virtual void SampleAdaptivePlaced(MCADParameterList_1d& params, MCADPoint3dDoubleList& points, double a, double b,
                                      const MCADSegmentationParameters& segmentation) const;
    virtual void SampleAdaptiveInModel(MCADParameterList_1d& params, MCADPoint3dDoubleList& points, double a,
                                       double b, const MCADSegmentationParameters& segmentation) const;
    virtual bool SampleUniform(MCADParameterList_1d& params, MCADPoint3dDoubleList& points, double a, double b,
                               double maxStep) const;
    // Halves every chord whose middle point lies off it by tol or more, with tol taken in the
    // curve's scaled units; capped like SampleAdaptive.
    virtual void RefineToChordTolerance(MCADParameterList_1d& params, MCADPoint3dDoubleList& points,
                                        double tolerance) const;

    // The initial parameters: of the range, of [a, b] (repeated over periods when outside).
    virtual void DefaultParameters(MCADParameterList_1d& params) const;
    virtual void ParametersInRange(MCADParameterList_1d& params, double a, double b) const;
    virtual void ParametersForRange(MCADParameterList_1d& params, double a, double b) const = 0;
    virtual void TwoParameters(MCADParameterList_1d& params, double a, double b) const;

    virtual double ArcLength(double a, double b, double tolerance) const;
    virtual double LengthOfRange(double tolerance) const
    {
        return ArcLength(GetStartParameter(), GetEndParameter(), tolerance);
    }
    // Periodic and closed when the ends meet within 2^-52 (squared distance), else open.
    virtual void UpdateClosed();

    // Points given in the coordinates of the kind; returns the trim state (5).
    virtual int32_t SetTrimWithPoints(double a, const MCADCurvePoint& pointA, double b, const MCADCurvePoint& pointB,
                                      int32_t kind);
    virtual int32_t SetTrimByPoints(const MCADCurvePoint& pointA, const MCADCurvePoint& pointB, int32_t kind,
                                    double tol);
    virtual void CopyCurveFrom(const MCAD3DVCurve& other);
    virtual int32_t CheckCurve() const { return 1; }

    virtual void GetStartPoint(MCADCurvePoint& out) const { GetStartPointByKind(out, 1); }
    virtual void GetEndPoint(MCADCurvePoint& out) const { GetEndPointByKind(out, 1); }
    virtual void GetStartPointByKind(MCADCurvePoint& out, int32_t kind) const { EndPointByKind(out, kind, false); }
    virtual void GetEndPointByKind(MCADCurvePoint& out, int32_t kind) const { EndPointByKind(out, kind, true); }
    virtual double GetStartParameter() const { return GetLower(); }
    virtual double GetEndParameter() const { return GetUpper(); }

    virtual void EvaluatePointAt(MCADCurvePoint& out, double t) const { EvaluatePoint(out, t); }
    virtual void EvaluatePlaced(MCADCurvePoint& out, double t) const;
    virtual void EvaluateScaled(MCADCurvePoint& out, double t) const;
    virtual void EvaluateInModel(MCADCurvePoint& out, double t) const;
    // Mode = coordinate kind; another mode leaves out as it is.
    virtual void EvaluateByMode(MCADCurvePoint& out, double t, int32_t mode) const;
    virtual void EvaluateFirstOrderPlaced(MCADCurvePoint& p, MCADCurvePoint& d1, double t) const;
    virtual void EvaluateSecondOrderPlaced(MCADCurvePoint& p, MCADCurvePoint& d1, MCADCurvePoint& d2,
                                           double t) const;
    virtual void EvaluatePoints(MCADPoint3dDoubleList& points, const MCADParameterList_1d& params) const;
    virtual void EvaluatePointsPlaced(MCADPoint3dDoubleList& points, const MCADParameterList_1d& params) const;
    virtual void EvaluatePointsScaled(MCADPoint3dDoubleList& points, const MCADParameterList_1d& params) const;
    virtual void EvaluatePointsInModel(MCADPoint3dDoubleList& points, const MCADParameterList_1d& params) const;
    virtual void EvaluateSecondOrder(MCADCurvePoint& p, MCADCurvePoint& d1, MCADCurvePoint& d2, double t) const = 0;
    virtual void EvaluateFirstOrder(MCADCurvePoint& p, MCADCurvePoint& d1, double t) const = 0;
    virtual void EvaluatePoint(MCADCurvePoint& p, double t) const = 0;

    virtual void SetLimits(double min, double max, bool closed, bool periodic, double period)
    {
        SetAll(min, max, closed, periodic, period);
    }
    virtual void SetParameterRange(double a, double b) { SetRange(a, b, false); }

    const MCADDomainLimits* GetLimits() const { return this; }

    // Covers the two end points, or the start and the middle point when the ends coincide
    // (squared distance below 2^-52).
    bool AddToBoundingBox(MCADBoundingBox3D& box, bool append) const override;
    void ComputeClosestPoint(MCADCurvePoint& out, const MCADCurvePoint& p, double tol) const override;
    void SamplePoints(MCADPoint3dDoubleList& points, int32_t n) const override;
    bool IsEmpty() const override { return GetStartParameter() >= GetEndParameter(); }

protected:
    MCAD3DVCurve();
    MCAD3DVCurve(const MCAD3DVCurve& other);

    // A point between the curve's own coordinates and those of the kind; a length from model units.
    void EndPointByKind(MCADCurvePoint& out, int32_t kind, bool atEnd) const;
    void ConvertByKind(MCADCurvePoint& p, int32_t kind, bool toKind) const;
    double LengthFromModel(double length) const { return m_scale > 0.0 ? length / m_scale : length; }
};
