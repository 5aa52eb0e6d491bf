#include "base/MStringTable.h"

MStringTable& MStringTable::operator=(const MStringTable& other)
{
    if (this != &other) {
        m_permanent = other.m_permanent;
        m_temporary = other.m_temporary;
    }
    return *this;
}

void MStringTable::SetMessageFor(int32_t id, const std::wstring& text)
{
    m_permanent[id] = text;
}

void MStringTable::SetMessageForTemporary(int32_t id, const std::wstring& text)
{
    m_temporary[id] = text;
}

std::wstring MStringTable::GetMessageFor(int32_t id) const
{
    auto t = m_temporary.find(id);
    if (t != m_temporary.end())
        return t->second;
    auto p = m_permanent.find(id);
    return p != m_permanent.end() ? p->second : std::wstring();
}

void MStringTable::ResetTemporary(int32_t id)
{
    m_temporary.erase(id);
}
