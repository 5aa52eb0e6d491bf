#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <vector>
#include "kernel/mesh/elements/MStlElements.h"
#include "tooling/kernel/calculation/MtlPartingHeights.h"

namespace {

struct SegmentCase {
    const char* name;
    double px, py, ax, ay, bx, by;
    double distance, t;
};

} // namespace

TEST(PartingHeights, PointSegmentDistanceCases)
{
    const SegmentCase cases[] = {
        {"inside", 5, 3, 0, 0, 10, 0, 3, 0.5},
        {"on the segment", 2, 0, 0, 0, 10, 0, 0, 0.2},
        {"beyond B", 13, 4, 0, 0, 10, 0, 5, 1},
        {"before A", -3, -4, 0, 0, 10, 0, 5, 0},
        {"zero length measures to B", 4, 5, 1, 1, 1, 1, 5, 1},
        {"slanted", 0, 10, 0, 0, 10, 10, std::sqrt(50.0), 0.5},
    };
    for (const SegmentCase& c : cases) {
        MtlSegmentMeasure m;
        m.px = c.px;
        m.py = c.py;
        m.ax = c.ax;
        m.ay = c.ay;
        m.bx = c.bx;
        m.by = c.by;
        PointSegmentDistance(m);
        EXPECT_NEAR(m.distance, c.distance, 1e-12) << c.name;
        EXPECT_DOUBLE_EQ(m.t, c.t) << c.name;
    }
}

TEST(PartingHeights, ProximityTestWalksEitherWayAlongTheBorder)
{
    // A square border 0..10 and a field edge between two points just inside its bottom.
    using Point = MtlSingleBorderPoint;
    std::vector<Point> ring(4);
    const double xy[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int i = 0; i < 4; ++i) {
        ring[i].x = xy[i][0];
        ring[i].y = xy[i][1];
        ring[i].next = &ring[(i + 1) % 4];
        ring[i].previous = &ring[(i + 3) % 4];
    }
    M2dField f;
    const uint32_t a = f.AddPoint(1, 1, 0, 0), b = f.AddPoint(9, 1, 0, 0), c = f.AddPoint(5, 5, 0, 0);
    std::vector<const Point*> nearest(f.GetPointCount(), nullptr);
    nearest[a] = &ring[0];
    nearest[b] = &ring[1];

    struct Case {
        const char* name;
        uint32_t from, to;
        const Point* nearestOfB;
        double distance;
        bool expected;
    };
    const Case cases[] = {
        {"one nearest point passes without a walk", a, b, &ring[0], 0.0, true},
        {"the forward walk meets only ring[1], 1.4 away", a, b, &ring[1], 1.5, true},
        {"too far for the forward walk, the backward walk meets the top", a, b, &ring[1], 1.0, false},
        {"from the other end: the walk round the top fails, the short one passes", b, a, &ring[1], 1.5, true},
        {"a point without the near mark", a, c, &ring[1], 100.0, false},
    };
    for (const Case& k : cases) {
        nearest[b] = k.nearestOfB;
        EXPECT_EQ(ProximityTest(f, nearest, k.from, k.to, k.distance), k.expected) << k.name;
    }
}

namespace {

// A border point P at the origin between (-10, 0) and (10, 0), on field point g of one
// field that serves as both halves, and the box's floor and lid.
struct HeightRig {
    M2dField field;
    MPartingBorderPointElements elements;
    MtlPartingBorder border;
    MtlPartingBorderPoint* p = nullptr;
    uint32_t g = 0;
    std::vector<MStlTriangle> mesh = std::vector<MStlTriangle>(8);
    size_t meshUsed = 0;

