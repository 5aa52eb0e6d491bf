// Parts saved into files of their own: the filter entry decides the format, names are made
// valid and distinct, the stale thumbnail beside a written file goes, the part's record
// follows the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "DocumentFixture.h"
#include "ProjectTestSupport.h"
#include "document/dialogs/FileDialogs.h"
#include "document/project/DocumentProjects.h"
#include "document/export/PartExports.h"
#include "document/export/PreExportSaver.h"
#include "document/export/SceneExports.h"
#include "document/parts/PartSaving.h"
#include "document/project/ProjectInformation.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPosition.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Material.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/win/CodePage.h"

using namespace doctest_support;

namespace {

class PartSaving : public DocumentTest {
protected:
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }
};

TEST_F(PartSaving, TheFilterEntryDecidesTheFormat)
{
    CorvanCore::Part* part = Import("cube.stl", 0);
    ASSERT_TRUE(part);
    MMTransformMatrix placed;
    placed.SetTranslation(MMPoint3d<double>(7, 0, 0));
    part->SetTransformation(placed);
    const std::vector<PartSaveType> types = PartSaveTypes();
    ASSERT_GE(types.size(), 6u);
    struct Case {
        const char* typed;
        int filterIndex;
        const char* written;
        const char* format; // "binary", "ascii", "project", "udm"
    };
    const Case cases[] = {
        {"ascii.STL", 3, "ascii.STL", "ascii"}, // the second STL entry, whatever the case of the name
        {"plain.stl", 2, "plain.stl", "binary"},
        {"bare", 2, "bare.stl", "binary"}, // the entry's extension is appended
        {"coloured.stl", 4, "coloured.stl", "binary"},
        {"part", 1, "part.corvan", "project"},
        {"mesh", 6, "mesh.udm", "udm"},
    };
    for (const Case& c : cases) {
        const std::string written = folder.File(c.written);
        ASSERT_TRUE(WritePartToChosenFile(*part, W(folder.File(c.typed)), c.filterIndex, types)) << c.typed;
        ASSERT_TRUE(Exists(written)) << c.written;
        const std::string bytes = projecttest::ReadBytes(written);
        if (std::string(c.format) == "ascii") {
            EXPECT_EQ(bytes.rfind("solid", 0), 0u) << c.typed;
        } else if (std::string(c.format) == "binary") {
            EXPECT_EQ(bytes.size(), 84u + 50u * part->GetStl()->CountTriangles()) << c.typed;
        } else if (std::string(c.format) == "udm") {
            // The placed corners, three lines a triangle, in metres: the part was moved 7 mm.
            EXPECT_EQ(bytes.rfind("TITL{\r\n", 0), 0u);
            EXPECT_EQ(bytes.substr(bytes.size() - 7), "}\r\nENDF");
            EXPECT_NE(bytes.find("STLR{1 0 4 5 0 0 0 1.000000e+002 " +
                                 std::to_string(part->GetStl()->CountTriangles()) + "\r\n"),
                      std::string::npos);
        } else {
            // A one-part file, written at the identity placement; the part keeps its own.
            Corvan::ProjectFileInformation information;
            ASSERT_TRUE(information.Scan(W(written)));
            EXPECT_EQ(information.GetHandler().projectFileType, L"PartFile");
            EXPECT_EQ(information.GetHandler().entries.size(), 1u);
            float m[16] = {};
            part->GetTransformation().GetMatrix(m);
            EXPECT_FLOAT_EQ(m[3], 7.0f);
        }
        // The record follows the written file.
        EXPECT_EQ(part->GetOriginalFileInfo()->extension,
                  W(std::filesystem::path(written).extension().string()))
            << c.typed;
    }
    EXPECT_THROW(WritePartToChosenFile(*part, W(folder.File("x")), int(types.size()) + 1, types), std::out_of_range);
}

