// Projects through the document: which reader takes a file, a save and a load that give the
// scene back, the document's title, path, recent list and modified flag around them, and
// imports that pick parts from a project.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "DocumentFixture.h"
#include "PartSelectTestSupport.h"
#include "ProjectTestSupport.h"
#include "document/parts/CvxExport.h"
#include "document/project/DocumentProjects.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectFile.h"
#include "document/project/ProjectInformation.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/items/Material.h"
#include "platform/win/CodePage.h"
#include "platform/win/Format.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXCompatibility.h"

using namespace doctest_support;

namespace {

// A file holding only a compatibility header with the file version record; no record at
// all when the product is null.
void WriteVersionFile(const std::string& path, const wchar_t* product, int major, int minor)
{
    MSAXWriter writer;
    ASSERT_TRUE(writer.Open(hvn::win::Utf8ToWide(path).c_str(), SAX_ENCRYPTION_NONE, SAX_COMPRESSION_DEFAULT, true));
    MSAXCompatibilityInfo info(MSAXSystemInfo(), MSAXProductInfo(L"Corvan", 16, 1, 0, 0), MSAXApplicationInfo(),
                               product ? MSAXFileVersionInfo(product, major, minor) : MSAXFileVersionInfo());
    ASSERT_TRUE(info.Write(writer));
    ASSERT_TRUE(writer.Close());
}

class ProjectDocument : public DocumentTest {
protected:
    ProjectDocument()
    {
        InstallDocumentProjectFiles();
        ProjectPathHooks& hooks = GetProjectPathHooks();
        hooks.addRecentProject = [this](const std::wstring& path) { recentProjects.push_back(path); };
        hooks.currentProjectPath = [this] { return host.projectName == L"unset" ? std::wstring() : host.projectName; };
    }
    ~ProjectDocument() override
    {
        SetDocumentProjectFiles({});
        GetProjectPathHooks() = ProjectPathHooks();
        SetLegacyProjectReader({});
    }

    // The save dialog answers OK with the path (or Cancel with none).
    void AnswerSaveDialog(const std::wstring& path)
    {
        hvn::win::PromptStep step;
        step.answer = path.empty() ? IDCANCEL : IDOK;
        step.text = path;
        hvn::win::Prompter::ScriptSteps({step});
    }
    size_t Asked(const wchar_t* kind) const
    {
        size_t n = 0;
        for (const auto& p : hvn::win::Prompter::Log())
            n += p.kind == kind;
        return n;
    }