    // With `neighboursOnField` the border neighbours stand on field points too.
    explicit HeightRig(bool neighboursOnField = false)
    {
        g = Point(0, 0);
        auto element = [&](int32_t x) {
            if (!neighboursOnField)
                return elements.Free();
            const uint32_t q = Point(x, 0);
            return elements.FindOrAdd(q, q);
        };
        border.AppendPoint(MtlPartingBorder::NewPoint(element(-10), -10, 0));
        p = border.AppendPoint(MtlPartingBorder::NewPoint(elements.FindOrAdd(g, g), 0, 0));
        border.AppendPoint(MtlPartingBorder::NewPoint(element(10), 10, 0));
    }
    uint32_t Point(int32_t x, int32_t y) { return field.FindOrAddPoint(x, y, 0, 0); }
    // A clockwise triangle with one record of the given origin on a mesh triangle with
    // normal z `nz`.
    uint32_t Add(uint32_t a, uint32_t b, uint32_t c, std::array<int32_t, 3> z, uint8_t origin, float nz)
    {
        const uint32_t t = field.AddTriangle(a, b, c);
        MStlTriangle& m = mesh.at(meshUsed++);
        m.normal[2] = nz;
        M2dFieldZData r;
        r.z[0] = z[0];
        r.z[1] = z[1];
        r.z[2] = z[2];
        r.origin = origin;
        r.source = &m;
        field.Triangle(t).zdata.Insert(r);
        return t;
    }
    MtlHeightSearch Search(double distance, double steepness, int32_t lowest, int32_t highest) const
    {
        MtlHeightSearch s;
        s.lowerField = &field;
        s.upperField = &field;
        s.distance = distance;
        s.steepness = steepness;
        s.lowest = lowest;
        s.highest = highest;
        return s;
    }
};

} // namespace

TEST(PartingHeights, FindHeightsWithoutTrianglesTakesTheBoxFloorAndLid)
{
    HeightRig rig;
    FindHeights(rig.Search(50, 1, -300, 400), *rig.p);
    EXPECT_EQ(rig.p->data.lower[0], -300);
    EXPECT_EQ(rig.p->data.lower[1], -300);
    EXPECT_EQ(rig.p->data.upper[0], 400);
    EXPECT_EQ(rig.p->data.upper[1], 400);
}

TEST(PartingHeights, FindHeightsReadsTheTrianglesAlongTheBorderSegments)
{
    // (prev, P, D) meets P from the incoming segment with the predecessor before P, and
    // (P, next, D) towards the outgoing one with the successor after P: both count for
    // part records only.
    struct Case {
        uint8_t origin;
        int32_t incoming, outgoing;
    };
    for (const Case& c : {Case{0, 50, 70}, Case{1, 50, 70}, Case{2, -300, -300}}) {
        HeightRig rig(true);
        const uint32_t before = rig.Point(-10, 0), after = rig.Point(10, 0), below = rig.Point(0, -10);
        rig.Add(before, rig.g, below, {1, 50, 2}, c.origin, 0);
        rig.Add(rig.g, after, below, {70, 3, 4}, c.origin, 0);
        FindHeights(rig.Search(0, 1, -300, 400), *rig.p);
        EXPECT_EQ(rig.p->data.lower[0], c.incoming) << int(c.origin);
        EXPECT_EQ(rig.p->data.lower[1], c.outgoing) << int(c.origin);
        EXPECT_EQ(rig.p->data.upper[0], c.origin < 2 ? c.incoming : 400) << int(c.origin);
    }
}

