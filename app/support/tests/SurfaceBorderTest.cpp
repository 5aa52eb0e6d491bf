/*
 * Exercises the outline and growth of support surfaces, the measuring of walls next to them and
 * the plane geometry beneath both. Border tests hand mesh triangles to a surface, trace or grow it
 * and compare the contours as lists of mesh points. Changing the triangles makes the border
 * invalid until it is traced again, which several tests check through borderValid. The wall and
 * edge tests use strips built from an x/z profile, and the remaining ones work on plain
 * coordinates without a mesh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>
#include "SupportTestSupport.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"
#include "support/surface/SupportGrowBorder.h"
#include "support/surface/SurfaceGeometry.h"

namespace {

using supporttest::DownFacing;
using supporttest::MakeBox;
using supporttest::Strip;
using supporttest::Triangles;

// Lists the mesh points of each contour by address, so two borders compare equal only if they have
// the same contours in the same order, starting at the same points.
std::vector<std::vector<MStlPoint*>> Contours(const MStlBorder& b)
{
    std::vector<std::vector<MStlPoint*>> out;
    for (const MStlBorderContour* c = b.head; c; c = c->next) {
        out.emplace_back();
        const MStlBorderPoint* p = c->head;
        // The contour's own point count ends the walk, so the loop does not depend on what follows
        // the last point.
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MStlBorderContour::Next(p))
            out.back().push_back(p->data.point);
    }
    return out;
}

class SurfaceBorder : public ::testing::Test {
protected:
    SurfaceBorder() : mesh(MakeBox()), support(SupportAttachment::Create(nullptr, mesh.get())->support) {}
    // The supports hold a raw pointer to the mesh, so they are shut down here, before the mesh
    // member is destroyed.
    ~SurfaceBorder() override { ShutdownSupports(); }

    // Makes a surface from a chosen set of triangles; the border is left untraced, so a test that
    // needs one must call BuildBorder or grow the surface.
    MSupportSurface* SurfaceOf(std::vector<MStlTriangle*> triangles, int32_t type = 0)
    {
        MSupportSurface* s = support->NewSurface(type);
        s->triangles = std::move(triangles);
        s->ComputeBox();
        return s;
    }

    std::unique_ptr<MStlBase> mesh;
    MSupport* support;
};

TEST_F(SurfaceBorder, ContoursRunWithTheSurfaceOnTheirRight)
{
    const std::vector<MStlTriangle*> bottom = DownFacing(*mesh);
    ASSERT_EQ(bottom.size(), 2u);
    MSupportSurface* one = SurfaceOf({bottom[0]});
    one->BuildBorder();
    ASSERT_TRUE(one->borderValid);
    const auto single = Contours(one->border);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].size(), 3u);

    MSupportSurface* both = SurfaceOf(bottom);
    both->BuildBorder();
    const auto square = Contours(both->border);
    ASSERT_EQ(square.size(), 1u);
    // The two triangles share a diagonal, which is inside the surface and so not part of the
    // border; six triangle edges leave four.
    EXPECT_EQ(square[0].size(), 4u);
    // Clockwise seen from above: the trapezoid sum is positive.
    EXPECT_GT(both->border.head->GetArea(), 0.0);
}

TEST(SurfaceBorderRing, ARingGivesAnOuterContourAndAHole)
{
    // A down-facing 3 x 3 grid of squares without its middle one.
    auto mesh = std::make_unique<MStlBase>();
    std::vector<MStlTriangle*> triangles;
    const int32_t s = 10000, z = 50000;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if (i == 1 && j == 1)
                continue;
            const int32_t x0 = i * s, y0 = j * s, x1 = x0 + s, y1 = y0 + s;
            // Both triangles are wound clockwise seen from above, which makes their normals point
            // down once they are recalculated.
            triangles.push_back(mesh->AddTriangle(x0, y0, z, x1, y1, z, x1, y0, z));
            triangles.push_back(mesh->AddTriangle(x0, y0, z, x0, y1, z, x1, y1, z));
        }
    mesh->RecalculateNormals(false);
    MSupport* support = SupportAttachment::Create(nullptr, mesh.get())->support;
    MSupportSurface* surface = support->NewSurface(0);
    surface->triangles = triangles;
    surface->BuildBorder();
    const auto rings = Contours(surface->border);
    // Stops the test unless there are two contours, because head->next is read just below.
    ASSERT_EQ(rings.size(), 2u);
    double areas[2] = {surface->border.head->GetArea(), surface->border.head->next->GetArea()};
    // The order in which the two contours are traced is not part of the check, so the areas are
    // sorted: -1e8 for the hole comes before 9e8 for the outline.
    std::sort(areas, areas + 2);
    EXPECT_DOUBLE_EQ(areas[0], -double(s) * s);    // the hole, counter-clockwise
    EXPECT_DOUBLE_EQ(areas[1], 9.0 * double(s) * s); // the outline, clockwise
    // This test does not use the fixture, so it shuts the supports down itself while the mesh is
    // still alive.
    ShutdownSupports();
}

TEST_F(SurfaceBorder, GrowthByAngle)
{
    const std::vector<MStlTriangle*> bottom = DownFacing(*mesh);
    // Each case starts from one bottom triangle. At 45 degrees the other bottom triangle joins,
    // giving 2; at 90 the four sides add two triangles each, giving 10, and the top stays out.
    struct Case {
        double angle;
        int32_t type;
        size_t expected;
        float storedAngle;
    } cases[] = {
        {0.0, 0, 1, 7.0f},  // nothing at all
        {45.0, 1, 1, 7.0f}, // types not grown by angle
        {45.0, 2, 1, 7.0f},
        {45.0, 4, 1, 7.0f},
        {45.0, 6, 1, 7.0f},
        {45.0, 0, 2, 45.0f}, // the other bottom triangle only
        {90.0, 0, 10, 90.0f}, // the vertical sides too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " type " << c.type);
        MSupportSurface* s = SurfaceOf({bottom[0]}, c.type);
        // A marker value: it survives when growth is refused and is replaced by the new angle when
        // growth takes place.
        s->supportAngle = 7.0f;
        s->GrowByAngle(c.angle);
        EXPECT_EQ(s->triangles.size(), c.expected);
        EXPECT_FLOAT_EQ(s->supportAngle, c.storedAngle);
        if (c.expected != 1) {
            EXPECT_TRUE(s->borderValid);
            for (MStlTriangle* t : s->triangles)
                EXPECT_LE(t->normal[2], 1e-6f);
        }
        // Growth does not take triangles that belong to another surface. Without this, the surface
        // left by the 45 degree case would keep both bottom triangles from the 90 degree case.
        support->DeleteSurface(s);
    }
}

TEST_F(SurfaceBorder, GrowthDropsWhatMissesTheAngle)
{
    const std::vector<MStlTriangle*> bottom = DownFacing(*mesh);
    MStlTriangle* side = nullptr;
    for (MStlTriangle* t : Triangles(*mesh))
        if (std::fabs(t->normal[2]) < 1e-6f && !side)
            side = t;
    ASSERT_NE(side, nullptr);
    MSupportSurface* s = SurfaceOf({bottom[0], side});
    s->GrowByAngle(45.0);
    // The count is 2 before and after, since the side triangle leaves and the other bottom one
    // joins; only the normals below show the exchange.
    EXPECT_EQ(s->triangles.size(), 2u);
    for (MStlTriangle* t : s->triangles)
        EXPECT_LT(t->normal[2], -0.9f);
    ASSERT_EQ(Contours(s->border).size(), 1u);
    EXPECT_EQ(Contours(s->border)[0].size(), 4u);
}

TEST_F(SurfaceBorder, GrowthNeverTakesAnotherSurfacesTriangles)
{
    const std::vector<MStlTriangle*> bottom = DownFacing(*mesh);
    MSupportSurface* a = SurfaceOf({bottom[0]});
    MSupportSurface* b = SurfaceOf({bottom[1]});
    a->GrowByAngle(45.0);
    // The neighbour meets the angle but belongs to b, so a keeps its single triangle and b loses
    // nothing.
    EXPECT_EQ(a->triangles, std::vector<MStlTriangle*>{bottom[0]});
    EXPECT_EQ(b->triangles, std::vector<MStlTriangle*>{bottom[1]});
}

TEST_F(SurfaceBorder, AddingDownFacingTriangles)
{
    const std::vector<MStlTriangle*> bottom = DownFacing(*mesh);
    MSupportSurface* s = SurfaceOf({bottom[0]});
    s->BuildBorder();
    s->propertiesValid = true;
    // Only its own triangle, or only up-facing ones: nothing changes.
    EXPECT_FALSE(s->AddDownFacingTriangles([&](const MStlTriangle* t) { return t == bottom[0]; }));
    EXPECT_FALSE(s->AddDownFacingTriangles([](const MStlTriangle* t) { return t->normal[2] > 0; }));
    EXPECT_TRUE(s->borderValid);
    EXPECT_TRUE(s->propertiesValid);
    // The predicate accepts the sides and the top too, yet only the second bottom triangle is
    // added: the down-facing test applies on top of the predicate.
    EXPECT_TRUE(s->AddDownFacingTriangles([](const MStlTriangle*) { return true; }));
    EXPECT_EQ(s->triangles.size(), 2u);
    EXPECT_FALSE(s->borderValid);
}

TEST_F(SurfaceBorder, IndicesRoundTripAndDamagedPointIndices)
{
    MSupportSurface* s = SurfaceOf(DownFacing(*mesh));
    s->BuildBorder();
    const auto triangles = s->triangles;
    const auto border = Contours(s->border);
    // Between these two calls the surface holds indices in place of pointers, so triangles and
    // border points must not be used as pointers there.
    support->TrianglesToIndices();
    support->IndicesToTriangles();
    EXPECT_EQ(s->triangles, triangles);
    EXPECT_EQ(Contours(s->border), border);
    EXPECT_TRUE(s->borderValid);

    // A point index the mesh does not have: the border is traced again.
    support->TrianglesToIndices();
    // While the border is in index form, spare carries the index of the mesh point; 1 << 30 is far
    // beyond the points of a box.
    s->border.head->head->data.spare = 1u << 30;
    support->IndicesToTriangles();
    EXPECT_FALSE(s->borderValid);
    // The triangles came back intact, so tracing them again gives the same contours as before.
    s->EnsureBorder();
    EXPECT_EQ(Contours(s->border), border);
}

// ---------------------------------------------------------------- wall distance

TEST(WallDistance, Table)
{
    const int32_t z = 100000, limit = 20000, depth = 40000;
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> profile;
        int32_t expected;
    } cases[] = {
        {"wall deeper than the limit", {{0, z}, {depth, z}, {depth, z - 30000}, {depth + 200000, z - 30000}}, depth},
        {"wall of the limit, then a floor", {{0, z}, {depth, z}, {depth, z - limit}, {depth + 200000, z - limit}}, 0},
        {"a dip that rises again", {{0, z}, {depth, z}, {depth + 10000, z - 10000}, {depth + 20000, z}}, 0},
        {"an open edge", {{0, z}, {depth, z}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Strip strip(c.profile);
        ASSERT_TRUE(strip.edge.start && strip.edge.end);
        EXPECT_EQ(WallDistance(strip.edge, limit, 1000), c.expected);
    }

    Strip wall({{0, z}, {depth, z}, {depth, z - 30000}, {depth + 200000, z - 30000}});
    // An edge whose two ends are the same point has no direction to measure across, so the
    // distance is 0.
    WallEdge zero{wall.edge.end, wall.edge.end};
    EXPECT_EQ(WallDistance(zero, limit, 1000), 0);
    // Removing the surface flag from the strip's own triangles makes the same wall, which measured
    // 40000 in the table, count as none.
    for (MStlTriangle* t : wall.surface)
        t->attributes[1] &= uint8_t(~SUPPORT_FLAG_SURFACE);
    EXPECT_EQ(WallDistance(wall.edge, limit, 1000), 0);
    // No wall at the middle: the probe record still holds the middle, no other probe ran.
    EXPECT_EQ(wall.edge.originY, Strip::W / 2);
}

TEST(WallDistance, AShallowSurfaceIsProbedFiveTimes)
{
    const int32_t z = 100000, shallow = 4000;
    Strip strip({{0, z}, {shallow, z}, {shallow, z - 30000}, {shallow + 200000, z - 30000}});
    // The drop is again deeper than the limit, so the result is the width of the surface, 4000.
    EXPECT_EQ(WallDistance(strip.edge, 20000, 1000), shallow);
    // The last probe, at 0.95 (in single precision) from the end towards the start.
    EXPECT_EQ(strip.edge.originY, 18999);
}

TEST(SurfaceGeometry, SidesNestingAndEdgeTriangles)
{
    const SideLine line{0, 0, 10, 0};
    // Looking along the line, a point strictly to the left gives 2; a point on the line shares the
    // value 1 with the right side.
    EXPECT_EQ(PointSide(line, 5, 1), 2);
    EXPECT_EQ(PointSide(line, 5, 0), 1);
    EXPECT_EQ(PointSide(line, 5, -1), 1);

    // Two outer squares, a hole inside the second listed first: it moves behind it.
    MIntBorder border;
    const auto square = [&](int32_t x, int32_t y, int32_t s, bool outer) {
        MIntBorderContour* c = border.AddContour();
        // The hole is wound like the outer squares, so this flag is what marks it as a hole.
        c->outer = outer;
        c->closed = 1;
        for (auto [px, py] : std::vector<std::pair<int32_t, int32_t>>{{x, y}, {x, y + s}, {x + s, y + s}, {x + s, y}})
            c->AddPoint(nullptr, px, py);
        return c;
    };
    // It spans 110 to 130 in x, inside the second square's 100 to 150 and clear of the first,
    // which ends at 50.
    MIntBorderContour* hole = square(110, 10, 20, false);
    MIntBorderContour* first = square(0, 0, 50, true);
    MIntBorderContour* second = square(100, 0, 50, true);
    NestHoles(border);
    EXPECT_EQ(border.head, first);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->next, hole);
    EXPECT_EQ(border.tail, hole);
    EXPECT_EQ(border.contourCount, 3u);

    // An open edge has one triangle: none found.
    Strip open({{0, 100000}, {40000, 100000}});
    EXPECT_EQ(EdgeTriangle(open.edge.end, open.edge.start).triangle, nullptr);
    Strip closed({{0, 100000}, {40000, 100000}, {40000, 50000}});
    const EdgeTriangleResult inner = EdgeTriangle(closed.edge.end, closed.edge.start);
    ASSERT_NE(inner.triangle, nullptr);
    // The flat part of the strip consists of two triangles, and either may hold the edge.
    EXPECT_TRUE(inner.triangle == closed.surface[0] || inner.triangle == closed.surface[1]);
}

TEST(SurfaceGeometry, SameAngledTransformation)
{
    AngledTransformation a;
    a.Active = true;
    a.Top = 5000;
    a.Shift[0] = 100;
    EXPECT_TRUE(SameAngledTransformation(a, a));
    // A copy made onto a plane takes Top as its reference height.
    SupportPlane plane;
    SetAngledTransformation(plane, a);
    ASSERT_TRUE(plane.angled);
    // The copy differs only through its reference height, so this shows that the comparison
    // includes that field.
    EXPECT_FALSE(SameAngledTransformation(a, *plane.angled));
}

TEST(SurfaceGeometry, Crossings)
{
    const SideLine line{0, 0, 10, 0};
    EXPECT_FALSE(LineSegmentCrossing(line, 0, 5, 10, 5).found); // parallel
    const LineCrossing x = LineSegmentCrossing(line, 5, -5, 5, 5);
    ASSERT_TRUE(x.found);
    // The crossing lies halfway along both: t is the position on the line, u the position on the
    // segment.
    EXPECT_DOUBLE_EQ(x.t, 0.5);
    EXPECT_DOUBLE_EQ(x.u, 0.5);

    // An end on the line counts only when the other end is strictly on the positive side.
    CONTOUR_LAYER layer;
    InitContourLayer(&layer);
    CONTOUR_POINT up[2] = {{2, 0}, {2, 4}}, down[2] = {{6, 0}, {6, -4}};
    for (CONTOUR_POINT* pts : {up, down}) {
        CONTOUR* c = new CONTOUR();
        c->closed = 0;
        c->count = 2;
        // The test frees neither the contour nor its points: once prepended they belong to the
        // layer, which ClearContourLayer empties.
        c->points = static_cast<CONTOUR_POINT*>(malloc(2 * sizeof(CONTOUR_POINT)));
        c->points[0] = pts[0];
        c->points[1] = pts[1];
        PrependContour(&layer, c);
    }
    std::vector<float> crossings;
    LineContourCrossings(layer, crossings, line);
    // The segment going up touches the line at x = 2, and 2 of 10 is 0.2; the one going down from
    // x = 6 would add 0.6 and is left out.
    EXPECT_EQ(crossings, std::vector<float>{0.2f});
    ClearContourLayer(&layer);
}

} // namespace
