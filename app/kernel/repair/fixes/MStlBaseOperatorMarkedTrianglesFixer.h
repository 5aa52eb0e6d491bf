#pragma once
// Closes the gaps of a marking: where the marked triangles of a mesh leave sharp notches,
// short notches or narrow gaps between facing parts of their border, the unmarked triangles
// that fill them are added to the mesh's marking. First every connected set of marked
// triangles becomes a region with its border contours; then all regions grow together, a
// triangle at a time, wherever the acceptance test below holds.
#include <cstdint>
#include "kernel/geometry/MMPoint.h"
#include "kernel/mesh/regions/MStlGrowBorder.h"

class MStlBaseOperatorMarkedTrianglesFixer : public MStlGrowBorder {
public:
    // Both stages on the grower's mesh (SetMesh); true. Without a mesh nothing happens.
    bool Fix();

    // While growing: the grower's own test, then a sharp or short notch or a narrow gap.
    bool FindCandidate() override;

    double angle = 5.0;         // degrees: notch opening and facing tolerance
    double maxEdgeLength = 0.0; // internal length units: notch edge and gap width limit

private:
    bool IsSharpNotch() const;
    bool IsShortNotch() const;
    bool BridgesNarrowGap() const;
    bool IsNearEdge(const Point* node, const MStlPoint* far) const;
    bool IsFacingEdge(const Point* node, const MMPoint3d<double>& currentUnit) const;

    double m_angleLimit = 0.0; // radians
    int m_stage = 0;           // 0 while the regions are built, 1 while they grow
};
