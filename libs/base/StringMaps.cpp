#include "base/StringMaps.h"

#include "platform/win/Registry.h"

bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (hvn::win::NameUpcase(a[i]) != hvn::win::NameUpcase(b[i]))
            return false;
    return true;
}

CMapStringIToString::CMapStringIToString(unsigned short) {}

std::list<CMapStringIToString::Entry>::iterator CMapStringIToString::_Find(const wchar_t* key)
{
    std::wstring k = key ? key : L"";
    auto exact = m_exact.find(k);
    if (exact != m_exact.end())
        return exact->second;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (EqualNoCase(it->first, k))
            return it;
    return m_entries.end();
}

std::list<CMapStringIToString::Entry>::const_iterator CMapStringIToString::_Find(const wchar_t* key) const
{
    return const_cast<CMapStringIToString*>(this)->_Find(key);
}

bool CMapStringIToString::Lookup(const wchar_t* key, std::wstring& value) const
{
    auto it = _Find(key);
    if (it == m_entries.end())
        return false;
    value = it->second;
    return true;
}

std::wstring& CMapStringIToString::operator[](const wchar_t* key)
{
    auto it = _Find(key);
    if (it != m_entries.end())
        return it->second;
    std::wstring k = key ? key : L"";
    m_entries.emplace_back(k, std::wstring());
    auto last = std::prev(m_entries.end());
    m_exact.emplace(k, last);
    return last->second;
}

bool CMapStringIToString::RemoveKey(const wchar_t* key)
{
    auto it = _Find(key);
    if (it == m_entries.end())
        return false;
    m_exact.erase(it->first);
    m_entries.erase(it);
    return true;
}

void CMapStringIToString::RemoveAll()
{
    m_exact.clear();
    m_entries.clear();
}

void CMapStringIToString::GetNextAssoc(POSITION& pos, std::wstring& key, std::wstring& value) const
{
    key = pos->first;
    value = pos->second;
    ++pos;
}
