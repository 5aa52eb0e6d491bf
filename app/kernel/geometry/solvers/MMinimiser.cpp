/*
 * Minimises a target over an abstract parameter vector, by conjugate gradients or by plain
 * gradient descent with a shrinking step. The conjugate-gradient search alternates between a line
 * minimisation, which brackets a minimum and refines it with Brent's method, and a new direction
 * built from the last two gradients. Trial points and scratch vectors share m_work, so its
 * contents last only until the next line search or direction update. MMinimiserContext initialises
 * a parameter, runs its minimiser on it in place and can keep a copy of the result.
 */
#include "kernel/geometry/solvers/MMinimiser.h"

#include <cmath>
#include <stdexcept>

namespace {
// Below this the line search counts as not having moved (2^-26).
constexpr double kMoved = 1.4901161193847656e-8;
constexpr double kGolden = 0.38196601;
constexpr int kBrentIterations = 200;
} // namespace

MMinimiserConjugateGradient::~MMinimiserConjugateGradient() = default;

double MMinimiserConjugateGradient::Minimise(MTargetFunctionParameter& point, const MTargetFunctionParameter& start,
                                             double tolerance)
{
    // Cloned once and kept for later calls; the searches rewrite its values through vector
    // operations, while anything else the clone carries stays that of the first parameter.
    if (!m_work)
        m_work = start.Clone();
    // The work vectors go on every return.
    const std::unique_ptr<MTargetFunctionParameter> g = start.Clone(), h = start.Clone(), d = start.Clone();
    if (&point != &start)
        point.CopyFrom(start);
    m_gradient.Gradient(*g, point);
    m_gradient.AdjustGradient(*g, point);
    h->CopyFrom(*g);
    d->CopyFrom(*h);
    if (g->Norm() <= tolerance)
        return m_target->Value(point);

    int failed = 0;
    unsigned iterations = 0;
    for (;;) {
        if (failed >= m_target->MaxFailedLineSearches(*m_work))
            break;
        // Counts before the work is done: a limit of 5 allows 4 line minimisations.
        if (++iterations >= m_maxIterations)
            break;
        if (g->Norm() > kDivergence)
            return kDiverged;
        if (LineMinimise(point, *d, tolerance))
            failed = 0;
        else
            ++failed;
        if (point.Norm() > kDivergence)
            return kDiverged;
        m_gradient.Gradient(*g, point);
        m_gradient.AdjustGradient(*g, point);
        if (g->Norm() > kDivergence)
            return kDiverged;
        // Polak-Ribiere.
        const double beta = m_work->SetDifference(*g, *h).Dot(*g) / h->Dot(*h);
        // h still holds the previous gradient when beta is formed. With h = d = (2, 0) and g = (0,
        // 1), beta = 1 / 4 and the new d is (0.5, 1).
        d->SetSum(*g, m_work->SetScaled(*d, beta));
        // A direction that has cancelled out would give the line search nothing to follow, so it
        // restarts from the gradient.
        if (d->Norm() < tolerance) {
            d->CopyFrom(*g);
            m_gradient.AdjustGradient(*d, point);
        }
        h->CopyFrom(*g);
        if (!(g->Norm() > tolerance))
            break;
    }
    return m_target->Value(point);
}

