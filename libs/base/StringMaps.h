#pragma once
// A string-to-string map whose keys compare without letter case. A key keeps the spelling
// of its first insertion; every look-up is one hash probe on the folded key.
// Entries enumerate in insertion order.
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/BaseExport.h"

class HVN_BASE_API CMapStringIToString {
public:
    using Entry = std::pair<std::wstring, std::wstring>;
    using POSITION = std::list<Entry>::const_iterator;

    explicit CMapStringIToString(unsigned short blockSize = 10);
    // Copies rebuild the index, which points into the copy's own entries.
    CMapStringIToString(const CMapStringIToString& other);
    CMapStringIToString& operator=(const CMapStringIToString& other);
    CMapStringIToString(CMapStringIToString&&) noexcept = default;
    CMapStringIToString& operator=(CMapStringIToString&&) noexcept = default;

    bool Lookup(const wchar_t* key, std::wstring& value) const;
    // The value slot of the key; a new empty entry under the key as given when none matches.
    std::wstring& operator[](const wchar_t* key);
    bool RemoveKey(const wchar_t* key);
    void RemoveAll();
    size_t GetCount() const { return m_entries.size(); }
    bool IsEmpty() const { return m_entries.empty(); }

    POSITION GetStartPosition() const { return m_entries.begin(); }
    bool IsEnd(POSITION pos) const { return pos == m_entries.end(); }
    // Fills key and value and moves pos on.
    void GetNextAssoc(POSITION& pos, std::wstring& key, std::wstring& value) const;
    const std::list<Entry>& Entries() const { return m_entries; }

private:
    std::list<Entry>::iterator _Find(const wchar_t* key);
    std::list<Entry>::const_iterator _Find(const wchar_t* key) const;
    void _Reindex();

    std::list<Entry> m_entries;
    // Folded key -> entry.
    std::unordered_map<std::wstring, std::list<Entry>::iterator> m_index;
};

HVN_BASE_API bool EqualNoCase(const std::wstring& a, const std::wstring& b);
