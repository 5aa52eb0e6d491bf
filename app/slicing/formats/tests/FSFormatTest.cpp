/*
 * Tests FSFormat in both directions, with files built byte by byte and with files it writes
 * itself. Header, Record and End append the pieces of one layer to a Bytes buffer, in that order,
 * and ReadAll turns the stored file into plain layers. Written files are checked at fixed byte
 * offsets before they are read back. One file unit is 250 internal units for coordinates, while
 * heights are multiplied by 10000.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FormatTestSupport.h"
#include "LayerRecordSupport.h"
#include "platform/tests/TempFolder.h"
#include "slicing/formats/FSFormat.h"

namespace {

using formattest::Bytes;
using testsupport::TempFolder;
using namespace layertest;

// A layer header of 128 bytes: record count at offset 7, 66 bytes of counters from 9, four bounds
// from 75 and the height at 91. Counters and bounds stay zero here, and the files still have to
// read correctly.
Bytes& Header(Bytes& b, float z, uint16_t records)
{
    b.U8(6).Text("F&S2.1").U16(records);
    b.data.append(66, '\0');
    for (int k = 0; k < 4; ++k)
        b.F32(0);
    b.F32(z);
    b.data.append(33, '\0');
    return b;
}
// Seven bytes, with the item count last. The word before it holds the data's byte length in
// written files; it is zero here, so reading has to manage with the count.
Bytes& Record(Bytes& b, uint8_t kind, uint16_t n)
{
    return b.Text("XX").U8(kind).U16(0).U16(n);
}
Bytes& End(Bytes& b)
{
    return b.U8(13).Text("F&S_EndOfFile");
}

// Copies the bytes because fields sit at odd offsets such as 7. The offset is not checked, so the
// file's size has to be asserted first.
template <class T>
T At(const std::string& bytes, size_t offset)
{
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

TEST(FSFormat, RecordsBecomeContoursAndRuns)
{
    TempFolder folder;
    Bytes b;
    Header(b, 0.5f, 4);
    Record(b, 1, 4).F32(400).F32(0).F32(400).F32(400).F32(0).F32(400).F32(400).F32(0);
    // Three 16-bit words, x1, y and x2: 0, 40, 80 becomes the segment 0,10000 to 20000,10000.
    Record(b, 8, 1).Raw({0, 0, 40, 0, 80, 0});
    // Two items of four bytes that leave no trace in the layer; the next record is found only if
    // all eight are passed over.
    Record(b, 4, 2).U32(0xdeadbeef).U32(7);
    // Here the words are x, y1 and y2, so 4, 0, 8 becomes 1000,0 to 1000,2000.
    Record(b, 5, 1).Raw({4, 0, 0, 0, 8, 0});
    // Three chained points make two segments, so the middle point appears twice in the run.
    Record(b, 2, 3).F32(0).F32(0).F32(4).F32(0).F32(4).F32(4);
    End(b);
    Header(b, 0.25f, 0);
    End(b);
    folder.Write("a.fs", b.data);
    const ReadResult r = ReadAll<FSFormat>(folder.WFile("a.fs"));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.layers.size(), 2u);
    // The lower layer stands second in the file but first in the table, which is ordered by
    // height.
    EXPECT_EQ(r.table.layers.begin()->first, 2500);
    EXPECT_EQ(r.table.layers.rbegin()->first, 5000);
    EXPECT_EQ(r.layers[0], (Layer{2500, {}, {}}));
    EXPECT_EQ(r.layers[1], (Layer{5000,
                                  {{100000, 0, 100000, 100000, 0, 100000, 100000, 0}},
                                  {{39, {0, 10000, 20000, 10000}},
                                   {36, {1000, 0, 1000, 2000}},
                                   {33, {0, 0, 1000, 0, 1000, 0, 1000, 1000}}}}));
    const SliceLayerEntry& e = r.table.layers.rbegin()->second;
    EXPECT_EQ(std::vector<int32_t>({e.minX, e.maxX, e.minY, e.maxY}), std::vector<int32_t>({0, 100000, 0, 100000}));
    // The empty layer leaves the overall bounds as they are.
    EXPECT_EQ(std::vector<int32_t>({r.table.minX, r.table.maxX, r.table.minY, r.table.maxY}),
              std::vector<int32_t>({0, 100000, 0, 100000}));
}

TEST(FSFormat, WrittenLayersKeepCountsAndComeBackReversed)
{
    TempFolder folder;
    const std::wstring path = folder.WFile("w.fs");
    std::vector<int32_t> hatch;
    for (int k = 0; k < 10000; ++k)
        hatch.insert(hatch.end(), {0, 250 * k, 1000, 250 * k});
    const Layer square{5000, {{0, 0, 100000, 0, 100000, 100000, 0, 100000}}, {{36, {1000, 0, 1000, 2000}}}};
    // The run of kind 7 has no place in the file: the size expected below leaves no room for it.
    const Layer hatched{10000, {}, {{39, hatch}, {7, {0, 0, 1, 1}}}};
    {
        FSFormat format;
        ASSERT_TRUE(format.OpenWrite(MFileName(path.c_str())));
        layertest::Record a(square, 1), b(hatched);
        ASSERT_TRUE(format.WriteLayer(a.list, 0, true));
        ASSERT_TRUE(format.WriteLayer(b.list, 0, true));
        ASSERT_TRUE(format.FinishWrite());
        ASSERT_TRUE(format.WriteFooter());
        ASSERT_TRUE(format.Close());
    }
    const std::string bytes = folder.Read("w.fs");
    // The hatched layer first: two records of kind 8 of 7500 and 2500 segments.
    ASSERT_EQ(bytes.size(), size_t(128 + 7 * 2 + 6 * 10000 + 14 + 128 + 7 + 40 + 7 + 6 + 14));
    EXPECT_EQ(At<uint16_t>(bytes, 7), 2);
    EXPECT_EQ(At<uint16_t>(bytes, 9 + 2 * 8), 2);
    // The counters start with 16-bit record counts at 9 + 2 * kind, followed by 32-bit item totals
    // at 31 + 4 * kind.
    EXPECT_EQ(At<uint32_t>(bytes, 31 + 4 * 8), 10000u);
    EXPECT_EQ(At<float>(bytes, 91), 1.0f);
    // Six bytes per segment: 7500 segments take 45000 bytes, which fits the 16-bit length, while
    // all 10000 would need 60000.
    EXPECT_EQ(At<uint16_t>(bytes, 128 + 3), 6 * 7500);
    EXPECT_EQ(At<uint16_t>(bytes, 128 + 7 + 6 * 7500 + 3), 6 * 2500);
    // The square: the contour of kind 1 repeats its first point; its header counts it.
    const size_t second = 128 + 7 * 2 + 6 * 10000 + 14;
    EXPECT_EQ(At<uint16_t>(bytes, second + 7), 2);
    EXPECT_EQ(At<uint16_t>(bytes, second + 9 + 2 * 1), 1);
    EXPECT_EQ(At<uint32_t>(bytes, second + 31 + 4 * 1), 5u);
    // Five points of two floats each, the repeated first point included.
    EXPECT_EQ(At<uint16_t>(bytes, second + 128 + 3), 40);
    EXPECT_FLOAT_EQ(At<float>(bytes, second + 75), 0.0f);
    EXPECT_FLOAT_EQ(At<float>(bytes, second + 83), 400.0f);

    const ReadResult r = ReadAll<FSFormat>(path);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.layers.size(), 2u);
    EXPECT_EQ(r.layers[0], (Layer{5000, {{0, 0, 100000, 0, 100000, 100000, 0, 100000, 0, 0}}, {{36, {1000, 0, 1000, 2000}}}}));
    ASSERT_EQ(r.layers[1].runs.size(), 2u);
    std::vector<int32_t> back = r.layers[1].runs[0].values;
    back.insert(back.end(), r.layers[1].runs[1].values.begin(), r.layers[1].runs[1].values.end());
    EXPECT_EQ(back, hatch);
    // One entry in the folder means writing left no helper file beside the result.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST(FSFormat, HatchValuesBeyondSixteenBitsAreClamped)
{
    TempFolder folder;
    const std::wstring path = folder.WFile("c.fs");
    {
        FSFormat format;
        ASSERT_TRUE(format.OpenWrite(MFileName(path.c_str())));
        layertest::Record a(Layer{0, {}, {{39, {-10000000, 0, 10000000, 0}}}});
        ASSERT_TRUE(format.WriteLayer(a.list, 0, true));
        ASSERT_TRUE(format.Close());
    }
    const ReadResult r = ReadAll<FSFormat>(path);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.layers.size(), 1u);
    // 10000000 / 250 = 40000 is above 32767, so it comes back as 32767 * 250 = 8191750.
    EXPECT_EQ(r.layers[0].runs[0].values, (std::vector<int32_t>{-32768 * 250, 0, 32767 * 250, 0}));
}

TEST(FSFormat, DamagedFilesFail)
{
    TempFolder folder;
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        size_t layers;
    };
    const auto make = [](auto&& f) {
        Bytes b;
        f(b);
        return b.data;
    };
    // Kind 11 is one past the last counter in the header. An unknown type after a complete layer
    // counts as the end, so that layer is kept and the read succeeds.
    const Case cases[] = {
        {"unknown kind", make([](Bytes& b) { Record(Header(b, 0, 1), 11, 0); }), false, 0},
        {"count beyond the file", make([](Bytes& b) { Record(Header(b, 0, 1), 0, 60000).F32(1); }), false, 0},
        {"broken XX", make([](Bytes& b) { Header(b, 0, 1).Text("XY").U8(0).U16(0).U16(0); }), false, 0},
        {"cut header", make([](Bytes& b) { b.U8(6).Text("F&S2.1").U16(0); }), false, 0},
        {"unknown type ends the data", make([](Bytes& b) { End(Header(b, 1, 0)).U8(99).Text("garbage"); }), true, 1},
        {"height beyond 32 bits", make([](Bytes& b) { End(Header(b, 1e30f, 0)); }), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("d.fs", c.bytes);
        const ReadResult r = ReadAll<FSFormat>(folder.WFile("d.fs"));
        EXPECT_EQ(r.ok, c.ok);
        // ReadAll reads layers after the table has succeeded, so a failed file must yield none.
        EXPECT_EQ(r.layers.size(), c.layers);
    }
}

} // namespace
