#pragma once
// One mesh cut at one level straight into a machine layer record or a contour layer, without
// a slice stack (machine formats, supports, the slice preview). The process keeps, for every
// mesh and placement cut, the slicer with a triangle sweep over the mesh, so a run of levels
// over one mesh costs about what a stack costs however many meshes are cut in turn; a changed
// mesh or placement is swept again. The least recently cut go first once the sweeps together
// pass a budget (a sixteenth of the physical memory, at least 256 MiB). Calls on different meshes
// may run at the same time on different threads; calls on one mesh wait for each other.
#include <cstddef>
#include <cstdint>

#include "kernel/polygon2d/ContourLayer.h"
#include "slicing/slicer/MSliceTargets.h"

class MMTransform;
class MStlBase;

// The layer's contours and open polylines replaced by the cut at `level`; a mesh held on disk
// is brought into memory first (standard storage) and left there. True.
bool SliceToHatchLayer(int32_t level, MStlBase* mesh, const MMTransform* placement, HatchLayer& target);
// The same into a contour layer (open polylines as open records).
bool SliceToContourLayer(int32_t level, MStlBase* mesh, const MMTransform* placement, CONTOUR_LAYER& target);

// What the kept sweeps hold (for tests and benchmarks).
struct SliceFrontEndUse {
    size_t states = 0;
    size_t bytes = 0;
    // States made since the process started: a mesh, placement and storage met anew, or again
    // after the budget let it go.
    uint64_t made = 0;
};
SliceFrontEndUse GetSliceFrontEndUse();
// The budget in bytes; the former one back. Lowering it lets kept sweeps go at the next cut.
size_t SetSliceFrontEndBudget(size_t bytes);
