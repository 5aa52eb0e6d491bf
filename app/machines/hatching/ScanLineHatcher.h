#pragma once
// Even-odd hatching of closed contours by parallel scan lines at a fixed spacing, turned by
// a quarter or by any angle, and the grid the lines lie on. The hatcher sweeps the lines
// across the contours' edges: an edge counts for the lines at positions p with
// min <= p < max of its ends across the lines, so a vertex counts once and an edge along the
// lines never. Everything a run uses belongs to the hatcher and its output, so hatchers on
// different threads never share state.
#include <cstdint>
#include <vector>

#include "kernel/polygon2d/ContourLayer.h"

// The segments of a hatcher's last run, in the hatch frame: the contours' points are turned
// into it (Rotate) before sweeping, so the lines run along its second axis.
class HatchLines {
public:
    enum RotationMode : int32_t { NoTurn = 0, QuarterTurn = 2, AnyAngle = 100 };
    // A hatch line's piece inside the contours: at `position` across the lines, from `first`
    // to `second` along them (first <= second).
    struct Segment {
        int32_t position;
        int32_t first;
        int32_t second;
        bool operator==(const Segment&) const = default;
    };

    HatchLines() { SetRotationMode(NoTurn); }
    // NoTurn and QuarterTurn set the matrices; other modes are only stored.
    void SetRotationMode(int32_t mode);
    void SetRotationAngle(double degrees);
    // Into the hatch frame; coordinates past the int32 range saturate.
    void Rotate(int32_t& x, int32_t& y) const;
    void Clear() { segments.clear(); }

    int32_t rotationMode = NoTurn;
    double angle = 0;
    // The turns by -angle and by +angle (the second carries contour points into the frame),
    // row-major.
    double turnBack[2][2] = {{1, 0}, {0, 1}};
    double turn[2][2] = {{1, 0}, {0, 1}};
    std::vector<Segment> segments;
    int32_t spacing = 0;
    int32_t offset = 0;
    // The box of the turned points of the last run (min above max when it had none).
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
};

class ScanLineHatcher {
public:
    explicit ScanLineHatcher(HatchLines& output) : m_output(output) {}
    ScanLineHatcher(const ScanLineHatcher&) = delete;
    ScanLineHatcher& operator=(const ScanLineHatcher&) = delete;

    // Replaces the output's segments by the hatch of the contours (each closed through its
    // last-to-first edge) on the lines at offset + k * spacing. A spacing below 1 gives none.
    void Run(int32_t offset, int32_t spacing, const LIST_CONTOUR& contours);
    // Again with the offset of the last run.
    void Rerun(const LIST_CONTOUR& contours, int32_t spacing) { Run(m_offset, spacing, contours); }

    // The same run over contours handed point by point: Begin, the points of each contour
    // followed by EndContour, then Finish (which closes a last contour left open).
    void Begin(int32_t offset, int32_t spacing);
    void AddPoint(int32_t x, int32_t y);
    void EndContour();
    void Finish();

private:
    // An edge: the sweep coordinate of its lower and upper end across the lines, and the
    // coordinate along the lines at each; linked into the active list while swept.
    struct Edge {
        int32_t low, high;
        int32_t atLow, atHigh;
        Edge* previous;
        Edge* next;
    };
    void AddEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

    HatchLines& m_output;
    int32_t m_offset = 0;
    int32_t m_spacing = 0;
    std::vector<Edge> m_edges;
    // The contour being handed over: its first and its last point, turned.
    bool m_open = false;
    int32_t m_first[2] = {0, 0};
    int32_t m_last[2] = {0, 0};
    // The edges and the sweep's lists, kept for their capacity.
    struct Event {
        int64_t line;
        Edge* edge;
    };
    std::vector<Event> m_starts, m_ends;
    std::vector<int64_t> m_values;
};

// The smallest value >= a on the grid phase + k * step (k any integer), saturated to int32;
// a for a step below 1. A phase outside [0, step) stands for the same grid.
int32_t NextGridValue(int32_t a, int32_t step, int32_t phase);
