/*
 * Answers minimum and maximum queries over rectangles of a grid that wraps around at its edges.
 * The constructor flattens the grid and builds one table per pair of row level r and column level
 * c, where an entry covers an aligned block of 2^r by 2^c cells. Query cuts both ranges into such
 * blocks through Decompose and combines the stored extremes of each row and column block pair. It
 * reads the tables without changing them.
 */
#include "slicing/textures/MinMaxGrid.h"
#include <algorithm>
#include <stdexcept>

namespace {

// Counts the powers of two up to n: 5 gives 3 (1, 2, 4) and 0 gives 0. The 64-bit shift lets n
// reach INT32_MAX, where the result is 31.
int32_t LevelsFor(int32_t n)
{
    int32_t levels = 0;
    while (levels < 31 && (int64_t(1) << levels) <= n)
        ++levels;
    return levels;
}

} // namespace

MinMaxGrid::MinMaxGrid(const std::vector<std::vector<double>>& grid)
{
    if (grid.size() > size_t(INT32_MAX) || (!grid.empty() && grid.front().size() > size_t(INT32_MAX)))
        throw std::invalid_argument("MinMaxGrid: grid too large");
    const int32_t rows = int32_t(grid.size());
    const int32_t columns = rows ? int32_t(grid.front().size()) : 0;
    for (const auto& row : grid)
        if (row.size() != size_t(columns))
            throw std::invalid_argument("MinMaxGrid: rows of different lengths");
    if (rows == 0 || columns == 0)
        return;
    m_rows = rows;
    m_columns = columns;
    m_rowLevels = LevelsFor(rows);
    m_columnLevels = LevelsFor(columns);
    m_grid.reserve(size_t(rows) * size_t(columns));
    for (const auto& row : grid)
        m_grid.insert(m_grid.end(), row.begin(), row.end());

    // The tables lie back to back; level (0, 0) gets no room, since m_grid holds the cells. The
    // shift drops blocks cut off by the edge: 5 columns at level 1 give 2 blocks, and column 4 is
    // covered at level 0.
    m_offsets.assign(size_t(m_rowLevels) * m_columnLevels, 0);
    size_t total = 0;
    for (int32_t r = 0; r < m_rowLevels; ++r)
        for (int32_t c = 0; c < m_columnLevels; ++c) {
            if (r == 0 && c == 0)
                continue;
            m_offsets[size_t(r) * m_columnLevels + c] = total;
            total += size_t(rows >> r) * size_t(columns >> c);
        }
    m_minima.resize(total);
    m_maxima.resize(total);

    // Ascending order matters: a table is merged from the next finer one, which must be filled
    // already.
    for (int32_t r = 0; r < m_rowLevels; ++r)
        for (int32_t c = 0; c < m_columnLevels; ++c) {
            if (r == 0 && c == 0)
                continue;
            const int32_t n = rows >> r, m = columns >> c;
            double* lo = Table(m_minima, r, c);
            double* hi = Table(m_maxima, r, c);
            // From the level one finer in the coarser direction(s).
            const int32_t fr = r > 0 ? r - 1 : 0, fc = c > 0 ? c - 1 : 0;
            const double* flo = static_cast<const MinMaxGrid&>(*this).Table(m_minima, fr, fc);
            const double* fhi = static_cast<const MinMaxGrid&>(*this).Table(m_maxima, fr, fc);
            const size_t fm = size_t(columns >> fc);
            const int32_t di = r > 0 ? 2 : 1, dj = c > 0 ? 2 : 1;
            for (int32_t i = 0; i < n; ++i)
                for (int32_t j = 0; j < m; ++j) {
                    const size_t i0 = size_t(i) * di, j0 = size_t(j) * dj;
                    double a = flo[i0 * fm + j0], b = fhi[i0 * fm + j0];
                    for (int32_t u = 0; u < di; ++u)
                        for (int32_t v = 0; v < dj; ++v) {
                            const size_t k = (i0 + u) * fm + j0 + v;
                            a = std::min(a, flo[k]);
                            b = std::max(b, fhi[k]);
                        }
                    lo[size_t(i) * m + j] = a;
                    hi[size_t(i) * m + j] = b;
                }
        }
}