TEST_F(PartSaving, PointCloudLayoutsAndAPartWithoutAMesh)
{
    MStlBase mesh;
    const int32_t a[3] = {10000, 0, -25000}, b[3] = {0, 20000, 0}, c[3] = {0, 0, 5000};
    mesh.AddTriangle(a, b, c);
    MStlBase empty;
    const struct {
        MStlBase* mesh;
        int layout;
        const char* head;
    } cases[] = {
        {&mesh, 0, "6\r\n0 0 0 0\r\n3\r\n1.000000 0.000000 -2.500000\r\n"},
        {&mesh, 1, "3\r\n1.000000 0.000000 -2.500000\r\n"},
        {&mesh, 2, "! Point Format = 'X %f Y %f Z %f'\r\n!\r\n! Total number of points = 3\r\n!\r\n"
                   "X 1.000000 Y 0.000000 Z -2.500000\r\n"},
        {&empty, 1, "0\r\n"},
    };
    for (const auto& k : cases) {
        const std::string path = folder.File("cloud.asc");
        ASSERT_TRUE(WritePointCloud(W(path), k.mesh, k.layout));
        const std::string bytes = projecttest::ReadBytes(path);
        EXPECT_EQ(bytes.substr(0, std::string(k.head).size()), k.head) << k.layout;
        if (k.mesh == &empty) {
            EXPECT_EQ(bytes, k.head);
        } else {
            // One line a point after the head.
            const size_t lines = size_t(std::count(bytes.begin(), bytes.end(), '\n'));
            EXPECT_EQ(lines, (k.layout == 0 ? 3u : k.layout == 1 ? 1u : 4u) + 3u) << k.layout;
        }
    }
    // A part without a mesh gives an empty UDM file and success.
    const std::string udm = folder.File("nothing.udm");
    ASSERT_TRUE(ExportUdm(W(udm), nullptr));
    EXPECT_TRUE(Exists(udm));
    EXPECT_TRUE(projecttest::ReadBytes(udm).empty());
}

TEST_F(PartSaving, ThePreExportScopeRestoresAllButTheColour)
{
    using Saver = Export::ScopedStlPreExportSaver;
    CorvanCore::Part* part = Import("cube.stl", 0);
    ASSERT_TRUE(part);
    MStlBase& mesh = *part->GetStl();
    MMTransformMatrix placed, kept;
    placed.SetTranslation(MMPoint3d<double>(70000, 0, 0));
    kept.SetTranslation(MMPoint3d<double>(0, 3, 0));
    part->SetTransformation(placed);
    mesh.SetName(L"own mesh name");
    mesh.GetPosition().SetTransformationToWorld(kept);
    mesh.GetHybrid().SetStorageState(MStlStorageState::Compact);
    CorvanCore::GetOrCreatePartMaterial(*part)->SetColorRgb(1.0f, 0.0f, 0.0f);
    const auto firstCorner = [&] {
        MStlStorageStateScope standard(&mesh, MStlStorageState::Standard);
        return mesh.GetPointContainer().GetHead()->x;
    };
    const int32_t x = firstCorner();
    const auto unchanged = [&](const char* when) {
        EXPECT_STREQ(mesh.GetName(), L"own mesh name") << when;
        EXPECT_EQ(mesh.GetHybrid().GetState(), MStlStorageState::Compact) << when;
        EXPECT_EQ(std::memcmp(mesh.GetPosition().GetTransformationToWorld().matrix, kept.matrix, sizeof kept.matrix), 0)
            << when;
        EXPECT_EQ(firstCorner(), x) << when;
    };
    {
        Saver all(*part, Saver::All);
        EXPECT_EQ(std::wstring(mesh.GetName()), part->GetName());
        EXPECT_EQ(mesh.GetHybrid().GetState(), MStlStorageState::Standard);
        EXPECT_EQ(mesh.GetPointContainer().GetHead()->x, x + 70000);
        EXPECT_TRUE(mesh.GetPosition().GetTransformationToWorld().IsIdentity());
        Saver copy = all;
        { Saver gone = copy; }
        EXPECT_EQ(mesh.GetHybrid().GetState(), MStlStorageState::Standard) << "a copy that ends restores nothing";
    }
    unchanged("after all four steps");
    const uint32_t red = mesh.GetDisplayAttributes().colour;
    EXPECT_EQ(red, CorvanCore::PackColorRounded(CorvanCore::GetOrCreatePartMaterial(*part)->GetColor()));
    {
        Saver name(*part, Saver::Name);
        EXPECT_EQ(mesh.GetHybrid().GetState(), MStlStorageState::Compact) << "the name alone touches nothing else";
        EXPECT_EQ(std::memcmp(mesh.GetPosition().GetTransformationToWorld().matrix, kept.matrix, sizeof kept.matrix), 0);
    }
    unchanged("after the name step");
}

