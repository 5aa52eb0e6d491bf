/*
 * Drives M2DSliceIO_sli_3ds as a reader of hand-built SLI bytes and as a writer whose bytes are
 * checked. Reader tests join SliHeader with layer starts and blocks; Open takes in the header, and
 * each Layer call then reads one layer from where the file stands. Writer tests fill a Stack, let
 * the fixture set the header fields, and find the first layer directly behind the marker. In the
 * bytes, a layer start is a zero byte and a 16-bit height, and a block is a type byte, a 16-bit
 * count of words and the coordinates.
 */
#include <gtest/gtest.h>

#include "FormatTestSupport.h"
#include "slicing/formats/M2DSliceIO_sli.h"
#include "slicing/formats/SliceFileCodecs.h"

using namespace formattest;

namespace {

// Closes the text header; binary data starts right after it. The length is given so that exactly
// these 7 bytes are taken.
const std::string kSliMarker = std::string("\x01\x02\x01\x02\x03\x04\x7f", 7);

std::string SliHeader(const std::string& res = "100")
{
    return "!SLICE= -VER 3.822 -RES " + res + " -HX 5 -HY 6 -ZS 10 -SLA 250\r\n\x1a" + kSliMarker;
}

// A border or hatch block of whole vectors.
void Block(Bytes& b, uint8_t type, const std::vector<M2DSliceVector>& vectors)
{
    // The count is in 16-bit words, four to a vector, so one block holds at most 16383 vectors
    // (65532 words). Longer lists would wrap the count.
    b.U8(type).U16(uint16_t(vectors.size() * 4));
    for (const M2DSliceVector& v : vectors)
        b.U16(uint16_t(v.x1)).U16(uint16_t(v.y1)).U16(uint16_t(v.x2)).U16(uint16_t(v.y2));
}

const std::vector<M2DSliceVector> kSquare = {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}};

class SliReader : public ReaderTest<M2DSliceIO_sli_3ds> {};

TEST_F(SliReader, HeaderFieldsScaledByTheResolution)
{
    ASSERT_TRUE(Open(SliHeader()));
    EXPECT_EQ(reader.header.divisor, 100);
    // One file step is 100 units at resolution 100: -HX 5 gives 500, -HY 6 gives 600 and -ZS 10
    // gives 1000.
    EXPECT_EQ(reader.header.hatchSpacingX, 500);
    EXPECT_EQ(reader.header.hatchSpacingY, 600);
    EXPECT_EQ(reader.header.layerThickness, 1000);
    // Rejected in turn: a zero resolution, no marker, keywords missing, -HY alone missing, and a
    // good header pushed behind a full MAX_TEXT_HEADER_BYTES of spaces.
    for (const std::string& bad : {SliHeader("0"), std::string("-RES 100 -HX 5 -HY 6 -ZS 10"), std::string("-HX 5 ") + kSliMarker,
                                  "-RES 100 -HX 5 -ZS 10 " + kSliMarker,
                                  std::string(size_t(slicefile::MAX_TEXT_HEADER_BYTES), ' ') + SliHeader()}) {
        // A new reader for each text, so no field set by an earlier header can help a later one
        // pass.
        M2DSliceIO_sli_3ds other;
        folder.Write("b.sli", bad);
        ASSERT_TRUE(other.GetFile().OPEN_READ(Name(folder, "b.sli")));
        EXPECT_FALSE(other.ReadHeaderStep(nullptr)) << bad;
    }
}

TEST_F(SliReader, BorderChainsBecomeContoursOrBorderVectors)
{
    struct Case {
        const char* name;
        std::vector<M2DSliceVector> vectors;
        bool asVectors;
        std::string expected;
    } cases[] = {
        {"closed square", kSquare, false, "h500\nC10t1/m-1/p-1: 0,0 1000,0 1000,1000 0,1000\n"},
        {"as vectors", kSquare, true,
         "h500\nBt1/m-1/p-1: 0,0-1000,0 1000,0-1000,1000 1000,1000-0,1000 0,1000-0,0\n"},
        {"open chain and a new chain", {{0, 0, 10, 0}, {10, 0, 10, 10}, {20, 20, 30, 30}}, false,
         "h500\nC00t1/m-1/p-1: 0,0 1000,0 1000,1000\nC00t1/m-1/p-1: 2000,2000 3000,3000\n"},
        {"closed square, then a chain from its corner",
         {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}, {0, 0, 5, 5}, {5, 5, 6, 6}, {6, 6, 0, 0}}, false,
         "h500\nC10t1/m-1/p-1: 0,0 1000,0 1000,1000 0,1000\nC10t1/m-1/p-1: 0,0 500,500 600,600\n"},
    };
    for (const Case& c : cases) {
        Bytes b;
        b.Text(SliHeader()).U8(0).U16(5);
        Block(b, 1, c.vectors);
        ASSERT_TRUE(Open(b.data)) << c.name;
        reader.bordersAsVectors = c.asVectors;
        ASSERT_TRUE(Layer()) << c.name;
        EXPECT_EQ(SliceText(slice), c.expected) << c.name;
        // The file holds a single layer, so a second read has to fail at the end of the data.
        EXPECT_FALSE(Layer()) << c.name;
        // Frees the fixture's reader for the next Open.
        reader.GetFile().CLOSE();
    }
}

