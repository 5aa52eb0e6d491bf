#pragma once
// Pieces of different triangles that lie on one another (the same three exact corners, as
// where two operands share a face) form a coincident stack. Their winding labels tell how
// the layers of the stack lie one behind the other, but a result must not read them piece by
// piece: two layers facing away from each other would both be kept as a double wall, two of
// the same facing both dropped or both kept. A stack is read as a whole instead: from the
// labels of its outer layers come the windings on its two sides, and the stack is a face of
// the result exactly when one side lies inside the kept region (winding above the keep
// label) and the other outside; then one piece facing out of the kept region stays and every
// other piece of the stack goes.
#include <cstddef>
#include <cstdint>

class MrtOperatorBoolean;

struct MrtStackCounts {
    size_t stacks = 0; // stacks of two or more pieces
    size_t kept = 0;   // of them, those that leave one piece
};

// Marks every piece of a stack with MRT_PIECE_STACKED, and the one kept with
// MRT_PIECE_STACK_KEPT; single pieces are left as they are. Runs after the classification.
MrtStackCounts MrtDecideCoincidentStacks(MrtOperatorBoolean& op, int32_t keepLabel);
