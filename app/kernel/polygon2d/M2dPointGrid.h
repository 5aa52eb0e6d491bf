#pragma once
// Integer points (each with a value) bucketed by square cells, for the points near a
// segment: a walk over the cell columns the segment spans visits only the cells within
// reach of it, and only the columns holding points, so a long slanted segment costs
// neither its box nor its length in cells.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>
#include "kernel/polygon2d/M2dRadixSort.h"

template <class Value>
class M2dPointGrid {
public:
    struct Entry {
        uint64_t key;
        int32_t x, y;
        Value value;
    };

    // Square cells of `cell` units (at least 64, which keeps a margin's cell numbers in the
    // keys' 32 bits); best about the length of the segments asked for, so that a segment
    // spans few columns and a cell holds few points.
    explicit M2dPointGrid(int64_t cell = 64) : m_cell(std::max<int64_t>(cell, 64)) {}

    void Add(int32_t x, int32_t y, const Value& value) { m_entries.push_back({Key(CellOf(x), CellOf(y)), x, y, value}); }
    // After the last Add, before the first query. Entries go in order of cell column, cell
    // row, x and y; entries at one position keep no particular order among themselves.
    void Build()
    {
        if (m_entries.size() < 64 || !RadixSortEntries())
            std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
                return a.key != b.key ? a.key < b.key : (a.x != b.x ? a.x < b.x : a.y < b.y);
            });
    }
    // f(entry) for every point within `margin` of the segment (and some more); each once.
    template <class F>
    void Near(double x0, double y0, double x1, double y1, double margin, F&& f) const
    {
        if (x0 > x1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const int64_t first = CellOf(x0 - margin), last = CellOf(x1 + margin);
        const double slope = x1 > x0 ? (y1 - y0) / (x1 - x0) : 0;
        for (int64_t cx = first; cx <= last;) {
            // The segment's y range over this column of cells, widened by the margin.
            double ya = y0, yb = y1;
            if (x1 > x0) {
                const double left = std::clamp(double(cx * m_cell) - margin, x0, x1);
                const double right = std::clamp(double((cx + 1) * m_cell) + margin, x0, x1);
                ya = y0 + (left - x0) * slope;
                yb = y0 + (right - x0) * slope;
            }
            const int64_t low = CellOf(std::min(ya, yb) - margin), high = CellOf(std::max(ya, yb) + margin);
            // A column's keys ascend with the row: one search finds its stretch, and the
            // entry after it names the next column holding any, so that a long segment
            // over a sparse grid costs its occupied columns, not its length in cells.
            const uint64_t highKey = Key(cx, high);
            auto it = std::lower_bound(m_entries.begin(), m_entries.end(), Key(cx, low),
                                       [](const Entry& e, uint64_t k) { return e.key < k; });
            for (; it != m_entries.end() && it->key <= highKey; ++it)
                f(*it);
            if (it == m_entries.end())
                break;
            cx = std::max(cx + 1, ColumnOf(it->key));
        }
    }

private:
    // The order of Build as one number per entry, its digits the cell column and row
    // counted from the lowest ones and the position inside the cell, sorted by digits of
    // that number: a border's points cost a few passes instead of a comparison sort. False,
    // with nothing changed, when the box of the cells is too large for 64 bits.
    bool RadixSortEntries()
    {
        int64_t minCx = INT64_MAX, maxCx = INT64_MIN, minCy = INT64_MAX, maxCy = INT64_MIN;
        for (const Entry& e : m_entries) {
            const int64_t cx = ColumnOf(e.key), cy = RowOf(e.key);
            minCx = std::min(minCx, cx);
            maxCx = std::max(maxCx, cx);
            minCy = std::min(minCy, cy);
            maxCy = std::max(maxCy, cy);
        }
        const uint64_t rows = uint64_t(maxCy - minCy) + 1, cell = uint64_t(m_cell);
        const unsigned __int128 span = (unsigned __int128)(uint64_t(maxCx - minCx) + 1) * rows * cell * cell;
        if (span > UINT64_MAX)
            return false;
        std::vector<std::pair<uint64_t, uint32_t>> order(m_entries.size());
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const Entry& e = m_entries[i];
            const int64_t cx = ColumnOf(e.key), cy = RowOf(e.key);
            const uint64_t inX = uint64_t(int64_t(e.x) - cx * m_cell), inY = uint64_t(int64_t(e.y) - cy * m_cell);
            order[i] = {((uint64_t(cx - minCx) * rows + uint64_t(cy - minCy)) * cell + inX) * cell + inY, uint32_t(i)};
        }
        RadixSortByKey(order, [](const std::pair<uint64_t, uint32_t>& o) { return o.first; });
        std::vector<Entry> sorted;
        sorted.reserve(m_entries.size());
        for (const auto& o : order)
            sorted.push_back(m_entries[o.second]);
        m_entries.swap(sorted);
        return true;
    }

    int64_t CellOf(double v) const { return int64_t(std::floor(v / double(m_cell))); }
    int64_t CellOf(int32_t v) const
    {
        const int64_t w = v;
        return w >= 0 ? w / m_cell : -((-w + m_cell - 1) / m_cell);
    }
    static int64_t ColumnOf(uint64_t key) { return int64_t(key >> 32) - (int64_t(1) << 31); }
    static int64_t RowOf(uint64_t key) { return int64_t(key & 0xFFFFFFFFu) - (int64_t(1) << 31); }
    static uint64_t Key(int64_t cx, int64_t cy)
    {
        return (uint64_t(cx + (int64_t(1) << 31)) << 32) ^ uint64_t(cy + (int64_t(1) << 31));
    }

    int64_t m_cell;
    std::vector<Entry> m_entries;
};
