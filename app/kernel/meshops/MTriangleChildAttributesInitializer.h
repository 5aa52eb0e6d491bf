#pragma once
// Gives every triangle an operation derives from another the source's colour, mark and
// flag bytes; the mesh's observers hear the copy (event 6).
#include "kernel/meshops/MOperationsProcessor.h"

namespace OperatorsFramework::Tools {

template <class MeshView>
class MTriangleChildAttributesInitializer : public MOperationsProcessorObserver<MeshView> {
public:
    using Processor = MOperationsProcessor<MeshView>;
    using Triangle = typename Processor::Triangle;

    MTriangleChildAttributesInitializer() = default;
    ~MTriangleChildAttributesInitializer() override { this->DetachFromProcessor(); }

    void OnAttach() override
    {
        m_connection = this->GetProcessor()->TriangleDerived.connect(
            [](const MeshView&, Triangle child, Triangle source, Triangle, MOperationsProcessorBase::MOperationId) {
                if (child && source)
                    child->CopyAttributesFrom(source, true, true);
            });
    }
    void OnDetach() override { m_connection.disconnect(); }

private:
    fastsig::connection m_connection;
};

using MStlTriangleChildAttributesInitializer =
    MTriangleChildAttributesInitializer<HvnMesh::StlBase::Handle::StlImpl<HvnMesh::StlBase::Handle::StlBasePolicy>>;

} // namespace OperatorsFramework::Tools
