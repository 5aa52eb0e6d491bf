#pragma once
// Parallel scan lines across many contour edges at once, and the hatch segments of a
// contour list that they give. An edge is crossed by the line at c when c lies in the
// half-open range between its ends across the lines, so a closed contour is crossed an
// even number of times by every line.
#include <cstdint>
#include <vector>

#include "kernel/polygon2d/ContourLayer.h"

// An edge in line coordinates: `a` across the lines, `b` along them; `owner` travels with
// its crossings (a contour's index, say).
struct ScanEdge {
    double a0, a1;
    double b0, b1;
    uint32_t owner;
};

struct ScanCrossing {
    double at;
    uint32_t owner;
};

// The lines have to come in ascending order; the edges a line crosses stay in an active set
// between lines, so the work is the sorting plus the crossings themselves, not lines times
// edges.
class ScanLineSweep {
public:
    explicit ScanLineSweep(std::vector<ScanEdge> edges);
    // The crossings of the line at `line`, sorted along it (ties by owner).
    const std::vector<ScanCrossing>& Advance(double line);

private:
    std::vector<ScanEdge> m_edges;
    std::vector<uint32_t> m_byLow, m_byHigh, m_active, m_slot;
    size_t m_nextLow = 0, m_nextHigh = 0;
    std::vector<ScanCrossing> m_crossings;
};

struct HatchSegment {
    int32_t x1, y1, x2, y2;
};

// The hatch of the list's closed contours (even-odd) by lines along (dirX, dirY) at the
// multiples of `spacing` across them, appended to `out` with their ends rounded. False, with
// nothing added, for a spacing below 1, a zero direction or more than 16 M lines.
bool HatchContourList(const LIST_CONTOUR& list, double dirX, double dirY, int32_t spacing,
                      std::vector<HatchSegment>& out);
