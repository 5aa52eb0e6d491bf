/*
 * Carries values between the program and the queue server's automation objects, and keeps the list
 * of queues. Property reads, writes and method calls all pass through Invoke, which turns a failed
 * call into _com_error; the VariantTo functions then convert the results to plain types. Named
 * settings are looked up on top of these. QueueDirectory builds a complete map of queues on
 * several threads and publishes it under a lock, so readers work on an unchanging snapshot while a
 * newer one is made.
 */
#include "machines/buildprep/printqueue/QueueValues.h"

#include <cwctype>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/win/system/Guid.h"

namespace printqueue {

// These must equal the server's identifiers in every byte: QueryInterface answers a differing one
// with E_NOINTERFACE, which VariantToInterface returns as a null pointer.
const IID IID_IQueueServer = {0xC36BC8AC, 0x3639, 0x48E2, {0x80, 0x26, 0x0F, 0xB5, 0x95, 0x89, 0x9A, 0x84}};
const IID IID_IQueue = {0xD81BF87B, 0xF5F9, 0x495A, {0x8C, 0x5F, 0x0D, 0x2E, 0x06, 0xFA, 0xEA, 0x3C}};
const IID IID_IDevice = {0xCE67894C, 0x1FE1, 0x4B08, {0x84, 0x30, 0xF2, 0x74, 0xF4, 0xA6, 0x27, 0xF7}};
const IID IID_IDriver = {0x9F1F82B5, 0x342E, 0x44EF, {0xB6, 0xEF, 0x0F, 0xD5, 0x30, 0xBF, 0xF4, 0xCF}};
const IID IID_IDeviceModel = {0xC8CD7BB7, 0x8C6A, 0x47A6, {0xBD, 0x8A, 0xCC, 0x50, 0x03, 0x08, 0x6A, 0x0E}};
const IID IID_IProcessor = {0xC5F71D12, 0xE6BB, 0x4137, {0xA6, 0x86, 0x8E, 0x9C, 0x8F, 0x13, 0x81, 0xF6}};
const IID IID_INamedValue = {0x54967D4E, 0x3930, 0x4C79, {0xBF, 0x8B, 0x0A, 0x94, 0xAE, 0x2E, 0x6F, 0x87}};
const IID IID_IProcessJob = {0x095DAB1E, 0x6945, 0x4326, {0x9C, 0x82, 0xA6, 0x8E, 0xCA, 0x2C, 0x5B, 0x43}};
const CLSID CLSID_PrintJob = {0x9F473B85, 0x444C, 0x42DD, {0xBF, 0x18, 0x96, 0xC2, 0xE9, 0x04, 0x7D, 0x01}};
const IID IID_IPrintJob = {0xB7962485, 0xE33E, 0x495D, {0x8D, 0x7E, 0x09, 0xA5, 0xBD, 0xB4, 0xBA, 0x89}};
const CLSID CLSID_QueueServer = {0x89C090D9, 0xA9ED, 0x4719, {0x9C, 0xAD, 0x6A, 0x40, 0xF1, 0x38, 0x07, 0x8C}};

namespace {

[[noreturn]] void Fail(HRESULT hr) { throw _com_error(hr); }

// Only failure codes throw; S_FALSE and other success codes pass.
void Check(HRESULT hr)
{
    if (FAILED(hr))
        Fail(hr);
}

// Returns -1 for anything but a hexadecimal digit. Both cases are accepted: 'c' becomes 'C' and
// gives 2 + 10 = 12.
int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    c = wchar_t(std::towupper(wint_t(c)));
    return (c >= L'A' && c <= L'F') ? c - L'A' + 10 : -1;
}

bool SameNameNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(wint_t(a[i])) != std::towlower(wint_t(b[i])))
            return false;
    return true;
}

} // namespace

Variant::Variant(const Variant& o)
{
    // VariantCopy clears its target first, so the target must already be a valid empty variant.
    VariantInit(&v);
    Check(VariantCopy(&v, &o.v));
}

Variant& Variant::operator=(const Variant& o)
{
    // Without this test a self-assignment would clear the value before copying it.
    if (this != &o) {
        VariantClear(&v);
        Check(VariantCopy(&v, &o.v));
    }
    return *this;
}

Variant Variant::Text(const std::wstring& text)
{
    Variant r;
    r.v.vt = VT_BSTR;
    r.v.bstrVal = hvn::com::AllocBstr(text);
    return r;
}

Variant Variant::Int(LONG value)
{
    Variant r;
    r.v.vt = VT_I4;
    r.v.lVal = value;
    return r;
}

// Takes the array over without copying it, so the caller must not destroy it. Its elements must be
// variants, since the type is set to say so.
Variant Variant::Array(SAFEARRAY* array)
{
    Variant r;
    r.v.vt = VT_ARRAY | VT_VARIANT;
    r.v.parray = array;
    return r;
}

