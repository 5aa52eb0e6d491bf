// The split points of the automatic projection on a ring of an outline round one hole.
#include <gtest/gtest.h>

#include <cmath>

#include "FillFixtures.h"
#include "common/MInternalUnits.h"
#include "tooling/kernel/calculation/MtlProjectionSplit.h"

using fillfixtures::SurfaceRig;

namespace {

// The hole's points in its own order (it runs counter-clockwise, so its corners come
// lower left, lower right, upper right, upper left).
std::vector<MtlPartingBorderPoint*> Points(MtlPartingBorderContour* c)
{
    std::vector<MtlPartingBorderPoint*> out;
    MtlPartingBorderPoint* p = c->head;
    for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next)
        out.push_back(p);
    return out;
}

} // namespace

TEST(ProjectionSplit, TheContoursMustBeOneOutlineRoundOneHole)
{
    struct Case {
        int holes, outers;
        int32_t code;
    };
    const Case cases[] = {{1, 1, MtlProjectionSplit::kOk},
                          {0, 1, MtlProjectionSplit::kNoHole},
                          {2, 1, MtlProjectionSplit::kTwoHoles},
                          {1, 2, MtlProjectionSplit::kTwoOuters}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.holes << " holes, " << c.outers << " outers");
        SurfaceRig rig;
        for (int i = 0; i < c.outers; ++i)
            rig.AddSquare(100 * i - 100, -100, 100 * i + 100, 100, false);
        for (int i = 0; i < c.holes; ++i)
            rig.AddSquare(-50 + 30 * i, -10, -30 + 30 * i, 10, true);
        MtlProjectionSplit split(&rig.surface);
        EXPECT_EQ(split.FindSplitContours(), c.code == MtlProjectionSplit::kOk);
        EXPECT_EQ(split.result, c.code);
    }
}

TEST(ProjectionSplit, TheCornersOfTheHoleAreFoundAndAPickKeepsTheirOrder)
{
    SurfaceRig rig;
    rig.AddSquare(-100, -100, 100, 100, false);
    // The hole's lower left corner is cut: only (-21, -20) turns from -Y onto +X there.
    MtlPartingBorderContour* hole = rig.AddContour(
        {{-20, -19, 0}, {-21, -20, 0}, {0, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}});
    MtlProjectionSplit split(&rig.surface);
    const std::vector<MtlPartingBorderPoint*> p = Points(hole);
    EXPECT_EQ(MtlProjectionSplit::CornerCode(*p[2]), 11); // a straight run along +X
    ASSERT_TRUE(split.FindSplitPoints()) << split.result;
    EXPECT_EQ(split.GetSlot(0).point, p[1]);
    EXPECT_EQ(split.GetSlot(1).point, p[3]);
    EXPECT_EQ(split.GetSlot(2).point, p[4]);
    EXPECT_EQ(split.GetSlot(3).point, p[5]);
    // Corner 1 may move along the hole between corners 0 and 2, not beyond them.
    EXPECT_TRUE(split.SetSplitPoint(1, p[2]));
    EXPECT_EQ(split.GetSlot(1).point, p[2]);
    EXPECT_FALSE(split.SetSplitPoint(1, p[5]));
    EXPECT_EQ(split.result, MtlProjectionSplit::kSplitOrder);
    EXPECT_EQ(split.GetSlot(1).point, p[2]);
    // A point of the outline is no split point; the code stays.
    split.result = MtlProjectionSplit::kOk;
    EXPECT_FALSE(split.SetSplitPoint(1, rig.surface.Border().head->head));
    EXPECT_EQ(split.result, MtlProjectionSplit::kOk);
    EXPECT_TRUE(split.CheckSplitPoints());
    EXPECT_EQ(MtlProjectionSplit::SplitErrorText(8), L"Split points are not in correct order on contour!");
    EXPECT_EQ(MtlProjectionSplit::SplitErrorText(42), L"Unknown error!");
}

