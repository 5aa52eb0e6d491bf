/*
 * Tests three parts of one feature: the list of points and its XML file, the export that sorts the
 * points into groups and writes one exchange file per group, and the CAM macro that loads those
 * files. The tests fill an IgesPointsData through Add, run the code on a temporary folder and
 * compare what lands on disk. Exchange files go through ReadIges, a separate reader that reports
 * each breach of the format as a test failure, while macros are compared as text. The measuring
 * unit is state shared by the whole process, so a test that changes it has to put it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
#include "platform/tests/TempFolder.h"

namespace fs = std::filesystem;
using namespace IgesPoints;

namespace {

// Owns one folder for the length of a test: made in the constructor, removed with all its content
// in the destructor, so the files must be read while the object lives. A copy would remove the
// same folder twice.
class TempFolder {
public:
    TempFolder()
    {
        std::string patternText = testsupport::TempPattern("igespoints");
        // mkdtemp writes the final name into the buffer it is given, so the pattern has to be a
        // writable string that outlives the call.
        char* pattern = patternText.data();
        path = mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path); }
    std::wstring File(const char* name) const { return (fs::path(path) / name).wstring(); }
    std::string path;
};

// Binary mode keeps CR LF as it is on disk, which the checks of line ends rely on. A file that
// can't be opened reads as an empty string, so a missing file shows up in the comparison that
// follows.
std::string Read(const std::wstring& path)
{
    std::ifstream in(fs::path(path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Converts from the unit the user interface has at the moment of the call, so the argument is
// millimetres only while that unit is UNIT_MM. Call it before switching to inches.
int32_t Mm(double mm)
{
    return MUserUnit::GetInstance().ConvertFromUIToStlUnits(mm);
}

// Diameter and depth are given in millimetres, the centre directly in internal units, of which
// 10000 make one millimetre in the exported file.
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
    // The search goes on behind the inserted text. With the abbreviation "mm" the replacement
    // would otherwise be found again at the same place and the loop would never end.
    for (size_t at = 0; (at = name.find("mm", at)) != std::string::npos; at += unit.size())
        name.replace(at, 2, unit);
    return name;
}

// Keeps the order of the paths, so a comparison with the result also checks the order in which the
// groups were written.
std::vector<std::string> FileNames(const std::vector<std::wstring>& paths)
{
    std::vector<std::string> names;
    for (const std::wstring& path : paths)
        names.push_back(fs::path(path).filename().string());
    return names;
}

// An outside reader of the fixed 80-column exchange form, written from the form alone: each
// line 80 characters and CR LF; column 73 the section letter, in the order S G D P T;
// columns 74-80 the line's number within its section. A directory entry is two lines of nine
// 8-column integer fields whose parameter pointer and line count lead to its parameter lines,
// which name the entry back in columns 65-72. The terminate record is one line of four
// 8-column fields, each a section letter and its line count in seven columns, then blanks.
struct IgesFile {
    // Lines by section letter, in file order and without their line ends, so line n of a section
    // is at index n - 1. ReadIges looks up all five letters, which leaves an empty entry for a
    // section the file lacks.
    std::map<char, std::vector<std::string>> sections;
    std::vector<std::array<double, 3>> points; // the point entities' coordinates
};

// An 8-column (or 7-column) integer field: right-aligned digits, blank when empty.
bool IntegerField(const std::string& field, long& value)
{
    // A blank field counts as 0 and is accepted, so a caller that needs digits must check for them
    // itself. Blanks behind the digits are refused, which enforces the right alignment: "     12"
    // gives 12, "12     " fails. A lone minus sign fails too.
    const size_t first = field.find_first_not_of(' ');
    value = 0;
    if (first == std::string::npos)
        return true;
    size_t at = first + (field[first] == '-' ? 1 : 0);
    if (at >= field.size())
        return false;
    for (; at < field.size(); ++at)
        if (field[at] < '0' || field[at] > '9')
            return false;
    value = std::stol(field.substr(first));
    return true;
}

// Reads the text in two passes: first it sorts the lines into sections, then it checks the
// terminate record's counts and follows each directory entry to its parameter lines. The checks
// are EXPECT, since gtest's ASSERT macros can't be used in a function that returns a value.
// Reading therefore goes on after a failure, and each step that would index out of range needs its
// own guard.
IgesFile ReadIges(const std::string& text)
{
    IgesFile file;
    EXPECT_TRUE(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) << "the last line ends too";
    const std::string order = "SGDPT";
    size_t section = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos)
            break;
        const std::string line = text.substr(at, end - at);
        at = end + 2;
        EXPECT_EQ(line.size(), 80u) << line;
        if (line.size() != 80)
            continue;
        // An unknown letter gives npos, the largest value, so the order check below passes and
        // only the letter is reported.
        const size_t here = order.find(line[72]);
        EXPECT_NE(here, std::string::npos) << "section letter in column 73: " << line;
        EXPECT_GE(here, section) << "sections in order: " << line;
        if (here == std::string::npos)
            continue;
        // Keeps the furthest section reached. After one misplaced line, later lines are still
        // measured against that section and not against the stray one.
        section = std::max(section, here);
        std::vector<std::string>& lines = file.sections[line[72]];
        long number = 0;
        EXPECT_TRUE(IntegerField(line.substr(73, 7), number)) << line;
        EXPECT_EQ(number, long(lines.size() + 1)) << "numbered within the section: " << line;
        lines.push_back(line);
    }
    // D and P are left out because an export without points has neither.
    for (char letter : std::string("SGT"))
        EXPECT_FALSE(file.sections[letter].empty()) << letter;

    const std::vector<std::string>& terminate = file.sections['T'];
    EXPECT_EQ(terminate.size(), 1u);
    if (!terminate.empty()) {
        const std::string& t = terminate.front();
        // The four fields count S, G, D and P, in the order of the letters; T doesn't count
        // itself. A file with one point could read "S      1G      3D      2P      1".
        for (size_t k = 0; k < 4; ++k) {
            const std::string field = t.substr(8 * k, 8);
            EXPECT_EQ(field[0], order[k]) << "column " << 8 * k + 1 << " of " << t;
            long count = -1;
            EXPECT_TRUE(IntegerField(field.substr(1), count)) << field;
            // IntegerField takes blanks for 0, so this is what demands a written digit even for an
            // empty section.
            EXPECT_NE(field.back(), ' ') << "the count ends in column " << 8 * k + 8 << ": " << t;
            EXPECT_EQ(count, long(file.sections[order[k]].size())) << order[k];
        }
        EXPECT_EQ(t.substr(32, 40), std::string(40, ' ')) << t;
    }

    const std::vector<std::string>& directory = file.sections['D'];
    const std::vector<std::string>& parameters = file.sections['P'];
    EXPECT_EQ(directory.size() % 2, 0u);
    // Index d is even and counts from 0, so the entry's own number is d + 1: 1, 3, 5 and so on.
    // That is the number the parameter lines have to name.
    for (size_t d = 0; d + 1 < directory.size(); d += 2) {
        long first[9] = {}, second[9] = {};
        for (size_t k = 0; k < 9; ++k) {
            EXPECT_TRUE(IntegerField(directory[d].substr(8 * k, 8), first[k])) << directory[d];
            // The label (field 18) is text; the others are numbers.
            if (k != 7)
                EXPECT_TRUE(IntegerField(directory[d + 1].substr(8 * k, 8), second[k])) << directory[d + 1];
        }
        EXPECT_EQ(first[0], second[0]) << "one entity type on both lines";
        // The pointer is a line number in the P section, counted from 1, and comes from the first
        // line; the count of parameter lines comes from the second.
        const long pointer = first[1], count = second[3];
        EXPECT_GE(pointer, 1);
        EXPECT_GE(count, 1);
        // The expectations above don't stop the loop, so a bad range is skipped here before it can
        // index past the section. The point it should have given is then missing from the total
        // that ExpectIgesForm compares.
        if (pointer < 1 || count < 1 || size_t(pointer - 1 + count) > parameters.size())
            continue;
        std::string data;
        for (long p = pointer - 1; p < pointer - 1 + count; ++p) {
            long back = 0;
            EXPECT_TRUE(IntegerField(parameters[size_t(p)].substr(64, 8), back));
            EXPECT_EQ(back, long(d + 1)) << "the parameter line names its entry: " << parameters[size_t(p)];
            // Only columns 1-64 carry data. Joining them first lets a record run over several
            // lines, even with a number split between two.
            data += parameters[size_t(p)].substr(0, 64);
        }
        const size_t close = data.find(';');
        EXPECT_NE(close, std::string::npos) << data;
        std::vector<std::string> values;
        std::istringstream fields(data.substr(0, close));
        for (std::string value; std::getline(fields, value, ',');)
            values.push_back(value);
        // The parameter data repeats the entity type as its first value, so it must agree with the
        // directory entry.
        EXPECT_EQ(values.empty() ? -1L : std::stol(values.front()), first[0]) << data;
        // 116 is the point entity: "116,x,y,z,0;" splits into five values, of which the second to
        // fourth are the coordinates.
        if (first[0] == 116 && values.size() >= 4)
            file.points.push_back({std::stod(values[1]), std::stod(values[2]), std::stod(values[3])});
    }
    return file;
}

// The file of the point export, read by the outside reader, holds the points asked.
void ExpectIgesForm(const std::string& text, size_t points)
{
    // Two directory lines per point and no more also proves that the file holds no entity of
    // another kind.
    const IgesFile file = ReadIges(text);
    EXPECT_EQ(file.points.size(), points);
    EXPECT_EQ(file.sections.at('D').size(), 2 * points);
}

const std::string kMacroHeader = "// Generated by Corvan\n"
                                  "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n"
                                  "  {\n"
                                  "  bool bDisplayDialogs = false;\n"
                                  "  \n"
                                  "  entity ekProjectSettings = CreatePlan(5201, [s: ], [e: ], [s: ], [s: ], true);\n"
                                  "  \n";

} // namespace

TEST(IgesPointList, LabelsAreNeverHandedOutTwice)
{
    IgesPointsData data;
    for (int k = 0; k < 3; ++k)
        Add(data, 5);
    // Labels start at 1, so three points end at 3. After label 2 is removed the next point gets 4:
    // neither the gap nor the number of points decides the label.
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
    // The labels are set by hand and out of order, so the highest, 7, comes first and the last is
    // 5. A reader that took the last label would go on with 6 instead of 8.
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
    // Runs the external program xmllint, which must be on the path; its exit code is 0 only for
    // well-formed XML.
    EXPECT_EQ(std::system(("xmllint --noout " + folder.path + "/points.xml").c_str()), 0);

    IgesPointsData read;
    // A point already in the list shows that loading replaces the content: three points are
    // expected afterwards, not four.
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
    // A good point comes first, then an unknown element, and the root is never closed. A loader
    // that filled the list while reading would already have taken label 4. The temporary stream
    // closes at the end of the statement, so the file is complete before it is read.
    std::ofstream(fs::path(folder.File("bad.xml"))) << "<PointList><Point><Label>4</Label></Point><Other/>";
    IgesPointsData data;
    Add(data, 3);
    for (const char* name : {"bad.xml", "missing.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(data.LoadFromFile(folder.File(name)));
        ASSERT_EQ(data.points.size(), 1u);
        // One Add used label 1, so 2 must still be next.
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
        // The labels differ, so exactly one direction must hold in each case, also where diameter
        // and depth count as equal.
        EXPECT_EQ(IgesPointLess()(b, a), !c.aFirst);
    }
}

TEST(IgesPointList, CircleSegmentsFollowTheDiameter)
{
    // Diameters are in internal units here. The count doesn't rise steadily: 20, 120 and 199 give
    // 16, 200 gives 8 again and 20000 gives 36. A diameter of 0 still gets 8 segments.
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
    // Mode 1 groups by diameter, mode 2 by diameter and depth, mode 0 writes a single file. In
    // "against the first", 5.0006 joins 5.0, but 5.0012 lies 0.0012 from that first point and
    // opens a new group, although its neighbour is only 0.0006 away.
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
        // Starts as true so that the export has to clear it, also for an empty list and an unknown
        // mode.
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
        // Mode 0 returns no paths yet leaves one file, out.igs, so the folder is counted as well
        // as the returned list. The name was given as out.mac: the export puts its own extension
        // in place.
        EXPECT_EQ(onDisk.size(), c.mode == 0 ? 1u : c.files.size());
        if (c.mode == 0)
            ExpectIgesForm(Read(folder.File("out.igs")), c.points.size());
        if (!files.empty()) {
            const std::string text = Read(files[0]);
            ExpectIgesForm(text, c.firstFilePoints);
            // The centre of 10000, 20000, 30000 internal units is written as 1, 2 and 3, with
            // exponents of three digits.
            EXPECT_NE(text.find("116,1.000000e+000,2.000000e+000,3.000000e+000,0;"), std::string::npos) << text;
        }
    }
}

TEST(IgesPointExport, InchesNameTheGroupsInInches)
{
    MUserUnit& unit = MUserUnit::GetInstance();
    IgesPointsData data;
    // Added while the unit is still millimetres: 25.4 mm is the one inch that the file name shows
    // as 1.000.
    Add(data, 25.4);
    unit.SetUnit(MUserUnit::UNIT_INCH);
    TempFolder folder;
    const std::vector<std::wstring> files = ExportIgesPoints(data, folder.File("out.igs"), 1);
    const std::wstring abbreviation = unit.GetAbbreviation();
    // Restored before the first ASSERT, which would leave the function on failure and keep inches
    // for the tests that follow.
    unit.SetUnit(MUserUnit::UNIT_MM);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fs::path(files[0]).filename().wstring(), L"out-1.000" + abbreviation + L".igs");
    // Text in the exchange form is written as its length, the letter H and the characters, so INCH
    // becomes 4HINCH.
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
    // Two rounds of escaping: one backslash of the path comes out as four, and the quotes around
    // the path get one backslash each. A quote inside the path, as in the next case, ends up
    // behind three.
    EXPECT_EQ(quoted, "\\\"C:\\\\\\\\a\\\\\\\\b.stl\\\"");
    ASSERT_TRUE(CorvanMillMacroGenerator::QuotePath(L"/tmp/q\"x.igs", quoted));
    EXPECT_EQ(quoted, "\\\"\\\\\\\\tmp\\\\\\\\q\\\\\\\"x.igs\\\"") << "Windows form for the CAM program";
}

TEST(MillMacro, NothingSelectedAndNoPointsGiveHeaderAndFooter)
{
    TempFolder folder;
    IgesPointsData data;
    ASSERT_TRUE(WriteMillMacro(data, folder.File("m.mac"), L""));
    EXPECT_EQ(Read(folder.File("m.mac")), kMacroHeader + "  return [e: ];\n"
              "  }\n");
}

TEST(MillMacro, TheGoldenMacroWithASurfaceAndOnePointFile)
{
    TempFolder folder;
    IgesPointsData data;
    Add(data, 5, 2);
    const std::wstring macro = folder.File("m.mac");
    ASSERT_TRUE(WriteMillMacro(data, macro, L"/w/parts.stl"));
    // The macro's point files lie beside it and carry its name, then diameter and depth, as in the
    // export's mode 2.
    std::string igs = folder.path + "/" + WithUnit("m-5.000mm-2.000mm.igs");
    for (char& c : igs)
        if (c == '/')
            c = '\\';
    std::string igsQuoted;
    // Each backslash becomes four, as QuotePath gives them. The expected text does this by itself,
    // so a mistake in QuotePath isn't repeated here.
    for (char c : igs)
        igsQuoted += c == '\\' ? std::string("\\\\\\\\") : std::string(1, c);
    // Compared as a whole, blanks at line ends included. The surface section is written first, but
    // the return list names the points before the surface.
    const std::string expected =
        kMacroHeader + "  \n"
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
    // Four points make three pairs, numbered in sorted order and not as added: 5/1 is 0, 5/2 is 1
    // and 6/1 is 2. The doubled 5/1 adds no section.
    Add(data, 6, 1), Add(data, 5, 2), Add(data, 5, 1), Add(data, 5, 1);
    const std::wstring macro = folder.File("m.mac");
    ASSERT_TRUE(WriteMillMacro(data, macro, L"/w/parts.stl"));
    const std::string text = Read(macro);
    EXPECT_NE(text.find("  return [e: points0, points1, points2, surface];\n  }\n"), std::string::npos);
    // The searched text runs from the file name to the next entity's name, which ties the 5/1 file
    // to number 0.
    EXPECT_NE(text.find(WithUnit("m-5.000mm-1.000mm.igs") + "\\\"\"], bDisplayDialogs);\n  \n  // Detect top points\n  entity pointsDetect0"),
              std::string::npos);
    // The macro has plain LF line ends, unlike the exchange files with their CR LF.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_FALSE(WriteMillMacro(data, L"/nonexistent-folder/m.mac", L""));
}
