#include "platform/com/ComServer.h"

#include <atomic>
#include <map>
#include <new>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/files/Registry.h"

const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IMoniker = {0x0000000F, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IRunningObjectTable = {0x00000010, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

// ---- initialisation per thread -----------------------------------------------------------

struct ThreadState {
    int count = 0;
    DWORD model = 0;
};
thread_local ThreadState t_com;

} // namespace

extern "C" HRESULT CoInitializeEx(void*, DWORD model)
{
    const DWORD wanted = model & COINIT_APARTMENTTHREADED;
    if (t_com.count > 0) {
        if (t_com.model != wanted)
            return RPC_E_CHANGED_MODE;
        ++t_com.count;
        return S_FALSE;
    }
    t_com.model = wanted;
    t_com.count = 1;
    return S_OK;
}

extern "C" HRESULT CoInitialize(void* reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

extern "C" void CoUninitialize()
{
    if (t_com.count > 0)
        --t_com.count;
}

extern "C" HRESULT OleInitialize(void* reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

extern "C" void OleUninitialize()
{
    CoUninitialize();
}

namespace hvn::com {
bool IsComInitialized()
{
    return t_com.count > 0;
}
} // namespace hvn::com

// ---- class objects -----------------------------------------------------------------------

namespace {

struct ClassEntry {
    CLSID clsid;
    IUnknown* object;
    DWORD cookie;
    DWORD flags;
    bool used;
};

std::mutex g_classLock;
std::vector<ClassEntry>& Classes()
{
    static auto* classes = new std::vector<ClassEntry>;
    return *classes;
}
DWORD g_nextClassCookie = 1;

} // namespace

extern "C" HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD, DWORD flags, DWORD* cookie)
{
    if (!cookie)
        return E_INVALIDARG;
    *cookie = 0;
    if (!classObject)
        return E_INVALIDARG;
    classObject->AddRef();
    std::lock_guard<std::mutex> guard(g_classLock);
    *cookie = g_nextClassCookie++;
    Classes().push_back({clsid, classObject, *cookie, flags, false});
    return S_OK;
}

extern "C" HRESULT CoRevokeClassObject(DWORD cookie)
{
    IUnknown* object = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_classLock);
        auto& classes = Classes();
        for (auto it = classes.begin(); it != classes.end(); ++it)
            if (it->cookie == cookie) {
                object = it->object;
                classes.erase(it);
                break;
            }
    }
    if (!object)
        return E_INVALIDARG;
    object->Release();
    return S_OK;
}

extern "C" HRESULT OleRun(IUnknown* object) { return object ? S_OK : E_INVALIDARG; }

extern "C" HRESULT CoGetClassObject(REFCLSID clsid, DWORD, void*, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    IUnknown* found = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_classLock);
        for (ClassEntry& e : Classes())
            if (IsEqualGUID(e.clsid, clsid) && !e.used) {
                // A single-use class object serves one client.
                if (e.flags == REGCLS_SINGLEUSE)
                    e.used = true;
                found = e.object;
                found->AddRef();
                break;
            }
    }
    if (!found)
        return REGDB_E_CLASSNOTREG;
    const HRESULT hr = found->QueryInterface(iid, object);
    found->Release();
    return hr;
}

namespace hvn::com::detail {

// CoCreateInstance's first stop: a registered class object. REGDB_E_CLASSNOTREG when none.
HRESULT CreateFromClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    IClassFactory* factory = nullptr;
    const HRESULT hr = CoGetClassObject(clsid, CLSCTX_ALL, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    const HRESULT created = factory->CreateInstance(nullptr, iid, object);
    factory->Release();
    return created;
}

} // namespace hvn::com::detail

namespace hvn::com {
namespace {
std::mutex g_processProgIdLock;
std::map<std::wstring, CLSID>& ProcessProgIds()
{
    static std::map<std::wstring, CLSID> ids;
    return ids;
}
std::wstring ProcessProgIdKey(const std::wstring& progId)
{
    std::wstring key = progId;
    for (wchar_t& c : key)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    return key;
}
} // namespace

void RegisterProcessProgId(const std::wstring& progId, const CLSID& clsid)
{
    std::lock_guard<std::mutex> lock(g_processProgIdLock);
    ProcessProgIds()[ProcessProgIdKey(progId)] = clsid;
}

void RevokeProcessProgId(const std::wstring& progId)
{
    std::lock_guard<std::mutex> lock(g_processProgIdLock);
    ProcessProgIds().erase(ProcessProgIdKey(progId));
}

bool FindProcessProgId(const std::wstring& progId, CLSID& clsid)
{
    std::lock_guard<std::mutex> lock(g_processProgIdLock);
    const auto it = ProcessProgIds().find(ProcessProgIdKey(progId));
    if (it == ProcessProgIds().end())
        return false;
    clsid = it->second;
    return true;
}
} // namespace hvn::com

extern "C" HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid)
{
    if (!clsid)
        return E_INVALIDARG;
    *clsid = CLSID{};
    if (!progId || !*progId)
        return CO_E_CLASSSTRING;
    std::wstring key;
    for (const OLECHAR* p = progId; *p; ++p) {
        if (key.size() > 255)
            return CO_E_CLASSSTRING;
        key += wchar_t(*p);
    }
    if (hvn::com::FindProcessProgId(key, *clsid))
        return S_OK;
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, (key + L"\\CLSID").c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return CO_E_CLASSSTRING;
    wchar_t text[64] = {};
    DWORD bytes = DWORD(sizeof(text) / sizeof(wchar_t) * 2);
    DWORD type = 0;
    const LONG r = RegQueryValueExW(h, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(text), &bytes);
    RegCloseKey(h);
    if (r != ERROR_SUCCESS || type != REG_SZ)
        return CO_E_CLASSSTRING;
    return IIDFromString(text, clsid) == S_OK ? S_OK : CO_E_CLASSSTRING;
}

