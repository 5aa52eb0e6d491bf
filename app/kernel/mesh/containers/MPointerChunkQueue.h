#pragma once
// A first-in first-out queue of pointers in chunks of 1024 slots: 1023 entries and a link
// to the next chunk. A chunk is freed as soon as its last entry has been taken, so a
// breadth-first walk holds only the chunks between its read and write positions.
#include <cstdint>
#include <new>

class MPointerChunkQueue {
public:
    static constexpr uint32_t CHUNK_SLOTS = 1024;
    static constexpr uint32_t CHUNK_ENTRIES = CHUNK_SLOTS - 1;

    // One chunk that is both read and write chunk (std::bad_alloc when none can be made).
    MPointerChunkQueue() : readChunk(NewChunk()), writeChunk(readChunk) {}
    MPointerChunkQueue(const MPointerChunkQueue&) = delete;
    MPointerChunkQueue& operator=(const MPointerChunkQueue&) = delete;
    ~MPointerChunkQueue()
    {
        // The read chunk leads through the links to the write chunk.
        Chunk* c = readChunk;
        while (c) {
            Chunk* next = static_cast<Chunk*>(c->slots[CHUNK_ENTRIES]);
            delete c;
            c = next;
        }
    }

    // Stores the pointer; the 1023rd entry of a chunk moves writing to a new chunk at once.
    void Append(void* p)
    {
        writeChunk->slots[writeIndex++] = p;
        ++count;
        if (writeIndex == CHUNK_ENTRIES) {
            Chunk* c = NewChunk();
            writeChunk->slots[CHUNK_ENTRIES] = c;
            writeChunk = c;
            writeIndex = 0;
        }
    }
    // The oldest entry, null when the queue is empty. Taking a chunk's last entry frees it.
    void* Take()
    {
        if (count == 0)
            return nullptr;
        void* p = readChunk->slots[readIndex++];
        --count;
        if (readIndex == CHUNK_ENTRIES) {
            if (Chunk* next = static_cast<Chunk*>(readChunk->slots[CHUNK_ENTRIES])) {
                delete readChunk;
                readChunk = next;
                readIndex = 0;
            }
        }
        return p;
    }
    bool Empty() const { return count == 0; }

    struct Chunk {
        void* slots[CHUNK_SLOTS] = {};
    };

    Chunk* readChunk;
    Chunk* writeChunk;
    uint32_t count = 0;
    uint32_t readIndex = 0;
    uint32_t writeIndex = 0;

private:
    static Chunk* NewChunk() { return new Chunk(); }
};

inline void AppendToBlockList(MPointerChunkQueue& queue, void* p)
{
    queue.Append(p);
}
inline void* TakeFromBlockList(MPointerChunkQueue& queue)
{
    return queue.Take();
}

// The first position (0, 1 or 2) at which p occurs among a, b, c (a triangle's corners);
// 255 when it is none of them.
inline uint8_t IndexOfPointerInTriple(const void* p, const void* a, const void* b, const void* c)
{
    return p == a ? 0 : p == b ? 1 : p == c ? 2 : 255;
}
inline uint8_t IndexOfPointerInTriple(const void* p, const void* const triple[3])
{
    return IndexOfPointerInTriple(p, triple[0], triple[1], triple[2]);
}
