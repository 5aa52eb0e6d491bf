// The freeform grid fill: grid cells inside the border, border points on the grid lines,
// the bubble's heights inside and the refusal of grids too fine.
#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>
#include "FillFixtures.h"
#include "tooling/kernel/fill/MtlFillDispatch.h"
#include "tooling/kernel/fill/MtlOperatorFillFreeform.h"

using fillfixtures::BorderCorner;
using fillfixtures::SurfaceRig;

namespace {

constexpr int32_t kMm = 1000;

void SetSteps(MtlPartingSurface& s, int32_t step)
{
    s.bubble.gridStepX = s.bubble.gridStepY = step;
    s.fillType = FILL_TYPE_FREEFORM;
}

uint32_t BorderPoints(const MtlPartingSurface& s)
{
    uint32_t n = 0;
    for (const MtlPartingBorderContour* c = s.Border().head; c; c = c->next)
        n += c->pointCount;
    return n;
}

// Twice the signed area of a side triangle over its field's points (negative clockwise).
double TwiceArea(const M2dField& f, const M2dFieldTriangle& t)
{
    const M2dFieldPoint &a = f.Point(t.corners[0]), &b = f.Point(t.corners[1]), &c = f.Point(t.corners[2]);
    return (b.GetX() - a.GetX()) * (c.GetY() - a.GetY()) - (b.GetY() - a.GetY()) * (c.GetX() - a.GetX());
}

} // namespace

// A 10 mm square with its height rising along x, at 1 mm steps: every grid point is a
// corner, the inner ones lie near the plane the border spans (the bubble stops at its
// gradient tolerance), the lower side half a gap
// below and the upper side a whole gap above.
TEST(FreeformFill, ASquareAtMillimetreStepsGivesTheWholeGrid)
{
    SurfaceRig rig;
    auto h = [](int32_t x) { return 500 + x / 10; };
    rig.AddContour({{0, 0, h(0)}, {0, 10 * kMm, h(0)}, {10 * kMm, 10 * kMm, h(10 * kMm)}, {10 * kMm, 0, h(10 * kMm)}});
    SetSteps(rig.surface, kMm);
    rig.surface.gap = 4;
    ASSERT_TRUE(FillSurface(rig.surface, false));
    EXPECT_EQ(rig.surface.appliedFillType, FILL_TYPE_FREEFORM);
    EXPECT_EQ(BorderPoints(rig.surface), 40u);
    ASSERT_EQ(rig.LowerCount(), 200u);
    ASSERT_EQ(rig.UpperCount(), 200u);
    std::map<uint32_t, int32_t> lowerHeights;
    double area = 0;
    for (const M2dFieldTriangle& t : rig.surface.lowerSide->Triangles()) {
        const double a = TwiceArea(rig.lower, t);
        EXPECT_LT(a, 0); // clockwise, as the other fills make them
        area -= a / 2;
        ASSERT_EQ(t.zdata.size(), 1u);
        EXPECT_EQ(t.zdata[0].origin, 2);
        EXPECT_EQ(t.zdata[0].facing, 0);
        for (int k = 0; k < 3; ++k)
            lowerHeights[t.corners[k]] = t.zdata[0].z[k];
    }
    EXPECT_DOUBLE_EQ(area, 100.0 * kMm * kMm);
    ASSERT_EQ(lowerHeights.size(), 121u);
    int onBorder = 0;
    for (const auto& [point, z] : lowerHeights) {
        const M2dFieldPoint& p = rig.lower.Point(point);
        const bool border = p.GetX() == 0 || p.GetY() == 0 || p.GetX() == 10 * kMm || p.GetY() == 10 * kMm;
        onBorder += border;
        if (border)
            EXPECT_EQ(z + 2, h(int32_t(p.GetX()))) << p.GetX() << " " << p.GetY();
        else
            EXPECT_NEAR(z + 2, h(int32_t(p.GetX())), 50) << p.GetX() << " " << p.GetY();
    }
    EXPECT_EQ(onBorder, 40);
    // Both sides take the grid's triangles in one order.
    for (size_t i = 0; i < rig.UpperCount(); ++i) {
        const M2dFieldZData& up = rig.surface.upperSide->Triangles()[i].zdata[0];
        EXPECT_EQ(up.facing, 1);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(up.z[k], rig.surface.lowerSide->Triangles()[i].zdata[0].z[k] + 6);
    }
}

