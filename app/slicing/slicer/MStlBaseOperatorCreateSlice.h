#pragma once
// Slices one mesh, optionally placed, layer by layer into slices: the triangles give
// contours (or chains of vectors), the graph edges give vectors, points or, when the mesh
// carries element information, the united cross-sections of round beams. The operator picks
// the slicer by the mesh's storage and placement and keeps its sources across runs, so that
// each layer costs the triangles and beams near it, upward and downward alike.
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/mesh/tracking/MChangeTracker.h"
#include "kernel/mesh/tracking/MStlStorageState.h"
#include "slicing/slicer/MStlOperatorSlicer.h"
#include "kernel/mesh/queries/MSliceTriangleSweep.h"
#include "slicing/slicer/SlicerStlGraphEdge.h"

class MMTransform;
class MStlBase;
class MStlBaseElementInfoStlDependency;

class MStlBaseOperatorCreateSlice : public ISliceOperator {
public:
    MStlBaseOperatorCreateSlice();
    ~MStlBaseOperatorCreateSlice() override;
    MStlBaseOperatorCreateSlice(const MStlBaseOperatorCreateSlice&) = delete;
    MStlBaseOperatorCreateSlice& operator=(const MStlBaseOperatorCreateSlice&) = delete;

    // Slices the mesh at the layer's reported Z into the target; 0.
    int Run(bool clearTarget) override;

    MStlBase* mesh = nullptr;                // not owned
    const MMTransform* transform = nullptr;  // not owned; null or identity: the mesh's own coordinates
    M2DSlice* target = nullptr;              // not owned
    M2DSliceZRange layerZRange{0};
    M2DSliceVectorTypeInfo vectorType;
    bool asVectors = false;
    bool newBlockPerPolyline = false;
    bool graphEdgesAsPoints = false;
    // Merged into the target's tags when set, replacing them when clear.
    bool stampVectorType = true;

    // For tests: beams held now, and beams built since construction.
    size_t GetBeamCount() const { return m_beamCount; }
    uint64_t GetBeamBuildCount() const { return m_beamBuilds; }
    // The storage the slicers were set up for (-1 before the first run).
    int GetSetUpState() const { return m_setUpState; }

private:
    struct Slicers;
    struct BeamEdge {
        MStlGraphEdge* edge; // standard storage; null for a compact edge
        uint32_t index;      // compact edge index, or the edge's mask index
        int32_t zmin;
        int32_t zmax;
    };

    bool IsPlaced() const;
    void SetUp();
    void ContourPass(int32_t z);
    void GraphPass(int32_t z);
    void StoredGraphEdges(MSliceTargetM2DSlice& writer, const MSliceMediumZ& medium);
    void BeamPass(int32_t z);
    // Edges and their Z extents, ordered by lowest and by highest Z; rebuilt when the mesh
    // or the placement changed.
    void IndexBeams();
    void ResetBeams();
    bool BuildBeam(const BeamEdge& e, SlicerStlGraphEdge& beam) const;
    // The active set moved to the edges whose extent holds z.
    void AdvanceBeams(int32_t z);

    std::unique_ptr<Slicers> m_slicers;
    int m_setUpState = -1;
    MStlBaseElementInfoStlDependency* m_elementInfo = nullptr;

    // Beams: every edge by lowest Z and by highest Z, the beam held per active edge.
    std::vector<BeamEdge> m_beamEdges;
    std::vector<uint32_t> m_byMin;
    std::vector<uint32_t> m_byMax;
    std::vector<std::unique_ptr<SlicerStlGraphEdge>> m_beams;
    std::vector<uint32_t> m_active;
    bool m_beamsIndexed = false;
    bool m_beamsStarted = false;
    int32_t m_beamZ = 0;
    size_t m_beamCount = 0;
    uint64_t m_beamBuilds = 0;
    const void* m_beamMesh = nullptr;
    int m_beamState = -1;
    double m_beamMatrix[16] = {};
    bool m_beamPlaced = false;
    MCacheSlot m_beamGeometry;
    MCacheSlot m_beamTopology;
};

