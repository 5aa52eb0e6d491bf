#pragma once
// Winding labels of a boolean run: how many operand volumes lie in front of each surface
// element (an uncut operand triangle or a piece). Each unlabelled region gets a first label
// from an exact axis-parallel ray; labels then spread breadth-first, copied across edges
// that two triangles share and ordered radially around edges where more surfaces meet.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "kernel/boolean/labels/MrtDirectionOrder.h"
#include "kernel/boolean/numbers/MrtLongInteger.h"

class MStlBase;
struct MStlPoint;
class MrtOperatorBoolean;
class MrtRationalStlPoint;
class MrtRationalStlTriangle;
class TriangleBoxTree;
struct MStlTriangle;

// An operand mesh triangle (mesh true) or a piece of the exact mesh.
struct MrtElement {
    void* triangle = nullptr;
    bool mesh = false;
    MStlTriangle* Mesh() const { return static_cast<MStlTriangle*>(triangle); }
    MrtRationalStlTriangle* Piece() const { return static_cast<MrtRationalStlTriangle*>(triangle); }
    bool operator==(const MrtElement& o) const { return triangle == o.triangle; }
    bool operator!=(const MrtElement& o) const { return triangle != o.triangle; }
};

// One entry of the ring around an edge.
struct MrtRingEntry {
    MrtDirectionRecord direction;
    MrtElement element;
};

// The triangles around one edge P-Q in their radial order, and the labels they receive.
struct MrtEdgeContext {
    MrtElement start;
    int8_t startLabel = 0;
    const MrtRationalStlPoint* p = nullptr;
    const MrtRationalStlPoint* q = nullptr;
    int directionClass = 0;
    unsigned forwardCount = 0, backwardCount = 0;
    std::vector<MrtRingEntry> ring;
    std::vector<int8_t> labels;
    // Set when a labelled triangle disagreed with the value the ring gave it.
    bool conflict = false;
    // A ray seed may stop at a triangle outside every operand instead of labelling the start.
    bool seedMode = true;
};

// One edge of the spreading: an element's edge and, once searched (or given with the edge
// when a region's rim knows it), its neighbour across it.
struct MrtEdgeTask {
    MrtElement element;
    int edge = 0;
    MrtElement neighbour;
};

// One hit of a ray along axis w.
struct MrtRayHit {
    MStlTriangle* triangle = nullptr;
    int64_t n[3] = {0, 0, 0}; // normal in the ray's axes (u, v, w), n[2] > 0
    bool flipped = false;     // the triangle faces -w
    MrtLongIntegerPtr wNum, wDen;
    int8_t group = 0;
    uint32_t ownerKey = 0;
    uint64_t serial = 0;
    // A triangle of an operand's rest (no element of the run: no bytes to read).
    bool rest = false;
};

class MrtWindingLabels {
public:
    explicit MrtWindingLabels(MrtOperatorBoolean& op);
    ~MrtWindingLabels();
    MrtWindingLabels(const MrtWindingLabels&) = delete;
    MrtWindingLabels& operator=(const MrtWindingLabels&) = delete;

    // Every element unlabelled and waiting.
    void Reset();
    // Labels every element that is not fixed; false when cancelled.
    bool Classify(MrtEdgeContext& context);
    // Breadth-first spreading from a labelled element; false when cancelled.
    bool Spread(MrtElement start, MrtEdgeContext& context);

    // Element bytes.
    int8_t GetLabel(MrtElement e) const;
    void SetLabel(MrtElement e, int8_t label);
    bool IsWaiting(MrtElement e) const;
    void SetWaiting(MrtElement e, bool waiting);
    bool IsFixed(MrtElement e) const;
    bool IsReplaced(const MStlTriangle& t) const;
    uint8_t GetGroup(const MStlTriangle& t) const;
    int GetWeight(const MStlTriangle& t) const;
    // The exact point of vertex i.
    const MrtRationalStlPoint* GetVertex(MrtElement e, int i) const;
    int FindVertexIndex(MrtElement e, const MrtRationalStlPoint* p) const;
    // The one other mesh triangle across edge i when exactly two mesh triangles share it
    // and no piece touches it; reads only, so it may run on several threads.
    MrtElement FindEdgeNeighbour(MrtElement e, int edge) const;
    // Every mesh element's neighbours across its edges, found on the run's threads before
    // the spreading starts (the answers depend only on what the spreading never changes);
    // nothing for an operand too small to share out or on one thread, unless the run labels
    // by regions. False when cancelled.
    bool FindAllMeshNeighbours();
    // The neighbour kept for edge `edge` of a mesh triangle, or kUnknown.
    MStlTriangle* KnownNeighbour(const MStlTriangle& t, int edge) const;
    // Every task's neighbour (a task given one keeps it): mesh triangles' from the table
    // Classify builds first; of the rest, more than 9 tasks are shared out on threads
    // (true), fewer searched on the calling thread.
    bool FindEdgeNeighbours(std::vector<MrtEdgeTask>& batch) const;
    // Calls visit(element) for the mesh triangles (taking part, not replaced) and the pieces
    // that have p as a vertex and may have q as another: a mesh triangle's corners are all
    // whole points, so where q is not, only the pieces are visited.
    template <class F>
    void ForEachOwner(const MrtRationalStlPoint* p, const MrtRationalStlPoint* q, F&& visit) const;

