#pragma once
// The edit processor: mesh operators that rebuild a mesh piece by piece make their
// topological edits through it, so that observers keeping per-triangle or per-point data
// (texture coordinates, attributes, edge indices) follow every elementary change. Every
// notification is emitted synchronously at the step where the mesh stands as described.
#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>
#include "kernel/geometry/MMPoint.h"
#include "kernel/mesh/core/MStlHandle.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "stdbase/fastsig.h"

namespace OperatorsFramework {

class MOperationsProcessorBase {
public:
    enum MOperationId : int {
        MergeVerticesOperation = 4,
        SplitEdgeOperation = 5,
        MoveVertexOperation = 8
    };

    MOperationsProcessorBase() = default;
    MOperationsProcessorBase(const MOperationsProcessorBase&) = delete;
    MOperationsProcessorBase& operator=(const MOperationsProcessorBase&) = delete;
    virtual ~MOperationsProcessorBase() = default;
};

template <class MeshView>
class MOperationsProcessor;

// An observer is attached to at most one processor; attaching connects its handlers,
// detaching disconnects them. A derived observer detaches itself in its destructor.
template <class MeshView>
class MOperationsProcessorObserver {
public:
    using Processor = MOperationsProcessor<MeshView>;

    MOperationsProcessorObserver() = default;
    MOperationsProcessorObserver(const MOperationsProcessorObserver&) = delete;
    MOperationsProcessorObserver& operator=(const MOperationsProcessorObserver&) = delete;
    virtual void OnAttach() = 0;
    virtual void OnDetach() = 0;
    virtual ~MOperationsProcessorObserver() = default;

    Processor* GetProcessor() const { return m_processor; }

protected:
    void DetachFromProcessor()
    {
        if (m_processor)
            m_processor->DetachObserver(this);
    }

private:
    friend Processor;
    Processor* m_processor = nullptr;
};

template <class MeshView>
class MOperationsProcessor : public MOperationsProcessorBase {
public:
    using Vertex = typename MeshView::Point*;
    using Triangle = typename MeshView::Triangle*;
    using Position = MMPoint3d<int32_t>;
    using Observer = MOperationsProcessorObserver<MeshView>;

    struct Options {
        // After a merge, a merged point left without triangles and contours is deleted.
        bool removeOrphanVertices = true;
        bool reserved = false;
    };

    MOperationsProcessor(const MeshView& view, Options options) : m_view(view), m_options(options), m_fans(view.GetMesh()) {}
    MOperationsProcessor(const MeshView& view, bool removeOrphanVertices)
        : MOperationsProcessor(view, Options{removeOrphanVertices, false})
    {
    }

    ~MOperationsProcessor() override
    {
        for (Observer* o : m_observers)
            if (o->m_processor) {
                o->OnDetach();
                o->m_processor = nullptr;
            }
        m_observers.clear();
    }

    const MeshView& GetView() const { return m_view; }
    const Options& GetOptions() const { return m_options; }

    // Moves the observer here from any processor it was attached to.
    void AttachObserver(Observer* o)
    {
        if (!o || (o->m_processor == this && m_observers.count(o)))
            return;
        if (o->m_processor)
            o->m_processor->DetachObserver(o);
        o->m_processor = this;
        o->OnAttach();
        m_observers.insert(o);
    }
    // An observer that is not attached here is left alone.
    void DetachObserver(Observer* o)
    {
        if (!o || !m_observers.erase(o))
            return;
        if (o->m_processor) {
            o->OnDetach();
            o->m_processor = nullptr;
        }
    }
    bool HasObserver(const Observer* o) const { return m_observers.count(const_cast<Observer*>(o)) != 0; }

    // Merges a and b into target; either may be the target itself (only the other merges).
    void MergePoints(Vertex target, Vertex a, Vertex b)
    {
        if (!target)
            return;
        if (b == a)
            b = target; // the same point twice merges once
        VertexOperationStarted(m_view, target, a, b, MergeVerticesOperation);
        const bool report = !TriangleCornerChanged.empty();
        std::vector<std::pair<Triangle, uint8_t>> records[2];
        const Vertex merged[2] = {a, b};
        if (report)
            for (int i = 0; i < 2; ++i) {
                Vertex v = merged[i];
                if (!v || v == target)
                    continue;
                records[i].reserve(v->fanCount);
                for (uint32_t k = 0; k < v->fanCount; ++k)
                    records[i].emplace_back(v->fan[k], uint8_t(v->fan[k]->CornerOf(v)));
            }
        for (Vertex v : merged)
            if (v && v != target)
                m_view.MergePoint(v, target);
        if (report) {
            std::vector<Triangle> fan(target->fan, target->fan + target->fanCount);
            std::sort(fan.begin(), fan.end());
            fan.erase(std::unique(fan.begin(), fan.end()), fan.end());
            for (int i = 0; i < 2; ++i)
                for (const auto& [t, corner] : records[i])
                    if (std::binary_search(fan.begin(), fan.end(), t))
                        TriangleCornerChanged(m_view, t, corner, merged[i], MergeVerticesOperation);
        }
        if (m_options.removeOrphanVertices)
            for (Vertex v : merged)
                if (v && v != target && MeshView::IsOrphan(v))
                    m_view.RemovePoint(v);
        VertexOperationFinished(m_view, target, MergeVerticesOperation);
    }

