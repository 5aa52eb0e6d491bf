// Data sets and their printers, and what the module lends the machine dialogs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "machines/buildprep/printqueue/BuildCommand.h"
#include "machines/buildprep/printqueue/ConsumptionEstimate.h"
#include "machines/buildprep/printqueue/PrintJob.h"
#include "machines/buildprep/printqueue/PrintQueueModule.h"
#include "machines/buildprep/printqueue/ProcessorLauncher.h"
#include "machines/buildprep/tests/FakeQueueServer.h"
#include "model/operations/CorvanException.h"
#include "model/operations/DisplayNames.h"
#include "model/scene/database/DataSet.h"
#include "platform/win/files/Paths.h"
#include "reports/ReportServices.h"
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

    // A printer chosen as the platform's machine attaches it; another machine detaches it.
    CorvanCore::DataSet chosen;
    const buildprep::PrinterId queueId = ToPrinterId(TextToGuid(kServerId));
    module.SetPlatformPrinter(chosen, &queueId);
    ASSERT_TRUE(module.GetDataSetPrinter(chosen));
    EXPECT_EQ(module.GetDataSetPrinter(chosen)->name, L"Resin One");
    module.SetPlatformPrinter(chosen, nullptr);
    EXPECT_FALSE(chosen.GetProperty(L"Zirov3I.QueueId"));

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

// The class object of the server's print job: every creation hands out the test's job.
class PrintJobClass : public ServerClass {
public:
    explicit PrintJobClass(FakeObject* job)
    {
        makeServer = [job] {
            job->AddRef();
            return job;
        };
    }
};

TEST_F(PrintQueueModuleTest, WithoutTheModuleBuildTellsThatNoServerCanBeReached)
{
    CorvanCore::DataSet set;
    EXPECT_EQ(BuildRefusal(&set), L"No print-queue server can be reached from this computer.");
    EXPECT_EQ(BuildRefusal(nullptr), BuildRefusal(&set));
    EXPECT_FALSE(CanBuild(&set));
}

TEST_F(PrintQueueModuleTest, BuildSubmitsThePlatformAsAPrintJob)
{
    ServerRegistration registration(factory);
    FakeObject* job = Make(log, L"job", IID_IPrintJob);
    job->Value(dispid::PrintSubmit, Variant::Int(0));
    PrintJobClass jobClass(job);
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_PrintJob, &jobClass, CLSCTX_ALL, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    std::vector<std::wstring> saved;
    ProjectFilesSlot().save = [&saved](CorvanCore::DataSet*, const std::wstring& path, int level) {
        EXPECT_EQ(level, 1);
        saved.push_back(path);
    };
    PrintQueueModule module;
    CorvanCore::DataSet set;
    EXPECT_FALSE(CanBuild(&set)); // no printer
    module.SetDataSetQueue(set, TextToGuid(kServerId));
    EXPECT_FALSE(CanBuild(&set)); // a printer, but no part to build
    EXPECT_FALSE(CanBuild(nullptr));
    SubmitPlatform(module, set, {L"/projects", L"Bracket"});

    const std::vector<Call> calls = log.Of(L"job");
    const std::vector<Call> expected = {
        {L"job", 0x60020000, DISPATCH_PROPERTYPUT}, {L"job", 0x60020002, DISPATCH_PROPERTYPUTREF},
        {L"job", 0x60020004, DISPATCH_PROPERTYPUT}, {L"job", 0x60020006, DISPATCH_PROPERTYPUT},
        {L"job", 0x60020008, DISPATCH_PROPERTYPUT}, {L"job", 0x6002000A, DISPATCH_METHOD}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(VariantToText(job->written.at(dispid::PrintName).v), L"3D Print");
    EXPECT_EQ(VariantToText(job->written.at(dispid::PrintTitle).v), L"Bracket");
    EXPECT_EQ(VariantToText(job->written.at(dispid::PrintQueueId).v), L"{8ABCDEF0-1234-5678-9ABC-DEF012345678}");
    EXPECT_EQ(VariantToText(job->written.at(dispid::PrintFolder).v), L"/projects");
    ASSERT_EQ(saved.size(), 1u);
    const std::vector<Variant> files = ArrayElements(job->written.at(dispid::PrintFiles).v);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(VariantToText(files[0].v), saved[0]);
    // The queue reads the file after the submission: it stays until the client closes.
    EXPECT_TRUE(std::filesystem::exists(hvn::win::ToFsPath(saved[0])));
    RemovePendingInputs();
    EXPECT_FALSE(std::filesystem::exists(hvn::win::ToFsPath(saved[0])));

    // A platform whose printer has gone: "No such print queue." and no file left.
    module.SetDataSetQueue(set, GUID{});
    try {
        SubmitPlatform(module, set, {L"/projects", L"Bracket"});
        ADD_FAILURE();
    } catch (const CorvanException& e) {
        EXPECT_EQ(e.GetMessage(), L"No such print queue.");
    }
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(hvn::win::ToFsPath(saved[1])));
    CoRevokeClassObject(cookie);
    ProjectFilesSlot() = {};
    job->Release();
}

