// Cone support solids: closed domed cones with or without a foot band, the base radius
// from the flank angle, collapsed rings and the ring chord count.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportCone.h"
#include "support/tests/SupportTestSupport.h"

namespace {

using supporttest::IsClosed;

// A vertical cone over (1000, 2000) from z 1000 up to 9000, so its height is 8000. The angle and
// its flag keep their defaults, and the cases that need them set them.
SupportCone Cone(int32_t tipRadius, int32_t baseRadius)
{
    SupportCone c;
    c.base[0] = c.tip[0] = 1000;
    c.base[1] = c.tip[1] = 2000;
    c.base[2] = 1000;
    c.tip[2] = 9000;
    c.tipRadius = tipRadius;
    c.baseRadius = baseRadius;
    c.tolerance = 100;
    return c;
}

struct Extent {
    // The limits start inverted so that the first point sets both; a mesh without triangles leaves
    // low above high.
    int32_t low = INT32_MAX, high = INT32_MIN;
    size_t pointsAtBase = 0;
};
// Points at the base are counted by address, since neighbouring triangles share them. A ring of 8
// chords therefore counts 8, however many triangles meet there.
Extent Measure(MStlBase& m, int32_t baseZ)
{
    Extent e;
    std::set<const MStlPoint*> atBase;
    m.ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* p : t->points) {
            e.low = std::min(e.low, p->z);
            e.high = std::max(e.high, p->z);
            if (p->z == baseZ)
                atBase.insert(p);
        }
    });
    e.pointsAtBase = atBase.size();
    return e;
}

// Six times the enclosed volume: positive for outward triangles.
double SixVolume(MStlBase& m)
{
    // Each triangle adds a · (b × c), six times the signed volume of the tetrahedron it forms with
    // the origin. The sum is taken in double because a product of three coordinates leaves the
    // 32-bit range: 9000 cubed is already 7.29e11.
    double v = 0;
    m.ForEachTriangle([&](MStlTriangle* t) {
        const MStlPoint &a = *t->points[0], &b = *t->points[1], &c = *t->points[2];
        v += double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) - double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
             double(a.z) * (double(b.x) * c.y - double(b.y) * c.x);
    });
    return v;
}

// Sorting makes two builds comparable whatever the order of their triangles or corners. Repeated
// corners stay in the list, so content that was appended instead of replaced would show.
std::vector<std::tuple<int32_t, int32_t, int32_t>> Corners(MStlBase& m)
{
    std::vector<std::tuple<int32_t, int32_t, int32_t>> out;
    m.ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* p : t->points)
            out.emplace_back(p->x, p->y, p->z);
    });
    std::sort(out.begin(), out.end());
    return out;
}

// A part with one surface whose foot length the cases set.
class Cones : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, so part has to stay declared
    // before support, which is created on it.
    Cones() : part(supporttest::MakeBox()), support(SupportAttachment::Create(nullptr, part.get())->support)
    {
        surface = support->NewSurface(14);
    }
    // The body runs before the members are destroyed, so the support is deleted while part still
    // exists, and part then has none left to take along. The pointers support and surface own
    // nothing.
    ~Cones() override { ShutdownSupports(); }

    std::unique_ptr<MStlBase> part;
    MSupport* support;
    MSupportSurface* surface;
};

