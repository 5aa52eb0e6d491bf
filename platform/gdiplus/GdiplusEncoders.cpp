// Saving pictures: the encoder list and Image::Save.
#include <cstring>
#include <string>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/ImageEncode.h"
#include "platform/win/Errors.h"

namespace Gdiplus {

// Save compares each parameter's Guid with this one to find the JPEG quality; parameters with
// another Guid are skipped.
const GUID EncoderQuality = {0x1D5BE4B5, 0xFA4A, 0x452D, {0x9C, 0xDD, 0x5D, 0xB3, 0x51, 0x05, 0xE7, 0xEB}};

namespace {

// Ties a codec description to the format the hvn::gdiplus encoders switch on, so Save gets from a
// Clsid to a format in one lookup.
struct Encoder {
    hvn::gdiplus::ImageFormat format;
    ImageCodecInfo info;
};

// The well-known encoder identifiers of GDI+.
constexpr GUID kBmp = {0x557CF400, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
constexpr GUID kJpeg = {0x557CF401, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
constexpr GUID kPng = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
constexpr GUID kBmpFormat = {0xB96B3CAB, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
constexpr GUID kJpegFormat = {0xB96B3CAE, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
constexpr GUID kPngFormat = {0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

const Encoder kEncoders[] = {
    {hvn::gdiplus::ImageFormat::Bmp,
     {kBmp, kBmpFormat, L"Built-in BMP Codec", nullptr, L"BMP", L"*.BMP;*.DIB;*.RLE", L"image/bmp", 0x10007, 1, 0, 0,
      nullptr, nullptr}},
    {hvn::gdiplus::ImageFormat::Jpeg,
     {kJpeg, kJpegFormat, L"Built-in JPEG Codec", nullptr, L"JPEG", L"*.JPG;*.JPEG;*.JPE;*.JFIF", L"image/jpeg", 0x10007,
      1, 0, 0, nullptr, nullptr}},
    {hvn::gdiplus::ImageFormat::Png,
     {kPng, kPngFormat, L"Built-in PNG Codec", nullptr, L"PNG", L"*.PNG", L"image/png", 0x10007, 1, 0, 0, nullptr,
      nullptr}},
};

bool Same(const GUID& a, const GUID& b)
{
    // A GUID is 4 + 2 + 2 + 8 bytes with no padding, so comparing the raw 16 bytes compares the
    // fields.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// Callers ask here first, then pass both numbers to GetImageEncoders. The size counts the
// ImageCodecInfo structs alone, with no room added for their texts.
Status GetImageEncodersSize(UINT* count, UINT* size)
{
    if (!count || !size)
        return InvalidParameter;
    *count = UINT(std::size(kEncoders));
    *size = UINT(sizeof(ImageCodecInfo) * std::size(kEncoders));
    return Ok;
}

Status GetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders)
{
    // The count must match the table exactly, while the size may be larger than needed.
    if (!encoders || count != std::size(kEncoders) || size < sizeof(ImageCodecInfo) * std::size(kEncoders))
        return InvalidParameter;
    for (size_t i = 0; i < std::size(kEncoders); ++i)
        encoders[i] = kEncoders[i].info;
    return Ok;
}

// Each exit stores its status in m_lastStatus as well as returning it. The file is touched only
// after the picture is encoded in memory, so a failed encode leaves an existing file as it was.
Status Image::Save(const WCHAR* filename, const CLSID* encoder, const EncoderParameters* parameters)
{
    if (!filename || !encoder)
        return m_lastStatus = InvalidParameter;
    if (m_locked)
        return m_lastStatus = ObjectBusy;
    const Encoder* chosen = nullptr;
    for (const Encoder& e : kEncoders)
        if (Same(e.info.Clsid, *encoder))
            chosen = &e;
    if (!chosen)
        return m_lastStatus = FileNotFound;
    // The colours are converted in a copy, so the picture keeps its own pixels and format.
    hvn::gdiplus::DecodedImage image;
    image.width = m_width;
    image.height = m_height;
    try {
        image.pixels = m_pixels;
    } catch (const std::bad_alloc&) {
        return m_lastStatus = OutOfMemory;
    }
    for (uint32_t& p : image.pixels) {
        if (m_format == PixelFormat32bppRGB) {
            // The top byte of this format is not alpha, so it is set to opaque.
            p |= 0xFF000000u;
        } else if (m_format == PixelFormat32bppPARGB) {
            // Straight colours for the file.
            const uint32_t a = p >> 24;
            // Divides by alpha with rounding: a = 128 and c = 64 give (16320 + 64) / 128 = 128. A
            // channel above its alpha is capped at 255, and zero alpha gives black instead of a
            // division by zero.
            auto un = [a](uint32_t c) { return a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0u; };
            p = (a << 24) | un((p >> 16) & 0xFF) << 16 | un((p >> 8) & 0xFF) << 8 | un(p & 0xFF);
        }
    }
    std::vector<uint8_t> bytes;
    bool ok;
    if (chosen->format == hvn::gdiplus::ImageFormat::Jpeg) {
        // Used when no parameter fits. If several fit, the last one wins; one with another type or
        // no value is passed over.
        int quality = 75;
        for (UINT i = 0; parameters && i < parameters->Count; ++i) {
            const EncoderParameter& ep = parameters->Parameter[i];
            if (Same(ep.Guid, EncoderQuality) && ep.Type == EncoderParameterValueTypeLong && ep.NumberOfValues >= 1 &&
                ep.Value)
                quality = int(*static_cast<const LONG*>(ep.Value));
        }
        if (quality < 0 || quality > 100)
            return m_lastStatus = InvalidParameter;
        // Callers may ask for 0, but EncodeJpeg's scale starts at 1.
        ok = hvn::gdiplus::EncodeJpeg(image, std::max(quality, 1), bytes);
    } else {
        ok = hvn::gdiplus::Encode(chosen->format, image, m_format != PixelFormat32bppRGB, bytes);
    }
    if (!ok)
        return m_lastStatus = GenericError;
    const uint32_t error = hvn::gdiplus::WritePictureFile(filename, bytes);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return m_lastStatus = FileNotFound;
    if (error == ERROR_ACCESS_DENIED)
        return m_lastStatus = AccessDenied;
    return m_lastStatus = error ? Win32Error : Ok;
}

} // namespace Gdiplus
