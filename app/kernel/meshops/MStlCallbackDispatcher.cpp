/*
 * Turns the numbered events of a mesh into typed signals that companions such as the edge index
 * connect to. Construction subscribes to the storage event alone, and SubscribeFor adds the others
 * one by one. Notify casts the event data by event number and emits the matching signal with the
 * mesh view.
 */
#include "kernel/meshops/MStlCallbackDispatcher.h"
#include "kernel/meshops/MStlCompanionRegistry.h"

namespace HvnMesh::StlBase::Handle {

StlCallbackDispatcher::StlCallbackDispatcher(const StlConstHandle& view) : AbstractDispatcher(view)
{
    Attach(view.GetMesh());
    Subscribe(STL_EVENT_STORAGE_BEGIN);
}

StlCallbackDispatcher::~StlCallbackDispatcher()
{
    // Listeners are told to let go as on a conversion. The signals still exist in the destructor
    // body, so an edge index destroyed by its slot can disconnect from them.
    StorageResetSignal(m_view);
}

StlCallbackDispatcher* StlCallbackDispatcher::For(MStlBase* mesh)
{
    return MStlCompanionRegistry<StlCallbackDispatcher>::Get(mesh).get();
}

void StlCallbackDispatcher::SubscribeFor(Lazy which)
{
    // Indexed by Lazy, so the order must match that enum.
    static constexpr int eventOf[size_t(Lazy::Count)] = {
        STL_EVENT_TRIANGLE_ADDED,    STL_EVENT_POINT_ADDED,    STL_EVENT_TRIANGLE_REMOVED, STL_EVENT_POINT_REMOVED,
        STL_EVENT_CORNER_REPLACED, STL_EVENT_POINT_REPLACED, STL_EVENT_POINT_MOVED};
    if (GetMesh())
        Subscribe(eventOf[size_t(which)]);
}

void StlCallbackDispatcher::Notify(int event, void* data)
{
    if (!data)
        return;
    switch (event) {
    case STL_EVENT_TRIANGLE_ADDED:
        TriangleAddedSignal(m_view, static_cast<MStlEventTriangle*>(data)->triangle);
        break;
    case STL_EVENT_TRIANGLE_REMOVED:
        TriangleRemovedSignal(m_view, static_cast<MStlEventTriangle*>(data)->triangle);
        break;
    case STL_EVENT_POINT_ADDED:
        VertexAddedSignal(m_view, static_cast<MStlEventPoint*>(data)->point);
        break;
    case STL_EVENT_POINT_REMOVED:
        VertexRemovedSignal(m_view, static_cast<MStlEventPoint*>(data)->point);
        break;
    case STL_EVENT_CORNER_REPLACED: {
        const auto* r = static_cast<MStlEventCorner*>(data);
        // Sent with the new point only; the edge index reads the old one from the triangle, which
        // must not have changed yet.
        TriangleCornerSignal(m_view, r->triangle, r->corner, r->newPoint);
        break;
    }
    case STL_EVENT_POINT_REPLACED: {
        const auto* r = static_cast<MStlEventPointReplaced*>(data);
        VertexMergedSignal(m_view, r->oldPoint, r->replacement);
        break;
    }
    case STL_EVENT_POINT_MOVED: {
        const auto* r = static_cast<MStlEventPointMoved*>(data);
        VertexMovedSignal(m_view, r->point, Position{r->oldX, r->oldY, r->oldZ});
        break;
    }
    case STL_EVENT_STORAGE_BEGIN:
        // Only leaving the editable form resets listeners; a change from compact to on disk emits
        // nothing.
        if (static_cast<MStlEventStorage*>(data)->current == MStlStorageState::Standard)
            StorageResetSignal(m_view);
        break;
    default:
        break;
    }
}

} // namespace HvnMesh::StlBase::Handle
