#pragma once
// The point sequences the kernel's classes hand each other: UV points and 3D points.
#include <list>

#include "kernel/geometry/MMPoint.h"

class MCADPoint2dDoubleList : public std::list<MMPoint2d<double>> {
public:
    using std::list<MMPoint2d<double>>::list;
    virtual ~MCADPoint2dDoubleList() = default;
};

class MCADPoint3dDoubleList : public std::list<MMPoint3d<double>> {
public:
    using std::list<MMPoint3d<double>>::list;
    virtual ~MCADPoint3dDoubleList() = default;
};
