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
// The rules of readers that grew up beside the relief tool's bitmap reader, each off by default.
struct BmpReadRules {
    // 16-bit 5-5-5 channels widened by a shift of three (0x1F gives 0xF8), not scaled to 0xFF.
    bool shiftFiveBitChannels = false;
    // The colour table is the entries between the header and the pixel data: a count of 0 or
    // over 256 means none, and the pixels of a palette depth then stay 0. Pixels a run code
    // skips stay 0 too.
    bool tableBeforePixels = false;
    // The 64-byte OS/2 2.x header (its compression field ignored, 4-byte table entries), and
    // both OS/2 headers with any first two bytes.
    bool os2Headers = false;
};
HVN_PLATFORM_API bool DecodeBmpWithRules(const uint8_t* data, size_t size, const BmpReadRules& rules,
                                         DecodedImage& out);
HVN_PLATFORM_API bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out);
HVN_PLATFORM_API bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out);
// By the signature of the data.
HVN_PLATFORM_API bool DecodeImage(const uint8_t* data, size_t size, DecodedImage& out);

// Shared by the decoders: a size within the limit, nonzero.
bool ImageSizeAllowed(uint64_t width, uint64_t height);

} // namespace hvn::gdiplus
