// Slots, serials and the stale-file clean-up of the on-disk store are process-wide, once
// per process: every case runs in forked children with their own process state, over a
// private temporary folder of this test program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlOnDiskStore.h"
#include "platform/tests/TempFolder.h"
#include "MeshFixtures.h"

namespace {

std::string g_tmp;

class PrivateTemp : public ::testing::Environment {
public:
    void SetUp() override
    {
        // A death test's child runs the environment too but leaves through exit(), past the
        // tear-down: it makes no folder it could not remove.
        if (!GTEST_FLAG_GET(internal_run_death_test).empty())
            return;
        m_folder = std::make_unique<testsupport::TempFolder>("stlslots");
        ASSERT_TRUE(m_folder->IsValid());
        g_tmp = m_folder->Path();
        setenv("TMP", g_tmp.c_str(), 1);
        mkdir((g_tmp + "/~StlOnDisk~").c_str(), 0700);
    }
    void TearDown() override { m_folder.reset(); }

private:
    std::unique_ptr<testsupport::TempFolder> m_folder;
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new PrivateTemp);

// A child process: runs `body`, whose result is the exit status.
class Child {
public:
    explicit Child(const std::function<int(int readFd, int writeFd)>& body)
    {
        int toChild[2], toParent[2];
        if (pipe(toChild) != 0 || pipe(toParent) != 0)
            std::abort();
        m_pid = fork();
        if (m_pid == 0) {
            close(toChild[1]);
            close(toParent[0]);
            int status = 99;
            try {
                status = body(toChild[0], toParent[1]);
            } catch (...) {
                status = 98;
            }
            _exit(status);
        }
        close(toChild[0]);
        close(toParent[1]);
        m_write = toChild[1];
        m_read = toParent[0];
    }
    ~Child()
    {
        // A child still waiting for its release (a failed assertion returned early) would
        // block the test forever.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            Wait();
        }
        close(m_write);
        close(m_read);
    }
    // What the child reports through its pipe (one int).
    int Receive()
    {
        int v = -1;
        return read(m_read, &v, sizeof v) == sizeof v ? v : -1;
    }
    void Release()
    {
        const int go = 1;
        if (write(m_write, &go, sizeof go) != sizeof go)
            std::abort();
    }
    int Wait()
    {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_write = -1, m_read = -1;
};

void Send(int fd, int v)
{
    if (write(fd, &v, sizeof v) != sizeof v)
        std::abort();
}
void AwaitRelease(int fd)
{
    int v;
    if (read(fd, &v, sizeof v) != sizeof v)
        _exit(97);
}

// Holds a slot until released, reporting it first.
Child SlotHolder()
{
    return Child([](int in, int out) {
        Send(out, int(AcquireStlOnDiskSlot()));
        AwaitRelease(in);
        return 0;
    });
}

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

void Touch(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fclose(f);
}

std::string Folder()
{
    return g_tmp + "/~StlOnDisk~/";
}

// Children inherit the process's slot: once an earlier case of this program has used the
// on-disk store, slot numbers can no longer be checked (each case runs alone under ctest).
bool ProcessHoldsASlot()
{
    return IsStlOnDiskSlotAlive(1);
}

} // namespace

TEST(MStlOnDiskSlots, ProcessesTakeTheLowestFreeSlot)
{
    if (ProcessHoldsASlot())
        GTEST_SKIP() << "this process already holds an on-disk slot; run the case alone";
    Child first = SlotHolder();
    EXPECT_EQ(first.Receive(), 1);
    Child second = SlotHolder();
    EXPECT_EQ(second.Receive(), 2);
    first.Release();
    EXPECT_EQ(first.Wait(), 0);
    Child third = SlotHolder();
    EXPECT_EQ(third.Receive(), 1);
    third.Release();
    second.Release();
}

TEST(MStlOnDiskSlots, StoresTakeConsecutiveSerialsAndDeleteOnlyTheirFiles)
{
    if (ProcessHoldsASlot())
        GTEST_SKIP() << "this process already holds an on-disk slot; run the case alone";
    Child c([](int, int out) {
        MStlBase m;
        fixtures::AddCube(m, 1000);
        MStlOnDiskStore a(&m), b(&m);
        a.OpenForWriting(true);
        b.OpenForWriting(true);
        a.CloseFiles();
        b.CloseFiles();
        const std::string folder = GetStlOnDiskFolder();
        const std::string expected[6] = {"~StlOnDisk_1_1.tmp", "~StlOnDisk_1_2.tmp", "~StlOnDisk_1_3.tmp",
                                         "~StlOnDisk_1_4.tmp", "~StlOnDisk_1_5.tmp", "~StlOnDisk_1_6.tmp"};
        for (int k = 0; k < 3; ++k) {
            if (a.GetFileName(k) != folder + expected[k] || b.GetFileName(k) != folder + expected[k + 3])
                return 1;
        }
        struct stat st;
        if (lstat(folder.c_str(), &st) != 0 || (st.st_mode & 0777) != 0700)
            return 2;
        b.Clear();
        for (int k = 0; k < 3; ++k)
            if (Exists(b.GetFileName(k)) || !Exists(a.GetFileName(k)))
                return 3;
        Send(out, 0);
        // Ends as a crash would, leaving its files.
        _exit(0);
    });
    EXPECT_EQ(c.Receive(), 0);
    EXPECT_EQ(c.Wait(), 0);
    EXPECT_TRUE(Exists(Folder() + "~StlOnDisk_1_1.tmp"));
    // The process has ended: the next clean-up removes what it left.
    Child d([](int, int) {
        CleanupStaleStlOnDiskFiles();
        return Exists(Folder() + "~StlOnDisk_1_1.tmp") ? 1 : 0;
    });
    EXPECT_EQ(d.Wait(), 0);
}

