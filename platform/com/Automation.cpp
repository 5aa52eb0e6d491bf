#include "platform/com/Automation.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "platform/win/CodePage.h"

const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

namespace {

// The longest string a BSTR holds: its byte count must fit the 32-bit prefix.
constexpr UINT kMaxBstrLength = 0x3FFFFFF0u;

// A string is a 32-bit byte count followed by the units and a terminator; the BSTR points
// at the first unit.
struct BstrHeader {
    uint32_t bytes;
};

} // namespace

extern "C" BSTR SysAllocStringLen(const OLECHAR* source, UINT length)
{
    if (length > kMaxBstrLength)
        return nullptr;
    const size_t total = sizeof(BstrHeader) + (size_t(length) + 1) * sizeof(OLECHAR);
    auto* block = static_cast<unsigned char*>(std::malloc(total));
    if (!block)
        return nullptr;
    const uint32_t bytes = length * uint32_t(sizeof(OLECHAR));
    std::memcpy(block, &bytes, sizeof bytes);
    auto* text = reinterpret_cast<OLECHAR*>(block + sizeof(BstrHeader));
    if (source)
        std::memcpy(text, source, size_t(length) * sizeof(OLECHAR));
    else
        std::memset(text, 0, size_t(length) * sizeof(OLECHAR));
    text[length] = 0;
    return text;
}

extern "C" BSTR SysAllocString(const OLECHAR* source)
{
    if (!source)
        return nullptr;
    size_t length = 0;
    while (source[length] && length <= kMaxBstrLength)
        ++length;
    return SysAllocStringLen(source, UINT(length));
}

extern "C" void SysFreeString(BSTR text)
{
    if (text)
        std::free(reinterpret_cast<unsigned char*>(text) - sizeof(BstrHeader));
}

extern "C" UINT SysStringLen(BSTR text)
{
    if (!text)
        return 0;
    uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<unsigned char*>(text) - sizeof(BstrHeader), sizeof bytes);
    return bytes / uint32_t(sizeof(OLECHAR));
}

namespace hvn::com {

BSTR AllocBstr(std::wstring_view text)
{
    const std::u16string units = hvn::win::WideToUtf16(text);
    if (units.size() > kMaxBstrLength)
        return nullptr;
    return SysAllocStringLen(units.data(), UINT(units.size()));
}

std::wstring BstrToWide(const OLECHAR* text)
{
    if (!text)
        return {};
    return hvn::win::Utf16ToWide(std::u16string_view(text, SysStringLen(const_cast<BSTR>(text))));
}

bool SameMemberName(const OLECHAR* a, const wchar_t* b)
{
    if (!a || !b)
        return false;
    auto lower = [](uint32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    for (;; ++a, ++b) {
        if (lower(uint32_t(*a)) != lower(uint32_t(*b)))
            return false;
        if (!*a)
            return true;
    }
}

} // namespace hvn::com

// ---- VARIANT ---------------------------------------------------------------------------

extern "C" void VariantInit(VARIANT* value)
{
    if (!value)
        return;
    std::memset(value, 0, sizeof *value);
    value->vt = VT_EMPTY;
}

extern "C" HRESULT VariantClear(VARIANT* value)
{
    if (!value)
        return E_INVALIDARG;
    HRESULT hr = S_OK;
    if (value->vt & VT_ARRAY) {
        if (!(value->vt & VT_BYREF))
            hr = SafeArrayDestroy(value->parray);
    } else {
        switch (value->vt) {
        case VT_BSTR:
            SysFreeString(value->bstrVal);
            break;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            if (value->punkVal)
                value->punkVal->Release();
            break;
        default:
            break;
        }
    }
    VariantInit(value);
    return hr;
}

extern "C" HRESULT VariantCopy(VARIANT* target, const VARIANT* source)
{
    if (!target || !source)
        return E_INVALIDARG;
    if (target == source)
        return S_OK;
    VARIANT copy;
    VariantInit(&copy);
    copy = *source;
    if ((source->vt & VT_ARRAY) && !(source->vt & VT_BYREF)) {
        copy.parray = nullptr;
        if (source->parray) {
            const HRESULT hr = SafeArrayCopy(source->parray, &copy.parray);
            if (FAILED(hr))
                return hr;
        }
    } else if (source->vt == VT_BSTR && source->bstrVal) {
        copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
        if (!copy.bstrVal)
            return E_OUTOFMEMORY;
    } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) && source->punkVal) {
        source->punkVal->AddRef();
    }
    VariantClear(target);
    *target = copy;
    return S_OK;
}

