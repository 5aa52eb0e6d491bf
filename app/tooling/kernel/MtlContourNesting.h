#pragma once
// The order of a parting line's contours that the surface steps expect: every hole right
// after the contour that encloses it.
#include "kernel/field2d/MtlSingleBorder.h"
#include "kernel/mesh/containers/DList.h"

// A crossing of a scan line with a contour.
struct MIntersectionValue {
    double value = 0;
    MtlSingleBorderContour* contour = nullptr;
};

// Crossings by value ascending; a new crossing goes before those of equal value.
class MIntersectionValueList : public S_LIST<MIntersectionValue> {
public:
    MIntersectionValueList() { Restart(); }
    // Empties the list and keeps it sorted.
    void Restart();
    Node* Insert(double value, MtlSingleBorderContour* contour) { return InsertSorted({value, contour}); }
};

// Outer contours keep their order; each hole goes right after the innermost contour that
// is open where the hole's middle line first meets it (holes placed later in front of
// earlier ones there); a hole enclosed by none stays at the end, in its order. Outer
// flags must be set beforehand; every contour's mark is set afterwards.
void NestContours(MtlSinglePartingBorder& border);
