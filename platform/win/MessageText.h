#pragma once
// System message texts for Windows error numbers (FormatMessageW from the system table).
#include "platform/win/Export.h"
#include "platform/win/Types.h"

#include <cstdarg>

#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define MAKELANGID(primary, sub) static_cast<WORD>((static_cast<WORD>(sub) << 10) | static_cast<WORD>(primary))
#define ERROR_MR_MID_NOT_FOUND 317L

extern "C" {
// Only FORMAT_MESSAGE_FROM_SYSTEM with FORMAT_MESSAGE_IGNORE_INSERTS into a caller's buffer:
// the text with its "\r\n", cut to size - 1 units; 0 (ERROR_MR_MID_NOT_FOUND) for an
// unknown number, 0 (ERROR_INSUFFICIENT_BUFFER) when the text does not fit.
HVN_PLATFORM_API DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer,
                                      DWORD size, va_list* arguments);
}