TEST_F(PrintQueueModuleTest, TheEstimateComesFromTheQueuesEstimationProcessor)
{
    FakeObject* processor = Make(log, L"processor", IID_IProcessor);
    processor->Text(dispid::ProcessorId, L"{00000000-0000-0000-0000-0000000000C1}");
    processor->Text(dispid::ProcessorKind, L"{6F10334D-6BF0-4AD8-8002-C4A523862964}");
    processor->Text(dispid::ProcessorName, L"Estimate");
    processor->Text(dispid::ProcessorInputFormat, L"{63101ECC-8173-482B-9F7A-EA417AA5CBAD}");
    processor->Text(dispid::ProcessorOutputFormat, L"{B25BED69-DFC7-475E-AE1A-7A0DC9440ABD}");
    processor->Value(dispid::ProcessorFlags, Variant::Int(0));
    queue->Value(dispid::QueueProcessors, Objects({processor}));
    FakeObject* job = Make(log, L"job", IID_IProcessJob);
    queue->members[dispid::QueueCreateJob] = [job](const std::vector<Variant>&, VARIANT* result) -> HRESULT {
        const Variant made = Object(job);
        return VariantCopy(result, &made.v);
    };
    job->members[dispid::JobStart] = [job](const std::vector<Variant>&, VARIANT*) -> HRESULT {
        const std::wstring folder = VariantToText(job->written.at(dispid::JobOutputFolder).v);
        std::ofstream(hvn::win::ToFsPath(folder + L"/estimate.xml"))
            << "<PlatformConsumptionEstimates><Resin><MaterialInfo><Name>Clear</Name></MaterialInfo>"
               "<ConsumptionInMg>1500</ConsumptionInMg></Resin><BuildTimeInSeconds>60</BuildTimeInSeconds>"
               "</PlatformConsumptionEstimates>";
        return S_OK;
    };
    job->Nothing(dispid::JobUpdate);
    job->Nothing(dispid::JobClose);
    job->Value(dispid::JobStatus, Variant::Int(0x100));
    ProjectFilesSlot().save = [](CorvanCore::DataSet*, const std::wstring&, int) {};

    ServerRegistration registration(factory);
    PrintQueueModule module;
    CorvanCore::DataSet set;
    PrintConsumptionEstimation estimation;
    EXPECT_FALSE(EstimatePrintConsumptions(module, set, estimation)); // no printer
    module.SetDataSetQueue(set, TextToGuid(kServerId));
    ASSERT_TRUE(EstimatePrintConsumptions(module, set, estimation));
    ASSERT_EQ(estimation.resins.size(), 1u);
    EXPECT_EQ(estimation.resins[0].name, L"Clear");
    EXPECT_EQ(estimation.buildTimeInSeconds, 60);
    const std::wstring folder = VariantToText(job->written.at(dispid::JobOutputFolder).v);
    EXPECT_FALSE(std::filesystem::exists(hvn::win::ToFsPath(folder))); // removed afterwards
    EXPECT_EQ(VariantToInt(job->written.at(dispid::JobOptions).v), 203);

    // The reports ask through their slot, in the same milligrams and seconds.
    InstallReportConsumption(true);
    reports::PrintConsumptionEstimation report;
    ASSERT_TRUE(reports::GetReportServices().consumptionEstimate(&set, report));
    ASSERT_EQ(report.materials.size(), 1u);
    EXPECT_EQ(report.materials[0].name, L"Clear");
    EXPECT_EQ(report.materials[0].amount, 1500.0);
    EXPECT_EQ(report.printSeconds, 60.0);
    CorvanCore::DataSet unattached;
    EXPECT_FALSE(reports::GetReportServices().consumptionEstimate(&unattached, report));
    InstallReportConsumption(false);
    EXPECT_FALSE(reports::GetReportServices().consumptionEstimate);
    ProjectFilesSlot() = {};
    processor->Release();
    job->Release();
}

} // namespace
