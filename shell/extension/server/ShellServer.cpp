// The library's COM entry points: the class object of the router, and whether the library
// may be unloaded.
#include <dlfcn.h>
#include <stdlib.h>
#include <new>
#include <string>

#include "platform/com/ComCounted.h"
#include "platform/com/ComServer.h"
#include "shellext/PluginCorvan.h"
#include "platform/win/CodePage.h"
#include "shellext/server/HvnShellExtensionRouter.h"
#include "shellext/server/ShellRegistration.h"

#define CORVAN_SHELL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class RouterClassFactory final : public hvn::com::Counted<IClassFactory, IID_IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        CHvnShellExtensionRouter* router = nullptr;
        try {
            router = new CHvnShellExtensionRouter(CreateCorvanPlugin());
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        const HRESULT hr = router->QueryInterface(iid, object);
        router->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override
    {
        if (lock)
            hvn::shellext::LockModule();
        else
            hvn::shellext::UnlockModule();
        return S_OK;
    }
};

// This library's own file, as the registry names the in-process server.
std::wstring ShellModulePath()
{
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&ShellModulePath), &info) || !info.dli_fname)
        return std::wstring();
    char* full = ::realpath(info.dli_fname, nullptr);
    const std::wstring path = hvn::win::Utf8ToWide(full ? full : info.dli_fname);
    ::free(full);
    return path;
}

HRESULT RegisterShellModule(bool perUser)
{
    const std::wstring path = ShellModulePath();
    return path.empty() ? E_FAIL : hvn::shellext::RegisterShellExtension(path, perUser);
}

} // namespace

CORVAN_SHELL_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!IsEqualGUID(clsid, CLSID_HvnShellExtensionRouter))
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) RouterClassFactory;
    if (!factory)
        return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(iid, object);
    factory->Release();
    return hr;
}

CORVAN_SHELL_EXPORT HRESULT DllCanUnloadNow()
{
    return hvn::shellext::ModuleLockCount() == 0 ? S_OK : S_FALSE;
}

CORVAN_SHELL_EXPORT HRESULT DllRegisterServer()
{
    return RegisterShellModule(false);
}

CORVAN_SHELL_EXPORT HRESULT DllUnregisterServer()
{
    return hvn::shellext::UnregisterShellExtension(false);
}

// "USER" (any case) registers for the calling user alone, under HKEY_CURRENT_USER.
CORVAN_SHELL_EXPORT HRESULT DllInstall(BOOL install, const wchar_t* commandLine)
{
    std::wstring mode = commandLine ? commandLine : L"";
    for (wchar_t& c : mode)
        c = hvn::win::NameUpcase(c);
    const bool perUser = mode == std::wstring(L"USER");
    if (!mode.empty() && !perUser)
        return E_INVALIDARG;
    return install ? RegisterShellModule(perUser) : hvn::shellext::UnregisterShellExtension(perUser);
}

#undef CORVAN_SHELL_EXPORT