    std::vector<std::wstring> recentProjects;
};

struct RouteCase {
    const wchar_t* product; // null: no version record
    int major;
    int minor;
    ProjectFormat format;
};

TEST(ProjectRouting, VersionRecordChoosesTheReader)
{
    const RouteCase cases[] = {
        {nullptr, 0, 0, ProjectFormat::Legacy},          {L"Corvan", 1, 0, ProjectFormat::Legacy},
        {L"Corvan", 0, 0, ProjectFormat::Legacy},        {L"Corvan", 1, 1, ProjectFormat::Current},
        {L"Corvan", 1, 2, ProjectFormat::Refused},       {L"Corvan", 2, 0, ProjectFormat::Refused},
        {L"Corvan", 0, 1, ProjectFormat::Refused},       {L"CorvanX", 2, 0, ProjectFormat::Current},
        {L"corvan", 2, 0, ProjectFormat::Current},       {L"Other", 1, 0, ProjectFormat::Current},
    };
    for (const RouteCase& c : cases) {
        const MSAXFileVersionInfo version =
            c.product ? MSAXFileVersionInfo(c.product, c.major, c.minor) : MSAXFileVersionInfo();
        EXPECT_EQ(RouteProjectVersion(version), c.format)
            << (c.product ? hvn::win::WideToUtf8(c.product) : "none") << " " << c.major << "." << c.minor;
    }
}

TEST_F(ProjectDocument, FilesGoToTheirReaderAndRefusedVersionsAreTold)
{
    int legacyCalls = 0;
    SetLegacyProjectReader([&](CCorvanDoc&, const CString&, int, CCorvanDoc::LoadOptions options, bool, bool,
                               bool legacyFlag) {
        ++legacyCalls;
        EXPECT_EQ(options, CCorvanDoc::OpenProject);
        EXPECT_TRUE(legacyFlag);
        return true;
    });
    struct Case {
        const wchar_t* product;
        int major, minor;
        bool result;
        int legacyCalls;
    };
    const Case cases[] = {{nullptr, 0, 0, true, 1},
                          {L"Corvan", 1, 0, true, 1},
                          {L"Corvan", 1, 1, true, 0},
                          {L"CorvanX", 2, 0, true, 0},
                          {L"Corvan", 1, 2, false, 0},
                          {L"Corvan", 2, 0, false, 0},
                          {L"Corvan", 0, 1, false, 0}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = folder.File("v" + std::to_string(n++) + ".corvan");
        WriteVersionFile(path, c.product, c.major, c.minor);
        legacyCalls = 0;
        hvn::win::Prompter::ClearLog();
        EXPECT_EQ(document->LoadProject(CString(W(path).c_str()), 0, CCorvanDoc::OpenProject, false, true, true),
                  c.result)
            << path;
        EXPECT_EQ(legacyCalls, c.legacyCalls) << path;
        // A version this program cannot read is told, with the version the file names.
        EXPECT_EQ(MessageBoxes(), c.result ? 0u : 1u) << path;
        if (!c.result) {
            EXPECT_NE(hvn::win::Prompter::Log().back().text.find(hvn::win::FormatW(L"Corvan %d.%d", c.major, c.minor)),
                      std::wstring::npos);
        }
        // The view draws again whatever the result.
        EXPECT_TRUE(host.redrawEnabled);
    }

    // Without a reader of the older format the user is told; a file that is no project is
    // refused with the persistence library's message.
    SetLegacyProjectReader({});
    WriteVersionFile(folder.File("old.corvan"), L"Corvan", 1, 0);
    hvn::win::Prompter::ClearLog();
    EXPECT_FALSE(document->LoadProject(CString(W(folder.File("old.corvan")).c_str()), 0, CCorvanDoc::OpenProject,
                                       false, true, true));
    EXPECT_EQ(MessageBoxes(), 1u);
    WriteFile(folder.File("junk.corvan"), "not a project");
    hvn::win::Prompter::ClearLog();
    EXPECT_FALSE(document->LoadProject(CString(W(folder.File("junk.corvan")).c_str()), 0, CCorvanDoc::OpenProject,
                                       false, true, true));
    EXPECT_EQ(MessageBoxes(), 1u);
    // A pipe or a folder in a project's name is refused at once, and said so.
    ASSERT_EQ(::mkfifo(folder.File("pipe.corvan").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(folder.File("folder.corvan").c_str(), 0700), 0);
    for (const char* name : {"pipe.corvan", "folder.corvan"}) {
        hvn::win::Prompter::ClearLog();
        EXPECT_FALSE(document->LoadProject(CString(W(folder.File(name)).c_str()), 0, CCorvanDoc::OpenProject, false,
                                           true, true));
        ASSERT_EQ(MessageBoxes(), 1u);
        EXPECT_NE(hvn::win::Prompter::Log()[0].text.find(L"is not a file (a folder, a pipe or a device)"),
                  std::wstring::npos);
    }
}

TEST_F(ProjectDocument, SaveAsThenLoadGivesTheSceneBack)
{
    CorvanCore::Part* a = Import("a.stl", 0);
    CorvanCore::Part* b = Import("b.stl", 20);
    ASSERT_TRUE(a && b);
    MMTransformMatrix moved;
    moved.SetTranslation(MMPoint3d<double>(5, -3, 2));
    b->SetTransformation(moved);
    CorvanCore::GetOrCreatePartMaterial(*a)->SetColorRgb(1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(document->IsModified());

    // Never saved: Save asks for a path; Cancel writes nothing and keeps the state.
    AnswerSaveDialog(L"");
    EXPECT_FALSE(document->SaveProject());
    EXPECT_EQ(Asked(L"FileSave"), 1u);
    EXPECT_TRUE(document->IsModified());
    EXPECT_TRUE(recentProjects.empty());

    // A name typed with another extension becomes a project file.
    const std::wstring typed = W(folder.File("scene.txt"));
    const std::wstring saved = W(folder.File("scene.corvan"));
    AnswerSaveDialog(typed);
    ASSERT_TRUE(document->SaveProjectAs());
    EXPECT_TRUE(std::filesystem::exists(hvn::win::WideToUtf8(saved)));
    EXPECT_FALSE(std::filesystem::exists(hvn::win::WideToUtf8(typed)));
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(std::wstring(document->GetTitle().GetString()), L"scene");
    EXPECT_EQ(std::wstring(document->GetPathName().GetString()), saved);
    EXPECT_EQ(recentProjects, std::vector<std::wstring>{saved});

    // Saved once: Save writes to the same path without asking.
    document->SetModifiedFlag(TRUE);
    hvn::win::Prompter::ClearLog();
    EXPECT_TRUE(document->SaveProject());
    EXPECT_EQ(Asked(L"FileSave"), 0u);
    EXPECT_FALSE(document->IsModified());

    struct Seen {
        std::wstring name;
        uint32_t triangles;
        double placement; // the translation as one number
        uint32_t colour;
    };
    const auto seen = [this] {
        std::vector<Seen> out;
        for (CorvanCore::Part* p : Parts()) {
            float m[16] = {};
            p->GetTransformation().GetMatrix(m);
            out.push_back({p->GetName(), p->GetStl()->CountTriangles(), double(m[3]) + 10 * double(m[7]) + 100 * double(m[11]),
                           CorvanCore::PackColorRounded(CorvanCore::GetOrCreatePartMaterial(*p)->GetColor())});
        }
        return out;
    };
    const std::vector<Seen> before = seen();
    ASSERT_EQ(before.size(), 2u);
    EXPECT_DOUBLE_EQ(before[1].placement, 5 - 30 + 200);

    document->OnNewDocument();
    ASSERT_TRUE(Parts().empty());
    recentProjects.clear();
    ASSERT_TRUE(document->LoadProject(CString(saved.c_str()), 0, CCorvanDoc::OpenProject, false, true, true));
    const std::vector<Seen> after = seen();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].name, before[i].name);
        EXPECT_EQ(after[i].triangles, before[i].triangles);
        EXPECT_DOUBLE_EQ(after[i].placement, before[i].placement);
        // The file keeps colours in steps of 1/255.
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_LE(std::abs(int((after[i].colour >> shift) & 0xFF) - int((before[i].colour >> shift) & 0xFF)), 1);
    }
    EXPECT_EQ(std::wstring(document->GetTitle().GetString()), L"scene");
    EXPECT_EQ(host.projectName, saved);
    EXPECT_EQ(recentProjects, std::vector<std::wstring>{saved});
    EXPECT_FALSE(document->IsModified());
}

