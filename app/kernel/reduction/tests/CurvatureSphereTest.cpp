#include <gtest/gtest.h>
#include <cmath>
#include <set>
#include <tuple>
#include "CurvatureTestSupport.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/geometry/VectorMath.h"
#include "kernel/reduction/MCurvCalculator.h"

using namespace curvature_test;

namespace {

const double kCos30 = std::cos(0.5235987755982988);

struct Sphere {
    MAdjacentTrianglesCalculatorCached table;
    MCurvCalculator calculator;

    Sphere(MStlBase& mesh, double radius, double cosine = kCos30, int measure = 3)
        : table(&mesh, false, cosine), calculator(Settings(radius, cosine, measure), &mesh, table)
    {
    }
    static MCurvSettings Settings(double radius, double cosine, int measure)
    {
        MCurvSettings s;
        s.method = 2;
        s.measure = measure;
        s.radius = radius;
        s.neighbourCosine = cosine;
        return s;
    }
    // At p itself, from p's first triangle.
    double At(const MStlPoint* p)
    {
        MStlTriangle* t = TriangleAt(p);
        double w[3] = {0, 0, 0};
        w[t->CornerOf(p)] = 1;
        return calculator.SphereCurvature(t, w);
    }
    void Gather(const MStlPoint* p, double rho)
    {
        calculator.Gather(MMPoint3d<double>(p->x, p->y, p->z), TriangleAt(p), rho);
    }
};

TEST(CurvatureSphere, RadiusZeroAndIsolatedTriangleGiveZero)
{
    MStlBase sphere;
    fixtures::AddSphere(sphere, {0, 0, 0}, 100000, 32, 16);
    Sphere none(sphere, 0);
    EXPECT_EQ(none.At(Point(sphere, 100000, 0, 0)), 0.0);

    MStlBase single;
    Add(single, {0, 0, 0}, {1000, 0, 0}, {0, 1000, 0});
    for (double radius : {300.0, 800.0, 5000.0}) {
        Sphere s(single, radius);
        s.Gather(Point(single, 0, 0, 0), radius);
        EXPECT_LE(s.calculator.GetSamples().size(), 4u);
        EXPECT_EQ(s.At(Point(single, 0, 0, 0)), 0.0) << radius;
    }
}

// An octahedron's vertex has four edges 14142 long: a sphere of 8000 holds the vertex and
// four crossings, one of 16000 its four neighbours and more crossings.
TEST(CurvatureSphere, TooFewSamplesDoubleTheRadius)
{
    MStlBase mesh;
    AddOctahedron(mesh, 10000);
    const MStlPoint* top = Point(mesh, 0, 0, 10000);
    Sphere small(mesh, 8000, -1.0), doubled(mesh, 16000, -1.0);
    small.Gather(top, 8000);
    EXPECT_EQ(small.calculator.GetSamples().size(), 5u);
    doubled.Gather(top, 16000);
    EXPECT_GE(doubled.calculator.GetSamples().size(), 6u);
    const double v = small.At(top);
    EXPECT_NE(v, 0.0);
    EXPECT_EQ(v, doubled.At(top));
}

TEST(CurvatureSphere, FloodStopsAtCreases)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 1000);
    Sphere s(mesh, 1e6);
    const MStlPoint* p = Point(mesh, 0, 0, 0);
    s.Gather(p, 1e6);
    const MStlTriangle* t = TriangleAt(p);
    // Only the start's face: its four corners, nothing crossed.
    ASSERT_EQ(s.calculator.GetSamples().size(), 4u);
    for (const MMPoint3d<double>& q : s.calculator.GetSamples())
        EXPECT_DOUBLE_EQ((q.x - p->x) * t->normal[0] + (q.y - p->y) * t->normal[1] + (q.z - p->z) * t->normal[2], 0.0);
    EXPECT_EQ(s.calculator.GetVisitedCount(), 2u);
}

