#pragma once
// Boxes of a mesh under a placement. A mesh keeps two cached boxes of its points (the
// second widened by its dependencies' own geometry); the reference placement Q is the one
// for which they hold.
#include "kernel/geometry/MMTransform.h"
#include "model/scene/ItemInterfaces.h"

class MStlBase;

namespace CorvanCore {

// P equal to Q: the cached box of the kind (second when set), rounded half away from zero.
// Otherwise R = P x Q^-1: exact, the box of every point under R (second kind whatever the
// argument); not exact, the box of the cached box's corners under R, truncated toward zero.
IntegerBox GetTransformedMeshBoundingBox(bool exact, MStlBase& mesh, const MMTransformMatrix& target,
                                         const MMTransformMatrix& reference, bool secondKind);
// The box of the eight transformed corners; min and max per axis.
void TransformDoubleBox(double box[6], const MMTransform& transform);

} // namespace CorvanCore
