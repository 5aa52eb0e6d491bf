#pragma once
// Global memory blocks (GlobalAlloc and friends), as the clipboard and older interfaces
// pass data. A block is a handle; GlobalLock gives its bytes.
#include "platform/win/Export.h"
#include "platform/win/Types.h"

using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_SHARE 0x2000u
#define GMEM_DDESHARE 0x2000u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define LMEM_FIXED 0x0000u
#define LMEM_ZEROINIT 0x0040u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

extern "C" {
// Null with ERROR_NOT_ENOUGH_MEMORY when the block cannot be had.
HVN_PLATFORM_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
HVN_PLATFORM_API LPVOID GlobalLock(HGLOBAL block);
HVN_PLATFORM_API BOOL GlobalUnlock(HGLOBAL block);
HVN_PLATFORM_API SIZE_T GlobalSize(HGLOBAL block);
// Null on success, the block itself when it was not a block.
HVN_PLATFORM_API HGLOBAL GlobalFree(HGLOBAL block);
// Local blocks are global blocks; a fixed block's handle is its address.
HVN_PLATFORM_API HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
HVN_PLATFORM_API HLOCAL LocalFree(HLOCAL block);
}

namespace hvn::win {
// Test hooks of the calling thread: its next `count` GlobalAlloc (LocalAlloc) calls fail
// with ERROR_NOT_ENOUGH_MEMORY, or its next `count` GlobalLock calls fail as for a block
// that cannot be locked (0 turns either off).
HVN_PLATFORM_API void FailNextGlobalAllocs(unsigned count = 1);
HVN_PLATFORM_API void FailNextGlobalLocks(unsigned count = 1);
} // namespace hvn::win