    // Radial order around the context's edge.
    void InitEdgeContext(MrtElement e, int edge, MrtEdgeContext& c) const;
    bool RingFastPath(MrtEdgeContext& c) const;
    void RingSetDirection(MrtEdgeContext& c) const;
    void RingCollect(MrtEdgeContext& c) const;
    // False for a ring without a labelled entry (nothing to start from).
    bool RingAssignLabels(MrtEdgeContext& c) const;

    // Ray seeding: the element to spread from, labelled.
    MrtElement RayClassify(MrtElement start, bool seedMode);
    // The sorted hits of the ray through the element's centroid (for tests).
    const std::vector<MrtRayHit>& GetHits() const { return m_hits; }
    void RaySetOrigin(MrtElement start);
    void RayCollectHits();
    void RayLabelStart();
    bool RayHitsTriangle(const MStlTriangle& t) const;
    // The box test of RayHitsTriangle: whether the ray passes within a unit of the
    // triangle's u-v box; sets the corners' u and v. Allocates nothing.
    bool RayNearTriangle(const MStlTriangle& t, int64_t pu[3], int64_t pv[3]) const;
    static bool HitLess(const MrtRayHit& a, const MrtRayHit& b);
    // Ray trees are built before every seed but the first (a single region needs none).
    void BuildTrees();

    // Threads of the neighbour search (0: the operator's thread count).
    static void SetThreadCount(int n) { s_threads = n; }
    // Operand triangles from which the spreading works by regions (0: the usual threshold).
    static void SetRegionTriangles(uint64_t n) { s_regionTriangles = n; }

private:
    // Marks the mesh points whose exact point stands for no other mesh point and has no
    // piece: an edge leaving such a point has only mesh triangles of its own mesh around it.
    void MarkPlainPoints();
    bool IsPlain(const MStlPoint& p) const;
    // Writes t as n's neighbour across their shared edge where n's own search would surely
    // find it (t's search across `edge` found n).
    void MirrorAnswer(MStlTriangle& t, int edge, const MStlTriangle& n, std::vector<MStlTriangle*>& across) const;
    // Whether a triangle of operand `operand` takes part (in a group, not replaced). A fan's
    // triangles are of its point's operand: no read of the triangle's corner to learn it.
    bool IsTaking(const MStlTriangle& t, unsigned operand) const;
    // Mesh triangles joined across edges with one neighbour always end with one label: on
    // large runs each such region is found on threads up front and holds that label and the
    // waiting state for all its triangles, so the spreading walks only the region's rim edges.
    // False when cancelled.
    bool FindRegions();
    // The region of a mesh triangle, or kNoRegion.
    uint32_t RegionOf(const MStlTriangle& t) const;
    // An edge whose ring is just two elements, neither fixed, of equal weight and facing
    // opposite ways, copies the label across. Pieces joined so always end with one label:
    // each such region is found up front (the rings on threads) and labelled at once when
    // the spreading first takes one of its pieces; it then crosses only the region's rim
    // edges, and those to a single mesh triangle (and back) without a ring.
    void FindPieceRegions();
    // The one other element when edge `edge` of `self` copies its label so, and its edge.
    MrtElement JoinedElement(MrtElement self, int edge, int& otherEdge) const;
    // The piece region of a piece, or kNoRegion.
    uint32_t PieceRegionOf(const MrtRationalStlTriangle* piece) const;
    // Labels the pieces of the region still waiting with the label of `from` and queues the
    // region's rim edges; nothing when the region was labelled before.
    template <class Batch>
    void TakePieceRegion(uint32_t region, MrtElement from, Batch& batch);
    // Writes each region's label and waiting state into its triangles and drops the regions.
    void StoreRegions();
    void MakeHit(MStlTriangle* t, MrtRayHit& hit) const;
    void MakeHit(MStlTriangle* t, MrtRayHit& hit, uint8_t group, unsigned operand) const;
    // A hit of a triangle of operand `operand`'s rest (group `group`).
    void MakeRestHit(MStlTriangle* t, unsigned operand, uint8_t group, bool inverted, MrtRayHit& hit) const;
    // Whether the hit counts as a fixed triangle, and its weight.
    bool IsFixedHit(const MrtRayHit& h) const;
    int HitWeight(const MrtRayHit& h) const;
    MrtDirectionRecord MakeDirection(MrtElement e, bool forward, int directionClass) const;

