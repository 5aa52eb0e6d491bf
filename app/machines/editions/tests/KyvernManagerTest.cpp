// The job-manager client against a scripted stand-in server: what it sends, in which order,
// and the status it keeps after each request.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "machines/editions/jobmanager/KyvernManager.h"
#include "machines/editions/tests/FakeJobServer.h"
#include "platform/mfc/AfxOle.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Window.h"

using Kyvern::CKyvernManager;
using kyvern_test::FakeJobServer;
using kyvern_test::FakeJobServerRegistration;

namespace {

// The job manager's own top-level dialog, shown.
HWND JobManagerWindow()
{
    // The template lives in memory, so the test needs no dialog resource. The visible style and
    // the later ShowWindow leave the window on screen when the function returns.
    DLGTEMPLATE head{};
    head.style = WS_POPUP | WS_VISIBLE;
    head.cx = 80;
    head.cy = 60;
    // No menu, the dialog class, no title in the template.
    std::vector<WORD> words(sizeof head / 2 + 3, 0);
    // CreateDialogIndirectParamW reads the menu, class and title fields directly behind the
    // header. The three zero words that follow the copy are those fields, and a buffer of the
    // header's size alone would be read past its end.
    std::memcpy(words.data(), &head, sizeof head);
    HWND dialog = ::CreateDialogIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(words.data()), nullptr,
        nullptr, 0);
    // A failed creation hands the null handle on, and the tests assert on it before they use the
    // window.
    if (dialog) {
        ::SetWindowTextW(dialog, Kyvern::kJobManagerWindowTitle);
        ::ShowWindow(dialog, SW_SHOW);
    }
    return dialog;
}

class KyvernManagerTest : public ::testing::Test {
protected:
    void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override { CoUninitialize(); }
};

} // namespace

TEST_F(KyvernManagerTest, WithoutAServerEveryRequestFailsWithTheMissingServerStatus)
{
    CKyvernManager client;
    EXPECT_EQ(client.Status(), Kyvern::kJobNoRequestText);
    // A non-empty start value shows that the failing GetServerText empties its output instead of
    // leaving it untouched.
    std::wstring text = L"stale";
    // Braced initialisers run from left to right, so these five requests go through one client in
    // the written order, each after the failure of the one before.
    const bool results[] = {client.Connect(), client.ExportJob(L"M", L"/tmp/Tray.kzf", 0), client.HasPrinterType(),
        client.SetPrinterType(L"K330"), client.GetServerText(text)};
    for (bool result : results)
        EXPECT_FALSE(result);
    EXPECT_TRUE(text.empty());
    // GetLength has no separate failure result here: without a server it returns 0, and only the
    // status tells that apart from a length of 0.
    EXPECT_EQ(client.GetLength(), 0);
    EXPECT_EQ(client.Status(), Kyvern::kJobServerMissingText);
    EXPECT_TRUE(client.TemporaryFiles().empty());
}

