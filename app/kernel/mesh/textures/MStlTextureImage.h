#pragma once
// The bitmap of a texture: 32-bit 0xAARRGGBB pixels, row by row, plus the picture's own
// aspect ratio (a loaded picture is stored square).
#include <cstdint>
#include <vector>

struct MStlTextureImage {
    // Above this many pixels Resize refuses, so a hostile size read from a file cannot
    // ask for gigabytes.
    static constexpr int64_t kMaxPixels = int64_t(1) << 26;

    std::vector<uint32_t> pixels; // width x height, row by row
    int32_t width = 0;
    int32_t height = 0;
    float widthOverHeight = 1.0f;

    // The same size keeps the pixels; another size gives a fresh array whose contents
    // the caller writes. Throws std::bad_alloc for a negative size or more than
    // kMaxPixels pixels, leaving the record as it was.
    void Resize(int32_t w, int32_t h);
};
