/*
 * Turns straight ARGB pixels into PNG, JPEG or BMP bytes in memory and writes finished bytes to
 * disk. Encode picks the encoder; each one empties its output, checks the picture with Valid and
 * then builds the whole file in a vector. WritePictureFile knows nothing of formats and is called
 * afterwards with the result. The small Put helpers fix the byte order: big-endian for PNG,
 * little-endian for BMP.
 */
#include "platform/gdiplus/ImageEncode.h"

#include <cerrno>
#include <cstdio>
#include <cwctype>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "platform/gdiplus/JpegErrorManager.h"
#include "platform/win/Errors.h"
#include "platform/win/files/Paths.h"

namespace hvn::gdiplus {

namespace {

void PutBe32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}

void PutLe16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void PutLe32(std::vector<uint8_t>& b, uint32_t v)
{
    PutLe16(b, v & 0xFFFF);
    PutLe16(b, v >> 16);
}

void Chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size)
{
    // The length field counts the data alone, but the checksum also covers the four type bytes.
    // That is why start is taken after the length is written and the CRC runs over size + 4 bytes.
    // An empty chunk such as IEND still gets a checksum of its type.
    PutBe32(out, uint32_t(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + start, uInt(size + 4));
    PutBe32(out, uint32_t(crc));
}

bool Valid(const DecodedImage& image)
{
    // The encoders index pixels by y * width + x without further checks, so the vector must hold
    // exactly width * height entries.
    return image.width > 0 && image.height > 0 && ImageSizeAllowed(image.width, image.height) &&
           image.pixels.size() == size_t(image.width) * image.height;
}

} // namespace

bool EncodePng(const DecodedImage& image, bool keepAlpha, std::vector<uint8_t>& out)
{
    out.clear();
    if (!Valid(image))
        return false;
    const size_t channels = keepAlpha ? 4 : 3;
    // The extra byte holds the row's filter type: a row of 2 pixels with alpha takes 1 + 2 * 4 = 9
    // bytes.
    const size_t rowBytes = 1 + size_t(image.width) * channels;
    // Filter type 0 (none) on every row; zlib does the work.
    std::vector<uint8_t> raw(rowBytes * image.height);
    for (uint32_t y = 0; y < image.height; ++y) {
        uint8_t* row = raw.data() + y * rowBytes;
        row[0] = 0;
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint32_t p = image.pixels[size_t(y) * image.width + x];
            uint8_t* px = row + 1 + x * channels;
            px[0] = uint8_t(p >> 16);
            px[1] = uint8_t(p >> 8);
            px[2] = uint8_t(p);
            if (keepAlpha)
                px[3] = uint8_t(p >> 24);
        }
    }
    // compressBound gives the worst case, so the buffer cannot be too small. compress2 then
    // replaces packedSize with the real length, which is the one the IDAT chunk must use.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK)
        return false;
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    out.assign(signature, signature + 8);
    std::vector<uint8_t> header;
    PutBe32(header, image.width);
    PutBe32(header, image.height);
    header.push_back(8);                    // bit depth
    header.push_back(keepAlpha ? 6 : 2);    // colour type: RGBA or RGB
    header.insert(header.end(), {0, 0, 0}); // deflate, adaptive filters, no interlace
    Chunk(out, "IHDR", header.data(), header.size());
    Chunk(out, "IDAT", packed.data(), packedSize);
    Chunk(out, "IEND", nullptr, 0);
    return true;
}