TEST(PartingHeights, FindHeightsWalksDownSteepWallsWithinTheDistance)
{
    // Wall triangles above P: (P, Q, R) with Q behind and R ahead of P along the border,
    // then (Q, X, R) across Q-R. The lower pair is pushed down by every wall height met,
    // the upper pair up.
    struct Case {
        const char* name;
        double distance;
        float nz;
        int32_t lower, upper;
    };
    const Case cases[] = {
        {"no distance: no walk", 0, 0.1f, 100, 0},
        {"the fan only: Q-R is 10 away", 5, 0.1f, 80, 80},
        {"one step and its neighbour, 11.2 to X-R", 10.5, 0.1f, 25, 80},
        {"two steps", 20, 0.1f, 20, 80},
        {"walls too flat to walk", 20, 0.9f, 80, 80},
    };
    for (const Case& c : cases) {
        HeightRig rig;
        const uint32_t q = rig.Point(-5, 10), r = rig.Point(5, 10), x = rig.Point(0, 20);
        rig.Add(rig.g, q, r, {80, 60, 40}, 0, c.nz);
        rig.Add(q, x, r, {30, 0, 20}, 0, c.nz);
        FindHeights(rig.Search(c.distance, 0.5, 100, 0), *rig.p);
        EXPECT_EQ(rig.p->data.lower[0], c.lower) << c.name;
        EXPECT_EQ(rig.p->data.lower[1], c.lower) << c.name;
        EXPECT_EQ(rig.p->data.upper[0], c.upper) << c.name;
        EXPECT_EQ(rig.p->data.upper[1], c.upper) << c.name;
    }
}

namespace {

MtlHeightProfile UniformProfile(int n, double step, double (*value)(double), double w, int order, bool closed)
{
    MtlHeightProfile p;
    for (int i = 0; i < n; ++i)
        AppendSample(p, i * step, value(i * step));
    p.frequency = w;
    p.order = order;
    p.closed = closed;
    p.period = n * step;
    return p;
}

} // namespace

TEST(PartingHeights, FilterProfileKeepsConstantsAndRampsAndTheEnds)
{
    for (int order : {1, 2})
        for (bool closed : {false, true}) {
            MtlHeightProfile c = UniformProfile(40, 1, [](double) { return 7.5; }, 0.2, order, closed);
            ASSERT_TRUE(FilterProfile(c));
            for (double v : c.results)
                EXPECT_NEAR(v, 7.5, 1e-9) << order << closed;
        }
    // A symmetric window over evenly spaced samples keeps a straight line; the open
    // profile's ends have no window and keep their own values.
    MtlHeightProfile ramp = UniformProfile(30, 0.5, [](double x) { return 3 * x - 2; }, 0.5, 2, false);
    ASSERT_TRUE(FilterProfile(ramp));
    for (size_t i = 0; i < ramp.x.size(); ++i)
        EXPECT_NEAR(ramp.results[i], ramp.y[i], 1e-9) << i;
    EXPECT_EQ(ramp.results.front(), ramp.y.front());
    EXPECT_EQ(ramp.results.back(), ramp.y.back());
}

TEST(PartingHeights, FilterProfileWrapsAClosedProfile)
{
    // A spike on the first sample reaches the last sample across the seam exactly as it
    // reaches the second.
    MtlHeightProfile p = UniformProfile(20, 1, [](double x) { return x == 0 ? 10.0 : 0.0; }, 0.5, 2, true);
    ASSERT_TRUE(FilterProfile(p));
    EXPECT_LT(p.results[0], 10);
    EXPECT_GT(p.results[1], 0);
    EXPECT_NEAR(p.results[1], p.results[19], 1e-12);
    EXPECT_NEAR(p.results[5], p.results[15], 1e-12);
    EXPECT_EQ(p.results[10], 0); // beyond the half-width 6 either way
}

TEST(PartingHeights, FilterProfileRefusesParametersWithoutAWindow)
{
    struct Case {
        const char* name;
        double w;
        int order;
        bool closed;
        double period;
    };
    const Case cases[] = {
        {"zero frequency", 0, 2, false, 0},
        {"negative frequency", -1, 2, false, 0},
        {"unknown order", 0.5, 3, false, 0},
        {"closed without a period", 0.5, 2, true, 0},
    };
    for (const Case& c : cases) {
        MtlHeightProfile p = UniformProfile(5, 1, [](double x) { return x * x; }, c.w, c.order, c.closed);
        p.period = c.period;
        EXPECT_FALSE(FilterProfile(p)) << c.name;
        EXPECT_EQ(p.results, p.y) << c.name;
    }
}
