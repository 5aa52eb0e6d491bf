// The picture of a window tree, as the screen shows it.
#include "platform/win/gdi/Compose.h"

#include <algorithm>
#include <cstring>

#include "platform/win/gdi/GdiState.h"
#include "platform/win/system/SystemFacts.h"

namespace {

using hvn::win::detail::SurfaceLayer;

void FillPart(uint8_t* base, size_t stride, const RECT& r, const RECT& clip, COLORREF colour)
{
    RECT part;
    if (!IntersectRect(&part, &r, &clip))
        return;
    const uint8_t px[4] = {GetBValue(colour), GetGValue(colour), GetRValue(colour), 0};
    for (LONG y = part.top; y < part.bottom; ++y) {
        uint8_t* row = base + size_t(y) * stride + size_t(part.left) * 4;
        for (LONG x = part.left; x < part.right; ++x, row += 4)
            std::memcpy(row, px, 4);
    }
}

// One ring of a frame, `inset` pixels inside the window rectangle.
void Ring(uint8_t* base, size_t stride, const RECT& window, int inset, const RECT& clip, COLORREF colour)
{
    const RECT r{window.left + inset, window.top + inset, window.right - inset, window.bottom - inset};
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    FillPart(base, stride, RECT{r.left, r.top, r.right, r.top + 1}, clip, colour);
    FillPart(base, stride, RECT{r.left, r.bottom - 1, r.right, r.bottom}, clip, colour);
    FillPart(base, stride, RECT{r.left, r.top, r.left + 1, r.bottom}, clip, colour);
    FillPart(base, stride, RECT{r.right - 1, r.top, r.right, r.bottom}, clip, colour);
}

// A child's frame: its outermost line dark, the lines inside it in the colour of what they
// surround (the window colour inside a client edge, the face colour elsewhere). Captions of
// children are not drawn; a child's frame area above its client is the face colour.
void DrawFrame(const SurfaceLayer& layer, const RECT& clip, uint8_t* base, size_t stride, const COLORREF* colours)
{
    const RECT& w = layer.window;
    const RECT& c = layer.client;
    const int thickness = std::max({c.left - w.left, c.top - w.top, w.right - c.right, w.bottom - c.bottom});
    if (thickness <= 0)
        return;
    RECT part;
    if (!IntersectRect(&part, &clip, &layer.windowVisible))
        return;
    const bool plainBorder = (layer.style & WS_BORDER) && !(layer.style & (WS_DLGFRAME | WS_THICKFRAME)) &&
                             !(layer.exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME));
    // What the rings do not cover (a caption band) takes the face colour first.
    FillPart(base, stride, w, part, colours[COLOR_BTNFACE]);
    const COLORREF inner = (layer.exStyle & WS_EX_CLIENTEDGE) ? colours[COLOR_WINDOW] : colours[COLOR_BTNFACE];
    for (int i = 0; i < thickness; ++i)
        Ring(base, stride, w, i, part, i == 0 ? colours[plainBorder ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW] : inner);
}

} // namespace

namespace hvn::win::detail {

void ComposeTopLevel(const std::vector<SurfaceLayer>& layers, const RECT& area, uint8_t* base, size_t stride)
{
    using namespace hvn::win::gdi;
    Gdi& g = G();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    for (size_t i = 0; i < layers.size(); ++i) {
        const SurfaceLayer& layer = layers[i];
        if (i > 0)
            DrawFrame(layer, area, base, stride, g.sysColours);
        RECT part;
        if (!IntersectRect(&part, &area, &layer.visible))
            continue;
        if (i == 0) // what the top-level never drew into is black
            for (LONG y = part.top; y < part.bottom; ++y)
                std::memset(base + size_t(y) * stride + size_t(part.left) * 4, 0, size_t(part.right - part.left) * 4);
        auto it = g.surfaces.find(layer.hwnd);
        if (it == g.surfaces.end())
            continue; // never drawn into: what lies below shows
        Raster& r = *it->second;
        if (r.bpp != 32)
            continue;
        // The surface may not have followed a new size yet.
        const RECT have{layer.client.left, layer.client.top, layer.client.left + r.width, layer.client.top + r.height};
        if (!IntersectRect(&part, &part, &have))
            continue;
        const size_t bytes = size_t(part.right - part.left) * 4;
        for (LONG y = part.top; y < part.bottom; ++y) {
            uint8_t* to = base + size_t(y) * stride + size_t(part.left) * 4;
            std::memcpy(to, r.Row(y - layer.client.top) + size_t(part.left - layer.client.left) * 4, bytes);
            for (size_t x = 3; x < bytes; x += 4) // the alpha byte is not a colour
                to[x] = 0;
        }
    }
}

} // namespace hvn::win::detail

namespace hvn::win {

HBITMAP CaptureWindowPicture(HWND window)
{
    const detail::TopLevelFacts facts = detail::FactsOfTopLevel(window);
    if (!facts.exists || (facts.style & WS_CHILD))
        return nullptr;
    const int width = std::max<LONG>(facts.client.right - facts.client.left, 1);
    const int height = std::max<LONG>(facts.client.bottom - facts.client.top, 1);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!picture)
        return nullptr;
    const std::vector<detail::SurfaceLayer> layers = detail::LayersOf(window);
    detail::ComposeTopLevel(layers, RECT{0, 0, width, height}, static_cast<uint8_t*>(bits), size_t(width) * 4);
    return picture;
}

} // namespace hvn::win
