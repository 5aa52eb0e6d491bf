#pragma once
// The framework's automation client: a driver that holds one IDispatch and calls its members
// late-bound by dispatch identifier, the OLE start and end of the process, and the errors an
// automation call raises (thrown by value, caught by reference).
//
// A call's arguments are described by a parameter-type list of VTS_ codes, one byte each, and
// passed as C variable arguments: VTS_I2/VTS_I4/VTS_BOOL/VTS_SCODE an int (BOOL true is any
// non-zero value, sent as VARIANT_TRUE), VTS_R4/VTS_R8 a double, VTS_BSTR a wide string
// (const wchar_t*, null for an empty text), VTS_DISPATCH an IDispatch* (not taken over),
// VTS_VARIANT a const VARIANT* passed by value, VTS_PVARIANT a VARIANT* passed by reference.
// A result of type VT_BSTR is written to a CString*, VT_DISPATCH to an IDispatch** (the
// caller owns the reference), VT_VARIANT to a VARIANT* (the caller clears it), VT_BOOL to a
// BOOL*, VT_I2 to a short*, VT_I4 to a LONG*, VT_R4 to a float*, VT_R8 to a double*.
#include <cstdarg>
#include <string>
#include <utility>

#include "platform/com/Automation.h"
#include "platform/mfc/AfxException.h"
#include "platform/mfc/CString.h"

#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_SCODE "\x0A"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_PVARIANT "\x4C"
#define VTS_NONE ""

// An OLE status code raised by a call or a start.
class HVN_PLATFORM_API COleException : public CException {
public:
    explicit COleException(SCODE code = S_OK) : CException("OLE exception"), m_sc(code) {}
    // The system's message text for the status code.
    BOOL GetErrorMessage(LPWSTR buffer, UINT size, UINT* helpContext = nullptr) const override;
    SCODE m_sc;
};

// The server's own report of a failed call: its source, description and status code.
class HVN_PLATFORM_API COleDispatchException : public CException {
public:
    COleDispatchException(const CString& description, const CString& source, SCODE code, WORD wCode = 0)
        : CException("OLE dispatch exception"), m_wCode(wCode), m_strDescription(description), m_strSource(source),
          m_scError(code)
    {
    }
    BOOL GetErrorMessage(LPWSTR buffer, UINT size, UINT* helpContext = nullptr) const override;
    WORD m_wCode;
    CString m_strDescription;
    CString m_strSource;
    SCODE m_scError;
};

[[noreturn]] HVN_PLATFORM_API void AfxThrowOleException(SCODE code);

// The COM support library's error: an HRESULT with its message text and the description the
// failing object gave.
class HVN_PLATFORM_API _com_error {
public:
    explicit _com_error(HRESULT hr, std::wstring description = {}, std::wstring source = {})
        : m_hr(hr), m_description(std::move(description)), m_source(std::move(source))
    {
    }
    HRESULT Error() const { return m_hr; }
    // The system's text for the code, or "Unknown error 0x........".
    std::wstring ErrorMessage() const;
    const std::wstring& Description() const { return m_description; }
    const std::wstring& Source() const { return m_source; }

private:
    HRESULT m_hr;
    std::wstring m_description;
    std::wstring m_source;
};

// The message text for a status code: the system's text without its line ending, or
// "Unknown error 0x........" for a code the system does not know.
HVN_PLATFORM_API std::wstring AfxOleErrorText(HRESULT code);

// OLE for the calling thread; TRUE when it is initialised afterwards.
HVN_PLATFORM_API BOOL AfxOleInit();
// Ends what AfxOleInit began; justRevoke keeps OLE initialised.
HVN_PLATFORM_API void AfxOleTerm(BOOL justRevoke = FALSE);

class HVN_PLATFORM_API COleDispatchDriver {
public:
    COleDispatchDriver() = default;
    explicit COleDispatchDriver(IDispatch* dispatch, BOOL autoRelease = TRUE)
        : m_lpDispatch(dispatch), m_bAutoRelease(autoRelease)
    {
    }
    COleDispatchDriver(const COleDispatchDriver&) = delete;
    COleDispatchDriver& operator=(const COleDispatchDriver&) = delete;
    ~COleDispatchDriver() { ReleaseDispatch(); }

    // Creates the object of the programmatic id; on failure the status goes to error.
    BOOL CreateDispatch(LPCWSTR progId, COleException* error = nullptr);
    BOOL CreateDispatch(REFCLSID clsid, COleException* error = nullptr);
    void AttachDispatch(IDispatch* dispatch, BOOL autoRelease = TRUE);
    // Hands the reference to the caller.
    IDispatch* DetachDispatch();
    void ReleaseDispatch();

    // Throws COleDispatchException for a failure the server described, COleException for
    // any other; a call without an attached object throws COleException(E_UNEXPECTED).
    void InvokeHelper(DISPID id, WORD flags, VARTYPE resultType, void* result, const BYTE* parameterTypes, ...);
    void GetProperty(DISPID id, VARTYPE type, void* value);
    // One value of the type (passed as InvokeHelper describes).
    void SetProperty(DISPID id, UINT type, ...);

    operator IDispatch*() const { return m_lpDispatch; }

    IDispatch* m_lpDispatch = nullptr;
    BOOL m_bAutoRelease = TRUE;

private:
    void InvokeHelperV(DISPID id, WORD flags, VARTYPE resultType, void* result, const BYTE* parameterTypes,
                       va_list arguments);
};
