#pragma once
// Least-squares fitting of a primitive (plane, cylinder, sphere) to a list of 3D points.
// The primitive is at once the fitted object and a vector in its own parameter space, so
// the minimisers work through its vector and objective operations only. Three minimisers
// are layered, each falling back on the simpler one when it does not converge: conjugate
// gradients (the kernel's own), quasi-Newton (BFGS with backtracking line search) and
// Newton (exact second derivatives, LU solve). Everything runs on the calling thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/solvers/MTargetFunction.h"

using CPoint3 = MMPoint3d<double>;

// The length, or the largest finite double once a component is too large for its square
// to be summed.
double GuardedLength(const CPoint3& v);
// The cross product, or three largest finite doubles when either factor is that large.
CPoint3 GuardedCross(const CPoint3& a, const CPoint3& b);

// The points a fit runs over, in millimetres.
class CPointList : public std::vector<CPoint3> {
public:
    using std::vector<CPoint3>::vector;

    // The sum (not the mean); (0, 0, 0) when empty.
    CPoint3 SumPoints() const;
    // The mean distance from q; -1 when empty.
    double MeanDistance(const CPoint3& q) const;
    // Twice the largest distance of a point from the first; -2 when empty.
    double TwiceMaxDistance() const;
    void DeletePoints() { clear(); }
};

class MFittableEntity : public MTargetFunctionParameter {
public:
    // What a fit returns when the primitive is invalid or the minimisation diverged.
    static constexpr double kFailed = 1.7976931348623157e308;
    // A gradient, parameter, Polak-Ribiere factor or matrix norm above this is divergence.
    static constexpr double kDivergence = 1.0650232339226671e19;
    static constexpr size_t kMaxParameters = 7;

    ~MFittableEntity() override = default;

    // Stores the list (which must outlive the fit), computes start values unless
    // keepStart, minimises and returns the deviation (GetResult) or kFailed.
    virtual double Fit(const CPointList& points, double tolerance, bool keepStart);
    // The root mean squared residual, corrected by the degrees of freedom; kFailed with
    // fewer points than degrees of freedom (the deviation is undefined then).
    double GetResult() const;

    // The mean squared residual at the current parameters.
    virtual double Evaluate() const = 0;
    // Writes the gradient, already constrained, into out (an object of the same class).
    void Gradient(MFittableEntity& out) const;
    // Removes from a direction the components that cannot change the primitive.
    virtual void ConstrainDirection(MFittableEntity& v) const = 0;
    // Brings the direction vector (plane normal, cylinder axis) back to unit length.
    virtual void NormaliseDirection() {}
    virtual void InitStart() = 0;
    virtual bool IsValid() const { return true; }
    virtual int32_t GetDegreesOfFreedom() const = 0;

    size_t Size() const { return m_size; }
    double& operator[](size_t i) { return m_x[i]; }
    double operator[](size_t i) const { return m_x[i]; }
    const CPointList* GetPoints() const { return m_points; }

    // this = a + lambda d, then the direction vector back to unit length.
    void SetStep(const MFittableEntity& a, const MFittableEntity& d, double lambda);
    // The largest |d_i| / max(|x_i|, 1) over the parameters.
    double RelativeStep(const MFittableEntity& d) const;
    // A new object of the same class sharing the point list (values copied).
    std::unique_ptr<MFittableEntity> NewVector() const;

    void CopyFrom(const MTargetFunctionParameter& other) override;
    MFittableEntity& Add(const MTargetFunctionParameter& other) override;
    MFittableEntity& SetDifference(const MTargetFunctionParameter& a, const MTargetFunctionParameter& b) override;
    MFittableEntity& SetSum(const MTargetFunctionParameter& a, const MTargetFunctionParameter& b) override;
    MFittableEntity& SetScaled(const MTargetFunctionParameter& a, double s) override;
    double Dot(const MTargetFunctionParameter& other) const override;

protected:
    explicit MFittableEntity(size_t size) : m_size(size) { m_x.fill(0.0); }
    MFittableEntity(const MFittableEntity&) = default;
    MFittableEntity& operator=(const MFittableEntity&) = default;

