#pragma once
// Locale information: the answers come from one table that tests (and a later setting)
// change; nothing follows the C library's locale, so numbers stay formatted and parsed in
// the C locale whatever the user's separators are. The defaults are those of US English.
#include <string>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

using LCID = DWORD;
using LCTYPE = DWORD;

#define LOCALE_SYSTEM_DEFAULT 0x0800u
#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_NEUTRAL 0x0000u
#define LOCALE_SLIST 0x0000000Cu
#define LOCALE_SDECIMAL 0x0000000Eu
#define LOCALE_STHOUSAND 0x0000000Fu
#define LOCALE_SNEGATIVESIGN 0x00000051u

extern "C" {
HVN_PLATFORM_API LCID GetUserDefaultLCID();
HVN_PLATFORM_API LCID GetSystemDefaultLCID();
// The text of the item with its terminator: a buffer of 0 characters asks for the size
// needed; too small a buffer fails with ERROR_INSUFFICIENT_BUFFER, an unknown item with
// ERROR_INVALID_FLAGS. The answer is the same for every locale id.
HVN_PLATFORM_API int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR buffer, int size);
}

namespace hvn::win {
// Sets an item's text (the decimal separator, say); an empty text restores the default.
HVN_PLATFORM_API void SetLocaleInfoForTesting(LCTYPE type, const std::wstring& text);
// Every item back to its default.
HVN_PLATFORM_API void ResetLocaleInfo();
} // namespace hvn::win
