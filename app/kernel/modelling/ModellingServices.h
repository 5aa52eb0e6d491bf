#pragma once
// The modelling operators' part in the slots of the layers below them: installed, the
// hole-filling step of the repair closes planar holes with MStlBorderFiller, ruled ones
// with MRuledSurfaceBorderFiller and grid ones with MStlSurfaceGridOperator; the tetrahedral
// lattice ("MStlOperatorTetraLattice") and the internal-structure pattern filler
// ("MStlOperatorInternalStructurePatternFiller") are made by name through the operator
// creator registry.

// True fills the slots (the repair's planar, ruled and grid filler creators, the two
// operators' creators); false empties them.
void RegisterModellingServices(bool install);
