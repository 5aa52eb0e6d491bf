// AMF files: the exact text we write, the read back in every unit, plain and zipped, the
// files of other programs, and the archives and texts that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "model/projectmodel/database/AMDatabase.h"
#include "model/projectmodel/amf/AmfFile.h"
#include "platform/tests/TempFolder.h"
#include "xmlpersist/zip/MZipArchive.h"

namespace fs = std::filesystem;

namespace {

// Four points and four triangles; the second triangle blue.
MStlBase* Tetrahedron(int32_t size)
{
    auto* mesh = new MStlBase();
    MStlPoint* p[4] = {mesh->AddPoint(0, 0, 0, true), mesh->AddPoint(size, 0, 0, true),
                       mesh->AddPoint(0, size, 0, true), mesh->AddPoint(0, 0, size, true)};
    mesh->AddTriangle(p[0], p[2], p[1]);
    MStlTriangle* blue = mesh->AddTriangle(p[0], p[1], p[3]);
    mesh->AddTriangle(p[0], p[3], p[2]);
    mesh->AddTriangle(p[1], p[2], p[3]);
    // The colour's lowest byte is red, then green, then blue, so 0x00FF0000 is blue. The clear top
    // bit marks it as a colour of the triangle's own.
    SetTriangleColor(*mesh, blue, 0x00FF0000u);
    return mesh;
}

// Angles are in degrees and offsets in mesh units of a ten-thousandth of a millimetre, so 50000
// stands for 5 mm.
MMTransformMatrix Placement(double rx, double ry, double rz, double x, double y, double z)
{
    MMTransformMatrix m;
    m.RotateXYZ(rx, ry, rz);
    m.SetTranslationPart(MMPoint3d<double>(x, y, z));
    return m;
}

// Two unique parts, one platform placing the first twice and the second once.
void FillBuild(HvnAM::Database& database)
{
    const std::shared_ptr<HvnAM::UniquePart> a = database.CreateUniquePart(nullptr);
    a->SetMesh(Tetrahedron(100000), true);
    // This part has a name of its own, while the second has only a named mesh. Together they cover
    // both sources of the name written to the file.
    a->SetName(L"Bracket");
    MStlDisplayAttributes colour = a->GetMesh()->GetDisplayAttributes();
    // The alpha of 0x80 differs from the default on purpose: a read that took alpha from the file
    // would be noticed.
    colour.colour = 0x80336699u;
    a->GetMesh()->SetDisplayAttributes(colour);
    const std::shared_ptr<HvnAM::UniquePart> b = database.CreateUniquePart(nullptr);
    b->SetMesh(Tetrahedron(20000), true);
    b->GetMesh()->SetName(L"Mesh name");
    const std::shared_ptr<HvnAM::Platform> platform = database.CreatePlatform();
    platform->AddPartInstance(a)->Transform = Placement(0, 0, 0, 50000, 0, 0);
    // Turning about three axes at once with mixed signs exposes a swapped axis order or a lost
    // sign in the written angles.
    platform->AddPartInstance(a)->Transform = Placement(30, -20, 45, -120000, 70000, 10000);
    // With 90 degrees about the middle axis the other two angles are no longer unique. The file
    // may hold other angles for the same placement, which is why the tests compare matrices.
    platform->AddPartInstance(b)->Transform = Placement(0, 90, 0, 0, 0, 0);
}

// Binary mode keeps the bytes unchanged, which the archive checks rely on. A file that cannot be
// opened gives an empty string.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    // The unnamed stream is destroyed at the end of the statement, so the bytes are on file before
    // the caller reads them.
    std::ofstream(path, std::ios::binary) << bytes;
}

int ColouredTriangles(MStlBase& mesh)
{
    int coloured = 0;
    // A set top bit means the triangle has no colour of its own. The comparison yields 1 or 0,
    // which is added to the count.
    mesh.ForEachTriangle([&](MStlTriangle* t) { coloured += (GetTriangleColor(mesh, t) & 0x80000000u) == 0; });
    return coloured;
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    // The search resumes one character after the last hit, so overlapping matches would count as
    // well.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Compares the upper three rows. Column 3 holds the offset in mesh units and takes the caller's
// tolerance; the rotation terms are near 1 and get a fixed one.
void ExpectSamePlacement(const MMTransformMatrix& a, const MMTransformMatrix& b, double tolerance)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.At(r, c), b.At(r, c), c == 3 ? tolerance : 1e-6) << r << "," << c;
}

