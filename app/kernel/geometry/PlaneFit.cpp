/*
 * Fits a plane to points by least squares, and a circle to points in space by using the plane fit
 * twice. The plane fit adds points into running sums, and a solving step then turns the sums into
 * a normal and an offset, with normal · x + offset = 0 on the plane. The circle fit flattens the
 * points onto their own plane and lifts them onto a unit sphere, where a circle becomes a flat
 * cut. A second plane fit finds that cut, and three of its points are carried back to give the
 * centre.
 */
#include "kernel/geometry/shapes/PlaneFit.h"

#include "kernel/geometry/solvers/MatrixSolvers.h"
#include "kernel/geometry/transforms/MMFloatTransform.h"
#include "kernel/geometry/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Index of the eigenvalue of smallest magnitude; ties keep the lower index.
int SmallestMagnitude(const double lambda[3])
{
    int idx = 0;
    if (std::fabs(lambda[1]) < std::fabs(lambda[0]))
        idx = 1;
    // Compares with the winner so far, not with lambda[0]: for {3, -1, 0.5} idx goes 0, 1, 2.
    if (std::fabs(lambda[2]) < std::fabs(lambda[idx]))
        idx = 2;
    return idx;
}

// For sums taken about the centroid, the eigenvector of the smallest eigenvalue is the direction
// in which the points spread least, which is the normal of the best plane.
MMPoint3d<double> SmallestEigenvector(const MMatrix3x3& m)
{
    double lambda[3] = {0.0, 0.0, 0.0};
    MMPoint3d<double> e[3];
    // The eigenvalues must come first, since the eigenvector call takes them as input.
    GetSymmetricEigenvalues(m, lambda);
    GetSymmetricEigenvectors(m, lambda, e);
    MMPoint3d<double> n = e[SmallestMagnitude(lambda)];
    NormalizeIfNonZero(n);
    return n;
}

// Plane fit over a list, the plane as an equation.
MMPlaneEquation Equation(const MMPlaneFit& fit)
{
    return MMPlaneEquation{fit.normal, fit.offset};
}
} // namespace

void MMPlaneFit::ResetSums()
{
    count = 0;
    sumX = sumY = sumZ = 0.0;
    sumXX = sumYY = sumZZ = 0.0;
    sumXY = sumXZ = sumYZ = 0.0;
}

void MMPlaneFit::AddPoint(double x, double y, double z)
{
    ++count;
    sumX += x;
    sumY += y;
    sumZ += z;
    sumXX += x * x;
    sumYY += y * y;
    sumZZ += z * z;
    sumXY += x * y;
    sumXZ += x * z;
    sumYZ += y * z;
    // A plane or statistics computed earlier no longer match the sums.
    valid = false;
    statisticsValid = false;
}

// Solves for the plane through the centroid and returns the centroid negated. With one or two
// points a normal and offset are still written, but the flags mark them as unusable. With no
// points the normal keeps its previous value.
MMPoint3d<double> MMPlaneFit::ComputePlane()
{
    if (count <= 2) {
        valid = false;
        statisticsValid = false;
        degenerate = true;
    }
    MMPoint3d<double> centroid;
    if (count > 0) {
        const double n = count;
        MMatrix3x3 c;
        // Moves the sums to the centroid without a second pass over the points. For x = 1, 2, 3
        // this is 14 - 36 / 3 = 2, the same as 1 + 0 + 1 measured from the mean.
        c.m[0][0] = sumXX - sumX * sumX / n;
        c.m[1][1] = sumYY - sumY * sumY / n;
        c.m[2][2] = sumZZ - sumZ * sumZ / n;
        c.m[0][1] = c.m[1][0] = sumXY - sumX * sumY / n;
        c.m[0][2] = c.m[2][0] = sumXZ - sumX * sumZ / n;
        c.m[1][2] = c.m[2][1] = sumYZ - sumY * sumZ / n;
        normal = SmallestEigenvector(c);
        centroid = MMPoint3d<double>(sumX / n, sumY / n, sumZ / n);
    }
    // Puts the centroid on the plane.
    offset = -DotProduct(normal, centroid);
    if (count > 2) {
        valid = true;
        statisticsValid = false;
        degenerate = false;
    }
    return -centroid;
}

// Walks the half-open range twice, because the distances can be measured only once the plane is
// known. The normal has unit length unless it is zero, so the residuals are real distances.
void MMPlaneFit::FitPlane(const MMPoint3d<double>* first, const MMPoint3d<double>* last)
{
    ResetSums();
    valid = false;
    statisticsValid = false;
    for (const MMPoint3d<double>* p = first; p != last; ++p)
        AddPoint(p->x, p->y, p->z);
    ComputePlane();
    double sum2 = 0.0, largest = 0.0;
    for (const MMPoint3d<double>* p = first; p != last; ++p) {
        const double e = DotProduct(normal, *p) + offset;
        sum2 += e * e;
        if (std::fabs(e) > largest)
            largest = std::fabs(e);
    }
    rmsDistance = count > 0 ? std::sqrt(sum2 / count) : 0.0;
    maxDistance = largest;
    // Has to follow ComputePlane, which clears this flag.
    statisticsValid = true;
}