// Splits s..e into disjoint aligned blocks, at most 2 * levels of them, for which `out` needs
// room. With 4 levels, 3..12 starts with cells 4..7 (level 2, index 1), then adds 3 on the left,
// and 8..11 and 12 on the right.
int MinMaxGrid::Decompose(int32_t s, int32_t e, int32_t levels, Block* out)
{
    if (levels <= 0 || s > e)
        return 0;
    int count = 0;
    // The largest aligned block inside the range.
    int32_t l = levels - 1;
    int64_t start = 0;
    for (;; --l) {
        const int64_t size = int64_t(1) << l;
        start = (int64_t(s) + size - 1) / size * size;
        if (start + size - 1 <= e || l == 0)
            break;
    }
    out[count++] = {l, int32_t(start >> l)};
    int64_t edge = start;
    for (int32_t k = l - 1; k >= 0; --k)
        if (edge - (int64_t(1) << k) >= s) {
            edge -= int64_t(1) << k;
            out[count++] = {k, int32_t(edge >> k)};
        }
    // The right side begins at level l again because a second block of that size may fit. The left
    // side can't hold one, as start is the first aligned position from s on.
    edge = start + (int64_t(1) << l);
    for (int32_t k = l; k >= 0; --k)
        if (edge + (int64_t(1) << k) - 1 <= e) {
            out[count++] = {k, int32_t(edge >> k)};
            edge += int64_t(1) << k;
        }
    return count;
}

bool MinMaxGrid::Query(int32_t rowCount, int32_t firstRow, int32_t firstColumn, int32_t columnCount,
                       double& minimum, double& maximum) const
{
    if (m_rows == 0 || m_columns == 0)
        return false;
    // A range longer than the grid would wrap more than once: it covers the whole grid.
    rowCount = std::min(rowCount, m_rows);
    columnCount = std::min(columnCount, m_columns);
    firstRow = int32_t(((int64_t(firstRow) % m_rows) + m_rows) % m_rows);
    firstColumn = int32_t(((int64_t(firstColumn) % m_columns) + m_columns) % m_columns);

    // A range past the end becomes two: size 10, first 8 and count 5 give 8..9 and 0..2. With the
    // count capped at the size, the parts don't overlap.
    auto split = [](int32_t first, int32_t count, int32_t size, int32_t levels, Block* out) {
        const int64_t last = int64_t(first) + count - 1;
        if (last < size)
            return Decompose(first, int32_t(last), levels, out);
        const int n = Decompose(first, size - 1, levels, out);
        return n + Decompose(0, int32_t(last - size), levels, out + n);
    };
    Block rowBlocks[2 * kMaxBlocks], columnBlocks[2 * kMaxBlocks];
    const int nr = split(firstRow, rowCount, m_rows, m_rowLevels, rowBlocks);
    const int nc = split(firstColumn, columnCount, m_columns, m_columnLevels, columnBlocks);

    // With a count of zero no block follows, and this cell's value is the result.
    double lo = m_grid[size_t(firstRow) * m_columns + firstColumn], hi = lo;
    for (int a = 0; a < nr; ++a)
        for (int b = 0; b < nc; ++b) {
            const Block& rb = rowBlocks[a];
            const Block& cb = columnBlocks[b];
            const size_t k = Cell(rb.level, cb.level, rb.index, cb.index);
            lo = std::min(lo, Table(m_minima, rb.level, cb.level)[k]);
            hi = std::max(hi, Table(m_maxima, rb.level, cb.level)[k]);
        }
    minimum = lo;
    maximum = hi;
    return true;
}