    static constexpr uint32_t kNoRegion = UINT32_MAX;

    MrtOperatorBoolean& m_op;
    std::map<const MStlBase*, std::unique_ptr<TriangleBoxTree>> m_trees;
    bool m_seeded = false;
    // The ray.
    MrtElement m_start;
    int m_u = 0, m_v = 1, m_w = 2;
    MrtLongIntegerPtr m_U, m_V, m_D0;
    double m_u0 = 0, m_v0 = 0;
    std::vector<MrtRayHit> m_hits;
    // Per operand, one bit per point mask index.
    std::vector<std::vector<uint64_t>> m_plain;
    // Per operand, three entries per triangle index (null: no plain neighbour).
    std::vector<std::vector<MStlTriangle*>> m_across;
    // Regions: per operand its first slot; per slot (triangle index after the operand's
    // first) the region, named by its first slot; per region slot its label and waiting state.
    std::vector<uint32_t> m_firstSlot;
    std::vector<uint32_t> m_region;
    std::vector<int8_t> m_regionLabel;
    std::vector<uint8_t> m_regionWaiting;
    // Per operand, the triangles of a group (replaced ones too), in cursor order: the ray's
    // scan without trees, on threads.
    std::vector<std::vector<MStlTriangle*>> m_grouped;
    // The mesh triangles that take part, per operand, in cursor order.
    std::vector<std::vector<MStlTriangle*>> m_taking;
    // The edges of a region without a single neighbour, by region then slot then edge.
    // `link`: the one piece across when the edge copies its label to it.
    struct Rim {
        uint32_t region;
        MStlTriangle* triangle;
        int edge;
        MrtRationalStlTriangle* link = nullptr;
    };
    std::vector<Rim> m_rims;
    // Piece regions: the pieces in list order (their slots), an open-addressed table from a
    // piece to its slot, per slot its region (named by its first slot), and per region its
    // pieces and rim edges (index ranges into the two lists, set on the region's slot).
    struct PieceRim {
        MrtRationalStlTriangle* piece;
        int edge;
        MrtElement link;
    };
    std::vector<MrtRationalStlTriangle*> m_pieces;
    std::vector<std::pair<const MrtRationalStlTriangle*, uint32_t>> m_pieceTable;
    std::vector<uint32_t> m_pieceRegion;
    std::vector<uint32_t> m_pieceMembersFrom, m_pieceMembersTo, m_pieceRimsFrom, m_pieceRimsTo;
    std::vector<MrtRationalStlTriangle*> m_pieceMembers;
    std::vector<PieceRim> m_pieceRims;
    std::vector<uint8_t> m_pieceRegionTaken;
    // Reset's walk of the operands kept for Classify: the triangles of a group per operand.
    bool m_groupedByReset = false;
    // The edges whose ring gave out its labels in this run (their end points, the smaller
    // first), open-addressed.
    bool RingDone(const MrtRationalStlPoint* p, const MrtRationalStlPoint* q) const;
    void SetRingDone(const MrtRationalStlPoint* p, const MrtRationalStlPoint* q);
    std::vector<std::pair<const void*, const void*>> m_ringsDone;
    size_t m_ringsDoneCount = 0;
    // Scratch of FindEdgeNeighbours: the tasks still to search.
    mutable std::vector<MrtEdgeTask*> m_open;
    static int s_threads;
    static uint64_t s_regionTriangles;
};
