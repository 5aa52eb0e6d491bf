#pragma once
// The ray cast without the triangle tree: every triangle of the mesh asked, in the mesh's
// order, under the operator's own rule. Tests and the benchmark check the tree against it.
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/MStlBaseOperatorRaycast.h"

namespace modelling_test {

inline MStlBaseOperatorRaycast::HitSet ScanAllTriangles(MStlBaseOperatorRaycast& op)
{
    MStlBaseOperatorRaycast::HitSet hits;
    if (!op.mesh)
        return hits;
    op.BuildFrame();
    RaycastHit hit;
    op.mesh->ForEachTriangle([&](MStlTriangle* t) {
        if (op.Cross(t, hit))
            hits.insert(hit);
    });
    return hits;
}

} // namespace modelling_test
