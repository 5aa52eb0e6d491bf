// Reading STL into standard storage: one point per distinct corner position, whatever the
// corner order, the variant or the entry point; the topology of meshes written and read
// back; files of other programs against an independent count of their distinct corners.
#include <gtest/gtest.h>
#include <dirent.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "kernel/formats/MStlFiles.h"
#include "kernel/formats/MStlRawTriangleImport.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "StlFileTestSupport.h"

namespace {

using Facet = std::array<float, 9>;

// Nine significant digits bring a float back exactly, so the text file gives the same corner
// values as the binary one built from the same facets. The normals are written as zero.
std::string AsciiStl(const std::vector<Facet>& facets)
{
    std::string s = "solid test\n";
    char line[160];
    for (const Facet& f : facets) {
        s += "facet normal 0 0 0\nouter loop\n";
        for (int k = 0; k < 3; ++k) {
            std::snprintf(line, sizeof line, "vertex %.9g %.9g %.9g\n", double(f[size_t(3 * k)]),
                          double(f[size_t(3 * k + 1)]), double(f[size_t(3 * k + 2)]));
            s += line;
        }
        s += "endloop\nendfacet\n";
    }
    return s + "endsolid test\n";
}

// Reads a file as the document would: the variant by its first bytes.
void Read(MStlBase& mesh, const std::string& path, int same = 0, int opposite = 0)
{
    // Widening byte by byte gives the right name only for plain ASCII paths.
    const std::wstring wpath(path.begin(), path.end());
    MFile file;
    // A failed open leaves only this function, as gtest's ASSERT does; the caller goes on with a
    // mesh that was not read, and its own checks then fail too.
    ASSERT_TRUE(file.OPEN_READ(MFileName(wpath.c_str())));
    // The same open file goes from the check to the reader, with no seek between them.
    if (IsAsciiStlFile(file))
        EXPECT_EQ(mesh.ReadAsciiStl(file, same, opposite), 1);
    else
        EXPECT_EQ(mesh.ReadStl(file, same, opposite), 1);
}

// Takes the bytes through a real file, so that the variant is told from its contents just as for a
// file named by path. same and opposite are passed on unchanged as the modes for double triangles.
void ReadBytes(MStlBase& mesh, const std::string& bytes, int same = 0, int opposite = 0)
{
    stlfile::TempFile file;
    file.Write(bytes);
    Read(mesh, file.path, same, opposite);
}

// The counts that have to survive writing and reading. For one closed shell Euler() is 2 for a
// sphere-like shape such as a cube and 0 for a torus; each hole or border changes it.
struct Topology {
    int64_t points = 0, edges = 0, faces = 0, borderEdges = 0, shells = 0;
    int64_t Euler() const { return points - edges + faces; }
    bool operator==(const Topology& o) const
    {
        return points == o.points && edges == o.edges && faces == o.faces && borderEdges == o.borderEdges &&
               shells == o.shells;
    }
};

// Edges as point pairs (so points must be shared for edges to be), shells by the mesh's own
// shell manager.
Topology Measure(MStlBase& m)
{
    Topology t;
    t.points = m.CountPoints();
    t.faces = m.CountTriangles();
    // Ordering the two pointers gives both directions of an edge one key. Two triangles sharing an
    // edge therefore count it twice, whichever way each runs along it. Points are compared by
    // address, so two points at the same position would make two edges.
    std::map<std::pair<const MStlPoint*, const MStlPoint*>, int> uses;
    m.ForEachTriangle([&](MStlTriangle* tri) {
        for (int k = 0; k < 3; ++k) {
            const MStlPoint* a = tri->points[k];
            const MStlPoint* b = tri->points[(k + 1) % 3];
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    });
    t.edges = int64_t(uses.size());
    // Exactly one use makes a border edge. In a closed mesh each edge has two uses; an edge with
    // three or more is not counted as border either.
    for (const auto& [edge, n] : uses)
        t.borderEdges += n == 1;
    t.shells = MStlShellManager::GetShellCount(MStlShellManager::Get(&m));
    return t;
}

// A closed torus of u x v quads, built through the mesh API.
void AddTorus(MStlBase& m, int u, int v)
{
    // The remainders bring column u and row v back to column 0 and row 0, so the seam gets the
    // very same integers and the torus closes. A torus of 36 x 18 has 648 points, 1944 edges and
    // 1296 triangles: 648 - 1944 + 1296 = 0.
    auto at = [&](int i, int j) {
        const double a = 2 * M_PI * (i % u) / u, b = 2 * M_PI * (j % v) / v;
        const double R = 400000, r = 150000;
        return std::array<int32_t, 3>{int32_t(std::lround((R + r * std::cos(b)) * std::cos(a))),
                                      int32_t(std::lround((R + r * std::cos(b)) * std::sin(a))),
                                      int32_t(std::lround(r * std::sin(b)))};
    };
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < v; ++j) {
            const auto p = at(i, j), q = at(i + 1, j), r = at(i + 1, j + 1), s = at(i, j + 1);
            // Both triangles share the diagonal p-r and run along it in opposite directions, which
            // keeps the orientation consistent over the surface.
            m.AddTriangle(p.data(), q.data(), r.data());
            m.AddTriangle(p.data(), r.data(), s.data());
        }
}

} // namespace