TEST_F(SliReader, BlocksAndLayerBoundaries)
{
    Bytes b;
    b.Text(SliHeader()).U8(0).U16(1).U8(0).U16(2);   // an empty layer, then one with blocks
    Block(b, 2, {{1, 2, 3, 4}});                     // Hatching
    b.U8(14).U16(400).Text(std::string(800, '\x01')); // HatchingUp, 100 vectors
    // Six words hold one vector and two words over. The reader must pass all six; stopping after
    // the whole vector would leave it taking the first leftover 7 for a block type.
    b.U8(9).U16(6).U16(1).U16(1).U16(2).U16(2).U16(7).U16(7); // a word count that is not whole vectors
    Block(b, 12, {{5, 5, 6, 6}});                           // BorderUp
    b.U8(0).U16(3);
    Block(b, 4, {{1, 1, 2, 2}}); // type 4 is not valid
    ASSERT_TRUE(Open(b.data));
    ASSERT_TRUE(Layer());
    EXPECT_EQ(SliceText(slice), "h100\n");
    ASSERT_TRUE(Layer(false));
    EXPECT_EQ(SliceText(slice), "h200\n") << "every block but the border skipped by its words";
    // Goes back to the start and reads the header again, so that the following Layer calls begin
    // at the first layer with the vectors wanted this time.
    reader.GetFile().SEEK(0, 0);
    ASSERT_TRUE(reader.ReadHeaderStep(nullptr));
    ASSERT_TRUE(Layer());
    ASSERT_TRUE(Layer());
    slice.LoadVectors();
    const M2DSliceVectorLayer& v = slice.GetVectors().GetLayer();
    ASSERT_EQ(v.GetCount(), 4u);
    EXPECT_EQ(v.head->GetVectorType().type, M2DSliceVectorTypeInfo::Hatching);
    // 400 words are 800 bytes, which make 100 vectors of 8 bytes.
    EXPECT_EQ(v.head->next->size(), 100u);
    EXPECT_EQ(v.head->next->GetVectorType().type, M2DSliceVectorTypeInfo::HatchingUp);
    EXPECT_EQ(v.head->next->next->size(), 1u);
    EXPECT_EQ(v.head->next->next->GetVectorType().type, M2DSliceVectorTypeInfo::BorderDown);
    EXPECT_EQ(v.tail->GetVectorType().type, M2DSliceVectorTypeInfo::BorderUp);
    EXPECT_FALSE(Layer()) << "block type 4";
}

TEST_F(SliReader, TruncatedAndHostileLayersFail)
{
    // The lengths are spelled out because the tails contain zero bytes, at which a plain C string
    // would stop. In turn: a block before any layer start, a height cut in half, 65535 words
    // announced with no data, 8 words announced with one present, a border without its count, and
    // a count cut in half.
    for (const std::string& tail : {std::string("\x01", 1), std::string("\0\x05", 2), std::string("\0\x05\0\x02\xff\xff", 6),
                                   std::string("\0\x05\0\x02\x08\0\x01\0", 8), std::string("\0\x05\0\x01", 4),
                                   std::string("\0\x05\0\x01\x04", 5)}) {
        M2DSliceIO_sli_3ds r;
        folder.Write("t.sli", SliHeader() + tail);
        ASSERT_TRUE(r.GetFile().OPEN_READ(Name(folder, "t.sli")));
        ASSERT_TRUE(r.ReadHeaderStep(nullptr));
        M2DSlice s;
        EXPECT_FALSE(r.ReadLayer(s, nullptr, true)) << tail.size();
    }
}

class SliWriter : public ::testing::Test {
protected:
    bool Write(Stack& stack)
    {
        // These fields must be set before WriteSlices, which puts them in the header: 500 units at
        // 100 per step appear as -HX 5 and -HY 5.
        writer.header.divisor = 100;
        writer.header.hatchSpacingX = writer.header.hatchSpacingY = 500;
        return writer.WriteSlices(stack, Name(folder, "w.sli"));
    }
    testsupport::TempFolder folder{"sliw-"};
    M2DSliceIO_sli_3ds writer;
};