namespace {

// The value behind a reference, as a plain variant that shares (does not own) its data.
bool Dereference(const VARIANT& source, VARIANT& plain)
{
    VariantInit(&plain);
    if (!(source.vt & VT_BYREF)) {
        plain = source;
        return true;
    }
    if (!source.byref)
        return false;
    const VARTYPE base = VARTYPE(source.vt & ~VT_BYREF);
    if (base & VT_ARRAY) {
        plain.vt = base;
        plain.parray = *static_cast<SAFEARRAY**>(source.byref);
        return true;
    }
    switch (base) {
    case VT_VARIANT:
        // One level only: a referenced variant that refers on is refused (it could loop).
        if (source.pvarVal->vt & VT_BYREF)
            return false;
        plain = *source.pvarVal;
        return true;
    case VT_I2: plain.iVal = *static_cast<int16_t*>(source.byref); break;
    case VT_I4: plain.lVal = *source.plVal; break;
    case VT_INT: plain.intVal = *static_cast<INT*>(source.byref); break;
    case VT_UI1: plain.bVal = *static_cast<uint8_t*>(source.byref); break;
    case VT_UI4: plain.ulVal = *static_cast<ULONG*>(source.byref); break;
    case VT_I8: plain.llVal = *static_cast<int64_t*>(source.byref); break;
    case VT_R4: plain.fltVal = *static_cast<float*>(source.byref); break;
    case VT_R8: plain.dblVal = *source.pdblVal; break;
    case VT_BOOL: plain.boolVal = *source.pboolVal; break;
    case VT_BSTR: plain.bstrVal = *source.pbstrVal; break;
    case VT_ERROR: plain.scode = *static_cast<SCODE*>(source.byref); break;
    default: return false;
    }
    plain.vt = base;
    return true;
}

bool IsInteger(VARTYPE t)
{
    return t == VT_I2 || t == VT_I4 || t == VT_INT || t == VT_UI1 || t == VT_UI4 || t == VT_I8 || t == VT_BOOL ||
           t == VT_EMPTY;
}

int64_t IntegerOf(const VARIANT& v)
{
    switch (v.vt) {
    case VT_I2: return v.iVal;
    case VT_I4: return v.lVal;
    case VT_INT: return v.intVal;
    case VT_UI1: return v.bVal;
    case VT_UI4: return v.ulVal;
    case VT_I8: return v.llVal;
    case VT_BOOL: return v.boolVal ? -1 : 0;
    default: return 0;
    }
}

// A number from text in the C locale; booleans by their names.
HRESULT NumberFromText(const VARIANT& v, double& out)
{
    std::wstring text = hvn::com::BstrToWide(v.bstrVal);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t'))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && (text[start] == L' ' || text[start] == L'\t'))
        ++start;
    text.erase(0, start);
    if (hvn::com::SameMemberName(reinterpret_cast<const OLECHAR*>(u"true"), text.c_str())) {
        out = -1;
        return S_OK;
    }
    if (hvn::com::SameMemberName(reinterpret_cast<const OLECHAR*>(u"false"), text.c_str())) {
        out = 0;
        return S_OK;
    }
    std::string narrow;
    for (wchar_t c : text) {
        if (c > 0x7F)
            return DISP_E_TYPEMISMATCH;
        narrow += char(c);
    }
    if (!narrow.empty() && narrow[0] == '+')
        narrow.erase(0, 1);
    const char* first = narrow.data();
    const char* last = first + narrow.size();
    auto [end, error] = std::from_chars(first, last, out);
    if (narrow.empty() || error == std::errc::invalid_argument || end != last)
        return DISP_E_TYPEMISMATCH;
    if (error == std::errc::result_out_of_range)
        return DISP_E_OVERFLOW;
    return S_OK;
}

HRESULT ToReal(const VARIANT& v, double& out)
{
    if (IsInteger(v.vt)) {
        out = double(IntegerOf(v));
        return S_OK;
    }
    switch (v.vt) {
    case VT_R4: out = v.fltVal; return S_OK;
    case VT_R8: out = v.dblVal; return S_OK;
    case VT_BSTR: return NumberFromText(v, out);
    default: return DISP_E_TYPEMISMATCH;
    }
}

// An integer in [low, high]; reals round half to even, as automation does.
HRESULT ToInteger(const VARIANT& v, int64_t low, int64_t high, int64_t& out)
{
    if (IsInteger(v.vt)) {
        out = IntegerOf(v);
        return out < low || out > high ? DISP_E_OVERFLOW : S_OK;
    }
    double real = 0;
    const HRESULT hr = ToReal(v, real);
    if (FAILED(hr))
        return hr;
    if (!std::isfinite(real))
        return DISP_E_OVERFLOW;
    real = std::nearbyint(real);
    if (real < double(low) || real > double(high) || real >= 9.2233720368547758e18)
        return DISP_E_OVERFLOW;
    out = int64_t(real);
    return S_OK;
}

std::wstring TextOf(const VARIANT& v)
{
    if (v.vt == VT_R8 || v.vt == VT_R4) {
        char buffer[64];
        const double d = v.vt == VT_R8 ? v.dblVal : double(v.fltVal);
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, d);
        return error == std::errc() ? std::wstring(buffer, end) : std::wstring();
    }
    if (v.vt == VT_EMPTY)
        return {};
    return std::to_wstring(IntegerOf(v));
}

} // namespace

