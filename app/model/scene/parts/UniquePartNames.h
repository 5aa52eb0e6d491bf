#pragma once
// Names for one batch of naming (an import, a copy, a split, a rename): the generator knows
// the names in use, proposes a free variant of each requested name by adding or raising a
// numeric suffix "_N", and remembers every name it hands out, so that the names of one
// batch are unique among themselves too.
#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace CorvanCore {

class Database;

class UniquePartNames {
public:
    // Mode 0 continues the numbering of each base name, 1 takes the first free number; any
    // other mode leaves names as they are.
    UniquePartNames() = default;

    // The names in use are those of the parts of the database's main data set.
    void InitUniquePartNames(const Database* database, int32_t mode, bool keepSuffix, int32_t startNumber);
    void InitUniquePartNamesFromSet(const std::set<std::wstring>& names, int32_t mode, bool keepSuffix,
                                    int32_t startNumber);
    // Makes the name unique by the mode and adds the result to the names in use; true when
    // the name changed.
    bool MakeUniquePartName(std::wstring& name);

    // "_" and one or more digits at the end, with a character before the underscore: the
    // suffix is erased and its number given (numbers beyond 18 digits are not suffixes).
    static bool ParseNameNumberSuffix(std::wstring& name, int64_t& number);

    const std::set<std::wstring>& GetUsedNames() const { return m_used; }

private:
    void BuildHighestNameNumbers();
    bool MakeUniqueNameContinuing(std::wstring& name);
    bool MakeUniqueNameFirstFree(std::wstring& name);
    bool InUse(const std::wstring& name) const { return m_used.count(name) != 0; }

    int32_t m_mode = 1;
    bool m_keepSuffix = true;
    int64_t m_startNumber = 1;
    std::set<std::wstring> m_used;
    std::map<std::wstring, int64_t> m_highest;
};

} // namespace CorvanCore
