#include "kernel/geometry/solvers/MMCramer.h"
#include "kernel/geometry/solvers/MatrixSolvers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
MMatrix3x3 Make(std::initializer_list<double> values)
{
    MMatrix3x3 m;
    auto it = values.begin();
    for (auto& row : m.m)
        for (double& v : row)
            v = *it++;
    return m;
}

MGeneralMatrix General(unsigned rows, unsigned cols, std::initializer_list<double> values)
{
    MGeneralMatrix m(rows, cols);
    auto it = values.begin();
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < cols; ++c)
            m(r, c) = *it++;
    return m;
}

// Every column of e is an eigenvector of m for its eigenvalue.
void ExpectEigenpairs(const MMatrix3x3& m, const double lambda[3], const MMPoint3d<double> e[3], double tol = 1e-9)
{
    for (int k = 0; k < 3; ++k)
    {
        MMPoint3d<double> me;
        m.MultiplyVector(me, e[k]);
        EXPECT_NEAR(std::sqrt(e[k].x * e[k].x + e[k].y * e[k].y + e[k].z * e[k].z), 1.0, 1e-12);
        EXPECT_NEAR(me.x, lambda[k] * e[k].x, tol);
        EXPECT_NEAR(me.y, lambda[k] * e[k].y, tol);
        EXPECT_NEAR(me.z, lambda[k] * e[k].z, tol);
    }
}
} // namespace

TEST(MatrixStorage, PackedLayoutsAndResize)
{
    MSymmetricMatrix s;
    EXPECT_FALSE(s.Resize(2, 3));
    ASSERT_TRUE(s.Resize(3, 3));
    s(2, 1) = 7;
    EXPECT_EQ(s(1, 2), 7);
    MLowerTriangularMatrix l(3);
    l(2, 0) = 4;
    EXPECT_EQ(l(0, 2), 0.0);
    l(0, 2) = 9; // above the diagonal: no effect
    EXPECT_EQ(l(0, 2), 0.0);
    EXPECT_EQ(l(0, 0), 0.0);
    EXPECT_EQ(l(2, 0), 4);
    MGeneralMatrix g(2, 3);
    g(1, 2) = 5;
    EXPECT_EQ(g.Rows(), 2u);
    EXPECT_EQ(g.Cols(), 3u);
    ASSERT_TRUE(g.Resize(3, 2)); // same count: the buffer stays
    EXPECT_EQ(g(2, 1), 5);
}

TEST(MatrixSolvers, CholeskyAndLeastSquares)
{
    MSymmetricMatrix n(2);
    n(0, 0) = 4;
    n(1, 0) = 2;
    n(1, 1) = 3;
    MLowerTriangularMatrix l;
    ASSERT_TRUE(CholeskyDecompose(n, l));
    EXPECT_EQ(n.Rows(), 0u);
    EXPECT_EQ(l(0, 0), 2);
    EXPECT_EQ(l(1, 0), 1);
    EXPECT_NEAR(l(1, 1), std::sqrt(2.0), 1e-15);
    EXPECT_EQ(l(0, 1), 0);

    MSymmetricMatrix bad(2);
    bad(0, 0) = 1;
    bad(1, 0) = 2;
    bad(1, 1) = 1; // indefinite
    MLowerTriangularMatrix lb;
    EXPECT_FALSE(CholeskyDecompose(bad, lb));
    EXPECT_EQ(bad.Rows(), 2u);
    MSymmetricMatrix zero(1);
    EXPECT_FALSE(CholeskyDecompose(zero, lb));

    // Fit y = 1 + 2x through exact points.
    MGeneralMatrix a = General(3, 2, {1, 0, 1, 1, 1, 2});
    const std::vector<double> b = {1, 3, 5};
    MSymmetricMatrix nn;
    ASSERT_TRUE(FormNormalMatrix(a, nn));
    std::vector<double> c;
    ASSERT_TRUE(FormNormalVector(c, a, b));
    MLowerTriangularMatrix ll;
    ASSERT_TRUE(CholeskyDecompose(nn, ll));
    ASSERT_TRUE(SolveLower(ll, c));
    ASSERT_TRUE(SolveLowerTransposed(ll, c));
    EXPECT_NEAR(c[0], 1, 1e-12);
    EXPECT_NEAR(c[1], 2, 1e-12);
    std::vector<double> tooShort;
    EXPECT_FALSE(FormNormalVector(tooShort, a, {1.0}));
}

