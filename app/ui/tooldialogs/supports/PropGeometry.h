#pragma once
// The shape of a prop: a strong middle section and, at each end resting on the part, a thinner
// end section closed by a half-sphere; its profile along the axis, the rings round it and the
// triangle mesh made of them.
#include <cstdint>
#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"

class MStlBase;

namespace PropGeneration {

struct PropParameters {
    int32_t strongThickness = 0; // internal units: diameter, or side of a square prop
    int32_t endThickness = 0;
    int32_t endLength = 0; // each end section's length from its end point
    bool unite = false;
    bool preview = false;
    bool round = false; // 16 corners per ring; else 4
};

// Nodes (position along the axis from the start, width) between the two tips on the axis.
struct PropProfile {
    struct Node {
        double z, width;
    };
    double startTip = 0, endTip = 0;
    std::vector<Node> nodes;
};

PropProfile BuildPropProfile(double length, bool startSection, bool endSection, const PropParameters& parameters);

// The profile's rings and tips placed between the two points.
struct PropShape {
    MMPoint3d<double> startTip, endTip;
    std::vector<std::vector<MMPoint3d<double>>> rings;
};

PropShape PlacePropShape(const MMPoint3d<double>& start, const MMPoint3d<double>& end, bool startSection,
                         bool endSection, const PropParameters& parameters);

// The cross section of an end of this width at the point, facing the direction.
std::vector<MMPoint3d<double>> PropEndOutline(const MMPoint3d<double>& centre, const MMPoint3d<double>& direction,
                                              double width, bool round);

void BuildPropMesh(MStlBase& mesh, const MMPoint3d<double>& start, const MMPoint3d<double>& end, bool startSection,
                   bool endSection, const PropParameters& parameters);

} // namespace PropGeneration
