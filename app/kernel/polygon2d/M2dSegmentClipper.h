#pragma once
// Clips single open segments by a region of closed integer contours, exactly as the 2D
// boolean does when the segments enter it as marked lines and the lines of winding 1 are
// kept: the same subdivision of long lines (so the same cut points), the same exact cuts,
// a piece on a region line dropped, the kept pieces of one segment joined where they meet
// and every end written as the integer part of its exact position. It does without the
// graph: the region's lines sit in a uniform grid, a segment asks the cells along it, and
// the winding along a segment is counted once by a ray and then followed from cut to cut.
#include <cstdint>
#include <vector>
#include "kernel/polygon2d/ContourLayer.h"

struct M2dClippedSegment {
    int32_t x1, y1, x2, y2;
};

class M2dSegmentClipper {
public:
    // The region as the boolean takes it unreversed: clockwise contours enclose winding 1.
    explicit M2dSegmentClipper(const MIntBorder& region);

    // False when the region has an open contour, whose lines bound no area: such a region
    // is left to the boolean.
    bool Usable() const { return m_usable; }
    // Appends the pieces of (x1, y1)-(x2, y2) that run through winding 1, in order from
    // (x1, y1). A segment of one point gives nothing.
    void Clip(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<M2dClippedSegment>& out);

private:
    struct Edge {
        int32_t ax, ay, bx, by;
    };
    // A place along a piece where the region touches it: t / d from the piece's start.
    struct Contact {
        int64_t t, d;
        // +1 or -1: a proper crossing of one region line, changing the winding by that;
        // 0: anything else (an end or vertex on the piece, a collinear line), after which
        // the winding is counted afresh.
        int change;
    };
    struct Overlap {
        int64_t t0, d0, t1, d1;
    };

    void AddEdge(int32_t ax, int32_t ay, int32_t bx, int32_t by);
    void BuildGrid();
    // Calls visit(index, line) once for each region line registered in the cells.
    template <class Visit>
    void VisitCells(int64_t r0, int64_t r1, int64_t c0, int64_t c1, Visit&& visit);
    // Region lines whose box meets the box, each once.
    void Candidates(int64_t minX, int64_t minY, int64_t maxX, int64_t maxY);
    // Winding (counter-clockwise positive) at (xn / den, yn / den), a point on no region line.
    int WindingAt(__int128 xn, __int128 yn, __int128 den);
    void TestPiece(int32_t ax, int32_t ay, int32_t bx, int32_t by, const Edge& e);

    bool m_usable = true;
    std::vector<Edge> m_edges;
    int64_t m_minX = 0, m_minY = 0, m_maxX = -1, m_maxY = -1;
    int64_t m_cellW = 1, m_cellH = 1;
    int64_t m_cols = 0, m_rows = 0;
    std::vector<uint32_t> m_cellStart;
    std::vector<uint32_t> m_cellEdges;
    std::vector<uint32_t> m_stamp;
    uint32_t m_query = 0;
    std::vector<uint32_t> m_candidates;
    std::vector<Contact> m_contacts;
    std::vector<Overlap> m_overlaps;
    std::vector<int32_t> m_polyline;
};
