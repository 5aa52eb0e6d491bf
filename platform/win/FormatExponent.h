#pragma once
// The formatter of Format.h with exponents as the Windows runtime prints them: %e, %E, %g
// and %G give at least three exponent digits ("1.0000000e-005"). Formats of files that
// Windows programs read back character for character ask for it explicitly; the plain
// formatter keeps the C library's two digits.
#include <string>

#include "platform/win/Export.h"

namespace hvn::win {
// Formatted as FormatA, then every exponent of a number widened to three digits. Other text
// is unchanged.
HVN_PLATFORM_API std::string FormatThreeDigitExponentA(const char* format, ...);
} // namespace hvn::win