// Vertex and face counts as `assimp info` reports them; false when it is not installed.
bool AssimpCounts(const fs::path& file, long& vertices, long& faces)
{
    // The shell's own lookup fails when the program is not installed, and the caller then leaves
    // out the comparison instead of failing.
    if (std::system("command -v assimp >/dev/null 2>&1") != 0)
        return false;
    // The quotes keep a path such as "Build plate.amf" one argument, and the error output is
    // merged so that it lands in the same text.
    const std::string command = "assimp info '" + file.string() + "' 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    std::string output;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    pclose(pipe);
    std::smatch match;
    // Minus one stays when a line is not found in the output, so the caller's comparison fails
    // instead of passing on stale numbers.
    vertices = faces = -1;
    if (std::regex_search(output, match, std::regex("Vertices:\\s+(\\d+)")))
        vertices = std::stol(match[1]);
    if (std::regex_search(output, match, std::regex("Faces:\\s+(\\d+)")))
        faces = std::stol(match[1]);
    return true;
}

TEST(AmfFile, WrittenTextIsExact)
{
    testsupport::TempFolder temp{"amf-"};
    HvnAM::Database database;
    const std::shared_ptr<HvnAM::UniquePart> part = database.CreateUniquePart(nullptr);
    auto* mesh = new MStlBase();
    MStlTriangle* t = mesh->AddTriangle(mesh->AddPoint(5000, 0, 0, true), mesh->AddPoint(100, 10000, 0, true),
                                        mesh->AddPoint(0, 0, 125000, true));
    // Written out byte by byte this is red 0, green 0x80, blue 0xFF and alpha 0. Green becomes 128
    // / 255 = 0.50196081.
    SetTriangleColor(*mesh, t, 0x00FF8000u);
    part->SetMesh(mesh, true);
    // The ampersand and the angle brackets must come out escaped, or the file would not be
    // well-formed XML.
    part->SetName(L"Gear & <wheel>");
    // A part with an empty mesh still gets an object and takes id 1. The constellation therefore
    // follows with id 2, from the same numbering.
    database.CreateUniquePart(nullptr)->SetMesh(new MStlBase(), true);
    database.CreatePlatform()->AddPartInstance(part)->Transform = Placement(0, 0, 0, 25000, -10000, 0);

    ASTM::FileWriter writer;
    writer.database = &database;
    writer.units = ASTM::Units::Meter;
    ASSERT_TRUE(writer.Write(temp.WFile("exact.amf")));
    const std::string text = ReadBytes(temp.File("exact.amf"));
    // Numbers carry eight significant digits and a trailing space, and small ones a three-digit
    // exponent: 100 units are 0.00001 m, written as 9.9999997e-006.
    const char* expected[] = {
        "<amf version=\"1.0\" units=\"meter\">",
        "<metadata type=\"CAD\">Harrowgrove Kernel Libraries</metadata>",
        "<object id=\"0\">",
        "<metadata type=\"Name\">Gear &amp; &lt;wheel&gt;</metadata>",
        // Default mesh colour 0xFFC0C0C0.
        "<r>0.75294119 </r>",
        "<a>1.0000000 </a>",
        "<x>0.00050000002 </x>",
        "<x>9.9999997e-006 </x>",
        "<y>0.0010000000 </y>",
        "<z>0.012500000 </z>",
        "<v2>0 </v2>",
        "<v3>2 </v3>",
        "<r>0.0000000 </r>",
        "<g>0.50196081 </g>",
        "<b>1.0000000 </b>",
        "<a>0.0000000 </a>",
        "<object id=\"1\">",
        "<constellation id=\"2\">",
        "<instance objectid=\"0\">",
        "<deltax>0.0024999999 </deltax>",
        "<deltay>-0.0010000000 </deltay>",
        "<rx>0.0000000 </rx>",
    };
    for (const char* piece : expected)
        EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
    EXPECT_EQ(text.find("xmlns"), std::string::npos);
    // The second object has no triangles, so the first one's single triangle is the whole count.
    EXPECT_EQ(Count(text, "<triangle>"), 1u);
    EXPECT_EQ(Count(text, "<color>"), 3u) << "object colours and the one triangle colour";
    // Searching backwards from position 0 can match just at the start, so this demands that the
    // declaration opens the file.
    EXPECT_EQ(text.rfind("<?xml", 0), 0u);
    EXPECT_NE(text.find("encoding=\"UTF-8\""), std::string::npos);
    // Objects come before the constellation, so the ids its instances name are already defined
    // when a reader gets there.
    EXPECT_LT(text.find("<object id=\"1\">"), text.find("<constellation"));
}

