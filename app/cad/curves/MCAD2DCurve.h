#pragma once
// Curves in a surface's UV plane: MCAD2DCurve (abstract, closest point and distance),
// MCAD2DVCurve (over its own parameter range: sampling, refinement by deviation, closest
// parameter by sampling and damped Newton, coordinate solving), MCAD2DVLine and
// MCAD2DVPolyLine. Beside them the small UV helpers the loop correctors use: a linear map
// between parameter ranges, a plain segment and the spike classifier of loop joints.
//
// Coordinates follow the 3D curves: own, or placed (after the entity's transform, applied
// with z = 0); a coordinate kind of 1 means placed, 0 own.
#include <cstdint>
#include <vector>

#include "cad/core/MCADDomainLimits.h"
#include "cad/core/MCADParameterList.h"
#include "cad/core/MCADPointLists.h"
#include "cad/curves/MCAD3DCurve.h"

class MCADTriangulationParameters;
class MCADUVSurface;

// The same UV point type as the surfaces' rectangles.
using MCADUV = MMPoint2d<double>;

class MCADPoint2dDoubleVector : public std::vector<MCADUV> {
public:
    using std::vector<MCADUV>::vector;
    virtual ~MCADPoint2dDoubleVector() = default;
};

// A parameter range with explicit UV end points.
class MCADDomainLimits2D : public MCADDomainLimits {
public:
    static constexpr int32_t kTrimWithPoints = 4;

    virtual void SetTrimWithPoints(double a, const MCADUV& pointA, double b, const MCADUV& pointB);
    virtual bool SetTrimRange(double a, double b) { return SetTrim(a, b, false); }
    virtual void CopyFrom(const MCADDomainLimits2D& range) { *this = range; }
    virtual const MCADUV& GetStartPoint() const { return m_startPoint; }
    virtual const MCADUV& GetEndPoint() const { return m_endPoint; }

private:
    MCADUV m_startPoint;
    MCADUV m_endPoint;
};

class MCAD2DCurve : public MCADCurve {
public:
    static AClass& Class();

    virtual void SamplePoints(MCADPoint2dDoubleList& points, double tol) const = 0;
    virtual void ComputeClosestPoint(MCADUV& out, const MCADUV& point, double tol) const = 0;
    virtual double ComputeDistance(const MCADUV& point, double tol) const;

protected:
    MCAD2DCurve();
};

class MCAD2DVCurve : public MCAD2DCurve {
public:
    static AClass& Class();

    void SamplePoints(MCADPoint2dDoubleList& points, double tol) const override;
    void ComputeClosestPoint(MCADUV& out, const MCADUV& point, double tol) const override;

