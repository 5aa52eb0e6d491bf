#pragma once
// A field turned back into a mesh: every layer over a field triangle becomes a triangle
// at its three heights, and along every field edge a strip of walls closes the layers of
// the triangles on its two sides, so that a field whose layers pair up gives a closed
// solid. Shared corners become one mesh point.
#include <cstdint>
#include <vector>
#include <boost/shared_ptr.hpp>
#include "kernel/field2d/M2dField.h"

class IProgressDelegate;
class MStlSurface;
struct MStlPoint;

// The low four bits of a made triangle's work byte (attributes[2]): the layer's origin
// for a layer's triangle, these for walls.
enum : uint8_t { OUTPUT_WALL = 5, OUTPUT_BORDER_WALL = 9 };

class MtlOutputMeshBuilder {
public:
    // `keepOrientation`: a layer facing this way keeps its corner order (the other is
    // turned round), and walls turn with it.
    MtlOutputMeshBuilder(M2dField& field, MStlBase& mesh, uint8_t keepOrientation,
                         boost::shared_ptr<IProgressDelegate> progress = {});
    MtlOutputMeshBuilder(const MtlOutputMeshBuilder&) = delete;
    MtlOutputMeshBuilder& operator=(const MtlOutputMeshBuilder&) = delete;

    // Which layers and walls are made: part layers, the cavity's work-side layers, the
    // parting surfaces' layers, and walls between parting layers only, between part and
    // parting layers, and between part layers only.
    bool partTriangles = true, cavityTriangles = true, partingTriangles = true;
    bool partingWallSwitch = true, mixedWallSwitch = true, modelWallSwitch = true;

    // The layer pass, then the wall pass, each step reported ("Recreating STL"); the
    // field's edge list exists only meanwhile. Every triangle goes to the mesh's default
    // surface. True; false only when the delegate cancels.
    bool BuildOutputMesh();

private:
    bool LayerSurface(const M2dFieldZData& r) const;
    bool WallSurface(const M2dFieldEdge& e) const;
    MStlPoint* MeshPoint(uint32_t fieldPoint, int32_t z);
    void BuildWall(uint32_t edge);

    M2dField& m_field;
    MStlBase& m_mesh;
    uint8_t m_keep;
    boost::shared_ptr<IProgressDelegate> m_progress;
    MStlSurface* m_surface = nullptr;
    // Reused from edge to edge.
    std::vector<std::pair<int32_t, int32_t>> m_rows[2];
    std::vector<int32_t> m_heightsA, m_heightsB;
};
