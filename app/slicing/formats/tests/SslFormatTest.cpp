/*
 * Puts small slice texts through SslFormat in a temporary folder and checks the results as
 * integers in internal units, 10000 to the millimetre. The reading tests write hand-made bytes to
 * disk, then either call OpenRead, ReadLayerTable, SeekLayer and ReadLayerContours in that order
 * or let ReadAll gather the table and layers. The writing test compares the file's exact text
 * before it reads the file back. The tests share the header text and the support helpers, and no
 * files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/MInternalUnits.h"
#include "platform/tests/TempFolder.h"
#include "slicing/formats/SslFormat.h"
#include "LayerRecordSupport.h"

namespace {

using testsupport::TempFolder;
using namespace layertest;

const std::string kMmHeader = "Slice V0\nFILE(0,x)\nUNITS(MM)\nSLICES()\n";

TEST(SslFormat, HeaderUnitsDecideTheScale)
{
    ASSERT_EQ(StdBase::MInternalUnits::GetUserUnits(), 10000.0);
    TempFolder folder;
    struct Case {
        std::string header;
        std::string point;
        int32_t units;
        int32_t x;
    } cases[] = {
        {"Slice V0\nSLICES()\n", "1.0 2.0", 254000, 254000},
        {"Slice V0\nUNITS(MM)\nSLICES()\n", "12.3456 0", 10000, 123456},
        {"Slice V0\r\nUNITS(inch)\r\nSLICES()\r\n", "12.3456 0", 10000, 123456},
        {"Slice V0\nUNITS(INCH)\nSLICES()\n", "1.0 0", 254000, 254000},
        {"Slice V0\nSLICES()\nUNITS(MM)\n", "1.0 0", 254000, 254000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        // No other point lies further right than the tested one, so its x is both the table's maxX
        // and the first number of the contour.
        folder.Write("u.ssl", c.header + "Z 0 0.1\n" + c.point + "\n0 0\n1 1\nC\nEND\n");
        SslFormat format;
        ASSERT_TRUE(format.OpenRead(MFileName(folder.WFile("u.ssl").c_str())));
        SliceLayerTable table;
        ASSERT_TRUE(format.ReadLayerTable(table));
        EXPECT_EQ(format.GetUnitsPerMillimetre(), c.units);
        ASSERT_EQ(table.layers.size(), 1u);
        EXPECT_EQ(table.maxX, c.x);
        Record record;
        ASSERT_TRUE(format.SeekLayer(table.layers.begin()->second.position));
        ASSERT_TRUE(format.ReadLayerContours(record.list, true));
        ASSERT_EQ(record.Plain().contours.size(), 1u);
        EXPECT_EQ(record.Plain().contours[0][0], c.x);
    }
}

TEST(SslFormat, ScanAndLayerReadTakeWordsAsTheyCome)
{
    TempFolder folder;
    // Lower-case layer and end words, spacing free, layers out of order, a broken run; a
    // number too small for a double is 0.
    folder.Write("s.ssl", kMmHeader + "z 1.00 0.1\n1e-400 0  1 0\t1 1\nC\n  0 0 1 0 2 0 O\n"
                                      "Z 0.50 0.1\n5 5\n6 5\nO\nend\n");
    const ReadResult r = ReadAll<SslFormat>(folder.WFile("s.ssl"));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.layers.size(), 2u);
    EXPECT_EQ(r.table.layers.begin()->first, 5000);
    EXPECT_EQ(r.table.layers.rbegin()->first, 10000);
    EXPECT_EQ(r.layers[0], (Layer{5000, {}, {{0, {50000, 50000, 60000, 50000}}}}));
    // Open runs are held as segments of four numbers, so the three points 0 0, 1 0, 2 0 give eight
    // numbers with the middle point twice.
    EXPECT_EQ(r.layers[1], (Layer{10000, {{0, 0, 10000, 0, 10000, 10000}}, {{0, {0, 0, 10000, 0, 10000, 0, 20000, 0}}}}));
    const SliceLayerEntry& high = r.table.layers.rbegin()->second;
    // The open run sets maxX = 20000 and the contour sets maxY = 10000, so the box has to cover
    // both kinds of polyline.
    EXPECT_EQ(std::vector<int32_t>({high.minX, high.maxX, high.minY, high.maxY}),
              std::vector<int32_t>({0, 20000, 0, 10000}));
    EXPECT_EQ(std::vector<int32_t>({r.table.minX, r.table.maxX, r.table.minY, r.table.maxY}),
              std::vector<int32_t>({0, 60000, 0, 50000}));
}

TEST(SslFormat, WrittenLayersComeBackInReverseOrder)
{
    ASSERT_EQ(StdBase::MInternalUnits::GetUserUnits(), 10000.0);
    TempFolder folder;
    const std::wstring path = folder.WFile("w.ssl");
    const Layer square{5000, {{0, 0, 100000, 0, 100000, 100000, 0, 100000, 0, 0}}, {}};
    // (0,0)-(1,0), (1,0)-(2,0), (5,5)-(6,5): two open polylines.
    const Layer run{10000, {}, {{0, {0, 0, 10000, 0, 10000, 0, 20000, 0, 50000, 50000, 60000, 50000}}}};
    // A layer without polylines still gets its Z line and comes back as a layer.
    const Layer empty{15000, {}, {}};
    {
        SslFormat format;
        ASSERT_TRUE(format.OpenWrite(MFileName(path.c_str())));
        ASSERT_TRUE(format.WriteHeader());
        for (const Layer* l : {&square, &run, &empty}) {
            Record record(*l);
            ASSERT_TRUE(format.WriteLayer(record.list, 0, true));
        }
        ASSERT_TRUE(format.FinishWrite());
        ASSERT_TRUE(format.WriteFooter());
        ASSERT_TRUE(format.Close());
    }
    // The layers went in lowest first and stand highest first. The text must match to the
    // character, including the six decimals of the first point under Z 1.000000.
    EXPECT_EQ(folder.Read("w.ssl"), "Slice V0\nFILE(0,w.ssl)\nUNITS(MM)\nSLICES()\n"
                                    "Z 1.500000 0.250000\n"
                                    "Z 1.000000 0.250000\n0.000000 0.000000\n1.00 0.00\n2.00 0.00\nO\n5.00 5.00\n6.00 5.00\nO\n"
                                    "Z 0.500000 0.250000\n0.00 0.00\n10.00 0.00\n10.00 10.00\n0.00 10.00\nC\n"
                                    "END\n");
    const ReadResult r = ReadAll<SslFormat>(path);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.layers.size(), 3u);
    EXPECT_EQ(r.layers[0], (Layer{5000, {{0, 0, 100000, 0, 100000, 100000, 0, 100000}}, {}}));
    // The three segments went in as one flat list; the gap from (2,0) to (5,5) splits them into
    // two groups.
    EXPECT_EQ(r.layers[1], (Layer{10000, {}, {{0, {0, 0, 10000, 0, 10000, 0, 20000, 0}}, {0, {50000, 50000, 60000, 50000}}}}));
    EXPECT_EQ(r.layers[2], empty);
    // Nothing left beside the file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST(SslFormat, BadFilesFailWithoutReadingPastThem)
{
    TempFolder folder;
    // The first four cases fail the whole read and leave no layers. A missing END is no error: the
    // second layer, cut off inside a point, still counts, and a bare header gives an empty table.
    struct Case {
        const char* what;
        std::string bytes;
        bool tableOk;
        size_t layers;
    } cases[] = {
        {"no SLICES()", "Slice V0\nUNITS(MM)\nZ 0 0\n0 0\nC\nEND\n", false, 0},
        {"overlong word", kMmHeader + "Z 0 0\n" + std::string(5000, '1') + " 0\nC\nEND\n", false, 0},
        {"value beyond 32 bits", kMmHeader + "Z 0 0\n1e30 0\nC\nEND\n", false, 0},
        {"height beyond 32 bits", kMmHeader + "Z 1e300 0\nEND\n", false, 0},
        {"no END", kMmHeader + "Z 0 0\n0 0\n1 0\n1 1\nC\nZ 1 0\n0 0\n1", true, 2},
        {"nothing after the header", kMmHeader, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("b.ssl", c.bytes);
        const ReadResult r = ReadAll<SslFormat>(folder.WFile("b.ssl"));
        EXPECT_EQ(r.ok, c.tableOk);
        EXPECT_EQ(r.layers.size(), c.layers);
    }
}

} // namespace
