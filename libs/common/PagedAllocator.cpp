#include "common/memory/PagedAllocator.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/memory/HvnMemory.h"
#include "platform/win/files/Registry.h"
#include "platform/win/system/VirtualMemory.h"

namespace {

constexpr uint64_t kMiB = 1u << 20;
constexpr uint64_t kMinPageSize = 8192;
constexpr uint64_t kMaxPageSize = 65536; // regions start on this granule
constexpr uint64_t kMinExpandSize = 4 * kMiB;
constexpr uint64_t kMaxExpandSize = 0xFFF00000u;

std::atomic<uint32_t> g_pagedBytesInUse{0};
std::atomic<uint32_t> g_pagedBytesPeak{0};

uint64_t RoundUp(uint64_t v, uint64_t to) { return (v + to - 1) / to * to; }

void ReadSettings(HKEY root, uint64_t& pageSize, uint64_t& expandSize, uint64_t& precommitSize)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, L"SOFTWARE\\Harrowgrove\\MemoryManagement", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    auto read = [key](const wchar_t* name, uint64_t& into) {
        DWORD type = 0;
        DWORD value = 0;
        DWORD bytes = sizeof value;
        if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &bytes) == ERROR_SUCCESS &&
            type == REG_DWORD && bytes == sizeof value)
            into = value;
    };
    read(L"PoolExpandSize", expandSize);
    read(L"MemoryPageSize", pageSize);
    read(L"MemoryPrecommitSize", precommitSize);
    RegCloseKey(key);
}

} // namespace

PagedAllocator::PagedAllocator()
{
    uint64_t pageSize = DEF_PAGE_SIZE;
    uint64_t expandSize = DEF_EXPAND_SIZE;
    uint64_t precommitSize = DEF_PRECOMMIT_SIZE;
    ReadSettings(HKEY_LOCAL_MACHINE, pageSize, expandSize, precommitSize);
    ReadSettings(HKEY_CURRENT_USER, pageSize, expandSize, precommitSize);
    ApplySettings(pageSize, expandSize, precommitSize);
}

PagedAllocator::PagedAllocator(uint32_t pageSize, uint32_t expandSize, uint32_t precommitSize)
{
    ApplySettings(pageSize, expandSize, precommitSize);
}

void PagedAllocator::ApplySettings(uint64_t pageSize, uint64_t expandSize, uint64_t precommitSize)
{
    uint64_t page = kMinPageSize;
    while (page < pageSize && page < kMaxPageSize)
        page <<= 1;
    m_pageSize = static_cast<uint32_t>(page);
    m_pageShift = 0;
    for (uint64_t p = page; p > 1; p >>= 1)
        ++m_pageShift;
    m_expandSize = static_cast<uint32_t>(std::min(std::max(RoundUp(expandSize, kMiB), kMinExpandSize), kMaxExpandSize));
    m_precommitSize = static_cast<uint32_t>(precommitSize);
}

PagedAllocator::~PagedAllocator()
{
    if (m_regions) {
        for (uint32_t i = 0; i < m_regionSlots; ++i) {
            const uintptr_t base = m_regions[i].base.load();
            if (base != 0)
                VirtualFree(reinterpret_cast<void*>(base), 0, MEM_RELEASE);
        }
    }
    const uint64_t bytes = uint64_t{m_pagesInUse} * m_pageSize;
    g_pagedBytesInUse -= static_cast<uint32_t>(std::min<uint64_t>(bytes, g_pagedBytesInUse.load()));
}

uint32_t PagedAllocator::GetPagedBytesInUse() { return g_pagedBytesInUse.load(); }
uint32_t PagedAllocator::GetPagedBytesPeak() { return g_pagedBytesPeak.load(); }

uint8_t PagedAllocator::ByteOf(uint32_t index) const
{
    return std::atomic_ref<uint8_t>(m_bitmap[index]).load(std::memory_order_relaxed);
}

bool PagedAllocator::PageInUse(uint32_t page) const
{
    return page < m_pageCapacity && (ByteOf(page / 8) & (0x80u >> (page % 8))) != 0;
}

void PagedAllocator::SetBit(uint32_t page, bool inUse)
{
    const uint8_t bit = static_cast<uint8_t>(0x80u >> (page % 8));
    std::atomic_ref<uint8_t> byte(m_bitmap[page / 8]);
    if (inUse)
        byte.fetch_or(bit, std::memory_order_relaxed);
    else
        byte.fetch_and(static_cast<uint8_t>(~bit), std::memory_order_relaxed);
}

