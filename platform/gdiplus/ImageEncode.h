#pragma once
// Picture encoders behind the GDI+ stand-in and the ATL image: PNG by our own code over
// zlib, JPEG through libjpeg, BMP by hand. Pixels are straight 0xAARRGGBB, top row first.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdiplus/ImageDecode.h"

namespace hvn::gdiplus {

// 8-bit RGBA when alpha is kept, else RGB.
HVN_PLATFORM_API bool EncodePng(const DecodedImage& image, bool keepAlpha, std::vector<uint8_t>& out);
// Baseline, 4:2:0 at the given quality (1 to 100).
HVN_PLATFORM_API bool EncodeJpeg(const DecodedImage& image, int quality, std::vector<uint8_t>& out);
// 24 bits, or 32 bits with an alpha mask (BITMAPV5HEADER) when alpha is kept; bottom-up rows.
HVN_PLATFORM_API bool EncodeBmp(const DecodedImage& image, bool keepAlpha, std::vector<uint8_t>& out);

// The format for a file name's extension, case-blind: .png, .jpg/.jpeg/.jpe/.jfif, .bmp/.dib;
// Unknown for anything else.
HVN_PLATFORM_API ImageFormat FormatForFileName(const std::wstring& fileName);
HVN_PLATFORM_API bool Encode(ImageFormat format, const DecodedImage& image, bool keepAlpha, std::vector<uint8_t>& out);
// Writes the bytes to the path (Windows or file-system form) through a temporary file and a
// rename, so a failed save leaves no half-written picture. Answers a Windows error (0 when
// saved).
HVN_PLATFORM_API uint32_t WritePictureFile(const std::wstring& path, const std::vector<uint8_t>& bytes);

} // namespace hvn::gdiplus
