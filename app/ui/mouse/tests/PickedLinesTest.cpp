// A picked contour segment grows into the straight run it lies on; compact and section
// segments are taken as they are.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/storage/MStlCompact.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/MStlSectionInfo.h"
#include "ui/mouse/PickedLines.h"

namespace {
using P = MMPoint3d<double>;
using Hit = MSPicker::MIntersection;

// A border ring of integer mesh points; the hit lies on the segment from point `at`.
struct Ring {
    // Declared first because the contour below takes its address; members are destroyed in reverse
    // order, so the mesh outlives both the contour and the points.
    MStlBase mesh;
    // The contour is given raw pointers to these points, and unique_ptr keeps each point at its
    // address while the vector grows.
    std::vector<std::unique_ptr<MStlPoint>> points;
    MStlSurfaceBorderContour contour{&mesh};
    std::vector<MStlContourPoint*> order;

    // Corner i becomes order[i], so an index into the corner list also names the segment that
    // starts at that corner.
    Ring(const std::vector<MMPoint3d<int32_t>>& corners, bool closed)
    {
        for (const auto& c : corners) {
            points.push_back(std::make_unique<MStlPoint>());
            points.back()->x = c.x;
            points.back()->y = c.y;
            points.back()->z = c.z;
            order.push_back(contour.AppendPoint(points.back().get()));
        }
        contour.SetClosed(closed);
    }
    // Empties the contour in the destructor body, while the points it was given and its mesh still
    // exist.
    ~Ring() { contour.Clear(); }
    Hit At(size_t at, int32_t kind = MSPicker::KIND_BORDER)
    {
        // A border hit names its segment by the contour point it starts from and by the contour,
        // which supplies the other end. With at = 5 on a closed ring of six points the segment
        // runs from the last point back to the first.
        Hit hit;
        hit.kind = kind;
        hit.elements[0] = order[at];
        hit.elements[1] = &contour;
        return hit;
    }
};

TEST(PickedLines, BorderSegmentsGrowAlongTheirLine)
{
    using I = MMPoint3d<int32_t>;
    CorvanCore::DataSet set;
    MSPicker picker(&set);
    struct Case {
        const char* what;
        std::vector<I> ring;
        bool closed;
        size_t at;
        P a, b;
    };
    const std::vector<I> straight = {I(0, 0, 0), I(10000, 0, 0), I(20000, 0, 0), I(30000, 0, 0), I(40000, 0, 0)};
    // The square is listed from the middle of its bottom side: the segment picked at 5 runs from x
    // = 10000 to ring point 0 at x = 20000, grows back to x = 0 and on to x = 30000, and stops at
    // both corners. In the off-line case points 0 to 2 have y = 0 and point 3 has y = 1, so the
    // run ends at x = 20000.
    const Case cases[] = {
        {"open collinear border, picked in the middle", straight, false, 2, P(0, 0, 0), P(40000, 0, 0)},
        {"open border: no walk past its ends", straight, false, 0, P(0, 0, 0), P(40000, 0, 0)},
        {"one unit off the line stops the growth there",
         {I(0, 0, 0), I(10000, 0, 0), I(20000, 0, 0), I(30000, 1, 0), I(40000, 0, 0)},
         false,
         0,
         P(0, 0, 0),
         P(20000, 0, 0)},
        {"backward growth on a closed square, across the ring's start",
         {I(20000, 0, 0), I(30000, 0, 0), I(30000, 30000, 0), I(0, 30000, 0), I(0, 0, 0), I(10000, 0, 0)},
         true,
         5,
         P(0, 0, 0),
         P(30000, 0, 0)},
        {"a corner ends the run at once",
         {I(0, 0, 0), I(10000, 0, 0), I(10000, 10000, 0)},
         true,
         1,
         P(10000, 0, 0),
         P(10000, 10000, 0)},
    };
    for (const Case& c : cases) {
        Ring ring(c.ring, c.closed);
        MMLine line;
        ASSERT_TRUE(PickedLines::LineFromHit(picker, ring.At(c.at), line)) << c.what;
        EXPECT_EQ(line, MMLine(c.a, c.b)) << c.what << ": " << line.A.x << "," << line.A.y << " - " << line.B.x << ","
                                          << line.B.y;
    }
}

TEST(PickedLines, CompactAndSectionSegmentsAreTakenAsTheyAre)
{
    CorvanCore::DataSet set;
    MSPicker picker(&set);
    MStlCompactPoint a{0, 0, 0, 0}, b{10000, 0, 0, 1};
    Hit compact;
    // Both ends are handed over directly as compact points, with no contour to walk along, so the
    // expected line is just a to b.
    compact.kind = MSPicker::KIND_BORDER_SECOND;
    compact.elements[0] = &a;
    compact.elements[1] = &b;
    MMLine line;
    ASSERT_TRUE(PickedLines::LineFromHit(picker, compact, line));
    EXPECT_EQ(line, MMLine(P(0, 0, 0), P(10000, 0, 0)));

    // 1.5 and 6.25 are exact in float as well as in double, so the comparison after widening can
    // be exact too.
    CorvanCore::MStlSectionInfo::Segment segment{{1.5f, 2, 3}, {4, 5, 6.25f}};
    Hit section;
    section.kind = MSPicker::KIND_SECTION_LINE;
    section.elements[0] = &segment;
    ASSERT_TRUE(PickedLines::LineFromHit(picker, section, line));
    EXPECT_EQ(line, MMLine(P(1.5, 2, 3), P(4, 5, 6.25)));

    // Kinds without a line, hits without their elements, and an object without one.
    Hit surface;
    surface.kind = MSPicker::KIND_SURFACE;
    // The kind is one that gives lines, but the elements keep their defaults, so there is no
    // segment to start from.
    Hit bare;
    bare.kind = MSPicker::KIND_BORDER;
    Hit object;
    object.kind = MSPicker::KIND_OBJECT;
    object.payload = std::make_shared<Corvan::PickedObject>();
    for (const Hit* h : {&surface, &bare, &object})
        EXPECT_FALSE(PickedLines::LineFromHit(picker, *h, line)) << h->kind;
}
// Integer points on a circle about (cx, cy, 0) in the xy plane, `count` of them from
// angle `from` in steps of `step` radians (negative: clockwise seen from +z).
std::vector<MMPoint3d<int32_t>> OnCircle(double radius, int count, double from, double step, double wobble = 0,
                                         int wobbleAt = -1)
{
    // The centre is fixed at (50000, -20000) and the height at 7000, so a fit that assumed the
    // origin would show up in the centre check.
    std::vector<MMPoint3d<int32_t>> out;
    for (int i = 0; i < count; ++i) {
        // The wobble changes the radius of one point only; the default index -1 matches no i and
        // leaves the circle even.
        const double a = from + step * i, r = radius + (i == wobbleAt ? wobble : 0);
        out.emplace_back(int32_t(std::lround(50000 + r * std::cos(a))), int32_t(std::lround(-20000 + r * std::sin(a))),
                         7000);
    }
    return out;
}

TEST(PickedLines, ArcsGrowAlongWireframeRingsAndMustBeCredible)
{
    CorvanCore::DataSet set;
    MSPicker picker(&set);
    // Lengths are in units of 1/10000 mm, so a radius written as 20 * mm is 200000 units.
    const double pi = 3.141592653589793, degree = pi / 180, mm = 10000;
    struct Case {
        const char* what;
        std::vector<MMPoint3d<int32_t>> ring;
        bool closed;
        size_t at;
        bool found;
        double angle; // of the end point from the start about the normal
        double normalZ;
        double radius;
    };
    // Ten points in steps of 10 degrees span nine steps, hence 90 degrees. With the wobble at
    // index 10, points 0 to 9 remain on the circle and give the same 90 degrees, although 14
    // points were laid out.
    const Case cases[] = {
        {"a full circle of 36 points closes", OnCircle(10 * mm, 36, 0, 10 * degree), true, 4, true, 2 * pi, 1, 10 * mm},
        {"a quarter arc, picked in its middle", OnCircle(20 * mm, 10, 0, 10 * degree), false, 4, true, 90 * degree, 1,
         20 * mm},
        {"walked clockwise, the normal turns over", OnCircle(20 * mm, 10, 0, -10 * degree), false, 0, true,
         90 * degree, -1, 20 * mm},
        {"seven points are too few", OnCircle(20 * mm, 7, 0, 10 * degree), false, 0, false, 0, 0, 0},
        {"a 4 degree arc is too short", OnCircle(50 * mm, 20, 0, 4.0 / 19 * degree), false, 0, false, 0, 0, 0},
        {"a 1200 mm radius is too large", OnCircle(1200 * mm, 30, 0, 0.2 * degree), false, 0, false, 0, 0, 0},
        {"a point 0.1 mm off the circle ends the arc before it",
         OnCircle(20 * mm, 14, 0, 10 * degree, 0.1 * mm, 10),
         false,
         0,
         true,
         90 * degree,
         1,
         20 * mm},
    };
    for (const Case& c : cases) {
        Ring ring(c.ring, c.closed);
        MMArc arc;
        const bool found = PickedLines::ArcFromHit(picker, ring.At(c.at, MSPicker::KIND_WIREFRAME), arc);
        ASSERT_EQ(found, c.found) << c.what;
        // The rejected cases carry zeros for angle, normal and radius, which must not be compared.
        if (!found)
            continue;
        EXPECT_NEAR(arc.AngleOf(arc.end), c.angle, 1e-6) << c.what;
        EXPECT_NEAR(arc.normal.z, c.normalZ, 1e-9) << c.what;
        // The ring points are rounded to whole units, so radius and centre are compared within one
        // unit instead of exactly.
        EXPECT_NEAR(arc.radius, c.radius, 1) << c.what;
        EXPECT_NEAR(arc.centre.x, 50000, 1) << c.what;
    }
    // Borders and surfaces give no arc.
    Ring ring(OnCircle(10 * mm, 36, 0, 10 * degree), true);
    MMArc arc;
    // The same full circle is accepted above as a wireframe ring; here the kind of the hit alone
    // makes the difference.
    EXPECT_FALSE(PickedLines::ArcFromHit(picker, ring.At(0, MSPicker::KIND_BORDER), arc));
}
} // namespace
