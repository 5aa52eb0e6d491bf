#pragma once
// What an in-process server library keeps of itself: the lock count that says whether it
// may be unloaded (its live objects and its class objects' LockServer calls), and the class
// object of a library that serves one class. Header-only: each library has its own module.
#include <atomic>
#include <new>

#include "platform/com/ComCounted.h"
#include "platform/com/ComServer.h"

namespace hvn::com {

class ServerModule {
public:
    void Lock() { std::atomic_ref<UINT>(m_locks).fetch_add(1); }
    void Unlock() { std::atomic_ref<UINT>(m_locks).fetch_sub(1); }
    LONG LockCount() { return LONG(std::atomic_ref<UINT>(m_locks).load()); }
    // DllCanUnloadNow's answer.
    HRESULT CanUnloadNow() { return LockCount() == 0 ? S_OK : S_FALSE; }
    // The count itself, for a reference parent others change (a property sheet's pages).
    UINT* Counter() { return &m_locks; }

private:
    UINT m_locks = 0;
};

// The class object of one class: instances from `create` (one reference, null when memory
// runs out), aggregation refused, LockServer counted on the module.
class SingleClassFactory final : public Counted<IClassFactory, IID_IClassFactory> {
public:
    using CreateFn = IUnknown* (*)();
    SingleClassFactory(ServerModule& module, CreateFn create) : m_module(module), m_create(create) {}

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        IUnknown* instance = m_create();
        if (!instance)
            return E_OUTOFMEMORY;
        const HRESULT hr = instance->QueryInterface(iid, object);
        instance->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override
    {
        if (lock)
            m_module.Lock();
        else
            m_module.Unlock();
        return S_OK;
    }

private:
    ServerModule& m_module;
    CreateFn m_create;
};

// DllGetClassObject of a library that serves the class `served` alone.
inline HRESULT GetSingleClassObject(REFCLSID clsid, REFCLSID served, ServerModule& module,
                                    SingleClassFactory::CreateFn create, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!IsEqualGUID(clsid, served))
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) SingleClassFactory(module, create);
    if (!factory)
        return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(iid, object);
    factory->Release();
    return hr;
}

} // namespace hvn::com
