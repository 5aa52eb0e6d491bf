#include "kernel/boolean/operator/MrtUnifyMesh.h"

#include "kernel/boolean/sweep/MrtOperandSet.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"
#include "kernel/boolean/operator/MrtSelfUnionPreparation.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"

#include <climits>
#include <unordered_set>
#include <vector>

namespace {

// The edges of t along which another triangle (neither t nor `skip`) runs the other way.
int AgreeingEdges(const MStlTriangle* t, const MStlTriangle* skip)
{
    int agreeing = 0;
    for (int k = 0; k < 3; ++k) {
        const MStlPoint* a = t->points[k];
        const MStlPoint* b = t->points[(k + 1) % 3];
        for (uint32_t i = 0; i < a->fanCount; ++i) {
            const MStlTriangle* u = a->fan[i];
            if (u == t || u == skip)
                continue;
            const int j = u->CornerOf(b);
            if (j >= 0 && u->points[(j + 1) % 3] == a) {
                ++agreeing;
                break;
            }
        }
    }
    return agreeing;
}

// Exact copies of a triangle are no overlap, but the union would read a face and its
// reversed copy as cancelling each other and open the body there. So before it: copies of
// the same orientation go (the first stays); of a reversed pair the triangle that runs
// against its neighbours goes, both when neither does.
void RemoveExactCopies(MStlBase* mesh)
{
    mesh->RemoveDoubleTriangles(1, 0);
    MStlFansForWalk fans(mesh);
    std::vector<MStlTriangle*> all;
    mesh->ForEachTriangle([&all](MStlTriangle* t) { all.push_back(t); });
    std::unordered_set<const MStlTriangle*> paired;
    std::vector<MStlTriangle*> leaving;
    for (MStlTriangle* t : all) {
        if (paired.count(t))
            continue;
        MStlTriangle* d = t->FindDuplicate(true);
        if (!d || paired.count(d))
            continue;
        paired.insert(t);
        paired.insert(d);
        const int ta = AgreeingEdges(t, d), da = AgreeingEdges(d, t);
        if (ta <= da)
            leaving.push_back(t);
        if (da <= ta)
            leaving.push_back(d);
    }
    for (MStlTriangle* t : leaving)
        mesh->RemoveTriangle(t);
}

// The triangles of the mesh that cross others exactly; -1 when the test could not tell.
int CrossingTriangles(MStlBase* mesh)
{
    MrtOperandSet set;
    set.AddMesh(mesh, true, false);
    MrtOperatorMarkIntersections marker;
    marker.SetOperandSet(&set);
    marker.SetProgressEnabled(false);
    return marker.Execute() != MrtOperatorBoolean::kDone ? -1 : marker.GetMarkedCount();
}

int SelfUnion(MStlBase* mesh, size_t roundingWork, bool& stopped)
{
    MrtOperandSet set;
    set.AddMesh(mesh, true, false);
    MrtOperatorBoolean op;
    op.SetOperandSet(&set);
    op.SetKeepMode(0);
    op.SetKeepLabel(0);
    op.AddTarget(mesh);
    op.SetRoundingWork(roundingWork);
    const int code = op.Execute();
    stopped = stopped || op.RoundingStopped();
    return code;
}

} // namespace

int UnifyMesh(MStlBase* mesh, int* result, const std::function<int(MStlBase&)>& countCrossings, int passes,
              size_t roundingWork)
{
    const auto crossingTriangles = [&countCrossings](MStlBase* m) {
        return countCrossings ? countCrossings(*m) : CrossingTriangles(m);
    };
    int code = MrtOperatorBoolean::kNoOperands;
    if (mesh) {
        // A bounded union may give up: the mesh then goes back to what it was.
        MStlBase given;
        if (roundingWork > 0)
            given.CopyFrom(*mesh);
        bool stopped = false;
        // A point that finds no free spot keeps its collinear triangle; the boolean then
        // reports what it cannot take.
        RemoveExactCopies(mesh);
        PerturbCollinearTriangles({mesh});
        code = SelfUnion(mesh, roundingWork, stopped);
        mesh->RemoveDoubleTriangles(0, 2);
        mesh->Update(0xffff);
        // New points of the result are rounded onto the integer grid, which can make a few
        // triangles near the cut curves cross again. The union of the result with itself
        // cuts those few; its own rounding mostly touches far fewer, so a few passes settle.
        // Where the cut curves run through slivers thinner than the grid, the rounding can
        // make more crossings than a pass cuts, and every further pass multiplies them: the
        // passes end once the count has more than doubled, and the mesh with the fewest
        // crossing triangles stays.
        int crossings = code == MrtOperatorBoolean::kDone && passes > 1 && !stopped ? crossingTriangles(mesh) : 0;
        int fewest = crossings >= 0 ? crossings : INT_MAX;
        MStlBase best;
        bool saved = false;
        for (int pass = 1; pass < passes && code == MrtOperatorBoolean::kDone && crossings != 0 && !stopped; ++pass) {
            if (crossings >= 0 && crossings <= fewest) {
                best.CopyFrom(*mesh);
                fewest = crossings;
                saved = true;
            }
            PerturbCollinearTriangles({mesh});
            code = SelfUnion(mesh, roundingWork, stopped);
            mesh->RemoveDoubleTriangles(0, 2);
            mesh->Update(0xffff);
            crossings = code == MrtOperatorBoolean::kDone ? crossingTriangles(mesh) : 0;
            if (saved && crossings > 2 * fewest)
                break;
        }
        if (stopped) {
            mesh->CopyFrom(given);
            mesh->Update(0xffff);
            code = kUnifyRoundingStopped;
        } else if (saved && code == MrtOperatorBoolean::kDone && crossings > fewest) {
            mesh->CopyFrom(best);
            mesh->Update(0xffff);
        }
    }
    if (result)
        *result = code;
    return code;
}
