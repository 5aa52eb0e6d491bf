#pragma once
// The program's one connection to the print-queue server: a poll thread renews the queue
// directory every five seconds (creating the server object anew after a failing cycle);
// the interface thread looks queues up, describes the printer behind each and lists a
// queue's processors, cached per queue for the connection's lifetime.
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "machines/buildprep/printqueue/QueueValues.h"

namespace printqueue {

// The printer behind one queue; never changed once made.
struct Printer {
    GUID queueId{};
    std::wstring name;
    std::wstring oemLogoPath;
    bool lowEnd = false;
};
using PrinterPtr = std::shared_ptr<const Printer>;

struct ProcessorRecord {
    GUID id{};
    GUID kind{};
    std::wstring name;
    GUID inputFormat{};
    GUID outputFormat{};
    LONG flags = 0;
};
// Bit 0: not offered (lookups by kind and the commands skip it); bit 1: no button.
constexpr LONG kProcessorHidden = 1, kProcessorNoButton = 2;

// The null GUID or one of the eight formats the program writes and reads.
bool IsSupportedFormat(const GUID& format);
// Placement, the unnamed one, estimation, configure parts, configure platform.
bool IsBuiltInProcessorKind(const GUID& kind);
// The format's file extension (".HvnAMX", ".xml"); empty for any other.
std::wstring FormatExtension(const GUID& format);

class Communicator {
public:
    // Joins a single-threaded apartment on this thread (a failure raises _com_error) and
    // starts the poll thread.
    Communicator();
    ~Communicator();
    Communicator(const Communicator&) = delete;
    Communicator& operator=(const Communicator&) = delete;

    bool IsQueueListReady() const { return m_directory.GetState() == QueueDirectory::Loaded; }
    int QueueListState() const { return m_directory.GetState(); }
    // Waits until the first cycle has ended (or the poll thread is gone), re-checking every
    // 200 ms; null when the last cycle failed.
    std::shared_ptr<const QueueMap> WaitForQueues();
    DispatchPtr FindQueue(const GUID& id);
    // As FindQueue, but "No such print queue." instead of null.
    DispatchPtr GetQueue(const GUID& id);
    // Null for a queue without a driver.
    PrinterPtr MakePrinter(IDispatch* queue);
    // One per queue with a driver, in identifier order.
    std::vector<PrinterPtr> GetPrinters();
    const std::vector<ProcessorRecord>& GetProcessors(const GUID& queueId);
    // "No such processor." when there is none.
    DispatchPtr GetProcessorOfKind(IDispatch* queue, const GUID& kind);
    DispatchPtr GetProcessorById(IDispatch* queue, const GUID& id);

    // Cycles begun so far (tests follow the poll thread with it).
    int Cycles() const { return m_cycles; }

private:
    void PollQueues();
    HRESULT CreateServer();
    bool SleepUntilNextCycle();
    void Fail();

    QueueDirectory m_directory;
    std::map<GUID, std::vector<ProcessorRecord>, GuidLess> m_processors;
    DispatchPtr m_server;
    std::mutex m_stopLock;
    std::condition_variable m_stopSignal;
    bool m_stop = false;
    std::atomic<bool> m_pollEnded{false};
    std::atomic<int> m_cycles{0};
    bool m_comInitialised = false;
    std::thread m_poll;
};

} // namespace printqueue
