#pragma once
// Least-squares fits by numerical minimisation over a range of 3D points: the target is the
// mean squared residual of the points, the parameter a shape that knows its residual, the
// residual's gradient and how to keep itself valid along the search. The plane keeps its
// point at the points' centroid and moves only its unit normal: every step is projected
// onto the sphere's tangent plane and every trial normal is scaled back to unit length.
#include <cmath>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/solvers/MMinimiser.h"
#include "kernel/geometry/solvers/MTargetFunction.h"

using MFitPoint = MMPoint3d<double>;
using MFitPointList = std::vector<MFitPoint>;

// The points a fit runs over; the centroid is worked out once.
template <class It>
class MPointCollection {
public:
    MPointCollection(It first, It end) : m_first(first), m_end(end) {}
    It begin() const { return m_first; }
    It end() const { return m_end; }
    // (0, 0, 0) for no points.
    const MFitPoint& Centroid() const
    {
        if (!m_centroidKnown) {
            MFitPoint sum;
            size_t n = 0;
            for (It i = m_first; i != m_end; ++i, ++n)
                sum = sum + *i;
            m_centroid = n ? sum / double(n) : MFitPoint();
            m_centroidKnown = true;
        }
        return m_centroid;
    }

private:
    It m_first, m_end;
    mutable MFitPoint m_centroid;
    mutable bool m_centroidKnown = false;
};

// A fitted shape as the minimiser's parameter; the same type serves as gradient and step.
template <class It>
class MParameterGeometricFit : public MTargetFunctionParameter {
public:
    virtual double Residual(const MFitPoint& q) const = 0;
    // The residual's gradient at q, written into `result`.
    virtual void PointGradient(MParameterGeometricFit& result, const MFitPoint& q) const = 0;
    virtual void Scale(double factor) = 0;
    // False when the shape had no size to scale (it is left as it is).
    virtual bool Normalise() = 0;
    // Makes `step` a move that keeps the shape valid to first order.
    virtual void ProjectStep(MParameterGeometricFit& step) const = 0;
    virtual void InitialiseFromPoints(const MPointCollection<It>& points) = 0;
};

// A plane through p0 with normal n; the minimiser moves n only.
template <class It>
class MFittingLSPlane : public MParameterGeometricFit<It> {
public:
    MFitPoint p0;
    MFitPoint n{0, 0, 1};

    void Reset()
    {
        p0 = MFitPoint();
        n = MFitPoint(0, 0, 1);
    }
    double Norm() const override { return VectorLength(n) + VectorLength(p0); }
    void CopyFrom(const MTargetFunctionParameter& other) override
    {
        const MFittingLSPlane& o = Of(other);
        p0 = o.p0;
        n = o.n;
    }
    std::unique_ptr<MTargetFunctionParameter> Clone() const override
    {
        auto c = std::make_unique<MFittingLSPlane>();
        c->n = MFitPoint();
        return c;
    }
    MFittingLSPlane& Add(const MTargetFunctionParameter& other) override
    {
        n = n + Of(other).n;
        return *this;
    }
    MFittingLSPlane& SetDifference(const MTargetFunctionParameter& a, const MTargetFunctionParameter& b) override
    {
        n = Of(a).n - Of(b).n;
        return *this;
    }
    MFittingLSPlane& SetSum(const MTargetFunctionParameter& a, const MTargetFunctionParameter& b) override
    {
        p0 = Of(a).p0 + Of(b).p0;
        n = Of(a).n + Of(b).n;
        return *this;
    }
    MFittingLSPlane& SetScaled(const MTargetFunctionParameter& a, double s) override
    {
        p0 = Of(a).p0 * s;
        n = Of(a).n * s;
        return *this;
    }
    double Dot(const MTargetFunctionParameter& other) const override { return DotProduct(Of(other).n, n); }

