#pragma once
// A coarse copy of a large mesh for frames drawn while the camera moves: the mesh's visible
// triangles clustered on a grid whose cells are sized from the surface area, so that about
// the asked number of triangles is left. Each cell's corners merge into their mean, triangles
// that collapse or repeat go. For drawing only: picking and every operation use the mesh.
#include <cstdint>
#include <vector>

#include "render/mesh/MeshContainers.h"

class MStlBase;

namespace meshreduce {

// The clustered copy as a triangle list: three corners per triangle, each with a normal (the
// triangle's own, or with `smooth` the area-weighted mean of the copy's triangles at that
// corner). Empty for an empty mesh; a mesh at or below `target` triangles comes back whole.
std::vector<IVVertexPN> ClusterTriangles(MStlBase& mesh, uint32_t target, bool smooth);

} // namespace meshreduce

// The clustered copy in a static stream: the clustering runs when the stream is filled, that
// is once per stream.
class IVVertexContainerReducedTriangles : public IVVertexContainerSTLData<IVVertexPN> {
public:
    IVVertexContainerReducedTriangles(MStlBase* mesh, uint32_t target) : IVVertexContainerSTLData(mesh), m_target(target) {}

    void Fill(IIVVertexStream<IVVertexPN>& stream) override;
    // A change refills.
    void SetSmooth(bool smooth);
    uint32_t GetTarget() const { return m_target; }
    // Triangles of the last fill.
    size_t GetTriangleCount() const { return m_triangles; }

private:
    uint32_t m_target;
    bool m_smooth = false;
    size_t m_triangles = 0;
};
