#pragma once
// The figures the part list, the part information page and the fix wizard show for a part:
// which meshes a figure covers (the part's own, its sub-parts too, or the whole assembly),
// how they combine and in which unit. The meshes' own caches do the counting.
#include <cstdint>

namespace CorvanCore {
class Part;
}
namespace MachineLayer {
class IMachine;
}

namespace Operations {

// The part's own mesh, or the assembly totals when the mesh carries an assembly.
int32_t GetPartTriangleCount(CorvanCore::Part* part);
int32_t GetPartVisibleTriangleCount(CorvanCore::Part* part);
int32_t GetPartPointCount(CorvanCore::Part* part);
int32_t GetPartShellCount(CorvanCore::Part* part);

// Summed over the part's mesh and every sub-part mesh. Unit kinds: 0 internal, 1 the
// user's, 2 millimetres, 3 inches; any other kind gives internal units.
double GetPartSurfaceAreaWithSubParts(CorvanCore::Part* part, int32_t unit);
double GetPartVolumeWithSubParts(CorvanCore::Part* part, int32_t unit);
// In millimetres, each mesh placed by the part's transformation.
double GetPartLateralAreaWithSubParts(CorvanCore::Part* part);
double GetPartProjectedAreaWithSubParts(CorvanCore::Part* part);
int32_t GetPartBadEdgeCountWithSubParts(CorvanCore::Part* part);
int32_t GetPartBadContourCountWithSubParts(CorvanCore::Part* part);
// The region facing down more steeply than the angle (degrees) above the level (internal
// units): the greatest height over all meshes, areas and volumes summed. A mesh on disk
// adds nothing.
void GetPartDownFacingStatisticsWithSubParts(CorvanCore::Part* part, double& maxHeight, double& area, double& volume,
                                             int32_t level, float angle, int32_t unit);
// Whether no covered mesh must recompute its volume.
bool IsPartVolumeCurrentWithSubParts(CorvanCore::Part* part);

// How much of the machine's build volume the parts of its data set fill, and how densely
// the parts whose box centre lies in the envelope fill the platform up to the highest of
// them; percentages, 0 where there is nothing to divide by. All in millimetres. The
// highest top of those parts is in internal units (0 when none lies in the envelope).
struct PlatformFillFigures {
    double fillPercent = 0;
    double densityPercent = 0;
    int32_t highestTop = 0;
};
PlatformFillFigures ComputePlatformFillFigures(const MachineLayer::IMachine* machine);

} // namespace Operations
