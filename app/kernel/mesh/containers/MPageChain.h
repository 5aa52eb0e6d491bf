#pragma once
// A singly linked chain of 4 KiB pages for append-only scratch records; the last word of
// every page points at the next page.
#include <cstddef>
#include <cstdint>

struct MPageChain {
    static constexpr size_t PAGE_SIZE = 4096;
    static constexpr size_t PAGE_PAYLOAD = PAGE_SIZE - sizeof(void*);

    unsigned char* head = nullptr;
    unsigned char* current = nullptr;
    uint32_t pageCount = 0;
    uint32_t usedInPage = 0;
    uint64_t bytesUsed = 0;

    MPageChain() = default;
    MPageChain(const MPageChain&) = delete;
    MPageChain& operator=(const MPageChain&) = delete;
    ~MPageChain();

    // Room for `size` bytes (1 to PAGE_PAYLOAD, rounded up to pointer alignment), in the
    // current page or a new one at the end of the chain; null for any other size.
    void* Allocate(size_t size);

    static unsigned char* NextPage(const unsigned char* page);
};

// Deletes every page and resets the chain; returns null for the caller's page pointer.
void* ReleasePageChain(MPageChain& chain);
