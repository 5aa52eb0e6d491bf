#include "reports/engine/office/OfficeStandIns.h"

#include <atomic>
#include <mutex>

#include "platform/com/ComServer.h"
#include "reports/engine/model/OfficeDocModel.h"
#include "reports/engine/office/excel/ExcelStandIn.h"
#include "reports/engine/office/word/WordStandIn.h"

namespace reports::office {

namespace {

const CLSID kWordStandInClass = {0x6C7E0A11, 0x3B2D, 0x4E51, {0x9A, 0x41, 0x0C, 0x0A, 0x7E, 0x11, 0x35, 0x03}};
const CLSID kExcelStandInClass = {0x6C7E0A10, 0x3B2D, 0x4E51, {0x9A, 0x41, 0x0C, 0x0A, 0x7E, 0x11, 0x35, 0x02}};

// Hands out a new application object per client, as a started server would.
class StandInFactory final : public IClassFactory {
public:
    explicit StandInFactory(IDispatch* (*create)()) : m_create(create) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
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
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        IDispatch* application = m_create();
        if (!application)
            return E_OUTOFMEMORY;
        const HRESULT hr = application->QueryInterface(iid, object);
        application->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    ~StandInFactory() = default;
    IDispatch* (*m_create)();
    std::atomic<ULONG> m_refs{1};
};

std::mutex g_standInLock;
DWORD g_excelCookie = 0;
DWORD g_wordCookie = 0;

bool RegisterStandIn(const CLSID& clsid, const wchar_t* progId, IDispatch* (*create)(), DWORD& cookie)
{
    auto* factory = new StandInFactory(create);
    const HRESULT hr = CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    factory->Release();
    if (FAILED(hr)) {
        cookie = 0;
        return false;
    }
    hvn::com::RegisterProcessProgId(progId, clsid);
    return true;
}

void RevokeStandIn(const wchar_t* progId, DWORD& cookie)
{
    if (!cookie)
        return;
    hvn::com::RevokeProcessProgId(progId);
    CoRevokeClassObject(cookie);
    cookie = 0;
}

} // namespace

bool RegisterOfficeStandIns()
{
    std::lock_guard<std::mutex> lock(g_standInLock);
    bool all = true;
    if (!g_excelCookie)
        all = RegisterStandIn(kExcelStandInClass, L"Excel.Application", &CreateExcelApplication, g_excelCookie) && all;
    if (!g_wordCookie)
        all = RegisterStandIn(kWordStandInClass, L"Word.Application", &CreateWordApplication, g_wordCookie) && all;
    SetWordCopyBufferClearer(&ClearWordCopyBuffer);
    return all;
}

void UnregisterOfficeStandIns()
{
    std::lock_guard<std::mutex> lock(g_standInLock);
    RevokeStandIn(L"Excel.Application", g_excelCookie);
    RevokeStandIn(L"Word.Application", g_wordCookie);
    SetWordCopyBufferClearer(nullptr);
    ClearWordCopyBuffer();
    ForgetWordSelection();
}

bool AreOfficeStandInsRegistered()
{
    std::lock_guard<std::mutex> lock(g_standInLock);
    return g_excelCookie != 0 && g_wordCookie != 0;
}

} // namespace reports::office