TEST_F(KyvernManagerTest, AServerThatIsNotReadyIsNotConnected)
{
    FakeJobServer server;
    // The server is registered but reports that it is not ready. The client treats this like a
    // missing server, with the same status and no request sent.
    server.ready = 0;
    FakeJobServerRegistration registration(server);
    CKyvernManager client;
    EXPECT_FALSE(client.ExportJob(L"M", L"/tmp/Tray.kzf", 0));
    EXPECT_EQ(client.Status(), Kyvern::kJobServerMissingText);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(KyvernManagerTest, TheJobManagersOpenWindowHoldsTheExportBackUntilItCloses)
{
    // The wait check compares its limits with this clock, which starts at 0, so 5000 means five
    // seconds into the test.
    hvn::win::VirtualClockScope clock(0);
    FakeJobServer server;
    FakeJobServerRegistration registration(server);
    HWND window = JobManagerWindow();
    ASSERT_TRUE(window);
    CKyvernManager client;
    std::size_t callsWhileOpen = 0;
    // Returning false keeps the client waiting. Each run overwrites callsWhileOpen, so after the
    // export it holds the count seen by the last check; 0 there means that nothing was sent before
    // the window was closed.
    client.SetWaitCheck([&] {
        callsWhileOpen = server.Requests().size();
        if (hvn::win::ClockMilliseconds() >= 5000)
            ::DestroyWindow(window);
        return false;
    });
    EXPECT_TRUE(client.ExportJob(L"Resin", L"/tmp/Tray.kzf", 1));
    EXPECT_GE(hvn::win::ClockMilliseconds(), 5000u);
    EXPECT_EQ(callsWhileOpen, 0u);
    EXPECT_FALSE(server.Requests().empty());
}

TEST_F(KyvernManagerTest, GivingUpTheWaitFailsTheRequestInsteadOfHanging)
{
    hvn::win::VirtualClockScope clock(0);
    FakeJobServer server;
    FakeJobServerRegistration registration(server);
    HWND window = JobManagerWindow();
    ASSERT_TRUE(window);
    CKyvernManager client;
    // Returning true ends the wait. The window is still open at that point, so the export must
    // fail without sending anything, and its status is the one used for a missing server.
    client.SetWaitCheck([] { return hvn::win::ClockMilliseconds() >= 1000; });
    EXPECT_FALSE(client.ExportJob(L"Resin", L"/tmp/Tray.kzf", 1));
    EXPECT_EQ(client.Status(), Kyvern::kJobServerMissingText);
    EXPECT_TRUE(server.Requests().empty());
    ::DestroyWindow(window);
}

TEST_F(KyvernManagerTest, AnExportChecksSavesAndWritesTheTrayFileInOrder)
{
    FakeJobServer server;
    FakeJobServerRegistration registration(server);
    CKyvernManager client;
    ASSERT_TRUE(client.ExportJob(L"Resin A", L"/jobs/Tray1.kzf", 2));
    // The tray file takes the job's name without folder and extension: /jobs/Tray1.kzf becomes
    // Tray1.ktf in the tray folder.
    const std::wstring tray = CKyvernManager::TrayFolder() + L"Tray1.ktf";
    // Request 8 carries the material and the last argument of ExportJob. It goes out three times:
    // twice before 25 passes the job path and once more before 6 passes the tray path.
    const std::vector<std::wstring> expected = {L"8(0,0,0,2,Resin A)", L"8(0,0,0,2,Resin A)", L"25(/jobs/Tray1.kzf)",
        L"8(0,0,0,2,Resin A)", L"6(" + tray + L")", L"12()"};
    EXPECT_EQ(server.Requests(), expected);
    // The closing 0() is recorded in calls but left out of Requests(), so it has to be checked
    // separately.
    EXPECT_EQ(server.calls.back(), L"0()");
}

TEST_F(KyvernManagerTest, TheExportsOutcomeNamesItsStatus)
{
    struct Case {
        std::vector<LONG> flags;
        LONG save, write, error;
        bool ok;
        int status;
    };
    // The flags answer the successive tray checks: {0, 3} fails at the second with 37356, {0, 0,
    // 8} at the third with 37399. An empty list lets them pass. The two results have opposite
    // senses: a save succeeds with 0, a write with 1. A write error of 1 fails the export even
    // when the write itself returned 1.
    const Case cases[] = {
        // The first check's answer is not taken.
        {{1, 0, 0}, 0, 1, 0, true, Kyvern::kJobNoRequestText},
        {{0, 3}, 0, 1, 0, false, 37356},
        {{0, 24}, 0, 1, 0, false, 37400},
        {{0, 32}, 0, 1, 0, false, Kyvern::kJobServerErrorText},
        {{0, 0, 8}, 0, 1, 0, false, 37399},
        {{}, 1, 1, 0, false, Kyvern::kJobWriteFailedText},
        {{}, 0, 0, 0, false, Kyvern::kJobWriteFailedText},
        {{}, 0, 1, 1, false, Kyvern::kJobServerErrorText},
    };
    for (const Case& c : cases) {
        // A new server for each row starts the flags again at the first check.
        FakeJobServer server;
        server.trayFlags = c.flags;
        server.saveResult = c.save;
        server.writeResult = c.write;
        server.writeError = c.error;
        FakeJobServerRegistration registration(server);
        CKyvernManager client;
        EXPECT_EQ(client.ExportJob(L"M", L"/tmp/Job.kzf", 0), c.ok);
        EXPECT_EQ(client.Status(), c.status);
        // The closing call is made after failed exports too, not only after good ones.
        EXPECT_EQ(server.calls.back(), L"0()");
    }
}

TEST_F(KyvernManagerTest, APrinterTypeIsSetOnlyWhenTheJobManagerHasNone)
{
    struct Case {
        std::wstring current, asked;
        LONG accepted;
        bool ok;
        std::wstring sent;
    };
    // The word unknown counts as no type in either spelling. K330 is sent as K330/3 while K250
    // goes unchanged. With a type already set nothing is sent, and the request fails even though
    // the server would accept it.
    const Case cases[] = {
        {L"unknown", L"K330", 1, true, L"26(,K330/3)"},
        {L"UNKNOWN", L"K250", 1, true, L"26(,K250)"},
        {L"UNKNOWN", L"K250", 0, false, L"26(,K250)"},
        {L"K250", L"K330", 1, false, L""},
    };
    for (const Case& c : cases) {
        FakeJobServer server;
        server.printerType = c.current;
        server.printerTypeResult = c.accepted;
        FakeJobServerRegistration registration(server);
        CKyvernManager client;
        EXPECT_EQ(client.SetPrinterType(c.asked), c.ok) << c.asked;
        // Stays empty when no request 26 was made, which is what the last row expects.
        std::wstring sent;
        for (const std::wstring& call : server.Requests())
            if (call.rfind(L"26(", 0) == 0)
                sent = call;
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(client.Status(), c.ok ? Kyvern::kJobNoRequestText : Kyvern::kJobPrinterTypeText);
    }
}

TEST_F(KyvernManagerTest, ValuesReadBack)
{
    FakeJobServer server;
    server.length = 2.5f;
    server.serverText = L"Resin B";
    FakeJobServerRegistration registration(server);
    CKyvernManager client;
    std::wstring text = L"stale";
    EXPECT_TRUE(client.GetServerText(text));
    // The call succeeds although the server has no text yet, so the caller gets true and an empty
    // string. Only hasServerText makes the server's text come through.
    EXPECT_TRUE(text.empty());
    server.hasServerText = 1;
    EXPECT_TRUE(client.GetServerText(text));
    EXPECT_EQ(text, L"Resin B");
    // The length is scaled by 10000 on the way back: 2.5 becomes 25000.
    EXPECT_EQ(client.GetLength(), 25000);
}

TEST_F(KyvernManagerTest, AFailingCallRaisesTheComError)
{
    FakeJobServer server;
    FakeJobServerRegistration registration(server);
    CKyvernManager client;
    // Connecting before failAll is set puts the failure into GetLength itself. A connected server
    // that fails raises an exception, whereas a missing one only gives 0.
    ASSERT_TRUE(client.Connect());
    server.failAll = E_FAIL;
    EXPECT_THROW(client.GetLength(), _com_error);
}

TEST_F(KyvernManagerTest, TrayFilesStayInThePrivateFolderUntilTheClientGoes)
{
    FakeJobServer server;
    FakeJobServerRegistration registration(server);
    const std::wstring folder = CKyvernManager::TrayFolder();
    ASSERT_FALSE(folder.empty());
    // Masking with perms::all compares just the nine access bits, so group and others must have
    // none.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_all);
    std::vector<std::wstring> trays;
    {
        // The inner scope ends the client's life while the test still holds the copied paths; its
        // destruction is what must remove the files.
        CKyvernManager client;
        for (const wchar_t* job : {L"/jobs/Tray1.kzf", L"/jobs/Tray2.kzf"}) {
            ASSERT_TRUE(client.ExportJob(L"M", job, 0));
            // The stand-in writes nothing; the job manager would.
            std::ofstream(std::filesystem::path(client.TemporaryFiles().back())) << "tray";
        }
        trays = client.TemporaryFiles();
        ASSERT_EQ(trays.size(), 2u);
        EXPECT_EQ(trays[0], folder + L"Tray1.ktf");
        EXPECT_EQ(trays[1], folder + L"Tray2.ktf");
        for (const std::wstring& tray : trays)
            EXPECT_TRUE(std::filesystem::exists(tray));
    }
    for (const std::wstring& tray : trays)
        EXPECT_FALSE(std::filesystem::exists(tray));
}
