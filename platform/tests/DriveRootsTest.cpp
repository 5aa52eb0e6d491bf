/*
 * Checks how Windows paths turn into file system paths: drive letters and network shares are
 * looked up in mappings that scope objects set up, and the rest of the path is appended with
 * forward slashes. The mappings are looked up by free functions, so a scope must stay alive while
 * its paths are converted. The last test reads shares from mount table text and needs no mapping.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/win/files/DriveRoots.h"
#include "platform/win/files/Paths.h"

namespace {

TEST(DriveRoots, MappedDrivesBecomeTheirFolders)
{
    // The root's trailing slash is not doubled when a path is joined to it, and it is dropped for
    // a bare "C:".
    hvn::win::DriveRootScope c(L'C', "/tmp/c-root/");
    // "C:x" counts from the mapped root. An unmapped drive keeps its letter and only has its
    // slashes turned, and a colon further along the path names no drive.
    const struct {
        const char* path;
        const char* fs;
    } cases[] = {
        {"C:\\x\\y.txt", "/tmp/c-root/x/y.txt"},
        {"c:/x", "/tmp/c-root/x"},
        {"C:", "/tmp/c-root"},
        {"C:x", "/tmp/c-root/x"},
        {"D:\\x", "D:/x"},
        {"relative\\C:", "relative/C:"},
        {"", ""},
    };
    for (const auto& k : cases)
        EXPECT_EQ(hvn::win::ToFsPath(std::string_view(k.path)), k.fs) << k.path;
    EXPECT_EQ(hvn::win::ToFsPath(std::wstring_view(L"C:\\x")), "/tmp/c-root/x");
}

TEST(DriveRoots, ScopeRestoresTheEarlierMapping)
{
    {
        hvn::win::DriveRootScope outer(L'Z', "/a");
        {
            // Lower and upper case name the same drive, so the inner scope hides the outer one's
            // folder and must bring it back when it ends.
            hvn::win::DriveRootScope inner(L'z', "/b");
            EXPECT_EQ(hvn::win::GetDriveRoot(L'Z'), "/b");
        }
        EXPECT_EQ(hvn::win::GetDriveRoot(L'Z'), "/a");
    }
    EXPECT_EQ(hvn::win::GetDriveRoot(L'Z'), "");
    EXPECT_EQ(hvn::win::ToFsPath(std::string_view("Z:\\x")), "Z:/x");
    hvn::win::MapDriveRoot(L'1', "/nowhere"); // not a drive: ignored
    EXPECT_EQ(hvn::win::GetDriveRoot(L'1'), "");
}

TEST(ShareRoots, NetworkPathsBecomeTheFolderOfTheirShare)
{
    hvn::win::ShareRootScope mapped("Pennox1", "Jobs", "/srv/pennox/");
    // Overlaps the mapping above: the longer share path wins for "jobs\archive". Names match
    // without regard to case but only as whole parts, so "jobsX" does not match "Jobs".
    hvn::win::ShareRootScope deeper("pennox1", "jobs/archive", "/srv/archive");
    // An empty share name maps the host itself, and the share becomes the first folder below it.
    hvn::win::ShareRootScope host("lab", "", "/mnt/lab");
    const std::string unmapped = hvn::win::kUnmappedShareRoot;
    const struct {
        const char* path;
        std::string fs;
    } cases[] = {
        {"\\\\PENNOX1\\jobs\\a.pmt", "/srv/pennox/a.pmt"},
        {"\\\\pennox1\\Jobs", "/srv/pennox"},
        {"\\\\pennox1\\jobs\\archive\\old", "/srv/archive/old"},
        {"\\\\pennox1\\jobsX\\a", unmapped + "/pennox1/jobsX/a"},
        {"\\\\lab\\profiles\\", "/mnt/lab/profiles/"},
        {"\\\\lab\\", "/mnt/lab"},
        {"\\\\etc\\passwd", unmapped + "/etc/passwd"},
        {"\\\\tmp\\", unmapped + "/tmp/"},
        // Our own paths joined with a doubled slash stay local.
        {"//tmp/x", "//tmp/x"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(hvn::win::ToFsPath(std::string_view(k.path)), k.fs) << k.path;
    struct stat st {};
    // With its host taken for a folder, this path would become the local /etc/passwd; instead it
    // must lead to nothing that exists.
    EXPECT_NE(::stat(hvn::win::ToFsPath(std::string_view("\\\\etc\\passwd")).c_str(), &st), 0);
    EXPECT_FALSE(hvn::win::MakeFolders(hvn::win::ToFsPath(std::string_view("\\\\tmp\\made"))));
}

TEST(ShareRoots, MountTableLinesOfNetworkFileSystems)
{
    // Mount tables write a space in a folder name as the octal escape \040. Two of the six lines
    // count: the others are a local disk, a network path without a share, an nfs4 mount and a line
    // without fields.
    const std::string table = "/dev/sda1 / ext4 rw 0 0\n"
                              "//pennox1/Jobs /mnt/pennox\\040jobs cifs rw,vers=3.0 0 0\n"
                              "//nas/share/sub /mnt/sub smb3 rw 0 0\n"
                              "//nas /mnt/bad cifs rw 0 0\n"
                              "server:/export /mnt/nfs nfs4 rw 0 0\n"
                              "broken\n";
    const std::vector<hvn::win::ShareRoot> shares = hvn::win::SharesOfMountTable(table);
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[0].host, "pennox1");
    EXPECT_EQ(shares[0].share, "Jobs");
    EXPECT_EQ(shares[0].folder, "/mnt/pennox jobs");
    EXPECT_EQ(shares[1].share, "share/sub");
    EXPECT_EQ(shares[1].folder, "/mnt/sub");
}

} // namespace
