/*
 * Lets code that talks to the print-queue server over COM run against scripted objects in the same
 * process. A test fills a FakePrinterQueue with answers and registers its ServerClass through a
 * ServerRegistration; creating the server by class id then leads to the queue and on to its
 * device, driver and processors. Calls on these objects arrive in FakeObject::Invoke, which logs
 * them in the shared CallLog and runs the function stored for the member. The objects are
 * reference counted and keep a reference to the log, so the log has to outlive them.
 */
#pragma once
// A print-queue server that records every call: generic automation objects whose members
// the tests give as functions, and a class object registered for the server's class id.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "machines/buildprep/printqueue/QueueValues.h"
#include "platform/com/ComServer.h"
#include "platform/com/Dispatch.h"

namespace printqueue_test {

using printqueue::Variant;

// The kind holds the DISPATCH_ flags of the call, which tells reading a property from writing it
// under the same id.
struct Call {
    std::wstring object;
    DISPID id;
    uint16_t kind;
    bool operator==(const Call&) const = default;
};

struct CallLog {
    // Also taken by FakeObject::Invoke to guard its map of written values, so one lock covers all
    // objects that share this log.
    std::mutex lock;
    std::vector<Call> calls;
    void Add(Call c)
    {
        std::lock_guard g(lock);
        calls.push_back(std::move(c));
    }
    // Returns a copy made under the lock, so a test can walk through it while other threads go on
    // adding calls.
    std::vector<Call> Of(const std::wstring& object)
    {
        std::lock_guard g(lock);
        std::vector<Call> found;
        for (const Call& c : calls)
            if (c.object == object)
                found.push_back(c);
        return found;
    }
    int Count(const std::wstring& object, DISPID id)
    {
        int n = 0;
        // Of takes the lock itself. Holding it here as well would deadlock, because a std::mutex
        // can't be locked twice by one thread. Reads and writes of the same id are counted
        // together.
        for (const Call& c : Of(object))
            n += c.id == id;
        return n;
    }
};

// Arguments first one first; the result to fill. A failure code is the server's answer.
using Member = std::function<HRESULT(const std::vector<Variant>& arguments, VARIANT* result)>;

class FakeObject : public IDispatch {
public:
    FakeObject(CallLog& log, std::wstring name, const IID& iid) : m_log(log), m_name(std::move(name)), m_iid(iid) {}
    // Fill this before other threads use the object, since Invoke searches it without taking the
    // lock. Setting an id again replaces its earlier answer.
    std::map<DISPID, Member> members;

    // Members that answer a fixed value.
    void Value(DISPID id, Variant value)
    {
        // The function keeps its own copy of the value, and VariantCopy gives every caller a
        // separate one: strings are duplicated and objects get another reference. A caller that
        // wants no result still gets success.
        members[id] = [value](const std::vector<Variant>&, VARIANT* result) {
            return result ? VariantCopy(result, &value.v) : S_OK;
        };
    }
    void Text(DISPID id, const std::wstring& text) { Value(id, Variant::Text(text)); }
    void Nothing(DISPID id)
    {
        // The result stays empty, because Invoke initialises it before calling the member.
        members[id] = [](const std::vector<Variant>&, VARIANT*) { return S_OK; };
    }
    void Fails(DISPID id, HRESULT hr, std::wstring description = {})
    {
        members[id] = [hr, description](const std::vector<Variant>&, VARIANT*) {
            // The description is set during the call and not when the test prepares it, as Invoke
            // clears the error information just before running the member.
            hvn::com::DispatchSupport::SetErrorInfo(L"FakeServer", description);
            return hr;
        };
    }
    // The value written last to a put member.
    std::map<DISPID, Variant> written;

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // All three interfaces are answered with the same IDispatch pointer, so calls on the
        // object go through Invoke whichever one was asked for.
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IDispatch) || IsEqualGUID(iid, m_iid)) {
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
        // The new count is kept in a local because the object, and its counter with it, may be
        // gone by the time the value is returned.
        const ULONG left = --m_refs;
        if (!left)
            delete this;
        return left;
    }
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, uint16_t kind, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                   UINT*) override
    {
        // Logged before the member is looked up, so calls to unknown members are recorded too.
        m_log.Add({m_name, id, kind});
        std::vector<Variant> arguments;
        // Automation passes arguments last one first. With three arguments the loop visits indexes
        // 2, 1 and 0, which gives the members their natural order; a null parameter block counts
        // as no arguments.
        for (UINT i = params ? params->cArgs : 0; i-- > 0;) {
            Variant a;
            VariantCopy(&a.v, &params->rgvarg[i]);
            arguments.push_back(std::move(a));
        }
        if (kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            // The lock is released at the end of this block, before the member runs, so a member's
            // function may use the log itself. A put without a stored function succeeds once its
            // value is kept.
            std::lock_guard g(m_log.lock);
            written[id] = arguments.empty() ? Variant() : arguments.front();
            if (!members.count(id))
                return S_OK;
        }
        const auto member = members.find(id);
        if (member == members.end())
            return DISP_E_MEMBERNOTFOUND;
        if (result)
            VariantInit(result);
        // Drops error information left by an earlier call, which could otherwise end up in the
        // description of this failure.
        hvn::com::DispatchSupport::ClearErrorInfo();
        const HRESULT hr = member->second(arguments, result);
        if (FAILED(hr)) {
            hvn::com::DispatchSupport::FillException(exception, hr);
            // The member's own failure code travels in the exception record, while the call itself
            // returns the general code, as automation callers expect.
            return DISP_E_EXCEPTION;
        }
        return hr;
    }
    ULONG References() const { return m_refs; }

