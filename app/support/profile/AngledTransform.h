#pragma once
// What support generation does with an angled zone beyond evaluating it: clearing it,
// asking for a draft, leaning a whole support mesh, and turning a vertical offset into the
// height that gives the same length along the leaning wall.
#include <cstdint>
#include "support/AngledTransformation.h"

class MStlBase;
struct MStlPoint;

// Inactive, every number 0.
void ClearAngledTransformation(AngledTransformation& t);
// Active and scaling in x or y.
bool HasDraft(const AngledTransformation& t);

// Sets the point's coordinates, each truncated toward zero (saturated at the int32 range,
// NaN giving 0); a point of a mesh is moved through the mesh, which tells its observers
// the old position.
void SetPointCoordinates(MStlPoint* p, double x, double y, double z);

// Leans every point of the mesh by its height: the mesh is first cut along Bottom and Top
// so that its triangles bend there, then its derived data are recomputed. Nothing when the
// transformation is not active.
void AngulateMesh(MStlBase& mesh, const AngledTransformation& t);

// The vertical offset that, measured from height h at (x, y), covers along the leaning
// wall the length that `offset` covers vertically: the part of the range inside the zone
// shrinks by the wall's slope. The offset itself when the range misses the zone.
double AngledVerticalOffset(const AngledTransformation& t, double offset, double x, double y, double h);