// Looks for a corner match that depends on the order in which corners arrive. Two triangles with
// one common edge must give 4 points and 3 + 3 - 1 = 5 edges; an unmerged corner would raise both
// numbers.
TEST(MStlRead, EveryCornerOrderOfASharedEdgeGivesFourPoints)
{
    // Two facets sharing the edge (1, 0, 0)-(0, 1, 0); the second in every rotation and
    // reflection of its corners, read as binary and as text.
    const std::array<float, 3> a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0}, d{1, 1, 0};
    const std::array<std::array<float, 3>, 3> second{b, d, c};
    // The first three orders are rotations of the second facet, the last three reverse its
    // winding.
    const int orders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
    for (bool ascii : {false, true})
        for (const auto& o : orders) {
            SCOPED_TRACE(testing::Message() << (ascii ? "ascii " : "binary ") << o[0] << o[1] << o[2]);
            Facet f1{}, f2{};
            for (int k = 0; k < 3; ++k)
                for (int i = 0; i < 3; ++i) {
                    // The first facet stays a, b, c in each pass; only the second is reordered,
                    // through o.
                    f1[size_t(3 * k + i)] = std::array<std::array<float, 3>, 3>{a, b, c}[size_t(k)][size_t(i)];
                    f2[size_t(3 * k + i)] = second[size_t(o[k])][size_t(i)];
                }
            MStlBase mesh;
            ReadBytes(mesh, ascii ? AsciiStl({f1, f2}) : stlfile::BinaryStl("", 2, {f1, f2}));
            EXPECT_EQ(mesh.CountTriangles(), 2u);
            EXPECT_EQ(mesh.CountPoints(), 4);
            EXPECT_EQ(Measure(mesh).edges, 5);
        }
}

