// The least-squares plane by minimisation, checked against the closed-form plane of the
// points' moments.
#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <vector>
#include "kernel/geometry/shapes/PlaneFit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/MGeometricFit.h"

namespace {

// Averages the squared plane distances, so it can be compared directly with the value the fitter
// returns. The dot product is a distance only while n has unit length, and an empty list would
// divide zero by zero.
double MeanSquaredDistance(const MFitPointList& points, const MFitPoint& p0, const MFitPoint& n)
{
    double sum = 0;
    for (const MFitPoint& q : points) {
        const double d = (q.x - p0.x) * n.x + (q.y - p0.y) * n.y + (q.z - p0.z) * n.z;
        sum += d * d;
    }
    return sum / double(points.size());
}

} // namespace

TEST(GeometricFit, PointsOnAPlaneGiveItsNormalAndNoResidual)
{
    MFitPointList points;
    // Twelve points at z = 5. Their x values -3, 4, 11 and 18 average 7.5, which is the p0.x
    // expected below.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            points.push_back({i * 7.0 - 3, j * 2.5, 5.0});
    MGeometricFitter fitter;
    MFittingLSPlaneOfList plane;
    EXPECT_EQ(fitter.Fit(plane, points.begin(), points.end(), points.size(), 1e-14), 0.0);
    // A plane has two unit normals and the fit may return either, so the sign is dropped.
    EXPECT_EQ(std::fabs(plane.n.z), 1.0);
    EXPECT_EQ(plane.n.x, 0.0);
    EXPECT_EQ(plane.n.y, 0.0);
    EXPECT_DOUBLE_EQ(plane.p0.z, 5.0);
    EXPECT_DOUBLE_EQ(plane.p0.x, 7.5);
}

TEST(GeometricFit, NoisyPointsReachTheClosedFormPlane)
{
    // A tilted plane with noise: the start normal (of three of the points) is off, and the
    // search must bring it to the plane of least squares.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> spread(-50, 50), noise(-2, 2);
    MFitPointList points;
    MMPlaneFit closed;
    for (int i = 0; i < 200; ++i) {
        const double x = spread(random), y = spread(random);
        // Without the noise these points would lie on z = 0.3x - 0.6y + 12. Both fits get the same
        // noisy q, so their planes can be compared closely.
        const MFitPoint q{x, y, 0.3 * x - 0.6 * y + 12 + noise(random)};
        points.push_back(q);
        closed.AddPoint(q.x, q.y, q.z);
    }
    closed.ComputePlane();
    ASSERT_TRUE(closed.valid);

    MTargetGeometricFit<MFitPointList::const_iterator> target(points.begin(), points.end(), points.size());
    MFittingLSPlaneOfList start;
    // Initialise sets the start plane without searching. Its value is the mark the finished fit
    // has to beat.
    target.Initialise(start);
    const double startValue = target.Value(start);

    MGeometricFitter fitter;
    MFittingLSPlaneOfList plane;
    const double value = fitter.Fit(plane, points.begin(), points.end(), points.size(), 1e-14);
    // Turns the closed-form normal to the fitted one's side, because opposite normals describe the
    // same plane.
    const double sign = plane.n.x * closed.normal.x + plane.n.y * closed.normal.y + plane.n.z * closed.normal.z > 0 ? 1 : -1;
    EXPECT_NEAR(plane.n.x, sign * closed.normal.x, 1e-6);
    EXPECT_NEAR(plane.n.y, sign * closed.normal.y, 1e-6);
    EXPECT_NEAR(plane.n.z, sign * closed.normal.z, 1e-6);
    EXPECT_NEAR(std::sqrt(plane.n.x * plane.n.x + plane.n.y * plane.n.y + plane.n.z * plane.n.z), 1.0, 1e-12);
    EXPECT_LT(value, startValue);
    EXPECT_NEAR(value, MeanSquaredDistance(points, plane.p0, plane.n), 1e-9);
    // Puts the closed-form normal through the fitted p0, so the check depends on the normal alone.
    EXPECT_NEAR(value, MeanSquaredDistance(points, plane.p0, closed.normal), 1e-6);

    // From the fitted plane a second search has nothing left to gain.
    EXPECT_NEAR(fitter.FitFrom(plane, points.begin(), points.end(), points.size(), 1e-14), value, 1e-9);
}

TEST(GeometricFit, CollinearPointsStartFromTheZeroNormal)
{
    // Three points on one line span no triangle, so their cross product is zero and gives no start
    // normal. The point of the plane is still their mean, (0 + 1 + 3) / 3 = 4/3.
    const MFitPointList points{{0, 0, 0}, {1, 1, 1}, {3, 3, 3}};
    MTargetGeometricFit<MFitPointList::const_iterator> target(points.begin(), points.end(), points.size());
    MFittingLSPlaneOfList plane;
    target.Initialise(plane);
    EXPECT_EQ(plane.n, MFitPoint(0, 0, 0));
    EXPECT_DOUBLE_EQ(plane.p0.x, 4.0 / 3.0);

    MGeometricFitter fitter;
    // With a zero normal each distance is 0, and so is the result. Scaling that normal to unit
    // length would divide by zero, hence the finite checks below.
    EXPECT_EQ(fitter.Fit(plane, points.begin(), points.end(), points.size(), 1e-14), 0.0);
    EXPECT_EQ(plane.n, MFitPoint(0, 0, 0));
    for (const double v : {plane.n.x, plane.n.y, plane.n.z, plane.p0.x, plane.p0.y, plane.p0.z})
        EXPECT_TRUE(std::isfinite(v));

    // An empty range with count 0 must give 0, not the NaN of a mean over no points.
    const MFitPointList none;
    EXPECT_EQ(fitter.Fit(plane, none.begin(), none.end(), 0, 1e-14), 0.0);
}

TEST(GeometricFit, TriangleListArea)
{
    EXPECT_EQ(TriangleListArea(std::vector<MStlTriangle*>{}), 0.0);
    MStlBase mesh;
    // Legs of 4 and 3 give 6, legs of 2 and 5 give 5. The second triangle stands in the plane x =
    // 0, so an area taken from x and y alone would miss it.
    std::vector<MStlTriangle*> triangles{mesh.AddTriangle(0, 0, 0, 4, 0, 0, 0, 3, 0),
                                         mesh.AddTriangle(0, 0, 0, 0, 0, 2, 0, 5, 0)};
    EXPECT_DOUBLE_EQ(TriangleListArea(triangles), 6.0 + 5.0);
}
