#pragma once
// A field turned back into a mesh: every layer over a field triangle becomes a triangle
// at its three heights, and along every field edge a strip of walls closes the layers of
// the triangles on its two sides, so that a field whose layers pair up gives a closed
// solid. Shared corners become one mesh point.
#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>
#include <boost/shared_ptr.hpp>
#include "kernel/field2d/M2dField.h"
#include "tooling/kernel/calculation/MtlCrossingMend.h"
#include "tooling/kernel/calculation/MtlIntegralPlaces.h"

class IProgressDelegate;
class MStlFeature;
class MStlEdgeQuery;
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
    // A field made for this build alone: its triangulation is freed once the walls are
    // made, before the mending's lists are made beside the mesh.
    bool freeFieldAfterWalls = false;
    // Whole places chosen beforehand for this field's points, shared with the meshes that
    // must meet this one (HalfFieldPlaces); without them the build chooses its own for an
    // undercut field and cuts the others' points short.
    const MtlIntegralPlaces* sharedPlaces = nullptr;
    // A result mesh: where a point was moved onto whole units and faces cross for it, the
    // exact boolean mends them (see MendCrossingFaces); what it did is in `mend`.
    bool mendCrossings = false;
    MtlCrossingMendReport mend;

    // The layer pass, then the wall pass, each step reported ("Recreating STL"); the
    // field's edge list exists only meanwhile. The triangles go into a feature tree:
    // "Model" (a copy of the part's, with "Vertical Surfaces"), "PartingPlanes" (a
    // "PartingPlane" per side, "Vertical Surfaces") and "Cavity" ("Cavity Surfaces");
    // folders and surfaces left empty are pruned. Into the field's own mesh, or from a
    // drafted field, everything goes to the mesh's first surface. True; false only when
    // the delegate cancels.
    bool BuildOutputMesh();
    // After a build: the made triangles' sides that still have more than two triangles on
    // them, where sheets the whole-unit places brought together touch and the mending could
    // not part them. A mesh with any bounds no solid.
    size_t CrowdedSides() const { return m_crowdedSides; }
    // A "PartingLine" curve set per parting surface of the field's root, a closed curve
    // per border contour at the border's heights.
    void AddPartingLineCurves();
    // A field's output as the tooling shows it. A child field: its sides' triangles lent to
    // it, only the parting and cavity layers with the walls between parting layers (the
    // part's own surface and walls left out), the triangles given back. A root: its lower
    // half-field's output that way into this builder's mesh, then the parting lines as
    // curves. False only when the delegate cancels.
    bool BuildFieldOutput();

