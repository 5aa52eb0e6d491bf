/*
 * Tests the layers that hand out memory. PagedAllocator reserves regions of address space and
 * gives out whole pages, MemoryAllocator cuts such pages into slots for one object size, and
 * SizeMappedAllocator chooses an allocator by size or goes to the heap. The tests judge them from
 * outside, by page and object counters, committed bytes and the addresses returned. An allocator
 * built on pages must not outlive its PagedAllocator, which is why the latter is declared first.
 * The last tests cover the address space probes and a process-wide pool of fixed blocks that keeps
 * returned blocks for reuse.
 */
#include "common/memory/MemoryAllocator.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/memory/HvnMemory.h"
#include "common/memory/MSharedMemoryBlockPool.h"
#include "common/memory/PagedAllocator.h"
#include "common/memory/SizeMappedAllocator.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/files/Registry.h"
#include "platform/win/system/VirtualMemory.h"

namespace {

constexpr uint32_t kMiB = 1u << 20;

// Gives its pages back on destruction, so a test may end with objects still in use. The
// PagedAllocator must still exist at that moment.
class Pool : public MemoryAllocator {
public:
    using MemoryAllocator::MemoryAllocator;
    ~Pool() override { ReleaseAllPages(); }
};

uint64_t Committed() { return hvn::win::GetVirtualCommitCounters().committedBytes; }

} // namespace

TEST(MemoryAllocator, SlotsAndOverUsePerObjectSize)
{
    PagedAllocator pages(8192, 4 * kMiB, 0);
    // 64 bytes of a page are not available for slots, and slot sizes are rounded up to multiples
    // of four. Size 10 therefore uses 12-byte slots: 8128 / 12 gives 677. Over-use is the page
    // less the requested bytes, 8192 - 677 * 10 = 1422, so it includes the padding within slots.
    // Size 2048 fits three times only, because four would need the whole page.
    const struct {
        unsigned size;
        unsigned slots;
        unsigned overUse;
    } cases[] = {
        {12, 677, 68}, {10, 677, 1422}, {4, 2032, 64}, {1, 2032, 6160}, {2048, 3, 2048}, {8128, 1, 64},
    };
    for (const auto& c : cases) {
        MemoryAllocator a(c.size, pages);
        EXPECT_EQ(a.GetNumObjectsInPage(), c.slots) << c.size;
        EXPECT_EQ(a.GetPageOverUse(), c.overUse) << c.size;
    }
}

TEST(MemoryAllocator, OneSizeOnly)
{
    PagedAllocator pages(8192, 4 * kMiB, 0);
    Pool fixed(12, pages);
    EXPECT_EQ(fixed.NewObject(16), nullptr);
    void* p = fixed.NewObject(12);
    ASSERT_NE(p, nullptr);
    fixed.ReleaseObject(p);

    // Built without a size, the pool takes the size of its first successful request and refuses
    // others from then on.
    Pool firstUse(pages);
    ASSERT_NE(firstUse.NewObject(20), nullptr);
    EXPECT_EQ(firstUse.GetObjectSize(), 20u);
    EXPECT_EQ(firstUse.NewObject(12), nullptr);
    EXPECT_EQ(firstUse.NewObject(0), nullptr);

    Pool tooBig(pages);
    EXPECT_EQ(tooBig.NewObject(8200), nullptr); // no page holds it
    // Zero is refused even while no size has been settled.
    EXPECT_EQ(tooBig.NewObject(0), nullptr);
}

TEST(MemoryAllocator, NewObjectThrowThrows)
{
    PagedAllocator pages(8192, 4 * kMiB, 0);
    Pool fixed(12, pages);
    // The message is checked as well as the type, hence the explicit catch; FAIL covers the case
    // that nothing is thrown.
    try {
        fixed.NewObjectThrow(16, __FILE__, __LINE__);
        FAIL() << "no exception";
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "bad allocation");
    }
    void* p = fixed.NewObjectThrow(12);
    EXPECT_NE(p, nullptr);
    fixed.ReleaseObject(p);
}

