#include "xmlpersist/MStreamText.h"

#include <cwctype>
#include <locale>

MStreamTextOut::MStreamTextOut()
{
    imbue(std::locale::classic());
}

MStreamTextOut::~MStreamTextOut() = default;

MStreamTextIn::MStreamTextIn(const std::wstring& text) : std::wistringstream(text)
{
    imbue(std::locale::classic());
}

MStreamTextIn::~MStreamTextIn() = default;

namespace {
bool EqualsNoCase(const std::wstring& a, const wchar_t* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return i == a.size() && b[i] == 0;
}
} // namespace

MStreamTextIn& MStreamTextIn::operator>>(bool& value)
{
    std::wstring word;
    static_cast<std::wistream&>(*this) >> word;
    if (word == L"true")
        value = true;
    else if (word == L"false")
        value = false;
    else if (word == L"1")
        value = true;
    else if (word == L"0")
        value = false;
    else if (EqualsNoCase(word, L"true") || EqualsNoCase(word, L"yes"))
        value = true;
    else
        value = false;
    return *this;
}

std::wstring HvnSAX::FormatReal(double value, int precision, bool fixedNotation)
{
    MStreamTextOut out;
    out.precision(precision);
    out.setf(std::ios::showpoint);
    if (fixedNotation)
        out.setf(std::ios::fixed, std::ios::floatfield);
    out << value << L' ';
    out.unsetf(std::ios::fixed);
    return out.str();
}
