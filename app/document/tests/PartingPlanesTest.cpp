#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "DocumentFixture.h"
#include "document/tooling/PartingPlanes.h"
#include "document/tooling/ToolingFiles.h"
#include "platform/win/window/Prompter.h"

namespace {

using namespace doctest_support;

// Internal units are 10000 to the millimetre.
PartingPlane Contours(std::vector<std::vector<std::array<int32_t, 3>>> contours)
{
    PartingPlane plane;
    plane.kind = PartingPlane::Contour;
    plane.contours = std::move(contours);
    return plane;
}

RationalCoordinate Ratio(int64_t numerator, int64_t denominator, double value = 0)
{
    return RationalCoordinate{numerator, denominator, value};
}

std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(PartingPlanes, PointsInMillimetresWithRationalsOfEveryDenominatorAlike)
{
    PartToolingInformation info;
    info.planes.push_back(Contours({{{10000, 20000, 30000}}, {{0, 0, 0}, {15000, 0, 5000}, {0, 25000, 5000}}}));
    PartingPlane curve;
    curve.kind = PartingPlane::Curve;
    curve.height = 40000;
    // The same chain three ways: held as doubles, as integers, and as fractions.
    curve.chains[1] = {
        CurveChain{{Ratio(0, 0, 10000.0), Ratio(0, 0, 5000.0)}, {{Ratio(0, 0, 30000.0), Ratio(0, 0, -2500.0)}}},
        CurveChain{{Ratio(10000, 1), Ratio(5000, 1)}, {{Ratio(30000, 1), Ratio(-2500, 1)}}},
        CurveChain{{Ratio(30000, 3), Ratio(20000, 4)}, {{Ratio(-90000, -3), Ratio(-5000, 2)}}},
    };
    info.planes.push_back(curve);
    std::vector<float> points;
    std::vector<uint32_t> counts;
    ASSERT_TRUE(CollectPartingPlanePoints(&info, points, counts));
    EXPECT_EQ((std::vector<uint32_t>{1, 3, 2, 2, 2}), counts);
    EXPECT_EQ((std::vector<float>{1, 2, 3}), std::vector<float>(points.begin(), points.begin() + 3));
    EXPECT_EQ((std::vector<float>{1.5f, 0, 0.5f}), std::vector<float>(points.begin() + 6, points.begin() + 9));
    const std::vector<float> chain = {1, 0.5f, 4, 3, -0.25f, 4};
    for (size_t c = 0; c < 3; ++c)
        EXPECT_EQ(chain, std::vector<float>(points.begin() + 12 + 6 * c, points.begin() + 18 + 6 * c)) << c;

    // A curve plane without chains ends the collection: nothing at all.
    info.planes.push_back(PartingPlane{PartingPlane::Curve, {}, {}, 0});
    EXPECT_FALSE(CollectPartingPlanePoints(&info, points, counts));
    EXPECT_TRUE(points.empty() && counts.empty());
    EXPECT_FALSE(CollectPartingPlanePoints(nullptr, points, counts));
}

TEST(PartingPlanes, IgesFileSkipsSingleNodesAndKeepsTheFixedColumns)
{
    testsupport::TempFolder folder;
    PartToolingInformation info;
    info.planes.push_back(Contours({{{10000, 20000, 30000}},
                                    {{0, 0, 0}, {10000, 20000, 30000}},
                                    {{5000, 5000, 0}, {6000, 5000, 0}, {6000, 6000, 0}, {5000, 6000, 0}}}));
    ASSERT_EQ(0u, ExportPartingPlanes(&info, folder.WFile("planes.igs")));
    const std::vector<std::string> lines = Lines(folder.File("planes.igs"));
    ASSERT_FALSE(lines.empty());
    std::string section;
    for (const std::string& line : lines) {
        EXPECT_EQ(80u, line.size()) << line;
        section += line[72];
    }
    // Start, global lines, two entities of two directory lines, their parameter lines, end.
    EXPECT_EQ('S', section.front());
    EXPECT_EQ('T', section.back());
    EXPECT_EQ(4, std::count(section.begin(), section.end(), 'D'));
    const std::string firstP = lines[size_t(section.find('P'))];
    auto padded = [](std::string text) { return text.append(66 - text.size(), ' '); };
    EXPECT_EQ(padded("106,2,2,0.000000,0.000000,0.000000,1.000000,2.000000,3.000000;"), firstP.substr(0, 66));
    EXPECT_EQ("     1P0000001", firstP.substr(66, 14));
    const std::string secondP = lines[size_t(section.find('P')) + 1];
    EXPECT_EQ(padded("106,2,4,0.500000,0.500000,0.000000,0.600000,0.500000,0.000000,"), secondP.substr(0, 66));
    EXPECT_EQ("     3P0000002", secondP.substr(66, 14));
    const std::string& last = lines.back();
    const size_t gLines = size_t(std::count(section.begin(), section.end(), 'G'));
    const size_t pLines = size_t(std::count(section.begin(), section.end(), 'P'));
    char expected[40];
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
    document->OnCmdMsg(33389, 0, nullptr, nullptr);
    EXPECT_FALSE(std::ifstream(folder.File("none.igs")).good());
    EXPECT_EQ(0u, MessageBoxes());
}

TEST_F(PartingPlaneCommand, WriterFailuresBecomeTheirWarnings)
{
    PartToolingInformation info;
    info.planes.push_back(Contours({{{0, 0, 0}, {10000, 0, 0}}}));
    EXPECT_EQ(34965u, ExportPartingPlanes(&info, W(folder.File("missing/planes.igs"))));
    const char* tmp = std::getenv("TMP");
    const std::string saved = tmp ? tmp : "";
    setenv("TMP", folder.File("no-such-folder").c_str(), 1);
    EXPECT_EQ(34963u, ExportPartingPlanes(&info, W(folder.File("planes.igs"))));
    if (tmp)
        setenv("TMP", saved.c_str(), 1);
    else
        unsetenv("TMP");
    EXPECT_FALSE(std::ifstream(folder.File("planes.igs")).good());
}

} // namespace
