/*
 * Collects the distinct attribute values and the skin flag of a stack's layer components in two
 * stages. Watch installs a callback that summarises a component as the stack parks it and stores
 * the result by slice and slot. Finish removes that callback, then merges one summary per
 * component, loading a component just when it is neither in memory nor recorded. Slots 0, 1 and 2
 * mean contours, vectors and points throughout, in the order of kKinds. The callback fills the
 * shared map under a mutex; Finish reads it unlocked and so relies on the callback being gone.
 */
#include "slicing/viewer/SliceAttributeValues.h"

#include <algorithm>

#include "slicing/layers/M2DSlice.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"

namespace SliceViewer {

namespace {

// The position in this array is also the index into Seen::values, so its length must match the
// three lists there.
constexpr int kAttributeIndices[] = {0, 2, 6};
constexpr uint16_t kNoValue = 0xFFFF;
// The component kinds looked at, in the stack's numbering.
constexpr int kKinds[] = {M2DSliceStackSlice::Contours, M2DSliceStackSlice::Vectors, M2DSliceStackSlice::Points};

bool IsSkinType(const M2DSliceVectorTypeInfo& t) { return t.type >= 6 && t.type <= 8; }

bool IsInMemory(M2DSlice& slice, int slot)
{
    switch (slot) {
    case 0: return slice.GetContours().IsLoaded();
    case 1: return slice.GetVectors().IsLoaded();
    default: return slice.GetPoints().IsLoaded();
    }
}

void Load(M2DSlice& slice, int slot)
{
    switch (slot) {
    case 0: slice.LoadContours(); break;
    case 1: slice.LoadVectors(); break;
    default: slice.LoadPoints(); break;
    }
}

} // namespace

const std::set<uint16_t>& SliceAttributeValues::Get(int index) const
{
    static const std::set<uint16_t> none;
    auto it = values.find(index);
    return it == values.end() ? none : it->second;
}

// The callback captures this, so it has to leave the stack before the members go; a stack still
// being watched must therefore outlive the gatherer.
SliceAttributeGatherer::~SliceAttributeGatherer() { Stop(); }

void SliceAttributeGatherer::Stop()
{
    if (m_stack)
        m_stack->SetParkWatcher({});
    m_stack = nullptr;
}

SliceAttributeGatherer::Seen SliceAttributeGatherer::Look(M2DSlice& slice, int slot)
{
    Seen seen;
    // Values only of contours and vector blocks; point blocks count for the skin flag alone.
    auto take = [&seen](const M2DSliceVectorTypeInfo& t, bool values) {
        seen.skin = seen.skin || IsSkinType(t);
        if (!values)
            return;
        for (size_t k = 0; k < std::size(kAttributeIndices); ++k) {
            // Narrowed before the comparison, so an index of -1 also reads as 0xFFFF and is
            // dropped: 3, 3, -1, 5 leaves 3 and 5.
            const uint16_t v = uint16_t(t.indices[kAttributeIndices[k]]);
            if (v != kNoValue && std::find(seen.values[k].begin(), seen.values[k].end(), v) == seen.values[k].end())
                seen.values[k].push_back(v);
        }
    };
    switch (slot) {
    case 0:
        for (const M2DSliceContour* c = slice.GetContours().GetLayer().head; c; c = c->next)
            take(c->GetVectorType(), true);
        break;
    case 1:
        for (const M2DSliceVectorBlock* b = slice.GetVectors().GetLayer().head; b; b = b->next)
            take(b->GetVectorType(), true);
        break;
    default:
        for (const M2DSlicePointBlock* b = slice.GetPoints().GetLayer().head; b; b = b->next)
            take(b->GetVectorType(), false);
        break;
    }
    return seen;
}

void SliceAttributeGatherer::Watch(M2DSliceStack& stack)
{
    Stop();
    m_stack = &stack;
    stack.SetParkWatcher([this](M2DSliceStackSlice& slice, int kind) {
        const int* at = std::find(std::begin(kKinds), std::end(kKinds), kind);
        if (at == std::end(kKinds))
            return;
        const int slot = int(at - std::begin(kKinds));
        // Scanned before the lock is taken, so callbacks on several threads would wait for each
        // other just to store.
        Seen seen = Look(slice, slot);
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_seen[&slice][slot] = std::move(seen);
    });
}

SliceAttributeValues SliceAttributeGatherer::Finish(M2DSliceStack& stack)
{
    if (m_stack == &stack)
        Stop();
    SliceAttributeValues out;
    // Creates the sets up front, so an index without values is still present in the result.
    for (int index : kAttributeIndices)
        out.values[index];
    auto merge = [&out](const Seen& seen) {
        out.skinVectors = out.skinVectors || seen.skin;
        for (size_t k = 0; k < std::size(kAttributeIndices); ++k)
            out.values[kAttributeIndices[k]].insert(seen.values[k].begin(), seen.values[k].end());
    };
    const uint32_t count = stack.GetSliceCount();
    for (uint32_t i = 0; i < count; ++i) {
        M2DSlice* slice = stack.GetSlice(i);
        if (!slice)
            continue;
        auto recorded = m_seen.find(slice);
        for (int slot = 0; slot < 3; ++slot) {
            // Memory comes before the record, since a component may have changed after it was
            // parked.
            if (IsInMemory(*slice, slot)) {
                merge(Look(*slice, slot));
            } else if (recorded != m_seen.end() && recorded->second[slot]) {
                merge(*recorded->second[slot]);
            } else {
                Load(*slice, slot);
                merge(Look(*slice, slot));
            }
        }
    }
    // The keys are slice addresses, which a later slice could reuse and so inherit an old summary.
    m_seen.clear();
    return out;
}

} // namespace SliceViewer
