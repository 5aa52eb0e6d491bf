#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <typeinfo>
#include <vector>
#include "kernel/geometry/solvers/MMinimiser.h"

namespace {

const MParameter3dDouble& As3d(const MTargetFunctionParameter& p)
{
    return dynamic_cast<const MParameter3dDouble&>(p);
}

MParameter3dDouble& As3d(MTargetFunctionParameter& p)
{
    return dynamic_cast<MParameter3dDouble&>(p);
}

// A target given by two functions of the point, recording every trial it is shown.
class Target : public MTargetFunctionWithGradient {
public:
    using Fn = double (*)(const MParameter3dDouble&);
    using GradFn = void (*)(MParameter3dDouble&, const MParameter3dDouble&);
    Target(Fn value, GradFn gradient) : m_value(value), m_gradFn(gradient) {}

    int MaxFailedLineSearches(const MTargetFunctionParameter&) const override { return 3; }
    void Initialise(MTargetFunctionParameter& p) override { As3d(p) = MParameter3dDouble(initial); }
    double Value(const MTargetFunctionParameter& p) override { return m_value(As3d(p)); }
    void Apply(MTargetFunctionParameter& p) override { trials.push_back(As3d(p)); }
    void Gradient(MTargetFunctionParameter& g, const MTargetFunctionParameter& p) override
    {
        ++gradients;
        m_gradFn(As3d(g), As3d(p));
    }

