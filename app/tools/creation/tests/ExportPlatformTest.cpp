// The platform export: the names it makes up (part files, support files, untitled and
// machine-stamped projects), the path checks of its dialog, the base plate's box, and whole
// runs over a platform with a machine, written into a private folder and read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/tests/TempFolder.h"
#include "CreationTestSupport.h"
#include "common/progress/MProgress.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/commands/PlatformCommands.h"
#include "document/dialogs/PreviewFileDialog.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/tracking/MHistory.h"
#include "model/scene/database/History.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/win/CodePage.h"
#include "support/MSupport.h"
#include "xmlpersist/MSAXReader.h"
#include "tools/creation/export/ExportPlatform.h"
#include "tools/creation/export/ExportPlatformDialog.h"
#include "tools/creation/export/ExportTestDialog.h"
#include "tools/creation/export/ExportTestHarness.h"
#include "tools/creation/export/Pylonix.h"
#include "tools/creation/export/TalbrookDataHolder.h"
#include "tools/creation/CreatePartShapes.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

using namespace ExportPlatform;

TEST(ExportPlatformNames, SupportFileTemplatesTakeThePartName)
{
    // The name is built from the text before the star, the part's name, and the text between the
    // star and the last dot, so the extension never reaches the result: "pre_*.txt" gives "pre_" +
    // "gear" + "". Without a star the part's name goes in front of the text.
    const struct {
        const wchar_t* pattern;
        const wchar_t* expected;
    } cases[] = {
        {L"*_s.stl", L"gear_s"},    {L"pre_*.txt", L"pre_gear"}, {L"*", L"gear"},
        {L"plain.stl", L"gearplain"}, // no "*": nothing of the template is dropped
        {L"a.b*c", L"agear"},         // a "*" behind the last dot: no negative length
        {L"x*y", L"xgeary"},          {L"", L"gear"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandPartFileTemplate(c.pattern, L"gear"), c.expected) << c.pattern;
}

// NormalizeProjectPath rewrites its argument and tells by its result whether it could. A path that
// ends in a separator is taken as a folder and gets "Untitled.corvan"; otherwise the extension is
// replaced or added. On refusal the path must stay exactly as it was, which the last case checks.
TEST(ExportPlatformNames, ProjectPathsAreNormalisedUnlessTooLong)
{
    // 3 + 250 + 1 = 254 characters still fit by themselves; the 15 of "Untitled.corvan" bring the
    // path to 269, so it is the completed path that is too long.
    const std::wstring longFolder = L"C:\\" + std::wstring(250, L'f') + L"\\";
    const struct {
        std::wstring path;
        bool normalised;
        std::wstring expected;
    } cases[] = {
        {L"C:\\out\\", true, L"C:\\out\\Untitled.corvan"},
        {L"/tmp/out/", true, L"/tmp/out/Untitled.corvan"},
        {L"C:\\out\\job.txt", true, L"C:\\out\\job.corvan"},
        {L"C:\\out\\job", true, L"C:\\out\\job.corvan"},
        {longFolder, false, longFolder},
    };
    for (const auto& c : cases) {
        // A copy, because the function changes the string in place and the table is const.
        std::wstring path = c.path;
        EXPECT_EQ(NormalizeProjectPath(path), c.normalised);
        EXPECT_EQ(path, c.expected);
    }
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so tm_mon 11 is December and must come out
    // as 12 in the title.
    local.tm_year = 2026 - 1900, local.tm_mon = 11, local.tm_mday = 15;
    local.tm_hour = 20, local.tm_min = 35, local.tm_sec = 10;
    EXPECT_EQ(MachineTimeTitle(L"Mx", local), L"Mx_15_12_2026__20_35_10");
}

TEST(ExportPlatformNames, TheDialogRefusesBadCharactersAndLongPaths)
{
    // Zero means no problem. The colon of a drive is accepted, but a later one is refused: in a
    // folder it gives kBadFolder, in the file name kBadTitle. The length limit is inclusive: 3 +
    // 248 + 1 + 8 characters make 260 and pass, one more gives kTooLong.
    const struct {
        std::wstring path;
        UINT problem;
    } cases[] = {
        {L"C:\\jobs\\plate.corvan", 0},
        {L"/tmp/jobs/plate.corvan", 0},
        {L"C:\\jo?bs\\plate.corvan", CDlgExportPlatform::kBadFolder},
        {L"C:\\jobs\\a:b\\plate.corvan", CDlgExportPlatform::kBadFolder},
        {L"C:\\jobs\\pla:te.corvan", CDlgExportPlatform::kBadTitle},
        {L"C:\\jobs\\plate*.corvan", CDlgExportPlatform::kBadTitle},
        {L"C:\\" + std::wstring(248, L'f') + L"\\a.corvan", 0}, // 260 exactly
        {L"C:\\" + std::wstring(249, L'f') + L"\\a.corvan", CDlgExportPlatform::kTooLong},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDlgExportPlatform::CheckPath(c.path), c.problem) << c.path.size();
}

TEST(ExportPlatformNames, ProjectNameTemplates)
{
    // The expected year is taken from the local clock at run time, since ExpandProjectNameTemplate
    // gets only the pattern and the machine's name and finds the date itself.
    const std::wstring year = std::to_wstring(1900 + [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local.tm_year;
    }());
    // Placeholders match by exact lower-case spelling, and whatever does not match stays as typed:
    // "%Year" and "%yea_x" come back unchanged. A doubled percent sign is no escape; in "%%year"
    // the first one is kept and the rest is replaced.
    const struct {
        const wchar_t* pattern;
        std::wstring expected;
    } cases[] = {
        {L"%%year", L"%" + year}, {L"%yea_x", L"%yea_x"}, {L"%Year", L"%Year"},
        {L"%machine-%year", L"Mx-" + year}, {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandProjectNameTemplate(c.pattern, L"Mx"), c.expected) << c.pattern;
}

// Lengths are integers with 10000 units to the millimetre. The margin is added on both sides, so x
// grows from 100000 to 100000 + 2 * 10000 = 120000 and y from 200000 to 220000.
TEST(ExportPlatformNames, TheBasePlateLiesUnderThePartsWithItsMargin)
{
    // Parts spanning 10 mm by 20 mm, the default offset of 1 mm and height of 3 mm.
    const int64_t low[3] = {0, 0, 50000}, high[3] = {100000, 200000, 90000};
    // The plate starts at the platform's height of 20000 and is 30000 high, so its top at 50000
    // meets the underside of the parts, low[2].
    const Box box = BasePlateBox(low, high, 10000, 30000, 20000);
    EXPECT_EQ(box.high[0] - box.low[0], 120000);
    EXPECT_EQ(box.high[1] - box.low[1], 220000);
    EXPECT_EQ(box.low[2], 20000);
    EXPECT_EQ(box.high[2], 50000);
    // Equal sums of low and high mean equal centres: -10000 + 110000 = 0 + 100000. This catches a
    // margin that is added on one side only, which the width check alone would let through.
    EXPECT_EQ(box.low[0] + box.high[0], low[0] + high[0]);
}

TEST(ExportPlatformNames, TheSupportProgramsLogGivesTheValidationCode)
{
    // The code counts directly below the root or inside Status, but not inside an element the
    // reader does not know. It must be a whole number in a complete document: "2x", an empty
    // element, a file cut off after the digit, plain text and an empty file all give -1.
    const testsupport::TempFolder folder("corvan-validation-log-");
    const std::string path = folder.File("log.tmp");
    const struct {
        const char* text;
        int code;
    } cases[] = {{"<PylonixLogInfo><ValidationInfo>2</ValidationInfo></PylonixLogInfo>", 2},
                 {"<PylonixLogInfo><ValidationInfo></ValidationInfo></PylonixLogInfo>", -1},
                 {"<PylonixLogInfo><Status><ValidationInfo>3</ValidationInfo></Status></PylonixLogInfo>", 3},
                 {"<PylonixLogInfo><Extra><ValidationInfo>2</ValidationInfo></Extra></PylonixLogInfo>", -1},
                 {"<PylonixLogInfo><ValidationInfo>2x</ValidationInfo></PylonixLogInfo>", -1},
                 {"<PylonixLogInfo><ValidationInfo>2", -1},
                 {"ValidationInfo=2\n", -1},
                 {"", -1}};
    for (const auto& c : cases) {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before it is read. Opening it again truncates it, so nothing of the previous
        // case remains.
        std::ofstream(path) << c.text;
        EXPECT_EQ(Pylonix::ReadValidationCode(hvn::win::Utf8ToWide(path)), c.code) << c.text;
    }
    std::ofstream(path) << "<PylonixLogInfo><Errors><Error><Description>a</Description><SubInfo>s</SubInfo></Error>"
                           "<Error><Description>b</Description></Error></Errors>"
                           "<Extra><Description>hidden</Description></Extra><Finished>No</Finished>"
                           "<ParameterFilePath>p.par</ParameterFilePath></PylonixLogInfo>";
    // Descriptions and sub-infos are collected in separate lists. The second error has no SubInfo,
    // so there are two descriptions and one sub-info: an index into one list does not have to fit
    // the other.
    Pylonix::PylonixLog log;
    ASSERT_TRUE(log.Read(hvn::win::Utf8ToWide(path)));
    EXPECT_EQ(log.errorCount, 2);
    EXPECT_EQ(log.descriptions, (std::vector<std::wstring>{L"a", L"b"})) << "none from an unknown element";
    EXPECT_EQ(log.subInfos, std::vector<std::wstring>{L"s"});
    EXPECT_FALSE(log.finished);
    EXPECT_EQ(log.parameterFilePath, L"p.par");
    std::remove(path.c_str());
    // A log that cannot be opened gives the same -1 as one without a usable code, so a caller
    // cannot tell the two apart by the result.
    EXPECT_EQ(Pylonix::ReadValidationCode(L"/nonexistent/log.tmp"), -1);

    using Args = std::vector<std::wstring>;
    // Each argument is an element of its own and is passed unquoted, which is why a path with
    // spaces or quotation marks appears here unchanged. The order matters: the script from
    // WriteSupportProgram takes the parameter file as its first argument and the log as its
    // second.
    EXPECT_EQ(Pylonix::Arguments(L"p.exe", L"/a:validate", L"a \"b\".par", L"l .tmp", true),
              (Args{L"p.exe", L"a \"b\".par", L"/l:l .tmp", L"/a:validate", L"/i"}));
    EXPECT_EQ(Pylonix::Arguments(L"p.exe", L"/a:validate", L"a.par", L"l.tmp", false),
              (Args{L"p.exe", L"a.par", L"/l:l.tmp", L"/a:validate"}));
    // No program set up, and none in the installation folder: the check says it did not run.
    EXPECT_EQ(ValidatePylonixParameters(L"x.pylonix_par"), -1);
}

TEST(ExportTestList, LinesOfFourFieldsAreTestsAndALongLineEndsTheList)
{
    // The first a.corvan line has only three fields and is skipped; the second has four and
    // counts, its carriage return doing no harm. Empty fields are allowed, as in b.corvan. The
    // line of 4096 characters ends the reading, so the well-formed c.corvan after it must not
    // appear.
    std::istringstream in("# a comment\n\na.corvan|p.par|1\na.corvan|p.par|1|x\r\nb.corvan||0|\n" +
                          std::string(4096, 'l') + "\nc.corvan||0|\n");
    const std::vector<TestLine> lines = ReadTestList(in);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].project, L"a.corvan");
    EXPECT_EQ(lines[0].parameters, L"p.par");
    EXPECT_TRUE(lines[0].usesPylonix);
    EXPECT_EQ(lines[1].project, L"b.corvan");
    EXPECT_FALSE(lines[1].usesPylonix);
}

