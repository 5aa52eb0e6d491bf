/*
 * Lets a test run job manager client code through real COM activation against an object it scripts
 * itself. The test fills in the result fields and keeps a registration alive; creating the class
 * then reaches the factory, which hands out that same server. The exchange methods fill their out
 * values from the script and pass through Call, which logs the call and returns the scripted
 * result. The server must outlive its registration, because the factory holds only a reference to
 * it.
 */
#pragma once
// A stand-in for the Kyvern job manager: a class object registered in the process the way
// the job manager registers itself, serving one scriptable server that records each call
// by its place in the interface and its arguments.
#include <string>
#include <vector>

#include "machines/editions/jobmanager/KyvernJobServer.h"
#include "platform/com/ComServer.h"

namespace kyvern_test {

class FakeJobServer final : public Kyvern::IKyvernJobManager {
public:
    // The script.
    LONG ready = 1;
    std::vector<LONG> trayFlags; // one per check, in order; 0 after the last
    LONG saveResult = 0, writeResult = 1, writeError = 0, printerTypeResult = 1;
    std::wstring printerType = L"UNKNOWN", serverText;
    LONG hasServerText = 0;
    float length = 0.0f;
    // A failure set here is returned by the exchange methods after they have filled their out
    // values and logged the call; QueryInterface and the IDispatch methods ignore it.
    HRESULT failAll = S_OK;
    // What was asked: "slot(args)".
    std::vector<std::wstring> calls;
    std::size_t checks = 0;

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IDispatch) ||
            IsEqualGUID(iid, Kyvern::IID_IKyvernJobManager)) {
            *object = static_cast<Kyvern::IKyvernJobManager*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    // Reaching zero deletes nothing: the test owns the object, and the count is only there to be
    // read.
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, uint16_t, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    HRESULT EndExchange() override { return Call(L"0()"); }
    HRESULT WriteTrayFile(BSTR path, LONG* written) override
    {
        *written = writeResult;
        return Call(L"6(" + Text(path) + L")");
    }
    // The float is cut to a whole number in the log: 1, 2, 3.7, 4 and a null material give
    // "8(1,2,3,4,<null>)". The check counter advances even when the call is scripted to fail.
    HRESULT CheckTray(LONG a, LONG b, float c, LONG style, BSTR material, LONG* flags) override
    {
        *flags = checks < trayFlags.size() ? trayFlags[checks] : 0;
        ++checks;
        return Call(L"8(" + std::to_wstring(a) + L"," + std::to_wstring(b) + L"," + std::to_wstring(int(c)) + L"," +
                    std::to_wstring(style) + L"," + Text(material) + L")");
    }
    HRESULT GetWriteError(LONG* error) override
    {
        *error = writeError;
        return Call(L"12()");
    }
    // Each call allocates a new string, which the caller has to free under the usual COM rule for
    // out strings.
    HRESULT GetServerText(BSTR* text, LONG* has) override
    {
        *text = hvn::com::AllocBstr(serverText);
        *has = hasServerText;
        return Call(L"18()");
    }
    HRESULT IsReady(LONG* answer) override
    {
        *answer = ready;
        return Call(L"19()");
    }
    HRESULT SaveJobFile(BSTR path, LONG* result) override
    {
        *result = saveResult;
        return Call(L"25(" + Text(path) + L")");
    }
    HRESULT SetPrinterType(BSTR unused, BSTR type, LONG* result) override
    {
        *result = printerTypeResult;
        return Call(L"26(" + Text(unused) + L"," + Text(type) + L")");
    }
    HRESULT GetPrinterType(BSTR* type) override
    {
        *type = hvn::com::AllocBstr(printerType);
        return Call(L"27()");
    }
    HRESULT GetLength(float* millimetres) override
    {
        *millimetres = length;
        return Call(L"28()");
    }
// These log a name without parentheses, such as "unused7", so a client that calls a wrong slot
// shows up in Requests.
#define KYVERN_UNUSED(n) \
    HRESULT Unused##n() override { return Call(L"unused" #n); }
    // The numbers left out here, such as 6, 8 and 12, belong to the methods written out above. The
    // order of these lines does not matter, since the base interface fixes the slots.
    KYVERN_UNUSED(1) KYVERN_UNUSED(2) KYVERN_UNUSED(3) KYVERN_UNUSED(4) KYVERN_UNUSED(5) KYVERN_UNUSED(7)
    KYVERN_UNUSED(9) KYVERN_UNUSED(10) KYVERN_UNUSED(11) KYVERN_UNUSED(13) KYVERN_UNUSED(14) KYVERN_UNUSED(15)
    KYVERN_UNUSED(16) KYVERN_UNUSED(17) KYVERN_UNUSED(20) KYVERN_UNUSED(21) KYVERN_UNUSED(22) KYVERN_UNUSED(23)
    KYVERN_UNUSED(24)
#undef KYVERN_UNUSED

    // Calls other than the exchange's end and the readiness question every request begins with.
    std::vector<std::wstring> Requests() const
    {
        // The order of the calls is kept: "0()", "19()", "27()" gives just "27()".
        std::vector<std::wstring> out;
        for (const std::wstring& call : calls)
            if (call != L"0()" && call != L"19()")
                out.push_back(call);
        return out;
    }

    ULONG refs = 0;

private:
    // COM treats a null BSTR as an empty string; the log keeps the two apart.
    static std::wstring Text(BSTR text) { return text ? hvn::com::BstrToWide(text) : L"<null>"; }
    HRESULT Call(std::wstring call)
    {
        calls.push_back(std::move(call));
        return failAll;
    }
};

// Registers the server's class object for the life of the scope.
class FakeJobServerRegistration final : public IClassFactory {
public:
    explicit FakeJobServerRegistration(FakeJobServer& server) : m_server(server)
    {
        AddRef();
        // Multiple use lets one registration serve repeated activations, and the cookie it yields
        // is what the destructor needs to withdraw it.
        CoRegisterClassObject(Kyvern::CLSID_KyvernJobManager, this, CLSCTX_ALL, REGCLS_MULTIPLEUSE, &m_cookie);
    }
    ~FakeJobServerRegistration() { CoRevokeClassObject(m_cookie); }
    FakeJobServerRegistration(const FakeJobServerRegistration&) = delete;
    FakeJobServerRegistration& operator=(const FakeJobServerRegistration&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    // The factory normally lives on the test's stack, so its count must not delete it either.
    ULONG Release() override { return --m_refs; }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // Every creation gives another reference to the one server, so its script position and log
        // carry on across reconnects.
        return m_server.QueryInterface(iid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    FakeJobServer& m_server;
    DWORD m_cookie = 0;
    ULONG m_refs = 0;
};

} // namespace kyvern_test
