/*
 * Keeps an application's settings in one of two stores, chosen on each call: the INI file named by
 * profileName when registryKey is empty, otherwise a registry key whose path SectionPath builds.
 * Registry reads only open the key and give the caller's default on failure, while storing a value
 * creates the key if needed. Binary values in the INI file travel as hex text through the string
 * methods, and recent-file lists are numbered string entries. Both names are public fields read
 * without a lock, so they have to be set before the first access.
 */
#include "platform/win/files/AppProfile.h"

#include "platform/win/Format.h"
#include "platform/win/files/Profile.h"
#include "platform/win/files/Registry.h"

namespace hvn::win {

namespace {
// Section "Main" of profile "App" under key "Key" gives Software\Key\App\Main; a null section
// leaves the path ending in a backslash.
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

// The result is unsigned: a stored -1 comes back as 0xFFFFFFFF, and the caller casts it to int to
// get the sign back.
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
    // The type is checked as well as the size, because a one-letter string with its terminator
    // also takes four bytes here.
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

std::wstring AppProfile::GetProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* defaultValue) const
{
    const std::wstring fallback = defaultValue ? defaultValue : L"";
    if (registryKey.empty()) {
        std::vector<wchar_t> buffer(4096);
        for (;;) {
            const DWORD n = GetPrivateProfileStringW(section, entry, fallback.c_str(), buffer.data(),
                                                     static_cast<DWORD>(buffer.size()), profileName.c_str());
            // A length this close to the buffer size may mean cut text: the call returns size - 1
            // then, or size - 2 when it lists names for a null section or entry. With 4096
            // characters, up to 4093 is accepted and 4094 doubles the buffer. The cap of 1 << 20
            // ends the loop with whatever was read.
            if (n + 2 < buffer.size() || buffer.size() >= (1u << 20))
                return std::wstring(buffer.data(), n);
            buffer.resize(buffer.size() * 2);
        }
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SectionPath(*this, section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return fallback;
    DWORD type = 0, size = 0;
    LONG status = RegQueryValueExW(key, entry, nullptr, &type, nullptr, &size);
    std::wstring value;
    if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // Sizes count two bytes per character, so 8 means four characters, terminator included.
        // The extra element keeps the buffer non-empty for a size of 0.
        std::vector<wchar_t> buffer(size / 2 + 1, L'\0');
        status = RegQueryValueExW(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
        if (status == ERROR_SUCCESS)
            value.assign(buffer.data(), std::min<size_t>(size / 2, buffer.size()));
        while (!value.empty() && value.back() == L'\0')
            value.pop_back();
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) ? value : fallback;
}

// Null arguments delete: a null entry removes the whole section, a null value the one entry.
// WriteRecentList relies on the latter.
BOOL AppProfile::WriteProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* value) const
{
    if (registryKey.empty())
        return WritePrivateProfileStringW(section, entry, value, profileName.c_str());
    // A key is deleted by name from its parent, so the profile's key is opened here and not the
    // section's. The result reported is that of RegDeleteTreeW alone.
    if (!entry) {
        HKEY app = nullptr;
        const std::wstring path = L"Software\\" + registryKey + L"\\" + profileName;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &app) != ERROR_SUCCESS)
            return FALSE;
        const LONG status = RegDeleteTreeW(app, section);
        RegDeleteKeyW(app, section);
        RegCloseKey(app);
        return status == ERROR_SUCCESS;
    }
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SectionPath(*this, section).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    LONG status;
    // Deleting an entry that does not exist gives FALSE, although the section key has been created
    // by then.
    if (!value) {
        status = RegDeleteValueW(key, entry);
    } else {
        const std::wstring text = value;
        status = RegSetValueExW(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                static_cast<DWORD>((text.size() + 1) * 2));
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// Every failure leaves data empty, so a caller never sees part of a value.
bool AppProfile::GetProfileBinary(const wchar_t* section, const wchar_t* entry, std::vector<BYTE>& data) const
{
    data.clear();
    if (registryKey.empty()) {
        const std::wstring hex = GetProfileString(section, entry, L"");
        // Two digits make one byte ("0AFF" gives 0x0A, 0xFF), so an odd length is refused. An
        // empty string counts as no value, even if a zero-length block was written.
        if (hex.empty() || hex.size() % 2)
            return false;
        for (size_t i = 0; i < hex.size(); i += 2) {
            auto digit = [](wchar_t c) -> int {
                if (c >= L'0' && c <= L'9')
                    return c - L'0';
                if (c >= L'A' && c <= L'F')
                    return c - L'A' + 10;
                if (c >= L'a' && c <= L'f')
                    return c - L'a' + 10;
                return -1;
            };
            const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
            if (hi < 0 || lo < 0) {
                data.clear();
                return false;
            }
            data.push_back(static_cast<BYTE>(hi * 16 + lo));
        }
        return true;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SectionPath(*this, section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = 0;
    LONG status = RegQueryValueExW(key, entry, nullptr, &type, nullptr, &size);
    if (status == ERROR_SUCCESS && type == REG_BINARY) {
        data.resize(size);
        status = RegQueryValueExW(key, entry, nullptr, &type, data.data(), &size);
        data.resize(status == ERROR_SUCCESS ? size : 0);
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_BINARY;
}

BOOL AppProfile::WriteProfileBinary(const wchar_t* section, const wchar_t* entry, const BYTE* data, UINT bytes) const
{
    if (registryKey.empty()) {
        std::wstring hex;
        for (UINT i = 0; i < bytes; ++i)
            hex += FormatW(L"%02X", data[i]);
        return WriteProfileString(section, entry, hex.c_str());
    }
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SectionPath(*this, section).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    const LONG status = RegSetValueExW(key, entry, 0, REG_BINARY, data, bytes);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// Entries count from 1 and the first empty one ends the list: with 1, 2 and 4 present, only two
// files are returned. entryFormat needs one integer conversion.
std::vector<std::wstring> AppProfile::ReadRecentList(const wchar_t* section, const wchar_t* entryFormat, int size) const
{
    std::vector<std::wstring> files;
    for (int i = 1; i <= size; ++i) {
        const std::wstring name = FormatW(entryFormat, i);
        std::wstring file = GetProfileString(section, name.c_str(), L"");
        if (file.empty())
            break;
        files.push_back(std::move(file));
    }
    return files;
}

// Visits every slot up to size: with size 4 and two files, slots 3 and 4 get null and are deleted,
// so no old file reappears behind a shorter list. Files beyond size are dropped.
void AppProfile::WriteRecentList(const wchar_t* section, const wchar_t* entryFormat, int size,
                                 const std::vector<std::wstring>& files) const
{
    for (int i = 1; i <= size; ++i) {
        const std::wstring name = FormatW(entryFormat, i);
        const size_t at = static_cast<size_t>(i - 1);
        WriteProfileString(section, name.c_str(), at < files.size() ? files[at].c_str() : nullptr);
    }
}

} // namespace hvn::win
