#pragma once
// The cut and punch run: the selected parts of the active data set cut along the cut data,
// as one undoable action of kind 56 recorded before anything changes. A cancel or a failure
// of the cut step takes the action back at once, so nothing half cut stays. The section
// cut splits each part along every switched-on section plane of the data set; each piece
// is a closed part (the cut faces capped), the first keeps the part, the others are new
// parts beside it with the same placement. A drawn line (polyline, circle, toothed straight
// line) cuts each part along the prism its outline makes in the view it was drawn in: the
// part keeps the material outside, the inside becomes a new part (the punched piece).
// The pins feature cuts along one section plane and joins the halves with two round pins
// across the cut face: both halves get the holes, the pins are parts of their own. The notch
// feature cuts along one plane too and gives one half a tongue, the other its groove.
#include <cstdint>
#include <functional>
#include <vector>

class MCutData;
class MStlBaseOperatorFixerProfile;
namespace CorvanCore {
class Part;
class DataSet;
} // namespace CorvanCore

namespace CutTool {

constexpr int32_t kCutKind = 56;
constexpr int32_t kCutNotification = 16;
constexpr uint32_t kNotAvailable = 37552, kCutFailed = 37553, kNothingToCut = 37554, kLineIncomplete = 37555,
                   kPinsDoNotFit = 37556, kNotchDoesNotFit = 37557, kNoUsablePicks = 37558;
// Why a plane cut failed: the part is open where the plane meets it (with how many of the
// cut's outlines stay open), or its outlines cross (the part crosses itself there).
constexpr uint32_t kOpenAtPlane = 37559, kOutlinesCross = 37560;
constexpr uint32_t kOpenPartsQuestion = 36005, kOpenContourQuestion = 34410, kProgressCaption = 40611;
// The repair of a cut's open pieces: its operation code and status text.
constexpr int32_t kRepairCode = 95;
constexpr uint32_t kRepairStatus = 523;

// A plane a x + b y + c z + d = 0 in the scene's coordinates, internal units.
struct Plane {
    double a, b, c, d;
};
// The switched-on section planes of the data set that the section list shows (a flipped one
// turned round).
std::vector<Plane> SectionPlanes(CorvanCore::DataSet& set);

// The cut step: the parts split along the planes; how many new parts it made. Throws on a
// cut the kernel could not close, after leaving whatever it did to the action's undo.
// With a gap, the halves of each plane lie that far apart, the gap taken from the lower half
// (0), the upper (1) or half from each (2). `frontOnly` keeps only what lies in front of
// every plane (on its normal's side): the part is trimmed, nothing new is made.
int CutAlongPlanes(const std::vector<CorvanCore::Part*>& parts, const std::vector<Plane>& planes, int32_t gap = 0,
                   int32_t from = -1, bool frontOnly = false);

// The cut step of a drawn line: each part cut along the cut data's outline, with the page's
// clearance between the pieces; how many new parts it made. Throws when the line is not
// complete or a cut face could not be closed.
int CutAlongLine(const std::vector<CorvanCore::Part*>& parts, MCutData& data);

// Arms the drawing mode on the cut data: the measuring modes end, the cut data is cleared
// and takes the active view's plane as its model plane. False without a view or mode.
bool StartCutDrawing(MCutData& data);

// The contour-picking mode for the section cut along picked contours: started (the measuring
// modes end first; false without the mode), ended when it is the active mode, and the picks of
// every part of the active data set cleared.
bool StartContourPicking();
void EndContourPicking();
void ClearContourPicks();

// Whether a kept cut has its open pieces repaired with the current fix profile (the printer
// vendor's front end asks for it while its machine is the active one). Empty: never.
void SetRepairAfterCut(std::function<bool()> wanted);
// What that front end answers: its printer is the active machine. The cut window then offers
// the polyline only.
bool PrinterFrontEndActive();
// The current fix profile as the repair after a cut runs it: normals, stitching and the
// planar hole filler (a cut face is flat), no unifying or sharp-triangle filter. The user's
// profile itself is left as it was.
MStlBaseOperatorFixerProfile RepairProfileAfterCut(const MStlBaseOperatorFixerProfile& current);

// The run over the cut data: the section cuts (along the planes, trimmed to their front, along
// picked contours, with the pins or the notch) and the drawn lines; an unknown kind says so and
// changes nothing. `step` replaces the cut step, for tests.
// True when a step was kept.
bool RunCut(MCutData& data, const std::function<void(const std::vector<CorvanCore::Part*>&)>& step = {});

} // namespace CutTool
