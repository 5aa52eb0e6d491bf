#pragma once
// A string-to-pointer map whose keys compare without letter case, as CMapStringIToString:
// a key keeps the spelling of its first insertion; every look-up is one hash probe on the
// folded key. The map does not own the pointers.
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/BaseExport.h"
#include "platform/mfc/CObject.h"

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

// Owned objects by name, keys without letter case: replaced and removed objects are
// deleted, and all remaining ones with the map.
class HVN_BASE_API CMapStringIToObject : public CObject {
public:
    using POSITION = CMapStringIToPtr::POSITION;

    CMapStringIToObject() = default;
    CMapStringIToObject(const CMapStringIToObject&) = delete;
    CMapStringIToObject& operator=(const CMapStringIToObject&) = delete;
    ~CMapStringIToObject() override;

    bool Lookup(const wchar_t* key, CObject*& object) const;
    // The slot of the key (a new null entry when none matches); the caller owns what it
    // overwrites there.
    CObject*& operator[](const wchar_t* key);
    // Stores `object`, deleting a different previous one; whether the key was present.
    bool Set(const wchar_t* key, CObject* object);
    // Removes and deletes.
    bool RemoveKey(const wchar_t* key);
    // Removes and hands the object over; null when absent.
    CObject* RemoveKey2(const wchar_t* key);
    void RemoveAll();
    size_t GetCount() const { return m_map.GetCount(); }
    POSITION GetStartPosition() const { return m_map.GetStartPosition(); }
    bool IsEnd(POSITION pos) const { return m_map.IsEnd(pos); }
    void GetNextAssoc(POSITION& pos, std::wstring& key, CObject*& object) const;

private:
    CMapStringIToPtr m_map{10};
};
