/*
 * Fits a cylinder to a given set of triangles without growing it: the axis comes from the normals,
 * the radius and centre from a circle through the corners flattened along that axis, and the ends
 * from the corners' extent. Each step needs the result of the one before.
 */
#include "kernel/mesh/queries/MStlCylinderFit.h"
#include <algorithm>
#include <cmath>
#include "common/MInternalUnits.h"
#include "kernel/geometry/shapes/PlaneFit.h"
#include "kernel/geometry/VectorMath.h"

void FitCylinder(const std::vector<MStlTriangle*>& triangles, MMCylinder& cylinder)
{
    // Reset first, so each early return leaves a default cylinder.
    cylinder = MMCylinder();
    const double unitsPerMillimetre = StdBase::MInternalUnits::Get();
    const double truncatedUnits = std::trunc(unitsPerMillimetre);
    const double areaScale = truncatedUnits * truncatedUnits;

    // On a cylinder every normal is perpendicular to the axis: the area-weighted normals
    // lie in the plane through the origin whose normal is the axis.
    MMPlaneFit normals;
    double weightSum = 0;
    std::vector<const MStlPoint*> corners;
    corners.reserve(triangles.size() * 3);
    for (const MStlTriangle* t : triangles) {
        if (!t)
            continue;
        const double w = t->CalculateArea() / areaScale;
        weightSum += w;
        normals.AddPoint(w * double(t->normal[0]), w * double(t->normal[1]), w * double(t->normal[2]));
        for (const MStlPoint* p : t->points)
            corners.push_back(p);
    }
    // An empty list or one without area stops here, before a plane is computed from nothing.
    if (!(weightSum >= geo::kSqrtFloatEpsilon))
        return;
    normals.ComputePlane();
    MMPoint3d<double> axis = normals.normal;
    NormalizeVector(axis);

    // A corner shared by several triangles is listed once for each; without this it would pull the
    // circle towards itself.
    std::sort(corners.begin(), corners.end());
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
    std::vector<MMPoint3d<double>> points;
    points.reserve(corners.size());
    for (const MStlPoint* p : corners) {
        const MMPoint3d<double> q(p->x / unitsPerMillimetre, p->y / unitsPerMillimetre, p->z / unitsPerMillimetre);
        // Removes the part along the axis, which must have unit length: (3,4,7) with the z axis
        // becomes (3,4,0).
        points.push_back(q - axis * DotProduct(q, axis));
    }
    MMCircleFit circle;
    circle.Fit(points.data(), points.data() + points.size());
    if (!circle.valid)
        return;

    double lo = 0, hi = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        const MStlPoint* p = corners[i];
        const MMPoint3d<double> q(p->x / unitsPerMillimetre, p->y / unitsPerMillimetre, p->z / unitsPerMillimetre);
        const double t = DotProduct(q - circle.centre, axis);
        // Starting from the first corner keeps the initial 0 from stretching the axis to the
        // circle's centre.
        if (i == 0 || t < lo)
            lo = t;
        if (i == 0 || t > hi)
            hi = t;
    }
    cylinder.axis = MMLine(circle.centre + axis * lo, circle.centre + axis * hi);
    cylinder.radius = circle.radius;
}
