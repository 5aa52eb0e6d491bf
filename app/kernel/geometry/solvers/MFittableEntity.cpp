/*
 * Moves a primitive's own parameter vector m_x until its mean squared residual is smallest. Start
 * has to run first because it stores the list that GetResult counts points through; the fits then
 * iterate and end in GetResult. EntityTarget lets the kernel minimiser drive the primitive, while
 * the quasi-Newton and Newton fits share one Work, whose gradient, direction, inverse-Hessian
 * estimate and objective value Iterate updates in place. A gradient still above the tolerance at
 * their end sends them on to conjugate gradients from the parameters reached, not from new start
 * values.
 */
#include "kernel/geometry/solvers/MFittableEntity.h"

#include <algorithm>
#include <cmath>
#include "kernel/geometry/solvers/MMatrix.h"
#include "kernel/geometry/solvers/MMinimiser.h"
#include "kernel/geometry/solvers/MatrixSolvers.h"

namespace {

constexpr double kHuge = 1.7976931348623157e308;
// sqrt(kHuge / 3): from here on the sum of three squares overflows.
constexpr double kSquareLimit = 7.741001517595157e153;
constexpr int kMaxIterations = 1000;
constexpr int kNewtonIterations = 250;
// The bracket doubles its step, and from the eighth widening on moves only to the right:
// the guarded geometry makes far trials huge, so the minimum is found before that.
constexpr double kBracketGrowth = 2.0;
constexpr int kRightOnlyAfter = 7;

const MFittableEntity& Of(const MTargetFunctionParameter& p) { return dynamic_cast<const MFittableEntity&>(p); }
MFittableEntity& Of(MTargetFunctionParameter& p) { return dynamic_cast<MFittableEntity&>(p); }

// The kernel's conjugate-gradient search over a primitive: the primitive is the parameter,
// its objective the target, every trial brought back to a unit direction.
class EntityTarget : public MTargetFunctionWithGradient {
public:
    int MaxFailedLineSearches(const MTargetFunctionParameter& p) const override
    {
        // The search stops after this many line minimisations in a row that barely move; one that
        // does move resets the count.
        return Of(p).GetDegreesOfFreedom();
    }
    void Initialise(MTargetFunctionParameter& p) override { Of(p).InitStart(); }
    double Value(const MTargetFunctionParameter& p) override { return Of(p).Evaluate(); }
    void Apply(MTargetFunctionParameter& p) override { Of(p).NormaliseDirection(); }
    void Gradient(MTargetFunctionParameter& g, const MTargetFunctionParameter& p) override { Of(p).Gradient(Of(g)); }
    void AdjustGradient(MTargetFunctionParameter& g, const MTargetFunctionParameter& p) override
    {
        Of(p).ConstrainDirection(Of(g));
    }
};

} // namespace

