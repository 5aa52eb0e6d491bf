/*
 * Reads a whole bitmap file into memory, takes the size, format and colour table from its headers,
 * and later turns the same bytes into pixels. ReadBitmapFileHeader must succeed first, since
 * DecodeBitmapPixels works on the record it fills and does not touch the stream. The image decoder
 * does the unpacking; the code here restores the file's row order and moves the channels into the
 * tool's layout.
 */
#include "kernel/formats/export/BitmapFileDecoder.h"

#include <algorithm>
#include <cstring>

#include "common/files/MFile.h"
#include "platform/gdiplus/ImageDecode.h"

namespace {

// The limit also keeps the size within `unsigned`, so the casts around READ lose nothing.
constexpr int64_t kMaxFileBytes = int64_t(1) << 30;

// Built byte by byte, so neither the alignment of `p` nor the machine's byte order matters.
uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t PixelLayout(uint8_t red, uint8_t green, uint8_t blue)
{
    return uint32_t(red) << 24 | uint32_t(green) << 16 | uint32_t(blue) << 8;
}

} // namespace

std::optional<BitmapHeaderRecord> ReadBitmapFileHeader(MFile& stream)
{
    const int64_t size = stream.SIZE();
    // 18 bytes are the 14-byte file header plus the four bytes that give the info header's size.
    if (size < 18 || size > kMaxFileBytes || !stream.SEEK(0, 0))
        return std::nullopt;
    BitmapHeaderRecord record;
    record.bytes.resize(size_t(size));
    if (stream.READ(record.bytes.data(), unsigned(size)) != unsigned(size))
        return std::nullopt;
    const uint8_t* data = record.bytes.data();
    std::memcpy(record.fileHeader.data(), data, 14);
    const uint32_t infoSize = Le32(data + 14);
    size_t tableStart = 0, entry = 4;
    // The version 4 and 5 headers begin as the 40-byte one; their masks sit where its
    // masks would follow it.
    if (infoSize == 40 || infoSize == 108 || infoSize == 124) {
        if (data[0] != 'B' || data[1] != 'M' || size < 14 + int64_t(infoSize))
            return std::nullopt;
        record.kind = BitmapHeaderRecord::Windows;
        record.width = int32_t(Le32(data + 18));
        record.height = int32_t(Le32(data + 22));
        record.bitsPerPixel = Le16(data + 28);
        record.compression = Le32(data + 30);
        // With masks the position is 54, that is 14 + 40, for all three header sizes. Otherwise
        // the table follows the full header, at 122 for size 108.
        tableStart = record.compression == 3 ? 54 : 14 + infoSize;
    } else if (infoSize == 12) {
        if (size < 26)
            return std::nullopt;
        record.kind = BitmapHeaderRecord::Os2;
        // This header has unsigned 16-bit sizes, so the height cannot be negative and the rows
        // always count as bottom-up.
        record.width = Le16(data + 18);
        record.height = Le16(data + 20);
        record.bitsPerPixel = Le16(data + 24);
        tableStart = 26;
        entry = 3;
    } else if (infoSize == 64) {
        if (size < 78)
            return std::nullopt;
        record.kind = BitmapHeaderRecord::Os2;
        record.width = int32_t(Le32(data + 18));
        record.height = int32_t(Le32(data + 22));
        record.bitsPerPixel = Le16(data + 28);
        tableStart = 78;
    } else {
        return std::nullopt;
    }
    const uint32_t offBits = Le32(data + 10);
    if (record.compression == 3) {
        if (size_t(size) >= tableStart + 12)
            for (int k = 0; k < 3; ++k)
                record.colourTable.push_back(Le32(data + tableStart + 4 * k));
    } else if (offBits > tableStart && offBits <= size_t(size)) {
        // The table's length comes from the gap before the pixels: offset 1078 with a table at 54
        // gives 1024 / 4 = 256 entries. A gap of more than 256 entries leaves the table empty.
        const size_t count = (offBits - tableStart) / entry;
        if (count >= 1 && count <= 256)
            for (size_t k = 0; k < count; ++k) {
                // File entries are stored blue, green, red.
                const uint8_t* e = data + tableStart + k * entry;
                record.colourTable.push_back(PixelLayout(e[2], e[1], e[0]));
            }
    }
    return record;
}

bool DecodeBitmapPixels(const BitmapHeaderRecord& record, std::vector<uint32_t>& pixels)
{
    if (record.kind == BitmapHeaderRecord::None || record.width == 0 || record.height == 0 ||
        record.compression > 3)
        return false;
    hvn::gdiplus::BmpReadRules rules;
    rules.shiftFiveBitChannels = true;
    rules.tableBeforePixels = true;
    rules.os2Headers = true;
    hvn::gdiplus::DecodedImage image;
    if (!hvn::gdiplus::DecodeBmpWithRules(record.bytes.data(), record.bytes.size(), rules, image))
        return false;
    // The decoded image's own size is used from here on, so the loops match its pixel buffer.
    const size_t width = image.width, height = image.height;
    pixels.assign(width * height, 0u);
    // The decoder gives the top row first; the file holds the bottom row first unless its
    // height is negative.
    const bool bottomUp = record.height > 0;
    for (size_t row = 0; row < height; ++row) {
        // In a bottom-up picture of 3 rows, output row 0 takes decoded row 2.
        const uint32_t* from = image.pixels.data() + (bottomUp ? height - 1 - row : row) * width;
        uint32_t* to = pixels.data() + row * width;
        // Drops the top byte and shifts the colours up: 0xFF112233 becomes 0x11223300.
        for (size_t x = 0; x < width; ++x)
            to[x] = (from[x] & 0x00FFFFFFu) << 8;
    }
    return true;
}
