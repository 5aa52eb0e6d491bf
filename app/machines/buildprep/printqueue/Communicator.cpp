/*
 * Keeps a list of print queues up to date on a background thread and answers questions about their
 * printers and processors. The poll thread enters its own COM apartment, makes the server, asks it
 * for the queues and refreshes the shared directory, then waits for the next cycle or the stop
 * request. Callers on other threads do not touch the server object: they wait for the first
 * result, take a snapshot of the directory and work on the queue objects in it. A failed cycle
 * drops the server, and the next one makes it again.
 */
#include "machines/buildprep/printqueue/Communicator.h"

#include <algorithm>

#include "machines/buildprep/printqueue/QueueTexts.h"
#include "model/operations/CorvanException.h"
#include "platform/com/ComServer.h"
#include "platform/win/system/Clock.h"

namespace printqueue {

namespace {

struct Format {
    GUID id;
    const wchar_t* extension;
};

// The first row with a matching id gives the extension. A format without a row has an empty
// extension, which IsSupportedFormat takes as unsupported, so GetProcessors leaves out processors
// that read it.
const Format kFormats[] = {
    {{0x63101ECC, 0x8173, 0x482B, {0x9F, 0x7A, 0xEA, 0x41, 0x7A, 0xA5, 0xCB, 0xAD}}, L".HvnAMX"},
    {{0xFE9517AB, 0xC620, 0x4E3F, {0x9B, 0x60, 0x81, 0x24, 0xD7, 0x2D, 0x09, 0xC2}}, L".HvnAMX"},
    {{0x772DC3DA, 0xB057, 0x41F1, {0xB7, 0x50, 0x70, 0xF3, 0x7E, 0xA9, 0xA5, 0x34}}, L".HvnAMX"},
    {{0x177D1154, 0x2932, 0x4BD3, {0xA3, 0x2C, 0x61, 0x86, 0x11, 0x2C, 0x23, 0x31}}, L".HvnAMX"},
    {{0xC32103AE, 0x5ED6, 0x40EF, {0xA8, 0x7D, 0x19, 0x9A, 0x9C, 0x44, 0x28, 0xF0}}, L".HvnAMX"},
    {{0xF32CF2B9, 0xC58C, 0x464C, {0xBF, 0xD1, 0x77, 0xF3, 0x40, 0x21, 0x40, 0xFE}}, L".xml"},
    {{0xC6BFB316, 0x0DF3, 0x421B, {0xA6, 0xE1, 0x2A, 0x7A, 0x71, 0x1C, 0xF5, 0x55}}, L".xml"},
    {{0xD69B1D74, 0xA6BE, 0x487E, {0x85, 0x5B, 0x0E, 0x1C, 0xDC, 0x98, 0xCA, 0x0E}}, L".xml"},
};

const GUID kBuiltInKinds[] = {
    {0x0538CEA5, 0x55DE, 0x4669, {0x95, 0x50, 0x9B, 0x6C, 0x99, 0x1D, 0x21, 0xB4}},
    {0x4F28D61A, 0x48D4, 0x4831, {0xAD, 0x55, 0x26, 0xE7, 0x73, 0x90, 0x5C, 0x7D}},
    {0x6F10334D, 0x6BF0, 0x4AD8, {0x80, 0x02, 0xC4, 0xA5, 0x23, 0x86, 0x29, 0x64}},
    {0x9F1BAD27, 0xBA22, 0x432D, {0x8C, 0x9C, 0xAD, 0xF3, 0xF1, 0xDC, 0xA7, 0x8F}},
    {0xB9B18393, 0x75A3, 0x4F31, {0x92, 0xBA, 0x2C, 0x14, 0x76, 0x2A, 0xB5, 0x0E}},
};

constexpr uint64_t kPollPeriodMs = 5000;
constexpr DWORD kWaitStepMs = 200;

GUID ReadGuid(IDispatch* object, DISPID id) { return TextToGuid(VariantToText(GetProperty(object, id).v)); }

// The driver's device model for the device, or null.
DispatchPtr FindDeviceModel(IDispatch* driver, const GUID& device)
{
    const Variant models = CallMethod(driver, dispid::DriverGetDeviceModels);
    for (const Variant& element : ArrayElements(models.v)) {
        DispatchPtr model = RequireInterface(element.v, IID_IDeviceModel);
        if (SameGuid(ReadGuid(model.Get(), dispid::ModelId), device))
            return model;
    }
    return {};
}

} // namespace

// A null id counts as supported, so a processor that names no input format stays in the list.
bool IsSupportedFormat(const GUID& format)
{
    return IsNullGuid(format) || !FormatExtension(format).empty();
}

std::wstring FormatExtension(const GUID& format)
{
    for (const Format& f : kFormats)
        if (SameGuid(f.id, format))
            return f.extension;
    return {};
}

bool IsBuiltInProcessorKind(const GUID& kind)
{
    return std::any_of(std::begin(kBuiltInKinds), std::end(kBuiltInKinds),
                       [&kind](const GUID& k) { return SameGuid(k, kind); });
}

// COM is entered before the thread starts, so a failure throws with no thread left to join. The
// flag pairs this entry with the CoUninitialize in the destructor, which has to run on the same
// thread because COM counts entries per thread.
Communicator::Communicator()
{
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(hr))
        throw _com_error(hr);
    m_comInitialised = true;
    m_poll = std::thread([this] { PollQueues(); });
}

