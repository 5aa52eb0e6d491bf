#include <gtest/gtest.h>

#include <vector>

#include "base/system/CNTServiceMgr.h"
#include "platform/win/system/Clock.h"

namespace {

using hvn::win::ServiceManagerScript;

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ServiceManagerScript::Reset(); }
    void TearDown() override { ServiceManagerScript::Reset(); }

    static void InstallRunning(const wchar_t* name)
    {
        ServiceManagerScript::Service s;
        s.name = name;
        s.binaryPath = L"C:\\svc.exe";
        s.state = SERVICE_RUNNING;
        ServiceManagerScript::Install(s);
    }
    hvn::win::VirtualClockScope m_clock;
};

TEST_F(ServiceTest, RegisterQuotesPathsWithBlanksAndSetsTheDescription)
{
    CNTServiceMgr mgr(L"HvnTest", SC_MANAGER_ALL_ACCESS);
    ASSERT_FALSE(!mgr);
    EXPECT_FALSE(mgr.IsInstalled());
    EXPECT_EQ(mgr.GetLastError(), 1060u);
    wchar_t description[] = L"Test service";
    ASSERT_TRUE(mgr.RegisterService(L"C:\\Program Files\\Hvn\\svc.exe -run", L"Hvn Test", 1, 1, L"RpcSs\0Tcpip\0",
                                    description));
    ServiceManagerScript::Service s;
    ASSERT_TRUE(ServiceManagerScript::Find(L"HvnTest", s));
    EXPECT_EQ(s.binaryPath, L"\"C:\\Program Files\\Hvn\\svc.exe -run\"");
    EXPECT_EQ(s.serviceType, 0x110u);
    EXPECT_EQ(s.startType, 2u);
    EXPECT_EQ(s.description, L"Test service");
    EXPECT_EQ(s.dependencies, (std::vector<std::wstring>{L"RpcSs", L"Tcpip"}));
    EXPECT_TRUE(mgr.IsInstalled());
    EXPECT_FALSE(mgr.RegisterService(L"C:\\x.exe", L"x", 0, 0, nullptr, nullptr));
    EXPECT_EQ(mgr.GetLastError(), 1073u);
}

TEST_F(ServiceTest, StopCases)
{
    const struct {
        DWORD initialState;
        DWORD stopDelay;
        DWORD refusal;
        int result;
        DWORD error;
        DWORD finalState;
    } cases[] = {
        {SERVICE_STOPPED, 0, 0, 1, 1062, SERVICE_STOPPED},      // already stopped
        {SERVICE_RUNNING, 0, 0, 1, 0, SERVICE_STOPPED},         // at once
        {SERVICE_RUNNING, 3000, 0, 1, 0, SERVICE_STOPPED},      // within the wait
        {SERVICE_RUNNING, 15000, 0, 0, 1460, SERVICE_STOP_PENDING}, // longer than 10 s
        {SERVICE_RUNNING, 0, 1051, 0, 1051, SERVICE_RUNNING},   // refused
    };
    for (const auto& c : cases) {
        ServiceManagerScript::Reset();
        ServiceManagerScript::Service s;
        s.name = L"Svc";
        s.binaryPath = L"C:\\svc.exe";
        s.state = c.initialState;
        ServiceManagerScript::Install(s);
        ServiceManagerScript::SetStopDelay(L"Svc", c.stopDelay);
        ServiceManagerScript::RefuseStop(L"Svc", c.refusal);
        CNTServiceMgr mgr(L"Svc", SC_MANAGER_ALL_ACCESS);
        EXPECT_EQ(mgr.StopService(), c.result) << c.stopDelay;
        EXPECT_EQ(mgr.GetLastError(), c.error) << c.stopDelay;
        ServiceManagerScript::Find(L"Svc", s);
        EXPECT_EQ(s.state, c.finalState) << c.stopDelay;
    }
}

