#pragma once
// The record of one triangle taking part in an exact boolean: its exact plane, the axes in
// which it is treated as a planar figure, the triangles lying on it (coincident graphs) and
// the cuts that other triangles leave in it, with one constraint point per kernel point.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "kernel/boolean/numbers/HvnRationalMemory.h"
#include "kernel/boolean/arrangement/MrtConstraint.h"
#include "kernel/boolean/arrangement/MrtGraphPlane.h"

struct MStlTriangle;

// State bits of the graph's second extreme-index byte, kept for the candidate-pair sweep.
enum : uint8_t {
    MRT_GRAPH_CHANGED = 0x10,
    MRT_GRAPH_SWEPT = 0x20,
    MRT_GRAPH_COINCIDENT_MARK = 0x40
};

class MrtPlanarGraph : public HvnRational::RationalMemObject, public MrtGraphPlane {
public:
    // Keyed by the point's serial (its identity in the exact mesh).
    using PointMap = std::map<uint32_t, mrt_constraint_point*, std::less<uint32_t>,
                              HvnRational::PoolAllocator<std::pair<const uint32_t, mrt_constraint_point*>>>;
    using GraphList = std::vector<MrtPlanarGraph*, HvnRational::PoolAllocator<MrtPlanarGraph*>>;

    explicit MrtPlanarGraph(MStlTriangle* triangle);
    MrtPlanarGraph(const MrtPlanarGraph&) = delete;
    MrtPlanarGraph& operator=(const MrtPlanarGraph&) = delete;
    // Every constraint point and constraint once, then the nodes.
    ~MrtPlanarGraph() override;

    MStlTriangle* GetTriangle() const { return m_triangle; }

    // The index of the vertex with the smallest (largest when `largest`) coordinate on the
    // axis; ties keep the lower index.
    int GetExtremeIndex(int axis, bool largest) const;
    uint8_t GetStateBits() const { return m_extremes[1] & (MRT_GRAPH_CHANGED | MRT_GRAPH_SWEPT | MRT_GRAPH_COINCIDENT_MARK); }
    void SetStateBit(uint8_t bit, bool on) { m_extremes[1] = uint8_t(on ? m_extremes[1] | bit : m_extremes[1] & ~bit); }

    // Graphs of triangles with the same three vertices and coplanar partners; not owned.
    GraphList& GetCoincidentGraphs() { return m_coincident; }
    const GraphList& GetCoincidentGraphs() const { return m_coincident; }
    // Appends `g` unless it already is the last entry.
    void AddCoincidentGraph(MrtPlanarGraph* g);
    void RemoveCoincidentGraph(const MrtPlanarGraph* g);

    // Owned by the graph.
    MrtConstraintList& GetConstraints() { return m_constraints; }
    const MrtConstraintList& GetConstraints() const { return m_constraints; }

    // The constraint point of a stored point of the exact mesh (one with a serial), made
    // with location 3 when missing; `created` tells which.
    mrt_constraint_point* FindOrAddPoint(MrtRationalStlPoint* p, bool* created = nullptr);
    mrt_constraint_point* FindPoint(const MrtRationalStlPoint* p) const;
    const PointMap& GetPointMap() const { return m_points; }

private:
    MStlTriangle* m_triangle;
    uint8_t m_extremes[2] = {0, 0};
    GraphList m_coincident;
    MrtConstraintList m_constraints;
    PointMap m_points;
};

// The orientation of the triangle's projection as MrtOrientation reports it (+1 clockwise,
// -1 counter-clockwise with u to the right and v up, 0 degenerate), from its integer vertices.
int MrtProjectedTriangleOrientation(const MrtPlanarGraph& g);