    // Periodic and closed when the ends meet within 2^-52 (squared distance), else open.
    virtual void UpdateClosed();
    virtual bool IsPeriodic() const { return m_range.IsPeriodic(); }
    virtual bool IsClosed() const { return m_range.IsClosed(); }
    virtual bool SetTrimRange(double a, double b) { return m_range.SetTrimRange(a, b); }
    // Points given in the coordinates of the kind.
    virtual void SetTrimWithPoints(double a, const MCADUV& pointA, double b, const MCADUV& pointB, int32_t kind);
    virtual void SetTrimByPoints(const MCADUV& pointA, const MCADUV& pointB, int32_t kind, double tol);
    virtual void DefaultPoints(MCADParameterList_1d& params, MCADPoint2dDoubleList& points) const;
    virtual void DefaultParameters(MCADParameterList_1d& params) const;
    virtual void RangePoints(MCADParameterList_1d& params, MCADPoint2dDoubleList& points, double a, double b) const;
    virtual void ParametersForRange(MCADParameterList_1d& params, double a, double b) const = 0;
    virtual void CopyFrom(const MCAD2DVCurve& curve);
    virtual double GetStartParameter() const { return m_range.GetLower(); }
    virtual double GetEndParameter() const { return m_range.GetUpper(); }
    virtual double GetRangeSum() const { return m_range.Sum(); }
    virtual double GetRangeLength() const { return m_range.Length(); }
    virtual double GetRangeMiddle() const { return m_range.Middle(); }
    [[noreturn]] virtual void UnsupportedOperation() const;
    virtual void GetStartPoint(MCADUV& out) const;
    virtual void GetEndPoint(MCADUV& out) const;
    virtual void EvaluatePoints(MCADPoint2dDoubleList& points, const MCADParameterList_1d& params) const;
    virtual void EvaluateSecondOrderPlaced(MCADUV& p, MCADUV& d1, MCADUV& d2, double t) const;
    virtual void EvaluateFirstOrderPlaced(MCADUV& p, MCADUV& d1, double t) const;
    virtual void EvaluatePlaced(MCADUV& p, double t) const;
    virtual void SampleBetween(MCADPoint2dDoubleList& points, double a, double b, double tol) const;
    virtual void SampleAdaptive(MCADParameterList_1d& params, MCADPoint2dDoubleList& points, double a, double b,
                                double tol) const;
    // The initial parameters of [a, b], halved until every chord's middle point lies within
    // tol of the chord; capped at kRefineCapFactor times the initial count (logged).
    virtual void RefineParameters(MCADParameterList_1d& params, double a, double b, double tol) const;
    virtual void SampleRange(MCADParameterList_1d& params, MCADPoint2dDoubleList& points, double tol) const;
    virtual void RefineRangeParameters(MCADParameterList_1d& params, double tol) const;
    virtual bool FindParameterPlaced(double& t, const MCADUV& point, double tol) const;
    virtual bool RefineParameterPlaced(double& t, const MCADUV& point, double tol) const;
    // A parameter in [a, b] where coordinate d (0 u, 1 v) equals value within tol, by
    // bisection; false when the coordinate does not change sign over [a, b].
    virtual bool BisectCoordinate(double& t, int32_t d, double value, double a, double b, double tol) const;
    // The same by regula falsi with bisection fallback; -1 when no step was taken.
    virtual double SolveCoordinate(int32_t d, double value, double a, double b, double tol) const;
    // The nearest initial parameter, refined when it lies farther than tol (squared).
    virtual bool FindParameter(double& t, const MCADUV& point, double tol) const;
    // Damped Newton from t on |C(t) - P|; false when it did not converge.
    virtual bool RefineParameter(double& t, const MCADUV& point, double tol) const;
    virtual void SetClosedFlag(bool flag) { m_range.SetClosed(flag); }
    virtual void SetPeriodicFlag(bool flag) { m_range.SetPeriodicFlag(flag); }
    virtual void EvaluateSecondOrder(MCADUV& p, MCADUV& d1, MCADUV& d2, double t) const = 0;
    virtual void EvaluateFirstOrder(MCADUV& p, MCADUV& d1, double t) const = 0;
    virtual void EvaluatePoint(MCADUV& p, double t) const = 0;
    virtual void SetLimits(double min, double max, bool closed, bool periodic, double period)
    {
        m_range.SetAll(min, max, closed, periodic, period);
    }

    static constexpr int32_t kRefineCapFactor = 10000;
    const MCADDomainLimits2D& GetRange() const { return m_range; }

protected:
    MCAD2DVCurve();

    // A periodic parameter is shifted into the base period, another one clamped to the
    // nearest end; an empty range leaves t as it is.
    double BringIntoRange(double t) const;
    void ConvertByKind(MCADUV& p, int32_t kind, bool toKind) const;

    MCADDomainLimits2D m_range;
};

class MCAD2DVLine : public MCAD2DVCurve {
public:
    static AClass& Class();
    MCAD2DVLine();

    void EvaluatePoint(MCADUV& p, double t) const override { p = m_origin + m_direction * t; }
    void EvaluateFirstOrder(MCADUV& p, MCADUV& d1, double t) const override;
    void EvaluateSecondOrder(MCADUV& p, MCADUV& d1, MCADUV& d2, double t) const override;
    void ParametersForRange(MCADParameterList_1d& params, double a, double b) const override;
    void RefineParameters(MCADParameterList_1d& params, double a, double b, double tol) const override;
    // The distance from the origin over the direction's length (unsigned).
    bool FindParameter(double& t, const MCADUV& point, double tol) const override;
    bool RefineParameter(double& t, const MCADUV& point, double tol) const override
    {
        return FindParameter(t, point, tol);
    }
    // From the infinite line (from the origin for a degenerate direction).
    double ComputeDistance(const MCADUV& point, double tol) const override;

    const MCADUV& GetOrigin() const { return m_origin; }
    const MCADUV& GetDirection() const { return m_direction; }
    void SetOrigin(const MCADUV& p) { m_origin = p; }
    void SetDirection(const MCADUV& d) { m_direction = d; }

private:
    MCADUV m_origin{0.0, 0.0};
    MCADUV m_direction{1.0, 0.0};
};

// Makes the line run from a to b over [0, 1] and returns it. It adds no reference: the
// caller's handle holds the line's only one.
MCAD2DVLine* SetLineThroughPoints(const MCADUV& a, const MCADUV& b, MCAD2DVLine& line);

