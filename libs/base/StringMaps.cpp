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

namespace {
std::wstring Folded(const wchar_t* key)
{
    std::wstring k = key ? key : L"";
    for (wchar_t& c : k)
        c = hvn::win::NameUpcase(c);
    return k;
}
} // namespace

CMapStringIToString::CMapStringIToString(unsigned short) {}

CMapStringIToString::CMapStringIToString(const CMapStringIToString& other) : m_entries(other.m_entries)
{
    _Reindex();
}

CMapStringIToString& CMapStringIToString::operator=(const CMapStringIToString& other)
{
    if (this != &other) {
        m_entries = other.m_entries;
        _Reindex();
    }
    return *this;
}

void CMapStringIToString::_Reindex()
{
    m_index.clear();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        m_index.emplace(Folded(it->first.c_str()), it);
}

std::list<CMapStringIToString::Entry>::iterator CMapStringIToString::_Find(const wchar_t* key)
{
    auto found = m_index.find(Folded(key));
    return found != m_index.end() ? found->second : m_entries.end();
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
    m_index.emplace(Folded(key), last);
    return last->second;
}

bool CMapStringIToString::RemoveKey(const wchar_t* key)
{
    auto it = _Find(key);
    if (it == m_entries.end())
        return false;
    m_index.erase(Folded(it->first.c_str()));
    m_entries.erase(it);
    return true;
}

void CMapStringIToString::RemoveAll()
{
    m_index.clear();
    m_entries.clear();
}

void CMapStringIToString::GetNextAssoc(POSITION& pos, std::wstring& key, std::wstring& value) const
{
    key = pos->first;
    value = pos->second;
    ++pos;
}
