#pragma once
// The process's peak resident memory, for the benchmarks that report it per item.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace benchmeshes {

// A line of /proc/self/status in kilobytes; 0 when it cannot be read.
inline double StatusKilobytes(const char* tag)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    double kb = 0;
    const size_t n = std::strlen(tag);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, tag, n) == 0)
            kb = std::atof(line + n);
    std::fclose(f);
    return kb;
}

// VmHWM, the peak resident memory.
inline double PeakKilobytes()
{
    return StatusKilobytes("VmHWM:");
}

// Starts the peak over from the memory resident now, after the heap has given back what it
// holds free: a benchmark whose checks run first then reports the peak of what it times,
// not of its checks. False when the kernel does not allow it (the peak then stays).
inline bool RestartPeak()
{
    malloc_trim(0);
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool written = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && written;
}

// VmRSS, the resident memory now.
inline double ResidentKilobytes()
{
    return StatusKilobytes("VmRSS:");
}

} // namespace benchmeshes
