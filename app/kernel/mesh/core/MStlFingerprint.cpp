/*
 * Hashes each chunk of the point and triangle stores into its own two-word part, then folds the
 * parts serially in chunk order, after the chunk counts and the heads and counts of the point list
 * and the given lists. Node addresses are hashed along with coordinates and corners, so results
 * compare only within one process, while the mesh stays in the same storage.
 */
#include "kernel/mesh/core/MStlFingerprint.h"

#include <cstring>

#include "kernel/geometry/Parallel.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElementStores.h"
#include "kernel/mesh/elements/MStlTriangleList.h"

namespace {

// Two lanes with unrelated multipliers and shifts; each word goes into both.
struct Lanes {
    uint64_t a, b;
    explicit Lanes(uint64_t seed) : a(0x243F6A8885A308D3ull ^ seed), b(0x9E3779B97F4A7C15ull + seed * 0xD6E8FEB86659FD93ull)
    {
    }
    // For a fixed word each step is reversible (the multipliers are odd), so two differing states
    // stay different when the same words follow.
    void Add(uint64_t w)
    {
        a = (a ^ w) * 0xFF51AFD7ED558CCDull;
        a ^= a >> 33;
        b = (b + w) * 0xC4CEB9FE1A85EC53ull;
        b ^= b >> 29;
    }
    void Add(const void* p) { Add(uint64_t(reinterpret_cast<uintptr_t>(p))); }
};

// Going through uint32_t stops sign extension: x = -1, y = 0 gives 0x00000000FFFFFFFF, where a
// direct widening would overwrite y's half with ones.
uint64_t Words(int32_t x, int32_t y) { return uint64_t(uint32_t(x)) | uint64_t(uint32_t(y)) << 32; }

// Below this many chunks (of 1000 slots) one thread reads them all.
constexpr size_t kParallelChunks = 64;

} // namespace

MStlFingerprint FingerprintPointsAndTriangles(MStlBase& mesh, const std::vector<const MStlTriangleList*>& lists)
{
    MStlPointStore& points = mesh.GetElementStores().Points();
    MStlTriangleStore& triangles = mesh.GetElementStores().Triangles();
    const size_t pointChunks = points.GetChunkCount();
    const size_t chunks = pointChunks + triangles.GetChunkCount();
    // One result per chunk, folded in order afterwards: the same value on any thread count.
    std::vector<MStlFingerprint> parts(chunks);
    const long n = long(chunks);
    const int threads = ProcessorCount();
#pragma omp parallel for schedule(static) num_threads(threads) if (chunks >= kParallelChunks && threads > 1)
    for (long c = 0; c < n; ++c) {
        // The chunk's index is the seed, so equal words in different chunks still start from
        // different states.
        Lanes h{uint64_t(c)};
        if (size_t(c) < pointChunks) {
            const MStlPointNode* node = points.GetChunk(size_t(c));
            h.Add(node);
            for (uint32_t k = 0; k < MStlPointStore::CHUNK_SIZE; ++k, ++node) {
                h.Add(node->next);
                h.Add(Words(node->value.x, node->value.y));
                h.Add(uint64_t(uint32_t(node->value.z)));
            }
        } else {
            // Triangle chunks follow the point chunks: with 3 of those, c = 3 reads triangle chunk
            // 0.
            const MStlTriangleNode* node = triangles.GetChunk(size_t(c) - pointChunks);
            h.Add(node);
            for (uint32_t k = 0; k < MStlTriangleStore::CHUNK_SIZE; ++k, ++node) {
                h.Add(node->next);
                for (const MStlPoint* corner : node->value.points)
                    h.Add(corner);
            }
        }
        parts[size_t(c)] = MStlFingerprint{h.a, h.b};
    }
    Lanes h{uint64_t(chunks)};
    // Tells 3 + 2 chunks from 2 + 3, which share the seed 5.
    h.Add(uint64_t(pointChunks));
    const MStlPointContainer& list = mesh.GetPointContainer();
    h.Add(list.GetHeadNode());
    h.Add(uint64_t(uint32_t(list.GetCount())));
    h.Add(uint64_t(lists.size()));
    for (const MStlTriangleList* l : lists) {
        // A null list still adds three words, all zero, so every list takes up the same number.
        h.Add(l);
        h.Add(l ? l->GetHead() : nullptr);
        h.Add(uint64_t(l ? l->GetCount() : 0));
    }
    for (const MStlFingerprint& p : parts) {
        h.Add(p.a);
        h.Add(p.b);
    }
    // Both lanes once more over each other, so that every word reaches both halves.
    Lanes out{h.a};
    out.Add(h.b);
    out.Add(h.a);
    return MStlFingerprint{out.a, out.b};
}