// Writes one build in five units, plain and zipped, and reads it back into an empty database.
// Meshes, names, colours and placements must survive, and no temporary files may stay behind.
TEST(AmfFile, ReadBackInEveryUnitPlainAndZipped)
{
    testsupport::TempFolder temp{"amf-"};
    // The archive's entry is inflated in the temporary folder: nothing may stay there.
    const fs::path scratch = fs::path(temp.File("tmp"));
    fs::create_directories(scratch);
    const char* previous = std::getenv("TMP");
    // The text is copied at once because setting the variable may invalidate the pointer that
    // getenv returned. Later the pointer is just tested for null, to tell an unset variable from
    // an empty one.
    const std::string kept = previous ? previous : "";
    setenv("TMP", (scratch.string() + "/").c_str(), 1);

    HvnAM::Database source;
    FillBuild(source);
    for (ASTM::Units units : {ASTM::Units::Micrometer, ASTM::Units::Millimeter, ASTM::Units::Meter,
                              ASTM::Units::Inch, ASTM::Units::Foot})
        for (bool compress : {false, true}) {
            SCOPED_TRACE(std::string(compress ? "zipped " : "plain ") + std::to_string(int(units)));
            // Every combination gets a fresh folder, so that the count of one entry after writing
            // proves that no helper file was left.
            const fs::path folder = temp.File("out") + std::to_string(int(units)) + (compress ? "z" : "p");
            fs::create_directories(folder);
            const fs::path file = folder / "Build plate.amf";
            ASTM::FileWriter writer;
            writer.database = &source;
            writer.units = units;
            writer.compress = compress;
            ASSERT_TRUE(writer.Write(file.wstring()));
            ASSERT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
                << "no temporary file left beside the file";
            const std::string bytes = ReadBytes(file);
            ASSERT_GE(bytes.size(), 2u);
            // ZIP files begin with the letters PK and the plain file does not, so the first two
            // bytes tell which form was written.
            EXPECT_EQ(bytes.substr(0, 2) == "PK", compress);
            if (compress) {
                MZipArchive archive;
                ASSERT_TRUE(archive.OpenArchiveRead(file.wstring()));
                ASSERT_EQ(archive.GetNumFiles(), 1u);
                MZipArchive::MZipFileInfo info;
                ASSERT_TRUE(archive.GetFileInfo(0u, info));
                // The entry carries the file's own name without a folder, so an ordinary unzip
                // gives back a sensibly named file.
                EXPECT_EQ(info.name, "Build plate.amf");
            }

            HvnAM::Database read;
            ASTM::FileReader reader;
            reader.database = &read;
            ASSERT_TRUE(reader.Read(file.wstring())) << std::string(reader.error.begin(), reader.error.end());
            ASSERT_EQ(read.GetUniqueParts().size(), 2u);
            ASSERT_EQ(read.GetPlatforms().size(), 1u);
            for (size_t i = 0; i < 2; ++i) {
                MStlBase& written = *source.GetUniquePart(i)->GetMesh();
                MStlBase& back = *read.GetUniquePart(i)->GetMesh();
                EXPECT_EQ(back.CountPoints(), written.CountPoints());
                EXPECT_EQ(back.CountTriangles(), written.CountTriangles());
                // For the first part 0x80336699 must come back as 0xFF336699: the three colour
                // bytes from the file, the alpha from the new mesh.
                EXPECT_EQ(back.GetDisplayAttributes().colour,
                          (written.GetDisplayAttributes().colour & 0x00FFFFFFu) | 0xFF000000u)
                    << "alpha is not read: the mesh keeps its own";
                EXPECT_EQ(ColouredTriangles(back), 1);
            }
            EXPECT_EQ(read.GetUniquePart(0)->GetName(), L"Bracket");
            // The part was given no name, so the writer used its mesh's name, and the reader gives
            // that to the part.
            EXPECT_EQ(read.GetUniquePart(1)->GetName(), L"Mesh name");
            const auto& instances = read.GetPlatforms()[0]->GetInstances();
            ASSERT_EQ(instances.size(), 3u);
            EXPECT_EQ(instances[0]->GetUniquePart(), read.GetUniquePart(0).get());
            EXPECT_EQ(instances[2]->GetUniquePart(), read.GetUniquePart(1).get());
            EXPECT_EQ(instances[1]->GetName(), L"Bracket");
            // 32-bit floats of the file unit: micrometres keep the least.
            const double tolerance = units == ASTM::Units::Foot || units == ASTM::Units::Meter ? 2.0 : 1.0;
            for (size_t i = 0; i < 3; ++i)
                ExpectSamePlacement(instances[i]->Transform, source.GetPlatforms()[0]->GetInstances()[i]->Transform,
                                    tolerance);
            // Another program reads what we write: the plain file, and the zip's entry as
            // unzip extracts it (and a file of one object, whose counts are its mesh's alone).
            fs::path outside = file;
            if (compress) {
                MZipArchive archive;
                ASSERT_TRUE(archive.OpenArchiveRead(file.wstring()));
                // The entry has the same file name as the archive, so it is extracted to a
                // subfolder where it cannot overwrite it.
                outside = folder / "extracted" / "Build plate.amf";
                fs::create_directories(outside.parent_path());
                ASSERT_TRUE(archive.ExtractFile("Build plate.amf", outside.wstring()));
            }
            HvnAM::Database single;
            // The part is shared with the database just read, not copied. With no platform added,
            // the file holds one object and no placements.
            single.AddUniquePart(read.GetUniquePart(0));
            const fs::path singleFile = folder / "single.amf";
            ASTM::FileWriter singleWriter;
            singleWriter.database = &single;
            singleWriter.units = units;
            ASSERT_TRUE(singleWriter.Write(singleFile.wstring()));
            long vertices = 0, faces = 0;
            if (AssimpCounts(singleFile, vertices, faces)) {
                EXPECT_EQ(vertices, 4);
                EXPECT_EQ(faces, 4);
                ASSERT_TRUE(AssimpCounts(outside, vertices, faces));
                // Two tetrahedra give eight vertices and eight faces. The counts are per mesh, so
                // placing the first part twice adds nothing.
                EXPECT_EQ(vertices, 4 + 4);
                EXPECT_EQ(faces, 4 + 4);
            }
        }
    // (The XML library keeps a working folder of its own there.)
    for (const auto& left : fs::directory_iterator(scratch))
        EXPECT_EQ(left.path().filename().string().rfind("corvan-amf", 0), std::string::npos) << left.path();
    if (previous)
        setenv("TMP", kept.c_str(), 1);
    else
        unsetenv("TMP");
}