// Builds each shape, measures it, writes it in three variants and measures what is read back. The
// shapes are closed and in one piece, so a corner that fails to merge shows as border edges or
// extra points.
TEST(MStlRead, MeshesWrittenAndReadBackKeepTheirTopology)
{
    struct Shape {
        const char* name;
        void (*build)(MStlBase&);
        int64_t euler;
    } shapes[] = {
        {"cube", [](MStlBase& m) { fixtures::AddCube(m, 123456, -50000, 7, 3); }, 2},
        {"torus", [](MStlBase& m) { AddTorus(m, 36, 18); }, 0},
        // More records than one block of the binary reader holds, and a part of a block.
        {"large torus", [](MStlBase& m) { AddTorus(m, 120, 41); }, 0},
    };
    for (const Shape& shape : shapes) {
        MStlBase original;
        shape.build(original);
        // Some triangles with colours of their own, for the coloured variant.
        int n = 0;
        // Colours triangles 0, 3, 6 and so on, so that coloured and uncoloured records stand side
        // by side in the file.
        original.ForEachTriangle([&](MStlTriangle* t) {
            if (n++ % 3 == 0)
                t->SetColor(0x00203040u);
        });
        const Topology expected = Measure(original);
        // These three checks concern the shape as built. If one fails, the builder or Measure is
        // at fault and the comparisons below would mean nothing.
        ASSERT_EQ(expected.Euler(), shape.euler) << shape.name;
        ASSERT_EQ(expected.borderEdges, 0) << shape.name;
        ASSERT_EQ(expected.shells, 1) << shape.name;
        // Variant 0 is binary without colours, 1 is binary with colours, 2 is text.
        for (int variant = 0; variant < 3; ++variant) {
            SCOPED_TRACE(testing::Message() << shape.name << " variant " << variant);
            stlfile::TempFile file;
            {
                // The inner block destroys the writer before Read opens the same path, so reading
                // starts only once the writer is gone.
                MFile out(262144);
                ASSERT_TRUE(out.OPEN_WRITE(MFileName(file.wpath.c_str())));
                if (variant == 2)
                    original.WriteAsciiStl(out);
                else
                    ASSERT_TRUE(original.WriteBinaryStl(out, variant == 1));
            }
            MStlBase back;
            Read(back, file.path);
            const Topology got = Measure(back);
            EXPECT_EQ(got.points, expected.points);
            EXPECT_EQ(got.Euler(), expected.Euler());
            EXPECT_EQ(got.borderEdges, expected.borderEdges);
            EXPECT_EQ(got.shells, expected.shells);
            // Catches what the single checks above let through: edges and faces both off by the
            // same number leave Euler() unchanged. The single checks are there to show which count
            // differs.
            EXPECT_TRUE(got == expected);
            // The original has colours in each pass, yet only the coloured binary variant may
            // bring them back.
            EXPECT_EQ(back.HasColours(), variant == 1);
        }
    }
}

namespace {

// Distinct corners of an STL file, counted without the mesh: binary records by the file's
// size, text by its "vertex" lines; values to internal units, rounded half away from zero;
// facets with a corner the mesh cannot hold or with coinciding corners left out.
int64_t DistinctCorners(const std::string& bytes, bool ascii)
{
    std::vector<std::array<float, 9>> facets;
    if (ascii) {
        std::vector<float> values;
        size_t at = 0;
        // Takes the next run of non-space characters and moves the shared position at past it. An
        // empty token means the end of the text, which ends both loops below.
        auto next = [&](std::string& token) {
            while (at < bytes.size() && std::isspace(uint8_t(bytes[at])))
                ++at;
            const size_t start = at;
            while (at < bytes.size() && !std::isspace(uint8_t(bytes[at])))
                ++at;
            token.assign(bytes, start, at - start);
            return !token.empty();
        };
        std::string token;
        while (next(token)) {
            // Keywords may be in capitals. Everything except the three tokens after a "vertex" is
            // passed over, so normals and solid names add no values.
            if (strcasecmp(token.c_str(), "vertex") != 0)
                continue;
            for (int i = 0; i < 3 && next(token); ++i)
                values.push_back(std::strtof(token.c_str(), nullptr));
        }
        // Nine values in a row make a facet, which relies on three vertices per facet in the text.
        // An incomplete group at the end is dropped.
        for (size_t i = 0; i + 9 <= values.size(); i += 9) {
            facets.emplace_back();
            std::copy(values.begin() + long(i), values.begin() + long(i + 9), facets.back().begin());
        }
    } else if (bytes.size() > 84) {
        // The count in the header is not consulted, and the division drops a cut record: 207 bytes
        // give (207 - 84) / 50 = 2 records.
        const size_t n = (bytes.size() - 84) / 50;
        for (size_t r = 0; r < n; ++r) {
            facets.emplace_back();
            // The 12 bytes skipped in each record are the normal. The first coordinate of record 1
            // is thus at 84 + 50 + 12 = 146.
            for (int i = 0; i < 9; ++i)
                facets.back()[size_t(i)] = stlfile::GetF32(bytes, 84 + 50 * r + 12 + 4 * size_t(i));
        }
    }
    std::set<std::array<int64_t, 3>> corners;
    for (const auto& f : facets) {
        std::array<std::array<int64_t, 3>, 3> c{};
        bool ok = true;
        for (int i = 0; i < 9; ++i) {
            // The product is taken in double and then narrowed to float before rounding. Above
            // 16777216 a float no longer holds every integer, so for large parts the narrowing can
            // decide which unit a corner falls on.
            const float v = float(double(f[size_t(i)]) * 10000.0);
            // Once one value fails, ok stays false and the remaining places of c stay zero; such a
            // facet is never inserted. The limit also keeps the rounded value within 32 bits.
            ok = ok && std::isfinite(v) && std::fabs(double(v)) < 2147483647.0;
            if (ok)
                c[size_t(i / 3)][size_t(i % 3)] = std::lround(double(v));
        }
        // Corners are compared after rounding: 1.00001 and 1.00002 both become 10000 and coincide.
        // A corner of a facet left out here still counts if another facet that is kept has it too.
        if (ok && c[0] != c[1] && c[0] != c[2] && c[1] != c[2])
            corners.insert(c.begin(), c.end());
    }
    return int64_t(corners.size());
}

// Names candidates only. The fixed paths are listed without a look at whether they exist, and a
// models directory that cannot be opened adds nothing, so callers must skip files that do not
// open.
std::vector<std::string> FilesOfOtherPrograms()
{
    std::vector<std::string> files{std::string(CORVAN_TEST_DATA) + "/admesh_binary.stl",
                                   std::string(CORVAN_TEST_DATA) + "/admesh_ascii.stl",
                                   "/usr/share/doc/admesh/examples/block.stl"};
    const std::string models = "/usr/share/assimp/models/STL";
    if (DIR* dir = opendir(models.c_str())) {
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            // The comparison ignores case, so ".STL" is taken too; a file called just ".stl" is
            // not.
            if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".stl") == 0)
                files.push_back(models + "/" + name);
        }
        closedir(dir);
    }
    // readdir gives no fixed order; sorting makes the runs and their messages repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

