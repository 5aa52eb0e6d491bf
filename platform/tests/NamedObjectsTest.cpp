// Named mutexes and events across processes, the computer and user names, and the
// headless run's input script.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/mfc/AfxSync.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/Errors.h"
#include "platform/win/system/NamedObjects.h"
#include "platform/win/system/SystemNames.h"

namespace {

// Named objects live in the configuration folder: a private one per test.
struct NamedObjects : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(temp.IsValid());
        const char* old = std::getenv("CORVAN_CONFIG_DIR");
        saved = old ? old : "";
        // An unset variable and an empty one both leave `saved` empty; this flag tells them apart
        // when TearDown restores the environment.
        hadOld = old != nullptr;
        ::setenv("CORVAN_CONFIG_DIR", temp.Path().c_str(), 1);
    }
    void TearDown() override
    {
        if (hadOld)
            ::setenv("CORVAN_CONFIG_DIR", saved.c_str(), 1);
        else
            ::unsetenv("CORVAN_CONFIG_DIR");
    }
    // Runs `child` in a forked process that reports through a pipe when it is ready.
    template <class F>
    pid_t Fork(int& readyFd, F child)
    {
        // The child writes to fds[1] and the parent reads from fds[0]. Each closes the end it does
        // not use, so the parent's read ends instead of hanging if the child dies without writing.
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            // The child leaves through _exit straight after this, so it never runs the fixture's
            // teardown or removes the folder it shares with the parent.
            child(fds[1]);
            ::_exit(0);
        }
        ::close(fds[1]);
        // The caller owns the read end and the child: it has to close the one and wait for the
        // other.
        readyFd = fds[0];
        return pid;
    }
    // Members are destroyed after TearDown, so the folder goes only once the environment no longer
    // points to it.
    testsupport::TempFolder temp{"corvan-named-"};
    std::string saved;
    bool hadOld = false;
};

// A steady clock keeps the measured wait independent of changes to the system time.
double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

TEST_F(NamedObjects, ASecondProcessWaitsForTheMutexUntilTheFirstLetsGo)
{
    int ready = -1;
    // The child takes the mutex, reports with one byte, and holds on for another 300 ms.
    const pid_t pid = Fork(ready, [](int fd) {
        hvn::win::NamedMutex mutex(L"Corvan Mutex");
        mutex.Lock(INFINITE);
        const char c = 'x';
        (void)!::write(fd, &c, 1);
        ::usleep(300000);
        mutex.Unlock();
    });
    char c = 0;
    // Blocks until the child holds the mutex; without this the parent might get there first and
    // the Lock(0) below would succeed.
    ASSERT_EQ(::read(ready, &c, 1), 1);
    CMutex mutex(FALSE, L"Corvan Mutex");
    EXPECT_FALSE(mutex.Lock(0));
    const auto start = std::chrono::steady_clock::now();
    {
        CSingleLock lock(&mutex, TRUE);
        EXPECT_TRUE(lock.IsLocked());
        // The child sleeps 300 ms but the clock starts a little after its byte arrives, so half of
        // that is the bound.
        EXPECT_GE(Seconds(start), 0.15);
        // Recursive within the holder.
        EXPECT_TRUE(mutex.Lock(0));
        EXPECT_TRUE(mutex.Unlock());
    }
    // Released by the lock's end: another name is independent, and this one is free.
    EXPECT_TRUE(mutex.Lock(0));
    EXPECT_TRUE(mutex.Unlock());
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(ready);
}

TEST_F(NamedObjects, AManualResetEventIsSeenAcrossProcessesAndOpenedWhenItExists)
{
    // Not signalled at first, manual reset, and created before the fork so that the child finds it
    // existing.
    CEvent event(FALSE, TRUE, L"started:42");
    EXPECT_FALSE(event.AlreadyExisted());
    EXPECT_FALSE(event.Lock(0));
    int ready = -1;
    const pid_t pid = Fork(ready, [](int fd) {
        // The other program opens the same event and signals it.
        hvn::win::NamedEvent other(L"started:42", true, false);
        // An expectation that failed in the child would not reach the parent's test result, so the
        // answer travels through the pipe as a letter.
        const char c = other.AlreadyExisted() ? 'o' : 'n';
        // Setting before writing means the event is already signalled when the parent's read
        // returns.
        other.Set();
        (void)!::write(fd, &c, 1);
    });
    char c = 0;
    ASSERT_EQ(::read(ready, &c, 1), 1);
    EXPECT_EQ(c, 'o');
    EXPECT_TRUE(event.Lock(2000));
    // Manual reset: it stays signalled for every waiter until reset.
    EXPECT_TRUE(event.Lock(0));
    EXPECT_TRUE(event.ResetEvent());
    EXPECT_FALSE(event.Lock(0));
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(ready);
    // The child's handle is closed by now, but `event` still holds the name.
    EXPECT_TRUE(hvn::win::NamedEventExists(L"started:42"));
}

