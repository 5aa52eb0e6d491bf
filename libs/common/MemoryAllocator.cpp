#include "common/memory/MemoryAllocator.h"

#include <cstring>
#include <new>

#include "common/memory/HvnMemory.h"

// The page header: 32-bit counts and in-page offsets, then the page links.
struct MemoryAllocator::Page {
    uint32_t slotsPerPage;
    uint32_t slotsInUse;
    uint32_t neverUsedLeft;
    uint32_t objectSize;
    uint32_t slotSize;
    uint32_t nextNeverUsed; // offset of the next never-used slot, 0 when none is left
    uint32_t freeHead;      // offset of the first free slot, 0 when none
    uint32_t reserved;
    Page* next;
    Page* prev;
    MemoryAllocator* owner;
};

namespace {

inline void AddUsage(std::atomic<int64_t>& counter, int64_t delta)
{
    counter.store(counter.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}

} // namespace

std::atomic<int64_t> MemoryAllocator::m_heap_current_usage{0};
std::atomic<int64_t> MemoryAllocator::m_hvnmemory_current_usage{0};
std::atomic<int64_t> MemoryAllocator::m_memory_peak_usage{0};

// ---- AbstractAllocator

AbstractAllocator::~AbstractAllocator() = default;

void* AbstractAllocator::NewObjectThrow(unsigned int size, const char*, int) { return NewObjectThrow(size); }

void* AbstractAllocator::NewObjectThrow(unsigned int size)
{
    void* p = NewObject(size);
    if (p == nullptr)
        throw hvnmemory::BadAllocation();
    return p;
}

PagedAllocator& AbstractAllocator::GetDefaultPagedAllocator()
{
    static PagedAllocator allocator;
    return allocator;
}

// ---- MemoryAllocator

MemoryAllocator::MemoryAllocator() : m_source(GetDefaultPagedAllocator()) {}

MemoryAllocator::MemoryAllocator(PagedAllocator& source) : m_source(source) {}

MemoryAllocator::MemoryAllocator(unsigned int objectSize, PagedAllocator& source) : m_source(source)
{
    Init(objectSize);
}

MemoryAllocator::MemoryAllocator(const MemoryAllocator& other) : AbstractAllocator(), m_source(other.m_source) {}

MemoryAllocator::~MemoryAllocator() = default;

void MemoryAllocator::Init(unsigned int objectSize)
{
    static_assert(sizeof(Page) <= PAGE_HEADER_SIZE);
    m_objectSize = objectSize;
    if (objectSize == 0) {
        m_slotSize = 0;
        m_slotsPerPage = 0;
        return;
    }
    const uint64_t slot = (uint64_t{objectSize} + 3) / 4 * 4;
    m_slotSize = slot > UINT32_MAX ? 0 : static_cast<uint32_t>(slot);
    const uint32_t room = m_source.GetPageSize() - PAGE_HEADER_SIZE;
    m_slotsPerPage = m_slotSize != 0 ? room / m_slotSize : 0;
}

unsigned int MemoryAllocator::GetNumObjectsInPage() const { return m_slotsPerPage; }

unsigned int MemoryAllocator::GetPageOverUse() const
{
    return m_source.GetPageSize() - m_slotsPerPage * m_objectSize;
}

unsigned int MemoryAllocator::ObjectSizeOfPage(const void* page)
{
    return static_cast<const Page*>(page)->objectSize;
}

void MemoryAllocator::Unlink(Page*& head, Page* page)
{
    if (page->prev != nullptr)
        page->prev->next = page->next;
    else
        head = page->next;
    if (page->next != nullptr)
        page->next->prev = page->prev;
    page->next = page->prev = nullptr;
}

void MemoryAllocator::PushFront(Page*& head, Page* page)
{
    page->prev = nullptr;
    page->next = head;
    if (head != nullptr)
        head->prev = page;
    head = page;
}

void* MemoryAllocator::NewObject(unsigned int size)
{
    if (m_objectSize == 0) {
        if (size == 0)
            return nullptr;
        Init(size);
    }
    if (size != m_objectSize || m_slotsPerPage == 0)
        return nullptr;

    Page* page = m_partial;
    if (page == nullptr) {
        void* memory = m_source.AllocatePage();
        if (memory == nullptr)
            return nullptr;
        page = static_cast<Page*>(memory);
        page->slotsPerPage = m_slotsPerPage;
        page->slotsInUse = 0;
        page->neverUsedLeft = m_slotsPerPage;
        page->objectSize = m_objectSize;
        page->slotSize = m_slotSize;
        page->nextNeverUsed = PAGE_HEADER_SIZE;
        page->freeHead = 0;
        page->reserved = 0;
        page->next = page->prev = nullptr;
        page->owner = this;
        m_partial = page;
        ++m_pagesHeld;
    }

    char* const base = reinterpret_cast<char*>(page);
    uint32_t offset;
    if (page->freeHead != 0) {
        offset = page->freeHead;
        std::memcpy(&page->freeHead, base + offset, sizeof(uint32_t));
    } else {
        offset = page->nextNeverUsed;
        --page->neverUsedLeft;
        page->nextNeverUsed = page->neverUsedLeft != 0 ? offset + m_slotSize : 0;
    }
    if (++page->slotsInUse == page->slotsPerPage) {
        Unlink(m_partial, page);
        PushFront(m_full, page);
    }

    ++m_objectsInUse;
    AddUsage(m_hvnmemory_current_usage, size);
    const int64_t sum = m_heap_current_usage.load(std::memory_order_relaxed) +
                        m_hvnmemory_current_usage.load(std::memory_order_relaxed);
    if (sum > m_memory_peak_usage.load(std::memory_order_relaxed))
        m_memory_peak_usage.store(sum, std::memory_order_relaxed);
    return base + offset;
}

void MemoryAllocator::ReleaseObject(void* object) { ReleaseObjectInPage(object, m_source.GetPageOf(object)); }

void MemoryAllocator::ReleaseObjectInPage(void* object, void* pageStart)
{
    Page* page = static_cast<Page*>(pageStart);
    if (page == nullptr || page->owner != this)
        return;
    const uintptr_t offset = reinterpret_cast<uintptr_t>(object) - reinterpret_cast<uintptr_t>(page);
    if (offset < PAGE_HEADER_SIZE || (offset - PAGE_HEADER_SIZE) % m_slotSize != 0 ||
        (offset - PAGE_HEADER_SIZE) / m_slotSize >= page->slotsPerPage - page->neverUsedLeft ||
        page->slotsInUse == 0)
        return; // not an object handed out from this page

    const bool wasFull = page->slotsInUse == page->slotsPerPage;
    --page->slotsInUse;
    --m_objectsInUse;
    const uint32_t link = page->freeHead;
    std::memcpy(object, &link, sizeof link);
    page->freeHead = static_cast<uint32_t>(offset);
    AddUsage(m_hvnmemory_current_usage, -static_cast<int64_t>(m_objectSize));

    if (page->slotsInUse == 0) {
        Unlink(wasFull ? m_full : m_partial, page);
        m_source.ReleasePage(page);
        --m_pagesHeld;
    } else if (wasFull) {
        Unlink(m_full, page);
        PushFront(m_partial, page);
    } else if (page != m_partial) {
        Unlink(m_partial, page);
        PushFront(m_partial, page);
    }
}

void MemoryAllocator::ReleaseAllPages()
{
    for (Page** head : {&m_partial, &m_full}) {
        while (*head != nullptr) {
            Page* page = *head;
            *head = page->next;
            m_source.ReleasePage(page);
        }
    }
    AddUsage(m_hvnmemory_current_usage, -static_cast<int64_t>(m_objectsInUse) * m_objectSize);
    m_objectsInUse = 0;
    m_pagesHeld = 0;
}
