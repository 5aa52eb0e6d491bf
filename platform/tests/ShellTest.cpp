/*
 * Checks Windows-style shell calls on a POSIX host: command-line splitting, process start and
 * wait, opening documents and addresses, clipboard formats and dropped file lists. Launching tests
 * either start real programs or install a launcher that hands back a FakeProcess, whose state the
 * test changes while the code under test holds the same object. Launcher and program paths are set
 * through global calls, so a test must take back what later ones should not see. Clipboard tests
 * open the clipboard and empty it before they set data, and the blocks they set then belong to it.
 */
#include <cstring>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/shell/Clipboard.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/files/FileHandle.h"
#include "platform/win/system/Clock.h"
#include "platform/win/system/Process.h"
#include "platform/win/system/Threads.h"
#include "platform/win/window/RecordingWindow.h"
#include "platform/win/shell/Shell.h"
#include "platform/win/gdi/Gdi.h"

namespace {

// Copies the arguments into owned strings, because the vector from CommandLineToArgvW is released
// with a single LocalFree. A null result gives an empty list, which then fails the caller's
// comparison.
std::vector<std::wstring> Split(const wchar_t* line)
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(line, &argc);
    std::vector<std::wstring> out;
    for (int i = 0; argv && i < argc; ++i)
        out.emplace_back(argv[i]);
    // The vector ends with a null entry after the last argument, as argv does in main; argc does
    // not count it.
    EXPECT_EQ(argv ? argv[argc] : nullptr, nullptr);
    LocalFree(argv);
    return out;
}

TEST(CommandLine, WindowsQuotingRules)
{
    using V = std::vector<std::wstring>;
    // Backslashes are special only before a quote: 2n of them give n and the quote opens or
    // closes, 2n+1 give n and a literal quote. So three and a quote become one backslash and a
    // quote, while four and a quote become two backslashes and start a quoted part that keeps its
    // spaces. In the program name row the quote after the backslash ends the name, and the later
    // unclosed quote runs to the end of the line, giving "g x".
    struct Case {
        const wchar_t* line;
        V args;
    } cases[] = {
        {L"prog a b", V{L"prog", L"a", L"b"}},
        {L"\"C:\\Program Files\\x.exe\" -q", V{L"C:\\Program Files\\x.exe", L"-q"}},
        {L"C:\\dir\\prog.exe \"a b\"  c\t d", V{L"C:\\dir\\prog.exe", L"a b", L"c", L"d"}},
        {L"p a\\\\\\b d\"e f\"g h", V{L"p", L"a\\\\\\b", L"de fg", L"h"}},
        {L"p a\\\\\\\"b c d", V{L"p", L"a\\\"b", L"c", L"d"}},
        {L"p a\\\\\\\\\"b c\" d e", V{L"p", L"a\\\\b c", L"d", L"e"}},
        {L"p \"a\"\"b\"", V{L"p", L"a\"b"}},
        {L"p \"\"", V{L"p", L""}},
        {L"\"pro\\\"g\" x", V{L"pro\\", L"g x"}}, // no escapes in the program name
        {L"p   ", V{L"p"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split(c.line), c.args) << hvn::win::WideToUtf8(c.line);
    // An empty line is a special case: it yields one entry, not zero.
    const auto self = Split(L"");
    ASSERT_EQ(self.size(), 1u);
    EXPECT_FALSE(self[0].empty()); // the program's own path
    int argc = 0;
    // Without a place for the count no vector is returned, so there is nothing to free.
    EXPECT_EQ(CommandLineToArgvW(L"x", nullptr), nullptr);
    (void)argc;
}

// Records what would start; the processes end when the test says so.
struct FakeProcess : hvn::win::IProcess {
    bool running = true;
    DWORD code = 0;
    DWORD Id() const override { return 4242; }
    // The code is written even while the process runs; the return value tells whether it counts
    // yet.
    bool Ended(DWORD& exitCode) override
    {
        exitCode = code;
        return !running;
    }
    // Answers at once and ignores the timeout, so a test with this process cannot hang on it.
    bool Wait(DWORD) override { return !running; }
    bool Terminate(UINT exitCode) override
    {
        running = false;
        code = exitCode;
        return true;
    }
};

// Starts nothing and always reports success. The request is copied for later checks, and the
// process is shared with the caller, so a change made through last shows up behind the handle the
// caller got.
struct RecordingLauncher : hvn::win::ILauncher {
    std::vector<hvn::win::LaunchRequest> requests;
    std::shared_ptr<FakeProcess> last;
    bool Launch(const hvn::win::LaunchRequest& r, std::shared_ptr<hvn::win::IProcess>& p, DWORD&) override
    {
        requests.push_back(r);
        last = std::make_shared<FakeProcess>();
        p = last;
        return true;
    }
};

class Launching : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.IsValid());
        m_dir = m_temp.Path();
    }
    // The launchers are locals of the test bodies, so the pointer must not stay set for the next
    // test. Program paths are not reset here; a test that changes one for the worse has to restore
    // it itself.
    void TearDown() override { hvn::win::SetLauncherForTesting(nullptr); }
    std::wstring W(const std::string& s) { return hvn::win::Utf8ToWide(s); }
    // Creates an empty file; name must begin with a slash because it is appended straight to the
    // folder path. The mode is set with chmod afterwards, since the one fopen gives depends on the
    // umask. A failed assertion leaves this helper, not the calling test.
    void Touch(const char* name, mode_t mode)
    {
        const std::string path = m_dir + name;
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        chmod(path.c_str(), mode);
    }
    testsupport::TempFolder m_temp{"corvan-shell-"};
    std::string m_dir;
};