TEST(MemoryAllocator, ObjectsAreDistinctAndPagesReturnWhenEmpty)
{
    PagedAllocator pages(8192, 4 * kMiB, 0);
    Pool pool(12, pages);
    // The usage counters are static and shared by the allocators of the process, so only the
    // difference from this starting value says something about the pool.
    const int64_t usageBefore = MemoryAllocator::m_hvnmemory_current_usage.load();
    std::vector<char*> objects;
    // Two full pages and one more object, 1355 in all, which forces a third page.
    for (int i = 0; i < 677 * 2 + 1; ++i) {
        char* p = static_cast<char*>(pool.NewObject(12));
        ASSERT_NE(p, nullptr);
        // Each object is filled to its last byte with a value taken from its index, so a neighbour
        // writing over it would show up in the check of byte 11.
        std::memset(p, i & 0xFF, 12);
        objects.push_back(p);
    }
    EXPECT_EQ(pool.GetPagesHeld(), 3u);
    EXPECT_EQ(pages.GetPagesInUse(), 3u);
    // Usage counts the bytes of the objects, 12 * 1355 = 16260, not the three pages behind them.
    EXPECT_EQ(MemoryAllocator::m_hvnmemory_current_usage.load() - usageBefore, 12 * (677 * 2 + 1));
    EXPECT_GE(MemoryAllocator::m_memory_peak_usage.load(), MemoryAllocator::m_hvnmemory_current_usage.load());
    for (size_t i = 0; i < objects.size(); ++i)
        ASSERT_EQ(objects[i][11], static_cast<char>(i & 0xFF)) << i; // nothing overlapped

    // Emptying the second page gives it back at once.
    for (int i = 677; i < 677 * 2; ++i)
        pool.ReleaseObject(objects[i]);
    // This relies on slots being handed out page by page: objects 677 to 1353 are exactly those of
    // the second page.
    EXPECT_EQ(pool.GetPagesHeld(), 2u);
    EXPECT_EQ(pages.GetPagesInUse(), 2u);

    // Freed slots are used again before new pages are taken.
    pool.ReleaseObject(objects[5]);
    EXPECT_EQ(pool.NewObject(12), objects[5]);
    // 1355 - 677 = 678; the slot that was freed and taken again cancels out.
    EXPECT_EQ(pool.GetObjectsInUse(), 678u);

    // 678 objects are still in use here, so dropping the pages has to correct the object count and
    // the shared usage counter too.
    pool.ReleaseAllPages();
    EXPECT_EQ(pages.GetPagesInUse(), 0u);
    EXPECT_EQ(pool.GetObjectsInUse(), 0u);
    EXPECT_EQ(MemoryAllocator::m_hvnmemory_current_usage.load(), usageBefore);
}

TEST(MemoryAllocator, ForeignPointersAreIgnored)
{
    PagedAllocator pages(8192, 4 * kMiB, 0);
    Pool a(12, pages);
    Pool b(12, pages);
    char* p = static_cast<char*>(a.NewObject(12));
    ASSERT_NE(p, nullptr);
    int onHeap = 0;
    // None of the next five calls may change a count. The size cannot tell the two pools apart,
    // since both hold 12-byte objects; what counts is that the page belongs to the pool and that
    // the address is the start of a slot now in use.
    b.ReleaseObject(p);        // another allocator's object
    a.ReleaseObject(p + 4);    // inside a slot
    a.ReleaseObject(p + 12);   // a slot never handed out
    a.ReleaseObject(&onHeap);  // no page at all
    a.ReleaseObject(nullptr);
    EXPECT_EQ(a.GetObjectsInUse(), 1u);
    a.ReleaseObject(p);
    EXPECT_EQ(a.GetObjectsInUse(), 0u);
    a.ReleaseObject(p); // its page went back: ignored
    EXPECT_EQ(pages.GetPagesInUse(), 0u);
}