TEST_F(PartSaving, AStaleThumbnailGoesAndAProtectedFileIsRefused)
{
    CorvanCore::Part* part = Import("cube.stl", 0);
    ASSERT_TRUE(part);
    const std::vector<PartSaveType> types = PartSaveTypes();
    WriteFile(folder.File("out.mmp"), "old picture");
    ASSERT_TRUE(WritePartToChosenFile(*part, W(folder.File("out.stl")), 2, types));
    EXPECT_FALSE(Exists(folder.File("out.mmp")));

    WriteFile(folder.File("locked.stl"), "keep");
    std::filesystem::permissions(folder.File("locked.stl"), std::filesystem::perms::owner_read);
    hvn::win::Prompter::ClearLog();
    if (::access(folder.File("locked.stl").c_str(), W_OK) != 0) { // not when run with full rights
        EXPECT_FALSE(WritePartToChosenFile(*part, W(folder.File("locked.stl")), 2, types));
        EXPECT_EQ(MessageBoxes(), 1u);
        EXPECT_EQ(projecttest::ReadBytes(folder.File("locked.stl")), "keep");
    }
}

TEST_F(PartSaving, DefaultsRepairNamesAndTheDialogProposesDistinctNames)
{
    CorvanCore::Part* first = Import("cube.stl", 0);
    CorvanCore::Part* second = Import("cube2.stl", 0);
    ASSERT_TRUE(first && second);
    first->SetName(L"bad:name?");
    second->SetName(L"same");
    const std::vector<PartSaveType> types = PartSaveTypes();
    const PartSaveDefaults defaults = ChoosePartSaveDefaults(*first, types);
    EXPECT_EQ(defaults.fileName, L"bad name ");
    EXPECT_EQ(defaults.extension, L".stl");
    // Colours are saved by default: the coloured STL entry is proposed.
    EXPECT_EQ(defaults.filterIndex, 4);

    // Two parts of one name: the dialogs propose two names; cancelled, nothing is written.
    // (Asked for each part, so that a cancel goes on to the next one.)
    first->SetName(L"same");
    hvn::win::Prompter::ClearLog();
    hvn::win::Prompter::ScriptSteps({{IDCANCEL, nullptr, L"@261=1|"}, {IDCANCEL, nullptr, L""}});
    EXPECT_TRUE(SavePartsAs({first, second}, *document));
    std::vector<std::wstring> proposed;
    for (const auto& prompt : hvn::win::Prompter::Log())
        if (prompt.kind == L"FileSave")
            proposed.push_back(prompt.text.substr(prompt.text.rfind(L'\n') + 1));
    ASSERT_EQ(proposed.size(), 2u);
    EXPECT_NE(proposed[0], proposed[1]);

    // Answered: the part is written where the user said, with the entry's type.
    hvn::win::PromptStep step;
    step.answer = IDOK;
    step.text = L"#3|" + W(folder.File("answered"));
    hvn::win::Prompter::ScriptSteps({step});
    EXPECT_TRUE(SavePartsAs({first}, *document));
    EXPECT_EQ(projecttest::ReadBytes(folder.File("answered.stl")).rfind("solid", 0), 0u);

    // An entry the list does not have: the part's own type, the coloured STL, is written.
    step.text = L"#99|" + W(folder.File("beyond"));
    hvn::win::Prompter::ScriptSteps({step});
    EXPECT_TRUE(SavePartsAs({first}, *document));
    const std::string beyond = projecttest::ReadBytes(folder.File("beyond.stl"));
    EXPECT_FALSE(beyond.empty());
    EXPECT_NE(beyond.rfind("solid", 0), 0u) << "binary, as the proposed entry";
}

