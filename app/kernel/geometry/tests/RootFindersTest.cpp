#include <gtest/gtest.h>

#include <cmath>
#include "kernel/geometry/solvers/RootFinders.h"

namespace {

TEST(FindRootRidders, ConvergesOnBracketedRoots)
{
    int calls = 0;
    const auto cubic = [&](double x) {
        ++calls;
        return x * x * x - 2 * x - 5;
    };
    const double root = FindRootRidders(cubic, 2, 3, 1e-12);
    EXPECT_NEAR(root, 2.0945514815423265, 1e-11);
    EXPECT_LT(calls, 30);
    // Either orientation of the bracket.
    EXPECT_NEAR(FindRootRidders([](double x) { return std::cos(x) - x; }, 1, 0, 1e-12), 0.7390851332151607, 1e-11);
}

TEST(FindRootRidders, EndpointsAndMissingBrackets)
{
    int calls = 0;
    const auto line = [&](double x) {
        ++calls;
        return x - 1.5;
    };
    // A root at an end is returned without iterating.
    EXPECT_EQ(FindRootRidders(line, 1.5, 4, 1e-9), 1.5);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(FindRootRidders(line, -3, 1.5, 1e-9), 1.5);
    // No sign change: 0.
    EXPECT_EQ(FindRootRidders(line, 2, 4, 1e-9), 0.0);
    EXPECT_EQ(FindRootRidders([](double x) { return x * x + 1; }, -1, 1, 1e-9), 0.0);
    // An undefined function brackets nothing.
    EXPECT_EQ(FindRootRidders([](double) { return std::nan(""); }, -1, 1, 1e-9), 0.0);
}

TEST(SolveQuadratic, RootCountsAndTheLeadingCoefficient)
{
    const struct {
        double a, b, c;
        bool solved;
        int count;
        double discriminant, root1, root2;
    } cases[] = {
        {1, -3, 2, true, 2, 1, 1, 2},       // (x - 1)(x - 2)
        {1, -4, 4, true, 1, 0, 2, 2},       // b^2 = 4ac: one root, stored twice
        {-2, 0, 8, true, 2, 64, 2, -2},     // a < 0 orders the roots the other way
        {1, 0, 1, false, 0, -4, 0, 0},      // complex roots
        {0, 2, -4, false, 0, 4, 0, 0},      // not a quadratic: no infinite roots
        {0, 0, 0, false, 0, 0, 0, 0},
    };
    for (const auto& k : cases) {
        MQuadratic q;
        q.a = k.a;
        q.b = k.b;
        q.c = k.c;
        q.root1 = q.root2 = 99;
        EXPECT_EQ(SolveQuadratic(q), k.solved) << k.a << " " << k.b << " " << k.c;
        EXPECT_EQ(q.rootCount, k.count);
        EXPECT_EQ(q.discriminant, k.discriminant);
        EXPECT_EQ(q.root1, k.root1);
        EXPECT_EQ(q.root2, k.root2);
    }
}

} // namespace
