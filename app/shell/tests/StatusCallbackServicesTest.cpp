// What the application lends the status callback: the busy scope's paced pump before the
// abort question, and, on a fatal error, a recovery point and a closed log before the end.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "common/progress/IStatusCallback.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "shell/ApplicationHooks.h"
#include "shell/services/CorvanRecoveryClient.h"
#include "shell/status/ElapsedTimeDialog.h"
#include "shell/status/MLogManagerRP.h"
#include "ui/mainframe/bars/ApplicationStatusCallback.h"

namespace {

// The bytes of a file with the zero bytes of UTF-16 left out, for ASCII searches.
std::string AsciiOf(const std::string& path)
{
    // Reading through the stream buffer keeps blanks and line ends, which >> would skip, so texts
    // of several words can still be found.
    std::ifstream in(path, std::ios::binary);
    std::string text;
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it)
        if (*it)
            text.push_back(*it);
    return text;
}

// Whether the abort question pumped is seen from a probe message: it is posted to a window, and a
// filter counts it once the queue is processed. The clock is virtual, so the 499 and 500 ms marks
// are exact and nothing really waits.
TEST(StatusCallbackServices, TheAbortQuestionPumpsTheBusyScopeAtMostEvery500Ms)
{
    CWinApp app(L"StatusCallbackPump");
    hvn::win::VirtualClockScope clock(1000000);
    bool startingUp = false;
    // The hooks are given the address of startingUp, so they are removed before it goes out of
    // scope.
    Corvan::InstallApplicationHooks(&startingUp);
    ApplicationStatusCallback callback;
    CWnd probe;
    ASSERT_TRUE(probe.CreateEx(0, L"Message", L"", 0, 0, 0, 0, 0, nullptr, 0));
    // A registered message number belongs to this name, so other traffic in the queue is not
    // counted.
    const UINT message = RegisterWindowMessageW(L"StatusCallbackPumpProbe");
    int handled = 0;
    hvn::win::PushMessageFilter([&](MSG& msg) {
        if (msg.message != message)
            return false;
        ++handled;
        return true;
    });
    {
        Corvan::ScopedBusyUI busy(L"Waiting");
        PostMessageW(probe.GetSafeHwnd(), message, 0, 0);
        // The interval already runs before the first question: at 499 ms the message stays queued,
        // and one millisecond more lets it through.
        clock.Advance(499);
        EXPECT_FALSE(IStatusCallback::STATUS_GET_ABORT());
        EXPECT_EQ(handled, 0);
        clock.Advance(1);
        EXPECT_FALSE(IStatusCallback::STATUS_GET_ABORT());
        EXPECT_EQ(handled, 1);
    }
    // Without a busy scope nothing is pumped.
    PostMessageW(probe.GetSafeHwnd(), message, 0, 0);
    // Twice the interval passes, so the missing busy scope is the only reason the count stays at
    // 1.
    clock.Advance(1000);
    IStatusCallback::STATUS_GET_ABORT();
    EXPECT_EQ(handled, 1);
    // The filter is removed first because it refers to locals of this test and would count the
    // leftover probe message, which the pump then clears before the window goes.
    hvn::win::PopMessageFilter();
    hvn::win::PumpMessages();
    probe.DestroyWindow();
    Corvan::RemoveApplicationHooks();
}

// The fatal path ends the process, so it runs in a forked child. The parent can judge it only by
// the exit code and by the files left in the temporary folder.
TEST(StatusCallbackServices, AnErrorShowsItsBoxSavesARecoveryPointClosesTheLogAndEnds)
{
    testsupport::TempFolder folder("corvan-fatal-");
    ASSERT_TRUE(folder.IsValid());
    const std::string boxes = folder.File("boxes.txt");
    const std::string log = folder.File("session.log");
    const pid_t pid = ::fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        ::setenv("TMP", folder.Path().c_str(), 1);
        ::setenv("TMPDIR", folder.Path().c_str(), 1);
        // The recovery folder lies in the configuration folder.
        ::setenv("CORVAN_CONFIG_DIR", folder.Path().c_str(), 1);
        CWinApp app(L"StatusCallbackFatal");
        // The child's memory is lost to the parent, so each box is written to a file. The
        // temporary stream closes at the end of the statement, which puts the line in the file
        // before the process ends, and IDOK answers the box without a user.
        hvn::win::Prompter::SetResponder([&boxes](const hvn::win::Prompt& prompt) {
            std::ofstream(boxes, std::ios::app) << prompt.icon << " " << std::string(prompt.text.begin(), prompt.text.end())
                                                << "\n";
            return IDOK;
        });
        CorvanCore::Application model;
        InstallRecoveryClient();
        OperationManager operations;
        model.SetOperationManager(&operations);
        MLogManagerRP logManager;
        logManager.OpenLogFile(MFileName(std::wstring(log.begin(), log.end()).c_str()), false);
        bool startingUp = false;
        Corvan::InstallApplicationHooks(&startingUp);
        ApplicationStatusCallback callback;
        // This call must not return. If it did, the exit with 0 below would fail the parent's
        // check for 3.
        IStatusCallback::STATUS_ERROR(L"Disk %d failed", 2);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The exit code has a meaning only after a normal exit; a child ended by a signal stops the
    // test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    // Comparing the whole file also proves that exactly one box was shown.
    EXPECT_EQ(AsciiOf(boxes), std::to_string(MB_ICONERROR) + " Disk 2 failed\n");
    EXPECT_NE(AsciiOf(log).find("Fatal error: Disk 2 failed"), std::string::npos) << AsciiOf(log);
    // The recovery point the next start offers.
    int recoveryFiles = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path(), ec))
        if (entry.path().filename().string().rfind("CorvanRecoveryFile_", 0) == 0 && entry.file_size() > 0)
            ++recoveryFiles;
    EXPECT_EQ(recoveryFiles, 1);
}

} // namespace
