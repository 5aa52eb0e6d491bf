#pragma once
// What the pair intersection and the constraint stage of an exact boolean read and fill of
// the running operator: the exact mesh with the operands' point tables, the operands'
// triangle group labels and the group-label limit, the intersection-edge records and the
// edge chains. The operator fills it; everything in it lives in the operator's pool and is
// destroyed while that pool is current.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "stdbase/MDataMask.h"
#include "kernel/boolean/numbers/HvnRationalMemory.h"
#include "kernel/boolean/numbers/MrtRationalStlPoint.h"
#include "kernel/mesh/elements/MStlElements.h"

struct MStlPoint;
struct MStlTriangle;
class MrtRationalStl;

// Per operand: the group label of each of the operand's triangles (0: takes no part).
using MrtTriangleLabelMask = MDataMask<MStlTriangle, uint8_t>;

// A segment in which triangles of the operands meet, with every point found on it.
struct MrtIntersectionEdge : public HvnRational::RationalMemObject {
    MrtIntersectionEdge(MrtRationalStlPoint* first_, MrtRationalStlPoint* second_, uint8_t lowOperand_,
                        uint8_t highOperand_);

    MrtRationalStlPoint* first;
    MrtRationalStlPoint* second;
    uint8_t lowOperand;  // the lower and the higher operand of the two triangles
    uint8_t highOperand;
    uint32_t counter = 0;
    MrtPointSet points; // the two ends at first
};

// By the identities (serials) of the first and then the second point.
struct MrtIntersectionEdgeLess {
    bool operator()(const MrtIntersectionEdge* a, const MrtIntersectionEdge* b) const
    {
        const uint32_t a1 = a->first->GetSerial(), b1 = b->first->GetSerial();
        return a1 != b1 ? a1 < b1 : a->second->GetSerial() < b->second->GetSerial();
    }
};
using MrtIntersectionEdgeSet =
    std::set<MrtIntersectionEdge*, MrtIntersectionEdgeLess, HvnRational::PoolAllocator<MrtIntersectionEdge*>>;

// The points along one edge of an operand triangle as it was before cutting, from one of
// its integer ends to the other in the point order.
using MrtEdgeChain = std::vector<MrtRationalStlPoint*, HvnRational::PoolAllocator<MrtRationalStlPoint*>>;
// By the first and then the last point, in the point order.
struct MrtEdgeChainLess {
    bool operator()(const MrtEdgeChain& a, const MrtEdgeChain& b) const;
};
using MrtEdgeChainMap = std::map<MrtEdgeChain, MStlTriangle*, MrtEdgeChainLess,
                                 HvnRational::PoolAllocator<std::pair<const MrtEdgeChain, MStlTriangle*>>>;

class MrtIntersectionContext {
public:
    // `groupLabels`: one mask per operand, indexed by a mesh point's operand-position byte.
    MrtIntersectionContext(MrtRationalStl& exactMesh, MrtTriangleLabelMask* const* groupLabels, unsigned operandCount,
                           int8_t groupLimit);
    MrtIntersectionContext(const MrtIntersectionContext&) = delete;
    MrtIntersectionContext& operator=(const MrtIntersectionContext&) = delete;
    ~MrtIntersectionContext();

    MrtRationalStl& GetExactMesh() const { return m_exact; }
    // The exact point of an operand vertex.
    MrtRationalStlIntegerPoint* GetVertexPoint(const MStlPoint& p) const;
    // The stored point at p's position (p itself when new, else p is destroyed).
    MrtRationalStlPoint* StorePoint(std::unique_ptr<MrtRationalStlPoint> p) const;
    // The same from the place a lookup found for p, with the point then in front of it.
    MrtRationalStlPoint* StorePoint(std::unique_ptr<MrtRationalStlPoint> p, MrtPointSet::const_iterator place,
                                    const MrtRationalStlPoint* before) const;

    // The triangle's group label; throws std::logic_error for a triangle of no operand.
    uint8_t GetGroupLabel(const MStlTriangle& t) const;
    // The operand of a triangle: its first vertex's operand-position byte.
    static uint8_t GetOperand(const MStlTriangle& t) { return t.points[0]->state; }
    // G: selects which intersection edges are recorded.
    int8_t GetGroupLimit() const { return m_groupLimit; }
    void SetGroupLimit(int8_t g) { m_groupLimit = g; }

    // The record stored for r's two end points and whether it is r; when one was stored
    // already, r is destroyed.
    std::pair<MrtIntersectionEdge*, bool> InsertIntersectionEdge(std::unique_ptr<MrtIntersectionEdge> r);
    const MrtIntersectionEdgeSet& GetIntersectionEdges() const { return m_edges; }

    // Keeps a chain already stored with the same ends; false then.
    bool InsertEdgeChain(MrtEdgeChain chain, MStlTriangle* triangle);
    const MrtEdgeChainMap& GetEdgeChains() const { return m_chains; }

private:
    MrtRationalStl& m_exact;
    MrtTriangleLabelMask* const* m_labels;
    unsigned m_operandCount;
    int8_t m_groupLimit;
    MrtIntersectionEdgeSet m_edges;
    MrtEdgeChainMap m_chains;
};
