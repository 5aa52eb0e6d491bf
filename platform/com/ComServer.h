#pragma once
// The server side of COM, in-process: initialisation per thread, class objects registered
// by class id (CoCreateInstance finds them), programmatic ids read from the classes root
// of the registry, item monikers, and a Running Object Table keyed by the moniker's
// display text ("!" delimiter then the item name).
//
// The table lives in this process only; nothing of it is reachable from another process,
// so the "allow any client" registration flag grants nothing beyond the process.
#include <string>

#include "platform/com/Automation.h"

#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2

#define REGCLS_SINGLEUSE 0
#define REGCLS_MULTIPLEUSE 1

#define ROTFLAGS_REGISTRATIONKEEPSALIVE 0x1
#define ROTFLAGS_ALLOWANYCLIENT 0x2

#define CO_E_NOTINITIALIZED (static_cast<HRESULT>(0x800401F0u))
#define CO_E_CLASSSTRING (static_cast<HRESULT>(0x800401F3u))
#define RPC_E_CHANGED_MODE (static_cast<HRESULT>(0x80010106u))
#define MK_E_UNAVAILABLE (static_cast<HRESULT>(0x800401E3u))
#define MK_E_SYNTAX (static_cast<HRESULT>(0x800401E4u))
#define MK_S_MONIKERALREADYREGISTERED (static_cast<HRESULT>(0x000401E7))
#define CLASS_E_NOAGGREGATION (static_cast<HRESULT>(0x80040110u))
#define CLASS_E_CLASSNOTAVAILABLE (static_cast<HRESULT>(0x80040111u))

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};

struct IBindCtx;

// The part of a moniker the table and its clients use.
struct IMoniker : IUnknown {
    // The display text; the caller frees it with SysFreeString.
    virtual HRESULT GetDisplayName(IBindCtx* context, IMoniker* left, LPOLESTR* name) = 0;
    // S_OK when both name the same object (same display text), else S_FALSE.
    virtual HRESULT IsEqual(IMoniker* other) = 0;

protected:
    ~IMoniker() = default;
};

struct IRunningObjectTable : IUnknown {
    virtual HRESULT Register(DWORD flags, IUnknown* object, IMoniker* name, DWORD* cookie) = 0;
    virtual HRESULT Revoke(DWORD cookie) = 0;
    virtual HRESULT IsRunning(IMoniker* name) = 0;
    virtual HRESULT GetObject(IMoniker* name, IUnknown** object) = 0;

protected:
    ~IRunningObjectTable() = default;
};

HVN_PLATFORM_API extern const IID IID_IClassFactory;
HVN_PLATFORM_API extern const IID IID_IMoniker;
HVN_PLATFORM_API extern const IID IID_IRunningObjectTable;

extern "C" {
// S_OK the first time on a thread, S_FALSE again (each needs its CoUninitialize);
// RPC_E_CHANGED_MODE when the thread chose the other model.
HVN_PLATFORM_API HRESULT CoInitializeEx(void* reserved, DWORD model);
HVN_PLATFORM_API HRESULT CoInitialize(void* reserved);
HVN_PLATFORM_API void CoUninitialize();
HVN_PLATFORM_API HRESULT OleInitialize(void* reserved);
HVN_PLATFORM_API void OleUninitialize();

HVN_PLATFORM_API HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD flags,
                                               DWORD* cookie);
HVN_PLATFORM_API HRESULT CoRevokeClassObject(DWORD cookie);
HVN_PLATFORM_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* server, REFIID iid, void** object);
// Puts an object into its running state. The objects served here run from creation, so any
// object is running; a null one is E_INVALIDARG.
HVN_PLATFORM_API HRESULT OleRun(IUnknown* object);
// "CLSID" under the programmatic id's key of the classes root.
HVN_PLATFORM_API HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);

HVN_PLATFORM_API HRESULT CreateItemMoniker(LPCOLESTR delimiter, LPCOLESTR item, IMoniker** moniker);
// CO_E_NOTINITIALIZED on a thread that has not initialised COM.
HVN_PLATFORM_API HRESULT GetRunningObjectTable(DWORD reserved, IRunningObjectTable** table);
}

namespace hvn::com {
// Whether the calling thread has initialised COM.
HVN_PLATFORM_API bool IsComInitialized();
// Entries of the running object table, for tests.
HVN_PLATFORM_API size_t RunningObjectCount();
// Programmatic ids this process serves itself (in-process stand-ins): CLSIDFromProgID finds
// them before the registry, and nothing is written there. Names compare without regard to case.
HVN_PLATFORM_API void RegisterProcessProgId(const std::wstring& progId, const CLSID& clsid);
HVN_PLATFORM_API void RevokeProcessProgId(const std::wstring& progId);
} // namespace hvn::com