// The foot band only for a positive foot length; the lower dome hangs from its ring.
TEST_F(Cones, ClosedSolidWithOrWithoutFoot)
{
    struct Case {
        std::string name;
        int32_t foot;
        bool closed;
        int32_t low;
    };
    // The low end is the base height less the foot and one base radius: 0 without a foot, -500
    // with a foot of 500, and 500 with a foot of -500. In the last case the dome's ring lies at
    // 1500 with no band joining it to the base ring at 1000, so the solid is open.
    const int32_t rb = 1000, rt = 300;
    const Case cases[] = {
        {"no foot", 0, true, 1000 - rb},
        {"foot band", 500, true, 1000 - 500 - rb},
        // A negative foot makes no band: the lower dome stands above the base ring.
        {"negative foot", -500, false, 1000 + 500 - rb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        surface->parameters.surfaceOffset.LowerOffset = c.foot;
        const SupportCone cone = Cone(rt, rb);
        MStlBase mesh;
        cone.BuildSolid(mesh, surface);
        EXPECT_EQ(IsClosed(mesh), c.closed);
        EXPECT_GT(SixVolume(mesh), 0);
        const Extent e = Measure(mesh, 1000);
        EXPECT_EQ(e.low, c.low);
        // The upper dome rises over the tip ring 0.1 mm below the contact point.
        EXPECT_EQ(e.high, int32_t(std::trunc(9000 - 0.1 * StdBase::MInternalUnits::Get())) + rt);
        EXPECT_EQ(std::wstring(mesh.GetName()), L"Cone");
        // The base ring holds one point per chord (a higher lower dome has a ring there too).
        if (c.foot >= 0)
            EXPECT_EQ(e.pointsAtBase, cone.RingChordCount());
    }
}

TEST_F(Cones, ChordCountRoundsTheLargerQuarter)
{
    struct Case {
        int32_t tipRadius, baseRadius, tolerance;
        // Four times the chords of a quarter. Zero radii still give one chord per quarter, hence
        // 4. The larger radius decides, so 0 with 1000 and 1000 with 0 both give 8. A tolerance of
        // 0 gives 18 chords per quarter, 72 in all.
        uint32_t n;
    };
    // acos(0.9) = 0.451: a quarter takes 1.74 chords of radius 1000 within 100, so 2.
    const Case cases[] = {{0, 0, 100, 4}, {0, 1000, 100, 8}, {1000, 0, 100, 8}, {1000, 1000, 0, 4 * 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tipRadius << " " << c.baseRadius << " " << c.tolerance);
        SupportCone cone = Cone(c.tipRadius, c.baseRadius);
        cone.tolerance = c.tolerance;
        EXPECT_EQ(cone.RingChordCount(), c.n);
    }
}

TEST_F(Cones, BaseRadiusFromTheFlankAngle)
{
    SupportCone cone = Cone(300, 5000);
    cone.baseRadiusFromAngle = true;
    // The stored base radius of 5000 plays no part here; the result starts from the tip radius.
    EXPECT_DOUBLE_EQ(cone.BaseRadiusFromAngle(), 300);
    cone.angle = 30;
    // The height of 8000 is multiplied by 0.5, the sine of 30 degrees, which gives 4300. The
    // tangent would give about 4919.
    EXPECT_NEAR(cone.BaseRadiusFromAngle(), 300 + 8000 * 0.5, 1e-6);
    // Angle 0: a cylinder with domes.
    cone.angle = 0;
    surface->parameters.surfaceOffset.LowerOffset = 0;
    MStlBase mesh;
    cone.BuildSolid(mesh, surface);
    EXPECT_TRUE(IsClosed(mesh));
    // A low end of 700 shows that the solid is built with the computed radius of 300; the stored
    // 5000 would put it at -4000.
    EXPECT_EQ(Measure(mesh, 1000).low, 1000 - 300);
}

TEST_F(Cones, CollapsedRingsAndRebuilding)
{
    MStlBase mesh;
    // With both radii zero each ring shrinks to a point. Triangles that would use that point twice
    // have to be left out, which the address comparisons below check.
    Cone(0, 0).BuildSolid(mesh, surface);
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        EXPECT_NE(t->points[0], t->points[1]);
        EXPECT_NE(t->points[1], t->points[2]);
        EXPECT_NE(t->points[0], t->points[2]);
    });
    // Rebuilding replaces the content.
    const SupportCone cone = Cone(300, 1000);
    cone.BuildSolid(mesh, surface);
    const auto first = Corners(mesh);
    cone.BuildSolid(mesh, surface);
    // The first of these two builds replaced the collapsed cone, the second its own result.
    // Appending would double the corner list.
    EXPECT_EQ(Corners(mesh), first);
    EXPECT_TRUE(IsClosed(mesh));
}

TEST_F(Cones, PreviewOutline)
{
    struct Case {
        std::string name;
        int32_t tipRadius, bottom, direction;
        int edges;
        int32_t tipZ;
    };
    const int32_t up = 400;
    // The axis counts one edge and each octagon eight, so tip and base make 17. A lowered foot
    // adds one more edge and a third octagon, 26 in all. The upper offset of 400 lifts the tip
    // from 9000 to 9400, or lowers it to 8600 with direction 1.
    const Case cases[] = {
        {"axis and two octagons", 300, 0, 0, 1 + 8 + 8, 9000 + up},
        {"a lowered foot adds its octagon", 300, 700, 0, 1 + 1 + 3 * 8, 9000 + up},
        {"direction 1 turns the lift", 300, 0, 1, 17, 9000 - up},
        {"a zero radius draws no octagon", 0, 0, 0, 1 + 8, 9000 + up},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The surface is shared by all cases, so each one sets every parameter it depends on and
        // inherits nothing from the case before.
        surface->parameters.surfaceOffset.UpperOffset = up;
        surface->parameters.surfaceOffset.LowerOffset = 0;
        surface->parameters.angulation.Bottom = c.bottom;
        surface->parameters.angulation.ShiftX = surface->parameters.angulation.ShiftY = 0;
        surface->parameters.cone.Direction = c.direction;
        MStlBase mesh;
        Cone(c.tipRadius, 1000).BuildPreviewGraph(*surface, mesh);
        // The preview consists of graph edges only, so the mesh stays without triangles and the
        // outline has to be read from its graphs.
        EXPECT_EQ(mesh.CountTriangles(), 0u);
        int edges = 0;
        int32_t high = INT32_MIN;
        VisitStlGraphs(mesh.GetGraphFeature(), [&](MStlGraph* g) {
            for (MStlGraphEdge* e = g->GetEdges().GetFirst(); e; e = e->Next()) {
                ++edges;
                high = std::max({high, e->first->z, e->second->z});
            }
        });
        EXPECT_EQ(edges, c.edges);
        EXPECT_EQ(high, c.tipZ);
    }
}

} // namespace