TEST(MatrixSolvers, TriangularSolveRejectsZeroDiagonal)
{
    MLowerTriangularMatrix l(2);
    l(0, 0) = 0;
    l(1, 1) = 1;
    std::vector<double> v = {1, 1};
    EXPECT_FALSE(SolveLower(l, v));
    EXPECT_FALSE(SolveLowerTransposed(l, v));
    std::vector<double> shortV = {1};
    l(0, 0) = 1;
    EXPECT_FALSE(SolveLower(l, shortV));
}

TEST(MatrixSolvers, LUWithZeroFirstColumn)
{
    MGeneralMatrix a = General(3, 3, {0, 1, 2, 0, 3, 4, 0, 5, 7});
    MLUMatrix lu;
    EXPECT_FALSE(LUDecompose(a, lu));
    EXPECT_EQ(a.Rows(), 0u);
    ASSERT_EQ(lu.Rows(), 3u);
    ASSERT_EQ(lu.pivots.size(), 3u);
    EXPECT_EQ(lu.pivots[0], 0u);
    // Column 1 still eliminated: rows 1 and 2 pivot on 5.
    EXPECT_EQ(lu.pivots[1], 2u);
    EXPECT_EQ(lu(1, 1), 5);
    EXPECT_NEAR(lu(2, 1), 0.6, 1e-15);
    EXPECT_NEAR(lu(2, 2), 4 - 0.6 * 7, 1e-14);

    MGeneralMatrix b = General(2, 2, {1, 2, 3, 4});
    MLUMatrix lub;
    ASSERT_TRUE(LUDecompose(b, lub));
    EXPECT_EQ(lub.pivots[0], 1u);
    EXPECT_EQ(lub(0, 0), 3);
    EXPECT_NEAR(lub(1, 0), 1.0 / 3, 1e-15);
    EXPECT_NEAR(lub(1, 1), 2 - 4.0 / 3, 1e-15);

    MGeneralMatrix notSquare(2, 3);
    EXPECT_FALSE(LUDecompose(notSquare, lub));
}

TEST(MatrixSolvers, Determinants)
{
    MGeneralMatrix id = General(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    EXPECT_EQ(id.Determinant(3), 1);
    MGeneralMatrix twoRows = General(4, 4, {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 2, 0, 1, 3});
    EXPECT_EQ(twoRows.Determinant(4), 0);
    MGeneralMatrix m = General(3, 3, {2, 0, 1, 1, 3, 2, 1, 1, 2});
    EXPECT_EQ(m.Determinant(3), 6);
    EXPECT_EQ(m.Determinant(2), 6);
    EXPECT_EQ(Determinant3x3(Make({2, 0, 1, 1, 3, 2, 1, 1, 2})), 6);
}

TEST(MatrixSolvers, Inverse3x3)
{
    const MMatrix3x3 m = Make({2, 0, 1, 1, 3, 2, 1, 1, 2});
    const MMatrix3x3 inv = InvertMatrix3x3(m);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += m.m[i][k] * inv.m[k][j];
            EXPECT_NEAR(sum, i == j ? 1 : 0, 1e-14);
        }
    EXPECT_EQ(GetMaxEntry(Make({-5, -4, -3, -2, -9, -1, -7, -8, -6})), -1);
}