TEST_F(Launching, RealProgramsRunWithArgumentVectorsAndReportTheirExitCode)
{
    // The name is registered in capitals and used below as test.exe and with a folder in front, so
    // the lookup has to ignore case and the Windows directory.
    hvn::win::SetProgramPath(L"TEST.EXE", "/usr/bin/test");
    hvn::win::SetProgramPath(L"sleep.exe", "/bin/sleep");
    // test exits with 0 for a true comparison, 1 for a false one and more than 1 for a malformed
    // expression. Had "a b" been split in two, the expression would be malformed and neither
    // expected code would appear.
    struct Case {
        const wchar_t* line;
        DWORD code;
    } cases[] = {
        {L"test.exe \"a b\" = \"a b\"", 0}, // one argument each, no shell splits them
        {L"C:\\Program\\TEST.EXE a = \"a b\"", 1},
    };
    for (const Case& c : cases) {
        // CreateProcessW takes a writable command line, hence a fresh copy for each case.
        std::wstring line = c.line;
        PROCESS_INFORMATION pi{};
        ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
        // Starts at a value neither case expects, so a call that succeeds without writing the code
        // is noticed.
        DWORD code = 99;
        ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
        EXPECT_EQ(code, c.code) << hvn::win::WideToUtf8(c.line);
        CloseHandle(pi.hProcess);
    }
    std::wstring line = L"sleep.exe 30";
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // A zero timeout only asks: the process is still running, so the wait times out at once.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_TIMEOUT);
    ASSERT_TRUE(TerminateProcess(pi.hProcess, 3));
    // Termination need not be complete when TerminateProcess returns; the exit code 3 is
    // dependable only after this wait.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 3u);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_FAILED);
}

