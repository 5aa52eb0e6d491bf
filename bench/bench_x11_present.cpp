// Presenting windows on an X display (a private Xvfb): a 1280 x 800 window after a full
// repaint, a part of it after painting only that part, and a click's way from the server to
// the repainted picture on the screen; beside them the server's own floor, one shared-memory
// and one plain image put of the whole window from a picture that is already composed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <benchmark/benchmark.h>

#include "platform/tests/x11/Xvfb.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/RecordingWindow.h"

namespace {

constexpr int W = 1280, H = 800;

// The server, the platform's display on it and a connection of the benchmark's own.
struct Screen {
    x11_test::Xvfb xvfb;
    Display* observer = nullptr;
    bool ok = false;

    Screen()
    {
        xvfb = x11_test::StartXvfb();
        if (!xvfb.failure.empty()) {
            std::fprintf(stderr, "bench_x11_present: %s\n", xvfb.failure.c_str());
            return;
        }
        ok = hvn::win::StartDisplay(xvfb.name.c_str()) == hvn::win::DisplayKind::X11;
        observer = XOpenDisplay(xvfb.name.c_str());
        ok = ok && observer;
    }
    ~Screen()
    {
        hvn::win::EndDisplay();
        if (observer)
            XCloseDisplay(observer);
        x11_test::StopXvfb(xvfb);
    }
};

Screen& TheScreen()
{
    static Screen screen;
    return screen;
}

// A 1280 x 800 client area that paints what was invalidated in one colour, which changes
// with every paint; a click invalidates a square under the pointer.
struct BenchWindow {
    BenchWindow() : window(Options(this))
    {
        hvn::win::SetClientSize(window.Handle(), W, H);
        while (hvn::win::PumpMessages() > 0) {
        }
        XSync(TheScreen().observer, False);
    }

    static hvn::win::RecordingWindow::Options Options(BenchWindow* self)
    {
        hvn::win::RecordingWindow::Options o;
        o.style = WS_POPUP | WS_VISIBLE;
        o.rect = RECT{0, 0, W, H};
        o.handler = [self](HWND hwnd, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (message == WM_LBUTTONDOWN) {
                const RECT square{GET_X_LPARAM(lParam) - 32, GET_Y_LPARAM(lParam) - 32, GET_X_LPARAM(lParam) + 32,
                                  GET_Y_LPARAM(lParam) + 32};
                InvalidateRect(hwnd, &square, FALSE);
                return 0;
            }
            if (message != WM_PAINT)
                return std::nullopt;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            HBRUSH brush = CreateSolidBrush(RGB(self->paints * 37, 90, 200));
            FillRect(dc, &ps.rcPaint, brush);
            DeleteObject(brush);
            EndPaint(hwnd, &ps);
            ++self->paints;
            return 0;
        };
        return o;
    }

    int paints = 0;
    hvn::win::RecordingWindow window;
};

// Paints an area, then times only the present that follows (compose and put).
void Present(benchmark::State& state, int side)
{
    if (!TheScreen().ok) {
        state.SkipWithError("no X server");
        return;
    }
    BenchWindow w;
    const RECT area{0, 0, side ? side : W, side ? side : H};
    for (auto _ : state) {
        state.PauseTiming();
        InvalidateRect(w.window.Handle(), &area, FALSE);
        UpdateWindow(w.window.Handle()); // painted: what is left is the present
        state.ResumeTiming();
        hvn::win::PumpMessages();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * (area.right * area.bottom));
}

void BM_PresentFullWindow(benchmark::State& state)
{
    Present(state, 0);
}
BENCHMARK(BM_PresentFullWindow)->Unit(benchmark::kMicrosecond);

void BM_PresentSquare(benchmark::State& state)
{
    Present(state, int(state.range(0)));
}
BENCHMARK(BM_PresentSquare)->Arg(64)->Arg(256)->Arg(800)->Unit(benchmark::kMicrosecond);

// A click through XTest until the repainted square is on the screen.
void BM_ClickToRepaint(benchmark::State& state)
{
    if (!TheScreen().ok) {
        state.SkipWithError("no X server");
        return;
    }
    BenchWindow w;
    Display* d = TheScreen().observer;
    XTestFakeMotionEvent(d, -1, 400, 300, CurrentTime);
    XSync(d, False);
    // A ticking timer wakes the wait, so a click that never arrives (the pointer grabbed, the
    // window covered) ends the run with an error instead of hanging it.
    constexpr UINT_PTR kTick = 1;
    SetTimer(w.window.Handle(), kTick, 100, nullptr);
    for (auto _ : state) {
        const int before = w.paints;
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XFlush(d);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The last look that finds nothing presents.
        while (w.paints == before && std::chrono::steady_clock::now() < giveUp) {
            WaitMessage();
            hvn::win::PumpMessages();
        }
        if (w.paints == before) {
            state.SkipWithError("the click did not repaint within 5 s");
            break;
        }
        hvn::win::PumpMessages();
    }
    KillTimer(w.window.Handle(), kTick);
}
BENCHMARK(BM_ClickToRepaint)->Unit(benchmark::kMicrosecond);

// The floor: the server takes a whole composed picture, with MIT-SHM and without.
void BM_ServerPutFullWindow(benchmark::State& state)
{
    if (!TheScreen().ok) {
        state.SkipWithError("no X server");
        return;
    }
    Display* d = TheScreen().observer;
    const int screen = DefaultScreen(d);
    XVisualInfo info{};
    XMatchVisualInfo(d, screen, 24, TrueColor, &info);
    ::Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, W, H, 0, 0, 0);
    XMapWindow(d, window);
    GC gc = XCreateGC(d, window, 0, nullptr);
    const bool shared = state.range(0) != 0;
    XShmSegmentInfo shm{};
    XImage* image;
    if (shared) {
        image = XShmCreateImage(d, info.visual, 24, ZPixmap, nullptr, &shm, W, H);
        shm.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * H, IPC_CREAT | 0600);
        shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
        XShmAttach(d, &shm);
        XSync(d, False);
        shmctl(shm.shmid, IPC_RMID, nullptr);
    } else {
        image = XCreateImage(d, info.visual, 24, ZPixmap, 0, static_cast<char*>(std::calloc(size_t(W) * H, 4)), W, H,
                             32, 0);
    }
    std::memset(image->data, 0x40, size_t(image->bytes_per_line) * H);
    for (auto _ : state) {
        if (shared)
            XShmPutImage(d, window, gc, image, 0, 0, 0, 0, W, H, False);
        else
            XPutImage(d, window, gc, image, 0, 0, 0, 0, W, H);
        XSync(d, False);
    }
    if (shared) {
        XShmDetach(d, &shm);
        XSync(d, False);
        shmdt(shm.shmaddr);
        image->data = nullptr;
    }
    XDestroyImage(image);
    XFreeGC(d, gc);
    XDestroyWindow(d, window);
    XSync(d, False);
}
BENCHMARK(BM_ServerPutFullWindow)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
