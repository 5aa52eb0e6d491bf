#pragma once
// Improves a patch of marked triangles by flipping edges: the two triangles on an edge
// (A, B) with opposite corners C and D become the two on the diagonal (C, D), where a
// criterion chosen by the mode asks for it.
#include <cstdint>
#include <set>
#include <vector>

class MStlBase;
struct MStlPoint;
struct MStlTriangle;

// Maps a mesh point into the plane of the circle test (the first two coordinates of the
// result are used).
class IFlipProjection {
public:
    virtual ~IFlipProjection() = default;
    virtual void Apply(const double in[3], double out[3]) const = 0;
};

struct FlipEdgeParameters {
    // 0 shorter diagonal, 1 circle test, 2 bend smoothing, 3 and 4 triangle quality,
    // 5 direction alignment, 6 projected area.
    int32_t mode = 2;
    // Attempts are passes times the initial number of candidate edges.
    int32_t passes = 3;
    double bendTolerance = 0.02; // radians
    double bendLimit = 0.7;      // radians
    bool skipAreaTest = false;
    bool useDirection = false;
    double direction[3] = {0, 0, 0};
    // An edge is considered only when its triangles' normals differ by less (radians).
    double maxAngle = 0.0;
};

class MStlBaseOperatorFlipEdge {
public:
    // Edges are ordered by length, then by the registered indices of their end points, so
    // the order of the flips does not depend on where points live in memory.
    struct EdgeKey {
        double length = 0;
        MStlPoint* low = nullptr;
        MStlPoint* high = nullptr;
        bool operator<(const EdgeKey& o) const;
    };

    MStlBaseOperatorFlipEdge(MStlBase* mesh, const FlipEdgeParameters& parameters);

    // False without a mesh; otherwise flips and answers true.
    bool Run();
    // True when at least one edge was flipped.
    bool FlipEdges(int32_t passes);
    // The candidate edges in the order they are tried: edges between two marked triangles.
    std::vector<EdgeKey> CollectCandidates() const;

    void SetProjection(const IFlipProjection* projection) { m_projection = projection; }
    const FlipEdgeParameters& GetParameters() const { return m_parameters; }
    // Of the last FlipEdges.
    int32_t GetAttempts() const { return m_attempts; }
    int32_t GetFlips() const { return m_flips; }

    // Triangle quality: kind 1 the radius ratio, kind 4 twice the area over the squared
    // longest edge; 0 when an edge is shorter than one unit. Higher is better.
    static double TriangleQuality(int kind, const double a[3], const double b[3], const double c[3]);

private:
    struct Quad;
    EdgeKey MakeKey(MStlPoint* a, MStlPoint* b) const;
    // The two triangles on a-b, one each way, and their opposite corners; false otherwise.
    bool GetQuad(MStlPoint* a, MStlPoint* b, Quad& q) const;
    bool FlipCriterion(const Quad& q) const;
    bool BendCriterion(const Quad& q) const;
    // The new diagonal's key; false when the flip would make a degenerate or doubled pair.
    bool FlipOneEdge(const Quad& q, EdgeKey& diagonal);
    void InsertIfFlippable(std::set<EdgeKey>& set, MStlPoint* a, MStlPoint* b) const;
    bool IsMarked(const MStlTriangle* t) const;

    MStlBase* m_mesh;
    FlipEdgeParameters m_parameters;
    const IFlipProjection* m_projection = nullptr;
    int32_t m_attempts = 0;
    int32_t m_flips = 0;
};
