#pragma once
// Where a window of a given width and height goes in a cell by its EGridPosition flags; the
// grid layout and the cell grid differ only in where they start, how far anchored edges stay
// from the cell and how far filled edges do.
#include "platform/mfc/AfxTypes.h"

namespace hvn::dyn {

struct CellInsets {
    long left = 0, top = 0, right = 0, bottom = 0;
};

// Flags in the order of their values, later ones winning on their axis.
CRect PlaceInCell(const CRect& cell, long width, long height, unsigned flags, const CRect& start,
                  const CellInsets& anchored, const CellInsets& filled);

} // namespace hvn::dyn
