// The offset cut: the band along the chosen contour stays, the rest becomes a new surface
// with the offset line as its border there; widths, heights and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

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

namespace {

struct Segment {
    double ax, ay, bx, by;
};

std::vector<Segment> SegmentsOf(const MtlPartingBorder& border)
{
    std::vector<Segment> segments;
    for (const MtlPartingBorderContour* c = border.head; c; c = c->next) {
        const MtlPartingBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next)
            segments.push_back({p->x, p->y, p->next->x, p->next->y});
    }
    return segments;
}

double Cross(double ox, double oy, double ax, double ay, double bx, double by)
{
    return (ax - ox) * (by - oy) - (ay - oy) * (bx - ox);
}

// Two segments cross in their insides (touching at an end point is not crossing).
bool Cross(const Segment& s, const Segment& t)
{
    const double d1 = Cross(s.ax, s.ay, s.bx, s.by, t.ax, t.ay), d2 = Cross(s.ax, s.ay, s.bx, s.by, t.bx, t.by);
    const double d3 = Cross(t.ax, t.ay, t.bx, t.by, s.ax, s.ay), d4 = Cross(t.ax, t.ay, t.bx, t.by, s.bx, s.by);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Every contour a closed ring of at least three points, and no two segments of the border
// crossing.
void ExpectClosedAndApart(const MtlPartingBorder& border)
{
    for (const MtlPartingBorderContour* c = border.head; c; c = c->next) {
        ASSERT_GE(c->pointCount, 3u);
        const MtlPartingBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next)
            ASSERT_EQ(p->next->previous, p);
        EXPECT_EQ(p, c->head) << "the ring does not close after its points";
    }
    const std::vector<Segment> segments = SegmentsOf(border);
    for (size_t i = 0; i < segments.size(); ++i)
        for (size_t j = i + 1; j < segments.size(); ++j)
            EXPECT_FALSE(Cross(segments[i], segments[j])) << "segments " << i << " and " << j << " cross";
}

} // namespace

double AreaOf(const MtlPartingBorder& border)
{
    double area = 0;
    for (const MtlPartingBorderContour* c = border.head; c; c = c->next) {
        double twice = 0;
        const MtlPartingBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next)
            twice += p->x * p->next->y - p->next->x * p->y;
        area += (c->outer ? 1 : -1) * std::fabs(twice) / 2;
    }
    return area;
}

// Every contour offset at once: the band along each contour and the rest come apart as one
// surface per outline, closed rings that do not cross, together covering what the surface
// covered.
TEST(OffsetCut, EveryContourAtOnceSeparatesTheBandsAndTheRest)
{
    struct Case {
        const char* what;
        std::vector<std::array<double, 4>> holes; // mm
        bool rounding;
        size_t surfaces;
        // Each band is as wide as the cut; the rest keeps the width less both bands.
        size_t bands;
    };
    const Case cases[] = {
        {"one hole", {{40, 40, 60, 60}}, false, 3, 2},
        {"two holes far apart", {{20, 40, 35, 60}, {65, 40, 80, 60}}, false, 4, 3},
        {"two holes whose bands meet", {{30, 40, 48, 60}, {52, 40, 70, 60}}, false, 3, 2},
        {"rounded corners", {{40, 40, 60, 60}}, true, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SurfaceRig rig;
        rig.AddSquare(0, 0, Mm(100), Mm(100), false);
        for (const auto& h : c.holes)
            rig.AddSquare(Mm(h[0]), Mm(h[1]), Mm(h[2]), Mm(h[3]), true, 0, Mm(5));
        rig.surface.width = Mm(10);
        rig.surface.MarkContourOrientation();
        const double before = AreaOf(rig.surface.Border());
        MtlOffsetCutParameters parameters;
        parameters.distance = Mm(3);
        parameters.cornerRounding = c.rounding;
        parameters.cornerRadius = Mm(1);
        parameters.singleContour = false;
        parameters.refill = false;
        int32_t code = -1;
        ASSERT_NE(OffsetCut(rig.surface, parameters, code), nullptr);
        ASSERT_EQ(code, kOffsetCutDone);
        MtlPartingSurfaceList& list = rig.root.PartingSurfaces();
        EXPECT_EQ(list.size(), c.surfaces);
        double after = 0;
        size_t bands = 0;
        for (MtlPartingSurface& s : list.Surfaces()) {
            s.MarkContourOrientation();
            ExpectClosedAndApart(s.Border());
            size_t outlines = 0;
            for (const MtlPartingBorderContour* k = s.Border().head; k; k = k->next)
                outlines += k->outer ? 1 : 0;
            EXPECT_EQ(outlines, 1u);
            after += AreaOf(s.Border());
            if (s.width == Mm(3))
                ++bands;
            else
                EXPECT_DOUBLE_EQ(s.width, Mm(4));
        }
        EXPECT_EQ(bands, c.bands);
        EXPECT_NEAR(after, before, before * 1e-6);
    }
}
