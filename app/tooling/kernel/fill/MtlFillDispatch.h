#pragma once
// Filling a parting surface by its fill type: the operator of the type runs on the
// surface and the surface records the type it was filled with.
#include <cstdint>
#include "tooling/kernel/fill/MtlOperatorFill.h"

enum : int32_t {
    FILL_TYPE_NONE = -1, // not filled
    FILL_TYPE_X = 0,
    FILL_TYPE_Y = 1,
    FILL_TYPE_Z = 2,
    FILL_TYPE_USER_DIRECTION = 3,
    FILL_TYPE_HORIZONTAL = 4, // on the surface's plane as stored
    FILL_TYPE_HORIZONTAL_LOWEST = 5, // on the lowest height of the lower side
    FILL_TYPE_HORIZONTAL_HIGHEST = 6, // on the highest height of the upper side
    FILL_TYPE_FREEFORM = 7,
    FILL_TYPE_OFFSET = 8,
    FILL_TYPE_NORMALS = 9,
    FILL_TYPE_CENTER = 10
};

// False without doing anything unless the surface is joined; otherwise both sides are
// reset and the operator fills them.
bool FillWithOperator(MtlPartingSurface& surface, MtlOperatorFillBase& op);
// Both sides reset; a joined surface filled by the operator (false when it fails), an
// unjoined one's sides flat-filled each on its own; then the sides laid on the plane.
bool FillHorizontally(MtlPartingSurface& surface, MtlOperatorFillHorizontal& op);
// A refill request (onRequest) while the field's autoFill is clear only resets the sides
// and marks the surface not filled (false). Otherwise the operator of the fill type runs
// and the type becomes the applied one (true); a type outside 0..10 changes nothing
// (false). A freeform grid that would be too fine is refused (false) with the sides as they
// were.
bool FillSurface(MtlPartingSurface& surface, bool onRequest);
// The fill type (the applied one too while the surface is filled); with `refill` the
// surface is filled at once, also while autoFill is clear. The fill's result, or false.
bool SetSurfaceFillType(MtlPartingSurface& surface, int32_t type, bool refill);