void MMPlaneFit::ComputePlaneUncentred()
{
    const bool tooFew = count <= 2;
    if (tooFew) {
        valid = false;
        statisticsValid = false;
        degenerate = true;
    }
    MMatrix3x3 m;
    m.m[0][0] = sumXX;
    m.m[1][1] = sumYY;
    m.m[2][2] = sumZZ;
    m.m[0][1] = m.m[1][0] = sumXY;
    m.m[0][2] = m.m[2][0] = sumXZ;
    m.m[1][2] = m.m[2][1] = sumYZ;
    const double det = Determinant3x3(m);
    if (det > geo::kSqrtFloatEpsilon) {
        normal = SmallestEigenvector(m);
        offset = 0.0;
        if (!tooFew) {
            valid = true;
            statisticsValid = false;
            degenerate = false;
        }
        return;
    }
    // Cramer's rule on M n = (sumX, sumY, sumZ), scaled by det.
    const double s[3] = {sumX, sumY, sumZ};
    double numerators[3];
    for (int col = 0; col < 3; ++col) {
        // Each unknown takes the matrix with its own column replaced by the right-hand side.
        MMatrix3x3 r(m);
        for (int row = 0; row < 3; ++row)
            r.m[row][col] = s[row];
        numerators[col] = Determinant3x3(r);
    }
    // With too few points the flags stay invalid and degenerate: two points
    // do not fix a plane.
    if (!tooFew)
        degenerate = false;
    normal = MMPoint3d<double>(numerators[0], numerators[1], numerators[2]);
    // The system describes the plane n · x = 1. Multiplying it by det gives numerators · x - det =
    // 0 and avoids a division.
    offset = -det;
    const double len = VectorLength(normal);
    if (len == 0.0) {
        offset = 0.0;
        // A zero sum of squares means that coordinate is zero for every point, so the points lie
        // in that coordinate plane and its axis is the normal.
        if (sumXX == 0.0 && sumYY != 0.0 && sumZZ != 0.0)
            normal = MMPoint3d<double>(1.0, 0.0, 0.0);
        else if (sumYY == 0.0 && sumXX != 0.0 && sumZZ != 0.0)
            normal = MMPoint3d<double>(0.0, 1.0, 0.0);
        else if (sumZZ == 0.0 && sumXX != 0.0 && sumYY != 0.0)
            normal = MMPoint3d<double>(0.0, 0.0, 1.0);
        else {
            normal = MMPoint3d<double>();
            degenerate = true;
        }
    } else {
        normal = normal / len;
        offset /= len;
    }
    if (!tooFew)
        valid = true;
}

