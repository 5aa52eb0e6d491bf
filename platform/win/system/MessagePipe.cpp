#include "platform/win/system/MessagePipe.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"

namespace hvn::win {
namespace {

// A folder of ours alone: made 0700 when missing; a link, a non-folder or a folder of
// someone else in its place is refused, so nobody can listen in or plant a name.
bool PrivateFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    return (st.st_mode & 0077) == 0 || chmod(path.c_str(), 0700) == 0;
}

std::string PipeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base = runtime && runtime[0] == '/' ? std::string(runtime) : std::string("/tmp");
    std::string folder = base + "/corvan-pipes-" + std::to_string(geteuid());
    return PrivateFolder(folder) ? folder : std::string();
}

bool FillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

int NewSocket()
{
    return socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
}

// Waits on one descriptor in short slices so that a peer's death is noticed.
bool PollFor(int fd, short events, DWORD ms, const MessagePipe::StillWaiting& stillWaiting)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, 100);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
        if (stillWaiting && !stillWaiting())
            return false;
        if (ms != INFINITE && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(ms))
            return false;
    }
}

} // namespace

std::string MessagePipePath(const std::wstring& name)
{
    std::wstring leaf = name;
    const std::wstring prefix = L"\\\\.\\pipe\\";
    if (leaf.compare(0, prefix.size(), prefix) == 0)
        leaf = leaf.substr(prefix.size());
    if (leaf.empty() || leaf == L"." || leaf == L".." || leaf.find_first_of(L"/\\") != std::wstring::npos)
        return {};
    const std::string folder = PipeFolder();
    if (folder.empty())
        return {};
    std::string path = folder + "/" + WideToUtf8(leaf);
    sockaddr_un address{};
    return FillAddress(path, address) ? path : std::string();
}

MessagePipe::MessagePipe(int fd, std::string path, bool listening)
    : m_fd(fd), m_path(std::move(path)), m_listening(listening)
{
}

MessagePipe::~MessagePipe()
{
    if (m_fd >= 0)
        close(m_fd);
    if (m_listening)
        unlink(m_path.c_str());
}

std::unique_ptr<MessagePipe> MessagePipe::Create(const std::wstring& name, DWORD& error)
{
    const std::string path = MessagePipePath(name);
    sockaddr_un address{};
    if (!FillAddress(path, address)) {
        error = ERROR_INVALID_NAME;
        return nullptr;
    }
    const int fd = NewSocket();
    if (fd < 0) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (bound != 0 && errno == EADDRINUSE) {
        // Only a socket nobody listens on any more may be replaced.
        const int probe = NewSocket();
        const bool live = probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (probe >= 0)
            close(probe);
        struct stat st {};
        if (!live && lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && unlink(path.c_str()) == 0)
            bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    if (bound != 0 || listen(fd, 4) != 0) {
        error = errno == EADDRINUSE ? ERROR_ALREADY_EXISTS : ERROR_ACCESS_DENIED;
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<MessagePipe>(new MessagePipe(fd, path, true));
}

std::unique_ptr<MessagePipe> MessagePipe::Connect(const std::string& path, DWORD& error)
{
    sockaddr_un address{};
    if (!FillAddress(path, address)) {
        error = ERROR_INVALID_NAME;
        return nullptr;
    }
    const int fd = NewSocket();
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        error = ERROR_FILE_NOT_FOUND;
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    return std::unique_ptr<MessagePipe>(new MessagePipe(fd, path, false));
}

bool MessagePipe::WaitForPeer(DWORD ms, DWORD peerProcess, const StillWaiting& stillWaiting)
{
    if (!m_listening || m_fd < 0)
        return false;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        DWORD left = INFINITE;
        if (ms != INFINITE) {
            const auto spent =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
            if (spent >= static_cast<long long>(ms))
                return false;
            left = ms - static_cast<DWORD>(spent);
        }
        if (!PollFor(m_fd, POLLIN, left, stillWaiting))
            return false;
        const int peer = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return false;
        }
        // A connection already given up (a probe of whether the name is live) is no peer.
        pollfd state{peer, POLLRDHUP, 0};
        if (poll(&state, 1, 0) > 0 && (state.revents & (POLLRDHUP | POLLHUP))) {
            close(peer);
            continue;
        }
        ucred credentials{};
        socklen_t size = sizeof credentials;
        const bool ours = getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
                          credentials.uid == geteuid() &&
                          (peerProcess == 0 || static_cast<DWORD>(credentials.pid) == peerProcess);
        if (!ours) {
            close(peer);
            continue;
        }
        close(m_fd);
        unlink(m_path.c_str());
        m_fd = peer;
        m_listening = false;
        return true;
    }
}

bool MessagePipe::Write(const void* data, size_t bytes)
{
    if (m_listening || m_fd < 0)
        return false;
    for (;;) {
        const ssize_t sent = send(m_fd, data, bytes, MSG_NOSIGNAL);
        if (sent >= 0)
            return static_cast<size_t>(sent) == bytes;
        if (errno != EINTR)
            return false;
    }
}

bool MessagePipe::WaitReadable(DWORD ms, const StillWaiting& stillWaiting) const
{
    return !m_listening && m_fd >= 0 && PollFor(m_fd, POLLIN, ms, stillWaiting);
}

bool MessagePipe::Read(std::string& message, size_t limit, DWORD ms, const StillWaiting& stillWaiting)
{
    message.clear();
    if (!WaitReadable(ms, stillWaiting))
        return false;
    std::string buffer(limit + 1, '\0');
    for (;;) {
        const ssize_t got = recv(m_fd, buffer.data(), buffer.size(), MSG_TRUNC);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes with the peer gone is the end of the connection, not an empty message.
        if (got < 0 || static_cast<size_t>(got) > limit)
            return false;
        if (got == 0) {
            pollfd entry{m_fd, POLLIN, 0};
            if (poll(&entry, 1, 0) > 0 && (entry.revents & POLLHUP))
                return false;
        }
        message.assign(buffer.data(), static_cast<size_t>(got));
        return true;
    }
}

bool MessagePipe::MessageWaiting() const
{
    if (m_listening || m_fd < 0)
        return false;
    char byte = 0;
    const ssize_t got = recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT | MSG_TRUNC);
    if (got != 0)
        return got > 0;
    pollfd entry{m_fd, POLLIN, 0};
    return poll(&entry, 1, 0) > 0 && !(entry.revents & POLLHUP);
}

} // namespace hvn::win