// Compares the mesh's point count with one made from the raw bytes by code that shares nothing
// with the mesh's point lookup.
TEST(MStlRead, FilesOfOtherProgramsGiveTheirDistinctCorners)
{
    int read = 0;
    for (const std::string& path : FilesOfOtherPrograms()) {
        std::string bytes;
        {
            FILE* f = std::fopen(path.c_str(), "rb");
            if (!f)
                continue;
            char b[4096];
            size_t n;
            while ((n = std::fread(b, 1, sizeof b, f)) > 0)
                bytes.append(b, n);
            std::fclose(f);
        }
        SCOPED_TRACE(path);
        MStlBase mesh;
        Read(mesh, path);
        const std::wstring wpath(path.begin(), path.end());
        MFile file;
        ASSERT_TRUE(file.OPEN_READ(MFileName(wpath.c_str())));
        // Read chooses its reader by the same check, so both counts treat the file as the same
        // variant. Whether that choice is right is tested separately, against the table of known
        // kinds.
        const bool ascii = IsAsciiStlFile(file);
        EXPECT_GT(mesh.CountTriangles(), 0u);
        EXPECT_EQ(mesh.CountPoints(), DistinctCorners(bytes, ascii));
        // Counts the files really read, so that the test cannot pass by skipping all of them.
        ++read;
    }
    // The two files written by admesh are part of the tree.
    EXPECT_GE(read, 2);
}

