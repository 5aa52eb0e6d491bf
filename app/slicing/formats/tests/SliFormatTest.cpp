/*
 * Tests SliFormat by reading hand-built SLI bytes, by checking the bytes it writes, and by passing
 * its own files back through ReadAll. Header supplies the text part, and binary records follow it
 * directly. At 10000 units per millimetre and resolution 200 one file step is 10000 / 200 = 50
 * units, the factor behind the expected numbers here. Reading goes through the layer table first,
 * which also takes in the header; single layers are then reached by their stored positions. The
 * last layer written comes first in the file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FormatTestSupport.h"
#include "LayerRecordSupport.h"
#include "common/MInternalUnits.h"
#include "platform/tests/TempFolder.h"
#include "slicing/formats/SliFormat.h"

namespace {

using formattest::Bytes;
using testsupport::TempFolder;
using namespace layertest;

const std::string kMarker("\x01\x02\x01\x02\x03\x04\x7f", 7);

std::string Header(int res = 200, int hx = 60)
{
    // The keyword is in lower case here while the format writes -RES, so the read tests also show
    // that letter case does not matter.
    return "!SLICE= -VER 3.822 -res " + std::to_string(res) + " -HX " + std::to_string(hx) +
           " -HY 40 -ZS 20 -SLA 250\r\n\x1a" + kMarker;
}

template <class T>
T At(const std::string& bytes, size_t offset)
{
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

TEST(SliFormat, HeaderTokensArePinnedAndReadBack)
{
    // The literal lengths below hold for this unit setting alone, so a different one stops the
    // test here.
    ASSERT_EQ(StdBase::MInternalUnits::GetUserUnits(), 10000.0);
    SliFormat format;
    EXPECT_EQ(format.HeaderText(true),
              "!SLICE= -VER 3.822 -TF dummy.stl -B -SF dummy.sli -MF dummy.msg -RES 200 -SCL 1.000000 -Z -ZS 50 "
              "-MSA 40 -CURE 0.100000 -DELTA 0.05 -HX 60 -HY 60 -HA 0 -HFX 20 -HFY 0 -RSH 0 -REH 76 -SHX 28 "
              "-ALT 1 -MM -SLA 250\r\n\x1a" + kMarker);
    TempFolder folder;
    folder.Write("h.sli", Header());
    ASSERT_TRUE(format.OpenRead(MFileName(folder.WFile("h.sli").c_str())));
    SliceLayerTable table;
    // A file with a header and no layers still reads well. It must come before GetParameters,
    // which reports what was found in the header.
    ASSERT_TRUE(format.ReadLayerTable(table));
    MSliceFileParameters p;
    format.GetParameters(p);
    EXPECT_EQ(p.parameterA, 200);
    // -HX 60, -HY 40 and -ZS 20 times 50 units give 3000, 2000 and 1000.
    EXPECT_EQ(p.length1, 3000);
    EXPECT_EQ(p.length2, 2000);
    EXPECT_EQ(p.sliceThickness, 1000);
    EXPECT_TRUE(table.layers.empty());
    // Without layers the limits stay at their starting values, with the minimum at the greatest
    // coordinate and the maximum at 0, so min > max marks an empty range.
    EXPECT_EQ(table.minX, 65535 * 50);
    EXPECT_EQ(table.maxX, 0);
}

TEST(SliFormat, BordersChainAcrossRecordsAndVectorsKeepTheirKinds)
{
    TempFolder folder;
    Bytes b;
    b.Text(Header());
    // A square in two border records, a hatch of type 12 (kind 3) between, an empty one.
    b.U8(0).U16(10);
    // Counts are in 16-bit words: 8 words are two vectors. This record ends at (20, 20), where the
    // second border record begins, so the chain has to survive the hatch and the empty record
    // between them.
    b.U8(1).U16(8).U16(0).U16(0).U16(20).U16(0).U16(20).U16(0).U16(20).U16(20);
    b.U8(12).U16(4).U16(1).U16(2).U16(3).U16(4);
    b.U8(2).U16(0);
    b.U8(1).U16(8).U16(20).U16(20).U16(0).U16(20).U16(0).U16(20).U16(0).U16(0);
    // A second layer at the same height with an open border.
    b.U8(0).U16(10);
    b.U8(1).U16(4).U16(0).U16(0).U16(4).U16(0);
    folder.Write("l.sli", b.data);
    const ReadResult r = ReadAll<SliFormat>(folder.WFile("l.sli"));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.layers.size(), 2u);
    ASSERT_EQ(r.layers[0].contours.size(), 1u);
    // The chain repeats its first point at the end.
    EXPECT_EQ(r.layers[0].contours[0], (std::vector<int32_t>{0, 0, 1000, 0, 1000, 1000, 0, 1000, 0, 0}));
    EXPECT_EQ(r.layers[0].runs, (std::vector<layertest::Run>{{3, {50, 100, 150, 200}}}));
    EXPECT_EQ(r.layers[0].z, 500);
    // Height 10 is 500 again, yet the layer stays separate. Its border never returns to its start,
    // so it comes back as a run of kind 1 and not as a contour.
    EXPECT_EQ(r.layers[1], (Layer{500, {}, {{1, {0, 0, 200, 0}}}}));
    const SliceLayerEntry& first = r.table.layers.begin()->second;
    EXPECT_EQ(std::vector<int32_t>({first.minX, first.maxX, first.minY, first.maxY}),
              std::vector<int32_t>({0, 1000, 0, 1000}));
}

TEST(SliFormat, WithoutVectorsDropsThem)
{
    TempFolder folder;
    Bytes b;
    b.Text(Header()).U8(0).U16(1).U8(5).U16(4).U16(1).U16(1).U16(2).U16(2);
    folder.Write("v.sli", b.data);
    SliFormat format;
    ASSERT_TRUE(format.OpenRead(MFileName(folder.WFile("v.sli").c_str())));
    SliceLayerTable table;
    ASSERT_TRUE(format.ReadLayerTable(table));
    // Positions come from the table, so it has to be read before any seek.
    ASSERT_TRUE(format.SeekLayer(table.layers.begin()->second.position));
    layertest::Record record;
    // With false the vector record is passed over, and the layer still counts as read.
    ASSERT_TRUE(format.ReadLayerContours(record.list, false));
    EXPECT_EQ(record.list.polylines.count, 0);
}

TEST(SliFormat, WrittenLayersSplitLongContoursAndComeBackReversed)
{
    ASSERT_EQ(StdBase::MInternalUnits::GetUserUnits(), 10000.0);
    TempFolder folder;
    const std::wstring path = folder.WFile("w.sli");
    std::vector<int32_t> ring;
    // A flat ring: out along y = 0 and back along y = 50, which is one file step. The farthest x
    // is 500000, or 10000 steps, so nothing here is clamped.
    for (int k = 0; k < 20000; ++k)
        ring.insert(ring.end(), {k < 10000 ? 50 * k : 50 * (20000 - k), k < 10000 ? 0 : 50});
    const Layer big{500, {ring}, {}};
    const Layer hatched{1000, {}, {{3, {0, 0, 500, 0}}}};
    {
        SliFormat format;
        ASSERT_TRUE(format.OpenWrite(MFileName(path.c_str())));
        layertest::Record a(big), b(hatched);
        ASSERT_TRUE(format.WriteLayer(a.list, true, true));
        ASSERT_TRUE(format.WriteLayer(b.list, true, true));
        ASSERT_TRUE(format.FinishWrite());
        ASSERT_TRUE(format.Close());
    }
    const std::string bytes = folder.Read("w.sli");
    // The header text has a fixed length for the default settings, so its size gives the offset of
    // the first layer.
    const size_t h = SliFormat().HeaderText(true).size();
    ASSERT_EQ(bytes.substr(0, h), SliFormat().HeaderText(true));
    // The hatched layer first: layer start, one record of type 12.
    EXPECT_EQ(At<uint8_t>(bytes, h), 0);
    EXPECT_EQ(At<uint16_t>(bytes, h + 1), 20);
    EXPECT_EQ(At<uint8_t>(bytes, h + 3), 12);
    // Passes the hatched layer: 3 bytes of layer start, 3 of record head and 8 for its one vector.
    const size_t second = h + 3 + 3 + 8;
    EXPECT_EQ(At<uint8_t>(bytes, second + 3), 1);
    // 20000 edges need 80000 words, more than a 16-bit count holds. The first record takes 60004
    // words, or 15001 whole vectors, and the next the other 19996; the split must fall between
    // vectors.
    EXPECT_EQ(At<uint16_t>(bytes, second + 4), 60004);
    EXPECT_EQ(At<uint16_t>(bytes, second + 6 + 2 * 60004 + 1), 80000 - 60004);

    const ReadResult r = ReadAll<SliFormat>(path);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.layers.size(), 2u);
    ASSERT_EQ(r.layers[0].contours.size(), 1u);
    // Two values more than the ring, as the reader repeats the first point; this also shows that
    // the chain was joined across both records.
    EXPECT_EQ(r.layers[0].contours[0].size(), ring.size() + 2);
    EXPECT_EQ(r.layers[1], hatched);
}

TEST(SliFormat, OutOfRangeValuesAreClamped)
{
    TempFolder folder;
    const std::wstring path = folder.WFile("c.sli");
    {
        SliFormat format;
        ASSERT_TRUE(format.OpenWrite(MFileName(path.c_str())));
        // -100 is below the range and 100000000 above it. The write still succeeds, and the values
        // come back as 0 and 65535 × 50 = 3276750.
        layertest::Record a(Layer{0, {}, {{2, {-100, 0, 100000000, 50}}}});
        ASSERT_TRUE(format.WriteLayer(a.list, true, true));
        ASSERT_TRUE(format.FinishWrite());
        ASSERT_TRUE(format.Close());
    }
    const ReadResult r = ReadAll<SliFormat>(path);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.layers.size(), 1u);
    EXPECT_EQ(r.layers[0].runs, (std::vector<layertest::Run>{{2, {0, 0, 65535 * 50, 50}}}));
}

TEST(SliFormat, DamagedFilesFail)
{
    TempFolder folder;
    const auto make = [](auto&& f) {
        Bytes b;
        f(b);
        return b.data;
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        size_t layers;
    } cases[] = {
        {"no marker", "!SLICE= -RES 200 -HX 1 -HY 1 -ZS 1 ", false, 0},
        {"resolution 0", Header(0), false, 0},
        {"keyword only after the marker", "!SLICE= -HX 1 -HY 1 -ZS 1 " + kMarker + "-RES 200", false, 0},
        {"invalid type", make([](Bytes& b) { b.Text(Header()).U8(0).U16(1).U8(4).U16(0); }), false, 0},
        {"count beyond the file", make([](Bytes& b) { b.Text(Header()).U8(0).U16(1).U8(1).U16(60000).U16(1); }), false, 0},
        {"cut after a layer start", make([](Bytes& b) { b.Text(Header()).U8(0).U16(1).U8(0); }), false, 0},
        {"two layers", make([](Bytes& b) { b.Text(Header()).U8(0).U16(2).U8(0).U16(1); }), true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("d.sli", c.bytes);
        const ReadResult r = ReadAll<SliFormat>(folder.WFile("d.sli"));
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.layers.size(), c.layers);
    }
}

} // namespace
