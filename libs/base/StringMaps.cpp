#include "base/text/StringMaps.h"

#include "platform/win/files/Registry.h"

bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (hvn::win::NameUpcase(a[i]) != hvn::win::NameUpcase(b[i]))
            return false;
    return true;
}

std::wstring FoldNoCase(const wchar_t* name)
{
    std::wstring k = name ? name : L"";
    for (wchar_t& c : k)
        c = hvn::win::NameUpcase(c);
    return k;
}