// ---- item monikers and the running object table ------------------------------------------

namespace {

class ItemMoniker final : public IMoniker {
public:
    explicit ItemMoniker(std::u16string text) : m_text(std::move(text)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IMoniker)) {
            AddRef();
            *object = static_cast<IMoniker*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (!left)
            delete this;
        return left;
    }
    HRESULT GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name) override
    {
        if (!name)
            return E_POINTER;
        *name = SysAllocStringLen(m_text.data(), UINT(m_text.size()));
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT IsEqual(IMoniker* other) override
    {
        if (!other)
            return E_INVALIDARG;
        BSTR name = nullptr;
        if (FAILED(other->GetDisplayName(nullptr, nullptr, &name)))
            return S_FALSE;
        const bool same = std::u16string_view(name, SysStringLen(name)) == m_text;
        SysFreeString(name);
        return same ? S_OK : S_FALSE;
    }

private:
    std::u16string m_text;
    std::atomic<ULONG> m_references{1};
};

struct RunningEntry {
    std::u16string name;
    IUnknown* object;
    DWORD cookie;
};

std::mutex g_rotLock;
std::vector<RunningEntry>& Running()
{
    static auto* entries = new std::vector<RunningEntry>;
    return *entries;
}
DWORD g_nextRotCookie = 1;

bool NameOf(IMoniker* moniker, std::u16string& out)
{
    BSTR name = nullptr;
    if (!moniker || FAILED(moniker->GetDisplayName(nullptr, nullptr, &name)) || !name)
        return false;
    out.assign(name, SysStringLen(name));
    SysFreeString(name);
    return true;
}

// One table per process; it counts no references of its own.
class RunningObjectTable final : public IRunningObjectTable {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IRunningObjectTable)) {
            *object = static_cast<IRunningObjectTable*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    HRESULT Register(DWORD flags, IUnknown* object, IMoniker* moniker, DWORD* cookie) override
    {
        if (!cookie)
            return E_INVALIDARG;
        *cookie = 0;
        if (!object || !moniker || (flags & ~DWORD(ROTFLAGS_REGISTRATIONKEEPSALIVE | ROTFLAGS_ALLOWANYCLIENT)))
            return E_INVALIDARG;
        std::u16string name;
        if (!NameOf(moniker, name))
            return MK_E_SYNTAX;
        object->AddRef();
        std::lock_guard<std::mutex> guard(g_rotLock);
        bool taken = false;
        for (const RunningEntry& e : Running())
            taken = taken || e.name == name;
        *cookie = g_nextRotCookie++;
        Running().push_back({std::move(name), object, *cookie});
        return taken ? MK_S_MONIKERALREADYREGISTERED : S_OK;
    }

    HRESULT Revoke(DWORD cookie) override
    {
        IUnknown* object = nullptr;
        {
            std::lock_guard<std::mutex> guard(g_rotLock);
            auto& entries = Running();
            for (auto it = entries.begin(); it != entries.end(); ++it)
                if (it->cookie == cookie) {
                    object = it->object;
                    entries.erase(it);
                    break;
                }
        }
        if (!object)
            return E_INVALIDARG;
        object->Release();
        return S_OK;
    }

    HRESULT IsRunning(IMoniker* moniker) override
    {
        IUnknown* object = nullptr;
        const HRESULT hr = GetObject(moniker, &object);
        if (FAILED(hr))
            return S_FALSE;
        object->Release();
        return S_OK;
    }

    HRESULT GetObject(IMoniker* moniker, IUnknown** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        std::u16string name;
        if (!NameOf(moniker, name))
            return E_INVALIDARG;
        std::lock_guard<std::mutex> guard(g_rotLock);
        // The earliest registration under a name answers.
        for (const RunningEntry& e : Running())
            if (e.name == name) {
                e.object->AddRef();
                *object = e.object;
                return S_OK;
            }
        return MK_E_UNAVAILABLE;
    }
};

} // namespace

extern "C" HRESULT CreateItemMoniker(LPCOLESTR delimiter, LPCOLESTR item, IMoniker** moniker)
{
    if (!moniker)
        return E_POINTER;
    *moniker = nullptr;
    if (!item)
        return E_INVALIDARG;
    std::u16string text = delimiter ? std::u16string(delimiter) : std::u16string();
    text += item;
    try {
        *moniker = new ItemMoniker(std::move(text));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

extern "C" HRESULT GetRunningObjectTable(DWORD, IRunningObjectTable** table)
{
    if (!table)
        return E_POINTER;
    *table = nullptr;
    if (!hvn::com::IsComInitialized())
        return CO_E_NOTINITIALIZED;
    static RunningObjectTable theTable;
    *table = &theTable;
    return S_OK;
}

namespace hvn::com {
size_t RunningObjectCount()
{
    std::lock_guard<std::mutex> guard(g_rotLock);
    return Running().size();
}
} // namespace hvn::com
