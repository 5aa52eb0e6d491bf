/*
 * Pins the default values of the triangulation parameters, how a chord length spreads into the
 * nested segmentation, what copying and resetting carry over, and how a result turns its list of
 * codes into one outcome. Values are set on the outer object and read back through the nested
 * ones, so both levels have to stay in step. Nearly all numbers are compared exactly, so computing
 * one in another order of operations can fail a test even when the value is close.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cad/core/MCADParameters.h"
#include "cad/core/MCADTriangulationResult.h"
#include "common/MInternalUnits.h"

namespace {

TEST(CadParameters, Defaults)
{
    const MCADTriangulationParameters p;
    EXPECT_EQ(p.GetChordLength(), 1234.0);
    // A fresh object holds 1000 here beside a chord length of 1234: the defaults are independent,
    // and the segment length follows the chord length only once SetChordLength is called.
    EXPECT_EQ(p.GetSegmentation().GetSegmentLength(), 1000.0);
    EXPECT_EQ(p.GetMethod(), 1);
    EXPECT_FALSE(p.IsLogEnabled());
    EXPECT_EQ(p.GetLogPlugIn(), nullptr);
    EXPECT_EQ(p.GetOutputSurface(), nullptr);
    EXPECT_EQ(p.GetMaxTriangles(), 5000000);
    EXPECT_EQ(p.GetMaxGenerations(), 10);
    EXPECT_EQ(p.GetSurfaceColourMask(), L"CadImportColorsSurfaces");
    EXPECT_EQ(p.GetTriangleColourMask(), L"MainTriangleColors");
    EXPECT_EQ(p.GetVertexTolerance(), 3.140185e-7);
    EXPECT_EQ(p.GetAnalysisTolerance(), 1e-7);
    EXPECT_DOUBLE_EQ(p.GetMaxAngleRadians(), 3.141592653589793 / 4);
    EXPECT_EQ(p.GetSegmentation().GetPointTolerance(), 3.140185e-14);
    EXPECT_EQ(p.GetDistance3D(), 1.732);
    EXPECT_EQ(p.GetSegmentationAngle(), 0.3490658503988659);
    EXPECT_EQ(p.GetSegmentation().GetProjection().GetMaxDistance(), 100.0);
    EXPECT_EQ(p.GetSegmentation().GetProjection().GetIterations(), 30);
    EXPECT_FALSE(p.GetSegmentation().GetProjection().HasStartPoint());
    EXPECT_TRUE(p.GetReverse());
    EXPECT_TRUE(p.GetUseLoopDirection());
    EXPECT_TRUE(p.IsAdvancedCorrectionEnabled());
    EXPECT_EQ(p.GetColour(3).r, -1.0f);
}

TEST(CadParameters, ChordLengthDrivesSegmentationAndProjection)
{
    // The millimetre figures below hold only for 10000 internal units per millimetre, for example
    // 0.1 mm = 1000 units, so the test stops here for any other setting.
    ASSERT_EQ(StdBase::MInternalUnits::Get(), 10000.0);
    MCADTriangulationParameters p;
    p.SetChordLength(1234.0);
    EXPECT_EQ(p.GetSegmentation().GetSegmentLength(), 1234.0);
    // The maximum distance follows as an eighth of the chord length: 1234 / 8 = 154.25.
    EXPECT_EQ(p.GetSegmentation().GetMaxDistance(), 154.25);
    p.SetChordLengthMm(0.1);
    EXPECT_EQ(p.GetChordLength(), 1000.0);
    EXPECT_EQ(p.GetChordLengthMm(), 0.1);
    // The plain product would be 0.00005 * 10000 = 0.5, but a chord length of one whole unit is
    // expected.
    p.SetChordLengthMm(0.00005);
    EXPECT_EQ(p.GetChordLength(), 1.0);

    p.SetChordLength(1000.0);
    // The divisor acts on the current chord length: 1000 / 4 = 250.
    p.SetChordDivisor(4.0);
    EXPECT_EQ(p.GetSegmentation().GetSegmentLength(), 250.0);
    // The same divisor again changes nothing, even after the segment length moved.
    p.GetSegmentation().SetSegmentLength(7.0);
    p.SetChordDivisor(4.0);
    EXPECT_EQ(p.GetSegmentation().GetSegmentLength(), 7.0);
}

TEST(CadParameters, CopyTakesEveryField)
{
    MCADTriangulationParameters a;
    // The method, log flag and chord length differ from the defaults checked above, so a copy that
    // dropped one of them would show its default.
    a.SetMethod(3);
    a.SetLogEnabled(true);
    a.SetChordLength(500.0);
    a.SetSurfaceColourMask(L"");
    a.SetColour(4, {0.1f, 0.2f, 0.3f, 1.0f});
    a.SetOptionE(true);
    // Set on the segmentation but read back through its projection, so the copy has to reach the
    // innermost object.
    a.GetSegmentation().SetStartPoint(1, 2);
    const MCADTriangulationParameters b(a);
    EXPECT_EQ(b.GetMethod(), 3);
    EXPECT_TRUE(b.IsLogEnabled());
    EXPECT_EQ(b.GetChordLength(), 500.0);
    EXPECT_EQ(b.GetSurfaceColourMask(), L"");
    EXPECT_EQ(b.GetColour(4).g, 0.2f);
    EXPECT_TRUE(b.GetOptionE());
    EXPECT_TRUE(b.GetSegmentation().GetProjection().HasStartPoint());
    MCADTriangulationParameters c;
    c = a;
    c.Reset();
    EXPECT_EQ(c.GetMethod(), 1);
    EXPECT_FALSE(c.IsLogEnabled());
    // Reset leaves the one field it has no default for.
    EXPECT_TRUE(c.GetOptionE());
}

TEST(CadTriangulationResult, OutcomeByTheTrace)
{
    struct Case {
        std::vector<int32_t> codes;
        int32_t outcome;
    };
    // The outcome depends on which codes occur together, not on the last one. 23 then 24 gives 4,
    // 2 and 3 alone give 1, and all four give 6, also when 2 and 3 are repeated at the end. Adding
    // 21 to the long second row turns 3 into 5. The last five rows hold codes that leave the
    // outcome at 0, among them -1.
    const Case cases[] = {
        {{}, 0},
        {{0, 23, 9, 10, 14, 13, 2, 3, 27, 26, 22, 22}, 3},
        {{0, 23, 9, 10, 14, 13, 21, 2, 3, 27, 26, 22, 22}, 5},
        {{0, 23, 31, 30, 3, 24}, 2},
        {{0, 23, 2, 3, 24}, 6},
        {{0, 23, 24}, 4},
        {{0, 2, 3}, 1},
        {{0, 23, 2, 3, 24, 2, 3}, 6},
        {{0, 31, 30}, 2},
        {{0, 2, 34}, 3},
        {{0, 4}, 4},
        {{0, 6}, 4},
        {{0, 11}, 4},
        {{0, 12}, 4},
        {{0, 33}, 4},
        {{0, 2, 2, 5, 5}, 4},
        {{0, 8}, 0},
        {{0, 17}, 0},
        {{0, 26}, 0},
        {{0, 35}, 0},
        {{0, -1}, 0},
    };
    for (const Case& c : cases) {
        MCADTriangulationResult r;
        // A reset result already holds the leading 0.
        for (size_t i = 1; i < c.codes.size(); ++i)
            r.AddCode(c.codes[i]);
        EXPECT_EQ(r.GetOutcome(), c.outcome) << c.codes.size();
    }
    MCADTriangulationResult r;
    r.AddCode(9);
    r.SetTriangleCount(12);
    r.Reset();
    EXPECT_EQ(r.GetCodes(), std::vector<int32_t>{0});
    EXPECT_EQ(r.GetTriangleCount(), 0);
    EXPECT_FALSE(r.HasCode(9));
}

} // namespace