TEST_F(Launching, NoSearchOnThePathAndNoInheritedDescriptors)
{
    // No path is registered for ls, although it is normally found through PATH; the failure shows
    // that PATH is not consulted.
    std::wstring line = L"ls /";
    PROCESS_INFORMATION pi{};
    EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A descriptor this process holds open (not close-on-exec) is not there in the child.
    const int fd = open("/dev/null", O_RDONLY);
    // Numbers 0 to 2 are the standard streams, which a child may well have open, so the probe
    // needs a higher one.
    ASSERT_GE(fd, 3);
    hvn::win::SetProgramPath(L"test.exe", "/usr/bin/test");
    // /proc/self is resolved by the child, so test looks at its own descriptors. Exit code 1 means
    // the entry does not exist there.
    std::wstring probe = L"test.exe -e /proc/self/fd/" + std::to_wstring(fd);
    ASSERT_TRUE(CreateProcessW(nullptr, probe.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 1u);
    CloseHandle(pi.hProcess);
    close(fd);
}

TEST_F(Launching, TheOpenerTakesAddressesAndDocumentsAndRefusesPrograms)
{
    RecordingLauncher launcher;
    hvn::win::SetLauncherForTesting(&launcher);
    Touch("/doc.pdf", 0644);
    Touch("/tool.sh", 0755);
    // Has no execute permission, unlike tool.sh, so its refusal below must come from something
    // other than the mode.
    Touch("/setup.exe", 0644);
    struct Case {
        const wchar_t* verb;
        std::wstring target;
        intptr_t code; // 42 for success
    } cases[] = {
        {L"open", L"https://example.invalid/help?a=1", 42},
        {nullptr, L"mailto:support@example.invalid", 42},
        {L"open", L"ftp://example.invalid/", SE_ERR_NOASSOC},
        {L"open", L"javascript:alert(1)", SE_ERR_NOASSOC},
        {L"open", L"file:///etc/passwd", SE_ERR_NOASSOC},
        {L"print", W(m_dir + "/doc.pdf"), SE_ERR_NOASSOC},
        {L"open", W(m_dir + "/doc.pdf"), 42},
        {L"open", W(m_dir), 42},
        {L"open", W(m_dir + "/tool.sh"), SE_ERR_ACCESSDENIED},
        {L"open", W(m_dir + "/setup.exe"), SE_ERR_ACCESSDENIED},
        {L"open", W(m_dir + "/missing.pdf"), SE_ERR_FNF},
        {L"open", W(m_dir + "/no/such/missing.pdf"), SE_ERR_PNF},
    };
    size_t launches = 0;
    for (const Case& c : cases) {
        // The returned HINSTANCE is really a number: values above 32 mean success, lower ones are
        // error codes.
        const auto r = reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, c.verb, c.target.c_str(), nullptr, nullptr, 1));
        EXPECT_EQ(r, c.code) << hvn::win::WideToUtf8(c.target);
        if (c.code == 42) {
            // The count goes up by exactly one per accepted target, so a refused row that launched
            // something would also break the next accepted one.
            ASSERT_EQ(launcher.requests.size(), ++launches);
            const auto& req = launcher.requests.back();
            EXPECT_EQ(req.program, "/usr/bin/xdg-open");
            ASSERT_EQ(req.arguments.size(), 2u);
            EXPECT_EQ(req.arguments[1], hvn::win::WideToUtf8(c.target));
        }
    }
    EXPECT_EQ(launcher.requests.size(), launches); // refusals start nothing
    wchar_t found[MAX_PATH];
    // Looking up the program for a file starts nothing, and the script that ShellExecuteW refuses
    // to open is still found as its own executable.
    EXPECT_GT(reinterpret_cast<intptr_t>(FindExecutableW(W(m_dir + "/tool.sh").c_str(), nullptr, found)), 32);
    EXPECT_EQ(hvn::win::WideToUtf8(found), m_dir + "/tool.sh");
}

// An opener that ends with an error at once found nothing to open with; one that ends well
// or keeps running handed over; a missing opener opens nothing.
TEST_F(Launching, TheOpenerSaysWhenTheDesktopOpensNothing)
{
    // Hands out processes that are already in the state the current case asks for, so the opener's
    // outcome is settled when the launch returns.
    struct EndingLauncher : hvn::win::ILauncher {
        bool running = false;
        DWORD code = 0;
        bool Launch(const hvn::win::LaunchRequest&, std::shared_ptr<hvn::win::IProcess>& p, DWORD&) override
        {
            auto process = std::make_shared<FakeProcess>();
            process->running = running;
            process->code = code;
            p = process;
            return true;
        }
    } launcher;
    hvn::win::SetLauncherForTesting(&launcher);
    Touch("/page.html", 0644);
    const std::wstring page = W(m_dir + "/page.html");
    // The last row has the same clean exit as the first, but no opener is configured, so the
    // result is still SE_ERR_NOASSOC.
    struct Case {
        bool running;
        DWORD code;
        bool opener;
        intptr_t result;
    } cases[] = {{false, 0, true, 42}, {true, 0, true, 42}, {false, 3, true, SE_ERR_NOASSOC},
                 {false, 0, false, SE_ERR_NOASSOC}};
    for (const Case& c : cases) {
        launcher.running = c.running;
        launcher.code = c.code;
        // An empty path means the program is not available.
        hvn::win::SetProgramPath(L"xdg-open", c.opener ? "/usr/bin/xdg-open" : "");
        EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", page.c_str(), nullptr, nullptr, 1)),
                  c.result)
            << "running " << c.running << ", exit " << c.code << ", opener " << c.opener;
        EXPECT_EQ(reinterpret_cast<intptr_t>(
                      ShellExecuteW(nullptr, L"open", L"https://example.invalid/", nullptr, nullptr, 1)),
                  c.result);
    }
    // TearDown removes the launcher but not this path; the last case left it empty, which would
    // make later openings fail.
    hvn::win::SetProgramPath(L"xdg-open", "/usr/bin/xdg-open");
}

