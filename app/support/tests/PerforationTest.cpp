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
        return supporttest::AddPlane(*surface, type, x, y, dx, dy, flags);
    }

    static void Wall(SupportPlane& plane, double top = 5, float x1 = 0.0f, float x2 = 1.0f)
    {
        ProfileSpan* s = TakeSpan();
        *s = ProfileSpan{0, x1, x2, float(1 * mm), float(1 * mm), float(top * mm), float(top * mm)};
        InsertSpanOrdered(s, nullptr, plane.profile);
    }

    // Rows of holes 1 mm wide and 0.5 mm high, 0.5 mm apart.
    void Rectangles(int32_t rows)
    {
        auto& r = surface->parameters.line.perforation;
        r.Shape = SupportPerforationParameters::Rectangular;
        r.rectangular.Width = int32_t(1 * mm);
        r.rectangular.Height = int32_t(0.5 * mm);
        r.rectangular.Interval = int32_t(0.5 * mm);
        r.rectangular.FullOrNumber = rows;
        r.rectangular.Number = int16_t(rows);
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

TEST_F(Perforation, RectangularRows)
{
    // Holes [2, 3], [4, 5] ... mm along a 10 mm wall; rows from 0.5 mm above its foot.
    struct Case {
        int32_t rows;  // 0: as many as fit
        double left;   // material left in a hole's column, mm
    };
    for (const Case& c : {Case{0, 4.0 - 3 * 0.5}, Case{2, 4.0 - 2 * 0.5}}) {
        surface->planes.Clear();
        surface->perforationsApplied = false;
        Rectangles(c.rows);
        SupportPlane* plane = Add(5, 0, 0, int32_t(10 * mm), 0);
        Wall(*plane);
        PerforateSurface(*surface);
        EXPECT_NEAR(MaterialAt(*plane, 2.5), c.left, 1e-3) << c.rows;
        EXPECT_NEAR(MaterialAt(*plane, 8.5), c.left, 1e-3) << c.rows;
        EXPECT_NEAR(MaterialAt(*plane, 1.5), 4.0, 1e-3) << c.rows;
        EXPECT_NEAR(MaterialAt(*plane, 9.5), 4.0, 1e-3) << c.rows;
    }

    // A hole that would run from the band into a lower part of the wall is skipped whole.
    surface->planes.Clear();
    surface->perforationsApplied = false;
    Rectangles(0);
    SupportPlane* stepped = Add(5, 0, 0, int32_t(10 * mm), 0);
    Wall(*stepped, 5, 0.0f, 0.45f);
    Wall(*stepped, 3.2, 0.45f, 1.0f);
    PerforateSurface(*surface);
    EXPECT_NEAR(MaterialAt(*stepped, 4.25), 4.0 - 2 * 0.5, 1e-3) << "only the rows the lower part shares";
    EXPECT_NEAR(MaterialAt(*stepped, 2.5), 4.0 - 3 * 0.5, 1e-3);

    // Walls taller than 1000 mm are banded only up to 1000 mm.
    surface->planes.Clear();
    surface->perforationsApplied = false;
    SupportPlane* tall = Add(5, 0, 0, int32_t(10 * mm), 0);
    Wall(*tall, 1200);
    PerforateSurface(*surface);
    double above = 0;
    for (const ProfileSpan* s : tall->profile.Spans())
        if (s->x1 <= 0.25f && 0.25f < s->x2 && s->lower1 >= 999 * mm)
            above += (s->upper1 - s->lower1) / mm;
    EXPECT_NEAR(above, 201.0, 1e-2);
}

TEST_F(Perforation, ContinuationPlanesOfLineChainsGetAPassOfTheirOwn)
{
    Rectangles(1);
    SupportPlane* head = Add(10, 0, 0, int32_t(5 * mm), 0);
    SupportPlane* tail = Add(11, int32_t(5 * mm), 0, int32_t(10 * mm), 0);
    Wall(*head);
    Wall(*tail);
    PerforateSurface(*surface);
    // Holes of the chain at 6 to 7 mm, of the plane's own pass at 2 to 3 mm along it.
    EXPECT_NEAR(MaterialAt(*tail, 1.5), 3.5, 1e-3);
    EXPECT_NEAR(MaterialAt(*tail, 2.5), 3.5, 1e-3);
    EXPECT_NEAR(MaterialAt(*head, 2.5), 3.5, 1e-3);
    EXPECT_NEAR(MaterialAt(*head, 1.5), 4.0, 1e-3);

    // Sizes that would band without end leave the walls solid.
    surface->planes.Clear();
    surface->perforationsApplied = false;
    auto& r = surface->parameters.line.perforation.rectangular;
    r.Height = int32_t(0.5 * mm);
    r.Interval = -int32_t(0.5 * mm);
    SupportPlane* plane = Add(5, 0, 0, int32_t(10 * mm), 0);
    Wall(*plane);
    PerforateSurface(*surface);
    EXPECT_EQ(plane->profile.Count(), 1u);
}

TEST_F(Perforation, TheWallStaysSolidBesideAStepOfItsFoot)
{
    // A foot stepping up from 1 mm to 3 mm halfway: the diamond next to the step would reach
    // below 3 mm; one beam beside the step the wall below the step level stays whole.
    SupportPlane* plane = Add(5, 0, 0, int32_t(10 * mm), 0);
    ProfileSpan* low = TakeSpan();
    *low = ProfileSpan{0, 0.0f, 0.5f, float(1 * mm), float(1 * mm), float(5 * mm), float(5 * mm)};
    InsertSpanOrdered(low, nullptr, plane->profile);
    ProfileSpan* high = TakeSpan();
    *high = ProfileSpan{0, 0.5f, 1.0f, float(3 * mm), float(3 * mm), float(5 * mm), float(5 * mm)};
    InsertSpanOrdered(high, nullptr, plane->profile);
    auto below = [&](double x) {
        double sum = 0;
        const float f = float(x * mm / plane->length);
        for (const ProfileSpan* s : plane->profile.Spans())
            if (s->x1 <= f && f < s->x2)
                sum += std::max(0.0, std::min(double(s->upper1), 3 * mm) - double(s->lower1));
        return sum / mm;
    };
    PerforateSurface(*surface);
    EXPECT_NEAR(below(4.75), 2.0, 1e-3);
    EXPECT_LT(below(4.0), 2.0 - 1e-3) << "holes reach below the step further away";
}

} // namespace