TEST(ExportTestList, TheTestFolderMustLieBelowTheTemporaryFolder)
{
    // The comparison ignores case and asks for a folder strictly below: "/tmp/" itself is refused.
    // "/tmpexp" shares the first letters but not the separator, so it lies beside the temporary
    // folder and not in it.
    const struct {
        const wchar_t* folder;
        bool accepted;
    } cases[] = {{L"/tmp/", false}, {L"/tmp/exp", true}, {L"/TMP/exp", true}, {L"/tmpexp", false},
                 {L"/home/exp", false}, {L"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(CDlgExportTest::IsBelowTemporaryFolder(c.folder, L"/tmp/"), c.accepted) << c.folder;
    // An empty temporary folder must accept nothing, although every path begins with an empty
    // prefix.
    EXPECT_FALSE(CDlgExportTest::IsBelowTemporaryFolder(L"/tmp/exp", L""));
}

// A private folder of the temporary folder, removed with everything in it.
struct TempFolder {
    TempFolder()
    {
        // mkdtemp replaces the six X in the buffer with a unique ending, so the pattern has to be
        // a writable string. On failure the path stays empty, and the tests assert that before
        // they write anything.
        std::string pattern = std::filesystem::temp_directory_path().string() + "/corvan-listing-XXXXXX";
        path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder()
    {
        // With the error code remove_all reports a failure there instead of throwing out of the
        // destructor.
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    void Write(const std::string& name, const std::string& bytes) const
    {
        // Parent folders are made first, so a name such as "sub/exp.corvan" needs no preparation
        // by the test.
        std::filesystem::create_directories(std::filesystem::path(path + "/" + name).parent_path());
        std::ofstream(path + "/" + name, std::ios::binary) << bytes;
    }
    // Widens byte by byte without decoding, which is right as long as the path is plain ASCII.
    std::wstring Wide() const { return std::wstring(path.begin(), path.end()); }
    std::string path;
};

TEST(ExportTestList, TheListingSortsByCodeUnitsAndBracketsWhatItShould)
{
    TempFolder dir;
    ASSERT_FALSE(dir.path.empty());
    // The names cover the different forms of a listing line. The project exp.corvan, an XML file
    // whatever the case of its extension, and a name ending in "_EX.stl" stand alone; a .dat file
    // shows its size only; the others show digest and size.
    dir.Write("exp.corvan", "abc");
    dir.Write("report.XML", "abc");
    dir.Write("part_EX.stl", "abc");
    dir.Write("slices.dat", "12345");
    dir.Write("sub/exp.corvan", "abc");
    dir.Write("B.zcp", "");
    // Capitals sort before small letters, so B.zcp comes first. The exception for exp.corvan goes
    // by the path relative to the listed folder: the file of the same name in sub gets its digest.
    // Paths are written with backslashes and lines end in CR LF, whatever the platform uses.
    EXPECT_EQ(DirectoryListing(dir.Wide()),
              L"B.zcp [sha1: DA39A3EE5E6B4B0D3255BFEF95601890AFD80709, 0 bytes]\r\n"
              L"exp.corvan\r\n"
              L"part_EX.stl\r\n"
              L"report.XML\r\n"
              L"slices.dat [5 bytes]\r\n"
              L"sub\\exp.corvan [sha1: A9993E364706816ABA3E25717850C26C9CD0D89D, 3 bytes]\r\n");
    // A folder that does not exist gives an empty listing and no error.
    EXPECT_EQ(DirectoryListing(dir.Wide() + L"/none"), L"");
}

TEST(ExportTestList, OnlyARealFolderStrictlyBelowThePrivateRootIsRemoved)
{
    TempFolder dir;
    ASSERT_FALSE(dir.path.empty());
    dir.Write("exp/a/b.txt", "x");
    dir.Write("keep/c.txt", "x");
    // The link lies below the root but leads to keep, so following it would delete files the
    // caller never named.
    std::filesystem::create_directory_symlink(dir.path + "/keep", dir.path + "/link");
    const std::wstring root = dir.Wide();
    EXPECT_FALSE(RemoveDirectoryTree(root, root)) << "the root itself";
    EXPECT_FALSE(RemoveDirectoryTree(root + L"/link", root)) << "a link";
    // The text begins with the root, yet "exp/.." is the root again and the second ".." its
    // parent. A comparison of the unresolved strings would accept this path.
    EXPECT_FALSE(RemoveDirectoryTree(root + L"/exp/../..", root)) << "above the root";
    EXPECT_FALSE(RemoveDirectoryTree(root + L"/keep", root + L"/exp")) << "beside the root";
    // The refusals must also have had no effect: the file is still there after the attempts
    // through the link and by its own folder.
    EXPECT_TRUE(std::filesystem::exists(dir.path + "/keep/c.txt"));
    EXPECT_TRUE(RemoveDirectoryTree(root + L"/exp", root));
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/exp"));
    // A folder that is already gone counts as success, so a caller may clear its output folder
    // without looking first.
    EXPECT_TRUE(RemoveDirectoryTree(root + L"/exp", root)) << "nothing left to remove";
}

// A platform with a machine and parts, exported into a private folder.
class ExportRun : public creationtest::DialogTest {
protected:
    ExportRun()
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/corvan-export-XXXXXX";
        folder = mkdtemp(pattern.data()) ? pattern : std::string();
        // The raw pointer is kept so that Settings can reach the machine; the fixture itself never
        // deletes it.
        machine = new MachineLayer::MachineRP;
        MachineLayer::SetMachine(db.GetActiveDataSet(), machine);
    }
    ~ExportRun() override
    {
        // Tests register the address of a local string as the log. It is gone once the test body
        // has returned, so the registration is withdrawn here before a later test can send a
        // message to it.
        SetUnattendedMessageLog({});
        std::error_code error;
        if (!folder.empty())
            std::filesystem::remove_all(folder, error);
    }
    CorvanCore::Part* AddPart(const wchar_t* name, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        auto* mesh = new MStlBase();
        // The box lies between z = 50000 and 90000. Together with the platform height of 20000 and
        // the plate height of 30000 from Settings, this lets a base plate end exactly where the
        // parts begin.
        fixtures::AddBox(*mesh, x0, y0, 50000, x1, y1, 90000);
        auto* part = new CorvanCore::Part(mesh);
        part->SetName(name);
        db.MoveItemToDataSet(db.GetActiveDataSet(), part, false);
        return part;
    }
    // Works on whatever machine points to, so it has to be called after ActivatePlatform if the
    // new platform is the one to be set up.
    void Settings(bool project, bool partFiles, bool basePlate, bool support)
    {
        // This is a copy, and e refers into it. Without SetMachineDefinition at the end, the
        // machine would keep its former settings.
        MSAXMachine definition = machine->GetMachineDefinition();
        MSAXMachineExportPart& e = definition.GetExportPart();
        e.SaveAsCorvan = project, e.Zcp = partFiles, e.AutoBasePlate = basePlate, e.GenerateSupport = support;
        // These are switched off so that merging, STL files and the two checks cannot add files,
        // questions or steps to what a test counts.
        e.AutoMergeParts = false, e.Stl = false, e.CheckCollisions = false, e.CheckOutOfPlatform = false;
        definition.GetSupport().volume.BasePlateOffset = 10000;
        definition.GetSupport().volume.BasePlateHeight = 30000;
        definition.GetPlatform().position[2] = 20000;
        machine->SetMachineDefinition(definition);
    }
    // A new platform with a machine of its own, made the active data set.
    CorvanCore::DataSet* ActivatePlatform()
    {
        auto* platform = new CorvanCore::DataSet();
        db.AddDataSet(platform);
        db.ActivateDataSet(platform);
        // The member now names the new platform's machine; the one made by the constructor is no
        // longer reachable through it.
        machine = new MachineLayer::MachineRP;
        MachineLayer::SetMachine(platform, machine);
        return platform;
    }
    // A document whose platform holds the part "gear", saved as "plate.corvan" in the folder
    // for the harness to load.
    void SavePlateProject()
    {
        document = std::make_unique<CCorvanDoc>();
        document->OnNewDocument();
        CorvanCore::DataSet* platform = ActivatePlatform();
        Settings(true, true, false, false);
        AddPart(L"gear", 0, 0, 100000, 100000);
        // A failed ASSERT leaves only this function and not the test that called it. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(SavePlatformFile(platform, Folder() + L"plate.corvan"));
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(folder + "/" + name); }
    // The trailing slash matters: it makes the export take the path as a folder and save the
    // project there as "Untitled.corvan".
    std::wstring Folder() const { return std::wstring(folder.begin(), folder.end()) + L"/"; }

    // Empty if the folder could not be created, so tests that write check it first.
    std::string folder;
    MachineLayer::MachineRP* machine = nullptr;
    // Set by SavePlateProject only; it is null in tests that do not call it.
    std::unique_ptr<CCorvanDoc> document;
};

TEST_F(ExportRun, AFolderPathSavesUntitledAddsTheBasePlateAndWritesOnePlyPerPart)
{
    ASSERT_FALSE(folder.empty());
    AddPart(L"gear", 0, 0, 100000, 100000);
    // The second gear touches the first in y, so the two span 100000 by 200000 units, the same
    // extent as in the test of BasePlateBox. The plate must come out with the same numbers.
    AddPart(L"gear", 0, 100000, 100000, 200000);
    Settings(true, true, true, false);
    // Taken after the parts and settings are in place, so that the difference at the end is due to
    // the export alone.
    const size_t undoBefore = operations.GetUndoList().size();
    EXPECT_TRUE(RunExportPlatform(Folder()));

    EXPECT_TRUE(Exists("Untitled.corvan"));
    // The project's own document is XML that another reader takes.
    const std::string header = folder + "/header.xml";
    ASSERT_TRUE(MSAXReader::ExtractXMLHeader(hvn::win::Utf8ToWide(folder + "/Untitled.corvan").c_str(),
                                             hvn::win::Utf8ToWide(header).c_str()));
    // The outside check runs only where xmllint is installed; elsewhere the test goes on without
    // it.
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0)
        EXPECT_EQ(std::system(("xmllint --noout '" + header + "'").c_str()), 0);
    std::filesystem::remove(header);
    const std::vector<CorvanCore::Part*> parts = creationtest::PartsOf(db.GetActiveDataSet());
    // Two gears and the base plate that the export added. The plate comes last, which the use of
    // parts[2] below relies on.
    ASSERT_EQ(parts.size(), 3u);
    // The save is in the platform's history and in each saved part's, with the path.
    const auto last = [](MHistory* h) { return h && h->GetCount() ? h->Get(h->GetCount() - 1) : nullptr; };
    const std::wstring saved = Folder() + L"Untitled.corvan";
    const MHistoryMilestone* platformEvent = last(CorvanCore::HistoryUtilities::GetPlatformHistory(db.GetActiveDataSet()));
    ASSERT_TRUE(platformEvent);
    EXPECT_EQ(platformEvent->key, MPlatformEventKeyGen(10).GetKey());
    EXPECT_NE(platformEvent->comment.find(saved), std::wstring::npos);
    // Only the two gears are looked at; index 2 is the base plate.
    for (size_t k = 0; k < 2; ++k) {
        const MHistoryMilestone* partEvent = last(CorvanCore::HistoryUtilities::GetMeshHistory(parts[k]->GetStl()));
        ASSERT_TRUE(partEvent);
        EXPECT_EQ(partEvent->key, MStlEventKeyGen(56).GetKey());
        EXPECT_NE(partEvent->comment.find(saved), std::wstring::npos);
    }
    // The box holds its limits in pairs, low and high of x, then y, then z. So v[4] and v[5] are
    // the underside and the top of the plate.
    const CorvanCore::IntegerBox plate = CorvanCore::GetBoundingBoxOfParts({parts[2]});
    EXPECT_EQ(plate.v[1] - plate.v[0], 120000);
    EXPECT_EQ(plate.v[3] - plate.v[2], 220000);
    EXPECT_EQ(plate.v[4], 20000);
    EXPECT_EQ(plate.v[5], 50000);
    // Equal names get their own files; every file is a PLY another program reads back.
    const bool assimp = std::system("command -v assimp >/dev/null 2>&1") == 0;
    for (const char* name : {"gear.zcp", "gear_1.zcp", "Box.zcp"}) {
        ASSERT_TRUE(Exists(name)) << name;
        std::ifstream in(folder + "/" + name, std::ios::binary);
        // 36 bytes are exactly the first two header lines, 4 for "ply" and 32 for the format line,
        // line ends included. Searching backwards from position 0 can match at the start only,
        // which makes rfind a test for a prefix.
        std::string start(36, '\0');
        in.read(start.data(), 36);
        EXPECT_EQ(start.rfind("ply\nformat binary_little_endian 1.0\n", 0), 0u) << name;
        if (!assimp)
            continue;
        std::string out;
        if (FILE* p = popen(("assimp info '" + folder + "/" + name + "' -r 2>&1").c_str(), "r")) {
            char b[4096];
            for (size_t n; (n = std::fread(b, 1, sizeof b, p)) > 0;)
                out.append(b, n);
            pclose(p);
        }
        // A box has six sides of two triangles each, hence 12 faces. Eight vertices show that the
        // file shares its corners between triangles; written out per triangle there would be 36.
        // The -r option makes assimp report the data as read, without merging vertices itself.
        EXPECT_NE(out.find("Faces:              12"), std::string::npos) << name << out;
        EXPECT_NE(out.find("Vertices:           8"), std::string::npos) << name << out;
    }
    // The box's own step and the export's, which wrote part files.
    EXPECT_EQ(operations.GetUndoList().size(), undoBefore + 2);
}

TEST_F(ExportRun, WhatTheSettingsAndAnswersLeaveBehind)
{
    ASSERT_FALSE(folder.empty());
    AddPart(L"gear", 0, 0, 100000, 100000);
    std::wstring log;
    // Unattended, questions go to the log with a fixed answer instead of waiting for a person.
    SetUnattendedMessageLog({true, &log});
    struct Case {
        const char* name;
        // The first four flags set up the run. The rest is what must be found afterwards: the
        // outcome, the two files, whether the parameter question was asked, and the number of undo
        // steps added.
        bool project, partFiles, support, partFileBlocked;
        ExportOutcome result;
        bool projectWritten, partWritten, asked;
        size_t steps;
    } cases[] = {
        {"project only: no undo step", true, false, false, false, ExportOutcome::Exported, true, false, false, 0},
        {"support parameters unusable: unattended No", true, true, true, false, ExportOutcome::Stopped, false, false, true, 0},
        {"a folder where the part's file goes: failed", true, true, false, true, ExportOutcome::Failed, true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code error;
        // All cases share one folder, so the files of the case before are removed first. The error
        // code keeps a missing file from throwing.
        std::filesystem::remove(folder + "/Untitled.corvan", error);
        std::filesystem::remove(folder + "/gear.zcp", error);
        // A folder that is not empty cannot be opened as a file, nor removed by the plain remove
        // above. It would block the cases that follow, so this case has to stay the last.
        if (c.partFileBlocked)
            std::filesystem::create_directories(folder + "/gear.zcp/inside");
        log.clear();
        Settings(c.project, c.partFiles, false, c.support);
        const size_t undoBefore = operations.GetUndoList().size();
        // The expected files show the order of an export. With unusable support parameters even
        // the project is missing, so that question comes before the first write. When the part's
        // file fails, the project is already there and is kept.
        EXPECT_EQ(ExportActivePlatform(Folder()), c.result);
        EXPECT_EQ(Exists("Untitled.corvan"), c.projectWritten);
        // Exists would not do here: in the blocked case a folder bears the name gear.zcp.
        EXPECT_EQ(std::filesystem::is_regular_file(folder + "/gear.zcp"), c.partWritten);
        EXPECT_EQ(operations.GetUndoList().size(), undoBefore + c.steps);
        EXPECT_EQ(log.find(L"parameter file") != std::wstring::npos, c.asked) << std::string(log.begin(), log.end());
    }
}

TEST_F(ExportRun, TheOverwriteQuestionNamesTheProjectFile)
{
    ASSERT_FALSE(folder.empty());
    AddPart(L"gear", 0, 0, 100000, 100000);
    std::wstring log;
    SetUnattendedMessageLog({true, &log});
    // Three bytes, so a file larger than 3 afterwards proves that the project replaced it.
    std::ofstream(folder + "/Untitled.corvan") << "old";
    Settings(true, false, false, false);
    EXPECT_TRUE(RunExportPlatform(Folder()));
    EXPECT_NE(log.find(L"Untitled.corvan already exists"), std::wstring::npos) << std::string(log.begin(), log.end());
    EXPECT_GT(std::filesystem::file_size(folder + "/Untitled.corvan"), 3u) << "the unattended Yes overwrites it";
}

TEST_F(ExportRun, TheCommandsNeedAPlatformOtherThanThePartListWithAMachineAndParts)
{
    RegisterExportCommands();
    // A reference into the command table, so it sees what RegisterExportCommands put there. Both
    // functions are checked first, because calling an empty one would throw.
    const DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(33093);
    ASSERT_TRUE(command.run && command.enabled);
    // The part list (the main data set) is active: no export.
    AddPart(L"gear", 0, 0, 100000, 100000);
    EXPECT_EQ(db.GetActiveDataSet() == db.GetMainDataSet(), !command.enabled());
    // From here the conditions are met one at a time, platform, machine, then part, and the
    // command must stay disabled until the last of them.
    auto* platform = new CorvanCore::DataSet();
    db.AddDataSet(platform);
    db.ActivateDataSet(platform);
    EXPECT_FALSE(command.enabled()) << "no machine";
    MachineLayer::SetMachine(platform, new MachineLayer::MachineRP);
    EXPECT_FALSE(command.enabled()) << "no part";
    // The part was added while the part list was active, so it is found there. The platform gets a
    // virtual copy, and the part list keeps its own part.
    db.MoveItemToDataSet(platform, creationtest::PartsOf(db.GetMainDataSet()).front()->CreateVirtualCopy(), false);
    EXPECT_TRUE(command.enabled());
    EXPECT_TRUE(DocumentHooks::GetToolPageCommand(38753).enabled());
    // The table outlives the test, so both entries are emptied again; nothing registered here
    // reaches the next test.
    DocumentHooks::GetToolPageCommand(33093) = {};
    DocumentHooks::GetToolPageCommand(38753) = {};
}

// The regression run over a list: a saved project loaded, exported unattended into the
// output folder, its files listed with their digests; lines the run cannot load leave no
// trace, a list that cannot be read gives an empty report.
TEST_F(ExportRun, TheHarnessReportsWhatEachExportWrote)
{
    ASSERT_FALSE(folder.empty());
    ASSERT_NO_FATAL_FAILURE(SavePlateProject());
    // One line for each course a test can take: a normal export, a project that is not there, and
    // a project whose parameter file p.par does not exist.
    std::ofstream(folder + "/list.txt") << "# the plate\nplate.corvan||0|\nmissing.corvan||0|\nplate.corvan|p.par|1|\n";
    const std::wstring report = Folder() + L"actual.log";
    ASSERT_TRUE(RunExportPlatformTests(Folder() + L"list.txt", Folder() + L"out/exp", report));
    std::ifstream in(folder + "/actual.log", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The part file's bytes are the same on every run: its digest is part of the report.
    std::ifstream ply(folder + "/out/exp/gear.zcp", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(ply)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    // Everything before the first digest is compared exactly. The exported project is named
    // exp.corvan and stands without digest or size, so its varying content cannot disturb the
    // report.
    EXPECT_EQ(text.substr(0, text.find("gear.zcp [sha1: ")), "\r\nTest file: plate.corvan\r\nOutput directory content:\r\nexp.corvan\r\n");
    // The digest is not compared with a fixed value; the size must match the file as it lies on
    // disk.
    EXPECT_NE(text.find(", " + std::to_string(bytes.size()) + " bytes]\r\n\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("missing"), std::string::npos);
    EXPECT_NE(text.find(" bytes]\r\n\r\n\r\nTest file: plate.corvan\r\nCould not copy parameters file. Skipping this test.\r\n"),
              std::string::npos) << text;
    // The same report file is used again on purpose: it holds text by now, and the failed run has
    // to empty it.
    EXPECT_FALSE(RunExportPlatformTests(Folder() + L"none.txt", Folder() + L"out/exp", report));
    // Opened at its end, the stream gives the file's size as its position. A missing file would
    // give -1 and so fail the check too.
    std::ifstream empty(folder + "/actual.log", std::ios::binary | std::ios::ate);
    EXPECT_EQ(empty.tellg(), 0);
}

// A stand-in for the support program: its validation answers with the code that the
// parameter file holds.
std::string WriteSupportProgram(const std::string& folder)
{
    const std::string program = folder + "/pylonix";
    // The script relies on the order made by Pylonix::Arguments: $1 is the parameter file, $2 the
    // log behind "/l:". Backslashes in the path are turned into slashes before the file is read.
    // Its content goes into the log unchanged, so a test selects the answer by what it writes
    // there.
    std::ofstream(program) << "#!/bin/sh\nlog=\"${2#/l:}\"\nfile=$(printf '%s' \"$1\" | tr '\\\\' /)\n"
                              "echo \"<PylonixLogInfo><ValidationInfo>$(cat \"$file\")</ValidationInfo></PylonixLogInfo>\" > \"$log\"\n";
    // A newly written file is not executable, and the export could not start it without this.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return program;
}

// The validation runs the program with a log of its own in the temporary folder, takes the
// code from it and removes it; a name already taken moves the count on.
TEST(ExportPlatformNames, AValidationReadsItsOwnLogAndLeavesNoneBehind)
{
    const testsupport::TempFolder folder("pylonix-run-");
    const std::filesystem::path root = folder.Path();
    // The program and the parameter file lie beside tmp and not in it, so anything found in tmp
    // afterwards can only come from the validation.
    std::filesystem::create_directories(root / "tmp");
    const char* previous = std::getenv("TMP");
    // The text is copied because setenv may invalidate the pointer that getenv returned. After
    // that, previous only tells whether the variable was set at all.
    const std::string kept = previous ? previous : "";
    ::setenv("TMP", (root / "tmp").c_str(), 1);
    Pylonix::ProgramPath() = hvn::win::Utf8ToWide(WriteSupportProgram(root.string()));
    std::ofstream(root / "p.par") << 2;
    // Repeated so that each run also shows that the one before left nothing that disturbs the
    // next.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ValidatePylonixParameters((root / "p.par").wstring()), 2);
    // The path is shared by the whole process. Left set, it would make validations in other tests
    // run this program after its folder is gone, where they expect -1.
    Pylonix::ProgramPath().clear();
    if (previous)
        ::setenv("TMP", kept.c_str(), 1);
    else
        ::unsetenv("TMP");
    EXPECT_TRUE(std::filesystem::is_empty(root / "tmp")) << "the log never outlives the run";
}

// On a platform, with the user's coordinate system in the part list: the system's question
// comes first; the support program's answer and the support files already in the folder
// decide the other two. Unattended, every text goes to the log and takes its fixed answer.
TEST_F(ExportRun, TheSupportProgramAndTheSupportFilesFoundDecideTheQuestions)
{
    ASSERT_FALSE(folder.empty());
    ActivatePlatform();
    // It goes into the main data set while the new platform stays active. This is what brings up
    // the coordinate system question in every case below.
    db.MoveItemToDataSet(db.GetMainDataSet(), new Corvan::CoordinateSystem, false);
    CorvanCore::Part* gear = AddPart(L"gear", 0, 0, 100000, 100000);
    Pylonix::ProgramPath() = hvn::win::Utf8ToWide(WriteSupportProgram(folder));
    std::filesystem::create_directories(folder + "/par");
    // The parameter file is looked up by name in this folder: the setting "p" stands for
    // par/p.pylonix_par, which each case writes anew.
    SetPreferenceValue<std::wstring>(kWorkingFolders, L"pylonix_working_folder", Folder() + L"par/");
    std::wstring log;
    SetUnattendedMessageLog({true, &log});
    // In the last case the support file is there, yet only the parameters are asked about: that
    // question comes first, and its No ends the export. Code 2 raises no question. A part that
    // already has support expects no file if only unsupported parts are to get one, so gear_s.stl
    // then goes unmentioned.
    const struct {
        const char* name;
        const wchar_t* pattern;
        const char* supportFile; // already in the export folder
        int code;
        bool supported, unsupportedOnly;
        bool filesQuestion, parametersQuestion, written;
    } cases[] = {
        {"its support file is there", L"*_s.stl", "gear_s.stl", 2, false, false, true, false, true},
        {"the template's extension is not the file's", L"pre_*.txt", "pre_gear.stl", 2, false, false, true, false, true},
        {"no support file yet", L"*_s.stl", nullptr, 2, false, false, false, false, true},
        {"a supported part expects none", L"*_s.stl", "gear_s.stl", 2, true, true, false, false, true},
        {"expected of every part", L"*_s.stl", "gear_s.stl", 2, true, false, true, false, true},
        {"an older parameter file: No", L"*_s.stl", "gear_s.stl", 1, false, false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the last case wrote at the top level. The program has to survive, and par
        // is a folder, so it is passed over.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().filename() != "pylonix")
                std::filesystem::remove(entry.path());
        if (c.supportFile)
            std::ofstream(folder + "/" + c.supportFile) << "solid\n";
        std::ofstream(folder + "/par/p.pylonix_par") << c.code;
        // Attached for this case only and taken off again after the export; otherwise the next
        // case would begin with a supported part.
        if (c.supported)
            SupportAttachment::Create(nullptr, gear->GetStl());
        // Set here and not through Settings, because these cases need STL output, the support
        // options and a template. The project is left out, so that the overwrite question cannot
        // mix with the others.
        MSAXMachine definition = machine->GetMachineDefinition();
        MSAXMachineExportPart& e = definition.GetExportPart();
        e.SaveAsCorvan = false, e.Zcp = true, e.Stl = true, e.GenerateSupport = true, e.AutoBasePlate = false;
        e.AutoMergeParts = false, e.CheckCollisions = false, e.CheckOutOfPlatform = false;
        e.GenSupportSelectedPart = false, e.GenSupportOfNotsupported = c.unsupportedOnly;
        e.PylonixParFile = L"p";
        // The template yields the name without extension, and ".stl" is put behind it. That is why
        // "pre_*.txt" finds pre_gear.stl.
        definition.GetSupport().exportSet.FileTemplate = c.pattern;
        machine->SetMachineDefinition(definition);
        log.clear();
        EXPECT_EQ(RunExportPlatform(Folder()), c.written);
        SupportAttachment::Remove(gear->GetStl(), nullptr);
        // A match at position 0 proves that this question came before any other text in the log.
        EXPECT_EQ(log.rfind(CreatePart::Text(kCoordinateSystemsQuestion) + L"\n", 0), 0u) << hvn::win::WideToUtf8(log);
        EXPECT_EQ(log.find(CreatePart::Text(kSupportFilesExistQuestion)) != std::wstring::npos, c.filesQuestion);
        EXPECT_EQ(log.find(CreatePart::Text(kInvalidParametersQuestion)) != std::wstring::npos, c.parametersQuestion);
        EXPECT_EQ(Exists("gear.zcp"), c.written);
    }
    Pylonix::ProgramPath().clear();
}

// The questions the export answered and the support program's answers in the report, each
// answer ending its test; a cancel ends the run.
TEST_F(ExportRun, TheHarnessReportsTheSupportProgramsAnswersAndStopsAtACancel)
{
    ASSERT_FALSE(folder.empty());
    ASSERT_NO_FATAL_FAILURE(SavePlateProject());
    // A platform exported for the support program whose own parameter file is not valid.
    Settings(true, true, false, true);
    // The platform was saved once as plate.corvan without support. This second file differs in
    // having support switched on, so it alone leads to the question about the parameters.
    ASSERT_TRUE(SavePlatformFile(db.GetActiveDataSet(), Folder() + L"support.corvan"));
    Pylonix::ProgramPath() = hvn::win::Utf8ToWide(WriteSupportProgram(folder));
    SetPreferenceValue<std::wstring>(kWorkingFolders, L"pylonix_working_folder", Folder() + L"par/");
    std::ofstream list(folder + "/list.txt");
    list << "support.corvan||0|\n";
    // Each file holds one answer of the program: 0, 1 and 3 have texts of their own, and 9 stands
    // for any other code. The accepted code 2 is left out, since it would export and fill the
    // folder.
    for (int code : {0, 1, 3, 9}) {
        std::ofstream(folder + "/c" + std::to_string(code) + ".par") << code;
        list << "plate.corvan|c" << code << ".par|1|\n";
    }
    // The list must be closed, and with it flushed, before the harness reads it.
    list.close();
    // Reads the file afresh at each call, because every run of the harness writes the report anew.
    const auto report = [this] {
        std::ifstream in(folder + "/actual.log", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    ASSERT_TRUE(RunExportPlatformTests(Folder() + L"list.txt", Folder() + L"out/exp", Folder() + L"actual.log"));
    const std::string test = "\r\nTest file: plate.corvan\r\n";
    // The question's text comes before the folder's content, and the listing is empty because the
    // unattended No stopped the export before it wrote anything.
    const std::string asked = "\r\nTest file: support.corvan\r\n" +
                              hvn::win::WideToUtf8(CreatePart::Text(kInvalidParametersQuestion)) +
                              "\r\nOutput directory content:\r\n\r\n";
    EXPECT_EQ(report(), asked + test + "Probably no Velmora Pylonix parameter file is selected yet.\r\n" + test +
                            "The selected par file is from an older Velmora Pylonix version than the installed Velmora "
                            "Pylonix version.\r\n" +
                            test +
                            "The selected par file is from a newer Velmora Pylonix version than the installed Velmora "
                            "Pylonix version. Your Velmora Pylonix version cannot use this par file.\r\n" +
                            test + "Unknown Velmora Pylonix validation error.\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder + "/out/exp")) << "no test wrote anything";

    document->OnNewDocument();
    // Set before the run starts, so the cancel is met before any line has reported: the report
    // holds this one sentence and nothing of the previous run.
    MProgress::SetAbortFlag(true);
    ASSERT_TRUE(RunExportPlatformTests(Folder() + L"list.txt", Folder() + L"out/exp", Folder() + L"actual.log"));
    EXPECT_EQ(report(), "Test cancelled.\r\n");
    EXPECT_FALSE(MProgress::GetAbortFlag()) << "the cancel was taken";
    Pylonix::ProgramPath().clear();
}

// The dialog as a person works it: the proposed name, the path checks that keep it open, and
// the connector's rows that a format-43 machine adds.
TEST_F(ExportRun, TheDialogProposesChecksAndNormalisesThePath)
{
    // An empty template makes the dialog fall back on "Untitled" for the proposed name; a template
    // left in the preferences would change it.
    SetPreferenceValue<std::wstring>(L"Export/ExportPlatform", L"project_name_template", L"");
    MSAXMachine definition;
    definition.SetName(L"Mx");
    const auto text = [](HWND d, UINT id) {
        wchar_t buffer[512] = {};
        ::GetDlgItemTextW(d, int(id), buffer, 512);
        return std::wstring(buffer);
    };
    // Enters a path and presses OK in one step. The inner lambda holds the pointer by value, since
    // it runs long after this call has returned.
    const auto type = [](const wchar_t* path) {
        return [path](HWND d) {
            ::SetDlgItemTextW(d, int(CDlgExportPlatform::kPath), path);
            ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        };
    };
    std::wstring caption, proposed;
    bool pathShown = false, connectorShown = true;
    // The steps alternate. One types a path into the dialog and presses OK; the following IDOK
    // closes the message box that the refused path brings up. The third path is accepted and ends
    // DoModal, so no answer follows it. The captured locals are still alive then, as the steps run
    // inside DoModal.
    hvn::win::Prompter::ScriptSteps({
        {0,
         [&](HWND d) {
             wchar_t title[128] = {};
             ::GetWindowTextW(d, title, 128);
             caption = title;
             proposed = text(d, CDlgExportPlatform::kPath);
             pathShown = ::IsWindowVisible(::GetDlgItem(d, int(CDlgExportPlatform::kPath)));
             connectorShown = ::IsWindowVisible(::GetDlgItem(d, int(CDlgExportPlatform::kIntoFolder)));
             // No module fills the machine's pages here: their buttons are off.
             for (UINT id : CDlgExportPlatform::kPageButtons)
                 EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d, int(id)))) << id;
             type(L"/a?b/x")(d);
         },
         {}},
        {IDOK, nullptr, {}},
        {0, type(L"/tmp/x:y.corvan"), {}},
        {IDOK, nullptr, {}},
        {0, type(L"/tmp/out/job.txt"), {}},
    });
    CDlgExportPlatform dialog(definition, &main);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(caption, L"Export Platform: Mx");
    // Only the file name is compared, because the folder in front of it depends on the
    // environment.
    EXPECT_EQ(proposed.substr(proposed.find_last_of(L"\\/") + 1), L"Untitled.corvan");
    EXPECT_TRUE(pathShown);
    EXPECT_FALSE(connectorShown);
    std::vector<std::wstring> asked;
    // The log holds other prompts as well, such as the dialog itself, so only the message boxes
    // are taken. Their order shows which check refused which path.
    for (const hvn::win::Prompt& prompt : hvn::win::Prompter::Log())
        if (prompt.kind == L"MessageBox")
            asked.push_back(prompt.text);
    EXPECT_EQ(asked, (std::vector<std::wstring>{CreatePart::Text(CDlgExportPlatform::kBadFolder),
                                                CreatePart::Text(CDlgExportPlatform::kBadTitle)}));
    // The accepted path is already normalised: "job.txt" has become "job.corvan", and the folder
    // keeps its trailing slash.
    EXPECT_EQ(dialog.GetPath(), L"/tmp/out/job.corvan");
    EXPECT_EQ(dialog.GetFolder(), L"/tmp/out/");
}

TEST_F(ExportRun, AConnectorMachineAddsTheConnectorsRow)
{
    TalbrookDataHolder holder;
    holder.folder = L"/tmp/connector";
    // The global holds the address of a local object, so it must be reset before the test returns.
    CurrentConnector() = &holder;
    struct Seen {
        int height = 0;
        bool path = false, connector = false, send = false;
    };
    // Opens the same dialog with and without post-processing. The format is 43 both times, so the
    // rows depend on the two settings together and not on the format alone.
    const auto open = [&](bool connector, Seen& seen) {
        MSAXMachine definition;
        definition.GetPostParameters().EnablePostProcessing = connector;
        definition.GetPostParameters().format.Format = 43;
        definition.GetExportPart().Slice = true;
        hvn::win::Prompter::ScriptSteps({{0,
                                          [&seen](HWND d) {
                                              RECT r{};
                                              ::GetWindowRect(d, &r);
                                              seen.height = r.bottom - r.top;
                                              seen.path = ::IsWindowVisible(::GetDlgItem(d, int(CDlgExportPlatform::kPath)));
                                              seen.connector =
                                                  ::IsWindowVisible(::GetDlgItem(d, int(CDlgExportPlatform::kIntoFolder)));
                                              seen.send = ::IsWindowEnabled(::GetDlgItem(d, int(CDlgExportPlatform::kSend)));
                                              ::SetDlgItemTextW(d, int(CDlgExportPlatform::kProjectName), L"plate");
                                              ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                                          },
                                          {}}});
        CDlgExportPlatform dialog(definition, &main);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        // The path matters only for the connector; without it the dialog returns whatever it
        // proposed.
        return connector ? dialog.GetPath() : std::wstring();
    };
    Seen plain, withConnector;
    open(false, plain);
    const std::wstring path = open(true, withConnector);
    CurrentConnector() = nullptr;
    EXPECT_TRUE(plain.path);
    EXPECT_FALSE(plain.connector);
    EXPECT_FALSE(withConnector.path);
    EXPECT_TRUE(withConnector.connector);
    EXPECT_FALSE(withConnector.send) << "nothing to send to";
    // The connector's rows need room, so the window itself must grow and not merely exchange one
    // row for another.
    EXPECT_GT(withConnector.height, plain.height);
    // The path is made from the connector's folder, a backslash, the typed project name and the
    // extension. The path field is hidden and has no part in it.
    EXPECT_EQ(path, L"/tmp/connector\\plate.corvan");
}

TEST_F(ExportRun, ACancelledExportKeepsWhatItWroteAndRecordsNoStep)
{
    ASSERT_FALSE(folder.empty());
    AddPart(L"gear", 0, 0, 100000, 100000);
    Settings(true, true, false, false);
    const size_t undoBefore = operations.GetUndoList().size();
    // The flag is already up when the export begins. The project is still written, and the cancel
    // takes effect before the first part file, which explains the two file checks below.
    MProgress::SetAbortFlag(true);
    EXPECT_EQ(ExportActivePlatform(Folder()), ExportOutcome::Stopped) << "a cancel is no failure";
    EXPECT_FALSE(MProgress::GetAbortFlag()) << "the manager takes the cancel back";
    MProgress::ResetAbortFlag();
    EXPECT_TRUE(Exists("Untitled.corvan"));
    EXPECT_FALSE(Exists("gear.zcp"));
    // The project file alone is no undoable change, so the history stays as it was.
    EXPECT_EQ(operations.GetUndoList().size(), undoBefore);
}

TEST_F(ExportRun, APlatformWithoutAMachineWritesNothing)
{
    // Takes away the machine that the constructor attached. Settings is not called in this test,
    // as it would work on that machine.
    MachineLayer::SetMachine(db.GetActiveDataSet(), nullptr);
    AddPart(L"gear", 0, 0, 100000, 100000);
    // A missing machine is a failure; Stopped is kept for a cancel or a refused question.
    EXPECT_EQ(ExportActivePlatform(Folder()), ExportOutcome::Failed);
    EXPECT_FALSE(Exists("Untitled.corvan"));
    EXPECT_FALSE(CanExportPlatform());
}

} // namespace