// valid is set only at the very end. An early return leaves centre, radius and normal as they
// were, so callers must test valid before reading them.
void MMCircleFit::Fit(const MMPoint3d<double>* first, const MMPoint3d<double>* last)
{
    valid = false;
    planeRms = 0.0;
    meanRadialDeviation = 0.0;
    planeMaxDistance = 0.0;
    maxRadialDeviation = 0.0;

    MMPlaneFit p1;
    p1.FitPlane(first, last);
    degenerate = p1.degenerate;
    if (degenerate)
        return;

    // Project onto the plane and find the centroid.
    const MMPlaneEquation plane1 = Equation(p1);
    std::vector<MMPoint3d<double>> list;
    list.reserve(static_cast<std::size_t>(last - first));
    for (const MMPoint3d<double>* p = first; p != last; ++p) {
        double t = 0.0;
        MMPoint3d<double> q = *p;
        // The line runs along the plane's own normal, so q becomes the perpendicular foot of the
        // point.
        IntersectPlaneLine(plane1, t, q, *p, p1.normal);
        list.push_back(q);
    }
    MMPoint3d<double> c;
    for (const auto& q : list)
        c += q;
    // The list cannot be empty here, because a non-degenerate fit has more than two points.
    c = c / static_cast<double>(list.size());

    // A frame in the plane, scaled by the farthest point.
    std::size_t farIdx = 0;
    // Starts below any distance so that the first finite one is taken, even a zero.
    double rho = -1.0;
    for (std::size_t k = 0; k < list.size(); ++k) {
        const double d = list[k].Distance(c);
        if (d > rho) {
            rho = d;
            farIdx = k;
        }
    }
    if (!(rho >= geo::kZeroLength))
        return; // all points in one place
    // Already of unit length, because rho is the length of the difference.
    const MMPoint3d<double> u1 = (list[farIdx] - c) / rho;
    MMPoint3d<double> u2 = Cross(p1.normal, u1);
    NormalizeVector(u2);

    // Inverse stereographic projection. The centroid goes to (0, 0, -1) and the farthest point,
    // with k = 1 and h = 0, to (1, 0, 0). Dividing by rho keeps k * k + h * h at or below 1, so
    // the points stay off the pole at z = 1, where the way back divides by zero.
    auto lift = [&](const MMPoint3d<double>& p, double& hOut) {
        const double k = DotProduct(p - c, u1) / rho;
        const double h = DotProduct(p - c, u2) / rho;
        hOut = h;
        const double s = k * k + h * h;
        return MMPoint3d<double>(2.0 * k / (s + 1.0), 2.0 * h / (s + 1.0), (s - 1.0) / (s + 1.0));
    };

    // Points on one line have no circle: every H is then (nearly) zero.
    std::vector<MMPoint3d<double>> lifted;
    lifted.reserve(list.size());
    double maxH = 0.0;
    for (const auto& p : list) {
        double h = 0.0;
        lifted.push_back(lift(p, h));
        maxH = std::max(maxH, std::fabs(h));
    }
    // h is relative to rho, so with a farthest point 1000 units away, points within 0.000001 of
    // the line count as collinear.
    if (!(maxH > 1e-9))
        return;

    MMPlaneFit p2;
    p2.FitPlane(lifted.data(), lifted.data() + lifted.size());
    degenerate = p2.degenerate;
    if (degenerate)
        return;

    // The cut of the unit sphere by the second plane.
    MMPoint3d<double> m2 = p2.normal;
    if (VectorLength(m2) >= geo::kZeroLength)
        NormalizeVector(m2);
    const MMPlaneEquation plane2 = Equation(p2);
    double t = 0.0;
    MMPoint3d<double> f;
    // The line through m2 along the normal passes through the origin, so f is the plane's nearest
    // point to the sphere's centre and thus the centre of the cut.
    IntersectPlaneLine(plane2, t, f, m2, p2.normal);
    // Pythagoras in the unit sphere: a cut 0.6 from the centre has radius 0.8. The clamp covers a
    // plane that misses the sphere.
    const double r = std::sqrt(std::max(0.0, 1.0 - VectorLength2(f)));

    double unusedH = 0.0;
    const MMPoint3d<double> farLifted = lift(list[farIdx], unusedH);
    MMPoint3d<double> proj = farLifted;
    IntersectPlaneLine(plane2, t, proj, farLifted, p2.normal);
    MMPoint3d<double> w = proj - f;
    NormalizeVector(w);
    MMPoint3d<double> w2 = Cross(p2.normal, w);
    NormalizeVector(w2);
    // Three points of the cut at 0, 180 and 90 degrees, far enough apart for a stable circle
    // through them.
    const MMPoint3d<double> q[3] = {f + w * r, f - w * r, f + w2 * r};

    // Back to the plane by the stereographic projection.
    double x[3], y[3];
    for (int k = 0; k < 3; ++k) {
        x[k] = q[k].x / (1.0 - q[k].z);
        y[k] = q[k].y / (1.0 - q[k].z);
    }
    // Circumcentre of the three flattened points; d is four times their signed area. If it is zero
    // the centre is not finite and the test below rejects it.
    const double d = 2.0 * (x[0] * (y[1] - y[2]) + x[1] * (y[2] - y[0]) + x[2] * (y[0] - y[1]));
    const double n0 = x[0] * x[0] + y[0] * y[0], n1 = x[1] * x[1] + y[1] * y[1], n2 = x[2] * x[2] + y[2] * y[2];
    const double cx = (n0 * (y[1] - y[2]) + n1 * (y[2] - y[0]) + n2 * (y[0] - y[1])) / d;
    const double cy = (n0 * (x[2] - x[1]) + n1 * (x[0] - x[2]) + n2 * (x[1] - x[0])) / d;

    const MMPoint3d<double> fitted = c + u1 * (rho * cx) + u2 * (rho * cy);
    double sum2 = 0.0;
    for (const auto& p : list)
        sum2 += VectorLength2(p - fitted);
    // The radius is the root mean square distance of all projected points, not that of the three
    // helper points.
    const double fittedRadius = std::sqrt(sum2 / static_cast<double>(list.size()));
    if (!std::isfinite(fitted.x) || !std::isfinite(fitted.y) || !std::isfinite(fitted.z) ||
        !std::isfinite(fittedRadius))
        return;

    centre = fitted;
    radius = fittedRadius;
    double sumE = 0.0, largest = 0.0;
    for (const auto& p : list) {
        const double e = std::fabs(p.Distance(centre) - radius);
        sumE += e;
        if (e > largest)
            largest = e;
    }
    meanRadialDeviation = sumE / static_cast<double>(list.size());
    maxRadialDeviation = largest;
    // The out-of-plane error comes from the original points and the radial error from the
    // projected ones, so the two stay separate.
    planeRms = p1.rmsDistance;
    planeMaxDistance = p1.maxDistance;
    normal = p1.normal;
    valid = true;
}
