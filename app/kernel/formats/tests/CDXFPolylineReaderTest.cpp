/*
 * Feeds DXF drawings to CDXFPolylineReader, from memory and from disk, and compares the rings,
 * result codes, bounds and error details it leaves. Rings turns the reader's linked contours into
 * vectors, so that whole drawings compare with ==. The expected y values have the opposite sign of
 * those in the drawing, because the reader turns the y axis. The result is 0 for a drawing read to
 * its end, -1 for refused content and -2 for a path that cannot be read as a file.
 */
#include "platform/tests/TempFolder.h"
#include "kernel/formats/export/CDXFPolylineReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Ring = std::vector<std::pair<double, double>>;

// Keeps the order of the contour list, so the comparisons check file order too. A contour without
// points becomes an empty ring instead of being left out, which the refused cases rely on.
std::vector<Ring> Rings(const MDxfContours& contours)
{
    std::vector<Ring> out;
    for (const MDxfContour* c = contours.head; c; c = c->next) {
        Ring ring;
        const auto* p = c->head;
        // Bounded by the stored count and by the end of the list: a count larger than the list
        // gives a short ring and a failed comparison, not a step through null.
        for (uint32_t k = 0; p && k < c->pointCount; ++k, p = p->next)
            ring.emplace_back(p->x, p->y);
        out.push_back(ring);
    }
    return out;
}

const std::string kEntities = "0\nSECTION\n2\nENTITIES\n";
const std::string kBlocks = "0\nSECTION\n2\nBLOCKS\n";
const std::string kEnd = "0\nENDSEC\n0\nEOF\n";

// Takes the coordinates as text, so that cases can pass what no number would give, such as "abc",
// "nan" or an empty line.
std::string Vertex(const char* x, const char* y)
{
    return std::string("0\nVERTEX\n8\n0\n10\n") + x + "\n20\n" + y + "\n30\n0\n";
}

// The polyline's own 10/20 pair of zeros comes before the first VERTEX and must not turn up as a
// point: three points are expected, not four.
const std::string kTriangle = "0\nPOLYLINE\n8\n0\n66\n1\n10\n0\n20\n0\n" + Vertex("1", "2") + Vertex("3", "4") +
                              Vertex("5.5", "-6") + "0\nSEQEND\n8\n0\n";

// The rings are compared for refused texts as well, since what was read before the fault stays in
// the contours. "no EOF group" is refused and still yields its triangle.
struct Case {
    const char* name;
    std::string text;
    int32_t result;
    std::vector<Ring> rings;
};

