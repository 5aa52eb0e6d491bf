#pragma once
// The mesh's chunk stores: triangle and point slots come in chunks of 1000, each slot
// carrying its mask index from its chunk's creation to its chunk's release.
#include <atomic>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>
#include "kernel/mesh/elements/MStlElements.h"

class MStlBase;
class MStlTriangleList;

// Fresh memory backed by the system on a helper thread, in order, ahead of the thread that
// will fill it: the clearing of new pages then runs beside that work instead of in its page
// faults. The contents are never changed, so the memory may be written meanwhile; it must
// stay mapped until Stop (or destruction) returns.
class MStlMemoryBacker {
public:
    MStlMemoryBacker() = default;
    MStlMemoryBacker(const MStlMemoryBacker&) = delete;
    MStlMemoryBacker& operator=(const MStlMemoryBacker&) = delete;
    ~MStlMemoryBacker() { Stop(); }
    // The ranges, backed one after the other; a running backing is stopped first. Nothing
    // happens for small ranges, or where the system cannot back memory ahead or no thread
    // can be had.
    void Start(std::vector<std::pair<void*, size_t>> ranges);
    // Stops soon (within one slice) and waits.
    void Stop();

private:
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

// The memory of a store's chunks: one chunk at a time from the heap, or many in one block
// (huge pages where the system has them) when many are wanted at once. A block goes when
// its first chunk goes; chunks are released last first.
template <class Node, uint32_t CHUNK>
class MStlChunkMemory {
public:
    MStlChunkMemory() = default;
    MStlChunkMemory(const MStlChunkMemory&) = delete;
    MStlChunkMemory& operator=(const MStlChunkMemory&) = delete;
    ~MStlChunkMemory();
    // k chunks appended to `chunks` (in one block when many), each readied by `init`.
    template <class Init>
    void Add(std::vector<Node*>& chunks, size_t k, Init init);
    // Room for n slots beside `freeSlots` free ones: many chunks are reserved in one block,
    // readied one by one as Add asks for them, while a helper thread has the system back the
    // block ahead of use, so that the clearing of fresh pages runs beside the work that
    // fills the chunks; a few chunks are readied at once.
    template <class Init>
    void ReserveAhead(std::vector<Node*>& chunks, size_t freeSlots, size_t n, Init init);
    // The memory of chunks reserved and not yet readied goes back to the system (they stay
    // reserved, to be backed again when readied).
    void TrimReserve();
    // Chunks reserved and not yet readied.
    size_t GetSpareCount() const { return m_blocks.empty() ? 0 : m_blocks.back().count - m_blocks.back().ready; }
    void FreeLast(std::vector<Node*>& chunks);
    void FreeAll(std::vector<Node*>& chunks);
    // Every chunk at once, the registered identities of their slots released first.
    void DropAll(std::vector<Node*>& chunks);
    // The last chunk goes, its slots' identities and mask indices given back, last slot
    // first; `last` forgets a slot of it.
    template <class Masks, class Element>
    void ReleaseLast(std::vector<Node*>& chunks, Masks& masks, Element*& last);
    // Mask indices for a new chunk's slots, entered in the container's table when it keeps one.
    template <class Masks>
    static void TakeIndices(Node* chunk, Masks& masks);
    // A slot's mask index goes back to the container.
    template <class Masks>
    static void ReleaseIndex(Masks& masks, uint32_t index);
    // Heap chunks for `slots` slots, the vector's capacity at least `capacity`; nothing is
    // left allocated when one fails.
    static std::vector<Node*> NewChunks(uint32_t slots, size_t capacity);

private:
    template <class Init>
    void AllocateBlock(std::vector<Node*>& chunks, size_t k, Init init);
    void ReserveBlock(const std::vector<Node*>& chunks, size_t k);
    // Up to k chunks readied from the last block's reserve; how many.
    template <class Init>
    size_t TakeSpare(std::vector<Node*>& chunks, size_t k, Init init);

    struct Block {
        size_t first, count;
        // Chunks of the block handed out so far (all but the last block's are complete).
        size_t ready;
        void* memory;
        size_t bytes;
    };
    std::vector<Block> m_blocks;
    MStlMemoryBacker m_backer;
};

class MStlTriangleStore {
public:
    static constexpr uint32_t CHUNK_SIZE = 1000;

