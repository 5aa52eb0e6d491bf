#pragma once
// The names Windows gives the user and the computer. The computer name is the host name
// when it fits the 15 characters of a Windows computer name; a longer one is refused with
// ERROR_BUFFER_OVERFLOW, as Windows refuses a buffer that is too small, so callers keep
// what they had.
#include "platform/win/Export.h"
#include "platform/win/Types.h"

#define MAX_COMPUTERNAME_LENGTH 15
#define UNLEN 256

extern "C" {
// size: in, the buffer's characters; out, the characters written (without the null), or
// the characters needed (with it) on ERROR_BUFFER_OVERFLOW.
HVN_PLATFORM_API BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);
// size: in, the buffer's characters; out, the characters written with the null, or needed
// (ERROR_INSUFFICIENT_BUFFER).
HVN_PLATFORM_API BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);
}

namespace hvn::win {
// Replaces the host name the computer-name call reads (tests); empty returns to the system's.
HVN_PLATFORM_API void SetHostNameForTesting(const char* name);
} // namespace hvn::win
