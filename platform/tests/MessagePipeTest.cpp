/*
 * Sends messages through a named pipe between a server and a client in one process and checks what
 * each side accepts. A server is created first, and the client then connects to the path the
 * server reports. The first test follows messages through size limits, waits and a closed peer;
 * the second covers peers and names that must be refused.
 */
#include "platform/win/system/MessagePipe.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/system/Threads.h"

namespace {

using hvn::win::MessagePipe;

// The process id keeps runs side by side apart, while the same word gives the same name again
// within a run, which the check for a second listener needs.
std::wstring UniqueName(const char* what)
{
    return L"\\\\.\\pipe\\MessagePipeTest." + std::to_wstring(getpid()) + L"." +
           std::wstring(what, what + strlen(what));
}

TEST(MessagePipeTest, MessagesKeepTheirBoundariesAndLimits)
{
    DWORD error = 0;
    auto server = MessagePipe::Create(UniqueName("bounds"), error);
    ASSERT_TRUE(server);
    struct stat st {};
    ASSERT_EQ(lstat(server->Path().substr(0, server->Path().rfind('/')).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A second listener of a live name is refused; the client connects before the wait.
    EXPECT_FALSE(MessagePipe::Create(UniqueName("bounds"), error));
    auto client = MessagePipe::Connect(server->Path(), error);
    ASSERT_TRUE(client);
    ASSERT_TRUE(server->WaitForPeer(1000, GetCurrentProcessId()));

    EXPECT_FALSE(server->MessageWaiting());
    ASSERT_TRUE(client->Write("ab", 2));
    ASSERT_TRUE(client->Write("", 0));
    ASSERT_TRUE(client->Write("0123456789", 10));
    ASSERT_TRUE(client->Write("z", 1));
    EXPECT_TRUE(server->MessageWaiting());
    std::string message;
    EXPECT_TRUE(server->Read(message, 8, 1000));
    EXPECT_EQ(message, "ab");
    EXPECT_TRUE(server->Read(message, 8, 1000));
    EXPECT_EQ(message, "");
    // Ten bytes exceed the limit of 8. The whole message goes, so the next read gets "z" and not a
    // remainder.
    EXPECT_FALSE(server->Read(message, 8, 1000)); // too long: dropped
    EXPECT_TRUE(server->Read(message, 8, 1000));
    EXPECT_EQ(message, "z");
    // Nothing comes: the time runs out, or the liveness test ends the wait at once.
    EXPECT_FALSE(server->Read(message, 8, 150));
    // With no time limit, the false liveness answer is what ends this wait.
    EXPECT_FALSE(server->Read(message, 8, INFINITE, [] { return false; }));
    client.reset();
    EXPECT_FALSE(server->Read(message, 8, 1000));
    EXPECT_FALSE(server->Write("x", 1));
}

TEST(MessagePipeTest, PeersOfOtherProcessesAreTurnedAway)
{
    DWORD error = 0;
    auto server = MessagePipe::Create(UniqueName("peer"), error);
    ASSERT_TRUE(server);
    auto stranger = MessagePipe::Connect(server->Path(), error);
    ASSERT_TRUE(stranger);
    // The connected peer is this very process, so an expected id one higher cannot match.
    EXPECT_FALSE(server->WaitForPeer(300, GetCurrentProcessId() + 1));
    EXPECT_FALSE(MessagePipe::Connect("/nonexistent/pipe", error));
    EXPECT_EQ(hvn::win::MessagePipePath(L"\\\\.\\pipe\\a/b"), "");
    EXPECT_EQ(hvn::win::MessagePipePath(L"\\\\.\\pipe\\.."), "");
}

} // namespace
