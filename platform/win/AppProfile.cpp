#include "platform/win/AppProfile.h"

#include "platform/win/Profile.h"
#include "platform/win/Registry.h"

namespace hvn::win {

namespace {
std::wstring SectionPath(const AppProfile& app, const wchar_t* section)
{
    return L"Software\\" + app.registryKey + L"\\" + app.profileName + L"\\" + (section ? section : L"");
}
} // namespace

AppProfile& AppProfile::Instance()
{
    static AppProfile profile;
    return profile;
}

UINT AppProfile::GetProfileInt(const wchar_t* section, const wchar_t* entry, int defaultValue) const
{
    if (registryKey.empty())
        return GetPrivateProfileIntW(section, entry, defaultValue, profileName.c_str());
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SectionPath(*this, section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return static_cast<UINT>(defaultValue);
    DWORD type = 0, value = 0, size = sizeof(value);
    const LONG status = RegQueryValueExW(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value))
        return static_cast<UINT>(defaultValue);
    return value;
}

BOOL AppProfile::WriteProfileInt(const wchar_t* section, const wchar_t* entry, int value) const
{
    if (registryKey.empty())
        return WritePrivateProfileStringW(section, entry, std::to_wstring(value).c_str(), profileName.c_str());
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SectionPath(*this, section).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    const DWORD data = static_cast<DWORD>(value);
    const LONG status = RegSetValueExW(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

} // namespace hvn::win
