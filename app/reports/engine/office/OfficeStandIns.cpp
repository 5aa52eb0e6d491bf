#include "reports/engine/office/OfficeStandIns.h"

#include <atomic>
#include <mutex>

#include "platform/com/ComServer.h"
#include "reports/engine/office/excel/ExcelStandIn.h"

namespace reports::office {

namespace {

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

} // namespace

bool RegisterOfficeStandIns()
{
    std::lock_guard<std::mutex> lock(g_standInLock);
    if (g_excelCookie)
        return true;
    auto* factory = new StandInFactory(&CreateExcelApplication);
    const HRESULT hr = CoRegisterClassObject(kExcelStandInClass, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                             &g_excelCookie);
    factory->Release();
    if (FAILED(hr)) {
        g_excelCookie = 0;
        return false;
    }
    hvn::com::RegisterProcessProgId(L"Excel.Application", kExcelStandInClass);
    return true;
}

void UnregisterOfficeStandIns()
{
    std::lock_guard<std::mutex> lock(g_standInLock);
    if (!g_excelCookie)
        return;
    hvn::com::RevokeProcessProgId(L"Excel.Application");
    CoRevokeClassObject(g_excelCookie);
    g_excelCookie = 0;
}

bool AreOfficeStandInsRegistered()
{
    std::lock_guard<std::mutex> lock(g_standInLock);
    return g_excelCookie != 0;
}

} // namespace reports::office
