#pragma once
// The memory counters of the running process as the system's process-status interface gives
// them: the resident set is the working set, the mapped size the pagefile-backed figure.
#include <cstdint>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

struct PROCESS_MEMORY_COUNTERS {
    DWORD cb;
    DWORD PageFaultCount;
    SIZE_T PeakWorkingSetSize;
    SIZE_T WorkingSetSize;
    SIZE_T QuotaPeakPagedPoolUsage;
    SIZE_T QuotaPagedPoolUsage;
    SIZE_T QuotaPeakNonPagedPoolUsage;
    SIZE_T QuotaNonPagedPoolUsage;
    SIZE_T PagefileUsage;
    SIZE_T PeakPagefileUsage;
};

// Only the current process: `process` is not read. FALSE when the counters
// cannot be read or `bytes` is smaller than the record. Peaks are the current values.
HVN_PLATFORM_API BOOL GetProcessMemoryInfo(HANDLE process, PROCESS_MEMORY_COUNTERS* counters, DWORD bytes);