// The text is 38 characters with its braces, plus the terminator, which fits the 40 of the buffer.
std::wstring GuidToText(const GUID& guid)
{
    wchar_t buffer[40] = {};
    StringFromGUID2(guid, buffer, 40);
    return buffer;
}

// Accepts the text with or without braces, in either case of letters. Malformed text gives the
// null GUID, so a caller cannot tell it from a null identifier.
GUID TextToGuid(const std::wstring& text)
{
    std::wstring body = text;
    if (body.size() == 38 && body.front() == L'{' && body.back() == L'}')
        body = body.substr(1, 36);
    GUID guid{};
    if (body.size() != 36)
        return GUID{};
    // Groups of 8, 4, 4, 4 and 12 hexadecimal digits.
    uint8_t bytes[16];
    size_t at = 0;
    for (int b = 0; b < 16; ++b) {
        // The hyphens stand at these offsets of the 36 characters. The last pair is read at 34 and
        // 35, so looking one character ahead stays inside the text.
        if (at == 8 || at == 13 || at == 18 || at == 23) {
            if (body[at] != L'-')
                return GUID{};
            ++at;
        }
        const int high = HexDigit(body[at]), low = HexDigit(body[at + 1]);
        if (high < 0 || low < 0)
            return GUID{};
        bytes[b] = uint8_t(high * 16 + low);
        at += 2;
    }
    // The bytes are in written order, highest first: "6F10334D" gives 6F, 10, 33, 4D and so
    // 0x6F10334D, whatever the machine's byte order.
    guid.Data1 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    guid.Data2 = uint16_t(bytes[4] << 8 | bytes[5]);
    guid.Data3 = uint16_t(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = bytes[8 + i];
    return guid;
}

bool IsNullGuid(const GUID& guid) { return SameGuid(guid, GUID{}); }

// Compares the fields in the order they are written, giving -1, 0 or 1, so the order agrees with
// that of the texts from GuidToText.
int CompareGuids(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1)
        return a.Data1 < b.Data1 ? -1 : 1;
    if (a.Data2 != b.Data2)
        return a.Data2 < b.Data2 ? -1 : 1;
    if (a.Data3 != b.Data3)
        return a.Data3 < b.Data3 ? -1 : 1;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return a.Data4[i] < b.Data4[i] ? -1 : 1;
    return 0;
}

bool SameGuid(const GUID& a, const GUID& b) { return CompareGuids(a, b) == 0; }

Variant Invoke(IDispatch* object, DISPID id, uint16_t kind, std::vector<Variant> arguments)
{
    if (!object)
        Fail(E_POINTER);
    // The call takes its arguments last one first.
    std::vector<VARIANT> reversed;
    // These are plain copies of the structures that share strings and objects with the arguments,
    // which stay the owners and must live until the call is over.
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it)
        reversed.push_back(it->v);
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, UINT(reversed.size()), 0};
    // Automation requires the new value of a property to be passed as the named argument
    // DISPID_PROPERTYPUT.
    if (kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    Variant result;
    EXCEPINFO exception{};
    UINT argumentError = 0;
    const HRESULT hr = object->Invoke(id, IID_NULL, 0, kind, &params, &result.v, &exception, &argumentError);
    if (SUCCEEDED(hr))
        return result;
    if (hr == DISP_E_EXCEPTION) {
        // A server may report an exception without a failing scode; E_FAIL then keeps the thrown
        // error a failure.
        const HRESULT code = FAILED(exception.scode) ? exception.scode : E_FAIL;
        std::wstring description = hvn::com::BstrToWide(exception.bstrDescription);
        std::wstring source = hvn::com::BstrToWide(exception.bstrSource);
        // The caller owns the three strings of the exception record, so they are freed once their
        // words have been copied.
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrHelpFile);
        throw _com_error(code, std::move(description), std::move(source));
    }
    Fail(hr);
}

Variant GetProperty(IDispatch* object, DISPID id) { return Invoke(object, id, DISPATCH_PROPERTYGET); }

void PutProperty(IDispatch* object, DISPID id, const Variant& value)
{
    Invoke(object, id, DISPATCH_PROPERTYPUT, {value});
}

Variant CallMethod(IDispatch* object, DISPID id, std::vector<Variant> arguments)
{
    return Invoke(object, id, DISPATCH_METHOD, std::move(arguments));
}

