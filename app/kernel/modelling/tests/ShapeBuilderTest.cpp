#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include "kernel/boolean/tests/SolidTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/MStlShapeBuilder.h"
#include "kernel/modelling/tests/ModellingTestSupport.h"

namespace {

constexpr double kPi = 3.141592653589793;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

double Length(const MMPoint3d<double>& p)
{
    return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
}

double Dot(const MMPoint3d<double>& a, const MMPoint3d<double>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Triangles on the same three points, whichever way round.
int DuplicateFaces(MStlBase& mesh)
{
    std::set<std::array<const MStlPoint*, 3>> seen;
    int duplicates = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        std::array<const MStlPoint*, 3> k = {t->points[0], t->points[1], t->points[2]};
        std::sort(k.begin(), k.end());
        duplicates += !seen.insert(k).second;
    });
    return duplicates;
}

// What an outside checker asks of a solid: closed, manifold and outward, no face twice, no
// triangle through another, and the volume it encloses.
void ExpectSolid(MStlBase& mesh, double volumeLow, double volumeHigh, const std::string& what)
{
    EXPECT_GT(mesh.CountTriangles(), 0u) << what;
    EXPECT_EQ(modellingtest::BadEdges(mesh), 0) << what;
    EXPECT_EQ(DuplicateFaces(mesh), 0) << what;
    EXPECT_EQ(solid_test::CountCrossing(mesh), 0) << what;
    // Exact sizes are met up to the rounding of the volume's sum.
    const double v = modellingtest::Volume(mesh), slack = 1e-12 * std::fabs(volumeHigh);
    EXPECT_GE(v, volumeLow - slack) << what;
    EXPECT_LE(v, volumeHigh + slack) << what;
}

MStlShapeCommand Command(int32_t type, std::array<double, 3> centre, std::array<double, 7> p)
{
    MStlShapeCommand c;
    c.type = type;
    std::copy(centre.begin(), centre.end(), c.centre);
    c.param1 = p[0], c.param2 = p[1], c.param3 = p[2], c.param4 = p[3];
    c.param5 = p[4], c.param6 = p[5], c.param7 = p[6];
    return c;
}

// A clockwise square of side `s` at (x, y).
void AddSquare(MShapeProfile& profile, double x, double y, double s, bool outer)
{
    MShapeProfileContour* c = profile.AddContour();
    c->outer = outer;
    const double corners[4][2] = {{x, y}, {x, y + s}, {x + s, y + s}, {x + s, y}};
    for (const auto& k : corners)
        c->AddPoint(nullptr, k[0], k[1]);
}

} // namespace

