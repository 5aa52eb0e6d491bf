#pragma once
// Questions about the triangles around one edge, answered from the point fans.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>
#include "kernel/mesh/elements/MStlElements.h"

struct MStlEdgeRecord {
    MStlTriangle* triangle;
    MStlPoint* third;
    uint8_t edge; // index of the shared edge in the triangle
};

// State of one collecting query: the triangles running the asked edge p->q (forward)
// and q->p (backward). Callers keep one and reuse it, so the lists keep their storage.
class MStlEdgeQuery {
public:
    MStlEdgeQuery()
    {
        forward.reserve(10);
        backward.reserve(10);
    }
    // Fills forward and backward for the edge p->q; walks the smaller fan. When each
    // direction has exactly one triangle, returns the one running walked->other (see
    // walkedIsSecond), else null.
    MStlTriangle* Collect(MStlPoint* p, MStlPoint* q);

    // List 0: the edge from the caller's first point to its second; list 1: the other way.
    std::vector<MStlEdgeRecord>& Edges(int list) { return list ? backward : forward; }
    const std::vector<MStlEdgeRecord>& Edges(int list) const { return list ? backward : forward; }
    // The caller's two points, in the order given.
    MStlPoint* GetFirstGiven() const { return walkedIsSecond ? other : walked; }
    MStlPoint* GetSecondGiven() const { return walkedIsSecond ? walked : other; }

    std::recursive_mutex lock;
    // The point whose fan is walked (the one with fewer triangles) and the other one.
    MStlPoint* walked = nullptr;
    MStlPoint* other = nullptr;
    std::vector<MStlEdgeRecord> forward, backward;
    // Clear: only the edge from the caller's first point to its second is collected.
    bool collectBackward = true;
    // Set when the walked point is the one the caller gave second.
    bool walkedIsSecond = false;
};

using EdgeTriangleQuery = MStlEdgeQuery;

// Orders the two points: the one with fewer triangles is walked (ties: the lower address).
void SetEdgeQueryPoints(MStlEdgeQuery& query, MStlPoint* a, MStlPoint* b);
// Fills both lists for the points set; when each direction holds exactly one triangle, the
// one running walked->other (list walkedIsSecond), else null.
MStlTriangle* CollectEdgeTriangles(MStlEdgeQuery& query);

// The triangle across edge k of t as the neighbour cache's query finds it (exactly one
// triangle running each way over the edge, the other way's one), from the fans alone and
// without the shared query: any number of threads may ask at once.
MStlTriangle* FindLonePartnerAcrossEdge(const MStlTriangle* t, int k);
// The first triangle of p's fan other than `excluded` that also uses q.
MStlTriangle* FindOtherTriangleOnEdge(MStlPoint* p, const MStlTriangle* excluded, MStlPoint* q);
// Other triangles on edge k of t (walking the fan of corner k+1); `last` the last counted.
int32_t CountEdgeNeighbours(const MStlTriangle* t, int k, MStlTriangle*& last, bool consistentOnly);
// Triangles on p-q (only p->q when forwardOnly); the first running p->q with its third corner.
int32_t GetEdgeTriangles(MStlPoint* p, MStlPoint* q, MStlTriangle*& triangle, MStlPoint*& third,
                         bool forwardOnly);
bool GetManifoldEdgeTriangles(MStlPoint* p, MStlPoint* q, MStlTriangle*& forward, MStlTriangle*& backward);
void GetEdgeTriangleCounts(MStlPoint* p, MStlPoint* q, MStlTriangle*& backwardSingle, MStlTriangle*& forwardSingle,
                           int32_t& forwardCount, int32_t& backwardCount);

// Forward range over the triangles that have both points as corners, in the order of the
// smaller fan.
class MStlEdgeTriangleIterator {
public:
    MStlEdgeTriangleIterator() = default;
    MStlEdgeTriangleIterator(const MStlBase* mesh, MStlPoint* a, MStlPoint* b, bool atEnd);
    MStlTriangle* operator*() const { return m_scanned->fan[m_position]; }
    MStlEdgeTriangleIterator& operator++()
    {
        Seek(m_position + 1);
        return *this;
    }
    bool operator==(const MStlEdgeTriangleIterator& o) const
    {
        return m_mesh == o.m_mesh && m_scanned == o.m_scanned && m_other == o.m_other && m_position == o.m_position;
    }
    bool operator!=(const MStlEdgeTriangleIterator& o) const { return !(*this == o); }

private:
    void Seek(uint32_t from);
    const MStlBase* m_mesh = nullptr;
    MStlPoint* m_scanned = nullptr;
    MStlPoint* m_other = nullptr;
    uint32_t m_position = 0;
};

struct MStlEdgeTriangleRange {
    MStlEdgeTriangleIterator first, second;
    MStlEdgeTriangleIterator begin() const { return first; }
    MStlEdgeTriangleIterator end() const { return second; }
};

// How many fans the triangles round p make, joined across the sides through p that they
// share (all of a side's triangles where it has more than two): more than one where parts
// of the surface only touch at p, which a solid may not. 0 for a point without triangles.
// `fanOf`, when given, gets each fan triangle's fan, numbered from 0 in fan order.
uint32_t CountFansRoundPoint(const MStlPoint* p, std::vector<uint32_t>* fanOf = nullptr);
// The mesh's points round which the triangles make more than one fan; `points`, when
// given, gets them in the mesh's point order.
size_t CountPinchedPoints(MStlBase& mesh, std::vector<MStlPoint*>* points = nullptr);

MStlEdgeTriangleRange EdgeTrianglesBegin(const MStlBase* mesh, MStlPoint* a, MStlPoint* b);
MStlEdgeTriangleRange EdgeTrianglesEnd(const MStlBase* mesh, MStlPoint* a, MStlPoint* b);
