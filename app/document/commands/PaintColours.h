#pragma once
// Painting marked triangles: the paint tool's mode (assign or remove the colour) and the
// undoable colouring of the marked triangles of the parts a command acts on.
#include <cstdint>

namespace PaintColours {

// The paint tool's mode for the process: false assigns the colour, true removes it.
bool& RemoveMode();

// Colours the marked triangles of the active data set's selected parts with the colour
// (red in the lowest byte), or takes their colour away in remove mode, as one undo step
// (kind 305); the marks stay only with `keepMarks`. False when no part is selected or
// nothing was coloured.
bool ColorMarkedTrianglesOfSelectedParts(uint32_t colour, bool keepMarks);

} // namespace PaintColours
