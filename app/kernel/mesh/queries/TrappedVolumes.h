#pragma once
// Closed pockets inside a part: empty space from which loose build material cannot flow
// out. A grid of cubic cells covers the part's box with one empty layer around it. Every
// row of cell centres along each axis is one line through the triangle tree: the parity of
// the crossings before a centre tells whether it lies in material, and a crossing between
// two neighbouring centres closes the way between them. Empty cells reached from the
// grid's border drain; every other connected run of empty cells is one pocket.
//
// Drainage goes every way through the grid, so an opening narrower than a cell does not
// drain a pocket; a row whose crossings do not pair up (an open mesh) holds no material,
// which lets the surrounding space drain through its hole.
#include <cstdint>
#include <functional>
#include <vector>

class MStlBase;
class TriangleBoxTree;

namespace MeshQueries {

struct TrappedVolume {
    double volume = 0; // cubic internal units: cells times the cube of the step
    int64_t cells = 0;
    int32_t layers = 0; // cells the pocket spans along Z
    // Mesh coordinates of the pocket's cells: x min, x max, y min, y max, z min, z max.
    int32_t box[6] = {0, 0, 0, 0, 0, 0};
};

// The grid of one detection, for callers that look at the same cells.
struct TrappedVolumeGrid {
    int32_t counts[3] = {0, 0, 0};
    int32_t step = 0;
    // Centre of cell (i, j, k) on axis a: centre[a] + index * step. The centres sit a
    // fraction of a unit off the integer lattice, so no row meets a mesh corner.
    double centre[3] = {0, 0, 0};
    uint64_t bytes = 0; // memory held by the grid and its fill
    int64_t unpairedRows = 0;
};

enum class TrappedVolumeStatus {
    Done,
    BadStep, // a step below one unit
    GridTooLarge, // more cells than the detection holds (kMaxTrappedVolumeCells)
    Cancelled
};

// A byte a cell: half a gigabyte at most.
inline constexpr uint64_t kMaxTrappedVolumeCells = uint64_t(1) << 29;

struct TrappedVolumeRequest {
    int32_t step = 10000; // internal length units
    double minimalVolume = 0; // cubic internal units; smaller pockets are left out
    // Told the fraction done now and then; answering false stops the detection.
    std::function<bool(double)> progress;
};

// The pockets of the tree's triangles, largest first (ties by position). `grid`, when
// given, describes the cells used. An empty tree has none.
TrappedVolumeStatus FindTrappedVolumes(const TriangleBoxTree& tree, const TrappedVolumeRequest& request,
                                       std::vector<TrappedVolume>& out, TrappedVolumeGrid* grid = nullptr);
// The same over every triangle of the mesh.
TrappedVolumeStatus FindTrappedVolumes(MStlBase& mesh, const TrappedVolumeRequest& request,
                                       std::vector<TrappedVolume>& out, TrappedVolumeGrid* grid = nullptr);

} // namespace MeshQueries
