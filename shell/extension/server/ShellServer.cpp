// The library's COM entry points: the class object of the router, and whether the library
// may be unloaded.
#include <new>

#include "platform/com/ComCounted.h"
#include "platform/com/ComServer.h"
#include "shellext/PluginCorvan.h"
#include "shellext/server/HvnShellExtensionRouter.h"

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

#undef CORVAN_SHELL_EXPORT
