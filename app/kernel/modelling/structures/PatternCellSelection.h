#pragma once
// The grid of the pattern filler and the choice of its cells: the cells a master mesh's
// surface and graphs pass through, and the connected regions of the other cells, each
// classified inside or outside by one ray cast against the master.
#include <cstddef>
#include <cstdint>
#include <vector>

class MStlBase;

// Cell (i, j, k) is the box from origin + (i, j, k) pitch to origin + (i+1, j+1, k+1) pitch.
struct PatternGrid {
    int32_t origin[3] = {0, 0, 0};
    int32_t pitch[3] = {1, 1, 1};
    int32_t count[3] = {0, 0, 0};
};

// The grid cell of a coordinate along an axis: floor((p - origin) / pitch).
int64_t PatternGridCellOf(int64_t p, int64_t origin, int64_t pitch);

// One byte per grid cell (1: filled), i outermost, k fastest: the order the filler visits.
class PatternCellMap {
public:
    // Grids above this many cells are refused.
    static constexpr size_t kMaxCells = size_t(1) << 28;

    // Every cell set to `value`; false (and the map emptied) for a grid without cells, with
    // a pitch below 1 or with more than kMaxCells cells.
    bool Reset(const PatternGrid& grid, uint8_t value);
    const PatternGrid& GetGrid() const { return m_grid; }
    size_t GetCellCount() const { return m_cells.size(); }
    bool Contains(int64_t i, int64_t j, int64_t k) const
    {
        return i >= 0 && j >= 0 && k >= 0 && i < m_grid.count[0] && j < m_grid.count[1] && k < m_grid.count[2];
    }
    size_t Index(int64_t i, int64_t j, int64_t k) const
    {
        return (size_t(i) * size_t(m_grid.count[1]) + size_t(j)) * size_t(m_grid.count[2]) + size_t(k);
    }
    // 0 for a cell outside the grid.
    uint8_t Get(int64_t i, int64_t j, int64_t k) const { return Contains(i, j, k) ? m_cells[Index(i, j, k)] : 0; }
    void Set(int64_t i, int64_t j, int64_t k, uint8_t value) { m_cells[Index(i, j, k)] = value; }
    size_t CountFilled() const;

private:
    PatternGrid m_grid;
    std::vector<uint8_t> m_cells;
};

// What a selection did, for callers that report it.
struct PatternSelectionStats {
    size_t touched = 0;  // cells the surface or graphs reach
    size_t regions = 0;  // enclosed regions classified by a ray
    size_t attempts = 0; // ray directions drawn, recasts included
};

// The ray directions of one selection: x := x 48271 mod 2147483647 from seed 1, three draws
// a, b, c a direction (c, b, a), made unit unless shorter than 2^-26.
class PatternRayDirections {
public:
    void Next(double direction[3]);

private:
    uint64_t Draw();
    uint64_t m_state = 1;
};

// Fill mode 1: the touched cells and the enclosed cells found inside; fill mode 2: only the
// inside cells, every cell within 3 units of the surface counting as touched. Sets the map
// entry of each selected cell to 1 and leaves the others. False, with the map unchanged,
// for another mode, a null or empty master, or a master that touches no cell of the grid.
// A region whose ray grazes the master is cast again in a new direction, at most
// kMaxAttempts times; the last count decides.
bool SelectPatternCells(MStlBase* master, PatternCellMap& map, int fillMode, PatternSelectionStats* stats = nullptr);

constexpr int kPatternMaxRayAttempts = 64;
