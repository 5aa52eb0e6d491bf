/*
 * Writes meshes as binary or text STL into temporary files and compares the bytes, and reads
 * hand-built files to compare triangles, flags, colours and the read report. A binary file is an
 * 80-byte header, a four-byte count and records of 50 bytes, each with the normal at 0, the
 * corners at 12 and the attribute word at 48; the offsets in the tests follow from this. Mesh
 * coordinates are integers, 10000 to one unit in the file. Writers are closed or go out of scope
 * before a test looks at the bytes, and reading adds to what a mesh already holds.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/formats/MStlFiles.h"
#include "kernel/mesh/storage/MStlOnDiskStore.h"
#include "kernel/formats/MStlRawTriangleImport.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "platform/win/Format.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "StlFileTestSupport.h"

namespace {

using stlfile::BinaryStl;
using stlfile::GetF32;
using stlfile::GetU16;
using stlfile::GetU32;
using stlfile::PutF32;
using stlfile::PutU32;
using stlfile::TempFile;

// The inner block ends the life of the MFile before the bytes are read, so that nothing is still
// waiting to be written. The checks are EXPECT because googletest's ASSERT can only be used in
// functions that return void.
std::string WriteBinary(MStlBase& m, bool colours)
{
    TempFile f;
    {
        MFile file;
        EXPECT_TRUE(file.OPEN_WRITE(MFileName(f.wpath.c_str())));
        EXPECT_TRUE(m.WriteBinaryStl(file, colours));
    }
    return f.Read();
}

// A failing ASSERT leaves only this helper, and the calling test goes on with the mesh as it was.
// The facets are added to m, which may already hold others.
void ReadBinary(MStlBase& m, const std::string& bytes)
{
    TempFile f;
    f.Write(bytes);
    MFile in;
    ASSERT_TRUE(in.OPEN_READ(MFileName(f.wpath.c_str())));
    EXPECT_EQ(m.ReadStl(in, 0, 0), 1);
}

// Reads `text` as an ASCII file; the reader's result.
int ReadText(MStlBase& m, const std::string& text, StlReadReport* report)
{
    // Returns -1 if the file cannot be opened, which keeps that apart from the reader's own
    // results.
    TempFile f;
    f.Write(text);
    MFile in;
    if (!in.OPEN_READ(MFileName(f.wpath.c_str())))
        return -1;
    return m.ReadAsciiStl(in, 0, 0, nullptr, report);
}

// Counter-clockwise seen from above, so the normal that follows from the corners is +z.
const std::array<float, 9> kTri = {0, 0, 0, 1, 0, 0, 0, 1, 0};

} // namespace

TEST(MStlFiles, BinaryHeaderBytesAreExact)
{
    MStlBase m;
    fixtures::AddCube(m, 10000);
    MStlDisplayAttributes a;
    a.colour = 0xFF112233;
    // Every byte of the three material words is different, so swapped words or a wrong byte order
    // show up in the comparison.
    a.material0 = 0x01020304;
    a.material2 = 0x05060708;
    a.material3 = 0x090A0B0C;
    a.materialValue = 2.5f;
    m.SetDisplayAttributes(a);
    struct Case {
        bool colours, support, solid;
        std::string text; // what follows the 36 colour bytes (or starts the header)
    } cases[] = {{true, true, true, ";ISSUP;SOLID"},
                 {true, false, false, ";FACES"},
                 {false, true, false, ";ISSUP;FACES"},
                 {false, false, true, ";SOLID"}};
    for (const Case& c : cases) {
        m.GetProperties().isSupport = c.support;
        m.GetProperties().isSupposedSolid = c.solid;
        const std::string bytes = WriteBinary(m, c.colours);
        // A cube has 12 triangles, so the file is 84 + 600 = 684 bytes long.
        ASSERT_EQ(bytes.size(), 84u + 12u * 50u);
        size_t at = 0;
        if (c.colours) {
            EXPECT_EQ(bytes.substr(0, 6), "COLOR=");
            EXPECT_EQ(GetU32(bytes, 6), 0xFF112233u);
            EXPECT_EQ(bytes.substr(10, 10), ",MATERIAL=");
            EXPECT_EQ(GetU32(bytes, 20), 0x01020304u);
            EXPECT_EQ(GetU32(bytes, 24), 0x05060708u);
            EXPECT_EQ(GetU32(bytes, 28), 0x090A0B0Cu);
            EXPECT_EQ(GetF32(bytes, 32), 2.5f);
            // 6 bytes for "COLOR=", 4 for the colour, 10 for ",MATERIAL=", 12 for three material
            // words and 4 for the float make 36.
            at = 36;
        }
        EXPECT_EQ(bytes.substr(at, c.text.size()), c.text);
        at += c.text.size();
        // A zero byte ends the text and spaces fill the rest. With ";SOLID" alone the zero is at 6
        // and 73 spaces follow, up to byte 79.
        EXPECT_EQ(bytes[at], '\0');
        EXPECT_EQ(bytes.substr(at + 1, 80 - at - 1), std::string(80 - at - 1, ' '));
        EXPECT_EQ(GetU32(bytes, 80), 12u);
        // Read back, the flags survive even behind the colour bytes.
        MStlBase r;
        ReadBinary(r, bytes);
        EXPECT_EQ(r.GetProperties().isSupport, c.support);
        EXPECT_EQ(r.GetProperties().isSupposedSolid, c.solid);
        EXPECT_EQ(r.GetDisplayAttributes().hasColour, c.colours);
        if (c.colours) {
            EXPECT_EQ(r.GetDisplayAttributes().colour, 0xFF112233u);
            EXPECT_EQ(r.GetDisplayAttributes().material3, 0x090A0B0Cu);
            EXPECT_EQ(r.GetDisplayAttributes().materialValue, 2.5f);
        }
    }
}

TEST(MStlFiles, HeaderFlagsBehindAZeroColourByteAreFound)
{
    // Pure red has zero bytes: the flags after it are still read.
    std::string header = "COLOR=";
    // Two of the four bytes are zero. A reader that treated the header as a string ending at the
    // first zero would miss the words behind them.
    PutU32(header, 0xFF0000FFu);
    header += ";ISSUP;FACES";
    header.push_back('\0');
    StlHeaderAttributes h;
    // The temporary string lives until the end of this statement, so the pointer into it is valid
    // for the whole call.
    ReadStlHeaderAttributes(reinterpret_cast<const unsigned char*>(BinaryStl(header, 0, {}).data()), 80, h);
    EXPECT_TRUE(h.colourFound);
    EXPECT_EQ(h.material.diffuse, 0xFF0000FFu);
    EXPECT_FALSE(h.materialFound);
    EXPECT_TRUE(h.support);
    EXPECT_TRUE(h.faces);
    // Text after the first zero byte outside the colour data stays hidden; without either
    // word the supposed-solid flag is set.
    MStlBase m;
    // The length of 16 is given because a plain literal would end at the embedded zero, and the
    // hidden words would not be in the header at all.
    ReadBinary(m, BinaryStl(std::string("abc\0;ISSUP;FACES", 16), 1, {kTri}));
    EXPECT_FALSE(m.GetProperties().isSupport);
    EXPECT_TRUE(m.GetProperties().isSupposedSolid);
    // With both words present FACES wins. The same mesh had the flag set by the read before, so
    // this also shows that a read clears it.
    ReadBinary(m, BinaryStl("SOLID FACES", 1, {kTri}));
    EXPECT_FALSE(m.GetProperties().isSupposedSolid);
}

TEST(MStlFiles, TwoPartsInOneFileCarryTheirPartColours)
{
    MStlBase red, blue;
    fixtures::AddCube(red, 1000);
    fixtures::AddCube(blue, 1000, 5000);
    MStlDisplayAttributes a;
    a.colour = 0xFF0000FF;
    red.SetDisplayAttributes(a);
    a.colour = 0xFFFF0000;
    blue.SetDisplayAttributes(a);
    // One triangle of the blue part has a green of its own.
    blue.GetDefaultSurface()->GetTriangles().GetHead()->SetColor(0x0000FF00);
    TempFile f;
    {
        MStlBinaryWriter w(true);
        // The order matters: name, Open, one header, then any number of meshes, then Close. The
        // count in the file covers all meshes together, here 24.
        w.SetFileName(f.wpath.c_str());
        ASSERT_TRUE(w.Open());
        MStlMaterial header;
        // The same colour as the red part. Facets in the header's colour get the word 0xFFFF
        // instead of a colour of their own.
        header.diffuse = 0xFF0000FF;
        ASSERT_TRUE(w.WriteHeader(&red, header));
        ASSERT_TRUE(w.WriteMesh(&red, 1.0));
        ASSERT_TRUE(w.WriteMesh(&blue, 1.0));
        w.Close();
        EXPECT_EQ(w.GetState(), 3);
    }
    const std::string bytes = f.Read();
    ASSERT_EQ(bytes.size(), 84u + 24u * 50u);
    EXPECT_EQ(GetU32(bytes, 80), 24u);
    EXPECT_EQ(GetU32(bytes, 6), 0xFF0000FFu);
    for (int i = 0; i < 24; ++i) {
        // The word of record 12 is at 84 + 600 + 48 = 732. Five bits are kept for each colour,
        // with blue in bits 10 to 14, so full blue is 31 shifted by 10, or 0x7C00.
        const uint16_t w = GetU16(bytes, 84 + 50 * size_t(i) + 48);
        if (i < 12)
            EXPECT_EQ(w, 0xFFFF) << i;
        else if (i == 12)
            EXPECT_EQ(w, PackStlFacetColor(0x0000FF00u)) << i;
        else
            EXPECT_EQ(w, 0x7C00) << i; // blue, bit 15 clear
    }
    // An Open that fails ends in state 3.
    MStlBinaryWriter bad(false);
    bad.SetFileName(L"/nonexistent-folder/x.stl");
    // State 3 is also what Close leaves behind, so the state alone does not tell a failure from a
    // finished file; the result of Open does. A mesh offered afterwards is refused.
    EXPECT_FALSE(bad.Open());
    EXPECT_EQ(bad.GetState(), 3);
    EXPECT_FALSE(bad.WriteMesh(&red, 1.0));
}

TEST(MStlFiles, BinaryIntoACallersStreamPatchesItsOwnCountAndLeavesItOpen)
{
    MStlBase m;
    fixtures::AddCube(m, 1000);
    TempFile f;
    {
        MFile file;
        ASSERT_TRUE(file.OPEN_WRITE(MFileName(f.wpath.c_str())));
        // The STL now starts at byte 7 and its count is at 87. A writer that went back to byte 80
        // of the file would overwrite the header instead.
        ASSERT_EQ(file.WRITE("prefix!", 7), 7u);
        ASSERT_TRUE(m.WriteBinaryStl(file, false));
        // Still open: more can follow the STL.
        EXPECT_TRUE(file.IS_OPEN_WRITE());
        // After filling in the count the writer must return to the end of its data, otherwise
        // these four bytes would land on the first record.
        EXPECT_EQ(file.WRITE("tail", 4), 4u);
    }
    const std::string bytes = f.Read();
    ASSERT_EQ(bytes.size(), 7u + 84u + 600u + 4u);
    EXPECT_EQ(bytes.substr(0, 7), "prefix!");
    EXPECT_EQ(GetU32(bytes, 7 + 80), 12u);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), "tail");
    MFile in;
    ASSERT_TRUE(in.OPEN_READ(MFileName(f.wpath.c_str())));
    // Reading starts where the stream stands, so the header is taken from byte 7. The four bytes
    // behind the last record do no harm.
    in.SEEK(7, 0);
    MStlBase r;
    EXPECT_EQ(r.ReadStl(in, 0, 0), 1);
    EXPECT_EQ(r.CountTriangles(), 12u);
}

TEST(MStlFiles, BinaryTextAndNoStlAreToldFromSizeAndCharacters)
{
    // 234 bytes, the length of a file with three records, but the count they hold does not fit
    // that length. The many bytes that are not text make it binary.
    const std::string junk = [] {
        std::string bytes;
        for (int i = 0; i < 84 + 50 * 3; ++i)
            bytes.push_back(char((i * 37 + 11) % 251));
        return bytes;
    }();
    const std::string prose = "Dear reader, this is a letter in plain text, long enough to pass for a header and "
                              "some facets of a binary file, but it has no STL words in it.\n";
    // The size matches if it is 84 plus 50 times the count: two records take 184 bytes, while a
    // count of 3 would need 234. If it does not match, the characters decide. The STL words are
    // found in any mix of case, but only if they start no later than byte 288. 83 bytes are one
    // too few for a binary header and count.
    struct Case {
        std::string bytes;
        StlFileKind kind;
        bool sizeMatches;
    } cases[] = {
        {"solid x\n  fAcEt NoRmAl 0 0 1\n", StlFileKind::Text, false},
        {"\xEF\xBB\xBF  solid gr\xC3\xB6\xC3\x9F" "e\r\nendsolid\r\n", StlFileKind::Text, false},
        {std::string(288, ' ') + "OUTER LOOP", StlFileKind::Text, false},
        {std::string(289, ' ') + "outer loop", StlFileKind::NotStl, false}, // starts past byte 288
        {prose, StlFileKind::NotStl, false},
        {"solid", StlFileKind::Text, false},
        {BinaryStl("header with outer loop in it", 2, {kTri, kTri}), StlFileKind::Binary, true},
        // The count disagrees with the size: the records' bytes are not text.
        {BinaryStl("header with outer loop in it", 3, {kTri, kTri}), StlFileKind::Binary, false},
        {BinaryStl("solid written by a binary exporter", 2, {kTri, kTri}), StlFileKind::Binary, true},
        {BinaryStl("solid written by a binary exporter", 9, {kTri, kTri}), StlFileKind::Binary, false},
        {BinaryStl("plain", 2, {kTri, kTri}), StlFileKind::Binary, true},
        {junk, StlFileKind::Binary, false},
        {junk.substr(0, 83), StlFileKind::NotStl, false},
    };
    for (const Case& c : cases) {
        TempFile f;
        f.Write(c.bytes);
        MFile in;
        ASSERT_TRUE(in.OPEN_READ(MFileName(f.wpath.c_str())));
        // The examination must put the stream back to the start, since the reader that follows
        // begins at the current position. The second call, through IsAsciiStlFile, depends on this
        // too.
        const StlFileEvidence e = ExamineStlFile(in);
        EXPECT_EQ(int(e.kind), int(c.kind)) << c.bytes.substr(0, 40);
        EXPECT_EQ(e.sizeMatchesCount, c.sizeMatches) << c.bytes.substr(0, 40);
        EXPECT_EQ(IsAsciiStlFile(in), c.kind == StlFileKind::Text) << c.bytes.substr(0, 40);
        EXPECT_EQ(in.TELL(), 0);
    }
}

TEST(MStlFiles, AsciiFacetBytesMatchTheCLocaleFormats)
{
    MStlBase m;
    // The coordinates cover a tiny negative value and one near the lower end of the 32-bit range,
    // to test sign, leading zeros and width.
    MStlTriangle* t = m.AddTriangle(m.AddPoint(0, 0, 0), m.AddPoint(12345, -1, 0), m.AddPoint(0, 20000, -2147483647));
    ASSERT_NE(t, nullptr);
    // Negative zero and -1e-7 both print as -0.000000 with six decimals, and 1e30 prints all its
    // digits. The text must keep these forms.
    const float normals[][3] = {{0, 0, 1}, {-0.3333333f, 0.6666667f, -1e-7f}, {-0.0f, 123456.789f, 1e30f}};
    for (const auto& n : normals) {
        // The normal is set directly, so it need not fit the corners; the facet text has to show
        // it as stored.
        std::memcpy(t->normal, n, sizeof n);
        std::string s;
        ASSERT_TRUE(AppendAsciiStlFacet(t, s));
        std::string expected = hvn::win::FormatA("facet normal %f %f %f\nouter loop\r\n", double(n[0]), double(n[1]),
                                                 double(n[2]));
        for (const MStlPoint* p : t->points)
            expected += hvn::win::FormatA("vertex %.8f %.8f %.8f\n", p->x / 10000.0, p->y / 10000.0, p->z / 10000.0);
        // The line ends are mixed on purpose in the expectation: a carriage return follows "outer
        // loop" and "endloop" only. The comparison is byte for byte.
        expected += "endloop\r\nendfacet\n";
        EXPECT_EQ(s, expected);
    }
    std::string s;
    AppendAsciiStlFacet(t, s);
    EXPECT_NE(s.find("vertex 1.23450000 -0.00010000 0.00000000\n"), std::string::npos) << s;
    EXPECT_NE(s.find("vertex 0.00000000 2.00000000 -214748.36470000\n"), std::string::npos) << s;
}

TEST(MStlFiles, AsciiExportLeavesOutCoincidentCorners)
{
    MStlBase m;
    fixtures::AddCube(m, 1000);
    // Distinct points at one position: the triangle exists but has coincident corners.
    MStlPoint* a = m.AddPoint(0, 0, 5000, true);
    MStlPoint* b = m.AddPoint(0, 0, 5000, true);
    ASSERT_NE(m.AddTriangle(a, b, m.AddPoint(100, 0, 5000)), nullptr);
    // The mesh counts the flat triangle, 12 + 1, so a count taken from the mesh would be one more
    // than the facets written.
    ASSERT_EQ(m.CountTriangles(), 13u);
    TempFile f;
    {
        MFile out;
        ASSERT_TRUE(out.OPEN_WRITE(MFileName(f.wpath.c_str())));
        // The result is the number of facets written, not the number of triangles in the mesh.
        EXPECT_EQ(m.WriteAsciiStl(out), 12);
    }
    const std::string text = f.Read();
    size_t facets = 0;
    for (size_t at = text.find("endfacet\n"); at != std::string::npos; at = text.find("endfacet\n", at + 1))
        ++facets;
    EXPECT_EQ(facets, 12u);
    EXPECT_EQ(text.substr(0, 6), "solid\n");
    EXPECT_EQ(text.substr(text.size() - 9), "endsolid\n");
    // And the binary writer skips it without counting it.
    const std::string bytes = WriteBinary(m, false);
    // The count must agree with the records that follow, or a reader would take the file for one
    // that is cut short.
    EXPECT_EQ(GetU32(bytes, 80), 12u);
    EXPECT_EQ(bytes.size(), 84u + 600u);
}

TEST(MStlFiles, ImportOfAFileThatCannotBeOpenedFails)
{
    MStlRawTriangleImporter importer;
    importer.SetTarget(nullptr);
    // With neither an open file nor a name Run reports failure, and does so before the null target
    // matters.
    EXPECT_FALSE(importer.Run()); // no file, no name
    importer.SetFileName(L"/nonexistent-folder/none.stl");
    EXPECT_FALSE(importer.Run());
    MStlBase m;
    MFile closed;
    // Here 0 stands for failure, where a successful read gives 1. The mesh is left empty.
    EXPECT_EQ(m.ReadStl(closed, 0, 0), 0);
    EXPECT_EQ(m.CountTriangles(), 0u);
}

TEST(MStlFiles, ImportWithoutColourKeepsNoMaskOrResetsAnExistingOne)
{
    // The attribute words are not zero, but the header has no "COLOR=", so they must not be taken
    // for colours.
    const std::string plain = BinaryStl("FACES", 2, {kTri, {0, 0, 1, 1, 0, 1, 0, 1, 1}}, 0x001F);
    MStlBase none;
    ReadBinary(none, plain);
    EXPECT_EQ(none.GetTriangleColors().GetMask(), nullptr);
    MStlBase coloured;
    fixtures::AddCube(coloured, 1000, 9000);
    // Colouring one triangle creates the mask for the whole mesh, and the facets read next have to
    // fit into it.
    coloured.GetDefaultSurface()->GetTriangles().GetHead()->SetColor(0x00FF00);
    ASSERT_NE(coloured.GetTriangleColors().GetMask(), nullptr);
    ReadBinary(coloured, plain);
    int withColour = 0;
    coloured.ForEachTriangle([&](MStlTriangle* t) { withColour += t->HasColor() ? 1 : 0; });
    // The mesh now has 14 triangles. The two new ones must count as uncoloured although the mask
    // existed before they came.
    EXPECT_EQ(withColour, 1); // only the cube's own
    // "COLOR=" with every word having bit 15 set: still no mask.
    std::string header = "COLOR=";
    // With "COLOR=" in the header, a set bit 15 means that the facet has the colour of the whole
    // part. No facet then needs an entry of its own, and only the display colour is stored.
    PutU32(header, 0xFF808080u);
    MStlBase flagged;
    ReadBinary(flagged, BinaryStl(header, 2, {kTri, {0, 0, 1, 1, 0, 1, 0, 1, 1}}, 0x8000));
    EXPECT_EQ(flagged.GetTriangleColors().GetMask(), nullptr);
    EXPECT_TRUE(flagged.GetDisplayAttributes().hasColour);
}

TEST(MStlFiles, StoredTrianglesAreWrittenFromCompactAndOnDiskStorage)
{
    MStlBase source;
    // An edge of 10000 starting at -5000 in x gives -0.5 and 0.5 in the file, and 0 and 1 in y and
    // z. These are the four values allowed below.
    fixtures::AddCube(source, 10000, -5000, 0, 0);
    source.GetDefaultSurface()->GetTriangles().GetHead()->SetColor(0x000000FF);
    // Written from ordinary storage. Only its length serves as a reference; the records are
    // checked one by one.
    const std::string expected = WriteBinary(source, true);
    for (int state : {1, 2}) {
        MStlBase m;
        fixtures::AddCube(m, 10000, -5000, 0, 0);
        m.GetDefaultSurface()->GetTriangles().GetHead()->SetColor(0x000000FF);
        // Moves the finished mesh, with its coloured triangle, into the other storage, so the
        // writer has to fetch points, triangles and colours from there.
        m.GetHybrid().SetStorageState(state);
        const std::string bytes = WriteBinary(m, true);
        ASSERT_EQ(bytes.size(), expected.size()) << state;
        EXPECT_EQ(GetU32(bytes, 80), 12u);
        int red = 0;
        for (size_t i = 0; i < 12; ++i) {
            const size_t r = 84 + 50 * i;
            // A unit normal recomputed from the corners.
            const double nx = GetF32(bytes, r), ny = GetF32(bytes, r + 4), nz = GetF32(bytes, r + 8);
            EXPECT_NEAR(nx * nx + ny * ny + nz * nz, 1.0, 1e-6);
            for (size_t k = 0; k < 9; ++k) {
                const float v = GetF32(bytes, r + 12 + 4 * k);
                EXPECT_TRUE(v == -0.5f || v == 0.5f || v == 0.0f || v == 1.0f) << v;
            }
            const uint16_t w = GetU16(bytes, r + 48);
            // Exactly one facet has its own red. The others follow the header and carry 0xFFFF.
            if (w == PackStlFacetColor(0x000000FFu))
                ++red;
            else
                EXPECT_EQ(w, 0xFFFF);
        }
        EXPECT_EQ(red, 1) << state;
        MStlBase back;
        ReadBinary(back, bytes);
        EXPECT_EQ(back.CountTriangles(), 12u);
        // The file repeats corners, 36 in all. Reading joins equal positions again to the cube's 8
        // points.
        EXPECT_EQ(back.CountPoints(), 8);
        // The volume is in mesh units: 10000 cubed is 1e12.
        EXPECT_NEAR(back.GetProperties().GetStatistics().volume, 1e12, 1.0);
    }
}

TEST(MStlFiles, EveryStorageImportsKTrianglesAsThreeKPointsOrShared)
{
    std::vector<std::array<float, 9>> facets;
    for (int i = 0; i < 5; ++i)
        facets.push_back({0, 0, float(i), 1, 0, float(i), 0, 1, float(i)});
    facets.push_back({0, 0, 0, 1, 0, 0, 0, 1, 0}); // a copy of the first
    const std::string bytes = BinaryStl("", 6, facets);
    for (int state : {0, 1, 2}) {
        MStlBase m;
        // The storage is chosen before reading, so the import itself has to fill it.
        m.GetHybrid().SetStorageState(state);
        ReadBinary(m, bytes);
        EXPECT_EQ(m.GetHybrid().GetTriangleCount(), 6u) << state;
        // Ordinary storage shares equal points: five separate facets have 15, and the copy of the
        // first adds none. The other two keep three points for each facet, 6 times 3. The copied
        // triangle is kept in all three.
        EXPECT_EQ(m.GetHybrid().GetPointCount(), state == 0 ? 15u : 18u) << state;
    }
}

TEST(MStlFiles, NormalsOnlyFromTheFirstFortyTokens)
{
    // The read normal leans from the corners' +z, so whether it was read shows.
    const std::string facet = " facet normal 0.6 0 0.8 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 endloop endfacet";
    struct Case {
        int names;
        float z;
    } cases[] = {{0, 0.8f}, {37, 0.8f}, {38, 1.0f}};
    // "solid" is token 1. With 37 names in between, "facet" is token 39 and "normal" token 40, so
    // the normal is still read. One name more makes "normal" token 41, and the corners give 1
    // instead of 0.8.
    for (const Case& c : cases) {
        std::string text = "solid";
        for (int i = 0; i < c.names; ++i)
            text += " n";
        text += facet + " endsolid";
        TempFile f;
        f.Write(text);
        MFile in;
        ASSERT_TRUE(in.OPEN_READ(MFileName(f.wpath.c_str())));
        MStlBase m;
        m.ReadAsciiStl(in, 0, 0);
        ASSERT_EQ(m.CountTriangles(), 1u) << c.names;
        EXPECT_EQ(m.GetDefaultSurface()->GetTriangles().GetHead()->normal[2], c.z) << c.names;
    }
}

TEST(MStlFiles, ZeroOrBackwardFileNormalsComeFromTheCorners)
{
    // One plate of two facets (as a fixture file would hold it) whose corners turn
    // towards +z and -z; the file's normal for both facets varies by case.
    const std::string quad[2] = {"vertex 0 0 0 vertex 10 0 0 vertex 10 10 0", "vertex 0 0 5 vertex 10 10 5 vertex 10 0 5"};
    // The file's normal is kept only if it is finite, not zero and on the same side as the
    // corners. A slanted one such as 0.6 0 0.8 passes, since it still points upwards like its
    // corners; 0 0 -1 on the same facet is replaced.
    struct Case {
        const char* normals[2];
        float z[2];
        float x[2];
    } cases[] = {
        {{"0 0 0", "0 0 0"}, {1.0f, -1.0f}, {0, 0}},
        {{"0 0 -1", "0 0 1"}, {1.0f, -1.0f}, {0, 0}},
        {{"0 0 nan", "inf 0 0"}, {1.0f, -1.0f}, {0, 0}},
        {{"0 0 1", "0 0 -1"}, {1.0f, -1.0f}, {0, 0}},
        {{"0.6 0 0.8", "0.6 0 -0.8"}, {0.8f, -0.8f}, {0.6f, 0.6f}},
    };
    for (const Case& c : cases) {
        std::string text = "solid plate\n";
        for (int k = 0; k < 2; ++k)
            text += std::string("facet normal ") + c.normals[k] + " outer loop " + quad[k] + " endloop endfacet\n";
        text += "endsolid plate\n";
        MStlBase m;
        StlReadReport report;
        ASSERT_EQ(ReadText(m, text, &report), 1);
        ASSERT_EQ(m.CountTriangles(), 2u) << c.normals[0];
        // Replacing a normal is not damage. Even "nan" and "inf" parse as numbers, so they do not
        // count as unreadable.
        EXPECT_EQ(report.damage, StlReadReport::Damage::None) << c.normals[0];
        m.ForEachTriangle([&](MStlTriangle* t) {
            // The facet is recognised by its height, so the check does not depend on the order of
            // the triangles.
            const int k = t->points[0]->z == 0 ? 0 : 1;
            EXPECT_EQ(t->normal[0], c.x[k]) << c.normals[k];
            EXPECT_EQ(t->normal[1], 0.0f) << c.normals[k];
            EXPECT_EQ(t->normal[2], c.z[k]) << c.normals[k];
        });
    }
}

TEST(MStlFiles, AsciiTokensSplitAt256AndBadNumbersLeaveTheirFacetOut)
{
    // A 300-character word splits into two tokens; neither is a keyword.
    std::string text = "solid " + std::string(300, 'x') +
                       "\nfacet normal 0 0 1 outer loop vertex 1e99 0 0 vertex 1 0 0 vertex 0 1 0 endloop endfacet"
                       "\nfacet normal 0 0 1 outer loop vertex 0 0 2 vertex 1 zz 2 vertex 0 1 2 endloop endfacet"
                       "\nfacet normal 0 0 1 outer loop vertex 0 0 4 vertex 1 0 4 vertex 0 1 4 endloop endfacet"
                       "\nfacet normal 0 0 1 outer loop vertex 0 0 3 vertex 1 0 3";
    MStlBase m;
    StlReadReport report;
    ASSERT_EQ(ReadText(m, text, &report), 1);
    // The first facet lies outside the integer range, the second has a number that does
    // not parse, the last is cut: only the third is read.
    ASSERT_EQ(m.CountTriangles(), 1u);
    // A height of 4 in the file is 40000 in mesh units, which shows that the third facet is the
    // one that was kept.
    EXPECT_EQ(m.GetDefaultSurface()->GetTriangles().GetHead()->points[0]->z, 40000);
    // Only facets with all their corners count, so the cut one is missing here: 3 read, less 1
    // unusable and 1 unreadable, leaves the 1 triangle.
    EXPECT_EQ(report.facets, 3);
    EXPECT_EQ(report.unusable, 1);
    EXPECT_EQ(report.unreadable, 1);
    EXPECT_EQ(int(report.damage), int(StlReadReport::Damage::UnreadableNumber));
    EXPECT_EQ(report.token, "zz");
    EXPECT_EQ(report.line, 3);
}

TEST(MStlFiles, TextReportsCountWhatWasReadAndHowTheFileIsDamaged)
{
    const std::string tri = "facet normal 0 0 1\n outer loop\n  vertex 0 0 %d\n  vertex 1 0 %d\n  vertex 0 1 %d\n"
                            " endloop\nendfacet\n";
    // Offset 9 from "vertex 1 0" is the y of the second corner, so y can replace that one number
    // by any text. The default puts back the 0 that was there.
    auto facet = [&](int z, const char* y = "0") {
        std::string s = hvn::win::FormatA(tri.c_str(), z, z, z);
        const size_t at = s.find("vertex 1 0");
        return s.replace(at + 9, 1, y);
    };
    using D = StlReadReport::Damage;
    struct Case {
        const char* name;
        std::string text;
        uint32_t triangles;
        int64_t facets, unreadable, degenerate;
        D damage;
        int64_t line;
        std::string token;
    } cases[] = {
        {"whole", "solid a\n" + facet(1) + facet(2) + "endsolid a\n", 2, 2, 0, 0, D::None, 0, ""},
        {"no end keyword", "solid a\n" + facet(1) + facet(2), 2, 2, 0, 0, D::None, 0, ""},
        {"cut inside the second facet", "solid a\n" + facet(1) + facet(2).substr(0, 40), 1, 1, 0, 0,
         D::EndsInsideFacet, 9, ""},
        // "1O" would read as 1: a number is the whole token or none.
        {"letter O for a zero", "solid a\n" + facet(1) + facet(2, "1O"), 1, 2, 1, 0, D::UnreadableNumber, 12, "1O"},
        // Corners closer than the mesh's unit (a tenth of a micrometre) coincide.
        {"a degenerate facet",
         "solid a\n" + facet(1) + "facet normal 0 0 1 outer loop vertex 0 0 0 vertex 0.00001 0 0 vertex 0 0.00001 0"
                                  " endloop endfacet\n",
         1, 2, 0, 1, D::None, 0, ""},
        {"unreadable normal", "solid a\nfacet normal 0 x 1\n" + facet(1).substr(19), 1, 1, 0, 0,
         D::UnreadableNumber, 2, "x"},
    };
    for (const Case& c : cases) {
        TempFile f;
        f.Write(c.text);
        MFile in;
        ASSERT_TRUE(in.OPEN_READ(MFileName(f.wpath.c_str())));
        MStlBase m;
        StlReadReport report;
        m.ReadAsciiStl(in, 0, 0, nullptr, &report);
        EXPECT_EQ(m.CountTriangles(), c.triangles) << c.name;
        // A text file states no count of facets, which the report shows as -1, different from a
        // binary file that states 0.
        EXPECT_EQ(report.announced, -1) << c.name;
        EXPECT_EQ(report.facets, c.facets) << c.name;
        EXPECT_EQ(report.unreadable, c.unreadable) << c.name;
        EXPECT_EQ(report.degenerate, c.degenerate) << c.name;
        // Every facet read is a triangle or left out.
        EXPECT_EQ(report.facets - report.unreadable - report.unusable - report.degenerate, int64_t(c.triangles))
            << c.name;
        EXPECT_EQ(int(report.damage), int(c.damage)) << c.name;
        EXPECT_EQ(report.line, c.line) << c.name;
        EXPECT_EQ(report.token, c.token) << c.name;
    }
}

TEST(MStlFiles, BinaryReportsCountWhatWasReadAndAShortFile)
{
    // A single coordinate that is not a number makes the whole facet unusable.
    const std::array<float, 9> nan = {0, 0, std::nanf(""), 1, 0, 0, 0, 1, 0};
    // The first two corners are the same, so the facet has no area and counts as degenerate.
    const std::array<float, 9> flat = {1, 1, 1, 1, 1, 1, 2, 2, 2};
    // The corners of kTri in the opposite turn. It counts as a triangle of its own and not as a
    // copy.
    const std::array<float, 9> far = {0, 1, 0, 1, 0, 0, 0, 0, 0};
    using D = StlReadReport::Damage;
    // The count in the file is reported as announced but not relied on: with 0, or with far more
    // than the file holds, both records are still read. Only too large a count is damage. A cut
    // after 84 + 50 + 20 bytes leaves one whole record, and the started one is not counted.
    // announced has 64 bits, so 0xFFFFFFF0 stays positive.
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t triangles;
        int64_t announced, facets, unusable, degenerate;
        D damage;
    } cases[] = {
        {"whole", BinaryStl("a", 2, {kTri, far}), 2, 2, 2, 0, 0, D::None},
        {"count of zero", BinaryStl("a", 0, {kTri, far}), 2, 0, 2, 0, 0, D::None},
        {"count beyond the facets", BinaryStl("a", 10, {kTri, far}), 2, 10, 2, 0, 0, D::ShorterThanCount},
        {"count far beyond the file", BinaryStl("a", 0xFFFFFFF0u, {kTri, far}), 2, 0xFFFFFFF0u, 2, 0, 0,
         D::ShorterThanCount},
        {"cut inside the second facet", BinaryStl("a", 2, {kTri, far}).substr(0, 84 + 50 + 20), 1, 2, 1, 0, 0,
         D::ShorterThanCount},
        {"not a number and a flat facet", BinaryStl("a", 3, {kTri, nan, flat}), 1, 3, 3, 1, 1, D::None},
    };
    for (const Case& c : cases) {
        MStlBase m;
        StlReadReport report;
        {
            TempFile f;
            f.Write(c.bytes);
            MFile in;
            ASSERT_TRUE(in.OPEN_READ(MFileName(f.wpath.c_str())));
            // A file shorter than its count still gives 1. Callers learn about the loss from the
            // report, not from the result.
            EXPECT_EQ(m.ReadStl(in, 0, 0, nullptr, nullptr, &report), 1) << c.name;
        }
        EXPECT_EQ(m.CountTriangles(), c.triangles) << c.name;
        EXPECT_EQ(report.announced, c.announced) << c.name;
        EXPECT_EQ(report.facets, c.facets) << c.name;
        EXPECT_EQ(report.unusable, c.unusable) << c.name;
        EXPECT_EQ(report.degenerate, c.degenerate) << c.name;
        EXPECT_EQ(int(report.damage), int(c.damage)) << c.name;
    }
}

TEST(MStlFiles, OnDiskStoreSeeksOnlyOutOfSequenceAndReadsInvertedTriangles)
{
    MStlBase m;
    MStlOnDiskStore s(&m);
    s.OpenForWriting(false);
    // Point i is (i, 2i, 3i), so a single coordinate is enough to tell which point was read.
    for (int32_t i = 0; i < 10; ++i)
        s.WritePoint(i, 2 * i, 3 * i);
    // The triangles written next belong to this surface, and they can later be read only after
    // selecting it.
    s.BeginSurface(m.GetDefaultSurface());
    s.WriteTriangle(0, 1, 2);
    s.WriteTriangle(7, 8, 9);
    // Writing and reading are separate phases: the files are closed and opened again in between.
    s.CloseFiles();
    s.OpenForReading();
    int32_t x, y, z;
    // Only the difference counts, as the store may already have made seeks by now.
    const uint64_t before = s.GetSeekCount();
    for (uint32_t i : {5u, 6u, 7u}) {
        s.ReadPoint(i, x, y, z);
        EXPECT_EQ(y, int32_t(2 * i));
    }
    // Going to point 5 takes one seek; 6 and 7 follow directly and take none. Going back to 5
    // below takes the second.
    EXPECT_EQ(s.GetSeekCount(), before + 1);
    s.ReadPoint(5, x, y, z);
    EXPECT_EQ(z, 15);
    EXPECT_EQ(s.GetSeekCount(), before + 2);
    // The result is the number of triangles in the surface, and indices for reading start at 0
    // within it.
    ASSERT_EQ(s.SelectSurface(m.GetDefaultSurface()), 2);
    uint32_t a, b, c;
    // The flag acts when reading, not on the file: the first two corners change places, which
    // turns the triangle over. The stored 7, 8, 9 comes back as 8, 7, 9.
    s.inverted = true;
    s.ReadSurfaceTriangle(1, a, b, c);
    EXPECT_EQ(a, 8u);
    EXPECT_EQ(b, 7u);
    EXPECT_EQ(c, 9u);
    s.CloseFiles();
}
