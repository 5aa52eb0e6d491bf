#pragma once
// The vector attribute values an imported slice set offers as filter choices (indices 0, 2
// and 6 of its contours and vector blocks, without "no value") and whether its layers hold
// skin vectors (types 6 to 8, point blocks included), taken from the vector types the
// stack's layers use. A read gathers those as it goes (M2DSliceTypeGatherer), so the parked
// layers are not loaded back for them.
#include <cstdint>
#include <map>
#include <set>

#include "slicing/layers/M2DSliceTypeGatherer.h"

class M2DSliceStack;

namespace SliceViewer {

struct SliceAttributeValues {
    std::map<int, std::set<uint16_t>> values;
    bool skinVectors = false;
    // The values at the index (empty for an index not gathered).
    const std::set<uint16_t>& Get(int index) const;
};

SliceAttributeValues AttributeValuesOf(const M2DSliceStackVectorTypes& types);
// Looks at every layer of the stack (loading the parked ones).
SliceAttributeValues GatherAttributeValues(M2DSliceStack& stack);

} // namespace SliceViewer
