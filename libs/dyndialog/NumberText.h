#pragma once
// Numbers read from the texts of edit fields.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "platform/mfc/CString.h"

namespace hvn::dyn {

// The number at the start of a text, as the C library's scanf would find it but checked
// against the type's range and read in the C locale (the point is the only separator).
template <class T>
inline bool ParseNumber(const CString& text, T& out)
{
    std::string narrow;
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        if (c > 0x7F)
            break;
        narrow += char(c);
    }
    size_t at = narrow.find_first_not_of(" \t\r\n\v\f");
    if (at == std::string::npos)
        return false;
    bool negative = false;
    if (narrow[at] == '+' || narrow[at] == '-') {
        negative = narrow[at] == '-';
        ++at;
    }
    const char* first = narrow.data() + at;
    const char* last = narrow.data() + narrow.size();
    if constexpr (std::is_floating_point_v<T>) {
        double value = 0;
        const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
        if (error != std::errc() || end == first || !std::isfinite(value))
            return false;
        value = negative ? -value : value;
        if (std::fabs(value) > double(std::numeric_limits<T>::max()))
            return false;
        out = T(value);
        return true;
    } else {
        uint64_t magnitude = 0;
        const auto [end, error] = std::from_chars(first, last, magnitude);
        if (error != std::errc() || end == first)
            return false;
        if constexpr (std::is_signed_v<T>) {
            const uint64_t limit = negative ? uint64_t(std::numeric_limits<T>::max()) + 1
                                            : uint64_t(std::numeric_limits<T>::max());
            if (magnitude > limit)
                return false;
            out = negative ? T(-int64_t(magnitude)) : T(magnitude);
        } else {
            if (negative && magnitude != 0)
                return false;
            if (magnitude > uint64_t(std::numeric_limits<T>::max()))
                return false;
            out = T(magnitude);
        }
        return true;
    }
}

} // namespace hvn::dyn
