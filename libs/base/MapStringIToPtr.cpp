#include "base/MapStringIToPtr.h"

#include "base/StringMaps.h"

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
        m_exact.emplace(it->first, it);
}

std::list<CMapStringIToPtr::Entry>::iterator CMapStringIToPtr::_Find(const wchar_t* key)
{
    const std::wstring k = key ? key : L"";
    auto exact = m_exact.find(k);
    if (exact != m_exact.end())
        return exact->second;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (EqualNoCase(it->first, k))
            return it;
    return m_entries.end();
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
    m_exact.emplace(k, last);
    return last->second;
}

bool CMapStringIToPtr::RemoveKey(const wchar_t* key)
{
    auto it = _Find(key);
    if (it == m_entries.end())
        return false;
    m_exact.erase(it->first);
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
