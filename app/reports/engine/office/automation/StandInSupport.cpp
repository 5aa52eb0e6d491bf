/*
 * Client arguments are read in two steps: a by-reference variant is followed to the value behind
 * it, then OLE Automation converts a local copy, so the argument itself stays as sent. When a
 * conversion fails, the output parameter keeps its old value. Answers are written straight into
 * the result variant, and failures leave their words in the error info beside the code.
 */
#include "reports/engine/office/automation/StandInSupport.h"

#include "platform/com/Dispatch.h"

namespace reports::office {

const VARIANT& StandInArg(const VARIANT& v)
{
    // Follows one level; a null pointer gives back the argument itself.
    return (v.vt == (VT_VARIANT | VT_BYREF) && v.pvarVal) ? *v.pvarVal : v;
}

bool StandInMissing(const VARIANT& v)
{
    const VARIANT& a = StandInArg(v);
    return a.vt == VT_EMPTY || (a.vt == VT_ERROR && a.scode == DISP_E_PARAMNOTFOUND);
}

bool StandInText(const VARIANT& v, std::wstring& text)
{
    VARIANT c;
    VariantInit(&c);
    const bool ok = SUCCEEDED(VariantChangeType(&c, &StandInArg(v), 0, VT_BSTR));
    if (ok)
        text = hvn::com::BstrToWide(c.bstrVal);
    // Frees the converted BSTR after its text was copied out.
    VariantClear(&c);
    return ok;
}

bool StandInLong(const VARIANT& v, LONG& value)
{
    VARIANT c;
    VariantInit(&c);
    const bool ok = SUCCEEDED(VariantChangeType(&c, &StandInArg(v), 0, VT_I4));
    if (ok)
        value = c.lVal;
    return ok;
}

bool StandInBool(const VARIANT& v, bool fallback)
{
    if (StandInMissing(v))
        return fallback;
    VARIANT c;
    VariantInit(&c);
    if (FAILED(VariantChangeType(&c, &StandInArg(v), 0, VT_BOOL)))
        return fallback;
    return c.boolVal != 0;
}

void StandInReturn(VARIANT* out, IDispatch* object)
{
    // No AddRef: the reference the caller holds passes to the variant.
    out->vt = VT_DISPATCH;
    out->pdispVal = object;
}

HRESULT StandInReturnText(VARIANT* out, const std::wstring& text)
{
    out->vt = VT_BSTR;
    out->bstrVal = hvn::com::AllocBstr(text);
    return out->bstrVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT StandInReturnLong(VARIANT* out, LONG value)
{
    out->vt = VT_I4;
    out->lVal = value;
    return S_OK;
}

HRESULT StandInFail(const wchar_t* server, const std::wstring& description, HRESULT code)
{
    hvn::com::DispatchSupport::SetErrorInfo(server, description);
    return code;
}

} // namespace reports::office
