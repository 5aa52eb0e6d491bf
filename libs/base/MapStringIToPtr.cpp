#include "base/MapStringIToPtr.h"

#include "base/StringMaps.h"
#include "platform/win/Registry.h"

namespace {
std::wstring Folded(const wchar_t* key)
{
    std::wstring k = key ? key : L"";
    for (wchar_t& c : k)
        c = hvn::win::NameUpcase(c);
    return k;
}
} // namespace

CMapStringIToPtr::CMapStringIToPtr(unsigned short) {}

CMapStringIToPtr::CMapStringIToPtr(const CMapStringIToPtr& other) : m_entries(other.m_entries)
{
    _Reindex();
}

CMapStringIToPtr& CMapStringIToPtr::operator=(const CMapStringIToPtr& other)
{
    if (this != &other) {
        m_entries = other.m_entries;
        _Reindex();
    }
    return *this;
}

void CMapStringIToPtr::_Reindex()
{
    m_exact.clear();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        m_exact.emplace(Folded(it->first.c_str()), it);
}

std::list<CMapStringIToPtr::Entry>::iterator CMapStringIToPtr::_Find(const wchar_t* key)
{
    auto hit = m_exact.find(Folded(key));
    return hit != m_exact.end() ? hit->second : m_entries.end();
}

bool CMapStringIToPtr::Lookup(const wchar_t* key, void*& value) const
{
    auto it = const_cast<CMapStringIToPtr*>(this)->_Find(key);
    if (it == m_entries.end())
        return false;
    value = it->second;
    return true;
}

void*& CMapStringIToPtr::operator[](const wchar_t* key)
{
    auto it = _Find(key);
    if (it != m_entries.end())
        return it->second;
    const std::wstring k = key ? key : L"";
    m_entries.emplace_back(k, nullptr);
    auto last = std::prev(m_entries.end());
    m_exact.emplace(Folded(key), last);
    return last->second;
}

bool CMapStringIToPtr::RemoveKey(const wchar_t* key)
{
    auto it = _Find(key);
    if (it == m_entries.end())
        return false;
    m_exact.erase(Folded(it->first.c_str()));
    m_entries.erase(it);
    return true;
}

void CMapStringIToPtr::RemoveAll()
{
    m_exact.clear();
    m_entries.clear();
}

void CMapStringIToPtr::GetNextAssoc(POSITION& pos, std::wstring& key, void*& value) const
{
    key = pos->first;
    value = pos->second;
    ++pos;
}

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