// The desktop's opener gives its verdict later: the call returns while the opener still
// decides, and only a failure brings the caller's fallback, on the caller's own thread.
TEST_F(Launching, TheDesktopOpenerAnswersLaterOnTheCallersThread)
{
    // Wait blocks until the test fulfils go, whatever the timeout, which keeps the opener
    // undecided for as long as the test needs. The member go has to be declared before decided,
    // whose initializer takes the future from it.
    struct Pending : FakeProcess {
        std::promise<void> go;
        std::shared_future<void> decided = go.get_future().share();
        bool Wait(DWORD) override
        {
            decided.wait();
            return !running;
        }
    };
    struct PendingLauncher : hvn::win::ILauncher {
        std::shared_ptr<Pending> last;
        bool Launch(const hvn::win::LaunchRequest&, std::shared_ptr<hvn::win::IProcess>& p, DWORD&) override
        {
            last = std::make_shared<Pending>();
            p = last;
            return true;
        }
    } launcher;
    hvn::win::SetLauncherForTesting(&launcher);
    hvn::win::SetProgramPath(L"xdg-open", "/usr/bin/xdg-open");
    Touch("/page.html", 0644);
    Touch("/tool.sh", 0755);
    const DWORD caller = GetCurrentThreadId();
    for (const DWORD code : {DWORD(3), DWORD(0)}) {
        bool failed = false;
        DWORD ranOn = 0;
        // The callback writes to locals by reference, so the loop below has to see it run, or give
        // it time to, before they go out of scope.
        ASSERT_TRUE(hvn::win::OpenWithDesktop(W(m_dir + "/page.html"), [&] {
            failed = true;
            ranOn = GetCurrentThreadId();
        }));
        ASSERT_NE(launcher.last, nullptr);
        EXPECT_FALSE(failed) << "nothing is known before the opener ends";
        // The outcome is stored before set_value releases the waiter; the other way round, the
        // waiter could still see a running process or the wrong code.
        launcher.last->running = false;
        launcher.last->code = code;
        launcher.last->go.set_value();
        MSG msg;
        // A failure comes within a second; a success is given a tenth of that to show none.
        for (int i = 0; i < (code ? 200 : 20) && !failed; ++i) {
            // The callback is due on this thread, so the thread has to keep handling its messages
            // while it waits; a plain sleep would not dispatch them.
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            if (!failed)
                Sleep(5);
        }
        EXPECT_EQ(failed, code != 0) << "exit " << code;
        if (failed)
            EXPECT_EQ(ranOn, caller);
        // Cleared so that a launch in the next round, or by the refused targets after the loop,
        // can be told from this one.
        launcher.last.reset();
    }
    EXPECT_FALSE(hvn::win::OpenWithDesktop(W(m_dir + "/tool.sh"), [] {}));
    EXPECT_FALSE(hvn::win::OpenWithDesktop(L"javascript:alert(1)", [] {}));
    EXPECT_EQ(launcher.last, nullptr) << "a refused target starts nothing";
}

TEST_F(Launching, ConfiguredNamesStartThroughTheLauncher)
{
    RecordingLauncher launcher;
    hvn::win::SetLauncherForTesting(&launcher);
    hvn::win::SetProgramPath(L"calc.exe", "/usr/bin/galculator");
    std::wstring line = L"calc.exe";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                               &si, &pi));
    ASSERT_EQ(launcher.requests.size(), 1u);
    EXPECT_EQ(launcher.requests[0].program, "/usr/bin/galculator");
    // The id comes from FakeProcess::Id, which shows that the handle is backed by the launcher's
    // process.
    EXPECT_EQ(pi.dwProcessId, 4242u);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, STILL_ACTIVE);
    // The handle reads the live object: the same query that gave STILL_ACTIVE now gives 7, without
    // a new launch.
    launcher.last->running = false;
    launcher.last->code = 7;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 7u);
    CloseHandle(pi.hProcess);
    // An empty path withdraws the name, so the same command line no longer starts.
    hvn::win::SetProgramPath(L"calc.exe", "");
    EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
}

// Returns a movable block with exactly these bytes; no terminator is added. Once SetClipboardData
// accepts it the clipboard owns it, otherwise the caller must free it.
HGLOBAL Text(const void* bytes, size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    return block;
}

