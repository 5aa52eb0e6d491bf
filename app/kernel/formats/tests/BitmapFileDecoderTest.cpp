// Bitmap files into 32-bit pixels: files ImageMagick writes at every depth, and Debian's
// assimp test pictures, decode to the pixels ImageMagick reads from them (rows bottom first,
// red in the high byte); the 5-5-5 channels keep their top bits only; colour tables outside
// 1 to 256 entries are not read; an empty picture is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "kernel/formats/export/BitmapFileDecoder.h"
#include "StlFileTestSupport.h"

namespace {

using stlfile::TempFile;

bool HaveConvert()
{
    return std::system("command -v convert >/dev/null 2>&1") == 0;
}

std::string Slurp(const std::string& path)
{
    std::string s;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char b[65536];
        size_t n;
        while ((n = std::fread(b, 1, sizeof b, f)) > 0)
            s.append(b, n);
        std::fclose(f);
    }
    return s;
}

bool Decode(const std::string& path, BitmapHeaderRecord& record, std::vector<uint32_t>& pixels)
{
    const std::wstring wide(path.begin(), path.end());
    MFile file;
    if (!file.OPEN_READ(MFileName(wide.c_str())))
        return false;
    std::optional<BitmapHeaderRecord> read = ReadBitmapFileHeader(file);
    file.CLOSE();
    if (!read)
        return false;
    record = std::move(*read);
    return DecodeBitmapPixels(record, pixels);
}

// What ImageMagick reads from the file, top row first, as bytes r g b; `keep` masks each.
void ExpectSameAsConvert(const std::string& path, uint8_t keep = 0xFF)
{
    SCOPED_TRACE(path);
    BitmapHeaderRecord record;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(Decode(path, record, pixels));
    TempFile raw;
    ASSERT_EQ(std::system(("convert '" + path + "' -depth 8 rgb:'" + raw.path + "'").c_str()), 0);
    const std::string rgb = Slurp(raw.path);
    const size_t width = size_t(record.width), height = size_t(record.height);
    ASSERT_EQ(rgb.size(), 3 * width * height);
    ASSERT_EQ(pixels.size(), width * height);
    size_t wrong = 0;
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x) {
            const uint8_t* c = reinterpret_cast<const uint8_t*>(rgb.data()) + 3 * ((height - 1 - y) * width + x);
            const uint32_t want = uint32_t(c[0] & keep) << 24 | uint32_t(c[1] & keep) << 16 | uint32_t(c[2] & keep) << 8;
            if (pixels[y * width + x] != want && wrong++ < 3)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << pixels[y * width + x] << " not "
                              << want;
        }
    EXPECT_EQ(wrong, 0u);
}

