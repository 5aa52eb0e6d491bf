#include <memory>

#include <gtest/gtest.h>

#include "FormatTestSupport.h"
#include "slicing/formats/M2DSliceIO_cli.h"
#include "slicing/formats/M2DSliceIO_slc.h"
#include "slicing/formats/M2DSliceIO_sli.h"
#include "slicing/formats/SliceFileFormats.h"

using namespace formattest;

namespace {

TEST(SliceFileFactory, CodesMakeTheirClasses)
{
    RegisterSliceFileFormats();
    RegisterSliceFileFormats();
    for (int16_t code : {0, 8, 9, 36}) {
        auto io = I2DSliceIO::Create(code);
        auto* cli = dynamic_cast<M2DSliceIO_cli*>(io.get());
        ASSERT_NE(cli, nullptr) << code;
        EXPECT_EQ(cli->longCommands, 1);
    }
    auto shortCli = I2DSliceIO::Create(35);
    ASSERT_NE(dynamic_cast<M2DSliceIO_cli*>(shortCli.get()), nullptr);
    EXPECT_EQ(dynamic_cast<M2DSliceIO_cli*>(shortCli.get())->longCommands, 0);
    EXPECT_NE(dynamic_cast<M2DSliceIO_sli_3ds*>(I2DSliceIO::Create(3).get()), nullptr);
    EXPECT_NE(dynamic_cast<M2DSliceIO_slc*>(I2DSliceIO::Create(4).get()), nullptr);
    for (int16_t code : {1, 2, 5, 47, 42, -1})
        EXPECT_EQ(I2DSliceIO::Create(code), nullptr) << code;
}

struct Format {
    int16_t code;
    int32_t contourType;
    int16_t contourModel;
    int32_t blockType;
    int16_t blockModel;
};

class RoundTrip : public ::testing::TestWithParam<Format> {};

// What each format keeps: contours come back as "Border" (with the command id as model in
// CLI), blocks as their type (SLI), "Hatching" (CLI) or "Border" (SLC).
TEST_P(RoundTrip, WrittenSlicesReadBackEqual)
{
    RegisterSliceFileFormats();
    const Format f = GetParam();
    Stack source;
    source.SetSliceThickness(1000);
    for (int32_t layer = 0; layer < 4; ++layer) {
        M2DSlice& s = *source.GetOrCreateSlice(1000 * layer + 500);
        AddContour(s, {{0, 0}, {0, 4000}, {4000, 4000}, {4000, 0}}, true, true, Type(f.contourType, f.contourModel));
        AddContour(s, {{1000, 1000}, {2000, 1000}, {2000, 2000 + 100 * layer}, {1000, 2000}}, true, false,
                   Type(f.contourType, f.contourModel));
        AddContour(s, {{6000, 0}, {6000, 900}, {6900, 900}, {6900, 0}}, true, true, Type(f.contourType, f.contourModel));
        AddBlock(s, {{100, 100, 3000, 100}, {100, 300, 3000, 300}, {100, 500, 3000, 500 + 100 * layer}},
                 Type(f.blockType, f.blockModel));
    }
    testsupport::TempFolder folder{"roundtrip-"};
    std::unique_ptr<I2DSliceIO> writer = I2DSliceIO::Create(f.code);
    ASSERT_NE(writer, nullptr);
    writer->header.divisor = f.code == 4 ? 1 : 100;
    writer->header.hatchSpacingX = writer->header.hatchSpacingY = 500;
    ASSERT_TRUE(writer->WriteSlices(source, Name(folder, "f")));
    std::unique_ptr<I2DSliceIO> reader = I2DSliceIO::Create(f.code);
    Stack target;
    ASSERT_TRUE(LoadSlicesFromFile(reader.get(), target, Name(folder, "f")));
    EXPECT_EQ(StackText(target), StackText(source));
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip,
                         ::testing::Values(Format{0, 1, 0, 6, 0}, Format{35, 1, 0, 6, 0}, Format{3, 1, -1, 6, -1},
                                           Format{3, 1, -1, 8, -1}, Format{4, 1, -1, 1, -1}),
                         [](const auto& info) {
                             return "code" + std::to_string(info.param.code) + "_" + std::to_string(info.index);
                         });

} // namespace
