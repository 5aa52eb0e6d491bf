/*
 * Tests mesh snapshots kept in temporary files: claiming process slots, cleaning up stale files,
 * storing and restoring meshes, and starting a new file at a size limit. A test body runs in a
 * forked child whose TMP variable points to the test's folder, so slots and registered snapshots
 * start afresh. Further children, held by SlotHolder, play the part of other running programs.
 * WriteSnapshotReference stores the mesh when needed and appends a short record to a stream;
 * ReadSnapshotReference follows such a record back and restores the mesh if it has changed.
 */
#include "model/exchange/MSnapshotSystem.h"
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "kernel/mesh/tests/MeshFixtures.h"
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/formats/MStlFileIO.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"

using namespace MSnapshotSystem;

namespace {

// Each case runs in a child process of its own with a temporary folder of its own: the
// snapshot state and the slot locks are process-wide, as they are in the program.
class SnapshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.IsValid());
        m_dir = m_temp.Path();
    }

    void InChild(const std::function<void()>& body)
    {
        // Without this flush the child would inherit buffered output and print it a second time.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::setenv("TMP", m_dir.c_str(), 1);
            // A failed ASSERT inside the body returns only from the body. The child then turns its
            // recorded failures into an exit code, and _exit skips the destructors, so the child
            // doesn't delete the folder that the parent still owns.
            body();
            std::fflush(nullptr);
            ::_exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // WIFEXITED is tested as well, so that a child ended by a signal also counts as a failure.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "see the child's failures above";
    }

    std::string Folder() const { return m_dir + "/~StlSnapshot~/"; }

    std::vector<std::string> SnapshotFiles() const
    {
        std::vector<std::string> out;
        DIR* d = ::opendir(Folder().c_str());
        // If the folder doesn't exist, d is null, the loop ends at once and the list is empty.
        while (dirent* e = d ? ::readdir(d) : nullptr)
            if (std::string(e->d_name).rfind("~SnapshotSystemFile_", 0) == 0)
                out.push_back(e->d_name);
        if (d)
            ::closedir(d);
        // The order given by readdir is not defined, so the names are sorted before tests compare
        // them with a fixed list.
        std::sort(out.begin(), out.end());
        return out;
    }

    testsupport::TempFolder m_temp{"corvan-snapshot-"};
    std::string m_dir;
};

// A child that claims a slot, reports it and holds it until told to go.
struct SlotHolder {
    pid_t pid = -1;
    int control = -1;
    // Stays 0 if a pipe or the fork fails; the slots expected in these tests begin at 1.
    uint32_t slot = 0;

    // Two pipes link parent and child: one carries the claimed slot up, the other the signal to
    // finish down. The parent's read blocks until the child has claimed its slot, so holders
    // created one after another claim in that order.
    explicit SlotHolder(const std::string& dir)
    {
        int report[2], go[2];
        if (::pipe(report) != 0 || ::pipe(go) != 0)
            return;
        std::fflush(nullptr);
        pid = ::fork();
        if (pid == 0) {
            ::setenv("TMP", dir.c_str(), 1);
            // The claim happens in the child, so the slot is tied to the child's life. The
            // blocking read that follows keeps the process, and with it the slot, alive.
            const uint32_t s = ClaimProcessSlot();
            (void)!::write(report[1], &s, sizeof s);
            char c;
            (void)!::read(go[0], &c, 1);
            ::_exit(0);
        }
        ::close(report[1]);
        ::close(go[0]);
        control = go[1];
        (void)!::read(report[0], &slot, sizeof slot);
        ::close(report[0]);
    }
    // Returns only after waitpid, when the process is gone and its slot can be claimed again.
    // Resetting pid makes a second call do nothing, which the destructor relies on after an
    // explicit End.
    void End()
    {
        if (pid <= 0)
            return;
        // A byte, not the end of the pipe: later holders share its write end.
        (void)!::write(control, "x", 1);
        ::close(control);
        int status;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }
    ~SlotHolder() { End(); }
};