private:
    // Private, so an object can't be put on the stack or deleted directly and has to go through
    // Release.
    virtual ~FakeObject() = default;
    CallLog& m_log;
    std::wstring m_name;
    IID m_iid;
    std::atomic<ULONG> m_refs{1};
};

// A new object; the test keeps the first reference.
inline FakeObject* Make(CallLog& log, const std::wstring& name, const IID& iid)
{
    return new FakeObject(log, name, iid);
}

inline Variant Object(IDispatch* object)
{
    Variant v;
    v.v.vt = VT_DISPATCH;
    v.v.pdispVal = object;
    // This reference belongs to the Variant; the caller keeps its own.
    if (object)
        object->AddRef();
    return v;
}

inline Variant Objects(const std::vector<IDispatch*>& objects)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, ULONG(objects.size()));
    Variant v = Variant::Array(array);
    for (LONG i = 0; i < LONG(objects.size()); ++i) {
        Variant element = Object(objects[size_t(i)]);
        // The array stores a copy of the element with its own reference, so the local one can go
        // at the end of each turn. An empty list gives an array without elements.
        SafeArrayPutElement(array, &i, &element.v);
    }
    return v;
}

// The class object of the server's class: each creation hands out `makeServer()`.
class ServerClass : public IClassFactory {
public:
    std::function<IDispatch*()> makeServer;
    std::atomic<int> created{0};
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed because the test owns this object and COM must not delete it. It
    // therefore has to outlive its registration.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        IDispatch* server = makeServer();
        ++created;
        // makeServer hands over one reference. After a successful query the client holds its own,
        // so releasing ours leaves the client as the owner; if the query fails, the release frees
        // the server unless somebody else still holds it.
        const HRESULT hr = server->QueryInterface(iid, object);
        server->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

// Registers the class object for the life of the scope.
class ServerRegistration {
public:
    explicit ServerRegistration(ServerClass& factory)
    {
        // Multiple use lets a single registration serve repeated creations. COM has to be
        // initialised on this thread beforehand.
        CoRegisterClassObject(printqueue::CLSID_QueueServer, &factory, CLSCTX_ALL, REGCLS_MULTIPLEUSE, &m_cookie);
    }
    ~ServerRegistration() { CoRevokeClassObject(m_cookie); }

private:
    DWORD m_cookie = 0;
};

// One printer's queue as the server lists it (its device and driver behind it), with
// processors of the given records; the objects live as long as this.
struct FakePrinterQueue {
    FakePrinterQueue(CallLog& log, const std::wstring& id, const std::wstring& name)
        : log(log), queue(Make(log, L"queue", printqueue::IID_IQueue))
    {
        namespace d = printqueue::dispid;
        FakeObject* device = Keep(Make(log, L"device", printqueue::IID_IDevice));
        FakeObject* driver = Keep(Make(log, L"driver", printqueue::IID_IDriver));
        queue->Text(d::QueueId, id);
        queue->Text(d::QueueName, name);
        queue->Nothing(d::QueueInitialize);
        queue->Value(d::QueueDevice, Object(device));
        queue->Value(d::QueueDriver, Object(driver));
        device->Text(d::DeviceId, id);
        device->Nothing(d::DeviceInitialize);
        driver->Nothing(d::DriverInitialize);
        driver->Value(d::DriverGetDeviceModels, Objects({}));
        driver->Value(d::DriverSettings, Objects({}));
        // The function keeps a pointer to this structure, which is why copying is ruled out below.
        // Every creation makes a new server object, but all of them list the same queue.
        server.makeServer = [this] {
            FakeObject* s = Make(this->log, L"server", printqueue::IID_IQueueServer);
            s->Value(d::ServerGetQueues, Objects({queue}));
            return s;
        };
    }
    ~FakePrinterQueue()
    {
        // Gives up only the first references. An object that the tested code still holds lives on
        // until that code releases it.
        queue->Release();
        for (FakeObject* o : kept)
            o->Release();
    }
    FakePrinterQueue(const FakePrinterQueue&) = delete;
    FakePrinterQueue& operator=(const FakePrinterQueue&) = delete;
    FakeObject* Keep(FakeObject* o)
    {
        kept.push_back(o);
        return o;
    }
    // A processor named `name` of the kind (registry text) reading the format ("" none).
    FakeObject* Processor(const std::wstring& id, const std::wstring& kind, const std::wstring& name, LONG flags,
                          const std::wstring& input = L"")
    {
        namespace d = printqueue::dispid;
        // The log knows the object as "processor " followed by its name. The queue doesn't list it
        // until it is passed to SetProcessors.
        FakeObject* p = Keep(Make(log, L"processor " + name, printqueue::IID_IProcessor));
        p->Text(d::ProcessorId, id);
        p->Text(d::ProcessorKind, kind);
        p->Text(d::ProcessorName, name);
        p->Text(d::ProcessorInputFormat, input);
        p->Text(d::ProcessorOutputFormat, L"");
        p->Value(d::ProcessorFlags, Variant::Int(flags));
        return p;
    }
    void SetProcessors(const std::vector<IDispatch*>& processors)
    {
        // Replaces the whole list, so processors given earlier have to be passed again to stay in
        // it.
        queue->Value(printqueue::dispid::QueueProcessors, Objects(processors));
    }

    CallLog& log;
    FakeObject* queue;
    ServerClass server;
    std::vector<FakeObject*> kept;
};

} // namespace printqueue_test
