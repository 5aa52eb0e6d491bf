#pragma once
// Outlines, level by level, what a cylindrical milling tool cannot reach on a part: the part
// is sliced by horizontal levels from its top down by a fixed step, each cross-section is
// compared with its opening (inside mode) or closing (outside mode) by the tool radius, and
// the contours of what is left over are stood up as vertical wall bands, each from its level
// up one step, facing to the left of the contour's direction, in an output mesh.
#include <cstdint>

#include "kernel/mesh/elements/MStlOperand.h"

class MStlBase;

class MStlBaseOperatorMill : public MStlBaseOperator {
public:
    // The operand is the part mesh (MStlOperand::KIND_MESH); its geometry stays as it is,
    // its points' and triangles' scratch bytes are the slicer's.
    bool Run() override { return Execute(); }
    // False without a part or an output, with a step that is not above 0, too small to
    // lower the level (the levels would never sink) or making more than kMaxLevels levels,
    // and when cancelled (checked at every level; the bands made so far stay).
    bool Execute();
    static constexpr double kMaxLevels = 100000;

    // Receives the bands (not owned).
    MStlBase* output = nullptr;
    // Tool radius in internal units: positive for inside mode, negative for outside mode.
    int32_t radius = 0;
    // Distance between levels and height of a band, in internal units.
    double step = 0;
    // Inside mode: the cross-section less its opening; otherwise the closing less the
    // cross-section.
    bool inside = false;
};
