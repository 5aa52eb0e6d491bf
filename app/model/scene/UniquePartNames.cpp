/*
 * Hands out part names that avoid a set of names already in use, either by numbering on from the
 * highest suffix known for a base name or by taking the first free number. One of the two Init
 * methods has to run first: it fills the set of used names and, for mode 0, the table of highest
 * numbers. MakeUniquePartName then picks the strategy and records its result in the same set, so a
 * batch of calls also avoids the names it has just given.
 */
#include "model/scene/parts/UniquePartNames.h"

#include <algorithm>

#include "model/scene/database/Database.h"
#include "model/scene/parts/PartUtilities.h"

namespace CorvanCore {

void UniquePartNames::InitUniquePartNames(const Database* database, int32_t mode, bool keepSuffix,
                                          int32_t startNumber)
{
    std::set<std::wstring> names;
    if (database && database->GetMainDataSet())
        CollectPartNames(names, *database->GetMainDataSet());
    InitUniquePartNamesFromSet(names, mode, keepSuffix, startNumber);
}

void UniquePartNames::InitUniquePartNamesFromSet(const std::set<std::wstring>& names, int32_t mode, bool keepSuffix,
                                                 int32_t startNumber)
{
    m_mode = mode;
    m_keepSuffix = keepSuffix;
    m_startNumber = startNumber;
    m_used = names;
    m_highest.clear();
    if (m_mode == 0)
        BuildHighestNameNumbers();
}

// Splits "Part_12" into "Part" and 12. On false both arguments stay untouched, as for "Part12",
// "12" or "_12", whose base would be empty. The limit of 18 digits keeps the number within
// int64_t.
bool UniquePartNames::ParseNameNumberSuffix(std::wstring& name, int64_t& number)
{
    size_t digits = 0;
    while (digits < name.size() && name[name.size() - 1 - digits] >= L'0' && name[name.size() - 1 - digits] <= L'9')
        ++digits;
    if (digits == 0 || digits == name.size() || digits > 18)
        return false;
    const size_t underscore = name.size() - 1 - digits;
    if (name[underscore] != L'_' || underscore == 0)
        return false;
    int64_t n = 0;
    for (size_t i = underscore + 1; i < name.size(); ++i)
        n = n * 10 + (name[i] - L'0');
    number = n;
    name.erase(underscore);
    return true;
}

// A name without a suffix counts as number 0. With start number 1, the names "Part" and "Part_7"
// give "Part" the highest number 7, while "Part" alone gives 0.
void UniquePartNames::BuildHighestNameNumbers()
{
    for (const std::wstring& used : m_used) {
        std::wstring base = used;
        int64_t n = 0;
        ParseNameNumberSuffix(base, n);
        auto it = m_highest.find(base);
        const int64_t previous = it != m_highest.end() ? it->second : m_startNumber - 1;
        m_highest[base] = std::max(n, previous);
    }
}

bool UniquePartNames::MakeUniqueNameContinuing(std::wstring& name)
{
    std::wstring base = name;
    const bool used = InUse(name);
    if (!m_keepSuffix && used) {
        int64_t ignored = 0;
        ParseNameNumberSuffix(base, ignored);
    }
    auto it = m_highest.find(base);
    // One below the start number, so that the increment below makes the start number the first
    // suffix given.
    int64_t a = it != m_highest.end() ? it->second : m_startNumber - 1;
    bool changed = false;
    if (used) {
        ++a;
        name = base + L"_" + std::to_wstring(a);
        changed = true;
    }
    m_highest[base] = a;
    return changed;
}

// Fills gaps: with start number 1, a used "Part_3" becomes "Part_1" if that is free. With the
// suffix kept, it becomes "Part_3_1" instead.
bool UniquePartNames::MakeUniqueNameFirstFree(std::wstring& name)
{
    if (!InUse(name))
        return false;
    if (!m_keepSuffix) {
        int64_t ignored = 0;
        ParseNameNumberSuffix(name, ignored);
    }
    name += L"_" + std::to_wstring(m_startNumber);
    while (InUse(name))
        IncrementNameSuffix(name);
    return true;
}

bool UniquePartNames::MakeUniquePartName(std::wstring& name)
{
    bool changed = false;
    if (m_mode == 0)
        changed = MakeUniqueNameContinuing(name);
    else if (m_mode == 1)
        changed = MakeUniqueNameFirstFree(name);
    // In a mode other than 0 and 1 the name is recorded unchanged, even if it was already there.
    m_used.insert(name);
    return changed;
}

} // namespace CorvanCore