Communicator::~Communicator()
{
    {
        // Setting the flag under the lock closes the gap between the poll thread's test of it and
        // its wait; a signal falling into that gap would be lost, and the join would last until
        // the wait ran out.
        std::lock_guard lock(m_stopLock);
        m_stop = true;
    }
    m_stopSignal.notify_all();
    // The join comes before the server is reset, since the poll thread uses m_server without a
    // lock. A server call in progress is waited for.
    if (m_poll.joinable())
        m_poll.join();
    m_server.Reset();
    if (m_comInitialised)
        CoUninitialize();
}

// Reports failure as a code and does not throw, because PollQueues treats E_NOINTERFACE
// differently from the rest. The first pointer is released whether or not the query succeeds; the
// reference gained by the query passes to m_server.
HRESULT Communicator::CreateServer()
{
    IUnknown* unknown = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_QueueServer, nullptr, CLSCTX_ALL, IID_IUnknown,
                                  reinterpret_cast<void**>(&unknown));
    if (FAILED(hr))
        return hr;
    // The server runs in this process: it is running once made.
    void* server = nullptr;
    hr = unknown->QueryInterface(IID_IQueueServer, &server);
    unknown->Release();
    if (SUCCEEDED(hr))
        m_server = DispatchPtr::Attach(static_cast<IDispatch*>(server));
    return hr;
}

// With the server dropped, the next cycle makes a new one and does not call the broken one again.
void Communicator::Fail()
{
    m_server.Reset();
    m_directory.Invalidate();
}

bool Communicator::SleepUntilNextCycle()
{
    // Measured on the program's clock, so that a test on virtual time moves it on; the
    // stop request ends the wait at once.
    const uint64_t due = hvn::win::ClockMilliseconds() + kPollPeriodMs;
    std::unique_lock lock(m_stopLock);
    // A condition variable can wake early or without a signal, so the time and the flag are tested
    // again on each turn. True means that the period has passed, false that a stop was requested.
    while (!m_stop) {
        const uint64_t now = hvn::win::ClockMilliseconds();
        if (now >= due)
            return true;
        // On virtual time the remaining milliseconds say nothing about real time, so short real
        // steps are used to notice when the clock has moved.
        const auto step = hvn::win::IsVirtualClock() ? std::chrono::milliseconds(5)
                                                     : std::chrono::milliseconds(due - now);
        m_stopSignal.wait_for(lock, step);
    }
    return false;
}