TEST(SizeMappedAllocator, SmallFromPagesLargeFromTheHeap)
{
    PagedAllocator pages(8192, 4 * kMiB, 0);
    SizeMappedAllocator<StdBase::NoLocking> sized(pages);
    // 2048 bytes is the largest size taken from pages here; one byte more goes to the heap.
    void* small = sized.NewObject(2048);
    void* large = sized.NewObject(2049);
    void* twelve = sized.NewObject(12);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_NE(pages.GetPageOf(small), nullptr);
    EXPECT_NE(pages.GetPageOf(twelve), nullptr);
    EXPECT_NE(pages.GetPageOf(small), pages.GetPageOf(twelve)); // one allocator per size
    // An address outside the reserved regions has no page, which shows that the large object came
    // from elsewhere.
    EXPECT_EQ(pages.GetPageOf(large), nullptr);
    std::memset(large, 0, 2049);
    // The release call gets no size, so the allocator has to find the origin of an object from its
    // address alone.
    sized.ReleaseObject(small);
    sized.ReleaseObject(large); // freed on the heap
    sized.ReleaseObject(twelve);
    EXPECT_EQ(pages.GetPagesInUse(), 0u);
}

TEST(SizeMappedAllocator, SharedTransformAllocator)
{
    std::vector<void*> objects;
    for (unsigned size : {24u, 48u, 96u, 24u, 4096u})
        objects.push_back(g_mmtransforms_hvn_memory_allocator.NewObject(size));
    // The release starts after the last allocation, so five objects of four sizes exist side by
    // side, two of them of size 24.
    for (void* p : objects) {
        ASSERT_NE(p, nullptr);
        g_mmtransforms_hvn_memory_allocator.ReleaseObject(p);
    }
}

TEST(PagedAllocator, GroupsOfEightPagesCommitAndDecommitTogether)
{
    PagedAllocator pages(8192, 4 * kMiB, 65536); // 8 precommitted pages
    std::vector<void*> held;
    // Only differences from this value are compared, since the counter may already include memory
    // committed elsewhere.
    const uint64_t start = Committed();
    held.push_back(pages.AllocatePage());
    EXPECT_EQ(pages.GetPrecommittedPages(), 8u);
    // The region reserved is 4 MiB, but just the first 65536 / 8192 = 8 pages are committed with
    // it.
    EXPECT_EQ(Committed() - start, 65536u); // the precommitted region, at once
    for (int i = 1; i < 8; ++i)
        held.push_back(pages.AllocatePage());
    EXPECT_EQ(Committed() - start, 65536u);

    held.push_back(pages.AllocatePage()); // page 8 commits pages 8-15
    EXPECT_EQ(Committed() - start, 131072u);
    for (int i = 9; i < 16; ++i)
        held.push_back(pages.AllocatePage());
    EXPECT_EQ(Committed() - start, 131072u);
    for (void* p : held)
        std::memset(p, 0xA5, 8192);

    // Frees pages 15 down to 9. Page 8 still holds its group of eight, so nothing may be
    // decommitted yet.
    for (int i = 15; i > 8; --i)
        pages.ReleasePage(held[i]);
    EXPECT_EQ(Committed() - start, 131072u);
    pages.ReleasePage(held[8]); // the last of its group
    EXPECT_EQ(Committed() - start, 65536u);
    for (int i = 0; i < 8; ++i)
        pages.ReleasePage(held[i]); // precommitted pages stay committed
    EXPECT_EQ(Committed() - start, 65536u);
    EXPECT_EQ(pages.GetPagesInUse(), 0u);

    // Pages come back lowest first, and a page not in use is ignored.
    EXPECT_EQ(pages.AllocatePage(), held[0]);
    // Page 3 was released before, so this second release must not lower the count below the one
    // page in use.
    pages.ReleasePage(held[3]);
    EXPECT_EQ(pages.GetPagesInUse(), 1u);
}

