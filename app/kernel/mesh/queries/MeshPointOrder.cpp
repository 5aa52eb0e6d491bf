#include "kernel/mesh/queries/MeshPointOrder.h"

#include "kernel/mesh/core/MStlBase.h"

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
    property->order = order;
    property->slot.ValidateAll();
    return order;
}

} // namespace MeshQueries