// Feeds small handwritten texts to the reader to pin down units, rounding, the order of elements
// and the indices it accepts.
TEST(AmfFile, UnitsAndVerticesAsTheFileGivesThem)
{
    testsupport::TempFolder temp{"amf-"};
    // Wraps the given pieces in a file with a single object. The database is returned on the heap
    // because it keeps the part, and with it the mesh, alive while the caller looks at it.
    const auto readOne = [&temp](const std::string& amfAttributes, const std::string& vertices,
                                 const std::string& triangles) {
        WriteBytes(temp.File("in.amf"), "<?xml version=\"1.0\"?><amf " + amfAttributes + "><object id=\"7\"><mesh><vertices>" +
                                            vertices + "</vertices><volume>" + triangles +
                                            "</volume></mesh></object></amf>");
        auto database = std::make_unique<HvnAM::Database>();
        ASTM::FileReader reader;
        reader.database = database.get();
        EXPECT_TRUE(reader.Read(temp.WFile("in.amf")));
        return database;
    };
    const std::string one = "<vertex><coordinates><x>1</x><y>0</y><z>0</z></coordinates></vertex>";
    // The same x of 1 is read in several units: an inch is 25.4 mm and gives 254000. A capitalised
    // unit, an attribute named "unit" and no attribute at all each fall back to millimetres, which
    // gives 10000.
    const struct {
        const char* units;
        int32_t x;
    } unitCases[] = {
        {"units=\"inch\"", 254000},  {"units=\"micrometer\"", 10}, {"units=\"meter\"", 10000000},
        {"units=\"foot\"", 3048000}, {"units=\"Inch\"", 10000},    {"unit=\"inch\"", 10000},
        {"", 10000},
    };
    for (const auto& c : unitCases) {
        SCOPED_TRACE(c.units);
        const auto database = readOne(c.units, one, "");
        MStlBase& mesh = *database->GetUniquePart(0)->GetMesh();
        ASSERT_EQ(mesh.CountPoints(), 1);
        EXPECT_EQ(mesh.GetPointContainer().GetHead()->x, c.x);
    }
    {
        const auto database = readOne("units=\"micrometer\"",
                                      "<vertex><coordinates><x>1000</x><y>0</y><z>0</z></coordinates></vertex>", "");
        EXPECT_EQ(database->GetUniquePart(0)->GetMesh()->GetPointContainer().GetHead()->x, 10000);
    }
    // A point is made when its "z" arrives, with what came before it.
    const struct {
        const char* coordinates;
        int32_t x, y, z;
    } pointCases[] = {
        {"<x>2</x><z>3</z>", 20000, 0, 30000},
        {"<z>3</z><x>2</x>", 0, 0, 30000},
        {"<x>1.5</x><y>-0.00005</y><z>0.00005</z>", 15000, -1, 1},
    };
    // In the second case x arrives after z has already made the point, so it stays 0. In the
    // third, 0.00005 mm is half a mesh unit and rounds away from zero, to 1 or to -1.
    for (const auto& c : pointCases) {
        SCOPED_TRACE(c.coordinates);
        const auto database =
            readOne("", std::string("<vertex><coordinates>") + c.coordinates + "</coordinates></vertex>", "");
        MStlBase& mesh = *database->GetUniquePart(0)->GetMesh();
        ASSERT_EQ(mesh.CountPoints(), 1);
        const MStlPoint* p = mesh.GetPointContainer().GetHead();
        EXPECT_EQ(p->x, c.x);
        EXPECT_EQ(p->y, c.y);
        EXPECT_EQ(p->z, c.z);
    }
    // Triangles name vertices already read; colours need their "a".
    std::string three;
    // The corners (0, 0, 1), (1, 1, 1) and (2, 4, 1) do not lie on one line, so a triangle over
    // them has an area.
    for (int i = 0; i < 3; ++i)
        three += "<vertex><coordinates><x>" + std::to_string(i) + "</x><y>" + std::to_string(i * i) +
                 "</y><z>1</z></coordinates></vertex>";
    // Three vertices make 0 to 2 the valid indices. A triangle naming 3 is dropped while the read
    // goes on, and so is one naming 4294967295, which must not wrap round to a small or negative
    // index.
    const struct {
        const char* triangles;
        uint32_t count;
        // A colour counts once its "a" has arrived, and may stand before or after the corners
        // inside its triangle. One that stands outside the triangle in the volume does not colour
        // it.
        int coloured;
    } triangleCases[] = {
        {"<triangle><v1>0</v1><v2>1</v2><v3>2</v3></triangle>", 1, 0},
        {"<triangle><v1>0</v1><v2>1</v2><v3>3</v3></triangle>", 0, 0},
        {"<triangle><v1>0</v1><v2>1</v2><v3>4294967295</v3></triangle>", 0, 0},
        {"<triangle><v1>0</v1><v2>1</v2><v3>2</v3><color><r>1</r><g>0</g><b>0</b></color></triangle>", 1, 0},
        {"<triangle><v1>0</v1><v2>1</v2><v3>2</v3><color><r>1</r><g>0</g><b>0</b><a>1</a></color></triangle>", 1, 1},
        {"<triangle><color><r>0</r><g>0</g><b>1</b><a>1</a></color><v1>0</v1><v2>1</v2><v3>2</v3></triangle>", 1, 1},
        {"<color><r>0</r><g>0</g><b>1</b><a>1</a></color><triangle><v1>2</v1><v2>1</v2><v3>0</v3></triangle>", 1, 0},
    };
    for (const auto& c : triangleCases) {
        SCOPED_TRACE(c.triangles);
        const auto database = readOne("", three, c.triangles);
        MStlBase& mesh = *database->GetUniquePart(0)->GetMesh();
        EXPECT_EQ(mesh.CountTriangles(), c.count);
        EXPECT_EQ(ColouredTriangles(mesh), c.coloured);
    }
}

