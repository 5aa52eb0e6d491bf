#pragma once
// Probes of the process's address space for the memory pools.
#include <new>

#include "common/CommonExport.h"

namespace hvnmemory {

// The allocation failure of the memory service: a std::bad_alloc saying "bad allocation".
class HVN_COMMON_API BadAllocation : public std::bad_alloc {
public:
    const char* what() const noexcept override;
};

// The free block of the address space with the most whole 64 KiB granules (the first on
// ties): its granule-aligned start and its size, at most 0xFFFF0000; both 0 when none.
HVN_COMMON_API void FindBiggestVirtual(unsigned int& size, void*& address);
// Free and reserved address space outside the default paged allocator's regions, plus
// what those regions have left, times fraction; limited to 0xFFFFFFFF.
HVN_COMMON_API unsigned int GetFreeMemoryPossible(float fraction);
// Raises the allocation failure, as running out of memory does.
HVN_COMMON_API void DEBUG_GenerateOutMemoryState();

} // namespace hvnmemory