TEST(ProjectionSplit, DefaultCutsGiveEveryPieceItsSidesDirection)
{
    const auto mm = [](double v) { return int32_t(std::lround(v * StdBase::MInternalUnits::Get())); };
    SurfaceRig rig;
    rig.AddSquare(0, 0, mm(100), mm(100), false);
    rig.AddSquare(mm(40), mm(40), mm(60), mm(60), true);
    MtlProjectionSplit split(&rig.surface);
    ASSERT_TRUE(split.FindSplitPoints()) << split.result;
    ASSERT_TRUE(split.ProjectSplitPoints()) << split.result;
    // The image of the lower left corner on the bottom, the lower right on the right side.
    EXPECT_EQ(split.Projection(0)->x, mm(40));
    EXPECT_EQ(split.Projection(0)->y, 0);
    EXPECT_EQ(split.Projection(2)->x, mm(100));
    EXPECT_EQ(split.Projection(2)->y, mm(40));
    // Cast again by the split itself, the images are the same points.
    ASSERT_TRUE(split.ExecuteSplit()) << MtlProjectionSplit::SplitErrorText(split.result).c_str();
    EXPECT_EQ(split.GetSlot(0).point, nullptr);
    // Cuts at the four corners from images 0, 1, 4 and 5: one piece per side, the ring
    // itself the left one.
    EXPECT_EQ(rig.root.PartingSurfaces().size(), 4u);
    const double directions[8][2] = {{0, -1}, {0, -1}, {1, 0}, {1, 0}, {0, 1}, {0, 1}, {-1, 0}, {-1, 0}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        MtlPartingSurface* piece = split.Piece(i);
        EXPECT_EQ(piece != nullptr, i == 0 || i == 2 || i == 4 || i == 6);
        if (!piece)
            continue;
        EXPECT_EQ(piece->fillType, 3);
        EXPECT_EQ(piece->projectionDirection[0], directions[i][0]);
        EXPECT_EQ(piece->projectionDirection[1], directions[i][1]);
        EXPECT_EQ(piece->Border().contourCount, 1u);
    }
    EXPECT_EQ(split.Piece(6), &rig.surface);
}

// The window shows these texts as they stand, one per code.
TEST(ProjectionSplit, EachCodeHasItsText)
{
    const wchar_t* texts[] = {L"Split OK",
                              L"Not all split points were found!",
                              L"Not able to project all 4 points!",
                              L"Not all points were projected on outer contour!",
                              L"Inner contour not found!",
                              L"Two inner contours found!",
                              L"Outer contour not found!",
                              L"Two outer contours found!",
                              L"Split points are not in correct order on contour!",
                              L"Projected points not in correct order!"};
    for (int32_t code = 0; code < 10; ++code)
        EXPECT_EQ(MtlProjectionSplit::SplitErrorText(code), texts[code]) << code;
    for (const int32_t other : {-1, 10, 42})
        EXPECT_EQ(MtlProjectionSplit::SplitErrorText(other), L"Unknown error!") << other;
}

// The outline's bottom runs within a millimetre of the part's: the lower side's image is
// missing, so nothing is cut.
TEST(ProjectionSplit, AMissedProjectionCutsNothing)
{
    const auto mm = [](double v) { return int32_t(std::lround(v * StdBase::MInternalUnits::Get())); };
    SurfaceRig rig;
    rig.AddSquare(0, mm(39.5), mm(100), mm(100), false);
    rig.AddSquare(mm(40), mm(40), mm(60), mm(60), true);
    MtlProjectionSplit split(&rig.surface);
    ASSERT_TRUE(split.FindSplitPoints()) << split.result;
    EXPECT_FALSE(split.ExecuteSplit());
    EXPECT_EQ(split.result, MtlProjectionSplit::kProjectionMissing);
    EXPECT_EQ(rig.root.PartingSurfaces().size(), 1u);
    EXPECT_EQ(rig.surface.Border().contourCount, 2u);
}
