/*
 * Checks the temp files behind the slice caches: their names and permissions, the limit on open
 * streams, the roll-over of the shared file, the removal of leftovers, and buffered reading and
 * writing. A file object is created first and gets its file on disk with the first access; access
 * goes on under the registry lock in most tests, and dropping the last pointer deletes the file.
 * Instance numbers are claimed per process, so the tests run inside InChild and use Instance to
 * occupy further numbers.
 */
#include "slicing/layers/M2DSliceTempFile.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SliceFixtures.h"
#include "platform/win/CodePage.h"

using slicefixtures::ChildTest;

namespace {

// A process that holds its slice-stack slot until it is let go.
class Instance {
public:
    // Forks a child that claims an instance number, sends it back through one pipe and then waits
    // on the other. The constructor returns after the number has arrived, so instances made one
    // after another get their numbers in that order. If a pipe or the fork fails, number stays 0
    // and End has nothing to do.
    explicit Instance(const std::string& tmp)
    {
        int report[2], go[2];
        if (::pipe(report) != 0 || ::pipe(go) != 0)
            return;
        // Empties the stdio buffers so that the child does not start with a copy of pending
        // output.
        std::fflush(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::setenv("TMP", tmp.c_str(), 1);
            // TMP is set first, so the number is claimed in the folder of the test.
            const uint32_t n = M2DSliceTempFile::GetInstanceNumber();
            (void)!::write(report[1], &n, sizeof n);
            // The child blocks on this read and holds its number until End sends a byte.
            char c;
            (void)!::read(go[0], &c, 1);
            ::_exit(0);
        }
        ::close(report[1]);
        ::close(go[0]);
        m_go = go[1];
        (void)!::read(report[0], &number, sizeof number);
        ::close(report[0]);
    }
    ~Instance() { End(); }
    // Lets the child go and waits until it has exited, so its number is free when this returns. It
    // may be called early; the destructor then finds no process and does nothing.
    void End()
    {
        if (m_pid <= 0)
            return;
        (void)!::write(m_go, "x", 1);
        ::close(m_go);
        int status;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
    uint32_t number = 0;

private:
    pid_t m_pid = -1;
    int m_go = -1;
};

// Lists the entries that start with '~', sorted because readdir promises no order. A missing
// folder gives an empty list.
std::vector<std::string> Files(const std::string& folder)
{
    std::vector<std::string> out;
    DIR* d = ::opendir(folder.c_str());
    while (dirent* e = d ? ::readdir(d) : nullptr)
        if (e->d_name[0] == '~')
            out.push_back(e->d_name);
    if (d)
        ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

using M2DSliceTempFileTest = ChildTest;

TEST_F(M2DSliceTempFileTest, NamesCarryInstanceStrategyAndIndexInThePrivateFolder)
{
    InChild([this] {
        // Two running instances take 1 and 2, which leaves 3 for this process and shows in its
        // names: two digits of instance, five of strategy, four of index. Create(12, 345) gives
        // 03_00012_0345.
        Instance one(m_dir), two(m_dir);
        ASSERT_EQ(one.number, 1u);
        ASSERT_EQ(two.number, 2u);
        EXPECT_EQ(M2DSliceTempFile::GetInstanceNumber(), 3u);
        const M2DSliceTempFile::Ptr shared = M2DSliceTempFile::GetCurrentSharedFile();
        EXPECT_EQ(shared->GetName(), L"~SliceFile_03_09999_0000");
        EXPECT_EQ(hvn::win::WideToUtf8(shared->GetPath()), Folder() + "~SliceFile_03_09999_0000.tmp");
        EXPECT_EQ(M2DSliceTempFile::GetCurrentSharedFile(), shared);
        // The folder is the user's alone; files exist from their first access to their end.
        struct stat st;
        ASSERT_EQ(::lstat(Folder().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        M2DSliceTempFile::Ptr file = M2DSliceTempFile::Create(12, 345);
        EXPECT_EQ(file->GetName(), L"~SliceFile_03_00012_0345");
        EXPECT_EQ(::access((Folder() + "~SliceFile_03_00012_0345.tmp").c_str(), F_OK), -1);
        {
            // Access is made under the registry lock, and the braces release it before the file is
            // dropped.
            M2DSliceTempFile::Lock lock = M2DSliceTempFile::LockRegistry();
            ASSERT_TRUE(file->Access());
        }
        ASSERT_EQ(::lstat((Folder() + "~SliceFile_03_00012_0345.tmp").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        file.reset();
        EXPECT_EQ(::access((Folder() + "~SliceFile_03_00012_0345.tmp").c_str(), F_OK), -1);
    });
}

TEST_F(M2DSliceTempFileTest, TwentyStreamsStayOpen)
{
    InChild([] {
        M2DSliceTempFile::Lock lock = M2DSliceTempFile::LockRegistry();
        std::vector<M2DSliceTempFile::Ptr> files;
        // One file more than may be open: the 21st access closes the stream of the least recently
        // used, files[0], whose access number goes back to 0.
        for (uint32_t i = 0; i < 21; ++i) {
            files.push_back(M2DSliceTempFile::Create(1, i));
            ASSERT_TRUE(files.back()->Access());
            const int32_t v = int32_t(i);
            ASSERT_EQ(files.back()->Append(&v, 4), 0);
        }
        EXPECT_EQ(M2DSliceTempFile::GetOpenFileCount(), 20u);
        EXPECT_FALSE(files[0]->HasStream());
        EXPECT_EQ(files[0]->GetAccessNumber(), 0u);
        EXPECT_TRUE(files[1]->HasStream());
        // Reopened with what was written before its stream closed; the next oldest goes.
        int32_t v = -1;
        // v starts as -1, so the 0 must have come from the file. Reopening files[0] needs a place
        // again, and files[1] is now the oldest.
        ASSERT_TRUE(files[0]->ReadAt(0, &v, 4));
        EXPECT_EQ(v, 0);
        EXPECT_FALSE(files[1]->HasStream());
        EXPECT_GT(files[0]->GetAccessNumber(), files[20]->GetAccessNumber());
        files.clear();
        EXPECT_EQ(M2DSliceTempFile::GetOpenFileCount(), 0u);
    });
}

TEST_F(M2DSliceTempFileTest, SharedFileRollsOverAboveTheLimit)
{
    InChild([] {
        const M2DSliceTempFile::Ptr first = M2DSliceTempFile::GetCurrentSharedFile();
        ASSERT_EQ(first->GetSize(), 0);
        // Sparse files stand in for full ones: one byte written far out.
        const char byte = 1;
        // Size is the offset plus the byte written, exactly 200000000. That is still within the
        // limit, and the same file is handed out.
        ASSERT_TRUE(first->WriteDirect(200000000 - 1, &byte, 1));
        EXPECT_EQ(first->GetSize(), 200000000);
        EXPECT_EQ(M2DSliceTempFile::GetCurrentSharedFile(), first);
        // One byte more, and the next request gets a new file with index 0001. The first stays
        // usable through the pointer held here.
        ASSERT_TRUE(first->WriteDirect(200000000, &byte, 1));
        const M2DSliceTempFile::Ptr second = M2DSliceTempFile::GetCurrentSharedFile();
        ASSERT_NE(second, first);
        EXPECT_EQ(second->GetName(), L"~SliceFile_01_09999_0001");
        EXPECT_EQ(M2DSliceTempFile::GetCurrentSharedFile(), second);
    });
}

TEST_F(M2DSliceTempFileTest, CleanUpDeletesOnlyFilesOfEndedInstancesAndOwnLeftovers)
{
    // Planted outside the child alone, since planting again would bring back files whose removal
    // is checked below. The first three names are well formed; the others have a bad number, a
    // missing part or another extension, and a directory and a link carry matching names. Those
    // must all survive.
    if (!IsChild()) {
        ::mkdir(Folder().c_str(), 0700);
        for (const char* name : {"~SliceFile_01_00001_0000.tmp", "~SliceFile_02_00004_0001.tmp",
                             "~SliceFile_03_09999_0000.tmp", "~SliceFile_x_1_2.tmp", "~SliceFile_02_7.tmp",
                             "~SliceFile_04_00001_0000.txt"})
            std::ofstream(Folder() + name) << "old";
        ::mkdir((Folder() + "~SliceFile_05_00001_0000.tmp").c_str(), 0700);
        (void)!::symlink("/nonexistent", (Folder() + "~SliceFile_06_00001_0000.tmp").c_str());
    }
    InChild([this] {
        Instance one(m_dir), two(m_dir); // 1 and 2 run
        ASSERT_EQ(two.number, 2u);
        // Frees number 1 before this process asks for one, so it takes over the number of an ended
        // instance.
        one.End(); // 1 has ended
        EXPECT_EQ(M2DSliceTempFile::GetInstanceNumber(), 1u);
        // The first file made runs the clean-up: instance 1 is this process now, so its old
        // file goes; 2 still runs; 3 is no one's.
        const M2DSliceTempFile::Ptr file = M2DSliceTempFile::Create(1, 0);
        // The new file has the same name as the old one of instance 1. The name is missing here
        // because the leftover was deleted and the new file has not been accessed yet.
        EXPECT_EQ(Files(Folder()),
                  (std::vector<std::string>{"~SliceFile_02_00004_0001.tmp", "~SliceFile_02_7.tmp",
                                            "~SliceFile_04_00001_0000.txt", "~SliceFile_05_00001_0000.tmp",
                                            "~SliceFile_06_00001_0000.tmp", "~SliceFile_x_1_2.tmp"}));
        // Once per process only.
        two.End();
        // Instance 2 has ended and its file could go now, but the clean-up has already run in this
        // process, so all six entries stay.
        M2DSliceTempFile::RemoveStaleSliceFiles();
        EXPECT_EQ(Files(Folder()).size(), 6u);
    });
    // The next process does the rest.
    InChild([this] {
        M2DSliceTempFile::RemoveStaleSliceFiles();
        EXPECT_EQ(Files(Folder()),
                  (std::vector<std::string>{"~SliceFile_02_7.tmp", "~SliceFile_04_00001_0000.txt",
                                            "~SliceFile_05_00001_0000.tmp", "~SliceFile_06_00001_0000.tmp",
                                            "~SliceFile_x_1_2.tmp"}));
    });
}

TEST_F(M2DSliceTempFileTest, GatheredAndWindowedBytesMatchAPlainCopy)
{
    // Appends small and large, overwrites behind the end, reads anywhere, flushes and
    // stream closes (other files crowding it out), all checked against a byte copy and in
    // the end against the file on disk.
    InChild([] {
        // Held for the whole run, as the reads, writes and closes below work on the streams shared
        // through the registry.
        M2DSliceTempFile::Lock lock = M2DSliceTempFile::LockRegistry();
        const M2DSliceTempFile::Ptr file = M2DSliceTempFile::Create(3, 0);
        std::vector<M2DSliceTempFile::Ptr> crowd;
        for (uint32_t i = 0; i < M2DSliceTempFile::MAX_OPEN_FILES; ++i)
            crowd.push_back(M2DSliceTempFile::Create(4, i));
        std::string model;
        // A fixed seed repeats the same steps in each run, so the step number printed by a failure
        // can be reached again.
        std::mt19937 rng{11};
        const auto bytes = [&](size_t n) {
            std::string s(n, '\0');
            for (char& c : s)
                c = char(rng());
            return s;
        };
        for (int step = 0; step < 3000; ++step) {
            // Of 100 values, 45 append, 10 overwrite, 35 read, 5 flush and 5 crowd the file out.
            // While the model is empty, overwrites and reads fall through to the flush.
            const uint32_t op = rng() % 100;
            if (op < 45) {
                const std::string s = bytes(op < 2 ? 300000 : 1 + rng() % 5000);
                // Append returns the offset at which the bytes begin, which is the old end of the
                // file.
                ASSERT_EQ(file->Append(s.data(), s.size()), int64_t(model.size()));
                model += s;
            } else if (op < 55 && !model.empty()) {
                const size_t at = rng() % model.size();
                const std::string s = bytes(1 + rng() % 3000);
                ASSERT_TRUE(file->WriteAt(int64_t(at), s.data(), s.size()));
                // An overwrite starts inside the file but may run past its end: 30 bytes at 90 in
                // a file of 100 make it 120 long. The model has to grow before the bytes are
                // replaced.
                model.resize(std::max(model.size(), at + s.size()));
                model.replace(at, s.size(), s);
            } else if (op < 90 && !model.empty()) {
                const size_t at = rng() % model.size();
                const size_t n = 1 + rng() % std::min<size_t>(model.size() - at, op < 88 ? 4000 : 400000);
                std::string got(n, '\0');
                ASSERT_TRUE(file->ReadAt(int64_t(at), got.data(), n)) << step;
                ASSERT_EQ(got, model.substr(at, n)) << step;
                // In place as well, up to a buffer's worth.
                const unsigned char* view = file->View(int64_t(at), n);
                // A view points into the buffer, so a longer range cannot be shown in one piece
                // and gives null, while ReadAt still delivers it.
                if (n <= M2DSliceTempFile::BUFFER_SIZE)
                    ASSERT_TRUE(view && std::memcmp(view, model.data() + at, n) == 0) << step;
                else
                    ASSERT_EQ(view, nullptr) << step;
                // Never past what was written.
                EXPECT_FALSE(file->ReadAt(int64_t(model.size() - 1), got.data(), 2));
                EXPECT_EQ(file->View(int64_t(model.size() - 1), 2), nullptr);
            } else if (op < 95) {
                ASSERT_TRUE(file->Flush());
            } else {
                // As many other files as may be open are accessed in turn, which leaves no stream
                // for this one. The next step on it has to reopen it.
                for (const auto& other : crowd)
                    ASSERT_TRUE(other->Access());
                ASSERT_FALSE(file->HasStream());
            }
            // Both sizes include gathered bytes that have not been written yet, so they match the
            // model after each step and not just after a flush.
            ASSERT_EQ(file->GetEnd(), int64_t(model.size()));
            ASSERT_EQ(file->GetSize(), int64_t(model.size()));
        }
        // Without this flush the plain stream below would miss the bytes still held in memory.
        ASSERT_TRUE(file->Flush());
        std::ifstream in(hvn::win::WideToUtf8(file->GetPath()), std::ios::binary);
        const std::string disk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(disk == model);

        // A file cut short under us: what is left is still seen, nothing beyond it.
        const M2DSliceTempFile::Ptr cut = M2DSliceTempFile::Create(5, 0);
        const std::string s = bytes(1000);
        ASSERT_EQ(cut->Append(s.data(), s.size()), 0);
        ASSERT_TRUE(cut->Flush());
        // 600 of 1000 bytes are left. The view from 100 to 500 lies within them, the one from 500
        // to 700 does not, and a negative offset is refused.
        ASSERT_EQ(::truncate(hvn::win::WideToUtf8(cut->GetPath()).c_str(), 600), 0);
        const unsigned char* left = cut->View(100, 400);
        EXPECT_TRUE(left && std::memcmp(left, s.data() + 100, 400) == 0);
        EXPECT_EQ(cut->View(500, 200), nullptr);
        EXPECT_EQ(cut->View(-1, 2), nullptr);
    });
}

TEST_F(M2DSliceTempFileTest, AFailedGatheredWriteFailsEveryLaterAccess)
{
    InChild([] {
        // Files of this process may not grow past 4096 bytes.
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        M2DSliceTempFile::Lock lock = M2DSliceTempFile::LockRegistry();
        const M2DSliceTempFile::Ptr file = M2DSliceTempFile::Create(3, 0);
        const std::string head(3000, 'a'), tail(3000, 'b');
        ASSERT_EQ(file->Append(head.data(), head.size()), 0);
        // The first 3000 bytes fit below the limit and are on disk, so the later failure comes
        // from the second append alone, which would end at 6000.
        ASSERT_TRUE(file->Flush());
        // Gathered: the write answers before the file refuses the bytes.
        EXPECT_EQ(file->Append(tail.data(), tail.size()), 3000);
        EXPECT_FALSE(file->Flush());
        // The bytes that did reach the file are not handed out either: the file is broken.
        std::string got(100, '\0');
        // Offset 0 was written and flushed without error, yet it is refused as well: after a
        // failed flush, reads and writes return false and Append returns -1.
        EXPECT_FALSE(file->ReadAt(0, got.data(), got.size()));
        EXPECT_FALSE(file->ReadAt(5000, got.data(), got.size()));
        EXPECT_FALSE(file->WriteAt(0, got.data(), got.size()));
        EXPECT_EQ(file->Append(got.data(), got.size()), -1);
    });
}
