/*
 * Tests reading and writing of binary CLI slice files against bytes put together by hand. Small
 * builders append a header and then numbered commands; the reader tests open such bytes and take
 * layers one after another, while the writer tests build the expected bytes with the same helpers
 * and compare them with the file produced. Open has to succeed before a layer can be read, and
 * each further layer read continues where the last one stopped. Coordinates are in internal units,
 * 10000 to one millimetre, so with units of 1 a file value of 1 becomes 10000.
 */
#include <cmath>
#include <ctime>

#include <gtest/gtest.h>

#include "FormatTestSupport.h"
#include "platform/win/system/WallClock.h"
#include "slicing/formats/M2DSliceIO_cli.h"

using namespace formattest;

namespace {

// A binary CLI file as the format describes it: the ASCII header, then the commands.
Bytes CliFile(const std::string& units = "0.01")
{
    // No line break follows the end keyword, because the first command's bytes start right behind
    // it. The header announces one layer whatever a test appends; files with three layers are
    // still read to their end.
    Bytes b;
    b.Text("$$HEADERSTART\n$$BINARY\n$$UNITS/" + units + "\n$$VERSION/200\n$$LAYERS/1\n$$HEADEREND");
    return b;
}

// Command 129: id, direction and number of points as 16-bit values, then the coordinate pairs. The
// count is of points and not of numbers, and the builder is returned so that calls can be chained.
Bytes& PolylineShort(Bytes& b, uint16_t id, uint16_t dir, const std::vector<std::pair<uint16_t, uint16_t>>& p)
{
    b.U16(129).U16(id).U16(dir).U16(uint16_t(p.size()));
    for (auto [x, y] : p)
        b.U16(x).U16(y);
    return b;
}

// Command 130, the same layout with 32-bit integers and float coordinates.
Bytes& PolylineLong(Bytes& b, int32_t id, int32_t dir, const std::vector<std::pair<float, float>>& p)
{
    b.U16(130).I32(id).I32(dir).I32(int32_t(p.size()));
    for (auto [x, y] : p)
        b.F32(x).F32(y);
    return b;
}

class CliReader : public ReaderTest<M2DSliceIO_cli> {};

TEST_F(CliReader, UnitsGiveTheScale)
{
    // The divisor is the whole number of units per millimetre and the scale is the internal length
    // of one unit. Units of 0.01 give 100 and 10000 * 0.01 = 100; a decimal comma is accepted. For
    // 0.3 the divisor drops to 3, yet the scale comes from the unit itself, about 3000 and not
    // 10000 / 3. Units of 3 give less than one step per millimetre and are refused.
    struct Case {
        const char* units;
        bool ok;
        int32_t divisor;
        double scale;
    } cases[] = {
        {"0.01", true, 100, 100}, {"1", true, 1, 10000}, {"0,005", true, 200, 50}, {"0.3", true, 3, 10000 * double(0.3f)},
        {"0", false, 0, 0},       {"3", false, 0, 0},    {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Open(CliFile(c.units).data), c.ok) << c.units;
        if (!c.ok)
            continue;
        EXPECT_EQ(reader.header.divisor, c.divisor) << c.units;
        EXPECT_NEAR(reader.GetScale(), c.scale, 1e-9) << c.units;
    }
    // In turn these lack the version, the binary keyword and the end of the header; each of the
    // three is required.
    for (const std::string& bad : {std::string("$$HEADERSTART\n$$BINARY\n$$UNITS/1\n$$HEADEREND"),
                                  std::string("$$HEADERSTART\n$$UNITS/1\n$$VERSION/200\n$$HEADEREND"),
                                  std::string("$$HEADERSTART\n$$BINARY\n$$UNITS/1\n$$VERSION/200\n")})
        EXPECT_FALSE(Open(bad)) << bad;
}

TEST_F(CliReader, ShortCommandsJoinOpenPolylines)
{
    Bytes b = CliFile();
    b.U16(128).U16(50);
    // Both commands carry id 7 and direction 2, and the second starts where the first ended, so
    // they become one contour. Its last point repeats the first and is dropped, leaving four
    // points; with a scale of 100, 1000 becomes 100000. The closed polyline with id 8 loses its
    // repeated end point too.
    PolylineShort(b, 7, 2, {{0, 0}, {1000, 0}, {1000, 1000}});
    PolylineShort(b, 7, 2, {{1000, 1000}, {0, 1000}, {0, 0}});
    PolylineShort(b, 8, 0, {{2500, 0}, {3000, 0}, {3000, 500}, {2500, 0}});
    b.U16(128).U16(60).U16(128).U16(70);
    ASSERT_TRUE(Open(b.data));
    ASSERT_TRUE(Layer());
    EXPECT_EQ(SliceText(slice), "h5000\nC10t1/m7/p-1: 0,0 100000,0 100000,100000 0,100000\n"
                                "C10t1/m8/p-1: 250000,0 300000,0 300000,50000 250000,0\n");
    ASSERT_TRUE(Layer());
    EXPECT_EQ(SliceText(slice), "h6000\n") << "a layer without commands keeps its height";
    ASSERT_TRUE(Layer());
    EXPECT_FALSE(Layer());
}

// Goes through the file loader instead of single layer reads: the heights 40, 60 and 70 times 100
// must all arrive in the stack, also for the two layers that hold nothing.
TEST_F(CliReader, LayersWithoutCommandsReachTheStackAtTheirHeights)
{
    Bytes b = CliFile();
    b.U16(128).U16(40);
    PolylineShort(b, 7, 2, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 0}});
    b.U16(128).U16(60).U16(128).U16(70);
    folder.Write("f", b.data);
    Stack stack;
    M2DSliceIO_cli loader;
    ASSERT_TRUE(LoadSlicesFromFile(&loader, stack, Name(folder, "f")));
    ASSERT_EQ(stack.GetSliceCount(), 3u);
    EXPECT_EQ(stack.GetSlice(0)->GetHeight(), 4000);
    EXPECT_EQ(stack.GetSlice(1)->GetHeight(), 6000);
    EXPECT_EQ(stack.GetSlice(2)->GetHeight(), 7000);
}