TEST_F(SnapshotTest, ProcessesTakeFreeSlotsAndReuseEndedOnes)
{
    InChild([this] {
        auto a = std::make_unique<SlotHolder>(m_dir);
        auto b = std::make_unique<SlotHolder>(m_dir);
        auto c = std::make_unique<SlotHolder>(m_dir);
        EXPECT_EQ(a->slot, 1u);
        EXPECT_EQ(b->slot, 2u);
        EXPECT_EQ(c->slot, 3u);
        EXPECT_TRUE(IsProcessSlotAlive(1));
        // With holder 1 gone, slot 1 is the lowest free one while 2 and 3 are still held; the next
        // process is therefore expected to take 1, not 4.
        a->End();
        EXPECT_FALSE(IsProcessSlotAlive(1));
        EXPECT_TRUE(IsProcessSlotAlive(2));
        SlotHolder d(m_dir);
        EXPECT_EQ(d.slot, 1u);
    });
}

TEST_F(SnapshotTest, FilesOfDeadSlotsAndOwnEarlierFilesGoUnparsableNamesStay)
{
    ::mkdir(Folder().c_str(), 0700);
    // The names cover four cases: a file with the number of the slot this process will take, one
    // of slot 5 that nobody holds, one whose slot can't be parsed, and one of slot 2 that is held
    // during the test.
    for (const char* name : {"~SnapshotSystemFile_01_00007.tmp", "~SnapshotSystemFile_05_00001.tmp",
                             "~SnapshotSystemFile_x_1.tmp", "~SnapshotSystemFile_02_00003.tmp"})
        std::ofstream(Folder() + name) << "old";
    InChild([this] {
        SlotHolder other(m_dir); // slot 1, alive
        ASSERT_EQ(other.slot, 1u);
        SlotHolder two(m_dir); // slot 2, alive
        other.End();           // slot 1 dead again
        // This process takes slot 1; its counter starts at 0, so its number 7 is stale too.
        EXPECT_EQ(ClaimProcessSlot(), 1u);
        MStlBase mesh;
        fixtures::AddCube(mesh, 10);
        MFile stream;
        ASSERT_TRUE(stream.OPEN_UPDATE(MFileName(hvn::win::Utf8ToWide(m_dir + "/refs.bin").c_str())));
        // By the end of this first write the stale files must be gone and the process's own file,
        // number 00000, must exist.
        ASSERT_TRUE(WriteSnapshotReference(stream, &mesh));
        EXPECT_EQ(SnapshotFiles(), (std::vector<std::string>{"~SnapshotSystemFile_01_00000.tmp",
                                                             "~SnapshotSystemFile_02_00003.tmp",
                                                             "~SnapshotSystemFile_x_1.tmp"}));
    });
}

TEST_F(SnapshotTest, UnchangedMeshIsStoredOnceAndItsValidSnapshotLeftAlone)
{
    InChild([this] {
        MStlBase mesh;
        fixtures::AddCube(mesh, 10);
        MFile stream;
        ASSERT_TRUE(stream.OPEN_UPDATE(MFileName(hvn::win::Utf8ToWide(m_dir + "/refs.bin").c_str())));
        ASSERT_TRUE(WriteSnapshotReference(stream, &mesh));
        const std::shared_ptr<SnapshotFile> file = GetCurrentSnapshotFile();
        ASSERT_TRUE(file);
        // Seeking to the end makes TELL return the file size. The same pair of calls after the
        // second write shows whether the mesh was appended again.
        file->GetFile().SEEK(0, 2);
        const int64_t size = file->GetFile().TELL();
        EXPECT_GT(size, 0);
        ASSERT_TRUE(WriteSnapshotReference(stream, &mesh));
        file->GetFile().SEEK(0, 2);
        EXPECT_EQ(file->GetFile().TELL(), size) << "stored once";
        // Each write registers an entry, but for an unchanged mesh both entries point to the same
        // snapshot object.
        ASSERT_EQ(GetRegisteredSnapshotCount(), 2u);
        EXPECT_EQ(GetRegisteredSnapshot(0), GetRegisteredSnapshot(1));
        // One reference takes 8 bytes, so two writes leave the stream at 16.
        EXPECT_EQ(stream.TELL(), 16);

        // Reading the references back: the mesh is the snapshot, so nothing is touched.
        const MStlTriangle* first = mesh.GetSurfaceList().GetSurface(0)->GetTriangles().GetHead();
        stream.SEEK(0, 0);
        EXPECT_EQ(ReadSnapshotReference(stream, &mesh), 0);
        EXPECT_EQ(stream.TELL(), 8);
        EXPECT_EQ(mesh.GetSurfaceList().GetSurface(0)->GetTriangles().GetHead(), first);

        // Once the mesh changed, reading restores it.
        fixtures::AddCube(mesh, 5, 100);
        // The extra cube brings 12 more triangles. Reading the second reference must lead back to
        // the 12 that were stored.
        ASSERT_EQ(mesh.CountTriangles(), 24u);
        EXPECT_EQ(ReadSnapshotReference(stream, &mesh), 0);
        EXPECT_EQ(mesh.CountTriangles(), 12u);
        EXPECT_EQ(stream.TELL(), 16);
    });
}

