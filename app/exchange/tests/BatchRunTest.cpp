#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/tests/TempFolder.h"
#include "document/parts/CvxExport.h"
#include "document/parts/PartContainer.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectFile.h"
#include "exchange/batch/BatchRun.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/tests/SaxTestSupport.h"
#include "platform/tests/FinishedProcess.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Registry.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Prompter.h"

namespace fs = std::filesystem;
using namespace BatchImport;

namespace {

struct Folder {
    std::wstring W(const std::string& name) const { return (root / name).wstring(); }
    testsupport::TempFolder temp{"batch-run-"};
    fs::path root{temp.Path()};
};

// A binary STL of one triangle with the corners scaled by the size.
void WriteTriangle(const fs::path& path, float size)
{
    fs::create_directories(path.parent_path());
    std::string bytes(80, ' ');
    auto put = [&bytes](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
    const uint32_t one = 1;
    put(&one, 4);
    const float values[12] = {0, 0, 1, 0, 0, 0, size, 0, 0, 0, size, 0};
    put(values, sizeof values);
    bytes.append(2, '\0');
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The triangles of every mesh a project file brings into a database of its own (a part
// outside the main data set shows its mesh there too).
std::vector<uint32_t> TrianglesOfParts(const std::wstring& path)
{
    std::set<MStlBase*> seen;
    CorvanCore::Database scene;
    CorvanReadContext context(&scene);
    CorvanSAXProjectFile file;
    std::vector<uint32_t> counts;
    if (!Load(context, file, path))
        return counts;
    std::vector<CorvanCore::DataSet*> sets{scene.GetMainDataSet()};
    sets.insert(sets.end(), scene.GetDataSets().begin(), scene.GetDataSets().end());
    for (CorvanCore::DataSet* set : sets)
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set))
            if (seen.insert(part->GetStl()).second)
                counts.push_back(part->GetStl() ? uint32_t(part->GetStl()->CountTriangles()) : 0u);
    return counts;
}

size_t Count(const std::wstring& text, const std::wstring& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Parts "gear" and "shaft", cubes of 12 triangles, in the main data set.
std::vector<CorvanCore::Part*> GearAndShaft(CorvanCore::Database& source)
{
    std::vector<CorvanCore::Part*> parts;
    for (const wchar_t* name : {L"gear", L"shaft"}) {
        auto* mesh = new MStlBase();
        fixtures::AddCube(*mesh, 10);
        auto* part = new CorvanCore::Part(mesh);
        part->SetName(name);
        source.MoveItemToDataSet(source.GetMainDataSet(), part, false);
        parts.push_back(part);
    }
    return parts;
}

} // namespace

TEST(BatchRun, TitlesAndExistingFilesGetNumberedNames)
{
    std::map<std::wstring, int32_t> used;
    EXPECT_EQ(MakeUniqueTitle(used, L"part"), L"part");
    EXPECT_EQ(MakeUniqueTitle(used, L"part"), L"part_2");
    EXPECT_EQ(MakeUniqueTitle(used, L"part"), L"part_3");

    Folder folder;
    const std::wstring x = folder.W("x.stl");
    EXPECT_EQ(ApplyExistingFilePolicy(x, 1), x) << "a free name stays";
    std::ofstream(folder.root / "x.stl") << "a";
    std::ofstream(folder.root / "x001.stl") << "b";
    EXPECT_EQ(ApplyExistingFilePolicy(x, 1), folder.W("x002.stl"));
    EXPECT_EQ(ApplyExistingFilePolicy(x, 0), x);
    EXPECT_EQ(ApplyExistingFilePolicy(x, 7), L"");

    // Only the name changes: the folders of a path keep their separators.
    std::wstring path = L"/tmp/a?b/c*d|e.stl";
    ReplaceInvalidPathCharacters(path);
    EXPECT_EQ(path, L"/tmp/a?b/c_d_e.stl");
}

TEST(BatchRun, TwoFilesOfOneTitleBecomeTwoProjectsAndAFailureIsListed)
{
    Folder folder;
    WriteTriangle(folder.root / "a" / "part.stl", 10);
    WriteTriangle(folder.root / "b" / "part.STL", 10);
    std::ofstream(folder.root / "broken.stl") << "no mesh here";
    RunSettings settings;
    settings.saveLogFiles = false;
    BatchImport::Run run(settings, folder.W("out"));
    fs::create_directories(folder.root / "out");
    const RunOutcome outcome =
        run.Execute({{folder.W("broken.stl")}, {folder.W("a/part.stl")}, {folder.W("b/part.STL")}});
    EXPECT_FALSE(outcome.allSucceeded);
    EXPECT_EQ(outcome.importedCount, 2);
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].file, folder.W("broken.stl"));
    EXPECT_TRUE(fs::exists(folder.root / "out" / "part.corvan"));
    EXPECT_TRUE(fs::exists(folder.root / "out" / "part_2.corvan"));
    // The written project holds the part it reports, not an empty scene.
    EXPECT_EQ(TrianglesOfParts(folder.W("out/part.corvan")), std::vector<uint32_t>{1u});
    // Each file's log tells how that file went, not how the run went before it.
    EXPECT_EQ(Count(outcome.logText, L"Status: succeeded"), 2u)
        << std::string(outcome.logText.begin(), outcome.logText.end());
    const std::wstring details = ReportDetails(outcome);
    EXPECT_NE(details.find(L"Files that failed:"), std::wstring::npos);
    EXPECT_NE(details.find(L"Output file: " + folder.W("out/part_2.corvan")), std::wstring::npos);
}

