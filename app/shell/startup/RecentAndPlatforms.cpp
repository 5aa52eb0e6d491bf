#include "shell/startup/RecentAndPlatforms.h"

#include <boost/function.hpp>
#include <cwchar>
#include <vector>

#include "document/dialogs/PartDialogs.h"
#include "model/operations/ApplicationFiles.h"
#include "model/scene/core/IPreferences.h"
#include "platform/win/files/Registry.h"
#include "ui/preferences/CPreferencesRP.h"

namespace Corvan {

namespace {

constexpr const wchar_t* kApplicationKey = L"SOFTWARE\\Harrowgrove\\CorvanV";
constexpr const wchar_t* kPlatformsValue = L"DefaultPlatforms.MiniCorvan";
constexpr const wchar_t* kAssociations = L"General/File_Associations";
constexpr REGSAM kAllAccess = 0xF003F;
constexpr REGSAM kRead = 0x20019;

// Opened with full access, or created; a key that opens only for reading fails.
HKEY OpenOrCreateForWriting(HKEY root, const wchar_t* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, kAllAccess, &key) == ERROR_SUCCESS)
        return key;
    if (RegOpenKeyExW(root, path, 0, kRead, &key) == ERROR_SUCCESS) {
        RegCloseKey(key);
        return nullptr;
    }
    if (RegCreateKeyExW(root, path, 0, nullptr, 0, kAllAccess, nullptr, &key, nullptr) == ERROR_SUCCESS)
        return key;
    return nullptr;
}

void WriteText(HKEY key, const wchar_t* name, const std::wstring& text)
{
    // Sizes count two bytes per character, the terminating zero included.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD((text.size() + 1) * 2));
}

bool ReadText(HKEY key, const wchar_t* name, std::wstring& text)
{
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return false;
    std::vector<wchar_t> data(size / 2 + 2, 0);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
        return false;
    text.assign(data.data());
    return true;
}

void WritePlatforms(HKEY key, const DefaultPlatformList& list)
{
    WriteText(key, kPlatformsValue, FormatDefaultPlatforms(list));
}

// The extension's default value follows the preference; an association of another
// program is left alone.
void SettleExtension(HKEY user, const wchar_t* subKey, bool associate)
{
    HKEY key = OpenOrCreateForWriting(user, subKey);
    if (!key)
        return;
    if (associate) {
        WriteText(key, L"", CorvanDocumentProgId);
    } else {
        std::wstring current;
        if (ReadText(key, L"", current) && current == CorvanDocumentProgId)
            RegDeleteValueW(key, L"");
    }
    RegCloseKey(key);
}

bool IsValidPlatformName(const CString& name)
{
    const std::wstring text = name.GetString();
    return text.find_first_of(L":;") == std::wstring::npos;
}

} // namespace

void ParseDefaultPlatforms(const std::wstring& text, DefaultPlatformList& list)
{
    list.clear();
    if (text.empty())
        return;
    size_t start = 0;
    while (start < text.size()) {
        const size_t colon = text.find(L':', start);
        if (colon == std::wstring::npos) {
            // A piece without a count: the whole value is one name.
            list.clear();
            list.emplace_back(CString(text.c_str()), 1);
            return;
        }
        const size_t semicolon = text.find(L';', colon + 1);
        const std::wstring count =
            text.substr(colon + 1, semicolon == std::wstring::npos ? std::wstring::npos : semicolon - colon - 1);
        list.emplace_back(CString(text.substr(start, colon - start).c_str()), int(std::wcstol(count.c_str(), nullptr, 10)));
        if (semicolon == std::wstring::npos)
            break;
        start = semicolon + 1;
    }
}

std::wstring FormatDefaultPlatforms(const DefaultPlatformList& list)
{
    std::wstring text;
    for (const auto& [name, count] : list)
        text += std::wstring(name.GetString()) + L":" + std::to_wstring(count) + L";";
    return text;
}

bool AddDefaultPlatform(DefaultPlatformList& list, const CString& name)
{
    if (!IsValidPlatformName(name))
        return false;
    list.emplace_back(name, 1);
    return true;
}

void RemoveDefaultPlatform(DefaultPlatformList& list, const CString& name)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->first == name) {
            list.erase(it);
            return;
        }
}

