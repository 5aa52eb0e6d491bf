/*
 * Solves small dense systems and finds eigenvalues and eigenvectors of symmetric 3x3 matrices. A
 * least-squares fit goes through FormNormalMatrix and FormNormalVector, then CholeskyDecompose,
 * SolveLower and SolveLowerTransposed, in that order. Square systems use LUDecompose followed by
 * SolveFactorised. The eigenvalues are the roots of the characteristic cubic, and their vectors
 * come from null vectors of the shifted matrix. Factorisations and solves work in place, so the
 * callers' inputs are overwritten.
 */
#include "kernel/geometry/solvers/MatrixSolvers.h"

#include "kernel/geometry/VectorMath.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kEps = 2.220446049250313e-16;
constexpr double kCoefficientZero = 1.1102230246251565e-15; // 5 eps
constexpr double kImaginaryZero = 8.881784197001252e-15; // 40 eps
constexpr double kEigenTol = 2.220446049250313e-15; // 10 eps

// The tolerance scale of a matrix: its largest entry by magnitude. (The signed
// largest entry would make the tolerance negative for a matrix whose entries
// are all negative, and every test against it would fail.)
double ToleranceScale(const MMatrix3x3& m)
{
    double s = 0.0;
    for (const auto& row : m.m)
        for (double v : row)
            s = std::max(s, std::fabs(v));
    return s;
}

// Every component below t in magnitude; an exactly zero vector always counts.
bool AllBelow(const MMPoint3d<double>& v, double t)
{
    // The comparison below is strict, so with t = 0, the tolerance of a zero matrix, even a zero
    // vector would fail it.
    if (v.x == 0.0 && v.y == 0.0 && v.z == 0.0)
        return true;
    return std::fabs(v.x) < t && std::fabs(v.y) < t && std::fabs(v.z) < t;
}

MMPoint3d<double> Row(const MMatrix3x3& m, int r)
{
    return {m.m[r][0], m.m[r][1], m.m[r][2]};
}

int LongestRow(const MMatrix3x3& b)
{
    // On equal lengths the lower row index wins.
    int best = 0;
    double bestLen = VectorLength2(Row(b, 0));
    for (int r = 1; r < 3; ++r) {
        const double len = VectorLength2(Row(b, r));
        if (len > bestLen) {
            best = r;
            bestLen = len;
        }
    }
    return best;
}

MMatrix3x3 Shifted(const MMatrix3x3& m, double lambda)
{
    MMatrix3x3 b(m);
    for (int i = 0; i < 3; ++i)
        b.m[i][i] -= lambda;
    return b;
}
} // namespace

bool FormNormalMatrix(const MMatrix& a, MSymmetricMatrix& n)
{
    const unsigned cols = a.Cols();
    if (!n.Resize(cols, cols))
        return false;
    // Entry (i, j) is the dot product of columns i and j of A, so the matrix is symmetric and
    // computing j <= i is enough.
    for (unsigned i = 0; i < cols; ++i)
        for (unsigned j = 0; j <= i; ++j) {
            double sum = 0.0;
            for (unsigned k = 0; k < a.Rows(); ++k)
                sum += a.Value(k, j) * a.Value(k, i);
            n.Element(i, j) = sum;
        }
    return true;
}

bool FormNormalVector(std::vector<double>& out, const MMatrix& a, const std::vector<double>& b)
{
    // A longer b is accepted, and its extra values are ignored.
    if (b.size() < a.Rows())
        return false;
    out.assign(a.Cols(), 0.0);
    for (unsigned i = 0; i < a.Cols(); ++i) {
        double sum = 0.0;
        for (unsigned j = 0; j < a.Rows(); ++j)
            sum += a.Value(j, i) * b[j];
        out[i] = sum;
    }
    return true;
}

// Works column by column in the lower triangle, where finished columns already hold L. For the
// rows (4, 2) and (2, 5), column 0 becomes 2 and 1, then 5 - 1*1 = 4 gives the last diagonal 2. On
// false, n stays partly overwritten and l is not touched.
bool CholeskyDecompose(MSymmetricMatrix& n, MLowerTriangularMatrix& l)
{
    const unsigned size = n.Rows();
    for (unsigned i = 0; i < size; ++i) {
        for (unsigned a = i; a < size; ++a) {
            double sum = 0.0;
            for (unsigned j = 0; j < i; ++j)
                sum += n.Value(a, j) * n.Value(i, j);
            n.Element(a, i) -= sum;
        }
        const double d = n.Value(i, i);
        // Written as a negation so that NaN is refused along with zero and negative pivots, which
        // mean that the matrix is not positive definite.
        if (!(d > 0.0))
            return false;
        const double root = std::sqrt(d);
        // Starts at the diagonal itself, which turns from d into d / sqrt(d) = sqrt(d). The root
        // is taken beforehand because this loop overwrites d.
        for (unsigned c = i; c < size; ++c)
            n.Element(c, i) /= root;
    }
    n.MoveStorageTo(l);
    return true;
}

