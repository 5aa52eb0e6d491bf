#pragma once
// What crosses between the program and the print-queue server: counted automation pointers,
// late-bound calls by dispatch id (a failure raises _com_error with the server's words),
// texts, flags and arrays taken out of variants, identifiers carried as registry text, the
// named settings of the server's printer objects, and the queue directory the poll thread
// renews while the interface thread reads snapshots of it.
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/Automation.h"
#include "platform/mfc/AfxOle.h"

namespace printqueue {

// One counted reference to an automation object.
class DispatchPtr {
public:
    DispatchPtr() = default;
    // Takes over a reference the caller holds.
    static DispatchPtr Attach(IDispatch* p)
    {
        DispatchPtr d;
        d.m_p = p;
        return d;
    }
    // Takes one more reference.
    static DispatchPtr Share(IDispatch* p)
    {
        if (p)
            p->AddRef();
        return Attach(p);
    }
    DispatchPtr(const DispatchPtr& o) : m_p(o.m_p)
    {
        if (m_p)
            m_p->AddRef();
    }
    DispatchPtr(DispatchPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    DispatchPtr& operator=(DispatchPtr o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~DispatchPtr() { Reset(); }
    void Reset()
    {
        if (IDispatch* p = std::exchange(m_p, nullptr))
            p->Release();
    }
    IDispatch* Get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    IDispatch* m_p = nullptr;
};

// A variant that clears itself.
class Variant {
public:
    Variant() { VariantInit(&v); }
    Variant(const Variant& o);
    Variant& operator=(const Variant& o);
    ~Variant() { VariantClear(&v); }
    static Variant Text(const std::wstring& text);
    static Variant Int(LONG value);
    // Takes over the array.
    static Variant Array(SAFEARRAY* array);
    VARIANT v;
};

// GUIDs as the server hands them out and takes them back.
std::wstring GuidToText(const GUID& guid);
// Registry form with or without braces, either letter case; anything else is the null GUID.
GUID TextToGuid(const std::wstring& text);
bool IsNullGuid(const GUID& guid);
// The system's UUID order: Data1 as one 32-bit number, then Data2, Data3 and the bytes.
int CompareGuids(const GUID& a, const GUID& b);
struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const { return CompareGuids(a, b) < 0; }
};
bool SameGuid(const GUID& a, const GUID& b);

// Late-bound calls. Arguments first one first; a missing object raises E_POINTER.
Variant Invoke(IDispatch* object, DISPID id, uint16_t kind, std::vector<Variant> arguments = {});
Variant GetProperty(IDispatch* object, DISPID id);
void PutProperty(IDispatch* object, DISPID id, const Variant& value);
Variant CallMethod(IDispatch* object, DISPID id, std::vector<Variant> arguments = {});

// The object in the variant asked for the interface; null when it has no such interface.
DispatchPtr VariantToInterface(const VARIANT& value, const IID& iid);
// As VariantToInterface, but an object without the interface raises E_POINTER.
DispatchPtr RequireInterface(const VARIANT& value, const IID& iid);
bool VariantToFlag(const VARIANT& value);
std::wstring VariantToText(const VARIANT& value);
LONG VariantToInt(const VARIANT& value);
// The elements of a one-index array of variants, copied, lower bound first; any other
// value raises DISP_E_TYPEMISMATCH.
std::vector<Variant> ArrayElements(const VARIANT& value);
// An array of text variants, lower bound 0.
Variant TextArray(const std::vector<std::wstring>& texts);

// The named settings of a driver ({9F1F82B5-...}, Settings 0x60020008) or a device model
// (Settings 0x60020004): the first whose name matches without regard to case, or empty.
Variant GetNamedProperty(IDispatch* owner, DISPID settings, const std::wstring& name);
// False (the output untouched) when absent or not convertible.
bool GetNamedText(IDispatch* owner, DISPID settings, const std::wstring& name, std::wstring& text);
bool GetNamedFlag(IDispatch* owner, DISPID settings, const std::wstring& name, bool& flag);

extern const IID IID_IQueueServer;
extern const IID IID_IQueue;
extern const IID IID_IDevice;
extern const IID IID_IDriver;
extern const IID IID_IDeviceModel;
extern const IID IID_IProcessor;
extern const IID IID_INamedValue;
extern const IID IID_IProcessJob;
extern const CLSID CLSID_QueueServer;
extern const CLSID CLSID_PrintJob;
extern const IID IID_IPrintJob;

// The dispatch ids of the server's interfaces.
namespace dispid {
constexpr DISPID ServerGetQueues = 0x60020002;
constexpr DISPID QueueId = 0x60020000, QueueName = 0x60020001, QueueFlags = 0x60020008,
                 QueueCommandTarget = 0x60020009, QueueProcessors = 0x6002000B, QueueDevice = 0x6002000F,
                 QueueDriver = 0x60020010, QueueCreateJob = 0x60020015, QueueExecuteCommand = 0x60020019,
                 QueueExecuteCommandOnTarget = 0x6002001A, QueueInitialize = 0x6002001C,
                 QueueCanConfigure = 0x6002001D, QueueConfigure = 0x6002001E;
constexpr DISPID DeviceId = 0x60020002, DeviceInitialize = 0x60020004;
constexpr DISPID DriverGetDeviceModels = 0x60020005, DriverInitialize = 0x60020007, DriverSettings = 0x60020008;
constexpr DISPID ModelId = 0x60020002, ModelSettings = 0x60020004;
constexpr DISPID ProcessorId = 0x60020000, ProcessorKind = 0x60020001, ProcessorName = 0x60020002,
                 ProcessorInputFormat = 0x60020003, ProcessorOutputFormat = 0x60020004, ProcessorFlags = 0x60020006;
constexpr DISPID NamedName = 0x60020000, NamedValue = 0;
constexpr DISPID JobInputs = 0x60020004, JobProcessorIds = 0x6002000A, JobOptions = 0x60020006,
                 JobOutputFolder = 0x60020008, JobStart = 0x60020019, JobUpdate = 0x6002001A, JobStatus = 0x6002000C,
                 JobErrorText = 0x60020011, JobClose = 0x60020016;
constexpr DISPID PrintName = 0x60020000, PrintFiles = 0x60020002, PrintTitle = 0x60020004, PrintQueueId = 0x60020006,
                 PrintFolder = 0x60020008, PrintSubmit = 0x6002000A;
} // namespace dispid

using QueueMap = std::map<GUID, DispatchPtr, GuidLess>;

// The client's current print queues. Only the poll thread refreshes or invalidates it; any
// thread takes snapshots, which stay valid across later refreshes.
class QueueDirectory {
public:
    enum State : int { NotLoaded = 0, Loaded = 1, Failed = 2 };
    // Builds a new map from the server's queue array (queues already listed keep their
    // object; new ones are initialised once) and publishes it with state 1. A failure
    // leaves the directory as it was and is raised once.
    void Refresh(const VARIANT& queues);
    void Invalidate();
    std::shared_ptr<const QueueMap> Snapshot() const;
    int GetState() const;

private:
    mutable std::shared_mutex m_lock;
    std::shared_ptr<const QueueMap> m_queues;
    int m_state = NotLoaded;
};

} // namespace printqueue