TEST(MStlRead, FilesOfOtherProgramsAreToldRightAndReadWithoutDamage)
{
    // What each file is, as its writer made it: the text files all start with "solid", and
    // assimp's "formatDetection" is text that could pass for a binary header.
    const std::map<std::string, StlFileKind> kinds = {
        {"admesh_binary.stl", StlFileKind::Binary},   {"admesh_ascii.stl", StlFileKind::Text},
        {"block.stl", StlFileKind::Text},             {"3DSMaxExport.STL", StlFileKind::Binary},
        {"Spider_ascii.stl", StlFileKind::Text},      {"Spider_binary.stl", StlFileKind::Binary},
        {"Wuson.stl", StlFileKind::Binary},           {"sphereWithHole.stl", StlFileKind::Text},
        {"triangle.stl", StlFileKind::Text},          {"triangle_with_empty_solid.stl", StlFileKind::Text},
        {"triangle_with_two_solids.stl", StlFileKind::Text}};
    std::vector<std::string> files = FilesOfOtherPrograms();
    files.push_back("/usr/share/assimp/models/STL/formatDetection");
    int told = 0;
    for (const std::string& path : files) {
        const std::string name = path.substr(path.rfind('/') + 1);
        const std::wstring wpath(path.begin(), path.end());
        MFile file;
        if (!file.OPEN_READ(MFileName(wpath.c_str())))
            continue;
        SCOPED_TRACE(path);
        const StlFileEvidence evidence = ExamineStlFile(file);
        const auto kind = kinds.find(name);
        // A name that is not in the table is expected to be text, which is how "formatDetection"
        // is covered. A new binary file in the models directory needs an entry of its own.
        EXPECT_EQ(int(evidence.kind), int(kind == kinds.end() ? StlFileKind::Text : kind->second));
        MStlBase mesh;
        StlReadReport report;
        if (evidence.kind == StlFileKind::Text)
            EXPECT_EQ(mesh.ReadAsciiStl(file, 0, 0, nullptr, &report), 1);
        else
            EXPECT_EQ(mesh.ReadStl(file, 0, 0, nullptr, nullptr, &report), 1);
        EXPECT_EQ(int(report.damage), int(StlReadReport::Damage::None));
        EXPECT_GT(mesh.CountTriangles(), 0u);
        // Each facet in the report must be either a triangle of the mesh or in exactly one of the
        // four classes of loss. A facet counted in two classes, or lost without being counted,
        // breaks the sum.
        EXPECT_EQ(int64_t(mesh.CountTriangles()),
                  report.facets - report.unusable - report.unreadable - report.degenerate - report.doubles);
        ++told;
    }
    EXPECT_GE(told, 2);
}

// The expected numbers are sums over the two pieces: points 4 + 4, faces 4 + 2, edges 6 + 5. The
// border is the square's four sides, as its diagonal has two uses and the tetrahedron is closed.
TEST(MStlRead, FixturesWrittenByAdmeshReadAsTheirShapes)
{
    // A tetrahedron and, apart from it, a square of two facets.
    for (const char* name : {"admesh_binary.stl", "admesh_ascii.stl"}) {
        SCOPED_TRACE(name);
        MStlBase mesh;
        Read(mesh, std::string(CORVAN_TEST_DATA) + "/" + name);
        const Topology t = Measure(mesh);
        EXPECT_EQ(t.points, 8);
        EXPECT_EQ(t.faces, 6);
        EXPECT_EQ(t.edges, 11);
        EXPECT_EQ(t.borderEdges, 4);
        EXPECT_EQ(t.shells, 2);
    }
}

TEST(MStlRead, DoubleTrianglesAreRemovedOnceWithTheCallersModes)
{
    // A cube with one facet twice and one facet reversed.
    MStlBase cube;
    fixtures::AddCube(cube, 20000);
    std::vector<Facet> facets;
    cube.ForEachTriangle([&](MStlTriangle* t) {
        Facet f;
        for (int k = 0; k < 3; ++k) {
            // Back from internal units to the file's millimetres, 10000 units each; the reader
            // multiplies by the same factor.
            f[size_t(3 * k)] = float(t->points[k]->x) / 10000.0f;
            f[size_t(3 * k + 1)] = float(t->points[k]->y) / 10000.0f;
            f[size_t(3 * k + 2)] = float(t->points[k]->z) / 10000.0f;
        }
        facets.push_back(f);
    });
    facets.push_back(facets[0]);
    Facet reversed = facets[1];
    // Exchanging the first two corners keeps the three points and turns the winding round, which
    // makes the facet an opposite double of facets[1].
    std::swap_ranges(reversed.begin(), reversed.begin() + 3, reversed.begin() + 3);
    facets.push_back(reversed);
    // The file has 12 + 2 = 14 facets. Mode 0 keeps a double pair, 1 removes one of the two, 2
    // removes both. With {1, 1} each pair loses one: 14 - 1 - 1 = 12.
    struct Case {
        int same, opposite;
        uint32_t left;
    } cases[] = {{0, 0, 14}, {1, 0, 13}, {2, 0, 12}, {0, 1, 13}, {1, 1, 12}, {0, 2, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.same << " " << c.opposite);
        for (bool ascii : {false, true}) {
            MStlBase mesh;
            ReadBytes(mesh, ascii ? AsciiStl(facets) : stlfile::BinaryStl("", uint32_t(facets.size()), facets),
                      c.same, c.opposite);
            EXPECT_EQ(mesh.CountTriangles(), c.left);
            // Even where both facets of a pair go, other facets of the cube still use their
            // corners, so all 8 points stay.
            EXPECT_EQ(mesh.CountPoints(), 8);
        }
    }
}

