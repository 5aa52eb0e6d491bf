#pragma once
// What the software back-end's tests share: a renderer that records its textured
// rectangles, the pixels a window's client surface shows, and a renderer on a surface.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/gdi/RasterDC.h"
#include "render/soft/ColorBufferDIB.h"
#include "render/soft/DisplaySurfaceSoft.h"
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
    const int rows =
        GetDIBits(memory, hvn::win::GetClientSurface(window), 0, UINT(height), shown.data(), &info, DIB_RGB_COLORS);
    DeleteDC(memory);
    if (rows != height)
        shown.clear();
    for (uint32_t& pixel : shown)
        pixel &= 0xFFFFFFu;
    return shown;
}

// The identity projection puts world x and y on window pixels, rows from the top.
struct SoftRig {
    static constexpr int kWidth = 64, kHeight = 48;
    IVRenderSoft render;
    IVDisplaySurfaceSoft surface;
    int width, height;
    explicit SoftRig(int w = kWidth, int h = kHeight) : width(w), height(h)
    {
        EXPECT_TRUE(surface.SetWindowRect(RECT{0, 0, width, height}, true, nullptr));
        surface.Clear(RGB(0, 0, 0), true, true);
        EXPECT_TRUE(render.Attach(&surface, nullptr));
    }
    // Picture rows, from the top.
    uint32_t Pixel(int x, int y) { return *surface.GetColorBuffer()->PixelAt(x, y) & 0xFFFFFFu; }
    void Quad(float x0, float y0, float x1, float y1, float z0, float z1, const Vec3* normal = nullptr)
    {
        // Depth runs from z0 on the left to z1 on the right.
        const Vec3 a{x0, y0, z0}, b{x1, y0, z1}, c{x1, y1, z1}, d{x0, y1, z0};
        render.DrawTriangle(&a, &b, &c, normal);
        render.DrawTriangle(&a, &c, &d, normal);
    }
    int Count(uint32_t pixel)
    {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                n += Pixel(x, y) == pixel;
        return n;
    }
};

} // namespace rendertest
