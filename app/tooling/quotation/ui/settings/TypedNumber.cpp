/*
 * Strips spaces and tabs, turns commas into points and accepts the rest only if strtod reads it to
 * the end.
 */
#include "tooling/quotation/ui/settings/TypedNumber.h"

#include <cmath>
#include <cstdlib>

namespace quotation::settings {

bool ParseTypedNumber(const std::wstring& text, double& value)
{
    std::string narrow;
    for (wchar_t c : text) {
        if (c == L' ' || c == L'\t')
            continue;
        if (c > 127)
            return false;
        narrow.push_back(c == L',' ? '.' : char(c));
    }
    if (narrow.empty())
        return false;
    char* end = nullptr;
    const double read = std::strtod(narrow.c_str(), &end);
    // "1,234.5" became "1.234.5", where strtod stops at the second point. A refused text leaves
    // `value` untouched.
    if (!end || *end != 0 || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

} // namespace quotation::settings
