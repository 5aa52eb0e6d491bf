#pragma once
// A recording stand-in for an Office application in tests: every object it hands out is a
// fake of its own, every call on any of them goes to one shared log, and the n-th call can
// be made to fail (as the server's own exception or as a bare status code). It is reached by
// programmatic id through a test registry folder and a class creator.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/com/ComBase.h"
#include "platform/com/ComServer.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/system/Guid.h"
#include "platform/win/files/Registry.h"

namespace officefake {

struct Call {
    DISPID id;
    uint16_t flags;
    std::vector<VARTYPE> types; // first argument first, as sent
    std::vector<VARIANT> values; // copies; by-reference arguments dereferenced
};

struct Log {
    std::vector<Call> calls;
    int failAt = 0; // 1-based call number that fails; 0 none
    bool failAsDispatchException = true;
    HRESULT failCode = static_cast<HRESULT>(0x800A03ECu);
    std::wstring failSource = L"Fake Office", failDescription = L"The call failed.";
    int alive = 0;
    ~Log()
    {
        for (Call& c : calls)
            for (VARIANT& v : c.values)
                VariantClear(&v);
    }
};

class FakeObject final : public IDispatch {
public:
    explicit FakeObject(std::shared_ptr<Log> log) : m_log(std::move(log)) { ++m_log->alive; }
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IDispatch)) {
            AddRef();
            *object = static_cast<IDispatch*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0) {
            --m_log->alive;
            delete this;
        }
        return left;
    }
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT*) override
    {
        Call call{id, flags, {}, {}};
        for (UINT i = params ? params->cArgs : 0; i-- > 0;) {
            const VARIANT& a = params->rgvarg[i];
            call.types.push_back(a.vt);
            VARIANT copy;
            VariantInit(&copy);
            VariantCopy(&copy, (a.vt == (VT_VARIANT | VT_BYREF)) ? a.pvarVal : &a);
            call.values.push_back(copy);
        }
        m_log->calls.push_back(std::move(call));
        if (int(m_log->calls.size()) == m_log->failAt) {
            if (!m_log->failAsDispatchException)
                return m_log->failCode;
            if (exception) {
                *exception = EXCEPINFO{};
                exception->scode = m_log->failCode;
                exception->bstrSource = hvn::com::AllocBstr(m_log->failSource);
                exception->bstrDescription = hvn::com::AllocBstr(m_log->failDescription);
            }
            return DISP_E_EXCEPTION;
        }
        if (result && !(flags & DISPATCH_PROPERTYPUT)) {
            VariantInit(result);
            result->vt = VT_DISPATCH;
            result->pdispVal = new FakeObject(m_log);
        }
        return S_OK;
    }

private:
    std::shared_ptr<Log> m_log;
    ULONG m_refs = 1;
};

const CLSID kFakeOfficeClass = {0x0FF1CE00, 0x0001, 0x0002, {9, 8, 7, 6, 5, 4, 3, 2}};

// Registers the fake under a programmatic id for the test's life.
class Registration {
public:
    explicit Registration(const wchar_t* progId) : m_log(std::make_shared<Log>())
    {
        hvn::win::SetRegistryFolder(m_folder.Path());
        wchar_t id[64] = {};
        StringFromGUID2(kFakeOfficeClass, id, 64);
        const std::wstring key = std::wstring(progId) + L"\\CLSID";
        HKEY h = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
                  ERROR_SUCCESS);
        const std::wstring value(id);
        RegSetValueExW(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       DWORD((value.size() + 1) * 2));
        RegCloseKey(h);
        std::shared_ptr<Log> log = m_log;
        hvn::com::SetClassCreator([log](REFCLSID clsid, REFIID iid, void** object) -> HRESULT {
            if (!IsEqualGUID(clsid, kFakeOfficeClass))
                return REGDB_E_CLASSNOTREG;
            auto* fake = new FakeObject(log);
            const HRESULT hr = fake->QueryInterface(iid, object);
            fake->Release();
            return hr;
        });
    }
    ~Registration()
    {
        hvn::com::SetClassCreator(nullptr);
        hvn::win::SetRegistryFolder("");
    }
    Log& log() { return *m_log; }

private:
    testsupport::TempFolder m_folder;
    std::shared_ptr<Log> m_log;
};

// A registry folder with no Office registered.
class NoOffice {
public:
    NoOffice() { hvn::win::SetRegistryFolder(m_folder.Path()); }
    ~NoOffice() { hvn::win::SetRegistryFolder(""); }

private:
    testsupport::TempFolder m_folder;
};

} // namespace officefake