extern "C" HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, uint16_t, VARTYPE type)
{
    if (!target || !source)
        return E_INVALIDARG;
    VARIANT value;
    if (!Dereference(*source, value))
        return DISP_E_BADVARTYPE;
    VARIANT result;
    VariantInit(&result);
    if (value.vt == type) {
        const HRESULT hr = VariantCopy(&result, &value);
        if (FAILED(hr))
            return hr;
    } else if (value.vt == VT_NULL || (value.vt & VT_ARRAY) || value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH ||
               value.vt == VT_ERROR) {
        return DISP_E_TYPEMISMATCH;
    } else {
        HRESULT hr = S_OK;
        int64_t whole = 0;
        double real = 0;
        switch (type) {
        case VT_EMPTY:
            break;
        case VT_I2:
            hr = ToInteger(value, INT16_MIN, INT16_MAX, whole);
            result.iVal = int16_t(whole);
            break;
        case VT_I4:
        case VT_INT:
            hr = ToInteger(value, INT32_MIN, INT32_MAX, whole);
            result.lVal = LONG(whole);
            break;
        case VT_UI1:
            hr = ToInteger(value, 0, UINT8_MAX, whole);
            result.bVal = uint8_t(whole);
            break;
        case VT_UI4:
            hr = ToInteger(value, 0, UINT32_MAX, whole);
            result.ulVal = ULONG(whole);
            break;
        case VT_I8:
            hr = ToInteger(value, INT64_MIN, INT64_MAX, whole);
            result.llVal = whole;
            break;
        case VT_R4:
            hr = ToReal(value, real);
            if (SUCCEEDED(hr) && std::isfinite(real) && std::fabs(real) > std::numeric_limits<float>::max())
                hr = DISP_E_OVERFLOW;
            result.fltVal = float(real);
            break;
        case VT_R8:
            hr = ToReal(value, real);
            result.dblVal = real;
            break;
        case VT_BOOL:
            hr = ToReal(value, real);
            result.boolVal = real != 0 ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case VT_BSTR:
            result.bstrVal = hvn::com::AllocBstr(TextOf(value));
            if (!result.bstrVal)
                hr = E_OUTOFMEMORY;
            break;
        default:
            hr = DISP_E_BADVARTYPE;
        }
        if (FAILED(hr))
            return hr;
        result.vt = type;
    }
    VariantClear(target);
    *target = result;
    return S_OK;
}

// ---- SAFEARRAY -------------------------------------------------------------------------