// A 7 x 5 picture of `colours` distinct colours, as binary PPM.
void WritePpm(const std::string& path, int colours)
{
    std::string ppm = "P6\n7 5\n255\n";
    for (int i = 0; i < 35; ++i) {
        const int k = (i * 5 + i / 7) % colours;
        ppm += char(k * 37 % 256);
        ppm += char(255 - k * 23 % 256);
        ppm += char(k * 91 % 256);
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(ppm.data(), 1, ppm.size(), f);
    std::fclose(f);
}

TEST(BitmapFileDecoder, FilesWrittenByImageMagickDecodeAsItReadsThem)
{
    if (!HaveConvert())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    const struct {
        const char* name;
        int colours;
        const char* options;
        int bits;
        uint32_t compression;
        uint8_t keep;
    } cases[] = {
        {"1 bit", 2, "-type Palette -compress None BMP3:", 1, 0, 0xFF},
        {"4 bits", 12, "-type Palette -compress None BMP3:", 4, 0, 0xFF},
        {"8 bits", 30, "-type Palette -compress None BMP3:", 8, 0, 0xFF},
        {"8 bits RLE", 30, "-type Palette -compress RLE BMP3:", 8, 1, 0xFF},
        {"16 bits 5-5-5", 30, "-define bmp:subtype=RGB555 BMP3:", 16, 0, 0xF8},
        {"24 bits", 30, "-type TrueColor BMP3:", 24, 0, 0xFF},
        {"32 bits", 30, "-type TrueColorAlpha BMP:", 32, 3, 0xFF},
        {"OS/2", 30, "-type TrueColor BMP2:", 24, 0, 0xFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile source, bmp;
        WritePpm(source.path, c.colours);
        ASSERT_EQ(std::system(("convert 'ppm:" + source.path + "' " + c.options + "'" + bmp.path + "'").c_str()), 0);
        if (c.bits == 16) {
            // ImageMagick marks its 5-5-5 file as masked but writes no masks: the pixels are
            // the plain 5-5-5 ones, so the file is marked plain.
            std::string bytes = Slurp(bmp.path);
            ASSERT_GE(bytes.size(), 54u);
            bytes[30] = 0;
            bmp.Write(bytes);
        }
        BitmapHeaderRecord record;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(Decode(bmp.path, record, pixels));
        EXPECT_EQ(record.bitsPerPixel, c.bits);
        EXPECT_EQ(record.compression, c.compression);
        ExpectSameAsConvert(bmp.path, c.keep);
    }
}

TEST(BitmapFileDecoder, AssimpTestPicturesDecodeAsImageMagickReadsThem)
{
    if (!HaveConvert())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    for (const char* path : {"/usr/share/assimp/models/MD2/faerie2.bmp", "/usr/share/assimp/models/LWO/LWO2/white.bmp"}) {
        if (Slurp(path).empty())
            GTEST_SKIP() << path << " is not installed (assimp-testmodels)";
        ExpectSameAsConvert(path);
    }
}

// A bitmap with a 40-byte header, `tableEntries` four-byte entries of blue 0x10, green 0x20,
// red 0x30 between the header and the pixels, and one row of the given bytes.
std::string MakeBmp(int32_t width, int32_t height, uint16_t bits, size_t tableEntries, const std::string& row,
                    uint32_t infoSize = 40, const char* signature = "BM")
{
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s += char(v >> (8 * i));
    };
    std::string s = signature;
    const uint32_t offBits = uint32_t(14 + infoSize + 4 * tableEntries);
    u32(s, offBits + uint32_t(row.size()));
    u32(s, 0);
    u32(s, offBits);
    u32(s, infoSize);
    u32(s, uint32_t(width));
    u32(s, uint32_t(height));
    s += char(1);
    s += char(0);
    s += char(bits);
    s += char(0);
    // Compression 0 and the rest of the header; an OS/2 2.x header's compression is ignored.
    u32(s, infoSize == 64 ? 4 : 0);
    s += std::string(infoSize - 20, '\0');
    for (size_t k = 0; k < tableEntries; ++k)
        s += std::string("\x10\x20\x30\x00", 4);
    return s + row;
}

TEST(BitmapFileDecoder, HandMadeEdgeCases)
{
    const struct {
        const char* name;
        std::string file;
        bool decodes;
        uint32_t first;
    } cases[] = {
        {"24-bit blue 10 green 20 red 30", MakeBmp(1, 1, 24, 0, std::string("\x10\x20\x30\x00", 4)), true, 0x30201000},
        {"8-bit entry of the same colour", MakeBmp(1, 1, 8, 1, std::string(4, '\0')), true, 0x30201000},
        {"16-bit 0x7FFF", MakeBmp(1, 1, 16, 0, std::string("\xFF\x7F\x00\x00", 4)), true, 0xF8F8F800},
        {"8-bit without a table", MakeBmp(1, 1, 8, 0, std::string(4, '\0')), true, 0},
        {"8-bit with 257 entries", MakeBmp(1, 1, 8, 257, std::string(4, '\0')), true, 0},
        {"OS/2 2.x header without BM", MakeBmp(1, 1, 24, 0, std::string("\x10\x20\x30\x00", 4), 64, "XY"), true,
         0x30201000},
        {"Windows header without BM", MakeBmp(1, 1, 24, 0, std::string(4, '\0'), 40, "XY"), false, 0},
        {"width 0", MakeBmp(0, 1, 24, 0, std::string(4, '\0')), false, 0},
        {"height 0", MakeBmp(1, 0, 24, 0, std::string()), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile f;
        f.Write(c.file);
        BitmapHeaderRecord record;
        std::vector<uint32_t> pixels;
        ASSERT_EQ(Decode(f.path, record, pixels), c.decodes);
        if (c.decodes) {
            ASSERT_EQ(pixels.size(), 1u);
            EXPECT_EQ(pixels[0], c.first);
        }
    }
}

} // namespace
