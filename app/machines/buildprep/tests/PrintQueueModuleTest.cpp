// Data sets and their printers, and what the module lends the machine dialogs.
#include <gtest/gtest.h>

#include "machines/buildprep/printqueue/PrintQueueModule.h"
#include "machines/buildprep/tests/FakeQueueServer.h"
#include "model/operations/CorvanException.h"
#include "model/operations/DisplayNames.h"
#include "model/scene/database/DataSet.h"
#include "platform/win/system/Clock.h"
#include "ui/toolpages/smallpages/PrintQueuePrinters.h"

namespace {

using namespace printqueue;
using namespace printqueue_test;

const std::wstring kServerId = L"8abcdef0-1234-5678-9abc-def012345678"; // as the server writes it

class PrintQueueModuleTest : public ::testing::Test {
protected:
    PrintQueueModuleTest()
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        queue = Make(log, L"queue", IID_IQueue);
        queue->Text(dispid::QueueId, kServerId);
        queue->Text(dispid::QueueName, L"Resin One");
        queue->Nothing(dispid::QueueInitialize);
        device = Make(log, L"device", IID_IDevice);
        device->Text(dispid::DeviceId, kServerId);
        device->Nothing(dispid::DeviceInitialize);
        driver = Make(log, L"driver", IID_IDriver);
        driver->Nothing(dispid::DriverInitialize);
        driver->Value(dispid::DriverGetDeviceModels, Objects({}));
        driver->Value(dispid::DriverSettings, Objects({}));
        queue->Value(dispid::QueueDevice, Object(device));
        queue->Value(dispid::QueueDriver, Object(driver));
        factory.makeServer = [this] {
            FakeObject* server = Make(log, L"server", IID_IQueueServer);
            server->members[dispid::ServerGetQueues] = [this](const std::vector<Variant>&, VARIANT* result) -> HRESULT {
                const Variant list = Objects(listed ? std::vector<IDispatch*>{queue} : std::vector<IDispatch*>{});
                return VariantCopy(result, &list.v);
            };
            return server;
        };
    }
    ~PrintQueueModuleTest() override
    {
        for (FakeObject* o : {queue, device, driver})
            o->Release();
        CoUninitialize();
    }
    hvn::win::VirtualClockScope clock;
    CallLog log;
    ServerClass factory;
    FakeObject *queue, *device, *driver;
    bool listed = true;
};

TEST_F(PrintQueueModuleTest, DataSetsKeepTheirPrinter)
{
    ServerRegistration registration(factory);
    PrintQueueModule module;
    ASSERT_EQ(PrintQueueModule::Current(), &module);
    ASSERT_TRUE(module.GetCommunicator());

    // A reopened project holds only the identifier: the first question attaches it again.
    CorvanCore::DataSet reopened;
    reopened.SetProperty(L"Zirov3I.QueueId", new CorvanCore::SimplePropertyValue<std::wstring>(kServerId));
    std::wstring name;
    EXPECT_FALSE(CorvanCore::GetPrinterDataSetName(&reopened, name));
    const PrinterPtr printer = module.GetDataSetPrinter(reopened);
    ASSERT_TRUE(printer);
    EXPECT_EQ(printer->name, L"Resin One");
    EXPECT_TRUE(reopened.GetProperty(L"Zirov3I.Printer"));
    EXPECT_EQ(module.GetDataSetPrinter(reopened), printer); // described once
    EXPECT_EQ(log.Count(L"device", dispid::DeviceInitialize), 1);
    EXPECT_TRUE(CorvanCore::GetPrinterDataSetName(&reopened, name));
    EXPECT_NE(name.find(L"Resin One"), std::wstring::npos);
    buildprep::PrinterId id{};
    EXPECT_TRUE(module.PlatformPrinter(&reopened, id));
    EXPECT_EQ(FromPrinterId(id).Data1, 0x8ABCDEF0u);

    // A copy shares the printer; the server's text of the identifier is kept as it was.
    CorvanCore::DataSet copy;
    reopened.CopyPropertiesTo(copy);
    EXPECT_EQ(module.GetDataSetPrinter(copy), printer);
    const auto* kept = dynamic_cast<CorvanCore::SimplePropertyValue<std::wstring>*>(copy.GetProperty(L"Zirov3I.QueueId"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetValue(), kServerId);

    // Choosing no printer removes both properties.
    module.SetDataSetQueue(copy, GUID{});
    EXPECT_FALSE(copy.GetProperty(L"Zirov3I.Printer"));
    EXPECT_FALSE(copy.GetProperty(L"Zirov3I.QueueId"));
    EXPECT_THROW(module.GetDataSetQueue(copy), CorvanException);
    EXPECT_TRUE(module.GetDataSetQueue(reopened));

    // The machine dialogs' printers.
    const auto printers = module.Printers();
    ASSERT_EQ(printers.size(), 1u);
    EXPECT_EQ(printers[0].name, L"Resin One");
    EXPECT_TRUE(module.CheckQueue(printers[0].queueId));
    EXPECT_THROW(module.CheckQueue(buildprep::PrinterId{}), CorvanException);
}

TEST_F(PrintQueueModuleTest, AnUnlistedQueueKeepsTheIdentifier)
{
    listed = false;
    ServerRegistration registration(factory);
    PrintQueueModule module;
    CorvanCore::DataSet reopened;
    reopened.SetProperty(L"Zirov3I.QueueId", new CorvanCore::SimplePropertyValue<std::wstring>(kServerId));
    EXPECT_FALSE(module.GetDataSetPrinter(reopened));
    EXPECT_TRUE(reopened.GetProperty(L"Zirov3I.QueueId"));
    EXPECT_FALSE(reopened.GetProperty(L"Zirov3I.Printer"));
    try {
        module.SetDataSetQueue(reopened, TextToGuid(kServerId));
        ADD_FAILURE();
    } catch (const CorvanException& e) {
        EXPECT_EQ(e.GetMessage(), L"No such print queue.");
    }
    // The logo page asks through the module too.
    std::wstring image = L"kept";
    ASSERT_TRUE(GetPrintQueuePrinters());
    EXPECT_FALSE(GetPrintQueuePrinters()->GetDataSetPrinterImage(reopened, image));
    EXPECT_EQ(image, L"kept");
}

} // namespace
