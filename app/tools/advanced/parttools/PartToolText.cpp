#include "tools/advanced/parttools/PartToolText.h"

#include <cmath>
#include <cwchar>
#include <fstream>

namespace PartTools {

double ParseLength(const std::wstring& text, bool& ok)
{
    std::wstring t = text;
    for (wchar_t& c : t)
        if (c == L',')
            c = L'.';
    wchar_t* end = nullptr;
    const double v = std::wcstod(t.c_str(), &end);
    ok = end && end != t.c_str() && std::isfinite(v);
    while (ok && *end == L' ')
        ++end;
    ok = ok && *end == 0;
    return v;
}

double AvailableMemoryBytes()
{
    std::ifstream in("/proc/meminfo");
    std::string key, unit;
    double kb = 0;
    while (in >> key >> kb >> unit)
        if (key == "MemAvailable:")
            return kb * 1024.0;
    return 0;
}

} // namespace PartTools
