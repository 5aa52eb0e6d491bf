#pragma once
// Dense linear algebra shared by the fits and estimations: normal equations
// with Cholesky, LU with partial pivoting, cofactor determinants, the 3x3
// inverse and the eigen decomposition of a symmetric 3x3 matrix. Failures are
// reported by the bool results; partial results stay in place.
#include "kernel/geometry/solvers/MMatrix.h"
#include "kernel/geometry/transforms/MMFloatTransform.h"
#include "kernel/geometry/MMPoint.h"

#include <complex>
#include <vector>

// N = A^T A (N resized to cols x cols).
bool FormNormalMatrix(const MMatrix& a, MSymmetricMatrix& n);
// out = A^T b; false when b is shorter than A has rows.
bool FormNormalVector(std::vector<double>& out, const MMatrix& a, const std::vector<double>& b);
// N = L L^T in place; on success the storage passes to L and N is left 0 x 0.
bool CholeskyDecompose(MSymmetricMatrix& n, MLowerTriangularMatrix& l);
// Solves L y = v in place.
bool SolveLower(const MLowerTriangularMatrix& l, std::vector<double>& v);
// Solves L^T x = v in place.
bool SolveLowerTransposed(const MLowerTriangularMatrix& l, std::vector<double>& v);
// Factorises the square A in place with partial pivoting; the storage and the
// pivots pass to lu and A is left empty. False when a column was singular.
bool LUDecompose(MGeneralMatrix& a, MLUMatrix& lu);
// Solves A x = b with the factors of LUDecompose; b is replaced by x. False (b partly
// overwritten) at a diagonal entry of U below 2^-52 in magnitude, and when b or the pivots
// do not fit the factors.
bool SolveFactorised(std::vector<double>& b, const MLUMatrix& lu);
// m x = r by Cramer's rule; false only for an exactly zero determinant.
bool Solve2x2(const MMatrix2x2& m, const double r[2], double& x, double& y);

double Determinant3x3(const MMatrix3x3& m);
// The inverse by cofactors; the caller keeps the determinant away from zero.
MMatrix3x3 InvertMatrix3x3(const MMatrix3x3& m);
// The largest of the nine entries (signed).
double GetMaxEntry(const MMatrix3x3& m);

// Roots of c0 + c1 x + c2 x^2 + c3 x^3 for degree 1 to 3 (coefficients beyond
// index 3 are ignored). False when no coefficient above degree 0 counts.
bool SolvePolynomial(const std::vector<double>& coefficients, std::vector<std::complex<double>>& roots);

bool GetSymmetricEigenvalues(const MMatrix3x3& m, double lambda[3]);
bool GetSymmetricEigenvectors(const MMatrix3x3& m, const double lambda[3], MMPoint3d<double> e[3]);
// A unit x with B x ~ 0 for a singular B.
bool GetNullVector(const MMatrix3x3& b, MMPoint3d<double>& x);
// A second unit eigenvector for a repeated eigenvalue whose first is w.
bool GetSecondEigenvector(const MMatrix3x3& b, const MMPoint3d<double>& w, MMPoint3d<double>& x);
