#pragma once
// The modelling operators' part in the slots of the layers below them: installed, the
// hole-filling step of the repair closes planar holes with MStlBorderFiller.

// True fills the slots (the repair's planar-filler creator); false empties them again.
void RegisterModellingServices(bool install);
