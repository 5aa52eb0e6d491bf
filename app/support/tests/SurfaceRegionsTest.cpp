/*
 * Checks how a support surface derives its four kinds of region, 0 to 3, and the contour helpers
 * used along the way. Regions::Surface attaches a support to a mesh and gives a new surface its
 * triangles; GetRegion then builds the requested kind into the surface, where it stays until
 * something such as a changed offset drops it. Results are compared mostly by area and bounds.
 * Coordinates are integers, 10000 to the millimetre.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include "SupportTestSupport.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"
#include "support/surface/SurfaceRegions.h"

namespace {

using supporttest::DownFacing;
using supporttest::MakeBox;
using supporttest::Strip;

int32_t PointCount(const CONTOUR_LAYER& layer)
{
    int32_t n = 0;
    for (const CONTOUR* c = layer.head; c; c = c->next)
        n += c->count;
    return n;
}

// Converts to an integer border first, the form BorderArea measures.
double Area(const CONTOUR_LAYER& layer)
{
    MIntBorder b;
    ContourLayerToBorder(b, &layer);
    return BorderArea(b);
}

class Regions : public ::testing::Test {
protected:
    ~Regions() override { ShutdownSupports(); }

    MSupportSurface* Surface(MStlBase& mesh, std::vector<MStlTriangle*> triangles, int32_t type = 0)
    {
        MSupport* support = SupportAttachment::Create(nullptr, &mesh)->support;
        MSupportSurface* s = support->NewSurface(type);
        s->triangles = std::move(triangles);
        // The flag sits on the mesh's own triangles, so it outlasts this call and is seen by other
        // surfaces made on the same mesh.
        for (MStlTriangle* t : s->triangles)
            t->attributes[1] |= SUPPORT_FLAG_SURFACE;
        s->ComputeBox();
        s->parameters.surfaceOffset.NoSupportOffsetTreshold = 20000;
        return s;
    }
};

TEST_F(Regions, TypesWithoutRegionsBuildNone)
{
    auto box = MakeBox();
    for (int32_t type : {1, 2, 4, 6}) {
        MSupportSurface* s = Surface(*box, DownFacing(*box), type);
        for (int kind = 0; kind < 4; ++kind) {
            s->GetRegion(kind);
            EXPECT_FALSE(s->regions[kind].valid) << "type " << type << " kind " << kind;
        }
    }
}

TEST_F(Regions, WithoutWallsTheClearOutlineIsTheOutline)
{
    auto box = MakeBox();
    MSupportSurface* s = Surface(*box, DownFacing(*box));
    s->wallOffset = 20000;
    // Asking for kind 2 also makes kinds 0 and 1, which the next assertion relies on.
    s->GetRegion(2);
    ASSERT_TRUE(s->regions[0].valid && s->regions[1].valid && s->regions[2].valid);
    const CONTOUR_LAYER& outline = s->regions[0].contours.layer;
    // The 10 mm square moved 0.01 mm inward.
    EXPECT_EQ(outline.minX, -50000 + 100);
    EXPECT_EQ(outline.maxX, 50000 - 100);
    EXPECT_NEAR(Area(outline), 99800.0 * 99800.0, 1.0);
    EXPECT_NEAR(Area(s->regions[2].contours.layer), Area(outline), 1.0);

    // Asked again, kinds 0 and 1 are not made again.
    s->regions[0].contours.layer.head->tag = 77;
    // The tag set above marks this very contour, so building region 0 again would lose it. A
    // negative offset goes outwards: the right edge moves from 49900 to 54900.
    s->SetTypeOffset(-5000);
    s->GetRegion(3);
    EXPECT_EQ(s->regions[0].contours.layer.head->tag, 77);
    ASSERT_TRUE(s->regions[3].valid);
    // The type offset region lies 0.5 mm outside the outline; a new offset drops it.
    EXPECT_EQ(s->regions[3].contours.layer.maxX, 50000 - 100 + 5000);
    // Setting the same offset again keeps the region; a different value, here 0, drops it.
    s->SetTypeOffset(-5000);
    EXPECT_TRUE(s->regions[3].valid);
    s->SetTypeOffset(0);
    EXPECT_FALSE(s->regions[3].valid);
}

TEST_F(Regions, WallBandWidth)
{
    // A 4 mm deep ceiling over a 3 mm wall: the wall distance of its wall edge is 4 mm.
    const int32_t z = 100000, depth = 40000;
    struct Case {
        int32_t wallOffset;
        // The first band leaves 40000 - 20000 - 100 = 19900 of the depth. In the second, 1.5 *
        // 40000 = 60000 exceeds the depth, so nothing is left. In the third, a fifth of 150000 is
        // 30000, exactly the height of the wall, so the limit itself already gets no band and just
        // the 100 at both ends goes.
        double clearArea; // of the clear outline, 0.01 mm inside the border
    } cases[] = {
        {20000, (20000.0 - 100) * (Strip::W - 200)}, // band of "WallOffset"
        {100000, 0.0},                               // band of 1.5 E: the whole depth
        {150000, (depth - 200.0) * (Strip::W - 200)}, // a wall shorter than a fifth: no band
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wallOffset);
        Strip strip({{0, z}, {depth, z}, {depth, z - 30000}, {depth + 200000, z - 30000}});
        MSupportSurface* s = Surface(*strip.mesh, strip.surface);
        s->wallOffset = c.wallOffset;
        s->GetRegion(2);
        EXPECT_NEAR(Area(s->regions[2].contours.layer), c.clearArea, 0.002 * depth * Strip::W);
        // The length of the wall edge does not depend on the band, so it is the same in each case.
        EXPECT_FLOAT_EQ(s->WallBorderLength(), float(Strip::W));
    }
}

TEST(RegionHelpers, ACrossingOfTheAngledTopGainsAPoint)
{
    auto mesh = std::make_unique<MStlBase>();
    // The heights run 0, 20000, 0, so two edges cross Top at 10000 and gain a point each: 3 + 2 =
    // 5. Nothing reaches Bottom at -10000.
    MStlTriangle* t = mesh->AddTriangle(0, 0, 0, 0, 10000, 20000, 10000, 0, 0);
    MStlBorder border;
    MStlBorderContour* c = border.AddContour();
    c->closed = 1;
    for (MStlPoint* p : t->points) {
        MStlBorderPointData d;
        // The mesh point supplies the height; x and y alone could not be compared with Top.
        d.point = p;
        c->AddPoint(d, p->x, p->y);
    }
    AngledTransformation a;
    a.Active = true;
    a.Top = 10000;
    a.Bottom = -10000;
    a.Shift[0] = 1000;
    CONTOUR_LAYER layer;
    InitContourLayer(&layer);
    AppendBorderContours(border, layer, &a);
    EXPECT_EQ(PointCount(layer), 5);
    // Appending adds to what the layer holds, so it is emptied before the second count.
    ClearContourLayer(&layer);
    AppendBorderContours(border, layer, nullptr);
    EXPECT_EQ(PointCount(layer), 3);
    ASSERT_NE(layer.head, nullptr);
    EXPECT_EQ(layer.head->closed, 1);
    ClearContourLayer(&layer);
}

TEST(RegionHelpers, CombineAndMeasure)
{
    const auto square = [](CONTOUR_LAYER& layer, int32_t x, int32_t s) {
        MIntBorder b;
        MIntBorderContour* c = b.AddContour();
        c->closed = 1;
        c->outer = 1;
        for (auto [px, py] : std::vector<std::pair<int32_t, int32_t>>{{x, 0}, {x, s}, {x + s, s}, {x + s, 0}})
            c->AddPoint(nullptr, px, py);
        BorderToContourLayer(b, &layer);
    };
    struct Case {
        char op;
        // The squares span 0 to 200 and 100 to 300 in x. '^' is the intersection, 100 wide, not an
        // exclusive or, which would give 200 * 200. '?' stands for an unknown operator; the area
        // expected there is that of the first layer unchanged.
        double area;
    } cases[] = {{'+', 300.0 * 200}, {'-', 100.0 * 200}, {'^', 100.0 * 200}, {'?', 200.0 * 200}};
    for (const Case& c : cases) {
        CONTOUR_LAYER a, b;
        InitContourLayer(&a);
        InitContourLayer(&b);
        square(a, 0, 200);
        square(b, 100, 200);
        CombineContourLayers(a, c.op, b);
        EXPECT_NEAR(Area(a), c.area, 1.0) << c.op;
        ClearContourLayer(&a);
        ClearContourLayer(&b);
    }
    CONTOUR_LAYER a;
    InitContourLayer(&a);
    square(a, 0, 200);
    EXPECT_DOUBLE_EQ(ContourLength(*a.head), 800.0);
    a.head->closed = 0;
    // Once open, the way from the last point back to the first no longer counts, which leaves
    // three sides of 200.
    EXPECT_DOUBLE_EQ(ContourLength(*a.head), 600.0);
    ClearContourLayer(&a);
}

} // namespace
