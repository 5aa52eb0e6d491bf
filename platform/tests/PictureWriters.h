/*
 * Builds complete BMP, PNG and JPEG files in memory, so that picture readers can be tested against
 * known pixels. Each encoder returns the bytes of a file, and TempFile puts such bytes on disk for
 * code that needs a path. The small Put functions append integers to the growing vector: low byte
 * first for BMP, high byte first for PNG. The encoders do not check their input, so the caller
 * must supply a value for every pixel and channel.
 */
#pragma once
// Picture files for tests: BMP written by hand, PNG through zlib, JPEG through libjpeg.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <unistd.h>
#include <zlib.h>

#include "platform/tests/TempFolder.h"

namespace picture_test {

// Only the low 16 bits are written: 0x1234 becomes 34 12.
inline void Put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// High byte first: 0x00000102 becomes 00 00 01 02.
inline void PutBe32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}

// A bitmap from 0xAARRGGBB pixels (top row first): 24 bits, or 32 bits with an alpha
// mask in a v5 header. Rows bottom first unless topDown.
inline std::vector<uint8_t> EncodeBmp(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb, bool alpha = false,
                                      bool topDown = false)
{
    const uint32_t bpp = alpha ? 32 : 24;
    // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits give (72 + 31) / 32 * 4 =
    // 12 bytes, of which 9 are pixels.
    const uint32_t stride = ((w * bpp + 31) / 32) * 4;
    const uint32_t infoSize = alpha ? 124 : 40;
    const uint32_t offBits = 14 + infoSize;
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, offBits + stride * h);
    Put32(b, 0);
    Put32(b, offBits);
    Put32(b, infoSize);
    Put32(b, w);
    // A negative height is how the format marks rows stored top first.
    Put32(b, topDown ? uint32_t(-int32_t(h)) : h);
    Put16(b, 1);
    Put16(b, bpp);
    // 3 means that channel masks describe the pixels, 0 that they are plain uncompressed ones.
    Put32(b, alpha ? 3 : 0);
    Put32(b, stride * h);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    if (alpha) {
        // Red, green, blue and alpha masks. They match the pixel bytes written below, since a
        // low-byte-first 0xAARRGGBB is stored as B, G, R, A.
        Put32(b, 0x00FF0000);
        Put32(b, 0x0000FF00);
        Put32(b, 0x000000FF);
        Put32(b, 0xFF000000);
        // Zeroes fill the rest of the v5 header, up to byte 138 where offBits says the pixels
        // begin.
        b.resize(14 + infoSize, 0);
    }
    for (uint32_t r = 0; r < h; ++r) {
        // For h = 3 stored bottom first, the rows come out as 2, 1, 0.
        const uint32_t y = topDown ? r : h - 1 - r;
        const size_t start = b.size();
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t p = argb[size_t(y) * w + x];
            b.push_back(uint8_t(p));
            b.push_back(uint8_t(p >> 8));
            b.push_back(uint8_t(p >> 16));
            if (alpha)
                b.push_back(uint8_t(p >> 24));
        }
        // Adds the padding counted in the stride; a reader would take the next row from the wrong
        // place without it.
        b.resize(start + stride, 0);
    }
    return b;
}

// PNG: samples per pixel as the colour type has channels, row by row, top first.
struct PngSpec {
    uint32_t width = 1, height = 1;
    uint8_t colourType = 6, depth = 8;
    bool interlaced = false;
    // One entry per sample at any depth, width * height * channels in all. Below 8 bits a value
    // must fit the depth, as it is not masked when packed.
    std::vector<uint16_t> samples;
    std::vector<uint8_t> palette; // RGB triples
    std::vector<uint8_t> trns;    // the tRNS chunk's bytes, when not empty
};

