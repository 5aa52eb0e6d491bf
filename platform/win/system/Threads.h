#pragma once
// Thread and process identities with Windows widths.
#include "platform/win/Export.h"
#include "platform/win/Types.h"

extern "C" {
// The kernel's id of the calling thread: 32 bits, unique among live threads of the system.
HVN_PLATFORM_API DWORD GetCurrentThreadId();
HVN_PLATFORM_API DWORD GetCurrentProcessId();
}