TEST(MStlOnDiskSlots, CleanUpRemovesFilesOfSlotsNobodyHolds)
{
    if (ProcessHoldsASlot())
        GTEST_SKIP() << "this process already holds an on-disk slot; run the case alone";
    // Slot 1 by a holder, slots 2 and 3 by fillers: the fourth holder's files are "slot 3".
    Child one = SlotHolder();
    ASSERT_EQ(one.Receive(), 1);
    Child two = SlotHolder();
    ASSERT_EQ(two.Receive(), 2);
    Child three = SlotHolder();
    ASSERT_EQ(three.Receive(), 3);
    Touch(Folder() + "~StlOnDisk_3_7.tmp");
    Touch(Folder() + "~StlOnDisk_3_8.tmp");
    // Slot 3 is held: a clean-up keeps both.
    Child keep([](int, int) {
        CleanupStaleStlOnDiskFiles();
        return 0;
    });
    EXPECT_EQ(keep.Wait(), 0);
    EXPECT_TRUE(Exists(Folder() + "~StlOnDisk_3_7.tmp"));
    EXPECT_TRUE(Exists(Folder() + "~StlOnDisk_3_8.tmp"));
    three.Release();
    EXPECT_EQ(three.Wait(), 0);
    // Not held any more: deleted, as long as they are our plain files of the exact pattern.
    mkdir((Folder() + "~StlOnDisk_3_9.tmp").c_str(), 0700);
    symlink("/nonexistent", (Folder() + "~StlOnDisk_3_10.tmp").c_str());
    Touch(Folder() + "~StlOnDisk_3_x.tmp");
    Touch(Folder() + "~StlOnDisk_3_11.tmp.keep");
    Child clean([](int, int) {
        CleanupStaleStlOnDiskFiles();
        return 0;
    });
    EXPECT_EQ(clean.Wait(), 0);
    EXPECT_FALSE(Exists(Folder() + "~StlOnDisk_3_7.tmp"));
    EXPECT_FALSE(Exists(Folder() + "~StlOnDisk_3_8.tmp"));
    EXPECT_TRUE(Exists(Folder() + "~StlOnDisk_3_9.tmp"));
    EXPECT_TRUE(Exists(Folder() + "~StlOnDisk_3_10.tmp"));
    EXPECT_TRUE(Exists(Folder() + "~StlOnDisk_3_x.tmp"));
    EXPECT_TRUE(Exists(Folder() + "~StlOnDisk_3_11.tmp.keep"));
    one.Release();
    two.Release();
}

TEST(MStlOnDiskSlots, OwnSlotKeepsServedSerialsAndDropsLaterOnes)
{
    if (ProcessHoldsASlot())
        GTEST_SKIP() << "this process already holds an on-disk slot; run the case alone";
    Touch(Folder() + "~StlOnDisk_1_5.tmp");
    Touch(Folder() + "~StlOnDisk_1_9.tmp");
    Child c([](int, int) {
        if (AcquireStlOnDiskSlot() != 1)
            return 1;
        for (int i = 0; i < 6; ++i)
            NextStlOnDiskFileName();
        CleanupStaleStlOnDiskFiles();
        if (!Exists(Folder() + "~StlOnDisk_1_5.tmp") || Exists(Folder() + "~StlOnDisk_1_9.tmp"))
            return 2;
        // Only the first clean-up of a process does anything.
        Touch(Folder() + "~StlOnDisk_1_9.tmp");
        CleanupStaleStlOnDiskFiles();
        return Exists(Folder() + "~StlOnDisk_1_9.tmp") ? 0 : 3;
    });
    EXPECT_EQ(c.Wait(), 0);
    unlink((Folder() + "~StlOnDisk_1_5.tmp").c_str());
    unlink((Folder() + "~StlOnDisk_1_9.tmp").c_str());
}
