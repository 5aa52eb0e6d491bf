/*
 * Builds BMP, PNG and JPEG files in memory, decodes them and compares the pixels with values
 * worked out apart from the decoder. A pixel is a 32-bit word with alpha in the top byte, then
 * red, green and blue, and the top row comes first. BMP and PNG must come back exactly, while JPEG
 * is lossy and gets a tolerance. Each format is also fed shortened and oversized files that must
 * be refused. The pixel limit outlives a call, so the test that lowers it also resets it.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/gdiplus/ImageDecode.h"
#include "platform/tests/PictureWriters.h"

using namespace hvn::gdiplus;
using namespace picture_test;

namespace {

// The standard fixes mt19937's sequence, so a seed gives the same picture on each run. opaque sets
// alpha to 0xFF, for layouts that store none and decode as opaque.
std::vector<uint32_t> RandomPixels(size_t n, uint32_t seed, bool opaque)
{
    std::mt19937 rng(seed);
    std::vector<uint32_t> p(n);
    for (uint32_t& v : p)
        v = rng() | (opaque ? 0xFF000000u : 0u);
    return p;
}

// Every truncation of a good file is refused, and none crashes.
template <typename Decode>
void ExpectTruncationsFail(const std::vector<uint8_t>& file, Decode decode)
{
    DecodedImage img;
    // Lengths rise in steps of size / 97: a file under 194 bytes is cut at each length, one of 970
    // bytes at 0, 10, 20 and so on. The full length is never tried.
    for (size_t n = 0; n < file.size(); n += std::max<size_t>(1, file.size() / 97)) {
        EXPECT_FALSE(decode(file.data(), n, img)) << "length " << n;
        EXPECT_TRUE(img.pixels.empty());
    }
}

} // namespace

TEST(BmpDecode, TrueColourLayouts)
{
    struct Case {
        uint32_t w, h;
        bool alpha, topDown;
    } cases[] = {{3, 2, false, false}, {5, 3, false, true}, {4, 4, true, false}, {1, 7, true, true}};
    // Expected pixels run top row first in both row orders, so bottom-up files must be turned over
    // while decoding.
    for (const Case& c : cases) {
        const auto pixels = RandomPixels(size_t(c.w) * c.h, c.w * 7 + c.h, !c.alpha);
        DecodedImage img;
        // Both calls encode the same input, so pointer and size agree, and the temporaries live
        // until the decode has returned.
        ASSERT_TRUE(DecodeBmp(EncodeBmp(c.w, c.h, pixels, c.alpha, c.topDown).data(),
                              EncodeBmp(c.w, c.h, pixels, c.alpha, c.topDown).size(), img));
        EXPECT_EQ(img.width, c.w);
        EXPECT_EQ(img.height, c.h);
        EXPECT_EQ(img.pixels, pixels);
    }
}

TEST(BmpDecode, PalettedAndRunLengthCoded)
{
    // 8-bit palette, 3x2, bottom row first: rows "2 1 0" (bottom) and "0 0 1" (top).
    std::vector<uint8_t> b = {'B', 'M'};
    const uint32_t palette[3] = {0x102030, 0x405060, 0x708090};
    // Starts b over with a 14-byte file header, a 40-byte info header and three 4-byte palette
    // entries, so pixel data begins at 66. The caller then appends exactly dataSize bytes. A
    // positive height means bottom row first.
    auto header = [&](uint32_t bpp, uint32_t compression, uint32_t dataSize) {
        b.assign({'B', 'M'});
        Put32(b, 14 + 40 + 12 + dataSize);
        Put32(b, 0);
        Put32(b, 14 + 40 + 12);
        Put32(b, 40);
        Put32(b, 3);
        Put32(b, 2);
        Put16(b, 1);
        Put16(b, bpp);
        Put32(b, compression);
        Put32(b, dataSize);
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, 3);
        Put32(b, 0);
        for (uint32_t c : palette)
            Put32(b, c);
    };
    const std::vector<uint32_t> expected = {0xFF102030, 0xFF102030, 0xFF405060, 0xFF708090, 0xFF405060, 0xFF102030};
    DecodedImage img;

    header(8, 0, 8);
    // Three one-byte indexes are padded to a four-byte row, hence 8 bytes for two rows.
    b.insert(b.end(), {2, 1, 0, 0, 0, 0, 1, 0});
    ASSERT_TRUE(DecodeBmp(b.data(), b.size(), img));
    EXPECT_EQ(img.pixels, expected);

    header(4, 0, 8);
    // Two pixels share a byte, high half first: 0x21 0x00 is 2, 1, 0 and 0x00 0x10 is 0, 0, 1.
    b.insert(b.end(), {0x21, 0x00, 0, 0, 0x00, 0x10, 0, 0});
    ASSERT_TRUE(DecodeBmp(b.data(), b.size(), img));
    EXPECT_EQ(img.pixels, expected);

    // RLE8: bottom row as an absolute run of 3, top row as runs, then end of bitmap.
    header(8, 1, 14);
    // 0, 3 announces the literal indexes 2, 1, 0, and a pad byte keeps the run even; 0, 0 ends the
    // line. Then 2, 0 is two pixels of index 0, 1, 1 is one of index 1, and 0, 1 ends the bitmap.
    b.insert(b.end(), {0, 3, 2, 1, 0, 0, 0, 0, 2, 0, 1, 1, 0, 1});
    ASSERT_TRUE(DecodeBmp(b.data(), b.size(), img));
    EXPECT_EQ(img.pixels, expected);
    // Without its end code the coded data is incomplete.
    ExpectTruncationsFail(b, DecodeBmp);
}

TEST(BmpDecode, RefusesBadHeadersAndHugeSizes)
{
    const auto good = EncodeBmp(4, 3, RandomPixels(12, 1, true));
    ExpectTruncationsFail(good, DecodeBmp);
    // Width is at offset 18, height at 22, bit count at 28, compression at 30 and the start of the
    // pixel data at 10. The height 0x80000000 is special because its magnitude does not fit a
    // signed 32-bit int.
    struct Patch {
        size_t offset;
        uint32_t value;
    } patches[] = {
        {18, 0},          // zero width
        {18, 0x80000000}, // negative width
        {22, 0x80000000}, // most negative height
        {18, 100000},     // 100000 x 100000 pixels: over the limit
        {28, 7},          // no such bit count
        {30, 9},          // no such compression
        {10, 0xFFFFFF00}, // pixel data beyond the file
    };
    for (const Patch& p : patches) {
        auto bad = good;
        for (int k = 0; k < 4; ++k)
            bad[p.offset + k] = uint8_t(p.value >> (8 * k));
        // This case needs the height at 22 as well: 10,000,000,000 pixels, more than 32 bits can
        // count.
        if (p.offset == 18 && p.value == 100000)
            for (int k = 0; k < 4; ++k)
                bad[22 + k] = uint8_t(p.value >> (8 * k));
        if (p.offset == 28)
            bad[28] = uint8_t(p.value), bad[29] = 0;
        DecodedImage img;
        EXPECT_FALSE(DecodeBmp(bad.data(), bad.size(), img)) << "offset " << p.offset;
    }
}

TEST(PngDecode, EveryColourTypeDepthAndInterlace)
{
    struct Case {
        uint8_t type, depth;
    } cases[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1}, {3, 2},
                 {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
    std::mt19937 rng(5);
    for (const Case& c : cases)
        for (bool interlaced : {false, true}) {
            PngSpec s;
            // Rows of 13 pixels end inside a byte at 1, 2 and 4 bits (13, 26 and 52 bits), and 13
            // x 11 is large enough to put pixels in all seven interlace passes.
            s.width = 13;
            s.height = 11;
            s.colourType = c.type;
            s.depth = c.depth;
            s.interlaced = interlaced;
            const int ch = PngChannels(c.type);
            // In a palette picture this is also the highest index, and the palette gets 2^depth
            // entries, so each random index is in range.
            const uint32_t maxSample = (1u << c.depth) - 1;
            std::vector<uint32_t> expected(size_t(s.width) * s.height);
            if (c.type == 3) {
                for (int k = 0; k < (1 << c.depth); ++k)
                    for (int j = 0; j < 3; ++j)
                        s.palette.push_back(uint8_t(rng()));
                // Only entries 0 and 1 get an alpha here; later ones are opaque, which is how case
                // 3 below picks 0x80, 0 or 0xFF.
                s.trns = {0x80, 0x00};
            }
            for (size_t i = 0; i < expected.size(); ++i) {
                uint32_t v[4];
                for (int k = 0; k < ch; ++k) {
                    v[k] = rng() & maxSample;
                    s.samples.push_back(uint16_t(v[k]));
                }
                // A 16-bit sample keeps its high byte. Smaller ones are stretched to 0..255: 2
                // bits give 0, 85, 170 and 255, 4 bits multiples of 17, and 8 bits stay unchanged.
                auto to8 = [&](uint32_t x) { return c.depth == 16 ? x >> 8 : x * 255 / maxSample; };
                switch (c.type) {
                // Multiplying by 0x010101 copies the grey into red, green and blue.
                case 0: expected[i] = 0xFF000000u | to8(v[0]) * 0x010101u; break;
                case 2: expected[i] = 0xFF000000u | to8(v[0]) << 16 | to8(v[1]) << 8 | to8(v[2]); break;
                case 3: {
                    const uint8_t* e = &s.palette[3 * v[0]];
                    const uint32_t a = v[0] == 0 ? 0x80 : v[0] == 1 ? 0 : 0xFF;
                    // The colour is kept even at alpha 0, so the decoder must not premultiply.
                    expected[i] = a << 24 | uint32_t(e[0]) << 16 | uint32_t(e[1]) << 8 | e[2];
                    break;
                }
                case 4: expected[i] = to8(v[1]) << 24 | to8(v[0]) * 0x010101u; break;
                case 6: expected[i] = to8(v[3]) << 24 | to8(v[0]) << 16 | to8(v[1]) << 8 | to8(v[2]); break;
                }
            }
            const auto file = EncodePng(s);
            DecodedImage img;
            ASSERT_TRUE(DecodePng(file.data(), file.size(), img))
                << "type " << int(c.type) << " depth " << int(c.depth) << " interlaced " << interlaced;
            EXPECT_EQ(img.width, s.width);
            EXPECT_EQ(img.height, s.height);
            EXPECT_EQ(img.pixels, expected) << "type " << int(c.type) << " depth " << int(c.depth);
        }
}

TEST(PngDecode, ColourKeyMakesThatColourTransparent)
{
    PngSpec s;
    s.width = 2;
    s.colourType = 2;
    s.samples = {10, 20, 30, 10, 20, 31};
    // The key is one 16-bit big-endian value per channel: 10, 20, 30. The first pixel matches all
    // three and turns transparent but keeps its colour; the second is one off in blue and stays
    // opaque.
    s.trns = {0, 10, 0, 20, 0, 30};
    const auto file = EncodePng(s);
    DecodedImage img;
    ASSERT_TRUE(DecodePng(file.data(), file.size(), img));
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0x000A141E, 0xFF0A141F}));
}

TEST(PngDecode, RefusesDamagedFiles)
{
    PngSpec s;
    s.width = 9;
    s.height = 8;
    s.samples.assign(9 * 8 * 4, 200);
    const auto good = EncodePng(s);
    ExpectTruncationsFail(good, DecodePng);

    DecodedImage img;
    auto badCrc = good;
    badCrc[29] ^= 1; // last byte of the IHDR checksum
    EXPECT_FALSE(DecodePng(badCrc.data(), badCrc.size(), img));

    // A critical chunk nobody knows, with a good checksum, right after IHDR.
    std::vector<uint8_t> unknown(good.begin(), good.begin() + 33);
    // IHDR ends at byte 33: 8 of signature, then 4 of length, 4 of type, 13 of data and 4 of
    // checksum. A capital first letter marks a chunk as critical, so a decoder that does not know
    // it has to give up.
    PngChunk(unknown, "XYZW", {1, 2, 3});
    unknown.insert(unknown.end(), good.begin() + 33, good.end());
    EXPECT_FALSE(DecodePng(unknown.data(), unknown.size(), img));
    // The same chunk as an ancillary one is skipped.
    std::vector<uint8_t> ancillary(good.begin(), good.begin() + 33);
    PngChunk(ancillary, "xYZW", {1, 2, 3});
    ancillary.insert(ancillary.end(), good.begin() + 33, good.end());
    EXPECT_TRUE(DecodePng(ancillary.data(), ancillary.size(), img));

    // Huge sizes are refused before any image data is inflated.
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // After width and height come depth 8, colour type 6 and zeros for compression, filter and
    // interlace. At four bytes a pixel this picture would need 40 GB.
    std::vector<uint8_t> ihdr;
    PutBe32(ihdr, 100000);
    PutBe32(ihdr, 100000);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    PngChunk(file, "IHDR", ihdr);
    PngChunk(file, "IEND", {});
    EXPECT_FALSE(DecodePng(file.data(), file.size(), img));

    // A palette picture without a palette.
    PngSpec noPalette;
    noPalette.colourType = 3;
    noPalette.samples = {0};
    const auto np = EncodePng(noPalette);
    EXPECT_FALSE(DecodePng(np.data(), np.size(), img));
}

TEST(JpegDecode, ColourAndOneComponentPictures)
{
    // Two flat halves; chroma subsampling blurs colour near the seam, so only pixels
    // away from it are compared closely.
    const uint32_t w = 32, h = 16;
    std::vector<uint8_t> rgb, grey;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const bool left = x < 16;
            rgb.insert(rgb.end(), {uint8_t(left ? 200 : 20), uint8_t(left ? 40 : 180), uint8_t(left ? 90 : 60)});
            grey.push_back(uint8_t(left ? 30 : 220));
        }
    DecodedImage img;
    const auto colour = EncodeJpeg(w, h, 3, rgb, 100);
    ASSERT_TRUE(DecodeJpeg(colour.data(), colour.size(), img));
    ASSERT_EQ(img.width, w);
    ASSERT_EQ(img.height, h);
    for (uint32_t i = 0; i < w * h; ++i) {
        const uint32_t p = img.pixels[i];
        EXPECT_EQ(p >> 24, 0xFFu);
        // Skips columns 12 to 19, four on either side of the seam; their alpha has already been
        // checked.
        if (i % w >= 12 && i % w < 20)
            continue;
        // Colour conversion and the transform both round, so even flat areas differ slightly.
        EXPECT_NEAR(int((p >> 16) & 0xFF), rgb[3 * i], 6);
        EXPECT_NEAR(int((p >> 8) & 0xFF), rgb[3 * i + 1], 6);
        EXPECT_NEAR(int(p & 0xFF), rgb[3 * i + 2], 6);
    }
    // One component has no chroma to subsample, so the seam columns are compared too, and the
    // tolerance drops to 2.
    const auto mono = EncodeJpeg(w, h, 1, grey, 100);
    ASSERT_TRUE(DecodeJpeg(mono.data(), mono.size(), img));
    for (uint32_t i = 0; i < w * h; ++i) {
        const uint32_t p = img.pixels[i];
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_EQ((p >> 16) & 0xFF, p & 0xFF); // grey stays grey
        EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF);
        EXPECT_NEAR(int(p & 0xFF), grey[i], 2);
    }
}

TEST(JpegDecode, AdobeCmyk)
{
    std::vector<uint8_t> cmyk;
    // Adobe files store CMYK inverted, 255 meaning no ink, so red is C * K / 255, and green and
    // blue follow from M and Y. With K at 255 the samples 255, 0, 128 come out unchanged.
    for (int i = 0; i < 16 * 16; ++i)
        cmyk.insert(cmyk.end(), {255, 0, 128, 255});
    const auto file = EncodeJpeg(16, 16, 4, cmyk, 100);
    DecodedImage img;
    ASSERT_TRUE(DecodeJpeg(file.data(), file.size(), img));
    const uint32_t p = img.pixels[8 * 16 + 8];
    EXPECT_NEAR(int((p >> 16) & 0xFF), 255, 3);
    EXPECT_NEAR(int((p >> 8) & 0xFF), 0, 3);
    EXPECT_NEAR(int(p & 0xFF), 128, 3);
}

TEST(JpegDecode, RefusesDamagedAndHugeFiles)
{
    std::vector<uint8_t> rgb(32 * 32 * 3);
    std::mt19937 rng(3);
    // Noise compresses poorly, which leaves plenty of coded data for the cuts to fall into.
    for (uint8_t& v : rgb)
        v = uint8_t(rng());
    const auto good = EncodeJpeg(32, 32, 3, rgb);
    ExpectTruncationsFail(good, DecodeJpeg);

    // Width and height in the SOF0 frame header patched to 65000 x 65000.
    auto huge = good;
    // The scan starts after the two-byte start marker. FF C0 is followed by a two-byte length and
    // a precision byte, then height at i + 5 and width at i + 7, high byte first: 0xFDE8 is 65000.
    // The product, 4,225,000,000, exceeds a signed 32-bit int. The i + 9 bound keeps the writes
    // inside the file.
    for (size_t i = 2; i + 9 < huge.size(); ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = huge[i + 7] = 0xFD;
            huge[i + 6] = huge[i + 8] = 0xE8;
            break;
        }
    DecodedImage img;
    EXPECT_FALSE(DecodeJpeg(huge.data(), huge.size(), img));
}

TEST(ImageDecode, SniffsAndHonoursThePixelLimit)
{
    const auto bmp = EncodeBmp(20, 10, RandomPixels(200, 2, true));
    PngSpec s;
    s.width = 20;
    s.height = 10;
    s.samples.assign(200 * 4, 7);
    const auto png = EncodePng(s);
    const auto jpeg = EncodeJpeg(20, 10, 1, std::vector<uint8_t>(200, 99));
    DecodedImage img;
    for (const auto* file : {&bmp, &png, &jpeg}) {
        EXPECT_TRUE(DecodeImage(file->data(), file->size(), img));
        // Each file has 200 pixels, so 199 is the largest limit that refuses it. Setting 0 brings
        // back the default rather than forbidding all pictures; without it the next file would
        // fail its first decode.
        SetMaxImagePixels(199);
        EXPECT_FALSE(DecodeImage(file->data(), file->size(), img));
        SetMaxImagePixels(0);
        EXPECT_EQ(MaxImagePixels(), kDefaultMaxImagePixels);
    }
    // sizeof counts the terminating zero, so seven bytes are passed.
    const uint8_t text[] = "GIF89a";
    EXPECT_EQ(SniffImageFormat(text, sizeof text), ImageFormat::Unknown);
    EXPECT_FALSE(DecodeImage(text, sizeof text, img));
    EXPECT_FALSE(DecodeImage(nullptr, 0, img));
}