// Saving a part over a file asks once: the program's own question (with a new name and
// "apply to all") after the dialog, not also the dialog's "replace?" before it.
TEST_F(PartSaving, SavingOverAnExistingFileAsksOnce)
{
    CorvanCore::Part* part = Import("cube.stl", 0);
    ASSERT_NE(part, nullptr);
    const std::string existing = folder.File("existing.stl");
    {
        std::FILE* f = std::fopen(existing.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("keep", f);
        std::fclose(f);
    }
    // What the dialog is told: without the flag it asks nothing of its own.
    DWORD flags = 0;
    hvn::win::Prompter::SetResponder([&flags](const hvn::win::Prompt& prompt) {
        if (prompt.kind == L"FileSave" && prompt.subject)
            flags = static_cast<const OPENFILENAMEW*>(prompt.subject)->Flags;
        return IDCANCEL;
    });
    EXPECT_TRUE(SavePartsAs({part}, *document));
    hvn::win::Prompter::SetResponder(nullptr);
    EXPECT_EQ(flags & OFN_OVERWRITEPROMPT, 0u) << "the dialog would ask before the program";
    EXPECT_NE(flags & OFN_HIDEREADONLY, 0u) << "the caller's other flags stay";

    int asked = 0;
    SetFileExistsQuestion([&asked](const std::wstring&, bool) {
        ++asked;
        return FileExistsReply{FileExistsAnswers::kCancel, false};
    });
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, L"#3|" + W(existing)}});
    EXPECT_TRUE(SavePartsAs({part}, *document));
    SetFileExistsQuestion(nullptr);
    hvn::win::Prompter::ClearScript();
    EXPECT_EQ(asked, 1) << "the program's own question";
    EXPECT_EQ(projecttest::ReadBytes(existing), "keep");
}

// Several parts: the first dialog offers to save the others like it. Taken, they go without
// a dialog into its folder with its type, each under its own name; refused, every part is
// asked for; cancelled with it, no further part is saved.
TEST_F(PartSaving, SeveralPartsAreSavedLikeTheFirstOrEachAskedFor)
{
    CorvanCore::Part* a = Import("a.stl", 0);
    CorvanCore::Part* b = Import("b.stl", 10);
    CorvanCore::Part* c = Import("c.stl", 20);
    ASSERT_TRUE(a && b && c);
    // A saved part takes the name of its file: each run starts from the same names.
    const auto name = [&] {
        a->SetName(L"a");
        b->SetName(L"b");
        c->SetName(L"c.v2"); // a dot in a name is the name's, not a file type
    };
    using hvn::win::PromptStep;
    struct Case {
        const char* name;
        std::vector<PromptStep> steps;
        size_t dialogs;
        std::vector<const char*> written, absent;
    };
    const std::string like = folder.File("like"), each = folder.File("each"), none = folder.File("none");
    for (const std::string& into : {like, each, none})
        std::filesystem::create_directories(into);
    const Case cases[] = {
        {"the others like the first", {{IDOK, nullptr, L"#3|@261=0|" + W(like + "/first")}}, 1,
         {"like/first.stl", "like/b.stl", "like/c.v2.stl"}, {"like/c.stl"}},
        {"each asked, a cancel goes on",
         {{IDOK, nullptr, L"#3|@261=1|" + W(each + "/first")}, {IDCANCEL, nullptr, L""},
          {IDOK, nullptr, L"#3|" + W(each + "/third")}},
         3, {"each/first.stl", "each/third.stl"}, {"each/b.stl"}},
        {"cancelled with the others like it", {{IDCANCEL, nullptr, L"#3|@261=0|" + W(none + "/first")}}, 1, {},
         {"none/first.stl", "none/b.stl", "none/c.v2.stl"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        name();
        hvn::win::Prompter::ClearLog();
        hvn::win::Prompter::ScriptSteps(k.steps);
        EXPECT_TRUE(SavePartsAs({a, b, c}, *document));
        size_t dialogs = 0;
        for (const auto& prompt : hvn::win::Prompter::Log())
            dialogs += prompt.kind == L"FileSave";
        EXPECT_EQ(dialogs, k.dialogs);
        for (const char* name : k.written)
            EXPECT_EQ(projecttest::ReadBytes(folder.File(name)).rfind("solid", 0), 0u) << name << ": ASCII, as chosen";
        for (const char* name : k.absent)
            EXPECT_FALSE(Exists(folder.File(name))) << name;
    }

    // A part that cannot be written where the others went (a folder stands in the way) is
    // asked for on the screen, instead of the same path being tried again for ever.
    const std::string blocked = folder.File("blocked");
    std::filesystem::create_directories(blocked + "/b.stl");
    name();
    SetFileExistsQuestion([](const std::wstring&, bool) { return FileExistsReply{FileExistsAnswers::kOverwrite, true}; });
    hvn::win::Prompter::ClearLog();
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, L"#3|@261=0|" + W(blocked + "/first")}, {IDOK, nullptr, L""},
                                     {IDOK, nullptr, L"#3|" + W(blocked + "/instead")}});
    EXPECT_TRUE(SavePartsAs({a, b, c}, *document));
    SetFileExistsQuestion(nullptr);
    EXPECT_TRUE(Exists(blocked + "/instead.stl"));
    EXPECT_TRUE(Exists(blocked + "/c.v2.stl")) << "the parts after it are saved like the first again";

    EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 0u);
}

