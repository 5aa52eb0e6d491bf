#pragma once
// Virtual memory with the Windows states: address space is reserved (no access, no
// backing store), committed (read-write) and decommitted or released again. Reservations
// start on a 64 KiB granule, as on Windows. The address space is read from
// /proc/self/maps: mappings without access are reserved, the others committed, the
// gaps free.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

#define MEM_COMMIT 0x00001000u
#define MEM_RESERVE 0x00002000u
#define MEM_DECOMMIT 0x00004000u
#define MEM_RELEASE 0x00008000u
#define MEM_FREE 0x00010000u
#define MEM_PRIVATE 0x00020000u
#define MEM_TOP_DOWN 0x00100000u

#define PAGE_NOACCESS 0x01u
#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define PAGE_EXECUTE_READWRITE 0x40u

#define ERROR_INVALID_ADDRESS 487L

struct MEMORY_BASIC_INFORMATION {
    void* BaseAddress;
    void* AllocationBase;
    DWORD AllocationProtect;
    SIZE_T RegionSize;
    DWORD State;   // MEM_FREE, MEM_RESERVE or MEM_COMMIT
    DWORD Protect;
    DWORD Type;
};

extern "C" {
// MEM_RESERVE (optionally with MEM_COMMIT, MEM_TOP_DOWN) at a free granule-aligned
// address or anywhere (null); MEM_COMMIT of pages inside a reservation of this layer.
HVN_PLATFORM_API LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect);
// MEM_DECOMMIT of pages of a reservation; MEM_RELEASE of a whole reservation (size 0).
HVN_PLATFORM_API BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType);
// The run of addresses from the page of `address` with the same state.
HVN_PLATFORM_API SIZE_T VirtualQuery(LPCVOID address, MEMORY_BASIC_INFORMATION* info, SIZE_T length);
}

namespace hvn::win {

constexpr SIZE_T kSystemPageSize = 4096;
constexpr SIZE_T kAllocationGranularity = 65536;
constexpr uintptr_t kMinimumApplicationAddress = 0x10000;

// Counters of this layer's commit work, for tests and diagnostics.
struct VirtualCommitCounters {
    uint64_t commits;          // successful MEM_COMMIT calls
    uint64_t decommits;        // successful MEM_DECOMMIT calls (and releases of committed pages)
    uint64_t committedBytes;   // bytes committed now, each page counted once
};
HVN_PLATFORM_API VirtualCommitCounters GetVirtualCommitCounters();

// The whole user address space from the lowest application address, in address order:
// free gaps, reserved and committed runs. One read of /proc/self/maps.
HVN_PLATFORM_API std::vector<MEMORY_BASIC_INFORMATION> WalkAddressSpace();

} // namespace hvn::win
