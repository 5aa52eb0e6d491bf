#include <gtest/gtest.h>

#include "platform/win/files/DriveRoots.h"
#include "platform/win/files/Paths.h"

namespace {

TEST(DriveRoots, MappedDrivesBecomeTheirFolders)
{
    hvn::win::DriveRootScope c(L'C', "/tmp/c-root/");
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

} // namespace
