#pragma once
// Narrow pits in the ground a wall stands on, bridged along whole plane chains.
#include <cstdint>

class MSupportSurface;

// Lower lines of every dip shorter than `limit` (strictly, and longer than 0) re-based onto
// the levels around it; nothing for a limit of 0 or below.
void FilterShortDips(MSupportSurface& surface, int32_t limit);
