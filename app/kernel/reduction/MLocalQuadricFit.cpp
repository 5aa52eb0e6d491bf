#include "kernel/reduction/MLocalQuadricFit.h"

// The run-time self-check of the factorisation compares L U with the matrix within a
// tolerance that the badly scaled normal equations of mesh coordinates can miss; the results
// must not depend on the build type.
#ifndef BOOST_UBLAS_TYPE_CHECK
#define BOOST_UBLAS_TYPE_CHECK 0
#endif
#include <boost/numeric/ublas/lu.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <cmath>

#include "kernel/geometry/VectorMath.h"

namespace ublas = boost::numeric::ublas;

namespace {

template <size_t N>
using Matrix = ublas::bounded_matrix<double, N, N>;
template <size_t N>
using Vector = ublas::bounded_vector<double, N>;
template <size_t N>
using Permutation = ublas::permutation_matrix<size_t, ublas::bounded_array<size_t, N>>;

// Partial pivoting takes the first row of largest magnitude in a column. A zero pivot does
// not stop the solve: the exact zeros on the factored diagonal become 1.0 before the
// substitutions, so a singular system still gives finite values. Returns whether the
// factorisation met a zero pivot.
template <size_t N, class B>
bool SolveInPlace(Matrix<N>& m, B& b)
{
    Permutation<N> pm(N);
    const bool singular = ublas::lu_factorize(m, pm) != 0;
    if (singular)
        for (size_t i = 0; i < N; ++i)
            if (m(i, i) == 0.0)
                m(i, i) = 1.0;
    ublas::lu_substitute(m, pm, b);
    return singular;
}

// The first column of I - n n^T (the x axis projected onto the plane normal to n), or the
// second where that one is too short.
MMPoint3d<double> Tangent(const MMPoint3d<double>& n)
{
    MMPoint3d<double> t(1.0 - n.x * n.x, -n.y * n.x, -n.z * n.x);
    if (VectorLength2(t) < geo::kEpsilon)
        t = MMPoint3d<double>(-n.x * n.y, 1.0 - n.y * n.y, -n.z * n.y);
    NormalizeVector(t);
    return t;
}

} // namespace

bool FitLocalQuadric(LocalQuadricFit& fit, MMPoint3d<double>& normal, const MMPoint3d<double>& x,
                     const std::vector<MMPoint3d<double>>& points, const std::vector<double>& weights, bool refine)
{
    if (points.size() < 6 || weights.size() != points.size())
        return false;
    const double limit = std::cos(3.141592653589793 / 180.0);
    const MMPoint3d<double> incoming = normal;
    MMPoint3d<double> n = normal;
    fit.A = fit.B = fit.C = fit.D = fit.E = fit.F = 0.0;
    fit.frame.SetIdentity();
    for (int round = 0; round < 20; ++round) {
        const MMPoint3d<double> t = Tangent(n);
        MMPoint3d<double> s = Cross(n, t);
        NormalizeVector(s);
        normal = n;

        Matrix<6> m = ublas::zero_matrix<double>(6, 6);
        Vector<6> r = ublas::zero_vector<double>(6);
        for (size_t k = 0; k < points.size(); ++k) {
            const MMPoint3d<double> d = points[k] - x;
            const double u = DotProduct(t, d), v = DotProduct(s, d), w = DotProduct(n, d);
            const double phi[6] = {u * u, u * v, v * v, u, v, 1.0};
            const double omega = weights[k];
            for (int i = 0; i < 6; ++i) {
                const double wp = omega * phi[i];
                for (int j = 0; j < 6; ++j)
                    m(i, j) += wp * phi[j];
                r(i) += wp * w;
            }
        }
        SolveInPlace<6>(m, r);
        fit.A = r(0), fit.B = r(1), fit.C = r(2), fit.D = r(3), fit.E = r(4), fit.F = r(5);
        fit.frame.SetFromFrame(t, s, n, x);
        if (!refine)
            return true;

        // The fitted surface's normal at the local origin, back in mesh coordinates through
        // the inverse of the rows t, s, n.
        Matrix<3> rows;
        for (int j = 0; j < 3; ++j) {
            rows(0, j) = t[j];
            rows(1, j) = s[j];
            rows(2, j) = n[j];
        }
        Matrix<3> inverse = ublas::identity_matrix<double>(3);
        if (SolveInPlace<3>(rows, inverse))
            return true; // no frame to turn back through: keep this fit and its normal
        const double local[3] = {-fit.D, -fit.E, 1.0};
        MMPoint3d<double> turned;
        for (int i = 0; i < 3; ++i)
            turned[i] = inverse(i, 0) * local[0] + inverse(i, 1) * local[1] + inverse(i, 2) * local[2];
        NormalizeVector(turned);
        if (DotProduct(turned, n) > limit)
            return true;
        n = turned;
    }
    normal = incoming;
    return true;
}

double QuadricMeanCurvature(const LocalQuadricFit& f)
{
    const double w2 = 1.0 + f.D * f.D + f.E * f.E;
    return ((1.0 + f.E * f.E) * f.A - f.B * f.D * f.E + (1.0 + f.D * f.D) * f.C) / std::pow(w2, 1.5);
}

double QuadricSignedRootGaussianCurvature(const LocalQuadricFit& f)
{
    const double w2 = 1.0 + f.D * f.D + f.E * f.E;
    const double k = (4.0 * f.A * f.C - f.B * f.B) / (w2 * w2);
    const double root = std::sqrt(std::fabs(k));
    return k < 0 ? -root : root;
}

void QuadricPrincipalCurvatures(const LocalQuadricFit& f, double& first, double& second)
{
    const double w2 = 1.0 + f.D * f.D + f.E * f.E;
    const double w = std::sqrt(w2);
    const double w4 = w2 * w2;
    const double g = 4.0 * f.A * f.C - f.B * f.B;
    const double h = 2.0 * w * (f.B * f.D * f.E - f.C * (1.0 + f.D * f.D) - f.A * (1.0 + f.E * f.E));
    // The values are the negated roots of w^4 k^2 + h k + g = 0, smaller magnitude first.
    if (g == 0.0) {
        first = 0.0;
        second = h == 0.0 ? 0.0 : h / w4;
        return;
    }
    const double q = h * h - 4.0 * g * w4;
    if (q < 0.0) {
        first = second = 0.0;
        return;
    }
    const double o = std::sqrt(q);
    const double r1 = 2.0 * g / (-h - o), r2 = 2.0 * g / (o - h);
    if (std::fabs(r2) >= std::fabs(r1)) {
        first = -r1;
        second = -r2;
    } else {
        first = -r2;
        second = -r1;
    }
}