TEST(ChordCountForArc, CountsChordsWithinTheTolerance)
{
    struct Case {
        double angle, radius, tolerance;
        uint32_t chords;
    } cases[] = {
        {kPi / 2, 0, 1, 1},
        {kPi / 2, 100, 1, 6},
        {-kPi / 2, 100, 1, 6},
        {kPi / 2, -100, 1, 6},
        // A tolerance of 0 is taken as 1.0.
        {kPi / 2, 100, 0, 6},
        {2 * kPi, 10000, 1000, 7},
        // Tolerances at and beyond the circle's width: never fewer than one chord.
        {kPi / 2, 1, 2, 1},
        {kPi / 2, 1, 50, 1},
        {2 * kPi, 1, 50, 1},
        {0, 100, 1, 1},
        // Hostile sizes give a bounded count.
        {kPi / 2, 1e300, 1e-300, kMaxArcChords},
        {kNaN, 100, 1, 1},
        {kPi / 2, kNaN, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChordCountForArc(c.angle, c.radius, c.tolerance), c.chords)
            << c.angle << " " << c.radius << " " << c.tolerance;
}

TEST(ComputeSweepFrame, AxesAcrossThePath)
{
    const MMPoint3d<double> o(0, 0, 0), x(10, 0, 0), y(10, 10, 0), back(-10, 0, 0);
    struct Case {
        const MMPoint3d<double>* previous;
        MMPoint3d<double> point;
        const MMPoint3d<double>* next;
        MMPoint3d<double> u, v;
    } cases[] = {
        // A straight run along x: the ring stands in the y-z plane, unstretched.
        {&back, o, &x, {0, 0, 1}, {0, 1, 0}},
        // Path ends take the one direction they have.
        {nullptr, o, &x, {0, 0, 1}, {0, 1, 0}},
        {&back, o, nullptr, {0, 0, 1}, {0, 1, 0}},
        // A 90 degree bend: the ring lies in the mitre plane, stretched by 1 / cos 45.
        {&o, x, &y, {1, -1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        const MPositionDirection f = ComputeSweepFrame(c.previous, c.point, c.next);
        EXPECT_EQ(f.position[0], c.point.x);
        const MMPoint3d<double> u = f.U(), v = f.V();
        EXPECT_NEAR(u.x, c.u.x, 1e-12);
        EXPECT_NEAR(u.y, c.u.y, 1e-12);
        EXPECT_NEAR(u.z, c.u.z, 1e-12);
        EXPECT_NEAR(v.x, c.v.x, 1e-12);
        EXPECT_NEAR(v.y, c.v.y, 1e-12);
        EXPECT_NEAR(v.z, c.v.z, 1e-12);
        EXPECT_NEAR(Dot(u, v), 0.0, 1e-12);
    }
    const MPositionDirection bend = ComputeSweepFrame(&o, x, &y);
    EXPECT_NEAR(Length(bend.U()), 1.0 / std::cos(kPi / 4), 1e-12);
}

TEST(ComputeSweepFrame, NoDirectionLeavesTheAxesZero)
{
    const MMPoint3d<double> o(0, 0, 0), same(0, 0, 0), up(0, 0, 10), x(10, 0, 0);
    struct Case {
        const MMPoint3d<double>* previous;
        const MMPoint3d<double>* next;
        bool uZero, vZero;
    } cases[] = {
        {nullptr, nullptr, true, true},
        {&same, &x, true, true},
        {&x, &same, true, true},
        // Along z the ring still stands across the path, so an upright tube keeps its width.
        {nullptr, &up, false, false},
    };
    for (const Case& c : cases) {
        const MPositionDirection f = ComputeSweepFrame(c.previous, o, c.next);
        EXPECT_EQ(Length(f.U()) == 0.0, c.uZero);
        EXPECT_EQ(Length(f.V()) == 0.0, c.vZero);
        EXPECT_EQ(f.position[2], 0.0);
    }
}

TEST(MStlShapeBuilder, BoxSpansItsSizesAboutTheCentre)
{
    MStlBase mesh;
    MStlShapeBuilder builder(&mesh);
    builder.Build(Command(1, {5, 10, 15}, {10, 20, 30, 0, 0, 0, 0}));
    EXPECT_EQ(mesh.CountPoints(), 8);
    EXPECT_EQ(mesh.CountTriangles(), 12u);
    EXPECT_EQ(mesh.GetBoundingBoxMinX(), 0);
    EXPECT_EQ(mesh.GetBoundingBoxMaxX(), 10);
    EXPECT_EQ(mesh.GetBoundingBoxMinY(), 0);
    EXPECT_EQ(mesh.GetBoundingBoxMaxY(), 20);
    EXPECT_EQ(mesh.GetBoundingBoxMinZ(), 0);
    EXPECT_EQ(mesh.GetBoundingBoxMaxZ(), 30);
    ExpectSolid(mesh, 6000, 6000, "box");
}

TEST(MStlShapeBuilder, EveryBodyIsAClosedOutwardSolidOfItsVolume)
{
    const double r = 100000, t = 100, h = 300000;
    // Polygons inside their circle lose at most the chord tolerance and a unit of
    // truncation on the radius.
    const auto disc = [&](double radius) { return M_PI * radius * radius; };
    const double in = t + 2;
    struct Case {
        const char* what;
        MStlShapeCommand command;
        double low, high;
    } cases[] = {
        {"box", Command(1, {1, 2, 3}, {100, 200, 300, 0, 0, 0, 0}), 6e6, 6e6},
        // A frustum of 200 x 200 under 100 x 100, 300 high: h / 3 (A + a + sqrt(A a)).
        {"rectangular frustum", Command(4, {0, 0, 0}, {200, 200, 100, 100, 300, 0, 0}), 7e6, 7e6},
        {"cylinder", Command(5, {0, 0, 0}, {r, h, t, 0, 0, 0, 0}), disc(r - in) * h, disc(r) * h},
        // A hexagon of circumradius 1000, 1000 high (the corners truncated).
        {"regular prism", Command(6, {0, 0, 0}, {1000, 1000, 6, 0, 0, 0, 0}), 2.595e9, 2.5981e9},
        // Square frustum of half-diagonals 2000 and 1000, 3000 high.
        {"regular frustum", Command(7, {0, 0, 0}, {2000, 1000, 3000, 4, 0, 0, 0}), 1.4e10 - 1e7, 1.4e10},
        {"cone", Command(8, {0, 0, 0}, {r, 0, h, t, 0, 0, 0}), disc(r - in) * h / 3, disc(r) * h / 3},
        {"cone frustum", Command(8, {0, 0, 0}, {r, r / 2, h, t, 0, 0, 0}), disc(r - in) * h * 7 / 12,
         disc(r) * h * 7 / 12},
        {"sphere", Command(9, {0, 0, 0}, {r, t, 0, 0, 0, 0, 0}), 4.0 / 3 * M_PI * std::pow(r - 2 * in, 3),
         4.0 / 3 * M_PI * r * r * r},
        // Tube radius 20000 round a path of radius 100000: 2 pi^2 R r^2.
        {"torus", Command(10, {0, 0, 0}, {r, 20000, t, 0, 0, 0, 0}), 2 * M_PI * r * disc(20000 - 2 * in) * 0.999,
         2 * M_PI * r * disc(20000)},
        {"stepped block", MStlShapeCommand::SteppedBlock(600, 200, 400, 100, 100, 400), 0, 0},
        {"angled pin", Command(16, {0, 0, 0}, {r, h, t, r, 50000, 50000, 30}), 0, 0},
        {"pin", Command(17, {0, 0, 0}, {2 * r, h, 4 * r, 50000, t, 0, 0}), 0, 0},
    };
    // The stepped block: base 600 x 100 x 400, top 200 x 300 x 100 deep at the back, and
    // the wedge from the recess' top edge down to the front of the base.
    cases[9].low = cases[9].high = 600.0 * 100 * 400 + 200.0 * 300 * 100 + 200.0 * 300 * 300 / 2;
    // The pin: a head disc of radius 2r, 50000 high, and a shaft of radius r standing on it
    // (h + 5 above the head's top).
    cases[11].low = disc(2 * r - in) * 50000 + disc(r - in) * (h + 5);
    cases[11].high = disc(2 * r) * 50000 + disc(r) * (h + 5);
    // The angled pin: an upright cylinder up to the slanted cut (as high as its centre),
    // then along the leaning axis a loft from the cut's ellipse to the tip's circle and a
    // tilted cylinder, 50000 each.
    const double a = M_PI / 6;
    const double pin = h + std::tan(a) * r + 50000 * (1 / std::cos(a) + 1) / 2 + 50000;
    cases[10].low = disc(r - in) * pin * 0.999;
    cases[10].high = disc(r) * pin * 1.001;
    for (const Case& c : cases) {
        MStlBase mesh;
        MStlShapeBuilder builder(&mesh);
        builder.Build(c.command);
        ExpectSolid(mesh, c.low, c.high, c.what);
    }
}

TEST(MStlShapeBuilder, BlocksAreClosedOutwardSolidsOfTheirVolume)
{
    // Rounded by r: the inner box, its faces pushed out by r, quarter cylinders along the
    // edges and a sphere at the corners; a chamfer has prisms and an octahedron instead.
    const auto rounded = [](double x, double y, double z, double r, double edge, double corner) {
        const double a = x - 2 * r, b = y - 2 * r, c = z - 2 * r;
        return a * b * c + 2 * r * (a * b + b * c + a * c) + edge * r * r * (a + b + c) + corner * r * r * r;
    };
    const double roundedVolume = rounded(4000, 3000, 2000, 500, M_PI, 4 * M_PI / 3);
    MStlShapeCommand tapered = Command(20, {0, 0, 0}, {200, 200, 300, 0, 1, 50, 50});
    tapered.param8 = tapered.param9 = 50;
    MStlShapeCommand roundedTaper = Command(20, {0, 0, 0}, {4000, 3000, 2000, 500, 10, 300, 200});
    roundedTaper.param8 = 100, roundedTaper.param9 = 0, roundedTaper.param10 = 200;
    struct Case {
        const char* what;
        MStlShapeCommand command;
        double low, high;
    } cases[] = {
        {"rounded block", Command(18, {5, 6, 7}, {4000, 3000, 2000, 500, 10, 0, 0}), roundedVolume * 0.98,
         roundedVolume},
        {"rounded block without a radius", Command(18, {0, 0, 0}, {100, 200, 300, 0, 10, 0, 0}), 6e6, 6e6},
        // A radius of half the height leaves no upright side.
        {"fully rounded block", Command(18, {0, 0, 0}, {4000, 3000, 1000, 500, 10, 0, 0}),
         rounded(4000, 3000, 1000, 500, M_PI, 4 * M_PI / 3) * 0.98, rounded(4000, 3000, 1000, 500, M_PI, 4 * M_PI / 3)},
        {"chamfered block", Command(19, {0, 0, 0}, {400, 300, 200, 50, 0, 0, 0}), rounded(400, 300, 200, 50, 2, 4.0 / 3),
         rounded(400, 300, 200, 50, 2, 4.0 / 3)},
        {"tapered block", tapered, 7e6, 7e6},
        // Under the sharp prismatoid (h / 6 (A + a + 4 mid)) and over it less the corners.
        {"rounded tapered block", roundedTaper,
         2000.0 / 6 * (4000.0 * 3000 + 3500.0 * 2900 + 4 * 3750.0 * 2950) - 2000 * (4 - M_PI) * 500 * 500, 
         2000.0 / 6 * (4000.0 * 3000 + 3500.0 * 2900 + 4 * 3750.0 * 2950)},
        {"block with a fin", Command(21, {0, 0, 0}, {1000, 1000, 500, 500, 200, 1000, 0}), 1000.0 * 1000 * 500 + 500.0 * 200 * 1000,
         1000.0 * 1000 * 500 + 500.0 * 200 * 1000},
    };
    for (const Case& c : cases) {
        MStlBase mesh;
        MStlShapeBuilder(&mesh).Build(c.command);
        ExpectSolid(mesh, c.low, c.high, c.what);
    }
    // Sizes that do not fit build nothing.
    for (const MStlShapeCommand& c : {Command(18, {0, 0, 0}, {1000, 1000, 400, 201, 10, 0, 0}),
                                      Command(19, {0, 0, 0}, {1000, 1000, 1000, -1, 0, 0, 0}),
                                      Command(20, {0, 0, 0}, {1000, 1000, 1000, 0, 10, 600, 600}),
                                      Command(21, {0, 0, 0}, {1000, 1000, 500, 1000, 200, 100, 0})}) {
        MStlBase mesh;
        MStlShapeBuilder(&mesh).Build(c);
        EXPECT_EQ(mesh.CountTriangles(), 0u) << c.type;
    }
}

TEST(MStlShapeBuilder, ExtrudesProfilesWithHolesWhicheverWayTheyRun)
{
    for (const bool reversed : {false, true}) {
        MShapeProfile profile;
        AddSquare(profile, 0, 0, 1000, true);
        AddSquare(profile, 250, 250, 500, false);
        if (reversed)
            profile.head->Reverse();
        else
            profile.tail->Reverse();
        MStlShapeCommand c = Command(11, {0, 0, 500}, {0, 0, 1000, 0, 0, 0, 0});
        c.profile = &profile;
        MStlBase mesh;
        MStlShapeBuilder(&mesh).Build(c);
        ExpectSolid(mesh, 7.5e8, 7.5e8, reversed ? "reversed outer" : "clockwise outer");
        EXPECT_EQ(mesh.GetBoundingBoxMinZ(), 0);
        EXPECT_EQ(mesh.GetBoundingBoxMaxZ(), 1000);
    }
}

TEST(MStlShapeBuilder, TypesWithoutABodyBuildNothing)
{
    for (const int32_t type : {2, 3, 12, 13, 14, 0, -1, 22}) {
        MStlBase mesh;
        MStlShapeBuilder(&mesh).Build(Command(type, {0, 0, 0}, {100, 100, 100, 100, 100, 100, 100}));
        EXPECT_EQ(mesh.CountTriangles(), 0u) << type;
    }
    // Counts that enclose nothing, and a missing profile.
    for (const MStlShapeCommand& c : {Command(6, {0, 0, 0}, {1000, 1000, 2, 0, 0, 0, 0}),
                                      Command(7, {0, 0, 0}, {1000, 1000, 1000, std::nan(""), 0, 0, 0}),
                                      Command(11, {0, 0, 0}, {0, 0, 1000, 0, 0, 0, 0})}) {
        MStlBase mesh;
        MStlShapeBuilder(&mesh).Build(c);
        EXPECT_EQ(mesh.CountTriangles(), 0u) << c.type;
    }
}

TEST(MStlShapeBuilder, TorusStandsOnTheZAxis)
{
    MStlBase mesh;
    MStlShapeBuilder(&mesh).Build(Command(10, {50000, -70000, 3000}, {100000, 20000, 100, 0, 0, 0, 0}));
    // The rings at the path's corners are mitred, a little wider than the tube.
    EXPECT_EQ(mesh.GetBoundingBoxMinX(), -mesh.GetBoundingBoxMaxX());
    EXPECT_EQ(mesh.GetBoundingBoxMinY(), -mesh.GetBoundingBoxMaxY());
    EXPECT_NEAR(mesh.GetBoundingBoxMaxX(), 120000, 25);
    EXPECT_NEAR(mesh.GetBoundingBoxMaxY(), 120000, 25);
    EXPECT_NEAR(mesh.GetBoundingBoxMinZ(), 3000 - 20000, 2);
    EXPECT_NEAR(mesh.GetBoundingBoxMaxZ(), 3000 + 20000, 2);
}

TEST(MStlShapeBuilder, SweepsTubesAlongPaths)
{
    const double r = 10000, t = 10;
    const double area = M_PI * (r - 2 * t) * (r - 2 * t), full = M_PI * r * r;
    struct Case {
        const char* what;
        std::vector<std::array<double, 3>> path;
        // The length along the axis the volume is measured by.
        double length;
    } cases[] = {
        {"straight", {{0, 0, 0}, {100000, 0, 0}}, 100000},
        {"upright", {{0, 0, 0}, {0, 0, 100000}}, 100000},
        // A right-angled bend: the mitre keeps the tube's full section, so the volume is that
        // of the two legs measured along the axis.
        {"bend", {{0, 0, 0}, {100000, 0, 0}, {100000, 100000, 0}}, 200000},
        {"bend in space", {{0, 0, 0}, {100000, 0, 0}, {100000, 0, 100000}, {100000, 100000, 100000}}, 300000},
    };
    for (const Case& c : cases) {
        MStlBase mesh;
        MStlShapeBuilder builder(&mesh);
        for (const auto& p : c.path) {
            builder.AddPathPoint(p[0], p[1], p[2]);
            builder.AddPathPoint(p[0], p[1], p[2]);
        }
        EXPECT_EQ(builder.GetPathPointCount(), c.path.size()) << c.what;
        builder.SweepTube(r, t);
        EXPECT_EQ(builder.GetPathPointCount(), 0u) << c.what;
        ExpectSolid(mesh, area * c.length * 0.999, full * c.length * 1.001, c.what);
    }
}

TEST(MStlShapeBuilder, SweptBendIsMitred)
{
    MStlBase mesh;
    MStlShapeBuilder builder(&mesh);
    for (const auto& p : std::vector<std::array<double, 3>>{{0, 0, 0}, {100000, 0, 0}, {100000, 100000, 0}})
        builder.AddPathPoint(p[0], p[1], p[2]);
    builder.SweepTube(10000, 10);
    // The ring at the corner reaches 10000 / cos 45 from it along the mitre, outside and in.
    const double reach = 10000 / std::cos(M_PI / 4);
    double outer = 0, inner = 0;
    mesh.ForEachTriangle([&](MStlTriangle* tr) {
        for (const MStlPoint* p : tr->points) {
            // Points of the mitre plane x + y = 100000 at the path's height.
            if (p->z != 0 || std::abs(p->x + p->y - 100000) > 2)
                continue;
            const double d = std::hypot(p->x - 100000.0, double(p->y));
            (p->x > 100000 ? outer : inner) = std::max(p->x > 100000 ? outer : inner, d);
        }
    });
    EXPECT_NEAR(outer, reach, 3);
    EXPECT_NEAR(inner, reach, 3);
}

TEST(MStlShapeBuilder, ExtrudesThePathBetweenTwoHeights)
{
    for (const bool clockwise : {true, false}) {
        MStlBase mesh;
        MStlShapeBuilder builder(&mesh);
        const double square[4][2] = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
        for (int k = 0; k < 4; ++k) {
            const auto& p = square[clockwise ? k : 3 - k];
            builder.AddPathPoint(p[0], p[1], 0);
        }
        builder.ExtrudeBetween(700.9, -300);
        EXPECT_EQ(builder.GetPathPointCount(), 0u);
        ExpectSolid(mesh, 1e9, 1e9, clockwise ? "clockwise" : "counter-clockwise");
        EXPECT_EQ(mesh.GetBoundingBoxMinZ(), -300);
        EXPECT_EQ(mesh.GetBoundingBoxMaxZ(), 700);
    }
}

TEST(MStlCreaterContour, CircleRepeatsItsFirstPointAndRunsClockwise)
{
    MStlBase mesh;
    MStlShapeBuilder builder(&mesh);
    MStlCreaterContour ring;
    const double centre[3] = {0, 0, 0};
    ring.MakeCircle(8, builder, centre, 1000, 0);
    ASSERT_EQ(ring.pointCount, 9u);
    EXPECT_EQ(ring.head->data, MStlCreaterContour::Previous(ring.head)->data);
    EXPECT_GT(ring.GetArea(), 0.0);
    ring.MakeCircle(-1, builder, centre, 100, 1);
    EXPECT_EQ(ring.pointCount, ChordCountForArc(2 * kPi, 100, 1) + 1);
}
