#include "platform/win/SystemFacts.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "platform/win/CodePage.h"
#include "platform/win/Paths.h"

namespace hvn::win {
namespace {

std::mutex& FactsLock()
{
    static std::mutex lock;
    return lock;
}

std::optional<SystemFacts>& Injected()
{
    static std::optional<SystemFacts> facts;
    return facts;
}

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\n");
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(" \t\n");
    return s.substr(b, e - b + 1);
}

void ReadCpuInfo(SystemFacts& f)
{
    FILE* in = std::fopen("/proc/cpuinfo", "r");
    if (!in)
        return;
    char line[1024];
    int family = -1, model = -1, stepping = -1;
    while (std::fgets(line, sizeof(line), in)) {
        const char* colon = std::strchr(line, ':');
        if (!colon)
            continue;
        std::string key = Trim(std::string(line, size_t(colon - line)));
        std::string value = Trim(colon + 1);
        if (key == "vendor_id" && f.processorVendor.empty())
            f.processorVendor = Utf8ToWide(value);
        else if (key == "model name" && f.processorName.empty())
            f.processorName = Utf8ToWide(value);
        else if (key == "cpu family" && family < 0)
            family = std::atoi(value.c_str());
        else if (key == "model" && model < 0)
            model = std::atoi(value.c_str());
        else if (key == "stepping" && stepping < 0)
            stepping = std::atoi(value.c_str());
    }
    std::fclose(in);
    if (family >= 0)
        f.processorLevel = WORD(family);
    if (model >= 0)
        f.processorRevision = WORD(((model & 0xFF) << 8) | (stepping >= 0 ? stepping & 0xFF : 0));
    if (family >= 0)
        f.processorIdentifier = Utf8ToWide("Family " + std::to_string(family) + " Model " +
                                           std::to_string(model < 0 ? 0 : model) + " Stepping " +
                                           std::to_string(stepping < 0 ? 0 : stepping));
}

SystemFacts SystemsOwn()
{
    SystemFacts f;
    utsname u{};
    if (uname(&u) == 0) {
        std::string machine = u.machine;
        if (machine == "x86_64")
            f.processorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
        else if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86")
            f.processorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
        else if (machine == "aarch64")
            f.processorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
        unsigned major = 0, minor = 0, patch = 0;
        std::sscanf(u.release, "%u.%u.%u", &major, &minor, &patch);
        f.buildNumber = major * 10000 + minor * 100 + (patch % 100);
    }
    if (f.processorArchitecture == PROCESSOR_ARCHITECTURE_AMD64)
        f.processorType = 8664;
    else if (f.processorArchitecture == PROCESSOR_ARCHITECTURE_INTEL)
        f.processorType = 586;
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    f.processorCount = cpus > 0 ? DWORD(cpus) : 1;
    ReadCpuInfo(f);
    struct sysinfo si {};
    if (sysinfo(&si) == 0) {
        uint64_t unit = si.mem_unit ? si.mem_unit : 1;
        f.totalPhysical = uint64_t(si.totalram) * unit;
        f.availablePhysical = (uint64_t(si.freeram) + uint64_t(si.bufferram)) * unit;
        f.totalCommit = (uint64_t(si.totalram) + uint64_t(si.totalswap)) * unit;
        f.availableCommit = (uint64_t(si.freeram) + uint64_t(si.bufferram) + uint64_t(si.freeswap)) * unit;
    }
    return f;
}

} // namespace

SystemFacts GetSystemFacts()
{
    {
        std::lock_guard<std::mutex> guard(FactsLock());
        if (Injected())
            return *Injected();
    }
    return SystemsOwn();
}

void SetSystemFactsForTesting(const SystemFacts* facts)
{
    std::lock_guard<std::mutex> guard(FactsLock());
    if (facts)
        Injected() = *facts;
    else
        Injected().reset();
}

bool FreeDiskSpace(const std::wstring& path, uint64_t& freeBytes)
{
    struct statvfs st {};
    std::string fs = ToFsPath(std::wstring_view(path));
    if (fs.empty() || statvfs(fs.c_str(), &st) != 0)
        return false;
    freeBytes = uint64_t(st.f_bavail) * uint64_t(st.f_frsize);
    return true;
}

} // namespace hvn::win
