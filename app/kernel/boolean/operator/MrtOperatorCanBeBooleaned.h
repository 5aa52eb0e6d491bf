#pragma once
// Whether a mesh can take part in a boolean: genuine crossings where a triangle of the
// crossing pair has an open or unevenly used edge (one with unequal numbers of triangles
// running each way) stop it. Only pairs with such a triangle are examined, so a closed,
// consistently oriented mesh is not intersected at all and can be booleaned.
#include <set>

#include "kernel/boolean/operator/MrtOperatorBoolean.h"

class MrtOperatorCanBeBooleaned : public MrtOperatorBoolean {
public:
    MrtOperatorCanBeBooleaned();

    // Runs the exact crossing search and fills `triangles` with both triangles of every
    // examined pair whose exact intersection crosses at an unbalanced edge. Returns the
    // run's result code; on failure the set stays empty.
    int Check();

    std::set<MStlTriangle*> triangles;

protected:
    bool ComputeIntersections() override;
};
