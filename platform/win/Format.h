#pragma once
// The one printf-style formatter with the Windows rules the libraries were written for.
// The format is parsed here, never handed to the C library's wide printf.
// Wide formats: %s and %ls/%ws are wide strings, %S and %hs narrow (ANSI) strings,
// %c a wide character, %C/%hc a narrow one. Narrow formats: %s/%hs narrow, %S/%ls/%ws wide
// (converted to ANSI). ANSI is Windows-1252; wide text it cannot hold becomes '?'.
// Integer sizes: none/%l = 32 bits (a Windows long), %h 16, %hh 8, %ll, %I64 = 64 bits,
// %I32 = 32, %I, %z, %t = pointer-sized, %j 64. Floating point e E f F g G a A, also with
// %l and %L; %L reads a double, as Windows' long double is one. %p prints all 16 upper-case
// hex digits without a prefix, as Windows does. Flags - + space # 0; width and precision,
// also as '*'. A '0' flag pads strings and characters with zeros too, as on Windows.
// A precision bounds how much of a string argument is read, so it may be unterminated.
// A null string argument prints "(null)" (cut by the precision like any string).
// Numbers always use the C locale. Infinity and NaN print as "inf", "-inf", "nan", "-nan"
// (upper case for E F G A), and %a as "0x1.8p+1": the C library's forms, not Windows' "nan(ind)".
// Refused, with std::nullopt from the checked forms and "" from the plain ones: %n (nothing is
// ever written through an argument), unknown conversions, a format that ends inside a
// conversion, a length modifier that does not fit its conversion (%Ld, %hf, %hhs, %lp),
// and widths or precisions above 2^20. A null format is refused too.
// The va_list is read through a copy, but treat it as consumed, as with vsnprintf: va_copy
// it first when it must be used twice.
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