TEST(PagedAllocator, SettingsAreRounded)
{
    // Precommit is rounded up to whole groups of eight pages: 100000 bytes make two groups of
    // 65536 with 8192-byte pages, but one group of 131072 with 16384-byte pages. The expand size
    // is rounded up to whole MiB with a minimum of 4 MiB, so 5 MiB and one byte become 6 MiB;
    // 0xFFFFFFFF ends at the highest whole MiB that 32 bits can hold. Zero for page or expand size
    // gives the smallest value of the table.
    const struct {
        uint32_t page, expand, precommit;
        uint32_t wantPage, wantExpand, wantPrecommit, wantPrecommitted;
    } cases[] = {
        {8192, 1, 100000, 8192, 4 * kMiB, 131072, 16},
        {10000, 1, 100000, 16384, 4 * kMiB, 131072, 8},
        {24576, 5 * kMiB + 1, 0, 32768, 6 * kMiB, 0, 0},    // pages are powers of two
        {1 << 20, 0xFFFFFFFFu, 1, 65536, 0xFFF00000u, 524288, 8}, // at most the 64 KiB granule
        {0, 0, 10485760, 8192, 4 * kMiB, 10485760, 1280},
    };
    for (const auto& c : cases) {
        PagedAllocator pages(c.page, c.expand, c.precommit);
        EXPECT_EQ(pages.GetPageSize(), c.wantPage) << c.page;
        EXPECT_EQ(1u << pages.GetPageShift(), c.wantPage) << c.page;
        EXPECT_EQ(pages.GetExpandSize(), c.wantExpand) << c.expand;
        void* p = pages.AllocatePage();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(pages.GetPrecommitSize(), c.wantPrecommit) << c.precommit;
        EXPECT_EQ(pages.GetPrecommittedPages(), c.wantPrecommitted) << c.precommit;
        EXPECT_EQ(pages.GetPageCapacity(), PagedAllocator::PAGE_BUDGET / c.wantPage);
        // The last byte of a page must still lead back to the start of that page.
        EXPECT_EQ(pages.GetPageOf(static_cast<char*>(p) + c.wantPage - 1), p);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.wantPage, 0u);
        pages.ReleasePage(p);
    }
}

TEST(PagedAllocator, SettingsComeFromTheRegistry)
{
    testsupport::TempFolder folder("h6-registry-");
    ASSERT_TRUE(folder.IsValid());
    // The registry is directed to a temporary folder, and the earlier folder is put back at the
    // end, so that the values written here do not reach allocators built later with default
    // settings.
    const std::string previous = hvn::win::RegistryFolder();
    hvn::win::SetRegistryFolder(folder.Path());
    auto put = [](HKEY root, const wchar_t* name, DWORD value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root, L"SOFTWARE\\Harrowgrove\\MemoryManagement", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    };
    put(HKEY_LOCAL_MACHINE, L"MemoryPageSize", 10000);
    put(HKEY_LOCAL_MACHINE, L"PoolExpandSize", 64 * kMiB);
    put(HKEY_LOCAL_MACHINE, L"MemoryPrecommitSize", 100000);
    put(HKEY_CURRENT_USER, L"PoolExpandSize", 1); // the user's value wins
    {
        // A value under the user's root would win over the machine's, but one of the wrong type
        // does not count. The machine's 10000 therefore stays in force and is rounded up to 16384.
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Harrowgrove\\MemoryManagement", 0, KEY_ALL_ACCESS, &key),
                  ERROR_SUCCESS);
        const wchar_t text[] = L"65536"; // not a DWORD: ignored
        RegSetValueExW(key, L"MemoryPageSize", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text / sizeof(wchar_t) * 2);
        RegCloseKey(key);
    }

    PagedAllocator pages;
    EXPECT_EQ(pages.GetPageSize(), 16384u);
    // The user's 1 was raised to the minimum of 4 MiB; the machine's value would have shown up as
    // 64 MiB.
    EXPECT_EQ(pages.GetExpandSize(), 4194304u);
    void* p = pages.AllocatePage();
    EXPECT_EQ(pages.GetPrecommitSize(), 131072u);
    pages.ReleasePage(p);

    hvn::win::SetRegistryFolder(previous);
}

