#include "shellext/server/ShellRegistration.h"

#include <vector>

namespace {

constexpr const wchar_t* kRouterClassText = L"{79CA7880-17DF-479E-8459-7716FB78CCAA}";
constexpr const wchar_t* kShellAppId = L"{0A4E3780-C261-446C-BF0A-8D18E66F5965}";
constexpr const wchar_t* kTypeLibraryId = L"{6B0F4263-BF8E-4DA1-87F7-9B690D3E6CCC}";
constexpr const wchar_t* kApprovedKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";

struct ShellRegValue {
    std::wstring key;   // below the classes root
    std::wstring name;  // empty: the key's default value
    std::wstring value; // empty with an empty name: a key without value
};

std::vector<ShellRegValue> ShellRegEntries(const std::wstring& modulePath)
{
    const std::wstring clsid = std::wstring(L"CLSID\\") + kRouterClassText;
    const std::wstring typelib = std::wstring(L"TypeLib\\") + kTypeLibraryId + L"\\1.0";
    std::wstring folder = modulePath.substr(0, modulePath.find_last_of(L"/\\") + 1);
    return {
        {std::wstring(L"AppID\\") + kShellAppId, L"", L"CorvanShell"},
        {L"AppID\\CorvanShell.DLL", L"AppID", kShellAppId},
        {clsid, L"", L"HvnShellExtensionRouter Class"},
        {clsid, L"AppID", kShellAppId},
        {clsid + L"\\InprocServer32", L"", modulePath},
        {clsid + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {clsid + L"\\TypeLib", L"", kTypeLibraryId},
        {L"CorvanRP.Document\\ShellEx\\ContextMenuHandlers\\HvnShellExtensionRouter", L"", kRouterClassText},
        {L".corvan\\shellex\\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}", L"", kRouterClassText},
        {L".corvan\\shellex\\{00021500-0000-0000-C000-000000000046}", L"", kRouterClassText},
        {std::wstring(L".corvan\\shellex\\PropertySheetHandlers\\") + kRouterClassText, L"", L""},
        {typelib, L"", L"CorvanShell 1.0 Type Library"},
        {typelib + L"\\0\\win64", L"", modulePath},
        {typelib + L"\\FLAGS", L"", L"0"},
        {typelib + L"\\HELPDIR", L"", folder},
    };
}

// The keys registration owns; their parents stay.
std::vector<std::wstring> ShellRegOwnedKeys()
{
    return {
        std::wstring(L"CLSID\\") + kRouterClassText,
        std::wstring(L"TypeLib\\") + kTypeLibraryId,
        std::wstring(L"AppID\\") + kShellAppId,
        L"AppID\\CorvanShell.DLL",
        L"CorvanRP.Document\\ShellEx\\ContextMenuHandlers\\HvnShellExtensionRouter",
        L".corvan\\shellex\\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}",
        L".corvan\\shellex\\{00021500-0000-0000-C000-000000000046}",
        std::wstring(L".corvan\\shellex\\PropertySheetHandlers\\") + kRouterClassText,
    };
}

HRESULT FromRegError(LONG error)
{
    return error == ERROR_SUCCESS ? S_OK
           : error == ERROR_ACCESS_DENIED ? E_ACCESSDENIED
                                          : static_cast<HRESULT>(0x80070000u | (uint32_t(error) & 0xFFFFu));
}

LONG SetShellRegString(HKEY key, const std::wstring& name, const std::wstring& value)
{
    return RegSetValueExW(key, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.c_str()), DWORD((value.size() + 1) * 2));
}

// The classes root of the mode and the path of the keys below it.
struct ShellClassesRoot {
    HKEY root;
    std::wstring prefix;
};

ShellClassesRoot ShellClassesRootOf(bool perUser)
{
    return perUser ? ShellClassesRoot{HKEY_CURRENT_USER, L"Software\\Classes\\"} : ShellClassesRoot{HKEY_CLASSES_ROOT, L""};
}

} // namespace

namespace hvn::shellext {

HRESULT RegisterShellExtension(const std::wstring& modulePath, bool perUser)
{
    if (!perUser) {
        HKEY approved = nullptr;
        LONG error = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kApprovedKey, 0, KEY_SET_VALUE, &approved);
        if (error == ERROR_SUCCESS) {
            error = SetShellRegString(approved, L"HvnShellExtensionRouter", kRouterClassText);
            RegCloseKey(approved);
        }
        if (error != ERROR_SUCCESS)
            return E_ACCESSDENIED;
    }
    const ShellClassesRoot classes = ShellClassesRootOf(perUser);
    // The class is rewritten whole: nothing of an earlier registration stays under it.
    RegDeleteTreeW(classes.root, (classes.prefix + L"CLSID\\" + kRouterClassText).c_str());
    LONG error = ERROR_SUCCESS;
    for (const ShellRegValue& entry : ShellRegEntries(modulePath)) {
        HKEY key = nullptr;
        error = RegCreateKeyExW(classes.root, (classes.prefix + entry.key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &key, nullptr);
        if (error == ERROR_SUCCESS && !(entry.name.empty() && entry.value.empty()))
            error = SetShellRegString(key, entry.name, entry.value);
        if (key)
            RegCloseKey(key);
        if (error != ERROR_SUCCESS)
            break;
    }
    if (error != ERROR_SUCCESS)
        UnregisterShellExtension(perUser);
    return FromRegError(error);
}

HRESULT UnregisterShellExtension(bool perUser)
{
    const ShellClassesRoot classes = ShellClassesRootOf(perUser);
    LONG error = ERROR_SUCCESS;
    for (const std::wstring& key : ShellRegOwnedKeys()) {
        const LONG removed = RegDeleteTreeW(classes.root, (classes.prefix + key).c_str());
        if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND && error == ERROR_SUCCESS)
            error = removed;
    }
    return FromRegError(error);
}

} // namespace hvn::shellext
