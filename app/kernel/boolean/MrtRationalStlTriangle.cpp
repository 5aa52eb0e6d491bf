/*
 * Builds a piece on three exact points, with colour and attribute copied from its source triangle
 * if there is one.
 */
#include "kernel/boolean/numbers/MrtRationalStlTriangle.h"

#include "kernel/mesh/elements/MStlElements.h"

MrtRationalStlTriangle::MrtRationalStlTriangle(MrtRationalStlPoint* v0, MrtRationalStlPoint* v1,
                                               MrtRationalStlPoint* v2, MStlTriangle* source_, int sideCode)
    : source(source_), colour(0x80FFFFFFu), attribute(0), vertices{v0, v1, v2}
{
    if (source) {
        colour = *source->GetColor();
        attribute = source->attributes[2];
    }
    const int side = sideCode & 3;
    flags = uint8_t((flags & ~MRT_PIECE_SIDE_BITS) | MRT_PIECE_CROSS_EDGE0 | MRT_PIECE_CROSS_EDGE1 |
                    MRT_PIECE_CROSS_EDGE2 | side);
    // Only the low two bits count: a sideCode of 6 gives 2, while 4 gives 0 and stays unlabelled.
    winding = side == 1 || side == 2 ? int8_t(side) : kMrtUnlabelled;
}
