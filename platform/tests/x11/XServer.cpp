#include <gtest/gtest.h>

#include "XServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/win/window/Display.h"
#include "platform/win/window/Window.h"

namespace x11_test {

namespace {

struct Server {
    pid_t pid = -1;
    std::string name;
    std::string failure;
    Display* observer = nullptr;
};

Server& TheServer()
{
    static Server server;
    return server;
}

// Starts Xvfb; it writes the display it chose to the pipe once it accepts connections.
bool Start(Server& s)
{
    int fds[2];
    if (pipe(fds) != 0) {
        s.failure = "no pipe for Xvfb's display number";
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        s.failure = "cannot fork for Xvfb";
        return false;
    }
    if (pid == 0) {
        // The server goes when the test program does, however it ends.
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
    std::string number;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0)
            break;
        char c;
        if (read(fds[0], &c, 1) != 1)
            break;
        if (c == '\n')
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
        return false;
    }
    s.name = ":" + number;
    return true;
}

void Stop(Server& s)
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

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Mesa's software renderer, as the other OpenGL tests use.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        unsetenv("CORVAN_HEADLESS");
        Server& s = TheServer();
        if (!Start(s))
            return;
        if (hvn::win::StartDisplay(s.name.c_str()) != hvn::win::DisplayKind::X11)
            s.failure = "the platform's display did not open on " + s.name;
    }

    void TearDown() override
    {
        Server& s = TheServer();
        // Everything of ours leaves the server before it goes.
        hvn::win::EndDisplay();
        if (s.observer) {
            XCloseDisplay(s.observer);
            s.observer = nullptr;
        }
        Stop(s);
    }
};

const bool g_registered = [] {
    ::testing::AddGlobalTestEnvironment(new Environment);
    return true;
}();

} // namespace

const std::string& ServerName()
{
    return TheServer().name;
}

const std::string& Failure()
{
    return TheServer().failure;
}

Display* Observer()
{
    Server& s = TheServer();
    if (!s.observer && s.failure.empty())
        s.observer = XOpenDisplay(s.name.c_str());
    return s.observer;
}

bool PumpUntil(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        hvn::win::PumpMessages();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

unsigned long ScreenPixel(int x, int y)
{
    Display* d = Observer();
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0xFFFFFFFFul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

} // namespace x11_test