private:
    MStlSurface* LayerSurface(const M2dFieldZData& r);
    MStlSurface* WallSurface(const M2dFieldEdge& e) const;
    void PrepareFeatureTree();
    void PruneEmptyFeatures(MStlFeature* feature);
    void CopyFeatureTree(MStlFeature* source, MStlFeature* target);
    MStlSurface* NewSurface(MStlFeature* parent, const wchar_t* name);
    MStlPoint* MeshPoint(uint32_t fieldPoint, int32_t z);
    // The heights of every layer at a field point, sorted, each once; in `scratch`, or kept
    // for the rest of the build when the point's fan is wide.
    const std::vector<int32_t>& HeightsAt(uint32_t point, std::vector<int32_t>& scratch);
    // The walls along one edge into m_walls, their corners asked of Corner.
    void PlanWall(uint32_t edge, MStlSurface* surface);
    // Removes each pair of made triangles on the same three corners running opposite ways.
    void CancelOppositePairs();
    // Takes away each made triangle with its corners on one line, cutting the triangle
    // across its long side at its middle corner; true when it cut any.
    bool SplitAtLineTriangles();
    // Closes each ring of open sides narrower than a couple of units (a crack left by
    // cutting the field's points to whole units) with triangles along it.
    void CloseRoundingGaps();
    // Gives each sheet its own corners along an edge where two sheets touch (two triangles
    // each way on it), a fold the rounding made there first unfolded (`unfold`); counts the
    // sides left with more than two triangles.
    void SeparateTouchingSheets(bool unfold);
    // Trades the two triangles of a fold on the queried side for the other two of the
    // quadrilateral they span.
    void UnfoldSide(MStlEdgeQuery& q);

    M2dField& m_field;
    MStlBase& m_mesh;
    // The field points' whole-unit places where they are chosen (made when the build
    // starts); without them each point is cut short.
    std::optional<MtlIntegralPlaces> m_places;
    std::pair<int32_t, int32_t> PlaceOf(uint32_t fieldPoint) const;
    // The height a mesh point at the place takes for a layer at `z` there: a crowd's
    // places, shared or the pockets' own, share its heights too.
    int32_t HeightOf(std::pair<int32_t, int32_t> place, int32_t z) const;
    // Whether putting the field's points on their places could make the mesh's faces cross.
    bool RoundingMayFold() const;
    // Each surface's triangles in the order of their corners' places, or its reverse.
    void PutTrianglesInPlaceOrder(bool descending);
    uint8_t m_keep;
    size_t m_crowdedSides = 0;
    boost::shared_ptr<IProgressDelegate> m_progress;
    bool m_singleSurfaceMode = false;
    MStlSurface* m_single = nullptr;
    MStlFeature *m_model = nullptr, *m_partingPlanes = nullptr, *m_cavity = nullptr;
    MStlSurface *m_modelWalls = nullptr, *m_partingWalls = nullptr, *m_cavitySurfaces = nullptr;
    MStlSurface* m_mixedWalls = nullptr;
    std::unordered_map<const MStlSurface*, MStlSurface*> m_surfaceOf; // the part's surfaces
    std::unordered_map<const void*, MStlSurface*> m_sideSurface; // a side's "PartingPlane"
    // Reused from edge to edge.
    std::vector<std::pair<int32_t, int32_t>> m_rows[2];
    std::vector<int32_t> m_heightsA, m_heightsB;
    std::unordered_map<uint32_t, std::vector<int32_t>> m_wideFanHeights;
    // The mesh points made lately, by field point and height, while the layers and walls
    // are made (empty otherwise, or where the mesh keeps equal points apart): most corners
    // were made for a neighbour just before, and a lookup in a large mesh's point list
    // misses the cache at nearly every step of its search.
    // `batch`: while the layer pass gathers its corners, the new key a slot without a point
    // waits for.
    static constexpr uint32_t kMade = ~0u;
    struct MadePoint {
        uint32_t fieldPoint = 0;
        int32_t z = 0;
        MStlPoint* point = nullptr;
        uint32_t batch = kMade;
    };
    std::vector<MadePoint> m_madePoints;
    MadePoint& MadeSlot(uint32_t fieldPoint, int32_t z)
    {
        const uint64_t key = (uint64_t(fieldPoint) << 32 | uint32_t(z)) * 0x9E3779B97F4A7C15ull;
        return m_madePoints[size_t(key >> 40) & (m_madePoints.size() - 1)];
    }
    // A corner the pass will ask for, by its place in m_cornerPoints: a point made lately,
    // or (batched) a key the next PlaceCorners adds, or (unbatched) the point at once.
    uint32_t Corner(uint32_t fieldPoint, int32_t z);
    void ClearCorners();
    // The gathered keys' points, added to the mesh in one batch in the order asked.
    void PlaceCorners();
    // Whether the gathered corners make a batch.
    bool BatchFull() const;
    // The layer pass's corners of triangle slots from `from` on, in the order it takes them,
    // into m_cornerPoints, until `to` or a full batch; returns where it stopped.
    uint32_t MakeLayerCorners(uint32_t from, uint32_t to);
    // The walls of edges from `from` on planned and their corners placed, until `to` or
    // (batched) a full batch; m_wallEnds tells where each edge's walls end. Returns where
    // it stopped.
    uint32_t MakeWalls(uint32_t from, uint32_t to);
    // Planned walls [from, to) as triangles.
    void AddWalls(size_t from, size_t to);
    struct PlannedWall {
        uint32_t r, q, n; // corners, by their places in m_cornerPoints
        MStlSurface* surface;
        uint8_t mark;
    };
    std::vector<PlannedWall> m_walls;
    std::vector<size_t> m_wallEnds;
    bool m_batchCorners = false;
    std::vector<MStlPoint*> m_cornerPoints;
    std::vector<uint32_t> m_cornerBatch; // per corner: its new key, or kMade
    std::vector<std::array<int32_t, 3>> m_cornerKeys;
    std::vector<std::pair<uint32_t, int32_t>> m_cornerFrom; // per new key: field point, height
    std::vector<MStlPoint*> m_cornerMade;
    std::vector<MStlSurface*> m_cornerSurfaces; // per layer record met, where it goes
    // Every triangle this build made, for CancelOppositePairs.
    std::vector<MStlTriangle*> m_made;
};
