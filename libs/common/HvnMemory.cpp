/*
 * Estimates how much memory can still be had by walking the process's address space, and raises
 * the module's allocation failure on demand. One function finds the largest free run; the other
 * adds up free and reserved runs plus the unused pages of the default paged allocator, then scales
 * the sum by a fraction. Both results are capped to fit 32 bits.
 */
#include "common/memory/HvnMemory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/memory/MemoryAllocator.h"
#include "platform/win/system/VirtualMemory.h"

namespace hvnmemory {

const char* BadAllocation::what() const noexcept { return "bad allocation"; }

void FindBiggestVirtual(unsigned int& size, void*& address)
{
    size = 0;
    address = nullptr;
    const uintptr_t granule = hvn::win::kAllocationGranularity;
    uint64_t best = 0;
    for (const auto& run : hvn::win::WalkAddressSpace()) {
        if (run.State != MEM_FREE)
            continue;
        const uintptr_t start = reinterpret_cast<uintptr_t>(run.BaseAddress);
        const uintptr_t end = start + run.RegionSize;
        // Rounds start up to a granule: with a granule of 0x10000, 0x12345 becomes 0x20000. A run
        // that ends at or before that point has no usable granule.
        const uintptr_t aligned = (start + granule - 1) / granule * granule;
        if (aligned >= end)
            continue;
        const uint64_t granules = (end - aligned) / granule;
        // Strictly greater, so the first of equally large runs wins.
        if (granules > best) {
            best = granules;
            address = reinterpret_cast<void*>(aligned);
        }
    }
    size = static_cast<unsigned int>(std::min<uint64_t>(best * granule, 0xFFFF0000u));
}

unsigned int GetFreeMemoryPossible(float fraction)
{
    PagedAllocator& paged = AbstractAllocator::GetDefaultPagedAllocator();
    const auto regions = paged.GetRegions();
    uint64_t total = 0;
    for (const auto& run : hvn::win::WalkAddressSpace()) {
        if (run.State == MEM_COMMIT || run.RegionSize < hvn::win::kAllocationGranularity)
            continue;
        const uintptr_t start = reinterpret_cast<uintptr_t>(run.BaseAddress);
        const uintptr_t end = start + run.RegionSize;
        uint64_t bytes = run.RegionSize;
        // The overlap reaches from the larger start to the smaller end; hi <= lo means the region
        // lies outside this run.
        for (const auto& [base, size] : regions) { // the pools' own regions count below
            const uintptr_t b = reinterpret_cast<uintptr_t>(base);
            const uintptr_t lo = std::max(start, b);
            const uintptr_t hi = std::min(end, b + size);
            if (hi > lo)
                bytes -= hi - lo;
        }
        if (bytes >= hvn::win::kAllocationGranularity)
            total += bytes;
    }
    uint64_t regionBytes = 0;
    for (const auto& region : regions)
        regionBytes += region.second;
    const uint64_t used = uint64_t{paged.GetPagesInUse()} * paged.GetPageSize();
    total += regionBytes > used ? regionBytes - used : 0;
    const double possible = static_cast<double>(total) * fraction;
    // The negated test also catches NaN, which would slip past a plain possible <= 0 check.
    if (!(possible > 0))
        return 0;
    // Converting a double beyond the unsigned range is undefined, so large values saturate first.
    return possible >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<unsigned int>(possible);
}

void DEBUG_GenerateOutMemoryState()
{
    // A request of 0x7FFFFFFF bytes exhausted the original 32-bit process; with 64-bit
    // address space and overcommit it would succeed, so the failure is raised directly.
    throw BadAllocation();
}

} // namespace hvnmemory