TEST(PagedAllocator, ReleasedRegionsKeepTheirPageNumbers)
{
    PagedAllocator pages(8192, 4 * kMiB, 0); // 512 pages per region
    std::vector<void*> held;
    // One page more than a region holds, so the last page lies alone in a second region.
    for (int i = 0; i < 513; ++i)
        held.push_back(pages.AllocatePage());
    ASSERT_EQ(pages.GetRegions().size(), 2u);
    void* last = held.back();
    std::memset(last, 1, 8192);
    for (int i = 0; i < 512; ++i)
        pages.ReleasePage(held[i]);
    // The first region has no page in use and is given up; the second is kept by its one page.
    pages.ReleaseUnusedRegions();
    EXPECT_EQ(pages.GetRegions().size(), 1u);
    EXPECT_EQ(pages.GetPageOf(held[0]), nullptr);
    EXPECT_EQ(pages.GetPageOf(last), last);

    void* again = pages.AllocatePage(); // page 0: its region is reserved again
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(pages.GetRegions().size(), 2u);
    // Reserving the first region anew must not move the surviving page or touch its content.
    EXPECT_EQ(pages.GetPageOf(last), last);
    EXPECT_EQ(static_cast<char*>(last)[100], 1);
    pages.ReleasePage(last);
    pages.ReleasePage(again);
    EXPECT_EQ(pages.GetPagesInUse(), 0u);
}

TEST(HvnMemory, AddressSpaceProbes)
{
    unsigned int size = 0;
    void* address = nullptr;
    hvnmemory::FindBiggestVirtual(size, address);
    EXPECT_GT(size, 0u);
    EXPECT_EQ(size % hvn::win::kAllocationGranularity, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(address) % hvn::win::kAllocationGranularity, 0u);
    MEMORY_BASIC_INFORMATION info{};
    // The probe only reports a place, it does not take it: the address must still be free
    // afterwards.
    ASSERT_EQ(VirtualQuery(address, &info, sizeof info), sizeof info);
    EXPECT_EQ(info.State, static_cast<DWORD>(MEM_FREE));

    // A 64-bit address space holds more than 32 bits can count.
    EXPECT_EQ(hvnmemory::GetFreeMemoryPossible(1.0f), 0xFFFFFFFFu);
    EXPECT_EQ(hvnmemory::GetFreeMemoryPossible(0.0f), 0u);
    EXPECT_EQ(hvnmemory::GetFreeMemoryPossible(-1.0f), 0u);
    EXPECT_THROW(hvnmemory::DEBUG_GenerateOutMemoryState(), std::bad_alloc);
}

TEST(SharedMemoryBlockPool, BlocksAreKeptForReuse)
{
    MSharedMemoryBlockPool& pool = MMemoryPool::GetGlobalSharedMemoryBlockPool();
    EXPECT_EQ(&pool, &MMemoryPool::GetGlobalSharedMemoryBlockPool());
    char* a = static_cast<char*>(pool.Allocate());
    ASSERT_NE(a, nullptr);
    // This holds for a fresh block. A block that comes back from the pool keeps its old content,
    // as shown below.
    for (unsigned i = 0; i < MSharedMemoryBlockPool::BLOCK_SIZE; ++i)
        ASSERT_EQ(a[i], 0);
    a[100] = 7;
    EXPECT_TRUE(pool.DeAllocate(a));
    char* again = static_cast<char*>(pool.Allocate());
    EXPECT_EQ(again, a);
    EXPECT_EQ(again[100], 7); // reused blocks are not cleared

    auto* first = static_cast<MSharedMemoryBlockPool::MSharedMemoryBlock*>(pool.Allocate());
    auto* last = static_cast<MSharedMemoryBlockPool::MSharedMemoryBlock*>(pool.Allocate());
    // Blocks returned together form a chain through next, which the caller must link from the
    // first to the last before the call.
    first->next = last;
    EXPECT_TRUE(pool.DeAllocateBlock(first, last));
    EXPECT_TRUE(pool.DeAllocate(again));
    // Blocks come back last in, first out: the single block was returned after the chain, so it is
    // on top, followed by the chain in its own order.
    EXPECT_EQ(pool.Allocate(), again);
    EXPECT_EQ(pool.Allocate(), first);
    EXPECT_EQ(pool.Allocate(), last);
    pool.DeAllocate(again);
    pool.DeAllocate(first);
    pool.DeAllocate(last);
    pool.ReleaseMemory();
}
