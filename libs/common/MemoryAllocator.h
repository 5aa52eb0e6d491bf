#pragma once
// Pools of equal-sized small objects carved out of the pages of a PagedAllocator: no
// per-object header, constant-time allocation and release.
#include <atomic>
#include <cstdint>

#include "common/CommonExport.h"
#include "common/memory/PagedAllocator.h"

class HVN_COMMON_API AbstractAllocator {
public:
    virtual ~AbstractAllocator();
    // Throw std::bad_alloc where NewObject has no memory to give.
    virtual void* NewObjectThrow(unsigned int size, const char* file, int line);
    virtual void* NewObjectThrow(unsigned int size);
    virtual void ReleaseObject(void* object) = 0;

    // The process-wide paged allocator, created on first use.
    static PagedAllocator& GetDefaultPagedAllocator();

protected:
    virtual void* NewObject(unsigned int size) = 0;
};

class HVN_COMMON_API MemoryAllocator : public AbstractAllocator {
public:
    static constexpr uint32_t PAGE_HEADER_SIZE = 64;

    MemoryAllocator();
    explicit MemoryAllocator(PagedAllocator& source);
    MemoryAllocator(unsigned int objectSize, PagedAllocator& source);
    // Copies the page source only.
    MemoryAllocator(const MemoryAllocator& other);
    MemoryAllocator& operator=(const MemoryAllocator&) = delete;
    // Returns no pages: owners call ReleaseAllPages first.
    ~MemoryAllocator() override;

    // An object of the allocator's size (fixed by the first request), or null for another
    // size, a size no page can hold, or when no page is to be had.
    void* NewObject(unsigned int size) override;
    // Pointers that are no object of this allocator are ignored.
    void ReleaseObject(void* object) override;
    // The same, for a caller that has already found the object's page (GetPageOf).
    void ReleaseObjectInPage(void* object, void* page);
    void ReleaseAllPages();

    unsigned int GetObjectSize() const { return m_objectSize; }
    unsigned int GetNumObjectsInPage() const;
    // Bytes of a page that hold no object data.
    unsigned int GetPageOverUse() const;
    unsigned int GetObjectsInUse() const { return m_objectsInUse; }
    unsigned int GetPagesHeld() const { return m_pagesHeld; }
    PagedAllocator& GetPageSource() const { return m_source; }

    // The object size written in the header of a page of some MemoryAllocator.
    static unsigned int ObjectSizeOfPage(const void* page);

    // Heap bytes that users report, bytes of objects in paged slots, peak of their sum.
    // Updated without read-modify-write atomics: approximate when several threads allocate.
    static std::atomic<int64_t> m_heap_current_usage;
    static std::atomic<int64_t> m_hvnmemory_current_usage;
    static std::atomic<int64_t> m_memory_peak_usage;

protected:
    void Init(unsigned int objectSize);

private:
    struct Page;

    void Unlink(Page*& head, Page* page);
    void PushFront(Page*& head, Page* page);

    PagedAllocator& m_source;
    uint32_t m_objectSize = 0;
    Page* m_partial = nullptr;
    Page* m_full = nullptr;
    uint32_t m_objectsInUse = 0;
    uint32_t m_pagesHeld = 0;
    uint32_t m_slotSize = 0;
    uint32_t m_slotsPerPage = 0;
};
