/*
 * Manages the storage shared by the matrix classes and computes determinants of general matrices.
 * The Resize methods differ only in their shape check and element count; ResizeStorage does the
 * allocation.
 */
#include "kernel/geometry/solvers/MMatrix.h"

#include <cassert>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

bool MMatrix::ResizeStorage(unsigned rows, unsigned cols, std::size_t count)
{
    // An equal count keeps the old values: going from 2x6 to 3x4 leaves the 12 numbers in place,
    // not zeros. Otherwise the new block is built before the swap, so a failed allocation changes
    // neither data nor dimensions.
    if (count != m_data.size()) {
        try {
            std::vector<double> fresh(count, 0.0);
            m_data.swap(fresh);
        } catch (const std::bad_alloc&) {
            return false;
        } catch (const std::length_error&) {
            return false;
        }
    }
    m_rows = rows;
    m_cols = cols;
    return true;
}

// Hands over the raw block without reordering it, so both matrices must index their storage the
// same way.
void MMatrix::MoveStorageTo(MMatrix& to)
{
    to.m_data = std::move(m_data);
    to.m_rows = m_rows;
    to.m_cols = m_cols;
    m_data.clear();
    m_rows = 0;
    m_cols = 0;
}

bool MGeneralMatrix::Resize(unsigned rows, unsigned cols)
{
    // Widened before multiplying, since a 32-bit product would wrap to 0 for 65536 x 65536.
    return ResizeStorage(rows, cols, std::size_t(rows) * std::size_t(cols));
}

void MGeneralMatrix::SwapRows(unsigned a, unsigned b)
{
    if (a == b)
        return;
    for (unsigned c = 0; c < m_cols; ++c)
        std::swap(Element(a, c), Element(b, c));
}

// Expands the leading n x n block along row 0, recursing on minors. The work grows like n
// factorial, so it suits small n such as the 4 used for spheres.
double MGeneralMatrix::Determinant(unsigned n) const
{
    assert(n <= m_rows && n <= m_cols);
    if (n > m_rows || n > m_cols)
        return std::numeric_limits<double>::quiet_NaN();
    if (n == 0)
        return 1.0;
    if (n == 1)
        return Value(0, 0);
    if (n == 2)
        return Value(0, 0) * Value(1, 1) - Value(1, 0) * Value(0, 1);
    double det = 0.0;
    MGeneralMatrix minor(n - 1, n - 1);
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned r = 1; r < n; ++r)
            for (unsigned c = 0, mc = 0; c < n; ++c)
                if (c != j)
                    minor.Element(r - 1, mc++) = Value(r, c);
        const double term = Value(0, j) * minor.Determinant(n - 1);
        det += (j % 2 == 0) ? term : -term;
    }
    return det;
}

bool MSymmetricMatrix::Resize(unsigned rows, unsigned cols)
{
    if (rows != cols)
        return false;
    // Only one triangle is stored: 3 rows take 6 values.
    return ResizeStorage(rows, cols, std::size_t(rows) * (std::size_t(rows) + 1) / 2);
}

bool MLowerTriangularMatrix::Resize(unsigned rows, unsigned cols)
{
    if (rows != cols)
        return false;
    return ResizeStorage(rows, cols, std::size_t(rows) * (std::size_t(rows) + 1) / 2);
}
