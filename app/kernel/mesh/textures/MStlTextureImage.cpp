/*
 * Sizes a texture's bitmap, building the new zero-filled array first and swapping it in only once
 * allocation has succeeded, so pixels, width and height stay in step.
 */
#include "kernel/mesh/textures/MStlTextureImage.h"

#include <cstddef>
#include <new>

void MStlTextureImage::Resize(int32_t w, int32_t h)
{
    if (width == w && height == h)
        return;
    if (w < 0 || h < 0 || int64_t(w) * int64_t(h) > kMaxPixels)
        throw std::bad_alloc();
    std::vector<uint32_t> fresh(std::size_t(w) * std::size_t(h));
    pixels.swap(fresh);
    width = w;
    height = h;
    // A zero height has no ratio; the previous one stays.
    if (h != 0)
        widthOverHeight = float(static_cast<long double>(w) / static_cast<long double>(h));
}