// Covers what the reader turns away: archives without exactly one entry, damaged archives, broken
// texts and a missing file.
TEST(AmfFile, ArchivesWithOneEntryOnlyAndDamagedFilesAreRefused)
{
    testsupport::TempFolder temp{"amf-"};
    HvnAM::Database source;
    FillBuild(source);
    ASTM::FileWriter writer;
    writer.database = &source;
    ASSERT_TRUE(writer.Write(temp.WFile("plain.amf")));
    const struct {
        const char* name;
        int entries;
        bool alternative;
        bool readable;
    } archives[] = {
        {"one.amf", 1, false, true}, {"kx.amf", 1, true, true}, {"two.amf", 2, false, false}, {"none.amf", 0, false, false}};
    for (const auto& c : archives) {
        SCOPED_TRACE(c.name);
        {
            MZipArchive archive(c.alternative);
            ASSERT_TRUE(archive.OpenArchiveWrite(temp.WFile(c.name)));
            // Every entry is the same readable file, so a refusal can come just from the number of
            // entries.
            for (int i = 0; i < c.entries; ++i)
                ASSERT_TRUE(archive.AddFile(temp.WFile("plain.amf"), L"entry" + std::to_wstring(i) + L".amf", 6));
            // Closing writes the archive's directory at its end, which has to be on file before
            // the reader opens it.
            archive.CloseArchive();
        }
        HvnAM::Database read;
        ASTM::FileReader reader;
        reader.database = &read;
        EXPECT_EQ(reader.Read(temp.WFile(c.name)), c.readable);
        EXPECT_EQ(read.GetUniqueParts().size(), c.readable ? 2u : 0u);
        EXPECT_EQ(read.GetPlatforms().size(), c.readable ? 1u : 0u);
    }
    // An entry the archive cannot open (its local header is gone) or inflate (its data is
    // damaged) is refused like any damaged file, not the end of the program.
    const std::string one = ReadBytes(temp.File("one.amf"));
    // The edits below work on fixed offsets in the archive's first header, so a very short file
    // must stop the test here.
    ASSERT_GT(one.size(), 64u);
    // Reads a two-byte little-endian number. Going through an unsigned byte keeps values above 127
    // from turning negative.
    const auto word = [&one](size_t at) { return size_t(uint8_t(one[at])) | size_t(uint8_t(one[at + 1])) << 8; };
    std::string noHeader = one, badData = one;
    // This overwrites the signature of the local header. The directory at the end still lists the
    // entry, so the archive opens and the failure comes with the entry itself.
    noHeader.replace(0, 4, "XXXX");
    // A local header has 30 fixed bytes, then a name and an extra field whose lengths stand at
    // offsets 26 and 28. For "entry0.amf" without an extra field the data starts at byte 40. A
    // first byte of 0xFF announces a block type that deflate reserves, so inflating fails at once.
    badData[30 + word(26) + word(28)] = char(0xFF);
    for (const std::string* damaged : {&noHeader, &badData}) {
        SCOPED_TRACE(damaged == &noHeader ? "no local header" : "damaged data");
        WriteBytes(temp.File("damaged.amf"), *damaged);
        HvnAM::Database read;
        ASTM::FileReader reader;
        reader.database = &read;
        EXPECT_FALSE(reader.Read(temp.WFile("damaged.amf")));
        EXPECT_TRUE(read.GetUniqueParts().empty());
    }
    // Damaged texts fail the read; a huge id costs nothing.
    const struct {
        const char* text;
        // Objects with a missing, non-numeric or negative id are skipped without failing the read.
        // A coordinate of 1e30 mm does not fit a 32-bit mesh coordinate and does fail it.
        bool readable;
        // The count is checked after failed reads too. An object's part is added before its
        // contents are complete, so a text that breaks off inside the mesh leaves one part in the
        // database.
        size_t parts;
    } texts[] = {
        {"<amf><object id=\"4294967295\"><mesh/></object><constellation id=\"9\"><instance objectid=\"4294967295\"/>"
         "</constellation></amf>",
         true, 1},
        {"<amf><object><mesh/></object><object id=\"x\"/><object id=\"-1\"/></amf>", true, 0},
        {"<amf><object id=\"1\"><mesh><vertices><vertex><coordinates><x>1e30</x><y>0</y><z>0</z></coordinates>"
         "</vertex></vertices></mesh></object></amf>",
         false, 1},
        {"<amf><object id=\"1\"><mesh>", false, 1},
        {"not xml at all", false, 0},
    };
    for (const auto& c : texts) {
        SCOPED_TRACE(c.text);
        WriteBytes(temp.File("text.amf"), c.text);
        HvnAM::Database read;
        ASTM::FileReader reader;
        reader.database = &read;
        EXPECT_EQ(reader.Read(temp.WFile("text.amf")), c.readable);
        EXPECT_EQ(read.GetUniqueParts().size(), c.parts);
    }
    HvnAM::Database read;
    ASTM::FileReader reader;
    reader.database = &read;
    // A path that does not exist has to give a plain false, not an exception.
    EXPECT_FALSE(reader.Read(temp.WFile("missing.amf")));
}

