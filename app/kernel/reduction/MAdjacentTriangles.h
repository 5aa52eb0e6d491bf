#pragma once
// The neighbour of every triangle across each of its edges, computed once for a whole mesh,
// and the walk around a vertex over it. Two triangles are neighbours only when they run
// their shared edge in opposite directions and their unit normals meet at less than a given
// angle, so the table also cuts the mesh along its creases: a walk around a crease vertex
// covers one smooth sector.
#include <cstdint>
#include <memory>
#include <vector>
#include "kernel/mesh/containers/MLargeArray.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "stdbase/MDataMask.h"

class MStlBase;

// The triangles around one vertex that a walk over the table reached, the start first.
struct MVertexFan {
    std::vector<MStlTriangle*> triangles;
    // The walk came back to its start.
    bool closed = false;
    // Every step of the walk is answered by the step back (always so where each edge has
    // at most two triangles); then a walk from any of the triangles reaches the same ones.
    bool reciprocal = true;

    void Clear()
    {
        triangles.clear();
        closed = false;
        reciprocal = true;
    }
};

class MAdjacentTrianglesCalculatorCached {
public:
    // Entry k: the neighbour across the edge from corner k to corner k + 1; null for none.
    struct MTriangleNeighbours {
        MStlTriangle* across[3] = {nullptr, nullptr, nullptr};
    };
    using NeighbourMask = MDataMask<MStlTriangle, MTriangleNeighbours>;

    // Fills the table for the mesh's triangles; `parallel` lets the fill use every processor.
    // Neighbours need a dot product of their stored normals strictly above `neighbourCosine`.
    MAdjacentTrianglesCalculatorCached(MStlBase* mesh, bool parallel, double neighbourCosine);
    ~MAdjacentTrianglesCalculatorCached();
    MAdjacentTrianglesCalculatorCached(const MAdjacentTrianglesCalculatorCached&) = delete;
    MAdjacentTrianglesCalculatorCached& operator=(const MAdjacentTrianglesCalculatorCached&) = delete;

    MStlTriangle* Neighbour(const MStlTriangle* t, int k) const { return m_neighbours->GetInfo(*t).across[k]; }

    // The mesh's triangles in list order when the table was built, their mask indices, and
    // each triangle's place in that order (kNoPlace for a triangle the table does not know).
    static constexpr uint32_t kNoPlace = UINT32_MAX;
    const MLargeArray<MStlTriangle*>& GetTriangles() const { return m_triangles; }
    const MLargeArray<uint32_t>& GetIndices() const { return m_indices; }
    uint32_t PlaceOf(const MStlTriangle* t) const { return t->index < m_places.size() ? m_places[t->index] : kNoPlace; }
    // One more than the largest mask index among those triangles.
    uint32_t GetIndexCount() const { return uint32_t(m_places.size()); }

    MStlBase* GetMesh() const { return m_mesh; }
    double GetNeighbourCosine() const { return m_neighbourCosine; }
    bool IsParallel() const { return m_parallel; }
    // Whether the table still describes `mesh` with this cosine: built for them, the mesh
    // still there, and neither its triangles nor its points changed since. The table may
    // outlive its mesh; it is then no longer current.
    bool IsCurrent(const MStlBase* mesh, double neighbourCosine);

    // The walk around p (a corner of t) from t: first across the edges leaving p, then, when
    // that does not come back to t, across the edges entering p. It stops at a missing
    // neighbour, at a triangle of no feature of `mesh` and after p's triangle count.
    void CollectFan(const MStlPoint* p, MStlTriangle* t, const MStlBase* mesh, MVertexFan& fan) const;

private:
    MStlBase* m_mesh;
    bool m_parallel;
    double m_neighbourCosine;
    std::unique_ptr<NeighbourMask> m_neighbours;
    MLargeArray<MStlTriangle*> m_triangles;
    MLargeArray<uint32_t> m_indices;
    std::vector<uint32_t> m_places;
    MCacheSlotSet m_slots;
};
