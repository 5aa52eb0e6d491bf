/*
 * Parses typed lengths, reads the system's free memory and lists the selected parts for the other
 * tools.
 */
#include "tools/advanced/parttools/PartToolText.h"

#include <cmath>
#include <cwchar>
#include <fstream>

#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"

namespace PartTools {

// The whole text must be one finite number, with trailing blanks allowed: "1,5 " gives 1.5, but
// "1.000,5" turns into "1.000.5" and is refused.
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

// Scans name, number and unit triples until the wanted name turns up, then scales its kilobytes to
// bytes.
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

std::vector<CorvanCore::Part*> SelectedParts()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::DataSet* set =
        application && application->GetDatabase() ? application->GetDatabase()->GetActiveDataSet() : nullptr;
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectSelectedPartsOfDataSet(parts, set);
    return parts;
}

} // namespace PartTools
