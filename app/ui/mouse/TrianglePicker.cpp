/*
 * Supplies the parts of line picking that do not depend on the iterator type, and a one-shot pick
 * over draft triangles. For a whole mesh, MStlPickBase gets candidate indices from the cached tree
 * here, turns them into triangles and tests each itself. The draft pick has no tree: it turns a
 * window point into a ray and scans the set.
 */
#include "ui/mouse/TrianglePicker.h"

#include <algorithm>
#include <cmath>

#include "kernel/mesh/queries/M3DTriangleTree.h"

namespace trianglepick {

double GuardedDot(const double a[3], const double b[3])
{
    bool tiny = true;
    for (int k = 0; k < 3; ++k) {
        // Below this limit each product stays under 5.6e305, so the sum of three cannot overflow.
        if (std::fabs(a[k]) > 7.4487821833e152 || std::fabs(b[k]) > 7.4487821833e152)
            return 1.7976931348623157e308;
        tiny = tiny && std::fabs(a[k]) < 1.4901161193847656e-8 && std::fabs(b[k]) < 1.4901161193847656e-8;
    }
    // All six components must be tiny. The result lies far below the smallest denominator
    // MStlPickBase::Intersect accepts, so such a triangle gives no hit.
    if (tiny)
        return 2.220446049250313e-16;
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

const MeshQueries::M3DTriangleTree* CandidatesAlong(MStlBase* mesh, const float origin[3], const float direction[3],
                                                    std::vector<uint32_t>& out)
{
    // Cleared before the early returns, since CollectHits reuses one vector for all its ranges and
    // walks it even after a null tree.
    out.clear();
    if (!mesh || mesh->CountTriangles() == 0)
        return nullptr;
    std::shared_ptr<MeshQueries::M3DTriangleTree> tree = MeshQueries::GetTriangleTree(mesh);
    if (!tree)
        return nullptr;
    const double o[3] = {origin[0], origin[1], origin[2]};
    const double d[3] = {direction[0], direction[1], direction[2]};
    // The single-precision line test accepts within its rounding: a few units of the last
    // place of the largest coordinate widen the boxes beyond that.
    double extent = 0;
    if (const MeshQueries::M3DTriangleTree::Node* root = tree->GetRoot())
        for (int k = 0; k < 6; ++k)
            extent = std::max(extent, std::fabs(double(root->box[k])));
    for (int k = 0; k < 3; ++k)
        extent = std::max(extent, std::fabs(o[k]) + std::fabs(d[k]));
    // With a largest coordinate of 1000 the margin is 1.0 + 0.001 = 1.001.
    tree->CollectNearLineInListOrder(o, d, 1.0 + extent * 1e-6, out);
    // The mesh's cache keeps the tree alive until the mesh changes.
    return tree.get();
}

MStlTriangle* TreeTriangle(const MeshQueries::M3DTriangleTree* tree, uint32_t index)
{
    return tree ? tree->GetTriangle(index) : nullptr;
}

void NormalisePlane(float plane[4])
{
    const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    if (length == 0)
        return;
    // The offset is divided too, which keeps the plane in place: (0, 0, 2, 10) becomes (0, 0, 1,
    // 5).
    for (int k = 0; k < 4; ++k)
        plane[k] /= length;
}

} // namespace trianglepick

MStlTriangle* PickDraftTriangleAt(const MMPoint3d<double>& window, MStlBase** mesh,
                                  const DraftTriangleSet* drafts, const MMTransformMatrix& view)
{
    if (mesh)
        *mesh = nullptr;
    MMPoint3d<double> origin, direction;
    // Depth grows towards the viewer, so -1 points into the view and the smallest projection is
    // the frontmost hit.
    if (!drafts || !view.InverseTransform(origin, MMPoint3d<double>(window.x, window.y, 0), false) ||
        !view.InverseTransform(direction, MMPoint3d<double>(0, 0, -1), true))
        return nullptr;
    MStlPickDraft pick;
    pick.AddRange(MStlIteratorDraftTriangle::Begin(*drafts), MStlIteratorDraftTriangle::End(*drafts));
    const float o[3] = {float(origin.x), float(origin.y), float(origin.z)};
    const float d[3] = {float(direction.x), float(direction.y), float(direction.z)};
    pick.SetRay(o, d, true, true);
    pick.Pick();
    // Without a hit the hit list is empty, and GetHitTriangle would index past its end.
    if (!pick.HasHit())
        return nullptr;
    MStlTriangle* hit = pick.GetHitTriangle();
    if (mesh)
        *mesh = hit->owner ? hit->owner->GetMesh() : nullptr;
    return hit;
}
