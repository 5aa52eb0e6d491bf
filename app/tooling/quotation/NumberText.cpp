// Locale-free number texts of the quotation.
#include "tooling/quotation/NumberText.h"

#include <charconv>
#include <cwctype>

namespace quotation {

double LeadingNumber(std::wstring_view text)
{
    size_t at = 0;
    while (at < text.size() && std::iswspace(wint_t(text[at])))
        ++at;
    // from_chars takes no '+' and only ASCII: narrow the candidate characters first.
    std::string narrow;
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) {
        negative = text[at] == L'-';
        ++at;
    }
    for (; at < text.size() && narrow.size() < 128; ++at) {
        const wchar_t c = text[at];
        if (c > 0x7F || !(std::iswalnum(wint_t(c)) || c == L'.' || c == L'+' || c == L'-'))
            break;
        narrow += char(c);
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    (void)end;
    if (error != std::errc() && error != std::errc::result_out_of_range)
        return 0.0;
    return negative ? -value : value;
}

std::wstring FixedText(double value, int decimals)
{
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc())
        return L"0";
    return std::wstring(buffer, end);
}

} // namespace quotation
