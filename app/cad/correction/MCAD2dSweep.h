#pragma once
// The slicing engine's plane sweep over trimming loops: an edge per loop segment that
// remembers its loop, its place in it and whether its ends are touching points, with two
// notifiers: crossings between segments (neighbouring segments and flagged touching points
// excepted) and the nesting of the loops (one outer loop, holes inside it and not inside
// each other), read from the crossings of a vertical line at every loop's leftmost point.
#include <cstdint>
#include <set>

#include "cad/loops/MCADLoop.h"
#include "slicing/sections/M2dSweepAlgorithm.h"

class MCAD2dEdge : public M2dSweepAlgorithmEdge {
public:
    MCAD2dEdge(const MCADUV& a, const MCADUV& b, bool closing, bool touchA, bool touchB, MCADLoop* loop,
               int32_t segmentIndex);
    virtual void CopyFrom(const MCAD2dEdge& other) { *this = other; }
    // The lower point (smaller u, then smaller v; b of two equal ones) becomes the first;
    // each touching flag follows its point.
    virtual void SetEnds(const MCADUV& a, const MCADUV& b, bool touchA, bool touchB);

    bool m_closing = false;
    bool m_touchFirst = false;
    bool m_touchSecond = false;
    MCADLoop* m_loop = nullptr;
    // 1-based in its loop; -1 for an edge of no loop.
    int32_t m_segmentIndex = -1;
};

class MCAD2dSweepAlgorithm : public M2dSweepAlgorithm {
public:
    using M2dSweepAlgorithm::M2dSweepAlgorithm;
    // An edge per pair of consecutive points; a point identical to its predecessor (flags
    // included) adds none.
    virtual void AddFin(const MCADFin& fin);
};

// An edge per segment of every loop of at least four points.
void AddLoops(MCAD2dSweepAlgorithm& sweep, MCADLoopList& loops);

class MCAD2dSweepAlgorithmNotifierIntersectionCheck : public M2dSweepAlgorithmNotifierIntersectionCheck {
public:
    bool EdgesIntersect(const M2dSweepAlgorithmEdge& edge, const M2dSweepAlgorithmEdge& active) override;
    virtual bool IntersectsLoopEdges(const MCAD2dEdge& edge, const MCAD2dEdge& active) const;
};

class MCAD2dSweepAlgorithmNotifierContainmentCheck : public M2dSweepAlgorithmNotifierBase {
public:
    bool OnInsertEdge(const M2dSweepActiveEdges& active, const M2dSweepAlgorithmEdge& edge) override;
    // Checked once per loop, at its first (leftmost) start.
    virtual bool CheckContainment(const M2dSweepActiveEdges& active, const MCAD2dEdge& edge);

    std::set<const MCADLoop*> m_seenLoops;
    const MCADLoop* m_outerLoop = nullptr;
};
