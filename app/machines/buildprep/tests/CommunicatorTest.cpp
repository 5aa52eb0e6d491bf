// The connection to a recording print-queue server: the poll cycle, the printers it
// describes and the processors it lists.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "machines/buildprep/printqueue/Communicator.h"
#include "machines/buildprep/tests/FakeQueueServer.h"
#include "model/operations/CorvanException.h"
#include "platform/win/system/Clock.h"

namespace {

using namespace printqueue;
using namespace printqueue_test;

// Data1 here has its top bit set, while kIdB's is 1. Compared as unsigned 32-bit numbers, kIdB
// sorts first, so in a QueueMap the queue Bare stands before Alpha although Alpha is added first.
const std::wstring kIdA = L"{8ABCDEF0-1234-5678-9ABC-DEF012345678}";
const std::wstring kIdB = L"{00000001-0000-0000-0000-000000000000}";
const std::wstring kDevice = L"{11111111-2222-3333-4444-555555555555}";
const std::wstring kFormatAmx = L"{63101ECC-8173-482B-9F7A-EA417AA5CBAD}";
const std::wstring kPlacement = L"{0538CEA5-55DE-4669-9550-9B6C991D21B4}";

// Polls in real time, about 400 × 5 ms = two seconds at most, because the poll thread works on its
// own while the test's clock stands still. The condition is tried once more after the last sleep,
// so a change during that sleep still counts.
template <class Condition>
bool Eventually(Condition condition)
{
    for (int i = 0; i < 400 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return condition();
}

// Plays the server's side for a Communicator. Each fake writes its calls to `log` under the name
// given to Make, and the tests read them back by that name, such as "queue Alpha".
class CommunicatorTest : public ::testing::Test {
protected:
    CommunicatorTest()
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // Runs whenever the class is asked for an object. The lambdas capture `this`, so a
        // Communicator must be gone before the fixture; being a local of the test body, it is.
        factory.makeServer = [this] {
            FakeObject* server = Make(log, L"server", IID_IQueueServer);
            // Takes the flag and clears it in one step. The value is fixed for this server: it
            // fails on every GetQueues call, while the next server made works again.
            const bool fail = failNextServer.exchange(false);
            server->members[dispid::ServerGetQueues] = [this, fail](const std::vector<Variant>&,
                                                                    VARIANT* result) -> HRESULT {
                if (fail)
                    return E_FAIL;
                // Built anew on each call, so a queue changed or added between cycles shows up in
                // the next answer. VariantCopy gives the caller its own array, as `list` clears
                // itself on return.
                const Variant list = Objects(std::vector<IDispatch*>(queues.begin(), queues.end()));
                return VariantCopy(result, &list.v);
            };
            // Not passed to Keep, so the destructor leaves this reference alone: it belongs to
            // whoever receives the server from the factory.
            return server;
        };
    }
    ~CommunicatorTest() override
    {
        // These references go before CoUninitialize ends the apartment, and while `log`, which the
        // fakes write to, still exists.
        for (FakeObject* o : owned)
            o->Release();
        CoUninitialize();
    }
    // Takes over the caller's reference and gives the pointer back for setting up; the matching
    // Release is in the destructor.
    FakeObject* Keep(FakeObject* o)
    {
        owned.push_back(o);
        return o;
    }
    FakeObject* Named(const std::wstring& name, Variant value)
    {
        FakeObject* n = Keep(Make(log, L"named", IID_INamedValue));
        n->Text(dispid::NamedName, name);
        n->Value(dispid::NamedValue, value);
        return n;
    }
    // A queue with a device; with a driver unless told otherwise.
    FakeObject* AddQueue(const std::wstring& id, const std::wstring& name, bool withDriver = true)
    {
        FakeObject* q = Keep(Make(log, L"queue " + name, IID_IQueue));
        q->Text(dispid::QueueId, id);
        q->Text(dispid::QueueName, name);
        q->Nothing(dispid::QueueInitialize);
        FakeObject* device = Keep(Make(log, L"device " + name, IID_IDevice));
        device->Text(dispid::DeviceId, kDevice);
        device->Nothing(dispid::DeviceInitialize);
        q->Value(dispid::QueueDevice, Object(device));
        if (withDriver) {
            FakeObject* driver = Keep(Make(log, L"driver " + name, IID_IDriver));
            driver->Nothing(dispid::DriverInitialize);
            // The flag is stored as the number 1 and not as a boolean, so the reading of LowEnd
            // must convert it.
            driver->Value(dispid::DriverSettings,
                          Objects({Named(L"OemLogoPath", Variant::Text(L"driver.png")), Named(L"LowEnd", Variant::Int(1))}));
            // The id has no braces, unlike kDevice, and the setting's name is in lower case. The
            // model's logo is therefore found only if ids are compared as GUIDs and names without
            // regard to case.
            FakeObject* model = Keep(Make(log, L"model " + name, IID_IDeviceModel));
            model->Text(dispid::ModelId, L"11111111-2222-3333-4444-555555555555");
            model->Value(dispid::ModelSettings, Objects({Named(L"oemlogopath", Variant::Text(L"model.png"))}));
            FakeObject* otherModel = Keep(Make(log, L"other model", IID_IDeviceModel));
            otherModel->Text(dispid::ModelId, kIdB);
            // The model of another device comes first, so taking the first entry instead of
            // matching the device's id would miss model.png.
            driver->Value(dispid::DriverGetDeviceModels, Objects({otherModel, model}));
            q->Value(dispid::QueueDriver, Object(driver));
        } else {
            // The property exists but holds no object, which is how a queue without a driver
            // answers.
            q->Value(dispid::QueueDriver, Object(nullptr));
        }
        // A borrowed pointer in the server's listing order; the reference itself is held in
        // `owned`.
        queues.push_back(q);
        return q;
    }
    FakeObject* Processor(const std::wstring& id, const std::wstring& kind, const std::wstring& input, LONG flags)
    {
        FakeObject* p = Keep(Make(log, L"processor " + id, IID_IProcessor));
        p->Text(dispid::ProcessorId, id);
        p->Text(dispid::ProcessorKind, kind);
        p->Text(dispid::ProcessorName, L"P " + id);
        p->Text(dispid::ProcessorInputFormat, input);
        p->Text(dispid::ProcessorOutputFormat, L"");
        p->Value(dispid::ProcessorFlags, Variant::Int(flags));
        return p;
    }

    CallLog log;
    ServerClass factory;
    std::vector<FakeObject*> queues;
    std::vector<FakeObject*> owned;
    // Atomic because the test sets it on its own thread, while the server may be made on the poll
    // thread.
    std::atomic<bool> failNextServer{false};
};

// No ServerRegistration is made here, so creating the server fails. That ends the polling for
// good, unlike a failing call on an existing server, which is tried again in the next cycle.
TEST_F(CommunicatorTest, WithoutTheServerNothingIsListedAndNothingRetried)
{
    hvn::win::VirtualClockScope clock;
    Communicator communicator;
    EXPECT_FALSE(communicator.WaitForQueues());
    EXPECT_EQ(communicator.QueueListState(), QueueDirectory::Failed);
    EXPECT_TRUE(communicator.GetPrinters().empty());
    try {
        communicator.GetQueue(TextToGuid(kIdA));
        ADD_FAILURE();
    } catch (const CorvanException& e) {
        EXPECT_EQ(e.GetMessage(), L"No such print queue.");
    }
    clock.Advance(20000);
    // The clock has moved by four poll periods of 5000 ms; the short real sleep gives a cycle that
    // should not happen the time to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(communicator.Cycles(), 0);
}

TEST_F(CommunicatorTest, PrintersOfTheListedQueues)
{
    hvn::win::VirtualClockScope clock;
    AddQueue(kIdA, L"Alpha");
    AddQueue(kIdB, L"Bare", false);
    // Must stand before the Communicator, whose first cycle makes the server. Destruction runs the
    // other way, so the polling ends while the class is still registered.
    ServerRegistration registration(factory);
    Communicator communicator;
    const auto listed = communicator.WaitForQueues();
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size(), 2u);
    EXPECT_TRUE(communicator.IsQueueListReady());
    // Identifiers match without braces or case.
    EXPECT_EQ(communicator.FindQueue(TextToGuid(L"8abcdef0-1234-5678-9abc-def012345678")).Get(), listed->at(TextToGuid(kIdA)).Get());

