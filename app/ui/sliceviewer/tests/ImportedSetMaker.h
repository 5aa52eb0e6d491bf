#pragma once
// An imported slice set for the tests of what gathers and shows slice sets: one closed
// triangle of the given size per height, shown as slices.
#include <cstdint>
#include <utility>
#include <vector>

#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"
#include "ui/sliceviewer/ImportedSlices.h"

namespace slicetest {

inline SliceViewer::ImportedSlices* MakeImportedSet(const std::vector<int32_t>& heights, int32_t size = 100)
{
    M2DSliceStack stack;
    for (int32_t h : heights) {
        M2DSliceContoursAccess contours = stack.GetOrCreateSlice(h)->EditContours();
        M2DSliceContour* c = contours->AddContour();
        for (auto [x, y] : {std::pair{0, 0}, {size, 0}, {size, size}})
            c->AddPoint(x, y);
        c->closed = true;
    }
    auto* set = new SliceViewer::ImportedSlices(stack);
    set->SetDisplayMode(SliceViewer::ImportedSlices::SliceDisplay);
    return set;
}

} // namespace slicetest