// Vertex i sits at parameter i.
class MCAD2DVPolyLine : public MCAD2DVCurve {
public:
    static AClass& Class();
    MCAD2DVPolyLine();

    void ComputeClosestPoint(MCADUV&, const MCADUV&, double) const override {}
    double ComputeDistance(const MCADUV&, double) const override { return 0.0; }
    bool FindParameter(double&, const MCADUV&, double) const override { return false; }
    bool RefineParameter(double&, const MCADUV&, double) const override { return false; }
    void EvaluateFirstOrder(MCADUV&, MCADUV&, double) const override {}
    void EvaluateSecondOrder(MCADUV&, MCADUV&, MCADUV&, double) const override {}
    void DefaultParameters(MCADParameterList_1d& params) const override { VertexParameters(params); }
    void RangePoints(MCADParameterList_1d& params, MCADPoint2dDoubleList& points, double a, double b) const override
    {
        RangeParametersAndPoints(params, points, a, b);
    }
    // a, the vertices strictly between, b: what a fin's sampling refines from. Without them
    // a polyline would be sampled into no points at all.
    void ParametersForRange(MCADParameterList_1d& params, double a, double b) const override;
    void GetStartPoint(MCADUV& out) const override;
    void GetEndPoint(MCADUV& out) const override;
    // Linear between the neighbouring vertices; t is brought into the range first.
    void EvaluatePoint(MCADUV& p, double t) const override;

    virtual void VertexParametersAndPoints(MCADParameterList_1d& params, MCADPoint2dDoubleList& points) const;
    virtual void AppendVertices(MCADPoint2dDoubleList& points) const;
    virtual size_t VertexParameters(MCADParameterList_1d& params) const;
    // Parameters and points from a to b: the vertices inside, a's point in front.
    virtual void RangeParametersAndPoints(MCADParameterList_1d& params, MCADPoint2dDoubleList& points, double a,
                                          double b) const;
    virtual size_t GetVertexCount() const { return m_points.size(); }
    virtual size_t AddVertex(const MCADUV& point);
    // False for an index past the end.
    virtual bool RemoveVertex(size_t index);
    virtual bool SetVertex(size_t index, const MCADUV& point);
    virtual const MCADUV& GetVertex(size_t index) const { return m_points.at(index); }
    virtual double GetPlaceholderValue() const { return -1.0; }
    // [0, n - 1]; [0, -1] (empty) without vertices.
    virtual void UpdateRange();

private:
    MCADPoint2dDoubleVector m_points;
};

// x -> slope x + offset.
class MCAD2DLineEquation {
public:
    // Maps from onto to; a zero-width from-range gives slope 0 and the offset to's lower end.
    virtual void SetFromRanges(const MCADDomainLimits& from, const MCADDomainLimits& to);
    virtual ~MCAD2DLineEquation() = default;
    virtual double Map(double x) const { return m_slope * x + m_offset; }
    // A flat map (slope 0) has no inverse: 0.
    virtual double Unmap(double y) const { return m_slope != 0.0 ? (y - m_offset) / m_slope : 0.0; }

    double GetSlope() const { return m_slope; }
    double GetOffset() const { return m_offset; }

private:
    double m_offset = 0.0;
    double m_slope = 1.0;
};

class MCADEdgeSimple {
public:
    MCADEdgeSimple() = default;
    MCADEdgeSimple(const MCADUV& start, const MCADUV& end) : m_start(start), m_end(end) {}
    virtual ~MCADEdgeSimple() = default;

    MCADUV m_start;
    MCADUV m_end;
};

// Classifies the two edge directions at a loop point.
class MCADSpikeDetector {
public:
    enum : int32_t { kRegular = 0, kDegenerate = 1, kSpike = 2, kNarrow = 3 };

    MCADSpikeDetector(const MCADTriangulationParameters& parameters, const MCADUVSurface& surface);
    MCADSpikeDetector(double angleTolerance, double minOffset, double aspect);

    // kDegenerate for a vector of no length, kSpike when the directions turn back within
    // the angle tolerance, kNarrow for a sharp (beyond 91 degrees) joint whose legs lie
    // within the minimum offset of each other's line, else kRegular.
    int32_t Classify(const MCADUV& a, const MCADUV& b) const;

    double GetAspect() const { return m_aspect; }

private:
    double m_cosSpike;
    double m_cosRightAngle;
    double m_minOffset;
    double m_aspect;
};