bool ForEachDefaultPlatform(const DefaultPlatformList& list, const std::function<bool(const CString&, int)>& call)
{
    if (!call)
        throw boost::bad_function_call();
    for (const auto& [name, count] : list)
        if (!call(name, count))
            return false;
    return true;
}

void PruneDefaultPlatforms(DefaultPlatformList& list, const std::function<bool(const CString&)>& exists)
{
    list.remove_if([&exists](const std::pair<CString, int>& entry) { return !exists(entry.first); });
}

bool ReadApplicationRegistryText(const wchar_t* value, std::wstring& text)
{
    HKEY key = nullptr;
    if (!value || RegOpenKeyExW(HKEY_CURRENT_USER, kApplicationKey, 0, kRead, &key) != ERROR_SUCCESS)
        return false;
    const bool found = ReadText(key, value, text);
    RegCloseKey(key);
    return found;
}

bool ReadDefaultPlatforms(DefaultPlatformList& list)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kApplicationKey, 0, kRead, &key) != ERROR_SUCCESS) {
        if (!WriteAssociationsAndDefaultPlatforms(list))
            return false;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kApplicationKey, 0, kRead, &key) != ERROR_SUCCESS)
            return false;
    }
    std::wstring text;
    if (ReadText(key, kPlatformsValue, text))
        ParseDefaultPlatforms(text, list);
    RegCloseKey(key);
    if (HKEY writable = OpenOrCreateForWriting(HKEY_CURRENT_USER, kApplicationKey)) {
        WritePlatforms(writable, list);
        RegCloseKey(writable);
    }
    return true;
}

bool WriteAssociationsAndDefaultPlatforms(const DefaultPlatformList& list)
{
    using CorvanCore::GetPreference;
    SettleExtension(HKEY_CURRENT_USER, L"Software\\Classes\\.STL",
                    GetPreference<bool>(kAssociations, L"associate_stl_files", false));
    SettleExtension(HKEY_CURRENT_USER, L"Software\\Classes\\.CVX",
                    GetPreference<bool>(kAssociations, L"associate_cvx_files", false));
    HKEY company = OpenOrCreateForWriting(HKEY_CURRENT_USER, L"SOFTWARE\\Harrowgrove");
    if (!company)
        return false;
    RegCloseKey(company);
    if (HKEY key = OpenOrCreateForWriting(HKEY_CURRENT_USER, kApplicationKey)) {
        WritePlatforms(key, list);
        RegCloseKey(key);
    }
    return true;
}

void SettleFileAssociations(bool embeddedOrAutomation)
{
    if (embeddedOrAutomation)
        return;
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    struct Association {
        const wchar_t* extension;
        const wchar_t* preference;
    };
    const Association associations[] = {{L".stl", L"associate_stl_files"},
                                        {L".cvx", L"associate_cvx_files"},
                                        {L".HvnAMX", L"associate_hvnamx_files"}};
    if (preferences)
        for (const Association& a : associations)
            preferences->SetValue(kAssociations, a.preference,
                                  CorvanCore::PreferenceValue(IsFileExtensionRegistered(a.extension, CorvanDocumentProgId)));
    bool changed = false;
    CString projectExtension;
    if (!projectExtension.LoadString(36780) || projectExtension.IsEmpty())
        projectExtension = L".corvan";
    RegisterFileExtension(projectExtension.GetString(), CorvanDocumentProgId, &changed);
    if (CorvanCore::GetPreference<bool>(kAssociations, L"associate_stl_files_ask_at_startup", true)) {
        CDlgPromptFileAssociation dialog;
        dialog.DoModal();
        // The answer is kept at once: a program that ends without its exit keeps it too.
        if (CPreferencesRP* root = CPreferencesRP::GetInstance())
            root->SavePreferenceSet();
        for (const Association& a : associations) {
            bool one = false;
            if (CorvanCore::GetPreference<bool>(kAssociations, a.preference, false))
                RegisterFileExtension(a.extension, CorvanDocumentProgId, &one);
            else
                UnregisterFileExtension(a.extension, CorvanDocumentProgId, &one);
            changed = changed || one;
        }
    }
    (void)changed; // no desktop shell to tell of the change
}

} // namespace Corvan
