// Measurement coordinate systems: the world system, view systems over a view point and the
// change of coordinates between two systems.
#include <gtest/gtest.h>

#include <cmath>

#include "measure/features/CoordinateSystem.h"
#include "model/scene/database/ViewPoint.h"

namespace {

using Measure::RPCoordinateSystem;
using P = MMPoint3d<double>;

// Compares coordinate by coordinate, so a failure names the axis. The tolerance is absolute, and
// callers loosen it where a point has gone through a matrix and its inverse.
void ExpectNear(const P& a, const P& b, double tolerance = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// A view turned and zoomed onto a window of 200 units at a viewport of 400 by 300 pixels.
CorvanCore::ViewPoint TurnedView()
{
    CorvanCore::ViewPoint view;
    view.SetAngles(30, 20, 10);
    view.SetCenter(P(5, -7, 3));
    view.SetViewWindow(-100, -100, 100, 100);
    view.SetDepthRange(-500, 500);
    view.SetViewportRect(0, 0, 400, 300);
    return view;
}

MMTransformMatrix Moved(double x, double y, double z)
{
    MMTransformMatrix m;
    m.SetTranslation(P(x, y, z));
    return m;
}

TEST(MeasurementCoordinateSystem, TheWorldSystemAloneLeavesPoints)
{
    const RPCoordinateSystem& world = RPCoordinateSystem::World();
    // Compares addresses, not contents: World hands out a reference to one lasting object.
    EXPECT_EQ(&world, &RPCoordinateSystem::World()) << "one for the run";
    EXPECT_TRUE(world.GetTransform().IsIdentity());
    // Checked for exact equality, as the identity must add no rounding even with 1e7 beside a
    // small fraction.
    for (const P& p : {P(0, 0, 0), P(1.5, -2.25, 1e7), P(-3, 4, -5)}) {
        P out;
        EXPECT_TRUE(world.TransformPoint(out, p));
        EXPECT_EQ(out, p);
        EXPECT_TRUE(world.TransformVector(out, p));
        EXPECT_EQ(out, p);
    }
}

TEST(MeasurementCoordinateSystem, AViewSystemGivesPixelsAndTheWorldSystemTakesThemBack)
{
    const CorvanCore::ViewPoint view = TurnedView();
    const RPCoordinateSystem system(view);
    // The expected pixels come straight from the view's matrix, without the class under test.
    MMTransformMatrix direct;
    view.GetViewMatrix(direct);
    for (const P& model : {P(0, 0, 0), P(10, 20, 30), P(-50, 80, 5)}) {
        P expected, alone, withWorld, back;
        direct.Transform(expected, model, false);
        ASSERT_TRUE(system.TransformPoint(alone, model));
        // Naming the world as the second system must give the same result as naming none.
        ASSERT_TRUE(system.TransformPoint(withWorld, model, &RPCoordinateSystem::World()));
        ExpectNear(alone, expected);
        ExpectNear(withWorld, expected);
        // The world adds nothing of its own here, so this applies only the inverse of the view
        // system and leads from pixels back to the model point.
        ASSERT_TRUE(RPCoordinateSystem::World().TransformPoint(back, alone, &system));
        ExpectNear(back, model, 1e-7);
    }
}

TEST(MeasurementCoordinateSystem, VectorsIgnoreTranslationAndThePointMayBeTheOutput)
{
    const RPCoordinateSystem moved(Moved(100, -200, 300));
    P v(1, 2, 3);
    // Input and output are the same object, so the input must be read completely before anything
    // is written.
    ASSERT_TRUE(moved.TransformVector(v, v));
    EXPECT_EQ(v, P(1, 2, 3));
    P p(1, 2, 3);
    ASSERT_TRUE(moved.TransformPoint(p, p));
    // Unlike the vector, the point takes the translation: 1 + 100, 2 - 200 and 3 + 300.
    EXPECT_EQ(p, P(101, -198, 303));
}

TEST(MeasurementCoordinateSystem, OneSystemWithAnotherIsTheOthersInverseAfterItsOwn)
{
    MMTransformMatrix a = Moved(3, 4, 5);
    MMTransformMatrix turn;
    turn.SetRotationAroundAxis(P(1, 1, 0), P(0, 0, 1), 0.7);
    a.PostMultiply(turn, false);
    MMTransformMatrix b;
    // The uneven scale and the turn in the other matrix do not commute, so applying the two
    // systems in the wrong order would miss the expected point.
    b.SetScale(2, 3, 0.5);
    b.PostMultiply(Moved(-1, 2, 7), false);
    const RPCoordinateSystem systemA(a), systemB(b);
    for (const P& p : {P(0, 0, 0), P(1, -2, 3), P(40, 50, -60)}) {
        P viaA, expected, got;
        a.Transform(viaA, p, false);
        // The expected point goes out through a and comes back through the inverse of b.
        b.InverseTransform(expected, viaA, false);
        ASSERT_TRUE(systemA.TransformPoint(got, p, &systemB));
        ExpectNear(got, expected);
    }
}

TEST(MeasurementCoordinateSystem, APixelOfAViewIsItsWindowOverItsViewport)
{
    CorvanCore::ViewPoint view = TurnedView();
    // The window is square, so the viewport is made square too: 200 units over 400 pixels give 0.5
    // in both directions. At 400 by 300 the two ratios would differ, 0.5 and about 0.67.
    view.SetViewportRect(0, 0, 400, 400);
    const double pixel = RPCoordinateSystem::ModelLengthOfPixel(RPCoordinateSystem(view));
    EXPECT_NEAR(pixel, 200.0 / 400.0, 1e-9) << "whatever the view's angles";
}

} // namespace