    MParameter3dDouble initial;
    std::vector<MParameter3dDouble> trials;
    int gradients = 0;

private:
    Fn m_value;
    GradFn m_gradFn;
};

// An elongated bowl with its minimum 7 at (1, -2, 3), axes mixed.
double Bowl(const MParameter3dDouble& p)
{
    const double x = p.x - 1, y = p.y + 2, z = p.z - 3;
    return x * x + 10 * y * y + 0.5 * z * z + x * y + 7;
}
void BowlGradient(MParameter3dDouble& g, const MParameter3dDouble& p)
{
    const double x = p.x - 1, y = p.y + 2, z = p.z - 3;
    g = MParameter3dDouble(2 * x + y, 20 * y + x, z);
}

TEST(MParameter3dDouble, VectorOperations)
{
    MParameter3dDouble a(1, 2, 2), b(3, -1, 0.5), r;
    EXPECT_EQ(a.Norm(), 3.0);
    EXPECT_EQ(a.Dot(b), 3 - 2 + 1);
    r.SetDifference(a, b);
    EXPECT_EQ(r.x, -2);
    EXPECT_EQ(r.z, 1.5);
    // Results may be arguments too, and calls chain.
    r.SetSum(a, r).Add(b);
    EXPECT_EQ(r.x, 1 - 2 + 3);
    EXPECT_EQ(r.y, 2 + 3 - 1);
    r.SetScaled(r, -2);
    EXPECT_EQ(r.x, -4);
    const std::unique_ptr<MTargetFunctionParameter> c = b.Clone();
    EXPECT_EQ(As3d(*c).y, -1);
    r.CopyFrom(*c);
    EXPECT_EQ(r.z, 0.5);

    struct Foreign : MTargetFunctionParameter {
        double Norm() const override { return 0; }
        void CopyFrom(const MTargetFunctionParameter&) override {}
        std::unique_ptr<MTargetFunctionParameter> Clone() const override { return nullptr; }
        Foreign& Add(const MTargetFunctionParameter&) override { return *this; }
        Foreign& SetDifference(const MTargetFunctionParameter&, const MTargetFunctionParameter&) override
        {
            return *this;
        }
        Foreign& SetSum(const MTargetFunctionParameter&, const MTargetFunctionParameter&) override { return *this; }
        Foreign& SetScaled(const MTargetFunctionParameter&, double) override { return *this; }
        double Dot(const MTargetFunctionParameter&) const override { return 0; }
    } foreign;
    EXPECT_THROW(r.Add(foreign), std::bad_cast);
}

TEST(MMinimiserConjugateGradient, QuadraticBowlReachesItsMinimum)
{
    Target t(Bowl, BowlGradient);
    MMinimiserConjugateGradient cg(t);
    MParameter3dDouble p(40, 30, -20);
    const double value = cg.Minimise(p, p, 1e-9);
    EXPECT_NEAR(p.x, 1, 1e-6);
    EXPECT_NEAR(p.y, -2, 1e-6);
    EXPECT_NEAR(p.z, 3, 1e-6);
    EXPECT_NEAR(value, 7, 1e-10);
    EXPECT_EQ(value, Bowl(p));
    // The start is left alone when point and start differ.
    const MParameter3dDouble start(5, 5, 5);
    MParameter3dDouble out;
    cg.Minimise(out, start, 1e-9);
    EXPECT_EQ(start.x, 5);
    EXPECT_NEAR(out.y, -2, 1e-6);
}

TEST(MMinimiserConjugateGradient, FlatStartReturnsItsValueWithoutLineSearch)
{
    Target t(Bowl, BowlGradient);
    MMinimiserConjugateGradient cg(t);
    MParameter3dDouble p(1.0 + 1e-4, -2, 3); // gradient norm about 2.2e-4
    EXPECT_EQ(cg.Minimise(p, p, 3e-4), Bowl(MParameter3dDouble(1.0 + 1e-4, -2, 3)));
    EXPECT_TRUE(t.trials.empty());
    EXPECT_EQ(p.x, 1.0 + 1e-4);
}

TEST(MMinimiserConjugateGradient, DivergenceReturnsTheLargestDouble)
{
    // A gradient beyond the limit at the first iteration.
    Target steep([](const MParameter3dDouble& p) { return p.x; },
                 [](MParameter3dDouble& g, const MParameter3dDouble&) { g = MParameter3dDouble(2e19, 0, 0); });
    MMinimiserConjugateGradient cg1(steep);
    MParameter3dDouble p;
    EXPECT_EQ(cg1.Minimise(p, p, 1e-6), 1.7976931348623157e308);
    EXPECT_TRUE(steep.trials.empty());
    // An unbounded slope: the line search runs off until the point is beyond the limit.
    Target slope([](const MParameter3dDouble& q) { return -q.x; },
                 [](MParameter3dDouble& g, const MParameter3dDouble&) { g = MParameter3dDouble(-1, 0, 0); });
    MMinimiserConjugateGradient cg2(slope);
    MParameter3dDouble q;
    EXPECT_EQ(cg2.Minimise(q, q, 1e-6), MMinimiserConjugateGradient::kDiverged);
    EXPECT_GT(q.x, MMinimiserConjugateGradient::kDivergence);
}

double Parabola50(const MParameter3dDouble& p)
{
    return (p.x - 50) * (p.x - 50);
}

// Steps along +g are found by moving right: the gradient handed out points away from the
// minimum, so that the minimum along the line lies at a positive step.
TEST(MMinimiserConjugateGradient, BracketProbesNegativeStepsFirstThenGrowsToTheRight)
{
    Target t(Parabola50, [](MParameter3dDouble& g, const MParameter3dDouble& p) {
        g = MParameter3dDouble(-2 * (p.x - 50), 0, 0);
    });
    MMinimiserConjugateGradient cg(t);
    MParameter3dDouble p;
    cg.Minimise(p, p, 1e-10);
    // The direction is 100 along x, so a trial's x is 100 times its step.
    const double expected[] = {0, -0.1, -0.2, 0.1, 0.2, 0.3, 0.4, 0.3 - 1, 0.3 + 1};
    ASSERT_GT(t.trials.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_NEAR(t.trials[i].x / 100, expected[i], 1e-12) << i;
    // Brent's method then stays inside the bracket.
    for (size_t i = std::size(expected); i < t.trials.size() && t.trials[i].x != p.x; ++i) {
        EXPECT_GT(t.trials[i].x / 100, -0.7);
        EXPECT_LT(t.trials[i].x / 100, 1.3);
    }
    EXPECT_NEAR(p.x, 50, 1e-6);
}

TEST(MMinimiserConjugateGradient, BracketGrowthCanBeDoubling)
{
    Target t(Parabola50, [](MParameter3dDouble& g, const MParameter3dDouble& p) {
        g = MParameter3dDouble(-2 * (p.x - 50), 0, 0);
    });
    MMinimiserConjugateGradient cg(t);
    cg.SetBracketGrowth(2.0, 7);
    MParameter3dDouble p;
    cg.Minimise(p, p, 1e-10);
    // After the fourth move the step doubles to 0.2 about the middle point 0.3.
    const double expected[] = {0, -0.1, -0.2, 0.1, 0.2, 0.3, 0.4, 0.3 - 0.2, 0.3 + 0.2};
    ASSERT_GT(t.trials.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_NEAR(t.trials[i].x / 100, expected[i], 1e-12) << i;
    EXPECT_NEAR(p.x, 50, 1e-6);
}

TEST(MMinimiserConjugateGradient, FarMinimumIsReachedThroughGrowingSteps)
{
    Target t([](const MParameter3dDouble& p) { return (p.x - 2.5e6) * (p.x - 2.5e6); },
             [](MParameter3dDouble& g, const MParameter3dDouble&) { g = MParameter3dDouble(-1, 0, 0); });
    MMinimiserConjugateGradient cg(t);
    MParameter3dDouble p;
    cg.Minimise(p, p, 1e-12);
    EXPECT_NEAR(p.x, 2.5e6, 1e-3);
    // Steps of 0.1 alone would need millions of trials.
    EXPECT_LT(t.trials.size(), 1000u);
}

// A target that is undefined away from the start cannot be bracketed; each such line search
// fails instead of running for ever, and three failures end the search.
TEST(MMinimiserConjugateGradient, UndefinedTargetEndsTheLineSearch)
{
    Target t([](const MParameter3dDouble& p) { return p.x == 0 ? 1.0 : std::nan(""); },
             [](MParameter3dDouble& g, const MParameter3dDouble&) { g = MParameter3dDouble(1, 0, 0); });
    MMinimiserConjugateGradient cg(t);
    MParameter3dDouble p;
    EXPECT_EQ(cg.Minimise(p, p, 1e-6), 1.0);
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(t.trials.size(), 9u);
}

TEST(MMinimiserConjugateGradient, TiesCountAsBracketed)
{
    // Along d = (1, 0, 0) the probes at 0, -0.1 and -0.2 give f2 = f1 < f3, then f2 = f3 < f1,
    // then all three equal; none moves the bracket, so Brent's first trial lies inside it.
    const Target::Fn values[] = {
        [](const MParameter3dDouble& p) { return std::max(0.0, p.x + 0.1); },
        [](const MParameter3dDouble& p) { return std::max(0.0, -p.x - 0.1); },
        [](const MParameter3dDouble&) { return 5.0; },
    };
    for (Target::Fn value : values) {
        Target t(value, [](MParameter3dDouble& g, const MParameter3dDouble&) { g = MParameter3dDouble(1, 0, 0); });
        MMinimiserConjugateGradient cg(t);
        cg.SetMaxIterations(2);
        MParameter3dDouble p;
        cg.Minimise(p, p, 1e-6);
        ASSERT_GE(t.trials.size(), 4u);
        EXPECT_NEAR(t.trials[1].x, -0.1, 1e-15);
        EXPECT_NEAR(t.trials[2].x, -0.2, 1e-15);
        EXPECT_GT(t.trials[3].x, -0.2);
        EXPECT_LT(t.trials[3].x, 0.0);
    }
}

TEST(MMinimiserConjugateGradient, IterationLimitStopsTheSearch)
{
    // A bowl needing several line searches; a limit of 2 allows one.
    Target t(Bowl, BowlGradient);
    MMinimiserConjugateGradient cg(t);
    EXPECT_EQ(cg.GetMaxIterations(), 100u);
    cg.SetMaxIterations(2);
    MParameter3dDouble p(40, 30, -20);
    cg.Minimise(p, p, 1e-12);
    EXPECT_EQ(t.gradients, 2);
    EXPECT_GT(Bowl(p), 7.001);
}

TEST(MMinimiserGradient, BowlReachesItsMinimum)
{
    Target t([](const MParameter3dDouble& p) { return 0.25 * ((p.x - 3) * (p.x - 3) + (p.y + 1) * (p.y + 1)); },
             [](MParameter3dDouble& g, const MParameter3dDouble& p) {
                 g = MParameter3dDouble(0.5 * (p.x - 3), 0.5 * (p.y + 1), 0);
             });
    MMinimiserGradient gd(t, 1000);
    MParameter3dDouble p(10, 10, 0);
    const double value = gd.Minimise(p, p, 1e-5);
    EXPECT_NEAR(p.x, 3, 1e-9);
    EXPECT_NEAR(p.y, -1, 1e-9);
    EXPECT_NEAR(value, 0, 1e-18);
}

// |x| with a gradient of 1.5 sign(x): every accepted step overshoots, and the step after it
// is refused, so acceptances and halvings alternate.
TEST(MMinimiserGradient, StopsAtTheSeventeenthHalvingForTolerance1e5)
{
    Target t([](const MParameter3dDouble& p) { return std::fabs(p.x); },
             [](MParameter3dDouble& g, const MParameter3dDouble& p) {
                 g = MParameter3dDouble(p.x > 0 ? 1.5 : (p.x < 0 ? -1.5 : 0), 0, 0);
             });
    MMinimiserGradient gd(t, 1000);
    MParameter3dDouble p(1, 0, 0);
    gd.Minimise(p, p, 1e-5);
    const int accepted = t.gradients - 1;
    EXPECT_GT(accepted, 5);
    EXPECT_EQ(int(t.trials.size()) - accepted, 17);

    // Nothing accepted at all: still 17 halvings, and the point stays.
    Target uphill([](const MParameter3dDouble& q) { return q.x * q.x; },
                  [](MParameter3dDouble& g, const MParameter3dDouble& q) { g = MParameter3dDouble(-2 * q.x, 0, 0); });
    MMinimiserGradient gd2(uphill, 1000);
    MParameter3dDouble q(1, 0, 0);
    EXPECT_EQ(gd2.Minimise(q, q, 1e-5), 1.0);
    EXPECT_EQ(uphill.trials.size(), 17u);
    EXPECT_EQ(q.x, 1.0);
    // A tolerance of 1 performs no step.
    EXPECT_EQ(gd2.Minimise(q, q, 1.0), 1.0);
    EXPECT_EQ(uphill.trials.size(), 17u);
}

TEST(MMinimiserGradient, IterationLimitCountsEveryTrial)
{
    Target uphill([](const MParameter3dDouble& q) { return q.x * q.x; },
                  [](MParameter3dDouble& g, const MParameter3dDouble& q) { g = MParameter3dDouble(-2 * q.x, 0, 0); });
    MMinimiserGradient gd(uphill, 5);
    MParameter3dDouble q(1, 0, 0);
    gd.Minimise(q, q, 1e-5);
    EXPECT_EQ(uphill.trials.size(), 4u);
}

TEST(MMinimiserContext, RunInitialisesMinimisesAndRemembers)
{
    Target t(Bowl, BowlGradient);
    t.initial = MParameter3dDouble(9, 9, 9);
    MMinimiserConjugateGradient cg(t);
    MMinimiserContext context;
    MParameter3dDouble p;
    EXPECT_THROW(context.Run(p, 1e-9, true), std::logic_error);
    context.SetMinimiser(&cg);
    EXPECT_NEAR(context.Run(p, 1e-9, false), 7, 1e-10);
    EXPECT_NEAR(p.y, -2, 1e-6);
    EXPECT_EQ(context.GetRemembered(), nullptr);
    EXPECT_EQ(context.GetLastMinimum(), Bowl(p));

    p = MParameter3dDouble(); // Run starts from the target's own state again
    context.Run(p, 1e-9, true);
    ASSERT_NE(context.GetRemembered(), nullptr);
    EXPECT_EQ(As3d(*context.GetRemembered()).x, p.x);
    const MTargetFunctionParameter* first = context.GetRemembered();
    t.initial = MParameter3dDouble(1, -2, 3.5);
    context.Run(p, 1e-9, true);
    EXPECT_EQ(context.GetRemembered(), first); // copied into, not replaced
    EXPECT_EQ(As3d(*first).z, p.z);
}

} // namespace
