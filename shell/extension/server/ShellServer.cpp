// The library's COM entry points: the class object of the router, and whether the library
// may be unloaded.
#include <dlfcn.h>
#include <stdlib.h>
#include <new>
#include <string>

#include "platform/com/ServerModule.h"
#include "shellext/PluginCorvan.h"
#include "platform/win/CodePage.h"
#include "shellext/server/HvnShellExtensionRouter.h"
#include "shellext/server/ShellRegistration.h"

// C linkage keeps the names unmangled and default visibility keeps them exported, so a loader can
// find the entry points by name.
#define CORVAN_SHELL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The class object's factory. The new router starts with one reference, which goes to the caller.
IUnknown* CreateShellRouter()
{
    try {
        // The cast picks one of the router's several IUnknown bases; without it the conversion is
        // ambiguous. Running out of memory becomes null, as no exception may cross a COM call.
        return static_cast<IHvnShellExtensionRouter*>(new CHvnShellExtensionRouter(CreateCorvanPlugin()));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// This library's own file, as the registry names the in-process server.
std::wstring ShellModulePath()
{
    Dl_info info{};
    // Looks up the loaded file that contains this very function, which is the library and not the
    // host program.
    if (!::dladdr(reinterpret_cast<void*>(&ShellModulePath), &info) || !info.dli_fname)
        return std::wstring();
    // Resolves links and relative parts into memory that free must return. If that fails, the name
    // from the loader is used; free accepts the null.
    char* full = ::realpath(info.dli_fname, nullptr);
    const std::wstring path = hvn::win::Utf8ToWide(full ? full : info.dli_fname);
    ::free(full);
    return path;
}

HRESULT RegisterShellModule(bool perUser)
{
    const std::wstring path = ShellModulePath();
    // An unknown path fails before the registry is touched.
    return path.empty() ? E_FAIL : hvn::shellext::RegisterShellExtension(path, perUser);
}

} // namespace

CORVAN_SHELL_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    return hvn::com::GetSingleClassObject(clsid, CLSID_HvnShellExtensionRouter, hvn::shellext::Module(),
                                          &CreateShellRouter, iid, object);
}

CORVAN_SHELL_EXPORT HRESULT DllCanUnloadNow()
{
    // Unloading is allowed only once no router, page or server lock is counted.
    return hvn::shellext::Module().CanUnloadNow();
}

CORVAN_SHELL_EXPORT HRESULT DllRegisterServer()
{
    // false selects the machine-wide registration, which also needs write access to the Approved
    // key.
    return RegisterShellModule(false);
}

CORVAN_SHELL_EXPORT HRESULT DllUnregisterServer()
{
    return hvn::shellext::UnregisterShellExtension(false);
}

// "USER" (any case) registers for the calling user alone, under HKEY_CURRENT_USER.
CORVAN_SHELL_EXPORT HRESULT DllInstall(BOOL install, const wchar_t* commandLine)
{
    // A null command line counts as an empty one and means machine-wide.
    std::wstring mode = commandLine ? commandLine : L"";
    for (wchar_t& c : mode)
        c = hvn::win::NameUpcase(c);
    const bool perUser = mode == std::wstring(L"USER");
    // "user" becomes "USER" and passes; "all" is refused before anything is written or removed.
    if (!mode.empty() && !perUser)
        return E_INVALIDARG;
    return install ? RegisterShellModule(perUser) : hvn::shellext::UnregisterShellExtension(perUser);
}

#undef CORVAN_SHELL_EXPORT