    const std::vector<PrinterPtr> printers = communicator.GetPrinters();
    // Bare is in the queue list but has no driver, so it is passed over as a printer without an
    // error.
    ASSERT_EQ(printers.size(), 1u);
    EXPECT_EQ(printers[0]->name, L"Alpha");
    EXPECT_TRUE(SameGuid(printers[0]->queueId, TextToGuid(kIdA)));
    EXPECT_EQ(printers[0]->oemLogoPath, L"model.png"); // the device model's wins
    EXPECT_TRUE(printers[0]->lowEnd);                   // the driver's, the model has none

    // Each call with its dispatch id and kind.
    EXPECT_EQ(log.Of(L"server").front(), (Call{L"server", 0x60020002, DISPATCH_METHOD}));
    const std::vector<Call> alpha = log.Of(L"queue Alpha");
    // The id is read before Initialize is called, since the id tells whether the directory already
    // holds the queue and must not initialise it again.
    EXPECT_EQ(alpha.front(), (Call{L"queue Alpha", 0x60020000, DISPATCH_PROPERTYGET}));
    EXPECT_NE(std::find(alpha.begin(), alpha.end(), Call{L"queue Alpha", 0x6002001C, DISPATCH_METHOD}), alpha.end());
    EXPECT_NE(std::find(alpha.begin(), alpha.end(), Call{L"queue Alpha", 0x6002000F, DISPATCH_PROPERTYGET}), alpha.end());
    EXPECT_EQ(log.Of(L"device Alpha").front(), (Call{L"device Alpha", 0x60020004, DISPATCH_METHOD}));
    EXPECT_EQ(log.Of(L"driver Alpha").front(), (Call{L"driver Alpha", 0x60020007, DISPATCH_METHOD}));

