/*
 * Checks the scan that lists a project's parts, supports, machines and fixtures without loading
 * it, and the choices built on top of that scan. Most inputs are short plain XML texts, so each
 * test controls exactly which elements are present. The data runs from Scan through the handler's
 * entries into PartSelectChoices, whose ApplyTo fills a PartSelection, the record that answers
 * which parts and objects to include. File probing by extension and the index attached to a mesh
 * are tested alongside.
 */
#include <gtest/gtest.h>

#include "ProjectTestSupport.h"
#include "document/project/ProjectInformation.h"

namespace {

// A project in plain XML: compatibility, file type and a database with the elements the
// scan counts.
std::string ProjectText(const std::string& writtenBy, int major, int minor, const std::string& type,
                        const std::string& database)
{
    // The arguments are pasted in without escaping, so type and database must already be valid
    // markup. The major and minor given go into the file version; the writing product's own
    // version stays at 15.0.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<hvn:ProjectFile xmlns:hvn=\"urn:harrowgrove\">"
           "<CompatibilityInfo><WrittenBy><ProductInfo><ProductLine>" +
           writtenBy +
           "</ProductLine><Version><Major>15</Major><Minor>0</Minor><Fixed>0</Fixed><Build>0</Build></Version>"
           "</ProductInfo></WrittenBy><ReadableBy/><FileVersion><ProductName>Corvan</ProductName><Major>" +
           std::to_string(major) + "</Major><Minor>" + std::to_string(minor) +
           "</Minor></FileVersion></CompatibilityInfo>"
           "<ProjectInfo><Corvan><ProjectFileType><Type>" +
           type + "</Type></ProjectFileType></Corvan></ProjectInfo><Database>" + database +
           "</Database></hvn:ProjectFile>\n";
}

// Holds decoys for a scan that matches names anywhere: a Part in the nested data set, a Label
// inside a Mesh and a Label in an unknown object. The ids 3 and 5 differ from the positions 0 and
// 1, so mixing up the two would show.
const char* kTwoPartsSecondSupported =
    "<Corvan><CorvanCore><Database><DataSet><Objects>"
    "<Machine><Name>m</Name></Machine><Beam/><Part><id>77</id></Part>"
    "</Objects></DataSet></Database></CorvanCore></Corvan>"
    "<Objects>"
    "<Object><Stl><id>3</id><Label>first</Label><Mesh><Label>inner</Label></Mesh></Stl></Object>"
    "<Object><Stl><id>5</id><Label>second</Label></Stl></Object>"
    "<Object><Support><SupportedStl>5</SupportedStl></Support></Object>"
    "<Object><Platform/></Object>"
    "<Object><Unknown><Label>not a part</Label></Unknown></Object>"
    "</Objects>";

} // namespace

TEST(ProjectInformation, ScanFollowsOnlyThePathsItNeeds)
{
    projecttest::Sandbox sandbox;
    const std::string file = sandbox.File("scan.corvan");
    projecttest::WriteBytes(file, ProjectText("Corvan", 1, 1, "ProjectFile", kTwoPartsSecondSupported));
    Corvan::ProjectFileInformation information;
    ASSERT_TRUE(information.Scan(hvn::win::Utf8ToWide(file)));
    const ProjectSAXHandler& scan = information.GetHandler();
    ASSERT_EQ(scan.entries.size(), 2u);
    // The label inside the Mesh element comes later and must not replace this one.
    EXPECT_EQ(scan.entries[0].label, L"first");
    EXPECT_EQ(scan.entries[0].id, 3u);
    // The index is the position among the parts, 0 and 1, and not the id. The support names its
    // part by id 5, which leads to index 1.
    EXPECT_EQ(scan.entries[0].partIndex, 0);
    EXPECT_FALSE(scan.entries[0].supported);
    // -1 stands for no support, since 0 is a valid support index.
    EXPECT_EQ(scan.entries[0].supportIndex, -1);
    EXPECT_EQ(scan.entries[1].label, L"second");
    EXPECT_EQ(scan.entries[1].partIndex, 1);
    EXPECT_TRUE(scan.entries[1].supported);
    EXPECT_EQ(scan.entries[1].supportIndex, 0);
    EXPECT_EQ(scan.machineCount, 2); // the data set's machine and the platform object
    // Set by the single Beam in the nested data set.
    EXPECT_TRUE(scan.hasFixtures);
    EXPECT_EQ(scan.projectFileType, L"ProjectFile");
    EXPECT_EQ(scan.compatibility.GetProductInfo().m_productLine, L"Corvan");
    EXPECT_TRUE(information.IsCurrentFormat());
    EXPECT_TRUE(information.HasPlatformsOption());

    // A second scan starts from nothing.
    projecttest::WriteBytes(file, ProjectText("Corvan", 1, 1, "ProjectFile", ""));
    // The same object scans again, so entries, counts and flags from the first file would show up
    // here if they were kept.
    ASSERT_TRUE(information.Scan(hvn::win::Utf8ToWide(file)));
    EXPECT_TRUE(information.GetHandler().entries.empty());
    EXPECT_EQ(information.GetHandler().machineCount, 0);
    EXPECT_FALSE(information.GetHandler().hasFixtures);

    projecttest::WriteBytes(file, "<not a project");
    // Malformed XML and a missing file are both reported through the return value, not by an
    // exception.
    EXPECT_FALSE(information.Scan(hvn::win::Utf8ToWide(file)));
    EXPECT_FALSE(information.Scan(sandbox.WFile("missing.corvan")));
}

