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

} // namespace

TEST(MTargetBubble, FlatBorderKeepsItsHeightAndMeasuresTwiceTheArea)
{
    M2dField f = Rimmed(4, 10.0, [](double, double) { return 70.0; });
    MTargetBubbleParameter p;
    p.field = &f;
    p.BindFreePoints();
    ASSERT_EQ(p.values.size(), 9u);
    MTargetBubble target;
    target.Initialise(p);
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
