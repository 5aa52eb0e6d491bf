#pragma once
// Runs of a contour on a border that tracks partners: maximal stretches of consecutive
// records whose partners lie on contours of one and the same border.
#include "kernel/mesh/features/MStlSurfaceBorder.h"

struct MStlPartnerRunIterator {
    MStlContourPoint* record = nullptr;
    bool moved = false;
};

struct MStlPartnerRun {
    MStlContourPoint* start = nullptr;
    MStlContourPoint* end = nullptr;
    bool whole = false;
};

// The border of the contour that holds the record's partner (the partner is found first when
// not valid); null without one.
MStlSurfaceBorder* GetPartnerBorder(MStlContourPoint* record);
// Forward from the iterator's record to the first record with another partner border (true),
// or back round to the start (false).
bool NextPartnerRunEnd(MStlPartnerRunIterator& it);
// Backward from the iterator's record while the partner border stays the same; the iterator
// ends on the run's first record. False when the walk came round to the start.
bool PreviousPartnerRunStart(MStlPartnerRunIterator& it);
// The run through the record; the whole contour (from its first record) when it has one
// partner border all round.
MStlPartnerRun GetPartnerRun(MStlContourPoint* record);
