/*
 * Turns numbers and flags into element text and back in one form for every user locale, because
 * both streams take on the classic locale as they are built. FormatReal writes through such an
 * output stream and then, if asked, widens the exponent in the finished text.
 */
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

std::wstring HvnSAX::FormatReal(double value, int precision, bool fixedNotation, bool threeDigitExponent)
{
    MStreamTextOut out;
    out.precision(precision);
    // Show-point keeps the trailing zeros: 1.5 with precision 4 in general format becomes "1.500
    // ".
    out.setf(std::ios::showpoint);
    if (fixedNotation)
        out.setf(std::ios::fixed, std::ios::floatfield);
    out << value << L' ';
    out.unsetf(std::ios::fixed);
    std::wstring text = out.str();
    // Where the stream wrote a two-digit exponent, as in "1.0000000e+05", end - digits is 2, so
    // one zero goes in behind the sign and gives "e+005". Longer exponents stay as they are.
    if (threeDigitExponent && !fixedNotation) {
        const size_t e = text.find_first_of(L"eE");
        if (e != std::wstring::npos) {
            size_t digits = e + 1;
            if (digits < text.size() && (text[digits] == L'+' || text[digits] == L'-'))
                ++digits;
            size_t end = digits;
            while (end < text.size() && text[end] >= L'0' && text[end] <= L'9')
                ++end;
            if (end - digits < 3)
                text.insert(digits, 3 - (end - digits), L'0');
        }
    }
    return text;
}
