#pragma once
// Windows and OS/2 bitmap files for the relief tool: the headers with the colour table, then
// one 32-bit value per pixel with red in bits 24-31, green 16-23, blue 8-15 and 0 in bits 0-7,
// rows in the file's order (bottom row first for the usual positive heights). The pixels are
// decoded by the platform's bitmap decoder under the reader rules this tool has always had.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class MFile;

struct BitmapHeaderRecord {
    enum Kind : uint8_t { None = 0, Windows = 1, Os2 = 2 };
    Kind kind = None;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitsPerPixel = 0;
    // 0 none, 1 8-bit runs, 2 4-bit runs, 3 colour masks.
    uint32_t compression = 0;
    std::array<uint8_t, 14> fileHeader{};
    // In the pixel layout; for compression 3 the red, green and blue masks. Empty: none.
    std::vector<uint32_t> colourTable;
    // The whole file, for the pixel decoding.
    std::vector<uint8_t> bytes;
};

// None for a failed read, a header size other than 40 (or its longer versions 108 and 124),
// 12 or 64, a Windows header without "BM", or a file over 1 GiB.
std::optional<BitmapHeaderRecord> ReadBitmapFileHeader(MFile& stream);
// width x height values into `pixels`; false for a width or height of 0, a compression other
// than 0 to 3, or pixel data the decoder cannot read. Nothing is written outside the picture.
bool DecodeBitmapPixels(const BitmapHeaderRecord& record, std::vector<uint32_t>& pixels);
