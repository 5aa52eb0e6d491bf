/*
 * Walks a gusset line under a strip-shaped ceiling and checks where its wall starts, notches and
 * ends, then how those values follow when the line is shortened, re-cut, copied or moved. Make
 * builds the strip, its support surface and a gusset tied to a border point; GussetWalk fills in
 * the gusset, and the length and profile checks work on that result. Positions along the line are
 * fractions of its direction vector, so changing the line changes them too.
 */
#include <gtest/gtest.h>

#include <memory>
#include "SupportTestSupport.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"
#include "support/surface/SupportGusset.h"

namespace {

using supporttest::Strip;

// A ceiling of the given depth over a 3 mm wall, its surface's border traced, and a
// gusset line across the ceiling's wall edge, 1 mm out in front of it.
class Gussets : public ::testing::Test {
protected:
    void Make(int32_t depth)
    {
        const int32_t z = 100000;
        strip = std::make_unique<Strip>(
            std::vector<std::pair<int32_t, int32_t>>{{0, z}, {depth, z}, {depth, z - 30000}, {depth + 200000, z - 30000}});
        support = SupportAttachment::Create(nullptr, strip->mesh.get())->support;
        surface = support->NewSurface(0);
        surface->triangles = strip->surface;
        surface->ComputeBox();
        // The border is traced from the surface's triangles, so they have to be set first. The
        // search below then finds the border point whose step to the next one is the edge between
        // ceiling and wall.
        surface->BuildBorder();
        for (MStlBorderContour* c = surface->border.head; c; c = c->next) {
            MStlBorderPoint* p = c->head;
            for (uint32_t i = 0; i < c->pointCount; ++i, p = MStlBorderContour::Next(p))
                if (p->data.point == strip->edge.start && MStlBorderContour::Next(p)->data.point == strip->edge.end)
                    edgePoint = p;
        }
        // Fatal assertions compile only in functions returning void, so Make has to stay one.
        ASSERT_NE(edgePoint, nullptr);
        gusset = std::make_unique<SupportGusset>();
        InitGusset(*gusset);
        gusset->owner = surface;
        gusset->borderPoint = edgePoint;
        gusset->type = 21;
        // The line starts 10000 beyond the wall edge and runs 100000 back under the ceiling, so it
        // crosses the edge at 0.1 of its length.
        MakePlaneLine(*gusset, depth + 10000, Strip::W / 2, -100000, 0);
    }
    ~Gussets() override
    {
        // The gusset points to the surface and to a point of its border, so it is released before
        // the supports are shut down.
        gusset.reset();
        ShutdownSupports();
    }

