#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>
#include "SupportTestSupport.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"
#include "support/walls/Perforation.h"

namespace {

constexpr double mm = 10000.0;

// The box's bottom face (5 mm up) as the surface; walls from the 1 mm platform to it.
class Perforation : public ::testing::Test {
protected:
    Perforation() : mesh(supporttest::MakeBox()), support(SupportAttachment::Create(nullptr, mesh.get())->support)
    {
        support->platformHeight = int32_t(1 * mm);
        surface = support->NewSurface(0);
        surface->triangles = supporttest::DownFacing(*mesh);
        surface->ComputeBox();
        auto& p = surface->parameters;
        for (SupportPerforationParameters* b : {&p.block.perforation, &p.line.perforation}) {
            b->On = true;
            b->Shape = SupportPerforationParameters::Diamond;
            b->diamond.BeamThickness = int32_t(0.5 * mm);
            b->diamond.BeamHeight = int32_t(0.5 * mm);
            b->diamond.Angle = 45.0f;
        }
        p.block.UnperforatedBorder = false;
        p.block.XHatching = p.block.YHatching = int32_t(3 * mm);
        p.line.Interval = int32_t(3 * mm);
    }
    ~Perforation() override { ShutdownSupports(); }

    SupportPlane* Add(uint8_t type, int32_t x, int32_t y, int32_t dx, int32_t dy, uint16_t flags = 0)
    {
        auto p = std::make_unique<SupportPlane>();
        MakePlaneLine(*p, x, y, dx, dy);
        p->type = type;
        p->flags = flags;
        return surface->planes.Append(std::move(p));
    }

    static void Wall(SupportPlane& plane)
    {
        ProfileSpan* s = TakeSpan();
        *s = ProfileSpan{0, 0.0f, 1.0f, float(1 * mm), float(1 * mm), float(5 * mm), float(5 * mm)};
        InsertSpanOrdered(s, nullptr, plane.profile);
    }

    // Material height at x mm along a straight plane.
    static double MaterialAt(const SupportPlane& plane, double x)
    {
        double sum = 0;
        const float f = float(x * mm / plane.length);
        for (const ProfileSpan* s : plane.profile.Spans())
            if (s->x1 <= f && f < s->x2) {
                const float t = (f - s->x1) / (s->x2 - s->x1);
                sum += (s->upper1 + t * (s->upper2 - s->upper1)) - (s->lower1 + t * (s->lower2 - s->lower1));
            }
        return sum / mm;
    }

    std::unique_ptr<MStlBase> mesh;
    MSupport* support;
    MSupportSurface* surface;
};

TEST_F(Perforation, DiamondLayoutsAlongChains)
{
    auto& line = surface->parameters.line.perforation;
    // A closed border of 100 mm: a square of 25 mm sides.
    SupportPlane* border = Add(1, 0, 0, int32_t(25 * mm), 0);
    Add(2, int32_t(25 * mm), 0, 0, int32_t(25 * mm));
    Add(2, int32_t(25 * mm), int32_t(25 * mm), int32_t(-25 * mm), 0);
    Add(2, 0, int32_t(25 * mm), 0, int32_t(-25 * mm));
    DiamondLayout d = LayOutDiamonds(*surface, *border, surface->parameters.block.perforation);
    ASSERT_TRUE(d.valid);
    EXPECT_TRUE(d.closed);
    EXPECT_EQ(d.columns, 34);
    EXPECT_NEAR(d.pitch, 100 * mm / 34, 1e-6);
    EXPECT_EQ(d.firstColumn, 0.0);
    EXPECT_EQ(d.lo, 0.0);

    struct Case {
        double length, interval, beam;  // mm
        int32_t columns;
        double margin, width;  // mm
    };
    const Case cases[] = {
        {10.0, 3.0, 0.5, 3, 0.5, 2.5},
        {9.2, 3.0, 0.5, 2, 1.6, 2.5},
        {10.0, 3.0, 3.0, 3, 0.5, 0.1},
        {10.0, 3.0, 4.0, 3, 0.5, 0.1},
    };
    for (const Case& c : cases) {
        surface->planes.Clear();
        surface->parameters.line.Interval = int32_t(c.interval * mm);
        line.diamond.BeamThickness = int32_t(c.beam * mm);
        const SupportPlane* open = Add(5, 0, 0, int32_t(c.length * mm), 0);
        d = LayOutDiamonds(*surface, *open, line);
        ASSERT_TRUE(d.valid) << c.length;
        EXPECT_EQ(d.columns, c.columns) << c.length;
        EXPECT_NEAR(d.margin, c.margin * mm, 1e-3) << c.length;
        EXPECT_NEAR(d.width, c.width * mm, 1e-3) << c.beam;
        EXPECT_NEAR(d.beam + d.width, d.pitch, 1e-6);
    }

    // Pitches and angles from files that leave no lattice place nothing.
    line.diamond.BeamThickness = int32_t(0.5 * mm);
    surface->parameters.line.Interval = 0;
    EXPECT_FALSE(LayOutDiamonds(*surface, *surface->planes.First(), line).valid);
    surface->parameters.line.Interval = int32_t(3 * mm);
    line.diamond.Angle = 90.0f;
    EXPECT_FALSE(LayOutDiamonds(*surface, *surface->planes.First(), line).valid);
}

TEST_F(Perforation, HolesOnceAndSolidWallsWhereAsked)
{
    SupportPlane* line = Add(5, 0, 0, int32_t(10 * mm), 0);
    SupportPlane* hatch = Add(3, 0, int32_t(20 * mm), int32_t(10 * mm), 0, PLANE_ALLOW_PERFORATION);
    SupportPlane* border = Add(1, 0, int32_t(40 * mm), int32_t(10 * mm), 0);
    for (SupportPlane* p : {line, hatch, border})
        Wall(*p);
    surface->parameters.block.UnperforatedBorder = true;
    PerforateSurface(*surface);
    EXPECT_TRUE(surface->perforationsApplied);
    for (const SupportPlane* p : {hatch, border}) {
        ASSERT_EQ(p->profile.Count(), 1u) << int(p->type);
        EXPECT_NEAR(MaterialAt(*p, 5.0), 4.0, 1e-3);
    }
    // Holes are cut, but the beam at an open end stays solid.
    EXPECT_GT(line->profile.Count(), 1u);
    EXPECT_NEAR(MaterialAt(*line, 0.25), 4.0, 1e-3);
    EXPECT_NEAR(MaterialAt(*line, 9.75), 4.0, 1e-3);
    bool holed = false;
    for (double x = 0.5; x < 9.5; x += 0.25)
        holed = holed || MaterialAt(*line, x) < 4.0 - 1e-3;
    EXPECT_TRUE(holed);

    const size_t spans = line->profile.Count();
    PerforateSurface(*surface);
    EXPECT_EQ(line->profile.Count(), spans) << "applied once";
}

} // namespace