TEST_F(PartSaving, BatchSaveWritesValidDistinctNamesAndSilentSaveAppendsTheExtension)
{
    CorvanCore::Part* a = Import("a.stl", 0);
    CorvanCore::Part* b = Import("b.stl", 0);
    ASSERT_TRUE(a && b);
    a->SetName(L"x/y");
    b->SetName(L"x/y");
    std::filesystem::create_directories(folder.File("batch"));
    SavePartsAsStlToFolder(W(folder.File("batch")), *document, {a, b});
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("batch"))) {
        ++files;
        EXPECT_EQ(entry.path().extension(), ".stl");
        EXPECT_EQ(entry.path().filename().string().find('/'), std::string::npos);
    }
    EXPECT_EQ(files, 2u);

    // The command asks for the folder.
    std::filesystem::create_directories(folder.File("chosen"));
    hvn::win::PromptStep step;
    step.answer = IDOK;
    step.text = W(folder.File("chosen"));
    hvn::win::Prompter::ScriptSteps({step});
    SavePartsToChosenFolder(*document);
    size_t chosen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("chosen")))
        chosen += entry.path().extension() == ".stl";
    EXPECT_EQ(chosen, 2u);

    ASSERT_TRUE(SavePartAsStl(*a, W(folder.File("silent")), *document));
    EXPECT_EQ(projecttest::ReadBytes(folder.File("silent.stl")).size(), 84u + 50u * a->GetStl()->CountTriangles());
}

