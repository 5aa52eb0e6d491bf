/*
 * Keeps every live class factory in one process-wide list, which constructors join and destructors
 * leave, so registration, revocation and registry updates can run over all of them. A client's
 * CreateInstance call makes an object through OnCreateObject and hands out the interface asked
 * for. LockServer feeds the application lock count, and when that count falls to zero a close put
 * off earlier is posted to the main window. The list is guarded by a mutex, while the count and
 * the user-control flag are atomics that may be changed from different threads.
 */
#include "platform/com/OleFactory.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Window.h"
#include "platform/win/files/Registry.h"

namespace {

std::mutex g_factoryLock;
// The vector is made on first use and never deleted, so factories that are static objects in other
// source files can join it during start-up and leave it during exit, whatever order those files
// are initialised in. Callers hold g_factoryLock while they touch it.
std::vector<COleObjectFactory*>& Factories()
{
    static auto* factories = new std::vector<COleObjectFactory*>;
    return *factories;
}

std::atomic<LONG> g_appLocks{0};
// False once the user closed the main window while clients held the program: the program is
// theirs until the last of them lets go, and then it ends.
std::atomic<bool> g_userControl{true};

bool SetText(const std::wstring& key, const std::wstring& value)
{
    HKEY h = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) !=
        ERROR_SUCCESS)
        return false;
    // The size is in bytes and takes in the terminating null: a value of two characters is written
    // as (2 + 1) * 2 = 6 bytes.
    const LONG r = RegSetValueExW(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                  DWORD((value.size() + 1) * 2));
    RegCloseKey(h);
    return r == ERROR_SUCCESS;
}

} // namespace

COleObjectFactory::COleObjectFactory(REFCLSID clsid, CRuntimeClass* runtimeClass, BOOL multiInstance,
                                     LPCWSTR progId)
    : m_clsid(clsid), m_runtimeClass(runtimeClass), m_multiInstance(multiInstance), m_progId(progId ? progId : L"")
{
    std::lock_guard<std::mutex> guard(g_factoryLock);
    Factories().push_back(this);
}

COleObjectFactory::~COleObjectFactory()
{
    // Revoke runs before the lock is taken, so no COM call is made while the list is held.
    Revoke();
    std::lock_guard<std::mutex> guard(g_factoryLock);
    auto& factories = Factories();
    factories.erase(std::remove(factories.begin(), factories.end(), this), factories.end());
}

BOOL COleObjectFactory::Register()
{
    // A second call succeeds without registering again; otherwise the first cookie would be
    // overwritten and that registration could no longer be revoked.
    if (m_cookie)
        return TRUE;
    DWORD cookie = 0;
    if (FAILED(CoRegisterClassObject(m_clsid, static_cast<IClassFactory*>(this), CLSCTX_ALL,
                                     m_multiInstance ? REGCLS_SINGLEUSE : REGCLS_MULTIPLEUSE, &cookie)))
        return FALSE;
    m_cookie = cookie;
    return TRUE;
}

void COleObjectFactory::Revoke()
{
    // The cookie is cleared only on success, so after a failed revoke IsRegistered stays true and
    // a later call tries again.
    if (m_cookie && SUCCEEDED(CoRevokeClassObject(m_cookie)))
        m_cookie = 0;
}

BOOL COleObjectFactory::RegisterAll()
{
    // The loop works on a copy because the mutex is not recursive: a factory created or destroyed
    // during Register would deadlock on a held lock. The copy holds plain pointers, so the
    // factories must outlive the loop.
    std::vector<COleObjectFactory*> factories;
    {
        std::lock_guard<std::mutex> guard(g_factoryLock);
        factories = Factories();
    }
    BOOL all = TRUE;
    // The call stands left of && so that every factory is tried even after one has failed.
    for (COleObjectFactory* f : factories)
        all = f->Register() && all;
    return all;
}

void COleObjectFactory::RevokeAll()
{
    std::vector<COleObjectFactory*> factories;
    {
        std::lock_guard<std::mutex> guard(g_factoryLock);
        factories = Factories();
    }
    for (COleObjectFactory* f : factories)
        f->Revoke();
}