uintptr_t PagedAllocator::Reserve(size_t bytes)
{
    void* p = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_TOP_DOWN, PAGE_READWRITE);
    if (p == nullptr) {
        unsigned int size = 0;
        void* address = nullptr;
        hvnmemory::FindBiggestVirtual(size, address);
        if (size >= bytes)
            p = VirtualAlloc(address, bytes, MEM_RESERVE, PAGE_READWRITE);
    }
    if (p == nullptr)
        throw hvnmemory::BadAllocation();
    return reinterpret_cast<uintptr_t>(p);
}

void PagedAllocator::SetUp()
{
    if (m_setUp.load(std::memory_order_relaxed))
        return;
    m_pageCapacity = (PAGE_BUDGET / m_pageSize + 7) / 8 * 8;
    m_bitmapBytes = m_pageCapacity / 8;
    m_bitmap = std::make_unique<uint8_t[]>(m_bitmapBytes);
    const uint64_t groupBytes = uint64_t{PAGES_PER_GROUP} * m_pageSize;
    uint64_t precommit = RoundUp(RoundUp(m_precommitSize, 65536), groupBytes);
    precommit = std::min(precommit, uint64_t{m_pageCapacity} * m_pageSize);
    m_precommittedPages = static_cast<uint32_t>(precommit / m_pageSize);
    m_precommitSize = static_cast<uint32_t>(precommit);
    m_regionSlots = m_pageSize / 8;
    m_regions = std::make_unique<Region[]>(m_regionSlots);
    if (m_precommitSize != 0) {
        const uintptr_t base = Reserve(m_precommitSize);
        if (VirtualAlloc(reinterpret_cast<void*>(base), m_precommitSize, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
            VirtualFree(reinterpret_cast<void*>(base), 0, MEM_RELEASE);
            throw hvnmemory::BadAllocation();
        }
        Region& r = m_regions[0];
        r.firstPage = 0;
        r.pageCount = m_precommittedPages;
        r.size.store(m_precommitSize);
        r.base.store(base, std::memory_order_release);
    }
    m_setUp.store(true, std::memory_order_release);
}

// The address of page number `page`, reserving its region when needed; 0 when the
// region table is full.
uintptr_t PagedAllocator::PageAddress(uint32_t page)
{
    uint32_t next = 0;
    for (uint32_t i = 0; i < m_regionSlots; ++i) {
        Region& r = m_regions[i];
        if (r.pageCount == 0) {
            const uintptr_t base = Reserve(m_expandSize);
            r.firstPage = next;
            r.pageCount = m_expandSize / m_pageSize;
            r.size.store(m_expandSize);
            r.base.store(base, std::memory_order_release);
        }
        if (page < r.firstPage + r.pageCount) {
            uintptr_t base = r.base.load(std::memory_order_relaxed);
            if (base == 0) { // released by ReleaseUnusedRegions: the same numbers again
                base = Reserve(r.size.load());
                r.base.store(base, std::memory_order_release);
            }
            return base + uintptr_t{page - r.firstPage} * m_pageSize;
        }
        next = r.firstPage + r.pageCount;
    }
    return 0;
}

void* PagedAllocator::AllocatePage()
{
    Guard guard(*this);
    SetUp();
    uint32_t index = m_firstFreeByte;
    while (index < m_bitmapBytes && ByteOf(index) == 0xFF)
        ++index;
    m_firstFreeByte = index;
    if (index >= m_bitmapBytes)
        return nullptr;
    const uint8_t byte = ByteOf(index);
    uint32_t bit = 0;
    while (byte & (0x80u >> bit))
        ++bit;
    const uint32_t page = index * 8 + bit;
    const bool commit = page >= m_precommittedPages && byte == 0;

    const uintptr_t address = PageAddress(page);
    if (address == 0)
        return nullptr;
    if (commit) {
        const uintptr_t group = address - uintptr_t{bit} * m_pageSize;
        if (VirtualAlloc(reinterpret_cast<void*>(group), size_t{PAGES_PER_GROUP} * m_pageSize, MEM_COMMIT,
                         PAGE_READWRITE) == nullptr)
            return nullptr;
    }
    SetBit(page, true);
    const uint32_t inUse = g_pagedBytesInUse.load(std::memory_order_relaxed) + m_pageSize;
    g_pagedBytesInUse.store(inUse, std::memory_order_relaxed);
    if (inUse > g_pagedBytesPeak.load(std::memory_order_relaxed))
        g_pagedBytesPeak.store(inUse, std::memory_order_relaxed);
    ++m_pagesInUse;
    return reinterpret_cast<void*>(address);
}

bool PagedAllocator::FindPage(uintptr_t address, uint32_t& page, uintptr_t& regionBase) const
{
    if (!m_setUp.load(std::memory_order_acquire))
        return false;
    const Region* const regions = m_regions.get();
    for (uint32_t i = 0; i < m_regionSlots; ++i) {
        const Region& r = regions[i];
        const uintptr_t base = r.base.load(std::memory_order_acquire);
        if (base == 0) {
            if (r.pageCount == 0)
                break; // never used: no region after it either
            continue;
        }
        if (address >= base && address - base < r.size.load(std::memory_order_relaxed)) {
            page = r.firstPage + static_cast<uint32_t>((address - base) >> m_pageShift);
            regionBase = base;
            return true;
        }
    }
    return false;
}

void PagedAllocator::ReleasePage(void* p)
{
    Guard guard(*this);
    uint32_t page = 0;
    uintptr_t base = 0;
    if (!FindPage(reinterpret_cast<uintptr_t>(p), page, base) || !PageInUse(page))
        return;
    SetBit(page, false);
    const uint32_t index = page / 8;
    m_firstFreeByte = std::min(m_firstFreeByte, index);
    if (page >= m_precommittedPages && ByteOf(index) == 0) {
        const uintptr_t pageStart = reinterpret_cast<uintptr_t>(p) >> m_pageShift << m_pageShift;
        const uintptr_t group = pageStart - uintptr_t{page % 8} * m_pageSize;
        VirtualFree(reinterpret_cast<void*>(group), size_t{PAGES_PER_GROUP} * m_pageSize, MEM_DECOMMIT);
    }
    const uint32_t inUse = g_pagedBytesInUse.load(std::memory_order_relaxed);
    g_pagedBytesInUse.store(inUse >= m_pageSize ? inUse - m_pageSize : 0, std::memory_order_relaxed);
    --m_pagesInUse;
}

// On the release path of every pooled object: kept free of calls.
void* PagedAllocator::GetPageOf(const void* address) const
{
    if (!m_setUp.load(std::memory_order_acquire))
        return nullptr;
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    const Region* const regions = m_regions.get();
    for (uint32_t i = 0; i < m_regionSlots; ++i) {
        const Region& r = regions[i];
        const uintptr_t base = r.base.load(std::memory_order_acquire);
        if (base == 0) {
            if (r.pageCount == 0)
                break;
            continue;
        }
        if (a >= base && a - base < r.size.load(std::memory_order_relaxed)) {
            const uint32_t page = r.firstPage + static_cast<uint32_t>((a - base) >> m_pageShift);
            if (page >= m_pageCapacity)
                return nullptr;
            const uint8_t byte = std::atomic_ref<uint8_t>(m_bitmap[page / 8]).load(std::memory_order_relaxed);
            if ((byte & (0x80u >> (page % 8))) == 0)
                return nullptr; // not in use: its memory may not even be committed
            return reinterpret_cast<void*>(a >> m_pageShift << m_pageShift);
        }
    }
    return nullptr;
}

void PagedAllocator::ReleaseUnusedRegions()
{
    Guard guard(*this);
    if (!m_setUp.load())
        return;
    for (uint32_t i = 0; i < m_regionSlots; ++i) {
        Region& r = m_regions[i];
        if (r.pageCount == 0)
            break;
        const uintptr_t base = r.base.load();
        if (base == 0 || r.firstPage < m_precommittedPages)
            continue;
        bool used = false;
        for (uint32_t p = r.firstPage; p < r.firstPage + r.pageCount && p < m_pageCapacity && !used; p += 8)
            used = ByteOf(p / 8) != 0;
        if (used)
            continue;
        r.base.store(0, std::memory_order_release);
        VirtualFree(reinterpret_cast<void*>(base), 0, MEM_RELEASE);
    }
}

std::vector<std::pair<const void*, size_t>> PagedAllocator::GetRegions() const
{
    Guard guard(*this);
    std::vector<std::pair<const void*, size_t>> regions;
    if (!m_setUp.load())
        return regions;
    for (uint32_t i = 0; i < m_regionSlots && m_regions[i].pageCount != 0; ++i) {
        const uintptr_t base = m_regions[i].base.load();
        if (base != 0)
            regions.emplace_back(reinterpret_cast<const void*>(base), m_regions[i].size.load());
    }
    return regions;
}
