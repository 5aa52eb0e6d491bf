#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FormatTestSupport.h"
#include "slicing/formats/M2DSliceIO_cli.h"
#include "slicing/formats/M2DSliceIO_kbl.h"
#include "slicing/formats/M2DSliceIO_slc.h"
#include "slicing/formats/M2DSliceIO_sli.h"
#include "slicing/formats/M2DSliceIO_zuv.h"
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
    for (int16_t code : {44, 45}) {
        auto io = I2DSliceIO::Create(code);
        auto* kbl = dynamic_cast<M2DSliceIO_kbl*>(io.get());
        ASSERT_NE(kbl, nullptr) << code;
        EXPECT_TRUE(kbl->optionFlag);
    }
    EXPECT_NE(dynamic_cast<M2DSliceIO_zuv*>(I2DSliceIO::Create(46).get()), nullptr);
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

// Formats that turn everything into vectors: blocks of their hatch type come back as they went.
TEST(RoundTripVectors, KblAndZuv)
{
    RegisterSliceFileFormats();
    for (int16_t code : {44, 46}) {
        Stack source;
        for (int32_t layer = 0; layer < 3; ++layer) {
            M2DSlice& s = *source.GetOrCreateSlice(1000 * layer);
            AddBlock(s, {{100, 100, 3000, 100}, {100, 300, 3000, 300 + layer}}, Type(6, 0));
        }
        testsupport::TempFolder folder{"roundtripv-"};
        ASSERT_TRUE(I2DSliceIO::Create(code)->WriteSlices(source, Name(folder, "f")));
        Stack target;
        ASSERT_TRUE(LoadSlicesFromFile(I2DSliceIO::Create(code).get(), target, Name(folder, "f")));
        std::string expected = StackText(source);
        if (code == 44) // the set index of the block's attributes
            for (size_t at; (at = expected.find("/p-1")) != std::string::npos;)
                expected.replace(at, 4, "/p0");
        EXPECT_EQ(StackText(target), expected) << code;
    }
}

// Every format, every cut of a written file: no crash or hang, and what loads is the
// file's leading layers, never a damaged one.
TEST(TruncatedFiles, EveryCutLoadsOnlyWholeLeadingLayers)
{
    RegisterSliceFileFormats();
    for (int16_t code : {3, 4, 0, 35, 44, 46}) {
        Stack source;
        source.SetSliceThickness(1000);
        for (int32_t layer = 0; layer < 2; ++layer) {
            M2DSlice& s = *source.GetOrCreateSlice(1000 * layer + 500);
            AddContour(s, {{0, 0}, {0, 4000}, {4000, 4000}, {4000, 0}}, true, true);
            AddBlock(s, {{100, 100, 3000, 100}, {100, 300, 3000, 300}}, Type(6, 0));
        }
        testsupport::TempFolder folder{"cut-"};
        auto writer = I2DSliceIO::Create(code);
        writer->header.divisor = code == 3 || code == 0 || code == 35 ? 100 : 1;
        writer->header.hatchSpacingX = writer->header.hatchSpacingY = 500;
        ASSERT_TRUE(writer->WriteSlices(source, Name(folder, "f"))) << code;
        Stack whole;
        ASSERT_TRUE(LoadSlicesFromFile(I2DSliceIO::Create(code).get(), whole, Name(folder, "f"))) << code;
        ASSERT_EQ(whole.GetSliceCount(), 2u) << code;
        std::vector<std::string> leading{""};
        for (uint32_t i = 0; i < whole.GetSliceCount(); ++i)
            leading.push_back(leading.back() + SliceText(*whole.GetSlice(i)));
        const std::string bytes = folder.Read("f");
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            folder.Write("c", bytes.substr(0, cut));
            Stack target;
            if (!LoadSlicesFromFile(I2DSliceIO::Create(code).get(), target, Name(folder, "c")))
                continue;
            // A trailing layer start names no height: such a layer never reaches the stack.
            std::string text;
            for (uint32_t i = 0; i < target.GetSliceCount(); ++i) {
                ASSERT_TRUE(target.GetSlice(i)->GetZRange().IsHeightSet()) << "code " << code << " cut " << cut;
                text += SliceText(*target.GetSlice(i));
            }
            // SLI and CLI have neither command counts nor an end record: a cut between two
            // commands reads as a shorter last layer, but never as a damaged command.
            // KBL layers end where their records run out: only that the load survives is checked.
            if (code == 44)
                continue;
            if (code == 3 || code == 0 || code == 35) {
                EXPECT_EQ(leading.back().rfind(text.substr(0, text.size() - !text.empty()), 0), 0u)
                    << "code " << code << " cut " << cut;
                continue;
            }
            ASSERT_LT(target.GetSliceCount(), leading.size()) << "code " << code << " cut " << cut;
            EXPECT_EQ(text, leading[target.GetSliceCount()]) << "code " << code << " cut " << cut;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip,
                         ::testing::Values(Format{0, 1, 0, 6, 0}, Format{35, 1, 0, 6, 0}, Format{3, 1, -1, 6, -1},
                                           Format{3, 1, -1, 8, -1}, Format{4, 1, -1, 1, -1}),
                         [](const auto& info) {
                             return "code" + std::to_string(info.param.code) + "_" + std::to_string(info.index);
                         });

} // namespace

namespace {

// The summary scan of every format: height and bounds always, length and area where the
// format keeps polylines.
TEST(ScanLayer, SummariesOfAWrittenSquare)
{
    RegisterSliceFileFormats();
    for (int16_t code : {3, 4, 0, 35, 44, 46}) {
        Stack source;
        AddContour(*source.GetOrCreateSlice(5000), {{0, 0}, {0, 100000}, {100000, 100000}, {100000, 0}}, true, true);
        testsupport::TempFolder folder{"scan-"};
        auto writer = I2DSliceIO::Create(code);
        writer->header.divisor = code == 3 || code == 35 ? 100 : 1;
        writer->header.hatchSpacingX = writer->header.hatchSpacingY = 500;
        ASSERT_TRUE(writer->WriteSlices(source, Name(folder, "f"))) << code;
        auto reader = I2DSliceIO::Create(code);
        ASSERT_TRUE(reader->GetFile().OPEN_READ(Name(folder, "f")));
        ASSERT_TRUE(reader->ReadHeaderStep(&source)) << code;
        M2DSliceLayerSummary summary;
        ASSERT_TRUE(reader->ScanLayer(summary, &source, true)) << code;
        EXPECT_EQ(summary.height, 5000) << code;
        EXPECT_EQ(summary.minX, 0) << code;
        EXPECT_EQ(summary.maxY, 100000) << code;
        if (code != 44 && code != 46) {
            EXPECT_DOUBLE_EQ(summary.length, 400000) << code;
            EXPECT_DOUBLE_EQ(std::fabs(summary.area), 1e10) << code;
        }
        EXPECT_FALSE(reader->ScanLayer(summary, &source, true)) << code;
    }
}

} // namespace
