#pragma once
// One mesh cut at one level straight into a machine layer record or a contour layer, without
// a slice stack (machine formats, supports). Each thread keeps, for the last few meshes it
// cut, the slicer with a triangle sweep over the mesh, so a run of levels over one mesh costs
// about what a stack costs; a changed mesh or placement is swept again. Calls on different
// meshes may run at the same time on different threads; one mesh is cut by one thread at a
// time.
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
