/*
 * Makes late-bound automation calls through one held IDispatch and turns failures into C++
 * exceptions. InvokeHelper and SetProperty both end in InvokeHelperV, which reads the C variable
 * arguments into VARIANTs, reverses them, calls Invoke and hands the reply to AfxOleStoreResult.
 * Attaching an interface releases the one held before, and the CreateDispatch calls attach only
 * once they have a new object. OLE has to be initialised before an object is created.
 */
#include "platform/mfc/AfxOle.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/com/ComServer.h"
#include "platform/win/MessageText.h"

namespace {

// Cuts the text to fit and ends it with a null: with size 5, "Hello" is stored as "Hell" and the
// call still returns TRUE. FALSE means there was no buffer to write to.
BOOL AfxOleCopyMessage(const std::wstring& text, LPWSTR buffer, UINT size)
{
    if (!buffer || size == 0)
        return FALSE;
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    text.copy(buffer, n);
    buffer[n] = 0;
    return TRUE;
}

// The arguments of one call, owned until the call is done: strings made here are freed,
// interfaces the caller passed are not released.
struct AfxOleArguments {
    std::vector<VARIANT> values; // first argument first
    std::vector<bool> owned;
    ~AfxOleArguments()
    {
        for (size_t i = 0; i < values.size(); ++i)
            if (owned[i])
                VariantClear(&values[i]);
    }
    // The returned reference holds only until the next Add, which may move the vector's storage.
    // The entry is VT_EMPTY on return, so an exception thrown before it is filled leaves nothing
    // to free. Pass own as false for content that stays the caller's.
    VARIANT& Add(bool own)
    {
        values.emplace_back();
        VariantInit(&values.back());
        owned.push_back(own);
        return values.back();
    }
};

// Takes one variable argument for each type byte up to the terminating zero; a null list means no
// arguments. The bytes must match what was really passed, since va_arg cannot check.
void AfxOleReadArguments(AfxOleArguments& out, const BYTE* types, va_list arguments)
{
    for (const BYTE* p = types; p && *p; ++p) {
        switch (*p) {
        case VT_I2: {
            VARIANT& v = out.Add(true);
            v.vt = VT_I2;
            // A short arrives promoted to int and is cut back to 16 bits, so 70000 would be sent
            // as 4464.
            v.iVal = static_cast<int16_t>(va_arg(arguments, int));
            break;
        }
        case VT_I4: {
            VARIANT& v = out.Add(true);
            v.vt = VT_I4;
            v.lVal = static_cast<LONG>(va_arg(arguments, int));
            break;
        }
        case VT_ERROR: {
            VARIANT& v = out.Add(true);
            v.vt = VT_ERROR;
            v.scode = static_cast<SCODE>(va_arg(arguments, int));
            break;
        }
        case VT_BOOL: {
            VARIANT& v = out.Add(true);
            v.vt = VT_BOOL;
            v.boolVal = va_arg(arguments, int) ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        }
        case VT_R4: {
            VARIANT& v = out.Add(true);
            v.vt = VT_R4;
            v.fltVal = static_cast<float>(va_arg(arguments, double));
            break;
        }
        case VT_R8: {
            VARIANT& v = out.Add(true);
            v.vt = VT_R8;
            v.dblVal = va_arg(arguments, double);
            break;
        }
        case VT_BSTR: {
            const wchar_t* text = va_arg(arguments, const wchar_t*);
            VARIANT& v = out.Add(true);
            v.vt = VT_BSTR;
            v.bstrVal = hvn::com::AllocBstr(text ? std::wstring_view(text) : std::wstring_view());
            // The entry is already marked VT_BSTR with a null string, which VariantClear accepts
            // when the exception unwinds.
            if (!v.bstrVal)
                AfxThrowOleException(E_OUTOFMEMORY);
            break;
        }
        case VT_DISPATCH: {
            VARIANT& v = out.Add(false);
            v.vt = VT_DISPATCH;
            v.pdispVal = va_arg(arguments, IDispatch*);
            break;
        }
        case VT_VARIANT: {
            const VARIANT* source = va_arg(arguments, const VARIANT*);
            VARIANT& v = out.Add(true);
            // A null source leaves the argument VT_EMPTY.
            if (source && FAILED(VariantCopy(&v, source)))
                AfxThrowOleException(E_OUTOFMEMORY);
            break;
        }
        // VT_BYREF is 0x4000 and does not fit in a type byte, so 0x40 marks by-reference here:
        // 0x0C | 0x40 gives the 0x4C of VTS_PVARIANT. The callee works on the caller's own
        // VARIANT, which therefore stays unowned.
        case VT_VARIANT | 0x40: {
            VARIANT& v = out.Add(false);
            v.vt = VT_VARIANT | VT_BYREF;
            v.pvarVal = va_arg(arguments, VARIANT*);
            break;
        }
        default:
            // The size of an unknown argument is not known, so reading cannot go on; the arguments
            // read so far are freed as the exception unwinds.
            AfxThrowOleException(DISP_E_BADVARTYPE);
        }
    }
}

// Converts the reply first if the server answered with another type, such as VT_I4 where VT_R8 was
// asked for. result must point to the C++ type that goes with type; nothing here can check it.
void AfxOleStoreResult(VARIANT& value, VARTYPE type, void* result)
{
    if (type == VT_EMPTY || !result)
        return;
    if (type == VT_VARIANT) {
        *static_cast<VARIANT*>(result) = value;
        // The content was handed over bit for bit, so the source is emptied without a clear;
        // otherwise the VariantClear in InvokeHelperV would free what the caller now owns.
        VariantInit(&value);
        return;
    }
    if (value.vt != type) {
        const HRESULT hr = VariantChangeType(&value, &value, 0, type);
        if (FAILED(hr))
            AfxThrowOleException(hr);
    }
    switch (type) {
    case VT_I2:
        *static_cast<short*>(result) = value.iVal;
        break;
    case VT_I4:
        *static_cast<LONG*>(result) = value.lVal;
        break;
    case VT_ERROR:
        *static_cast<SCODE*>(result) = value.scode;
        break;
    case VT_R4:
        *static_cast<float*>(result) = value.fltVal;
        break;
    case VT_R8:
        *static_cast<double*>(result) = value.dblVal;
        break;
    case VT_BOOL:
        *static_cast<BOOL*>(result) = value.boolVal != 0;
        break;
    case VT_BSTR:
        *static_cast<CString*>(result) = CString(hvn::com::BstrToWide(value.bstrVal));
        break;
    case VT_DISPATCH:
        *static_cast<IDispatch**>(result) = value.pdispVal;
        // The reference moves to the caller without an AddRef, so the later VariantClear must not
        // find it.
        VariantInit(&value);
        break;
    default:
        AfxThrowOleException(DISP_E_BADVARTYPE);
    }
}

} // namespace

