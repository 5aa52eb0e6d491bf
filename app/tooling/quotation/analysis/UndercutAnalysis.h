#pragma once
// The undercut and projected surface of the quoted part, seen along the opening direction
// (+z of its placed mesh): the projection's coverage layers are filled as flat regions,
// layer 0 gives the projected surface, the further layers (after an opening that drops
// regions narrower than the offset) the undercut area. The display body is one coloured
// slab per layer around a reference height below the part, deeper layers thicker.
#include <cstdint>

class MStlBase;

struct UndercutAreas {
    double projectedSurface = 0.0; // mm^2
    double undercut = 0.0;         // mm^2
    bool cancelled = false;
};

// The layer colours, 0x00BBGGRR: white, green, yellow, red, blue, then black.
uint32_t UndercutLayerColour(int layer);

// `result` is emptied and receives the slabs; `placed` is the part's mesh in its placed
// position (null: nothing is measured). A cancel through the status callback leaves
// `result` empty and the areas 0.
UndercutAreas UndercutAnalysis(MStlBase* placed, int32_t offset, MStlBase& result);

// The areas again from a display body that `UndercutAnalysis` made (as a saved quotation
// brings it back): each slab's fill lies flat below the middle height of the body, its
// mirror above; layer 0's white fill is the projected surface, the other layers' fill the
// undercut. Each fill triangle counts as the analysis counted it.
UndercutAreas UndercutAreasOfSlabs(MStlBase& slabs);
