/*
 * Runs the X11 tests against an Xvfb server that lives as long as the test program. A global test
 * environment starts the server and opens the platform's display on it, then takes both down in
 * reverse order. The helpers judge the result from outside: they read pixels, window state and
 * stacking over a second X connection and send fake mouse input through it. A failed start is kept
 * as text, which a fixture must check before it uses the helpers.
 */
#include <gtest/gtest.h>

#include "XServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "Xvfb.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Window.h"

// Mesa's EGL on the test server keeps blocks of its X connection to the end: every program
// whose windows draw with OpenGL there (a 3D view prefers it) meets them, no fault of its own.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libxcb.so\n";
}

namespace x11_test {

namespace {

struct Server {
    Xvfb xvfb;
    std::string failure;
    Display* observer = nullptr;
};

Server& TheServer()
{
    static Server server;
    return server;
}

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Mesa's software renderer, as the other OpenGL tests use.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        unsetenv("CORVAN_HEADLESS");
        Server& s = TheServer();
        s.xvfb = StartXvfb();
        s.failure = s.xvfb.failure;
        // The display is tried only when the server came up, so the first failure is the one
        // reported.
        if (s.failure.empty() && hvn::win::StartDisplay(s.xvfb.name.c_str()) != hvn::win::DisplayKind::X11)
            s.failure = "the platform's display did not open on " + s.xvfb.name;
    }

    void TearDown() override
    {
        Server& s = TheServer();
        // Everything of ours leaves the server before it goes.
        hvn::win::EndDisplay();
        // Closed while the server still runs: Xlib ends the process when it finds a connection
        // broken.
        if (s.observer) {
            XCloseDisplay(s.observer);
            s.observer = nullptr;
        }
        StopXvfb(s.xvfb);
    }
};

// The initialiser runs before main, so the environment is known before the tests start; googletest
// owns and deletes it.
const bool g_registered = [] {
    ::testing::AddGlobalTestEnvironment(new Environment);
    return true;
}();

} // namespace

const std::string& ServerName()
{
    return TheServer().xvfb.name;
}

const std::string& Failure()
{
    return TheServer().failure;
}

// Connects at the first call and keeps the connection; null after a failed start.
Display* Observer()
{
    Server& s = TheServer();
    if (!s.observer && s.failure.empty())
        s.observer = XOpenDisplay(s.xvfb.name.c_str());
    return s.observer;
}

// Messages are handled before each check, and the deadline is looked at only after a check has
// failed, so a condition that already holds passes even when late.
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

// Reads the root with the windows on it. A real pixel is cut to 24 bits, 0xFF2080E0 to 0x2080E0,
// so the failure value 0xFFFFFFFF matches none.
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

bool Mapped(HWND top)
{
    XWindowAttributes a{};
    const ::Window xid = ::Window(hvn::win::DisplayWindowOf(top));
    // IsViewable also needs every ancestor mapped.
    return xid && XGetWindowAttributes(Observer(), xid, &a) && a.map_state == IsViewable;
}

// Compares the window's own origin in root coordinates: at (4, 20) inside a frame at (100, 100) it
// is at (104, 120).
bool ShownAt(HWND top, int x, int y)
{
    const ::Window xid = ::Window(hvn::win::DisplayWindowOf(top));
    Display* d = Observer();
    int atX = 0, atY = 0;
    ::Window child = 0;
    return xid && Mapped(top) && XTranslateCoordinates(d, xid, DefaultRootWindow(d), 0, 0, &atX, &atY, &child) &&
           atX == x && atY == y;
}

bool UppermostAt(HWND top, int x, int y)
{
    const ::Window xid = ::Window(hvn::win::DisplayWindowOf(top));
    Display* d = Observer();
    const ::Window root = DefaultRootWindow(d);
    int atX = 0, atY = 0;
    ::Window child = 0;
    // Translating from root to root leaves the point alone and yields the root's mapped child
    // under it, 0 where the root is bare.
    if (!xid || !XTranslateCoordinates(d, root, root, x, y, &atX, &atY, &child) || !child)
        return false;
    // The root's child there is the top-level itself or a frame a window manager put round it.
    for (::Window w = xid;;) {
        if (w == child)
            return true;
        ::Window rootOf = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, w, &rootOf, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        // The climb ended below the root without meeting that child, so another window covers the
        // point.
        if (!parent || parent == root)
            return false;
        w = parent;
    }
}

// Only sends the events; a caller has to pump until their effect shows.
void Click(int x, int y)
{
    Display* d = Observer();
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
}

} // namespace x11_test
