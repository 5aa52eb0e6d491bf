/*
 * Checks the export of a cut through the parts to DXF and IGES, from the bare text formatting up
 * to the whole command with its prompts. The formatting tests hand points, run lengths and a plane
 * normal to the formatter and compare the text. The command tests build a scene of cubes, set a
 * section plane in the data set's section data and answer the file dialog from a script. The
 * prompt script, its log, the writer factory and the fake writer's record outlive a single export,
 * so a test has to prepare what it reads and leave no answers behind.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../scene/tests/SceneTestSupport.h"
#include "common/strings/LoadResourceText.h"
#include "common/files/MFileName.h"
#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/operations/commands/SectionExport.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"
#include "model/scene/database/SectionData.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/window/Prompter.h"

using namespace CorvanCore;
using namespace CorvanCore::SectionExport;
using hvn::win::Prompter;
using hvn::win::PromptStep;

namespace {

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps line ends as they are on disk, which the byte comparisons need. A file
    // that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

std::wstring Wide(const std::string& s)
{
    // Widens char by char, which is right for ASCII only, so the paths given to the dialog must be
    // plain ASCII.
    return std::wstring(s.begin(), s.end());
}


const std::vector<MMPoint3d<float>> POINTS = {{1.5f, -2.25f, 0}, {3, 4, 0}, {-1, 0.125f, 0}, {9, 9, 9},
                                              {0, 0, 0},         {10, 0, 0}, {10, 10, 0}};
// The run lengths split POINTS in order and must add up to its size: 3 + 1 + 3 = 7.
const std::vector<uint32_t> COUNTS = {3, 1, 3};

struct Scene {
    Application app;
    // The references are bound from app in declaration order, so app has to stay the first member
    // and db has to come before set.
    Database& db = *app.GetDatabase();
    DataSet& set = *db.GetMainDataSet();
    testsupport::TempFolder temp{"corvan-section-"};
    std::string folder = temp.Path();

    Part* Add(const wchar_t* name, bool selected)
    {
        auto* part = new Part(scenetest::Cube(20000, 0, 0, 0, name));
        part->SetName(name);
        db.MoveItemToDataSet(&set, part, false);
        part->SetSelected(selected);
        return part;
    }
    ~Scene()
    {
        // The script is static: an answer left over here would be taken by the first prompt of a
        // later test.
        Prompter::ClearScript();
    }
};

} // namespace

TEST(SectionDxf, GoldenFileByteForByte)
{
    const std::string text = FormatSectionDxf(POINTS, COUNTS, {0, 0, 1});
    EXPECT_EQ(text, ReadFile(CORVAN_TEST_DATA "/section.dxf"));
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(SectionDxf, EmptyEntitiesAndTurnedNormals)
{
    const std::string empty = FormatSectionDxf({}, {}, {0, 0, 1});
    const std::string golden = ReadFile(CORVAN_TEST_DATA "/section.dxf");
    // Everything before the first POLYLINE entity is the fixed head, so an export without contours
    // must be that head followed directly by the closing lines.
    const std::string head = golden.substr(0, golden.find("0\nPOLYLINE\n"));
    EXPECT_EQ(empty, head + "0\nENDSEC\n0\nEOF\n");

    // (0, 0, -1): the half turn about Y, x changes sign; a zero normal leaves points alone.
    const std::vector<MMPoint3d<float>> one = {{1.5f, 2, 0}, {-3, 4, 0}};
    const std::string flipped = FormatSectionDxf(one, {2}, {0, 0, -1});
    EXPECT_NE(flipped.find("10\n-1.500000\n20\n2.000000\n"), std::string::npos) << flipped;
    EXPECT_NE(flipped.find("10\n3.000000\n20\n4.000000\n"), std::string::npos);
    EXPECT_NE(FormatSectionDxf(one, {2}, {0, 0, 0}).find("10\n1.500000\n20\n2.000000\n"), std::string::npos);
    // (1, 0, 0): z goes onto x.
    const std::string side = FormatSectionDxf({{0, 2, 5}, {0, 3, 5}}, {2}, {2, 0, 0});
    // The normal given is (2, 0, 0), yet z 5 arrives as x 5 and not 10: the length of the normal
    // must not scale the points.
    EXPECT_NE(side.find("10\n5.000000\n20\n2.000000\n"), std::string::npos) << side;
}

TEST(SectionDxf, ProposedNamesAndCancel)
{
    Scene s;
    std::wstring name;
    EXPECT_FALSE(ChooseSectionExportFile(KIND_DXF, name)); // no parts
    s.Add(L"bracket", false);
    // A single part lends its name to the file even when it is not selected. With a second part in
    // the set the proposal becomes the general one, although only one of the two is selected.
    EXPECT_EQ(ProposedFileName(s.set, KIND_DXF), L"bracket_section.dxf");
    s.Add(L"lid", true);
    EXPECT_EQ(ProposedFileName(s.set, KIND_DXF), L"Section.dxf");
    EXPECT_EQ(ProposedFileName(s.set, KIND_IGES), L"Section.igs");

    Prompter::ClearLog();
    Prompter::Script({IDCANCEL});
    EXPECT_FALSE(ExportSectionToDxf());
    // Exactly one prompt: after a cancelled file dialog no warning may follow.
    ASSERT_EQ(Prompter::Log().size(), 1u);
    EXPECT_EQ(Prompter::Log()[0].kind, L"FileSave");
    EXPECT_NE(Prompter::Log()[0].text.find(L"Section.dxf"), std::wstring::npos);
}

TEST(SectionDxf, ExportWritesTheSelectedPartsCutOrNothingOnFailure)
{
    Scene s;
    Part* shown = s.Add(L"shown", true);
    s.Add(L"other", false);
    SectionData* sections = GetOrCreateSectionData(s.set);
    sections->sections[2].Enable = true;
    sections->sections[2].NormalVector = {0, 0, 1};
    // Half the height of the 20000 cube, so the plane runs through its sides and not along a face.
    sections->sections[2].Position = 10000;
    sections->ActiveSection = 2;
    (void)shown;

    const std::string path = s.folder + "/out.dxf";
    Prompter::ScriptSteps({PromptStep{IDOK, nullptr, Wide(path)}});
    ASSERT_TRUE(ExportSectionToDxf());
    const std::string text = ReadFile(path);
    // Equal first and last positions rule out a second POLYLINE, so the unselected cube was left
    // out; the corner looked for next shows that the one contour is there.
    EXPECT_EQ(text.find("POLYLINE"), text.rfind("POLYLINE")); // one part, one contour
    EXPECT_NE(text.find("10\n2.000000\n20\n2.000000\n"), std::string::npos); // 20000 units: 2 mm
    EXPECT_EQ(text.substr(text.size() - 15), "0\nENDSEC\n0\nEOF\n");

    // A folder that does not exist: false, and no file is left behind.
    const std::string bad = s.folder + "/missing/out.dxf";
    Prompter::ScriptSteps({PromptStep{IDOK, nullptr, Wide(bad)}});
    EXPECT_FALSE(ExportSectionToDxf());
    EXPECT_FALSE(Exists(bad));
}

namespace {

struct FakeWriter : IIgesPolylineWriter {
    explicit FakeWriter(int failAt) : failAt(failAt) {}
    // Steps are numbered from 1 in the order of the methods below, so failAt 0 lets them all
    // succeed.
    bool Step(int n) { return n != failAt; }
    bool CreateParameterFile() override { return Step(1); }
    bool CreateDirectoryFile() override { return Step(2); }
    bool AddPolyline(uint32_t count, const std::vector<MMPoint3d<float>>&, uint32_t) override
    {
        polylines.push_back(count);
        return Step(3);
    }
    bool FlushTemporaryFiles() override { return Step(4); }
    bool WriteIgesFile(const std::wstring&) override { return Step(5); }
    bool Finish() override { return Step(6); }
    int failAt;
    // Static because the export gets its writer from the factory and the test has no pointer to
    // it; it has to be cleared before each case.
    static inline std::vector<uint32_t> polylines;
};

} // namespace

TEST(SectionIges, WriterFailuresShowTheirWarnings)
{
    Scene s;
    s.Add(L"p", true);
    SectionData* sections = GetOrCreateSectionData(s.set);
    sections->sections[0].Enable = true;
    sections->ActiveSection = 0;
    sections->sections[0].NormalVector = {1, 0, 0};
    sections->sections[0].Position = 10000;
    const struct {
        int failAt;
        uint32_t text; // 0: none
        bool ok;
    } cases[] = {{1, 34963, false}, {2, 34964, false}, {3, 34965, false},
                 {5, 34965, false}, {6, 34965, false}, {0, 0, true}};
    for (const auto& c : cases) {
        // The lambda refers to the current case, so the factory is set anew in each round and
        // reset to null after the loop.
        SetIgesPolylineWriterFactory([&] { return std::make_unique<FakeWriter>(c.failAt); });
        FakeWriter::polylines.clear();
        Prompter::ClearLog();
        // The first answer is for the file dialog, the second for the warning. The case without a
        // failure leaves the second one unused, hence the ClearScript at the end of the round.
        Prompter::ScriptSteps({PromptStep{IDOK, nullptr, Wide(s.folder + "/a.igs")}, PromptStep{IDOK, nullptr, L""}});
        EXPECT_EQ(ExportSectionToIges(), c.ok) << c.failAt;
        const auto log = Prompter::Log();
        ASSERT_EQ(log.size(), c.text ? 2u : 1u) << c.failAt;
        if (c.text) {
            EXPECT_EQ(log[1].text, LoadResourceText(c.text)) << c.failAt;
        }
        if (c.failAt == 0) {
            // The plane crosses four sides of two triangles each: 8 segments, and 9 points once
            // the contour returns to its start.
            EXPECT_EQ(FakeWriter::polylines, std::vector<uint32_t>{9});
        }
        Prompter::ClearScript();
    }
    // Without a factory there is no writer, and the export reports the same text as a failure of
    // the first step.
    SetIgesPolylineWriterFactory(nullptr);
    Prompter::ScriptSteps({PromptStep{IDOK, nullptr, Wide(s.folder + "/a.igs")}, PromptStep{IDOK, nullptr, L""}});
    Prompter::ClearLog();
    EXPECT_FALSE(ExportSectionToIges());
    EXPECT_EQ(Prompter::Log().back().text, LoadResourceText(34963));
    Prompter::ClearScript();
}

TEST(SectionDxf, CompactMeshesAreCutAndStayCompact)
{
    Scene s;
    Part* part = s.Add(L"packed", true);
    SectionData* sections = GetOrCreateSectionData(s.set);
    sections->sections[2].Enable = true;
    sections->sections[2].NormalVector = {0, 0, 1};
    sections->sections[2].Position = 10000;
    sections->ActiveSection = 2;
    part->GetStl()->GetHybrid().SetStorageState(MStlStorageState::Compact);
    // Must hold before the cut, or the check after it would say nothing about the state being
    // kept.
    ASSERT_EQ(part->GetStl()->GetStorageState(), MStlStorageState::Compact);
    std::vector<MMPoint3d<float>> points;
    std::vector<uint32_t> counts;
    ASSERT_TRUE(CollectSectionContours(s.set, {part}, points, counts));
    EXPECT_EQ(counts, std::vector<uint32_t>{9});
    EXPECT_EQ(part->GetStl()->GetStorageState(), MStlStorageState::Compact);
}
