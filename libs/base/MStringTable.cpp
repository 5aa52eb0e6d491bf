#include "base/text/MStringTable.h"

#include <algorithm>
#include <cstdarg>
#include <cwchar>
#include <vector>

#include "base/text/CHvnResource.h"
#include "base/text/MLoadString.h"
#include "base/system/SystemInfo.h"
#include "common/strings/MString.h"
#include "common/strings/ResStringHooks.h"
#include "platform/win/Format.h"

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

std::wstring& MSysErrorCode::LoadError(std::wstring& out, uint32_t code)
{
    wchar_t buffer[200];
    MSysError::Fill(buffer, 200, code);
    out = buffer;
    return out;
}

wchar_t* MLoadStringF(unsigned int id, wchar_t* buffer, unsigned int size, ...)
{
    if (!buffer || size == 0)
        return buffer;
    bool fallback = false;
    hvn::base::LoadStringWithFallback(CHvnResource::mh_AppInstance, id, buffer, size, fallback);
    if (buffer[0] == 0 || fallback)
        return buffer;
    va_list args;
    va_start(args, size);
    std::wstring text = hvn::win::VFormatW(buffer, args);
    va_end(args);
    // The system formatter writes at most 1,024 characters.
    if (text.size() > 1024)
        text.resize(1024);
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::wmemcpy(buffer, text.c_str(), n);
    buffer[n] = 0;
    buffer[size - 1] = 0;
    return buffer;
}

std::wstring HvnResLoadStringEx(unsigned int id)
{
    std::wstring text;
    if (!HvnResLoadStringEx(text, id))
        text.clear();
    return text;
}

MString CStringToMString(const std::wstring& text)
{
    std::vector<wchar_t> copy(text.begin(), text.end());
    copy.push_back(0);
    return MString(copy.data());
}
