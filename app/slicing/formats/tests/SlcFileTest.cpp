#include <cmath>

#include <gtest/gtest.h>

#include "FormatTestSupport.h"
#include "slicing/formats/M2DSliceIO_slc.h"

using namespace formattest;

namespace {

// An SLC file as the format describes it: text header, 13 10 26, 256 reserved bytes and a
// sampling table of one entry.
Bytes SlcFile(const std::string& header = "-SLCVER 2.0 -UNIT MM -TYPE PART ")
{
    Bytes b;
    b.Text(header).Raw({13, 10, 26}).Text(std::string(256, '\0')).U8(1).F32(0).F32(0.1f).F32(0.1f).F32(0.1f);
    return b;
}

void Boundary(Bytes& b, const std::vector<std::pair<float, float>>& vertices)
{
    b.U32(uint32_t(vertices.size())).U32(0);
    for (auto [x, y] : vertices)
        b.F32(x).F32(y);
}

class SlcReader : public ReaderTest<M2DSliceIO_slc> {};

TEST_F(SlcReader, InchAnywhereInTheHeader)
{
    for (const std::string h : {"-SLCVER 2.0 -UNIT INCH ", "-unit inch", "xxInChxx", "-UNIT MM "}) {
        ASSERT_TRUE(Open(SlcFile(h).data)) << h;
        EXPECT_EQ(reader.header.resolution, h == "-UNIT MM " ? 10000 : 254000) << h;
    }
    EXPECT_FALSE(Open("-SLCVER 2.0 -UNIT MM ")) << "no marker";
    Bytes shortTable;
    shortTable.Text("x").Raw({13, 10, 26}).Text(std::string(256, '\0')).U8(3).F32(0);
    EXPECT_FALSE(Open(shortTable.data)) << "sampling table beyond the end";
}

TEST_F(SlcReader, BoundariesBecomeContoursAndBorderVectors)
{
    const std::vector<std::pair<float, float>> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    struct Case {
        const char* name;
        std::vector<std::vector<std::pair<float, float>>> boundaries;
        bool asVectors;
        std::string expected;
    } cases[] = {
        {"closed square", {square}, false, "h5000\nC10t1/m-1/p-1: 0,0 10000,0 10000,10000 0,10000\n"},
        {"open square", {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, false, "h5000\nC00t1/m-1/p-1: 0,0 10000,0 10000,10000 0,10000\n"},
        {"two vertices stay a vector", {{{0, 0}, {2, 0}}}, false, "h5000\nBt1/m-1/p-1: 0,0-20000,0\n"},
        {"a lone vertex is passed over", {{{9, 9}}, {{0, 0}, {2, 0}}}, false, "h5000\nBt1/m-1/p-1: 0,0-20000,0\n"},
        {"as vectors", {{{0, 0}, {1, 0}, {1, 1}}}, true, "h5000\nBt1/m-1/p-1: 0,0-10000,0 10000,0-10000,10000\n"},
    };
    for (const Case& c : cases) {
        Bytes b = SlcFile();
        b.F32(0.5f).U32(uint32_t(c.boundaries.size()));
        for (const auto& v : c.boundaries)
            Boundary(b, v);
        b.F32(0.6f).U32(4294967295u);
        ASSERT_TRUE(Open(b.data)) << c.name;
        reader.bordersAsVectors = c.asVectors;
        ASSERT_TRUE(Layer()) << c.name;
        EXPECT_EQ(SliceText(slice), c.expected) << c.name;
        EXPECT_FALSE(Layer()) << c.name << ": the end record";
    }
}

TEST_F(SlcReader, HostileCountsAndShortReadsFail)
{
    std::vector<std::string> tails;
    tails.push_back(Bytes().F32(1).U32(1000000).data);                      // boundaries beyond the bytes
    tails.push_back(Bytes().F32(1).U32(1).U32(400000000).U32(0).data);      // vertices beyond the bytes
    tails.push_back(Bytes().F32(1).U32(1).U32(3).U32(0).F32(1).F32(2).data); // cut inside a boundary
    tails.push_back(Bytes().F32(1e30f).U32(0).data);                         // a height beyond 32 bits
    tails.push_back(Bytes().F32(0).U32(1).U32(2).U32(0).F32(0).F32(0).F32(NAN).F32(0).data);
    tails.push_back(Bytes().F32(1).data);
    for (size_t i = 0; i < tails.size(); ++i) {
        ASSERT_TRUE(Open(SlcFile().data + tails[i]));
        EXPECT_FALSE(Layer()) << i;
    }
}

TEST(SlcWriter, HeaderSamplingTableEndRecordAndHoles)
{
    testsupport::TempFolder folder{"slcw-"};
    Stack stack;
    stack.SetSliceThickness(1000);
    M2DSlice& s = *stack.GetOrCreateSlice(2000);
    AddContour(s, {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}}, true, false);
    M2DSliceIO_slc writer;
    ASSERT_TRUE(writer.WriteSlices(stack, Name(folder, "w.slc")));
    const std::string bytes = folder.Read("w.slc");
    const std::string head = "-SLCVER 2.0 -UNIT MM -TYPE WEB -PACKAGE HARROWGROVE -EXTENTS "
                             "0.00000000000000, 1.00000000000000 0.00000000000000, 1.00000000000000 "
                             "0.20000000000000, 0.20000000000000 \r\n\x1a";
    ASSERT_EQ(bytes.substr(0, head.size()), head);
    size_t at = head.size();
    EXPECT_EQ(bytes.substr(at, 256), std::string(256, '\0'));
    at += 256;
    Bytes table;
    table.U8(1).F32(0.2f).F32(0.1f).F32(0).F32(0);
    EXPECT_EQ(bytes.substr(at, table.data.size()), table.data);
    at += table.data.size();
    Bytes layer;
    layer.F32(0.2f).U32(1);
    Boundary(layer, {{0, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}}); // the hole backward from its last point
    layer.F32(0.3f).U32(4294967295u);
    EXPECT_EQ(bytes.substr(at), layer.data);

    M2DSliceIO_slc inch;
    inch.header.resolution = 254000;
    ASSERT_TRUE(inch.WriteSlices(stack, Name(folder, "i.slc")));
    EXPECT_NE(folder.Read("i.slc").find("-UNIT INCH -TYPE"), std::string::npos);
    M2DSliceIO_slc other;
    other.header.resolution = 1234;
    EXPECT_FALSE(other.WriteSlices(stack, Name(folder, "o.slc")));
}

} // namespace