// Null means that there is no object or that it lacks the interface. Other failures throw,
// including a value that cannot be converted to an object at all.
DispatchPtr VariantToInterface(const VARIANT& value, const IID& iid)
{
    auto ask = [&iid](IUnknown* unknown) -> DispatchPtr {
        if (!unknown)
            return {};
        void* object = nullptr;
        const HRESULT hr = unknown->QueryInterface(iid, &object);
        if (hr == E_NOINTERFACE)
            return {};
        Check(hr);
        // QueryInterface has already added the reference that is attached here. The cast requires
        // every interface asked for to derive from IDispatch.
        return DispatchPtr::Attach(static_cast<IDispatch*>(object));
    };
    if (value.vt == VT_DISPATCH)
        return ask(value.pdispVal);
    if (value.vt == VT_UNKNOWN)
        return ask(value.punkVal);
    Variant converted;
    HRESULT hr = VariantChangeType(&converted.v, &value, 0, VT_DISPATCH);
    if (SUCCEEDED(hr)) {
        DispatchPtr p = ask(converted.v.pdispVal);
        // If the dispatch pointer does not lead to the interface, the value is tried once more as
        // IUnknown.
        if (p)
            return p;
    } else if (hr != E_NOINTERFACE) {
        Fail(hr);
    }
    Variant unknown;
    hr = VariantChangeType(&unknown.v, &value, 0, VT_UNKNOWN);
    if (hr == E_NOINTERFACE)
        return {};
    Check(hr);
    return ask(unknown.v.punkVal);
}

// For callers that cannot go on without the object: null becomes an E_POINTER error.
DispatchPtr RequireInterface(const VARIANT& value, const IID& iid)
{
    DispatchPtr p = VariantToInterface(value, iid);
    if (!p)
        Fail(E_POINTER);
    return p;
}

bool VariantToFlag(const VARIANT& value)
{
    // Compared with zero because VARIANT_TRUE is -1, not 1.
    if (value.vt == VT_BOOL)
        return value.boolVal != 0;
    Variant converted;
    Check(VariantChangeType(&converted.v, &value, 0, VT_BOOL));
    return converted.v.boolVal != 0;
}

std::wstring VariantToText(const VARIANT& value)
{
    // A null BSTR is a valid empty string, so it is tested before it is read.
    if (value.vt == VT_BSTR)
        return value.bstrVal && SysStringLen(value.bstrVal) ? hvn::com::BstrToWide(value.bstrVal) : std::wstring();
    Variant converted;
    Check(VariantChangeType(&converted.v, &value, 0, VT_BSTR));
    return converted.v.bstrVal ? hvn::com::BstrToWide(converted.v.bstrVal) : std::wstring();
}

// Other types are converted, and a number too large for 32 bits throws instead of being cut off.
LONG VariantToInt(const VARIANT& value)
{
    if (value.vt == VT_I4)
        return value.lVal;
    Variant converted;
    Check(VariantChangeType(&converted.v, &value, 0, VT_I4));
    return converted.v.lVal;
}

// Accepts only a one-dimensional array of variants and throws a type mismatch otherwise. The
// elements are copies and do not depend on the array afterwards.
std::vector<Variant> ArrayElements(const VARIANT& value)
{
    if (value.vt != (VT_ARRAY | VT_VARIANT) || !value.parray)
        Fail(DISP_E_TYPEMISMATCH);
    SAFEARRAY* array = value.parray;
    VARTYPE type = VT_EMPTY;
    Check(SafeArrayGetVartype(array, &type));
    if (type != VT_VARIANT || SafeArrayGetDim(array) != 1)
        Fail(DISP_E_TYPEMISMATCH);
    LONG lower = 0, upper = -1;
    Check(SafeArrayGetLBound(array, 1, &lower));
    Check(SafeArrayGetUBound(array, 1, &upper));
    std::vector<Variant> elements;
    // The lower bound need not be 0. An empty array has an upper bound one below the lower, so the
    // loop does not run.
    for (LONG i = lower; i <= upper; ++i) {
        Variant element;
        Check(SafeArrayGetElement(array, &i, &element.v));
        elements.push_back(std::move(element));
    }
    return elements;
}

Variant TextArray(const std::vector<std::wstring>& texts)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, ULONG(texts.size()));
    if (!array)
        throw std::bad_alloc();
    // The array gets its owner before it is filled, so a failing element needs no clean-up here.
    // SafeArrayPutElement copies each text, which lets the local one go.
    Variant result = Variant::Array(array);
    for (LONG i = 0; i < LONG(texts.size()); ++i) {
        Variant text = Variant::Text(texts[size_t(i)]);
        Check(SafeArrayPutElement(array, &i, &text.v));
    }
    return result;
}