    double Residual(const MFitPoint& q) const override
    {
        const double d = DotProduct(q - p0, n);
        return d * d;
    }
    void PointGradient(MParameterGeometricFit<It>& result, const MFitPoint& q) const override
    {
        const MFitPoint r = p0 - q;
        Of(result).n = r * (2.0 * DotProduct(r, n));
    }
    void Scale(double factor) override
    {
        p0 = p0 * factor;
        n = n * factor;
    }
    bool Normalise() override
    {
        const double l = VectorLength(n);
        if (!(l >= geo::kZeroLength))
            return false;
        n = n / l;
        return true;
    }
    void ProjectStep(MParameterGeometricFit<It>& step) const override
    {
        MFittingLSPlane& s = Of(step);
        s.n = s.n - n * DotProduct(s.n, n);
        const double l2 = DotProduct(s.n, s.n);
        if (l2 > 1)
            s.n = s.n / std::sqrt(l2);
        s.p0 = MFitPoint();
    }
    // p0 the centroid; n the unit normal of the triangle of the first point A, the point B
    // farthest from it and the point C farthest from the line A-B (zero when all points lie
    // on one line, when C stays A).
    void InitialiseFromPoints(const MPointCollection<It>& points) override
    {
        p0 = points.Centroid();
        n = MFitPoint();
        if (points.begin() == points.end())
            return;
        const MFitPoint a = *points.begin();
        MFitPoint b = a, c = a;
        double far = 0;
        for (const MFitPoint& q : points) {
            const double d = DotProduct(q - a, q - a);
            if (d > far) {
                far = d;
                b = q;
            }
        }
        double wide = 0;
        for (const MFitPoint& q : points) {
            const double w = VectorLength(Cross(b - a, q - a));
            if (w > wide) {
                wide = w;
                c = q;
            }
        }
        n = Cross(b - a, c - a);
        Normalise();
    }

private:
    static const MFittingLSPlane& Of(const MTargetFunctionParameter& p) { return dynamic_cast<const MFittingLSPlane&>(p); }
    static MFittingLSPlane& Of(MTargetFunctionParameter& p) { return dynamic_cast<MFittingLSPlane&>(p); }
};

// The mean squared residual of the points.
template <class It>
class MTargetGeometricFit : public MTargetFunctionWithGradient {
public:
    using Parameter = MParameterGeometricFit<It>;

    MTargetGeometricFit(It first, It end, size_t count) : m_points(first, end), m_count(count) {}

    int MaxFailedLineSearches(const MTargetFunctionParameter&) const override { return 3; }
    void Initialise(MTargetFunctionParameter& p) override { Of(p).InitialiseFromPoints(m_points); }
    double Value(const MTargetFunctionParameter& p) override
    {
        if (m_count == 0)
            return 0.0;
        const Parameter& shape = Of(p);
        double sum = 0;
        for (const MFitPoint& q : m_points)
            sum += shape.Residual(q);
        return sum / double(m_count);
    }
    void Gradient(MTargetFunctionParameter& g, const MTargetFunctionParameter& p) override
    {
        Parameter& out = Of(g);
        out.SetScaled(out, 0.0);
        if (m_count == 0)
            return;
        if (!m_scratch)
            m_scratch = p.Clone();
        Parameter& scratch = Of(*m_scratch);
        const Parameter& shape = Of(p);
        for (const MFitPoint& q : m_points) {
            shape.PointGradient(scratch, q);
            out.Add(scratch);
        }
        out.Scale(1.0 / double(m_count));
    }
    void AdjustGradient(MTargetFunctionParameter& g, const MTargetFunctionParameter& p) override
    {
        Of(p).ProjectStep(Of(g));
    }
    void Apply(MTargetFunctionParameter& p) override { Of(p).Normalise(); }

private:
    static const Parameter& Of(const MTargetFunctionParameter& p) { return dynamic_cast<const Parameter&>(p); }
    static Parameter& Of(MTargetFunctionParameter& p) { return dynamic_cast<Parameter&>(p); }

    MPointCollection<It> m_points;
    size_t m_count;
    std::unique_ptr<MTargetFunctionParameter> m_scratch;
};

// Runs one conjugate-gradient search per fit.
template <class It>
class MContextGeometricFit {
public:
    // Of each search (100 unless set).
    void SetMaxIterations(unsigned n) { m_maxIterations = n; }
    unsigned GetMaxIterations() const { return m_maxIterations; }

    // Starts the parameter from the points, moves it to the least mean squared residual
    // and returns that mean.
    double Fit(MParameterGeometricFit<It>& parameter, It first, It end, size_t count, double tolerance)
    {
        MTargetGeometricFit<It> target(first, end, count);
        target.Initialise(parameter);
        return Search(target, parameter, tolerance);
    }
    // The same from the parameter as it stands.
    double FitFrom(MParameterGeometricFit<It>& parameter, It first, It end, size_t count, double tolerance)
    {
        MTargetGeometricFit<It> target(first, end, count);
        return Search(target, parameter, tolerance);
    }

private:
    double Search(MTargetGeometricFit<It>& target, MParameterGeometricFit<It>& parameter, double tolerance)
    {
        MMinimiserConjugateGradient minimiser(target);
        minimiser.SetMaxIterations(m_maxIterations);
        return minimiser.Minimise(parameter, parameter, tolerance);
    }

    unsigned m_maxIterations = 100;
};

// Fits over a list of points.
class MGeometricFitter : public MContextGeometricFit<MFitPointList::const_iterator> {};
using MFittingLSPlaneOfList = MFittingLSPlane<MFitPointList::const_iterator>;

// The summed area of triangles (pointers to MStlTriangle), in squared mesh units.
template <class Range>
double TriangleListArea(const Range& triangles)
{
    double sum = 0;
    for (const auto* t : triangles)
        sum += t->CalculateArea();
    return sum;
}