// Forward substitution: when row i is reached, v[0] to v[i-1] already hold solved values. With L
// rows (2), (1, 2) and v = (8, 12), the result is (4, 4).
bool SolveLower(const MLowerTriangularMatrix& l, std::vector<double>& v)
{
    const unsigned n = l.Rows();
    if (v.size() < n)
        return false;
    // The first diagonal is checked like the others: a zero there would
    // otherwise spread infinities through a "successful" solve.
    for (unsigned i = 0; i < n; ++i) {
        const double d = l.Value(i, i);
        if (std::fabs(d) < kEps)
            return false;
        double sum = 0.0;
        for (unsigned j = 0; j < i; ++j)
            sum += l.Value(i, j) * v[j];
        v[i] = (v[i] - sum) / d;
    }
    return true;
}

bool SolveLowerTransposed(const MLowerTriangularMatrix& l, std::vector<double>& v)
{
    const unsigned n = l.Rows();
    if (v.size() < n)
        return false;
    // Back substitution from the last row, reading L by columns in place of a stored transpose.
    // Continuing with v = (4, 4), it gives x1 = 2 and x0 = (4 - 1*2) / 2 = 1. The decrement inside
    // the condition lets the unsigned index reach 0 without wrapping.
    for (unsigned ii = n; ii-- > 0;) {
        const double d = l.Value(ii, ii);
        if (std::fabs(d) < kEps)
            return false;
        double sum = 0.0;
        for (unsigned j = ii + 1; j < n; ++j)
            sum += l.Value(j, ii) * v[j];
        v[ii] = (v[ii] - sum) / d;
    }
    return true;
}

// Leaves the multipliers of L below the diagonal, with its unit diagonal implied, and U on and
// above it. The rows (2, 1) and (4, 4) swap, the multiplier is 0.5 and the last entry is 1 - 0.5*4
// = -1, with pivots (1, 1). A matrix that is not square is refused before anything changes.
bool LUDecompose(MGeneralMatrix& a, MLUMatrix& lu)
{
    const unsigned n = a.Rows();
    if (a.Cols() != n)
        return false;
    if (lu.pivots.size() != n)
        lu.pivots.assign(n, 0u);
    bool regular = true;
    for (unsigned k = 0; k < n; ++k) {
        unsigned best = k;
        double bestMag = std::fabs(a.Value(k, k));
        for (unsigned r = k + 1; r < n; ++r) {
            const double mag = std::fabs(a.Value(r, k));
            if (mag > bestMag) {
                best = r;
                bestMag = mag;
            }
        }
        // Swaps whole rows, including the multipliers already stored to the left. SolveFactorised
        // relies on this when it applies all the swaps to b before eliminating.
        a.SwapRows(k, best);
        lu.pivots[k] = best;
        const double pivot = a.Value(k, k);
        // The bound is absolute and grows with the column index; in column 0 it is 0, so only an
        // exact zero fails there. A failing column is not eliminated, yet the loop goes on and the
        // storage still passes to lu.
        if (std::fabs(pivot) > 3.0 * k * kEps) {
            for (unsigned i = k + 1; i < n; ++i)
                a.Element(i, k) /= pivot;
            for (unsigned i = k + 1; i < n; ++i)
                for (unsigned j = k + 1; j < n; ++j)
                    a.Element(i, j) -= a.Value(i, k) * a.Value(k, j);
        } else {
            regular = false;
        }
    }
    a.MoveStorageTo(lu);
    return regular;
}

bool SolveFactorised(std::vector<double>& b, const MLUMatrix& lu)
{
    const unsigned n = lu.Rows();
    // One missing pivot is tolerated, because the last row could only swap with itself and the
    // loop below stops before it.
    if (n == 0 || lu.Cols() != n || b.size() != n || lu.pivots.size() + 1 < n)
        return false;
    for (unsigned i = 0; i + 1 < n; ++i) {
        if (lu.pivots[i] >= n)
            return false;
        std::swap(b[i], b[lu.pivots[i]]);
    }
    // With the factors of (2, 1), (4, 4) and b = (3, 8), the swap gives (8, 3), this step turns 3
    // into 3 - 0.5*8 = -1, and back substitution yields (1, 1).
    for (unsigned i = 0; i + 1 < n; ++i)
        for (unsigned j = i + 1; j < n; ++j)
            b[j] -= lu.Value(j, i) * b[i];
    for (unsigned i = n; i-- > 0;) {
        const double pivot = lu.Value(i, i);
        if (std::fabs(pivot) < kEps)
            return false;
        double sum = b[i];
        for (unsigned k = i + 1; k < n; ++k)
            sum -= lu.Value(i, k) * b[k];
        b[i] = sum / pivot;
    }
    return true;
}