void Communicator::PollQueues()
{
    // Sets the flag on each way out, the early returns included. Without it WaitForQueues could
    // wait forever for a thread that has ended.
    struct Ended {
        std::atomic<bool>& flag;
        ~Ended() { flag = true; }
    } ended{m_pollEnded};
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        m_directory.Invalidate();
        return;
    }
    const HRESULT created = CreateServer();
    // A server that lacks the wanted interface does not end the thread: the loop below tries again
    // in each cycle. Any other failure is final.
    if (FAILED(created) && created != E_NOINTERFACE) {
        // No server to talk to: the list stays failed for the program's life.
        m_directory.Invalidate();
        CoUninitialize();
        return;
    }
    for (;;) {
        {
            std::lock_guard lock(m_stopLock);
            if (m_stop)
                break;
        }
        ++m_cycles;
        try {
            if (!m_server && FAILED(CreateServer()))
                throw _com_error(E_POINTER);
            // Creation can report success and still leave no object; the throw sends that case
            // through the same handler as a failed call.
            if (!m_server)
                throw _com_error(E_POINTER);
            const Variant queues = CallMethod(m_server.Get(), dispid::ServerGetQueues);
            m_directory.Refresh(queues.v);
        } catch (const _com_error&) {
            Fail();
        } catch (const std::exception&) {
            // CorvanException among them.
            Fail();
        }
        if (!SleepUntilNextCycle())
            break;
    }
    // The server is released while its apartment still exists, so this has to come before
    // CoUninitialize.
    m_server.Reset();
    CoUninitialize();
}