double GuardedLength(const CPoint3& v)
{
    // Negated as a whole so that a NaN component also fails the test and gives kHuge.
    if (!(std::fabs(v.x) < kSquareLimit && std::fabs(v.y) < kSquareLimit && std::fabs(v.z) < kSquareLimit))
        return kHuge;
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

CPoint3 GuardedCross(const CPoint3& a, const CPoint3& b)
{
    // Below the limit each product stays under kHuge / 3, so the difference of two cannot
    // overflow.
    if (!(GuardedLength(a) < kSquareLimit && GuardedLength(b) < kSquareLimit))
        return CPoint3(kHuge, kHuge, kHuge);
    return CPoint3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

CPoint3 CPointList::SumPoints() const
{
    CPoint3 sum;
    for (const CPoint3& p : *this)
        sum = sum + p;
    return sum;
}

double CPointList::MeanDistance(const CPoint3& q) const
{
    if (empty())
        return -1.0;
    double sum = 0;
    for (const CPoint3& p : *this)
        sum += GuardedLength(p - q);
    return sum / double(size());
}

// One scan from the first point replaces a search over pairs: by the triangle inequality no two
// points lie further apart than the result. For x = 0, 3 and -4 the farthest is 4 and the result
// 8, while the true spread is 7.
double CPointList::TwiceMaxDistance() const
{
    if (empty())
        return -2.0;
    double far = 0;
    for (size_t k = 1; k < size(); ++k)
        far = std::max(far, GuardedLength((*this)[0] - (*this)[k]));
    return 2.0 * far;
}

// ---- vector operations ----

void MFittableEntity::CopyFrom(const MTargetFunctionParameter& other)
{
    const MFittableEntity& o = Of(other);
    m_x = o.m_x;
    m_size = o.m_size;
    m_points = o.m_points;
}

MFittableEntity& MFittableEntity::Add(const MTargetFunctionParameter& other)
{
    const MFittableEntity& o = Of(other);
    for (size_t i = 0; i < m_size; ++i)
        m_x[i] += o.m_x[i];
    return *this;
}

MFittableEntity& MFittableEntity::SetDifference(const MTargetFunctionParameter& a, const MTargetFunctionParameter& b)
{
    const MFittableEntity &pa = Of(a), &pb = Of(b);
    for (size_t i = 0; i < m_size; ++i)
        m_x[i] = pa.m_x[i] - pb.m_x[i];
    return *this;
}

MFittableEntity& MFittableEntity::SetSum(const MTargetFunctionParameter& a, const MTargetFunctionParameter& b)
{
    const MFittableEntity &pa = Of(a), &pb = Of(b);
    for (size_t i = 0; i < m_size; ++i)
        m_x[i] = pa.m_x[i] + pb.m_x[i];
    return *this;
}

// Works element by element, so a may be this object; LineSearch and Iterate scale p in place that
// way.
MFittableEntity& MFittableEntity::SetScaled(const MTargetFunctionParameter& a, double s)
{
    const MFittableEntity& pa = Of(a);
    for (size_t i = 0; i < m_size; ++i)
        m_x[i] = pa.m_x[i] * s;
    return *this;
}

double MFittableEntity::Dot(const MTargetFunctionParameter& other) const
{
    const MFittableEntity& o = Of(other);
    double sum = 0;
    for (size_t i = 0; i < m_size; ++i)
        sum += m_x[i] * o.m_x[i];
    return sum;
}

void MFittableEntity::SetStep(const MFittableEntity& a, const MFittableEntity& d, double lambda)
{
    for (size_t i = 0; i < m_size; ++i)
        m_x[i] = a.m_x[i] + lambda * d.m_x[i];
    NormaliseDirection();
}

// The floor of 1 makes the measure absolute for small parameters: a step of 4 on 200 counts as
// 0.02, a step of 0.1 on 0.5 as 0.1.
double MFittableEntity::RelativeStep(const MFittableEntity& d) const
{
    double most = 0;
    for (size_t i = 0; i < m_size; ++i)
        most = std::max(most, std::fabs(d.m_x[i]) / std::max(std::fabs(m_x[i]), 1.0));
    return most;
}

std::unique_ptr<MFittableEntity> MFittableEntity::NewVector() const
{
    std::unique_ptr<MTargetFunctionParameter> p = Clone();
    return std::unique_ptr<MFittableEntity>(&Of(*p.release()));
}

void MFittableEntity::Gradient(MFittableEntity& out) const
{
    RawGradient(out);
    // Keeps components that cannot change the primitive out of the norms that the fits compare
    // with the tolerance.
    ConstrainDirection(out);
}

// ---- fitting ----

double MFittableEntity::GetResult() const
{
    const size_t n = PointCount();
    const int32_t m = GetDegreesOfFreedom();
    if (n < size_t(std::max(m, 1)))
        return kFailed;
    const double f = Evaluate();
    // The correction would divide by zero here, so the plain root is returned. Otherwise f = 0.02
    // with 10 points and 5 degrees of freedom gives sqrt(0.02 * 10 / 5) = 0.2.
    if (n == size_t(m))
        return std::sqrt(f);
    return std::sqrt(f * double(n) / double(n - size_t(m)));
}

double MFittableEntity::ConjugateGradients(double tolerance)
{
    EntityTarget target;
    MMinimiserConjugateGradient minimiser(target);
    // The search counts the line minimisations before it makes one.
    minimiser.SetMaxIterations(kMaxIterations + 1);
    minimiser.SetBracketGrowth(kBracketGrowth, kRightOnlyAfter);
    if (minimiser.Minimise(*this, *this, tolerance) == MMinimiserConjugateGradient::kDiverged)
        return kFailed;
    return GetResult();
}

void MFittableEntity::LineMinimise(const MFittableEntity& d, double tolerance)
{
    EntityTarget target;
    MMinimiserConjugateGradient minimiser(target);
    minimiser.SetBracketGrowth(kBracketGrowth, kRightOnlyAfter);
    minimiser.LineMinimise(*this, d, tolerance);
}

bool MFittableEntity::Start(const CPointList& points, bool keepStart)
{
    m_points = &points;
    if (points.empty())
        return false;
    if (!keepStart)
        InitStart();
    // Tested with keepStart too, so parameters supplied by the caller must also pass.
    return IsValid();
}

double MFittableEntity::Fit(const CPointList& points, double tolerance, bool keepStart)
{
    if (!Start(points, keepStart))
        return kFailed;
    return ConjugateGradients(tolerance);
}

// ---- quasi-Newton ----

void MFitMatrix::SetIdentity()
{
    a.fill(0.0);
    for (size_t i = 0; i < k; ++i)
        (*this)(i, i) = 1.0;
}

double MFitMatrix::Norm() const
{
    double sum = 0;
    for (size_t i = 0; i < k * k; ++i)
        sum += a[i] * a[i];
    return std::sqrt(sum);
}

// out must not be v, because out[r] is written while later rows still read all of v.
void MQuasiNewtonEntity::Multiply(MFittableEntity& out, const MFitMatrix& m, const MFittableEntity& v)
{
    for (size_t r = 0; r < m.k; ++r) {
        double sum = 0;
        for (size_t c = 0; c < m.k; ++c)
            sum += m(r, c) * v[c];
        out[r] = sum;
    }
}

// Corrects h so that it maps the gradient change dg to the step dx that caused it. In one
// dimension with h = 1, dx = 2 and dg = 4: fac = 8, H dg = 4, fae = 16, ur = 2/8 - 4/16 = 0, and h
// becomes 1 + 4/8 - 16/16 = 0.5, which is dx / dg. H dg is formed before the loop, so h can be
// overwritten in place.
void MQuasiNewtonEntity::UpdateInverseHessian(MFitMatrix& h, const MFittableEntity& dx, const MFittableEntity& dg)
{
    std::unique_ptr<MFittableEntity> hdg = dx.NewVector();
    Multiply(*hdg, h, dg);
    const double fac = dg.Dot(dx);
    const double fae = dg.Dot(*hdg);
    // A vanishing dg . H dg would divide by zero: keep the estimate as it is.
    if (!(fac * fac > 1e-15 * std::max(dg.Dot(dg) * dx.Dot(dx), 1.0)) || fae == 0.0)
        return;
    const size_t k = h.k;
    for (size_t r = 0; r < k; ++r)
        for (size_t c = 0; c < k; ++c) {
            const double ur = dx[r] / fac - (*hdg)[r] / fae;
            const double uc = dx[c] / fac - (*hdg)[c] / fae;
            h(r, c) += dx[r] * dx[c] / fac - (*hdg)[r] * (*hdg)[c] / fae + fae * ur * uc;
        }
}

// The degrees of freedom act as a floor for parameters near zero: a norm of 0.5 with 5 degrees
// gives 500. Work reads the limit once, so it stays that of the start values.
double MQuasiNewtonEntity::StepLimit() const
{
    return 100.0 * std::max(Norm(), double(GetDegreesOfFreedom()));
}

// Trials are evaluated on a copy, so this object moves only when one is accepted. p is shortened
// in place, and a line minimisation that follows runs along the shortened vector.
double MQuasiNewtonEntity::LineSearch(double fx, const MFittableEntity& g, MFittableEntity& p, double stepMax,
                                      bool& failed)
{
    failed = false;
    const double length = p.Norm();
    if (length > stepMax)
        p.SetScaled(p, stepMax / length);
    const double slope = p.Dot(g);
    // At this lambda no parameter changes by more than 1e-7 in relative terms. A zero p makes it
    // infinite, which the test below turns into a failure.
    const double lambdaMin = 1e-7 / RelativeStep(p);
    double lambda = 1.0;
    std::unique_ptr<MFittableEntity> trial = NewVector();
    trial->SetStep(*this, p, lambda);
    double f = trial->Evaluate();
    if (!(lambdaMin <= 1.0)) {
        failed = true;
        return fx;
    }
    double lambda2 = 0, f2 = 0, t = 0;
    for (;;) {
        if (f <= fx + 0.0001 * lambda * slope) {
            SetStep(*this, p, lambda);
            return f;
        }
        if (lambda == 1.0) {
            // The minimum of the parabola through fx, its slope and f: fx = 1, slope = -2 and f =
            // 1 give t = 2 / (2 * 2) = 0.5.
            t = -slope / (2.0 * (f - fx - slope));
        } else {
            // From the second reduction on, a cubic is fitted to fx, the slope and the last two
            // trials; a and b are its third-order and second-order coefficients.
            const double rhs1 = f - fx - lambda * slope;
            const double rhs2 = f2 - fx - lambda2 * slope;
            const double a = (rhs1 / (lambda * lambda) - rhs2 / (lambda2 * lambda2)) / (lambda - lambda2);
            const double b = (-lambda2 * rhs1 / (lambda * lambda) + lambda * rhs2 / (lambda2 * lambda2)) /
                             (lambda - lambda2);
            if (a == 0.0) {
                t = -slope / (2.0 * b);
            } else {
                const double disc = b * b - 3.0 * a * slope;
                // Without a real root t keeps its previous value and the search goes on, but the
                // flag stays set even when a later trial is accepted.
                if (disc < 0.0)
                    failed = true;
                else
                    t = (std::sqrt(disc) - b) / (3.0 * a);
                t = std::min(t, 0.5 * lambda);
            }
        }
        lambda2 = lambda;
        f2 = f;
        // With the cap above, a cubic step lands between a tenth and half of the current lambda.
        lambda = std::max(t, 0.1 * lambda);
        trial->SetStep(*this, p, lambda);
        f = trial->Evaluate();
        // Also ends a search whose multiplier is no number.
        if (!(lambda >= lambdaMin)) {
            failed = true;
            return fx;
        }
    }
}

MQuasiNewtonEntity::Work::Work(const MQuasiNewtonEntity& x)
    : g(x.NewVector()), gOld(x.NewVector()), p(x.NewVector()), old(x.NewVector()), dx(x.NewVector()),
      dg(x.NewVector()), f(x.Evaluate()), stepMax(x.StepLimit())
{
    x.Gradient(*g);
    h.k = x.Size();
    // k must be set before this call. With the identity as estimate the first direction is
    // steepest descent, p = -g.
    h.SetIdentity();
    p->SetScaled(*g, -1.0);
}

bool MQuasiNewtonEntity::Iterate(Work& w, double tolerance, bool& fellBack)
{
    w.old->CopyFrom(*this);
    bool failed = false;
    w.f = LineSearch(w.f, *w.g, *w.p, w.stepMax, failed);
    w.dx->SetDifference(*this, *w.old);
    fellBack = failed || w.dx->Norm() <= tolerance;
    if (fellBack) {
        LineMinimise(*w.p, tolerance);
        w.f = Evaluate();
        w.h.SetIdentity();
        Gradient(*w.g);
        w.p->SetScaled(*w.g, -1.0);
        // Measured again from the point before the line search, so callers judge the whole move,
        // line minimisation included.
        w.dx->SetDifference(*this, *w.old);
        return true;
    }
    w.gOld->CopyFrom(*w.g);
    Gradient(*w.g);
    if (w.g->Norm() <= tolerance)
        return false;
    w.dg->SetDifference(*w.g, *w.gOld);
    UpdateInverseHessian(w.h, *w.dx, *w.dg);
    Multiply(*w.p, w.h, *w.g);
    w.p->SetScaled(*w.p, -1.0);
    // The product with h can bring back components that the gradient had already been rid of.
    ConstrainDirection(*w.p);
    return true;
}

double MQuasiNewtonEntity::Fit(const CPointList& points, double tolerance, bool keepStart)
{
    if (!Start(points, keepStart))
        return kFailed;
    Work w(*this);
    if (w.g->Norm() > tolerance) {
        for (int i = 1; i <= kMaxIterations; ++i) {
            bool fellBack = false;
            if (!Iterate(w, tolerance, fellBack))
                break;
            const double gn = w.g->Norm(), dn = w.dx->Norm();
            if (gn <= tolerance)
                break;
            // Goes on while the step is large in itself or against the gradient: with tolerance
            // 1e-6, gn = 5e-6 and dn = 8e-7 continue, as the ratio is 0.16.
            if (!(dn > tolerance || dn / gn > 0.1))
                break;
        }
        if (w.g->Norm() > tolerance)
            return MFittableEntity::Fit(points, tolerance, true);
    }
    return GetResult();
}

// ---- Newton ----

void MNewtonEntity::NewtonStep(MFittableEntity& out, const MFittableEntity& g, const MFitMatrix& h)
{
    const unsigned k = unsigned(h.k);
    MGeneralMatrix a(k, k);
    for (unsigned r = 0; r < k; ++r)
        for (unsigned c = 0; c < k; ++c)
            a.Element(r, c) = h(r, c);
    std::vector<double> b(k);
    for (unsigned i = 0; i < k; ++i)
        b[i] = -g[i];
    // A singular matrix leaves what the solve left; the line search and its fallback decide.
    MLUMatrix lu;
    LUDecompose(a, lu);
    // b goes in as -g and comes out as the step, so no inverse is formed.
    SolveFactorised(b, lu);
    for (unsigned i = 0; i < k; ++i)
        out[i] = b[i];
}

double MNewtonEntity::Fit(const CPointList& points, double tolerance, bool keepStart)
{
    if (!Start(points, keepStart))
        return kFailed;
    Work w(*this);
    std::unique_ptr<MFittableEntity> s = NewVector();
    MFittableEntity& g = *w.g;
    double gn = g.Norm();
    // The quasi-Newton phase ends when a fallback line minimisation barely moves.
    bool quasiNewton = true;
    for (int i = 1; i <= kNewtonIterations && gn > tolerance && quasiNewton; ++i) {
        bool fellBack = false;
        const bool more = Iterate(w, tolerance, fellBack);
        if (fellBack) {
            // Other fallbacks continue the phase from the reset estimate.
            if (w.dx->Norm() <= tolerance)
                quasiNewton = false;
            continue;
        }
        gn = g.Norm();
        if (!more)
            break;
    }
    // If the flag is still true, the first phase converged or used up its iterations, and the
    // Newton steps are skipped.
    if (!quasiNewton) {
        // Passes that fell back leave gn stale, so it is taken again from the g that Iterate
        // renewed.
        gn = g.Norm();
        MFitMatrix m;
        m.k = m_size;
        for (int i = 1; i <= kNewtonIterations && gn > tolerance; ++i) {
            if (gn > kDivergence)
                return kFailed;
            GradientAndHessian(g, m);
            // Taken before the step, so a pass that finds gn within the tolerance still makes one
            // last step before the loop ends.
            gn = g.Norm();
            if (gn > kDivergence || m.Norm() > kDivergence)
                return kFailed;
            NewtonStep(*s, g, m);
            bool failed = false;
            w.f = LineSearch(w.f, g, *s, w.stepMax, failed);
            if (failed) {
                LineMinimise(*s, tolerance);
                // The next sufficient-decrease test compares against w.f, so it has to match the
                // point just reached.
                w.f = Evaluate();
            }
        }
    }
    if (gn > tolerance)
        return MFittableEntity::Fit(points, tolerance, true);
    return GetResult();
}