TEST(MStlRead, OneHeaderRuleForEveryReader)
{
    // What a binary import makes of its header is what the mesh's own header reader makes of
    // the same bytes, whatever the mesh held before.
    const std::vector<std::string> headers = {
        "",
        "COLOR=\x11\x22\x33\x44,MATERIAL=\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x00\x00\xa0\x41;ISSUP",
        "plain;FACES",
        "x;ISSUP;SOLID",
    };
    for (const std::string& h : headers) {
        SCOPED_TRACE(h.size());
        std::string header = h;
        // Brings each header to exactly 80 bytes, filled up with spaces.
        header.resize(80, ' ');
        MStlBase imported, direct;
        // Both meshes start from the same state, with the colour and support flags set. An
        // attribute that only one of the two paths resets or leaves alone then shows as a
        // difference, even for the blank header.
        for (MStlBase* m : {&imported, &direct}) {
            MStlDisplayAttributes a;
            a.colour = 0xFF0000FFu;
            m->SetDisplayAttributes(a);
            m->SetHasColour(true);
            m->GetProperties().isSupport = true;
            m->GetProperties().isSupposedSolid = false;
        }
        ReadBytes(imported, stlfile::BinaryStl(header, 1, {{0, 0, 0, 1, 0, 0, 0, 1, 0}}));
        // A writable copy with one zero byte after the header; the length passed on is still 80.
        std::string zeroed = header + std::string(1, '\0');
        direct.ReadHeaderAttributes(zeroed.data(), 80);
        const MStlDisplayAttributes& x = imported.GetDisplayAttributes();
        const MStlDisplayAttributes& y = direct.GetDisplayAttributes();
        // Only agreement between the two readers is tested from here on, not which values a header
        // ought to give.
        EXPECT_EQ(x.hasColour, y.hasColour);
        EXPECT_EQ(x.colour, y.colour);
        EXPECT_EQ(x.material0, y.material0);
        EXPECT_EQ(x.material2, y.material2);
        EXPECT_EQ(x.material3, y.material3);
        EXPECT_EQ(x.materialValue, y.materialValue);
        EXPECT_EQ(imported.GetProperties().isSupport, direct.GetProperties().isSupport);
        EXPECT_EQ(imported.GetProperties().isSupposedSolid, direct.GetProperties().isSupposedSolid);
    }
}

TEST(MStlRead, TheRawTargetMergesCornersOfEveryStorageAsItsStorageDoes)
{
    // Standard storage shares equal corners; compact and on-disk storage keep three points
    // per triangle.
    const std::vector<Facet> facets = {{0, 0, 0, 1, 0, 0, 0, 1, 0}, {1, 0, 0, 1, 1, 0, 0, 1, 0}};
    stlfile::TempFile file;
    file.Write(stlfile::BinaryStl("", 2, facets));
    for (int storage : {0, 1, 2}) {
        SCOPED_TRACE(storage);
        MStlBase mesh;
        // The storage is chosen before the target is made and the import runs, because it decides
        // whether arriving corners are merged.
        mesh.GetHybrid().SetStorageState(storage);
        auto target = std::make_shared<MStlRawTriangleTargetStlBase>(&mesh);
        MStlRawTriangleImporter importer;
        importer.SetTarget(target);
        importer.SetFileName(file.wpath);
        ASSERT_TRUE(importer.Run());
        EXPECT_EQ(mesh.GetHybrid().GetTriangleCount(), 2u);
        // The two facets have two corners in common: 6 - 2 = 4 points when shared, 2 x 3 = 6 when
        // each triangle keeps its own.
        EXPECT_EQ(mesh.GetProperties().GetPointCount(), storage == 0 ? 4 : 6);
    }
}
