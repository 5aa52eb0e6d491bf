#pragma once
// Whether any two triangles of a mesh on integer positions cross one another, in the sense of
// GridTrianglesCross, decided exactly.
//
// A box broad phase is quadratic on finely sampled flat faces: long thin triangles fanned
// round a hole each have a box that holds thousands of others. So every height at which
// level triangles lie is first shown clean by a sweep in its plane: the level triangles'
// edges, and the level edges of the other triangles, meet only in common ends, no point at
// that height lies on a level triangle but in its corners, and no two level triangles have
// the same corners. Where that holds, a level triangle can only be crossed by a triangle
// that passes through its height, and those pairs are tested exactly; every other pair
// lies between triangles that are not level, whose boxes are small. Where it does not
// hold, every pair whose boxes meet is tested, so the answer is always the pairwise one.
#include <array>
#include <cstdint>
#include <vector>
#include "kernel/geometry/predicates/GridTriangleCrossing.h"

struct GridMesh {
    // Coordinates within +-2^30.
    std::vector<GridPosition> points;
    std::vector<std::array<uint32_t, 3>> triangles;
    // The triangles that take part (empty: all); one whose corners lie on a line never does.
    std::vector<uint8_t> taking;
    // Of those, the ones whose pairs are asked (empty: all): a pair is tested when either of
    // its two is asked.
    std::vector<uint8_t> asked;
};

struct GridMeshCrossing {
    bool crosses = false;
    // Every height was shown clean by its sweep; otherwise the pairwise test decided.
    bool levelsShownClean = false;
};

GridMeshCrossing FindGridMeshCrossing(const GridMesh& mesh);

// The same answer from every pair whose boxes meet: slow where long triangles lie side by
// side, and the fallback of the above.
bool GridMeshCrossesPairwise(const GridMesh& mesh);