namespace {

// Runs libjpeg between setjmp and its calls with nothing that owns a destructor.
bool CompressJpeg(jpeg_compress_struct& cinfo, JpegErrorManager& errors, const uint8_t* rgb, uint32_t width,
                  uint32_t height, int quality, unsigned char** buffer, unsigned long* size)
{
    // The handlers and the jump point must be in place before the first libjpeg call, since
    // creation itself can report an error. The caller zeroes cinfo, so destroying it after such an
    // early failure does nothing.
    errors.Install(cinfo);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // With a null buffer and zero size, libjpeg allocates the output itself and enlarges it as
    // needed.
    jpeg_mem_dest(&cinfo, buffer, size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop. Rows lie width * 3 bytes
    // apart without padding; the cast only satisfies the non-const parameter, as libjpeg does not
    // change its input rows.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + size_t(cinfo.next_scanline) * width * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

bool EncodeJpeg(const DecodedImage& image, int quality, std::vector<uint8_t>& out)
{
    out.clear();
    // 65500 is libjpeg's own largest side, JPEG_MAX_DIMENSION.
    if (!Valid(image) || image.width > 65500 || image.height > 65500)
        return false;
    std::vector<uint8_t> rgb(size_t(image.width) * image.height * 3);
    // Alpha is dropped, not blended: a fully transparent pixel is written with whatever colour it
    // holds.
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        rgb[i * 3] = uint8_t(image.pixels[i] >> 16);
        rgb[i * 3 + 1] = uint8_t(image.pixels[i] >> 8);
        rgb[i * 3 + 2] = uint8_t(image.pixels[i]);
    }
    jpeg_compress_struct cinfo{};
    JpegErrorManager errors{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = CompressJpeg(cinfo, errors, rgb.data(), image.width, image.height,
                                 quality < 1 ? 1 : quality > 100 ? 100 : quality, &buffer, &size);
    // The buffer came from malloc inside libjpeg, so its bytes are copied into the vector before
    // free releases it.
    if (ok && buffer)
        out.assign(buffer, buffer + size);
    std::free(buffer);
    return ok && !out.empty();
}

bool EncodeBmp(const DecodedImage& image, bool keepAlpha, std::vector<uint8_t>& out)
{
    out.clear();
    if (!Valid(image))
        return false;
    const uint32_t bpp = keepAlpha ? 32 : 24;
    // Rows are padded to a multiple of 4 bytes. Three pixels of 24 bits make (72 + 31) / 32 * 4 =
    // 12 bytes, 9 of them colour.
    const uint64_t stride = ((uint64_t(image.width) * bpp + 31) / 32) * 4;
    const uint32_t infoSize = keepAlpha ? 124 : 40;
    const uint32_t offBits = 14 + infoSize;
    const uint64_t total = offBits + stride * image.height;
    // The file size, pixel offset and image size are 32-bit fields, so a larger file could not be
    // described.
    if (total > 0xFFFFFFFFu)
        return false;
    out.reserve(size_t(total));
    out.push_back('B');
    out.push_back('M');
    PutLe32(out, uint32_t(total));
    PutLe32(out, 0);
    PutLe32(out, offBits);
    PutLe32(out, infoSize);
    PutLe32(out, image.width);
    // A positive height marks the rows as bottom-up, which the pixel loop below must match.
    PutLe32(out, image.height); // bottom-up
    PutLe16(out, 1);
    PutLe16(out, bpp);
    PutLe32(out, keepAlpha ? 3 : 0); // BI_BITFIELDS with masks, else BI_RGB
    PutLe32(out, uint32_t(stride * image.height));
    PutLe32(out, 3780); // 96 dpi
    PutLe32(out, 3780);
    PutLe32(out, 0);
    PutLe32(out, 0);
    // The fields so far fill 40 bytes. Four masks and the colour space add 20 and the zeros 64,
    // giving the 124 announced in infoSize; a change here must keep that sum, or offBits points to
    // the wrong place.
    if (keepAlpha) {
        PutLe32(out, 0x00FF0000u);
        PutLe32(out, 0x0000FF00u);
        PutLe32(out, 0x000000FFu);
        PutLe32(out, 0xFF000000u);
        PutLe32(out, 0x73524742u); // 'sRGB'
        out.resize(out.size() + 36 + 12 + 16, 0); // endpoints, gamma, intent and profile
    }
    // Testing before the decrement lets the unsigned counter run from height - 1 down to 0 without
    // wrapping.
    for (uint32_t y = image.height; y-- > 0;) {
        const size_t start = out.size();
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint32_t p = image.pixels[size_t(y) * image.width + x];
            out.push_back(uint8_t(p));
            out.push_back(uint8_t(p >> 8));
            out.push_back(uint8_t(p >> 16));
            if (keepAlpha)
                out.push_back(uint8_t(p >> 24));
        }
        // Fills the row up to the stride with zeros; with alpha the row already ends on 4 bytes.
        out.resize(start + size_t(stride), 0);
    }
    return true;
}

ImageFormat FormatForFileName(const std::wstring& fileName)
{
    const size_t dot = fileName.find_last_of(L'.');
    const size_t slash = fileName.find_last_of(L"\\/");
    // A dot before the last separator belongs to a folder: "C:\pics.old\photo" has no extension. A
    // name ending in a dot gives an empty one and also ends as Unknown.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && slash > dot))
        return ImageFormat::Unknown;
    std::wstring ext = fileName.substr(dot + 1);
    for (wchar_t& c : ext)
        c = wchar_t(std::towlower(wint_t(c)));
    if (ext == L"png")
        return ImageFormat::Png;
    if (ext == L"jpg" || ext == L"jpeg" || ext == L"jpe" || ext == L"jfif")
        return ImageFormat::Jpeg;
    if (ext == L"bmp" || ext == L"dib")
        return ImageFormat::Bmp;
    return ImageFormat::Unknown;
}

bool Encode(ImageFormat format, const DecodedImage& image, bool keepAlpha, std::vector<uint8_t>& out)
{
    switch (format) {
    case ImageFormat::Png: return EncodePng(image, keepAlpha, out);
    // JPEG has no alpha, so keepAlpha goes unused here, and the quality is the same 75 that
    // Image::Save starts from.
    case ImageFormat::Jpeg: return EncodeJpeg(image, 75, out);
    case ImageFormat::Bmp: return EncodeBmp(image, keepAlpha, out);
    // Unlike the encoders, this branch leaves out as it was.
    default: return false;
    }
}

uint32_t WritePictureFile(const std::wstring& path, const std::vector<uint8_t>& bytes)
{
    const std::string target = hvn::win::ToFsPath(std::wstring_view(path));
    if (target.empty())
        return ERROR_INVALID_PARAMETER;
    // A private temporary beside the target, renamed over it when complete.
    std::string temporary = target + ".XXXXXX";
    // mkstemp replaces the X's in place and creates the file. It sits in the target's folder so
    // that the rename stays within one file system.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return hvn::win::ErrnoToWin32(errno);
    size_t done = 0;
    int err = 0;
    // A write may take only part of the data, so the loop goes on from done; an interrupted call
    // is simply repeated.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        done += size_t(n);
    }
    // close can report a write error that came late, so its result counts too, unless an earlier
    // error is already held.
    if (::close(fd) != 0 && !err)
        err = errno;
    // mkstemp makes the file readable by its owner only. The mode is widened before the rename, so
    // the picture appears under its final name with its final mode.
    if (!err && (::chmod(temporary.c_str(), 0644) != 0 || std::rename(temporary.c_str(), target.c_str()) != 0))
        err = errno;
    // The code was saved in err because unlink may overwrite errno.
    if (err) {
        ::unlink(temporary.c_str());
        return hvn::win::ErrnoToWin32(err);
    }
    return 0;
}

} // namespace hvn::gdiplus
