/*
 * Cuts single triangles with a support plane and checks the segments that come out: their kind and
 * source by facing, owner and plane type, their ends as fractions of the plane's line, and their
 * heights. The fixture holds a mesh, a support on it with two surfaces, and one plane; a test adds
 * a triangle, sets the plane up and reads the segments collected in the plane. The helper tests do
 * without the fixture and cover clipping triangles at a height and the query boxes of planes. In
 * the fixture's coordinates 10000 units make 1 mm.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "support/MSupport.h"
#include "support/profile/PlaneSegments.h"
#include "support/SupportContext.h"
#include "support/SupportPlane.h"

namespace {

// A plane along x from the origin, 10 mm long, on a surface of a support of an empty part.
class Segments : public ::testing::Test {
protected:
    Segments() : mesh(std::make_unique<MStlBase>()), support(SupportAttachment::Create(nullptr, mesh.get())->support)
    {
        surface = support->NewSurface(1);
        other = support->NewSurface(1);
        auto p = std::make_unique<SupportPlane>();
        MakePlaneLine(*p, 0, 0, 100000, 0);
        // The list takes ownership of the plane and hands back a plain pointer, through which the
        // tests reshape this one plane between cuts.
        plane = surface->planes.Append(std::move(p));
    }
    // Runs before the mesh member is destroyed, so the supports are shut down while their mesh
    // still exists.
    ~Segments() override { ShutdownSupports(); }

    // The triangle a, b, c (x, y, z each), as a context of the given surface.
    MStlTriangle* Add(const int32_t (&p)[3][3])
    {
        return mesh->AddTriangle(p[0], p[1], p[2]);
    }
    // Empties the plane's segment list first, because the cut leaves its results there; what is
    // returned belongs to this triangle alone.
    std::vector<PlaneSegment> Cut(MStlTriangle* t, MSupportSurface* s, uint8_t selected = 1)
    {
        plane->segments.clear();
        TriangleContext c;
        InitTriangleContext(c, t, selected, s);
        CutTriangleWithPlane(c, *plane);
        return plane->segments;
    }

    // Declared ahead of the support, since members are initialised in this order and the support
    // is created from the mesh.
    std::unique_ptr<MStlBase> mesh;
    MSupport* support;
    MSupportSurface* surface;
    MSupportSurface* other;
    SupportPlane* plane;
};

// Horizontal at 3 mm, crossing the plane's line between 35 % and 65 %, facing up.
constexpr int32_t kUp[3][3] = {{20000, -10000, 30000}, {80000, -10000, 30000}, {50000, 10000, 30000}};
// The corners of kUp with the last two swapped, which reverses the winding and turns the normal
// down.
constexpr int32_t kDown[3][3] = {{20000, -10000, 30000}, {50000, 10000, 30000}, {80000, -10000, 30000}};

TEST_F(Segments, KindsByFacingOwnerAndPlaneType)
{
    // NONE leaves the triangle unflagged and without a surface. The other three flag it as a
    // surface triangle, and OWN_GROUP also makes its face group the one the plane's surface calls
    // its own.
    enum Who { NONE, OWNER, OTHER, OWN_GROUP };
    struct Case {
        const char* what;
        bool up;
        Who who;
        uint8_t type;
        uint8_t selected;
        int count;
        uint8_t kind, source;
    };
    const Case cases[] = {
        {"floor", true, NONE, 1, 1, 1, 0x02, 0x01},
        {"floor of derived geometry", true, NONE, 1, 0, 1, 0x12, 0x00},
        {"derived geometry is not cut for type 21", true, NONE, 21, 0, 0, 0, 0},
        {"obstacle dropped", false, NONE, 1, 1, 0, 0, 0},
        {"obstacle for type 21", false, NONE, 21, 1, 1, 0x04, 0x01},
        {"obstacle for type 27", false, NONE, 27, 1, 1, 0x04, 0x01},
        {"ceiling of the owner surface", false, OWNER, 1, 1, 1, 0x01, 0x1d},
        {"another surface", false, OTHER, 1, 1, 0, 0, 0},
        {"own face group skipped", false, OWN_GROUP, 1, 1, 0, 0, 0},
        {"own face group for type 10", false, OWN_GROUP, 10, 1, 1, 0x01, 0x1f},
        {"own face group for type 11", false, OWN_GROUP, 11, 1, 1, 0x01, 0x1f},
    };
    for (const Case& c : cases) {
        // A new triangle per case, because the surface flag set below would otherwise carry over
        // into later cases.
        MStlTriangle* t = Add(c.up ? kUp : kDown);
        surface->ownFaceGroup = nullptr;
        MSupportSurface* s = nullptr;
        if (c.who != NONE) {
            t->attributes[1] |= SUPPORT_FLAG_SURFACE;
            s = c.who == OTHER ? other : surface;
        }
        if (c.who == OWN_GROUP)
            surface->ownFaceGroup = t->owner;
        plane->type = c.type;
        const auto segs = Cut(t, s, c.selected);
        ASSERT_EQ(int(segs.size()), c.count) << c.what;
        if (!c.count)
            continue;
        EXPECT_EQ(segs[0].kind, c.kind) << c.what;
        EXPECT_EQ(segs[0].source, c.source) << c.what;
        EXPECT_FLOAT_EQ(segs[0].z1, 30000) << c.what;
        EXPECT_FLOAT_EQ(segs[0].z2, 30000) << c.what;
        // A floor runs from the falling to the rising crossing, the others by t.
        EXPECT_FLOAT_EQ(segs[0].x1, 0.35f) << c.what;
        EXPECT_FLOAT_EQ(segs[0].x2, 0.65f) << c.what;
    }
}

TEST_F(Segments, TouchingPointsEndsBeyondAndZeroLengthPlanesGiveNothing)
{
    // One corner lies on the line at x = 50000 and the other two on the same side of it, so the
    // plane meets a single point and no stretch.
    const int32_t touching[3][3] = {{50000, 0, 30000}, {60000, 10000, 30000}, {40000, 10000, 30000}};
    // Crosses the plane's direction between 135000 and 165000, wholly past the line's end at
    // 100000.
    const int32_t beyond[3][3] = {{120000, -10000, 30000}, {180000, -10000, 30000}, {150000, 10000, 30000}};
    EXPECT_TRUE(Cut(Add(touching), nullptr).empty());
    EXPECT_TRUE(Cut(Add(beyond), nullptr).empty());
    // The last two numbers are the direction, so two zeros give a plane without length, in which
    // no fraction along the line can be formed.
    MakePlaneLine(*plane, 50000, 0, 0, 0);
    EXPECT_TRUE(Cut(Add(kUp), nullptr).empty());
}

TEST_F(Segments, EndsOutsideTheLineAreClippedToIt)
{
    const int32_t wide[3][3] = {{-50000, -10000, 20000}, {150000, -10000, 40000}, {50000, 10000, 30000}};
    const auto segs = Cut(Add(wide), nullptr);
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_FLOAT_EQ(segs[0].x1, 0.0f);
    EXPECT_FLOAT_EQ(segs[0].x2, 1.0f);
    // The sloping edges meet the plane half way along, at heights 25000 and 35000, so the segment
    // rises with x.
    EXPECT_GT(segs[0].z2, segs[0].z1);
}

TEST_F(Segments, AnAngledPlaneIsCutInThreeBands)
{
    AngledTransformation a;
    a.Active = true;
    // The zone from 20000 to 40000 gives three bands: above it, inside it and below it. The slope
    // passes through all of them, meeting the two heights at 35 % and 65 % of the line.
    a.Top = 40000;
    a.Bottom = 20000;
    a.ReferenceHeight = 40000;
    SetAngledTransformation(*plane, a);
    // Rising from 1 mm at 20 % to 5 mm at 80 %, facing up.
    const int32_t slope[3][3] = {{20000, 10000, 10000}, {20000, -10000, 10000}, {80000, 0, 50000}};
    auto segs = Cut(Add(slope), nullptr);
    // Each band's pieces give their own segments; together they run from 1 mm to 5 mm
    // without crossing the zone's heights.
    ASSERT_GE(segs.size(), 3u);
    // Sorted by starting height, so that neighbours in the list are neighbours on the slope,
    // whatever order the bands were cut in.
    std::sort(segs.begin(), segs.end(), [](const PlaneSegment& l, const PlaneSegment& r) { return l.z1 < r.z1; });
    EXPECT_NEAR(segs.front().z1, 10000, 1.0f);
    EXPECT_NEAR(segs.back().z2, 50000, 1.0f);
    EXPECT_NEAR(segs.front().x1, 0.2f, 1e-6f);
    EXPECT_NEAR(segs.back().x2, 0.8f, 1e-6f);
    int bands[3] = {0, 0, 0};
    for (size_t i = 0; i < segs.size(); ++i) {
        EXPECT_EQ(segs[i].kind, 0x02) << i;
        if (i + 1 < segs.size()) {
            EXPECT_NEAR(segs[i].z2, segs[i + 1].z1, 1.0f) << i;
        }
        const float mid = (segs[i].z1 + segs[i].z2) / 2;
        // The middle height picks the band, since the ends may lie on a boundary: a piece from
        // 10000 to 20000 has its middle at 15000 and counts as the lowest band.
        ++bands[mid > 40000 ? 0 : mid > 20000 ? 1 : 2];
        for (float bound : {20000.0f, 40000.0f})
            EXPECT_FALSE(segs[i].z1 < bound - 1 && segs[i].z2 > bound + 1) << i;
    }
    for (int b : bands)
        EXPECT_GE(b, 1);
}

TEST(SegmentHelpers, ClippingTrianglesAtAHeightKeepsTheSideAndOrientation)
{
    DoubleTriangle t{{{0, 0, 0}, {10, 0, 10}, {0, 10, 10}}};
    struct Case {
        bool keepBelow;
        double z;
        size_t pieces;
        double area;
    };
    // The triangle's area in xy is 50; the part below z = 5 is a quarter of it.
    const Case cases[] = {{true, 5, 1, 12.5}, {false, 5, 2, 37.5}, {true, 20, 1, 50}, {false, 20, 0, 0},
                          {false, 0, 1, 50}};
    for (const Case& c : cases) {
        // Clipping changes the list in place, so each case starts from a fresh copy of the whole
        // triangle.
        std::vector<DoubleTriangle> v{t};
        ClipTrianglesAtHeight(v, c.keepBelow, c.z);
        ASSERT_EQ(v.size(), c.pieces) << c.keepBelow << " " << c.z;
        double area = 0;
        for (const DoubleTriangle& p : v) {
            // Half the cross product of two edges, positive for corners running counter-clockwise
            // seen from above, as in the input. A piece with its winding turned round would come
            // out negative.
            const double signedArea = ((p.p[1][0] - p.p[0][0]) * (p.p[2][1] - p.p[0][1]) -
                                       (p.p[2][0] - p.p[0][0]) * (p.p[1][1] - p.p[0][1])) / 2;
            EXPECT_GT(signedArea, 0);
            area += signedArea;
        }
        EXPECT_NEAR(area, c.area, 1e-9);
    }
}

TEST(SegmentHelpers, QueryBoxesHoldTheLineAndTheAngledEnds)
{
    MSupport support(nullptr);
    MSupportSurface* s = support.NewSurface(1);
    auto p = std::make_unique<SupportPlane>();
    MakePlaneLine(*p, 100, 50, -40, 30);
    SupportPlane* plane = s->planes.Append(std::move(p));
    PlaneQueryBox box;
    MakePlaneQueryBox(box, s, plane, 777);
    // The direction (-40, 30) leads from (100, 50) to (60, 80), so the box has to sort the ends of
    // a line that runs backwards in x.
    EXPECT_EQ(box.xmin, 60);
    EXPECT_EQ(box.xmax, 100);
    EXPECT_EQ(box.ymin, 50);
    EXPECT_EQ(box.ymax, 80);
    EXPECT_EQ(box.top, 777);
    EXPECT_EQ(box.bottom, support.platformHeight);

    AngledTransformation a;
    a.Active = true;
    a.Top = 1000;
    a.Bottom = 0;
    a.ReferenceHeight = 1000;
    a.Shift[0] = 500;
    SetAngledTransformation(*plane, a);
    SetPlaneBottom(false, *plane, 0, 0);
    SetPlaneTop(false, *plane, 1000, 1000);
    std::vector<PlaneQueryBox*> boxes{&box};
    RefreshPlaneQueryBoxes(boxes);
    EXPECT_EQ(box.xmin, 60);
    // The shift of 500 carries the end at x = 100 to 600, while xmin still holds the unshifted end
    // at 60.
    EXPECT_EQ(box.xmax, 600);
    EXPECT_DOUBLE_EQ(AngledLengthRatio(*plane, 0, 0, 1000), 1.0);
}

} // namespace
