#pragma once
// A local frame: an origin, three axes and, per axis A, the offset dA = -(A . origin), so that
// A . p + dA is the coordinate of p along A.
#include "kernel/geometry/MMPoint.h"

class M3DAxesBinded {
public:
    MMPoint3d<double> origin;
    MMPoint3d<double> axisX;
    MMPoint3d<double> axisY;
    MMPoint3d<double> axisZ;
    double dX = 0.0;
    double dY = 0.0;
    double dZ = 0.0;

    M3DAxesBinded() = default;
    M3DAxesBinded(const M3DAxesBinded&) = default;
    M3DAxesBinded& operator=(const M3DAxesBinded&) = default;
    virtual ~M3DAxesBinded() = default;

    // Copies the frame's fifteen values only (derived data stays).
    virtual void CopyFrom(const M3DAxesBinded& other)
    {
        if (this != &other)
            M3DAxesBinded::operator=(other);
    }
};
