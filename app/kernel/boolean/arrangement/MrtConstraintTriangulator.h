#pragma once
// Cuts one triangle along its constraints into exact pieces: the constraints become a proper
// planar arrangement (crossings made once, duplicates merged, collinear overlaps grouped,
// edge chains handed to the operator), every face of it is made monotone and then
// triangulated with a stack; each piece goes into the exact mesh with its side code, its
// may-cross bits and its on-cut bytes.
#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "kernel/boolean/arrangement/MrtContactSweep.h"
#include "kernel/boolean/arrangement/MrtIntersectionContext.h"
#include "kernel/boolean/numbers/MrtRationalStl.h"

class MrtPlanarGraph;

// What a triangulation would change outside its own graph, kept aside so that triangles can
// be cut on several threads while the exact mesh only reads: the points it made that the
// exact mesh did not hold yet (in the order made, numbered above every stored point), the
// pieces in the order emitted, the edge chains and the points found on intersection edges.
// Handed over in the triangles' serial order, the exact mesh then ends as if they had been
// cut one after another there.
struct MrtTriangulationOutput {
    MrtTriangulationOutput() = default;
    MrtTriangulationOutput(const MrtTriangulationOutput&) = delete;
    MrtTriangulationOutput& operator=(const MrtTriangulationOutput&) = delete;
    // What was not handed over goes back to the current pool.
    ~MrtTriangulationOutput();

    // A piece with its incident-list nodes, made on the thread that cut the triangle so
    // that the hand-over only links them.
    struct Piece {
        MrtRationalStl::PieceElement* element = nullptr;
        MrtRationalStl::IncidentElement* incident[3] = {nullptr, nullptr, nullptr};
    };
    std::vector<std::unique_ptr<MrtRationalStlPoint>> points;
    MrtPointSet pointIndex;
    std::vector<Piece> pieces;
    std::vector<std::pair<MrtEdgeChain, MStlTriangle*>> chains;
    std::vector<std::pair<MrtIntersectionEdge*, std::vector<MrtRationalStlPoint*>>> edgePoints;

    bool IsEmpty() const { return pieces.empty() && chains.empty() && edgePoints.empty() && points.empty(); }
};
// The first number of the points an output holds until it is handed over.
constexpr uint32_t kMrtOutputSerialBase = 0x80000000u;

// Enters what a triangulation kept aside into the context and its exact mesh: a point the
// mesh holds by now (made by a triangle handed over before) stands in for the output's own.
// Leaves the output empty.
void MrtHandOverTriangulation(MrtIntersectionContext& ctx, MrtTriangulationOutput& out);
// Asks ahead for what the hand-over of `out` reads and writes, in three steps some outputs
// apart, each using what the one before fetched (0: the output itself, 1: its lists, 2: the
// pieces, their incident nodes and points). An output made on another thread lies in that
// core's cache, and every line the hand-over writes would be waited for in turn.
void MrtPrefetchHandOver(const MrtTriangulationOutput& out, int step);

class MrtConstraintTriangulator {
public:
    explicit MrtConstraintTriangulator(MrtIntersectionContext& ctx);
    MrtConstraintTriangulator(const MrtConstraintTriangulator&) = delete;
    MrtConstraintTriangulator& operator=(const MrtConstraintTriangulator&) = delete;
    ~MrtConstraintTriangulator();

    void SetGraph(MrtPlanarGraph* graph) { m_graph = graph; }
    // With an output, Run changes nothing but the graph and the output; the exact mesh must
    // not change meanwhile (it is only read). Null: Run enters everything at once.
    void SetOutput(MrtTriangulationOutput* out) { m_out = out; }
    MrtPlanarGraph* GetGraph() const { return m_graph; }

    // Replaces the graph's triangle by pieces in the exact mesh that follow its constraints;
    // the graph's constraint list is changed in place. Nothing for a graph without any, and
    // no pieces for a triangle whose corners are collinear.
    void Run();

    // The stages of Run, in its order; InsertConstraints runs the steps below it.
    void ComputeOrientation();
    void InsertConstraints();
    void AddVertexPoints();
    void AddEdgeConstraints();
    void MergeDuplicates();
    void BuildPointLinks();
    void RemoveLinkedPointConstraints();
    // Every pair of constraints that meet, handled in the order of a sweep that tests each
    // new constraint against all active ones; isolated points on a constraint absorbed.
    void SweepContacts();
    // Constraints with points found on them, outside groups, replaced by their pieces.
    void Split();
    // Each group of overlapping collinear constraints replaced by the pieces of its union.
    void ResolveGroups();
    void Regularise();
    void TriangulateFaces();