    // Stores the list and, unless keepStart, computes the start values; false when the
    // list is empty or the primitive is invalid then.
    bool Start(const CPointList& points, bool keepStart);
    // The unconstrained gradient of Evaluate.
    virtual void RawGradient(MFittableEntity& out) const = 0;
    // Conjugate gradients from the current parameters over the stored list.
    double ConjugateGradients(double tolerance);
    // Bracketing and Brent's method along d from the current parameters.
    void LineMinimise(const MFittableEntity& d, double tolerance);

    CPoint3 Point3(size_t i) const { return CPoint3(m_x[i], m_x[i + 1], m_x[i + 2]); }
    void SetPoint3(size_t i, const CPoint3& p)
    {
        m_x[i] = p.x;
        m_x[i + 1] = p.y;
        m_x[i + 2] = p.z;
    }
    size_t PointCount() const { return m_points ? m_points->size() : 0; }

    std::array<double, kMaxParameters> m_x;
    size_t m_size;
    const CPointList* m_points = nullptr; // not owned
};

// A k x k matrix of the quasi-Newton and Newton fits, row-major.
struct MFitMatrix {
    size_t k = 0;
    std::array<double, MFittableEntity::kMaxParameters * MFittableEntity::kMaxParameters> a{};
    double& operator()(size_t r, size_t c) { return a[r * k + c]; }
    double operator()(size_t r, size_t c) const { return a[r * k + c]; }
    void SetIdentity();
    // The square root of the sum of squares of all elements.
    double Norm() const;
};

class MQuasiNewtonEntity : public MFittableEntity {
public:
    // Quasi-Newton; conjugate gradients carry on when it ends above the tolerance.
    double Fit(const CPointList& points, double tolerance, bool keepStart) override;

    // The BFGS update of the inverse-Hessian estimate H (skipped when dg . dx is too small).
    static void UpdateInverseHessian(MFitMatrix& h, const MFittableEntity& dx, const MFittableEntity& dg);

protected:
    using MFittableEntity::MFittableEntity;

    // The vectors and the inverse-Hessian estimate of one quasi-Newton run, made once.
    struct Work {
        explicit Work(const MQuasiNewtonEntity& x);
        std::unique_ptr<MFittableEntity> g, gOld, p, old, dx, dg;
        MFitMatrix h;
        double f;
        double stepMax;
    };
    // One iteration: a line search along p, then the BFGS update and the next direction;
    // when the search fails or barely moves, a line minimisation along p with the estimate
    // reset instead (`fellBack`). False when the updated gradient is within the tolerance.
    bool Iterate(Work& w, double tolerance, bool& fellBack);
    // Backtracking with sufficient decrease from this along p (scaled to stepMax when
    // longer); returns the new objective value. `failed` tells that no sufficient
    // decrease was found (this unchanged) or that a cubic step had no real root.
    double LineSearch(double f, const MFittableEntity& g, MFittableEntity& p, double stepMax, bool& failed);
    // out = M v.
    static void Multiply(MFittableEntity& out, const MFitMatrix& m, const MFittableEntity& v);
    double StepLimit() const;
};

class MNewtonEntity : public MQuasiNewtonEntity {
public:
    // A quasi-Newton phase, then Newton steps, then conjugate gradients when still above
    // the tolerance.
    double Fit(const CPointList& points, double tolerance, bool keepStart) override;

    // out = -H^-1 g.
    static void NewtonStep(MFittableEntity& out, const MFittableEntity& g, const MFitMatrix& h);
    // The gradient and the exact second derivatives at the current parameters.
    virtual void GradientAndHessian(MFittableEntity& g, MFitMatrix& h) const = 0;

protected:
    using MQuasiNewtonEntity::MQuasiNewtonEntity;
};