// Reads the whole list from the owner on every call and returns the first match, ignoring case. An
// empty variant stands for a missing name, so a setting whose value is empty looks the same.
Variant GetNamedProperty(IDispatch* owner, DISPID settings, const std::wstring& name)
{
    const Variant list = GetProperty(owner, settings);
    for (const Variant& element : ArrayElements(list.v)) {
        const DispatchPtr named = RequireInterface(element.v, IID_INamedValue);
        const std::wstring itsName = VariantToText(GetProperty(named.Get(), dispid::NamedName).v);
        if (SameNameNoCase(itsName, name))
            return GetProperty(named.Get(), dispid::NamedValue);
    }
    return {};
}

bool GetNamedText(IDispatch* owner, DISPID settings, const std::wstring& name, std::wstring& text)
{
    Variant value = GetNamedProperty(owner, settings, name);
    // The value is converted in place, which VariantChangeType allows. A missing or unconvertible
    // setting returns false and leaves the caller's text alone, while a failure to read the
    // settings still throws.
    if (value.v.vt == VT_EMPTY || FAILED(VariantChangeType(&value.v, &value.v, 0, VT_BSTR)))
        return false;
    text = value.v.bstrVal ? hvn::com::BstrToWide(value.v.bstrVal) : std::wstring();
    return true;
}

// The flag is written only on success, so a caller can preset its default.
bool GetNamedFlag(IDispatch* owner, DISPID settings, const std::wstring& name, bool& flag)
{
    Variant value = GetNamedProperty(owner, settings, name);
    if (value.v.vt == VT_EMPTY || FAILED(VariantChangeType(&value.v, &value.v, 0, VT_BOOL)))
        return false;
    flag = value.v.boolVal != 0;
    return true;
}

void QueueDirectory::Refresh(const VARIANT& queues)
{
    const std::vector<Variant> elements = ArrayElements(queues);
    const size_t n = elements.size();
    // One slot for each element: a thread writes only the slot of the index it took, so the slots
    // need no lock.
    std::vector<std::pair<GUID, DispatchPtr>> entries(n);
    // Only this thread replaces the map, so it is read here without the lock.
    const std::shared_ptr<const QueueMap> current = m_queues;
    auto body = [&](size_t i) {
        DispatchPtr queue = RequireInterface(elements[i].v, IID_IQueue);
        const GUID id = TextToGuid(VariantToText(GetProperty(queue.Get(), dispid::QueueId).v));
        if (current) {
            // A queue that is already known keeps its earlier object and is not initialised again.
            if (const auto known = current->find(id); known != current->end()) {
                entries[i] = {id, known->second};
                return;
            }
        }
        CallMethod(queue.Get(), dispid::QueueInitialize);
        entries[i] = {id, std::move(queue)};
    };
    // Each queue answers at the server's pace: ask them side by side, stop at the first
    // failure and raise it once.
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto worker = [&] {
        // The counter hands each index to one thread. After a failure no new index is started, but
        // queues already being asked are finished.
        for (size_t i; !failed && (i = next++) < n;) {
            try {
                body(i);
            } catch (...) {
                std::lock_guard lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
                failed = true;
            }
        }
    };
    // The calling thread works too, hence the minus one: 20 queues on 8 cores make 7 extra
    // threads, 5 queues make 4, and one queue none. hardware_concurrency may return 0, so at least
    // 2 is assumed.
    const size_t threads = n <= 1 ? 0 : std::min<size_t>(n, std::max(2u, std::thread::hardware_concurrency())) - 1;
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    // The workers use this function's locals, so all must have ended before the failure or the
    // entries are read.
    for (std::thread& t : pool)
        t.join();
    // Leaves before anything is published: the earlier map and state remain in force.
    if (failure)
        std::rethrow_exception(failure);
    auto map = std::make_shared<QueueMap>();
    for (auto& [id, queue] : entries)
        map->emplace(id, std::move(queue)); // a repeated identifier keeps the first
    // The lock covers only the exchange. The local reference to the earlier map is released after
    // the lock, so dropping old queues here does not hold up readers.
    std::unique_lock lock(m_lock);
    m_queues = std::move(map);
    m_state = Loaded;
}

// Snapshots already handed out stay usable. The next Refresh finds no map and initialises every
// queue again. Refresh reads the map without the lock, so this must be called on the same thread.
void QueueDirectory::Invalidate()
{
    std::unique_lock lock(m_lock);
    m_queues.reset();
    m_state = Failed;
}

// The result may be null, as it is after Invalidate. It shares ownership, so it stays whole while
// a newer map is published.
std::shared_ptr<const QueueMap> QueueDirectory::Snapshot() const
{
    std::shared_lock lock(m_lock);
    return m_queues;
}

// State and snapshot are fetched under separate locks, so two successive calls may describe
// different moments.
int QueueDirectory::GetState() const
{
    std::shared_lock lock(m_lock);
    return m_state;
}

} // namespace printqueue
