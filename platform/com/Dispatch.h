#pragma once
// Automation objects as plain C++ objects behind IDispatch: a class lists its members in a
// name table (name, dispatch id, method or property, argument types, handlers); the table
// answers name lookups without regard to case, checks argument counts, converts arguments
// to the declared types and calls the handler. A handler's failure code reaches the caller
// as DISP_E_EXCEPTION with the code in the exception record, as automation servers report
// their errors.
#include <atomic>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/Automation.h"

namespace hvn::com {

enum class MemberKind { Method, Property };

// Arguments arrive converted to the declared types, first argument first.
template <class T>
struct DispatchMember {
    std::wstring name;
    DISPID id = DISPID_UNKNOWN;
    MemberKind kind = MemberKind::Method;
    // A method's argument types, or a property's value type (one entry).
    std::vector<VARTYPE> types;
    // A method, or a property's get: fills result (left empty when nothing is returned).
    std::function<HRESULT(T&, VARIANT* arguments, VARIANT* result)> call;
    // A property's put; none makes the property read-only.
    std::function<HRESULT(T&, const VARIANT& value)> put;
};

// The table's work that does not depend on the object's class.
struct HVN_PLATFORM_API DispatchSupport {
    struct Entry {
        const std::wstring* name;
        DISPID id;
    };
    static HRESULT NamesToIds(const std::vector<Entry>& entries, LPOLESTR* names, UINT count, DISPID* ids);
    // Checks the flags and counts and converts the arguments into `converted` (first one
    // first). property: the member is a property; put: the call is a put.
    static HRESULT PrepareArguments(const std::vector<VARTYPE>& types, bool property, bool hasPut, uint16_t flags,
                                    const DISPPARAMS* params, std::vector<VARIANT>& converted, UINT* argumentError,
                                    bool& put);
    // The exception record of a failed call: the code, and the source and description the
    // handler left with SetErrorInfo (taken and cleared).
    static void FillException(EXCEPINFO* exception, HRESULT code);
    // A handler that fails says why; the words reach the caller's exception record.
    static void SetErrorInfo(std::wstring source, std::wstring description);
    static void ClearErrorInfo();
};

template <class T>
class DispatchTable {
public:
    DispatchTable(std::vector<DispatchMember<T>> members) : m_members(std::move(members))
    {
        for (const DispatchMember<T>& m : m_members)
            m_entries.push_back({&m.name, m.id});
    }

    const DispatchMember<T>* Find(DISPID id) const
    {
        for (const DispatchMember<T>& m : m_members)
            if (m.id == id)
                return &m;
        return nullptr;
    }

    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const
    {
        return DispatchSupport::NamesToIds(m_entries, names, count, ids);
    }

    HRESULT Invoke(T& object, DISPID id, uint16_t flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                   UINT* argumentError) const
    {
        const DispatchMember<T>* member = Find(id);
        if (!member)
            return DISP_E_MEMBERNOTFOUND;
        std::vector<VARIANT> arguments;
        bool put = false;
        HRESULT hr = DispatchSupport::PrepareArguments(member->types, member->kind == MemberKind::Property,
                                                       bool(member->put), flags, params, arguments, argumentError,
                                                       put);
        if (SUCCEEDED(hr)) {
            VARIANT local;
            VariantInit(&local);
            VARIANT* out = result ? result : &local;
            if (result)
                VariantInit(result);
            DispatchSupport::ClearErrorInfo();
            try {
                hr = put ? member->put(object, arguments.front()) : member->call(object, arguments.data(), out);
            } catch (const std::bad_alloc&) {
                hr = E_OUTOFMEMORY;
            } catch (...) {
                hr = E_UNEXPECTED;
            }
            VariantClear(&local);
            if (FAILED(hr)) {
                if (result)
                    VariantClear(result);
                DispatchSupport::FillException(exception, hr);
                hr = DISP_E_EXCEPTION;
            }
        }
        for (VARIANT& v : arguments)
            VariantClear(&v);
        return hr;
    }

private:
    std::vector<DispatchMember<T>> m_members;
    std::vector<DispatchSupport::Entry> m_entries;
};

// IDispatch over a table, with reference counting; the object deletes itself at the last
// release (OnFinalRelease). T derives from DispatchObject<T> and offers
// `static const DispatchTable<T>& Table()` and its dispatch interface id.
template <class T>
class DispatchObject : public IDispatch {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IDispatch) ||
            IsEqualGUID(iid, static_cast<T*>(this)->DispatchInterfaceId())) {
            AddRef();
            *object = static_cast<IDispatch*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            OnFinalRelease();
        return left;
    }
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info)
            *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return T::Table().GetIDsOfNames(names, count, ids);
    }
    HRESULT Invoke(DISPID member, REFIID, LCID, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) override
    {
        return T::Table().Invoke(*static_cast<T*>(this), member, flags, params, result, exception, argumentError);
    }

    ULONG GetReferenceCount() const { return m_references; }

protected:
    DispatchObject() = default;
    virtual ~DispatchObject() = default;
    virtual void OnFinalRelease() { delete this; }

private:
    std::atomic<ULONG> m_references{1};
};

} // namespace hvn::com