// Returns false with point untouched when the bracket meets an undefined value, and also when the
// minimum found lies practically at lambda 0.
bool MMinimiserConjugateGradient::LineMinimise(MTargetFunctionParameter& point,
                                               const MTargetFunctionParameter& direction, double tolerance)
{
    if (!m_work)
        m_work = point.Clone();
    MTargetFunctionParameter& trial = *m_work;
    auto f = [&](double lambda) {
        trial.SetScaled(direction, lambda).SetSum(point, trial);
        m_target->Apply(trial);
        return m_target->Value(trial);
    };
    // An unbounded or undefined target would bracket for ever; give up on it instead.
    auto defined = [](double lambda, double value) { return std::isfinite(lambda) && !std::isnan(value); };

    // Bracket the minimum, probing negative steps first; the step grows after every fourth
    // move.
    double l1 = -0.2, l2 = -0.1, l3 = 0.0, step = 0.1;
    double f3 = f(l3), f2 = f(l2), f1 = f(l1);
    int moves = 0, growths = 0;
    for (;;) {
        if (!defined(l1, f1) || !defined(l2, f2) || !defined(l3, f3))
            return false;
        // Past the limit f2 stands in for the left value, so the move to the left can no longer be
        // chosen.
        const double left = growths > m_rightOnlyAfter ? f2 : f1;
        if (f2 <= left && f2 <= f3)
            break;
        if (f2 > left && f2 <= f3) {
            l3 = l2;
            f3 = f2;
            l2 = l1;
            f2 = f1;
            l1 -= step;
            f1 = f(l1);
        } else {
            l1 = l2;
            f1 = f2;
            l2 = l3;
            f2 = f3;
            l3 += step;
            f3 = f(l3);
        }
        if (++moves > 3) {
            step *= m_growthFactor;
            ++growths;
            moves = 0;
            // Both ends are spread again around the middle with the wider step, so their values
            // must be recomputed.
            l1 = l2 - step;
            l3 = l2 + step;
            f1 = f(l1);
            f3 = f(l3);
        }
    }

    // Brent's method on [l1, l3] around l2.
    double a = l1, b = l3;
    double x = l2, w = l2, v = l2;
    double fx = f2, fw = f2, fv = f2;
    double e = 0.0, delta = 0.0;
    for (int iteration = 0; iteration < kBrentIterations; ++iteration) {
        const double xm = 0.5 * (a + b);
        // The tiny constant keeps the tolerance above zero when x is 0.
        const double tol1 = tolerance * std::fabs(x) + 1e-20, tol2 = 2.0 * tol1;
        if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a))
            break;
        bool golden = true;
        if (std::fabs(e) > tol1) {
            // A parabola through x, w and v.
            const double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2.0 * (q - r);
            if (q > 0.0)
                p = -p;
            q = std::fabs(q);
            const double previous = e;
            e = delta;
            // The parabola is used only if its step is under half the one before last and stays
            // inside the bracket. q = 0 fails the first test, so the division below never sees it.
            if (!(std::fabs(p) >= std::fabs(0.5 * q * previous) || p <= q * (a - x) || p >= q * (b - x))) {
                golden = false;
                delta = p / q;
                const double u = x + delta;
                if (u - a < tol2 || b - u < tol2)
                    delta = std::copysign(tol1, xm - x);
            }
        }
        if (golden) {
            // Steps into the larger part of the bracket: for [0, 0.2] and x = 0.1, e = -0.1 and
            // the next trial is near 0.0618.
            e = x >= xm ? a - x : b - x;
            delta = kGolden * e;
        }
        // Moves by at least tol1, since closer trials would tell nothing new.
        const double u = std::fabs(delta) >= tol1 ? x + delta : x + std::copysign(tol1, delta);
        const double fu = f(u);
        if (fu <= fx) {
            if (u >= x)
                a = x;
            else
                b = x;
            // x is the best point so far, w the second best and v the one before; the next
            // parabola runs through them.
            v = w;
            fv = fw;
            w = x;
            fw = fx;
            x = u;
            fx = fu;
        } else {
            if (u < x)
                a = u;
            else
                b = u;
            if (fu <= fw || w == x) {
                v = w;
                fv = fw;
                w = u;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    // trial serves as scratch for the step; Apply then treats point as it did each trial.
    point.Add(trial.SetScaled(direction, x));
    m_target->Apply(point);
    return std::fabs(x) > kMoved;
}

// Starts at lambda -1, downhill, and halves it whenever the value rises; it never grows again.
// With tolerance 0.1 four rejections end the loop at -0.0625. Accepted trials leave lambda alone,
// so the iteration limit is then what ends it.
double MMinimiserGradient::Minimise(MTargetFunctionParameter& point, const MTargetFunctionParameter& start,
                                    double tolerance)
{
    const std::unique_ptr<MTargetFunctionParameter> g = start.Clone(), t = start.Clone(), s = start.Clone();
    if (&point != &start)
        point.CopyFrom(start);
    m_gradient.Gradient(*g, point);
    m_gradient.AdjustGradient(*g, point);
    double lambda = -1.0;
    double value = m_target->Value(point);
    unsigned iterations = 0;
    while (std::fabs(lambda) > tolerance) {
        if (++iterations >= m_maxIterations)
            break;
        t->SetSum(point, s->SetScaled(*g, lambda));
        m_target->Apply(*t);
        const double trial = m_target->Value(*t);
        if (trial - value > 0.0) {
            lambda *= 0.5;
            continue;
        }
        point.CopyFrom(*t);
        value = trial;
        m_gradient.Gradient(*g, point);
        m_gradient.AdjustGradient(*g, point);
    }
    return value;
}

MMinimiserContext::~MMinimiserContext() = default;

double MMinimiserContext::Run(MTargetFunctionParameter& parameter, double tolerance, bool remember)
{
    if (!m_minimiser)
        throw std::logic_error("MMinimiserContext: no minimiser");
    m_minimiser->GetTarget().Initialise(parameter);
    const double value = m_minimiser->Minimise(parameter, parameter, tolerance);
    // Holds whatever Minimise returned, a divergence marker included.
    m_lastMinimum = value;
    if (remember) {
        if (m_remembered)
            m_remembered->CopyFrom(parameter);
        else
            m_remembered = parameter.Clone();
    }
    return value;
}
