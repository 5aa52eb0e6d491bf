/*
 * Tests the reading of binary CLI files in two steps: a scan of the whole file fills a table with
 * each layer's height, position and bounds, and a seek to one of those positions then lets that
 * layer be read on its own. The tests chain commands into a byte string, a helper writes it to a
 * temporary folder and opens it, and a second helper owns the lists that a layer read fills.
 * Damaged commands have to be noticed by the scan, before any layer is read. Lengths come out as
 * the file value times a scale, 50 for the common header.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/tests/TempFolder.h"
#include "common/MInternalUnits.h"
#include "slicing/formats/CliFormat.h"

namespace {

// A binary CLI file put together command by command.
struct CliBytes {
    std::string bytes;
    explicit CliBytes(const std::string& header) : bytes(header) {}
    // Appends exactly the bytes of the value in the machine's own order and without padding, so
    // the static type decides the width in the file.
    template <class T>
    CliBytes& Put(T v)
    {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        bytes.append(b, sizeof(T));
        return *this;
    }
    // The parameter type converts before Put sees the value: a literal such as 127 would otherwise
    // be written as a four-byte int.
    CliBytes& U16(uint16_t v) { return Put(v); }
    CliBytes& I32(int32_t v) { return Put(v); }
    CliBytes& F32(float v) { return Put(v); }
    CliBytes& LayerLong(float z) { return U16(127).F32(z); }
    // The number of points is half the length of the list, so xy has to hold complete pairs.
    CliBytes& PolylineLong(int32_t id, int32_t dir, const std::vector<float>& xy)
    {
        U16(130).I32(id).I32(dir).I32(int32_t(xy.size() / 2));
        for (float v : xy)
            F32(v);
        return *this;
    }
    CliBytes& PolylineShort(uint16_t id, uint16_t dir, const std::vector<uint16_t>& xy)
    {
        U16(129).U16(id).U16(dir).U16(uint16_t(xy.size() / 2));
        for (uint16_t v : xy)
            U16(v);
        return *this;
    }
    // A hatch is two points, hence four numbers for each, and unlike a polyline the command has no
    // direction.
    CliBytes& HatchesLong(int32_t id, const std::vector<float>& xy)
    {
        U16(132).I32(id).I32(int32_t(xy.size() / 4));
        for (float v : xy)
            F32(v);
        return *this;
    }
    CliBytes& HatchesShort(uint16_t id, const std::vector<uint16_t>& xy)
    {
        U16(131).U16(id).U16(uint16_t(xy.size() / 4));
        for (uint16_t v : xy)
            U16(v);
        return *this;
    }
};

// Units of 0.005 make 200 steps per millimetre and a scale of 10000 * 0.005 = 50. The announced
// number of layers does not bind the scan, since files with one and with three layers are read
// under this same header.
const std::string kHeader = "$$HEADERSTART\n$$BINARY\n$$UNITS/0.005\n$$VERSION/200\n$$LAYERS/000002\n$$HEADEREND";

struct CliFile {
    // Members are initialised in the order they are declared, and path is formed from folder, so
    // folder has to come first.
    testsupport::TempFolder folder{"cli-format-"};
    std::filesystem::path path;
    CliFormat format;
    explicit CliFile(const std::string& bytes, bool hatchLabels = false)
        : path(folder.File("part.cli")), format(hatchLabels)
    {
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the complete file is on disk before OpenRead.
        std::ofstream(path, std::ios::binary) << bytes;
        EXPECT_TRUE(format.OpenRead(MFileName(path.wstring().c_str())));
    }
    ~CliFile()
    {
        // Runs before the members are destroyed, so the file is no longer open when the folder
        // goes away.
        format.Close();
    }
};

// Ties setting up and clearing the list to a scope, so the nodes are released even when a failed
// ASSERT leaves the test early.
struct Record {
    SliceLayerData list;
    Record() { InitListContour(&list); }
    ~Record() { ClearListContour(&list); }
};

// count is the number of integers and not of points; one segment takes four.
std::vector<int32_t> Values(const POLYLINE* p) { return std::vector<int32_t>(p->data, p->data + p->count); }

TEST(CliFormat, HeaderKeywordsUnitsAndVersions)
{
    // Every expected number in these tests rests on this setting; if it differed, the failures
    // further down would mislead.
    ASSERT_EQ(StdBase::MInternalUnits::GetUserUnits(), 10000.0);
    struct Case {
        std::string header;
        bool ok;
        uint16_t resolution;
        int32_t version;
    };
    // The resolution is the whole number of units per millimetre: 0.005 gives 200. Units of 3 give
    // less than one, and 0.00001 would need 100000, more than 16 bits hold. Keywords may be in
    // lower case and separated by spaces. A missing version counts as 200 and so does 300, while
    // 100 is kept.
    const std::vector<Case> cases = {
        {kHeader, true, 200, 200},
        {"$$headerstart\n$$binary\n$$units/0.005\n$$headerend", true, 200, 200},
        {"$$HEADERSTART $$BINARY $$UNITS/ 0.001 $$VERSION/300 $$HEADEREND", true, 1000, 200},
        {"$$HEADERSTART $$BINARY $$UNITS/1 $$VERSION/100 $$HEADEREND", true, 1, 100},
        {"$$HEADERSTART $$BINARY $$UNITS/0.01 $$HEADEREND", true, 100, 200},
        {"$$HEADERSTART\n$$ASCII\n$$UNITS/0.005\n$$HEADEREND", false, 0, 0},
        {"$$HEADERSTART $$BINARY $$UNITS/0.005 ", false, 0, 0},
        {"$$BINARY $$UNITS/0.005 $$HEADEREND", false, 0, 0},
        {"$$HEADERSTART $$BINARY $$UNITS/x $$HEADEREND", false, 0, 0},
        {"$$HEADERSTART $$BINARY $$UNITS/0 $$HEADEREND", false, 0, 0},
        {"$$HEADERSTART $$BINARY $$UNITS/-0.005 $$HEADEREND", false, 0, 0},
        {"$$HEADERSTART $$BINARY $$UNITS/0.00001 $$HEADEREND", false, 0, 0},
        {"$$HEADERSTART $$BINARY $$UNITS/3 $$HEADEREND", false, 0, 0},
        {"$$HEADERSTART $$BINARY $$UNITS/0.005 $$VERSION/ $$HEADEREND", false, 0, 0},
        // The keyword found after the header's end does not count.
        {"$$HEADERSTART $$BINARY $$HEADEREND $$UNITS/0.005", false, 0, 0},
    };
    for (const Case& c : cases) {
        CliFile file(c.header);
        // Called on its own so that a refused header can be told from a refused scan; the scan
        // further down runs on the same open file.
        ASSERT_EQ(file.format.ReadHeader(), c.ok) << c.header;
        if (!c.ok)
            continue;
        MSliceFileParameters p;
        file.format.GetParameters(p);
        EXPECT_EQ(p.parameterA, c.resolution) << c.header;
        EXPECT_EQ(file.format.GetVersion(), c.version) << c.header;
        SliceLayerTable table;
        // Version 100 files are refused by the scan: none of their layers could be read.
        EXPECT_EQ(file.format.ReadLayerTable(table), c.version == 200) << c.header;
    }
}

TEST(CliFormat, ValueRulesOfBothForms)
{
    // 0.005 mm units at 10000 units per millimetre: a scale of 50.
    CliBytes b(kHeader);
    // The height is 0.5 * 50 = 25, and the short values 101 and 7 become 5050 and 350. The long
    // values are chosen to fall on or near the rounding limits.
    b.LayerLong(0.5f).PolylineShort(1, 2, {100, 0, 101, 7}).PolylineLong(1, 2, {2.5f, -0.01f, 2.51f, 0});
    CliFile file(b.bytes);
    SliceLayerTable table;
    // No ReadHeader call comes first; the scan takes the scale from the header by itself, as the
    // check below shows.
    ASSERT_TRUE(file.format.ReadLayerTable(table));
    EXPECT_EQ(file.format.GetScale(), 50.f);
    ASSERT_EQ(table.layers.size(), 1u);
    EXPECT_EQ(table.layers.begin()->first, 25);
    ASSERT_TRUE(file.format.SeekLayer(table.layers.begin()->second.position));
    Record r;
    ASSERT_TRUE(file.format.ReadLayerContours(r.list, true));
    EXPECT_EQ(r.list.value, 25);
    ASSERT_EQ(r.list.polylines.count, 2);
    EXPECT_EQ(Values(r.list.polylines.head), (std::vector<int32_t>{5000, 0, 5050, 350}));
    // 2.5 * 50 = 125; -0.01 * 50 = -0.5 rounds away from zero; 2.51 * 50 rounds to 126.
    EXPECT_EQ(Values(r.list.polylines.tail), (std::vector<int32_t>{125, -1, 126, 0}));
    int32_t v = 0;
    // 3 * 0.7 = 2.1, and the fraction is cut off.
    EXPECT_TRUE(CliFormat::TruncatedValue(3, 0.7f, v));
    EXPECT_EQ(v, 2);
    // 1e30 * 50 does not fit 32 bits and a NaN has no integer value; both are reported through the
    // result.
    EXPECT_FALSE(CliFormat::RoundedValue(1e30f, 50.f, v));
    EXPECT_FALSE(CliFormat::RoundedValue(std::numeric_limits<float>::quiet_NaN(), 50.f, v));
}

TEST(CliFormat, LayerContentKindsAndOrder)
{
    // One layer with every kind of command, then an empty layer, then one with only a hatch.
    // Direction 1 gives an outer contour, 0 an inner one and 2 an open polyline; 7 is passed over
    // without ending the layer.
    CliBytes b(kHeader);
    b.LayerLong(0.1f)
        .PolylineLong(1, 1, {0, 0, 1, 0, 1, 1, 0, 1})       // outer
        .PolylineShort(1, 0, {10, 10, 12, 10, 12, 12})      // inner
        .PolylineShort(1, 7, {1, 1, 2, 2})                  // skipped
        .PolylineShort(1, 2, {0, 0, 1, 0, 2, 0, 3, 0, 4, 0}) // open, 5 points
        .PolylineLong(1, 2, {9, 9})                         // one point: nothing
        .HatchesShort(3, {0, 0, 1, 1})
        .HatchesLong(2, {0, 0, 2, 2})
        .HatchesLong(3, {0, 0, 3, 3})
        .HatchesLong(9, {0, 0, 4, 4})
        .LayerLong(0.2f)
        .LayerLong(0.3f)
        .HatchesLong(1, {1, 1, 2, 2});
    CliFile file(b.bytes);
    SliceLayerTable table;
    ASSERT_TRUE(file.format.ReadLayerTable(table));
    // The file object was made without hatch labels, so the scan itself turned them on when it met
    // a long hatch command. This has to be known before the first layer is read, because it
    // decides what the ids mean.
    EXPECT_TRUE(file.format.HasHatchLabels());
    ASSERT_EQ(table.layers.size(), 3u);
    auto it = table.layers.begin();
    EXPECT_EQ(it->second.maxX, 600); // 12 * 50
    EXPECT_EQ(it->second.minY, 0);
    ++it;
    // The layer stays in the table although it has no content; a minimum above the maximum is how
    // its bounds say so.
    EXPECT_GT(it->second.minX, it->second.maxX); // empty layer: empty bounds
    EXPECT_EQ(table.maxX, 600);

    ASSERT_TRUE(file.format.SeekLayer(table.layers.begin()->second.position));
    Record r;
    ASSERT_TRUE(file.format.ReadLayerContours(r.list, true));
    EXPECT_EQ(r.list.value, 5);
    ASSERT_EQ(r.list.contours.count, 2);
    const CONTOUR* first = r.list.contours.head; // the last read
    EXPECT_EQ(first->count, 3);
    EXPECT_EQ(first->outer, 0);
    EXPECT_EQ(first->clockwise, 1);
    EXPECT_EQ(first->points[0].x, 500);
    EXPECT_EQ(first->next->count, 4);
    EXPECT_EQ(first->next->outer, 1);
    EXPECT_EQ(first->next->kind, 1);
    std::vector<int16_t> kinds;
    std::vector<int32_t> counts;
    // Unlike the contours, which come out with the last one first, this list keeps the order of
    // the file.
    for (const POLYLINE* p = r.list.polylines.head; p; p = p->next) {
        kinds.push_back(p->value);
        counts.push_back(p->count);
    }
    // The open polyline has kind 1. The short hatch gives 2 in spite of its id 3; among the long
    // ones id 2 gives 6, id 3 gives 4, and the unknown id 9 falls back to 2.
    EXPECT_EQ(kinds, (std::vector<int16_t>{1, 2, 6, 4, 2}));
    // Five points make four segments of four numbers, 16 in all, and a single hatch makes 4. The
    // polyline with one point has no segment and leaves no entry.
    EXPECT_EQ(counts, (std::vector<int32_t>{16, 4, 4, 4, 4}));
    EXPECT_EQ(r.list.maxX, 600);

    // Without vectors the hatches are passed over; the next layer follows.
    ASSERT_TRUE(file.format.SeekLayer(table.layers.begin()->second.position));
    Record noVectors;
    ASSERT_TRUE(file.format.ReadLayerContours(noVectors.list, false));
    EXPECT_EQ(noVectors.list.polylines.count, 1);
    // There is no seek before this read: it works only if the hatches were skipped to their exact
    // end, leaving the file at the second layer, 0.2 * 50 = 10.
    Record next;
    ASSERT_TRUE(file.format.ReadLayerContours(next.list, true));
    EXPECT_EQ(next.list.value, 10);

    // Without a long hatch command in the file every hatch is hatching.
    CliBytes plain(kHeader);
    plain.LayerLong(0.1f).HatchesShort(2, {0, 0, 1, 1});
    CliFile other(plain.bytes, false);
    SliceLayerTable t2;
    ASSERT_TRUE(other.format.ReadLayerTable(t2));
    EXPECT_FALSE(other.format.HasHatchLabels());
    // In a file with labels a long hatch with id 2 came out as 6; here the same id stays plain
    // hatching.
    EXPECT_EQ(other.format.HatchKind(true, 2), 2);
}

TEST(CliFormat, ReadSliceThroughTheBase)
{
    CliBytes b(kHeader);
    // The point 1,0 stands twice in a row and is kept once, so five points in the file become four
    // in the slice.
    b.LayerLong(0.1f).PolylineLong(1, 1, {0, 0, 1, 0, 1, 0, 1, 1, 0, 1});
    CliFile file(b.bytes);
    SliceLayerTable table;
    ASSERT_TRUE(file.format.ReadLayerTable(table));
    ASSERT_TRUE(file.format.SeekLayer(table.layers.begin()->second.position));
    M2DSlice slice;
    ASSERT_TRUE(file.format.ReadSlice(slice));
    EXPECT_EQ(slice.GetHeight(), 5);
    ASSERT_EQ(slice.GetContours().GetLayer().GetCount(), 1u);
    EXPECT_EQ(slice.GetContours().GetLayer().head->pointCount, 4u);
    EXPECT_TRUE(slice.GetContours().GetLayer().head->outer);
}

// Damaged and hostile binary sections: refused by the scan, never read past their end.
TEST(CliFormat, DamagedBinarySectionsAreRefused)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Every case has a valid header and, but for the cut height, a complete first layer command or
    // one that is itself at fault, so the refusal comes from the binary section.
    std::vector<Case> cases;
    cases.push_back({"identifier 133", CliBytes(kHeader).LayerLong(0.1f).U16(133).bytes});
    // At eight bytes a point this count also exceeds 32 bits when turned into a length, so it
    // tests the size arithmetic as well as the bounds.
    cases.push_back({"huge long count", CliBytes(kHeader).LayerLong(0.1f).U16(130).I32(1).I32(1).I32(INT32_MAX).bytes});
    cases.push_back({"negative count", CliBytes(kHeader).LayerLong(0.1f).U16(132).I32(1).I32(-4).bytes});
    // Three points need 12 bytes and only 2 are there.
    cases.push_back({"cut inside points", CliBytes(kHeader).LayerLong(0.1f).U16(129).U16(1).U16(1).U16(3).U16(0).bytes});
    cases.push_back({"cut inside a height", CliBytes(kHeader).U16(127).U16(0).bytes});
    cases.push_back({"height out of range", CliBytes(kHeader).LayerLong(1e30f).bytes});
    for (const Case& c : cases) {
        CliFile file(c.bytes);
        SliceLayerTable table;
        EXPECT_FALSE(file.format.ReadLayerTable(table)) << c.what;
    }
    // A layer read that does not stand at a layer command reads nothing.
    CliBytes b(kHeader);
    b.LayerLong(0.1f).HatchesShort(1, {0, 0, 1, 1});
    CliFile file(b.bytes);
    SliceLayerTable table;
    ASSERT_TRUE(file.format.ReadLayerTable(table));
    // A long layer command is 6 bytes, two for the identifier and four for the height, so this
    // lands exactly on the hatch command: a valid command, but no start of a layer.
    ASSERT_TRUE(file.format.SeekLayer(table.layers.begin()->second.position + 6));
    Record r;
    EXPECT_FALSE(file.format.ReadLayerContours(r.list, true));
    EXPECT_EQ(r.list.value, 0);
}

} // namespace