    explicit MStlTriangleStore(MStlBase* mesh);
    MStlTriangleStore(const MStlTriangleStore&) = delete;
    MStlTriangleStore& operator=(const MStlTriangleStore&) = delete;
    ~MStlTriangleStore();

    MStlTriangle* TakeSlot();
    // The n slots that n calls of TakeSlot would hand out, in the same order, chunks added
    // as they would add them; unlike TakeSlot's, their fields and mask entries are left as
    // they were, for the caller to ready (MStlBase::AppendTriangles).
    void TakeSlots(size_t n, MStlTriangle** out);
    void ReturnSlot(MStlTriangle* t);
    void Preallocate(uint32_t n);
    // As Preallocate, but the slots beyond the free ones are readied only as they are taken,
    // while their memory is backed ahead of use (MStlChunkMemory::ReserveAhead).
    void ReserveAhead(uint32_t n);
    // See MStlChunkMemory::TrimReserve.
    void TrimReserve() { m_memory.TrimReserve(); }
    void AddChunk();
    // k chunks at once, in one block.
    void AddChunks(size_t k);
    void ReleaseLastChunk();
    void Clear();
    // Every chunk goes at once, without giving the slots' mask indices back one by one:
    // the owner resets the triangle mask container afterwards.
    void DropAll();
    void Defragment();
    // Exchanges the complete contents of two slots, list links included.
    void SwapSlots(MStlTriangle* a, MStlTriangle* b);

    MStlTriangleList& GetFreeList() { return *m_free; }
    size_t GetChunkCount() const { return m_chunks.size(); }
    MStlTriangleNode* GetChunk(size_t i) const { return m_chunks[i]; }
    uint32_t GetSlotCount() const { return uint32_t(m_chunks.size()) * CHUNK_SIZE; }
    MStlTriangle* GetLastSlot() const { return m_last; }

private:
    void InitChunk(MStlTriangleNode* chunk);

    MStlBase* m_mesh;
    MStlTriangleList* m_free;
    MStlTriangle* m_last = nullptr;
    std::vector<MStlTriangleNode*> m_chunks;
    MStlChunkMemory<MStlTriangleNode, CHUNK_SIZE> m_memory;
};

class MStlPointStore {
public:
    static constexpr uint32_t CHUNK_SIZE = 1000;

    explicit MStlPointStore(MStlBase* mesh) : m_mesh(mesh) {}
    MStlPointStore(const MStlPointStore&) = delete;
    MStlPointStore& operator=(const MStlPointStore&) = delete;
    ~MStlPointStore() { Clear(); }

    MStlPoint* TakeSlot();
    void ReturnSlot(MStlPoint* p);
    void AddChunk();
    void AddChunks(size_t k);
    void ReleaseLastChunk();
    void Clear();
    // As the triangle store's DropAll.
    void DropAll();
    // Chunks are added until the free list holds at least n slots.
    void Reserve(uint32_t n);
    // As the triangle store's ReserveAhead.
    void ReserveAhead(uint32_t n);
    // See MStlChunkMemory::TrimReserve.
    void TrimReserve() { m_memory.TrimReserve(); }
    void Defragment();

    size_t GetChunkCount() const { return m_chunks.size(); }
    MStlPointNode* GetChunk(size_t i) const { return m_chunks[i]; }
    uint32_t GetSlotCount() const { return uint32_t(m_chunks.size()) * CHUNK_SIZE; }
    uint32_t GetFreeCount() const { return m_freeCount; }

private:
    void InitChunk(MStlPointNode* chunk);

    MStlBase* m_mesh;
    // Free list: taken from the front, returned at the back.
    MStlPointNode* m_freeHead = nullptr;
    MStlPointNode* m_freeTail = nullptr;
    uint32_t m_freeCount = 0;
    MStlPoint* m_last = nullptr;
    std::vector<MStlPointNode*> m_chunks;
    MStlChunkMemory<MStlPointNode, CHUNK_SIZE> m_memory;
};

class MStlElementStores {
public:
    explicit MStlElementStores(MStlBase* mesh) : m_triangles(mesh), m_points(mesh), m_mesh(mesh) {}
    MStlTriangleStore& Triangles() { return m_triangles; }
    MStlPointStore& Points() { return m_points; }
    MStlBase* GetMesh() const { return m_mesh; }

private:
    MStlTriangleStore m_triangles;
    MStlPointStore m_points;
    MStlBase* m_mesh;
};
