#pragma once
// Probes of the process's address space for the memory pools; the process's bound for heap
// blocks mapped on their own.
#include <new>
#ifdef __GLIBC__
#include <malloc.h>
#endif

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

// Blocks of 256 KiB and more mapped on their own, and given back when freed; called once at
// the start of a program, before its threads. Left to itself the C library raises that
// bound to the largest mapped block ever freed (up to 32 MiB: loading a part frees many) and
// keeps free room up to twice as large at the top of a heap: a long calculation then held,
// resident and unused, the large lists of its earlier stages beside those of the later
// ones, in every thread's heap (a threaded part's mould held more such room than lists).
// 256 KiB lies above the blocks the kernels' block lists take (up to 128 KiB), which keep
// coming from the heaps: a mapping costs a call and fresh pages each time.
inline void UseMappedLargeBlocks()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

} // namespace hvnmemory
