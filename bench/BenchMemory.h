#pragma once
// The process's peak resident memory, for the benchmarks that report it per item.
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace benchmeshes {

// VmHWM of /proc/self/status in kilobytes; 0 when it cannot be read.
inline double PeakKilobytes()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::atof(line + 6);
    std::fclose(f);
    return kb;
}

} // namespace benchmeshes