inline void PngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body)
{
    PutBe32(out, uint32_t(body.size()));
    // Taken after the length is written, because the checksum covers the type and the body but not
    // the length.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    PutBe32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// Types 2, 4 and 6 are RGB, grey with alpha, and RGBA; grey (0) and palette (3) have one sample
// per pixel.
inline int PngChannels(uint8_t colourType)
{
    switch (colourType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
    }
}

// Rows are filtered with every filter type in turn; the data is split over two IDATs.
inline std::vector<uint8_t> EncodePng(const PngSpec& s)
{
    const int ch = PngChannels(s.colourType);
    // The seven interlace passes as first column, first row, column step and row step. A plain
    // picture is a single pass with steps of 1.
    const uint32_t passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const uint32_t whole[1][4] = {{0, 0, 1, 1}};
    const auto* list = s.interlaced ? passes : whole;
    const int count = s.interlaced ? 7 : 1;
    // The distance in bytes to the same sample of the pixel on the left, as the filters need it: 6
    // for 16-bit RGB, and never below 1, even for 1-bit pixels.
    const size_t bpp = std::max<size_t>(1, size_t(ch) * s.depth / 8);
    std::vector<uint8_t> raw;
    int filter = 0;
    for (int p = 0; p < count; ++p) {
        const uint32_t x0 = list[p][0], y0 = list[p][1], dx = list[p][2], dy = list[p][3];
        // Rounds up the columns this pass meets: with x0 = 4 and dx = 8, a width of 5 gives (1 +
        // 7) / 8 = 1. A width of 4 gives 0, and the comparison keeps the unsigned subtraction from
        // wrapping.
        const uint32_t pw = s.width > x0 ? (s.width - x0 + dx - 1) / dx : 0;
        const uint32_t ph = s.height > y0 ? (s.height - y0 + dy - 1) / dy : 0;
        // A pass without pixels adds nothing to the data, not even filter bytes.
        if (!pw || !ph)
            continue;
        const size_t rowBytes = (size_t(pw) * ch * s.depth + 7) / 8;
        // Each pass is filtered as a picture of its own, so its first row has zeroes above it.
        std::vector<uint8_t> prev(rowBytes, 0), row(rowBytes);
        for (uint32_t y = 0; y < ph; ++y) {
            std::fill(row.begin(), row.end(), 0);
            for (uint32_t x = 0; x < pw; ++x)
                for (int c = 0; c < ch; ++c) {
                    const uint32_t v = s.samples[(size_t(y0 + y * dy) * s.width + x0 + x * dx) * ch + c];
                    const size_t k = size_t(x) * ch + c;
                    if (s.depth == 16) {
                        row[2 * k] = uint8_t(v >> 8);
                        row[2 * k + 1] = uint8_t(v);
                    } else if (s.depth == 8) {
                        row[k] = uint8_t(v);
                    } else {
                        const size_t bit = k * s.depth;
                        // Samples fill a byte from its high bits: at depth 2 the second sample
                        // starts at bit 2 and is shifted left by 8 - 2 - 2 = 4.
                        row[bit / 8] |= uint8_t(v << (8 - s.depth - bit % 8));
                    }
                }
            // The counter runs on across passes, so that even short passes share in all five
            // filters.
            const int f = filter++ % 5;
            raw.push_back(uint8_t(f));
            for (size_t i = 0; i < rowBytes; ++i) {
                // The left, upper and upper-left bytes, 0 where there is none. They come from the
                // unfiltered rows, which is what a reader has rebuilt by then.
                const int a = i >= bpp ? row[i - bpp] : 0, b = y ? prev[i] : 0, c = (y && i >= bpp) ? prev[i - bpp] : 0;
                int pred = 0;
                if (f == 1)
                    pred = a;
                else if (f == 2)
                    pred = b;
                else if (f == 3)
                    pred = (a + b) / 2;
                else if (f == 4) {
                    // The Paeth filter picks the neighbour nearest to a + b - c, preferring a,
                    // then b, on a tie. With a = 10, b = 20, c = 12 the estimate is 18, the
                    // distances are 8, 2 and 6, and b is taken.
                    const int q = a + b - c, pa = std::abs(q - a), pb = std::abs(q - b), pc = std::abs(q - c);
                    pred = (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
                }
                // The difference wraps modulo 256: 5 - 10 is stored as 251, and the reader's
                // addition wraps back.
                raw.push_back(uint8_t(row[i] - pred));
            }
            prev = row;
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    // packedSize goes in as the room available and comes out as the length used, to which the
    // vector is then cut.
    compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9);
    packed.resize(packedSize);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    PutBe32(ihdr, s.width);
    PutBe32(ihdr, s.height);
    ihdr.push_back(s.depth);
    ihdr.push_back(s.colourType);
    ihdr.push_back(0);
    ihdr.push_back(0);
    ihdr.push_back(s.interlaced ? 1 : 0);
    PngChunk(out, "IHDR", ihdr);
    if (!s.palette.empty())
        PngChunk(out, "PLTE", s.palette);
    if (!s.trns.empty())
        PngChunk(out, "tRNS", s.trns);
    // An optional text chunk that a reader has to step over to reach the pixels.
    PngChunk(out, "tEXt", std::vector<uint8_t>{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'x'});
    // The two chunks carry one zlib stream cut in the middle, so a reader must join them before
    // unpacking.
    const size_t half = packed.size() / 2;
    PngChunk(out, "IDAT", std::vector<uint8_t>(packed.begin(), packed.begin() + long(half)));
    PngChunk(out, "IDAT", std::vector<uint8_t>(packed.begin() + long(half), packed.end()));
    PngChunk(out, "IEND", {});
    return out;
}

// JPEG of 1 (grey), 3 (RGB) or 4 (CMYK, Adobe: 255 is no ink) components per pixel,
// top row first.
inline std::vector<uint8_t> EncodeJpeg(uint32_t w, uint32_t h, int components, const std::vector<uint8_t>& samples,
                                       int quality = 95)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    // The error handler has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on a fatal error.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer and may replace it as it grows, so pointer and size are final
    // only after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = w;
    cinfo.image_height = h;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < h) {
        // jpeg_write_scanlines advances next_scanline, which moves the loop on. The cast is needed
        // because its row type is not const, though the samples are only read.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(cinfo.next_scanline) * w * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    // The memory from jpeg_mem_dest belongs to the caller and is not released by
    // jpeg_destroy_compress.
    std::free(buffer);
    return out;
}

// A file in a private folder of its own under the test's temporary folder; the folder goes
// with everything in it (what the code under test wrote beside the file too) at the end of
// the scope.
class TempFile {
public:
    // A file that cannot be opened is not reported: Path() then names a file that does not exist.
    // Empty bytes still create an empty file.
    explicit TempFile(const std::vector<uint8_t>& bytes, const std::string& suffix = ".img")
        : m_path(m_folder.File("picture" + suffix))
    {
        FILE* f = std::fopen(m_path.c_str(), "wb");
        if (f) {
            if (!bytes.empty())
                std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return m_path; }
    // Widens byte by byte, which suits ASCII paths only.
    std::wstring WidePath() const { return std::wstring(m_path.begin(), m_path.end()); }

private:
    // Must stay declared before m_path, whose initialiser asks the folder for the file's name.
    testsupport::TempFolder m_folder{"corvan-picture-"};
    std::string m_path;
};

} // namespace picture_test
