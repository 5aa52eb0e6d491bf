/*
 * Fills the caller's record from the first two page counts in /proc/self/statm, mapped and
 * resident, and leaves it untouched on each failure path.
 */
#include "platform/win/system/ProcessMemory.h"

#include <cstdio>
#include <cstring>

#include <unistd.h>

BOOL GetProcessMemoryInfo(HANDLE, PROCESS_MEMORY_COUNTERS* counters, DWORD bytes)
{
    if (!counters || bytes < sizeof(PROCESS_MEMORY_COUNTERS))
        return FALSE;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return FALSE;
    unsigned long long mapped = 0, resident = 0;
    const bool read = std::fscanf(statm, "%llu %llu", &mapped, &resident) == 2;
    std::fclose(statm);
    if (!read)
        return FALSE;
    const long page = sysconf(_SC_PAGESIZE);
    const unsigned long long unit = page > 0 ? static_cast<unsigned long long>(page) : 4096u;
    std::memset(counters, 0, sizeof(*counters));
    counters->cb = sizeof(*counters);
    // The counts are in pages, so they are scaled to bytes: 2500 resident pages of 4096 bytes give
    // 10240000.
    counters->WorkingSetSize = counters->PeakWorkingSetSize = SIZE_T(resident * unit);
    counters->PagefileUsage = counters->PeakPagefileUsage = SIZE_T(mapped * unit);
    return TRUE;
}
