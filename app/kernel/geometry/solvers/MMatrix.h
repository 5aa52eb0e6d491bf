#pragma once
// Dense matrices of doubles with a row and a column count. General matrices are
// row-major; symmetric and lower-triangular ones keep the packed lower triangle
// (element (r, c), r >= c, at c + r(r+1)/2).
#include <cstddef>
#include <vector>

class MLUMatrix;
class MLowerTriangularMatrix;

class MMatrix {
public:
    MMatrix() = default;
    MMatrix(const MMatrix&) = default;
    MMatrix& operator=(const MMatrix&) = default;
    MMatrix(MMatrix&&) = default;
    MMatrix& operator=(MMatrix&&) = default;
    virtual ~MMatrix() = default;

    // Reallocates only when the element count changes; false when the shape is
    // not allowed or no memory is left (the matrix is then unchanged).
    virtual bool Resize(unsigned rows, unsigned cols) = 0;
    virtual double& Element(unsigned row, unsigned col) = 0;
    virtual double Value(unsigned row, unsigned col) const = 0;

    double& operator()(unsigned row, unsigned col) { return Element(row, col); }
    double operator()(unsigned row, unsigned col) const { return Value(row, col); }

    unsigned Rows() const { return m_rows; }
    unsigned Cols() const { return m_cols; }

protected:
    bool ResizeStorage(unsigned rows, unsigned cols, std::size_t count);
    // Hands storage and shape over to `to`, leaving this matrix empty (0 x 0).
    void MoveStorageTo(MMatrix& to);

    unsigned m_rows = 0;
    unsigned m_cols = 0;
    std::vector<double> m_data;
};

class MGeneralMatrix : public MMatrix {
public:
    MGeneralMatrix() = default;
    MGeneralMatrix(unsigned rows, unsigned cols) { Resize(rows, cols); }

    bool Resize(unsigned rows, unsigned cols) override;
    double& Element(unsigned row, unsigned col) override { return m_data[std::size_t(row) * m_cols + col]; }
    double Value(unsigned row, unsigned col) const override { return m_data[std::size_t(row) * m_cols + col]; }

    void SwapRows(unsigned a, unsigned b);
    // Determinant of the leading n x n block by cofactor expansion along row 0.
    double Determinant(unsigned n) const;

    friend bool LUDecompose(MGeneralMatrix& a, MLUMatrix& lu);
};

class MSymmetricMatrix : public MMatrix {
public:
    MSymmetricMatrix() = default;
    explicit MSymmetricMatrix(unsigned n) { Resize(n, n); }

    bool Resize(unsigned rows, unsigned cols) override;
    double& Element(unsigned row, unsigned col) override { return m_data[Index(row, col)]; }
    double Value(unsigned row, unsigned col) const override { return m_data[Index(row, col)]; }

    static std::size_t Index(unsigned r, unsigned c)
    {
        if (r < c)
            return std::size_t(r) + std::size_t(c) * (std::size_t(c) + 1) / 2;
        return std::size_t(c) + std::size_t(r) * (std::size_t(r) + 1) / 2;
    }

    friend bool CholeskyDecompose(MSymmetricMatrix& n, MLowerTriangularMatrix& l);
};

class MLowerTriangularMatrix : public MMatrix {
public:
    MLowerTriangularMatrix() = default;
    explicit MLowerTriangularMatrix(unsigned n) { Resize(n, n); }

    bool Resize(unsigned rows, unsigned cols) override;
    // Above the diagonal: a scratch zero, so that a write there changes nothing.
    double& Element(unsigned row, unsigned col) override
    {
        if (col > row) {
            m_scratch = 0.0;
            return m_scratch;
        }
        return m_data[std::size_t(col) + std::size_t(row) * (std::size_t(row) + 1) / 2];
    }
    double Value(unsigned row, unsigned col) const override
    {
        if (col > row)
            return 0.0;
        return m_data[std::size_t(col) + std::size_t(row) * (std::size_t(row) + 1) / 2];
    }

    friend bool CholeskyDecompose(MSymmetricMatrix& n, MLowerTriangularMatrix& l);

private:
    double m_scratch = 0.0;
};

// The result of an LU factorisation: the factors in one general matrix and the
// pivot row chosen for each column.
class MLUMatrix : public MGeneralMatrix {
public:
    std::vector<unsigned> pivots;

    friend bool LUDecompose(MGeneralMatrix& a, MLUMatrix& lu);
};
