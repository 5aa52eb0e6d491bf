/*
 * Compares drawings made by DXFFormat with text put together by hand, then takes one through a
 * real file and, where ezdxf is installed, through that library. The expected text is Head, one
 * Polyline per chain of points, and kTail. Each layer starts as plain values in a Record, has its
 * bounds updated, and goes either to DrawingText directly or through OpenWrite, WriteLayer and
 * Close. The last test makes the file system refuse the data and expects Close to report it.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <cstdlib>
#include <string>
#include <vector>

#include "LayerRecordSupport.h"
#include "platform/tests/TempFolder.h"
#include "slicing/formats/DXFFormat.h"

namespace {

using testsupport::TempFolder;
using namespace layertest;

// Puts each string on its own line. DXF alternates a group code line with a value line, so the
// strings have to be given in pairs.
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string s;
    for (const char* l : lines)
        s += std::string(l) + "\n";
    return s;
}

// The extents are passed as finished text, so the comparison also covers how the numbers are
// formatted.
std::string Head(const std::string& layer, const char* minX, const char* minY, const char* maxX, const char* maxY)
{
    return Lines({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1006", "9", "$EXTMIN", "10", minX, "20", minY,
                  "9", "$EXTMAX", "10", maxX, "20", maxY, "9", "$DIMSCALE", "40", "1.0", "0", "ENDSEC", "0", "SECTION",
                  "2", "TABLES", "0", "TABLE", "2", "LTYPE", "70", "1", "0", "LTYPE", "2", "CONTINUOUS", "70", "0", "3",
                  "Solid line", "72", "65", "73", "0", "40", "0.000000", "0", "ENDTAB", "0", "TABLE", "2", "LAYER", "70",
                  "1", "0", "LAYER", "2"}) +
           layer + "\n" + Lines({"70", "0", "62", "7", "6", "CONTINUOUS", "0", "ENDTAB", "0", "ENDSEC", "0", "SECTION",
                                 "2", "ENTITIES"});
}
// Group 66 with value 1 announces that vertices follow, and SEQEND ends them. Nothing is closed
// here: for a closed contour the caller repeats the first vertex at the end.
std::string Polyline(const std::string& layer, const std::vector<std::pair<const char*, const char*>>& vertices)
{
    std::string s = Lines({"0", "POLYLINE", "8"}) + layer + "\n" + Lines({"66", "1", "10", "0.0", "20", "0.0", "30", "0.0"});
    for (auto [x, y] : vertices)
        s += Lines({"0", "VERTEX", "8"}) + layer + "\n" + Lines({"10", x, "20", y});
    return s + Lines({"0", "SEQEND", "8", "0"});
}
const std::string kTail = Lines({"0", "ENDSEC", "0", "EOF"});

TEST(DXFFormat, GoldenDrawings)
{
    struct Case {
        const char* what;
        Layer layer;
        std::string head;
        std::string body;
    };
    // Coordinates are divided by 10000 and written with six decimals, so 12345 becomes 1.234500.
    // In the second case both segments meet at 10000,0, which is written once; in the third the
    // next segment starts at 0,-12345 and so needs a new polyline.
    const Case cases[] = {
        {"square contour: five vertices", {0, {{0, 0, 12345, 0, 12345, 12345, 0, 12345}}, {}},
         Head("LAYER_0", "0.000000", "0.000000", "1.234500", "1.234500"),
         Polyline("LAYER_0", {{"0.000000", "0.000000"}, {"1.234500", "0.000000"}, {"1.234500", "1.234500"},
                              {"0.000000", "1.234500"}, {"0.000000", "0.000000"}})},
        {"two touching segments: one polyline", {0, {}, {{1, {0, 0, 10000, 0, 10000, 0, 10000, 10000}}}},
         Head("LAYER_0", "0.000000", "0.000000", "1.000000", "1.000000"),
         Polyline("LAYER_0", {{"0.000000", "0.000000"}, {"1.000000", "0.000000"}, {"1.000000", "1.000000"}})},
        {"a segment that starts elsewhere: two polylines", {0, {}, {{1, {0, 0, 10000, 0, 0, -12345, 10000, 10000}}}},
         Head("LAYER_0", "0.000000", "-1.234500", "1.000000", "1.000000"),
         Polyline("LAYER_0", {{"0.000000", "0.000000"}, {"1.000000", "0.000000"}}) +
             Polyline("LAYER_0", {{"0.000000", "-1.234500"}, {"1.000000", "1.000000"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Record r(c.layer);
        // Done once contours and runs are both in place, so the extents can cover the whole layer;
        // in the last case they come from runs alone.
        UpdateListContourBounds(&r.list);
        DXFFormat format;
        const std::string text = format.DrawingText(r.list, 0);
        EXPECT_EQ(text, c.head + c.body + kTail);
    }
}

TEST(DXFFormat, WrittenFileNamesItsLayerAndReadsInAnOutsideReader)
{
    TempFolder folder;
    const std::wstring path = folder.WFile("l.dxf");
    DXFFormat format;
    ASSERT_TRUE(format.OpenWrite(MFileName(path.c_str())));
    Record a(Layer{0, {{0, 0, 20000, 0, 20000, 20000}}, {{3, {0, 0, 5000, 5000, 5000, 5000, 9000, 0}}}});
    UpdateListContourBounds(&a.list);
    EXPECT_TRUE(format.WriteLayer(a.list, 0, false));
    ASSERT_TRUE(format.Close());
    // Read after Close, because the drawing is buffered until then.
    const std::string text = folder.Read("l.dxf");
    EXPECT_EQ(text, format.DrawingText(a.list, 0));
    // The reading side reads nothing.
    SliceLayerTable table;
    EXPECT_FALSE(format.OpenRead(MFileName(path.c_str())));
    EXPECT_FALSE(format.ReadLayerTable(table));

    // The checks above have already run by this point; a machine without the library skips just
    // the outside reading.
    if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ezdxf is not installed";
    // %g drops trailing zeros, so a vertex written as 0.500000 is printed as 0.5.
    const std::string script =
        "import ezdxf,sys\n"
        "d=ezdxf.readfile(sys.argv[1])\n"
        "for e in d.modelspace():\n"
        "  print(e.dxf.layer, e.dxftype(), ' '.join('%g,%g' % (v.dxf.location.x, v.dxf.location.y) for v in e.vertices))\n";
    folder.Write("check.py", script);
    const std::string out = folder.File("out.txt");
    // Error output goes to the same file as the result, so a failing script shows its traceback in
    // the assertion message.
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + folder.File("check.py") + "' '" + folder.File("l.dxf") + "' > '" + out +
                           "' 2>&1")
                              .c_str()),
              0)
        << folder.Read("out.txt");
    // The run comes before the contour, and the contour's three points come back as four vertices.
    EXPECT_EQ(folder.Read("out.txt"), "LAYER_0 POLYLINE 0,0 0.5,0.5 0.9,0\n"
                                      "LAYER_0 POLYLINE 0,0 2,0 2,2 0,0\n");
}

TEST(DXFFormat, CloseFailsWhenTheBufferedDrawingCannotReachTheFile)
{
    TempFolder folder;
    const std::wstring path = folder.WFile("full.dxf");
    DXFFormat format;
    ASSERT_TRUE(format.OpenWrite(MFileName(path.c_str())));
    Record a(Layer{0, {{0, 0, 20000, 0, 20000, 20000}}, {}});
    UpdateListContourBounds(&a.list);
    // Succeeds although the file cannot take the data later, as nothing has to reach it before
    // Close.
    EXPECT_TRUE(format.WriteLayer(a.list, 0, false));
    // A file size limit stands for a full disk: the write past it fails instead of stopping
    // the process.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // Lowers the soft limit and keeps the hard one, so the process may raise it again afterwards.
    // Sixteen bytes are far less than the head of a drawing.
    rlimit tight = old;
    tight.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    // The result is kept and checked after the limit is back, since a failure message going to a
    // file would hit the same limit.
    const bool closed = format.Close();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(closed);
}

} // namespace