    // One pair met in the contact sweep (a never a point constraint; an edge constraint, when
    // there is one, first): true when they touch or cross.
    bool IntersectConstraints(mrt_constraint* a, mrt_constraint* b);
    // Records the crossing point of two properly crossing constraints in both.
    void AddCrossing(mrt_constraint* a, mrt_constraint* b);
    // Gives two overlapping collinear constraints one group; two existing groups stay apart.
    void JoinGroup(mrt_constraint* b, mrt_constraint* a);
    // A new constraint from a to b at the end of the graph's list; in the second phase also
    // copied into every coincident graph. Not entered in the point links.
    mrt_constraint* AddDiagonal(MrtRationalStlPoint* a, MrtRationalStlPoint* b);
    mrt_constraint* AddDiagonal(mrt_constraint_point* a, mrt_constraint_point* b);
    // The constraint of the point links from a to b, or null.
    mrt_constraint* FindConstraint(const MrtRationalStlPoint* a, const MrtRationalStlPoint* b) const;
    mrt_constraint* FindConstraint(const mrt_constraint_point* a, const mrt_constraint_point* b) const;
    // Adds the piece (a, b, c), given in the point order, to the exact mesh.
    void EmitTriangle(mrt_constraint_point* a, mrt_constraint_point* b, mrt_constraint_point* c, bool reverse,
                      bool flip);

    // 1 when the triangle runs counter-clockwise in its graph's projection.
    int GetOrientation() const { return m_orientation; }
    // 0 while constraints are inserted, 1 during decomposition and triangulation.
    int GetPhase() const { return m_phase; }
    mrt_constraint* GetEdgeConstraint(int i) const { return m_edges[i]; }
    const MrtPointLinksMap& GetPointLinks() const { return m_links; }
    uint32_t GetNextGroupId() const { return m_nextGroup; }

private:
    bool IsEdgeConstraint(const mrt_constraint* c) const
    {
        return c == m_edges[0] || c == m_edges[1] || c == m_edges[2];
    }
    int EdgeOf(const mrt_constraint* c) const;
    // Unlinks and deletes a constraint of the graph.
    void Delete(mrt_constraint* c);
    // Empties the links and forgets them in the constraint points.
    void ClearLinks();
    MrtRationalStlPoint* ComputeCrossingPoint(mrt_constraint& a, mrt_constraint& b);
    MrtRationalStlPoint* Store(std::unique_ptr<MrtRationalStlPoint> p);
    void KeepEdgeChain(MrtEdgeChain chain);
    template <class It>
    void AddEdgePoints(MrtIntersectionEdge& edge, It first, It last);
    mrt_constraint_point* PointOf(MrtRationalStlPoint* p) const;
    void TriangulatePolygon(mrt_constraint* const* lower, size_t lowerCount, mrt_constraint* const* upper,
                            size_t upperCount);
    bool IsIsolatedInteriorPoint(const mrt_constraint_point* cp) const;

    class PartnerIndex;
    void CopyToCoincidentGraphs(const mrt_constraint& diagonal);

    MrtIntersectionContext& m_ctx;
    MrtPlanarGraph* m_graph = nullptr;
    MrtTriangulationOutput* m_out = nullptr;
    // The coincident graphs by where their triangles lie, made on the first diagonal that
    // many of them could take.
    std::unique_ptr<PartnerIndex> m_partners;
    bool m_partnersBuilt = false;
    uint8_t m_phase = 0;
    uint8_t m_orientation = 0;
    mrt_constraint* m_edges[3] = {nullptr, nullptr, nullptr};
    MrtPointLinksMap m_links;
    // The links describe the graph's list as it stands (cleared by every change to it that
    // the links do not follow).
    bool m_linksCurrent = false;
    uint32_t m_nextGroup = 1;
    // While the contact sweep's pairs are handled: the crossings it made.
    const MrtContactSweep* m_sweep = nullptr;
    // While pieces are emitted, made when a point has many leaving constraints:
    // (first serial << 32 | second serial, constraint), sorted.
    mutable std::vector<std::pair<uint64_t, mrt_constraint*>> m_byEnds;
    // The stack of the face triangulation: point and chain flag (1 lower, 0 upper).
    std::vector<std::pair<mrt_constraint_point*, int>> m_stack;
    // Scratch of MergeDuplicates.
    std::vector<std::tuple<uint64_t, uint32_t, mrt_constraint*>> m_byEndsAndPlace;
    // Scratch of BuildPointLinks: the ends, and the runs of them at one point.
    struct End {
        mrt_constraint_point* first;
        mrt_constraint* second;
        uint32_t at; // the place in the list's order of ends
    };
    std::vector<End> m_ends;
    // (first end, past the last, place of the point in the links replaced or 0)
    struct EndGroup {
        uint32_t first, last, rank;
    };
    std::vector<EndGroup> m_endGroups;
    // Scratch of TriangulateFaces: each constraint's faces below and above, the chain items
    // by face and the chains counted into place.
    struct FaceScratch {
        std::vector<uint32_t> below, above, lowerStart, upperStart, at;
        std::vector<std::pair<uint32_t, mrt_constraint*>> lowerItems, upperItems;
        std::vector<mrt_constraint*> lower, upper;
    };
    FaceScratch m_faces;
};
