/*
 * Turns drawn polylines, and single points, into support planes under a box and checks the lines,
 * types and order of those planes. A polyline goes into one of the surface's contour layers, a
 * Make call converts it into entries of surface->planes using the surface's parameters, and OfType
 * picks out the kind to check. Making the same kind again replaces its earlier planes and leaves
 * planes of other types alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>
#include "SupportTestSupport.h"
#include "support/MSupport.h"
#include "support/surface/ContourPlanes.h"

namespace {

using supporttest::DownFacing;
using supporttest::MakeBox;

// The contour is created with room for exactly these points before the copy fills it. A closed one
// does not repeat its first point.
void AddPolyline(CONTOUR_LAYER& layer, const std::vector<CONTOUR_POINT>& points, bool closed = false)
{
    CONTOUR* c = AppendContour(&layer, int32_t(points.size()), closed);
    std::copy(points.begin(), points.end(), c->points);
}

class DrawnPlanes : public ::testing::Test {
protected:
    // The support is created from the mesh, so mesh has to stay declared before support. The box
    // is computed once the triangles are set, and its zmin is read later for the height of leaning
    // gussets.
    DrawnPlanes() : mesh(MakeBox()), support(SupportAttachment::Create(nullptr, mesh.get())->support)
    {
        surface = support->NewSurface(0);
        surface->triangles = DownFacing(*mesh);
        surface->ComputeBox();
    }
    ~DrawnPlanes() override { ShutdownSupports(); }

    // The pointers are borrowed from surface->planes, so they have to be fetched again after the
    // planes are remade.
    std::vector<const SupportPlane*> OfType(uint8_t type) const
    {
        std::vector<const SupportPlane*> out;
        for (const auto& p : surface->planes)
            if (p->type == type)
                out.push_back(p.get());
        return out;
    }

    std::unique_ptr<MStlBase> mesh;
    MSupport* support;
    MSupportSurface* surface;
};

TEST_F(DrawnPlanes, ReinforcementLinesRoundTripWithoutTheirEmptySegments)
{
    supporttest::AddPlane(*surface, 3, 0, 0, 1000, 0);
    surface->parameters.reinforcementLine.Height = 70000;
    // Five points make four segments, but the one between the equal points has no length and gets
    // no plane. Three planes therefore follow the one of type 3.
    AddPolyline(surface->reinforcementLines.layer, {{0, 0}, {10000, 0}, {10000, 0}, {10000, 5000}, {0, 5000}});
    // The second pass has to replace the planes of the first. Adding to them would leave seven
    // planes instead of four.
    for (int pass = 0; pass < 2; ++pass)
        surface->MakeReinforcementPlanes();
    ASSERT_EQ(surface->planes.Count(), 4u);
    EXPECT_EQ(surface->planes.At(0)->type, 3);
    // The first segment of a line gets type 40 and those after it 41.
    const int expected[] = {40, 41, 41};
    for (int i = 0; i < 3; ++i) {
        const SupportPlane& p = *surface->planes.At(size_t(i + 1));
        EXPECT_EQ(p.type, expected[i]);
        EXPECT_TRUE(p.flags & PLANE_TOP_LOCKED);
        EXPECT_FLOAT_EQ(PlaneTop(p, 0), 70000.0f);
    }
    // The layer is rebuilt from the planes: the drawn line of five points is replaced, not joined
    // by a second contour, and the repeated point is gone because its segment left no plane.
    surface->ReadReinforcementLines();
    const CONTOUR* c = surface->reinforcementLines.layer.head;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->next, nullptr);
    EXPECT_EQ(c->closed, 0);
    const std::vector<std::pair<int32_t, int32_t>> back = {{0, 0}, {10000, 0}, {10000, 5000}, {0, 5000}};
    ASSERT_EQ(c->count, int32_t(back.size()));
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(c->points[i].x, back[i].first) << i;
        EXPECT_EQ(c->points[i].y, back[i].second) << i;
    }
}

TEST_F(DrawnPlanes, AdvancedGussetsStandAtTheIntervalAlongTheLine)
{
    struct Case {
        float angle, angulation;
        int32_t interval, lineLength;
        size_t count;
        int32_t firstX, firstY, firstDx, firstDy; // the first gusset's line
        bool leans;
    };
    // Notch 1000, length 4000: a gusset from 1000 to 5000 away from its foot point.
    const Case cases[] = {
        {90, 90, 10000, 25000, 3, 1000, 0, 4000, 0, false}, // along the line, upright
        {0, 90, 10000, 25000, 3, 0, 1000, 0, 4000, false},  // across it, on the left
        {0, 60, 10000, 5000, 1, 0, 1000, 0, 4000, true},    // shorter than the interval: one
        {0, 60, 0, 25000, 0, 0, 0, 0, 0, false},            // no interval: none
        {0, 0, 10000, 25000, 3, 0, 1000, 0, 4000, false},   // leaning flat: no shift
    };
    for (const Case& c : cases) {
        SupportAdvancedGussetParameters& g = surface->parameters.advancedGusset;
        g.Angle = c.angle;
        g.AngulationAngle = c.angulation;
        g.Interval = c.interval;
        g.Notch = 1000;
        g.Length = 4000;
        // Braces have type 35 too, so leaving them on would add to the count of gussets.
        g.Reinforced = false;
        g.TrimEnabled = false;
        surface->advancedGussetLines.Clear();
        AddPolyline(surface->advancedGussetLines.layer, {{0, 0}, {c.lineLength, 0}});
        surface->MakeAdvancedGussets();
        // The first foot is the line's first point: an interval of 10000 on a line of 25000 gives
        // feet at 0, 10000 and 20000.
        const auto gussets = OfType(35);
        ASSERT_EQ(gussets.size(), c.count) << c.angle << " " << c.interval;
        if (!c.count)
            continue;
        const SupportPlane& first = *gussets[0];
        EXPECT_EQ(first.startX, c.firstX) << c.angle;
        EXPECT_EQ(first.startY, c.firstY) << c.angle;
        EXPECT_EQ(first.dirX, c.firstDx) << c.angle;
        EXPECT_EQ(first.dirY, c.firstDy) << c.angle;
        if (c.count > 1)
            EXPECT_EQ(gussets[1]->startX - first.startX, c.interval) << c.angle;
        // Upright gussets carry this record as well, just without a noticeable shift.
        ASSERT_NE(first.angled, nullptr);
        const double shift = std::hypot(first.angled->Shift[0], first.angled->Shift[1]);
        EXPECT_EQ(shift > 1, c.leans) << c.angle;
        if (c.leans) {
            // Back along its own direction by its height over the tangent of its angle.
            const double H = surface->box.zmin - support->platformHeight;
            // This gusset points toward +y, so leaning back makes the shift negative. One over the
            // tangent of 60 degrees is the tangent of 30, the form used here.
            EXPECT_NEAR(first.angled->Shift[1], -std::tan(30 * M_PI / 180) * H, 1e-6);
            EXPECT_DOUBLE_EQ(first.angled->Bottom, support->platformHeight);
        }
    }
}

TEST_F(DrawnPlanes, TrimmedGussetsStayInsideTheClearOutline)
{
    SupportAdvancedGussetParameters& g = surface->parameters.advancedGusset;
    g.Angle = 0;
    g.AngulationAngle = 90;
    g.Interval = 10000;
    g.Notch = 1000;
    g.Length = 4000;
    g.Reinforced = false;
    // This plane is no gusset and has to survive both passes.
    supporttest::AddPlane(*surface, 3, -70000, 0, 140000, 0);
    // Across the 10 mm bottom face and 1 mm beyond it on both sides, a foot every 1 mm up
    // to the last, which ends the line.
    AddPolyline(surface->advancedGussetLines.layer, {{-60000, 0}, {60000, 0}});
    for (const bool trim : {false, true}) {
        g.TrimEnabled = trim;
        surface->MakeAdvancedGussets();
        const auto gussets = OfType(35);
        // Untrimmed feet run from -60000 to 50000, which makes twelve. Trimming drops -60000 and
        // also the two right on the outline, -50000 and 50000, leaving nine from -40000 to 40000.
        ASSERT_EQ(gussets.size(), trim ? 9u : 12u) << trim;
        // With Angle 0 a gusset runs straight across the line, so its startX is also the x of its
        // foot.
        for (const SupportPlane* p : gussets)
            if (trim)
                EXPECT_LT(std::abs(p->startX), 50000) << p->startX;
        // The other planes stay.
        EXPECT_EQ(OfType(3).size(), 1u);
    }
}

TEST_F(DrawnPlanes, BracesReachBackTheirSpanOfGussets)
{
    SupportAdvancedGussetParameters& g = surface->parameters.advancedGusset;
    g.Angle = 0;
    g.AngulationAngle = 90;
    g.Interval = 10000;
    g.Notch = 1000;
    g.Length = 3000;
    g.Reinforced = true;
    g.ReinforcementSpan = 2;
    g.ReinforcementInterval = 1;
    g.ReinforcementZMinimum = 0;
    g.TrimEnabled = false;
    AddPolyline(surface->advancedGussetLines.layer, {{0, 0}, {45000, 0}});
    surface->MakeAdvancedGussets();
    // Gussets at 0, 10, 20, 30, 40 mm; braces from the third on, each to the end of the
    // gusset two back.
    std::vector<int> types;
    const auto all = OfType(35);
    ASSERT_EQ(all.size(), 8u);
    // A brace is stored right after the gusset it starts from: three gussets, a brace, then gusset
    // and brace in turn. That puts the braces at 3, 5 and 7.
    const int32_t braceFeet[] = {20000, 30000, 40000};
    const int32_t braceEnds[] = {0, 10000, 20000};
    for (int b = 0; b < 3; ++b) {
        const SupportPlane& brace = *all[size_t(3 + 2 * b)];
        // The gusset two back ends at Notch + Length = 4000 from the line. The first brace starts
        // at 20000 - 20000 / 4 = 15000, the quarter being the notch of 1000 over those 4000.
        EXPECT_EQ(brace.startX + brace.dirX, braceEnds[b]) << b;
        EXPECT_EQ(brace.startY + brace.dirY, 4000) << b;
        // Its foot a notch's share of the way from the gusset foot toward that end.
        EXPECT_EQ(brace.startX, braceFeet[b] - (braceFeet[b] - braceEnds[b]) / 4) << b;
    }
    // No brace interval gives no braces.
    g.ReinforcementInterval = 0;
    surface->MakeAdvancedGussets();
    EXPECT_EQ(OfType(35).size(), 5u);

    // Gussets of no length are never made; their braces reach no wall standing before them.
    g.ReinforcementInterval = 1;
    g.Notch = g.Length = 0;
    g.ReinforcementZMinimum = -1;
    g.AngulationAngle = 45;
    // With no gussets made, these four planes of type 1 are what a brace would find on looking
    // back by its span of 2, and it must not take one of them for a gusset.
    for (int k = 0; k < 4; ++k)
        supporttest::AddPlane(*surface, 1, 0, 20000 + 1000 * k, 30000, 0);
    surface->MakeAdvancedGussets();
    EXPECT_TRUE(OfType(35).empty());
}

TEST_F(DrawnPlanes, PointSupportRibs)
{
    struct Case {
        uint16_t ribs;
        int32_t sunkenRibs;
        double diameter;
        std::vector<int> sunken;
        float length;
    };
    // Sunken ribs are spread out, 1 and 3 of four. Rib 0 is never sunk here: asking for 7 of 4
    // sinks the other three. A diameter above zero takes the place of ContactLength, so 9000 wins
    // over 6000.
    const Case cases[] = {
        {4, 2, 0, {1, 3}, 6000},
        {4, 7, 0, {1, 2, 3}, 6000},
        {3, 0, 9000, {}, 9000},
    };
    for (const Case& c : cases) {
        surface->planes.Clear();
        // This is a copy, so the changes below leave the surface's own parameters as they were.
        SupportPointParameters pp = surface->parameters.point;
        pp.NumberOfRibs = c.ribs;
        pp.NumberOfSunkenRibs = c.sunkenRibs;
        pp.SunkenDistance = 500;
        pp.ContactLength = 6000;
        pp.ContactAngleEnabled = false;
        pp.ContactEdge = 0;
        pp.Reinforced = false;
        AddPointSupport(*surface, pp, 0, 0, nullptr, 0.0f, c.diameter, 0);
        ASSERT_EQ(surface->planes.Count(), c.ribs);
        std::vector<int> sunken;
        for (size_t i = 0; i < surface->planes.Count(); ++i) {
            const SupportPlane& rib = *surface->planes.At(i);
            EXPECT_EQ(rib.type, 13);
            EXPECT_NEAR(rib.length, c.length, 2.0f) << i;
            // Not lengthened: no contact range.
            EXPECT_FALSE(rib.flags & PLANE_CONTACT_DEFINED);
            if (rib.flags & PLANE_SUNKEN)
                sunken.push_back(int(i));
        }
        EXPECT_EQ(sunken, c.sunken) << c.ribs << " " << c.sunkenRibs;
    }
}

TEST_F(DrawnPlanes, PointSupportsTrimToTheRegionAroundTheirMiddle)
{
    CONTOUR_LAYER region;
    InitContourLayer(&region);
    // The square spans 4000 units. The Offset of 500 on each side leaves 3000 of every rib,
    // although ContactLength asks for 10000.
    AddPolyline(region, {{-2000, -2000}, {-2000, 2000}, {2000, 2000}, {2000, -2000}}, true);
    SupportPointParameters pp = surface->parameters.point;
    pp.NumberOfRibs = 2;
    pp.NumberOfSunkenRibs = 0;
    pp.ContactLength = 10000;
    pp.Offset = 500;
    pp.ContactAngleEnabled = false;
    pp.ContactEdge = 100;
    pp.Length = 12000;
    pp.Reinforced = true;
    AddPointSupport(*surface, pp, 0, 0, &region, 0.0f, 0, 0);
    const auto ribs = OfType(13);
    ASSERT_EQ(ribs.size(), 2u);
    // Cut 0.5 mm inside the 4 mm square, then lengthened to 12 mm with that stretch as contact.
    for (const SupportPlane* rib : ribs) {
        EXPECT_NEAR(rib->length, 12000.0f, 2.0f);
        ASSERT_TRUE(rib->flags & PLANE_CONTACT_DEFINED);
        // The contact range is kept as fractions of the lengthened rib, so 3000 of 12000 units
        // shows up as a difference of 0.25.
        const PlaneProperty* contact = FindProperty(*rib, PROPERTY_CONTACT);
        EXPECT_NEAR((contact->value1 - contact->value0) * rib->length, 3000.0f, 3.0f);
    }
    // The loop at the platform joins the four rib ends.
    EXPECT_EQ(OfType(14).size() + OfType(15).size(), 4u);
    // A point outside the region keeps full ribs.
    surface->planes.Clear();
    pp.Reinforced = false;
    // Length is still 12000, but with no contact edge the ribs keep their contact length of 10000.
    pp.ContactEdge = 0;
    AddPointSupport(*surface, pp, 50000, 0, &region, 0.0f, 0, 0);
    for (const SupportPlane* rib : OfType(13))
        EXPECT_NEAR(rib->length, 10000.0f, 2.0f);
    // The region is the test's own layer, only lent to AddPointSupport, so it is emptied here.
    ClearContourLayer(&region);
}

} // namespace
