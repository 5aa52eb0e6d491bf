// Presenting: each top-level window keeps a picture of its client area (in shared memory
// with MIT-SHM, else in our own), composed from the window system's surfaces of the window
// and its visible children, only where something changed, and put on the screen from it.
// Exposures are served from the picture alone.
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win/gdi/Compose.h"
#include "platform/win/gdi/GdiState.h"
#include "platform/x11/X11Backend.h"

namespace hvn::win::x11 {

namespace {

int ShiftOf(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// 0x00RRGGBB as a pixel of the visual (for visuals whose layout is not the surfaces').
unsigned long PixelOf(const Visual* visual, uint32_t raw)
{
    const unsigned long r = (raw >> 16) & 0xFF, g = (raw >> 8) & 0xFF, b = raw & 0xFF;
    auto place = [](unsigned long value, unsigned long mask) {
        int bits = 0;
        for (unsigned long m = mask >> ShiftOf(mask); m & 1; m >>= 1)
            ++bits;
        const unsigned long scaled = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
        return (scaled << ShiftOf(mask)) & mask;
    };
    return place(r, visual->red_mask) | place(g, visual->green_mask) | place(b, visual->blue_mask);
}

} // namespace

bool X11Backend::MakePicture(Picture& picture, int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (shm_) {
        XImage* image = XShmCreateImage(dpy_, visual_, unsigned(depth_), ZPixmap, nullptr, &picture.shm,
                                        unsigned(width), unsigned(height));
        if (image) {
            const size_t bytes = size_t(image->bytes_per_line) * size_t(height);
            picture.shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            void* at = picture.shm.shmid >= 0 ? shmat(picture.shm.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
            if (at != reinterpret_cast<void*>(-1)) {
                picture.shm.shmaddr = image->data = static_cast<char*>(at);
                picture.shm.readOnly = False;
                // A server elsewhere (over a network) cannot attach: the plain path then.
                BeginErrorTrap(dpy_);
                const Status attached = XShmAttach(dpy_, &picture.shm);
                const int error = EndErrorTrap(dpy_);
                // Gone with the last detachment, whatever happens to this process.
                shmctl(picture.shm.shmid, IPC_RMID, nullptr);
                if (attached && !error) {
                    std::memset(image->data, 0, bytes);
                    picture.image = image;
                    picture.shared = true;
                    picture.width = width;
                    picture.height = height;
                    return true;
                }
                shmdt(at);
                shm_ = false; // the server cannot take shared memory: never again
                std::fprintf(stderr, "Corvan: the X server takes no shared-memory pictures, presenting through "
                                     "the connection\n");
            } else if (picture.shm.shmid >= 0) {
                shmctl(picture.shm.shmid, IPC_RMID, nullptr);
            }
            // Without a segment of that size (a system limit) this picture goes the plain way.
            image->data = nullptr;
            XDestroyImage(image);
        }
    }
    XImage* image = XCreateImage(dpy_, visual_, unsigned(depth_), ZPixmap, 0, nullptr, unsigned(width),
                                 unsigned(height), 32, 0);
    if (!image)
        return false;
    image->data = static_cast<char*>(std::calloc(size_t(image->bytes_per_line) * size_t(height), 1));
    if (!image->data) {
        XDestroyImage(image);
        return false;
    }
    picture.image = image;
    picture.shared = false;
    picture.width = width;
    picture.height = height;
    return true;
}

void X11Backend::FreePicture(Picture& picture)
{
    if (!picture.image)
        return;
    if (picture.shared) {
        XShmDetach(dpy_, &picture.shm);
        XSync(dpy_, False);
        shmdt(picture.shm.shmaddr);
        picture.image->data = nullptr;
    }
    XDestroyImage(picture.image); // frees our own pixels
    picture = Picture{};
}

void X11Backend::Compose(TopWindow& tw, const std::vector<detail::SurfaceLayer>& layers, const RECT& area)
{
    const int strip = tw.strip;
    XImage* image = tw.picture.image;
    if (area.top < strip) {
        // The menu bar, drawn whole across the picture's width, put where it was damaged.
        const int width = tw.picture.width;
        std::vector<uint8_t> bar(size_t(width) * 4 * size_t(strip));
        if (detail::PaintMenuBar(tw.hwnd, bar.data(), size_t(width) * 4, width, strip)) {
            const int bottom = std::min<int>(area.bottom, strip);
            for (int y = std::max<int>(area.top, 0); y < bottom; ++y) {
                const uint8_t* from = bar.data() + size_t(y) * size_t(width) * 4;
                if (directPixels_) {
                    std::memcpy(image->data + size_t(y) * size_t(image->bytes_per_line) + size_t(area.left) * 4,
                                from + size_t(area.left) * 4, size_t(area.right - area.left) * 4);
                    continue;
                }
                for (int x = area.left; x < area.right; ++x) {
                    const uint32_t raw =
                        uint32_t(from[x * 4]) | uint32_t(from[x * 4 + 1]) << 8 | uint32_t(from[x * 4 + 2]) << 16;
                    XPutPixel(image, x, y, PixelOf(visual_, raw));
                }
            }
        }
    }
    if (area.bottom > strip) {
        RECT client = area;
        client.top = std::max<LONG>(client.top, strip);
        OffsetRect(&client, 0, -strip);
        ComposeClient(tw, layers, client, strip);
    }
}

// Client coordinates in, the picture `strip` rows lower.
void X11Backend::ComposeClient(TopWindow& tw, const std::vector<detail::SurfaceLayer>& layers, const RECT& area,
                               int strip)
{
    XImage* image = tw.picture.image;
    if (directPixels_) {
        detail::ComposeTopLevel(layers, area,
                                reinterpret_cast<uint8_t*>(image->data) + size_t(strip) * size_t(image->bytes_per_line),
                                size_t(image->bytes_per_line));
        return;
    }
    // Another pixel layout: composed apart, then each pixel converted.
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0)
        return;
    const size_t stride = size_t(width) * 4;
    std::vector<uint8_t> rows(stride * size_t(height));
    // The part's own origin at (0, 0): the layers are moved with it.
    std::vector<detail::SurfaceLayer> moved = layers;
    for (detail::SurfaceLayer& l : moved)
        for (RECT* r : {&l.client, &l.visible, &l.window, &l.windowVisible})
            OffsetRect(r, -area.left, -area.top);
    detail::ComposeTopLevel(moved, RECT{0, 0, width, height}, rows.data(), stride);
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = rows.data() + size_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            const uint32_t raw = uint32_t(from[x * 4]) | uint32_t(from[x * 4 + 1]) << 8 | uint32_t(from[x * 4 + 2]) << 16;
            XPutPixel(image, area.left + x, strip + area.top + y, PixelOf(visual_, raw));
        }
    }
}

