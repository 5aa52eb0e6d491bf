/*
 * Records are packed end to end into the chain's last page and are freed only all together, with
 * the pages.
 */
#include "kernel/mesh/containers/MPageChain.h"
#include <cstring>
#include <new>

namespace {
unsigned char** NextSlot(unsigned char* page)
{
    return reinterpret_cast<unsigned char**>(page + MPageChain::PAGE_PAYLOAD);
}
} // namespace

MPageChain::~MPageChain() { ReleasePageChain(*this); }

unsigned char* MPageChain::NextPage(const unsigned char* page)
{
    unsigned char* next;
    std::memcpy(&next, page + PAGE_PAYLOAD, sizeof(next));
    return next;
}

void* MPageChain::Allocate(size_t size)
{
    // Records are kept pointer-aligned.
    size = (size + alignof(void*) - 1) & ~(alignof(void*) - 1);
    // A size so close to the maximum that rounding wraps it to 0 is refused here too.
    if (size == 0 || size > PAGE_PAYLOAD)
        return nullptr;
    // With 8-byte pointers the payload is 4088: at 4080 used, a 16-byte record opens a new page
    // and the last 8 bytes stay unused.
    if (!current || usedInPage + size > PAGE_PAYLOAD) {
        auto* page = static_cast<unsigned char*>(::operator new(PAGE_SIZE, std::align_val_t(alignof(void*))));
        *NextSlot(page) = nullptr;
        if (current)
            *NextSlot(current) = page;
        else
            head = page;
        current = page;
        usedInPage = 0;
        ++pageCount;
    }
    void* p = current + usedInPage;
    usedInPage += uint32_t(size);
    bytesUsed += size;
    return p;
}

void* ReleasePageChain(MPageChain& chain)
{
    while (unsigned char* page = chain.head) {
        // The link lies inside the page, so it is read before the delete.
        chain.head = *NextSlot(page);
        ::operator delete(page, std::align_val_t(alignof(void*)));
    }
    // Back to the empty state, so the chain can be filled again or destroyed without a second
    // delete.
    chain.current = nullptr;
    chain.pageCount = 0;
    chain.usedInPage = 0;
    chain.bytesUsed = 0;
    return nullptr;
}
