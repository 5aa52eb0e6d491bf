#pragma once
// A part's mesh under its placement as a sliceable item of the project model: the slicer's
// mesh item with the one setting the project model decides, whether the mesh carries shell
// records. The item keeps one slicing operator across all the layers it is asked for.
#include "slicing/slicer/MSliceableStlBase.h"

namespace HvnAM {

class SliceableStl : public MSliceableStlBase {
public:
    // Neither is owned; both must outlive the item and stay unchanged while it is used.
    SliceableStl(const MMTransform* transform, MStlBase* mesh) : MSliceableStlBase(transform, mesh) {}

    // Set by the maker from the mesh's shell records (their summed count is not zero).
    bool hasShellRecords = false;
};

} // namespace HvnAM
