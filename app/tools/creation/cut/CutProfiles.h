#pragma once
// The cut lines as closed outlines in the model plane of the cut data (internal units),
// and the profile cut of a mesh along them. The profile is a prism along the plane's
// normal: the material inside an outline is one piece, the rest the other. A drawn line
// that does not close (two polyline points, the toothed straight line) runs across the
// whole part and is closed on its left, far beyond the part's extent.
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/mouse/construct/CutData.h"

class MStlBase;

namespace CutTool {

using Outline = std::vector<MCutData::Point>;

// The five lengths of the straight page's teeth (in the user's unit, like the sliders' and
// the edits' values).
struct ToothLengths {
    double top = 0, offset = 0, interval = 0, height = 0, base = 0;
};
// From the profile type (0 to 2; 3 takes `custom`), the scale slider (1 to 200), the offset
// slider (0 to 100), the unit and the rounding (type 0 only).
ToothLengths ComputeToothLengths(int type, int scalePosition, int offsetPosition, bool inches, bool rounding,
                                 double roundingRadius, const ToothLengths& custom);

// The profile points with their corners rounded by the active page's radius (the teeth's
// in straight mode, the polyline's in polyline mode, when on and positive), into the cut
// data's rounded profile; without rounding that list stays as it was.
const std::vector<MCutData::Point>& BuildRoundedProfile(MCutData& data);

// The closed outline of the cut data's line in its model plane. `low` and `high` bound the
// material to cut (model plane x and y); an open line is carried beyond them. Fills the
// cut data's profile points on the way. Empty when the line is not complete (fewer than
// two polyline points, no circle centre, not both straight points).
Outline CutOutline(MCutData& data, const MCutData::Point& low, const MCutData::Point& high);

// The outline moved sideways by the distance (positive: outward, negative: inward).
Outline OffsetOutline(const Outline& outline, int32_t distance);

// The distances the outline moves for the inside piece (inward) and the outside piece
// (outward) by the active page's clearance and its direction (0 outward, 1 inward, 2 half
// each way); both 0 without clearance.
void ClearanceOffsets(const MCutData& data, int32_t& inward, int32_t& outward);

struct ProfilePieces {
    std::unique_ptr<MStlBase> inside, outside;
};
// The mesh (in the model plane's frame) cut along the outlines: the inside of `forInside`
// and the outside of `forOutside` (the same outline without clearance). The mesh is cut in
// place (with two outlines a copy takes the first cut) and is left in pieces. A piece with
// no triangles stays null. Throws when a cut face cannot be closed; a cancel leaves both null.
ProfilePieces CutMeshAlongOutlines(MStlBase& mesh, const Outline& forInside, const Outline& forOutside);

} // namespace CutTool