// The program's own converter, as far as a run sees it: it writes the STL file it is told to.
struct WritingLauncher : hvn::win::ILauncher {
    bool Launch(const hvn::win::LaunchRequest& request, std::shared_ptr<hvn::win::IProcess>& process, DWORD&) override
    {
        programs.push_back(request.program);
        WriteTriangle(stl, 10);
        process = std::make_shared<testsupport::FinishedProcess>();
        return true;
    }
    fs::path stl;
    std::vector<std::string> programs;
};

TEST(BatchRun, IgesFilesThePreferencesGiveTheProgramsOwnConverterComeInAsItsStlFile)
{
    Folder folder;
    saxtest::MapPreferences preferences;
    preferences.values[L"Import/Import_IGES|converter"] = int32_t(1);
    WritingLauncher launcher;
    launcher.stl = folder.root / "plate.stl";
    hvn::win::ILauncher* previous = hvn::win::SetLauncherForTesting(&launcher);
    // The converter's installation folder, named by a registry of the test's own: other test
    // programs running at the same time set and remove the same key.
    hvn::win::SetRegistryFolder((folder.root / "registry").string());
    std::ofstream(folder.root / "IGTOSTL.EXE") << "converter";
    fs::permissions(folder.root / "IGTOSTL.EXE", fs::perms::owner_all);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Harrowgrove\\CorvanV\\Import", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring install = folder.root.wstring();
    RegSetValueExW(key, L"InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(install.c_str()),
                   DWORD((install.size() + 1) * 2));
    RegCloseKey(key);
    std::ofstream(folder.root / "plate.igs") << "S      1\n";
    RunSettings settings;
    settings.saveLogFiles = false;
    BatchImport::Run run(settings, folder.W("out"));
    fs::create_directories(folder.root / "out");
    bool outside = false;
    run.convert = [&outside](const std::wstring&) {
        outside = true;
        return std::wstring();
    };
    const RunOutcome outcome = run.Execute({{folder.W("plate.igs")}});
    hvn::win::SetLauncherForTesting(previous);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\Harrowgrove\\CorvanV\\Import");
    hvn::win::SetRegistryFolder("");
    EXPECT_EQ(outcome.importedCount, 1);
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_FALSE(outside) << "not through the outside CAD converter";
    ASSERT_EQ(launcher.programs.size(), 1u);
    EXPECT_EQ(launcher.programs[0], (folder.root / "IGTOSTL.EXE").string());
    EXPECT_EQ(TrianglesOfParts(folder.W("out/plate.corvan")), std::vector<uint32_t>{1u});
}

