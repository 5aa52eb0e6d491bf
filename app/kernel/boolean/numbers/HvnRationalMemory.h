#pragma once
// The pool of the exact boolean: every exact number, point, piece and list node of a run is
// a block of one size class, taken from a free list and pushed back on it, so that millions
// of them come and go without the system heap. A class's chunks start small and double up
// to a whole chunk, so that a small part, or a thread that does little of a run, holds
// about what it uses. Chunks go back only together, the largest first, to a small store
// the next run takes them from first, so that a run does not pay for fresh pages each time.
#include <cstddef>
#include <cstdint>
#include <map>
#include <new>
#include <vector>

namespace HvnRational {

// What a refused chunk throws.
class BadAllocation : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "bad allocation"; }
};

class MemoryManager {
public:
    // Blocks are multiples of 16 bytes: a free block holds an 8-byte link, and pool objects
    // hold pointers and doubles.
    static constexpr size_t kGranule = 16;
    // A whole chunk holds floor(kChunkBytes / s) + 1 blocks of the rounded size s.
    static constexpr size_t kChunkBytes = 524287;
    // A class's first chunk holds floor(kFirstChunkBytes / s) blocks, at least one; each
    // further one twice the blocks of the one before, up to a whole chunk.
    static constexpr size_t kFirstChunkBytes = 4096;
    // Whole chunks of the classes up to kKeptClass all take kKeptChunkBytes, so that any of
    // them may serve any of those classes in a later run. Chunks up to that size are kept.
    static constexpr size_t kKeptClass = 4096;
    static constexpr size_t kKeptChunkBytes = kChunkBytes + 1 + kKeptClass;

    MemoryManager() = default;
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;
    virtual ~MemoryManager();

    // A block of at least `size` bytes, aligned to 16; throws BadAllocation when the system
    // refuses a chunk.
    void* Allocate(size_t size)
    {
        const size_t i = (size - 1) / kGranule; // size 0 wraps to the slow path
        if (i < m_free.size()) {
            if (FreeBlock* b = m_free[i]) {
                m_free[i] = b->next;
                // Blocks freed long ago are cold: the next request of the class reads its
                // block's link, so it is asked for now.
                __builtin_prefetch(b->next);
                ++m_blocks;
                return b;
            }
        }
        return AllocateFromNewChunk(size);
    }
    // Back on the free list of its size class; the next request of that class gets it first.
    void Deallocate(size_t size, void* block) noexcept
    {
        if (!block)
            return;
        const size_t i = (size - 1) / kGranule; // size 0 wraps to the slow path
        FreeBlock* b = static_cast<FreeBlock*>(block);
        --m_blocks;
        if (i < m_free.size()) {
            b->next = m_free[i];
            m_free[i] = b;
        } else {
            DeallocateSlow(size, b);
        }
    }
    // Every block of this manager becomes invalid; its chunks go to the kept store, up to
    // its limit, and the rest back to the system.
    void ReleaseAll() noexcept;

    // The kept store, shared by every manager of the process (taken from only when a class
    // runs out of blocks, so its lock is not on the way of a block). A class takes the
    // smallest kept chunk that holds at least the blocks it would get from the system.
    // The store holds at most the bytes of `chunks` whole chunks, in chunks of any size.
    // SetKeptChunkLimit returns the previous limit; a lower one gives the excess back at
    // once, 0 empties it.
    static size_t SetKeptChunkLimit(size_t chunks) noexcept;
    static size_t GetKeptChunkCount() noexcept;
    static size_t GetKeptChunkBytes() noexcept;
    static constexpr size_t kDefaultKeptChunks = 64;

    // Blocks handed out and not yet given back, and chunks held.
    size_t GetBlockCount() const { return m_blocks; }
    size_t GetChunkCount() const { return m_chunks.size() + m_otherChunks.size(); }
    // The size class of a request.
    static size_t RoundedSize(size_t size) { return size == 0 ? kGranule : (size + kGranule - 1) / kGranule * kGranule; }

    // The manager of the calling thread that pool objects come from and go back to; set and
    // restore it with CurrentScope.
    static MemoryManager* GetCurrent() noexcept { return s_current; }
    static void SetCurrent(MemoryManager* manager) noexcept { s_current = manager; }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    void* AllocateFromNewChunk(size_t size);
    struct Chunk {
        void* start;
        size_t bytes;
    };
    static Chunk TakeKeptChunk(size_t atLeast) noexcept;
    static void* NewChunk(size_t bytes);
    void DeallocateSlow(size_t size, FreeBlock* b) noexcept;

    // Index (s / 16) - 1 for the sizes up to a whole chunk; sizes above it in m_freeLarge,
    // so that a huge request does not grow the table with it.
    std::vector<FreeBlock*> m_free;
    // Per class, the blocks of its newest chunk not yet handed out, taken in address order
    // once the free list is empty: a chunk's pages are touched only as its blocks are used,
    // so a small run costs what it uses, not half a mebibyte per class.
    struct Fresh {
        char* next = nullptr;
        char* end = nullptr;
        size_t blocks = 0; // of the class's newest chunk; 0 before its first
    };
    std::vector<Fresh> m_fresh;
    std::map<size_t, FreeBlock*> m_freeLarge;
    // Chunks of at most kKeptChunkBytes, which may be kept, and the larger ones.
    std::vector<Chunk> m_chunks;
    std::vector<void*> m_otherChunks;
    size_t m_blocks = 0;

    // Per thread: one boolean runs on one thread, several may run on several. Initial-exec,
    // as every pool operation reads it and the library is linked into programs.
    static constinit thread_local MemoryManager* s_current __attribute__((tls_model("initial-exec")));
};

// Makes a manager current for a scope and restores the previous one on every exit.
class CurrentScope {
public:
    explicit CurrentScope(MemoryManager* manager) noexcept : m_previous(MemoryManager::GetCurrent())
    {
        MemoryManager::SetCurrent(manager);
    }
    ~CurrentScope() { MemoryManager::SetCurrent(m_previous); }
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

private:
    MemoryManager* m_previous;
};

inline void* AllocateFromCurrent(size_t size)
{
    MemoryManager* m = MemoryManager::GetCurrent();
    if (!m)
        throw BadAllocation();
    return m->Allocate(size);
}

inline void DeallocateToCurrent(size_t size, void* block) noexcept
{
    // An object must die while its manager is current; without one its block stays in its
    // chunk until the manager releases everything.
    if (MemoryManager* m = MemoryManager::GetCurrent())
        m->Deallocate(size, block);
}

// Base of every pool object: its block comes from the current manager and goes back to the
// free list of exactly its own size.
class RationalMemObject {
public:
    virtual ~RationalMemObject() = default;

    static void* operator new(size_t size) { return AllocateFromCurrent(size); }
    static void operator delete(void* block, size_t size) noexcept { DeallocateToCurrent(size, block); }
};

// Standard containers whose nodes are pool blocks.
template <class T>
class PoolAllocator {
public:
    using value_type = T;

    PoolAllocator() noexcept = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t n)
    {
        if (n > SIZE_MAX / sizeof(T))
            throw BadAllocation();
        return static_cast<T*>(AllocateFromCurrent(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { DeallocateToCurrent(n * sizeof(T), p); }

    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace HvnRational
