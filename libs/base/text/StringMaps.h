#pragma once
// Maps whose string keys compare without letter case. A key keeps the spelling of its
// first insertion; every look-up is one hash probe on the folded key; entries enumerate in
// insertion order.
#include <iterator>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/BaseExport.h"

// Whether two names are equal without letter case (the registry's folding rule).
HVN_BASE_API bool EqualNoCase(const std::wstring& a, const std::wstring& b);
// The folded form of a name: equal without letter case means equal folded forms.
HVN_BASE_API std::wstring FoldNoCase(const wchar_t* name);

template <class V>
class MStringIMap {
public:
    using Entry = std::pair<std::wstring, V>;
    using POSITION = typename std::list<Entry>::const_iterator;

    MStringIMap() = default;
    // Copies rebuild the index, which points into the copy's own entries.
    MStringIMap(const MStringIMap& other) : m_entries(other.m_entries) { _Reindex(); }
    MStringIMap& operator=(const MStringIMap& other)
    {
        if (this != &other) {
            m_entries = other.m_entries;
            _Reindex();
        }
        return *this;
    }
    MStringIMap(MStringIMap&&) noexcept = default;
    MStringIMap& operator=(MStringIMap&&) noexcept = default;

    bool Lookup(const wchar_t* key, V& value) const
    {
        auto found = m_index.find(FoldNoCase(key));
        if (found == m_index.end())
            return false;
        value = found->second->second;
        return true;
    }
    // The value slot of the key; a new entry under the key as given when none matches.
    V& operator[](const wchar_t* key)
    {
        std::wstring folded = FoldNoCase(key);
        auto found = m_index.find(folded);
        if (found != m_index.end())
            return found->second->second;
        m_entries.emplace_back(key ? key : L"", V());
        auto last = std::prev(m_entries.end());
        m_index.emplace(std::move(folded), last);
        return last->second;
    }
    bool RemoveKey(const wchar_t* key)
    {
        auto found = m_index.find(FoldNoCase(key));
        if (found == m_index.end())
            return false;
        m_entries.erase(found->second);
        m_index.erase(found);
        return true;
    }
    void RemoveAll()
    {
        m_index.clear();
        m_entries.clear();
    }
    size_t GetCount() const { return m_entries.size(); }
    bool IsEmpty() const { return m_entries.empty(); }

    POSITION GetStartPosition() const { return m_entries.begin(); }
    bool IsEnd(POSITION pos) const { return pos == m_entries.end(); }
    // Fills key and value and moves pos on.
    void GetNextAssoc(POSITION& pos, std::wstring& key, V& value) const
    {
        key = pos->first;
        value = pos->second;
        ++pos;
    }
    const std::list<Entry>& Entries() const { return m_entries; }

private:
    void _Reindex()
    {
        m_index.clear();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            m_index.emplace(FoldNoCase(it->first.c_str()), it);
    }

    std::list<Entry> m_entries;
    std::unordered_map<std::wstring, typename std::list<Entry>::iterator> m_index;
};

class CMapStringIToString : public MStringIMap<std::wstring> {
public:
    explicit CMapStringIToString(unsigned short /*blockSize*/ = 10) {}
};
