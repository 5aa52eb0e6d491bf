/*
 * Takes a snapshot of a mesh's points: list positions, points without triangles, and a tree of
 * their boxes. GetPointOrder returns the stored snapshot while its tracker slots are current, and
 * otherwise builds a new object instead of changing the old one, so callers holding the old
 * pointer keep it intact. CollectNearLine reads only the tree and the points it yields.
 */
#include "kernel/mesh/queries/MeshPointOrder.h"

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/LineBoxWalk.h"

namespace MeshQueries {

MeshPointOrderProperty::MeshPointOrderProperty(MStlBase* mesh) : IStlDependency(mesh)
{
    slot.AddSlot(&mesh->GetTracker(TrackGeometry), L"PointOrder");
    slot.AddSlot(&mesh->GetTracker(TrackPoints), L"PointOrder");
}

std::shared_ptr<const MeshPointOrder> GetPointOrder(MStlBase* mesh)
{
    if (!mesh)
        return nullptr;
    MeshPointOrderProperty* property = MStlDependency<MeshPointOrderProperty>::GetOrCreate(mesh)->data;
    if (property->order && property->slot.CheckEntriesUpToDate())
        return property->order;
    auto order = std::make_shared<MeshPointOrder>();
    order->position.reserve(size_t(mesh->CountPoints()));
    uint32_t n = 0;
    for (MStlPoint* p = mesh->GetPointContainer().GetHead(); p; p = p->Next()) {
        order->position.emplace(p, n++);
        if (p->fanCount == 0)
            order->freePoints.push_back(p);
    }
    std::vector<MStlPoint*> points;
    points.reserve(order->position.size());
    for (MStlPoint* p = mesh->GetPointContainer().GetHead(); p; p = p->Next())
        points.push_back(p);
    order->tree = std::make_unique<BoxTree<MStlPoint>>(
        points.begin(), points.end(),
        [](const MStlPoint* p) {
            BoxTreeCore::Box box;
            box.v[0] = box.v[1] = p->x;
            box.v[2] = box.v[3] = p->y;
            box.v[4] = box.v[5] = p->z;
            return box;
        },
        true, true, 16);
    // Stored before the slots are validated: a build that throws leaves them stale, and the next
    // call tries again.
    property->order = order;
    property->slot.ValidateAll();
    return order;
}

void MeshPointOrder::CollectNearLine(const double origin[3], const double direction[3], double margin,
                                     std::vector<MStlPoint*>& out) const
{
    out.clear();
    if (!tree)
        return;
    // The boxes choose; each point's own distance from the line decides.
    const double dd = direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2];
    const double limit = margin * margin;
    VisitNearLine(*tree, origin, direction, margin, [&](MStlPoint* p) {
        const double v[3] = {p->x - origin[0], p->y - origin[1], p->z - origin[2]};
        // Dividing by dd lets direction have any length; a zero direction measures from the
        // origin. With origin 0, direction (0,0,2) and point (3,4,10), t is 20/4 = 5 and e is
        // (3,4,0), so a margin of 5 just keeps the point.
        const double t = dd > 0 ? (v[0] * direction[0] + v[1] * direction[1] + v[2] * direction[2]) / dd : 0;
        const double e[3] = {v[0] - t * direction[0], v[1] - t * direction[1], v[2] - t * direction[2]};
        if (!(e[0] * e[0] + e[1] * e[1] + e[2] * e[2] > limit))
            out.push_back(p);
    });
}

} // namespace MeshQueries
