// "Build" in the running program with a print-queue server in the process: once the
// platform has the server's printer, a person clicks the flow toolbar's Build and the
// server receives the platform as a submitted print job.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include <memory>

#include "machines/buildprep/printqueue/PrintQueueModule.h"
#include "machines/buildprep/tests/FakeQueueServer.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "ui/controlkit/toolbars/FlowToolbar.h"
#include "ui/mainframe/toolbars/FixedToolbars.h"

using app_screen::AppScreenHarness;
using namespace printqueue_test;

namespace {

class BuildScreenTest : public app_screen::SharedRunTest {};

TEST_F(BuildScreenTest, AClickOnBuildSubmitsThePlatformToItsQueue)
{
    CallLog log;
    FakeObject* queue = Make(log, L"queue", printqueue::IID_IQueue);
    FakeObject* device = Make(log, L"device", printqueue::IID_IDevice);
    FakeObject* driver = Make(log, L"driver", printqueue::IID_IDriver);
    FakeObject* job = Make(log, L"job", printqueue::IID_IPrintJob);
    // One id serves as queue id, device id, the platform's assigned queue and the value expected
    // in the job, so the final comparison shows that the platform's own queue was used.
    const std::wstring id = L"{8ABCDEF0-1234-5678-9ABC-DEF012345678}";
    queue->Text(printqueue::dispid::QueueId, id);
    queue->Text(printqueue::dispid::QueueName, L"Resin One");
    queue->Nothing(printqueue::dispid::QueueInitialize);
    queue->Value(printqueue::dispid::QueueDevice, Object(device));
    queue->Value(printqueue::dispid::QueueDriver, Object(driver));
    device->Text(printqueue::dispid::DeviceId, id);
    device->Nothing(printqueue::dispid::DeviceInitialize);
    driver->Nothing(printqueue::dispid::DriverInitialize);
    driver->Value(printqueue::dispid::DriverGetDeviceModels, Objects({}));
    driver->Value(printqueue::dispid::DriverSettings, Objects({}));
    job->Value(printqueue::dispid::PrintSubmit, Variant::Int(0));
    ServerClass server, printJob;
    // Each activation makes a new server object, but all of them list the same queue. The captures
    // are references, so the log and the queue must outlive the registration.
    server.makeServer = [&] {
        FakeObject* s = Make(log, L"server", printqueue::IID_IQueueServer);
        s->Value(printqueue::dispid::ServerGetQueues, Objects({queue}));
        return s;
    };
    // Every caller gets its own reference, so its Release leaves the test's reference intact and
    // job can still be read after the submit.
    printJob.makeServer = [job] {
        job->AddRef();
        return job;
    };
    auto registration = std::make_unique<ServerRegistration>(server);
    DWORD jobCookie = 0;
    // COM holds a pointer to the local printJob until the cookie is revoked. Multiple use lets one
    // registration serve repeated creations.
    ASSERT_EQ(CoRegisterClassObject(printqueue::CLSID_PrintJob, &printJob, CLSCTX_ALL, REGCLS_MULTIPLEUSE, &jobCookie), S_OK);
    // The run's module found no server at its start: a new one finds this one.
    printqueue::InstallPrintQueueModule(false);
    printqueue::InstallPrintQueueModule(true);
    printqueue::PrintQueueModule* module = printqueue::PrintQueueModule::Current();
    ASSERT_TRUE(module && module->GetCommunicator());
    // The list becomes ready while messages are pumped, so a plain check here could come too
    // early.
    ASSERT_TRUE(harness->PumpUntil([&] { return module->GetCommunicator()->IsQueueListReady(); }));

    CorvanCore::Database* db = CorvanCore::Application::Instance()->GetDatabase();
    CorvanCore::DataSet* platform = db->GetActiveDataSet();
    ASSERT_NE(platform, nullptr);
    ASSERT_GT(CorvanCore::DataSet::CountParts(platform, false), 0u) << "the shared run loads a block and a cube";
    CFlowToolbar* flow = FixedToolbars::FindFlowToolbar(*harness->Frame());
    ASSERT_NE(flow, nullptr);
    const auto enabled = [&] {
        return flow->SendMessage(TB_ISBUTTONENABLED, FixedToolbars::kBuildCommand, 0) != 0;
    };
    // Seeing the button disabled first ties its later enabling to the queue assignment below.
    ASSERT_TRUE(harness->PumpUntil([&] { return !enabled(); })) << "greyed without a printer";
    module->SetDataSetQueue(*platform, printqueue::TextToGuid(id));

    const std::string stuck = harness->Run({
        {"Build enabled for the printer's platform", enabled,
         [&] {
             CRect r;
             // TB_GETITEMRECT takes a button index, not a command id, and answers in the toolbar's
             // client coordinates, hence both conversions before the click.
             flow->SendMessage(TB_GETITEMRECT, WPARAM(flow->CommandToIndex(FixedToolbars::kBuildCommand)),
                               reinterpret_cast<LPARAM>(&r));
             CPoint centre = r.CenterPoint();
             flow->ClientToScreen(&centre);
             AppScreenHarness::Click(centre);
         }},
        {"the job submitted", [&] { return log.Count(L"job", printqueue::dispid::PrintSubmit) == 1; }, [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << "stopped at: " << stuck;
    // at() throws if the program never wrote the property, so a missing value also fails the test.
    EXPECT_EQ(printqueue::VariantToText(job->written.at(printqueue::dispid::PrintQueueId).v), id);
    EXPECT_EQ(printqueue::VariantToText(job->written.at(printqueue::dispid::PrintName).v), L"3D Print");

    // Back to the run's own state: no server, a module that found none.
    printqueue::PrintQueueModule::DetachPrinter(*platform);
    printqueue::InstallPrintQueueModule(false);
    registration.reset();
    CoRevokeClassObject(jobCookie);
    printqueue::InstallPrintQueueModule(true);
    // Drops the references the test has held since Make, after the module and both registrations
    // are gone.
    for (FakeObject* o : {queue, device, driver, job})
        o->Release();
}

} // namespace
