#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include "SupportTestSupport.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"
#include "support/walls/HatchGrid.h"
#include "support/walls/ToothCutting.h"
#include "support/walls/ToothSetUp.h"

namespace {

constexpr double mm = 10000.0;

// Teeth 2 mm at the base and the top, 2 mm apart and 2 mm high, on both sides.
void PlainTeeth(SupportToothParameters& t)
{
    t.LowerOn = t.UpperOn = t.SameAsUpper = true;
    t.UpperHeight = t.LowerHeight = int32_t(2 * mm);
    t.UpperBaseLength = t.LowerBaseLength = int32_t(2 * mm);
    t.UpperBaseInterval = t.LowerBaseInterval = int32_t(2 * mm);
    t.UpperTopLength = t.LowerTopLength = int32_t(2 * mm);
    t.UpperWaistOffset = t.LowerWaistOffset = 0;
    t.UpperZShift = t.LowerZShift = 0;
    t.Position = SupportToothParameters::Free;
    t.FullTooth = false;
}

class Teeth : public ::testing::Test {
protected:
    Teeth() : mesh(supporttest::MakeBox()), support(SupportAttachment::Create(nullptr, mesh.get())->support)
    {
        surface = support->NewSurface(0);
        auto& p = surface->parameters;
        for (SupportToothParameters* t : {&p.block.tooth, &p.block.toothBorder, &p.line.tooth, &p.line.crossLineTooth,
                                          &p.gusset.tooth, &p.contour.tooth})
            PlainTeeth(*t);
        p.surfaceOffset.UpperOffset = p.surfaceOffset.LowerOffset = 0;
        p.block.perforation.On = false;
        p.line.perforation.On = false;
        p.block.gussetBorder.GussetBorder = false;
        p.thickness.ThicknessEnabled = false;
        p.block.HatchOrientation = 0.0f;
        p.block.XShift = p.block.YShift = 0;
        p.solidBorder.DrawSolidBorders = false;
        p.teethSynchronization.TeethSynchronization = false;
        support->selectionParameters.TeethAtPlatform = false;
        support->selectionParameters.SolidHeight = 0;
        support->platformHeight = int32_t(1 * mm);
    }
    ~Teeth() override { ShutdownSupports(); }

    SupportPlane* Add(uint8_t type, int32_t x, int32_t y, int32_t dx, int32_t dy, uint16_t flags = 0)
    {
        return supporttest::AddPlane(*surface, type, x, y, dx, dy, flags);
    }

    // The context of the side fitted to a stretch of `length` mm; false when either step
    // refuses.
    bool Fit(ToothContext& c, const SupportPlane& plane, int side, double length)
    {
        InitToothContext(c, side);
        if (!SelectToothContext(c, plane, 1.0))
            return false;
        c.stretchLength = float(length * mm);
        return FitToothPattern(c, 1.0);
    }

    // Teeth of one side cut into the chain the plane heads.
    static void CutSide(SupportPlane& plane, int side, bool otherSide)
    {
        ToothContext c;
        InitToothContext(c, side);
        EXPECT_TRUE(SelectToothContext(c, plane, 1.0));
        CutTeeth(c, otherSide);
    }