TEST(ProjectInformation, OptionsOfLegacyScenesAndPlatforms)
{
    projecttest::Sandbox sandbox;
    auto scenes = [](int count) {
        std::string text = "<Scenes>";
        for (int i = 0; i < count; ++i)
            text += "<Scene><Name>s</Name></Scene>";
        return text + "</Scenes>";
    };
    auto platforms = [](int count) {
        std::string text = "<Objects>";
        for (int i = 0; i < count; ++i)
            text += "<Object><Platform/></Object>";
        return text + "</Objects>";
    };
    // Scenes minus platforms decides the legacy option: differences of 4 and 3 give it, a
    // difference of 2 does not, and 1 - 2 wraps round to a huge unsigned number and gives it. The
    // Trivex row has version 1.1 and type PartFile, yet behaves like a legacy file, so the product
    // line matters too.
    struct Row {
        std::string line;
        int major, minor;
        std::string type;
        std::string database;
        bool legacyScenes, platformsOption;
    } rows[] = {
        // Legacy files: scenes beyond the platforms, counted unsigned.
        {"Corvan", 1, 0, "", scenes(5) + platforms(1), true, true},
        {"Corvan", 1, 0, "", scenes(1) + platforms(2), true, true},
        {"Corvan", 1, 0, "", scenes(3) + platforms(1), false, true},
        {"Corvan", 1, 0, "", scenes(2), false, false},
        // A current part file never offers its platforms.
        {"Corvan", 1, 1, "PartFile", platforms(1), false, false},
        {"Corvan", 1, 1, "ProjectFile", platforms(1), false, true},
        {"Trivex", 1, 1, "PartFile", scenes(4) + platforms(1), true, true},
    };
    int n = 0;
    for (const Row& row : rows) {
        // n is raised here, so a failure message shows one more than the number in the file name:
        // options0 is reported as 1.
        const std::string file = sandbox.File("options" + std::to_string(n++) + ".corvan");
        projecttest::WriteBytes(file, ProjectText(row.line, row.major, row.minor, row.type, row.database));
        Corvan::ProjectFileInformation information;
        ASSERT_TRUE(information.Scan(hvn::win::Utf8ToWide(file))) << n;
        EXPECT_EQ(information.HasLegacyScenesOption(), row.legacyScenes) << n;
        EXPECT_EQ(information.HasPlatformsOption(), row.platformsOption) << n;
    }
}

