#include "kernel/boolean/numbers/HvnRationalMemory.h"

namespace HvnRational {

constinit thread_local MemoryManager* MemoryManager::s_current = nullptr;

namespace {
constexpr std::align_val_t kChunkAlignment{MemoryManager::kGranule};
}

MemoryManager::~MemoryManager()
{
    ReleaseAll();
}

void* MemoryManager::AllocateFromNewChunk(size_t size)
{
    if (size > SIZE_MAX - kGranule)
        throw BadAllocation();
    const size_t s = RoundedSize(size);
    const size_t i = s / kGranule - 1;
    const bool large = s > kChunkBytes + 1;

    if (large) {
        auto it = m_freeLarge.find(s);
        if (it != m_freeLarge.end() && it->second) {
            FreeBlock* b = it->second;
            it->second = b->next;
            ++m_blocks;
            return b;
        }
    } else if (i >= m_free.size()) {
        m_free.resize(i + 1, nullptr);
        m_fresh.resize(i + 1);
    } else if (FreeBlock* b = m_free[i]) { // a request of size 0 lands here
        m_free[i] = b->next;
        ++m_blocks;
        return b;
    } else if (m_fresh[i].next != m_fresh[i].end) {
        char* b = m_fresh[i].next;
        m_fresh[i].next += s;
        ++m_blocks;
        return b;
    }

    const size_t n = kChunkBytes / s;
    const size_t bytes = (n + 1) * s;
    m_chunks.reserve(m_chunks.size() + 1); // before the chunk, so that nothing leaks after it
    char* chunk = static_cast<char*>(::operator new(bytes, kChunkAlignment, std::nothrow));
    if (!chunk)
        throw BadAllocation();
    m_chunks.push_back(chunk);

    // Blocks 2 .. n+1 follow in address order, after whatever is released meanwhile.
    if (!large)
        m_fresh[i] = Fresh{chunk + s, chunk + bytes};
    ++m_blocks;
    return chunk;
}

void MemoryManager::DeallocateSlow(size_t size, FreeBlock* b) noexcept
{
    const size_t s = RoundedSize(size);
    const size_t i = s / kGranule - 1;
    if (s <= kChunkBytes + 1 && i < m_free.size()) {
        b->next = m_free[i];
        m_free[i] = b;
        return;
    }
    try {
        FreeBlock*& head = m_freeLarge[s];
        b->next = head;
        head = b;
    } catch (...) {
        // No room for the list entry: the block stays unused in its chunk until ReleaseAll.
    }
}

void MemoryManager::ReleaseAll() noexcept
{
    for (void* chunk : m_chunks)
        ::operator delete(chunk, kChunkAlignment);
    std::vector<void*>().swap(m_chunks);
    std::vector<FreeBlock*>().swap(m_free);
    std::vector<Fresh>().swap(m_fresh);
    m_freeLarge.clear();
    m_blocks = 0;
}

} // namespace HvnRational
