#include "kernel/boolean/numbers/HvnRationalMemory.h"

#include <algorithm>
#include <mutex>

namespace HvnRational {

constinit thread_local MemoryManager* MemoryManager::s_current = nullptr;

namespace {
constexpr std::align_val_t kChunkAlignment{MemoryManager::kGranule};

// Chunks of at most kKeptChunkBytes that ended runs gave back, their pages already in the
// process, in all at most `limit` whole chunks' bytes. Fixed storage: giving back must not
// allocate, and the store stays usable after the exit's clean-up below for a manager that
// dies later.
struct KeptChunks {
    // Room for the small first chunks of several threads' pools besides the whole ones.
    static constexpr size_t kSlots = 4 * MemoryManager::kDefaultKeptChunks;
    std::mutex lock;
    size_t limit = MemoryManager::kDefaultKeptChunks;
    size_t count = 0;
    size_t held = 0; // bytes
    void* chunks[kSlots] = {};
    size_t bytes[kSlots] = {};

    size_t Room() const
    {
        const size_t cap = limit * MemoryManager::kKeptChunkBytes;
        return held < cap ? cap - held : 0;
    }

    // Chunks go back to the system until at most `keep` bytes are left.
    void TrimTo(size_t keep) noexcept
    {
        void* excess[kSlots];
        size_t n = 0;
        {
            std::lock_guard<std::mutex> hold(lock);
            while (held > keep) {
                excess[n++] = chunks[--count];
                held -= bytes[count];
            }
        }
        for (size_t k = 0; k < n; ++k)
            ::operator delete(excess[k], kChunkAlignment);
    }
};
constinit KeptChunks s_kept;

// At exit the kept chunks go back, so that leak checks see none.
struct FreeKeptAtExit {
    ~FreeKeptAtExit()
    {
        {
            std::lock_guard<std::mutex> hold(s_kept.lock);
            s_kept.limit = 0;
        }
        s_kept.TrimTo(0);
    }
} s_freeKeptAtExit;
} // namespace

size_t MemoryManager::SetKeptChunkLimit(size_t chunks) noexcept
{
    chunks = std::min(chunks, kDefaultKeptChunks);
    size_t previous;
    {
        std::lock_guard<std::mutex> hold(s_kept.lock);
        previous = s_kept.limit;
        s_kept.limit = chunks;
    }
    s_kept.TrimTo(chunks * kKeptChunkBytes);
    return previous;
}

size_t MemoryManager::GetKeptChunkCount() noexcept
{
    std::lock_guard<std::mutex> hold(s_kept.lock);
    return s_kept.count;
}

size_t MemoryManager::GetKeptChunkBytes() noexcept
{
    std::lock_guard<std::mutex> hold(s_kept.lock);
    return s_kept.held;
}

MemoryManager::Chunk MemoryManager::TakeKeptChunk(size_t atLeast) noexcept
{
    std::lock_guard<std::mutex> hold(s_kept.lock);
    size_t best = s_kept.count;
    for (size_t k = 0; k < s_kept.count; ++k)
        if (s_kept.bytes[k] >= atLeast && (best == s_kept.count || s_kept.bytes[k] < s_kept.bytes[best]))
            best = k;
    if (best == s_kept.count)
        return Chunk{nullptr, 0};
    const Chunk taken{s_kept.chunks[best], s_kept.bytes[best]};
    s_kept.held -= taken.bytes;
    --s_kept.count;
    s_kept.chunks[best] = s_kept.chunks[s_kept.count];
    s_kept.bytes[best] = s_kept.bytes[s_kept.count];
    return taken;
}

void* MemoryManager::NewChunk(size_t bytes)
{
    if (void* chunk = ::operator new(bytes, kChunkAlignment, std::nothrow))
        return chunk;
    // The system is short: what the store holds is worth more to it now.
    if (GetKeptChunkCount() == 0)
        return nullptr;
    s_kept.TrimTo(0);
    return ::operator new(bytes, kChunkAlignment, std::nothrow);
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

    // Before the chunk, so that nothing leaks after it.
    m_chunks.reserve(m_chunks.size() + 1);
    m_otherChunks.reserve(m_otherChunks.size() + 1);
    if (large) {
        char* chunk = static_cast<char*>(NewChunk(s));
        if (!chunk)
            throw BadAllocation();
        m_otherChunks.push_back(chunk);
        ++m_blocks;
        return chunk;
    }

    const size_t whole = kChunkBytes / s + 1;
    const size_t last = m_fresh[i].blocks;
    size_t blocks = last ? std::min(whole, 2 * last) : std::clamp<size_t>(kFirstChunkBytes / s, 1, whole);
    // Whole chunks of the small classes share one size, so that they serve one another.
    size_t bytes = s <= kKeptClass && blocks == whole ? kKeptChunkBytes : blocks * s;
    char* chunk = nullptr;
    if (bytes <= kKeptChunkBytes) {
        // A kept chunk is held by the process already: all of it serves the class.
        const Chunk kept = TakeKeptChunk(bytes);
        if (kept.start) {
            chunk = static_cast<char*>(kept.start);
            bytes = kept.bytes;
            blocks = std::min(whole, bytes / s);
        }
    }
    if (!chunk) {
        chunk = static_cast<char*>(NewChunk(bytes));
        if (!chunk)
            throw BadAllocation();
    }
    if (bytes <= kKeptChunkBytes)
        m_chunks.push_back(Chunk{chunk, bytes});
    else
        m_otherChunks.push_back(chunk);

    // Blocks 2 .. blocks follow in address order, after whatever is released meanwhile.
    m_fresh[i] = Fresh{chunk + s, chunk + blocks * s, blocks};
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
    // The largest are kept first: they serve any class.
    std::sort(m_chunks.begin(), m_chunks.end(), [](const Chunk& a, const Chunk& b) { return a.bytes > b.bytes; });
    if (!m_chunks.empty()) {
        std::lock_guard<std::mutex> hold(s_kept.lock);
        for (Chunk& c : m_chunks) {
            if (s_kept.count == KeptChunks::kSlots)
                break;
            if (c.bytes <= s_kept.Room()) {
                s_kept.chunks[s_kept.count] = c.start;
                s_kept.bytes[s_kept.count++] = c.bytes;
                s_kept.held += c.bytes;
                c.start = nullptr;
            }
        }
    }
    for (const Chunk& c : m_chunks)
        if (c.start)
            ::operator delete(c.start, kChunkAlignment);
    for (void* chunk : m_otherChunks)
        ::operator delete(chunk, kChunkAlignment);
    std::vector<Chunk>().swap(m_chunks);
    std::vector<void*>().swap(m_otherChunks);
    std::vector<FreeBlock*>().swap(m_free);
    std::vector<Fresh>().swap(m_fresh);
    m_freeLarge.clear();
    m_blocks = 0;
}

} // namespace HvnRational