TEST_F(CliReader, HatchesReadOrSkipped)
{
    Bytes b = CliFile("1");
    b.U16(127).F32(0.25f);
    // Three hatches of four 16-bit numbers take 24 bytes; the three long ones below take 48 bytes
    // as floats.
    b.U16(131).U16(3).U16(3);
    for (int i = 0; i < 12; ++i)
        b.U16(uint16_t(i));
    b.U16(132).I32(4).I32(3);
    for (int i = 0; i < 12; ++i)
        b.F32(float(i));
    // Placed behind the hatches on purpose: the contour is found in both passes only if skipping
    // them moves on by exactly their length.
    PolylineLong(b, 5, 1, {{0, 0}, {1, 0}, {1, 1}, {0, 0}});
    for (bool withHatches : {true, false}) {
        ASSERT_TRUE(Open(b.data));
        ASSERT_TRUE(Layer(withHatches));
        slice.LoadVectors();
        const M2DSliceVectorLayer& v = slice.GetVectors().GetLayer();
        EXPECT_EQ(slice.GetContours().GetLayer().GetCount(), 1u);
        EXPECT_EQ(slice.GetHeight(), 2500);
        if (!withHatches) {
            EXPECT_EQ(v.GetCount(), 0u) << "24 and 48 bytes skipped";
            continue;
        }
        ASSERT_EQ(v.GetCount(), 2u);
        EXPECT_EQ(TypeText(v.head->GetVectorType()), "t6/m3/p-1");
        // The third short hatch holds the numbers 8 to 11, and with units of 1 each is multiplied
        // by 10000.
        EXPECT_EQ(v.head->at(2), (M2DSliceVector{80000, 90000, 100000, 110000}));
        EXPECT_EQ(TypeText(v.tail->GetVectorType()), "t6/m4/p-1");
    }
}

// The header is sound in all six files, so Open succeeds and the damage shows only when the first
// layer is asked for.
TEST_F(CliReader, DamagedCommandsEndTheLayers)
{
    std::vector<Bytes> files(6, CliFile());
    files[0].U16(129);                                             // not a layer start
    files[1].U16(128).U16(1).U16(200);                             // unknown command
    PolylineShort(files[2].U16(128).U16(1), 1, 3, {{0, 0}});      // direction 3
    files[3].U16(127).F32(1).U16(130).I32(1).I32(2).I32(-5);       // negative count
    files[4].U16(127).F32(1).U16(130).I32(1).I32(2).I32(100000000); // count beyond the bytes
    // This command is complete, so it has to be refused for its value and not for missing bytes.
    files[5].U16(127).F32(NAN);
    for (size_t i = 0; i < files.size(); ++i) {
        ASSERT_TRUE(Open(files[i].data)) << i;
        EXPECT_FALSE(Layer()) << i;
    }
}

