#pragma once
// What an in-process server's registration writes: string values under the classes root
// (HKEY_CLASSES_ROOT, or the user's HKEY_CURRENT_USER\Software\Classes in per-user mode),
// and the removal of the keys it owns, their shared parents left in place.
#include <string>
#include <vector>

#include "platform/com/ComBase.h"
#include "platform/win/files/Registry.h"

#ifndef E_ACCESSDENIED
#define E_ACCESSDENIED (static_cast<HRESULT>(0x80070005u))
#endif

namespace hvn::com {

struct RegistrarValue {
    std::wstring key;   // below the classes root
    std::wstring name;  // empty: the key's default value
    std::wstring value; // empty with an empty name: the key alone
};

// The registry error as an HRESULT: ERROR_ACCESS_DENIED becomes E_ACCESSDENIED.
HVN_PLATFORM_API HRESULT RegistrarResult(LONG error);
// A REG_SZ value (an empty name: the default value).
HVN_PLATFORM_API LONG RegistrarSetString(HKEY key, const std::wstring& name, const std::wstring& value);
// Creates the keys and writes the values in order; stops at the first failure.
HVN_PLATFORM_API HRESULT RegistrarWriteClasses(const std::vector<RegistrarValue>& entries, bool perUser);
// Deletes each key with everything below it; one that is not there is no failure.
HVN_PLATFORM_API HRESULT RegistrarRemoveClasses(const std::vector<std::wstring>& keys, bool perUser);

} // namespace hvn::com
