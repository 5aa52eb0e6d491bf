#pragma once
// One MemoryAllocator per request size for small requests (up to a quarter page), the
// heap for the rest and whenever no page is to be had. Locking is StdBase::NoLocking (one
// thread) or StdBase::LocalLocking (a recursive lock of its own around every call).
#include <map>
#include <new>
#include <ostream>

#include "common/Locking.h"
#include "common/memory/MemoryAllocator.h"

template <class Locking>
class SizeMappedAllocator : public AbstractAllocator, public Locking {
public:
    SizeMappedAllocator() : m_source(GetDefaultPagedAllocator()) {}
    explicit SizeMappedAllocator(PagedAllocator& source) : m_source(source) {}
    SizeMappedAllocator(const SizeMappedAllocator& other)
        : AbstractAllocator(), Locking(other), m_allocators(other.m_allocators), m_source(other.m_source)
    {
    }
    SizeMappedAllocator& operator=(const SizeMappedAllocator&) = delete;
    // Returns no pages, like the allocators it owns.
    ~SizeMappedAllocator() override = default;

    void* NewObject(unsigned int size) override
    {
        typename Locking::Guard guard(*this);
        if (size <= m_source.GetPageSize() / 4) {
            if (void* p = AllocatorFor(size).NewObject(size))
                return p;
        }
        return ::operator new(size);
    }

    void ReleaseObject(void* object) override
    {
        if (object == nullptr)
            return;
        typename Locking::Guard guard(*this);
        if (void* page = m_source.GetPageOf(object)) {
            const unsigned int size = MemoryAllocator::ObjectSizeOfPage(page);
            if (size == m_lastSize && m_last != nullptr) {
                m_last->ReleaseObjectInPage(object, page);
                return;
            }
            auto it = m_allocators.find(size);
            if (it != m_allocators.end())
                it->second.ReleaseObjectInPage(object, page);
            return; // a page of another allocator is not ours to touch
        }
        ::operator delete(object);
    }

    // Every pooled object at once: the pages of every size go back to the page source.
    // Objects that came from the heap (large requests) are not affected.
    void ReleaseAll()
    {
        typename Locking::Guard guard(*this);
        for (auto& entry : m_allocators)
            entry.second.ReleaseAllPages();
    }

    // Whether the object lies in a page of the page source (else it came from the heap).
    bool IsPooled(const void* object) const { return object && m_source.GetPageOf(object) != nullptr; }

    void TraceIt(std::wostream&) const {}

    PagedAllocator& GetPageSource() const { return m_source; }

private:
    // Runs of one size are common: the last allocator asked is kept at hand.
    MemoryAllocator& AllocatorFor(unsigned int size)
    {
        if (size != m_lastSize || m_last == nullptr) {
            auto it = m_allocators.find(size);
            if (it == m_allocators.end())
                it = m_allocators.try_emplace(size, size, m_source).first;
            m_last = &it->second;
            m_lastSize = size;
        }
        return *m_last;
    }

    std::map<unsigned int, MemoryAllocator> m_allocators;
    PagedAllocator& m_source;
    MemoryAllocator* m_last = nullptr; // points into m_allocators, whose nodes never move
    unsigned int m_lastSize = 0;
};

// For the transform objects of the mesh kernel.
HVN_COMMON_API extern SizeMappedAllocator<StdBase::LocalLocking> g_mmtransforms_hvn_memory_allocator;
