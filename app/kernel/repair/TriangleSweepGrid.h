#pragma once
// The sweep order of a pair search and its grid: the points of the meshes are merged in
// (z, x, y) order; a triangle opens at its lowest corner and closes at its highest. The
// widest front of open triangles sizes a g x g grid over the x-y box of the corners.
#include <cstdint>
#include <vector>

class PairSearchTriangleCollection;

class TriangleSweepGrid {
public:
    // Fills the order, the widest front and the grid from the collection; resets its visit
    // counters. Meshes keep their point fans meanwhile.
    void Build(PairSearchTriangleCollection& collection);

    // g for a widest front: floor(sqrt(maxActive)) / 5, at least 1.
    static uint32_t CellCount(uint32_t maxActive);

    // Collection indices by lowest corner.
    std::vector<uint32_t> order;
    uint32_t maxActive = 0;
    uint32_t cells = 1; // g
    // The corners' x-y box widened by 10 units on each side.
    int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    int64_t cellWidth = 1, cellHeight = 1;
};
