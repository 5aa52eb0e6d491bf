#include <gtest/gtest.h>
#include <cmath>
#include "CurvatureTestSupport.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/reduction/MCurvCalculator.h"

using namespace curvature_test;

namespace {

const double kCos30 = std::cos(0.5235987755982988);

// The value of a method and measure at p, its fan walked from p's first triangle.
double At(MStlBase& mesh, MStlPoint* p, int method, int measure, double cosine = kCos30)
{
    MAdjacentTrianglesCalculatorCached table(&mesh, false, cosine);
    MCurvSettings settings;
    settings.method = method;
    settings.measure = measure;
    settings.neighbourCosine = cosine;
    MCurvCalculator calculator(settings, &mesh, table);
    MStlTriangle* t = TriangleAt(p);
    const int i = t->CornerOf(p);
    calculator.CollectFan(t, i);
    return calculator.Compute(t, i);
}

TEST(CurvatureOneRing, OneTriangleFanAndFlatVertexGiveZero)
{
    MStlBase single;
    Add(single, {0, 0, 0}, {1000, 0, 0}, {0, 1000, 0});
    for (int measure = 0; measure < 4; ++measure)
        EXPECT_EQ(At(single, Point(single, 0, 0, 0), 0, measure), 0.0) << measure;

    MStlBase grid;
    fixtures::AddGrid(grid, 4, 1000);
    MStlPoint* inner = Point(grid, 2000, 2000, 0);
    for (int method = 0; method < 2; ++method)
        for (int measure = 0; measure < 4; ++measure)
            EXPECT_EQ(At(grid, inner, method, measure), 0.0) << method << " " << measure;
}

// A vertex near the equator of a finely tessellated sphere of radius R: the signs of each
// method for outward and for inward normals.
TEST(CurvatureOneRing, SphereGivesTheMethodsSigns)
{
    const double R = 1e6;
    struct Case {
        int method;
        int measure;
        bool inward;
        double expected; // times 1/R; 0: only the sign is asked (negative)
    };
    const Case cases[] = {
        {0, 0, false, 1}, {0, 1, false, -1}, {0, 2, false, 1}, {0, 3, false, 1},
        {1, 0, false, 1}, {1, 1, false, 1},  {1, 2, false, 1}, {1, 3, false, 1},
        {0, 0, true, -1}, {0, 1, true, -1},  {0, 2, true, -1}, {0, 3, true, -1},
        {1, 0, true, -1}, {1, 1, true, 0},
    };
    MStlBase outward, inward;
    AddStaggeredSphere(outward, R, 128, 74);
    AddStaggeredSphere(inward, R, 128, 74, true);
    for (const Case& c : cases) {
        MStlBase& mesh = c.inward ? inward : outward;
        // Ring 36 of 74, turned by nothing: its first point lies on the x axis.
        const double v36 = M_PI * 36 / 74;
        MStlPoint* p = Point(mesh, int32_t(std::lround(R * std::sin(v36))), 0, int32_t(std::lround(R * std::cos(v36))));
        ASSERT_NE(p, nullptr);
        const double v = At(mesh, p, c.method, c.measure) * R;
        if (c.expected == 0)
            EXPECT_LT(v, 0.0) << c.method << " " << c.measure;
        else
            EXPECT_NEAR(v, c.expected, 0.05) << c.method << " " << c.measure << " " << c.inward;
    }
}

TEST(CurvatureOneRing, DominantAxisKeepsTheLowerOnTies)
{
    EXPECT_EQ(OneRingDominantAxis({0.6, 0.6, 0.5291502622129182}), 0);
    EXPECT_EQ(OneRingDominantAxis({0.6, -0.6, 0.5291502622129182}), 0);
    EXPECT_EQ(OneRingDominantAxis({0.1, -0.7, 0.7}), 1);
    EXPECT_EQ(OneRingDominantAxis({0.1, 0.2, -0.9}), 2);
}

// The normal equations of ring points: on two lines through P (rank 2) the first solvable
// 2 x 2 subsystem decides, on one line (rank 1) the first usable single equation.
TEST(CurvatureOneRing, SingularEquationsFallBack)
{
    struct Case {
        double s[6]; // packed lower triangle: (0,0) (1,0) (1,1) (2,0) (2,1) (2,2)
        double f[3];
        double expected[3];
    };
    const Case cases[] = {
        {{2, 0, 3, 0, 0, 4}, {2, 6, 8}, {1, 2, 2}},      // regular: Cramer's rule
        {{4, 0, 0, 0, 0, 8}, {2, 0, 4}, {0.5, 0, 0.5}},  // k = 1 left out, equation 1 dropped
        {{4, 0, 0, 0, 0, 0}, {2, 0, 0}, {0.5, 0, 0}},    // single equation
        {{0, 0, 0, 0, 0, 0}, {1, 2, 3}, {0, 0, 0}},      // nothing to solve
        {{0, 0, 0, 0, 0, 5}, {0, 0, 10}, {0, 0, 2}},     // k = 0 and 1 find nothing, k = 2 does
        // Two lines through P at mesh scale, one entry off by rounding: Cramer's rule would
        // take the rounding for information (c0 = -1000, c2 = 1000).
        {{1e12, 0, 4e12, 1e12, 0, 1e12 + 0.001}, {-1.5e8, 1e8, -1.5e8 + 1}, {0, 2.5e-5, (-1.5e8 + 1) / (1e12 + 0.001)}},
    };
    for (const Case& c : cases) {
        MSymmetricMatrix s(3);
        int n = 0;
        for (unsigned r = 0; r < 3; ++r)
            for (unsigned k = 0; k <= r; ++k)
                s(r, k) = c.s[n++];
        double x[3];
        SolveOneRingEquations(s, {c.f[0], c.f[1], c.f[2]}, x);
        for (int k = 0; k < 3; ++k)
            EXPECT_DOUBLE_EQ(x[k], c.expected[k]) << k;
    }
}

// Ring points on the two axes through P: the normal equations are singular, the 2 x 2
// fall-back fits the points, and the mean curvature, which the points decide, comes out.
TEST(CurvatureOneRing, RingOnTwoLinesStillGivesTheMean)
{
    MStlBase mesh;
    const std::array<int32_t, 3> p{0, 0, 0}, q1{1000, 0, -100}, q2{0, 1000, -50}, q3{-1000, 0, -100},
        q4{0, -1000, -50};
    Add(mesh, p, q1, q2);
    Add(mesh, p, q2, q3);
    Add(mesh, p, q3, q4);
    Add(mesh, p, q4, q1);
    // Heights -100 and -50 at distance 1000 along the two lines: c0 + c2 = -150 / 1000^2.
    EXPECT_NEAR(At(mesh, Point(mesh, 0, 0, 0), 0, 0), 1.5e-4, 1e-12);
    for (int measure = 1; measure < 4; ++measure)
        EXPECT_TRUE(std::isfinite(At(mesh, Point(mesh, 0, 0, 0), 0, measure)));
}

// A fan with a triangle of no area: the discrete operators leave it out instead of dividing
// by its zero cross product.
TEST(CurvatureOneRing, ZeroAreaFanTriangleIsSkipped)
{
    MStlBase mesh;
    fixtures::AddGrid(mesh, 2, 1000);
    MStlPoint* p = Point(mesh, 1000, 0, 0); // on the border
    ASSERT_EQ(p->fanCount, 3u);
    double before[4];
    for (int measure = 0; measure < 4; ++measure)
        before[measure] = At(mesh, p, 1, measure, -1.0);
    // A sliver across the border edge from p to (2000, 0), its third corner on that edge;
    // with every angle allowed the walk around p reaches it.
    ASSERT_NE(Add(mesh, {2000, 0, 0}, {1000, 0, 0}, {1500, 0, 0}), nullptr);
    MAdjacentTrianglesCalculatorCached table(&mesh, false, -1.0);
    MVertexFan fan;
    table.CollectFan(p, TriangleAt(p), &mesh, fan);
    ASSERT_EQ(fan.triangles.size(), 4u);
    for (int measure = 0; measure < 4; ++measure) {
        if (measure > 0) {
            EXPECT_NE(before[measure], 0.0) << measure; // a border vertex: no zero Gaussian
        }
        EXPECT_EQ(At(mesh, p, 1, measure, -1.0), before[measure]) << measure;
    }
}

} // namespace