TEST(CDXFPolylineReader, FilesReadIntoRingsOrRefused)
{
    // The vertices of kTriangle with y turned: 2, 4 and -6 become -2, -4 and 6.
    const Ring triangle{{1, -2}, {3, -4}, {5.5, 6}};
    // Besides the four boundary corners it holds an elevation point before code 91 and a seed
    // point (1, 1) after code 98. Neither may appear among the expected points.
    const std::string hatch = "0\nHATCH\n5\n1F\n10\n0\n20\n0\n30\n0\n91\n1\n92\n3\n72\n0\n73\n1\n93\n4\n"
                              "10\n0\n20\n0\n10\n4\n20\n0\n10\n4\n20\n2\n10\n0\n20\n2\n97\n0\n98\n1\n10\n1\n20\n1\n";
    // An expected {} means no contour at all, {{}} one contour without points. Cutting kTriangle
    // at 50 characters ends it right after the first vertex's code 20, so x is there, y is missing
    // and the ring stays empty. In the moved hatch the first INSERT of the block decides: corner
    // (4, 2) plus (100, 50) gives (104, -52), and the later (7, 7) has no effect. 0.1 is expected
    // as double(0.1f) because a double 0.1 would not compare equal after single precision.
    const std::vector<Case> cases = {
        {"closed polyline, SEQEND skipped", kEntities + kTriangle + kEnd, 0, {triangle}},
        {"carriage returns and a last line without a break",
         "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nPOLYLINE\r\n0\r\nVERTEX\r\n10\r\n7\r\n20\r\n8\r\n0\r\nENDSEC\r\n0\r\nEOF",
         0,
         {{{7, -8}}}},
        {"a last line ending in a carriage return", kEntities + kTriangle + "0\nENDSEC\n0\nEOF\r", 0, {triangle}},
        {"comments, blanks around codes, lower-case keywords",
         "999\nmade by hand\n  0  \nsection\n999\nbetween\n2\nentities\n" + kTriangle + "0\nendsec\n0\neof\n", 0,
         {triangle}},
        {"vertex before any polyline adds nothing", kEntities + Vertex("9", "9") + kTriangle + kEnd, 0, {triangle}},
        {"several entities in file order, others skipped",
         kEntities + kTriangle + "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n0\nCIRCLE\n10\n0\n20\n0\n40\n5\n" +
             "0\nLWPOLYLINE\n90\n3\n70\n1\n10\n0\n20\n0\n42\n0.5\n10\n2\n20\n0\n10\n2\n20\n2\n" +
             "0\nSPLINE\n70\n8\n10\n1\n20\n1\n30\n0\n40\n0\n10\n2\n20\n3\n30\n0\n0\npolyline\n" + kEnd,
         0,
         {triangle, {{0, 0}, {2, 0}, {2, -2}}, {{1, -1}, {2, -3}}}},
        {"header and unknown sections skipped",
         "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n0\nENDTAB\n"
         "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n0\nENDSEC\n" +
             kEntities + kTriangle + kEnd,
         0,
         {triangle}},
        {"block hatch: boundary without elevation and seed points", kBlocks + hatch + kEnd, 0,
         {{{0, 0}, {4, 0}, {4, -2}, {0, -2}}}},
        {"block hatch moved by the block's insertion point",
         kBlocks + "0\nINSERT\n2\nB\n10\n100\n20\n50\n30\n0\n0\nINSERT\n2\nB\n10\n7\n20\n7\n0\nBLOCK\n2\nB\n" + hatch +
             kEnd,
         0,
         {{{100, -50}, {104, -50}, {104, -52}, {100, -52}}}},
        {"hatch in the entities section is skipped", kEntities + hatch + kEnd, 0, {}},
        {"single point rounds to single precision", kEntities + "0\nPOLYLINE\n" + Vertex("0.1", " +2e1xyz") + kEnd,
         0,
         {{{double(0.1f), -20}}}},
        {"no number counts as 0", kEntities + "0\nPOLYLINE\n" + Vertex("abc", "") + kEnd, 0, {{{0, 0}}}},
        {"empty file", "", -1, {}},
        {"no EOF group", kEntities + kTriangle + "0\nENDSEC\n", -1, {triangle}},
        {"truncated inside an entity", kEntities + kTriangle.substr(0, 50), -1, {{}}},
        {"truncated after a code line", kEntities + "0\nPOLYLINE\n10\n", -1, {{}}},
        {"minus sign in a code line", "-0\nSECTION\n", -1, {}},
        {"blank between digits of a code", kEntities + "1 0\n3\n" + kEnd, -1, {}},
        {"tab in a code line", "\t0\nSECTION\n", -1, {}},
        {"code too large", "00000000000000000000099999\nSECTION\n", -1, {}},
        {"SECTION followed by a blank", "0\nSECTION \n2\nENTITIES\n" + kEnd, -1, {}},
        {"section without a name", "0\nSECTION\n8\nENTITIES\n" + kEnd, -1, {}},
        {"coordinate beyond float", kEntities + "0\nPOLYLINE\n" + Vertex("1e300", "0") + kEnd, -1, {{}}},
        {"coordinate not finite", kEntities + "0\nPOLYLINE\n" + Vertex("1", "nan") + kEnd, -1, {{}}},
        {"coordinate beyond the largest drawing", kEntities + "0\nPOLYLINE\n" + Vertex("-2e9", "0") + kEnd, -1,
         {{}}},
        {"negative seed count", kBlocks + "0\nHATCH\n5\n1\n98\n-3\n" + kEnd, -1, {{}}},
        {"huge seed count", kBlocks + "0\nHATCH\n5\n1\n98\n99999999999999999999\n" + kEnd, -1, {{}}},
        {"value line too long", kEntities + "0\nLINE\n8\n" + std::string(70000, 'x') + "\n" + kEnd, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new reader for each case, so that no contour or error text carries over from the one
        // before.
        CDXFPolylineReader reader;
        // The length is passed along with the data, which lets the empty text and the texts
        // without a final line break arrive exactly as written.
        EXPECT_EQ(reader.ReadBytes(c.text.data(), c.text.size()), c.result);
        // A y of 0 may come back as -0 once turned; == treats the two as equal.
        EXPECT_EQ(Rings(reader.contours), c.rings);
        // The error text must be present exactly when the result is not 0. For the failure message
        // it is copied character by character into a std::string.
        EXPECT_EQ(reader.ErrorText().empty(), c.result == 0) << std::string(reader.ErrorText().begin(),
                                                                             reader.ErrorText().end());
    }
}

TEST(CDXFPolylineReader, BoundingBoxAndErrorLine)
{
    // With a single point both ends of the box must equal it, so a box that had started from 0
    // would show here. The y bounds are those of the turned value, -5.
    const std::string text = kEntities + "0\nPOLYLINE\n" + Vertex("3", "5") + kEnd;
    CDXFPolylineReader one;
    ASSERT_EQ(one.ReadBytes(text.data(), text.size()), 0);
    EXPECT_EQ(one.minX, 3);
    EXPECT_EQ(one.maxX, 3);
    EXPECT_EQ(one.minY, -5);
    EXPECT_EQ(one.maxY, -5);

    const std::string bad = kEntities + "0\nPOLYLINE\n1x\nA\n";
    CDXFPolylineReader reader;
    EXPECT_EQ(reader.ReadBytes(bad.data(), bad.size()), -1);
    EXPECT_EQ(reader.ErrorLine(), 7);
}

// Members are set up in the order they are declared: folder has to stay first, because path is
// taken from it.
struct TempDir {
    testsupport::TempFolder folder{"corvan-dxf-"};
    std::filesystem::path path{folder.Path()};
};

TEST(CDXFPolylineReader, FilesOnDisk)
{
    TempDir dir;
    const auto file = dir.path / "tri.dxf";
    {
        // The unnamed stream is destroyed at the end of the statement, which closes the file and
        // puts the text on disk before Read opens it.
        std::ofstream(file, std::ios::binary) << kEntities + kTriangle + kEnd;
    }
    CDXFPolylineReader read;
    EXPECT_EQ(read.Read(file.wstring().c_str()), 0);
    EXPECT_EQ(Rings(read.contours).size(), 1u);

    // The folder itself is tried as a drawing too, and must give the same result as a missing
    // file, not the -1 of refused content.
    for (const std::filesystem::path& missing : {dir.path / "none.dxf", dir.path}) {
        CDXFPolylineReader reader;
        EXPECT_EQ(reader.Read(missing.wstring().c_str()), -2) << missing;
        EXPECT_FALSE(reader.ErrorText().empty());
    }
}

// Another program writes the drawing: ezdxf's closed 2D polyline, light-weight polyline,
// spline and a hatch in a block come back as the rings it was given, y turned.
TEST(CDXFPolylineReader, ReadsWhatEzdxfWrites)
{
    // A missing Python ends up here just like a missing module, and the test is skipped, not
    // failed.
    if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-ezdxf is not installed";
    TempDir dir;
    const auto script = dir.path / "write.py";
    const auto out = dir.path / "label.dxf";
    {
        // The circle and the line are there to be ignored. The block is never inserted, so its
        // hatch should come back at its own coordinates.
        std::ofstream(script) << "import sys, ezdxf\n"
                                 "doc = ezdxf.new('R2010')\n"
                                 "msp = doc.modelspace()\n"
                                 "msp.add_polyline2d([(0, 0), (10, 0), (10, 5), (0, 5)], close=True)\n"
                                 "msp.add_lwpolyline([(20, 0), (25, 0), (22.5, 4.25)], close=True)\n"
                                 "msp.add_open_spline([(30, 0), (31, 2), (33, 2), (34, 0)])\n"
                                 "msp.add_circle((0, 0), 3)\n"
                                 "msp.add_line((0, 0), (1, 1))\n"
                                 "b = doc.blocks.new(name='MARK')\n"
                                 "h = b.add_hatch()\n"
                                 "h.paths.add_polyline_path([(0, 0), (2, 0), (2, 1), (0, 1)], is_closed=True)\n"
                                 "doc.saveas(sys.argv[1])\n";
    }
    // The quotes keep a path with blanks together as one shell argument.
    const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + out.string() + "'";
    // Without the drawing nothing below could be checked, so a failed script ends the test here.
    ASSERT_EQ(std::system(command.c_str()), 0);
    CDXFPolylineReader reader;
    ASSERT_EQ(reader.Read(out.wstring().c_str()), 0)
        << std::string(reader.ErrorText().begin(), reader.ErrorText().end()) << " line " << reader.ErrorLine();
    // The hatch comes first although the script adds it last, because a DXF file holds its BLOCKS
    // section before ENTITIES. The spline is expected as the four control points it was given, not
    // as points along the curve.
    const std::vector<Ring> expected = {
        {{0, 0}, {2, 0}, {2, -1}, {0, -1}},
        {{0, 0}, {10, 0}, {10, -5}, {0, -5}},
        {{20, 0}, {25, 0}, {22.5, -4.25}},
        {{30, 0}, {31, -2}, {33, -2}, {34, 0}},
    };
    EXPECT_EQ(Rings(reader.contours), expected);
    // The circle of radius 3 around the origin would have pushed minX to -3 and maxY to 3, so
    // these bounds also show that skipped entities leave the box alone. The 34 comes from the
    // spline, the -5 from the rectangle.
    EXPECT_EQ(reader.minX, 0);
    EXPECT_EQ(reader.maxX, 34);
    EXPECT_EQ(reader.minY, -5);
    EXPECT_EQ(reader.maxY, 0);
}

} // namespace
