#pragma once
// Spheres placed by the picking and fitting tools, the centroid of points and
// the transformation of integer mesh points.
#include "kernel/geometry/MMPoint.h"

#include <vector>

class MMTransform;

class MMSphere {
public:
    MMPoint3d<double> centre;
    double radius = 0.0;

    MMSphere() = default;
    MMSphere(const MMSphere&) = default;
    MMSphere& operator=(const MMSphere&) = default;
    virtual ~MMSphere() = default;

    // The sphere of the current radius resting on the three points, its centre
    // on the side of the unit `direction`. False, sphere unchanged, when the
    // points are collinear or their circle is wider than the sphere.
    virtual bool SetFromThreePoints(const MMPoint3d<double>& p0, const MMPoint3d<double>& p1,
                                    const MMPoint3d<double>& p2, const MMPoint3d<double>& direction);
    // The first three points of the list (false for fewer).
    virtual bool SetFromThreePoints(const std::vector<MMPoint3d<double>>& points, const MMPoint3d<double>& direction);
    virtual bool SetFromThreePoints(const MMPoint3d<double> points[3], const MMPoint3d<double>& direction);
    virtual bool SetCircumsphere(const MMPoint3d<double> points[3]);
    // Centre in the plane of the points, equally far from all three.
    virtual bool SetCircumsphere(const MMPoint3d<double>& p0, const MMPoint3d<double>& p1, const MMPoint3d<double>& p2);
    virtual bool SetThroughFourPoints(const MMPoint3d<double>& p0, const MMPoint3d<double>& p1,
                                      const MMPoint3d<double>& p2, const MMPoint3d<double>& p3);
    // Centre at the centroid, radius the largest distance to a point.
    virtual bool SetEnclosing(const std::vector<MMPoint3d<double>>& points);

    bool operator==(const MMSphere& o) const { return centre == o.centre && radius == o.radius; }
    bool operator!=(const MMSphere& o) const { return !(*this == o); }
};

// The mean of [first, last); false (out at the origin) for an empty range.
bool GetCentroid(const MMPoint3d<double>* first, const MMPoint3d<double>* last, MMPoint3d<double>& out);

// Maps an integer point through the transform (or its inverse) and rounds each
// coordinate, through single precision, half away from zero. Coordinates out
// of the 32-bit range saturate; a coordinate that is not a number becomes 0.
void TransformIntegerPoint(const MMTransform& transform, MMPoint3d<int32_t>& point);
void InverseTransformIntegerPoint(const MMTransform& transform, MMPoint3d<int32_t>& point);