    std::unique_ptr<MStlBase> mesh;
    MSupport* support;
    MSupportSurface* surface;
};

TEST_F(Teeth, SelectionByChainPositionFlagsAndPerforation)
{
    SupportPlane* head = Add(5, 0, 0, 100000, 0);
    SupportPlane* tail = Add(6, 100000, 0, 0, 100000);
    SupportPlane* blocked = Add(7, 0, 50000, 100000, 0, PLANE_BLOCK_LOWER_TEETH);
    ToothContext upper, lower;
    InitToothContext(upper, 0);
    InitToothContext(lower, 1);

    EXPECT_FALSE(SelectToothContext(upper, *tail, 1.0)) << "a continuation plane is covered by its head";
    ASSERT_TRUE(SelectToothContext(upper, *head, 1.0));
    EXPECT_EQ(upper.last, tail);
    EXPECT_TRUE(upper.active);
    EXPECT_FALSE(upper.perforated);
    EXPECT_EQ(upper.solidHeight, 0.0);

    ASSERT_TRUE(SelectToothContext(lower, *blocked, 1.0));
    EXPECT_FALSE(lower.active);
    ASSERT_TRUE(SelectToothContext(upper, *blocked, 1.0));
    EXPECT_TRUE(upper.active);

    // A perforated line keeps its solid strip, a separate one when the teeth area is
    // thicker than the middle.
    auto& p = surface->parameters;
    p.line.perforation.On = true;
    p.line.perforation.SolidHeight = int32_t(1.5 * mm);
    p.thickness.ThicknessEnabled = true;
    p.thickness.LowerTeethAreaThickness = 3;
    p.thickness.MiddleAreaThickness = 2;
    p.thickness.UpperTeethAreaThickness = 2;
    ASSERT_TRUE(SelectToothContext(lower, *head, 1.0));
    EXPECT_TRUE(lower.perforated);
    EXPECT_EQ(lower.solidHeight, 1.5 * mm);
    EXPECT_TRUE(lower.separateStrip);
    ASSERT_TRUE(SelectToothContext(upper, *head, 1.0));
    EXPECT_FALSE(upper.separateStrip);

    p.line.tooth.UpperOn = false;
    ASSERT_TRUE(SelectToothContext(upper, *head, 1.0));
    EXPECT_FALSE(upper.active);
}

TEST_F(Teeth, FittedPatterns)
{
    struct Case {
        const char* what;
        uint8_t type;
        int side;
        bool fullTooth;
        double length;  // mm
        double period, base, phase;  // mm
        int32_t count;
    };
    const Case cases[] = {
        {"mode 0 stretches whole periods", 5, 0, false, 10.0, 5.0, 2.0, 1.0, 2},
        {"mode 0 shrinks the period into the gap", 5, 0, false, 7.0, 3.5, 2.0, 1.0, 2},
        {"mode 1 flush with n periods less a gap", 26, 0, false, 10.0, 4.0, 2.0, 0.0, 3},
        {"mode 1 spreads the gaps", 26, 1, false, 11.0, 4.5, 2.0, 0.0, 3},
        {"mode 2 keeps the tops inside", 5, 0, true, 10.0, 4.0, 2.0, 0.0, 2},
        {"mode 4 short stretch, one tooth the stretch long", 9, 0, false, 1.5, 4.0, 1.5, 0.0, 1},
        {"mode 4 shorter than a period", 9, 0, false, 3.0, 3.0, 2.0, 2.5, 1},
        {"mode 4 long stretch", 9, 0, false, 10.0, 8.0 / 3.0, 2.0, 0.0, 4},
        {"mode 1 on the lower side of a cross line", 9, 1, false, 10.0, 4.0, 2.0, 0.0, 3},
    };
    for (const Case& c : cases) {
        surface->planes.Clear();
        surface->parameters.line.tooth.FullTooth = c.fullTooth;
        const SupportPlane* plane = Add(c.type, 0, 0, int32_t(c.length * mm), 0);
        ToothContext t;
        ASSERT_TRUE(Fit(t, *plane, c.side, c.length)) << c.what;
        EXPECT_NEAR(t.period, c.period * mm, 0.01) << c.what;
        EXPECT_NEAR(t.base, c.base * mm, 0.01) << c.what;
        EXPECT_NEAR(t.phase, c.phase * mm, 0.01) << c.what;
        EXPECT_EQ(t.count, c.count) << c.what;
    }
}

TEST_F(Teeth, FullToothHeldEndsPickTheMode)
{
    // An open chain with a plane ending at its start: the start is held (mode 5), the
    // half top at the start is moved into the phase.
    surface->parameters.line.tooth.FullTooth = true;
    Add(1, -50000, 0, 50000, 0);
    const SupportPlane* head = Add(5, 0, 0, 100000, 0);
    ToothContext t;
    ASSERT_TRUE(Fit(t, *head, 0, 10.0));
    EXPECT_NEAR(t.period, 4.5 * mm, 0.01);
    EXPECT_NEAR(t.phase, 1.0 * mm, 0.01);

    // A closed chain is periodic whatever "FullTooth" says.
    surface->planes.Clear();
    const SupportPlane* loop = Add(5, 0, 0, 50000, 0);
    Add(6, 50000, 0, -50000, 50000);
    Add(6, 0, 50000, 0, -50000);
    ASSERT_TRUE(Fit(t, *loop, 0, 10.0));
    EXPECT_NEAR(t.phase, 1.0 * mm, 0.01);
    EXPECT_NEAR(t.period, 5.0 * mm, 0.01);
}

TEST_F(Teeth, BlockValuesAndRefusals)
{
    auto& tooth = surface->parameters.line.tooth;
    tooth.UpperBaseLength = 0;
    tooth.UpperBaseInterval = -5;
    const SupportPlane* line = Add(26, 0, 0, 100000, 0);
    surface->parameters.gusset.tooth = tooth;
    ToothContext t;
    InitToothContext(t, 0);
    ASSERT_TRUE(SelectToothContext(t, *line, 1.0));
    t.stretchLength = 0.0f;
    EXPECT_FALSE(FitToothPattern(t, 1.0)) << "a stretch of no length has no teeth";
    t.stretchLength = float(0.05 * mm);
    ASSERT_TRUE(FitToothPattern(t, 1.0));
    // A base of 0 is raised to 0.1 mm, a negative interval dropped: the period is the base,
    // scaled to the stretch.
    EXPECT_GT(t.period, 0.0);
    EXPECT_NEAR(t.base, 0.05 * mm, 0.01);

    surface->planes.Clear();
    EXPECT_FALSE(Fit(t, *Add(21, 0, 0, 100000, 0), 0, 10.0)) << "type 21 without spans";
    EXPECT_FALSE(Fit(t, *Add(27, 0, 0, 100000, 0), 0, 10.0)) << "a type without teeth";

    // Both the z shift and the side's offset: lengths shrink by their share.
    surface->planes.Clear();
    auto& g = surface->parameters.gusset.tooth;
    PlainTeeth(g);
    g.UpperWaistOffset = int32_t(1 * mm);
    g.UpperZShift = int32_t(1 * mm);
    surface->parameters.surfaceOffset.UpperOffset = int32_t(1 * mm);
    ASSERT_TRUE(Fit(t, *Add(26, 0, 0, 100000, 0), 0, 10.0));
    EXPECT_DOUBLE_EQ(t.scale, 0.5);
    EXPECT_NEAR(t.waist, 0.5 * mm, 0.01);
}

TEST_F(Teeth, HatchSpacing)
{
    auto& b = surface->parameters.block;
    b.YHatching = int32_t(3 * mm);
    b.tooth.Position = SupportToothParameters::Cross;
    // Start at y = 1 mm: the first crossing line (y = 3 mm) lies 2 mm along.
    const SupportPlane* hatch = Add(3, 0, int32_t(1 * mm), 0, int32_t(20 * mm));
    ToothContext t;
    ASSERT_TRUE(Fit(t, *hatch, 0, 20.0));
    EXPECT_NEAR(t.period, 3 * mm, 0.01);
    // A tooth centre on every crossing line: the pattern position there is half a base.
    for (double x : {2.0, 5.0, 8.0})
        EXPECT_NEAR(std::fmod(t.phase + x * mm, t.period), t.base / 2, 0.01) << x;

    b.tooth.Position = SupportToothParameters::Middle;
    ASSERT_TRUE(Fit(t, *hatch, 0, 20.0));
    EXPECT_NEAR(std::fmod(t.phase + 2 * mm, t.period), std::fmod(t.base / 2 + t.period / 2, t.period), 0.01);

    // A pitch of no length places nothing; an offset beyond several periods is reduced.
    ToothContext z;
    InitToothContext(z, 0);
    const ToothContext before = z;
    FitToHatchSpacing(z, 0.0, 1.0, true);
    EXPECT_EQ(z.period, before.period);
    EXPECT_EQ(z.phase, before.phase);
    FitToHatchSpacing(z, 12 * mm, 25 * mm, true);
    EXPECT_NEAR(z.period, 4 * mm, 0.01);
    EXPECT_NEAR(z.phase, 4 * mm + 1 * mm - 1 * mm, 0.01);
    // A pitch below the base: the teeth shrink until whole bases fill it.
    InitToothContext(z, 0);
    z.base = 3 * mm;
    FitToHatchSpacing(z, 5 * mm, 0.0, true);
    EXPECT_NEAR(z.base, 2.5 * mm, 0.01);
    EXPECT_EQ(z.base, z.period);
    EXPECT_EQ(z.count, 2);
}

TEST_F(Teeth, PeriodicScaleKeepsThePatternInsideTheStretch)
{
    ToothContext c;
    InitToothContext(c, 0);
    c.base = 3 * mm;
    c.period = 4 * mm;
    // A gap of 1 mm cannot take a 2 mm reduction: the base fills the shrunk period.
    ScaleToothPattern(c, true, 0.5);
    EXPECT_NEAR(c.period, 2 * mm, 0.01);
    EXPECT_NEAR(c.base, 2 * mm, 0.01);
    c.period = 4 * mm;
    c.base = 1 * mm;
    ScaleToothPattern(c, true, 0.5);
    EXPECT_NEAR(c.period, 2 * mm, 0.01);
    EXPECT_NEAR(c.base, 1 * mm, 0.01);
}

TEST_F(Teeth, HatchGridQueries)
{
    struct Grid {
        int64_t c, period, shift, next;
    };
    for (const Grid& g : {Grid{5, 3, 0, 6}, Grid{6, 3, 0, 6}, Grid{-5, 3, 1, -5}, Grid{-6, 3, 1, -5}, Grid{7, 0, 0, 7}})
        EXPECT_EQ(NextGridPosition(g.c, g.period, g.shift), g.next) << g.c << " " << g.period << " " << g.shift;

    auto& b = surface->parameters.block;
    b.XHatching = 3000;
    b.YHatching = 4000;
    b.XShift = 500;
    b.YShift = 1000;
    // Type 3 along y from (100, 2500): crossing lines at y = 1000 + 4000 k, the next 5000.
    SupportPlane* x = Add(3, 100, 2500, 0, 10000);
    EXPECT_FLOAT_EQ(HatchCrossingOffset(*x), 2500.0f);
    b.YHatching = 0;
    EXPECT_EQ(HatchCrossingOffset(*x), 0.0f) << "no pitch, no crossings";
    EXPECT_EQ(HatchLinePhase(*surface, 3), 100);
    b.XHatching = 0;
    EXPECT_EQ(HatchLinePhase(*surface, 3), 0);
    EXPECT_EQ(HatchLinePhase(*surface, 4), 0) << "no type 4 plane";

    HatchOrientationFromPlanes(*surface);
    EXPECT_FLOAT_EQ(b.HatchOrientation, 0.0f);
    x->dirX = 10000;
    x->dirY = 0;
    HatchOrientationFromPlanes(*surface);
    EXPECT_FLOAT_EQ(b.HatchOrientation, 90.0f);
    x->dirX = -10000;
    HatchOrientationFromPlanes(*surface);
    EXPECT_FLOAT_EQ(b.HatchOrientation, 270.0f) << "brought into [0, 360)";
}

TEST_F(Teeth, SolidHeights)
{
    auto& p = surface->parameters;
    p.block.perforation.On = true;
    p.block.perforation.SolidHeight = 700;
    p.block.hatchingLevels.IntermediateSolidHeight = 300.0f;
    p.line.perforation.On = true;
    p.line.perforation.SolidHeight = 900;
    struct Case {
        uint8_t type;
        uint16_t flags;
        bool unperforatedBorder;
        bool perforated;
        float upper, lower;
    };
    const Case cases[] = {
        {1, 0, false, true, 700, 700},
        {2, 0, true, false, 0, 0},
        {3, 0, false, true, 700, 700},
        {3, PLANE_ALLOW_PERFORATION, false, false, 0, 0},
        {4, PLANE_TOP_DEFINED, false, true, 300, 700},
        {4, PLANE_BOTTOM_DEFINED, false, true, 700, 300},
        {5, 0, false, true, 900, 900},
        {9, 0, false, false, 0, 0},
        {12, 0, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        p.block.UnperforatedBorder = c.unperforatedBorder;
        SupportPlane plane;
        plane.type = c.type;
        plane.flags = c.flags;
        float upper = -1, lower = -1;
        EXPECT_EQ(PerforationSolidHeight(*surface, plane, upper, lower), c.perforated) << int(c.type);
        EXPECT_EQ(upper, c.upper) << int(c.type);
        EXPECT_EQ(lower, c.lower) << int(c.type);
    }
}

// A wall of one span over the whole plane, heights in mm.
void Wall(SupportPlane& plane, double lower, double upper, uint32_t marks = 0, float x1 = 0.0f, float x2 = 1.0f)
{
    ProfileSpan* s = TakeSpan();
    *s = ProfileSpan{marks, x1, x2, float(lower * mm), float(lower * mm), float(upper * mm), float(upper * mm)};
    InsertSpanOrdered(s, nullptr, plane.profile);
}

// The highest top (lowest foot) of material at x mm along a straight plane.
double EdgeAt(const SupportPlane& plane, double x, bool top)
{
    double out = top ? -1 : 1e9;
    const float f = float(x * mm / plane.length);
    for (const ProfileSpan* s : plane.profile.Spans()) {
        if (!(s->x1 <= f && f <= s->x2 && s->upper1 > s->lower1))
            continue;
        const float t = (f - s->x1) / (s->x2 - s->x1);
        const double z = top ? s->upper1 + t * (s->upper2 - s->upper1) : s->lower1 + t * (s->lower2 - s->lower1);
        out = top ? std::max(out, z / mm) : std::min(out, z / mm);
    }
    return out;
}

double TopAt(const SupportPlane& plane, double x)
{
    return EdgeAt(plane, x, true);
}

double FootAt(const SupportPlane& plane, double x)
{
    return EdgeAt(plane, x, false);
}

int CountMarked(const SupportPlane& plane, uint32_t bits)
{
    int n = 0;
    for (const ProfileSpan* s : plane.profile.Spans())
        n += (s->marks & bits) != 0;
    return n;
}

// Upper teeth 2 mm wide and high on a 10 mm line: a period of 5 mm, the tops around
// 0, 5 and 10 mm.
TEST_F(Teeth, UpperTeethFollowTheFittedPattern)
{
    SupportPlane* plane = Add(5, 0, 0, int32_t(10 * mm), 0);
    Wall(*plane, 1, 10);
    CutSide(*plane, 0, false);
    for (double x : {0.5, 5.5, 9.5})
        EXPECT_NEAR(TopAt(*plane, x), 10.0, 1e-3) << x;
    for (double x : {2.0, 3.5, 7.5})
        EXPECT_NEAR(TopAt(*plane, x), 8.0, 1e-3) << x;
    EXPECT_NEAR(FootAt(*plane, 3.5), 1.0, 1e-3);
    EXPECT_EQ(CountMarked(*plane, 0x02), 0) << "no waist, no floating heads";

    // With a waist the tooth heads overhang their flanks: floating head spans appear.
    surface->planes.Clear();
    plane = Add(5, 0, 0, int32_t(10 * mm), 0);
    Wall(*plane, 1, 10);
    auto& t = surface->parameters.line.tooth;
    t.UpperTopLength = int32_t(1 * mm);
    t.UpperWaistOffset = int32_t(0.6 * mm);
    t.UpperZShift = int32_t(1 * mm);
    CutSide(*plane, 0, false);
    EXPECT_GT(CountMarked(*plane, 0x02), 0);
}

TEST_F(Teeth, HeightLimitsOnLowWalls)
{
    struct Case {
        bool otherSide, solidBorders;
        double gapTop;  // mm, on a wall from 1 to 5 mm with 5 mm teeth
    };
    const Case cases[] = {{false, false, 5 - 0.99 * 4}, {false, true, 5 - 0.5 * 4},
                          {true, false, 5 - 0.49 * 4}, {true, true, 5 - 0.33333 * 4}};
    for (const Case& k : cases) {
        surface->planes.Clear();
        surface->parameters.solidBorder.DrawSolidBorders = k.solidBorders;
        surface->parameters.line.tooth.UpperHeight = int32_t(5 * mm);
        SupportPlane* plane = Add(5, 0, 0, int32_t(10 * mm), 0);
        Wall(*plane, 1, 5);
        CutSide(*plane, 0, k.otherSide);
        EXPECT_NEAR(TopAt(*plane, 3.5), k.gapTop, 1e-3) << k.otherSide << k.solidBorders;
        EXPECT_NEAR(TopAt(*plane, 0.5), 5.0, 1e-3);
        if (k.otherSide) {
            EXPECT_GE(FootAt(*plane, 3.5), 1.0 - 1e-3);
        }
    }
}

// A low piece of wall (1 to 5 mm, up to 3.5 mm along the line) beside a second piece. 3 mm
// teeth with solid borders are held to half the wall's height; where the second piece is
// taller and meets the low one, the gap at their meeting keeps its full depth.
TEST_F(Teeth, ATallerNeighbourKeepsTheFullDepthWhereItMeetsALowWall)
{
    struct Case {
        double neighbourTop;  // mm
        double lowTopAtEnd;   // mm, the low piece's top where it meets the neighbour
    };
    const Case cases[] = {{5, 5 - 0.5 * 4}, {10, 5 - 3}};
    for (const Case& k : cases) {
        surface->planes.Clear();
        surface->parameters.solidBorder.DrawSolidBorders = true;
        surface->parameters.line.tooth.UpperHeight = int32_t(3 * mm);
        SupportPlane* plane = Add(5, 0, 0, int32_t(10 * mm), 0);
        Wall(*plane, 1, 5, 0, 0.0f, 0.35f);
        Wall(*plane, 1, k.neighbourTop, 0, 0.35f, 1.0f);
        CutSide(*plane, 0, false);
        const ProfileSpan* low = nullptr;
        for (const ProfileSpan* s : plane->profile.Spans())
            if (s->x2 == 0.35f && s->x1 < 0.35f)
                low = s;
        ASSERT_NE(low, nullptr) << k.neighbourTop;
        EXPECT_NEAR(low->upper2 / mm, k.lowTopAtEnd, 1e-3) << k.neighbourTop;
        EXPECT_NEAR(TopAt(*plane, 0.5), 5.0, 1e-3) << "tooth tops stay uncut";
    }
}

TEST_F(Teeth, SolidStripsOfInactivePerforatedSides)
{
    auto& p = surface->parameters;
    p.line.perforation.On = true;
    for (double strip : {2.0, 0.0}) {
        p.line.perforation.SolidHeight = int32_t(strip * mm);
        for (int side : {0, 1}) {
            surface->planes.Clear();
            SupportPlane* plane = Add(5, 0, 0, int32_t(10 * mm), 0);
            Wall(*plane, 3, 10);
            ToothContext c;
            InitToothContext(c, side);
            ASSERT_TRUE(SelectToothContext(c, *plane, 1.0));
            c.active = false;
            CutTeeth(c, false);
            const uint32_t stripMark = uint32_t(side == 0 ? 0x02 : 0x01) << 16;
            EXPECT_EQ(CountMarked(*plane, stripMark), strip > 0 ? 1 : 0) << side;
            for (const ProfileSpan* s : plane->profile.Spans())
                if (s->marks & stripMark) {
                    EXPECT_NEAR(s->upper1 - s->lower1, strip * mm, 1e-3);
                }
            EXPECT_NEAR(TopAt(*plane, 5), 10.0, 1e-3);
            EXPECT_NEAR(FootAt(*plane, 5), 3.0, 1e-3);
        }
    }
}

TEST_F(Teeth, LowerTeethOnThePlatformAndBelowIt)
{
    for (bool atPlatform : {false, true}) {
        support->selectionParameters.TeethAtPlatform = atPlatform;
        surface->planes.Clear();
        SupportPlane* plane = Add(5, 0, 0, int32_t(10 * mm), 0);
        Wall(*plane, 1, 10);
        CutSide(*plane, 1, false);
        EXPECT_NEAR(FootAt(*plane, 3.5), atPlatform ? 3.0 : 1.0, 1e-3) << atPlatform;
        EXPECT_NEAR(FootAt(*plane, 0.5), 1.0, 1e-3);
    }
    // A foot reaching below the platform is cut off there.
    surface->planes.Clear();
    SupportPlane* plane = Add(5, 0, 0, int32_t(10 * mm), 0);
    Wall(*plane, 0.5, 10);
    CutSide(*plane, 1, false);
    for (const ProfileSpan* s : plane->profile.Spans()) {
        EXPECT_GE(s->lower1, 1 * mm);
        EXPECT_GE(s->lower2, 1 * mm);
    }
}

TEST_F(Teeth, StackedSpansAndTheEndOfType21Feet)
{
    SupportPlane* plane = Add(5, 0, 0, int32_t(10 * mm), 0);
    Wall(*plane, 1, 4);
    Wall(*plane, 6, 9);
    CutSide(*plane, 0, false);
    EXPECT_NEAR(TopAt(*plane, 3.5), 9.0, 1e-3) << "the stacked span keeps its top";
    double lowerTop = -1;
    for (const ProfileSpan* s : plane->profile.Spans())
        if (s->lower1 < 2 * mm && s->x1 <= 0.35f && 0.35f <= s->x2)
            lowerTop = std::max(lowerTop, double(s->upper1) / mm);
    EXPECT_NEAR(lowerTop, 2.0, 1e-3) << "the first span is toothed";

    // Feet of a type 21 plane with its own lean end 2 mm before the plane's end.
    surface->planes.Clear();
    plane = Add(21, 0, 0, int32_t(10 * mm), 0);
    AngledTransformation lean;
    SetAngledTransformation(*plane, lean);
    Wall(*plane, 3, 10);
    CutSide(*plane, 1, false);
    bool raised = false;
    for (double x = 0.25; x < 8.0; x += 0.5)
        raised = raised || FootAt(*plane, x) > 3.0 + 1e-3;
    EXPECT_TRUE(raised);
    for (double x : {8.25, 9.0, 9.75})
        EXPECT_NEAR(FootAt(*plane, x), 3.0, 1e-3) << x;
}

TEST_F(Teeth, OutlineWrapsAtThePeriodStart)
{
    ToothContext c;
    InitToothContext(c, 0);
    c.period = 4;
    AddToothOutlineSegment(c, -1, 0, 1, 2);
    EXPECT_EQ(c.breakpoints, (std::vector<double>{0, 1, 3, 4}));
    ASSERT_EQ(c.outline.size(), 2u);
    for (const ToothOutlineSegment& s : c.outline) {
        EXPECT_GE(std::min(s.x0, s.x1), 0.0);
        EXPECT_LE(std::max(s.x0, s.x1), 4.0);
    }
    c.height = 2;
    EXPECT_NEAR(ToothDepthsAt(c, false, 3.5).first, 1.5, 1e-9);
    EXPECT_NEAR(ToothDepthsAt(c, false, 4.5).first, 0.5, 1e-9) << "positions reduced by the period";
}

} // namespace

namespace {

// Stretches of raised foot (gaps between lower teeth) along a straight plane whose wall
// stands 3 mm up.
int FootGaps(const SupportPlane& plane, double length)
{
    int gaps = 0;
    bool in = false;
    for (double x = 0.05; x < length; x += 0.1) {
        const bool raised = FootAt(plane, x) > 3.0 + 1e-3;
        gaps += raised && !in;
        in = raised;
    }
    return gaps;
}

TEST_F(Teeth, LowerTeethOfALeaningWallFitTheLineAtItsFeet)
{
    struct Case {
        double draft; // full below 2 mm: at the 3 mm feet the line is 1.94 times as long
        int gaps;
    };
    for (const Case c : {Case{0.0, 5}, Case{1.0, 10}}) {
        surface->planes.Clear();
        SupportPlane* plane = Add(5, 0, 0, int32_t(20 * mm), 0);
        AngledTransformation lean;
        lean.Active = c.draft != 0;
        lean.Top = 20 * mm;
        lean.Bottom = 2 * mm;
        // Drafts count per internal unit.
        lean.DraftShift[0] = lean.DraftShift[1] = c.draft * mm;
        SetAngledTransformation(*plane, lean);
        Wall(*plane, 3, 10);
        CutSide(*plane, 1, false);
        EXPECT_EQ(FootGaps(*plane, 20), c.gaps) << c.draft;
    }
}

} // namespace