TEST_F(SnapshotTest, BadReferencesAreRejected)
{
    InChild([this] {
        MStlBase mesh;
        fixtures::AddCube(mesh, 10);
        MFile stream;
        ASSERT_TRUE(stream.OPEN_UPDATE(MFileName(hvn::win::Utf8ToWide(m_dir + "/refs.bin").c_str())));
        // References are pairs of 32-bit numbers, so these five values form {5, 8}, {-1, 16} and a
        // final 0 whose partner is missing.
        const int32_t records[] = {5, 8, -1, 16, 0};
        ASSERT_EQ(stream.WRITE(records, 5), 5u);
        stream.SEEK(0, 0);
        EXPECT_EQ(ReadSnapshotReference(stream, &mesh), NATIVE_FORMAT) << "no entry 5";
        EXPECT_EQ(ReadSnapshotReference(stream, &mesh), NATIVE_FORMAT) << "negative";
        EXPECT_EQ(ReadSnapshotReference(stream, &mesh), NATIVE_FORMAT) << "truncated";
        EXPECT_EQ(mesh.CountTriangles(), 12u);
    });
}

TEST_F(SnapshotTest, RestoreReportsADamagedSnapshot)
{
    InChild([] {
        MStlBase mesh;
        fixtures::AddCube(mesh, 10);
        auto snapshot = std::make_shared<SnapshotStl>(&mesh);
        ASSERT_EQ(snapshot->Store(), 0);
        MFile& f = snapshot->GetFile()->GetFile();
        // The position after Store is not the start of the snapshot, so the file is set back to
        // its offset before the first 16 bytes are overwritten.
        f.SEEK(snapshot->GetOffset(), 0);
        const uint8_t junk[16] = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55,
                                  0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
        f.WRITE(junk, 16);
        EXPECT_NE(snapshot->Restore(), 0);
    });
}

TEST_F(SnapshotTest, NewFileOnceTheCurrentOneHoldsTheLimit)
{
    InChild([this] {
        // The limit is tested before a snapshot is appended, not after. The first cube leaves the
        // file below 2000 bytes, so the grid still goes into it; the file is then past the limit
        // and the last cube opens the second file at offset 0.
        SetSnapshotFileLimit(2000);
        MStlBase a, b, c;
        fixtures::AddGrid(a, 20); // 800 triangles: far above the limit alone
        fixtures::AddCube(b, 10);
        fixtures::AddCube(c, 20);
        MFile stream;
        ASSERT_TRUE(stream.OPEN_UPDATE(MFileName(hvn::win::Utf8ToWide(m_dir + "/refs.bin").c_str())));
        ASSERT_TRUE(WriteSnapshotReference(stream, &b));
        ASSERT_TRUE(WriteSnapshotReference(stream, &a)); // starts below the limit: appended whole
        ASSERT_TRUE(WriteSnapshotReference(stream, &c));
        EXPECT_EQ(SnapshotFiles(), (std::vector<std::string>{"~SnapshotSystemFile_01_00000.tmp",
                                                             "~SnapshotSystemFile_01_00001.tmp"}));
        // Registry indexes follow the order of the writes: 0 is the cube b, 1 the grid a and 2 the
        // cube c.
        auto sa = std::dynamic_pointer_cast<SnapshotStl>(GetRegisteredSnapshot(1));
        auto sc = std::dynamic_pointer_cast<SnapshotStl>(GetRegisteredSnapshot(2));
        ASSERT_TRUE(sa && sc);
        EXPECT_NE(sa->GetFile(), sc->GetFile());
        EXPECT_EQ(sc->GetOffset(), 0);
        // Both still restore.
        MStlBase copy;
        // Restoring into another mesh replaces its contents: the same copy holds 800 triangles
        // after the grid and 12, not 812, after the cube.
        EXPECT_EQ(sa->Restore(&copy), 0);
        EXPECT_EQ(copy.CountTriangles(), 800u);
        EXPECT_EQ(sc->Restore(&copy), 0);
        EXPECT_EQ(copy.CountTriangles(), 12u);
    });
}

} // namespace
