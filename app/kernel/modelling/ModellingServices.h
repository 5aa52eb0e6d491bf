#pragma once
// The modelling operators' part in the slots of the layers below them: installed, the
// hole-filling step of the repair closes planar holes with MStlBorderFiller and ruled
// ones with MRuledSurfaceBorderFiller.

// True fills the slots (the repair's planar and ruled filler creators); false empties them.
void RegisterModellingServices(bool install);