TEST(ClipboardFormats, TextIsOfferedInBothFormatsThroughWindows1252)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    // In Windows-1252 the first character is E9 and the euro sign is 80; the third has no place
    // there and becomes a question mark. With the spaces and the terminator the array holds six
    // characters.
    const wchar_t wide[] = L"\u00e9 \u20ac \u4e2d";
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, Text(wide, sizeof wide)), nullptr);
    // Only the wide format was set; the byte format is offered because it can be made from it.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    HANDLE ansi = GetClipboardData(CF_TEXT);
    ASSERT_NE(ansi, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(ansi)), "\xe9 \x80 ?");
    GlobalUnlock(ansi);
    // The wide block stays wchar_t.
    HANDLE back = GetClipboardData(CF_UNICODETEXT);
    EXPECT_EQ(GlobalSize(back), sizeof wide);
    EXPECT_EQ(std::wmemcmp(static_cast<const wchar_t*>(GlobalLock(back)), wide, 6), 0);
    GlobalUnlock(back);
    // And the other way, from bytes without a terminator.
    const char bytes[] = {'\x80', 'x'};
    ASSERT_NE(SetClipboardData(CF_TEXT, Text(bytes, sizeof bytes)), nullptr);
    // Emptied so that the wide text set earlier is gone and the next wide read has to be made from
    // these two bytes.
    EmptyClipboard();
    SetClipboardData(CF_TEXT, Text(bytes, sizeof bytes));
    HANDLE made = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(static_cast<const wchar_t*>(GlobalLock(made)), L"\u20acx");
    GlobalUnlock(made);
    // One format was set and one is derived from it; both count.
    EXPECT_EQ(CountClipboardFormats(), 2);
    // Registered formats get numbers from 0xC000 up, apart from the predefined ones.
    EXPECT_GE(RegisterClipboardFormatW(L"Corvan Part"), 0xC000u);
    CloseClipboard();
}

TEST(ClipboardFormats, FileListsAreByteExactDropFiles)
{
    HGLOBAL block = hvn::win::MakeDropFiles({L"C:\\a.stl", L"\u00e9"}, POINT{3, 4});
    ASSERT_NE(block, nullptr);
    // A 20-byte header holds the offset of the names (20), the point (3, 4), the client-area flag
    // (0) and the wide flag (1), each in four little-endian bytes. The names follow in two-byte
    // units, each with a zero unit, and one more zero unit ends the list. The units stay two bytes
    // even where wchar_t is wider.
    const unsigned char expected[] = {20, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0,   0, 0, 0, 1, 0, 0, 0,
                                      'C', 0, ':', 0, '\\', 0, 'a', 0, '.', 0, 's', 0, 't', 0, 'l', 0,
                                      0, 0, 0xE9, 0, 0, 0, 0, 0};
    ASSERT_EQ(GlobalSize(block), sizeof expected);
    EXPECT_EQ(std::memcmp(GlobalLock(block), expected, sizeof expected), 0);
    GlobalUnlock(block);
    auto drop = reinterpret_cast<HDROP>(block);
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0), 2u);
    // Without a buffer the call gives the length, not counting the terminator: 8 for C:\a.stl.
    EXPECT_EQ(DragQueryFileW(drop, 0, nullptr, 0), 8u);
    wchar_t name[5];
    // Five places hold four characters and the terminator, so the name is cut to C:\a and 4 is
    // returned.
    EXPECT_EQ(DragQueryFileW(drop, 0, name, 5), 4u);
    EXPECT_STREQ(name, L"C:\\a");
    EXPECT_EQ(DragQueryFileW(drop, 1, name, 5), 1u);
    EXPECT_STREQ(name, L"\u00e9");
    EXPECT_EQ(DragQueryFileW(drop, 2, name, 5), 0u);
    POINT pt{};
    EXPECT_TRUE(DragQueryPoint(drop, &pt));
    EXPECT_EQ(pt.y, 4);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // From here the block is the clipboard's, so the test does not free it; emptying does.
    SetClipboardData(CF_HDROP, block);
    EXPECT_EQ(DragQueryFileW(reinterpret_cast<HDROP>(GetClipboardData(CF_HDROP)), 0xFFFFFFFFu, nullptr, 0), 2u);
    EmptyClipboard();
    CloseClipboard();
}