std::wstring AfxOleErrorText(HRESULT code)
{
    wchar_t buffer[512] = {};
    // No insert arguments are passed, so inserts are ignored. A return of 0 leads to the numeric
    // text below.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(code),
                                   MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer, 512, nullptr);
    std::wstring text(buffer, n);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
        text.pop_back();
    if (text.empty()) {
        char narrow[40];
        std::snprintf(narrow, sizeof narrow, "Unknown error 0x%08X", static_cast<unsigned>(code));
        text.assign(narrow, narrow + std::strlen(narrow));
    }
    return text;
}

BOOL COleException::GetErrorMessage(LPWSTR buffer, UINT size, UINT* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    return AfxOleCopyMessage(AfxOleErrorText(m_sc), buffer, size);
}

BOOL COleDispatchException::GetErrorMessage(LPWSTR buffer, UINT size, UINT* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    return AfxOleCopyMessage(m_strDescription.str(), buffer, size);
}

void AfxThrowOleException(SCODE code)
{
    throw COleException(code);
}

std::wstring _com_error::ErrorMessage() const
{
    return AfxOleErrorText(m_hr);
}

BOOL AfxOleInit()
{
    // S_FALSE, meaning OLE was already initialised on the thread, counts as success too and needs
    // its own AfxOleTerm.
    return SUCCEEDED(OleInitialize(nullptr)) ? TRUE : FALSE;
}

void AfxOleTerm(BOOL justRevoke)
{
    if (!justRevoke)
        OleUninitialize();
}

BOOL COleDispatchDriver::CreateDispatch(LPCWSTR progId, COleException* error)
{
    std::u16string id;
    for (const wchar_t* p = progId; p && *p; ++p)
        id += char16_t(*p);
    CLSID clsid{};
    const HRESULT hr = CLSIDFromProgID(id.c_str(), &clsid);
    if (FAILED(hr)) {
        if (error)
            error->m_sc = hr;
        return FALSE;
    }
    return CreateDispatch(clsid, error);
}

BOOL COleDispatchDriver::CreateDispatch(REFCLSID clsid, COleException* error)
{
    IDispatch* dispatch = nullptr;
    const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    // Success without a pointer is reported as E_NOINTERFACE, so error does not carry a success
    // code out of a failed call.
    if (FAILED(hr) || !dispatch) {
        if (error)
            error->m_sc = FAILED(hr) ? hr : E_NOINTERFACE;
        return FALSE;
    }
    AttachDispatch(dispatch, TRUE);
    return TRUE;
}