namespace {

constexpr uint16_t FADF_BSTR = 0x0100;
constexpr uint16_t FADF_VARIANT = 0x0800;
constexpr uint64_t kMaxElements = 256ull * 1024 * 1024;
constexpr UINT kMaxDimensions = 64;

// The element type travels in front of the array the caller sees.
struct ArrayBlock {
    VARTYPE type;
    SAFEARRAY array;
};

ArrayBlock* BlockOf(SAFEARRAY* array)
{
    return reinterpret_cast<ArrayBlock*>(reinterpret_cast<unsigned char*>(array) - offsetof(ArrayBlock, array));
}

ULONG ElementSize(VARTYPE type)
{
    switch (type) {
    case VT_VARIANT: return sizeof(VARIANT);
    case VT_I4: return sizeof(LONG);
    case VT_R8: return sizeof(double);
    case VT_BOOL: return sizeof(VARIANT_BOOL);
    case VT_BSTR: return sizeof(BSTR);
    case VT_UI1: return 1;
    default: return 0;
    }
}

uint64_t ElementCount(const SAFEARRAY* array)
{
    uint64_t count = 1;
    for (UINT i = 0; i < array->cDims; ++i)
        count *= array->rgsabound[i].cElements;
    return count;
}

// The first dimension is stored last, as the system stores it.
const SAFEARRAYBOUND& Bound(const SAFEARRAY* array, UINT dimension)
{
    return array->rgsabound[array->cDims - dimension];
}

bool Offset(const SAFEARRAY* array, const LONG* indices, uint64_t& offset)
{
    offset = 0;
    uint64_t stride = 1;
    for (UINT d = 1; d <= array->cDims; ++d) {
        const SAFEARRAYBOUND& b = Bound(array, d);
        const int64_t relative = int64_t(indices[d - 1]) - b.lLbound;
        if (relative < 0 || relative >= int64_t(b.cElements))
            return false;
        offset += uint64_t(relative) * stride;
        stride *= b.cElements;
    }
    return true;
}

void FreeElements(SAFEARRAY* array, VARTYPE type)
{
    const uint64_t count = ElementCount(array);
    if (type == VT_VARIANT) {
        auto* values = static_cast<VARIANT*>(array->pvData);
        for (uint64_t i = 0; i < count; ++i)
            VariantClear(&values[i]);
    } else if (type == VT_BSTR) {
        auto* texts = static_cast<BSTR*>(array->pvData);
        for (uint64_t i = 0; i < count; ++i)
            SysFreeString(texts[i]);
    }
}

} // namespace

extern "C" SAFEARRAY* SafeArrayCreate(VARTYPE type, UINT dimensions, const SAFEARRAYBOUND* bounds)
{
    const ULONG size = ElementSize(type);
    if (!size || !bounds || dimensions == 0 || dimensions > kMaxDimensions)
        return nullptr;
    uint64_t count = 1;
    for (UINT i = 0; i < dimensions; ++i) {
        count *= bounds[i].cElements;
        if (count > kMaxElements)
            return nullptr;
        // The last index of a dimension must stay a 32-bit number.
        if (bounds[i].cElements && int64_t(bounds[i].lLbound) + bounds[i].cElements - 1 > INT32_MAX)
            return nullptr;
    }
    const size_t blockSize = sizeof(ArrayBlock) + (dimensions - 1) * sizeof(SAFEARRAYBOUND);
    auto* block = static_cast<ArrayBlock*>(std::calloc(1, blockSize));
    if (!block)
        return nullptr;
    void* data = count ? std::calloc(size_t(count), size) : nullptr;
    if (count && !data) {
        std::free(block);
        return nullptr;
    }
    block->type = type;
    SAFEARRAY* array = &block->array;
    array->cDims = uint16_t(dimensions);
    array->fFeatures = type == VT_VARIANT ? FADF_VARIANT : type == VT_BSTR ? FADF_BSTR : 0;
    array->cbElements = size;
    array->pvData = data;
    // bounds[0] is the first dimension; it is stored last.
    for (UINT i = 0; i < dimensions; ++i)
        array->rgsabound[dimensions - 1 - i] = bounds[i];
    if (type == VT_VARIANT) {
        auto* values = static_cast<VARIANT*>(data);
        for (uint64_t i = 0; i < count; ++i)
            VariantInit(&values[i]);
    }
    return array;
}

extern "C" SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG count)
{
    const SAFEARRAYBOUND bound{count, lowerBound};
    return SafeArrayCreate(type, 1, &bound);
}

extern "C" HRESULT SafeArrayDestroy(SAFEARRAY* array)
{
    if (!array)
        return S_OK;
    if (array->cLocks)
        return static_cast<HRESULT>(0x8002000Du); // DISP_E_ARRAYISLOCKED
    ArrayBlock* block = BlockOf(array);
    FreeElements(array, block->type);
    std::free(array->pvData);
    std::free(block);
    return S_OK;
}

extern "C" UINT SafeArrayGetDim(SAFEARRAY* array)
{
    return array ? array->cDims : 0;
}

