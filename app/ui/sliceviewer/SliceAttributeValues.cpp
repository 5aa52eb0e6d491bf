/*
 * Turns the vector types used by a stack's layers into sets of attribute values and a flag for
 * skin vectors. GatherAttributeValues gets those types from the stack and leaves the rest to
 * AttributeValuesOf.
 */
#include "ui/sliceviewer/SliceAttributeValues.h"

namespace SliceViewer {

namespace {

constexpr int kAttributeIndices[] = {0, 2, 6};
constexpr uint16_t kNoValue = 0xFFFF;

bool IsSkinType(const M2DSliceVectorTypeInfo& t) { return t.type >= 6 && t.type <= 8; }

} // namespace

// Looking up with find keeps an unknown index from being added to the map; the shared empty set
// lets a reference be returned for it.
const std::set<uint16_t>& SliceAttributeValues::Get(int index) const
{
    static const std::set<uint16_t> none;
    auto it = values.find(index);
    return it == values.end() ? none : it->second;
}

SliceAttributeValues AttributeValuesOf(const M2DSliceStackVectorTypes& types)
{
    SliceAttributeValues out;
    // Subscripting creates the empty set, so each gathered index has an entry even when no value
    // turns up.
    for (int index : kAttributeIndices)
        out.values[index];
    for (int kind = 0; kind < M2DSliceStackVectorTypes::KIND_COUNT; ++kind)
        for (const M2DSliceVectorTypeInfo& t : types.byKind[kind]) {
            out.skinVectors = out.skinVectors || IsSkinType(t);
            // Point blocks count for the skin flag alone.
            if (kind == M2DSliceStackVectorTypes::Points)
                continue;
            for (int index : kAttributeIndices)
                if (uint16_t(t.indices[index]) != kNoValue)
                    out.values[index].insert(uint16_t(t.indices[index]));
        }
    return out;
}

SliceAttributeValues GatherAttributeValues(M2DSliceStack& stack)
{
    return AttributeValuesOf(M2DSliceTypeGatherer().Finish(stack));
}

} // namespace SliceViewer
