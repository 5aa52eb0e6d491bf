// The library's COM entry points: the handler's class object, the unload answer and the
// registration that makes the shell use the handler for project and STL files.
#include <string>
#include <vector>

#include "platform/com/Registrar.h"
#include "platform/win/files/Registry.h"
#include "platform/win/modules/Module.h"
#include "previewhandler/CorvanPreview.h"

#define CORVAN_PREVIEW_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr const wchar_t* kPreviewClassText = L"{E8ECB196-89E7-4FC8-A516-032A63FB8108}";
constexpr const wchar_t* kPreviewAppId = L"{D46A0BF1-BC13-4AFA-B7DD-1ECB52E152B7}";
constexpr const wchar_t* kPreviewTypeLibrary = L"{7D4764AF-6AB7-4145-8128-BAD4D0E2D513}";
constexpr const wchar_t* kPreviewInterface = L"{90B7739D-8BF1-4D49-8DDD-169FC5E01638}";
constexpr const wchar_t* kPreviewHandlerSlot = L"ShellEx\\{8895b1c6-b41f-4c1c-a562-0d564250836f}";
constexpr const wchar_t* kPreviewHandlersKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\PreviewHandlers";
// The system's host process for preview handlers.
constexpr const wchar_t* kPreviewHostAppId = L"{6d2b5079-2f0b-48dd-ab7f-97cec514d30b}";
// Automation marshalling of interfaces described by a type library.
constexpr const wchar_t* kAutomationProxy = L"{00020424-0000-0000-C000-000000000046}";

IUnknown* CreatePreviewHandler()
{
    return static_cast<IPreviewHandler*>(CCorvanPreview::Create());
}

// This library's own file, as the registry names the in-process server.
std::wstring PreviewModulePath()
{
    HMODULE self = hvn::win::ModuleOfAddress(reinterpret_cast<const void*>(&PreviewModulePath));
    std::wstring path(1024, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(self, path.data(), DWORD(path.size()));
        if (n == 0)
            return std::wstring();
        if (n < path.size() - 1) {
            path.resize(n);
            return path;
        }
        if (path.size() >= (1u << 16))
            return std::wstring();
        path.resize(path.size() * 2);
    }
}