TEST(MatrixSolvers, Polynomials)
{
    std::vector<std::complex<double>> roots;
    ASSERT_TRUE(SolvePolynomial({-6, 11, -6, 1}, roots));
    ASSERT_EQ(roots.size(), 3u);
    // Cardano's order for this cubic: u + v, then the two rotated pairs.
    const double expected[3] = {3, 1, 2};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(roots[i].real(), expected[i], 1e-12);
        EXPECT_NEAR(roots[i].imag(), 0, 1e-12);
    }
    ASSERT_TRUE(SolvePolynomial({4, 2, 0, 0}, roots));
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0], std::complex<double>(-2, 0));
    ASSERT_TRUE(SolvePolynomial({1, 0, 1}, roots)); // x^2 + 1
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0], std::complex<double>(0, 1));
    EXPECT_EQ(roots[1], std::complex<double>(0, -1));
    EXPECT_FALSE(SolvePolynomial({5, 0, 0, 0}, roots));
    EXPECT_FALSE(SolvePolynomial({0, 1e-16, 0, 0}, roots));
    ASSERT_TRUE(SolvePolynomial({-8, 0, 0, 1}, roots)); // x^3 - 8
    EXPECT_NEAR(roots[0].real(), 2, 1e-14);
}

TEST(MatrixSolvers, EigenOfDiagonalAndScalarMatrices)
{
    double lambda[3];
    MMPoint3d<double> e[3];
    const MMatrix3x3 d = Make({1, 0, 0, 0, 2, 0, 0, 0, 3});
    ASSERT_TRUE(GetSymmetricEigenvalues(d, lambda));
    std::vector<double> sorted(lambda, lambda + 3);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NEAR(sorted[0], 1, 1e-12);
    EXPECT_NEAR(sorted[1], 2, 1e-12);
    EXPECT_NEAR(sorted[2], 3, 1e-12);
    ASSERT_TRUE(GetSymmetricEigenvectors(d, lambda, e));
    ExpectEigenpairs(d, lambda, e);
    for (const auto& v : e) // the axes
        EXPECT_NEAR(std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z), 1.0, 1e-9);

    const MMatrix3x3 twoI = Make({2, 0, 0, 0, 2, 0, 0, 0, 2});
    ASSERT_TRUE(twoI.SymmetricEigen(lambda, e));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(lambda[k], 2);
    EXPECT_EQ(e[0], MMPoint3d<double>(1, 0, 0));
    EXPECT_EQ(e[1], MMPoint3d<double>(0, 1, 0));
    EXPECT_EQ(e[2], MMPoint3d<double>(0, 0, 1));
}

TEST(MatrixSolvers, EigenOfGeneralSymmetricMatrices)
{
    const MMatrix3x3 cases[] = {
        Make({4, 1, 2, 1, 3, 0, 2, 0, 5}),
        Make({2, 1, 0, 1, 2, 0, 0, 0, 3}), // eigenvalues 1, 3, 3
        Make({1, 1, 1, 1, 1, 1, 1, 1, 1}), // 0, 0, 3
        Make({-3, 0, 0, 0, -1, 0, 0, 0, -2}), // all entries at most 0
    };
    for (const auto& m : cases)
    {
        double lambda[3];
        MMPoint3d<double> e[3];
        ASSERT_TRUE(GetSymmetricEigenvalues(m, lambda));
        ASSERT_TRUE(GetSymmetricEigenvectors(m, lambda, e));
        // The cubic's roots lose half the digits at a repeated root.
        ExpectEigenpairs(m, lambda, e, 1e-7);
    }
}

TEST(MatrixSolvers, NullVectorOfSingularMatrix)
{
    MMPoint3d<double> x;
    EXPECT_TRUE(GetNullVector(Make({1, 0, 0, 0, 1, 0, 0, 0, 0}), x));
    EXPECT_NEAR(std::fabs(x.z), 1, 1e-15);
    // Rank one: a vector perpendicular to the rows.
    EXPECT_TRUE(GetNullVector(Make({1, 2, 0, 2, 4, 0, 0, 0, 0}), x));
    EXPECT_NEAR(x.x + 2 * x.y, 0, 1e-12);
    // The zero matrix: any unit vector.
    EXPECT_TRUE(GetNullVector(MMatrix3x3(), x));
    EXPECT_NEAR(x.x * x.x + x.y * x.y + x.z * x.z, 1, 1e-15);
}

