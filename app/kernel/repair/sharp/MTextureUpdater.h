#pragma once
// Keeps the textures' per-triangle coordinates in step with the edits of an operations
// processor: a triangle split off a parent takes the parent's coordinates, a corner merged
// into another point and a moved corner take what their triangle's map gives there. It
// stores no coordinates of its own.
#include "kernel/meshops/MOperationsProcessor.h"

namespace OperatorsFramework::Updaters {

template <class MeshView>
class MTextureUpdater : public MOperationsProcessorObserver<MeshView> {
public:
    using Processor = MOperationsProcessor<MeshView>;
    using Vertex = typename Processor::Vertex;
    using Triangle = typename Processor::Triangle;
    using Position = typename Processor::Position;
    using OperationId = MOperationsProcessorBase::MOperationId;

    MTextureUpdater() = default;
    ~MTextureUpdater() override { this->DetachFromProcessor(); }

    void OnAttach() override;
    void OnDetach() override;

    // The handlers, public so that an operator can drive them without a processor.
    static void OnTriangleDerived(const MeshView& view, Triangle child, Triangle parent, Triangle, OperationId id);
    static void OnVertexOperation(const MeshView& view, Vertex target, Vertex a, Vertex b, OperationId id);
    static void OnVertexMoved(const MeshView& view, Vertex v, const Position& position, OperationId id);

private:
    fastsig::connection m_triangle;
    fastsig::connection m_vertex;
    fastsig::connection m_move;
};

using MStlTextureUpdater = MTextureUpdater<HvnMesh::StlBase::Handle::StlHandle>;

} // namespace OperatorsFramework::Updaters
