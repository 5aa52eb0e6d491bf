#pragma once
// Small questions about triangles and points of a mesh that repair and remeshing share.
#include <vector>
#include "kernel/mesh/elements/MStlElements.h"

class MStlSurface;

// What SignedBend answers for two triangles that share no edge.
inline constexpr double STL_NO_SHARED_EDGE_BEND = 1.0248189854026301e18;

// The surface whose list holds the triangle; null when it is in none.
MStlSurface* SurfaceOfTriangle(const MStlTriangle* t);

// The angle in radians between the stored unit normals of two triangles that share an
// edge (corners compared by coordinates), positive where the pair folds away from t's
// normal side (a convex edge), negative for a concave one; STL_NO_SHARED_EDGE_BEND when
// they share no edge.
double SignedBend(const MStlTriangle* t, const MStlTriangle* u);

// The distinct corners of the triangles around p, p excluded, in fan and corner order,
// each once; with a surface filter only the triangles of that surface count. Nothing is
// marked on the mesh, so concurrent callers on one mesh do not disturb each other.
void CollectPointNeighbours(const MStlPoint* p, std::vector<MStlPoint*>& out, const MStlSurface* filter = nullptr);
