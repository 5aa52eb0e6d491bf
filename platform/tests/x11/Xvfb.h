#pragma once
// A private Xvfb: started on a display it picks itself (-displayfd), ended by its process
// id alone. For the display tests and the display benchmark.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace x11_test {

struct Xvfb {
    pid_t pid = -1;
    std::string name;    // ":N" once it accepts connections
    std::string failure; // why it is not running
};

// Starts the server with one 1280x1024 true-colour screen and a black background.
inline Xvfb StartXvfb()
{
    Xvfb s;
    int fds[2];
    if (pipe(fds) != 0) {
        s.failure = "no pipe for Xvfb's display number";
        return s;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        s.failure = "cannot fork for Xvfb";
        return s;
    }
    if (pid == 0) {
        // The server goes when the program that started it does, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               "-br", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    s.pid = pid;
    // It writes the display it chose once it accepts connections.
    std::string number;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        char c;
        if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0 || read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number.push_back(c);
    }
    close(fds[0]);
    if (number.empty()) {
        int status = 0;
        const bool ended = waitpid(pid, &status, WNOHANG) == pid;
        s.failure = ended && WIFEXITED(status) && WEXITSTATUS(status) == 127
                        ? "Xvfb is not installed (tools/install-deps installs it)"
                        : "Xvfb did not report a display";
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        s.pid = -1;
        return s;
    }
    s.name = ":" + number;
    return s;
}

inline void StopXvfb(Xvfb& s)
{
    if (s.pid <= 0)
        return;
    kill(s.pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(s.pid, nullptr, WNOHANG) == s.pid) {
            s.pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(s.pid, SIGKILL);
    waitpid(s.pid, nullptr, 0);
    s.pid = -1;
}

} // namespace x11_test