TEST(MatrixSolvers, SolveFactorisedWithLUFactors)
{
    // A system whose rows need swapping, solved against a known x.
    MGeneralMatrix a = General(4, 4, {0, 2, 1, 3, 4, 1, 0, 2, 1, 3, 5, 1, 2, 0, 1, 6});
    const double x[4] = {1, -2, 0.5, 3};
    std::vector<double> b(4, 0.0);
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            b[r] += a(r, c) * x[c];
    MLUMatrix lu;
    ASSERT_TRUE(LUDecompose(a, lu));
    ASSERT_TRUE(SolveFactorised(b, lu));
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_NEAR(b[i], x[i], 1e-13) << i;

    // One equation.
    MGeneralMatrix one = General(1, 1, {4});
    MLUMatrix luOne;
    ASSERT_TRUE(LUDecompose(one, luOne));
    std::vector<double> bOne = {2};
    ASSERT_TRUE(SolveFactorised(bOne, luOne));
    EXPECT_EQ(bOne[0], 0.5);
}

TEST(MatrixSolvers, SolveFactorisedRefusesSingularAndMismatchedInput)
{
    // A singular pivot (below 2^-52) on the last row, and on an inner row.
    MGeneralMatrix last = General(2, 2, {1, 2, 2, 4});
    MLUMatrix lu;
    LUDecompose(last, lu);
    std::vector<double> b = {1, 1};
    EXPECT_FALSE(SolveFactorised(b, lu));
    MLUMatrix inner;
    MGeneralMatrix m = General(3, 3, {1, 2, 3, 2, 4, 6, 0, 0, 1});
    LUDecompose(m, inner);
    b = {1, 2, 3};
    EXPECT_FALSE(SolveFactorised(b, inner));
    // A right-hand side of the wrong length, pivots out of range, no factors.
    MGeneralMatrix good = General(2, 2, {2, 1, 1, 3});
    MLUMatrix ok;
    ASSERT_TRUE(LUDecompose(good, ok));
    b = {1, 2, 3};
    EXPECT_FALSE(SolveFactorised(b, ok));
    ok.pivots[0] = 7;
    b = {1, 2};
    EXPECT_FALSE(SolveFactorised(b, ok));
    b.clear();
    EXPECT_FALSE(SolveFactorised(b, MLUMatrix()));
}

TEST(MatrixSolvers, Solve2x2FailsOnlyAtZeroDeterminant)
{
    MMatrix2x2 m;
    m.m[0][0] = 2;
    m.m[0][1] = 1;
    m.m[1][0] = 1;
    m.m[1][1] = 3;
    const double r[2] = {5, 10};
    double x = 0, y = 0;
    ASSERT_TRUE(Solve2x2(m, r, x, y));
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 3);
    // Nearly singular still solves; exactly singular does not and leaves x, y alone.
    m.m[1][1] = 0.5 + 0x1p-53; // det = 2^-52
    m.m[1][0] = 1;
    EXPECT_TRUE(Solve2x2(m, r, x, y));
    m.m[1][1] = 0.5;
    x = y = 7;
    EXPECT_FALSE(Solve2x2(m, r, x, y));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 7);
}

TEST(MatrixSolvers, CramerKeepsTheDeterminantNonNegative)
{
    struct Case {
        double c0[2], c1[2], b[2];
        double det, n0, n1;
    };
    const Case cases[] = {
        {{2, 0}, {0, 3}, {4, 9}, 6, 12, 18},
        {{0, 2}, {3, 0}, {9, 4}, 6, 12, 18},
        {{1, 2}, {2, 4}, {3, 5}, 0, 2, -1}, // parallel columns: numerators still made
    };
    for (const Case& c : cases) {
        MMCramer2d s;
        s.columns[0] = {c.c0[0], c.c0[1]};
        s.columns[1] = {c.c1[0], c.c1[1]};
        s.rhs = {c.b[0], c.b[1]};
        s.Solve();
        EXPECT_EQ(s.determinant, c.det);
        EXPECT_EQ(s.numerators[0], c.n0);
        EXPECT_EQ(s.numerators[1], c.n1);
        // The system itself is left as given.
        EXPECT_EQ(s.rhs[0], c.b[0]);
        EXPECT_EQ(s.columns[0][0], c.c0[0]);
    }
}
