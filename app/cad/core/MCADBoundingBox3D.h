#pragma once
// The 3D box that faces, loops, fins and surfaces extend.
#include "kernel/geometry/shapes/MBoundingBox3DDouble.h"

class MCADBoundingBox3D : public MBoundingBox3DDouble {
public:
    using MBoundingBox3DDouble::MBoundingBox3DDouble;
};
