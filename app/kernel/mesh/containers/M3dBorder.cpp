#include "kernel/mesh/containers/M3dBorder.h"
#include <cstring>
#include <mutex>

namespace {

// The shared free list. It lives until exit; pages given back after it is gone go
// straight to the system.
struct PageList {
    std::mutex lock;
    void* top = nullptr;
    size_t count = 0;
    ~PageList()
    {
        std::lock_guard<std::mutex> guard(lock);
        while (top) {
            void* next;
            std::memcpy(&next, top, sizeof(next));
            ::operator delete(top);
            top = next;
        }
        count = 0;
        Gone() = true;
    }
    static bool& Gone()
    {
        static bool gone = false;
        return gone;
    }
};

PageList& Pages()
{
    static PageList list;
    return list;
}

} // namespace

namespace m3dpages {

void* AcquireZeroedPage()
{
    if (!PageList::Gone()) {
        PageList& list = Pages();
        std::lock_guard<std::mutex> guard(list.lock);
        if (void* page = list.top) {
            std::memcpy(&list.top, page, sizeof(void*));
            --list.count;
            return page;
        }
    }
    void* page = ::operator new(PAGE_SIZE);
    std::memset(page, 0, PAGE_SIZE);
    return page;
}

void ReleasePages(void* first)
{
    if (PageList::Gone()) {
        while (first) {
            void* next;
            std::memcpy(&next, first, sizeof(next));
            ::operator delete(first);
            first = next;
        }
        return;
    }
    if (!first)
        return;
    // The chain goes on top as it is: the next pages taken come in the chain's order, so a
    // pool that takes them lies in memory as the one that gave them back did, and a ring
    // built in it is walked through memory in order.
    void* last = first;
    size_t n = 1;
    for (void* next; std::memcpy(&next, last, sizeof(next)), next; last = next)
        ++n;
    PageList& list = Pages();
    std::lock_guard<std::mutex> guard(list.lock);
    std::memcpy(last, &list.top, sizeof(void*));
    list.top = first;
    list.count += n;
}

size_t FreePageCount()
{
    PageList& list = Pages();
    std::lock_guard<std::mutex> guard(list.lock);
    return list.count;
}

} // namespace m3dpages
