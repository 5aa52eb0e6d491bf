#pragma once
// A height function w = A u^2 + B u v + C v^2 + D u + E v + F over the tangent plane of a
// normal, fitted by weighted least squares to points around an evaluation point, and the
// curvatures it gives there. With refinement the normal is taken again from the fitted
// surface and the fit repeated until the normal turns by less than a degree.
#include <vector>
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"

struct LocalQuadricFit {
    double A = 0, B = 0, C = 0, D = 0, E = 0, F = 0;
    // Columns t, s, n (the local u, v, w axes) and the evaluation point as translation:
    // local coordinates to mesh coordinates.
    MMTransformMatrix frame;
};

// False, with nothing written, for fewer than 6 points (or a weight count that differs from
// the point count). Otherwise the record holds the last fit and `normal` the normal of its
// frame; when refinement does not settle within 20 fits, `normal` is given back as it came.
bool FitLocalQuadric(LocalQuadricFit& fit, MMPoint3d<double>& normal, const MMPoint3d<double>& x,
                     const std::vector<MMPoint3d<double>>& points, const std::vector<double>& weights, bool refine);

double QuadricMeanCurvature(const LocalQuadricFit& fit);
// sign(K) sqrt(|K|) of the Gaussian curvature K, a length-inverse value like the others.
double QuadricSignedRootGaussianCurvature(const LocalQuadricFit& fit);
// The principal curvatures, the one of smaller magnitude first.
void QuadricPrincipalCurvatures(const LocalQuadricFit& fit, double& first, double& second);
