// Processes opened by id and the names of their program files.
#include <climits>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/files/FileHandle.h"
#include "platform/win/system/Process.h"
#include "platform/win/system/Threads.h"

namespace {

// Path of the running test program, taken from the kernel as the value to compare with. readlink
// adds no terminator, so the string is built from the returned length; a failure gives an empty
// string, which the caller asserts against.
std::wstring OwnProgram()
{
    char path[PATH_MAX + 1] = {};
    const ssize_t n = ::readlink("/proc/self/exe", path, PATH_MAX);
    return n > 0 ? hvn::win::Utf8ToWide(std::string(path, size_t(n))) : std::wstring();
}

TEST(ProcessImageName, NamesTheProgramOfAnOpenedProcessWithinTheBuffer)
{
    HANDLE self = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, GetCurrentProcessId());
    ASSERT_NE(self, nullptr);
    const std::wstring expected = OwnProgram();
    ASSERT_FALSE(expected.empty());

    // One character more than the path, for the terminator. The '#' filling shows what the call
    // has written.
    std::wstring name(expected.size() + 1, L'#');
    DWORD size = DWORD(name.size());
    ASSERT_TRUE(QueryFullProcessImageNameW(self, 0, name.data(), &size));
    // The size goes in as the capacity with the terminator and comes out as the length without it,
    // so it has to be set again before each call.
    EXPECT_EQ(size, expected.size());
    EXPECT_EQ(name.substr(0, size), expected);
    EXPECT_EQ(name[size], L'\0');
    size = DWORD(name.size());
    EXPECT_TRUE(QueryFullProcessImageNameW(self, PROCESS_NAME_NATIVE, name.data(), &size)) << "one form here";

    // Exactly one character short: the path alone would fit, but the call must fail and leave the
    // '#' characters alone.
    std::wstring small(expected.size(), L'#');
    size = DWORD(small.size());
    EXPECT_FALSE(QueryFullProcessImageNameW(self, 0, small.data(), &size)) << "no room for the terminator";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small, std::wstring(expected.size(), L'#')) << "nothing written";
    EXPECT_FALSE(QueryFullProcessImageNameW(self, 0, name.data(), nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    // Replaces the lookup of the name, here with a fixed path that is given only for this
    // process's id.
    hvn::win::SetProcessImageNameForTesting([](DWORD pid, std::wstring& image) {
        image = L"/opt/tool/Tool.exe";
        return pid == GetCurrentProcessId();
    });
    size = DWORD(name.size());
    ASSERT_TRUE(QueryFullProcessImageNameW(self, 0, name.data(), &size));
    EXPECT_EQ(name.substr(0, size), L"/opt/tool/Tool.exe");
    // A lookup that finds no name is reported as denied access, although the handle itself is
    // good.
    hvn::win::SetProcessImageNameForTesting([](DWORD, std::wstring&) { return false; });
    size = DWORD(name.size());
    EXPECT_FALSE(QueryFullProcessImageNameW(self, 0, name.data(), &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // The replacement is shared by the whole program, so it is removed before the test ends.
    hvn::win::SetProcessImageNameForTesting(nullptr);
    EXPECT_TRUE(CloseHandle(self));
}

TEST(ProcessImageName, ProcessesThatAreNotThereAndHandlesThatAreNoProcesses)
{
    // Zero, a large number and the highest DWORD must give the same error and no handle.
    for (DWORD pid : {DWORD(0), DWORD(0x7FFFFFF0), DWORD(0xFFFFFFFF)}) {
        EXPECT_EQ(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid), nullptr) << pid;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << pid;
    }
    wchar_t name[64];
    DWORD size = 64;
    // A number that OpenProcess never returned must be recognised as no handle.
    EXPECT_FALSE(QueryFullProcessImageNameW(reinterpret_cast<HANDLE>(0x5151), 0, name, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

} // namespace
