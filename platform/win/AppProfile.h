#pragma once
// The application's profile as MFC keeps it: a registry key (company), a profile name
// (the application) and the help file path. With a registry key, profile values live
// under HKEY_CURRENT_USER\Software\<registry key>\<profile name>\<section>; without one,
// in the INI file named by the profile name.
#include <string>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

namespace hvn::win {

class HVN_PLATFORM_API AppProfile {
public:
    static AppProfile& Instance();

    std::wstring registryKey;
    std::wstring profileName;
    std::wstring helpFilePath;

    UINT GetProfileInt(const wchar_t* section, const wchar_t* entry, int defaultValue) const;
    BOOL WriteProfileInt(const wchar_t* section, const wchar_t* entry, int value) const;

private:
    AppProfile() = default;
};

} // namespace hvn::win
