#pragma once
// The sweep order of a pair search and its grid. The points of the meshes are ranked in
// (z, x, y) order (each mesh keeps its points in that order; several meshes are merged); a
// triangle opens at its lowest corner and closes at its highest, and the triangles are
// ordered by the rank of their lowest corner. The widest front of open triangles sizes a
// g x g grid over the x-y box of the corners.
#include <cstdint>
#include <vector>

class PairSearchTriangleCollection;

class TriangleSweepGrid {
public:
    struct Box {
        // Minimum x, maximum x, minimum y, maximum y, minimum z, maximum z.
        int32_t box[6];
        uint8_t group;
    };

    void Build(const PairSearchTriangleCollection& collection);

    // g for a widest front: floor(sqrt(maxActive)) / 5, at least 1.
    static uint32_t CellCount(uint32_t maxActive);

    // Collection indices by lowest corner, and their boxes in the same order.
    std::vector<uint32_t> order;
    std::vector<Box> boxes;
    // The most triangles whose corner range holds one point.
    uint32_t maxActive = 0;
    uint32_t cells = 1; // g
    // The corners' x-y box widened by 10 units on each side.
    int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    int64_t cellWidth = 1, cellHeight = 1;
};
