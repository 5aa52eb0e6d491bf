#pragma once
// Refinement of a mesh in place by edge-midpoint splits: the whole mesh, the triangles the
// caller marked, or those whose edges are long. The points can move towards their Loop
// subdivision positions (with creases held), and an adaptive mode splits a badly shaped
// triangle into two or three instead of four. Unselected neighbours of a split edge are
// halved through its point, so no T-junction stays.
//
// The operator works on the calling thread and uses the mesh's scratch bytes: each
// triangle's attributes[3] (low five bits its mark, bits 5-7 the split flags of edges 0-2)
// and each point's state byte. Marks: 0 not selected, 1 selected, 3 created in the current
// pass (never split again in it), 4 half of an unselected neighbour, 5 left out by the
// caller. A caller that hands marks in (the wall-thickness operator) keeps its own claim on
// the triangle byte and gives the operator the same claim owner.
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/elements/MStlOperand.h"
#include "kernel/mesh/regions/MStlTriangleContainers.h"

class MStlBase;
class MStlSurface;

// Mark values in the low five bits of a triangle's scratch byte.
enum : uint8_t {
    SUBDIVIDE_MARK_NONE = 0,
    SUBDIVIDE_MARK_SELECTED = 1,
    SUBDIVIDE_MARK_CREATED = 3,
    SUBDIVIDE_MARK_NEIGHBOUR_HALF = 4,
    SUBDIVIDE_MARK_EXCLUDED = 5,
    SUBDIVIDE_MARK_BITS = 0x1F,
    SUBDIVIDE_EDGE_BITS = 0xE0 // bit 5 + i: edge i (corner i to corner i + 1) is to be split
};

inline uint8_t SubdivideMark(const MStlTriangle* t)
{
    return uint8_t(t->attributes[3] & SUBDIVIDE_MARK_BITS);
}

// Told of every triangle the operator removes (just before) and creates (once its
// attributes and mark are set).
class MStlSubdivideNotifier {
public:
    virtual ~MStlSubdivideNotifier() = default;
    virtual void TriangleRemoved(MStlTriangle* t) = 0;
    virtual void TriangleCreated(MStlTriangle* t) = 0;
};

template <class C>
class MStlBaseOperatorSubdivide;

template <>
class MStlBaseOperatorSubdivide<MStlBaseContainer> : public MStlBaseOperator {
public:
    // The crease angle in degrees; the maximum-edge threshold takes the internal units
    // value of now (one millimetre).
    MStlBaseOperatorSubdivide(MStlBase* mesh, bool markedOnly, bool creases, bool interiorOnly, double creaseAngle,
                              double smoothingFactor);

    // Performs `iterations` passes; always true (a triangle that cannot be split stays).
    bool Run() override;

    // Settings a caller may change after construction.
    MStlBase* mesh;
    bool markedOnly;
    bool creases;
    double creaseCosine;
    double smoothingFactor;
    bool interiorOnly;
    bool adaptive = false;
    // Two lengths are similar when the longer divided by the shorter is below it; must be
    // set with adaptive.
    double similarityRatio = 0.0;
    // Select by edge length instead of by mark (switches marked-only on for later passes).
    bool lengthSelection = false;
    double maximumEdgeThreshold;
    double minimumEdgeThreshold = 1000.0;
    unsigned iterations = 1;
    MStlSubdivideNotifier* notifier = nullptr;
    // When set, new triangles go into this surface and point neighbourhoods count only its
    // triangles; else each new triangle goes to the surface of its source.
    MStlSurface* targetSurface = nullptr;
    // The identity under which the scratch bytes are claimed: a caller that holds the
    // triangle byte across its own run passes the `who` of its claim.
    const void* scratchOwner = nullptr;

private:
    struct Target {
        MStlPoint* point;
        double position[3];
    };
    void Pass();
    void Select();
    void SmoothOldPoints();
    void SetSplitFlags(MStlTriangle* t) const;
    bool Split(MStlTriangle* t);
    // Whether every edge the triangle splits has its new point off the corners.
    bool CanSplit(const MStlTriangle* t) const;
    // The point of edge k of t, `other` the triangle across it: the one its neighbour made,
    // else a new one with its target recorded.
    MStlPoint* EdgePoint(MStlTriangle* t, int k, MStlTriangle* other);
    // The neighbour n across edge k of t: told to split the same edge through m in its own
    // turn, or halved through m now.
    void CloseNeighbour(MStlTriangle* t, int k, MStlPoint* m, MStlTriangle* n);
    MStlTriangle* Create(MStlPoint* a, MStlPoint* b, MStlPoint* c, MStlTriangle* source, uint8_t mark);
    void Remove(MStlTriangle* t);
    void MovePoints();
    bool WillSplit(const MStlTriangle* t) const;

    std::vector<Target> m_oldTargets;
    std::vector<Target> m_newTargets;
    // Three per selected triangle, by its mask index: the points its neighbours made on its
    // edges.
    std::vector<MStlPoint*> m_edgePoints;
    // Triangles of the pass's selection that cannot split: their neighbours halve them.
    std::unordered_set<const MStlTriangle*> m_refused;
};

using MStlSubdivider = MStlBaseOperatorSubdivide<MStlBaseContainer>;