// Border points go in only where a segment crosses a grid line; whatever the border, the
// triangles cover exactly what it encloses.
TEST(FreeformFill, BorderPointsAtTheLinesCrossedAndTheAreaEnclosed)
{
    const struct Case {
        const char* name;
        std::vector<BorderCorner> outer;
        std::vector<BorderCorner> hole; // counter-clockwise
        uint32_t borderPoints; // afterwards
        double area; // in square millimetres
    } cases[] = {
        {"a segment over three lines each way",
         {{500, 500, 0}, {500, 900, 0}, {3500, 900, 0}, {3500, 500, 0}},
         {},
         10,
         1.2},
        {"a side on a grid line", {{1000, 500, 0}, {1000, 900, 0}, {1500, 900, 0}, {1500, 500, 0}}, {}, 4, 0.2},
        {"a slanted triangle",
         {{200, 300, 0}, {2600, 4100, 0}, {4300, 700, 0}},
         {},
         0, // not counted
         0.5 * std::fabs((2.4 * 0.4) - (3.8 * 4.1))},
        {"a hole inside one cell",
         {{0, 0, 0}, {0, 5000, 0}, {5000, 5000, 0}, {5000, 0, 0}},
         {{2200, 2200, 0}, {2800, 2200, 0}, {2800, 2800, 0}, {2200, 2800, 0}},
         24,
         25 - 0.36},
        {"a hole across lines",
         {{0, 0, 0}, {0, 5000, 0}, {5000, 5000, 0}, {5000, 0, 0}},
         {{1500, 1500, 0}, {3500, 1500, 0}, {3500, 3500, 0}, {1500, 3500, 0}},
         20 + 12,
         25 - 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceRig rig;
        rig.AddContour(c.outer);
        if (!c.hole.empty())
            rig.AddContour(c.hole);
        SetSteps(rig.surface, kMm);
        ASSERT_TRUE(FillSurface(rig.surface, false));
        if (c.borderPoints)
            EXPECT_EQ(BorderPoints(rig.surface), c.borderPoints);
        double area = 0;
        for (const M2dFieldTriangle& t : rig.surface.lowerSide->Triangles()) {
            const double a = TwiceArea(rig.lower, t);
            EXPECT_LT(a, 0);
            area -= a / 2;
        }
        EXPECT_NEAR(area / (double(kMm) * kMm), c.area, 1e-6);
        EXPECT_EQ(rig.LowerCount(), rig.UpperCount());
    }
}

// Steps that are not positive, or so fine that the grid would have more points than it
// may, are refused before anything changes: the sides keep their fill, the border its points.
TEST(FreeformFill, GridsTooFineAreRefusedUntouched)
{
    const struct {
        int32_t step;
        MtlFreeformCode code;
    } cases[] = {{0, kFreeformNoStep}, {-5, kFreeformNoStep}, {1, kFreeformTooManyPoints}, {kMm, kFreeformDone}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        SurfaceRig rig;
        rig.AddSquare(0, 0, 10000 * kMm, 10 * kMm, false, 0, 40);
        SetSteps(rig.surface, c.step);
        M2dFieldTriangle marker;
        marker.corners[1] = 1;
        marker.corners[2] = 2;
        rig.surface.lowerSide->Triangles().push_back(marker);
        EXPECT_EQ(CheckFreeformGrid(rig.surface), c.code);
        const bool refused = c.code != kFreeformDone;
        if (c.step == kMm)
            continue; // a fill of 100000 cells is not this test's
        EXPECT_EQ(FillSurface(rig.surface, false), !refused);
        EXPECT_EQ(rig.surface.appliedFillType, FILL_TYPE_NONE);
        EXPECT_EQ(rig.LowerCount(), 1u);
        EXPECT_EQ(BorderPoints(rig.surface), 4u);
    }
}

// A band cut first: the pieces next to the contours are filled by the band's mode, the rest
// freeform, all without a gap; together they cover the surface once.
TEST(FreeformFill, ABandIsFilledApartFromTheRest)
{
    const struct {
        int32_t mode;
        int32_t bandType; // applied to the band's pieces
        double area; // of all pieces, square millimetres
    } cases[] = {{0, FILL_TYPE_FREEFORM, 400 - 16}, {1, FILL_TYPE_OFFSET, 400 - 16}, {2, FILL_TYPE_NONE, 256 - 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        SurfaceRig rig;
        rig.AddSquare(0, 0, 20 * kMm, 20 * kMm, false);
        rig.AddSquare(8 * kMm, 8 * kMm, 12 * kMm, 12 * kMm, true);
        SetSteps(rig.surface, kMm);
        rig.surface.bubble.bandGridStepX = rig.surface.bubble.bandGridStepY = kMm / 2;
        rig.surface.bubble.bandWidth = 2 * kMm;
        rig.surface.bubble.bandFillMode = c.mode;
        rig.surface.gap = 4;
        ASSERT_TRUE(FillSurface(rig.surface, false));
        double area = 0;
        int bandPieces = 0, restPieces = 0;
        for (MtlPartingSurface& s : rig.root.PartingSurfaces().Surfaces()) {
            SCOPED_TRACE(s.number);
            EXPECT_EQ(s.gap, 0);
            EXPECT_EQ(s.bubble.bandWidth, 0);
            const bool band = s.width == 2 * kMm;
            (band ? bandPieces : restPieces)++;
            EXPECT_EQ(s.appliedFillType, band ? c.bandType : FILL_TYPE_FREEFORM);
            if (!band)
                EXPECT_EQ(s.width, 0);
            if (band)
                EXPECT_EQ(s.bubble.gridStepX, kMm / 2);
            for (const M2dFieldTriangle& t : s.lowerSide->Triangles())
                area -= TwiceArea(rig.lower, t) / 2;
        }
        EXPECT_EQ(bandPieces, 2); // along the outline and round the hole
        EXPECT_EQ(restPieces, 1);
        EXPECT_NEAR(area / (double(kMm) * kMm), c.area, 1e-6);
    }
}
