#pragma once
// The paged memory service underneath the memory pools: address space reserved in large
// regions (top-down, one reservation per region), pages handed out by number from a
// bitmap, memory committed and decommitted in groups of 8 pages. Pages at the start of
// the numbering (the precommit size) are committed once and stay committed.
//
// Settings come from the registry ("SOFTWARE\Harrowgrove\MemoryManagement", first under
// HKEY_LOCAL_MACHINE, then HKEY_CURRENT_USER): MemoryPageSize, PoolExpandSize and
// MemoryPrecommitSize, REG_DWORD. Pages are found by rounding an address down, so the page
// size is a power of two from 8 KiB up to the 64 KiB reservation granule.
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/CommonExport.h"
#include "common/Locking.h"

class HVN_COMMON_API PagedAllocator : public StdBase::LocalLocking {
public:
    static constexpr uint32_t DEF_EXPAND_SIZE = 134217728;
    static constexpr uint32_t DEF_PAGE_SIZE = 8192;
    static constexpr uint32_t DEF_PRECOMMIT_SIZE = 10485760;
    static constexpr uint32_t PAGES_PER_GROUP = 8;
    static constexpr uint32_t PAGE_BUDGET = 1u << 30; // bytes of pages an allocator numbers

    // Settings from the registry.
    PagedAllocator();
    // Settings as given, with the same rounding as registry values.
    PagedAllocator(uint32_t pageSize, uint32_t expandSize, uint32_t precommitSize);
    virtual ~PagedAllocator();
    PagedAllocator(const PagedAllocator&) = delete;
    PagedAllocator& operator=(const PagedAllocator&) = delete;

    // A committed page, or null when every page of the budget is in use.
    // Throws std::bad_alloc when no region can be reserved.
    virtual void* AllocatePage();
    // Addresses outside every region, and pages not in use, are ignored.
    virtual void ReleasePage(void* page);
    // The start of the page in use that holds address, or null. Takes no lock.
    virtual void* GetPageOf(const void* address) const;
    // Releases the reservation of every region none of whose pages is in use (the
    // precommitted region stays). Page numbers stay as they were: a released region is
    // reserved again, with its size, when one of its pages is wanted.
    virtual void ReleaseUnusedRegions();

    uint32_t GetPageSize() const { return m_pageSize; }
    uint32_t GetPageShift() const { return m_pageShift; }
    uint32_t GetExpandSize() const { return m_expandSize; }
    // Before the first page request: the setting; afterwards the bytes of the precommitted pages.
    uint32_t GetPrecommitSize() const { return m_precommitSize; }
    uint32_t GetPrecommittedPages() const { return m_precommittedPages; }
    uint32_t GetPageCapacity() const { return m_pageCapacity; }
    uint32_t GetPagesInUse() const { return m_pagesInUse; }
    // Base and size of every reserved region.
    std::vector<std::pair<const void*, size_t>> GetRegions() const;

    // Paged bytes in use over all paged allocators, and their peak.
    static uint32_t GetPagedBytesInUse();
    static uint32_t GetPagedBytesPeak();

private:
    struct Region {
        std::atomic<uintptr_t> base{0}; // 0 while not reserved
        std::atomic<size_t> size{0};
        uint32_t firstPage = 0;
        uint32_t pageCount = 0; // 0: slot never used
    };

    void ApplySettings(uint64_t pageSize, uint64_t expandSize, uint64_t precommitSize);
    void SetUp();
    uintptr_t Reserve(size_t bytes);
    uintptr_t PageAddress(uint32_t page);
    bool FindPage(uintptr_t address, uint32_t& page, uintptr_t& regionBase) const;
    bool PageInUse(uint32_t page) const;
    void SetBit(uint32_t page, bool inUse);
    uint8_t ByteOf(uint32_t index) const;

    std::unique_ptr<uint8_t[]> m_bitmap;
    uint32_t m_bitmapBytes = 0;
    uint32_t m_pageCapacity = 0;
    uint32_t m_pagesInUse = 0;
    uint32_t m_precommittedPages = 0;
    uint32_t m_precommitSize = DEF_PRECOMMIT_SIZE;
    uint32_t m_pageSize = DEF_PAGE_SIZE;
    uint32_t m_pageShift = 13;
    uint32_t m_expandSize = DEF_EXPAND_SIZE;
    uint32_t m_regionSlots = 0;
    std::unique_ptr<Region[]> m_regions;
    uint32_t m_firstFreeByte = 0; // every bitmap byte before it is full
    std::atomic<bool> m_setUp{false};
};