TEST(ProjectInformation, ProbeFileByExtension)
{
    projecttest::Sandbox sandbox;
    projecttest::WriteBytes(sandbox.File("gear.stl"), "solid gear\nendsolid gear\n");
    // Differs from the file above only in case, which takes a file system that tells the two
    // apart.
    projecttest::WriteBytes(sandbox.File("GEAR.STL"), "solid gear\nendsolid gear\n");
    projecttest::WriteBytes(sandbox.File("project.CORVAN"), ProjectText("Corvan", 1, 1, "ProjectFile",
                                                                    kTwoPartsSecondSupported));
    projecttest::WriteBytes(sandbox.File("broken.corvan"), "<oops");
    // Starts with the same four letters as the locked container below, so the probe must look
    // further than HVNZ. The HVNCOM and HVNC files form the same kind of pair.
    projecttest::WriteBytes(sandbox.File("zip.cvx"), std::string("HVNZIP") + std::string(100, '\x01'));
    projecttest::WriteBytes(sandbox.File("com.cvx"), "HVNCOM and more");
    // The space after \x03 ends the hex escape; the letter e directly behind it would be read as
    // another digit.
    projecttest::WriteBytes(sandbox.File("locked.cvx"), "HVNZ\x02\x03 enciphered");
    projecttest::WriteBytes(sandbox.File("lockedc.cvx"), "HVNCxxxx");
    projecttest::WriteBytes(sandbox.File("other.cvx"), "PK\x03\x04");
    projecttest::WriteBytes(sandbox.File("empty.cvx"), "");
    projecttest::WriteBytes(sandbox.File("UPPER.CVX"), "HVNZ\x02\x03");
    projecttest::WriteBytes(sandbox.File("notes.txt"), "text");
    // The upper-case STL and CVX names are not recognised, while project.CORVAN is. absent.stl is
    // never written, so a matching extension alone is not enough.
    struct Row {
        const char* name;
        bool valid;
        std::vector<std::wstring> names;
        bool locked;
    } rows[] = {
        {"gear.stl", true, {L"gear"}, false},
        {"GEAR.STL", false, {}, false},
        {"project.CORVAN", true, {L"first", L"second"}, false},
        {"broken.corvan", false, {}, false},
        {"zip.cvx", false, {}, false},
        {"com.cvx", false, {}, false},
        {"locked.cvx", false, {}, true},
        {"lockedc.cvx", false, {}, true},
        {"other.cvx", false, {}, false},
        {"empty.cvx", false, {}, false},
        {"UPPER.CVX", false, {}, false},
        {"notes.txt", false, {}, false},
        {"absent.stl", false, {}, false},
    };
    for (const Row& row : rows) {
        const ProbeResult result = ProbeFile(sandbox.WFile(row.name));
        EXPECT_EQ(result.valid, row.valid) << row.name;
        EXPECT_EQ(result.partNames, row.names) << row.name;
        EXPECT_EQ(result.passwordProtected, row.locked) << row.name;
    }
    // For the empty and the unknown container ProbeFile gave a plain negative result. Asked
    // directly, the same files raise an exception, which a caller has to expect.
    EXPECT_THROW(IsPasswordProtectedContainer(sandbox.WFile("empty.cvx")), BadFileException);
    EXPECT_THROW(IsPasswordProtectedContainer(sandbox.WFile("other.cvx")), BadFileException);
    EXPECT_THROW(IsPasswordProtectedContainer(sandbox.WFile("gear.stl")), BadFileException);
    EXPECT_TRUE(IsPasswordProtectedContainer(sandbox.WFile("locked.cvx")));
}

TEST(ProjectInformation, SelectionRecordAndPartIndex)
{
    PartSelection selection;
    selection.importFixtures = false;
    // Parts are excluded by part index and objects by their own running number. The two lists are
    // independent.
    selection.excludedParts = {1, 3};
    selection.excludedObjects = {0};
    // Parts without an index are numbered from the part counter on.
    EXPECT_TRUE(selection.IsPartIncluded(0));
    EXPECT_FALSE(selection.IsPartIncluded(3));
    // A call with -1 moves the counter on, so two equal calls give different answers and their
    // order matters.
    EXPECT_TRUE(selection.IsPartIncluded(-1));  // 0
    EXPECT_FALSE(selection.IsPartIncluded(-1)); // 1
    // The counter starts at -1 and two calls with -1 bring it to 1. The calls with the explicit
    // indexes 0 and 3 left it alone.
    EXPECT_EQ(selection.partCounter, 1);
    // Objects are counted as they are met.
    EXPECT_FALSE(selection.IsNextObjectIncluded());
    EXPECT_TRUE(selection.IsNextObjectIncluded());
    EXPECT_EQ(selection.objectCounter, 1);
    // Besides clearing the lists, this puts both counters back to -1. Without that, the next
    // file's parts would be numbered on from the last one's.
    selection.Reset();
    EXPECT_TRUE(selection.importFixtures && selection.importScenes && selection.importPlatforms);
    EXPECT_EQ(selection.partCounter, -1);
    EXPECT_EQ(selection.objectCounter, -1);
    EXPECT_TRUE(selection.excludedParts.empty() && selection.excludedObjects.empty());

    auto* mesh = new MStlBase();
    EXPECT_EQ(Corvan::GetPartIndex(mesh), -1);
    Corvan::AttachPartIndex(mesh, 4);
    EXPECT_EQ(Corvan::GetPartIndex(mesh), 4);
    // Attaching again replaces the index; the mesh never has two.
    Corvan::AttachPartIndex(mesh, 2);
    EXPECT_EQ(Corvan::GetPartIndex(mesh), 2);
    Corvan::RemovePartIndex(mesh);
    EXPECT_EQ(Corvan::GetPartIndex(mesh), -1);
    // A mesh that goes takes its index with it.
    Corvan::AttachPartIndex(mesh, 7);
    delete mesh;
    // The new mesh may land at the address just freed. An index remembered by address and not
    // dropped on deletion would then come back as 7.
    auto* next = new MStlBase();
    EXPECT_EQ(Corvan::GetPartIndex(next), -1);
    delete next;
}

