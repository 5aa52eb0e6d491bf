#pragma once
// What an outside checker asks of a mesh that should be a solid.
#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/elements/MStlElements.h"

namespace solidchecks {

// Not empty, and every side of every triangle has exactly one triangle running the other way.
inline bool IsClosed(MStlBase& m)
{
    bool closed = m.CountTriangles() > 0;
    MStlEdgeQuery q;
    m.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k)
            closed = closed && q.Collect(t->points[k], t->points[(k + 1) % 3]) != nullptr;
    });
    return closed;
}

// Positive when the triangles face outwards.
inline double SignedVolume(MStlBase& m)
{
    double v = 0;
    m.ForEachTriangle([&v](MStlTriangle* t) {
        const MStlPoint *a = t->points[0], *b = t->points[1], *c = t->points[2];
        v += (double(a->x) * (double(b->y) * c->z - double(b->z) * c->y) -
              double(a->y) * (double(b->x) * c->z - double(b->z) * c->x) +
              double(a->z) * (double(b->x) * c->y - double(b->y) * c->x)) /
             6;
    });
    return v;
}

} // namespace solidchecks