// Files already in the chosen folder are the user's: the batch save asks before it replaces
// one, offers the answer for all, and keeps the file on a cancel; a made-up name leaves the
// old file beside the new one. A file that cannot be written is named in a message.
TEST_F(PartSaving, BatchSaveAsksBeforeReplacingFilesInTheFolder)
{
    CorvanCore::Part* a = Import("a.stl", 0);
    CorvanCore::Part* b = Import("b.stl", 10);
    ASSERT_TRUE(a && b);
    const size_t written = 84u + 50u * a->GetStl()->CountTriangles();
    struct Case {
        const char* name;
        FileExistsReply reply;
        size_t questions;        // asked until an answer for all
        const char* kept;        // what a.stl and b.stl hold afterwards: "old" or "new"
        const char* madeUpFirst; // the file written beside the old a.stl, if any
    };
    const Case cases[] = {
        {"cancel each", {FileExistsAnswers::kCancel, false}, 2, "old", nullptr},
        {"cancel for all", {FileExistsAnswers::kCancel, true}, 1, "old", nullptr},
        {"overwrite for all", {FileExistsAnswers::kOverwrite, true}, 1, "new", nullptr},
        {"made-up names", {FileExistsAnswers::kAutomaticName, true}, 1, "old", "a_1.stl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string into = folder.File(std::string("into-") + c.name);
        std::filesystem::create_directories(into);
        WriteFile(into + "/a.stl", "old");
        WriteFile(into + "/b.stl", "old");
        std::vector<std::pair<std::wstring, bool>> asked;
        SetFileExistsQuestion([&](const std::wstring& text, bool offerApplyToAll) {
            asked.emplace_back(text, offerApplyToAll);
            return c.reply;
        });
        SavePartsAsStlToFolder(W(into), *document, {a, b});
        SetFileExistsQuestion(nullptr);
        ASSERT_EQ(asked.size(), c.questions);
        EXPECT_NE(asked[0].first.find(L"a.stl"), std::wstring::npos) << "the question names the file";
        EXPECT_TRUE(asked[0].second) << "an answer for all the files is offered";
        for (const char* name : {"/a.stl", "/b.stl"}) {
            const std::string bytes = projecttest::ReadBytes(into + name);
            if (std::string(c.kept) == "old")
                EXPECT_EQ(bytes, "old") << name;
            else
                EXPECT_EQ(bytes.size(), written) << name;
        }
        if (c.madeUpFirst)
            EXPECT_EQ(projecttest::ReadBytes(into + "/" + c.madeUpFirst).size(), written);
    }

    // A folder that cannot take the file: the message names the path, the save goes on.
    hvn::win::Prompter::ClearLog();
    hvn::win::Prompter::Script({IDOK, IDOK});
    SavePartsAsStlToFolder(W(folder.File("no/such/folder")), *document, {a, b});
    const std::vector<std::wstring> messages = Messages();
    ASSERT_EQ(messages.size(), 2u) << ::testing::PrintToString(messages);
    EXPECT_NE(messages[0].find(L"no/such/folder"), std::wstring::npos) << std::string(messages[0].begin(), messages[0].end());
}

// The systems attached to a part go beside its mesh file and come back with the part.
TEST_F(PartSaving, AttachedSystemsTravelBesideTheMeshFile)
{
    CorvanCore::Part* a = Import("a.stl", 0);
    CorvanCore::Part* b = Import("b.stl", 10);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(SavePartAsStl(*b, W(folder.File("plain")), *document));
    EXPECT_FALSE(Exists(folder.File("plain.ucs"))) << "no system, no side file";

    auto* system = new Corvan::CoordinateSystem;
    system->name = L"Datum";
    system->attachedPart = a;
    CorvanCore::Database* database = Db();
    database->MoveItemToDataSet(database->GetMainDataSet(), system, false);
    ASSERT_TRUE(SavePartAsStl(*a, W(folder.File("with")), *document));
    ASSERT_TRUE(Exists(folder.File("with.ucs")));

    for (const bool readUcsFile : {false, true}) {
        SCOPED_TRACE(readUcsFile);
        CorvanCore::Part* imported = nullptr;
        ASSERT_TRUE(document->IMPORT_STL_EX(W(folder.File("with.stl")), readUcsFile, true, imported, -1, true, true,
                                            nullptr, 1, nullptr));
        ASSERT_TRUE(imported);
        Corvan::CoordinateSystemManager* manager = Corvan::CoordinateSystemManager::GetOrCreate(database);
        const Corvan::CoordinateSystem* found = manager->FindAttachedSystem(imported);
        EXPECT_EQ(found != nullptr, readUcsFile);
        if (found)
            EXPECT_EQ(found->name, L"Datum");
    }
}

} // namespace

// The AMF archive's one entry is read by an outside reader with the mesh's counts, and the
// mesh outlives the temporary project database; project XML is written with and without a mesh.
TEST_F(PartSaving, MeshExportsThroughTheProjectPersistence)
{
    CorvanCore::Part* part = Import("cube.stl", 0);
    ASSERT_TRUE(part);
    MStlBase* mesh = part->GetStl();
    const std::string amf = folder.File("cube.amf");
    ASSERT_TRUE(ExportMeshAsAmf(W(amf), mesh));
    EXPECT_EQ(12u, mesh->CountTriangles());
    const std::string entry = folder.File("entry.amf");
    ASSERT_EQ(0, std::system(("unzip -p '" + amf + "' > '" + entry + "'").c_str()));
    std::string info;
    if (FILE* pipe = popen(("assimp info '" + entry + "' 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            info.append(buffer, n);
        pclose(pipe);
    }
    EXPECT_NE(std::string::npos, info.find("Faces:              12")) << info;
    EXPECT_NE(std::string::npos, info.find("Vertices:           8")) << info;
    EXPECT_FALSE(ExportMeshAsAmf(W(folder.File("none.amf")), nullptr));

    const struct {
        const char* name;
        MStlBase* mesh;
    } xml[] = {{"with.xml", mesh}, {"without.xml", nullptr}};
    for (const auto& k : xml)
        EXPECT_TRUE(ExportMeshAsProjectXml(W(folder.File(k.name)), k.mesh)) << k.name;
    EXPECT_GT(std::filesystem::file_size(folder.File("with.xml")), std::filesystem::file_size(folder.File("without.xml")));
    EXPECT_TRUE(ExportMeshAsAmProject(W(folder.File("cube.HvnAMX")), mesh));
    EXPECT_TRUE(ExportPartAsAmProject(part, W(folder.File("part.HvnAMX"))));
}
