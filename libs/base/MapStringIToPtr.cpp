#include "base/text/MapStringIToPtr.h"

#include "base/text/StringMaps.h"
#include "platform/win/files/Registry.h"

// ---- CMapStringIToObject -----------------------------------------------------------

CMapStringIToObject::~CMapStringIToObject()
{
    RemoveAll();
}

bool CMapStringIToObject::Lookup(const wchar_t* key, CObject*& object) const
{
    void* value = nullptr;
    if (!m_map.Lookup(key, value))
        return false;
    object = static_cast<CObject*>(value);
    return true;
}

CObject*& CMapStringIToObject::operator[](const wchar_t* key)
{
    return reinterpret_cast<CObject*&>(m_map[key]);
}

bool CMapStringIToObject::Set(const wchar_t* key, CObject* object)
{
    void* value = nullptr;
    const bool present = m_map.Lookup(key, value);
    if (present && value == object)
        return true;
    m_map[key] = object;
    delete static_cast<CObject*>(value);
    return present;
}

bool CMapStringIToObject::RemoveKey(const wchar_t* key)
{
    void* value = nullptr;
    if (!m_map.Lookup(key, value))
        return false;
    m_map.RemoveKey(key);
    delete static_cast<CObject*>(value);
    return true;
}

CObject* CMapStringIToObject::RemoveKey2(const wchar_t* key)
{
    void* value = nullptr;
    if (!m_map.Lookup(key, value) || !value)
        return nullptr;
    m_map.RemoveKey(key);
    return static_cast<CObject*>(value);
}

void CMapStringIToObject::RemoveAll()
{
    for (auto pos = m_map.GetStartPosition(); !m_map.IsEnd(pos);) {
        std::wstring key;
        void* value = nullptr;
        m_map.GetNextAssoc(pos, key, value);
        delete static_cast<CObject*>(value);
    }
    m_map.RemoveAll();
}

void CMapStringIToObject::GetNextAssoc(POSITION& pos, std::wstring& key, CObject*& object) const
{
    void* value = nullptr;
    m_map.GetNextAssoc(pos, key, value);
    object = static_cast<CObject*>(value);
}
