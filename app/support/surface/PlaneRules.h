#pragma once
// Plane-type tables that support operations share, and the ray into a part.
#include "kernel/modelling/MStlBaseOperatorRaycast.h"

class SupportPlane;
class MStlBase;

// Both planes' types belong to one chain pair ({1, 2}, {5, 6}, {7, 8}, {10, 11}, {14, 15},
// {19, 20}, {24, 25}, {38, 39}).
bool SamePlanePair(const SupportPlane& a, const SupportPlane& b);

// The nearest triangle of the mesh hit from the origin along the direction (whose length
// limits the search); no triangle when the direction has no length.
RaycastHit CastRayIntoMesh(const double origin[3], const double direction[3], MStlBase* mesh);
