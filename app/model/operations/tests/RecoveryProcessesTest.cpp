// Instance numbers and recovery files across real processes: a running instance keeps its
// number, a killed one leaves its files, and the next instance offers them.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "model/operations/undo/UndoRecoveryManager.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/files/Paths.h"

using namespace CorvanCore;

namespace {

// Tests by opening for reading, so a file that is there but cannot be read counts as missing.
bool Exists(const std::string& path)
{
    return std::ifstream(path).good();
}

// Plays the application towards the recovery manager: it gives a fixed answer and notes what it
// was asked to restore or report. The answer is open to change because the constructor offers just
// Recover and Discard, while one test needs Later.
class Client : public IRecoveryClient {
public:
    Client(bool accept, bool restoreOk)
        : answer(accept ? RecoveryAnswer::Recover : RecoveryAnswer::Discard), m_restoreOk(restoreOk)
    {
    }
    bool SaveRecoveryFile(const std::wstring& path) override
    {
        // The word written here is looked for again in the damaged file that is set aside.
        std::ofstream(hvn::win::ToFsPath(std::wstring_view(path))) << "project";
        return true;
    }
    RecoveryAnswer AskToRecover() override
    {
        ++asked;
        return answer;
    }
    bool RestoreRecoveryFile(const std::wstring& path) override
    {
        restored = hvn::win::ToFsPath(std::wstring_view(path));
        // False plays a recovery file that cannot be read.
        return m_restoreOk;
    }
    void ReportUnreadableRecoveryFile(const std::wstring& keptAs) override
    {
        reported = hvn::win::ToFsPath(std::wstring_view(keptAs));
    }
    RecoveryAnswer answer;
    std::string restored, reported;
    int asked = 0;

private:
    bool m_restoreOk;
};

// Runs the body in a child process; its exit code (0 for success, else the failed check).
int InChild(const std::function<int()>& body)
{
    // The body returns before _exit is called, so its locals are destroyed and a manager in it
    // ends normally. _exit then skips the exit handlers and buffers inherited from the test
    // process. Failed expectations in the child would not reach the parent, so the bodies report
    // by return code.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code; 100 keeps it apart from the small numbers of the
    // failed checks.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

struct Processes : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.IsValid());
        temp = m_temp.Path();
        // Set before any fork, so the children inherit it and share one recovery folder. The
        // member is declared after the folder and is therefore destroyed before it.
        m_tmp = std::make_unique<testsupport::ScopedEnvironment>("CORVAN_CONFIG_DIR", temp);
        folder = temp + "/recovery/";
    }

    // Instance 1 writes two undo files and its recovery file, a second instance meanwhile
    // gets 2, then instance 1 is killed.
    void CrashFirstInstance()
    {
        int ready[2];
        // The pipe tells the parent when instance 1 has written its files; without it the checks
        // below would race with the child.
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t first = ::fork();
        if (first == 0) {
            ::close(ready[0]);
            // This manager is never destroyed: the child waits in the endless loop until it is
            // killed, so no orderly clean-up can remove its files.
            UndoRecoveryManagerFile manager(std::make_unique<Client>(true, true));
            char ok = manager.GetInstanceNumber() == 1 ? '1' : 'x';
            for (int i = 0; i < 2; ++i) {
                MFileName name;
                manager.GetNextUndoFileName(name);
                // The manager hands out a name only; the file has to be created by whoever asked
                // for it.
                std::ofstream(hvn::win::ToFsPath(std::wstring_view(name.GET()))) << "undo";
            }
            manager.SaveRecoveryPoint();
            (void)!::write(ready[1], &ok, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char ok = 0;
        // Blocks until the byte arrives. The parent has closed its own writing end, so if the
        // child dies early the read returns 0 and the test fails instead of hanging.
        ASSERT_EQ(::read(ready[0], &ok, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(ok, '1');
        // Instance 1 is still running, so number 1 is taken. The second instance then ends
        // normally, and the checks after it show that this leaves the files of the first alone.
        EXPECT_EQ(InChild([] {
                      UndoRecoveryManagerFile second(std::make_unique<Client>(false, false));
                      return second.GetInstanceNumber() == 2 ? 0 : 1;
                  }),
                  0);
        for (const char* name : {"rps_1_0.tmp", "rps_1_1.tmp", "CorvanRecoveryFile_1.tmp"})
            EXPECT_TRUE(Exists(folder + name)) << name;
        struct stat st {};
        ASSERT_EQ(::stat((folder + "CorvanRecoveryFile_1.tmp").c_str(), &st), 0);
        // A recovery file holds the user's project, so just its owner may read or write it.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ::kill(first, SIGKILL);
        ::waitpid(first, nullptr, 0);
    }

    testsupport::TempFolder m_temp{"corvan-rp-"};
    std::unique_ptr<testsupport::ScopedEnvironment> m_tmp;
    std::string temp, folder;
};

TEST_F(Processes, AcceptedRecoveryTakesOverTheCrashedNumber)
{
    CrashFirstInstance();
    const std::string f = folder;
    EXPECT_EQ(InChild([f] {
                  auto client = std::make_unique<Client>(true, true);
                  // The manager owns the client; the raw pointer is good as long as the manager
                  // lives.
                  Client* raw = client.get();
                  UndoRecoveryManagerFile next(std::move(client));
                  // Instance 1 is dead, but its number is not given out again while its files wait
                  // for an answer.
                  if (next.GetInstanceNumber() != 2)
                      return 1;
                  MFileName own;
                  next.GetNextUndoFileName(own);
                  // Created by hand, so that there is a file under number 2 which the takeover has
                  // to remove.
                  std::ofstream(f + "rps_2_0.tmp") << "own";
                  if (!next.CheckForRecovery())
                      return 2;
                  if (next.GetInstanceNumber() != 1 || raw->restored != f + "CorvanRecoveryFile_1.tmp")
                      return 3;
                  // Its own files went; it continues counting as instance 1.
                  if (Exists(f + "rps_2_0.tmp"))
                      return 4;
                  MFileName after;
                  next.GetNextUndoFileName(after);
                  // One name was asked for as number 2, and the next one is rps_1_1.tmp: the
                  // number changes to 1 and the count does not start over at 0.
                  if (std::wstring(after.GET()).find(L"rps_1_1.tmp") == std::wstring::npos)
                      return 5;
                  return 0;
              }),
              0);
    // Instance 1 ended normally this time: nothing of it is left.
    EXPECT_FALSE(Exists(folder + "CorvanRecoveryFile_1.tmp"));
    // The child's manager was destroyed when its body returned, and that removed the files it had
    // taken over.
    EXPECT_FALSE(Exists(folder + "rps_1_0.tmp"));
}

TEST_F(Processes, DeclinedRecoveryDeletesTheCrashedFiles)
{
    CrashFirstInstance();
    const std::string f = folder;
    EXPECT_EQ(InChild([f] {
                  UndoRecoveryManagerFile next(std::make_unique<Client>(false, true));
                  // A declined recovery makes the check return false, just like having nothing to
                  // recover.
                  if (next.GetInstanceNumber() != 2 || next.CheckForRecovery())
                      return 1;
                  // The manager is still alive here, so the files were deleted by the refusal and
                  // not by its normal end.
                  for (const char* name : {"rps_1_0.tmp", "rps_1_1.tmp", "CorvanRecoveryFile_1.tmp"})
                      if (Exists(f + name))
                          return 2;
                  // Number 1 is taken over with a recovery only; after a refusal the instance
                  // stays number 2.
                  return next.GetInstanceNumber() == 2 ? 0 : 3;
              }),
              0);
}

TEST_F(Processes, AnUnreadablePointIsSetAsideAndReported)
{
    CrashFirstInstance();
    const std::string f = folder;
    EXPECT_EQ(InChild([f] {
                  // The user accepts, but restoring fails, which is the one combination that leads
                  // to a report.
                  auto client = std::make_unique<Client>(true, false);
                  Client* raw = client.get();
                  UndoRecoveryManagerFile next(std::move(client));
                  if (next.CheckForRecovery())
                      return 1;
                  // The file is renamed before it is reported, so the path given to the user is
                  // the one where it can be found.
                  if (raw->reported != f + "DamagedRecoveryFile_1_1.corvan")
                      return 2;
                  return 0;
              }),
              0);
    EXPECT_FALSE(Exists(folder + "CorvanRecoveryFile_1.tmp"));
    // The content must survive the renaming, as it may be the last copy of the user's work.
    std::ifstream kept(folder + "DamagedRecoveryFile_1_1.corvan");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "project");
    // Kept, but never offered again.
    EXPECT_EQ(InChild([] {
                  auto client = std::make_unique<Client>(true, true);
                  Client* raw = client.get();
                  UndoRecoveryManagerFile next(std::move(client));
                  // Looks at the question count as well: a user who was asked and got nothing back
                  // would also give false.
                  return next.CheckForRecovery() || raw->asked ? 1 : 0;
              }),
              0);
    EXPECT_TRUE(Exists(folder + "DamagedRecoveryFile_1_1.corvan"));
}

TEST_F(Processes, UnansweredOrSwitchedOffTheFilesStay)
{
    CrashFirstInstance();
    // Both passes use the files of the same crash, so the second one works only if the first has
    // left them in place.
    for (bool switchedOff : {false, true}) {
        SCOPED_TRACE(switchedOff);
        EXPECT_EQ(InChild([switchedOff] {
                      auto client = std::make_unique<Client>(true, true);
                      client->answer = RecoveryAnswer::Later;
                      UndoRecoveryManagerFile next(std::move(client));
                      // Switched off before the check, so that the crashed files are neither
                      // restored nor deleted.
                      if (switchedOff)
                          next.SetEnabled(false);
                      return next.CheckForRecovery() ? 1 : 0;
                  }),
                  0);
        // The child has ended normally by now, so this also shows that an instance's end does not
        // clear away files still waiting under another number.
        for (const char* name : {"rps_1_0.tmp", "CorvanRecoveryFile_1.tmp"})
            EXPECT_TRUE(Exists(folder + name)) << name;
    }
}

} // namespace
