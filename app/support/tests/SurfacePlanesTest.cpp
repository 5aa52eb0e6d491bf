/*
 * Checks how support planes are made, sorted by type, trimmed and removed for one surface over the
 * bottom of a box. Tests set the surface's parameters, feed in a contour or region built by Layer,
 * then read the planes that the calls append to surface->planes. That list grows from call to
 * call, so tests that run several cases clear it in between. A plane is a start point plus a
 * direction whose length is the plane's length, so its end is start plus direction. Small
 * coordinates keep the expected values easy to work out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>
#include "SupportTestSupport.h"
#include "common/MInternalUnits.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"
#include "support/surface/ContourPlanes.h"
#include "support/surface/PlaneRules.h"
#include "support/walls/ToothSetUp.h"

namespace {

using supporttest::DownFacing;
using supporttest::MakeBox;

// A layer of one contour through the points.
struct Layer {
    Layer(std::vector<CONTOUR_POINT> points, bool closed)
    {
        InitContourLayer(&layer);
        Add(std::move(points), closed);
    }
    // Puts the contour in front, so layer.head is the one added last. The count and the closed
    // mark are kept apart from the points: a closed contour does not repeat its first point.
    void Add(std::vector<CONTOUR_POINT> points, bool closed)
    {
        CONTOUR* c = new CONTOUR();
        c->closed = closed ? 1 : 0;
        c->count = int32_t(points.size());
        c->points = static_cast<CONTOUR_POINT*>(malloc(points.size() * sizeof(CONTOUR_POINT)));
        std::copy(points.begin(), points.end(), c->points);
        PrependContour(&layer, c);
    }
    ~Layer() { ClearContourLayer(&layer); }
    CONTOUR_LAYER layer;
};

// Gives the plane types in list order, which lets a test check both how many planes were made and
// which one leads the chain.
std::vector<int> Types(const MSupportSurface& s)
{
    std::vector<int> out;
    for (const auto& p : s.planes)
        out.push_back(p->type);
    return out;
}

class Planes : public ::testing::Test {
protected:
    Planes() : mesh(MakeBox()), support(SupportAttachment::Create(nullptr, mesh.get())->support)
    {
        surface = support->NewSurface(0);
        surface->triangles = DownFacing(*mesh);
        surface->ComputeBox();
    }
    // Runs before the mesh member is released, as the supports still refer to that mesh.
    ~Planes() override { ShutdownSupports(); }

    std::unique_ptr<MStlBase> mesh;
    MSupport* support;
    MSupportSurface* surface;
};

TEST_F(Planes, ToothAndLineBlocks)
{
    // The expected values are addresses inside this surface's parameters, so the check is about
    // which block is chosen and not about equal contents. The choice depends on more than the
    // plane type: type 3 moves to the border teeth with the perforation flag, and type 6 to the
    // special line block on support type 6.
    struct Case {
        uint8_t type;
        uint16_t flags;
        int32_t supportType;
        const SupportToothParameters* expected;
    };
    const SupportBuildParameters& p = surface->parameters;
    const Case cases[] = {
        {1, 0, 0, &p.block.toothBorder},
        {3, 0, 0, &p.block.tooth},
        {3, PLANE_ALLOW_PERFORATION, 0, &p.block.toothBorder},
        {6, 0, 0, &p.line.tooth},
        {6, 0, 6, &p.specialLine.tooth},
        {9, 0, 2, &p.specialLine.crossLineTooth},
        {11, 0, 0, &p.contour.tooth},
        {16, 0, 0, &p.point.tooth},
        {18, 0, 0, &p.web.tooth},
        {42, 0, 0, &p.gusset.tooth},
        {35, 0, 0, &p.advancedGusset.tooth},
        {44, 0, 0, nullptr},
    };
    // A fresh plane for each case keeps flags from carrying over, while supportType sits on the
    // shared surface and is therefore set each time.
    for (const Case& c : cases) {
        SupportPlane plane;
        plane.type = c.type;
        plane.flags = c.flags;
        surface->supportType = c.supportType;
        EXPECT_EQ(surface->ToothParametersFor(plane), c.expected) << int(c.type) << " on " << c.supportType;
    }
}

TEST_F(Planes, PairsTypeResetAndTeethSynchronisation)
{
    const auto pair = [](uint8_t a, uint8_t b) {
        SupportPlane pa, pb;
        pa.type = a;
        pb.type = b;
        return SamePlanePair(pa, pb);
    };
    // Types pair up in either order, as 5 with 6 and 39 with 38 show; two planes of equal type are
    // not a pair.
    EXPECT_TRUE(pair(5, 6));
    EXPECT_TRUE(pair(39, 38));
    EXPECT_FALSE(pair(3, 3));
    EXPECT_FALSE(pair(5, 8));

    // Several types fall back to one basic type: 4 to 1, 6 to 2, and both 3 and 13 to 0, while 1
    // and 2 stay as they are.
    for (auto [from, to] : std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {4, 1}, {2, 2}, {6, 2}, {3, 0}, {13, 0}}) {
        surface->supportType = from;
        surface->ResetSupportType();
        EXPECT_EQ(surface->supportType, to) << from;
    }

    Layer square({{0, 0}, {0, 100}, {100, 100}, {100, 0}}, true);
    surface->supportType = 0;
    surface->parameters.line.Sync = SupportLineParameters::Off;
    surface->parameters.line.tooth.LowerOn = true;
    ToothContext teeth;
    // Teeth are on but synchronisation is off; the second call turns this round. Either condition
    // alone is enough to refuse the fitting.
    EXPECT_FALSE(surface->FitTeethAlongContour(*square.layer.head, teeth, 0.0f));
    surface->parameters.line.Sync = SupportLineParameters::On;
    surface->parameters.line.tooth.LowerOn = surface->parameters.line.tooth.UpperOn = false;
    EXPECT_FALSE(surface->FitTeethAlongContour(*square.layer.head, teeth, 0.0f));
}

TEST_F(Planes, LowReinforcementsAreDropped)
{
    // Reinforcement planes alone: no height at all, so they go and reinforcing is off.
    for (uint8_t type : {10, 11, 14, 15}) {
        auto p = std::make_unique<SupportPlane>();
        MakePlaneLine(*p, 0, 0, 1000, 0);
        p->type = type;
        surface->planes.Append(std::move(p));
    }
    surface->parameters.line.Reinforced = surface->parameters.point.Reinforced = true;
    surface->DropLowReinforcements(5000);
    EXPECT_TRUE(surface->planes.Empty());
    EXPECT_FALSE(surface->parameters.line.Reinforced);
    EXPECT_FALSE(surface->parameters.point.Reinforced);
}

TEST_F(Planes, ChainsAlongContours)
{
    const std::vector<CONTOUR_POINT> points = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    // The first plane of a chain takes the type one below the given kind and the others the kind
    // itself. Four points give four planes when closed and three when open, because the closing
    // segment is missing.
    struct Case {
        bool closed;
        uint8_t kind;
        std::vector<CONTOUR_POINT> points;
        std::vector<int> types;
    } cases[] = {
        {true, 6, points, {5, 6, 6, 6}},
        {false, 6, points, {5, 6, 6}},
        {false, 15, {{0, 0}, {0, 0}, {0, 100}, {100, 100}}, {14, 15}}, // the head on the first non-empty segment
    };
    for (const Case& c : cases) {
        surface->planes.Clear();
        Layer layer(c.points, c.closed);
        AddPlanesAlongContours(&layer.layer, *surface, c.kind);
        EXPECT_EQ(Types(*surface), c.types);
    }
    AddPlanesAlongContours(nullptr, *surface, 6);
    // Without a layer nothing is added: the two planes are those of the last case.
    EXPECT_EQ(surface->planes.Count(), 2u);

    // Reinforced contour chains are sunk by 2 mm.
    surface->planes.Clear();
    surface->parameters.line.Reinforced = true;
    Layer layer(points, true);
    AddPlanesAlongContours(&layer.layer, *surface, 11);
    ASSERT_EQ(surface->planes.Count(), 4u);
    for (const auto& p : surface->planes) {
        EXPECT_TRUE(p->flags & PLANE_SUNKEN);
        EXPECT_FLOAT_EQ(FindProperty(*p, PROPERTY_SUNKEN)->value0, 20000.0f);
    }
}

TEST_F(Planes, CrossLines)
{
    SupportLineParameters& line = surface->parameters.line;
    line.Length = 40;
    line.Reinforced = false;
    line.CrossLineSunkenEnabled = false;
    // Gives the points where the lines cross the contour: each line is centred on it, so its
    // middle is start plus half the direction.
    const auto centres = [&]() {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const auto& p : surface->planes) {
            EXPECT_EQ(p->type, 9);
            out.emplace_back(p->startX + p->dirX / 2, p->startY + p->dirY / 2);
        }
        return out;
    };
    // Open, length 10, interval 6: two lines, 2 in from the start.
    line.Interval = 6;
    Layer open({{0, 0}, {10, 0}}, false);
    AddCrossLines(*surface, *open.layer.head, nullptr);
    // One interval of 6 fits into 10 and leaves 4, which is split between both ends: 2 and 8.
    EXPECT_EQ(centres(), (std::vector<std::pair<int32_t, int32_t>>{{2, 0}, {8, 0}}));

    // Closed: evenly spread, half an interval before the first.
    surface->planes.Clear();
    line.Interval = 90;
    Layer square({{0, 0}, {0, 100}, {100, 100}, {100, 0}}, true);
    AddCrossLines(*surface, *square.layer.head, nullptr);
    // The contour is 400 long and 400 / 90 = 4.4, so five lines stand 80 apart, starting at 40.
    // The second, at 120, lies 20 along the next side, at (20, 100).
    EXPECT_EQ(centres(), (std::vector<std::pair<int32_t, int32_t>>{{0, 40}, {20, 100}, {100, 100}, {100, 20}, {40, 0}}));

    // A tiny interval on a long contour: the lines are capped and spread over all of it.
    surface->planes.Clear();
    line.Interval = 1;
    Layer wide({{0, 0}, {0, 100000}, {100000, 100000}, {100000, 0}}, true);
    AddCrossLines(*surface, *wide.layer.head, nullptr);
    const auto spread = centres();
    // An interval of 1 on a length of 400000 would ask for 400000 lines. With about 10000 the
    // spacing becomes roughly 40.
    ASSERT_GE(spread.size(), 10000u);
    EXPECT_LE(spread.size(), 10001u);
    // The last line has to be on the closing side and near its end. Lines that merely stopped at
    // the cap with a spacing of 1 would all be on the first side.
    EXPECT_EQ(spread.back().second, 0);
    EXPECT_LT(spread.back().first, 100);

    // No interval: no cross lines.
    surface->planes.Clear();
    line.Interval = 0;
    AddCrossLines(*surface, *square.layer.head, nullptr);
    EXPECT_TRUE(surface->planes.Empty());
    EXPECT_EQ(line.Interval, 0);
}

TEST_F(Planes, TrimmingAndClippingToARegion)
{
    Layer region({{0, 0}, {0, 100}, {100, 100}, {100, 0}}, true);
    // The same square in many short edges, and a contour far off every line below: the
    // trim looks at parts of the region only, with the same result.
    std::vector<CONTOUR_POINT> fine;
    for (int32_t y = 0; y < 100; y += 7)
        fine.push_back({0, y});
    for (int32_t x = 0; x < 100; x += 7)
        fine.push_back({x, 100});
    for (int32_t y = 100; y > 0; y -= 7)
        fine.push_back({100, y});
    for (int32_t x = 100; x > 0; x -= 7)
        fine.push_back({x, 0});
    Layer fineRegion(fine, true);
    fineRegion.Add({{0, 5000}, {0, 5100}, {100, 5100}, {100, 5000}}, true);
    SupportLineParameters& line = surface->parameters.line;
    line.Offset = 10;
    line.RibLength = 0;
    struct Case {
        // Cases give both end points, while MakePlaneLine wants a direction, hence the subtraction
        // below; adding dirX back to startX gives the far end for the comparison.
        int32_t x0, y0, x1, y1;
        int32_t startX, endX;
    } cases[] = {
        {-50, 50, 150, 50, 10, 90},   // middle inside: cut back to the region less the offset
        {150, 50, 350, 50, 150, 350}, // middle outside: kept whole
    };
    // Both regions have to give the same ends, whether a side is one long edge or many short ones.
    for (const CONTOUR_LAYER* layer : {&region.layer, &fineRegion.layer})
        for (const Case& c : cases) {
            SupportPlane plane;
            MakePlaneLine(plane, c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0);
            TrimCrossLine(*surface, plane, *layer);
            EXPECT_EQ(plane.startX, c.startX);
            EXPECT_EQ(plane.startX + plane.dirX, c.endX);
        }

    SupportPlane outside;
    MakePlaneLine(outside, 200, 50, 100, 0);
    // On failure the plane is left as it was, so a caller can go on using it.
    EXPECT_FALSE(ClipLineToRegion(outside, region.layer));
    EXPECT_EQ(outside.startX, 200);
    EXPECT_EQ(outside.dirX, 100);
    SupportPlane through;
    MakePlaneLine(through, -50, 50, 200, 0);
    EXPECT_TRUE(ClipLineToRegion(through, region.layer));
    // Clipping applies no offset, unlike the trim above: a line from -50 to 150 becomes exactly 0
    // to 100, stored as start 0 and length 100.
    EXPECT_EQ(through.startX, 0);
    EXPECT_EQ(through.dirX, 100);
}

TEST_F(Planes, GussetLinesAndOutlines)
{
    // Equal end points give no direction, so no plane is made and callers must expect null.
    EXPECT_EQ(AddGussetLinePlane(*surface, 5, 5, 5, 5, true, false), nullptr);
    surface->parameters.gusset.Angle = 45.0f;
    SupportPlane* g = AddGussetLinePlane(*surface, 0, 0, 10000, 0, true, false);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->type, 26);
    ASSERT_TRUE(g->angled);
    // At 45 degrees the foot moves back along the line by the height over the platform.
    const double height = double(surface->box.zmin) - support->platformHeight;
    EXPECT_NEAR(g->angled->Shift[0], -height, 1e-6);
    EXPECT_EQ(AddGussetLinePlane(*surface, 0, 0, 0, 100, false, true)->type, 42);

    MIntBorder border;
    AddPlaneOutline(border, *g, 100, 100, 0, true);
    ASSERT_EQ(border.contourCount, 1u);
    EXPECT_EQ(border.head->pointCount, 34u);
    int32_t maxX = INT32_MIN;
    const MIntBorderPoint* p = border.head->head;
    // The point count, already checked to be 34, limits the walk around the outline.
    for (uint32_t i = 0; i < 34; ++i, p = p->next)
        maxX = std::max(maxX, p->x);
    EXPECT_EQ(maxX, 10100); // square end b beyond the plane's end
}

TEST_F(Planes, RayIntoThePart)
{
    const double origin[3] = {0, 0, 0}, up[3] = {0, 0, 100000}, none[3] = {0, 0, 0};
    const RaycastHit hit = CastRayIntoMesh(origin, up, mesh.get());
    ASSERT_NE(hit.triangle, nullptr);
    // The ray starts below the box and meets its underside at a height of 50000, not the top
    // beyond it.
    EXPECT_NEAR(hit.point[2], 50000, 1);
    EXPECT_EQ(CastRayIntoMesh(origin, none, mesh.get()).triangle, nullptr);
    // The vector's length is also the reach of the ray: 1000 ends well short of the underside, and
    // a zero vector hits nothing.
    const double shortUp[3] = {0, 0, 1000};
    EXPECT_EQ(CastRayIntoMesh(origin, shortUp, mesh.get()).triangle, nullptr);
}

} // namespace

namespace {

// The cases differ only in the sync mode. Off centres the lines without regard to teeth: four
// intervals of 20 mm leave 18 of 98, so they start at 9. On starts at 8, which is two whole
// periods of 4 mm, and Between at 10, half a period further. The spacing stays at 20 mm in all
// three.
TEST_F(Planes, SynchronisedCrossLinesFollowTheTeeth)
{
    struct Case {
        int16_t sync;
        std::vector<double> centres; // mm along the line
    };
    // Teeth 2 mm wide 2 mm apart fit a 98 mm line at a period of 4 mm: 24.5 periods, 25
    // rounded; a 20 mm interval is 5 periods.
    const Case cases[] = {
        {SupportLineParameters::Off, {9, 29, 49, 69, 89}},
        {SupportLineParameters::On, {8, 28, 48, 68, 88}},
        {SupportLineParameters::Between, {10, 30, 50, 70, 90}},
    };
    constexpr double mm = 10000;
    for (const Case& c : cases) {
        surface->planes.Clear();
        SupportLineParameters& line = surface->parameters.line;
        line.Sync = c.sync;
        line.Interval = int32_t(20 * mm);
        line.Length = int32_t(6 * mm);
        line.Reinforced = false;
        line.CrossLineSunkenEnabled = false;
        SupportToothParameters& t = line.tooth;
        t.UpperOn = t.LowerOn = t.SameAsUpper = true;
        t.UpperBaseLength = int32_t(2 * mm);
        t.UpperBaseInterval = int32_t(2 * mm);
        t.UpperTopLength = int32_t(2 * mm);
        t.UpperWaistOffset = 0;
        t.UpperZShift = 0;
        Layer path({{0, 0}, {int32_t(98 * mm), 0}}, false);
        AddCrossLines(*surface, *path.layer.head, nullptr);
        std::vector<double> got;
        for (const auto& p : surface->planes)
            if (p->type == 9)
                got.push_back(std::round((p->startX + p->dirX / 2.0) / mm));
        EXPECT_EQ(got, c.centres) << c.sync;
        // The fitting leaves no plane of its own behind.
        EXPECT_EQ(surface->planes.Count(), c.centres.size()) << c.sync;
    }
}

} // namespace
