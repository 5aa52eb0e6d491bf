/*
 * Checks how a picture file becomes a square texture image: the choice of a power-of-two side, the
 * drawing into that side, and the record that holds the pixels. Pictures are built in memory with
 * EncodeBmp, written out through TempFile and loaded by path, so the loader works on real files. A
 * failed load or a refused Resize has to leave the record as it was, which is why those cases look
 * at old contents after the call.
 */
#include <gtest/gtest.h>

#include <new>

#include "kernel/mesh/textures/MStlTextureImageImport.h"
#include "platform/tests/PictureWriters.h"

using picture_test::EncodeBmp;
using picture_test::TempFile;

TEST(TextureSideForPictureSize, Thresholds)
{
    // From 12 up the side doubles at one and a half times the smaller one: 11 gives 8 and 12 gives
    // 16, 23 gives 16 and 24 gives 32. The step from 4 to 8 comes later, since 6 stays at 4 and 7
    // is the first to give 8. Zero still gives 2, and 5000 stays at 1024.
    const struct {
        int64_t n;
        int32_t side;
    } cases[] = {{0, 2},    {2, 2},    {3, 4},    {6, 4},    {7, 8},     {11, 8},    {12, 16},  {23, 16},
                 {24, 32},  {47, 32},  {48, 64},  {95, 64},  {96, 128},  {191, 128}, {192, 256}, {383, 256},
                 {384, 512}, {767, 512}, {768, 1024}, {5000, 1024}};
    for (const auto& c : cases)
        EXPECT_EQ(TextureSideForPictureSize(c.n), c.side) << c.n;
}

TEST(LoadTextureImage, SquarePowerOfTwoKeepingAspectAndColour)
{
    const uint32_t colour = 0xFF2A7FC3;
    // The 7 x 3 picture gets side 8 from its width, as 3 alone would give 4. The image is square
    // whatever the picture's shape, so widthOverHeight is the place where the original 7 : 3
    // survives.
    const struct {
        uint32_t w, h;
        int32_t side;
        float aspect;
    } cases[] = {{1, 1, 1, 1.0f}, {2, 2, 2, 1.0f}, {6, 6, 4, 1.0f}, {7, 3, 8, 7.0f / 3.0f}, {2000, 1000, 1024, 2.0f}};
    for (const auto& c : cases) {
        TempFile file(EncodeBmp(c.w, c.h, std::vector<uint32_t>(size_t(c.w) * c.h, colour)));
        MStlTextureImage image;
        ASSERT_TRUE(LoadTextureImage(image, file.WidePath().c_str())) << c.w << "x" << c.h;
        EXPECT_EQ(image.width, c.side);
        EXPECT_EQ(image.height, c.side);
        EXPECT_EQ(image.widthOverHeight, c.aspect);
        ASSERT_EQ(image.pixels.size(), size_t(c.side) * size_t(c.side));
        // A single-colour picture must come out in exactly that colour, so scaling may not darken
        // the borders or shift a channel.
        for (uint32_t p : image.pixels)
            ASSERT_EQ(p, colour) << c.w << "x" << c.h;
    }
}

TEST(LoadTextureImage, RowsBottomFirstAndOpaque)
{
    // 4 x 4 becomes 4 x 4: the drawing is exact, only the row order turns.
    std::vector<uint32_t> picture(16);
    for (uint32_t i = 0; i < 16; ++i)
        picture[i] = ((i * 16u) << 24) | ((0x101010u * i) ^ 0x00C0FF00u); // varying alpha, some transparent
    // One opaque pixel of a known colour marks the top-left corner, so a turned or mirrored
    // picture shows at once.
    picture[0] = 0xFFFF0000; // top-left
    TempFile file(EncodeBmp(4, 4, picture, /*alpha*/ true));
    MStlTextureImage image;
    ASSERT_TRUE(LoadTextureImage(image, file.WidePath().c_str()));
    ASSERT_EQ(image.width, 4);
    // The top row of the picture is the last row in memory: row 3, column 0 is index 12.
    EXPECT_EQ(image.pixels[3 * 4 + 0], 0xFFFF0000u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint32_t source = picture[size_t(y) * 4 + size_t(x)];
            const uint32_t got = image.pixels[size_t(3 - y) * 4 + size_t(x)];
            EXPECT_EQ(got >> 24, 0xFFu);
            // Transparency blends onto black.
            const uint32_t a = source >> 24;
            // Pixel 8 has alpha 128 and red 0x40, so 64 * 128 / 255 + 0.5 gives 32. The tolerance
            // of 1 leaves room for another way of rounding.
            for (int shift : {16, 8, 0})
                EXPECT_NEAR(int((got >> shift) & 0xFF), int(((source >> shift) & 0xFF) * a / 255.0 + 0.5), 1);
        }
}

TEST(LoadTextureImage, FailureLeavesTheImageAlone)
{
    MStlTextureImage image;
    image.Resize(2, 2);
    image.pixels = {1, 2, 3, 4};
    const auto good = EncodeBmp(3, 3, std::vector<uint32_t>(9, 0xFF123456));
    // No bytes at all, bytes that are no picture, and a valid bitmap with its last 5 bytes cut
    // off, so its header is good but its pixel data ends early.
    std::vector<std::vector<uint8_t>> bad = {{}, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'},
                                             std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() - 5))};
    for (const auto& bytes : bad) {
        TempFile file(bytes);
        EXPECT_FALSE(LoadTextureImage(image, file.WidePath().c_str()));
    }
    EXPECT_FALSE(LoadTextureImage(image, L"/nonexistent-folder/picture.bmp"));
    EXPECT_FALSE(LoadTextureImage(image, nullptr));
    // The same record went through the five failed loads, so a partial write by one of them would
    // show here.
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST(MStlTextureImage, Resize)
{
    MStlTextureImage image;
    image.Resize(4, 2);
    EXPECT_EQ(image.pixels.size(), 8u);
    EXPECT_EQ(image.widthOverHeight, 2.0f);
    image.pixels[5] = 77;
    // A ratio that does not fit 4 x 2 shows whether the next Resize recomputes it.
    image.widthOverHeight = 3.0f;
    image.Resize(4, 2); // same size: untouched
    EXPECT_EQ(image.pixels[5], 77u);
    EXPECT_EQ(image.widthOverHeight, 3.0f);
    image.Resize(3, 9);
    EXPECT_EQ(image.pixels.size(), 27u);
    EXPECT_FLOAT_EQ(image.widthOverHeight, 1.0f / 3.0f);

    // Sizes no file may ask for are refused as an allocation failure, record unchanged.
    for (auto [w, h] : {std::pair{-1, 5}, std::pair{65536, 65536}, std::pair{30000, 30000}}) {
        // 65536 x 65536 is 2^32, which wraps to 0 in 32 bits, and 30000 x 30000 fits in 32 bits
        // but needs 3.6 GB at four bytes a pixel.
        EXPECT_THROW(image.Resize(w, h), std::bad_alloc);
        EXPECT_EQ(image.width, 3);
        EXPECT_EQ(image.pixels.size(), 27u);
    }
}