std::vector<hvn::com::RegistrarValue> PreviewRegEntries(const std::wstring& module)
{
    const std::wstring clsid = std::wstring(L"CLSID\\") + kPreviewClassText;
    const std::wstring typelib = std::wstring(L"TypeLib\\") + kPreviewTypeLibrary + L"\\1.0";
    const std::wstring iface = std::wstring(L"Interface\\") + kPreviewInterface;
    const std::wstring folder = module.substr(0, module.find_last_of(L"/\\") + 1);
    return {
        // The AppID.
        {std::wstring(L"AppID\\") + kPreviewAppId, L"", L"CorvanPreviewHandler"},
        {L"AppID\\CorvanPreviewHandler.dll", L"AppID", kPreviewAppId},
        {L"AppID\\CorvanPreviewHandler.dll", L"DllSurrogate", L""},
        // The class and its programmatic ids.
        {L"CorvanPreviewHandler.CorvanPreview.1", L"", L"CorvanPreview Class"},
        {L"CorvanPreviewHandler.CorvanPreview.1\\CLSID", L"", kPreviewClassText},
        {L"CorvanPreviewHandler.CorvanPreview", L"", L"CorvanPreview Class"},
        {L"CorvanPreviewHandler.CorvanPreview\\CLSID", L"", kPreviewClassText},
        {L"CorvanPreviewHandler.CorvanPreview\\CurVer", L"", L"CorvanPreviewHandler.CorvanPreview.1"},
        {clsid, L"", L"CorvanPreview Class"},
        {clsid, L"AppID", kPreviewHostAppId},
        {clsid, L"DisplayName", L"@" + module + L",-101"},
        {clsid, L"Icon", module + L",201"},
        {clsid + L"\\ProgID", L"", L"CorvanPreviewHandler.CorvanPreview.1"},
        {clsid + L"\\VersionIndependentProgID", L"", L"CorvanPreviewHandler.CorvanPreview"},
        {clsid + L"\\Programmable", L"", L""},
        {clsid + L"\\InprocServer32", L"", module},
        {clsid + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {clsid + L"\\TypeLib", L"", kPreviewTypeLibrary},
        {clsid + L"\\Version", L"", L"1.0"},
        // The file types it previews.
        {std::wstring(L".corvan\\") + kPreviewHandlerSlot, L"", kPreviewClassText},
        {std::wstring(L".stl\\") + kPreviewHandlerSlot, L"", kPreviewClassText},
        // The type library, and the interface it describes for marshalling.
        {typelib, L"", L"CorvanPreviewHandlerLib"},
        {typelib + L"\\0\\win64", L"", module},
        {typelib + L"\\FLAGS", L"", L"0"},
        {typelib + L"\\HELPDIR", L"", folder},
        {iface, L"", L"ICorvanPreview"},
        {iface + L"\\ProxyStubClsid32", L"", kAutomationProxy},
        {iface + L"\\TypeLib", L"", kPreviewTypeLibrary},
        {iface + L"\\TypeLib", L"Version", L"1.0"},
    };
}

// The keys registration owns; their parents (.corvan, .stl, ShellEx, AppID, CLSID) stay.
std::vector<std::wstring> PreviewRegOwnedKeys()
{
    return {
        L"CorvanPreviewHandler.CorvanPreview.1",
        L"CorvanPreviewHandler.CorvanPreview",
        std::wstring(L"CLSID\\") + kPreviewClassText,
        std::wstring(L".corvan\\") + kPreviewHandlerSlot,
        std::wstring(L".stl\\") + kPreviewHandlerSlot,
        std::wstring(L"TypeLib\\") + kPreviewTypeLibrary,
        std::wstring(L"Interface\\") + kPreviewInterface,
        std::wstring(L"AppID\\") + kPreviewAppId,
        L"AppID\\CorvanPreviewHandler.dll",
    };
}

// The shell's list of preview handlers: the machine's, or the user's in per-user mode
// (a user without rights on the machine registers for themselves alone).
HKEY PreviewHandlersRoot(bool perUser)
{
    return perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

LONG SetPreviewHandlersEntry(bool perUser)
{
    HKEY key = nullptr;
    LONG error = RegCreateKeyExW(PreviewHandlersRoot(perUser), kPreviewHandlersKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &key, nullptr);
    if (error == ERROR_SUCCESS)
        error = hvn::com::RegistrarSetString(key, kPreviewClassText, L"Harrowgrove Corvan Preview");
    if (key)
        RegCloseKey(key);
    return error;
}

HRESULT UnregisterPreviewModule(bool perUser)
{
    const HRESULT hr = hvn::com::RegistrarRemoveClasses(PreviewRegOwnedKeys(), perUser);
    HKEY key = nullptr;
    LONG error = RegOpenKeyExW(PreviewHandlersRoot(perUser), kPreviewHandlersKey, 0, KEY_SET_VALUE, &key);
    if (error == ERROR_SUCCESS) {
        error = RegDeleteValueW(key, kPreviewClassText);
        RegCloseKey(key);
    }
    if (FAILED(hr))
        return hr;
    return error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND ? S_OK : hvn::com::RegistrarResult(error);
}

HRESULT RegisterPreviewModule(bool perUser)
{
    const std::wstring module = PreviewModulePath();
    if (module.empty())
        return E_FAIL;
    // The list entry first: without the rights to it nothing else is written.
    const LONG error = SetPreviewHandlersEntry(perUser);
    if (error != ERROR_SUCCESS)
        return hvn::com::RegistrarResult(error);
    // The class and the file types' slots are rewritten whole.
    hvn::com::RegistrarRemoveClasses({std::wstring(L"CLSID\\") + kPreviewClassText,
                                      std::wstring(L".corvan\\") + kPreviewHandlerSlot,
                                      std::wstring(L".stl\\") + kPreviewHandlerSlot},
                                     perUser);
    return hvn::com::RegistrarWriteClasses(PreviewRegEntries(module), perUser);
}

} // namespace

CORVAN_PREVIEW_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    return hvn::com::GetSingleClassObject(clsid, CLSID_CorvanPreview, hvn::previewhandler::Module(),
                                          &CreatePreviewHandler, iid, object);
}

CORVAN_PREVIEW_EXPORT HRESULT DllCanUnloadNow()
{
    return hvn::previewhandler::Module().CanUnloadNow();
}

CORVAN_PREVIEW_EXPORT HRESULT DllRegisterServer()
{
    return RegisterPreviewModule(false);
}

CORVAN_PREVIEW_EXPORT HRESULT DllUnregisterServer()
{
    return UnregisterPreviewModule(false);
}

// "user" (any case) registers under the user's classes. The mode holds for this call only,
// so that a later DllRegisterServer of the same load is machine-wide again.
CORVAN_PREVIEW_EXPORT HRESULT DllInstall(BOOL install, const wchar_t* commandLine)
{
    std::wstring mode = commandLine ? commandLine : L"";
    for (wchar_t& c : mode)
        c = hvn::win::NameUpcase(c);
    const bool perUser = mode == std::wstring(L"USER");
    if (!install)
        return UnregisterPreviewModule(perUser);
    const HRESULT hr = RegisterPreviewModule(perUser);
    if (FAILED(hr))
        UnregisterPreviewModule(perUser);
    return hr;
}

#undef CORVAN_PREVIEW_EXPORT
