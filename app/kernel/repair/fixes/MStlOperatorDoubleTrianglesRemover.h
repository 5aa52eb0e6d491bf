#pragma once
// Removes triangles that lie on the same three points as another one, on a whole mesh or
// on one feature of a mesh (only the feature's triangles are compared). Two modes say what
// becomes of copies with the same corner order and of pairs with reversed order: 0 leave
// them, 1 keep the first in the operand's order and remove the rest, 2 remove them all;
// any other value counts as 0.
#include <cstdint>
#include "kernel/mesh/elements/MStlOperand.h"

class MStlOperatorDoubleTrianglesRemover : public MOperatorBase {
public:
    // False for an operand that is neither a mesh nor a feature of one (nothing changes).
    bool Run() override;

    int32_t sameOrientationMode = 0;
    int32_t oppositeOrientationMode = 0;
    uint32_t removedCount = 0; // triangles the last run removed
};