BOOL COleObjectFactory::UpdateRegistryAll(BOOL registering)
{
    std::vector<COleObjectFactory*> factories;
    {
        std::lock_guard<std::mutex> guard(g_factoryLock);
        factories = Factories();
    }
    BOOL all = TRUE;
    for (COleObjectFactory* f : factories)
        all = f->UpdateRegistry(registering) && all;
    return all;
}

BOOL COleObjectFactory::UpdateRegistry(BOOL registering)
{
    wchar_t id[64] = {};
    if (!StringFromGUID2(m_clsid, id, 64))
        return FALSE;
    const std::wstring classKey = std::wstring(L"CLSID\\") + id;
    if (!registering) {
        // The results of the deletions are not looked at, so removing entries that are not there
        // still returns TRUE.
        RegDeleteTreeW(HKEY_CLASSES_ROOT, classKey.c_str());
        if (!m_progId.empty())
            RegDeleteTreeW(HKEY_CLASSES_ROOT, m_progId.c_str());
        return TRUE;
    }
    wchar_t program[1024] = {};
    GetModuleFileNameW(nullptr, program, 1024);
    bool ok = SetText(classKey, m_progId) && SetText(classKey + L"\\LocalServer32", program);
    // With ok placed last, the ProgID entries are attempted even if the class key failed, but
    // within this chain the first failure stops the rest.
    if (!m_progId.empty())
        ok = SetText(classKey + L"\\ProgID", m_progId) && SetText(m_progId, m_progId) &&
             SetText(m_progId + L"\\CLSID", id) && ok;
    return ok ? TRUE : FALSE;
}

HRESULT COleObjectFactory::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IClassFactory)) {
        AddRef();
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// The factory is a static object; references only count.
ULONG COleObjectFactory::AddRef()
{
    return ++m_references;
}

ULONG COleObjectFactory::Release()
{
    return --m_references;
}

CObject* COleObjectFactory::OnCreateObject()
{
    return m_runtimeClass ? m_runtimeClass->CreateObject() : nullptr;
}

HRESULT COleObjectFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    CObject* created = nullptr;
    try {
        created = OnCreateObject();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
    // CObject and IUnknown are separate bases, so only a dynamic_cast can cross from one to the
    // other. It gives null both for a null object (E_OUTOFMEMORY) and for one without IUnknown,
    // which is deleted here (E_NOINTERFACE).
    auto* unknown = dynamic_cast<IUnknown*>(created);
    if (!unknown) {
        delete created;
        return created ? E_NOINTERFACE : E_OUTOFMEMORY;
    }
    // The new object holds one reference; the interface asked for takes another.
    const HRESULT hr = unknown->QueryInterface(iid, object);
    unknown->Release();
    return hr;
}

HRESULT COleObjectFactory::LockServer(BOOL lock)
{
    if (lock)
        AfxOleLockApp();
    else
        AfxOleUnlockApp();
    return S_OK;
}

void AfxOleLockApp()
{
    ++g_appLocks;
}

void AfxOleUnlockApp()
{
    // The loop takes one off without ever going below zero; a failed exchange reloads current.
    // From 2 it stores 1 and current stays 2, so nothing follows; from 1 it stores 0 and current
    // stays 1, so the release is reported; at 0 the loop is skipped.
    LONG current = g_appLocks.load();
    while (current > 0 && !g_appLocks.compare_exchange_weak(current, current - 1)) {
    }
    if (current == 1)
        AfxOleOnReleaseAllObjects();
}

void AfxOleSetUserCtrl(BOOL userControl)
{
    g_userControl = userControl != FALSE;
}

BOOL AfxOleGetUserCtrl()
{
    return g_userControl.load() ? TRUE : FALSE;
}

// The exchange reads the flag and sets it in one step, so of two threads arriving together only
// one sees false and posts the close.
void AfxOleOnReleaseAllObjects()
{
    // Only the user's own close, put off for the clients, ends the program; a program the
    // user still has goes on.
    if (g_userControl.exchange(true))
        return;
    // The close comes again on the main window's own thread, from any client's thread.
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
        ::PostMessageW(main->m_hWnd, WM_CLOSE, 0, 0);
}

BOOL AfxOleCanExitApp()
{
    return g_appLocks.load() == 0;
}

LONG AfxOleGetLockCount()
{
    return g_appLocks.load();
}
