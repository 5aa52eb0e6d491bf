#pragma once
// Text at narrow boundaries (slice files, print-queue commands, outside programs' exchange
// files) in the ANSI code page, and printf-style wide formatting with the Windows rules
// (%s wide, %S narrow). Failures give an empty string, never an exception.
#include <string>

// Stops at the first zero byte.
std::wstring ConvertAnsiToWide(const std::string& text);
// Characters the code page lacks become '?'.
std::string ConvertWideToAnsi(const std::wstring& text);
// An unusable format gives an empty string; the result has no length limit.
std::wstring FormatWString(const wchar_t* format, ...);