    // Splits every triangle on the edge a-b at v, which the caller has added to the mesh.
    void SplitEdge(Vertex v, Vertex a, Vertex b)
    {
        VertexOperationStarted(m_view, v, a, b, SplitEdgeOperation);
        struct Split {
            Triangle replaced;
            std::array<Triangle, 2> made;
        };
        std::vector<Split> splits;
        if (v && a && b && a != b) {
            // The smaller fan is walked: an edge at a point of a large fan costs its own size.
            Vertex walked = b->fanCount < a->fanCount ? b : a;
            Vertex other = walked == a ? b : a;
            for (uint32_t k = 0; k < walked->fanCount; ++k) {
                Triangle t = walked->fan[k];
                if (t->CornerOf(other) >= 0)
                    splits.push_back(Split{t, {nullptr, nullptr}});
            }
        }
        for (Split& s : splits) {
            Triangle t = s.replaced;
            int k = 0;
            while (t->points[k] == a || t->points[k] == b)
                ++k;
            Vertex c = t->points[k];
            MStlSurface* surface = MeshView::SurfaceOf(t);
            if (t->points[(k + 1) % 3] == a) {
                s.made[0] = m_view.AddTriangle(c, a, v, surface);
                s.made[1] = m_view.AddTriangle(c, v, b, surface);
            } else {
                s.made[0] = m_view.AddTriangle(c, v, a, surface);
                s.made[1] = m_view.AddTriangle(c, b, v, surface);
            }
        }
        if (!TriangleDerived.empty())
            for (const Split& s : splits)
                for (Triangle n : s.made)
                    if (n)
                        TriangleDerived(m_view, n, s.replaced, nullptr, SplitEdgeOperation);
        for (const Split& s : splits)
            m_view.RemoveTriangle(s.replaced);
        if (!TriangleCreated.empty())
            for (const Split& s : splits)
                for (Triangle n : s.made)
                    if (n)
                        TriangleCreated(m_view, n, SplitEdgeOperation);
        VertexOperationFinished(m_view, v, SplitEdgeOperation);
    }

    // Moves the point, then tells the observers where it stood before: the coordinates the
    // triangles' stored data still belong to.
    void MovePoint(Vertex v, const Position& to)
    {
        if (!v)
            return;
        const Position from{v->x, v->y, v->z};
        m_view.MovePoint(v, to.x, to.y, to.z);
        VertexMoved(m_view, v, from, MoveVertexOperation);
    }

private:
    MeshView m_view;
    Options m_options;
    MStlFansForWalk m_fans;
    std::set<Observer*> m_observers;

public:
    // Declared after the observers: they go first, last declared first, so connections
    // still held by observers answer "disconnected".
    fastsig::signal<void(const MeshView&, Vertex, Vertex, Vertex, MOperationId)> VertexOperationStarted;
    fastsig::signal<void(const MeshView&, Vertex, MOperationId)> VertexOperationFinished;
    // The point, its former position, the operation.
    fastsig::signal<void(const MeshView&, Vertex, const Position&, MOperationId)> VertexMoved;
    // New triangle, source triangle, a third (null here), the operation.
    fastsig::signal<void(const MeshView&, Triangle, Triangle, Triangle, MOperationId)> TriangleDerived;
    fastsig::signal<void(const MeshView&, Triangle, MOperationId)> TriangleCreated;
    // Triangle, corner index, the point that stood there, the operation.
    fastsig::signal<void(const MeshView&, Triangle, uint8_t, Vertex, MOperationId)> TriangleCornerChanged;
};

using MStlOperationsProcessor =
    MOperationsProcessor<HvnMesh::StlBase::Handle::StlImpl<HvnMesh::StlBase::Handle::StlBasePolicy>>;

} // namespace OperatorsFramework