    std::unique_ptr<Strip> strip;
    MSupport* support = nullptr;
    MSupportSurface* surface = nullptr;
    MStlBorderPoint* edgePoint = nullptr;
    std::unique_ptr<SupportGusset> gusset;
};

TEST_F(Gussets, TheNotchByTheSurfacesReach)
{
    struct Case {
        int32_t depth;
        bool wall;
        // For the 30000 ceiling the edge lies at 0.1, and half its reach is 15000 or 0.15 of the
        // line, which puts the notch at 0.25.
        float notch; // line parameter
    } cases[] = {
        {30000, true, 0.25f}, // 3 mm reach, 2 mm notch: half-way, 1.5 mm in
        {20000, false, 0.0f}, // 2 mm reach: too short for its notch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        Make(c.depth);
        const float wall = GussetWalk(*gusset, 20000.0f, 100000, true, false, false, 1000);
        EXPECT_EQ(wall > 0.0f, c.wall);
        // The edge crossing is recorded even when the walk ends without a wall.
        EXPECT_FLOAT_EQ(gusset->start, 0.1f);
        if (c.wall) {
            EXPECT_NEAR(gusset->notch, c.notch, 1e-6);
            EXPECT_GE(gusset->end, gusset->notch);
            EXPECT_FALSE(gusset->segments.empty());
            EXPECT_FLOAT_EQ(gusset->topHeight, 100000.0f);
        }
        gusset.reset();
        ShutdownSupports();
    }
}

TEST_F(Gussets, NoWall)
{
    Make(30000);
    SupportGusset none;
    InitGusset(none);
    EXPECT_FLOAT_EQ(none.tanAngle, 1.0f);
    EXPECT_EQ(GussetWalk(none, 20000.0f, 100000, true, false, false, 1000), 0.0f); // no border point

    // A line beside the edge, not crossing it.
    SupportGusset beside;
    InitGusset(beside);
    beside.borderPoint = edgePoint;
    // The line runs along y at x = 40000, parallel to the edge at x = 30000, so the two never
    // meet.
    MakePlaneLine(beside, 40000, 0, 0, 10000);
    EXPECT_EQ(GussetWalk(beside, 20000.0f, 100000, true, false, false, 1000), 0.0f);
    EXPECT_TRUE(beside.segments.empty());

    // A flat slope would divide by zero.
    gusset->tanAngle = 0.0f;
    EXPECT_EQ(GussetWalk(*gusset, 20000.0f, 100000, true, false, false, 1000), 0.0f);
}

TEST_F(Gussets, LengthLimitAndRecut)
{
    Make(30000);
    ASSERT_GT(GussetWalk(*gusset, 20000.0f, 100000, true, false, false, 1000), 0.0f);
    const float start = gusset->start, notch = gusset->notch;
    LimitGussetLength(*gusset, 200000);
    EXPECT_EQ(gusset->dirX, -100000);
    EXPECT_FLOAT_EQ(gusset->start, start);

    // Halving the line doubles the fractions, so that they still name the same points: the start
    // goes from 0.1 to 0.2 and the notch from 0.25 to 0.5.
    LimitGussetLength(*gusset, 50000);
    EXPECT_EQ(gusset->dirX, -50000);
    EXPECT_FLOAT_EQ(gusset->start, 2 * start);
    EXPECT_FLOAT_EQ(gusset->notch, 2 * notch);
    EXPECT_FLOAT_EQ(gusset->end, 1.0f);

    // Re-cut to its second half: parameters follow the points they name.
    const int32_t x0 = gusset->startX;
    RecutGussetLine(*gusset, 0.5f, 1.0f);
    EXPECT_EQ(gusset->startX, x0 - 25000);
    EXPECT_EQ(gusset->dirX, -25000);
    // The start was at 0.2 and becomes (0.2 - 0.5) * 2 = -0.6. It may be negative, as the edge now
    // lies before the first point of the line.
    EXPECT_FLOAT_EQ(gusset->start, (2 * start - 0.5f) * 2);
}

TEST_F(Gussets, TheProfileKeepsTheWallBetweenNotchAndEnd)
{
    Make(30000);
    ASSERT_GT(GussetWalk(*gusset, 20000.0f, 100000, true, false, false, 1000), 0.0f);
    GussetProfile(*gusset);
    ASSERT_NE(gusset->profile.First(), nullptr);
    for (const ProfileSpan* s : gusset->profile.Spans()) {
        EXPECT_GE(s->x1, gusset->notch);
        EXPECT_LE(s->x2, gusset->end);
    }
}

TEST_F(Gussets, CopiedAndMovedWithTheirSurface)
{
    Make(30000);
    // The surface owns the gusset from here on, and the fixture's pointer is left empty.
    surface->gussets.push_back(std::move(gusset));
    MSupportSurface* copy = support->NewSurface(0);
    copy->CopyFrom(*surface);
    ASSERT_EQ(copy->gussets.size(), 1u);
    const SupportGusset& g = *copy->gussets[0];
    EXPECT_EQ(g.owner, copy);
    ASSERT_NE(g.borderPoint, nullptr);
    EXPECT_NE(g.borderPoint, edgePoint); // a point of the copy's own border
    // Both borders run over the same mesh, so the two border points differ but name the same mesh
    // point.
    EXPECT_EQ(g.borderPoint->data.point, edgePoint->data.point);
    EXPECT_EQ(g.dirX, -100000);

    const int32_t x = g.startX;
    copy->Translate(1000, 2000, 0);
    EXPECT_EQ(g.startX, x + 1000);
    EXPECT_EQ(g.startY, Strip::W / 2 + 2000);
}

} // namespace
