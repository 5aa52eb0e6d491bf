#pragma once
// The outline of a texture label on its part: the border of the label square (texture
// coordinates 0 to 1) followed across the label's triangles from corner (0, 1) through
// (1, 1) and (1, 0) to (0, 0), as one open polyline of mesh points with a point at every
// triangle edge it crosses. The side from (0, 0) back to (0, 1) is not part of it.
#include <cstdint>
#include <vector>

#include "kernel/geometry/MMPoint.h"

class MStlTexture;
struct MStlTriangle;

namespace LabelPlanning {

using Polyline = std::vector<MMPoint3d<int32_t>>;

// False when the border cannot be followed: the mesh is not held as triangles in memory,
// no label triangle holds (0, 1), or the border leaves the label's triangles (a mesh border,
// a non-manifold edge, a triangle without this texture). `outline` then holds what was
// followed so far.
// `candidates`, when given, are where the top-left corner is looked for (the triangles just
// covered by a placement); else the texture's triangle list, which a stale list rebuilds
// from the whole mesh.
bool TraceLabelOutline(MStlTexture& texture, Polyline& outline,
                       const std::vector<const MStlTriangle*>* candidates = nullptr);

} // namespace LabelPlanning