TEST(BatchRun, StlOutputWithLogsFixingAndAbort)
{
    Folder folder;
    WriteTriangle(folder.root / "p.stl", 10);
    WriteTriangle(folder.root / "q.stl", 10);
    RunSettings settings;
    settings.savePartAsStl = 1;
    settings.saveLogFiles = true;
    BatchImport::Run run(settings, std::wstring());
    std::vector<size_t> fixed;
    run.fix = [&](const std::vector<CorvanCore::Part*>& parts, const RunSettings&) { fixed.push_back(parts.size()); };
    int asked = 0;
    run.aborted = [&] { return ++asked > 2; }; // the first file and its part, then abort
    const RunOutcome outcome = run.Execute({{folder.W("p.stl"), true}, {folder.W("q.stl")}});
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_TRUE(outcome.allSucceeded);
    EXPECT_EQ(fixed, std::vector<size_t>{1});
    // The part is named after its file: p.stl exists, so the policy numbers the output.
    EXPECT_TRUE(fs::exists(folder.root / "p001.stl"));
    EXPECT_FALSE(fs::exists(folder.root / "q001.stl")) << "no file after the abort";
    const std::string log = Read(folder.root / "p001_log.log");
    EXPECT_NE(log.find("Source file: "), std::string::npos);
    // Automatic fixing: one line after the heading.
    EXPECT_NE(log.find("Fixing options\r\nAutomatic fixing: on\r\n"), std::string::npos);
    EXPECT_EQ(log.find("Stitch"), std::string::npos);
    EXPECT_NE(ReportSummary(outcome).find(L"aborted"), std::wstring::npos);

    RunSettings manual = settings;
    manual.automatic = false;
    manual.freeform = true;
    manual.grid = 0.5f;
    EXPECT_EQ(Count(FixingOptionsText(manual), L"\r\n"), 11u) << "heading, eight options and the grid";
}

TEST(BatchRun, OversizedPartsAreRescaledOrRefused)
{
    Folder folder;
    WriteTriangle(folder.root / "huge.stl", 1e9f);
    RunSettings settings;
    settings.saveLogFiles = false;
    settings.autoRescale = false;
    const RunOutcome refused = BatchImport::Run(settings, folder.W("")).Execute({{folder.W("huge.stl")}});
    ASSERT_EQ(refused.failures.size(), 1u);
    EXPECT_NE(refused.failures[0].message.find(L"too large"), std::wstring::npos);
    EXPECT_FALSE(refused.allSucceeded);
    EXPECT_FALSE(fs::exists(folder.root / "huge.corvan"));

    settings.autoRescale = true;
    const RunOutcome rescaled = BatchImport::Run(settings, folder.W("")).Execute({{folder.W("huge.stl")}});
    EXPECT_TRUE(rescaled.allSucceeded);
    EXPECT_NE(rescaled.logText.find(L"rescaled"), std::wstring::npos);
}

TEST(BatchRun, PartsInTheOtherLengthUnitAreConverted)
{
    const struct {
        float size; // millimetres as read
        bool inchDocument, on;
        const wchar_t* message; // null: kept as read
    } cases[] = {
        {5, false, true, L"from inches to millimetres"}, {5, false, false, nullptr},   {20, false, true, nullptr},
        {2000, true, true, L"from millimetres to inches"}, {2000, true, false, nullptr}, {500, true, true, nullptr},
    };
    for (const auto& c : cases) {
        Folder folder;
        WriteTriangle(folder.root / "p.stl", c.size);
        RunSettings settings;
        settings.saveLogFiles = false;
        settings.inchDocument = c.inchDocument;
        settings.inchToMm = settings.mmToInch = c.on;
        const RunOutcome outcome = BatchImport::Run(settings, folder.W("")).Execute({{folder.W("p.stl")}});
        EXPECT_TRUE(outcome.allSucceeded);
        const bool converted = outcome.logText.find(L"converted from") != std::wstring::npos;
        EXPECT_EQ(converted, c.message != nullptr) << c.size << (c.inchDocument ? " inch" : " mm");
        if (c.message)
            EXPECT_NE(outcome.logText.find(c.message), std::wstring::npos) << c.size;
    }
}

TEST(BatchRun, SummaryCountsHoursPastADay)
{
    const struct {
        uint64_t ms;
        const wchar_t* time;
    } cases[] = {{3725000, L"1:02:05"}, {26ull * 3600000, L"26:00:00"}, {0, L"0:00:00"}};
    for (const auto& c : cases) {
        RunOutcome outcome;
        outcome.elapsedMs = c.ms;
        outcome.importedCount = 3;
        const std::wstring summary = ReportSummary(outcome);
        EXPECT_NE(summary.find(std::wstring(L"3 parts imported in ") + c.time), std::wstring::npos)
            << std::string(summary.begin(), summary.end());
    }
    EXPECT_EQ(ReportDetails(RunOutcome()), L"") << "no failures, no logs: no details";
}

