#pragma once
// What the software back-end's tests share: a renderer that records its textured
// rectangles, and the pixels a window's client surface shows.
#include <cstdint>
#include <vector>

#include "platform/win/gdi/RasterDC.h"
#include "render/soft/RenderSoft.h"

namespace rendertest {

// Remembers the texture each textured rectangle was drawn with.
class RectRecorder : public IVRenderSoft {
public:
    std::vector<IVTexture*> drawn;
    void DrawTexturedRect(const Vec3*, const Vec3*, const Vec3*, IVTexture* texture, float, float, float, float,
                          bool) override
    {
        drawn.push_back(texture);
    }
};

// The window's client pixels in DIB order, rows from the top; empty when they cannot be read.
inline std::vector<uint32_t> ClientPixels(HWND window, int width, int height)
{
    BITMAPINFO info = TopDownInfo32(width, height);
    std::vector<uint32_t> shown(size_t(width) * size_t(height));
    HDC memory = CreateCompatibleDC(nullptr);
    const int rows = GetDIBits(memory, hvn::win::GetClientSurface(window), 0, UINT(height), shown.data(), &info,
                               DIB_RGB_COLORS);
    DeleteDC(memory);
    if (rows != height)
        shown.clear();
    for (uint32_t& pixel : shown)
        pixel &= 0xFFFFFFu;
    return shown;
}

} // namespace rendertest