// Two triangles of a square share its diagonal; the sphere around one corner crosses both
// sides at that corner and the diagonal between them.
TEST(CurvatureSphere, SharedCrossingIsOneSampleWithBothAreas)
{
    MStlBase mesh;
    Add(mesh, {0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0});
    Add(mesh, {0, 0, 0}, {1000, 1000, 0}, {0, 1000, 0});
    Sphere s(mesh, 500);
    s.Gather(Point(mesh, 0, 0, 0), 500);
    const auto& samples = s.calculator.GetSamples();
    const auto& weights = s.calculator.GetSampleWeights();
    ASSERT_EQ(samples.size(), 4u);
    const double h = 0.5 * 500 * 500 * std::sqrt(0.5); // each triangle's part inside
    // The corner first, then the crossings in x, y, z order.
    EXPECT_EQ(samples[0], MMPoint3d<double>(0, 0, 0));
    EXPECT_NEAR(weights[0], 2 * h, 1e-6);
    EXPECT_NEAR(samples[1].x, 0, 1e-9);
    EXPECT_NEAR(samples[1].y, 500, 1e-9);
    EXPECT_NEAR(weights[1], h, 1e-6);
    EXPECT_NEAR(samples[2].x, 500 * std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(samples[2].y, 500 * std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(weights[2], 2 * h, 1e-6);
    EXPECT_NEAR(samples[3].x, 500, 1e-9);
    EXPECT_NEAR(weights[3], h, 1e-6);
    EXPECT_DOUBLE_EQ(s.calculator.GetGatheredNormal().z, 1.0);
}

// q = (1000, 0, 0) lies on the sphere of 1000 around the origin: it weighs in, but the edge
// from q to the outside does not open the triangle beyond it.
TEST(CurvatureSphere, CornerOnTheSphereOpensNoNeighbour)
{
    MStlBase mesh;
    Add(mesh, {0, 0, 0}, {1000, 0, 0}, {0, 2000, 0});
    Add(mesh, {1000, 0, 0}, {1000, 2000, 0}, {0, 2000, 0});
    const MStlPoint* origin = Point(mesh, 0, 0, 0);
    const MStlPoint* q = Point(mesh, 1000, 0, 0);
    struct Case {
        double rho;
        size_t visited;
    };
    for (const Case& c : {Case{1000.0, 1u}, Case{1001.0, 2u}}) {
        Sphere s(mesh, c.rho);
        s.Gather(origin, c.rho);
        EXPECT_EQ(s.calculator.GetVisitedCount(), c.visited) << c.rho;
        bool qIsSample = false;
        const auto& samples = s.calculator.GetSamples();
        for (size_t k = 0; k < samples.size(); ++k)
            qIsSample = qIsSample || (samples[k] == MMPoint3d<double>(q->x, q->y, q->z) && s.calculator.GetSampleWeights()[k] > 0);
        EXPECT_TRUE(qIsSample) << c.rho;
    }
}

TEST(CurvatureSphere, EdgeCrossingIsTheSameFromBothSides)
{
    using P = MMPoint3d<double>;
    const P x(10, 20, 30);
    const P a(10, 20, 30), b(1010, 720, 330);
    const P ab = SphereEdgeCrossing(a, b, x, 500.0 * 500.0);
    const P ba = SphereEdgeCrossing(b, a, x, 500.0 * 500.0);
    EXPECT_EQ(ab, ba);
    EXPECT_NEAR(std::sqrt(VectorLength2(ab - x)), 500.0, 1e-9);
    // A segment that misses the sphere has no root: the end nearer the sphere stands in,
    // whichever way the edge is given.
    const P near(600, 0, 0), far(900, 300, 0);
    EXPECT_EQ(SphereEdgeCrossing(near, far, P(), 100.0 * 100.0), near);
    EXPECT_EQ(SphereEdgeCrossing(far, near, P(), 100.0 * 100.0), near);
}

// On a sphere of radius R with outward normals the fit sees the surface under its tangent
// plane: mean -1/R, principal values 1/R.
TEST(CurvatureSphere, SphereMeshGivesItsCurvature)
{
    const double R = 1e6;
    MStlBase mesh;
    AddStaggeredSphere(mesh, R, 256, 148);
    const double v72 = M_PI * 72 / 148;
    const MStlPoint* p = Point(mesh, int32_t(std::lround(R * std::sin(v72))), 0, int32_t(std::lround(R * std::cos(v72))));
    ASSERT_NE(p, nullptr);
    struct Case {
        int measure;
        double expected;
    };
    for (const Case& c : {Case{0, -1.0}, Case{1, 1.0}, Case{2, 1.0}, Case{3, 1.0}}) {
        Sphere s(mesh, R / 5, kCos30, c.measure);
        EXPECT_NEAR(s.At(p) * R, c.expected, 0.02) << c.measure;
    }
}

} // namespace
