#pragma once
// A string-to-pointer map whose keys compare without letter case, as CMapStringIToString:
// a key keeps the spelling of its first insertion; a look-up in that spelling is one hash
// probe, any other a scan in insertion order. The map does not own the pointers.
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/BaseExport.h"

class HVN_BASE_API CMapStringIToPtr {
public:
    using Entry = std::pair<std::wstring, void*>;
    using POSITION = std::list<Entry>::const_iterator;

    explicit CMapStringIToPtr(unsigned short blockSize = 10);
    // Copies would share nothing but must rebuild their index.
    CMapStringIToPtr(const CMapStringIToPtr& other);
    CMapStringIToPtr& operator=(const CMapStringIToPtr& other);

    bool Lookup(const wchar_t* key, void*& value) const;
    // The value slot of the key; a new null entry under the key as given when none matches.
    void*& operator[](const wchar_t* key);
    bool RemoveKey(const wchar_t* key);
    void RemoveAll();
    size_t GetCount() const { return m_entries.size(); }
    bool IsEmpty() const { return m_entries.empty(); }

    POSITION GetStartPosition() const { return m_entries.begin(); }
    bool IsEnd(POSITION pos) const { return pos == m_entries.end(); }
    void GetNextAssoc(POSITION& pos, std::wstring& key, void*& value) const;

private:
    std::list<Entry>::iterator _Find(const wchar_t* key);
    void _Reindex();

    std::list<Entry> m_entries;
    std::unordered_map<std::wstring, std::list<Entry>::iterator> m_exact;
};
