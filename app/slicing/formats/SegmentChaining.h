#pragma once
// Loose cut segments of a layer record chained into polylines, open polylines joined across
// small gaps, short ones dropped and the result written back: closed polylines as contours,
// open ones as vector runs. Built for layers of millions of segments: chaining goes by a
// hash of end points and gap closing by a grid of end points, so no pass is quadratic.
#include <cstdint>
#include <deque>
#include <vector>

#include "kernel/polygon2d/ContourLayer.h"

struct ChainedPolyline {
    std::deque<CONTOUR_POINT> points;
    uint8_t outer = 0;
    uint8_t clockwise = 0;
    bool closed = false;
    CONTOUR_BOUNDS bounds;
};

struct PolylineStore {
    int32_t height = 0;
    CONTOUR_BOUNDS sourceBounds; // of the record's vector list
    std::vector<ChainedPolyline> closed;
    std::vector<ChainedPolyline> open;
};

// The record's vector runs, read as segments of four values (x1, y1, x2, y2), replace the
// store's content; zero-length segments are skipped and a trailing part of a run shorter
// than a segment is ignored.
void BuildPolylinesFromSegments(PolylineStore& store, const LIST_CONTOUR& record);
// Joins open polylines whose ends lie at most `gap` apart (truncated to an integer units),
// closing a polyline whose own ends meet. An end with two candidates equally near (within
// 1e-6) is not joined.
void CloseGapsUpTo(PolylineStore& store, float gap);
// CloseGapsUpTo for gap/steps, 2 gap/steps ... up to `largestGap`; nothing when the step is
// below one unit.
void CloseGapsInSteps(PolylineStore& store, int32_t largestGap, uint16_t steps);
enum class PolylineSet { Open = 0, Closed = 1 };
// Removes the polylines of the set whose length (a closed one's closing segment not
// counted) stays below `minimum`; returns the length of the last polyline measured.
double RemoveShortPolylines(PolylineStore& store, int32_t minimum, PolylineSet set);
// Appends the closed polylines as contours (kind byte 1) and the open ones as vector runs (kind 1)
// and updates the record's bounds; nothing happens for an empty store. False when memory
// ran out (what was appended stays).
bool ConvertPolylinesToLayerData(const PolylineStore& store, LIST_CONTOUR& record);
