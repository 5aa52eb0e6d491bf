// The least-area bubble over a field's free points.
#include <gtest/gtest.h>
#include <cmath>
#include "kernel/field2d/MBubble.h"
#include "kernel/field2d/tests/FieldFixtures.h"

namespace {

using fieldfixtures::Grid;

// The rim of an n x n grid fixed (class 1) at z(x, y), the inside free.
template <class Z>
M2dField Rimmed(int n, double h, Z z)
{
    return Grid(
        n, h, 0.0, [n](int i, int j) { return (i == 0 || j == 0 || i == n || j == n) ? 1 : 0; }, z);
}

// Binds the free points of f to p and sets them to the target's start values.
void BindAndStart(MTargetBubbleParameter& p, M2dField& f, MTargetBubble& target)
{
    p.field = &f;
    p.BindFreePoints();
    target.Initialise(p);
}

} // namespace

TEST(MTargetBubble, FlatBorderKeepsItsHeightAndMeasuresTwiceTheArea)
{
    M2dField f = Rimmed(4, 10.0, [](double, double) { return 70.0; });
    MTargetBubbleParameter p;
    MTargetBubble target;
    BindAndStart(p, f, target);
    ASSERT_EQ(p.values.size(), 9u);
    for (const double v : p.values)
        EXPECT_EQ(v, 70.0);
    EXPECT_NEAR(target.Value(p), 2 * 40.0 * 40.0, 1e-9);
    MFieldValues g;
    target.Gradient(g, p);
    for (const double d : g.values)
        EXPECT_EQ(d, 0.0);
    p.WriteBackFreePoints();
    for (const M2dFieldPoint& q : f.Points()) {
        EXPECT_EQ(q.payload, 70);
        EXPECT_EQ(q.GetPayloadState(), FIELD_PAYLOAD_HEIGHT);
    }
}

TEST(MTargetBubble, WritesBackTruncatedAndKeepsTheVectorOnRebinding)
{
    M2dField f = Rimmed(3, 10.0, [](double, double) { return 0.0; });
    MTargetBubbleParameter p;
    p.field = &f;
    p.BindFreePoints();
    ASSERT_EQ(p.values.size(), 4u);
    p.values = {12.9, -12.9, 0.5, -0.5};
    const double* again = p.values.data();
    p.WriteBackFreePoints();
    std::vector<int32_t> heights;
    for (const M2dFieldPoint& q : f.Points())
        if (q.IsFree())
            heights.push_back(q.payload);
    EXPECT_EQ(heights, (std::vector<int32_t>{12, -12, 0, 0}));
    p.BindFreePoints();
    EXPECT_EQ(p.values.data(), again); // the same count: no new array
    p.WriteBackFreePoints();
}

TEST(MTargetBubble, AllFixedMeansNothingToDo)
{
    M2dField f = Grid(
        2, 1.0, 0.0, [](int, int) { return 1; }, [](double x, double) { return x; });
    MTargetBubbleParameter p;
    p.field = &f;
    p.BindFreePoints();
    EXPECT_TRUE(p.values.empty());
    EXPECT_TRUE(p.bindings.empty());
    p.WriteBackFreePoints();
    EXPECT_EQ(f.Point(1).payload, 1);
    MBubble b(f);
    EXPECT_GT(b.Minimise(1e-6), 0);
}

TEST(MTargetBubble, GradientIsTwiceTheDerivativeOfTheValue)
{
    M2dField f = Rimmed(4, 10.0, [](double x, double y) { return x * 0.5 + y * y * 0.05; });
    MTargetBubbleParameter p;
    p.field = &f;
    p.BindFreePoints();
    for (size_t i = 0; i < p.values.size(); ++i)
        p.values[i] = 3.0 * double(i) - 4.0;
    MTargetBubble target;
    MFieldValues g;
    target.Gradient(g, p);
    for (size_t i = 0; i < p.values.size(); ++i) {
        const double h = 1e-5, v = p.values[i];
        p.values[i] = v + h;
        const double up = target.Value(p);
        p.values[i] = v - h;
        const double down = target.Value(p);
        p.values[i] = v;
        EXPECT_NEAR(g.values[i], 2 * (up - down) / (2 * h), 1e-4) << i;
    }
    p.WriteBackFreePoints();
}

TEST(MTargetBubble, APlanarRimGivesThePlane)
{
    auto plane = [](double x, double y) { return 1000.0 + 20.0 * x - 10.0 * y; };
    M2dField f = Rimmed(6, 100.0, plane);
    MBubble b(f);
    b.Minimise(1e-4);
    for (const M2dFieldPoint& q : f.Points())
        EXPECT_NEAR(q.payload, plane(q.GetX(), q.GetY()), 2.0);
}

// Without a point of class 1 the start has no mean to take, and a triangle without area
// has no normal: both give 0, never a NaN.
TEST(MTargetBubble, NoRimHeightAndZeroAreaTrianglesGiveZero)
{
    struct Case {
        const char* name;
        int rimClass; // of every point but the middle one
        bool collapse; // the middle point's fan folded onto one line
    };
    for (const Case& c : {Case{"rim of class 2 only", 2, false}, Case{"zero-area triangles", 1, true}}) {
        SCOPED_TRACE(c.name);
        // A fan of four triangles round a free middle point; collapsed, all on y = 0, so
        // that at the rim's height every triangle is a segment in space.
        M2dField f;
        const double y = c.collapse ? 0.0 : 10.0;
        const uint32_t m = f.AddPoint(0, 0, FIELD_POINT_FREE, 0);
        const uint32_t r[4] = {f.AddPoint(-10, 0, c.rimClass, 50), f.AddPoint(c.collapse ? 3 : 0, y, c.rimClass, 50),
                               f.AddPoint(10, 0, c.rimClass, 50), f.AddPoint(5, -y, c.rimClass, 50)};
        for (int k = 0; k < 4; ++k)
            f.AddTriangle(m, r[k], r[(k + 1) % 4]);
        MTargetBubbleParameter p;
        MTargetBubble target;
        BindAndStart(p, f, target);
        ASSERT_EQ(p.values.size(), 1u);
        EXPECT_EQ(p.values[0], c.rimClass == 1 ? 50.0 : 0.0);
        if (!c.collapse)
            p.values[0] = 20; // collapsed, the start keeps every corner on the line z = 50
        MFieldValues g;
        target.Gradient(g, p);
        ASSERT_EQ(g.values.size(), 1u);
        EXPECT_FALSE(std::isnan(g.values[0]));
        if (c.collapse) {
            EXPECT_EQ(g.values[0], 0.0);
            EXPECT_EQ(target.Value(p), 0.0);
        }
        p.WriteBackFreePoints();
    }
}
