#pragma once
// The modelling operators' part in the slots of the layers below them: installed, the
// hole-filling step of the repair closes planar holes with MStlBorderFiller, ruled ones
// with MRuledSurfaceBorderFiller and grid ones with MStlSurfaceGridOperator.

// True fills the slots (the repair's planar, ruled and grid filler creators); false empties
// them.
void RegisterModellingServices(bool install);
