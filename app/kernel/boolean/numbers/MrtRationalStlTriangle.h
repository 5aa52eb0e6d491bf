#pragma once
// An exact triangle of a boolean run: a piece of a cut triangle or a whole input triangle.
#include <cstdint>

#include "kernel/boolean/numbers/HvnRationalMemory.h"

struct MStlTriangle;
class MrtRationalStlPoint;

// Flag bits.
enum : uint8_t {
    MRT_PIECE_SIDE_BITS = 0x03,      // the side code given at construction
    MRT_PIECE_STACKED = 0x04,        // one of a coincident stack, written only with the next bit
    MRT_PIECE_STACK_KEPT = 0x40,     // the one piece its stack leaves in the result
    MRT_PIECE_CROSS_EDGE0 = 0x08,    // classification may cross edge 0 (vertex 0 to 1)
    MRT_PIECE_CROSS_EDGE1 = 0x10,
    MRT_PIECE_CROSS_EDGE2 = 0x20,
    MRT_PIECE_WAITING = 0x80         // waiting for classification
};

// The winding label of a piece that classification has not reached.
constexpr int8_t kMrtUnlabelled = 100;

class MrtRationalStlTriangle : public HvnRational::RationalMemObject {
public:
    // Vertices in the source's orientation; side code 1 or 2 is also the first label.
    MrtRationalStlTriangle(MrtRationalStlPoint* v0, MrtRationalStlPoint* v1, MrtRationalStlPoint* v2,
                           MStlTriangle* source, int sideCode);
    MrtRationalStlTriangle(const MrtRationalStlTriangle&) = default;
    MrtRationalStlTriangle& operator=(const MrtRationalStlTriangle&) = default;

    int GetSideCode() const { return flags & MRT_PIECE_SIDE_BITS; }

    MStlTriangle* source;
    uint32_t colour;   // the source's colour word, 0x80FFFFFF without one
    uint8_t attribute; // the source's attribute byte, given to the result triangle
    MrtRationalStlPoint* vertices[3];
    int8_t winding;    // kMrtUnlabelled until classified
    uint8_t flags = 0;
    uint8_t onCut[3] = {0, 0, 0}; // per edge, set by the triangulation
};