// The change count moves with each emptying and each block set, not with opening, reading or
// closing.
TEST(ClipboardFormats, TheSequenceNumberCountsChangesOnly)
{
    const DWORD start = GetClipboardSequenceNumber();
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(GetClipboardSequenceNumber(), start);
    EmptyClipboard();
    const DWORD emptied = GetClipboardSequenceNumber();
    EXPECT_NE(emptied, start);
    const char text[] = "a";
    SetClipboardData(CF_TEXT, Text(text, sizeof text));
    const DWORD set = GetClipboardSequenceNumber();
    EXPECT_NE(set, emptied);
    // This read has to make wide text from the bytes, and even that must not count as a change.
    GetClipboardData(CF_UNICODETEXT);
    CloseClipboard();
    // The data outlives closing, and asking for a format does not need the clipboard open.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GetClipboardSequenceNumber(), set);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_NE(GetClipboardSequenceNumber(), set);
}

// A bitmap set on the clipboard is the clipboard's: it is deleted when emptied or replaced,
// never freed as a memory block.
TEST(ClipboardFormats, TheClipboardOwnsTheBitmapsItIsGiven)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HBITMAP first = CreateBitmap(4, 3, 1, 32, nullptr);
    HBITMAP second = CreateBitmap(2, 2, 1, 32, nullptr);
    BITMAP info{};
    ASSERT_NE(SetClipboardData(CF_BITMAP, first), nullptr);
    EXPECT_EQ(GetClipboardData(CF_BITMAP), first);
    // GetObjectW returns the number of bytes it filled in for a live bitmap and 0 for a deleted
    // one, which is how the checks below detect deletion.
    ASSERT_EQ(GetObjectW(first, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 4);
    // Setting the same format again replaces the first bitmap, which must be gone while the second
    // lives on.
    SetClipboardData(CF_BITMAP, second);
    EXPECT_EQ(GetObjectW(first, sizeof info, &info), 0);
    EmptyClipboard();
    EXPECT_EQ(GetObjectW(second, sizeof info, &info), 0);
    CloseClipboard();
}

TEST(ClipboardFormats, MalformedFileListsGiveNothing)
{
    // The sizes are what matter: 3 bytes cannot hold the 20-byte header, offset 200 lies outside a
    // 20-byte block, the third list stops in the middle of a two-byte unit, and offset 4 would
    // read header fields as names.
    struct Case {
        std::vector<unsigned char> bytes;
    } cases[] = {
        {{20, 0, 0}},                                                                    // short header
        {{200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},                // offset past the end
        {{20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 'b'}}, // no terminator
        {{4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},             // offset in the header
    };
    for (const Case& c : cases) {
        HGLOBAL block = Text(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(DragQueryFileW(reinterpret_cast<HDROP>(block), 0xFFFFFFFFu, nullptr, 0), 0u);
        wchar_t name[8] = L"x";
        EXPECT_EQ(DragQueryFileW(reinterpret_cast<HDROP>(block), 0, name, 8), 0u);
        // The block was never given to the clipboard, so it is still the test's to free.
        GlobalFree(block);
    }
}

TEST(ClipboardFormats, DroppedFilesReachTheWindowThatAcceptsThem)
{
    hvn::win::RecordingWindow::Options o;
    o.style = WS_POPUP | WS_VISIBLE;
    o.rect = RECT{0, 0, 200, 200};
    hvn::win::RecordingWindow top(o, WM_DROPFILES, WM_DROPFILES);
    o.style = WS_CHILD | WS_VISIBLE;
    o.parent = top.Handle();
    o.rect = RECT{10, 20, 60, 70};
    hvn::win::RecordingWindow child(o, WM_DROPFILES, WM_DROPFILES);
    // Neither window accepts files yet, so the drop is turned down.
    EXPECT_FALSE(hvn::win::DropFiles(child.Handle(), {L"/tmp/x.stl"}, POINT{1, 2}));
    DragAcceptFiles(top.Handle(), TRUE);
    // The child still does not accept, so the drop climbs to its parent. The point moves by the
    // child's position: (1, 2) plus (10, 20) gives (11, 22).
    EXPECT_TRUE(hvn::win::DropFiles(child.Handle(), {L"/tmp/x.stl"}, POINT{1, 2}));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_DROPFILES, WM_DROPFILES, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, top.Handle());
    auto drop = reinterpret_cast<HDROP>(msg.wParam);
    POINT pt{};
    DragQueryPoint(drop, &pt);
    EXPECT_EQ(pt.x, 11); // in the accepting window's client coordinates
    EXPECT_EQ(pt.y, 22);
    wchar_t name[32];
    DragQueryFileW(drop, 0, name, 32);
    EXPECT_STREQ(name, L"/tmp/x.stl");
    // The receiver of the message owns the drop and must release it after the last query.
    DragFinish(drop);
}

} // namespace
