#pragma once
// Anything that can be cut into layers: mesh parts, supports, beams, cached meshes. Callers
// fill a request record and ask the item for one layer at a time.
#include <cstdint>
#include <string>
#include <vector>

#include "slicing/layers/M2DSlice.h"

class ISliceable {
public:
    // One layer request. Projects derive their own contexts from it.
    struct ContextSlice {
        virtual ~ContextSlice() = default;

        // Texts items append while slicing; the caller reads or drops them afterwards.
        std::vector<std::wstring> messages;
        M2DSlice* target = nullptr; // not owned
        M2DSliceZRange layerZRange;
    };

    virtual ~ISliceable() = default;
    // The item's extent in internal units.
    virtual void GetBoundingBox(int32_t& minX, int32_t& maxX, int32_t& minY, int32_t& maxY, int32_t& minZ,
                                int32_t& maxZ) = 0;
    // Lets an item number its parts before slicing.
    virtual void AssignIdentifiers(void* /*unused*/) {}
    virtual void ReservedOperation(void* /*unused*/) {}
    // Whether the item can be sliced cleanly; problems go into `messages` when given.
    virtual bool Check(std::vector<std::wstring>* /*messages*/) { return true; }
    // Writes the item's cross-section at the context's layer into the context's target.
    virtual bool Slice(ContextSlice& context) = 0;
};
