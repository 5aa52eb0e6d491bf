#pragma once
// The one printf-style formatter with the Windows rules the libraries were written for.
// Wide formats: %s and %ls/%ws are wide strings, %S and %hs narrow (ANSI) strings,
// %c a wide character, %C/%hc a narrow one. Narrow formats: %s/%hs narrow, %S/%ls/%ws wide
// (converted to ANSI). Integer sizes: none/%l = 32 bits (a Windows long), %h 16, %hh 8,
// %ll, %I64 = 64 bits, %I32 = 32, %I, %z, %t = pointer-sized, %j 64. Floating point
// e E f F g G a A; %p; flags - + space # 0; width and precision, also as '*'.
// Numbers always use the C locale. %n is refused (nothing is written through it).
// A null string argument prints "(null)". An invalid format returns std::nullopt from the
// checked forms, so callers can fail as the C runtime would; the plain forms give "".
#include <cstdarg>
#include <optional>
#include <string>

#include "platform/win/Export.h"

namespace hvn::win {
HVN_PLATFORM_API std::optional<std::wstring> TryVFormatW(const wchar_t* format, va_list args);
HVN_PLATFORM_API std::optional<std::string> TryVFormatA(const char* format, va_list args);
HVN_PLATFORM_API std::wstring VFormatW(const wchar_t* format, va_list args);
HVN_PLATFORM_API std::string VFormatA(const char* format, va_list args);
HVN_PLATFORM_API std::wstring FormatW(const wchar_t* format, ...);
HVN_PLATFORM_API std::string FormatA(const char* format, ...);
} // namespace hvn::win
