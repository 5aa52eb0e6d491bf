/*
 * Exercises editing of a triangle mesh (merging, splitting, inverting, extracting, clearing) and
 * the reading and writing of binary and ASCII STL data. Meshes are built in memory or from
 * hand-made file bytes, then changed or read, and judged by element counts, volume, bounding box
 * and the events a Recorder counted. Mesh coordinates are 32-bit integers, with 1.0 in a file
 * becoming 10000, so many expected numbers follow from that factor and its rounding.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/formats/MStlFiles.h"
#include "kernel/formats/MStlRawTriangleImport.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "kernel/mesh/elements/MStlElementStores.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "StlFileTestSupport.h"

namespace {

// Counts notifications by event number. Only the events named in the constructor are subscribed,
// so other counters stay 0. It is created after the mesh has been set up, so that building the
// mesh is not counted.
class Recorder : public MStlCallback {
public:
    Recorder(MStlBase* mesh, std::initializer_list<int> events)
    {
        Attach(mesh);
        for (int e : events)
            Subscribe(e);
    }
    void Notify(int event, void*) override { ++counts[event]; }
    int counts[STL_EVENT_COUNT] = {};
};

using stlfile::BinaryStl;
using stlfile::TempFile;

} // namespace

// Three triangles each use their own copy of the origin. Merging folds two copies into the third:
// two corners and two points are replaced, 6 points become 4, and the kept point has all three
// triangles in its fan.
TEST(MStlBaseEdits, MergeThreeCoincidentPoints)
{
    MStlBase m;
    // The last argument asks for a new point even where one already lies; the assertion below
    // makes sure that the three are separate.
    MStlPoint* a = m.AddPoint(0, 0, 0, true);
    MStlPoint* b = m.AddPoint(0, 0, 0, true);
    MStlPoint* c = m.AddPoint(0, 0, 0, true);
    ASSERT_TRUE(a != b && b != c);
    MStlPoint* x = m.AddPoint(10, 0, 0);
    MStlPoint* y = m.AddPoint(0, 10, 0);
    MStlPoint* z = m.AddPoint(0, 0, 10);
    m.AddTriangle(a, x, y);
    m.AddTriangle(b, y, z);
    m.AddTriangle(c, z, x);
    Recorder r(&m, {STL_EVENT_CORNER_REPLACED, STL_EVENT_POINT_REPLACED});
    m.MergeCoincidentPoints();
    EXPECT_EQ(r.counts[STL_EVENT_CORNER_REPLACED], 2);
    EXPECT_EQ(r.counts[STL_EVENT_POINT_REPLACED], 2);
    EXPECT_EQ(m.CountPoints(), 4);
    MStlPoint* kept = m.FindPoint(0, 0, 0);
    EXPECT_EQ(kept->fanCount, 3u);
    // The ranks are worked out on the way: none is left behind for the point order.
    for (MStlPoint* p = m.GetPointContainer().GetHead(); p; p = p->Next())
        EXPECT_EQ(p->duplicateRank, 0u);
}

TEST(MStlBaseEdits, RemovingUnusedPointsKeepsTheBoxTrue)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    EXPECT_EQ(m.GetBoundingBoxMaxX(), 10);
    // Tied to the bounding box tracker and validated by hand, so IsValid later tells whether a
    // call has reported the box as changed.
    MCacheSlot box(&m.GetTracker(TrackBoundingBox));
    box.Validate();
    // Nothing to remove: the box is neither walked again nor reported changed.
    m.RemoveUnusedPointsAndUpdate(false);
    EXPECT_TRUE(box.IsValid());
    EXPECT_EQ(m.CountPoints(), 8);
    // A lone point far out widens the box; once it is removed the box is the cube's again.
    m.AddPoint(500, -40, 7);
    EXPECT_EQ(m.GetBoundingBoxMaxX(), 500);
    m.RemoveUnusedPointsAndUpdate(false);
    EXPECT_FALSE(box.IsValid());
    EXPECT_EQ(m.CountPoints(), 8);
    EXPECT_EQ(m.GetBoundingBoxMaxX(), 10);
    EXPECT_EQ(m.GetBoundingBoxMinY(), 0);
    // A corner moved with nothing to remove: the box follows it.
    m.MovePoint(m.FindPoint(10, 10, 10), 30, 10, 10, true);
    m.RemoveUnusedPointsAndUpdate(false);
    EXPECT_EQ(m.GetBoundingBoxMaxX(), 30);
}

// The two arguments say how many triangles to remove from a pair with the same and with opposite
// orientation. For two equal triangles, 1 leaves one and 2 leaves none. For a reversed pair only
// the second argument counts, so {1, 0} leaves both.
TEST(MStlBaseEdits, RemoveDoubleTriangles)
{
    struct Case {
        int same, opposite;
        bool reversed;
        uint32_t left;
    } cases[] = {{1, 0, false, 1}, {2, 0, false, 0}, {0, 1, true, 1}, {1, 0, true, 2}, {0, 0, false, 2}};
    for (const Case& c : cases) {
        MStlBase m;
        const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, d[3] = {0, 10, 0};
        m.AddTriangle(a, b, d);
        if (c.reversed)
            m.AddTriangle(a, d, b);
        else
            m.AddTriangle(b, d, a);
        // The second triangle is either (b, d, a), a rotation of (a, b, d) and thus the same
        // orientation, or (a, d, b), which faces the other way.
        m.RemoveDoubleTriangles(c.same, c.opposite);
        EXPECT_EQ(m.CountTriangles(), c.left) << c.same << " " << c.opposite;
    }
}

TEST(MStlBaseEdits, HeaderAttributes)
{
    MStlBase m;
    char header[84];
    // Six characters from 74 end at 79 and just fit into the 80 searched; from 75 the "=" would
    // lie at index 80, outside.
    for (int at : {74, 75}) {
        std::memset(header, ' ', 84);
        header[83] = 0;
        std::memcpy(header + at, "COLOR=", 6);
        // Ends the text after 80 characters. With the key at 75 this overwrites its "=".
        header[80] = 0;
        MStlBase::FindInHeader("COLOR=", header, 80);
        EXPECT_EQ(MStlBase::FindInHeader("COLOR=", header, 80) != nullptr, at == 74) << at;
        m.ReadHeaderAttributes(header, 81);
        EXPECT_EQ(m.GetDisplayAttributes().hasColour, at == 74);
        // The colour's bytes would lie past the buffer: not read.
        EXPECT_EQ(m.GetDisplayAttributes().colour, 0xFFC0C0C0u);
    }
    // When both words occur the mesh is not supposed solid. The size passed includes the
    // terminating zero.
    const char both[] = "SOLID and FACES";
    m.ReadHeaderAttributes(both, sizeof both);
    EXPECT_FALSE(m.GetProperties().isSupposedSolid);
    const char support[] = "xx;ISSUP;SOLID";
    m.ReadHeaderAttributes(support, sizeof support);
    EXPECT_TRUE(m.GetProperties().isSupport);
    EXPECT_TRUE(m.GetProperties().isSupposedSolid);

    char out[80];
    std::memset(out, ' ', 80);
    size_t position = 0;
    EXPECT_EQ(m.WriteHeaderAttributes(out, position, true), 6);
    // The 48 bytes are "COLOR=" (0 to 5), 4 colour bytes (6 to 9), ",MATERIAL=" (10 to 19), 16
    // material bytes (20 to 35) and ";ISSUP;SOLID" (36 to 47). The zero at 48 is written but not
    // counted in the position.
    EXPECT_EQ(position, 48u);
    EXPECT_EQ(std::memcmp(out, "COLOR=", 6), 0);
    EXPECT_EQ(std::memcmp(out + 10, ",MATERIAL=", 10), 0);
    EXPECT_EQ(std::memcmp(out + 36, ";ISSUP;SOLID", 12), 0);
    EXPECT_EQ(out[48], 0);
    MStlBase back;
    back.ReadHeaderAttributes(out, 80);
    EXPECT_TRUE(back.GetDisplayAttributes().hasColour);
    EXPECT_EQ(back.GetDisplayAttributes().colour, m.GetDisplayAttributes().colour);
    EXPECT_EQ(back.GetDisplayAttributes().materialValue, 20.0f);
}

// One triangle gets a colour of its own and the part gets another, so the trip covers the colour
// word of a facet as well as the attributes in the header.
TEST(MStlBaseEdits, BinaryRoundTrip)
{
    MStlBase m;
    fixtures::AddCube(m, 12345, -20000, 5, 7);
    m.GetDefaultSurface()->GetTriangles().GetHead()->SetColor(0x0000FF);
    m.GetProperties().isSupport = true;
    MStlDisplayAttributes a;
    a.colour = 0xFF102030;
    m.SetDisplayAttributes(a);
    TempFile f;
    {
        MFile file;
        ASSERT_TRUE(file.OPEN_WRITE(MFileName(f.wpath.c_str())));
        ASSERT_TRUE(m.WriteBinaryStl(file, true));
    }
    const std::string bytes = f.Read();
    // 80 header bytes, 4 for the count and 50 for each of the 12 facets: 684 bytes.
    ASSERT_EQ(bytes.size(), 84u + 50u * 12u);
    // The count is stored with its low byte first, right behind the 80-byte header.
    EXPECT_EQ(uint8_t(bytes[80]), 12);
    MStlBase r;
    MFile in;
    ASSERT_TRUE(in.OPEN_READ(MFileName(f.wpath.c_str())));
    EXPECT_EQ(r.ReadStl(in, 1, 0), 1);
    EXPECT_EQ(r.CountTriangles(), 12u);
    EXPECT_EQ(r.CountPoints(), 8);
    EXPECT_EQ(r.GetBoundingBoxMinX(), -20000);
    // The cube starts at z = 7 and has side 12345, which gives 12352; the trip through floats must
    // return exactly this integer.
    EXPECT_EQ(r.GetBoundingBoxMaxZ(), 12352);
    EXPECT_TRUE(r.GetDisplayAttributes().hasColour);
    EXPECT_EQ(r.GetDisplayAttributes().colour, 0xFF102030u);
    // The flags behind the colour and material bytes are read even though the default
    // emissive colour holds zero bytes.
    EXPECT_TRUE(r.GetProperties().isSupport);
    EXPECT_TRUE(r.HasColours());
    int coloured = 0;
    r.ForEachTriangle([&](MStlTriangle* t) {
        if (t->HasColor()) {
            ++coloured;
            // A facet keeps 5 bits per channel: 0xFF shifted right by 3 is 31, and 31 shifted back
            // is 0xF8.
            EXPECT_EQ(t->GetColorRGB(), 0xF8u);
        }
    });
    // Triangles without own colour carry the part colour when it differs from the header's:
    // here it is the header's, so they read as no colour.
    EXPECT_EQ(coloured, 1);
    EXPECT_DOUBLE_EQ(r.GetProperties().GetStatistics().volume, m.GetProperties().GetStatistics().volume);
}

// The stored facet count may disagree with the data, and records with NaN or infinite coordinates
// are dropped without ending the reading.
TEST(MStlBaseEdits, BinaryCountsAndBadRecords)
{
    const std::array<float, 9> good = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<std::array<float, 9>> facets;
    for (int i = 0; i < 10; ++i) {
        auto f = good;
        // Each facet lies in its own plane z = i, so no two of them are the same triangle.
        f[2] = float(i);
        f[5] = float(i);
        f[8] = float(i);
        // Hits facets 1, 5 and 9; together with the infinite one at 6, six of the ten remain good.
        if (i % 4 == 1)
            f[4] = NAN;
        if (i == 6)
            f[0] = INFINITY;
        facets.push_back(f);
    }
    // Counts of 99 and 15 are cut down to the ten facets present, of which 6 are good. A count of
    // 8 is obeyed: facets 0 to 7 hold 5 good ones. 0xFFFFFFFF yields nothing. The 10 extra bytes
    // are too few for another 50-byte record.
    struct Case {
        uint32_t stored;
        size_t extra;
        uint32_t expected;
    } cases[] = {{99, 0, 6}, {15, 10, 6}, {8, 10, 5}, {0xFFFFFFFFu, 10, 0}};
    for (const Case& c : cases) {
        TempFile f;
        std::string bytes = BinaryStl("FACES", c.stored, facets);
        bytes.append(c.extra, '\0');
        f.Write(bytes);
        MStlBase m;
        MFile in;
        ASSERT_TRUE(in.OPEN_READ(MFileName(f.wpath.c_str())));
        m.ReadStl(in, 0, 0);
        EXPECT_EQ(m.CountTriangles(), c.expected) << c.stored;
        EXPECT_FALSE(m.GetProperties().isSupposedSolid);
    }
    // At most 84 bytes: nothing.
    TempFile small;
    small.Write(std::string(84, 'x'));
    MStlBase m;
    MFile in;
    ASSERT_TRUE(in.OPEN_READ(MFileName(small.wpath.c_str())));
    m.ReadStl(in, 0, 0);
    EXPECT_EQ(m.CountTriangles(), 0u);
}

// The STL data starts at offset 17 of a larger file, so the header is read from the current
// position and not from the start. Overstated counts of 5 and 1000000 end with the data, where two
// identical facets give one triangle; 0x80000000 gives none.
TEST(MStlBaseEdits, EmbeddedBinaryStopsAtTheEndOfTheData)
{
    const std::array<float, 9> tri = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    for (uint32_t stored : {5u, 1000000u, 0x80000000u}) {
        TempFile f;
        f.Write(std::string(17, 'p') + BinaryStl("", stored, {tri, tri}));
        MFile in;
        ASSERT_TRUE(in.OPEN_READ(MFileName(f.wpath.c_str())));
        in.SEEK(17, 0);
        MStlBase m;
        m.ReadStl(in, 1, 0);
        EXPECT_EQ(m.CountTriangles(), stored == 0x80000000u ? 0u : 1u) << stored;
    }
}

TEST(MStlBaseEdits, RoundingAndColourWords)
{
    EXPECT_EQ(UnpackStlFacetColor(PackStlFacetColor(0x00FF0000u)), 0x00F80000u);
    // Three channels of 31 fill the lower 15 bits, and the sixteenth bit is set as well.
    EXPECT_EQ(PackStlFacetColor(0x80FFFFFFu), 0xFFFF);
    int32_t v;
    // 12345.6 becomes 12346; the negative value mirrors it and is not rounded upwards to -12345.
    ASSERT_TRUE(StlFileToInternal(1.23456 * 10000, v));
    EXPECT_EQ(v, 12346);
    ASSERT_TRUE(StlFileToInternal(-1.23456 * 10000, v));
    EXPECT_EQ(v, -12346);
    EXPECT_FALSE(StlFileToInternal(1e12, v));
    EXPECT_FALSE(StlFileToInternal(NAN, v));
    // Halves away from zero on both sides, zero of either sign, the range's ends; a refused
    // value leaves the target alone.
    const struct {
        double product;
        bool ok;
        int32_t value;
    } cases[] = {
        {2.5, true, 3},           {-2.5, true, -3},          {0.49, true, 0},       {-0.49, true, 0},
        {-0.0, true, 0},          {0.5, true, 1},            {-0.5, true, -1},      {2147483520.0, true, 2147483520},
        {-2147483648.0, true, INT32_MIN}, {2147483648.0, false, 7}, {-2147483904.0, false, 7}, {INFINITY, false, 7},
        {-INFINITY, false, 7},    {1e39, false, 7},
    };
    for (const auto& c : cases) {
        // The start value 7 shows whether a refused conversion has written to its target.
        int32_t out = 7;
        EXPECT_EQ(StlFileToInternal(c.product, out), c.ok) << c.product;
        EXPECT_EQ(out, c.value) << c.product;
    }
}

// The cube has side 10000, which is 1.0 in the file. Reading it back must give the same 12
// triangles, the 8 shared corners and the volume 10000 cubed, or 1e12.
TEST(MStlBaseEdits, AsciiRoundTripAndNormals)
{
    MStlBase m;
    fixtures::AddCube(m, 10000, 0, 0, 0);
    TempFile f;
    {
        MFile out;
        ASSERT_TRUE(out.OPEN_WRITE(MFileName(f.wpath.c_str())));
        EXPECT_EQ(m.WriteAsciiStl(out), 12);
    }
    const std::string text = f.Read();
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(text.rfind("solid\nfacet normal ", 0), 0u);
    EXPECT_NE(text.find("\nouter loop\r\nvertex 0.00000000 0.00000000 0.00000000\n"), std::string::npos);
    EXPECT_NE(text.find("endloop\r\nendfacet\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 9), "endsolid\n");
    {
        MFile in;
        ASSERT_TRUE(in.OPEN_READ(MFileName(f.wpath.c_str())));
        EXPECT_TRUE(IsAsciiStlFile(in));
        MStlBase r;
        r.ReadAsciiStl(in, 1, 0);
        EXPECT_EQ(r.CountTriangles(), 12u);
        EXPECT_EQ(r.CountPoints(), 8);
        EXPECT_DOUBLE_EQ(r.GetProperties().GetStatistics().volume, 1e12);
    }
    // Normals as read when "normal" is among the first 40 words; a NaN coordinate drops
    // its facet; "\r" is white space.
    const std::string two =
        "solid x\r\nFACET NORMAL 0 0 -1\r\nouter loop\r\nvertex 0 0 0\r\nvertex 0 1 0\r\nvertex 1 0 0\r\n"
        "endloop\r\nendfacet\r\nfacet normal 0 0 1\nouter loop\nvertex 0 0 nan\nvertex 1 0 0\nvertex 0 1 0\n"
        "endloop\nendfacet\nendsolid\n";
    TempFile g;
    g.Write(two);
    MFile in;
    ASSERT_TRUE(in.OPEN_READ(MFileName(g.wpath.c_str())));
    MStlBase r;
    r.ReadAsciiStl(in, 0, 0);
    ASSERT_EQ(r.CountTriangles(), 1u);
    MStlTriangle* t = r.GetDefaultSurface()->GetTriangles().GetHead();
    // The stored normal agrees with the corner order: (0, 1, 0) crossed with (1, 0, 0) points
    // along -z.
    EXPECT_EQ(t->normal[2], -1.0f);
    EXPECT_EQ(t->points[1]->y, 10000);
    // Without "normal" in the first 40 words the normals come from the corners.
    std::string late = "solid";
    // "solid" and 40 names are 41 words, which pushes "normal" out of the range searched. The
    // file's normal says -1 while the corners run the other way, so the 1 expected below can only
    // come from the corners.
    for (int i = 0; i < 40; ++i)
        late += " name";
    late += "\nfacet normal 0 0 -1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 endloop endfacet endsolid";
    TempFile h;
    h.Write(late);
    MFile in2;
    ASSERT_TRUE(in2.OPEN_READ(MFileName(h.wpath.c_str())));
    MStlBase r2;
    r2.ReadAsciiStl(in2, 0, 0);
    ASSERT_EQ(r2.CountTriangles(), 1u);
    EXPECT_EQ(r2.GetDefaultSurface()->GetTriangles().GetHead()->normal[2], 1.0f);
}

// "facet normal" or "outer loop" is enough, in any mix of upper and lower case. The second text
// passes without "solid".
TEST(MStlBaseEdits, AsciiDetection)
{
    const std::string cases[] = {"solid a\n  FaCeT NoRmAl 0 0 1", "xx Outer Loop", "binary header"};
    const bool expected[] = {true, true, false};
    for (int i = 0; i < 3; ++i) {
        TempFile f;
        f.Write(cases[i]);
        MFile in;
        ASSERT_TRUE(in.OPEN_READ(MFileName(f.wpath.c_str())));
        EXPECT_EQ(IsAsciiStlFile(in), expected[i]) << cases[i];
    }
}

// Triangles on both sides of the edge are cut at the new point: 2 become 4, all four reported as
// created. The total area stays at 2 times 50.
TEST(MStlBaseEdits, SplitEdgeAndInvert)
{
    MStlBase m;
    const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 0}, d[3] = {10, -10, 0};
    m.AddTriangle(a, b, c);
    m.AddTriangle(b, a, d);
    MStlPoint* pa = m.FindPoint(0, 0, 0);
    MStlPoint* pb = m.FindPoint(10, 0, 0);
    MStlPoint* p = m.AddPoint(5, 0, 0);
    Recorder r(&m, {STL_EVENT_TRIANGLE_CREATED, STL_EVENT_NORMALS_INVERTED});
    m.SplitEdge(p, pa, pb);
    EXPECT_EQ(m.CountTriangles(), 4u);
    EXPECT_EQ(r.counts[STL_EVENT_TRIANGLE_CREATED], 4);
    EXPECT_EQ(p->fanCount, 4u);
    EXPECT_DOUBLE_EQ(m.GetProperties().GetStatistics().area, 100.0);
    // The split point is itself an end of the edge, so nothing may be cut.
    m.SplitEdge(pa, pa, pb);
    EXPECT_EQ(m.CountTriangles(), 4u);
    m.InvertNormals();
    EXPECT_EQ(r.counts[STL_EVENT_NORMALS_INVERTED], 1);
    m.ForEachTriangle([](MStlTriangle* t) { EXPECT_EQ(t->normal[2], -1.0f); });
    // The corners are named in their order before the inversion, yet the triangle is found.
    EXPECT_NE(m.FindTriangle(pa, p, m.FindPoint(0, 10, 0)), nullptr);
}

// The two triangles of a cube face lie in one plane and stay together; neighbouring faces meet at
// 90 degrees, above the limit of 30. That gives 6 colours with 2 triangles each.
TEST(MStlBaseEdits, ColourByAngleGroupsFaces)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    m.ColourByAngle(30);
    std::map<uint32_t, int> groups;
    m.ForEachTriangle([&](MStlTriangle* t) { ++groups[*t->GetColor()]; });
    EXPECT_EQ(groups.size(), 6u);
    for (auto& [c, n] : groups) {
        EXPECT_EQ(n, 2);
        // Assigned colours use only the lower 24 bits.
        EXPECT_EQ(c >> 24, 0u);
    }
}

TEST(MStlBaseEdits, CopyAppendExtractClear)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    m.GetDefaultSurface()->SetName(L"Box");
    m.GetProperties().isSupport = true;
    MStlBase copy;
    copy.CopyFrom(m);
    EXPECT_EQ(copy.CountTriangles(), 12u);
    EXPECT_STREQ(copy.GetSurfaceList().GetSurface(0)->GetName(), L"Box");
    EXPECT_TRUE(copy.GetProperties().isSupport);
    // Appending the same cube doubles the triangles, but its corners fall on points already there,
    // so there are still 8.
    copy.AppendMesh(&m, copy.GetDefaultSurface());
    EXPECT_EQ(copy.CountTriangles(), 24u);
    EXPECT_EQ(copy.CountPoints(), 8);
    int k = 0;
    // Marks the first four triangles visited and resets the mark on the others, as the extraction
    // goes by this attribute.
    m.ForEachTriangle([&](MStlTriangle* t) { t->attributes[0] = k++ < 4 ? 1 : 0; });
    // The marked triangles leave this mesh for a new one, which the caller has to delete. With 4
    // of 12 gone, the remaining 8 triangles still touch every corner, so no point is unused.
    std::unique_ptr<MStlBase> part(m.ExtractMarked(true));
    EXPECT_EQ(part->CountTriangles(), 4u);
    EXPECT_EQ(m.CountTriangles(), 8u);
    m.RemoveUnusedPointsAndUpdate(false);
    EXPECT_EQ(m.CountPoints(), 8);
    MStlBase moved;
    m.MoveTo(&moved);
    EXPECT_EQ(m.CountTriangles(), 0u);
    EXPECT_EQ(moved.CountTriangles(), 8u);
    // False empties the mesh but keeps the element storage for use again; true gives the chunks
    // back too.
    moved.Clear(false);
    EXPECT_EQ(moved.CountPoints(), 0);
    EXPECT_GT(moved.GetElementStores().Triangles().GetChunkCount(), 0u);
    moved.Clear(true);
    EXPECT_EQ(moved.GetElementStores().Triangles().GetChunkCount(), 0u);
}

// Every second triangle is turned first, so neighbours disagree across their shared edges.
// InvertShell turns the seed and makes the rest of the shell follow it, after which no bad edge is
// left.
TEST(MStlBaseEdits, InvertShellMakesOrientationConsistent)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    int k = 0;
    m.ForEachTriangle([&](MStlTriangle* t) {
        if (k++ % 2)
            t->Invert(0);
    });
    MStlTriangle* seed = m.GetDefaultSurface()->GetTriangles().GetHead();
    m.InvertShell(seed);
    EXPECT_EQ(m.GetProperties().GetBadEdgeCount(), 0);
    // The seed was inverted, so the whole cube now faces inwards.
    EXPECT_DOUBLE_EQ(m.GetProperties().GetStatistics().volume, -1000.0);
}