TEST_F(ServiceTest, UnregisterCases)
{
    CNTServiceMgr missing(L"Nobody", SC_MANAGER_ALL_ACCESS);
    EXPECT_TRUE(missing.UnregisterService());

    InstallRunning(L"Stubborn");
    ServiceManagerScript::RefuseStop(L"Stubborn", 1061);
    CNTServiceMgr stubborn(L"Stubborn", SC_MANAGER_ALL_ACCESS);
    EXPECT_FALSE(stubborn.UnregisterService());
    ServiceManagerScript::Service s;
    EXPECT_TRUE(ServiceManagerScript::Find(L"Stubborn", s));

    InstallRunning(L"Willing");
    CNTServiceMgr willing(L"Willing", SC_MANAGER_ALL_ACCESS);
    EXPECT_TRUE(willing.UnregisterService());
    EXPECT_FALSE(ServiceManagerScript::Find(L"Willing", s));
}

TEST_F(ServiceTest, ManagerWithoutRightsAssumesInstalled)
{
    ServiceManagerScript::DenyManager(ERROR_ACCESS_DENIED);
    CNTServiceMgr mgr(L"Svc", SC_MANAGER_ALL_ACCESS);
    EXPECT_TRUE(!mgr);
    EXPECT_EQ(mgr.GetLastError(), 5u);
    EXPECT_TRUE(mgr.IsInstalled());
    EXPECT_FALSE(mgr.IsInstalledAndRunning());
    EXPECT_FALSE(mgr.RegisterService(L"x", L"x", 0, 0, nullptr, nullptr));
}

TEST_F(ServiceTest, StartWaitsBoundedly)
{
    ServiceManagerScript::Service s;
    s.name = L"Slow";
    s.binaryPath = L"C:\\slow.exe";
    ServiceManagerScript::Install(s);
    ServiceManagerScript::SetStartDelay(L"Slow", 2000);
    CNTServiceMgr mgr(L"Slow", SC_MANAGER_ALL_ACCESS);
    EXPECT_TRUE(mgr.StartServiceW(true));
    EXPECT_TRUE(mgr.IsInstalledAndRunning());

    ServiceManagerScript::Install(s);
    ServiceManagerScript::SetStartDelay(L"Slow", 0xFFFFFFFFu); // never comes up
    EXPECT_FALSE(mgr.StartServiceW(true));
    EXPECT_EQ(mgr.GetLastError(), 1460u);
}

TEST_F(ServiceTest, StatusReportsCheckPoints)
{
    InstallRunning(L"Self");
    CServiceStatus detached;
    EXPECT_TRUE(!detached);
    EXPECT_EQ(detached.GetCurrentState(), SERVICE_STOPPED);
    EXPECT_FALSE(detached.ReportStatusToSCMgr(SERVICE_START_PENDING, 100, 0));

    CServiceStatus status;
    const SERVICE_STATUS_HANDLE handle = ServiceManagerScript::StatusHandleFor(L"Self");
    status.Attach(handle);
    status.UpdateControlsAcceptedOnRun(0x4, TRUE);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(status.ReportStatusToSCMgr(SERVICE_START_PENDING, 3000, 0));
    EXPECT_TRUE(status.ReportStatusToSCMgr(SERVICE_RUNNING, 0, 0));
    const auto reported = ServiceManagerScript::Reported(handle);
    ASSERT_EQ(reported.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reported[i].dwCheckPoint, static_cast<DWORD>(i + 1));
        EXPECT_EQ(reported[i].dwControlsAccepted, 0u);
        EXPECT_EQ(reported[i].dwWaitHint, 3000u);
    }
    EXPECT_EQ(reported[3].dwCheckPoint, 0u);
    EXPECT_EQ(reported[3].dwControlsAccepted, 0x5u);
    EXPECT_EQ(reported[3].dwServiceType, SERVICE_WIN32_OWN_PROCESS);
    EXPECT_EQ(status.GetCurrentState(), SERVICE_RUNNING);
}

} // namespace
