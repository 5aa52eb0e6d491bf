#pragma once
// Picture decoders behind the GDI+ stand-in: BMP and PNG by our own code, JPEG through
// libjpeg. Every decoder reads untrusted bytes: sizes are checked against the data left
// and against a pixel limit before anything is allocated for the pixels.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win/Export.h"

namespace hvn::gdiplus {

// Straight (not premultiplied) 0xAARRGGBB pixels, top row first.
struct DecodedImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;
};

enum class ImageFormat { Unknown, Bmp, Png, Jpeg };

// Pictures with more pixels than this are refused before their pixels are decoded.
HVN_PLATFORM_API uint64_t MaxImagePixels();
// For tools that decode many pictures (fuzzing); 0 restores the default.
HVN_PLATFORM_API void SetMaxImagePixels(uint64_t limit);
constexpr uint64_t kDefaultMaxImagePixels = uint64_t(1) << 26;

HVN_PLATFORM_API ImageFormat SniffImageFormat(const uint8_t* data, size_t size);

// Each answers false for data it cannot decode completely; out is then empty.
HVN_PLATFORM_API bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out);
HVN_PLATFORM_API bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out);
HVN_PLATFORM_API bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out);
// By the signature of the data.
HVN_PLATFORM_API bool DecodeImage(const uint8_t* data, size_t size, DecodedImage& out);

// Shared by the decoders: a size within the limit, nonzero.
bool ImageSizeAllowed(uint64_t width, uint64_t height);

} // namespace hvn::gdiplus