TEST_F(ProjectDocument, SaveAsCompressedMeshWritesAContainerAndKeepsTheProjectPath)
{
    ASSERT_TRUE(Import("a.stl", 0));
    SetCvxExportAsker([](const std::vector<CorvanCore::Part*>&, const std::vector<bool>& ticked, CorvanCore::DataSet*) {
        CvxExportChoice choice;
        choice.ok = true;
        choice.ticked = ticked;
        return choice;
    });
    AnswerSaveDialog(L"#2|" + W(folder.File("mesh")));
    EXPECT_TRUE(document->SaveProjectAs());
    SetCvxExportAsker(nullptr);
    EXPECT_EQ(projecttest::ReadBytes(folder.File("mesh.cvx")).substr(0, 4), "HVNZ");
    // Not a project: the document keeps its title, path and modified state.
    EXPECT_TRUE(recentProjects.empty());
    EXPECT_TRUE(document->IsModified());
    // An entry the list does not have saves a project, the first type.
    AnswerSaveDialog(L"#9|" + W(folder.File("other")));
    EXPECT_TRUE(document->SaveProjectAs());
    EXPECT_TRUE(std::filesystem::exists(folder.File("other.corvan")));
    EXPECT_FALSE(document->IsModified());
}

TEST_F(ProjectDocument, ImportsPickPartsAndFailuresKeepTheScene)
{
    Import("a.stl", 0);
    Import("b.stl", 20);
    const std::wstring saved = W(folder.File("two.corvan"));
    AnswerSaveDialog(saved);
    ASSERT_TRUE(document->SaveProjectAs());
    document->OnNewDocument();
    ASSERT_TRUE(Import("kept.stl", 50));

    // Both parts unticked: none is added, yet the load is done and announced.
    {
        CodeRecorder codes(*document);
        hvn::win::PromptStep untick;
        untick.action = [](HWND dialog) {
            partselect_support::ClickCell(dialog, 0, 0);
            partselect_support::ClickCell(dialog, 1, 0);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        };
        hvn::win::Prompter::ScriptSteps({untick});
        EXPECT_TRUE(
            document->LoadProject(CString(saved.c_str()), 0, CCorvanDoc::ImportSelectedParts, false, true, false));
        EXPECT_EQ(document->GetPartSelection().excludedParts.size(), 2u);
        EXPECT_EQ(Parts().size(), 1u);
        EXPECT_NE(std::find(codes.codes.begin(), codes.codes.end(), int32_t(DocCodeNewProject)), codes.codes.end());
    }

    // Confirmed at once: both parts join the scene, taken from the project's folder.
    ASSERT_TRUE(document->LoadProject(CString(saved.c_str()), 0, CCorvanDoc::ImportSelectedParts, true, true, false));
    ASSERT_EQ(Parts().size(), 3u);
    for (CorvanCore::Part* p : Parts())
        if (p->GetName() != L"kept") {
            EXPECT_EQ(Corvan::GetPartIndex(p->GetStl()), -1) << hvn::win::WideToUtf8(p->GetName());
        }

    // A file that cannot be read leaves the scene as it was for an import and an addition.
    const std::string broken = folder.File("broken.corvan");
    WriteFile(broken, projecttest::ReadBytes(hvn::win::WideToUtf8(saved)).substr(0, 300));
    EXPECT_FALSE(document->LoadProject(CString(W(broken).c_str()), 0, CCorvanDoc::AddToScene, false, true, true));
    EXPECT_EQ(Parts().size(), 3u);
    EXPECT_FALSE(
        document->LoadProject(CString(W(broken).c_str()), 0, CCorvanDoc::ImportSelectedParts, true, true, false));
    EXPECT_EQ(Parts().size(), 3u);

    // An addition reads the whole project into the scene; every name stays distinct.
    ASSERT_TRUE(document->LoadProject(CString(saved.c_str()), 0, CCorvanDoc::AddToScene, false, true, true));
    EXPECT_EQ(Parts().size(), 5u);
    std::set<std::wstring> names;
    for (CorvanCore::Part* p : Parts())
        names.insert(p->GetName());
    EXPECT_EQ(names.size(), Parts().size());
}

} // namespace
