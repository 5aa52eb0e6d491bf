#pragma once
// Whether a mesh can take part in a boolean: the triangles that genuinely cross others
// where the crossing meets an open or unevenly used edge (one with unequal numbers of
// triangles running each way) stop it. A closed, consistently oriented mesh crosses
// itself harmlessly or not at all and can be booleaned.
#include <set>
#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"

class MrtOperatorCanBeBooleaned : public MrtOperatorMarkIntersections {
public:
    // Runs the exact crossing search and fills `triangles`: the crossing triangles on a bad
    // edge, and the crossing triangles whose boxes meet theirs (their crossing partners).
    // Returns the run's result code; on failure the set stays empty.
    int Check();

    std::set<MStlTriangle*> triangles;
};
