#pragma once
// The vector attribute values an imported slice set offers as filter choices (indices 0, 2
// and 6, without "no value") and whether its layers hold skin vectors. Gathered while a
// file is read: each layer component is looked at as the stack parks it, and what is still
// in memory at the end is looked at then, so the parked layers are not loaded back for it.
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

class M2DSlice;
class M2DSliceStack;

namespace SliceViewer {

struct SliceAttributeValues {
    std::map<int, std::set<uint16_t>> values;
    bool skinVectors = false;
    // The values at the index (empty for an index not gathered).
    const std::set<uint16_t>& Get(int index) const;
};

class SliceAttributeGatherer {
public:
    SliceAttributeGatherer() = default;
    SliceAttributeGatherer(const SliceAttributeGatherer&) = delete;
    SliceAttributeGatherer& operator=(const SliceAttributeGatherer&) = delete;
    // Stops watching the stack if still watching.
    ~SliceAttributeGatherer();

    // Looks at every component the stack parks from now on.
    void Watch(M2DSliceStack& stack);
    // Stops watching and returns the values of the stack's layers: a component in memory as
    // it is now, a parked one as it was seen parked, one neither in memory nor seen (parked
    // before the watch, or written straight to disk) loaded and looked at.
    SliceAttributeValues Finish(M2DSliceStack& stack);

private:
    // What one component holds: the values at each of the three indices, and skin vectors.
    struct Seen {
        std::array<std::vector<uint16_t>, 3> values;
        bool skin = false;
    };
    static Seen Look(M2DSlice& slice, int kind);
    void Stop();

    M2DSliceStack* m_stack = nullptr;
    std::mutex m_mutex;
    // By slice: its contours, vectors and points as last seen parked.
    std::unordered_map<const M2DSlice*, std::array<std::optional<Seen>, 3>> m_seen;
};

} // namespace SliceViewer
