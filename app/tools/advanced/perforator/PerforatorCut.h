#pragma once
// The perforation: the placed cones cut out of their part as one undoable step. A cone is
// given in the part's own frame: its base point on the surface, its unit axis into the
// material, the outer radius at the base and the inner radius at the far end.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/undo/OperationTemplates.h"
#include "ui/tooldialogs/parttools/PerforatorCone.h"

namespace CorvanCore {
class Part;
}
class MMTransformMatrix;

namespace Perforator {

// The closed cutter of one cone, reaching `margin` units beyond both ends so that no sliver
// of wall stays at the surface or the far side; false for a cone of no size.
bool BuildConeCutter(const ConeParams& cone, double margin, MStlBase& cutter);

// The notch is a slot along the cone's side: across the axis it is the notch width's share
// of the local radius wide and reaches the notch height beyond the side, in the direction
// the notch angle turns it to, as the preview draws it. The direction is a unit vector at
// right angles to the axis.
Point NotchDirection(const ConeParams& cone);
// Sets the notch angle so that the notch points along `direction` (its part across the
// axis): a cone carried into another frame keeps its notch where the user saw it.
void PointNotchAlong(ConeParams& cone, const Point& direction);
// The closed cutter of the notch over the cone's length and `margin` beyond both ends, and
// a point inside it; false when the notch is off or has no size.
bool BuildNotchCutter(const ConeParams& cone, double margin, MStlBase& cutter, Point& inside);

// The cone's length through the wall: the nearest crossing of the line from the base point
// along the axis that lies ahead, more than 5 units away and, with `fromPart` (the mesh is
// the cone's own part), where the line leaves the material. False when there is none; the
// length is then unchanged. Base point and axis are in the mesh's coordinates.
bool ConeLengthThroughMesh(MStlBase& mesh, const ConeParams& cone, bool fromPart, double& length);

// The cone with its side moved off by `offset` units at right angles to it, outwards when
// positive; a cone that would close up before its far end ends at its tip. False when
// nothing is left of it.
bool OffsetConeSide(const ConeParams& cone, double offset, ConeParams& moved);

// Which side gives the clearance between a kept piece and its hole: 0 half each, 1 the
// piece alone, 2 the hole alone. How far each wall moves off the cone.
struct ClearanceSplit {
    double hole = 0, piece = 0;
};
ClearanceSplit SplitClearance(double clearance, int32_t side);

// A closed body in world coordinates with a point that lies inside it.
struct WorldBody {
    std::unique_ptr<MStlBase> mesh;
    MMPoint3d<double> inside;
};
// Whether any of the bodies touches or crosses the placed mesh or lies wholly inside it.
bool BodiesReachInto(const std::vector<WorldBody>& bodies, MStlBase& mesh, const MMTransformMatrix& placement);

// Whether any of the cones (world coordinates) touches or crosses the placed mesh, cut as
// the perforation cuts them.
bool ConesReachInto(const std::vector<ConeParams>& cones, MStlBase& mesh, const MMTransformMatrix& placement);

struct PerforateParameters {
    CorvanCore::Part* part = nullptr;
    std::vector<ConeParams> cones;
    // The material each cone takes out stays, one new part per cone beside the part.
    bool keepPieces = false;
    // The gap between a kept piece and the wall of its hole, in units, and the side that
    // gives it (as SplitClearance).
    double clearance = 0;
    int32_t clearanceSide = 0;
    // The history text of the part and of every kept piece; none, no history event.
    std::wstring description;
};

class OperationPerforate : public CorvanCore::OperationUndoFileBase<PerforateParameters> {
public:
    static constexpr int32_t kKind = 7;
    OperationPerforate();
    bool _PreOperation() override;
    bool _DoOperation() override;
    bool SaveState(bool before) override;
    const std::vector<CorvanCore::Part*>& GetKeptPieces() const { return m_pieces; }

private:
    std::vector<CorvanCore::Part*> m_pieces;
};

} // namespace Perforator
