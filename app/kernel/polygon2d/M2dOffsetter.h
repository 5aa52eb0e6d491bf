#pragma once
// The contour offsetter: every edge of a set of integer contours moves sideways by a
// signed distance (positive: to its right, which shrinks clockwise material and grows
// holes), and the region the moved contours bound comes back cleaned through the 2D
// boolean. Corners get miter points within a miter limit, bevels beyond it, or arcs
// within a chord tolerance; per-point distances, moving only marked points, bands and
// per-point Z values carried through the union are options.
#include <cstdint>
#include "kernel/polygon2d/ContourLayer.h"
#include "kernel/polygon2d/M2dContourOffset.h"

class M2dBoolean;

class M2dOffsetter {
public:
    M2dOffsetter();
    virtual ~M2dOffsetter();
    M2dOffsetter(const M2dOffsetter&) = delete;
    M2dOffsetter& operator=(const M2dOffsetter&) = delete;

    // Empties input, work and result and points output back at result.
    virtual void Clear();
    // Called for every contour once its vertex records are final, before the write-back.
    virtual void OnContourOffset(MIntBorderContour* contour);

    // Replaces input by a copy of the border: every contour with points, its points' x,
    // y, data and tag in ring order from its head, and its closed, outer, group and spare
    // flags.
    void SetInputContours(const MIntBorder& border);
    // As SetInputContours(*output), but the output's contours themselves move over to
    // input (no copy; output is left empty): the way to chain passes over a border of
    // many contours.
    void TakeOutputAsInput();
    // Offsets input (consumed; emptied when closed contours alone go to the own boolean)
    // into *output, or leaves the union in *externalBoolean.
    // With an open contour in input the results are appended to *output; otherwise
    // *output is emptied first.
    void Offset(int32_t distance);

    void OffsetContour(MIntBorderContour* contour);
    void MergeOffsetContours();

    int32_t distance = 0;
    int32_t chordTolerance = 1000;
    bool perPointDistance = false;
    bool keepZInfo = false;
    bool roundCorners = false;
    bool band = false;
    bool workOnCopies = false;
    bool hasOpenContours = false;
    bool noSimplify = false;
    double simplifyFactor = 0.05;
    MIntBorder input;
    MIntBorder work;
    MIntBorder result;
    MIntBorder* output = &result;
    M2dBoolean* externalBoolean = nullptr;
    double miterRatio = 2.0;
    bool dropSpikes = false;
    bool markVertexPoints = false;
    bool markedPointsOnly = false;
    bool writeBack = true;
    M2dContourOffset worker;

private:
    void RemoveVanishingContours();
};

// How callers choose the corners of an offset.
struct OffsetCornerStyle {
    bool roundCorners = false;
    bool markVertexPoints = false;
    int32_t chordTolerance = 1000;
    double miterRatio = 2.0;

    // Round: the record's chord tolerance; sharp: its miter ratio and tolerance 1000.
    void ApplyTo(M2dOffsetter& offsetter) const;
};

// input offset by distance into output (emptied first unless input holds an open
// contour), with the style's corners (miter ratio 2 when null). Returns true.
bool OffsetBorderWithCornerStyle(const OffsetCornerStyle* style, const MIntBorder& input, MIntBorder& output,
                                 int32_t distance);

// Reverses every contour (an open one then starts at its former last point).
void ReverseContours(MIntBorder& border);
// Duplicate consecutive points and points within 0.0005 mm of the segment joining their
// neighbours (projection strictly inside it) go; contours below 3 points are left alone.
bool RemoveCollinearContourPoints(MIntBorderContour& contour);
// Every contour through RemoveCollinearContourPoints, except that a point whose removal
// would let the new edge cross, touch or fold onto another edge of the border stays (a
// simple border stays simple); closed contours left with fewer than 3 points are deleted.
// True when every reduction succeeded.
bool RemoveDegenerateContours(MIntBorder& border);
