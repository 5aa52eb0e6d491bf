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
    PageList& list = Pages();
    std::lock_guard<std::mutex> guard(list.lock);
    while (first) {
        void* next;
        std::memcpy(&next, first, sizeof(next));
        std::memcpy(first, &list.top, sizeof(void*));
        list.top = first;
        ++list.count;
        first = next;
    }
}

size_t FreePageCount()
{
    PageList& list = Pages();
    std::lock_guard<std::mutex> guard(list.lock);
    return list.count;
}

} // namespace m3dpages
