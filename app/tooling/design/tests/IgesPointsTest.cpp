#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/MUserUnit.h"
#include "tooling/design/igespoints/IgesPointExport.h"
#include "tooling/design/igespoints/IgesPointList.h"
#include "tooling/design/igespoints/MillMacro.h"

namespace fs = std::filesystem;
using namespace IgesPoints;

namespace {

class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/igespointsXXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path); }
    std::wstring File(const char* name) const { return (fs::path(path) / name).wstring(); }
    std::string path;
};

std::string Read(const std::wstring& path)
{
    std::ifstream in(fs::path(path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int32_t Mm(double mm)
{
    return MUserUnit::GetInstance().ConvertFromUIToStlUnits(mm);
}

IgesPoint& Add(IgesPointsData& data, double diameterMm, double depthMm = 0, std::array<int32_t, 3> centre = {})
{
    IgesPoint& point = data.AddPoint(centre, Mm(diameterMm));
    point.depth = Mm(depthMm);
    return point;
}

// The unit's abbreviation comes from the language texts, which tests may lack.
std::string WithUnit(std::string name)
{
    const std::string unit = fs::path(MUserUnit::GetInstance().GetAbbreviation()).string();
    for (size_t at = 0; (at = name.find("mm", at)) != std::string::npos; at += unit.size())
        name.replace(at, 2, unit);
    return name;
}

std::vector<std::string> FileNames(const std::vector<std::wstring>& paths)
{
    std::vector<std::string> names;
    for (const std::wstring& path : paths)
        names.push_back(fs::path(path).filename().string());
    return names;
}

// The fixed 80-column form: every line 80 characters and CR LF, the section letter in
// column 73, and the terminate line's counts matching the sections' lines.
void ExpectIgesForm(const std::string& text, size_t points)
{
    std::map<char, int> counts;
    std::istringstream in(text);
    std::string line, last;
    while (std::getline(in, line)) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        ASSERT_EQ(line.size(), 80u) << line;
        ++counts[line[72]];
        last = line;
    }
    EXPECT_EQ(counts['T'], 1);
    EXPECT_EQ(counts['D'], int(2 * points));
    // The writer keeps a blank between the terminate line's counts.
    std::istringstream terminate(last.substr(0, 72));
    std::map<char, int> stated;
    char letter = 0;
    int count = 0;
    while (terminate >> letter >> count)
        stated[letter] = count;
    for (char section : {'S', 'G', 'D', 'P'})
        EXPECT_EQ(stated[section], counts[section]) << section;
    size_t found = 0;
    for (size_t at = 0; (at = text.find("     116", at)) != std::string::npos; ++at)
        ++found;
    EXPECT_EQ(found, 2 * points) << "both directory lines of each point entity";
}

} // namespace

TEST(IgesPointList, LabelsAreNeverHandedOutTwice)
{
    IgesPointsData data;
    for (int k = 0; k < 3; ++k)
        Add(data, 5);
    EXPECT_EQ(data.points.back().label, 3);
    EXPECT_TRUE(data.RemoveByLabel(2));
    EXPECT_FALSE(data.RemoveByLabel(2));
    EXPECT_EQ(Add(data, 5).label, 4);
    EXPECT_THROW(data.FindByLabel(2), std::out_of_range);
    EXPECT_EQ(data.FindByLabel(4).label, 4);
}

TEST(IgesPointList, TheFileKeepsEveryPointAndTheNextLabelFollowsTheHighest)
{
    TempFolder folder;
    IgesPointsData data;
    for (int32_t label : {7, 3, 5}) {
        IgesPoint& point = Add(data, 2.5, 10, {-1200, 34, 99999});
        point.label = label;
    }
    data.points.back().diameter = 0; // listed and kept, only not drawn
    const std::wstring path = folder.File("points.xml");
    ASSERT_TRUE(data.SaveToFile(path));
    const std::string text = Read(path);
    EXPECT_NE(text.find("<Center>-1200 34 99999 </Center>"), std::string::npos) << text;
    EXPECT_NE(text.find("<PointList>"), std::string::npos);
    EXPECT_EQ(std::system(("xmllint --noout " + folder.path + "/points.xml").c_str()), 0);

    IgesPointsData read;
    Add(read, 1);
    ASSERT_TRUE(read.LoadFromFile(path));
    ASSERT_EQ(read.points.size(), 3u);
    EXPECT_EQ(read.points.front().label, 7);
    EXPECT_EQ(read.points.front().center, (std::array<int32_t, 3>{-1200, 34, 99999}));
    EXPECT_EQ(read.points.front().diameter, Mm(2.5));
    EXPECT_EQ(read.points.front().depth, Mm(10));
    EXPECT_EQ(read.points.back().diameter, 0);
    EXPECT_EQ(read.nextLabel, 8) << "the highest label read, not the last";
}

TEST(IgesPointList, AFileThatFailsLeavesTheListAsItWas)
{
    TempFolder folder;
    std::ofstream(fs::path(folder.File("bad.xml"))) << "<PointList><Point><Label>4</Label></Point><Other/>";
    IgesPointsData data;
    Add(data, 3);
    for (const char* name : {"bad.xml", "missing.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(data.LoadFromFile(folder.File(name)));
        ASSERT_EQ(data.points.size(), 1u);
        EXPECT_EQ(data.nextLabel, 2);
    }
}

TEST(IgesPointList, PointsOrderByDiameterThenDepthThenLabel)
{
    struct Case {
        const char* name;
        double diameterA, depthA, diameterB, depthB;
        bool aFirst;
    };
    // a has label 2, b label 1.
    for (const Case c : {Case{"diameters within 0.001: by label", 5.0, 0, 5.0009, 0.0009, false},
                         Case{"diameters 0.001 apart: by diameter", 5.0, 0, 5.001, 0, true},
                         Case{"same diameter, depths apart", 5.0, 1, 5.0, 2, true},
                         Case{"larger diameter last", 6.0, 0, 5.0, 9, false}}) {
        SCOPED_TRACE(c.name);
        IgesPoint a, b;
        a.label = 2, b.label = 1;
        a.diameter = Mm(c.diameterA), a.depth = Mm(c.depthA);
        b.diameter = Mm(c.diameterB), b.depth = Mm(c.depthB);
        EXPECT_EQ(IgesPointLess()(a, b), c.aFirst);
        EXPECT_EQ(IgesPointLess()(b, a), !c.aFirst);
    }
}

TEST(IgesPointList, CircleSegmentsFollowTheDiameter)
{
    for (const auto& [diameter, segments] :
         std::vector<std::pair<int32_t, int>>{{200, 8}, {20000, 36}, {20, 16}, {120, 16}, {199, 16}, {10, 8}, {0, 8}})
        EXPECT_EQ(CircleSegmentCount(diameter), segments) << diameter;
}

TEST(IgesPointExport, GroupsCompareWithTheirFirstPointAndNameTheirFiles)
{
    struct Case {
        const char* name;
        int mode;
        std::vector<std::pair<double, double>> points; // diameter, depth in mm
        std::vector<std::string> files; // "mm" stands for the unit's abbreviation
        size_t firstFilePoints = 0;
    };
    const Case cases[] = {
        {"below the tolerance: one file", 1, {{5.0, 0}, {5.0005, 0}}, {"out-5.000mm.igs"}, 2},
        {"at the tolerance: two", 1, {{5.001, 0}, {5.0, 0}}, {"out-5.000mm.igs", "out-5.001mm.igs"}, 1},
        {"against the first", 1, {{5.0, 0}, {5.0006, 0}, {5.0012, 0}}, {"out-5.000mm.igs", "out-5.001mm.igs"}, 2},
        {"depths", 2, {{5.0, 10}, {5.0, 0}}, {"out-5.000mm-0.000mm.igs", "out-5.000mm-10.000mm.igs"}, 1},
        {"one file", 0, {{5.0, 10}, {6.0, 0}}, {}, 0},
        {"empty", 1, {}, {}, 0},
        {"unknown mode", 3, {{5.0, 0}}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        IgesPointsData data;
        for (const auto& [diameter, depth] : c.points)
            Add(data, diameter, depth, {10000, 20000, 30000});
        bool failed = true;
        const std::vector<std::wstring> files = ExportIgesPoints(data, folder.File("out.mac"), c.mode, &failed);
        EXPECT_FALSE(failed);
        std::vector<std::string> expected;
        for (const std::string& name : c.files)
            expected.push_back(WithUnit(name));
        EXPECT_EQ(FileNames(files), expected);
        std::vector<std::string> onDisk;
        for (const auto& entry : fs::directory_iterator(folder.path))
            onDisk.push_back(entry.path().filename().string());
        EXPECT_EQ(onDisk.size(), c.mode == 0 ? 1u : c.files.size());
        if (c.mode == 0)
            ExpectIgesForm(Read(folder.File("out.igs")), c.points.size());
        if (!files.empty()) {
            const std::string text = Read(files[0]);
            ExpectIgesForm(text, c.firstFilePoints);
            EXPECT_NE(text.find("116,1.000000e+000,2.000000e+000,3.000000e+000,0;"), std::string::npos) << text;
        }
    }
}

TEST(IgesPointExport, InchesNameTheGroupsInInches)
{
    MUserUnit& unit = MUserUnit::GetInstance();
    IgesPointsData data;
    Add(data, 25.4);
    unit.SetUnit(MUserUnit::UNIT_INCH);
    TempFolder folder;
    const std::vector<std::wstring> files = ExportIgesPoints(data, folder.File("out.igs"), 1);
    const std::wstring abbreviation = unit.GetAbbreviation();
    unit.SetUnit(MUserUnit::UNIT_MM);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fs::path(files[0]).filename().wstring(), L"out-1.000" + abbreviation + L".igs");
    EXPECT_NE(Read(files[0]).find("4HINCH"), std::string::npos);
}

TEST(IgesPointExport, AFileThatCannotBeWrittenIsLeftOutAndReported)
{
    IgesPointsData data;
    Add(data, 5);
    bool failed = false;
    EXPECT_TRUE(ExportIgesPoints(data, L"/nonexistent-folder/x/out.igs", 1, &failed).empty());
    EXPECT_TRUE(failed);
}

TEST(MillMacro, EscapingDoublesForPathsAndOnceForLabels)
{
    EXPECT_EQ(CorvanMillMacroGenerator::Escape("a\"b\\c"), "a\\\"b\\\\c");
    std::string quoted;
    ASSERT_TRUE(CorvanMillMacroGenerator::QuotePath(L"C:\\a\\b.stl", quoted));
    EXPECT_EQ(quoted, "\\\"C:\\\\\\\\a\\\\\\\\b.stl\\\"");
    ASSERT_TRUE(CorvanMillMacroGenerator::QuotePath(L"/tmp/q\"x.igs", quoted));
    EXPECT_EQ(quoted, "\\\"\\\\\\\\tmp\\\\\\\\q\\\\\\\"x.igs\\\"") << "Windows form for the CAM program";
}

TEST(MillMacro, NothingSelectedAndNoPointsGiveHeaderAndFooter)
{
    TempFolder folder;
    IgesPointsData data;
    ASSERT_TRUE(WriteMillMacro(data, folder.File("m.mac"), L""));
    EXPECT_EQ(Read(folder.File("m.mac")),
              "// Generated by Corvan\n"
              "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n"
              "  {\n"
              "  bool bDisplayDialogs = false;\n"
              "  \n"
              "  entity ekProjectSettings = CreatePlan(5201, [s: ], [e: ], [s: ], [s: ], true);\n"
              "  \n"
              "  return [e: ];\n"
              "  }\n");
}

TEST(MillMacro, TheGoldenMacroWithASurfaceAndOnePointFile)
{
    TempFolder folder;
    IgesPointsData data;
    Add(data, 5, 2);
    const std::wstring macro = folder.File("m.mac");
    ASSERT_TRUE(WriteMillMacro(data, macro, L"/w/parts.stl"));
    std::string igs = folder.path + "/" + WithUnit("m-5.000mm-2.000mm.igs");
    for (char& c : igs)
        if (c == '/')
            c = '\\';
    std::string igsQuoted;
    for (char c : igs)
        igsQuoted += c == '\\' ? std::string("\\\\\\\\") : std::string(1, c);
    const std::string expected =
        "// Generated by Corvan\n"
        "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n"
        "  {\n"
        "  bool bDisplayDialogs = false;\n"
        "  \n"
        "  entity ekProjectSettings = CreatePlan(5201, [s: ], [e: ], [s: ], [s: ], true);\n"
        "  \n"
        "  \n"
        "  // Load surface data from Stl\n"
        "  entity surfaceLoad = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: \"\\\"\\\\\\\\w\\\\\\\\parts.stl\\\"\"], bDisplayDialogs);\n"
        "  \n"
        "  // Detect top surfaces\n"
        "  entity surfaceDetect = CreatePlan(5155, [s: \"Entities\"], [e: surfaceLoad], [s: ], [s: ], bDisplayDialogs);\n"
        "  \n"
        "  // Tesselate surface\n"
        "  entity surface = CreatePlan(5156, [s: \"Geometry\"], [e: surfaceDetect], [s: \"DefaultEntityLabel\"], [s: \""
        "Strategy() + \\\" \\\" + IntToString(PlanInstance()) + \\\" [\\\" + DistanceToString(Tolerance(), GetDecimalPlaces(), "
        "false, GetDecimalSymbol(), true, false) + \\\", \\\" + PathFindFileName(EvaluateS(GetPlanInputByIndex(Geometry(), 0), "
        "6807)) + \\\"]\\\"\"], bDisplayDialogs);\n"
        "  \n"
        "  \n"
        "  // Load points from Iges file\n"
        "  entity pointsLoad0 = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: \"\\\"" + igsQuoted + "\\\"\"], bDisplayDialogs);\n"
        "  \n"
        "  // Detect top points\n"
        "  entity pointsDetect0 = CreatePlan(5223, [s: \"Entities\"], [e: pointsLoad0], [s: ], [s: ], bDisplayDialogs);\n"
        "  \n"
        "  // Tesselate points\n"
        "  entity points0 = CreatePlan(5224, [s: \"Geometry\"], [e: pointsDetect0], [s: \"DefaultEntityLabel\"], [s: \""
        "Strategy() + \\\" \\\" + IntToString(PlanInstance()) + \\\" [\\\" + PathFindFileName(EvaluateS(GetPlanInputByIndex("
        "Geometry(), 0), 6807)) + \\\"]\\\"\"], bDisplayDialogs);\n"
        "  \n"
        "  return [e: points0, surface];\n"
        "  }\n";
    EXPECT_EQ(Read(macro), expected);
}

TEST(MillMacro, EachPairOfDiameterAndDepthGetsItsSection)
{
    TempFolder folder;
    IgesPointsData data;
    Add(data, 6, 1), Add(data, 5, 2), Add(data, 5, 1), Add(data, 5, 1);
    const std::wstring macro = folder.File("m.mac");
    ASSERT_TRUE(WriteMillMacro(data, macro, L"/w/parts.stl"));
    const std::string text = Read(macro);
    EXPECT_NE(text.find("  return [e: points0, points1, points2, surface];\n  }\n"), std::string::npos);
    EXPECT_NE(text.find(WithUnit("m-5.000mm-1.000mm.igs") + "\\\"\"], bDisplayDialogs);\n  \n  // Detect top points\n  entity pointsDetect0"),
              std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_FALSE(WriteMillMacro(data, L"/nonexistent-folder/m.mac", L""));
}
