/*
 * Cuts a mesh in place, against another mesh or down to a band of z. The mesh trim treats
 * triangles first and graphs second, while the slab is made by two plane cuts, the second working
 * on what the first left.
 */
#include "kernel/modelling/structures/VolumeStructureTrim.h"

#include <vector>

#include "kernel/boolean/operator/MrtOperatorBooleanTrim2.h"
#include "kernel/boolean/sweep/MrtOperandSet.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/modelling/MStlBaseOperatorPlaneCut.h"
#include "kernel/reduction/MStlGraphTrim.h"

int TrimMeshByMesh(MStlBase* a, MStlBase* b, bool surfaceFlag, const boost::shared_ptr<IProgressDelegate>& progress)
{
    if (!a || !b || a == b)
        return MrtOperatorBoolean::kNoOperands;
    int code = MrtOperatorBoolean::kDone;
    // A mesh without triangles skips the boolean and keeps the done code, so its graphs are still
    // trimmed.
    if (a->CountTriangles()) {
        MrtOperandSet set;
        set.AddMesh(a, true, false);
        set.AddMesh(b, true, false);
        MrtOperatorBooleanTrim2 trim(a, 1);
        trim.SetOperandSet(&set);
        if (progress)
            trim.SetProgressDelegate(progress);
        code = trim.Execute();
    }
    if (code != MrtOperatorBoolean::kDone)
        return code;
    std::vector<MStlGraph*> graphs;
    CollectStlGraphs(a->GetGraphFeature(), graphs);
    for (MStlGraph* g : graphs)
        TrimGraph(g, {a, b, true, surfaceFlag});
    return code;
}

bool CutMeshToSlab(const SlabCut& slab)
{
    if (!slab.mesh)
        return false;
    // Both planes are positive inside the slab: for lowZ = 100, highZ = 200 and z = 130 they give
    // 30 and 70.
    const double planes[2][4] = {{0, 0, 1, -double(slab.lowZ)}, {0, 0, -1, double(slab.highZ)}};
    bool ok = true;
    for (const auto& plane : planes) {
        MStlBaseOperatorPlaneCut cut;
        cut.mesh = slab.mesh;
        cut.inPlace = 1;
        for (int i = 0; i < 4; ++i)
            cut.plane[i] = plane[i];
        // Execute stands before ok, so the second cut runs even when the first failed.
        ok = cut.Execute() && ok;
    }
    return ok;
}