TEST(CliWriter, HeaderLayersAndCommands)
{
    // The header contains the current day, so the local clock is pinned while this object lives.
    // Months count from 0 in std::tm, which is why 2 appears as 03 in the text.
    hvn::win::FixedLocalTimeScope day([] {
        std::tm t{};
        t.tm_year = 109;
        t.tm_mon = 2;
        t.tm_mday = 3;
        return t;
    }());
    testsupport::TempFolder folder{"cliw-"};
    Stack stack;
    M2DSlice& s = *stack.GetOrCreateSlice(10000);
    AddContour(s, {{0, 0}, {10000, 0}, {0, 10000}}, true, true);
    // The first two vectors meet at 50000,0 and are written as one open polyline of three points
    // with direction 2. The third touches neither and becomes a hatch command of its own.
    AddBlock(s, {{0, 0, 50000, 0}, {50000, 0, 50000, 50000}, {80000, 80000, 90000, 90000}}, Type(6));
    M2DSliceIO_cli writer(true);
    ASSERT_TRUE(writer.WriteSlices(stack, Name(folder, "w.cli")));
    const std::string bytes = folder.Read("w.cli");
    const std::string head = "$$HEADERSTART\n$$BINARY\n$$UNITS/1.00000000000000\n$$VERSION/200\n$$LABEL/1, part1\n"
                             "$$DATE/030309\n$$DIMENSION/0.00000000000000,0.00000000000000,1.00000000000000,"
                             "9.00000000000000,9.00000000000000,1.00000000000000\n$$LAYERS/000001\n$$HEADEREND";
    ASSERT_EQ(bytes.substr(0, head.size()), head);
    Bytes layer;
    layer.U16(127).F32(1);
    // Material runs counter-clockwise with direction 1, as the format defines.
    PolylineLong(layer, 0, 1, {{0, 0}, {1, 0}, {0, 1}, {0, 0}});
    PolylineLong(layer, 0, 2, {{0, 0}, {5, 0}, {5, 5}});
    layer.U16(132).I32(0).I32(1).F32(8).F32(8).F32(9).F32(9);
    EXPECT_EQ(bytes.substr(head.size()), layer.data);

    // Two parts: ids 0 and 1; short commands on the 16-bit grid.
    M2DSlice second;
    // Ids follow the position in the list of slices, so this one gets 1. With a divisor of 100,
    // 10000 becomes 100, 80000 becomes 800, and these points become 1,1 and 2,1.
    AddContour(second, {{100, 100}, {200, 100}}, false, false);
    M2DSliceIO_cli shortWriter(false);
    shortWriter.header.divisor = 100;
    ASSERT_TRUE(shortWriter.GetFile().OPEN_WRITE(Name(folder, "s.cli")));
    shortWriter.SetFileName(Name(folder, "s.cli"));
    shortWriter.SetWritten(true);
    ASSERT_TRUE(shortWriter.WriteHeader(nullptr));
    // Remembers where the header ends, so that the comparison covers the commands only.
    const size_t start = size_t(shortWriter.GetFile().TELL());
    ASSERT_TRUE(shortWriter.WriteLayer({true, true}, 500, {&s, &second}));
    // A height of -500 would be -5 in grid steps, which an unsigned 16-bit field cannot hold.
    EXPECT_FALSE(shortWriter.WriteLayer({true}, -500, {&s})) << "a height below the grid";
    shortWriter.GetFile().CLOSE();
    Bytes expected;
    expected.U16(128).U16(5);
    PolylineShort(expected, 0, 1, {{0, 0}, {100, 0}, {0, 100}, {0, 0}});
    PolylineShort(expected, 0, 2, {{0, 0}, {500, 0}, {500, 500}});
    expected.U16(131).U16(0).U16(1).U16(800).U16(800).U16(900).U16(900);
    PolylineShort(expected, 1, 2, {{1, 1}, {2, 1}});
    EXPECT_EQ(folder.Read("s.cli").substr(start, expected.data.size()), expected.data);
}

TEST(CliWriter, RefusesWhatDoesNotFit)
{
    testsupport::TempFolder folder{"cliw-"};
    Stack negative;
    AddContour(*negative.GetOrCreateSlice(0), {{-10000, 0}, {0, 0}, {0, 10000}}, true, true);
    EXPECT_FALSE(M2DSliceIO_cli(false).WriteSlices(negative, Name(folder, "n.cli")));
    EXPECT_TRUE(M2DSliceIO_cli(true).WriteSlices(negative, Name(folder, "l.cli")));
    // The minus sign takes the place of one decimal, 13 instead of 14, so the number keeps its
    // width.
    EXPECT_NE(folder.Read("l.cli").find("$$DIMENSION/-1.0000000000000,"), std::string::npos) << "signed extents";
    M2DSliceIO_cli many(true);
    ASSERT_TRUE(many.GetFile().OPEN_WRITE(Name(folder, "m.cli")));
    many.SetFileName(Name(folder, "m.cli"));
    many.SetWritten(true);
    ASSERT_TRUE(many.WriteHeader(nullptr));
    many.GetFile().CLOSE();
    // The layer count has six digits in the header, as in 000001, and this number needs seven.
    many.header.layerCount = 1000000;
    EXPECT_FALSE(many.CloseFinish());
}

} // namespace