// Reads the sample files installed with assimp, to cover files our own writer did not produce. The
// test is skipped where they are missing.
TEST(AmfFile, SamplesOfOtherProgramsRead)
{
    const fs::path folder = "/usr/share/assimp/models/AMF";
    if (!fs::is_directory(folder))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".amf")
            continue;
        SCOPED_TRACE(entry.path().string());
        HvnAM::Database read;
        ASTM::FileReader reader;
        reader.database = &read;
        EXPECT_TRUE(reader.Read(entry.path().wstring()));
        // A read that succeeds but finds nothing would also be wrong, so at least one part is
        // required.
        EXPECT_FALSE(read.GetUniqueParts().empty());
    }

    HvnAM::Database test8;
    ASTM::FileReader reader;
    reader.database = &test8;
    ASSERT_TRUE(reader.Read((folder / "test8.amf").wstring()));
    ASSERT_EQ(test8.GetUniqueParts().size(), 1u);
    MStlBase& mesh = *test8.GetUniquePart(0)->GetMesh();
    EXPECT_EQ(mesh.CountPoints(), 5) << "both volumes in one mesh";
    EXPECT_EQ(mesh.CountTriangles(), 8u);
    // The sample's two volumes end up in one mesh, yet the colour must stay on the one triangle
    // that names it.
    EXPECT_EQ(ColouredTriangles(mesh), 1);
    // The object colour (0.1, 0.6, 0.1) with the mesh's own alpha.
    EXPECT_EQ(mesh.GetDisplayAttributes().colour, 0xFF1A991Au);
    ASSERT_EQ(test8.GetPlatforms().size(), 1u);
    const auto& instances = test8.GetPlatforms()[0]->GetInstances();
    ASSERT_EQ(instances.size(), 2u);
    // The sample's offsets of 5 mm to either side become 50000 mesh units. They are whole numbers,
    // so the offsets can be compared almost exactly.
    ExpectSamePlacement(instances[0]->Transform, Placement(-45, 0, 0, -50000, 0, 0), 1e-9);
    ExpectSamePlacement(instances[1]->Transform, Placement(45, 0, 0, 50000, 0, 0), 1e-9);

    HvnAM::Database withMaterial;
    // The reader is used again with an empty database, so nothing from the previous file can be
    // mistaken for this one's.
    reader.database = &withMaterial;
    ASSERT_TRUE(reader.Read((folder / "test_with_mat.amf").wstring()));
    ASSERT_FALSE(withMaterial.GetUniqueParts().empty());
    HvnAM::Database same;
    // Read as millimetres whatever its "unit" attribute says.
    const testsupport::TempFolder unitless{"amf-"};
    WriteBytes(fs::path(unitless.File("unitless.amf")),
               std::regex_replace(ReadBytes(folder / "test_with_mat.amf"), std::regex("unit=\"[^\"]*\""), ""));
    reader.database = &same;
    ASSERT_TRUE(reader.Read(unitless.WFile("unitless.amf")));
    // The first point's x carries the scale of the whole file. Equal values with and without the
    // attribute show that it has no effect.
    EXPECT_EQ(same.GetUniquePart(0)->GetMesh()->GetPointContainer().GetHead()->x,
              withMaterial.GetUniquePart(0)->GetMesh()->GetPointContainer().GetHead()->x);
}

} // namespace
