/*
 * Ties a texture's parameterisation, its search context and a point mapping together, and runs the
 * mapping over other meshes. SetUp builds a new set beside the old one and swaps it in; Apply uses
 * whichever set is current. The mapping holds a bare pointer to the context, and this rules the
 * order of building and release.
 */
#include "kernel/modelling/texturing/MStlUVPointMapping.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/modelling/MStlBaseOperator3DTransform2.h"

MStlUVPointMapping::MStlUVPointMapping()
    : m_context(std::make_unique<StlUVMappingContext>()),
      m_mapping(std::make_unique<MStlBaseOperator3DTransform2UV>(m_context.get()))
{
}

MStlUVPointMapping::~MStlUVPointMapping()
{
    m_mapping.reset();
    m_context.reset();
}

bool MStlUVPointMapping::SetUp(MStlTexture& texture)
{
    // The mapping keeps its frame; only what it searches changes.
    auto context = std::make_unique<StlUVMappingContext>();
    context->SetDirection(std::make_unique<NormalDirection>());
    std::shared_ptr<StlUVParameterization> parameterisation = BuildUVMask(texture, true);
    MStlBase* mesh = texture.GetMesh();
    std::unique_ptr<MStlFansForWalk> fans;
    if (parameterisation) {
        fans = std::make_unique<MStlFansForWalk>(mesh);
        context->SetUp(*parameterisation);
    }
    auto mapping = std::make_unique<MStlBaseOperator3DTransform2UV>(context.get());
    mapping->origin = m_mapping->origin;
    mapping->axisU = m_mapping->axisU;
    mapping->axisV = m_mapping->axisV;
    mapping->axisN = m_mapping->axisN;
    mapping->scaleU = m_mapping->scaleU;
    mapping->scaleV = m_mapping->scaleV;
    mapping->scaleN = m_mapping->scaleN;
    mapping->toBox = m_mapping->toBox;
    // The old mapping goes before the context it points to, and that context before its
    // parameterisation. A reference kept from GetMapping dangles from here on and has to be
    // fetched again.
    m_mapping = std::move(mapping);
    m_context = std::move(context);
    m_parameterisation = std::move(parameterisation);
    m_fans = std::move(fans);
    return m_parameterisation && texture.GetTriangleCount() > 0;
}

bool MStlUVPointMapping::Apply(MStlBase& mesh, double chordTolerance, double minimumEdge)
{
    // Moving the reference mesh would shift the very triangles the mapping looks up while it runs.
    if (m_parameterisation && &mesh == m_parameterisation->m_mesh.GetMesh())
        return false;
    MStlBaseOperator3DTransform2 op(m_mapping.get(), &mesh);
    op.SetChordTolerance(chordTolerance);
    op.SetMinimumEdgeLength(minimumEdge);
    return op.Run();
}
