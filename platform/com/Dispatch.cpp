#include "platform/com/Dispatch.h"

namespace hvn::com {

HRESULT DispatchSupport::NamesToIds(const std::vector<Entry>& entries, LPOLESTR* names, UINT count, DISPID* ids)
{
    if (!names || !ids || count == 0)
        return E_INVALIDARG;
    HRESULT hr = S_OK;
    ids[0] = DISPID_UNKNOWN;
    for (const Entry& e : entries)
        if (SameMemberName(names[0], e.name->c_str())) {
            ids[0] = e.id;
            break;
        }
    if (ids[0] == DISPID_UNKNOWN)
        hr = DISP_E_UNKNOWNNAME;
    // Members take no named arguments.
    for (UINT i = 1; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT DispatchSupport::PrepareArguments(const std::vector<VARTYPE>& types, bool property, bool hasPut,
                                          uint16_t flags, const DISPPARAMS* params, std::vector<VARIANT>& converted,
                                          UINT* argumentError, bool& put)
{
    static const DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (!params)
        params = &none;
    if (params->cArgs && !params->rgvarg)
        return E_INVALIDARG;
    if (params->cNamedArgs > params->cArgs || (params->cNamedArgs && !params->rgdispidNamedArgs))
        return E_INVALIDARG;
    put = false;
    size_t expected = types.size();
    if (property) {
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            if (!hasPut)
                return DISP_E_MEMBERNOTFOUND;
            // A put names its value DISPID_PROPERTYPUT.
            if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
                return DISP_E_PARAMNOTFOUND;
            put = true;
        } else if (flags & DISPATCH_PROPERTYGET) {
            expected = 0;
        } else {
            return DISP_E_MEMBERNOTFOUND;
        }
    } else {
        if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)))
            return DISP_E_MEMBERNOTFOUND;
        if (params->cNamedArgs)
            return DISP_E_NONAMEDARGS;
    }
    if (!put && params->cNamedArgs)
        return DISP_E_NONAMEDARGS;
    if (params->cArgs != expected)
        return DISP_E_BADPARAMCOUNT;
    converted.assign(expected, VARIANT{});
    for (VARIANT& v : converted)
        VariantInit(&v);
    for (size_t i = 0; i < expected; ++i) {
        // rgvarg holds the last argument first.
        const VARIANT& source = params->rgvarg[expected - 1 - i];
        const HRESULT hr = types[i] == VT_VARIANT ? VariantCopy(&converted[i], &source)
                                                  : VariantChangeType(&converted[i], &source, 0, types[i]);
        if (FAILED(hr)) {
            if (argumentError)
                *argumentError = UINT(expected - 1 - i);
            for (VARIANT& v : converted)
                VariantClear(&v);
            converted.clear();
            return hr == E_OUTOFMEMORY ? hr : DISP_E_TYPEMISMATCH;
        }
    }
    return S_OK;
}

namespace {
struct DispatchErrorWords {
    std::wstring source, description;
};
thread_local DispatchErrorWords t_dispatchErrorWords;
} // namespace

void DispatchSupport::SetErrorInfo(std::wstring source, std::wstring description)
{
    t_dispatchErrorWords.source = std::move(source);
    t_dispatchErrorWords.description = std::move(description);
}

void DispatchSupport::ClearErrorInfo()
{
    t_dispatchErrorWords.source.clear();
    t_dispatchErrorWords.description.clear();
}

void DispatchSupport::FillException(EXCEPINFO* exception, HRESULT code)
{
    DispatchErrorWords words = std::move(t_dispatchErrorWords);
    ClearErrorInfo();
    if (!exception)
        return;
    *exception = EXCEPINFO{};
    exception->scode = code;
    if (!words.source.empty())
        exception->bstrSource = AllocBstr(words.source);
    if (!words.description.empty())
        exception->bstrDescription = AllocBstr(words.description);
}

} // namespace hvn::com
