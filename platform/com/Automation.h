#pragma once
// Automation values: BSTR (length-prefixed UTF-16), VARIANT, one-dimensional and general
// SAFEARRAYs of VARIANTs and numbers, and the IDispatch contract with its parameter block.
// Every size a caller gives is checked before anything is allocated.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/ComBase.h"

using OLECHAR = char16_t;
using BSTR = OLECHAR*;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
using DISPID = LONG;
using MEMBERID = DISPID;
using LCID = DWORD;
using SCODE = LONG;
// Days since 30 December 1899, the time of day as the fraction.
using DATE = double;
// Currency: a count of ten-thousandths.
struct CY {
    int64_t int64;
};

#define VARIANT_TRUE (static_cast<VARIANT_BOOL>(-1))
#define VARIANT_FALSE (static_cast<VARIANT_BOOL>(0))

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_UI1 = 17,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_INT = 22,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
};
#define VT_TYPEMASK 0x0FFF

#define DISP_E_UNKNOWNINTERFACE (static_cast<HRESULT>(0x80020001u))
#define DISP_E_MEMBERNOTFOUND (static_cast<HRESULT>(0x80020003u))
#define DISP_E_PARAMNOTFOUND (static_cast<HRESULT>(0x80020004u))
#define DISP_E_TYPEMISMATCH (static_cast<HRESULT>(0x80020005u))
#define DISP_E_UNKNOWNNAME (static_cast<HRESULT>(0x80020006u))
#define DISP_E_NONAMEDARGS (static_cast<HRESULT>(0x80020007u))
#define DISP_E_BADVARTYPE (static_cast<HRESULT>(0x80020008u))
#define DISP_E_EXCEPTION (static_cast<HRESULT>(0x80020009u))
#define DISP_E_OVERFLOW (static_cast<HRESULT>(0x8002000Au))
#define DISP_E_BADINDEX (static_cast<HRESULT>(0x8002000Bu))
#define DISP_E_BADPARAMCOUNT (static_cast<HRESULT>(0x8002000Eu))
#ifndef E_UNEXPECTED
#define E_UNEXPECTED (static_cast<HRESULT>(0x8000FFFFu))
#endif

#define DISPID_UNKNOWN (-1)
#define DISPID_VALUE 0
#define DISPID_PROPERTYPUT (-3)

#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8

struct IDispatch;
struct SAFEARRAY;

struct VARIANT {
    VARTYPE vt;
    uint16_t wReserved1, wReserved2, wReserved3;
    union {
        int16_t iVal;
        LONG lVal;
        int64_t llVal;
        uint8_t bVal;
        ULONG ulVal;
        INT intVal;
        float fltVal;
        double dblVal;
        DATE date;
        CY cyVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        LONG* plVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        BSTR* pbstrVal;
        VARIANT* pvarVal;
        void* byref;
    };
};
using VARIANTARG = VARIANT;

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

struct SAFEARRAY {
    uint16_t cDims;
    uint16_t fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1]; // cDims entries, first dimension last (as the system lays them out)
};

struct DISPPARAMS {
    VARIANTARG* rgvarg;      // the arguments, last one first
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    uint16_t wCode;
    uint16_t wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

struct ITypeInfo;

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID member, REFIID iid, LCID locale, uint16_t flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* exception, UINT* argumentError) = 0;

protected:
    ~IDispatch() = default;
};

HVN_PLATFORM_API extern const IID IID_IDispatch;
HVN_PLATFORM_API extern const IID IID_NULL;

extern "C" {
// Null for a null source with a non-zero length or a length past the largest string.
HVN_PLATFORM_API BSTR SysAllocStringLen(const OLECHAR* source, UINT length);
HVN_PLATFORM_API BSTR SysAllocString(const OLECHAR* source);
HVN_PLATFORM_API void SysFreeString(BSTR text);
HVN_PLATFORM_API UINT SysStringLen(BSTR text);

HVN_PLATFORM_API void VariantInit(VARIANT* value);
// Frees what the value owns (string, array, interface reference) and leaves it empty.
HVN_PLATFORM_API HRESULT VariantClear(VARIANT* value);
// A deep copy: strings and arrays duplicated, interfaces referenced again.
HVN_PLATFORM_API HRESULT VariantCopy(VARIANT* target, const VARIANT* source);
// Conversion between empty, integers, reals, booleans and strings (C-locale numbers),
// through references; DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW otherwise. target may be source.
HVN_PLATFORM_API HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, uint16_t flags, VARTYPE type);

// Element types VT_VARIANT, VT_I4, VT_R8, VT_BOOL, VT_BSTR, VT_UI1; null when the count of
// elements overflows or passes 256 M.
HVN_PLATFORM_API SAFEARRAY* SafeArrayCreate(VARTYPE type, UINT dimensions, const SAFEARRAYBOUND* bounds);
HVN_PLATFORM_API SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG count);
HVN_PLATFORM_API HRESULT SafeArrayDestroy(SAFEARRAY* array);
HVN_PLATFORM_API UINT SafeArrayGetDim(SAFEARRAY* array);
HVN_PLATFORM_API UINT SafeArrayGetElemsize(SAFEARRAY* array);
HVN_PLATFORM_API HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* type);
HVN_PLATFORM_API HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound);
HVN_PLATFORM_API HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound);
// indices: one per dimension, the first dimension first. A VARIANT element is copied
// (VariantCopy), a BSTR duplicated; an index out of bounds gives DISP_E_BADINDEX.
HVN_PLATFORM_API HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value);
HVN_PLATFORM_API HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indices, void* value);
HVN_PLATFORM_API HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy);
}

namespace hvn::com {
// Text across the boundary: wide text in memory, UTF-16 in a BSTR.
HVN_PLATFORM_API BSTR AllocBstr(std::wstring_view text);
HVN_PLATFORM_API std::wstring BstrToWide(const OLECHAR* text);
// Named-member lookups compare without regard to case (ASCII letters), as automation does.
HVN_PLATFORM_API bool SameMemberName(const OLECHAR* a, const wchar_t* b);
} // namespace hvn::com