    // A queue without a device fails the whole listing.
    queues[1]->Value(dispid::QueueDevice, Object(nullptr));
    // Bare was passed over above for want of a driver; now it raises. The device is thus required
    // even of a queue that would not become a printer.
    try {
        communicator.GetPrinters();
        ADD_FAILURE();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
}

TEST_F(CommunicatorTest, AFailingCycleMakesANewServerNextCycle)
{
    hvn::win::VirtualClockScope clock;
    AddQueue(kIdA, L"Alpha");
    failNextServer = true;
    ServerRegistration registration(factory);
    Communicator communicator;
    EXPECT_FALSE(communicator.WaitForQueues());
    EXPECT_EQ(communicator.QueueListState(), QueueDirectory::Failed);
    EXPECT_FALSE(communicator.FindQueue(TextToGuid(kIdA)));
    EXPECT_EQ(factory.created, 1);
    // The next cycle is five seconds on.
    clock.Advance(4900);
    // 4900 of the 5000 ms have passed, so the count must still be 1 after a real pause in which an
    // early cycle could have run.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(communicator.Cycles(), 1);
    clock.Advance(100);
    ASSERT_TRUE(Eventually([&] { return communicator.IsQueueListReady(); }));
    // A second object proves that the failed server was dropped. Had it been kept, the list would
    // still fail, because its failure was fixed when it was made.
    EXPECT_EQ(factory.created, 2);
    EXPECT_TRUE(communicator.FindQueue(TextToGuid(kIdA)));
}

TEST_F(CommunicatorTest, ProcessorsOfAQueue)
{
    hvn::win::VirtualClockScope clock;
    FakeObject* queue = AddQueue(kIdA, L"Alpha");
    const std::wstring hidden = L"{00000000-0000-0000-0000-0000000000A1}";
    const std::wstring visible = L"{00000000-0000-0000-0000-0000000000A2}";
    const std::wstring foreign = L"{00000000-0000-0000-0000-0000000000A3}";
    // The three share one kind and differ in input format and flags. The hidden one comes first,
    // so a lookup by kind that ignored the flag would return it.
    queue->Value(dispid::QueueProcessors,
                 Objects({Processor(hidden, kPlacement, kFormatAmx, kProcessorHidden),
                          Processor(visible, kPlacement, L"", kProcessorNoButton),
                          Processor(foreign, kPlacement, L"{12345678-0000-0000-0000-000000000000}", 0)}));
    ServerRegistration registration(factory);
    Communicator communicator;
    const std::vector<ProcessorRecord>& records = communicator.GetProcessors(TextToGuid(kIdA));
    ASSERT_EQ(records.size(), 2u); // the one of an unknown input format is left out
    EXPECT_TRUE(SameGuid(records[0].id, TextToGuid(hidden)));
    EXPECT_EQ(records[0].name, L"P " + hidden);
    EXPECT_EQ(records[1].flags, kProcessorNoButton);
    // Compares addresses, not contents: the second call must return the same vector, and the count
    // below shows the queue was asked for its processors once.
    EXPECT_EQ(&communicator.GetProcessors(TextToGuid(kIdA)), &records); // cached
    EXPECT_EQ(log.Count(L"queue Alpha", dispid::QueueProcessors), 1);

    // A bare pointer without a reference of its own; it stays valid because `owned` holds the
    // queue until the fixture ends.
    IDispatch* q = communicator.GetQueue(TextToGuid(kIdA)).Get();
    EXPECT_EQ(communicator.GetProcessorOfKind(q, TextToGuid(kPlacement)).Get(), communicator.GetProcessorById(q, TextToGuid(visible)).Get());
    // The foreign processor is missing from the records above yet is found by id, so this lookup
    // applies neither the format filter nor the hidden flag.
    EXPECT_TRUE(communicator.GetProcessorById(q, TextToGuid(foreign)));
    EXPECT_TRUE(communicator.GetProcessorById(q, TextToGuid(hidden)));
    try {
        communicator.GetProcessorById(q, TextToGuid(kIdB));
        ADD_FAILURE();
    } catch (const CorvanException& e) {
        EXPECT_EQ(e.GetMessage(), L"No such processor.");
    }
    EXPECT_THROW(communicator.GetProcessors(TextToGuid(kIdB)), CorvanException);
}

} // namespace