TEST_F(NamedObjects, AnEventIsFreshOnceItsLastHandleCloses)
{
    {
        hvn::win::NamedEvent first(L"fresh", true, true);
        // Opening an existing event ignores the reset mode and initial state passed here: `second`
        // asks for an unsignalled one and still sees the signal of `first`.
        hvn::win::NamedEvent second(L"fresh", false, false);
        EXPECT_TRUE(second.AlreadyExisted());
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
        EXPECT_TRUE(second.IsSignalled());
    }
    // Both handles closed with the block, so the name is gone and the signal does not carry over
    // to the next event.
    EXPECT_FALSE(hvn::win::NamedEventExists(L"fresh"));
    hvn::win::NamedEvent again(L"fresh", false, false);
    EXPECT_FALSE(again.AlreadyExisted());
    EXPECT_FALSE(again.IsSignalled());
    // Auto reset: one wait takes the signal.
    again.Set();
    EXPECT_EQ(again.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(again.Wait(0), WAIT_TIMEOUT);
    // Names never reach another folder, and long ones still make a file name.
    EXPECT_EQ(hvn::win::NamedObjectPath(L"../x/y", ".event").find("/../"), std::string::npos);
    // 400 characters exceed the usual 255-byte limit of a file name, so the name has to be
    // shortened. The two names compared below differ only in their last character, so cutting off
    // the end would make them collide.
    const std::wstring longName(400, L'n');
    hvn::win::NamedEvent longEvent(longName, true, true);
    EXPECT_TRUE(longEvent.IsValid());
    EXPECT_TRUE(longEvent.IsSignalled());
    EXPECT_NE(hvn::win::NamedObjectPath(longName + L"a", ".event"), hvn::win::NamedObjectPath(longName + L"b", ".event"));
}

TEST(SystemNames, ComputerNamesOverFifteenCharactersAreRefused)
{
    struct Case {
        const char* host;
        bool ok;
    };
    // The hosts are 15, 15 at most, and 16 characters long: "build-01" and "fifteen-chars-x" fit a
    // buffer of 16 with the terminator, "sixteen-chars-xy" does not.
    const Case cases[] = {{"build-01", true}, {"fifteen-chars-x", true}, {"sixteen-chars-xy", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        hvn::win::SetHostNameForTesting(c.host);
        // A refused call must leave the buffer as it was, which this text shows.
        wchar_t name[16] = L"KEPT";
        DWORD size = 16;
        EXPECT_EQ(GetComputerNameW(name, &size) != FALSE, c.ok);
        if (c.ok) {
            EXPECT_EQ(std::wstring(name), hvn::win::Utf8ToWide(c.host));
            EXPECT_EQ(size, std::string(c.host).size());
        } else {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_BUFFER_OVERFLOW));
            EXPECT_EQ(std::wstring(name), L"KEPT");
        }
    }
    hvn::win::SetHostNameForTesting(nullptr);
    wchar_t user[257] = {};
    DWORD size = 257;
    EXPECT_TRUE(GetUserNameW(user, &size));
    // Unlike GetComputerNameW above, GetUserNameW counts the terminator in the size it returns.
    EXPECT_EQ(size, std::wstring(user).size() + 1);
    DWORD tiny = 1;
    wchar_t one[1];
    EXPECT_FALSE(GetUserNameW(one, &tiny));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
}

TEST(InputScript, CommandsTakeTheAnswersThatFollowThem)
{
    std::vector<AfxInputStep> steps;
    int bad = 0;
    // The answer before any command goes to a step with command 0; the other two belong to 57665.
    // Comments, blank lines, indentation and a carriage return are accepted, and text after the
    // number keeps its spaces.
    ASSERT_TRUE(hvn::mfc::ParseInputScript(L"# start\nanswer 1\n\ncommand 57665\r\n  answer 6\nanswer 1 C:\\a b.stl\n",
                                           steps, bad));
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].command, 0u);
    ASSERT_EQ(steps[0].answers.size(), 1u);
    EXPECT_EQ(steps[1].command, 57665u);
    ASSERT_EQ(steps[1].answers.size(), 2u);
    EXPECT_EQ(steps[1].answers[0].answer, 6);
    EXPECT_EQ(steps[1].answers[1].text, L"C:\\a b.stl");
    // In turn: no number, a number beyond 16 bits, trailing text, an unknown word, a negative
    // answer, and a number too large for 32 bits. Each fault is on the first line, hence the 1 in
    // `bad`.
    const wchar_t* wrong[] = {L"command\n", L"command 70000\n", L"command 12 x\n", L"press 3\n", L"answer -1\n",
                              L"command 99999999999999\n"};
    for (const wchar_t* text : wrong) {
        EXPECT_FALSE(hvn::mfc::ParseInputScript(text, steps, bad));
        EXPECT_EQ(bad, 1);
    }
}

} // namespace
