#pragma once
// Message-mode pipes between this program and a helper program it starts: one end listens
// under a name, the helper connects, and each write arrives as one whole message. They are
// Unix-domain sequenced-packet sockets in a private folder of this user (mode 0700, a link
// or another user's folder in its place is refused). A Windows pipe name
// ("\\.\pipe\Name") maps to <folder>/Name; the helper is told that path.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/win/Export.h"
#include "platform/win/system/Process.h"
#include "platform/win/Types.h"

namespace hvn::win {

// The socket path a pipe name stands for; empty when the private folder cannot be had or
// the name holds a separator or does not fit a socket address.
HVN_PLATFORM_API std::string MessagePipePath(const std::wstring& name);

class HVN_PLATFORM_API MessagePipe {
public:
    // Answers whether a wait should go on (false: the peer has gone, give up at once).
    using StillWaiting = std::function<bool()>;

    // The listening end of a name; null with a Windows error number when it cannot be made.
    // A stale socket of an ended owner in the name's place is replaced.
    static std::unique_ptr<MessagePipe> Create(const std::wstring& name, DWORD& error);
    // The connecting end, given the path the listening end published.
    static std::unique_ptr<MessagePipe> Connect(const std::string& path, DWORD& error);
    ~MessagePipe();
    MessagePipe(const MessagePipe&) = delete;
    MessagePipe& operator=(const MessagePipe&) = delete;

    const std::string& Path() const { return m_path; }
    // Listening end: waits up to ms (INFINITE: no limit) for a peer; a peer that connected
    // before the wait counts. With `peerProcess` nonzero a peer of another process is turned
    // away and the wait goes on. The name is removed once connected.
    bool WaitForPeer(DWORD ms, DWORD peerProcess, const StillWaiting& stillWaiting = {});
    // One message; false when the peer has gone or the write fails.
    bool Write(const void* data, size_t bytes);
    // One message of at most `limit` bytes (false for a longer one, which is dropped, and
    // when the peer has gone, the time ran out or `stillWaiting` said no).
    bool Read(std::string& message, size_t limit, DWORD ms = INFINITE, const StillWaiting& stillWaiting = {});
    // Whether a message waits, without taking it.
    bool MessageWaiting() const;

private:
    MessagePipe(int fd, std::string path, bool listening);
    bool WaitReadable(DWORD ms, const StillWaiting& stillWaiting) const;

    int m_fd = -1; // the listening socket until connected, then the connection
    std::string m_path;
    bool m_listening = false;
};

} // namespace hvn::win