TEST(ProjectInformation, SelectionChoicesReachTheRecord)
{
    projecttest::Sandbox sandbox;
    const std::string file = sandbox.File("choose.corvan");
    // Two parts, the second supported; a fixture; no platform.
    projecttest::WriteBytes(file, ProjectText("Corvan", 1, 1, "ProjectFile",
                                              "<Corvan><CorvanCore><Database><DataSet><Objects><Beam/></Objects>"
                                              "</DataSet></Database></CorvanCore></Corvan><Objects>"
                                              "<Object><Stl><id>3</id><Label>a</Label></Stl></Object>"
                                              "<Object><Stl><id>5</id><Label>b</Label></Stl></Object>"
                                              "<Object><Support><SupportedStl>5</SupportedStl></Support></Object>"
                                              "</Objects>"));
    Corvan::ProjectFileInformation information;
    PartSelectChoices choices;
    // The scan runs while the arguments are evaluated, so the information is complete by the time
    // Fill reads it. The result tells Fill whether to use it.
    choices.Fill(information, information.Scan(hvn::win::Utf8ToWide(file)));
    ASSERT_EQ(choices.rows.size(), 2u);
    EXPECT_FALSE(choices.rows[0].hasSupports);
    EXPECT_TRUE(choices.rows[1].hasSupports && choices.rows[1].supports && choices.rows[1].part);
    EXPECT_TRUE(choices.fixtures && choices.fixturesEnabled);
    EXPECT_FALSE(choices.platforms);

    // Unticking the supports of the second part excludes the file's first support.
    choices.SetSupports(1, false);
    EXPECT_TRUE(choices.rows[1].part);
    PartSelection record;
    // A leftover from an earlier choice. ApplyTo has to replace the lists, not add to them.
    record.excludedParts = {9};
    choices.ApplyTo(record, information);
    EXPECT_TRUE(record.excludedParts.empty());
    // The 0 is the support's number in the file, not the row, which is 1.
    EXPECT_EQ(record.excludedObjects, std::vector<int32_t>{0});
    EXPECT_TRUE(record.importFixtures);
    // The file has no scenes and no platforms, so neither is requested.
    EXPECT_FALSE(record.importScenes);
    EXPECT_FALSE(record.importPlatforms);

    // Ticking supports ticks the part; clearing the part clears its supports; an unticked
    // part is left out.
    choices.SetPart(1, false);
    // Supports cannot be imported without their part, so each setter also adjusts the other tick
    // when it has to.
    EXPECT_FALSE(choices.rows[1].supports);
    choices.SetSupports(1, true);
    EXPECT_TRUE(choices.rows[1].part);
    choices.SetPart(0, false);
    choices.fixtures = false;
    choices.ApplyTo(record, information);
    // Row 0 is now left out as a part. Row 1 is ticked again with its supports, so the object
    // excluded earlier has to disappear from the record.
    EXPECT_EQ(record.excludedParts, std::vector<int32_t>{0});
    EXPECT_TRUE(record.excludedObjects.empty());
    EXPECT_FALSE(record.importFixtures);

    // A file that cannot be scanned offers nothing.
    choices.Fill(information, false);
    EXPECT_TRUE(choices.rows.empty());
    EXPECT_FALSE(choices.fixturesEnabled);
}
