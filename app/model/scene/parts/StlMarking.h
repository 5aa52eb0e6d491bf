#pragma once
// A part's own marks on the triangles of the mesh it shares with its virtual copies, with
// the cache tools ask for most: the count and list of marked triangles (mesh order, blocks
// of 1024) and the border of the marked region, each rebuilt at most once per change of the
// marks or the mesh.
#include <cstdint>

#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/regions/MStlWireframe.h"

namespace CorvanCore {

class StlMarking : public MStlMarkTrianglesByMasks {
public:
    explicit StlMarking(MStlBase* mesh);
    ~StlMarking() override;

    uint32_t CountMarkedTriangles();
    // Index below the count.
    MStlTriangle* GetMarkedTriangle(uint32_t index);
    MStlSurfaceBorder* GetMarkedBorder();
    // Every mark goes, with the channels, and so do the edge marks on the mesh's border.
    void UnmarkAll();
    // Triangle by triangle from another marking of the same mesh.
    void CopyMarksFrom(IStlMarkTriangles& source);

private:
    MStlMarkedTrianglesInfo m_cache;
};

} // namespace CorvanCore
