// Carrying a section of a parting line across its surface: the images of its ends and
// turns, the heights they take, the refusals, and the strip a projection with cuts leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FillFixtures.h"
#include "common/MInternalUnits.h"
#include "tooling/kernel/editing/MtlProjection.h"

using fillfixtures::SurfaceRig;

namespace {

int32_t Mm(double mm) { return int32_t(std::lround(mm * StdBase::MInternalUnits::Get())); }

// A strip 100 mm long and `height` mm high, clockwise: up the left side, along the top
// through the points on `top` (x in mm with their heights in mm) and back along the bottom
// through the points on `bottom`.
struct Strip {
    SurfaceRig rig;
    MtlPartingBorderContour* contour;
    Strip(std::vector<std::pair<double, double>> top, std::vector<double> bottom, double height = 20)
    {
        std::vector<fillfixtures::BorderCorner> corners = {{0, 0, 0}, {0, Mm(height), 0}};
        for (const auto& [x, h] : top)
            corners.push_back({Mm(x), Mm(height), Mm(h)});
        corners.push_back({Mm(100), Mm(height), 0});
        corners.push_back({Mm(100), 0, 0});
        for (double x : bottom)
            corners.push_back({Mm(x), 0, 0});
        contour = rig.AddContour(corners);
    }
    MtlPartingBorderPoint* At(double x, double y)
    {
        MtlPartingBorderPoint* p = contour->head;
        for (uint32_t i = 0; i < contour->pointCount; ++i, p = p->next)
            if (p->x == Mm(x) && p->y == Mm(y))
                return p;
        return nullptr;
    }
    double HeightAt(double x, double y)
    {
        MtlPartingBorderPoint* p = At(x, y);
        return p ? p->data.height / StdBase::MInternalUnits::Get() : NAN;
    }
};

} // namespace

TEST(Projection, TheSectionsEndsAndTurnsReachTheFarSideWithTheirHeights)
{
    // The top from 20 to 60 mm with a rise at 40 mm, carried down onto the bottom, where a
    // point at 50 mm lies between the images.
    Strip strip({{20, 5}, {40, 9}, {60, 7}}, {50});
    MtlPartingBorderPoint* hitA = nullptr;
    MtlPartingBorderPoint* hitB = nullptr;
    ASSERT_EQ(ProjectSection(strip.rig.surface, strip.At(20, 20), strip.At(60, 20), 0, -1, &hitA, &hitB),
              kProjectionDone);
    ASSERT_EQ(hitA, strip.At(20, 0));
    ASSERT_EQ(hitB, strip.At(60, 0));
    EXPECT_TRUE(hitA->data.kind & BORDER_POINT_PROJECTED);
    EXPECT_DOUBLE_EQ(strip.HeightAt(20, 0), 5);
    EXPECT_DOUBLE_EQ(strip.HeightAt(40, 0), 9);
    EXPECT_DOUBLE_EQ(strip.HeightAt(50, 0), 8); // halfway between 7 at 60 and 9 at 40
    EXPECT_DOUBLE_EQ(strip.HeightAt(60, 0), 7);
    EXPECT_EQ(strip.contour->pointCount, 11u);
    EXPECT_EQ(strip.rig.surface.projectionDirection[0], 0);
    EXPECT_EQ(strip.rig.surface.projectionDirection[1], -1);
}

TEST(Projection, CodesAndTheirEffects)
{
    struct Case {
        const char* what;
        double height; // of the strip, mm
        double ax, bx; // the section's ends on the top
        int32_t code;
        uint32_t pointsAfter;
    };
    // The strip's corners and the top's two points make 6 points before.
    const Case cases[] = {
        {"one point casts one ray", 20, 30, 30, kProjectionDone, 7},
        {"the end on the positive side", 20, 60, 30, kProjectionWrongSide, 6},
        {"a far side within the first millimetre", 0.5, 30, 30, kProjectionNoStartHit, 6},
        {"a straight section", 20, 30, 60, kProjectionDone, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Strip strip({{30, 3}, {60, 4}}, {}, c.height);
        MtlPartingBorderPoint* hitA = nullptr;
        MtlPartingBorderPoint* hitB = nullptr;
        EXPECT_EQ(ProjectSection(strip.rig.surface, strip.At(c.ax, c.height), strip.At(c.bx, c.height), 0, -1, &hitA,
                                 &hitB),
                  c.code);
        // The images, once made, stay; the points made are the images alone.
        EXPECT_EQ(strip.contour->pointCount, c.pointsAfter);
        if (c.code == kProjectionDone) {
            EXPECT_EQ(hitB, c.ax == c.bx ? hitA : strip.At(c.bx, 0));
            EXPECT_DOUBLE_EQ(strip.HeightAt(c.ax, 0), 3);
        } else {
            EXPECT_EQ(hitA, nullptr);
        }
    }
}

TEST(Projection, EndsOnTwoContoursAreRefused)
{
    SurfaceRig rig;
    MtlPartingBorderContour* outline = rig.AddSquare(0, 0, Mm(100), Mm(100), false);
    MtlPartingBorderContour* hole = rig.AddSquare(Mm(40), Mm(40), Mm(60), Mm(60), true);
    EXPECT_EQ(ProjectSection(rig.surface, outline->head, hole->head, 1, 0), kProjectionOtherContour);
    EXPECT_EQ(outline->pointCount + hole->pointCount, 8u);
}

TEST(Projection, TheCutsLeaveTheStripBetweenTheSectionAndItsImage)
{
    Strip strip({{20, 5}, {60, 7}}, {});
    MtlPartingSurface& surface = strip.rig.surface;
    EXPECT_EQ(ProjectAndCut(surface, strip.At(20, 20), strip.At(60, 20), 0, -1, true), kProjectionDone);
    EXPECT_EQ(strip.rig.root.PartingSurfaces().size(), 3u);
    ASSERT_EQ(surface.Border().contourCount, 1u);
    double xMin = 1e300, xMax = -1e300;
    const MtlPartingBorderPoint* p = surface.Border().head->head;
    for (uint32_t i = 0; i < surface.Border().head->pointCount; ++i, p = p->next) {
        xMin = std::min(xMin, p->x);
        xMax = std::max(xMax, p->x);
    }
    EXPECT_EQ(surface.Border().head->pointCount, 4u);
    EXPECT_EQ(xMin, Mm(20));
    EXPECT_EQ(xMax, Mm(60));
    EXPECT_EQ(surface.fillType, 3);
    EXPECT_EQ(surface.projectionDirection[1], -1);
}
