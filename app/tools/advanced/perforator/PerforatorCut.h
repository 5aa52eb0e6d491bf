#pragma once
// The perforation: the placed cones cut out of their part as one undoable step. A cone is
// given in the part's own frame: its base point on the surface, its unit axis into the
// material, the outer radius at the base and the inner radius at the far end.
#include <cstdint>
#include <vector>

#include "model/operations/undo/OperationTemplates.h"
#include "ui/tooldialogs/parttools/PerforatorCone.h"

namespace CorvanCore {
class Part;
}
class MStlBase;

namespace Perforator {

// The closed cutter of one cone, reaching `margin` units beyond both ends so that no sliver
// of wall stays at the surface or the far side; false for a cone of no size.
bool BuildConeCutter(const ConeParams& cone, double margin, MStlBase& cutter);

// The cone's length through the wall: the nearest crossing of the line from the base point
// along the axis that lies ahead, more than 5 units away and, with `fromPart` (the mesh is
// the cone's own part), where the line leaves the material. False when there is none; the
// length is then unchanged. Base point and axis are in the mesh's coordinates.
bool ConeLengthThroughMesh(MStlBase& mesh, const ConeParams& cone, bool fromPart, double& length);

struct PerforateParameters {
    CorvanCore::Part* part = nullptr;
    std::vector<ConeParams> cones;
};

class OperationPerforate : public CorvanCore::OperationUndoFileBase<PerforateParameters> {
public:
    static constexpr int32_t kKind = 7;
    OperationPerforate();
    bool _PreOperation() override;
    bool _DoOperation() override;
    bool SaveState(bool before) override;
};

} // namespace Perforator
