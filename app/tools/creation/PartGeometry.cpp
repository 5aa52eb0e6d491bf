/*
 * Gives a copy of a part's mesh in scene coordinates, and takes a mesh back into the part's own
 * coordinates through the inverted matrix.
 */
#include "tools/creation/PartGeometry.h"

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/parts/Part.h"

namespace CreationTools {

std::unique_ptr<MStlBase> WorldCopyOfPart(const CorvanCore::Part& part)
{
    auto copy = std::make_unique<MStlBase>();
    // A part without a mesh yields an empty mesh, not null.
    if (const MStlBase* mesh = part.GetStl())
        copy->CopyFrom(*mesh);
    if (!part.GetTransformation().IsIdentity())
        copy->Transform(part.GetTransformation());
    return copy;
}

void IntoPartCoordinates(MStlBase& mesh, const CorvanCore::Part& part)
{
    MMTransformMatrix toPart = part.GetTransformation();
    // A matrix that cannot be inverted leaves the mesh unchanged.
    if (!toPart.IsIdentity() && toPart.Invert())
        mesh.Transform(toPart);
}

} // namespace CreationTools
