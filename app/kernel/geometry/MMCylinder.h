#pragma once
// A cylinder as its axis segment (start and end point) and its radius, as the fitting
// and picking tools hand it on.
#include "kernel/geometry/shapes/MMLine.h"

class MMCylinder {
public:
    MMLine axis;
    double radius = 0.0;

    MMCylinder() = default;
    MMCylinder(const MMLine& a, double r) : axis(a), radius(r) {}
    MMCylinder(const MMCylinder&) = default;
    MMCylinder& operator=(const MMCylinder&) = default;
    virtual ~MMCylinder() = default;

    bool operator==(const MMCylinder& o) const { return axis == o.axis && radius == o.radius; }
    bool operator!=(const MMCylinder& o) const { return !(*this == o); }
};
