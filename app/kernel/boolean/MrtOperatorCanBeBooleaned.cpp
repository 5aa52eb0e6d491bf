/*
 * Runs the inherited intersection search, then gathers the marked triangles of the operands and,
 * among them, those with an edge used unevenly in its two directions. A box tree over this second
 * group picks the marked triangles to report. The marks come from Execute, so nothing is collected
 * before it succeeds.
 */
#include "kernel/boolean/operator/MrtOperatorCanBeBooleaned.h"

#include <vector>

#include "kernel/geometry/trees/BoxTree.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"

namespace {

bool TouchesBadEdge(MStlTriangle* t, MStlEdgeQuery& query)
{
    for (int k = 0; k < 3; ++k) {
        query.collectBackward = true;
        query.Collect(t->points[k], t->points[(k + 1) % 3]);
        // An edge between two consistently turned triangles counts 1 against 1; an open edge
        // counts 1 against 0.
        if (query.forward.size() != query.backward.size())
            return true;
    }
    return false;
}

BoxTreeCore::Box BoxOf(const MStlTriangle* t)
{
    BoxTreeCore::Box b;
    int32_t box[6];
    t->GetBoundingBox(box);
    for (int i = 0; i < 6; ++i)
        b.v[i] = box[i];
    return b;
}

} // namespace

int MrtOperatorCanBeBooleaned::Check()
{
    triangles.clear();
    const int result = Execute();
    if (result != kDone || !GetOperandSet())
        return result;
    std::vector<MStlTriangle*> crossing, onBadEdge;
    MStlEdgeQuery query;
    for (size_t i = 0; i < GetOperandSet()->GetCount(); ++i) {
        MStlBase* mesh = GetOperandSet()->GetOperand(i).mesh;
        MStlTriangleCursor cursor(mesh);
        while (MStlTriangle* t = cursor.Take()) {
            if (!IsMarked(*t))
                continue;
            crossing.push_back(t);
            if (TouchesBadEdge(t, query))
                onBadEdge.push_back(t);
        }
    }
    if (onBadEdge.empty())
        return result;
    // Only bad-edge triangles go into the tree, and box overlap alone decides, so a reported
    // partner need not touch the bad edge itself.
    BoxTree<MStlTriangle> tree(onBadEdge.begin(), onBadEdge.end(), &BoxOf, false, true, 32);
    for (MStlTriangle* t : crossing) {
        bool meets = false;
        tree.Query(tree.GetRoot(), BoxOf(t), [&](MStlTriangle*) { meets = true; });
        if (meets)
            triangles.insert(t);
    }
    return result;
}
