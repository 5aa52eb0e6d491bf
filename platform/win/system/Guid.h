#pragma once
// GUIDs: version-4 values from the system's random source (replaceable for tests), and the
// registry text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (38 characters, uppercase).
#include <cstdint>
#include <functional>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

#ifndef HVN_GUID_DEFINED
#define HVN_GUID_DEFINED
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
#endif

extern "C" {
// S_OK (0), or E_FAIL when the random source fails.
HVN_PLATFORM_API int32_t CoCreateGuid(GUID* guid);
// Characters written with the terminator (39), 0 when the buffer is too small.
HVN_PLATFORM_API int StringFromGUID2(const GUID& guid, wchar_t* buffer, int size);
// S_OK for exactly the 38-character braced form; otherwise E_INVALIDARG and a zero GUID.
HVN_PLATFORM_API int32_t IIDFromString(const wchar_t* text, GUID* guid);
}

namespace hvn::win {
// Fills 16 bytes; false on failure. An empty function restores the system source.
using GuidRandomSource = std::function<bool(uint8_t bytes[16])>;
HVN_PLATFORM_API void SetGuidRandomSource(GuidRandomSource source);
} // namespace hvn::win
