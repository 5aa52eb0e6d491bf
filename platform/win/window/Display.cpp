// The one place that decides where windows show.
#include "platform/win/window/Display.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/win/Geometry.h"
#include "platform/win/window/DisplayBackend.h"
#include "platform/win/window/WindowSystem.h"

namespace {

std::mutex& ChoiceLock()
{
    // Allocated once and not deleted, so it can still be locked while static objects are destroyed
    // at exit.
    static auto* lock = new std::mutex;
    return *lock;
}

// Read on every message taken: an atomic pointer, owned by the choice below.
std::atomic<hvn::win::detail::DisplayBackend*> g_backend{nullptr};

bool HeadlessAsked()
{
    const char* headless = std::getenv("CORVAN_HEADLESS");
    return headless && std::strcmp(headless, "1") == 0;
}

} // namespace

namespace hvn::win::detail {

DisplayBackend* Backend()
{
    return g_backend.load(std::memory_order_acquire);
}

} // namespace hvn::win::detail

namespace hvn::win {

DisplayKind StartDisplay(const char* name)
{
    std::lock_guard<std::mutex> guard(ChoiceLock());
    // A second start keeps the open display, whatever name it is given.
    if (g_backend.load())
        return DisplayKind::X11;
    if (HeadlessAsked())
        return DisplayKind::Headless;
    std::unique_ptr<detail::DisplayBackend> backend = detail::OpenX11Backend(name);
    if (!backend)
        return DisplayKind::Headless;
    // The release store pairs with the acquire load in Backend(): a thread that sees the pointer
    // also sees the finished object behind it.
    g_backend.store(backend.release(), std::memory_order_release);
    return DisplayKind::X11;
}

DisplayKind CurrentDisplay()
{
    return g_backend.load() ? DisplayKind::X11 : DisplayKind::Headless;
}

void EndDisplay()
{
    std::lock_guard<std::mutex> guard(ChoiceLock());
    detail::DisplayBackend* backend = g_backend.load();
    if (!backend)
        return;
    // OpenGL's display stands on the X connection: it goes first.
    detail::EndGlDisplay();
    // The pointer is cleared before the delete, so that calls made while the back-end shuts down
    // already find the headless state.
    g_backend.store(nullptr, std::memory_order_release);
    delete backend;
}

unsigned long DisplayWindowOf(HWND top)
{
    detail::DisplayBackend* backend = g_backend.load();
    return backend ? backend->NativeWindow(top) : 0;
}

HWND WindowShownAt(HWND top, POINT point)
{
    const std::vector<detail::SurfaceLayer> layers = detail::LayersOf(top);
    // Walked from the last layer to the first, so that where layers overlap at the point the one
    // listed later wins.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        if (PtInRect(&it->windowVisible, point))
            return it->hwnd;
    return nullptr;
}

} // namespace hvn::win
