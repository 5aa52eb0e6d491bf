/*
 * Tests the packed integer functions and the M2DSliceIO_zuv reader on hand-made bytes, then the
 * writer registered as format 46. The reader tests open a file first and then fetch its layers one
 * after another in index order. The writer test compares the header byte by byte and loads the
 * result back, so both directions are tied to the same layout.
 */
#include <gtest/gtest.h>

#include "FormatTestSupport.h"
#include "ZuvTestSupport.h"
#include "common/files/MFile.h"
#include "slicing/formats/M2DSliceIO_zuv.h"
#include "slicing/formats/SliceFileCodecs.h"
#include "slicing/formats/SliceFileFormats.h"

using namespace formattest;
using namespace zuvtest;

namespace {

TEST(PackedIntegers, ShortestFormsAndLongerFormsRead)
{
    // The top three bits of the first byte count the bytes that follow; its low five bits lead the
    // value. So 300 is 0x21 0x2C: one byte follows, 1 * 256 + 44. 10000 is 0x2710 and needs two,
    // since 0x27 does not fit in five bits. Seven following bytes give 5 + 56 = 61 bits, the
    // largest value.
    const std::pair<uint64_t, std::string> rows[] = {
        {1, "\x01"}, {31, "\x1f"}, {32, std::string("\x20\x20")}, {300, "\x21\x2c"}, {10000, "\x40\x27\x10"},
        {(uint64_t(1) << 61) - 1, std::string(8, '\xff')}};
    testsupport::TempFolder folder{"packed-"};
    for (const auto& [value, bytes] : rows) {
        std::string out;
        slicefile::AppendPacked(out, value);
        EXPECT_EQ(out, bytes) << value;
    }
    // Holds 14 in the two-byte form, 14 again in the eight-byte form, and a lone 0x40 that
    // announces two more bytes. The first two reads use 2 + 8 of the 11 bytes, which leaves 1.
    folder.Write("p", std::string("\x20\x0e\xe0\0\0\0\0\0\0\x0e\x40", 11));
    MFile f;
    ASSERT_TRUE(f.OPEN_READ(Name(folder, "p")));
    uint64_t v = 0;
    int64_t left = 11;
    EXPECT_TRUE(slicefile::ReadPacked(f, v, &left));
    EXPECT_EQ(v, 14u);
    EXPECT_TRUE(slicefile::ReadPacked(f, v, &left));
    EXPECT_EQ(v, 14u);
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(slicefile::ReadPacked(f, v)) << "cut short";
}

class ZuvReader : public ReaderTest<M2DSliceIO_zuv> {};

TEST_F(ZuvReader, Identification)
{
    // The text counts up to its zero byte and what follows is ignored, but the whole record has a
    // limit: 14 + 497 = 511 bytes pass and 512 do not. A trailing space makes a different text.
    struct Case {
        std::string id;
        bool ok;
    } cases[] = {
        {std::string("ZUV-Layerfile\0", 14), true}, {std::string("SLM-Layerfile\0", 14), true},
        {"SLM-Layerfile", true},                    {"SLM-Layerfile ", false},
        {std::string("SLM-Layerfile\0", 14) + std::string(497, 'x'), true},
        {std::string("SLM-Layerfile\0", 14) + std::string(498, 'x'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Open(File({}, c.id)), c.ok) << c.id.size();
}

TEST_F(ZuvReader, BlocksHeightsAndParameterSets)
{
    const std::string sets = ParameterSet(3, ScanParameter(1) + ScanParameter(8, 250));
    // Three polyline points become two joined segments. The hatch list has an odd point, 9,9,
    // which is dropped for want of a partner. Record 28 is skipped by its length, and the
    // reference to set 7, which the file does not define, gives m0 instead of a failure.
    const std::string layer1 = Polyline({0, 0, 1, 0, 1, 1}) + Hatches({0, 0, 2, 2, 9, 9}, Reference(3, 8)) +
                               Rec(28, "xyz") + Polyline({5, 5, 6, 6}, Reference(7, 1));
    ASSERT_TRUE(Open(File({{1500, layer1}, {1600, ""}}, std::string("ZUV-Layerfile\0", 14), sets)));
    ASSERT_EQ(reader.GetParameterSets().size(), 1u);
    const auto& set = reader.GetParameterSets().at(3);
    EXPECT_EQ(set.name, "set");
    // The helper writes the set number plus 100 here, so a mix-up of the two numbers would show.
    EXPECT_EQ(set.secondNumber, 103u);
    EXPECT_EQ(set.scanParameters.at(8).speed, 250);
    EXPECT_EQ(set.scanParameters.at(8).pointExposureTime, 80u);
    ASSERT_TRUE(Layer());
    EXPECT_EQ(SliceText(slice), "h1500\n"
                                "Bt1/m0/p-1: 0,0-10000,0 10000,0-10000,10000\n"
                                "Bt6/m3/p-1: 0,0-20000,20000\n"
                                "Bt1/m0/p-1: 50000,50000-60000,60000\n");
    ASSERT_TRUE(Layer(false));
    EXPECT_EQ(SliceText(slice), "h1600\n");
    EXPECT_FALSE(Layer()) << "one layer more than the index holds";
}

TEST_F(ZuvReader, LayerZUnitScalesHeights)
{
    // Heights are divided by the unit and scaled to internal units: 50 * 10000 / 1000 = 500.
    ASSERT_TRUE(Open(File({{50, ""}}, std::string("ZUV-Layerfile\0", 14), "", 1000)));
    ASSERT_TRUE(Layer());
    EXPECT_EQ(slice.GetHeight(), 500);
    ASSERT_TRUE(Open(File({{50, ""}}, std::string("ZUV-Layerfile\0", 14), "", -1)));
    ASSERT_TRUE(Layer());
    EXPECT_EQ(slice.GetHeight(), 50) << "without a unit heights are internal units";
}

TEST_F(ZuvReader, DamagedFilesFail)
{
    const std::string good = File({{1, Polyline({0, 0, 1, 1})}});
    // Every cut of the file either fails in the header or in the layer.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        // A cut inside the header is refused on opening. A cut that still opens has to fail when
        // the layer is read.
        if (!Open(good.substr(0, cut)))
            continue;
        EXPECT_FALSE(Layer()) << cut;
    }
    EXPECT_FALSE(Open(File({}, std::string("ZUV-Layerfile\0", 14), Rec(5, Rec(7, std::string(1000, 'n'))))));
    EXPECT_FALSE(Open(Rec(2, "x")));
    std::string huge = File({{1, ""}});
    // The second byte begins the header's length. 0xFF turns it into an eight-byte value with its
    // upper bits set.
    huge[1] = char(0xFF); // a header length beyond the file
    EXPECT_FALSE(Open(huge));
}

TEST(ZuvWriter, HeaderBytesAndRoundTrip)
{
    RegisterSliceFileFormats();
    testsupport::TempFolder folder{"zuvw-"};
    Stack source;
    M2DSlice& s = *source.GetOrCreateSlice(1000);
    AddContour(s, {{0, 0}, {10000, 0}, {10000, 10000}}, true, true);
    AddBlock(s, {{0, 0, 5000, 0}, {5000, 0, 5000, 5000}, {7000, 7000, 8000, 8000}}, Type(1));
    AddBlock(s, {{1, 2, 3, 4}, {5, 6, 7, 8}}, Type(6));
    source.GetOrCreateSlice(2000);
    auto writer = I2DSliceIO::Create(46);
    ASSERT_TRUE(writer->WriteSlices(source, Name(folder, "w.zuv")));
    const std::string bytes = folder.Read("w.zuv");
    // The header length 0x23 is 35: 16 bytes of identification, 4 of version, 5 of unit and 10 of
    // index position. Both length and position use the eight-byte form.
    const std::string head = std::string("\x01\xe0\0\0\0\0\0\0\x23", 9) + std::string("\x02\x0eSLM-Layerfile\0", 16) +
                             std::string("\x03\x02\x01\x00", 4) + "\x1b\x03\x40\x27\x10" + "\x04\x08";
    ASSERT_EQ(bytes.substr(0, head.size()), head);
    EXPECT_EQ(uint8_t(bytes[head.size()]), 0xE0) << "the index position in its eight-byte form";

    Stack target;
    ASSERT_TRUE(LoadSlicesFromFile(I2DSliceIO::Create(46).get(), target, Name(folder, "w.zuv")));
    // The closed contour comes back as segments, including the closing one from 10000,10000 to
    // 0,0, in one block with the type 1 vectors. The slice without geometry at 2000 survives.
    EXPECT_EQ(StackText(target), "h1000\n"
                                 "Bt1/m0/p-1: 0,0-10000,0 10000,0-10000,10000 10000,10000-0,0 0,0-5000,0 5000,0-5000,5000"
                                 " 7000,7000-8000,8000\n"
                                 "Bt6/m0/p-1: 1,2-3,4 5,6-7,8\n"
                                 "h2000\n");
    Stack negative;
    // Heights are stored as unsigned packed values, so a slice below zero makes the writer refuse.
    negative.GetOrCreateSlice(-5);
    EXPECT_FALSE(I2DSliceIO::Create(46)->WriteSlices(negative, Name(folder, "n.zuv")));
}

} // namespace