// Takes over the caller's reference and adds none. ReleaseDispatch must come first because it
// still needs the old m_bAutoRelease to decide about the old interface.
void COleDispatchDriver::AttachDispatch(IDispatch* dispatch, BOOL autoRelease)
{
    ReleaseDispatch();
    m_lpDispatch = dispatch;
    m_bAutoRelease = autoRelease;
}

IDispatch* COleDispatchDriver::DetachDispatch()
{
    IDispatch* dispatch = m_lpDispatch;
    m_lpDispatch = nullptr;
    return dispatch;
}

void COleDispatchDriver::ReleaseDispatch()
{
    // The member is cleared before Release, so a release that reaches back into this driver finds
    // it empty, and a second call does nothing.
    IDispatch* dispatch = m_lpDispatch;
    m_lpDispatch = nullptr;
    if (dispatch && m_bAutoRelease)
        dispatch->Release();
}

void COleDispatchDriver::InvokeHelper(DISPID id, WORD flags, VARTYPE resultType, void* result,
                                      const BYTE* parameterTypes, ...)
{
    va_list arguments;
    va_start(arguments, parameterTypes);
    try {
        InvokeHelperV(id, flags, resultType, result, parameterTypes, arguments);
    } catch (...) {
        va_end(arguments);
        throw;
    }
    va_end(arguments);
}

void COleDispatchDriver::GetProperty(DISPID id, VARTYPE type, void* value)
{
    InvokeHelper(id, DISPATCH_PROPERTYGET, type, value, nullptr);
}

// type is a UINT, not a VARTYPE, because va_start needs a last parameter that default promotion
// leaves unchanged.
void COleDispatchDriver::SetProperty(DISPID id, UINT type, ...)
{
    // 0x400C is mapped to the byte 0x4C that AfxOleReadArguments knows; the second byte ends the
    // list.
    const BYTE types[2] = {static_cast<BYTE>(type == (VT_VARIANT | VT_BYREF) ? (VT_VARIANT | 0x40) : type), 0};
    va_list arguments;
    va_start(arguments, type);
    try {
        InvokeHelperV(id, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, types, arguments);
    } catch (...) {
        va_end(arguments);
        throw;
    }
    va_end(arguments);
}

void COleDispatchDriver::InvokeHelperV(DISPID id, WORD flags, VARTYPE resultType, void* result,
                                       const BYTE* parameterTypes, va_list arguments)
{
    if (!m_lpDispatch)
        AfxThrowOleException(E_UNEXPECTED);
    // args must outlive Invoke: reversed holds bitwise copies that share its strings and
    // interfaces and must not be cleared themselves.
    AfxOleArguments args;
    AfxOleReadArguments(args, parameterTypes, arguments);
    // The parameter block holds the last argument first.
    std::vector<VARIANT> reversed(args.values.rbegin(), args.values.rend());
    // A property put has to name its new value with DISPID_PROPERTYPUT. The name applies to the
    // first entry of the block, which is the last argument passed, so index arguments come before
    // the value.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, UINT(reversed.size()), 0};
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    VARIANT value;
    VariantInit(&value);
    EXCEPINFO exception{};
    UINT argumentError = 0;
    const HRESULT hr = m_lpDispatch->Invoke(id, IID_NULL, 0, flags, &params,
                                            resultType == VT_EMPTY ? nullptr : &value, &exception, &argumentError);
    if (FAILED(hr)) {
        VariantClear(&value);
        if (hr == DISP_E_EXCEPTION) {
            // A server may put off filling in the texts, so they are complete only after this
            // call.
            if (exception.pfnDeferredFillIn)
                exception.pfnDeferredFillIn(&exception);
            const CString source(hvn::com::BstrToWide(exception.bstrSource));
            const CString description(hvn::com::BstrToWide(exception.bstrDescription));
            const SCODE code = exception.scode ? exception.scode : DISP_E_EXCEPTION;
            const WORD wCode = exception.wCode;
            SysFreeString(exception.bstrSource);
            SysFreeString(exception.bstrDescription);
            SysFreeString(exception.bstrHelpFile);
            throw COleDispatchException(description, source, code, wCode);
        }
        AfxThrowOleException(hr);
    }
    try {
        AfxOleStoreResult(value, resultType, result);
    } catch (...) {
        VariantClear(&value);
        throw;
    }
    // Frees a reply that was copied out; one that was moved out is VT_EMPTY by now.
    VariantClear(&value);
}
