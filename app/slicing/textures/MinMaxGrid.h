#pragma once
// Smallest and largest value over any rectangle of a grid of doubles, also rectangles that
// wrap around the grid's last row or column, from two pyramids of aligned power-of-two
// blocks (one of minima, one of maxima). Building is linear in the cells (about seven
// doubles per cell in all); a query combines O(log R x log C) entries.
#include <cstddef>
#include <cstdint>
#include <vector>

class MinMaxGrid {
public:
    MinMaxGrid() = default;
    // The grid row by row; every row as long as the first (std::invalid_argument else).
    explicit MinMaxGrid(const std::vector<std::vector<double>>& grid);

    int32_t GetRows() const { return m_rows; }
    int32_t GetColumns() const { return m_columns; }
    // The smallest counts with rows < 2^levels and columns < 2^levels (0 when empty).
    int32_t GetRowLevels() const { return m_rowLevels; }
    int32_t GetColumnLevels() const { return m_columnLevels; }
    // The number of blocks of one level in each direction.
    int32_t GetBlockRows(int32_t rowLevel) const { return m_rows >> rowLevel; }
    int32_t GetBlockColumns(int32_t columnLevel) const { return m_columns >> columnLevel; }
    // The pyramid entries of block (i, j) of level (r, c).
    double GetMinimum(int32_t r, int32_t c, int32_t i, int32_t j) const { return Table(m_minima, r, c)[Cell(r, c, i, j)]; }
    double GetMaximum(int32_t r, int32_t c, int32_t i, int32_t j) const { return Table(m_maxima, r, c)[Cell(r, c, i, j)]; }

    // Minimum and maximum over `rowCount` rows from `firstRow` and `columnCount` columns
    // from `firstColumn`; a range running past the end continues at 0. Counts are clamped to
    // the grid size, first indices taken modulo it. False (nothing written) on an empty grid.
    bool Query(int32_t rowCount, int32_t firstRow, int32_t firstColumn, int32_t columnCount, double& minimum,
               double& maximum) const;

    // A range's aligned blocks: (level, block index) pairs covering s to e exactly.
    struct Block {
        int32_t level;
        int32_t index;
    };
    static constexpr int kMaxBlocks = 64;
    static int Decompose(int32_t s, int32_t e, int32_t levels, Block* out);

private:
    size_t Cell(int32_t, int32_t c, int32_t i, int32_t j) const
    {
        return size_t(i) * size_t(m_columns >> c) + size_t(j);
    }
    const double* Table(const std::vector<double>& pyramid, int32_t r, int32_t c) const
    {
        return r == 0 && c == 0 ? m_grid.data() : pyramid.data() + m_offsets[size_t(r) * m_columnLevels + c];
    }
    double* Table(std::vector<double>& pyramid, int32_t r, int32_t c)
    {
        return pyramid.data() + m_offsets[size_t(r) * m_columnLevels + c];
    }

    int32_t m_rows = 0, m_columns = 0;
    int32_t m_rowLevels = 0, m_columnLevels = 0;
    std::vector<double> m_grid;
    // Level (0, 0) is the grid itself; the other tables follow one another.
    std::vector<size_t> m_offsets;
    std::vector<double> m_minima, m_maxima;
};
