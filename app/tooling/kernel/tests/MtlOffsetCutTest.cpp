// The offset cut: the band along the chosen contour stays, the rest becomes a new surface
// with the offset line as its border there; widths, heights and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "FillFixtures.h"
#include "common/MInternalUnits.h"
#include "tooling/kernel/editing/MtlOffsetCut.h"

using fillfixtures::SurfaceRig;

namespace {

int32_t Mm(double mm) { return int32_t(std::lround(mm * StdBase::MInternalUnits::Get())); }

struct Extent {
    double xMin = 1e300, xMax = -1e300;
    int32_t hMin = INT32_MAX, hMax = INT32_MIN;
};
Extent ExtentOf(const MtlPartingBorderContour* c)
{
    Extent e;
    const MtlPartingBorderPoint* p = c->head;
    for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next) {
        e.xMin = std::min(e.xMin, p->x);
        e.xMax = std::max(e.xMax, p->x);
        e.hMin = std::min(e.hMin, p->data.height);
        e.hMax = std::max(e.hMax, p->data.height);
    }
    return e;
}

// A block outline 0-100 mm round the part's line 40-60 mm, whose points are 5 mm high.
struct Ring {
    SurfaceRig rig;
    MtlPartingBorderContour* outline;
    MtlPartingBorderContour* line;
    Ring()
    {
        outline = rig.AddSquare(0, 0, Mm(100), Mm(100), false);
        line = rig.AddSquare(Mm(40), Mm(40), Mm(60), Mm(60), true, 0, Mm(5));
        rig.surface.width = Mm(10);
    }
    void SelectOn(MtlPartingBorderContour* c)
    {
        rig.surface.selection.start = rig.surface.selection.end = {&rig.surface, c, c->head};
    }
};

} // namespace

TEST(OffsetCut, TheBandAlongThePartsLineStaysAndTheRestIsANewSurface)
{
    Ring ring;
    ring.SelectOn(ring.line);
    MtlOffsetCutParameters parameters;
    parameters.distance = Mm(3);
    int32_t code = -1;
    MtlPartingSurface* made = OffsetCut(ring.rig.surface, parameters, code);
    ASSERT_EQ(code, kOffsetCutDone);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ring.rig.root.PartingSurfaces().size(), 2u);
    EXPECT_DOUBLE_EQ(ring.rig.surface.width, Mm(3));
    EXPECT_DOUBLE_EQ(made->width, Mm(7));
    // The band: the part's line as a hole and the offset line round it as its outline.
    MtlPartingBorder& band = ring.rig.surface.Border();
    ASSERT_EQ(band.contourCount, 2u);
    EXPECT_EQ(band.head, ring.line);
    const MtlPartingBorderContour* offset = band.head->next;
    EXPECT_TRUE(offset->outer);
    EXPECT_GT(offset->GetArea(), 0);
    const Extent e = ExtentOf(offset);
    EXPECT_NEAR(e.xMin, Mm(37), 1);
    EXPECT_NEAR(e.xMax, Mm(63), 1);
    // The line's heights carried over (smoothing a constant truncates within a unit).
    EXPECT_NEAR(e.hMin, Mm(5), 1);
    EXPECT_NEAR(e.hMax, Mm(5), 1);
    // The rest: the block's outline round the offset line as a hole.
    MtlPartingBorder& rest = made->Border();
    ASSERT_EQ(rest.contourCount, 2u);
    EXPECT_EQ(rest.head, ring.outline);
    EXPECT_FALSE(rest.head->next->outer);
    EXPECT_LT(rest.head->next->GetArea(), 0);
    EXPECT_EQ(rest.head->next->pointCount, offset->pointCount);
}

TEST(OffsetCut, Refusals)
{
    struct Case {
        const char* what;
        double distance;
        bool onOutline;
        int32_t code;
    };
    const Case cases[] = {
        {"no distance", 0, false, kOffsetCutNoDistance},
        {"a negative distance", -2, false, kOffsetCutNegativeDistance},
        {"the outline shrunk to nothing", 60, true, kOffsetCutNothingLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ring ring;
        ring.SelectOn(c.onOutline ? ring.outline : ring.line);
        MtlOffsetCutParameters parameters;
        parameters.distance = Mm(c.distance);
        int32_t code = -1;
        EXPECT_EQ(OffsetCut(ring.rig.surface, parameters, code), nullptr);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(ring.rig.root.PartingSurfaces().size(), 1u);
        EXPECT_EQ(ring.rig.surface.Border().contourCount, 2u);
        EXPECT_DOUBLE_EQ(ring.rig.surface.width, Mm(10));
    }
}

// Without refill an offset that leaves nothing still makes the new surface, with an empty
// border, and reports success.
TEST(OffsetCut, NothingLeftWithoutRefillStillMakesTheRestSurface)
{
    SurfaceRig rig;
    MtlPartingBorderContour* outline = rig.AddSquare(0, 0, Mm(10), Mm(10), false);
    rig.surface.selection.start = rig.surface.selection.end = {&rig.surface, outline, outline->head};
    MtlOffsetCutParameters parameters;
    parameters.distance = Mm(6);
    parameters.refill = false;
    int32_t code = -1;
    MtlPartingSurface* made = OffsetCut(rig.surface, parameters, code);
    EXPECT_EQ(code, kOffsetCutDone);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Border().contourCount, 0u);
    EXPECT_EQ(rig.surface.Border().contourCount, 1u);
    EXPECT_EQ(rig.root.PartingSurfaces().size(), 2u);
}
