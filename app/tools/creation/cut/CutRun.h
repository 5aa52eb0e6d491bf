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
// across the cut face: both halves get the holes, the pins are parts of their own.
#include <cstdint>
#include <functional>
#include <vector>

class MCutData;
namespace CorvanCore {
class Part;
class DataSet;
} // namespace CorvanCore

namespace CutTool {

constexpr int32_t kCutKind = 56;
constexpr int32_t kCutNotification = 16;
constexpr uint32_t kNotAvailable = 37552, kCutFailed = 37553, kNothingToCut = 37554, kLineIncomplete = 37555,
                   kPinsDoNotFit = 37556;
constexpr uint32_t kOpenPartsQuestion = 36005, kOpenContourQuestion = 34410, kProgressCaption = 40611;

// A plane a x + b y + c z + d = 0 in the scene's coordinates, internal units.
struct Plane {
    double a, b, c, d;
};
// The switched-on section planes of the data set (a flipped one turned round).
std::vector<Plane> SectionPlanes(CorvanCore::DataSet& set);

// The cut step: the parts split along the planes; how many new parts it made. Throws on a
// cut the kernel could not close, after leaving whatever it did to the action's undo.
// With a gap, the halves of each plane lie that far apart, the gap taken from the lower half
// (0), the upper (1) or half from each (2).
int CutAlongPlanes(const std::vector<CorvanCore::Part*>& parts, const std::vector<Plane>& planes, int32_t gap = 0,
                   int32_t from = -1);

// The cut step of a drawn line: each part cut along the cut data's outline, with the page's
// clearance between the pieces; how many new parts it made. Throws when the line is not
// complete or a cut face could not be closed.
int CutAlongLine(const std::vector<CorvanCore::Part*>& parts, MCutData& data);

// Arms the drawing mode on the cut data: the measuring modes end, the cut data is cleared
// and takes the active view's plane as its model plane. False without a view or mode.
bool StartCutDrawing(MCutData& data);

// The run over the cut data (the plain section cut, the pins and the drawn lines are built;
// the other section kinds say so and change nothing). `step` replaces the cut step, for tests.
// True when a step was kept.
bool RunCut(MCutData& data, const std::function<void(const std::vector<CorvanCore::Part*>&)>& step = {});

} // namespace CutTool
