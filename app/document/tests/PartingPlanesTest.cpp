/*
 * Checks the export of parting surfaces: collecting their border points in millimetres, writing
 * them as an IGES file with lines of 80 columns, and the document command that starts it.
 * AddSurface builds the fields by hand, and Lines reads a written file back for a look at its
 * columns. The writer reports by number, 0 for success and another code for each failure tested,
 * so it can be checked without a dialog.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "DocumentFixture.h"
#include "document/tooling/PartingPlanes.h"
#include "document/tooling/ToolingFiles.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "platform/win/window/Prompter.h"

namespace {

using namespace doctest_support;

// A parting surface of the field with one border contour per list of points (x, y and
// height in internal units, 10000 to the millimetre).
void AddSurface(M2dField& field, const std::vector<std::vector<std::array<double, 3>>>& contours)
{
    MtlPartingSurface& surface = field.RootPartingSurfaces().Append();
    for (const auto& contour : contours) {
        // AppendFreePoint is not told a contour, so the new contour has to be opened before its
        // points are appended.
        surface.Border().AppendNewContour();
        for (const auto& p : contour) {
            MtlPartingBorderPoint* point =
                surface.Border().AppendFreePoint(field.RootPartingSurfaces().PointElements(), p[0], p[1]);
            // The cast cuts the height to a whole unit, while x and y go in as doubles; that is
            // why a test can use 10000.5 for x.
            SetBorderPointHeight(*point, int32_t(p[2]), false, false);
        }
    }
}

// Binary mode keeps a carriage return in the line, where it would show up in the width check. A
// file that cannot be opened gives an empty list, so check for that before indexing.
std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(PartingPlanes, PointsInMillimetresOfEveryBorderContourOfEverySurface)
{
    M2dField field;
    AddSurface(field, {{{10000, 20000, 30000}}, {{0, 0, 0}, {15000, 0, 5000}, {0, 25000, 5000}}});
    AddSurface(field, {{{10000.5, 5000, 40000}, {30000, -2500, 40000}}});
    std::vector<float> points;
    std::vector<uint32_t> counts;
    ASSERT_TRUE(CollectPartingPlanePoints(&field, points, counts));
    // One count per contour, surface after surface, with no mark where a surface ends.
    EXPECT_EQ((std::vector<uint32_t>{1, 3, 2}), counts);
    EXPECT_EQ((std::vector<float>{1, 2, 3}), std::vector<float>(points.begin(), points.begin() + 3));
    // Three floats per point: the single point fills 0 to 2, so index 6 is the second point of the
    // next contour, (15000, 0, 5000).
    EXPECT_EQ((std::vector<float>{1.5f, 0, 0.5f}), std::vector<float>(points.begin() + 6, points.begin() + 9));
    EXPECT_EQ((std::vector<float>{1.00005f, 0.5f, 4, 3, -0.25f, 4}), std::vector<float>(points.begin() + 12, points.end()));

    // A field without surfaces has nothing to collect; without a field the collection fails.
    M2dField empty;
    // The vectors still hold the first result, so finding them empty shows that the call clears
    // them.
    EXPECT_TRUE(CollectPartingPlanePoints(&empty, points, counts));
    EXPECT_TRUE(points.empty() && counts.empty());
    EXPECT_FALSE(CollectPartingPlanePoints(nullptr, points, counts));
}

TEST(PartingPlanes, IgesFileSkipsSingleNodesAndKeepsTheFixedColumns)
{
    testsupport::TempFolder folder;
    M2dField field;
    AddSurface(field, {{{10000, 20000, 30000}},
                       {{0, 0, 0}, {10000, 20000, 30000}},
                       {{5000, 5000, 0}, {6000, 5000, 0}, {6000, 6000, 0}, {5000, 6000, 0}}});
    ASSERT_EQ(0u, ExportPartingPlanes(&field, folder.WFile("planes.igs")));
    const std::vector<std::string> lines = Lines(folder.File("planes.igs"));
    ASSERT_FALSE(lines.empty());
    std::string section;
    for (const std::string& line : lines) {
        EXPECT_EQ(80u, line.size()) << line;
        // Index 72 holds the section letter. With one letter per line, a position in this string
        // is also the index of a line.
        section += line[72];
    }
    // Start, global lines, two entities of two directory lines, their parameter lines, end.
    EXPECT_EQ('S', section.front());
    EXPECT_EQ('T', section.back());
    EXPECT_EQ(4, std::count(section.begin(), section.end(), 'D'));
    const std::string firstP = lines[size_t(section.find('P'))];
    // The text may not be longer than 66 characters, or the unsigned subtraction would wrap to a
    // huge count.
    auto padded = [](std::string text) { return text.append(66 - text.size(), ' '); };
    EXPECT_EQ(padded("106,2,2,0.000000,0.000000,0.000000,1.000000,2.000000,3.000000;"), firstP.substr(0, 66));
    // The number before the P is the entity's first directory line. An entity has two of them, so
    // the second entity points to 3.
    EXPECT_EQ("     1P0000001", firstP.substr(66, 14));
    const std::string secondP = lines[size_t(section.find('P')) + 1];
    // Four points do not fit on one line, so this one breaks off after two and ends in a comma
    // instead of the closing semicolon.
    EXPECT_EQ(padded("106,2,4,0.500000,0.500000,0.000000,0.600000,0.500000,0.000000,"), secondP.substr(0, 66));
    EXPECT_EQ("     3P0000002", secondP.substr(66, 14));
    const std::string& last = lines.back();
    const size_t gLines = size_t(std::count(section.begin(), section.end(), 'G'));
    const size_t pLines = size_t(std::count(section.begin(), section.end(), 'P'));
    char expected[40];
    // The end line repeats the number of lines per section in four fields of 8 columns, which make
    // up the 32 compared.
    std::snprintf(expected, sizeof expected, "S0000001G%07zuD%07uP%07zu", gLines, 4u, pLines);
    EXPECT_EQ(expected, last.substr(0, 32));
}

class PartingPlaneCommand : public DocumentTest {};

TEST_F(PartingPlaneCommand, NoMainPartWritesNothingAndWarnsOfNothing)
{
    hvn::win::PromptStep step;
    step.answer = IDOK;
    step.text = W(folder.File("none.igs"));
    hvn::win::Prompter::ScriptSteps({step});
    // The 0 is CN_COMMAND, so this runs the command and does not ask for its state.
    document->OnCmdMsg(33389, 0, nullptr, nullptr);
    EXPECT_FALSE(std::ifstream(folder.File("none.igs")).good());
    EXPECT_EQ(0u, MessageBoxes());
}

TEST_F(PartingPlaneCommand, WriterFailuresBecomeTheirWarnings)
{
    M2dField field;
    AddSurface(field, {{{0, 0, 0}, {10000, 0, 0}}});
    EXPECT_EQ(34965u, ExportPartingPlanes(&field, W(folder.File("missing/planes.igs"))));
    const char* tmp = std::getenv("TMP");
    // A copy, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = tmp ? tmp : "";
    setenv("TMP", folder.File("no-such-folder").c_str(), 1);
    EXPECT_EQ(34963u, ExportPartingPlanes(&field, W(folder.File("planes.igs"))));
    // TMP belongs to the whole process, so it is put back, or removed if it was not set, for the
    // tests that follow.
    if (tmp)
        setenv("TMP", saved.c_str(), 1);
    else
        unsetenv("TMP");
    EXPECT_FALSE(std::ifstream(folder.File("planes.igs")).good());
}

} // namespace
