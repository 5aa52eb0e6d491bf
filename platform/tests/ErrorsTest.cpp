/*
 * Checks that the last-error value belongs to one thread and that errno values translate through a
 * table, where EINVAL and 0 both give 0xFFFFFFFF.
 */
#include "platform/win/Errors.h"

#include <cerrno>
#include <thread>

#include <gtest/gtest.h>

TEST(LastError, IsPerThread)
{
    SetLastError(ERROR_ACCESS_DENIED);
    // Starts at 1, so the expected 0 can only come from the new thread.
    DWORD other = 1;
    std::thread([&] { other = GetLastError(); }).join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(LastError, FileTableMapsErrno)
{
    const struct { int err; DWORD win; } cases[] = {
        {ENOENT, 2}, {EBADF, 6}, {EACCES, 5}, {EEXIST, 31}, {EMFILE, 4}, {ENOSPC, 29},
        {EINVAL, 0xFFFFFFFFu}, {0, 0xFFFFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hvn::win::MapErrno(c.err), c.win) << c.err;
}