TEST(BatchRun, CompressedMeshesAndProjectsAreReadWithTheirPasswordsKeptOutOfEveryFile)
{
    Folder folder;
    // Parts "gear" and "shaft" of 12 triangles each, written every way the run reads them.
    CorvanCore::Database source;
    const std::vector<CorvanCore::Part*> parts = GearAndShaft(source);
    ASSERT_TRUE(WriteCvxFile(folder.W("plain.cvx"), L"", parts, false));
    ASSERT_TRUE(WriteCvxFile(folder.W("locked.cvx"), L"s3cret", parts, false));
    ASSERT_TRUE(WritePartListProjectFile(parts, folder.W("both.corvan")));
    {
        CorvanCore::Database nothing;
        ProjectFileWriteContext context(&nothing);
        CorvanSAXProjectFile file;
        ASSERT_TRUE(Save(context, file, folder.W("empty.corvan")));
    }
    fs::create_directories(folder.root / "out");
    RunSettings settings;
    BatchImport::Run run(settings, folder.W("out"));
    const RunOutcome outcome = run.Execute({{folder.W("plain.cvx")},
                                            {folder.W("locked.cvx"), false, L"s3cret"},
                                            {folder.W("locked.cvx"), false, L"wrong"},
                                            {folder.W("both.corvan")},
                                            {folder.W("empty.corvan")}});
    EXPECT_EQ(outcome.importedCount, 6);
    EXPECT_FALSE(outcome.allSucceeded);
    // A wrong password and a project without parts import nothing.
    std::vector<std::wstring> failed;
    for (const FileMessage& failure : outcome.failures)
        failed.push_back(failure.file);
    EXPECT_EQ(failed, (std::vector<std::wstring>{folder.W("locked.cvx"), folder.W("empty.corvan")}));
    for (const char* written : {"plain.corvan", "locked.corvan", "both.corvan"})
        EXPECT_EQ(TrianglesOfParts(folder.W(std::string("out/") + written)), (std::vector<uint32_t>{12u, 12u}))
            << written;
    EXPECT_FALSE(fs::exists(folder.root / "out" / "locked_2.corvan"));
    // Neither the report nor any file written holds a password.
    EXPECT_EQ(ReportDetails(outcome).find(L"s3cret"), std::wstring::npos);
    size_t logs = 0;
    for (const auto& entry : fs::directory_iterator(folder.root / "out")) {
        logs += entry.path().extension() == ".log";
        EXPECT_EQ(Read(entry.path()).find("s3cret"), std::string::npos) << entry.path();
    }
    EXPECT_EQ(logs, 3u);
}

// The program's own part files and built-in-password containers are read by it, not handed
// to the CAD converter; a project the reader refuses is listed with the reader's words and no
// box stops the unattended run.
TEST(BatchRun, OwnPartFilesAndContainersAreReadAndARefusedProjectIsReportedNotShown)
{
    Folder folder;
    CorvanCore::Database source;
    const std::vector<CorvanCore::Part*> parts = GearAndShaft(source);
    {
        PartListWriteContext context({parts[0]});
        CorvanSAXProjectFile file;
        ASSERT_TRUE(Save(context, file, folder.W("one.CorvanPart")));
    }
    SetNdoContainerPassword(L"418562");
    ASSERT_TRUE(WriteCvxFile(folder.W("own.ndo"), L"418562", parts, false));
    std::ofstream(folder.root / "broken.corvan") << "<Project><unclosed";
    fs::create_directories(folder.root / "out");
    hvn::win::Prompter::ClearLog();
    BatchImport::Run run(RunSettings{}, folder.W("out"));
    std::vector<std::wstring> converted;
    run.convert = [&converted](const std::wstring& path) {
        converted.push_back(path);
        return std::wstring();
    };
    const RunOutcome outcome =
        run.Execute({{folder.W("one.CorvanPart")}, {folder.W("own.ndo")}, {folder.W("broken.corvan")}});
    SetNdoContainerPassword(L"");
    EXPECT_TRUE(converted.empty());
    EXPECT_EQ(outcome.importedCount, 3);
    EXPECT_EQ(TrianglesOfParts(folder.W("out/one.corvan")), (std::vector<uint32_t>{12u}));
    EXPECT_EQ(TrianglesOfParts(folder.W("out/own.corvan")), (std::vector<uint32_t>{12u, 12u}));
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].file, folder.W("broken.corvan"));
    EXPECT_FALSE(outcome.failures[0].message.empty());
    EXPECT_NE(ReportDetails(outcome).find(outcome.failures[0].message), std::wstring::npos);
    EXPECT_TRUE(hvn::win::Prompter::Log().empty()) << hvn::win::WideToUtf8(hvn::win::Prompter::Log()[0].text);
}
