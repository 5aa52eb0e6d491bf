// The PLY export: the header another program parses, shared points named by their list
// position, compact meshes as corner triples, placement-free millimetres, and files that
// cannot be written reported (and not left half written).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/MInternalUnits.h"
#include "kernel/formats/export/MExportToFile.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "StlFileTestSupport.h"

namespace {

using stlfile::GetF32;
using stlfile::GetU32;
using stlfile::TempFile;

using Corner = std::array<float, 3>;
using Face = std::array<Corner, 3>;

// Faces hold coordinates instead of indices, so a file with shared points and one with repeated
// corners compare equal when they describe the same triangles.
struct ParsedPly {
    std::string header;
    std::vector<Corner> vertices;
    std::vector<Face> faces;
    bool ok = false;
};

// Reads back exactly the layout the header announces; ok when every byte is accounted for.
ParsedPly ParsePly(const std::string& bytes)
{
    ParsedPly ply;
    const size_t end = bytes.find("end_header\n");
    if (end == std::string::npos)
        return ply;
    // The marker with its newline is 11 bytes long, and the binary data begins right after it.
    ply.header = bytes.substr(0, end + 11);
    std::istringstream lines(ply.header);
    std::string word, element;
    size_t vertices = 0, faces = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        in >> word;
        // Only the element counts are taken from the header. The record sizes below are fixed, and
        // any element other than "vertex" is counted as faces.
        if (word == "element") {
            size_t n = 0;
            in >> element >> n;
            (element == "vertex" ? vertices : faces) = n;
        }
    }
    size_t at = end + 11;
    // A vertex is three 4-byte floats. Data that ends early returns with `ok` still false.
    for (size_t v = 0; v < vertices; ++v, at += 12) {
        if (at + 12 > bytes.size())
            return ply;
        ply.vertices.push_back({GetF32(bytes, at), GetF32(bytes, at + 4), GetF32(bytes, at + 8)});
    }
    for (size_t f = 0; f < faces; ++f, at += 13) {
        // The size is tested first, so the count byte is read only when a full record of 13 bytes
        // is there: one count byte, which must be 3, and three 4-byte indices.
        if (at + 13 > bytes.size() || bytes[at] != 3)
            return ply;
        Face face;
        for (int k = 0; k < 3; ++k) {
            const uint32_t index = GetU32(bytes, at + 1 + 4 * size_t(k));
            // An index past the vertex list makes the parse fail before it is used for a lookup.
            if (index >= ply.vertices.size())
                return ply;
            face[size_t(k)] = ply.vertices[index];
        }
        ply.faces.push_back(face);
    }
    // Bytes left over after the last face also count as a failure.
    ply.ok = at == bytes.size();
    return ply;
}

// The mesh's triangles in millimetres, as a set that ignores order.
std::multiset<Face> FacesOf(MStlBase& mesh)
{
    const double mm = StdBase::MInternalUnits::Get();
    // A multiset keeps duplicates, so a triangle written twice or dropped is noticed. The corner
    // order within a face is kept as well, so a changed starting corner or winding makes the
    // comparison fail.
    std::multiset<Face> faces;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        Face face;
        // Divides in double and then narrows to float; the comparison with the file is exact, with
        // no tolerance.
        for (int k = 0; k < 3; ++k)
            face[size_t(k)] = {float(t->points[k]->x / mm), float(t->points[k]->y / mm), float(t->points[k]->z / mm)};
        faces.insert(face);
    });
    return faces;
}

TEST(MExportToPLY, WritesTheMeshAsLittleEndianIndexedFaces)
{
    const double mm = StdBase::MInternalUnits::Get();
    struct Case {
        const char* name;
        bool compact;
        // A cube has 8 points and 12 triangles: 8 vertices when points are shared, 12 * 3 = 36
        // when each corner is written out.
        size_t vertices;
    } cases[] = {{"standard storage shares its points", false, 8}, {"compact storage writes corners", true, 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        fixtures::AddCube(mesh, int32_t(2 * mm), int32_t(5 * mm));
        // Collected before the storage is switched, so the compact export is measured against the
        // triangles of the standard mesh.
        const std::multiset<Face> expected = FacesOf(mesh);
        if (c.compact)
            mesh.GetHybrid().SetStorageState(MStlStorageState::Compact);
        TempFile f;
        MExportToPLY writer(&mesh);
        ASSERT_TRUE(writer.Export(f.wpath)) << std::string(writer.GetError().begin(), writer.GetError().end());
        const ParsedPly ply = ParsePly(f.Read());
        ASSERT_TRUE(ply.ok);
        EXPECT_EQ(ply.header.rfind("ply\nformat binary_little_endian 1.0\n", 0), 0u);
        EXPECT_NE(ply.header.find("property list uchar int vertex_indices\n"), std::string::npos);
        EXPECT_EQ(ply.vertices.size(), c.vertices);
        EXPECT_EQ(std::multiset<Face>(ply.faces.begin(), ply.faces.end()), expected);
    }
}

TEST(MExportToPLY, AFileThatCannotBeWrittenIsAnErrorAndLeavesNothing)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 1000);
    MExportToPLY nowhere(&mesh);
    EXPECT_FALSE(nowhere.Export(L"/nonexistent-directory/part.zcp"));
    // The message has to name the path, so the user can tell which file failed.
    EXPECT_NE(nowhere.GetError().find(L"/nonexistent-directory/part.zcp"), std::wstring::npos);
    // A null mesh is reported when exporting, with an error text, and not when the writer is
    // constructed.
    MExportToPLY none(nullptr);
    TempFile f;
    EXPECT_FALSE(none.Export(f.wpath));
    EXPECT_FALSE(none.GetError().empty());
}

// Another program reads the file back, unprocessed, with the counts and extent written.
TEST(MExportToPLY, AssimpReadsTheCountsBack)
{
    if (std::system("command -v assimp >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "assimp is not installed";
    MStlBase mesh;
    fixtures::AddCube(mesh, 10000);
    // The cubes do not touch, so no points are shared between them: 2 * 12 = 24 faces and 2 * 8 =
    // 16 vertices. The second starts at 3 mm and is 1 mm wide.
    fixtures::AddCube(mesh, 10000, 30000);
    TempFile f;
    // Adds the usual extension so assimp can recognise the format. This is a second file next to
    // the temporary one, which is why it is removed by hand below.
    const std::string path = f.path + ".ply";
    ASSERT_TRUE(MExportToPLY(&mesh).Export(std::wstring(path.begin(), path.end())));
    std::string out;
    // Error output is merged into the captured text, so a failed import shows up in the assertion
    // messages.
    if (FILE* p = popen(("assimp info '" + path + "' -r 2>&1").c_str(), "r")) {
        char b[4096];
        for (size_t n; (n = std::fread(b, 1, sizeof b, p)) > 0;)
            out.append(b, n);
        pclose(p);
    }
    std::remove(path.c_str());
    // Returns -1 when the label is absent, which cannot be mistaken for a real count, not even for
    // zero.
    const auto number = [&out](const std::string& label) {
        const size_t at = out.find(label);
        return at == std::string::npos ? -1L : std::strtol(out.c_str() + at + label.size(), nullptr, 10);
    };
    EXPECT_EQ(number("Faces:"), 24) << out;
    EXPECT_EQ(number("Vertices:"), 16) << out;
    // Millimetres: the second cube ends 4 mm along X.
    EXPECT_NE(out.find("Maximum point      (4.000000 1.000000 1.000000)"), std::string::npos) << out;
}

} // namespace
