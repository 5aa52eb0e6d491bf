#include "kernel/mesh/containers/M3dBorder.h"
#include <cstdint>
#include <cstring>
#include <mutex>
#include <type_traits>
#include "kernel/mesh/containers/MLargeArray.h"

namespace {

// Fresh pages are cut from 2 MB chunks aligned to their size, so the system can back a
// whole chunk with one huge page: the pools touch pages all over their chains, and one
// TLB entry per chunk instead of one per page is most of their speed. Pages never go
// back to the system one by one; the chunks stay mapped until exit.
constexpr size_t CHUNK_SIZE = size_t(2) << 20;

// The shared free list and the chunk being cut. Nothing here has a destructor, so the
// list keeps working for pools that are destroyed during exit, after all statics.
struct PageList {
    std::mutex lock;
    void* top = nullptr;
    size_t count = 0;
    char* fresh = nullptr;
    char* freshEnd = nullptr;
};
static_assert(std::is_trivially_destructible_v<PageList>);

constinit PageList g_pages;

} // namespace

namespace m3dpages {

void* AcquireZeroedPage()
{
    PageList& list = g_pages;
    std::lock_guard<std::mutex> guard(list.lock);
    if (void* page = list.top) {
        std::memcpy(&list.top, page, sizeof(void*));
        --list.count;
        return page;
    }
    if (list.fresh == list.freshEnd) {
        // Large memory starts on a huge-page boundary and is already zero.
        list.fresh = static_cast<char*>(LargeAllocate(CHUNK_SIZE));
        list.freshEnd = list.fresh + CHUNK_SIZE;
    }
    void* page = list.fresh;
    list.fresh += PAGE_SIZE;
    return page;
}

void ReleasePages(void* first)
{
    if (!first)
        return;
    // The chain goes on top as it is: the next pages taken come in the chain's order, so a
    // pool that takes them lies in memory as the one that gave them back did, and a ring
    // built in it is walked through memory in order.
    void* last = first;
    size_t n = 1;
    for (void* next; std::memcpy(&next, last, sizeof(next)), next; last = next)
        ++n;
    PageList& list = g_pages;
    std::lock_guard<std::mutex> guard(list.lock);
    std::memcpy(last, &list.top, sizeof(void*));
    list.top = first;
    list.count += n;
}

size_t FreePageCount()
{
    PageList& list = g_pages;
    std::lock_guard<std::mutex> guard(list.lock);
    return list.count;
}

} // namespace m3dpages