void X11Backend::Show(TopWindow& tw, const RECT& area)
{
    Picture& p = tw.picture;
    RECT part;
    const RECT all{0, 0, p.width, p.height};
    if (!p.image || !tw.mapped) {
        // Nothing kept yet: the next present composes it.
        RECT shown = area;
        OffsetRect(&shown, 0, -tw.strip);
        Damaged(tw.hwnd, shown);
        return;
    }
    if (!IntersectRect(&part, &area, &all))
        return;
    const unsigned w = unsigned(part.right - part.left), h = unsigned(part.bottom - part.top);
    if (p.shared)
        XShmPutImage(dpy_, tw.xid, gc_, p.image, part.left, part.top, part.left, part.top, w, h, False);
    else
        XPutImage(dpy_, tw.xid, gc_, p.image, part.left, part.top, part.left, part.top, w, h);
    XFlush(dpy_);
}

void X11Backend::Present(DWORD threadId)
{
    std::vector<std::shared_ptr<TopWindow>> waiting;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& entry : byHwnd_)
            if (entry.second->thread == threadId && !entry.second->damage.empty())
                waiting.push_back(entry.second);
    }
    bool shown = false, shared = false;
    for (auto& tw : waiting) {
        // A paint still to come would leave the picture behind what is drawn.
        if (tw->mapped && detail::PaintWaiting(tw->hwnd))
            continue;
        std::vector<RECT> damage;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            damage.swap(tw->damage);
        }
        if (!tw->mapped)
            continue; // mapping damages all of it again
        const detail::TopLevelFacts facts = detail::FactsOfTopLevel(tw->hwnd);
        if (!facts.exists)
            continue;
        // The X window's size: never empty, never beyond what X windows can be.
        const int width = std::clamp<LONG>(facts.client.right - facts.client.left, 1, 32767);
        const int height = std::clamp<LONG>(facts.client.bottom - facts.client.top + tw->strip, 1, 32767);
        if (!tw->picture.image || tw->picture.width != width || tw->picture.height != height) {
            FreePicture(tw->picture);
            if (!MakePicture(tw->picture, width, height))
                continue;
            damage.assign(1, RECT{0, 0, width, height});
        }
        const std::vector<detail::SurfaceLayer> layers = detail::LayersOf(tw->hwnd);
        const RECT all{0, 0, width, height};
        for (const RECT& d : damage) {
            RECT part;
            if (!IntersectRect(&part, &d, &all))
                continue;
            Compose(*tw, layers, part);
            const unsigned w = unsigned(part.right - part.left), h = unsigned(part.bottom - part.top);
            if (tw->picture.shared)
                XShmPutImage(dpy_, tw->xid, gc_, tw->picture.image, part.left, part.top, part.left, part.top, w, h,
                             False);
            else
                XPutImage(dpy_, tw->xid, gc_, tw->picture.image, part.left, part.top, part.left, part.top, w, h);
            shown = true;
            shared = shared || tw->picture.shared;
        }
    }
    // The server reads shared pictures later: it must be done before they are drawn again.
    if (shared)
        XSync(dpy_, False);
    else if (shown)
        XFlush(dpy_);
}

} // namespace hvn::win::x11
