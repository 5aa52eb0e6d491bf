/*
 * Runs the fill operators on small contours built in a SurfaceRig and checks the triangles and
 * height records they lay on the lower and upper sides of a parting surface. A test adds its
 * contours, makes an operator on the rig's surface and calls Fill, then reads the result back from
 * the sides' field. Where the state before cutting matters, it calls PrepareContours alone and
 * counts the points in WorkBorder, where hole bridges and splits already show. Score is also
 * called directly, on hand-made point pairs, with no fill run.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>
#include "FillFixtures.h"
#include "tooling/kernel/fill/MtlOperatorFill.h"

using fillfixtures::SurfaceRig;

namespace {

// Expected where a score's divisor is 0: two points at one place for Z, or a segment straight
// along X for the X fill.
constexpr float kLargest = std::numeric_limits<float>::max();

// The corners of a side's triangles as field coordinates.
std::vector<std::vector<std::pair<double, double>>> Corners(const MtlSinglePartingSurface& side)
{
    // Each triangle keeps its own corner order (previous, tip, next), so a test can tell from the
    // middle entry which point was cut.
    std::vector<std::vector<std::pair<double, double>>> out;
    for (const M2dFieldTriangle& t : side.Triangles()) {
        out.emplace_back();
        for (uint32_t c : t.corners)
            out.back().emplace_back(side.GetField()->Point(c).GetX(), side.GetField()->Point(c).GetY());
    }
    return out;
}

// Takes each triangle's absolute area, so winding does not matter. Overlapping triangles count
// twice, so a matching total speaks against overlaps as well as gaps.
double Area(const MtlSinglePartingSurface& side)
{
    double sum = 0;
    for (const auto& t : Corners(side))
        sum += std::fabs((t[1].first - t[0].first) * (t[2].second - t[0].second) -
                         (t[2].first - t[0].first) * (t[1].second - t[0].second)) /
               2;
    return sum;
}

// Makes one point per corner for direct score calls.
struct Pair {
    MtlFillContour c;
    // These point at what AddPoint returned for c. A copied Pair would still point at the first
    // one's points, so the score table builds its pairs in place.
    MtlFillPoint *a, *b;
    Pair(double ax, double ay, int32_t ah, double bx, double by, int32_t bh)
    {
        MtlFillPointData d;
        d.height = ah;
        a = c.AddPoint(d, ax, ay);
        d.height = bh;
        b = c.AddPoint(d, bx, by);
    }
};

} // namespace

TEST(FillOperators, TriangleGoesToBothSidesHalfAGapApart)
{
    SurfaceRig rig;
    // Half of the gap, 2, goes to each side: the corner at height 10 becomes 8 below and 12 above.
    rig.surface.gap = 4;
    rig.AddContour({{0, 0, 10}, {0, 10, 20}, {10, 0, 30}});
    MtlOperatorFillZ op(rig.surface);
    EXPECT_TRUE(op.Fill());
    ASSERT_EQ(rig.LowerCount(), 1u);
    ASSERT_EQ(rig.UpperCount(), 1u);
    for (const auto& [side, shift, facing] :
         {std::tuple{rig.surface.lowerSide, -2, 0}, std::tuple{rig.surface.upperSide, 2, 1}}) {
        const M2dFieldTriangle& t = side->Triangles()[0];
        ASSERT_EQ(t.zdata.size(), 1u);
        const M2dFieldZData& z = t.zdata[0];
        EXPECT_EQ(z.facing, facing);
        EXPECT_EQ(z.origin, 2);
        EXPECT_EQ(z.source, side);
        // Corners (previous, tip, next) with their heights.
        int32_t sum = 0;
        for (int k = 0; k < 3; ++k) {
            const M2dFieldPoint& p = side->GetField()->Point(t.corners[k]);
            // The corner is recognised by its place, not its index, so the check holds whichever
            // point was cut as the tip.
            const int32_t h = p.GetX() == 0 && p.GetY() == 0 ? 10 : p.GetX() == 0 ? 20 : 30;
            EXPECT_EQ(z.z[k], h + shift);
            sum += z.z[k];
        }
        // The heights add up to 10 + 20 + 30 = 60, so the lower side gives 54 and the upper 66.
        EXPECT_EQ(sum, 60 + 3 * shift);
    }
    // The surface's own border points got their contour marks.
    const MtlPartingBorderPoint* p = rig.surface.Border().head->head;
    EXPECT_EQ(p->data.mark, FILL_MARK_OUTER);
    EXPECT_EQ(p->data.tag, rig.surface.Border().head->number);
}

TEST(FillOperators, FlatZFillCutsInCreationOrder)
{
    SurfaceRig rig;
    rig.AddSquare(0, 0, 10, 10, false);
    MtlOperatorFillZ op(rig.surface);
    op.Fill();
    // Every score is 0: the first-made point is cut first, then the next one.
    const auto tris = Corners(*rig.surface.lowerSide);
    ASSERT_EQ(tris.size(), 2u);
    using P = std::pair<double, double>;
    // The tip (0, 0) stands between its neighbours (10, 0) and (0, 10). Once it is gone, (0, 10)
    // is the next tip, between (10, 0) and (10, 10).
    EXPECT_EQ(tris[0], (std::vector<P>{{10, 0}, {0, 0}, {0, 10}}));
    EXPECT_EQ(tris[1], (std::vector<P>{{10, 0}, {0, 10}, {10, 10}}));
}

TEST(FillOperators, ScoresOfTheMembers)
{
    SurfaceRig rig;
    rig.AddSquare(0, 0, 10, 10, false);
    MtlOperatorFillZ z(rig.surface);
    MtlOperatorFillX x(rig.surface);
    MtlOperatorFillY y(rig.surface);
    // With no width the expected offset score between contours is the plain negated distance, -5
    // for the segment (3, 4).
    rig.surface.width = 0;
    MtlOperatorFillOffset offset(rig.surface);
    MtlOperatorFillNormals normals(rig.surface);
    const struct {
        const char* what;
        const MtlOperatorFillMaxDelta& op;
        Pair pair;
        // Equal numbers put both points in one contour, different ones make the segment run
        // between two contours.
        uint32_t numberA, numberB;
        uint8_t markA;
        float expected;
    } cases[] = {
        {"Z slope", z, {0, 0, 0, 3, 4, 10}, 1, 1, 1, 2.0f},
        {"Z same place", z, {5, 5, 0, 5, 5, 9}, 1, 1, 1, kLargest},
        {"X along", x, {0, 0, 0, 4, 0, 0}, 1, 1, 1, kLargest},
        {"X diagonal", x, {0, 0, 0, 4, 2, 0}, 1, 1, 1, 2.0f},
        {"Y across", y, {0, 0, 0, 4, 0, 0}, 1, 1, 1, 0.0f},
        {"offset between contours", offset, {0, 0, 0, 3, 4, 0}, 1, 2, 1, -5.0f},
        {"offset within a contour", offset, {0, 0, 0, 3, 4, 0}, 1, 1, 1, -1e20f},
        {"normals from an outer point", normals, {0, 0, 0, 1, 0, 0}, 1, 1, 1, 1.0f},
        {"normals from a hole point", normals, {0, 0, 0, 1, 0, 0}, 1, 1, 2, 2.0f},
        {"normals between contours", normals, {0, 0, 0, 1, 0, 0}, 1, 2, 1, 5.0f},
    };
    for (const auto& tc : cases) {
        // The table is const, but the points behind the pair's pointers are not, so each case can
        // still fill in its data here.
        MtlFillPoint& a = *tc.pair.a;
        MtlFillPoint& b = *tc.pair.b;
        a.data.contourNumber = tc.numberA;
        b.data.contourNumber = tc.numberB;
        a.data.mark = tc.markA;
        b.data.mark = FILL_MARK_OUTER;
        // a points along the segment, b across it.
        a.data.direction[0] = 1;
        b.data.direction[1] = 1;
        // Exact comparison works because the numbers come out whole: the segment (3, 4) is 5 long,
        // so a rise of 10 scores 2, and (4, 2) scores 4 / 2 = 2 for X.
        EXPECT_EQ(tc.op.Score(a, b), tc.expected) << tc.what;
    }
}

TEST(FillOperators, CentreOfTheMouldBoxTruncates)
{
    SurfaceRig rig;
    M2dFieldBox& box = *rig.root.GetBox();
    box.minX = -10;
    box.maxX = 11;
    box.minY = -7;
    box.maxY = 8;
    box.cutX = box.cutY = 0;
    rig.AddSquare(0, 0, 10, 10, false);
    MtlOperatorFillCenter op(rig.surface);
    // The extents sum to 1 on both axes, and half of that, 0.5, must become 0 rather than round up
    // to 1.
    EXPECT_EQ(op.CentreX(), 0);
    EXPECT_EQ(op.CentreY(), 0);
}

TEST(FillOperators, DirectionalFillsSplitAtTurningPoints)
{
    // A split puts both ends of its cut into both parts, so the six points of the L become 3 + 5 =
    // 8.
    const struct {
        const char* what;
        std::vector<fillfixtures::BorderCorner> contour;
        bool alongY;
        std::vector<uint32_t> counts; // points per contour after the preparation
    } cases[] = {
        {"L across X", {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 20, 0}, {20, 20, 0}, {20, 0, 0}}, false, {3, 5}},
        {"convex", {{0, 0, 0}, {0, 10, 5}, {10, 12, 0}, {12, 0, 5}}, false, {4}},
        {"monotone across Y", {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 20, 0}, {20, 20, 0}, {20, 0, 0}}, true, {6}},
    };
    for (const auto& tc : cases) {
        SurfaceRig rig;
        rig.AddContour(tc.contour);
        MtlOperatorFillX x(rig.surface);
        MtlOperatorFillY y(rig.surface);
        // The cast gives both arms of the conditional one base type, so that op can refer to
        // either operator.
        MtlOperatorFillMaxDeltaDirectional& op = tc.alongY ? static_cast<MtlOperatorFillMaxDeltaDirectional&>(y) : x;
        op.PrepareContours();
        std::vector<uint32_t> counts;
        for (const MtlFillContour* c = op.WorkBorder().head; c; c = c->next)
            counts.push_back(c->pointCount);
        EXPECT_EQ(counts, tc.counts) << tc.what;
        // The whole fill still covers the contour with n - 2 triangles.
        SurfaceRig fresh;
        fresh.AddContour(tc.contour);
        MtlOperatorFillX fx(fresh.surface);
        MtlOperatorFillY fy(fresh.surface);
        (tc.alongY ? static_cast<MtlOperatorFillBase&>(fy) : fx).Fill();
        // Splitting leaves the total unchanged: the L's parts give (3 - 2) + (5 - 2) = 4
        // triangles, the same as 6 - 2.
        EXPECT_EQ(fresh.LowerCount(), tc.contour.size() - 2) << tc.what;
    }
}

TEST(FillOperators, HolesJoinOnlyWithinTheirRegion)
{
    for (const bool sameRegion : {true, false}) {
        SurfaceRig rig;
        rig.AddSquare(0, 0, 30, 30, false, 0, 5);
        rig.AddSquare(10, 10, 20, 20, true, sameRegion ? 0 : 1, 5);
        MtlOperatorFillZ op(rig.surface);
        op.Fill();
        // A second, equal rig is only prepared, so the work contours can be counted before any
        // triangle is cut.
        SurfaceRig probe;
        probe.AddSquare(0, 0, 30, 30, false, 0, 5);
        probe.AddSquare(10, 10, 20, 20, true, sameRegion ? 0 : 1, 5);
        MtlOperatorFillZ prepared(probe.surface);
        prepared.PrepareContours();
        std::vector<uint32_t> counts;
        for (const MtlFillContour* c = prepared.WorkBorder().head; c; c = c->next)
            counts.push_back(c->pointCount);
        if (sameRegion) {
            // The bridge doubles its two ends: 4 + 4 + 2 = 10 points in one contour, and so 10 - 2
            // = 8 triangles.
            EXPECT_EQ(counts, std::vector<uint32_t>{10});
            EXPECT_EQ(rig.LowerCount(), 8u);
            EXPECT_DOUBLE_EQ(Area(*rig.surface.lowerSide), 900 - 100);
        } else {
            // In another region the inner square is not joined but filled as a contour of its own,
            // two triangles for each square.
            EXPECT_EQ(counts, (std::vector<uint32_t>{4, 4}));
            EXPECT_EQ(rig.LowerCount(), 4u);
        }
        EXPECT_EQ(rig.UpperCount(), rig.LowerCount());
    }
}

TEST(FillOperators, SharedLowerPointMakesOnlyTheUpperTriangle)
{
    SurfaceRig rig;
    // The third corner stands on the lower point of the first.
    rig.AddContour({{0, 0, 0}, {0, 10, 0}, {10, 0, 0, 0}});
    // The contour is a ring, so the point before the first is the last one added, (10, 0). Sharing
    // the lower element leaves the lower triangle only two distinct corners, while the upper
    // elements stay apart.
    rig.surface.Border().head->head->previous->data.pointElement->lower =
        rig.surface.Border().head->head->data.pointElement->lower;
    MtlOperatorFillZ op(rig.surface);
    op.Fill();
    EXPECT_EQ(rig.LowerCount(), 0u);
    EXPECT_EQ(rig.UpperCount(), 1u);
}

TEST(FillOperators, HorizontalFillLaysZeroRecords)
{
    SurfaceRig rig;
    // The contour lies at height 70, yet the records must hold 0: this fill does not carry the
    // border's heights over.
    rig.AddSquare(0, 0, 10, 10, false, 0, 70);
    MtlOperatorFillHorizontal op(rig.surface);
    EXPECT_TRUE(op.Fill());
    ASSERT_EQ(rig.LowerCount(), 2u);
    ASSERT_EQ(rig.UpperCount(), 2u);
    for (const auto& [side, facing] : {std::pair{rig.surface.lowerSide, 0}, std::pair{rig.surface.upperSide, 1}})
        for (const M2dFieldTriangle& t : side->Triangles()) {
            const M2dFieldZData& z = t.zdata[0];
            // The OR is 0 only if all three heights are 0, negative ones included.
            EXPECT_EQ(z.z[0] | z.z[1] | z.z[2], 0);
            EXPECT_EQ(z.facing, facing);
            EXPECT_EQ(z.origin, 2);
        }
    EXPECT_DOUBLE_EQ(Area(*rig.surface.upperSide), 100);
}

TEST(FillOperators, EveryPreparedPointIsReleasedOnce)
{
    SurfaceRig rig;
    rig.AddSquare(0, 0, 30, 30, false);
    rig.AddSquare(10, 10, 20, 20, true);
    // Counts the calls Fill makes to the two overrides and passes each on to the base class, so
    // the fill itself runs unchanged.
    struct Counting : MtlOperatorFillNormals {
        using MtlOperatorFillNormals::MtlOperatorFillNormals;
        int prepared = 0, released = 0;
        void PreparePoint(MtlFillPoint& p, const MtlFillPoint* s) override
        {
            ++prepared;
            MtlOperatorFillNormals::PreparePoint(p, s);
            EXPECT_TRUE(p.data.hasDirection);
        }
        void ReleasePoint(MtlFillPoint& p) override
        {
            ++released;
            // Checked before the base call: a point must still hold its direction when its release
            // begins.
            EXPECT_TRUE(p.data.hasDirection);
            MtlOperatorFillNormals::ReleasePoint(p);
        }
    } op(rig.surface);
    op.Fill();
    // The eight corners and the two new ends of the bridge.
    EXPECT_EQ(op.prepared, 10);
    // Read while op is still alive, so all the releases have to happen within Fill and not in the
    // destructor.
    EXPECT_EQ(op.released, 10);
    EXPECT_EQ(rig.LowerCount(), 8u);
    EXPECT_DOUBLE_EQ(Area(*rig.surface.lowerSide), 800);
}
