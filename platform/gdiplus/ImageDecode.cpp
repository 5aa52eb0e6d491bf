/*
 * Picks a decoder by the first bytes of the data and keeps the pixel limit. DecodeImage hands the
 * whole buffer to the matching decoder, or empties out and fails. The PNG and JPEG decoders call
 * ImageSizeAllowed, which reads the atomic limit each time, so a change applies from the next
 * check on.
 */
#include "platform/gdiplus/ImageDecode.h"

#include <atomic>
#include <cstring>

namespace hvn::gdiplus {

namespace {
std::atomic<uint64_t> g_maxPixels{kDefaultMaxImagePixels};
}

uint64_t MaxImagePixels()
{
    return g_maxPixels.load(std::memory_order_relaxed);
}

void SetMaxImagePixels(uint64_t limit)
{
    g_maxPixels.store(limit ? limit : kDefaultMaxImagePixels, std::memory_order_relaxed);
}

bool ImageSizeAllowed(uint64_t width, uint64_t height)
{
    // With both sides below 2^31 the product stays below 2^62, so the multiplication cannot wrap
    // and slip under the limit.
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return false;
    return width * height <= MaxImagePixels();
}

ImageFormat SniffImageFormat(const uint8_t* data, size_t size)
{
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(data, png, 8) == 0)
        return ImageFormat::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return ImageFormat::Jpeg;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return ImageFormat::Bmp;
    return ImageFormat::Unknown;
}

bool DecodeImage(const uint8_t* data, size_t size, DecodedImage& out)
{
    switch (SniffImageFormat(data, size)) {
    case ImageFormat::Png: return DecodePng(data, size, out);
    case ImageFormat::Jpeg: return DecodeJpeg(data, size, out);
    case ImageFormat::Bmp: return DecodeBmp(data, size, out);
    case ImageFormat::Unknown: break;
    }
    out = DecodedImage();
    return false;
}

} // namespace hvn::gdiplus
