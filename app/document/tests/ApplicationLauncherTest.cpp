/*
 * Runs ApplicationLauncher against a fake platform launcher, so no real child process is started
 * by these fakes. The fixture installs a RecordingLauncher and a DialogHost; a launch goes through
 * the first, which records the request and hands back a ScriptedProcess that counts down its
 * waits. The tests then read back the request, the wait lengths, the dialog texts and the logged
 * message boxes. Launcher, host, prompter log and abort flag are shared by the whole process, so
 * the fixture resets them around each test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "common/progress/MProgress.h"
#include "document/ApplicationLauncher.h"
#include "document/DocumentHooks.h"
#include "DocumentFixture.h"
#include "platform/mfc/CString.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"

namespace {

// A child that ends after a number of wait steps (never, when negative) with a given code.
class ScriptedProcess final : public hvn::win::IProcess {
public:
    ScriptedProcess(int endsAfterWaits, DWORD code) : m_waitsLeft(endsAfterWaits), m_code(code) {}
    DWORD Id() const override { return 42; }
    bool Ended(DWORD& exitCode) override
    {
        if (m_waitsLeft != 0)
            return false;
        exitCode = m_code;
        return true;
    }
    // Records each wait, then counts down. Starting from 3, waits of 500 give false, false, true;
    // an INFINITE wait skips the countdown and ends the child at once. A negative count is never
    // touched, so such a child stays running even after INFINITE.
    bool Wait(DWORD ms) override
    {
        waits.push_back(ms);
        if (m_waitsLeft > 0 && (ms == INFINITE || --m_waitsLeft == 0))
            m_waitsLeft = 0;
        return m_waitsLeft == 0;
    }
    bool Terminate(UINT) override
    {
        terminated = true;
        return true;
    }
    std::vector<DWORD> waits;
    bool terminated = false;

private:
    int m_waitsLeft;
    DWORD m_code;
};

class RecordingLauncher final : public hvn::win::ILauncher {
public:
    bool Launch(const hvn::win::LaunchRequest& request, std::shared_ptr<hvn::win::IProcess>& process,
                DWORD& error) override
    {
        // Recorded before the refusal below, so a failed start is counted in requests as well.
        requests.push_back(request);
        if (failWith) {
            error = failWith;
            return false;
        }
        // Shared with the caller, so a test can still read the waits after the launch has
        // returned. Each successful start replaces the child of the one before.
        child = std::make_shared<ScriptedProcess>(endsAfterWaits, exitCode);
        process = child;
        return true;
    }
    DWORD failWith = 0;
    int endsAfterWaits = -1;
    DWORD exitCode = 0;
    std::vector<hvn::win::LaunchRequest> requests;
    std::shared_ptr<ScriptedProcess> child;
};

class DialogHost final : public doctest_support::RecordingHost {
public:
    // Counts itself in and out of the host's counter: a count of zero after a launch shows that
    // every dialog opened was also destroyed, on the cancel path too.
    struct Open final : DocumentHooks::IOpenDialog {
        explicit Open(int& count) : open(count) { ++open; }
        ~Open() override { --open; }
        int& open;
    };
    std::unique_ptr<DocumentHooks::IOpenDialog> OpenElapsedTimeDialog(const std::wstring& text) override
    {
        texts.push_back(text);
        return std::make_unique<Open>(open);
    }
    std::vector<std::wstring> texts;
    int open = 0;
};

class ApplicationLauncherTest : public ::testing::Test {
protected:
    ApplicationLauncherTest()
    {
        m_previous = hvn::win::SetLauncherForTesting(&launcher);
        DocumentHooks::InstallApplicationHost(&host);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its mode is changed.
        std::ofstream(program) << "tool";
        ::chmod(program.c_str(), 0755);
        hvn::win::Prompter::ClearLog();
        hvn::win::Prompter::ClearScript();
        MProgress::SetAbortFlag(false);
    }
    ~ApplicationLauncherTest() override
    {
        // The cancel tests leave the flag set; without this it would reach whatever runs next in
        // the process.
        MProgress::SetAbortFlag(false);
        DocumentHooks::InstallApplicationHost(nullptr);
        hvn::win::SetLauncherForTesting(m_previous);
    }
    // Returns the texts of the logged message boxes in order and checks on the way that each
    // carries the error icon. Other kinds of prompt are passed over.
    std::vector<std::wstring> Boxes() const
    {
        std::vector<std::wstring> out;
        for (const auto& p : hvn::win::Prompter::Log())
            if (p.kind == L"MessageBox") {
                EXPECT_EQ(UINT(MB_ICONERROR), p.icon);
                out.push_back(p.text);
            }
        return out;
    }
    // Widens byte by byte, which is right only while the path is plain ASCII.
    CString ProgramPath() const { return CString(std::wstring(program.begin(), program.end()).c_str()); }

    CWinApp winApp{L"ApplicationLauncherTest"};
    doctest_support::EnglishResources english;
    RecordingLauncher launcher;
    DialogHost host;
    // Must stay declared before program, whose initialiser asks it for a path.
    testsupport::TempFolder folder;
    // A path with blanks: it starts only because it is quoted.
    std::string program = folder.File("companion tool");

private:
    hvn::win::ILauncher* m_previous = nullptr;
};

TEST_F(ApplicationLauncherTest, FlagsDecideShowWaitAndExitCode)
{
    const struct {
        uint32_t flags;
        int endsAfterWaits;
        WORD show;
        bool result;
        uint32_t exitCode;
        std::vector<DWORD> waits;
    } cases[] = {
        {0, -1, 0, true, STILL_ACTIVE, {}},                            // no wait: still running
        {1, -1, 1, true, STILL_ACTIVE, {}},                            // shown
        {2 | 4, 3, 0, true, 0xC0000005u, {INFINITE}},                  // the real 32-bit code
        {8, 1, 0, true, 0xC0000005u, {ApplicationLauncher::kWaitStepMs}}, // ends in the first step
        {8, 3, 0, true, 0xC0000005u, {500, 500, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // Launches add up across rows; clearing keeps the check for exactly one request true for
        // each row.
        launcher.requests.clear();
        // Set before the launch, because the fake copies both values into the child when it
        // starts.
        launcher.endsAfterWaits = c.endsAfterWaits;
        launcher.exitCode = 0xC0000005u;
        ApplicationLauncher run;
        run.m_flags = c.flags;
        run.m_waitText = L"Converting";
        EXPECT_EQ(c.result, ApplicationLauncher::Launch(L"-x", ProgramPath(), run));
        EXPECT_EQ(c.exitCode, run.m_exitCode);
        ASSERT_EQ(1u, launcher.requests.size());
        EXPECT_EQ(program, launcher.requests[0].program);
        EXPECT_EQ(c.show, launcher.requests[0].show);
        EXPECT_EQ(c.waits, launcher.child->waits);
        EXPECT_FALSE(launcher.child->terminated);
    }
    // Five launches leave two texts, so only two rows opened a dialog, and the zero count shows
    // both are closed again.
    EXPECT_EQ((std::vector<std::wstring>{L"Converting", L"Converting"}), host.texts);
    EXPECT_EQ(0, host.open);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ApplicationLauncherTest, CancelledWaitGivesFalseAfterOneStepAndLeavesTheChildRunning)
{
    // Set before the launch, yet one step of 500 is still recorded: the cancel takes effect after
    // the first wait. The child never ends by itself here, so only the cancel can end the loop.
    MProgress::SetAbortFlag(true);
    ApplicationLauncher run;
    run.m_flags = ApplicationLauncher::FlagWaitWithDialog;
    EXPECT_FALSE(ApplicationLauncher::Launch(L"", ProgramPath(), run));
    EXPECT_EQ(std::vector<DWORD>{500}, launcher.child->waits);
    EXPECT_FALSE(launcher.child->terminated);
    EXPECT_EQ(STILL_ACTIVE, run.m_exitCode);
    EXPECT_EQ(0, host.open);
}

TEST_F(ApplicationLauncherTest, CancelPressedDuringTheWaitEndsIt)
{
    // The Cancel click reaches the wait only through the thread's queue.
    constexpr UINT kCancelClick = WM_APP + 7;
    hvn::win::PushMessageFilter([](MSG& msg) {
        if (msg.message != kCancelClick)
            return false;
        MProgress::SetAbortFlag(true);
        return true;
    });
    ASSERT_TRUE(PostMessageW(nullptr, kCancelClick, 0, 0));
    // The child would need four waits to end; the single recorded one proves that the cancel
    // stopped the loop.
    launcher.endsAfterWaits = 4;
    ApplicationLauncher run;
    run.m_flags = ApplicationLauncher::FlagWaitWithDialog;
    const bool started = ApplicationLauncher::Launch(L"", ProgramPath(), run);
    hvn::win::PopMessageFilter();
    EXPECT_FALSE(started);
    EXPECT_EQ(std::vector<DWORD>{500}, launcher.child->waits);
    EXPECT_EQ(0, host.open);
}

TEST_F(ApplicationLauncherTest, ArgumentsArriveAsAWindowsChildSplitsThem)
{
    ApplicationLauncher run;
    EXPECT_TRUE(ApplicationLauncher::Launch(LR"(a "b c" d\"e f\\"g h")", ProgramPath(), run));
    ASSERT_EQ(1u, launcher.requests.size());
    // The program itself is argument 0. A backslash before a quote gives a literal quote, while
    // two before a quote give one backslash and the quote opens a quoted run, so f\\"g h" arrives
    // as f\g h.
    EXPECT_EQ((std::vector<std::string>{program, "a", "b c", "d\"e", "f\\g h"}), launcher.requests[0].arguments);
}

TEST_F(ApplicationLauncherTest, FailedStartReportsUnlessSilent)
{
    CString resource;
    resource.LoadString(35480);
    // An empty text would make the expected box of the third row meaningless.
    ASSERT_FALSE(resource.IsEmpty());
    const struct {
        bool missing;    // the program file does not exist
        DWORD error;     // else the platform refuses the start with this number
        uint32_t flags;
        uint32_t message;
        std::vector<std::wstring> boxes;
    } cases[] = {
        {true, 0, 4, 0, {}},
        {true, 0, 4, 35480, {}},
        {true, 0, 0, 35480, {resource.GetString()}},
        {false, 0xE0001234u, 1, 0, {L"Error code 0xE0001234"}},
    };
    for (const auto& c : cases) {
        hvn::win::Prompter::ClearLog();
        // Zero lets the fake start anything, so in the rows with a missing file the failure cannot
        // come from the fake.
        launcher.failWith = c.error;
        ApplicationLauncher run;
        run.m_flags = c.flags;
        run.m_errorMessage = c.message;
        const CString path = c.missing ? ProgramPath() + L" gone" : ProgramPath();
        EXPECT_FALSE(ApplicationLauncher::Launch(L"", path, run));
        // A failed start leaves 0, unlike a started child that was not waited for, which leaves
        // STILL_ACTIVE.
        EXPECT_EQ(0u, run.m_exitCode);
        EXPECT_EQ(c.boxes, Boxes());
    }
    // Without a resource text the system's text for the error is shown.
    hvn::win::Prompter::ClearLog();
    // The last row left its error number here, and it would hide the missing file tested next.
    launcher.failWith = 0;
    ApplicationLauncher run;
    EXPECT_FALSE(ApplicationLauncher::Run(L"\"/no/such/program\"", run));
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ(L"The file cannot be found.\r\n", Boxes()[0]);
}

} // namespace
