#pragma once
// The distinct vector types a stack's layers use, gathered while the stack is filled: each
// contour, vector and point component is looked at as the stack parks it (its park
// watcher), and what is still in memory at the end is looked at then, so that a reader
// summarises a stack larger than memory without loading its parked layers back. A
// component neither in memory nor seen parked (parked before the watch, or streamed
// straight to disk) is loaded and looked at.
#include <array>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "slicing/layers/M2DSliceVectorType.h"

class M2DSlice;
class M2DSliceStack;

struct M2DSliceStackVectorTypes {
    enum Kind { Contours = 0, Vectors = 1, Points = 2, KIND_COUNT = 3 };
    // By kind, each type once (the additional contours are not looked at).
    std::array<std::vector<M2DSliceVectorTypeInfo>, KIND_COUNT> byKind;
};

class M2DSliceTypeGatherer {
public:
    M2DSliceTypeGatherer() = default;
    M2DSliceTypeGatherer(const M2DSliceTypeGatherer&) = delete;
    M2DSliceTypeGatherer& operator=(const M2DSliceTypeGatherer&) = delete;
    // Stops watching if still watching.
    ~M2DSliceTypeGatherer();

    // Looks at every component the stack parks from now on.
    void Watch(M2DSliceStack& stack);
    // Stops watching and returns the types of the stack's layers as they are now.
    M2DSliceStackVectorTypes Finish(M2DSliceStack& stack);

private:
    using Types = std::vector<M2DSliceVectorTypeInfo>;
    static Types Look(M2DSlice& slice, int kind);
    void Stop();

    M2DSliceStack* m_stack = nullptr;
    std::mutex m_mutex;
    // By slice: each kind's types as last seen parked.
    std::unordered_map<const M2DSlice*, std::array<std::optional<Types>, M2DSliceStackVectorTypes::KIND_COUNT>> m_seen;
};