bool Solve2x2(const MMatrix2x2& m, const double r[2], double& x, double& y)
{
    // For rows (2, 1), (1, 3) and r = (5, 10), det = 5, x = (15 - 10) / 5 = 1 and y = (20 - 5) / 5
    // = 3. When det is zero, x and y are not written.
    const double det = m.m[0][0] * m.m[1][1] - m.m[1][0] * m.m[0][1];
    if (det == 0.0)
        return false;
    x = (r[0] * m.m[1][1] - r[1] * m.m[0][1]) / det;
    y = (r[1] * m.m[0][0] - m.m[1][0] * r[0]) / det;
    return true;
}

double Determinant3x3(const MMatrix3x3& m)
{
    const auto& a = m.m;
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

MMatrix3x3 InvertMatrix3x3(const MMatrix3x3& m)
{
    const auto& a = m.m;
    // Each result entry is the cofactor of the mirrored position divided by det, which is why the
    // indices look transposed. A zero det gives infinities or NaN, so SetCircumsphere tests the
    // determinant before calling.
    const double det = Determinant3x3(m);
    MMatrix3x3 r;
    r.m[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
    r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
    r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    r.m[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / det;
    r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
    r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
    r.m[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
    r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
    r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    return r;
}

double GetMaxEntry(const MMatrix3x3& m)
{
    // Starts from an entry rather than 0, so a matrix of negative values gives its largest
    // negative one.
    double best = m.m[0][0];
    for (const auto& row : m.m)
        for (double v : row)
            best = std::max(best, v);
    return best;
}

bool SolvePolynomial(const std::vector<double>& coefficients, std::vector<std::complex<double>>& roots)
{
    using C = std::complex<double>;
    roots.clear();
    double c[4] = {0.0, 0.0, 0.0, 0.0};
    for (std::size_t k = 0; k < coefficients.size() && k < 4; ++k)
        c[k] = coefficients[k];
    // The highest coefficient above the tolerance sets the degree, so a negligible cubic term is
    // dropped instead of being divided by.
    int degree = -1;
    for (int k = 3; k >= 0; --k)
        if (std::fabs(c[k]) > kCoefficientZero) {
            degree = k;
            break;
        }
    if (degree < 1)
        return false;
    if (degree == 1) {
        roots.emplace_back(-c[0] / c[1], 0.0);
        return true;
    }
    if (degree == 2) {
        // The complex root lets a negative discriminant yield a conjugate pair.
        const C s = std::sqrt(C(c[1] * c[1] - 4.0 * c[2] * c[0], 0.0));
        roots.push_back((-c[1] + s) / (2.0 * c[2]));
        roots.push_back((-c[1] - s) / (2.0 * c[2]));
        return true;
    }
    const double a = c[2] / c[3], b = c[1] / c[3], cc = c[0] / c[3];
    // Substituting x = t + shift removes the square term and leaves t^3 + p t + q = 0. For x^3 -
    // 6x^2 + 11x - 6 the shift is 2, p = -1 and q = 0, so t is -1, 0 or 1 and x is 1, 2 or 3.
    const double shift = -a / 3.0;
    const double p = b - a * a / 3.0;
    const double q = cc - a * b / 3.0 + 2.0 * a * a * a / 27.0;
    const C s = std::sqrt(C(q * q + 4.0 * p * p * p / 27.0, 0.0));
    C u = (s - q) / 2.0;
    C v(0.0, 0.0);
    if (std::abs(u) > kCoefficientZero) {
        u = std::exp(std::log(u) / 3.0);
        // v is derived from u because the method needs 3uv = -p; a cube root taken on its own
        // could land on another branch.
        v = C(-p, 0.0) / (3.0 * u);
    } else {
        u = C(0.0, 0.0);
    }
    // w is a complex cube root of 1. Pairing it with its conjugate keeps the product uv unchanged
    // in the other two roots. The roots are not sorted: the example above yields 3, 1, 2.
    const C w(-0.5, std::sqrt(3.0) / 2.0);
    const C wb = std::conj(w);
    roots.push_back(u + v + shift);
    roots.push_back(w * u + wb * v + shift);
    roots.push_back(wb * u + w * v + shift);
    return true;
}

bool GetSymmetricEigenvalues(const MMatrix3x3& m, double lambda[3])
{
    const auto& a = m.m;
    const double minors = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) + (a[0][0] * a[2][2] - a[0][2] * a[2][0]) +
                          (a[1][1] * a[2][2] - a[1][2] * a[2][1]);
    const double trace = a[0][0] + a[1][1] + a[2][2];
    std::vector<std::complex<double>> roots;
    // These are the coefficients of det(M - x I), constant term first. The leading -1 keeps the
    // degree at 3, so three roots come back.
    if (!SolvePolynomial({Determinant3x3(m), -minors, trace, -1.0}, roots) || roots.size() < 3)
        return false;
    // Real roots can pass through complex arithmetic and keep a small imaginary remainder, so the
    // limit scales with the matrix. Beyond it the result is false, but the real parts are stored
    // all the same.
    const double limit = kImaginaryZero * ToleranceScale(m);
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
        lambda[i] = roots[i].real();
        if (std::fabs(roots[i].imag()) > limit)
            ok = false;
    }
    return ok;
}

// With rank 2, the cross product of two independent rows is perpendicular to every row, and the
// longest of the three is the least affected by rounding. For diag(0, 1, 2) rows 1 and 2 give (2,
// 0, 0), hence x = (1, 0, 0). The result tells whether B x is near zero; x is written either way.
bool GetNullVector(const MMatrix3x3& b, MMPoint3d<double>& x)
{
    const double t = kEigenTol * ToleranceScale(b);
    const MMPoint3d<double> r0 = Row(b, 0), r1 = Row(b, 1), r2 = Row(b, 2);
    const MMPoint3d<double> crosses[3] = {Cross(r0, r1), Cross(r1, r2), Cross(r2, r0)};
    int best = 0;
    for (int i = 1; i < 3; ++i)
        if (VectorLength2(crosses[i]) > VectorLength2(crosses[best]))
            best = i;
    x = crosses[best];
    if (AllBelow(x, t)) {
        // Near-zero cross products mean that the rows are parallel, so a perpendicular to the
        // longest one serves. If that vanishes too, the x axis is taken.
        x = GetPerpendicular(Row(b, LongestRow(b)));
        if (AllBelow(x, t))
            x = MMPoint3d<double>(1.0, 0.0, 0.0);
    }
    NormalizeVector(x);
    MMPoint3d<double> bx;
    b.MultiplyVector(bx, x);
    return AllBelow(bx, t);
}

// Expects a symmetric b of rank at most 1, whose rows are then all multiples of one vector. Their
// cross product with w is perpendicular to both, so b maps it to zero. If b is nearly zero, any
// perpendicular to w will do. A row parallel to w leaves no direction and gives false.
bool GetSecondEigenvector(const MMatrix3x3& b, const MMPoint3d<double>& w, MMPoint3d<double>& x)
{
    const MMPoint3d<double> row = Row(b, LongestRow(b));
    if (AllBelow(row, kEigenTol)) {
        x = GetPerpendicular(w);
        NormalizeVector(x);
        return true;
    }
    x = Cross(row, w);
    if (AllBelow(x, kEigenTol))
        return false;
    NormalizeVector(x);
    return true;
}

bool GetSymmetricEigenvectors(const MMatrix3x3& m, const double lambda[3], MMPoint3d<double> e[3])
{
    const double d10 = std::fabs(lambda[1] - lambda[0]);
    const double d21 = std::fabs(lambda[2] - lambda[1]);
    // Three equal eigenvalues mean a multiple of the identity, for which every vector is an
    // eigenvector, so the axes are used.
    if (d10 < kEigenTol && d21 < kEigenTol) {
        e[0] = {1.0, 0.0, 0.0};
        e[1] = {0.0, 1.0, 0.0};
        e[2] = {0.0, 0.0, 1.0};
        return true;
    }
    GetNullVector(Shifted(m, lambda[0]), e[0]);
    bool secondFromNull = false;
    if (d10 > kEigenTol) {
        GetNullVector(Shifted(m, lambda[1]), e[1]);
        secondFromNull = true;
    } else if (!GetSecondEigenvector(Shifted(m, lambda[0]), e[0], e[1])) {
        return false;
    }
    if (d21 > kEigenTol) {
        GetNullVector(Shifted(m, lambda[2]), e[2]);
        return true;
    }
    if (secondFromNull)
        return GetSecondEigenvector(Shifted(m, lambda[1]), e[1], e[2]);
    e[2] = Cross(e[1], e[0]);
    return true;
}
