/*
 * Saves small scenes to project files and checks them from several sides: the XML header with an
 * outside tool, the scan of ProjectFileInformation, and a full Load into a database. The write
 * context given to Save decides what a file holds, so the tests vary the context and compare the
 * scanned entries and file type with it. A shared scene puts fake support handlers into global
 * slots and clears them when it goes. Loading attaches part indexes to meshes, which the loading
 * tests remove after their checks. The last test walks the saved archive record by record and
 * inflates its large entries with zlib.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <set>

#include "ProjectTestSupport.h"
#include "document/CorvanDoc.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectDatabaseSax.h"
#include "document/project/ProjectFile.h"
#include "document/project/ProjectInformation.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/UniquePart.h"
#include "xmlpersist/MSAXWriter.h"
#include "kernel/mesh/tests/MeshFixtures.h"

using namespace CorvanCore;
using projecttest::CubePart;

namespace {

// A support element that names its mesh, as the support files do, and a reader that counts
// the supports handed to it.
class FakeSupportWriter : public ISAXPersist {
public:
    // The reference is borrowed, so the part it belongs to must outlive this writer.
    explicit FakeSupportWriter(const ISAXReference* mesh) : m_mesh(mesh) {}
    // The reference inside the element is what ties the support to a mesh. The scan follows it to
    // mark the second part's entry as supported.
    bool Write(MSAXWriter& writer) const override
    {
        writer.WriteStartTag(L"Support");
        writer.WriteReference(L"SupportedStl", m_mesh);
        writer.WriteEndTag(L"Support");
        return true;
    }

private:
    const ISAXReference* m_mesh;
};

// Counts when it is constructed, not when a tag arrives, so the count is the number of readers
// asked for. It accepts whatever tag it is handed.
class CountingSupportReader : public ISAXPersistHelper {
public:
    explicit CountingSupportReader(int* count) { ++*count; }
    bool HandleTag(const std::wstring&, MSAXReader&) override { return true; }
};

// Two parts, a platform with a virtual copy of the first, a support on the second.
struct TwoParts {
    // Members are destroyed in reverse order, so the sandbox outlasts the application and the
    // database used with it.
    projecttest::Sandbox sandbox;
    Application app;
    // Borrowed from the application, and initialised from it, so app has to be declared first.
    Database* db = app.GetDatabase();
    Part* a = CubePart(L"", 10);
    Part* b = CubePart(L"", 20, 40);
    DataSet* platform = new DataSet();
    int supportsRead = 0;

    TwoParts()
    {
        // The order of these two moves gives the order in the file: a becomes entry 0 and b entry
        // 1.
        db->MoveItemToDataSet(db->GetMainDataSet(), a, false);
        db->MoveItemToDataSet(db->GetMainDataSet(), b, false);
        // Named inside the application's database, so the meshes take the names too.
        a->SetName(L"a.STL");
        // A name that is nothing but an extension. Cutting it on load would leave an empty name,
        // so the round trip expects it to stay whole.
        b->SetName(L".stl");
        db->AddDataSet(platform);
        // The copy shares its mesh with a, so the platform adds a part to the scene but no further
        // mesh to the file.
        db->MoveItemToDataSet(platform, a->CreateVirtualCopy(), false);
        ProjectDatabaseSlots& slots = GetProjectDatabaseSlots();
        MStlBase* supported = b->GetStl();
        const ISAXReference* reference = static_cast<ISaxMeshReference*>(b->GetUniquePart());
        // The mesh and the reference are captured by value because the slot keeps the lambda after
        // this constructor has returned.
        slots.supportWriter = [supported, reference](MStlBase* mesh, const ISAXReference*) -> std::unique_ptr<ISAXPersist> {
            // Null means the mesh has no support to write. Only b passes this check, so a saved
            // scene holds at most one support.
            if (mesh != supported)
                return nullptr;
            return std::make_unique<FakeSupportWriter>(reference);
        };
        // Captures this, so the scene must stay at its address for as long as the slot is set.
        slots.supportReader = [this]() -> ISAXPersistHelper* { return new CountingSupportReader(&supportsRead); };
    }
    // The slots are global and their lambdas point into this scene. Left in place, they would
    // dangle and leak into the next test.
    ~TwoParts() { GetProjectDatabaseSlots() = ProjectDatabaseSlots(); }
};

} // namespace

TEST(ProjectFile, TwoPartsACopyAndASupportRoundTrip)
{
    TwoParts scene;
    const std::wstring path = scene.sandbox.WFile("two.corvan");
    CorvanSAXProjectFile root;
    ProjectFileWriteContext context(scene.db);
    ASSERT_TRUE(Save(context, root, path));

    // The header as another XML tool sees it.
    const std::string header = scene.sandbox.File("header.xml");
    // The header is also written to the second path, where the XML tool reads it below.
    ASSERT_FALSE(projecttest::ExtractHeader(scene.sandbox.File("two.corvan"), header).empty());
    const std::string lint = projecttest::XmlLint("--noout " + header);
    // With --noout a well-formed document prints nothing. The answer "missing" is accepted too and
    // skips the XPath checks.
    EXPECT_TRUE(lint.empty() || lint == "missing") << lint;
    if (lint != "missing") {
        // Three objects: two meshes and one support, with none for the virtual copy. local-name()
        // matches elements whatever their namespace, and the tool ends its answer with a newline.
        EXPECT_EQ(projecttest::XmlLint("--xpath \"count(//*[local-name()='Object'])\" " + header), "3\n");
        EXPECT_EQ(projecttest::XmlLint("--xpath \"count(/*/*[local-name()='Database']/*)\" " + header), "3\n");
        EXPECT_EQ(projecttest::XmlLint("--xpath \"string(//*[local-name()='ProjectFileType']/*[local-name()='Type'])\" " +
                                   header),
                  "ProjectFile\n");
    }

    // The scan sees the parts, their labels, the support and the compatibility written.
    Corvan::ProjectFileInformation information;
    ASSERT_TRUE(information.Scan(path));
    const ProjectSAXHandler& scan = information.GetHandler();
    ASSERT_EQ(scan.entries.size(), 2u);
    EXPECT_EQ(scan.entries[0].label, L"a.STL");
    EXPECT_EQ(scan.entries[1].label, L".stl");
    EXPECT_FALSE(scan.entries[0].supported);
    EXPECT_TRUE(scan.entries[1].supported);
    // Supports are numbered on their own, from 0 in file order. The second part has the first
    // support, hence 0 and not 1.
    EXPECT_EQ(scan.entries[1].supportIndex, 0);
    EXPECT_EQ(scan.projectFileType, L"ProjectFile");
    const MSAXCompatibilityInfo& written = scan.compatibility;
    EXPECT_EQ(written.GetProductInfo().m_productLine, L"Corvan");
    EXPECT_EQ(written.GetFileVersionInfoW().GetVersionMajor(), 1);
    EXPECT_EQ(written.GetFileVersionInfoW().GetVersionMinor(), 1);
    std::vector<std::wstring> readable;
    for (const MSAXProductInfo& product : written.GetReadableBy())
        readable.push_back(product.m_productLine + L" " + std::to_wstring(product.m_major) + L"." +
                           std::to_wstring(product.m_minor));
    // Compared as a vector, so the order of the readable products counts as well as their
    // versions.
    EXPECT_EQ(readable, (std::vector<std::wstring>{L"Corvan 13.1", L"Trivex 1.0", L"HvnBrisarKernel 1.0"}));
    EXPECT_TRUE(information.HasPlatformsOption() == false); // no machine in the file

    // Loaded into a separate database: two parts, the copy on its platform, part indexes in
    // file order, the label's ".STL" cut, a label of only ".stl" kept.
    Database target;
    // The read context decides where the parts go. A database apart from the scene's shows that
    // the result comes from the file alone.
    CorvanReadContext read(&target);
    CorvanSAXProjectFile loader;
    ASSERT_TRUE(Load(read, loader, path));
    const std::vector<Part*> main = projecttest::PartsOf(target.GetMainDataSet());
    ASSERT_EQ(main.size(), 2u);
    // Sets, because the order of the parts within the data set is not what is checked here.
    std::set<std::wstring> names{main[0]->GetStl()->GetName(), main[1]->GetStl()->GetName()};
    EXPECT_EQ(names, (std::set<std::wstring>{L"a", L".stl"}));
    std::set<int32_t> indexes{Corvan::GetPartIndex(main[0]->GetStl()), Corvan::GetPartIndex(main[1]->GetStl())};
    EXPECT_EQ(indexes, (std::set<int32_t>{0, 1}));
    ASSERT_EQ(target.GetDataSets().size(), 1u);
    DataSet* platform = target.GetDataSets()[0];
    const std::vector<Part*> onPlatform = projecttest::PartsOf(platform);
    ASSERT_EQ(onPlatform.size(), 1u);
    // The loaded copy must share its unique part with a main part of the same database. A second,
    // equal mesh would pass the triangle count but fail here.
    EXPECT_EQ(onPlatform[0]->GetUniquePart(), Database::FindMainPart(onPlatform[0], &target)->GetUniquePart());
    EXPECT_EQ(onPlatform[0]->GetStl()->CountTriangles(), scene.a->GetStl()->CountTriangles());
    // One after both the scan and the load: the scan finds the support without asking for a
    // support reader.
    EXPECT_EQ(scene.supportsRead, 1);
    for (Part* part : main)
        Corvan::RemovePartIndex(part->GetStl());
}

// Every row saves with the same root class and the same extension, so the recorded type can only
// come from the context.
TEST(ProjectFile, FileTypeFollowsTheWriteContext)
{
    TwoParts scene;
    const std::vector<IDataItem*> one{scene.a};
    const std::vector<IDataItem*> two{scene.a, scene.b};
    PartListWriteContext single(one);
    PartListWriteContext list(two);
    // True takes the meshes along. The platform holds only the copy of a, which gives one entry.
    PlatformFileWriteContext platform(scene.platform, true);
    ProjectFileWriteContext project(scene.db);
    struct Row {
        ISAXWriteContext* context;
        const wchar_t* type;
        size_t parts;
    } rows[] = {
        {&single, L"PartFile", 1},
        {&list, L"PartListFile", 2},
        {&platform, L"PlatformFile", 1},
        {&project, L"ProjectFile", 2},
    };
    int n = 0;
    for (const Row& row : rows) {
        // A separate name for each row, type0 to type3, so a scan cannot pick up the file of the
        // row before.
        const std::wstring path = scene.sandbox.WFile("type" + std::to_string(n++) + ".corvan");
        CorvanSAXProjectFile root;
        ASSERT_TRUE(Save(*row.context, root, path)) << row.type;
        Corvan::ProjectFileInformation information;
        ASSERT_TRUE(information.Scan(path));
        EXPECT_EQ(information.GetHandler().projectFileType, row.type);
        EXPECT_EQ(information.GetHandler().entries.size(), row.parts) << row.type;
    }
}

TEST(ProjectFile, PlainSaveIsUnencipheredWithEmptyProjectInfo)
{
    TwoParts scene;
    const std::string file = scene.sandbox.File("recovery.corvan");
    ProjectFileWriteContext context(scene.db);
    // Has to be set before Save, which reads it from the context.
    context.plainFile = true;
    CorvanSAXProjectFile root;
    ASSERT_TRUE(Save(context, root, hvn::win::Utf8ToWide(file)));
    const std::string header = projecttest::ExtractHeader(file, scene.sandbox.File("plain.xml"));
    ASSERT_FALSE(header.empty());
    const std::string lint = projecttest::XmlLint("--xpath \"count(//*[local-name()='ProjectInfo']/*)\" " +
                                              scene.sandbox.File("plain.xml"));
    if (lint != "missing") {
        EXPECT_EQ(lint, "0\n");
    }
    // Unenciphered: the container says so.
    Corvan::ProjectFileInformation information;
    ASSERT_TRUE(information.Scan(hvn::win::Utf8ToWide(file)));
    MSAXReader reader;
    // Turns down each tag it is offered. The parse is run only so that the reader learns the
    // container's encryption, which is why that is asked for afterwards.
    struct Nothing : ISAXPersist {
        bool HandleTag(const std::wstring&, MSAXReader&) override { return false; }
    } nothing;
    reader.Parse(hvn::win::Utf8ToWide(file).c_str(), &nothing);
    EXPECT_EQ(reader.GetFileInfoEncryption(), SAX_ENCRYPTION_NONE);
    // With no project information written, the scan succeeds but has no type to report.
    EXPECT_TRUE(information.GetHandler().projectFileType.empty());
    Database target;
    CorvanReadContext read(&target);
    CorvanSAXProjectFile loader;
    // Loading does not depend on the project information either: both parts come back.
    ASSERT_TRUE(Load(read, loader, hvn::win::Utf8ToWide(file)));
    EXPECT_EQ(projecttest::PartsOf(target.GetMainDataSet()).size(), 2u);
    for (Part* part : projecttest::PartsOf(target.GetMainDataSet()))
        Corvan::RemovePartIndex(part->GetStl());
}

TEST(ProjectFile, PlatformWithoutMeshesHasEmptyObjects)
{
    TwoParts scene;
    // False leaves the meshes out, so the scan finds no entries although the platform holds a
    // part.
    PlatformFileWriteContext context(scene.platform, false);
    const std::string file = scene.sandbox.File("platform.corvan");
    CorvanSAXProjectFile root;
    ASSERT_TRUE(Save(context, root, hvn::win::Utf8ToWide(file)));
    Corvan::ProjectFileInformation information;
    ASSERT_TRUE(information.Scan(hvn::win::Utf8ToWide(file)));
    EXPECT_TRUE(information.GetHandler().entries.empty());
    // An empty part list has no data set: nothing included at all.
    PartListWriteContext empty({});
    EXPECT_EQ(empty.GetDatabase(), nullptr);
    // The set and the item asked about belong to a live scene, so the refusal comes from the empty
    // list alone.
    EXPECT_FALSE(empty.IsDataSetIncluded(scene.db->GetMainDataSet()));
    EXPECT_FALSE(empty.IsItemIncluded(scene.a));
}

// Only the last extension counts, and its case does not matter. The paths need not exist.
TEST(ProjectFile, IsPartFileByExtension)
{
    EXPECT_TRUE(IsPartFile(L"C:\\parts\\gear.CORVANPART"));
    EXPECT_TRUE(IsPartFile(L"/tmp/gear.corvanPart"));
    EXPECT_FALSE(IsPartFile(L"/tmp/gear.corvan"));
    EXPECT_FALSE(IsPartFile(L"/tmp/gear.corvanPart.stl"));
}

TEST(ProjectFile, APartFileHoldsItsPartOrIsRefused)
{
    TwoParts scene;
    // Never put into a data set, so no database owns it and the test deletes it at the end.
    Part* loose = CubePart(L"loose", 30);
    Part* onPlatform = projecttest::PartsOf(scene.platform).front();
    struct Row {
        const char* where;
        Part* part;
        bool written;
    } rows[] = {
        {"main data set", scene.b, true},
        {"platform", onPlatform, true},
        {"no data set", loose, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        // The log is shared by the rows, and the checks below count its messages, so it starts
        // empty for each.
        hvn::win::Prompter::ClearLog();
        const std::string file = scene.sandbox.File(std::string(row.where) + ".corvanPart");
        const std::wstring path = hvn::win::Utf8ToWide(file);
        PartListWriteContext context({row.part});
        CorvanSAXProjectFile root;
        ASSERT_EQ(Save(context, root, path), row.written);
        if (!row.written) {
            EXPECT_FALSE(std::filesystem::exists(file));
            const auto& log = hvn::win::Prompter::Log();
            ASSERT_EQ(log.size(), 1u);
            EXPECT_NE(log[0].text.find(L"not in a data set"), std::wstring::npos) << log[0].text;
            // Nothing was written, so there is nothing to load back.
            continue;
        }
        EXPECT_TRUE(hvn::win::Prompter::Log().empty());
        // Read aside, the part stands in the one listed data set wherever it stood before.
        Database target;
        CorvanReadContext read(&target);
        CorvanSAXProjectFile loader;
        ASSERT_TRUE(Load(read, loader, path));
        ASSERT_EQ(target.GetDataSets().size(), 1u);
        const std::vector<Part*> parts = projecttest::PartsOf(target.GetDataSets()[0]);
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0]->GetStl()->CountTriangles(), row.part->GetStl()->CountTriangles());
        // Cubes of different sizes can have equally many triangles. The extent tells whether the
        // right one was saved.
        EXPECT_EQ(parts[0]->GetStl()->GetBoundingBoxMaxX(), row.part->GetStl()->GetBoundingBoxMaxX());
        Corvan::RemovePartIndex(parts[0]->GetStl());
    }
    // A refused file leaves what was saved before under its name.
    const std::wstring kept = scene.sandbox.WFile("main data set.corvanPart");
    const auto before = std::filesystem::file_size(scene.sandbox.File("main data set.corvanPart"));
    // One good part and one loose part: the whole save is refused, not just the loose part left
    // out.
    PartListWriteContext refused({scene.b, loose});
    CorvanSAXProjectFile root;
    EXPECT_FALSE(Save(refused, root, kept));
    EXPECT_EQ(std::filesystem::file_size(scene.sandbox.File("main data set.corvanPart")), before);
    delete loose;
}

TEST(ProjectFile, APartFileReadIntoTheApplicationDatabaseJoinsItsMainDataSet)
{
    TwoParts scene;
    const std::wstring path = scene.sandbox.WFile("b.corvanPart");
    PartListWriteContext context({scene.b});
    CorvanSAXProjectFile root;
    ASSERT_TRUE(Save(context, root, path));
    // With b gone the main data set holds only a, so the load must take it from one part to two.
    scene.db->RemoveItem(scene.b, false);
    const size_t sets = scene.db->GetDataSets().size();
    const std::vector<Part*> before = projecttest::PartsOf(scene.db->GetMainDataSet());
    CorvanReadContext read(scene.db);
    CorvanSAXProjectFile loader;
    ASSERT_TRUE(Load(read, loader, path));
    EXPECT_EQ(loader.GetFileType(), L"PartFile");
    // The only data set is the platform from the fixture. A part file read into a separate
    // database adds a listed set, but here it must not.
    EXPECT_EQ(scene.db->GetDataSets().size(), sets);
    const std::vector<Part*> after = projecttest::PartsOf(scene.db->GetMainDataSet());
    ASSERT_EQ(after.size(), before.size() + 1);
    // The loaded part is expected at the end of the set. The part before it was not loaded and has
    // no index to remove.
    Corvan::RemovePartIndex(after.back()->GetStl());
}

// A part of 60,000 triangles is saved with its mesh deflated on all cores: the project reader
// gives it back, and each mesh entry is one deflate stream zlib inflates in one call to the
// size and checksum the archive records.
TEST(ProjectFile, ALargeMeshSavesAsOneDeflateStreamAndLoadsBack)
{
    projecttest::Sandbox sandbox;
    Application app;
    Database* db = app.GetDatabase();
    auto* mesh = new MStlBase();
    // A closed grid of 200 by 150 quads, two triangles each, gives the 60,000.
    fixtures::AddTorus(*mesh, {0, 0, 0}, 100000, 30000, 200, 150);
    const uint32_t triangles = mesh->CountTriangles();
    db->MoveItemToDataSet(db->GetMainDataSet(), new Part(mesh), false);
    const std::wstring path = sandbox.WFile("large.corvan");
    {
        CorvanSAXProjectFile root;
        ProjectFileWriteContext context(db);
        ASSERT_TRUE(Save(context, root, path));
    }

    const std::string file = projecttest::ReadBytes(sandbox.File("large.corvan"));
    // Little-endian: the bytes 34 12 read as 0x1234. The cast to uint8_t keeps a signed char from
    // spreading its sign into the upper bits.
    const auto u16 = [&](size_t at) { return uint32_t(uint8_t(file[at])) | uint32_t(uint8_t(file[at + 1])) << 8; };
    const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    // Counts the entries really inflated. Without it the test would pass even if the walk below
    // skipped every record.
    size_t inflatedLarge = 0;
    // The local records one after the other, up to the central directory.
    for (size_t at = 0; at + 30 <= file.size() && file[at + 2] == 3 && file[at + 3] == 4;) {
        // The walk goes on while the third and fourth signature bytes are 3 and 4; the central
        // directory has 1 and 2. Sizes and checksum are taken from the local header, so they must
        // be filled in there and not deferred until after the data.
        const uint32_t flags = u16(at + 6), method = u16(at + 8), crc = u32(at + 14), packed = u32(at + 18),
                       size = u32(at + 22);
        // The fixed header takes 30 bytes, then come the name and the extra field. A name of 8
        // bytes with no extra field puts the data at at + 38.
        const size_t data = at + 30 + u16(at + 26) + u16(at + 28);
        ASSERT_LE(data + packed, file.size());
        // Method 8 is deflate, and flag bit 0 marks an encrypted entry, which zlib could not read.
        if (method == 8 && (flags & 1) == 0 && size > (256u << 10)) { // more than one piece
            // The spare byte exposes a stream that is too long: total_out would then be size + 1
            // instead of stopping at size.
            std::vector<unsigned char> plain(size + 1);
            z_stream z{};
            // Negative window bits ask for raw deflate, since zip entries carry no zlib header or
            // trailer.
            ASSERT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.data() + data));
            z.avail_in = packed;
            z.next_out = plain.data();
            z.avail_out = static_cast<uInt>(plain.size());
            // Pieces compressed apart must join into one stream. If an early piece were marked as
            // the last block, inflate would end there, with total_out short and input left over.
            EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
            EXPECT_EQ(z.total_out, size);
            EXPECT_EQ(z.avail_in, 0u);
            inflateEnd(&z);
            EXPECT_EQ(crc32(0L, plain.data(), size), crc);
            ++inflatedLarge;
        }
        // The next record begins right after the packed data. A descriptor in between would end
        // the walk early.
        at = data + packed;
    }
    EXPECT_EQ(inflatedLarge, 2u); // the points and the triangles

    Database target;
    CorvanReadContext read(&target);
    CorvanSAXProjectFile loader;
    ASSERT_TRUE(Load(read, loader, path));
    const std::vector<Part*> parts = projecttest::PartsOf(target.GetMainDataSet());
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0]->GetStl()->CountTriangles(), triangles);
    // The original mesh is still alive here because its part belongs to the application's
    // database.
    EXPECT_EQ(parts[0]->GetStl()->CountPoints(), mesh->CountPoints());
    for (Part* part : parts)
        Corvan::RemovePartIndex(part->GetStl());
}
