#pragma once
// Owns what the surface-to-frame point mapping of one texture needs: the texture's (u, v)
// parameterisation, the search context built over it (with interpolated vertex normals as
// the offset direction) and the mapping itself, whose frame the caller sets. The reference
// mesh keeps its point fans while the owner lives (the normals read them).
#include <memory>
#include "kernel/mesh/textures/UVParameterization.h"
#include "kernel/modelling/texturing/MStlBaseOperator3DTransform2UV.h"

class MStlBase;
class MStlFansForWalk;
class MStlTexture;

class MStlUVPointMapping {
public:
    MStlUVPointMapping();
    ~MStlUVPointMapping();
    MStlUVPointMapping(const MStlUVPointMapping&) = delete;
    MStlUVPointMapping& operator=(const MStlUVPointMapping&) = delete;

    // Builds the context over the texture's triangles as they are now, in bitmap periods
    // with the texture's offset, scale and rotation applied. False, with an empty context
    // that passes points through, for a texture without a mesh or without triangles.
    bool SetUp(MStlTexture& texture);

    MStlBaseOperator3DTransform2UV& GetMapping() { return *m_mapping; }
    const StlUVMappingContext& GetContext() const { return *m_context; }

    // Moves every point of `mesh` (not the reference mesh) through the mapping, refining it
    // first so that the bent triangles follow the image within the chord tolerance.
    bool Apply(MStlBase& mesh, double chordTolerance, double minimumEdge);

private:
    std::shared_ptr<StlUVParameterization> m_parameterisation;
    std::unique_ptr<MStlFansForWalk> m_fans;
    // Built over the parameterisation: goes before it.
    std::unique_ptr<StlUVMappingContext> m_context;
    std::unique_ptr<MStlBaseOperator3DTransform2UV> m_mapping;
};