// Blocks the caller until the first cycle has succeeded or failed, testing every 200 ms; later
// calls return at once. The snapshot can be null, which callers have to check. Holding the shared
// pointer keeps the map and its queues alive while the caller uses them.
std::shared_ptr<const QueueMap> Communicator::WaitForQueues()
{
    // A poll thread that is gone leaves nothing to wait for.
    while (m_directory.GetState() == QueueDirectory::NotLoaded && !m_pollEnded) {
        ::Sleep(kWaitStepMs);
        // On virtual time the sleep only moves the clock: let the poll thread run.
        if (hvn::win::IsVirtualClock())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return m_directory.Snapshot();
}

// An unknown id and a missing queue list both give an empty pointer. GetQueue turns that into an
// exception for callers that cannot go on without the queue.
DispatchPtr Communicator::FindQueue(const GUID& id)
{
    const std::shared_ptr<const QueueMap> queues = WaitForQueues();
    if (!queues)
        return {};
    const auto at = queues->find(id);
    return at == queues->end() ? DispatchPtr() : at->second;
}

DispatchPtr Communicator::GetQueue(const GUID& id)
{
    DispatchPtr queue = FindQueue(id);
    if (!queue)
        throw CorvanException(QueueText(kTextNoSuchQueue));
    return queue;
}

// Gives null for a queue without a driver, and GetPrinters leaves such a queue out. The device and
// the driver are initialised before their properties are read.
PrinterPtr Communicator::MakePrinter(IDispatch* queue)
{
    const DispatchPtr device = RequireInterface(GetProperty(queue, dispid::QueueDevice).v, IID_IDevice);
    CallMethod(device.Get(), dispid::DeviceInitialize);
    const Variant driverValue = GetProperty(queue, dispid::QueueDriver);
    const DispatchPtr driver = VariantToInterface(driverValue.v, IID_IDriver);
    if (!driver)
        return {};
    CallMethod(driver.Get(), dispid::DriverInitialize);
    const GUID deviceId = ReadGuid(device.Get(), dispid::DeviceId);
    const DispatchPtr model = FindDeviceModel(driver.Get(), deviceId);
    auto printer = std::make_shared<Printer>();
    // The device model's setting goes before the driver's. The test is whether the model has the
    // setting, not what it says: a LowEnd of false found in the model stands, and the driver is
    // not asked.
    if (!(model && GetNamedFlag(model.Get(), dispid::ModelSettings, L"LowEnd", printer->lowEnd)))
        GetNamedFlag(driver.Get(), dispid::DriverSettings, L"LowEnd", printer->lowEnd);
    if (!(model && GetNamedText(model.Get(), dispid::ModelSettings, L"OemLogoPath", printer->oemLogoPath)))
        GetNamedText(driver.Get(), dispid::DriverSettings, L"OemLogoPath", printer->oemLogoPath);
    printer->name = VariantToText(GetProperty(queue, dispid::QueueName).v);
    printer->queueId = ReadGuid(queue, dispid::QueueId);
    return printer;
}

std::vector<PrinterPtr> Communicator::GetPrinters()
{
    std::vector<PrinterPtr> printers;
    const std::shared_ptr<const QueueMap> queues = WaitForQueues();
    if (!queues)
        return printers;
    for (const auto& [id, queue] : *queues)
        if (PrinterPtr printer = MakePrinter(queue.Get()))
            printers.push_back(std::move(printer));
    return printers;
}

// Reads a queue's processors once and answers from the cache afterwards, so a later change on the
// server does not show. The records are collected in a local list first, so an exception halfway
// leaves nothing incomplete in the cache.
const std::vector<ProcessorRecord>& Communicator::GetProcessors(const GUID& queueId)
{
    if (const auto cached = m_processors.find(queueId); cached != m_processors.end())
        return cached->second;
    const DispatchPtr queue = GetQueue(queueId);
    const Variant list = GetProperty(queue.Get(), dispid::QueueProcessors);
    std::vector<ProcessorRecord> records;
    for (const Variant& element : ArrayElements(list.v)) {
        const DispatchPtr processor = RequireInterface(element.v, IID_IProcessor);
        ProcessorRecord record;
        record.id = ReadGuid(processor.Get(), dispid::ProcessorId);
        record.kind = ReadGuid(processor.Get(), dispid::ProcessorKind);
        record.name = VariantToText(GetProperty(processor.Get(), dispid::ProcessorName).v);
        record.inputFormat = ReadGuid(processor.Get(), dispid::ProcessorInputFormat);
        record.outputFormat = ReadGuid(processor.Get(), dispid::ProcessorOutputFormat);
        try {
            record.flags = VariantToInt(GetProperty(processor.Get(), dispid::ProcessorFlags).v);
        } catch (const _com_error&) {
            // A processor whose flags cannot be read is kept with none set, and so does not count
            // as hidden.
            record.flags = 0;
        }
        if (IsSupportedFormat(record.inputFormat))
            records.push_back(std::move(record));
    }
    return m_processors.emplace(queueId, std::move(records)).first->second;
}

// Asks the queue itself and not the cache, because the caller needs the live object. Hidden
// processors of the right kind are passed over and the search goes on, so the first visible one is
// returned.
DispatchPtr Communicator::GetProcessorOfKind(IDispatch* queue, const GUID& kind)
{
    const Variant list = GetProperty(queue, dispid::QueueProcessors);
    for (const Variant& element : ArrayElements(list.v)) {
        DispatchPtr processor = RequireInterface(element.v, IID_IProcessor);
        if (!SameGuid(ReadGuid(processor.Get(), dispid::ProcessorKind), kind))
            continue;
        if (!(VariantToInt(GetProperty(processor.Get(), dispid::ProcessorFlags).v) & kProcessorHidden))
            return processor;
    }
    throw CorvanException(QueueText(kTextNoSuchProcessor));
}

// Unlike the search by kind, this one does not look at the flags, so a hidden processor can be
// reached by its id.
DispatchPtr Communicator::GetProcessorById(IDispatch* queue, const GUID& id)
{
    const Variant list = GetProperty(queue, dispid::QueueProcessors);
    for (const Variant& element : ArrayElements(list.v)) {
        DispatchPtr processor = RequireInterface(element.v, IID_IProcessor);
        if (SameGuid(ReadGuid(processor.Get(), dispid::ProcessorId), id))
            return processor;
    }
    throw CorvanException(QueueText(kTextNoSuchProcessor));
}

} // namespace printqueue
