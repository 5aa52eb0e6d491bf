/*
 * Collects the distinct vector types of a stack by noting each component's types just before it is
 * parked. The watcher stores them by slice and kind, and Finish merges these notes with what it
 * finds in memory, loading a component only when neither is at hand. The stack must stay alive
 * until Finish or the destructor has removed the watcher, because a plain pointer to it is kept.
 */
#include "slicing/layers/M2DSliceTypeGatherer.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "slicing/layers/M2DSlice.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"

namespace {

using Kinds = M2DSliceStackVectorTypes;

// Orders by type, then flags, then indices, so two infos that agree in all three are one entry in
// the set. With equal types, flags 1 comes before flags 2 whatever the indices are.
struct TypeLess {
    bool operator()(const M2DSliceVectorTypeInfo& a, const M2DSliceVectorTypeInfo& b) const
    {
        if (a.type != b.type)
            return a.type < b.type;
        if (a.flags != b.flags)
            return a.flags < b.flags;
        return std::lexicographical_compare(std::begin(a.indices), std::end(a.indices), std::begin(b.indices),
                                            std::end(b.indices));
    }
};
using TypeSet = std::set<M2DSliceVectorTypeInfo, TypeLess>;

// The watch's kinds in the stack's numbering.
int KindOfStackKind(int stackKind)
{
    switch (stackKind) {
    case M2DSliceStackSlice::Contours: return Kinds::Contours;
    case M2DSliceStackSlice::Vectors: return Kinds::Vectors;
    case M2DSliceStackSlice::Points: return Kinds::Points;
    // The additional contours end up here, and the watcher skips a negative kind.
    default: return -1;
    }
}

bool IsInMemory(M2DSlice& slice, int kind)
{
    switch (kind) {
    case Kinds::Contours: return slice.GetContours().IsLoaded();
    case Kinds::Vectors: return slice.GetVectors().IsLoaded();
    default: return slice.GetPoints().IsLoaded();
    }
}

void Load(M2DSlice& slice, int kind)
{
    switch (kind) {
    case Kinds::Contours: slice.LoadContours(); break;
    case Kinds::Vectors: slice.LoadVectors(); break;
    default: slice.LoadPoints(); break;
    }
}

} // namespace

// The stack's watcher captures this object, so it has to be removed before the object goes.
M2DSliceTypeGatherer::~M2DSliceTypeGatherer() { Stop(); }

void M2DSliceTypeGatherer::Stop()
{
    if (m_stack)
        m_stack->SetParkWatcher({});
    m_stack = nullptr;
}

// Reads just what is in memory and loads nothing, so the caller must know that the component is
// loaded. An empty layer gives an empty list.
M2DSliceTypeGatherer::Types M2DSliceTypeGatherer::Look(M2DSlice& slice, int kind)
{
    TypeSet seen;
    switch (kind) {
    case Kinds::Contours:
        for (const M2DSliceContour* c = slice.GetContours().GetLayer().head; c; c = c->next)
            seen.insert(c->GetVectorType());
        break;
    case Kinds::Vectors:
        for (const M2DSliceVectorBlock* b = slice.GetVectors().GetLayer().head; b; b = b->next)
            seen.insert(b->GetVectorType());
        break;
    default:
        for (const M2DSlicePointBlock* b = slice.GetPoints().GetLayer().head; b; b = b->next)
            seen.insert(b->GetVectorType());
        break;
    }
    return Types(seen.begin(), seen.end());
}

void M2DSliceTypeGatherer::Watch(M2DSliceStack& stack)
{
    Stop();
    m_stack = &stack;
    stack.SetParkWatcher([this](M2DSliceStackSlice& slice, int stackKind) {
        const int kind = KindOfStackKind(stackKind);
        if (kind < 0)
            return;
        // The layer is walked before the mutex is taken, so threads that park at the same time
        // wait for each other only while storing. A later parking replaces the earlier note, as
        // the slice may have been edited in between.
        Types seen = Look(slice, kind);
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_seen[&slice][kind] = std::move(seen);
    });
}

M2DSliceStackVectorTypes M2DSliceTypeGatherer::Finish(M2DSliceStack& stack)
{
    // Stopped before the notes are read: the loads below can make the stack park other slices, and
    // a watcher still running would change m_seen during the search.
    if (m_stack == &stack)
        Stop();
    std::array<TypeSet, Kinds::KIND_COUNT> all;
    const uint32_t count = stack.GetSliceCount();
    for (uint32_t i = 0; i < count; ++i) {
        M2DSlice* slice = stack.GetSlice(i);
        if (!slice)
            continue;
        const auto recorded = m_seen.find(slice);
        for (int kind = 0; kind < Kinds::KIND_COUNT; ++kind) {
            // Memory comes before the note, because a component loaded back and edited since its
            // last parking no longer matches what was noted.
            if (IsInMemory(*slice, kind)) {
                const Types now = Look(*slice, kind);
                all[kind].insert(now.begin(), now.end());
            } else if (recorded != m_seen.end() && recorded->second[kind]) {
                all[kind].insert(recorded->second[kind]->begin(), recorded->second[kind]->end());
            } else {
                Load(*slice, kind);
                const Types now = Look(*slice, kind);
                all[kind].insert(now.begin(), now.end());
            }
        }
    }
    // The keys are slice addresses, which a later slice could reuse and so inherit old notes.
    m_seen.clear();
    M2DSliceStackVectorTypes out;
    // The sets are sorted, so the result does not depend on the order of slices or of parking.
    for (int kind = 0; kind < Kinds::KIND_COUNT; ++kind)
        out.byKind[kind].assign(all[kind].begin(), all[kind].end());
    return out;
}
