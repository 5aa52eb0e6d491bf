#include "kernel/mesh/core/MStlTriangleListOrder.h"

#include <algorithm>
#include <cstdint>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElementStores.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"

namespace {

// Below this the threads cost more to wake than the walk.
constexpr size_t kSlotsInParallelFrom = size_t(1) << 16;

// The triangles of the only surface holding any, when they run through consecutive slots
// of the store from the head's slot on: each slot's link leads to the next slot, the last
// one's nowhere. Only links and mask indices are read, which every slot has.
bool TakeFromSlots(MStlBase* mesh, MLargeArray<MStlTriangle*>& triangles, MLargeArray<uint32_t>& indices)
{
    const MStlTriangleList* list = nullptr;
    bool single = true;
    mesh->GetSurfaceList().VisitSurfaces([&](MStlSurface* s) {
        if (s->GetTriangles().GetCount() == 0)
            return;
        single = single && !list;
        list = &s->GetTriangles();
    });
    const size_t n = mesh->CountTriangles();
    if (!single || !list || list->GetCount() != n)
        return false;
    const MStlTriangleStore& store = mesh->GetElementStores().Triangles();
    constexpr size_t kChunk = MStlTriangleStore::CHUNK_SIZE;
    const uintptr_t head = reinterpret_cast<uintptr_t>(MStlTriangleNode::FromValue(list->GetHead()));
    size_t first = SIZE_MAX;
    for (size_t c = 0; c < store.GetChunkCount() && first == SIZE_MAX; ++c) {
        const uintptr_t begin = reinterpret_cast<uintptr_t>(store.GetChunk(c));
        if (head >= begin && head < begin + kChunk * sizeof(MStlTriangleNode) &&
            (head - begin) % sizeof(MStlTriangleNode) == 0)
            first = c * kChunk + (head - begin) / sizeof(MStlTriangleNode);
    }
    if (first == SIZE_MAX || first + n > size_t(store.GetSlotCount()))
        return false;
    triangles.Resize(n);
    indices.Resize(n);
    const int64_t chunkFrom = int64_t(first / kChunk), chunkTo = int64_t((first + n - 1) / kChunk);
    int broken = 0;
#pragma omp parallel for schedule(static) reduction(| : broken) if (n >= kSlotsInParallelFrom)
    for (int64_t c = chunkFrom; c <= chunkTo; ++c) {
        MStlTriangleNode* chunk = store.GetChunk(size_t(c));
        const size_t base = size_t(c) * kChunk;
        const size_t from = std::max(base, first), to = std::min(base + kChunk, first + n);
        // The node after this chunk's last: the next chunk's first, or none after the tail.
        const MStlTriangleNode* after = to < first + n ? store.GetChunk(size_t(c) + 1) : nullptr;
        for (size_t s = from; s < to; ++s) {
            MStlTriangleNode* node = chunk + (s - base);
            const MStlTriangleNode* next = s + 1 < base + kChunk ? (s + 1 < first + n ? node + 1 : nullptr) : after;
            broken |= node->next != next;
            triangles[s - first] = &node->value;
            indices[s - first] = node->value.index;
        }
    }
    return !broken;
}

} // namespace

void TakeTrianglesInListOrder(MStlBase* mesh, MLargeArray<MStlTriangle*>& triangles, MLargeArray<uint32_t>& indices)
{
    triangles.Release();
    indices.Release();
    if (!mesh || TakeFromSlots(mesh, triangles, indices))
        return;
    triangles.Release();
    indices.Release();
    triangles.Reserve(mesh->CountTriangles());
    indices.Reserve(mesh->CountTriangles());
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        triangles.PushBack(t);
        indices.PushBack(t->index);
    });
}

void TakeTrianglesInListOrder(MStlBase* mesh, MLargeArray<MStlTriangle*>& triangles)
{
    MLargeArray<uint32_t> indices;
    TakeTrianglesInListOrder(mesh, triangles, indices);
}
