#pragma once
// Class factories of automation objects made from a run-time class (an object that is a
// CObject and an IUnknown), kept in one process-wide list that start-up registers and
// exit revokes as a whole, with their registry entries under the classes root; and the
// application lock that keeps the program running while automation clients hold objects.
#include <atomic>
#include <string>

#include "platform/com/ComServer.h"
#include "platform/mfc/CObject.h"

class HVN_PLATFORM_API COleObjectFactory : public IClassFactory {
public:
    // multiInstance: each client starts its own program (single-use registration); off,
    // this program serves every client.
    COleObjectFactory(REFCLSID clsid, CRuntimeClass* runtimeClass, BOOL multiInstance, LPCWSTR progId);
    virtual ~COleObjectFactory();
    COleObjectFactory(const COleObjectFactory&) = delete;
    COleObjectFactory& operator=(const COleObjectFactory&) = delete;

    BOOL Register();
    void Revoke();
    BOOL IsRegistered() const { return m_cookie != 0; }
    REFCLSID GetClassID() const { return m_clsid; }
    const std::wstring& GetProgID() const { return m_progId; }

    // Every factory of the process.
    static BOOL RegisterAll();
    static void RevokeAll();
    static BOOL UpdateRegistryAll(BOOL registering);
    // Writes (or removes) CLSID\{id} with its ProgID and LocalServer32 (the program) and
    // <ProgID>\CLSID.
    virtual BOOL UpdateRegistry(BOOL registering);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    HRESULT LockServer(BOOL lock) override;

protected:
    // A new object of the run-time class; null when it cannot be made.
    virtual CObject* OnCreateObject();

private:
    CLSID m_clsid;
    CRuntimeClass* m_runtimeClass;
    BOOL m_multiInstance;
    std::wstring m_progId;
    DWORD m_cookie = 0;
    std::atomic<ULONG> m_references{1};
};

// The application lock count: objects take it while they live.
HVN_PLATFORM_API void AfxOleLockApp();
HVN_PLATFORM_API void AfxOleUnlockApp();
HVN_PLATFORM_API BOOL AfxOleCanExitApp();
HVN_PLATFORM_API LONG AfxOleGetLockCount();
// Whether the user runs the program (true from the start). A main window closed while
// clients hold the program only hides and gives control up; when the last lock then goes,
// AfxOleOnReleaseAllObjects gives it back and closes the main window again, which ends the
// program.
HVN_PLATFORM_API void AfxOleSetUserCtrl(BOOL userControl);
HVN_PLATFORM_API BOOL AfxOleGetUserCtrl();
HVN_PLATFORM_API void AfxOleOnReleaseAllObjects();
