/*
 * Writes and removes the registry entries that lead the shell to the router's class.
 * ShellRegEntries lists the values to write and ShellRegOwnedKeys the keys to remove, so a key
 * added to the first must be covered by the second. A registration that fails while writing the
 * classes is undone through UnregisterShellExtension.
 */
#include "shellext/server/ShellRegistration.h"

#include <vector>

#include "platform/com/Registrar.h"

namespace {

// Must stay the text form of CLSID_HvnShellExtensionRouter, which DllGetClassObject compares with.
constexpr const wchar_t* kRouterClassText = L"{79CA7880-17DF-479E-8459-7716FB78CCAA}";
constexpr const wchar_t* kShellAppId = L"{0A4E3780-C261-446C-BF0A-8D18E66F5965}";
constexpr const wchar_t* kTypeLibraryId = L"{6B0F4263-BF8E-4DA1-87F7-9B690D3E6CCC}";
constexpr const wchar_t* kApprovedKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";

// The two interface ids under shellex are those of IExtractImage (thumbnail) and IQueryInfo (tip).
// The Apartment model has COM keep each router on a single-threaded apartment's thread.
std::vector<hvn::com::RegistrarValue> ShellRegEntries(const std::wstring& modulePath)
{
    const std::wstring clsid = std::wstring(L"CLSID\\") + kRouterClassText;
    const std::wstring typelib = std::wstring(L"TypeLib\\") + kTypeLibraryId + L"\\1.0";
    // Keeps the last separator: "/opt/a/lib.so" gives "/opt/a/". Without a separator, npos + 1
    // wraps to 0 and the folder is empty.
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
    // Names the handler keys themselves, because other programs may have entries under .corvan and
    // CorvanRP.Document.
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

} // namespace

namespace hvn::shellext {

HRESULT RegisterShellExtension(const std::wstring& modulePath, bool perUser)
{
    if (!perUser) {
        HKEY approved = nullptr;
        LONG error = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kApprovedKey, 0, KEY_SET_VALUE, &approved);
        if (error == ERROR_SUCCESS) {
            // The second error replaces the first, so one test below covers both opening and
            // writing, after the key is closed.
            error = hvn::com::RegistrarSetString(approved, L"HvnShellExtensionRouter", kRouterClassText);
            RegCloseKey(approved);
        }
        if (error != ERROR_SUCCESS)
            return E_ACCESSDENIED;
    }
    // The class is rewritten whole: nothing of an earlier registration stays under it.
    hvn::com::RegistrarRemoveClasses({std::wstring(L"CLSID\\") + kRouterClassText}, perUser);
    const HRESULT hr = hvn::com::RegistrarWriteClasses(ShellRegEntries(modulePath), perUser);
    // Cleans up under the same root it wrote to, and still returns the error of the write, not
    // that of the cleanup.
    if (FAILED(hr))
        UnregisterShellExtension(perUser);
    return hr;
}

HRESULT UnregisterShellExtension(bool perUser)
{
    return hvn::com::RegistrarRemoveClasses(ShellRegOwnedKeys(), perUser);
}

} // namespace hvn::shellext
