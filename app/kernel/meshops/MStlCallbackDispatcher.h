#pragma once
// Typed signals for a mesh's numbered change events. A mesh event is subscribed only once
// somebody connects to its signal, so meshes nobody listens to pay nothing.
#include <array>
#include <cstdint>
#include "kernel/mesh/core/MStlHandle.h"
#include "kernel/mesh/tracking/MStlCallback.h"
#include "stdbase/fastsig.h"

namespace HvnMesh::Generic::Callbacks {

template <class Derived, class View>
class AbstractDispatcher {
public:
    using Triangle = typename View::Triangle;
    using Point = typename View::Point;
    using Position = std::array<int32_t, 3>;

    // The signals that subscribe their mesh event on first connection.
    enum class Lazy : uint8_t {
        TriangleAdded,
        VertexAdded,
        TriangleRemoved,
        VertexRemoved,
        TriangleCorner,
        VertexMerged,
        VertexMoved,
        Count
    };

    explicit AbstractDispatcher(const View& view) : m_view(view) {}
    AbstractDispatcher(const AbstractDispatcher&) = delete;
    AbstractDispatcher& operator=(const AbstractDispatcher&) = delete;
    virtual ~AbstractDispatcher() = default;

    const View& GetView() const { return m_view; }

    template <class F>
    fastsig::connection ConnectTriangleAdded(const F& f) { return Hook(TriangleAddedSignal, Lazy::TriangleAdded, f); }
    template <class F>
    fastsig::connection ConnectVertexAdded(const F& f) { return Hook(VertexAddedSignal, Lazy::VertexAdded, f); }
    template <class F>
    fastsig::connection ConnectTriangleRemoved(const F& f) { return Hook(TriangleRemovedSignal, Lazy::TriangleRemoved, f); }
    template <class F>
    fastsig::connection ConnectVertexRemoved(const F& f) { return Hook(VertexRemovedSignal, Lazy::VertexRemoved, f); }
    // Before the corner changes: (view, triangle, corner, new vertex).
    template <class F>
    fastsig::connection ConnectTriangleCorner(const F& f) { return Hook(TriangleCornerSignal, Lazy::TriangleCorner, f); }
    // (view, merged vertex, target vertex).
    template <class F>
    fastsig::connection ConnectVertexMerged(const F& f) { return Hook(VertexMergedSignal, Lazy::VertexMerged, f); }
    // (view, vertex, the coordinates the mesh reports with the move).
    template <class F>
    fastsig::connection ConnectVertexMoved(const F& f) { return Hook(VertexMovedSignal, Lazy::VertexMoved, f); }
    // The mesh leaves its editable representation, or the dispatcher goes.
    template <class F>
    fastsig::connection ConnectStorageReset(const F& f) { return StorageResetSignal.connect(f); }

    bool IsSubscribed(Lazy which) const { return m_subscribed[size_t(which)] != 0; }

protected:
    virtual void SubscribeFor(Lazy which) = 0;

    fastsig::signal<void(const View&, Triangle*)> TriangleAddedSignal;
    fastsig::signal<void(const View&, Point*)> VertexAddedSignal;
    fastsig::signal<void(const View&, Triangle*)> TriangleRemovedSignal;
    fastsig::signal<void(const View&, Point*)> VertexRemovedSignal;
    fastsig::signal<void(const View&, Triangle*, uint8_t, Point*)> TriangleCornerSignal;
    fastsig::signal<void(const View&, Point*, Point*)> VertexMergedSignal;
    fastsig::signal<void(const View&, Point*, const Position&)> VertexMovedSignal;
    fastsig::signal<void(const View&)> StorageResetSignal;

    View m_view;

private:
    template <class S, class F>
    fastsig::connection Hook(S& signal, Lazy which, const F& f)
    {
        if (!m_subscribed[size_t(which)]) {
            SubscribeFor(which);
            m_subscribed[size_t(which)] = 1;
        }
        return signal.connect(f);
    }
    uint8_t m_subscribed[size_t(Lazy::Count)] = {0, 0, 0, 0, 0, 0, 0};
};

} // namespace HvnMesh::Generic::Callbacks

namespace HvnMesh::StlBase::Handle {

class StlCallbackDispatcher
    : public Generic::Callbacks::AbstractDispatcher<StlCallbackDispatcher, StlConstHandle>,
      public MStlCallback {
public:
    explicit StlCallbackDispatcher(const StlConstHandle& view);
    // Tells the storage-reset listeners once more, so that nothing outlives it unaware.
    ~StlCallbackDispatcher() override;

    // The mesh's shared dispatcher, made on first request; the mesh owns it. Null for null.
    static StlCallbackDispatcher* For(MStlBase* mesh);

    void Notify(int event, void* data) override;

protected:
    void SubscribeFor(Lazy which) override;
};

} // namespace HvnMesh::StlBase::Handle