extern "C" UINT SafeArrayGetElemsize(SAFEARRAY* array)
{
    return array ? array->cbElements : 0;
}

extern "C" HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* type)
{
    if (!array || !type)
        return E_INVALIDARG;
    *type = BlockOf(array)->type;
    return S_OK;
}

extern "C" HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound)
{
    if (!array || !bound)
        return E_INVALIDARG;
    if (dimension < 1 || dimension > array->cDims)
        return DISP_E_BADINDEX;
    *bound = Bound(array, dimension).lLbound;
    return S_OK;
}

extern "C" HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound)
{
    if (!array || !bound)
        return E_INVALIDARG;
    if (dimension < 1 || dimension > array->cDims)
        return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& b = Bound(array, dimension);
    *bound = LONG(int64_t(b.lLbound) + int64_t(b.cElements) - 1);
    return S_OK;
}

extern "C" HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value)
{
    if (!array || !indices || !value)
        return E_INVALIDARG;
    uint64_t offset = 0;
    if (!Offset(array, indices, offset))
        return DISP_E_BADINDEX;
    const VARTYPE type = BlockOf(array)->type;
    void* slot = static_cast<unsigned char*>(array->pvData) + offset * array->cbElements;
    if (type == VT_VARIANT)
        return VariantCopy(static_cast<VARIANT*>(slot), static_cast<const VARIANT*>(value));
    if (type == VT_BSTR) {
        const BSTR source = const_cast<BSTR>(static_cast<const OLECHAR*>(value));
        const BSTR copy = SysAllocStringLen(source, SysStringLen(source));
        if (!copy)
            return E_OUTOFMEMORY;
        SysFreeString(*static_cast<BSTR*>(slot));
        *static_cast<BSTR*>(slot) = copy;
        return S_OK;
    }
    std::memcpy(slot, value, array->cbElements);
    return S_OK;
}

extern "C" HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indices, void* value)
{
    if (!array || !indices || !value)
        return E_INVALIDARG;
    uint64_t offset = 0;
    if (!Offset(array, indices, offset))
        return DISP_E_BADINDEX;
    const VARTYPE type = BlockOf(array)->type;
    const void* slot = static_cast<const unsigned char*>(array->pvData) + offset * array->cbElements;
    if (type == VT_VARIANT) {
        VARIANT* out = static_cast<VARIANT*>(value);
        VariantInit(out);
        return VariantCopy(out, static_cast<const VARIANT*>(slot));
    }
    if (type == VT_BSTR) {
        const BSTR source = *static_cast<const BSTR*>(slot);
        BSTR copy = source ? SysAllocStringLen(source, SysStringLen(source)) : nullptr;
        if (source && !copy)
            return E_OUTOFMEMORY;
        *static_cast<BSTR*>(value) = copy;
        return S_OK;
    }
    std::memcpy(value, slot, array->cbElements);
    return S_OK;
}

extern "C" HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy)
{
    if (!source || !copy)
        return E_INVALIDARG;
    *copy = nullptr;
    const VARTYPE type = BlockOf(source)->type;
    SAFEARRAYBOUND bounds[kMaxDimensions];
    for (UINT d = 1; d <= source->cDims; ++d)
        bounds[d - 1] = Bound(source, d);
    SAFEARRAY* result = SafeArrayCreate(type, source->cDims, bounds);
    if (!result)
        return E_OUTOFMEMORY;
    const uint64_t count = ElementCount(source);
    if (type == VT_VARIANT || type == VT_BSTR) {
        for (uint64_t i = 0; i < count; ++i) {
            HRESULT hr = S_OK;
            if (type == VT_VARIANT) {
                hr = VariantCopy(&static_cast<VARIANT*>(result->pvData)[i], &static_cast<VARIANT*>(source->pvData)[i]);
            } else if (BSTR text = static_cast<BSTR*>(source->pvData)[i]) {
                static_cast<BSTR*>(result->pvData)[i] = SysAllocStringLen(text, SysStringLen(text));
                if (!static_cast<BSTR*>(result->pvData)[i])
                    hr = E_OUTOFMEMORY;
            }
            if (FAILED(hr)) {
                SafeArrayDestroy(result);
                return hr;
            }
        }
    } else if (count) {
        std::memcpy(result->pvData, source->pvData, size_t(count) * source->cbElements);
    }
    *copy = result;
    return S_OK;
}
