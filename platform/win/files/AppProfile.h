#pragma once
// The application's profile as MFC keeps it: a registry key (company), a profile name
// (the application) and the help file path. With a registry key, profile values live
// under HKEY_CURRENT_USER\Software\<registry key>\<profile name>\<section>; without one,
// in the INI file named by the profile name.
#include <string>
#include <vector>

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
    std::wstring GetProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* defaultValue) const;
    // A null value removes the entry (a null entry the whole section).
    BOOL WriteProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* value) const;
    // Binary values: REG_BINARY in the registry, hexadecimal digits in an INI file.
    bool GetProfileBinary(const wchar_t* section, const wchar_t* entry, std::vector<BYTE>& data) const;
    BOOL WriteProfileBinary(const wchar_t* section, const wchar_t* entry, const BYTE* data, UINT bytes) const;

    // A recent-file list: entries named by `entryFormat` ("File%d", counted from 1), at most
    // `size`; empty entries end the list.
    std::vector<std::wstring> ReadRecentList(const wchar_t* section, const wchar_t* entryFormat, int size) const;
    // Writes the list (removing the entries past its end up to `size`).
    void WriteRecentList(const wchar_t* section, const wchar_t* entryFormat, int size,
                         const std::vector<std::wstring>& files) const;

private:
    AppProfile() = default;
};

} // namespace hvn::win