TEST_F(SliWriter, HeaderBytesAndPatchedThickness)
{
    Stack stack;
    stack.SetSliceThickness(25000);
    AddSquareWithHole(*stack.GetOrCreateSlice(1000), 100);
    ASSERT_TRUE(Write(stack));
    const std::string bytes = folder.Read("w.sli");
    // A thickness of 25000 becomes 250 steps. The spaces behind it belong to the expected bytes:
    // the number stands in a field wider than its digits.
    const std::string expected = "!SLICE= -VER 3.822 -TF dummy.stl -B -SF dummy.sli -MF dummy.msg -RES 100 -SCL 1.000000 -Z "
                                 "-ZS 250    -MSA 40 -CURE 0.100000 -DELTA 0.05 -HX 5 -HY 5 -HA 0 -HFX 20 -HFY 0 -RSH 0 "
                                 "-REH 76 -SHX 28 -ALT 1 -MM -SLA 250\r\n\x1a" + kSliMarker;
    EXPECT_EQ(bytes.substr(0, expected.size()), expected);
}

TEST_F(SliWriter, LongContoursSplitIntoBlocks)
{
    Stack stack;
    std::vector<std::pair<int32_t, int32_t>> points;
    // Rows of 600 points, 100 units apart, so each point falls on its own file step and stays far
    // below the 16-bit limit.
    for (int32_t i = 0; i < 20000; ++i)
        points.emplace_back(100 * (i % 600), 100 * (i / 600));
    AddContour(*stack.GetOrCreateSlice(0), points, true, true);
    ASSERT_TRUE(Write(stack));
    const std::string bytes = folder.Read("w.sli");
    const size_t layer = bytes.find(kSliMarker) + kSliMarker.size();
    // The closed contour has 20000 edges: 3 bytes of layer start, two block heads of 3 bytes and 8
    // bytes per vector. The first block takes 16383 vectors, since 16384 × 4 would no longer fit
    // the count, and 3617 remain for the second.
    ASSERT_EQ(bytes.size(), layer + 3 + 2 * 3 + 20000 * 8);
    EXPECT_EQ(uint8_t(bytes[layer + 3]), 1);
    EXPECT_EQ(uint8_t(bytes[layer + 4]) | uint8_t(bytes[layer + 5]) << 8, 16383 * 4);
    const size_t second = layer + 3 + 3 + 16383 * 8;
    EXPECT_EQ(uint8_t(bytes[second]), 1);
    EXPECT_EQ(uint8_t(bytes[second + 1]) | uint8_t(bytes[second + 2]) << 8, 3617 * 4);
}

TEST_F(SliWriter, RefusesWhatDoesNotFit)
{
    Stack negative;
    AddContour(*negative.GetOrCreateSlice(0), {{-500, 0}, {0, 0}, {0, 100}}, true, true);
    EXPECT_FALSE(Write(negative));
    Stack tall;
    // Height 7000000 would be 70000 steps, above the 65535 that the 16-bit field can hold.
    AddContour(*tall.GetOrCreateSlice(7000000), {{0, 0}, {100, 0}, {0, 100}}, true, true);
    EXPECT_FALSE(Write(tall));
    M2DSliceIO_sli_3ds other;
    ASSERT_TRUE(other.GetFile().OPEN_WRITE(Name(folder, "h.sli")));
    const std::vector<M2DSliceIO_sli_3ds::HatchSettings> none, differing = {{100, 100}, {100, 200}}, zero = {{0, 100}};
    EXPECT_FALSE(other.WriteHeader(&none));
    EXPECT_FALSE(other.WriteHeader(&differing));
    EXPECT_FALSE(other.WriteHeader(&zero));
    // Hatch settings are judged before any output, so a refused header leaves the file empty.
    EXPECT_EQ(other.GetFile().TELL(), 0);
}

TEST_F(SliWriter, BlockTypesFollowTheKernelCodes)
{
    // The mapping cannot be inverted in full: codes 0 and 1 share block 1, and 4 and 5 share block
    // 6. In the other direction 0 stands for a block type without a code.
    const std::pair<int32_t, int> rows[] = {{0, 1}, {1, 1}, {2, 9}, {3, 12}, {4, 6}, {5, 6}, {6, 2}, {7, 11}, {8, 14}};
    for (auto [type, block] : rows)
        EXPECT_EQ(M2DSliceIO_sli_3ds::BlockTypeOf(type), block) << type;
    for (int t : {0, 4, 10, 13, 15, 255})
        EXPECT_EQ(M2DSliceIO_sli_3ds::KernelCodeOfBlock(uint8_t(t)), 0) << t;
}

} // namespace
