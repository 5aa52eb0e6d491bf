#pragma once
// What the view's tests share: the one triangle their scenes draw and the pixels a window's
// client surface shows.
#include <cstdint>
#include <vector>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Window.h"
#include "render/soft/RenderSoft.h"

namespace viewtest {

// A flat triangle in window pixels (the identity projection) whose centroid is (160, 93).
inline void DrawTriangle(IVRender* render)
{
    auto* soft = static_cast<IVRenderSoft*>(render);
    soft->SetMaterialColor(0x0000FFu);
    const Vec3 a{40, 40, 0}, b{280, 40, 0}, c{160, 200, 0};
    soft->DrawTriangle(&a, &b, &c, nullptr);
}

// Rows from the top, blue in the low byte; empty when they cannot be read.
inline std::vector<uint32_t> Shown(HWND window, int width, int height)
{
    BITMAPINFO info = TopDownInfo32(width, height);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    HDC memory = CreateCompatibleDC(nullptr);
    const int rows =
        GetDIBits(memory, hvn::win::GetClientSurface(window), 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS);
    DeleteDC(memory);
    if (rows != height)
        pixels.clear();
    for (uint32_t& p : pixels)
        p &= 0xFFFFFFu;
    return pixels;
}

} // namespace viewtest
