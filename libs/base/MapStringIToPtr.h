#pragma once
// String-to-pointer and string-to-object maps whose keys compare without letter case.
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/BaseExport.h"
#include "base/text/StringMaps.h"
#include "platform/mfc/CObject.h"

// The map does not own the pointers.
class CMapStringIToPtr : public MStringIMap<void*> {
public:
    explicit CMapStringIToPtr(unsigned short /*blockSize*/ = 10) {}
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
