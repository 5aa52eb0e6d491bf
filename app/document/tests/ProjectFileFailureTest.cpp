/*
 * Drives project loading and saving through refusals and failures: unsuitable writer versions,
 * truncated XML, a denied target, an unresolved reference and a schema mismatch. The tests build
 * their input in a sandbox directory, call Load or SaveProjectFile, and compare the result with
 * the messages collected in the Prompter log. Hooks are installed through shared slot objects, so
 * a test that replaces one assigns default slots again before it ends. Where several loads run in
 * one test and prompts are counted, the log is cleared before each load.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ProjectTestSupport.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectDatabaseSax.h"
#include "document/project/ProjectFile.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "xmlpersist/MSAXWriter.h"

using namespace CorvanCore;
using projecttest::CubePart;

namespace {

// Describes a product line and its four-part number, used both for the program that wrote a file
// and for the entries of its readable-by list.
struct Version {
    const wchar_t* line;
    int32_t major, minor, fixed, build;
};

// A plain XML project written by "someone else": the given writer, readable-by list and an
// empty database.
std::wstring WriteVersioned(const projecttest::Sandbox& sandbox, const std::string& name, Version writtenBy,
                            std::vector<Version> readableBy = {})
{
    const std::wstring path = sandbox.WFile(name);
    MSAXWriter writer;
    // EXPECT rather than ASSERT, because the fatal gtest macros return without a value and can't
    // be used in a function that returns a path.
    EXPECT_TRUE(writer.OpenXMLBase64(path.c_str()));
    // The application and file version information is the same for every file made here, so
    // differences between the test rows come from the writer and the readable-by list alone.
    MSAXCompatibilityInfo info(MSAXSystemInfo(),
                               MSAXProductInfo(writtenBy.line, writtenBy.major, writtenBy.minor, writtenBy.fixed,
                                               writtenBy.build),
                               MSAXApplicationInfo(), MSAXFileVersionInfo(L"Corvan", 1, 1));
    for (const Version& v : readableBy)
        info.AddForwardCompatibleApplication(MSAXProductInfo(v.line, v.major, v.minor, v.fixed, v.build));
    info.Write(writer);
    // An empty database element is enough for an accepted file to load successfully without any
    // objects.
    writer.WriteStartTag(L"Database");
    writer.WriteEndTag(L"Database");
    EXPECT_TRUE(writer.Close());
    return path;
}

// The temporary copies of a project header the validation makes ("hdr" files).
int HeaderCopies(const projecttest::Sandbox& sandbox)
{
    int count = 0;
    // The search covers subdirectories too. rfind with start position 0 is a prefix test:
    // "hdr12.tmp" counts, "xhdr" does not.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox.TempPath()))
        count += entry.path().filename().string().rfind("hdr", 0) == 0 ? 1 : 0;
    return count;
}

struct Counted {
    int machine = 0;
    int angle = 0;
};

} // namespace

TEST(ProjectFileLoad, VersionCheckRefusesOldNewerAndUnknownFiles)
{
    projecttest::Sandbox sandbox;
    // A null message marks a row that must load without any prompt. A readable-by entry doesn't by
    // itself make a file acceptable: 16.0 listing 99.0 is refused as newer, while 10.0 listing
    // 13.1 loads.
    struct Row {
        Version writtenBy;
        std::vector<Version> readableBy;
        bool loads;
        const wchar_t* message;
    } rows[] = {
        {{L"Corvan", 9, 0, 0, 0}, {}, false, L"The file was written with an old version of the software!"},
        {{L"Corvan", 16, 0, 0, 0}, {{L"Corvan", 99, 0, 0, 0}}, false,
         L"The file was written with a newer version of the software!"},
        {{L"Elsewhere", 1, 0, 0, 0}, {}, false, L"This kind of file is not supported."},
        {{L"Corvan", 10, 0, 0, 0}, {{L"Corvan", 13, 1, 0, 0}}, true, nullptr},
        {{L"HvnStl", 1, 0, 0, 0}, {}, true, nullptr},
    };
    int n = 0;
    for (const Row& row : rows) {
        // The counter gives each row its own file and is already advanced when failures print it,
        // so a failure for "v0.corvan" is reported as 1.
        const std::wstring path = WriteVersioned(sandbox, "v" + std::to_string(n++) + ".corvan", row.writtenBy,
                                                 row.readableBy);
        // Prompts of earlier rows would otherwise be counted for this one.
        hvn::win::Prompter::ClearLog();
        Database target;
        CorvanReadContext context(&target);
        CorvanSAXProjectFile root;
        EXPECT_EQ(Load(context, root, path), row.loads) << n;
        const auto prompts = hvn::win::Prompter::Log();
        if (row.message) {
            // Fatal, because the next lines index the first prompt; a failure here also ends the
            // remaining rows.
            ASSERT_EQ(prompts.size(), 1u) << n;
            EXPECT_EQ(prompts[0].text, row.message);
            EXPECT_EQ(prompts[0].icon, UINT(MB_ICONERROR));
        } else {
            EXPECT_TRUE(prompts.empty()) << n;
        }
        // Load has to detach the context from the root on success and on refusal alike, since the
        // context is a local of this iteration and the root must not keep pointing at it.
        EXPECT_EQ(root.GetReadContext(), nullptr);
    }
}

TEST(ProjectFileLoad, TextThatIsNoXmlIsToldWithTheFileAndWhere)
{
    projecttest::Sandbox sandbox;
    const std::wstring path = WriteVersioned(sandbox, "cut.corvan", {L"Corvan", 16, 0, 0, 0});
    // The project cut in its second line.
    std::filesystem::resize_file(std::filesystem::path(hvn::win::ToFsPath(std::wstring_view(path))), 60);
    hvn::win::Prompter::ClearLog();
    Database target;
    CorvanReadContext context(&target);
    CorvanSAXProjectFile root;
    EXPECT_FALSE(Load(context, root, path));
    const auto prompts = hvn::win::Prompter::Log();
    ASSERT_EQ(prompts.size(), 1u);
    // The path and the words around the position are checked, but neither the parser's own wording
    // nor the actual line and column numbers, so these may change freely.
    EXPECT_NE(prompts[0].text.find(L" (" + path + L", line "), std::wstring::npos)
        << hvn::win::WideToUtf8(prompts[0].text);
    EXPECT_NE(prompts[0].text.find(L", column "), std::wstring::npos);
}

TEST(ProjectFileLoad, FixUpsFollowTheWritingVersion)
{
    struct Row {
        Version v;
        bool machine, angle;
    } rows[] = {
        {{L"Corvan", 13, 9, 9, 99}, true, true},   {{L"Corvan", 14, 3, 0, 0}, true, true},
        {{L"Corvan", 14, 4, 0, 8}, true, true},    {{L"Corvan", 14, 4, 0, 9}, false, true},
        {{L"Corvan", 15, 0, 0, 15}, true, true},   {{L"Corvan", 15, 0, 0, 16}, false, false},
        {{L"Corvan", 15, 1, 0, 0}, false, false},  {{L"Corvan", 16, 1, 0, 0}, false, false},
    };
    for (const Row& row : rows) {
        MSAXProductInfo info(row.v.line, row.v.major, row.v.minor, row.v.fixed, row.v.build);
        EXPECT_EQ(NeedsMachineFixUp(info), row.machine) << row.v.major << "." << row.v.minor << "." << row.v.fixed
                                                        << "." << row.v.build;
        EXPECT_EQ(NeedsAngleMeasurementFixUp(info), row.angle) << row.v.major << "." << row.v.build;
    }

    // A load runs them over the database it filled.
    projecttest::Sandbox sandbox;
    Counted counted;
    // The hook holds a reference to a local of this test, so it must not stay installed after the
    // test returns.
    GetProjectFileSlots().angleMeasurementFixUp = [&counted](Database*) { ++counted.angle; };
    // Two neighbouring builds around the angle limit: the first must trigger the hook and the
    // second must not, which gives the single call expected below.
    for (Version v : {Version{L"Corvan", 15, 0, 0, 15}, Version{L"Corvan", 15, 0, 0, 16}}) {
        const std::wstring path = WriteVersioned(sandbox, "fix" + std::to_string(v.build) + ".corvan", v);
        Database target;
        CorvanReadContext context(&target);
        CorvanSAXProjectFile root;
        // Not fatal on purpose of the flow: a failed load still lets the loop finish and the slots
        // be reset.
        EXPECT_TRUE(Load(context, root, path));
    }
    GetProjectFileSlots() = ProjectFileSlots();
    EXPECT_EQ(counted.angle, 1);
}

TEST(ProjectFileSave, AccessDeniedWritesNothing)
{
    projecttest::Sandbox sandbox;
    Application app;
    // SaveProjectFile is given no database, so the part goes into the one belonging to the
    // application object that is alive during the save.
    app.GetDatabase()->MoveItemToDataSet(app.GetDatabase()->GetMainDataSet(), CubePart(L"p"), false);
    // /sys refuses new files even to the administrator; elsewhere a read-only file does.
    std::wstring path = L"/sys/corvan-denied.corvan";
    if (!std::filesystem::is_directory("/sys")) {
        const std::string file = sandbox.File("readonly.corvan");
        projecttest::WriteBytes(file, "old");
        // Replaces all permission bits, leaving the owner read access and nobody write access.
        std::filesystem::permissions(file, std::filesystem::perms::owner_read);
        path = hvn::win::Utf8ToWide(file);
    }
    CorvanSAXProjectFile root;
    EXPECT_FALSE(SaveProjectFile(root, path));
    const auto prompts = hvn::win::Prompter::Log();
    // The log isn't cleared in this test, so the count requires it to be empty when the test
    // begins.
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_NE(prompts[0].text.find(L"access denied"), std::wstring::npos);
    // Covers both targets: under /sys no file may exist afterwards, while the read-only file does
    // exist and must still hold "old".
    EXPECT_FALSE(std::filesystem::exists(hvn::win::ToFsPath(path)) &&
                 projecttest::ReadBytes(hvn::win::ToFsPath(path)) != "old");
}

TEST(ProjectFileSave, MissingReferenceRemovesTheFileAndKeepsTheOldOne)
{
    projecttest::Sandbox sandbox;
    Application app;
    Part* part = CubePart(L"p");
    app.GetDatabase()->MoveItemToDataSet(app.GetDatabase()->GetMainDataSet(), part, false);
    const std::string file = sandbox.File("broken.corvan");
    // Known content in the target shows later whether the failed save touched the existing file.
    projecttest::WriteBytes(file, "the previous project");
    // A support that refers to an object nobody writes.
    struct Dangling : ISAXPersist {
        bool Write(MSAXWriter& writer) const override
        {
            // Static, so the address stays valid after Write returns. No object is written under
            // it, so the reference can never be resolved.
            static ISAXReference nobody;
            writer.WriteStartTag(L"Support");
            writer.WriteReference(L"SupportedStl", &nobody);
            writer.WriteEndTag(L"Support");
            return true;
        }
    };
    // Whatever mesh is passed in, the hook supplies the writer with the dangling reference, which
    // makes the save fail after output has begun.
    GetProjectDatabaseSlots().supportWriter = [](MStlBase*, const ISAXReference*) -> std::unique_ptr<ISAXPersist> {
        return std::make_unique<Dangling>();
    };
    CorvanSAXProjectFile root;
    // The result is stored first so that the default slots are back in place before any assertion
    // can end the test.
    const bool saved = SaveProjectFile(root, hvn::win::Utf8ToWide(file));
    GetProjectDatabaseSlots() = ProjectDatabaseSlots();
    EXPECT_FALSE(saved);
    const auto prompts = hvn::win::Prompter::Log();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text,
              L"An object referenced in the file hasn't been resolved. The resulting file is invalid.");
    EXPECT_EQ(projecttest::ReadBytes(file), "the previous project");
    // Nothing is left beside it.
    size_t files = 0;
    // Looks at regular files directly in the directory, not in subdirectories. The one expected is
    // the old project itself; a leftover partial file would make it two.
    for (const auto& entry : std::filesystem::directory_iterator(sandbox.File("")))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
}

TEST(ProjectFileSave, SchemaValidationOnlyWhenConfigured)
{
    projecttest::Sandbox sandbox;
    Application app;
    app.GetDatabase()->MoveItemToDataSet(app.GetDatabase()->GetMainDataSet(), CubePart(L"p"), false);
    const std::wstring path = sandbox.WFile("checked.corvan");

    // Unset: no temporary file is made, nothing is shown.
    {
        CorvanSAXProjectFile root;
        ASSERT_TRUE(SaveProjectFile(root, path));
        EXPECT_EQ(HeaderCopies(sandbox), 0);
        EXPECT_TRUE(hvn::win::Prompter::Log().empty());
    }

    // A schema the file does not satisfy: the errors are shown, the save still succeeds and
    // the temporary copy of the header is gone.
    const std::string schema = sandbox.File("other.xsd");
    // The schema is well formed but declares a single unrelated element, so the errors come from
    // the project not matching it rather than from an unreadable schema.
    projecttest::WriteBytes(schema, R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:harrowgrove"
           elementFormDefault="qualified">
  <xs:element name="SomethingElse" type="xs:string"/>
</xs:schema>
)");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\Harrowgrove\\Validation", &key), ERROR_SUCCESS);
    const std::wstring value = hvn::win::Utf8ToWide(schema);
    // The registry takes the size in bytes including the terminating null, at two bytes per
    // character: a path of 10 characters gives 22.
    ASSERT_EQ(RegSetValueExW(key, L"Schema", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             DWORD((value.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    CorvanSAXProjectFile root;
    EXPECT_TRUE(SaveProjectFile(root, path));
    const auto prompts = hvn::win::Prompter::Log();
    // The first save left the log empty, so this prompt belongs to the second one. Its text is
    // merely required to be non-empty, as the wording of the validation errors isn't fixed here.
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].caption, L"Validation Result");
    EXPECT_EQ(prompts[0].icon, UINT(MB_ICONERROR));
    EXPECT_FALSE(prompts[0].text.empty());
    EXPECT_EQ(HeaderCopies(sandbox), 0);
}

TEST(ProjectFileLoad, AFailedLoadTakesBackWhatItAdded)
{
    projecttest::Sandbox sandbox;
    std::wstring path;
    {
        // The source application lives in its own block and is gone before the load, so the file
        // is all that carries its two parts over.
        Application app;
        Database* db = app.GetDatabase();
        db->MoveItemToDataSet(db->GetMainDataSet(), CubePart(L"one"), false);
        db->MoveItemToDataSet(db->GetMainDataSet(), CubePart(L"two", 10, 30), false);
        path = sandbox.WFile("whole.corvan");
        ProjectFileWriteContext context(db);
        context.plainFile = true;
        CorvanSAXProjectFile root;
        ASSERT_TRUE(Save(context, root, path));
    }
    // The document cut off in the middle of its objects.
    const std::string header = projecttest::ExtractHeader(hvn::win::ToFsPath(path), sandbox.File("whole.xml"));
    // Guards the cut below: a very short header would leave too little for three quarters of it to
    // reach into the objects. With 4000 bytes, the first 3000 are kept.
    ASSERT_GT(header.size(), 1000u);
    const std::string cut = sandbox.File("cut.xml");
    projecttest::WriteBytes(cut, header.substr(0, header.size() * 3 / 4));

    Database target;
    // Present before the load, this part shows that a rollback removes what was added and doesn't
    // simply empty the database.
    Part* kept = CubePart(L"kept");
    target.MoveItemToDataSet(target.GetMainDataSet(), kept, false);
    CorvanReadContext context(&target);
    CorvanSAXProjectFile root;
    EXPECT_FALSE(Load(context, root, hvn::win::Utf8ToWide(cut)));
    ASSERT_EQ(target.GetMainDataSet()->GetItems().size(), 1u);
    // Compares the pointer, so the original part itself must survive, not an equal replacement.
    EXPECT_EQ(target.GetMainDataSet()->GetItems()[0], kept);
    // Data sets created during the failed load have to disappear along with their parts.
    EXPECT_TRUE(target.GetDataSets().empty());
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);
}
