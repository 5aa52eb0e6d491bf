#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "kernel/modelling/MStlShapeBuilder.h"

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
        // Along z the in-plane axis has no direction to follow.
        {nullptr, &up, true, false},
    };
    for (const Case& c : cases) {
        const MPositionDirection f = ComputeSweepFrame(c.previous, o, c.next);
        EXPECT_EQ(Length(f.U()) == 0.0, c.uZero);
        EXPECT_EQ(Length(f.V()) == 0.0, c.vZero);
        EXPECT_EQ(f.position[2], 0.0);
    }
}
